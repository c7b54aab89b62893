// Replace and query-replace: compiles the replacement text of MAGIC mode, replaces one match at
// the dot, and runs the replace loop with its query keys and the undo of the latest
// replacement. Searching restarts after the inserted text, so it is never matched again.
#include "replace.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "scope.hpp"
#include "search.hpp"
#include "searchscan.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace {

constexpr const char* query_help =
    "(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help: ";

// Closes the literal run into an element; false without memory.
bool close_run(RMC*& rmcptr, std::string& run)
{
    if (run.empty())
        return true;
    char* text = static_cast<char*>(std::malloc(run.size() + 1));
    if (text == nullptr) {
        MLABORT("%Out of memory");
        return false;
    }
    std::memcpy(text, run.c_str(), run.size() + 1);
    rmcptr->mc_type = RMC_LIT;
    rmcptr->u.rstr = text;
    ++rmcptr;
    run.clear();
    return true;
}

// Appends text as the message line echoes it (a line end as "<NL>", control characters as "^X"),
// stopping with "$" once the column reaches limit. Returns the column after it.
int echo_into(std::string& out, const char* text, int col, int limit)
{
    if (text == nullptr)
        return col;
    for (const char* p = text; *p != '\0'; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == '\r') {
            out += "<NL>";
            col += 4;
        } else if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += static_cast<char>(c ^ 0x40);
            col += 2;
        } else {
            out += static_cast<char>(c);
            col += 1;
        }
        if (col >= limit) {
            out += '$';
            return col + 1;
        }
    }
    return col;
}

bool magic_replacement()
{
    return (curbp->b_mode & MODE_MAGIC) && rmagical;
}

// The query line: the match and what it would become (MLRQUERY).
void MLRQUERY()
{
    std::string line = "Replace '";
    int col = echo_into(line, patmatch, static_cast<int>(line.size()), 64);
    line += "' with '";
    col += 8;
    if (magic_replacement()) {
        for (const RMC* r = rmcpat; r->mc_type != RMC_END; ++r) {
            const char* piece = r->mc_type == RMC_LIT     ? r->u.rstr
                                : r->mc_type == RMC_DITTO ? patmatch
                                                          : grpmatch[r->u.group_no];
            col = echo_into(line, piece != nullptr ? piece : "", col, 120);
        }
    } else {
        echo_into(line, rpat, col, 120);
    }
    line += "'? ";
    mlwrite("%s", line.c_str());
}

// Moves the dot n characters in a direction (a line end counts as one), within the buffer.
void move_dot(long n, int dir)
{
    using namespace search_detail;
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    while (n-- > 0 && next_char(lp, off, dir, curbp->b_linep) != NOCHAR) {
    }
    put_dot(lp, off);
}

// The starting place, kept valid across a replacement on its own line (which may move the line
// in memory): it is found again through the line before it, and is then the start of the line.
struct KeptPlace
{
    LINE* line;
    int off;
    LINE* before = nullptr;

    void prepare(const LINE* changed) { before = changed == line ? lback(line) : nullptr; }
    void restore()
    {
        if (before != nullptr) {
            line = lforw(before);
            off = 0;
        }
        before = nullptr;
    }
};

// The text that replaces the latest match: the replacement pattern or, in MAGIC mode, its pieces
// (the match itself, a group of it) put together.
std::string replacement_text(const char* instr, int use_rmc)
{
    if (!use_rmc || !(curbp->b_mode & MODE_MAGIC))
        return instr != nullptr ? instr : "";
    std::string text;
    for (const RMC* r = rmcpat; r->mc_type != RMC_END; ++r) {
        const char* piece = r->mc_type == RMC_LIT     ? r->u.rstr
                            : r->mc_type == RMC_DITTO ? patmatch
                                                      : grpmatch[r->u.group_no];
        if (piece != nullptr)
            text += piece;
    }
    return text;
}

// Whether a match of length at the dot lies on one line and text holds no line break, so that
// the replacement is one change of that line.
bool within_line(long length, const std::string& text)
{
    LINE* lp = curwp->w_dotp;
    return lp != curbp->b_linep && length <= llength(lp) - curwp->w_doto &&
           text.find('\r') == std::string::npos;
}

// Replacements on one line that replace-all has not made yet: the new text of the line is built
// as the matches are found and put in with one change, so that a line with many matches is
// rewritten once instead of once per match. Scanning goes on in the unchanged line from the end
// of each match, which sees the same text as scanning the changed line after the replacement.
struct PendingLine
{
    LINE* line = nullptr;
    int from = 0;      // the first byte replaced
    int to = 0;        // after the last byte replaced
    std::string text;  // what the bytes from..to become
    std::vector<LineEdit> edits;

    // Adds the replacement of the latest match (on line, whole) by text; the dot goes to its end.
    void add(const std::string& replacement)
    {
        if (line != matchline) {
            line = matchline;
            from = to = matchoff;
            text.clear();
            text.reserve(static_cast<std::size_t>(llength(line) - from));  // one long line
            edits.clear();
        }
        edits.push_back(LineEdit{matchoff, matchlen, static_cast<int>(replacement.size())});
        text.append(line->l_text + to, static_cast<std::size_t>(matchoff - to));
        text += replacement;
        to = matchoff + matchlen;
        curwp->w_dotp = line;
        curwp->w_doto = to;
    }

    // Whether the changed line would be scanned on from its start, where a match of "^" can
    // begin; the unchanged one would not be: the change is made at once then.
    bool at_line_start() const { return line != nullptr && from == 0 && text.empty(); }

    // Makes the change, keeping the starting place and the latest match valid; the dot ends
    // after the new text or, with to_match, at the start of the latest match.
    int flush(KeptPlace& origin, bool to_match)
    {
        if (line == nullptr)
            return TRUE;
        LINE* mline = matchline;
        int moff = matchoff;
        curwp->w_dotp = line;
        curwp->w_doto = from;
        origin.prepare(line);
        int status = LREPLACE(to - from, text, edits);
        origin.restore();
        if (status == TRUE && mline == line) {
            mline = matchline = curwp->w_dotp;
            moff = matchoff = moff - to + from + static_cast<int>(text.size());
        }
        if (to_match) {
            curwp->w_dotp = mline;
            curwp->w_doto = moff;
        }
        line = nullptr;
        text.clear();
        return status;
    }
};

// DELINS at the dot with the starting place kept valid.
int replace_at_dot(KeptPlace& origin, long dlength, const char* instr, int use_rmc)
{
    origin.prepare(curwp->w_dotp);
    int status = DELINS(static_cast<int>(dlength), instr, use_rmc);
    origin.restore();
    return status;
}

}  // namespace

void RMCCLEAR()
{
    for (RMC* r = rmcpat; r->mc_type != RMC_END; ++r)
        if (r->mc_type == RMC_LIT)
            std::free(r->u.rstr);
    rmcpat[0].mc_type = RMC_END;
    rmagical = FALSE;
}

int RMCSTR()
{
    RMCCLEAR();
    RMC* rmcptr = rmcpat;
    std::string run;
    bool ok = true;
    for (const char* p = rpat; *p != '\0' && ok; ++p) {
        if (*p == '&') {
            rmagical = TRUE;
            ok = close_run(rmcptr, run);
            if (ok) {
                rmcptr->mc_type = RMC_DITTO;
                ++rmcptr;
            }
        } else if (*p == '\\') {
            rmagical = TRUE;
            if (p[1] >= '1' && p[1] <= '9') {
                ok = close_run(rmcptr, run);
                if (ok) {
                    rmcptr->mc_type = RMC_GROUP;
                    rmcptr->u.group_no = *++p - '0';
                    ++rmcptr;
                }
            } else if (p[1] == '\0') {
                run += '\\';
            } else {
                run += *++p;
            }
        } else {
            run += *p;
        }
    }
    if (ok && rmagical)
        ok = close_run(rmcptr, run);
    rmcptr->mc_type = RMC_END;
    if (!ok) {
        RMCCLEAR();
        return FALSE;
    }
    if (!rmagical)
        RMCCLEAR();
    return TRUE;
}

void SETREPLACE(const char* text)
{
    BYTECOPY(rpat, text, NPAT - 1);
    RMCCLEAR();
}

int DELINS(int dlength, const char* instr, int use_rmc)
{
    std::string text = replacement_text(instr, use_rmc);
    replen = static_cast<int>(text.size());
    if (within_line(dlength, text))
        return LREPLACE(dlength, text);
    int status = LDELETE(dlength, FALSE);
    if (status != TRUE) {
        mlwrite("%%ERROR while deleting");
        return status;
    }
    return LINSTR(text.c_str());
}

int REPLACES(int kind, int f, int n)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    if (f && n < 0)
        return FALSE;
    int status = READPATTERN(kind ? "Query replace " : "Replace ", TRUE);
    if (status != TRUE)
        return status;
    status = READPATTERN("with ", FALSE);
    if (status == ABORT)
        return status;
    if (status == FALSE)
        RMCCLEAR();  // an empty replacement: the matches are deleted

    mmove_flag = FALSE;
    OnScopeEnd restore_mmove{[] { mmove_flag = TRUE; }};

    const std::size_t patlen = std::strlen(pat);
    const bool nlflag = patlen > 0 && pat[patlen - 1] == '\r';
    bool nlrepl = false;
    KeptPlace origin{curwp->w_dotp, curwp->w_doto};
    int nummatch = 0;
    int numsub = 0;
    LINE* lastline = nullptr;  // the dot after the latest query replacement (undo place)
    int lastoff = 0;
    const bool use_magic = (curbp->b_mode & MODE_MAGIC) != 0;
    PendingLine pending;  // replace-all: the changes of the current line

    while ((!f || nummatch < n) && !(nlflag && nlrepl)) {
        status = magical && use_magic ? MCSCANNER(FORWARD, PTBEG, 1) : SCANNER(FORWARD, PTBEG, 1);
        if (status == ABORT) {
            pending.flush(origin, false);
            return ABORT;
        }
        if (status != TRUE)
            break;
        ++nummatch;
        nlrepl = lforw(matchline) == curbp->b_linep;

        if (!kind) {
            const std::string replacement = replacement_text(rpat, rmagical);
            if (pending.line != nullptr &&
                (pending.line != matchline || !within_line(matchlen, replacement))) {
                if ((status = pending.flush(origin, true)) != TRUE)
                    return status;
            }
            if (within_line(matchlen, replacement)) {
                const bool empty_match = matchlen == 0;
                pending.add(replacement);
                ++numsub;
                if (pending.at_line_start() || empty_match) {
                    if ((status = pending.flush(origin, false)) != TRUE)
                        return status;
                }
                if (empty_match) {
                    mlwrite("Empty string replaced, stopping.");
                    return FALSE;
                }
                continue;
            }
        }

        if (kind) {
            MLRQUERY();
            bool replace = false;
            bool search_again = false;
            while (!replace && !search_again) {
                if (posflag)
                    UPMODE();
                UPDATE(FALSE);
                int c = GETKEY();
                MLERASE();
                switch (c) {
                    case ' ':
                    case 'y':
                    case 'Y':
                        replace = true;
                        break;
                    case '!':
                        kind = FALSE;
                        replace = true;
                        break;
                    case 'n':
                    case 'N':
                        move_dot(1, FORWARD);
                        search_again = true;
                        break;
                    case 'u':
                    case 'U': {
                        if (lastline == nullptr) {
                            term.t_beep();
                            MLRQUERY();
                            break;
                        }
                        curwp->w_dotp = lastline;
                        curwp->w_doto = lastoff;
                        lastline = nullptr;
                        move_dot(replen, REVERSE);
                        status = replace_at_dot(origin, replen, oldpatmatch, FALSE);
                        if (status != TRUE)
                            return status;
                        --numsub;
                        const long restored = static_cast<long>(std::strlen(oldpatmatch));
                        move_dot(restored, REVERSE);
                        matchlen = static_cast<int>(restored);
                        matchline = curwp->w_dotp;
                        matchoff = curwp->w_doto;
                        search_again = true;
                        break;
                    }
                    case '.':
                        curwp->w_dotp = origin.line;
                        curwp->w_doto = origin.off;
                        curwp->w_flag |= WIN_MOVE;
                        mlwrite("Aborted!");
                        return FALSE;
                    case KEY_CTRL | 'G':
                        mlwrite("Aborted!");
                        return FALSE;
                    case '?':
                        mlwrite(query_help);
                        break;
                    default:
                        term.t_beep();
                        mlwrite(query_help);
                        break;
                }
            }
            if (search_again)
                continue;
        }

        // The match goes; the starting place survives a change on its own line.
        const int oldlen = matchlen;
        status = replace_at_dot(origin, oldlen, rpat, rmagical);
        if (status != TRUE)
            return status;
        ++numsub;

        if (kind) {
            lastline = curwp->w_dotp;
            lastoff = curwp->w_doto;
            const char* matched = patmatch != nullptr ? patmatch : "";
            std::size_t size = std::strlen(matched) + 1;
            char* copy = static_cast<char*>(std::realloc(oldpatmatch, size));
            if (copy == nullptr) {
                MLABORT("%Out of memory");
                return ABORT;
            }
            oldpatmatch = copy;
            std::memcpy(oldpatmatch, matched, size);
        } else if (oldlen == 0) {
            mlwrite("Empty string replaced, stopping.");
            return FALSE;
        }
    }
    if ((status = pending.flush(origin, false)) != TRUE)
        return status;
    mlwrite("%d substitutions", numsub);
    return TRUE;
}

int SREPLACE(int f, int n)
{
    return REPLACES(FALSE, f, n);
}

int QREPLACE(int f, int n)
{
    return REPLACES(TRUE, f, n);
}
