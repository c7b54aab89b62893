// Script execution: DOBUF runs a buffer of command lines and directives (conditionals, loops,
// jumps, labels, forced lines, macro storage) and reports every error with the buffer's name and
// the line number. A run works from a snapshot of the buffer's lines with its loops paired, its
// tokens taken and its expressions compiled, so that each line costs the same however long the
// buffer is, and so that commands that change or even empty the executing buffer cannot pull
// lines away from under the run. Snapshots are kept for the next runs of the same buffers and
// used again only while every line is the same line with the same text.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bind.hpp"
#include "buffer.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "exec.hpp"
#include "exec_internal.hpp"
#include "exprs.hpp"
#include "file.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "random.hpp"
#include "shell.hpp"
#include "undo.hpp"

namespace {

// Directive numbers, in the order they are tried.
enum Directive
{
    DIF = 0,
    DELSE,
    DENDIF,
    DGOTO,
    DRETURN,
    DENDM,
    DWHILE,
    DENDWHILE,
    DBREAK,
    DFORCE,
    NUMDIRS,
    DUNKNOWN = -1,  // "!" and a word that is no directive
    DNONE = -2,     // not a directive line
};

constexpr const char* dname[NUMDIRS] = {"if",   "else",  "endif",    "goto",  "return",
                                        "endm", "while", "endwhile", "break", "force"};
constexpr int dname_len[NUMDIRS] = {2, 4, 5, 4, 6, 4, 5, 7, 5, 5};

// One line of the snapshot a run works from.
struct ScriptLine
{
    LINE* lp;        // the buffer line it was taken from (only compared, never read)
    int text;        // offset of its text, leading blanks skipped, in the run's arena
    int lead;        // the leading blanks skipped
    int len;         // the length of the text after them
    int tokens;      // index of its first token in Run::token_info
    int ntokens;     // its tokens
    int set_var;     // a "set" of a user variable whose value compiled: the variable's node, or -1
    int set_value;   // its value's node, or -1 for none
    int cond;        // "!if", "!while": the node of the condition, or -1
    int raw_star;    // the line's very first character is "*" (a label "!goto" can find)
    int dir;         // Directive number, DUNKNOWN or DNONE
    int jump;        // while/break: index of the "!endwhile"; endwhile: of its "!while";
                     // goto: the label line found by the first jump (-1 not yet)
    CommandFn fn;    // a line that starts with a plain command name: its command
    bool procedure;  // a line that starts with a plain name that is no command's
    int rest;        // offset in the arena just after that name, or after the directive word
};

struct Run
{
    bool complete = false;  // taken in whole: may be used again while the lines stay the same
    std::vector<ScriptLine> lines;
    std::vector<int> labels;            // indices of the label lines
    std::string arena;                  // the texts of the lines, each NUL-terminated
    std::vector<int> token_index;       // TokenTable::index for the arena
    std::vector<TokenInfo> token_info;  // the tokens of every line, in order
    std::string token_text;             // their texts
    std::vector<Expr> exprs;            // the compiled expressions of the tokens
};

// Tokenizes every line of the arena from its start, as successive TOKEN calls would.
void tokenize(Run& run)
{
    run.token_index.assign(run.arena.size(), -1);
    run.token_info.clear();
    run.token_text.clear();
    run.exprs.clear();
    const char* base = run.arena.data();
    char tok[NSTRING];
    for (ScriptLine& sl : run.lines) {
        const char* p = base + sl.text;
        sl.tokens = static_cast<int>(run.token_info.size());
        sl.ntokens = 0;
        if (*p == ';')
            continue;  // a comment is never run
        for (;;) {
            while (*p == ' ' || *p == '\t') ++p;
            if (*p == '\0')
                break;
            const char* next = scan_token(p, tok, NSTRING);
            int len = static_cast<int>(std::strlen(tok));
            run.token_index[static_cast<std::size_t>(p - base)] =
                static_cast<int>(run.token_info.size());
            run.token_info.push_back(TokenInfo{static_cast<int>(run.token_text.size()), len,
                                               static_cast<int>(next - base), -1});
            run.token_text.append(tok, static_cast<std::size_t>(len) + 1);
            ++sl.ntokens;
            p = next;
        }
    }
    // The texts are all in place now: compile the expressions, and the "set" lines that give a
    // user variable a compiled value.
    for (ScriptLine& sl : run.lines) {
        sl.set_var = -1;
        sl.set_value = -1;
        sl.cond = -1;
        if (sl.ntokens == 0)
            continue;
        TokenInfo* tokens = run.token_info.data() + sl.tokens;
        compile_line(tokens, sl.ntokens, sl.text + static_cast<int>(std::strlen(base + sl.text)),
                     run.token_text.data(), run.exprs);
        if (sl.dir == DIF || sl.dir == DWHILE) {
            // The condition is the token read after the directive's word.
            const char* at = base + sl.rest;
            while (*at == ' ' || *at == '\t') ++at;
            int token = run.token_index[static_cast<std::size_t>(at - base)];
            if (token >= 0)
                sl.cond = run.token_info[static_cast<std::size_t>(token)].expr;
        }
        if (sl.fn != SETVAR || sl.ntokens < 2 || run.token_text[tokens[1].text] != '%')
            continue;
        if (sl.ntokens > 2 && tokens[2].expr < 0)
            continue;
        // The variable as "set" finds it: a node whose slot lookup is kept.
        Expr var{};
        var.kind = ExprKind::user;
        var.text = run.token_text.data() + tokens[1].text + 1;
        var.slot = -1;
        var.seen_creations = uv_creations - 1;
        var.end = tokens[1].next;
        sl.set_var = static_cast<int>(run.exprs.size());
        sl.set_value = sl.ntokens > 2 ? tokens[2].expr : -1;
        run.exprs.push_back(var);
    }
}

// Snapshots kept for later runs, the most recently used last.
struct KeptRun
{
    BUFFER* bp;
    std::shared_ptr<Run> run;
};
constexpr std::size_t max_kept_runs = 8;
constexpr std::size_t max_kept_text = std::size_t{4} << 20;  // a longer buffer is taken in anew
std::vector<KeptRun> kept_runs;

// An error report with the line given by its number.
void report_at(const char* mesg, BUFFER* bp, long lineno)
{
    exec_error = TRUE;
    char text[NSTRING];
    char bname[NSTRING];
    copy_cut(bname, bp->b_bname, NSTRING);
    MAKELIT(bname, NSTRING);
    copy_cut(text, "\n", NSTRING);
    append_cut(text, mesg, NSTRING);
    append_cut(text, " in < ", NSTRING);
    append_cut(text, bname, NSTRING);
    append_cut(text, "> at line ", NSTRING);
    append_cut(text, LONG_ASC(lineno), NSTRING);
    MLFORCE(text);
}

// The line number of lp in bp, or 0 when lp is no longer one of its lines.
long live_line_number(BUFFER* bp, LINE* lp)
{
    long number = 1;
    for (LINE* p = lforw(bp->b_linep); p != bp->b_linep; p = lforw(p), ++number)
        if (p == lp)
            return number;
    return 0;
}

int directive_of(const char* text)
{
    for (int d = 0; d < NUMDIRS; ++d)
        if (std::strncmp(text, dname[d], static_cast<std::size_t>(dname_len[d])) == 0)
            return d;
    return DUNKNOWN;
}

// Takes the snapshot and pairs the loops. Returns TRUE, or FALSE after reporting a scan error.
int compile(Run& run, BUFFER* bp)
{
    run.lines.clear();
    run.labels.clear();
    run.arena.clear();
    for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        int start = 0;
        while (start < llength(lp) && (lp->l_text[start] == ' ' || lp->l_text[start] == '\t'))
            ++start;
        ScriptLine sl{};
        sl.lp = lp;
        sl.text = static_cast<int>(run.arena.size());
        sl.lead = start;
        sl.len = llength(lp) - start;
        sl.raw_star = llength(lp) > 0 && lp->l_text[0] == '*';
        sl.dir = DNONE;
        sl.jump = -1;
        run.arena.append(lp->l_text + start, static_cast<std::size_t>(llength(lp) - start));
        run.arena.push_back('\0');
        run.lines.push_back(sl);
    }

    std::vector<int> open;  // indices of the open "!while" and "!break" lines
    const int count = static_cast<int>(run.lines.size());
    for (int i = 0; i < count; ++i) {
        ScriptLine& sl = run.lines[static_cast<std::size_t>(i)];
        const char* text = run.arena.data() + sl.text;
        if (text[0] == '!') {
            sl.dir = directive_of(text + 1);
            const char* rest = text + 1;
            while (*rest != '\0' && *rest != ' ' && *rest != '\t') ++rest;
            sl.rest = static_cast<int>(rest - run.arena.data());
        }
        if (sl.raw_star)
            run.labels.push_back(i);
        if (text[0] != '!' || text[1] == '\0')
            continue;
        if (std::strncmp(text, "!wh", 3) == 0) {
            open.push_back(i);
        } else if (std::strncmp(text, "!br", 3) == 0) {
            if (open.empty()) {
                report_at("%%!BREAK outside of any !WHILE loop", bp, i + 1);
                return FALSE;
            }
            open.push_back(i);
        } else if (std::strncmp(text, "!endw", 5) == 0) {
            if (open.empty()) {
                report_at("%%!ENDWHILE with no preceding !WHILE", bp, i + 1);
                return FALSE;
            }
            for (;;) {
                int top = open.back();
                open.pop_back();
                ScriptLine& opener = run.lines[static_cast<std::size_t>(top)];
                opener.jump = i;
                if (std::strncmp(run.arena.data() + opener.text, "!wh", 3) == 0) {
                    sl.jump = top;
                    break;
                }
            }
        }
    }
    if (!open.empty()) {
        report_at("%%!WHILE with no matching !ENDWHILE", bp, count + 1);
        return FALSE;
    }

    // Lines that begin with a plain command name always name the same command: look it up once.
    char name[NSTRING];
    for (ScriptLine& sl : run.lines) {
        const char* text = run.arena.data() + sl.text;
        if (sl.dir != DNONE || GETTYP(text) != TKCMD || text[0] == ';')
            continue;
        const char* after = TOKEN(text, name, NSTRING);
        if (GETTYP(name) != TKCMD)  // a token such as ~@ that only looks plain
            continue;
        sl.fn = FNCMATCH(name);
        sl.procedure = sl.fn == nullptr;
        sl.rest = static_cast<int>(after - run.arena.data());
    }
    return TRUE;
}

// The snapshot still holds bp's lines: the same lines with the same texts.
bool same_lines(const Run& run, BUFFER* bp)
{
    if (!run.complete)
        return false;
    std::size_t i = 0;
    const std::size_t count = run.lines.size();
    const char* arena = run.arena.data();
    for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp), ++i) {
        if (i >= count)
            return false;
        const ScriptLine& sl = run.lines[i];
        if (sl.lp != lp || llength(lp) != sl.lead + sl.len)
            return false;
        for (int k = 0; k < sl.lead; ++k)
            if (lp->l_text[k] != ' ' && lp->l_text[k] != '\t')
                return false;
        if (std::memcmp(lp->l_text + sl.lead, arena + sl.text, static_cast<std::size_t>(sl.len)) !=
            0)
            return false;
    }
    return i == count;
}

// The snapshot to run bp from: the kept one while it still holds bp's lines, else one taken
// now, in the memory of the one it replaces (or of the least recently used) unless a run still
// going on works from that. Null after reporting a scan error.
std::shared_ptr<Run> run_for(BUFFER* bp)
{
    std::shared_ptr<Run> run;
    auto kept = kept_runs.begin();
    while (kept != kept_runs.end() && kept->bp != bp) ++kept;
    if (kept != kept_runs.end()) {
        run = std::move(kept->run);
        kept_runs.erase(kept);
        if (same_lines(*run, bp)) {
            kept_runs.push_back(KeptRun{bp, run});
            return run;
        }
    } else if (kept_runs.size() >= max_kept_runs) {
        run = std::move(kept_runs.front().run);
        kept_runs.erase(kept_runs.begin());
    }
    if (run == nullptr || run.use_count() > 1)
        run = std::make_shared<Run>();
    run->complete = false;
    if (compile(*run, bp) != TRUE)
        return nullptr;
    tokenize(*run);
    run->complete = true;
    if (run->arena.size() <= max_kept_text)
        kept_runs.push_back(KeptRun{bp, run});
    return run;
}

// DOCMD for a line whose command is already known.
int run_resolved(CommandFn fn, const char* rest)
{
    ScopedValue keep_execstr{execstr, rest};
    lastflag = thisflag;
    thisflag = 0;
    ScopedValue keep_clexec{clexec, TRUE};
    int status = fn(FALSE, 1);
    cmdstatus = status;
    return status;
}

// "set" of a user variable to a compiled value, as SETVAR does it outside the debugger. FALSE in
// *done when the line must run the slow way (no slot left, or the value nested too deeply).
int run_set(Run& run, const ScriptLine& sl, bool* done)
{
    Expr& var = run.exprs[static_cast<std::size_t>(sl.set_var)];
    if (var.slot < 0 || var.seen_resets != uv_resets) {
        var.slot = user_slot_or_create(var.text);
        var.seen_resets = uv_resets;
    }
    Expr* value = sl.set_value >= 0 ? &run.exprs[static_cast<std::size_t>(sl.set_value)] : nullptr;
    *done = var.slot >= 0 && (value == nullptr || compiled_ready(*value));
    if (!*done)
        return FALSE;
    ScopedValue<const char*> keep_execstr{execstr, run.arena.data() + var.end};
    lastflag = thisflag;
    thisflag = 0;
    ScopedValue keep_clexec{clexec, TRUE};
    int status = compiled_set(var.slot, value);
    cmdstatus = status;
    return status;
}

// DOCMD for a line that names a procedure: its name is the line's first token.
int run_procedure_line(const Run& run, const ScriptLine& sl)
{
    ScopedValue<const char*> keep_execstr{execstr, run.arena.data() + sl.rest};
    lastflag = thisflag;
    thisflag = 0;
    const TokenInfo& name = run.token_info[static_cast<std::size_t>(sl.tokens)];
    return run_procedure(run.token_text.data() + name.text, 1);
}

// Appends a line to the macro being stored.
int store_line(const char* text)
{
    int len = static_cast<int>(std::strlen(text));
    LINE* lp = LALLOC(len);
    if (lp == nullptr)
        return FALSE;
    std::memcpy(lp->l_text, text, static_cast<std::size_t>(len));
    LINE* header = bstore->b_linep;
    undo_forget(bstore);
    set_lforw(lp, header);
    set_lback(lp, lback(header));
    set_lforw(lback(header), lp);
    set_lback(header, lp);
    if (bstore->b_dotp == header)
        bstore->b_dotp = lp;
    return TRUE;
}

// The failing line's place: the point of bp (and of every pane of this screen showing it) goes
// to its start, if the line is still in the buffer. Returns the line number to report.
long mark_failing_line(BUFFER* bp, const ScriptLine& sl, int index)
{
    long number = live_line_number(bp, sl.lp);
    if (number == 0)
        return index + 1;
    for (WINDOW* wp = first_screen->s_first_window; wp != nullptr; wp = wp->w_wndp) {
        if (wp->w_bufp == bp) {
            wp->w_dotp = sl.lp;
            wp->w_doto = 0;
            wp->w_flag |= WIN_HARD;
        }
    }
    bp->b_dotp = sl.lp;
    bp->b_doto = 0;
    return number;
}

// Phase two: runs the snapshot. Returns the status of the run.
int execute(Run& run, BUFFER* bp)
{
    thisflag = lastflag;
    int skipflag = FALSE;  // the debugger's step key was used: trace again after each line
    const int count = static_cast<int>(run.lines.size());
    int i = 0;
    while (i < count && !eexitflag) {
        if (skipflag)
            macbug = TRUE;
        ScriptLine& sl = run.lines[static_cast<std::size_t>(i)];
        const char* eline = run.arena.data() + sl.text;
        if (eline[0] == '\0' || eline[0] == ';') {
            ++i;
            continue;
        }
        if (macbug && !mstore && execlevel == 0) {
            if (DEBUG(bp, eline, &skipflag) == FALSE) {
                report_at("[Macro aborted]", bp, i + 1);
                return FALSE;
            }
        }
        if (eline[0] == '!') {
            if (sl.dir == DUNKNOWN) {
                report_at("%%Unknown Directive", bp, i + 1);
                return FALSE;
            }
            if (sl.dir == DENDM) {
                mstore = FALSE;
                bstore = nullptr;
                ++i;
                continue;
            }
        }
        if (mstore) {
            // The buffer being filled may have been deleted since the storing began.
            if (bstore == nullptr || !buffer_exists(bstore)) {
                mstore = FALSE;
                bstore = nullptr;
                report_at("%%Macro buffer no longer exists", bp, i + 1);
                return FALSE;
            }
            if (store_line(eline) == FALSE) {
                report_at("Out of memory while storing macro", bp, i + 1);
                return FALSE;
            }
            ++i;
            continue;
        }
        if (eline[0] == '*') {
            ++i;
            continue;
        }

        if (eline[0] != '!') {
            if (execlevel > 0) {
                ++i;
                continue;
            }
            bool done = false;
            int status = sl.set_var >= 0 && !macbug ? run_set(run, sl, &done) : FALSE;
            if (!done) {
                if (sl.fn != nullptr)
                    status = run_resolved(sl.fn, run.arena.data() + sl.rest);
                else if (sl.procedure)
                    status = run_procedure_line(run, sl);
                else
                    status = DOCMD(eline);
            }
            if (status != TRUE) {
                long number = mark_failing_line(bp, sl, i);
                report_at("%%Macro Failed", bp, number);
                return status;
            }
            ++i;
            continue;
        }

        // A directive: the rest of the line follows its word.
        const char* rest = run.arena.data() + sl.rest;
        ScopedValue keep_execstr{execstr, rest};
        char tkn[NSTRING];
        // The truth of an !if or !while: compiled where it could be, else read from the line.
        auto condition = [&](int& truth) {
            if (sl.cond >= 0 && compiled_ready(run.exprs[static_cast<std::size_t>(sl.cond)])) {
                truth = compiled_truth(run.exprs[static_cast<std::size_t>(sl.cond)]);
                return true;
            }
            if (MACARG(tkn) != TRUE)
                return false;
            truth = STOL(tkn);
            return true;
        };
        switch (sl.dir) {
            case DIF:
                if (execlevel > 0) {
                    ++execlevel;
                } else {
                    int truth;
                    if (!condition(truth))
                        return TRUE;
                    if (truth == FALSE)
                        ++execlevel;
                }
                ++i;
                break;
            case DELSE:
                if (execlevel == 1)
                    execlevel = 0;
                else if (execlevel == 0)
                    execlevel = 1;
                ++i;
                break;
            case DENDIF:
                if (execlevel > 0)
                    --execlevel;
                ++i;
                break;
            case DGOTO: {
                if (execlevel > 0) {
                    ++i;
                    break;
                }
                LONGOP(TRUE);
                if (sl.jump < 0) {
                    TOKEN(rest, golabel, NSTRING);
                    std::size_t len = std::strlen(golabel);
                    for (int label : run.labels) {
                        const char* text =
                            run.arena.data() + run.lines[static_cast<std::size_t>(label)].text;
                        if (std::strncmp(text + 1, golabel, len) == 0) {
                            sl.jump = label;
                            break;
                        }
                    }
                    if (sl.jump < 0) {
                        report_at("%%No such label", bp, i + 1);
                        return FALSE;
                    }
                }
                i = sl.jump + 1;
                break;
            }
            case DRETURN:
                if (execlevel == 0)
                    return TRUE;
                ++i;
                break;
            case DWHILE:
                if (execlevel == 0) {
                    int truth;
                    if (!condition(truth))
                        return TRUE;
                    if (truth != FALSE) {
                        ++i;
                        break;
                    }
                }
                if (sl.jump < 0) {
                    report_at("%%Internal While loop error", bp, i + 1);
                    return FALSE;
                }
                i = sl.jump + 1;
                break;
            case DBREAK:
                if (execlevel > 0) {
                    ++i;
                    break;
                }
                if (sl.jump < 0) {
                    report_at("%%Internal While loop error", bp, i + 1);
                    return FALSE;
                }
                i = sl.jump + 1;
                break;
            case DENDWHILE:
                if (execlevel > 0) {
                    --execlevel;
                    ++i;
                    break;
                }
                LONGOP(TRUE);
                if (sl.jump < 0) {
                    report_at("%%Internal While loop error", bp, i + 1);
                    return FALSE;
                }
                i = sl.jump;
                break;
            case DFORCE:
                DOCMD(rest);
                ++i;
                break;
            default:
                ++i;
                break;
        }
    }
    if (skipflag)
        macbug = TRUE;  // a step over the last line resumes tracing for the caller's lines too
    return TRUE;
}

// Runs bp n times, stopping at the first status other than TRUE.
int run_times(BUFFER* bp, int n)
{
    int status = TRUE;
    while (n-- > 0) {
        status = DOBUF(bp);
        if (status != TRUE)
            break;
    }
    return status;
}

// "[name]" into bname (NBUFN bytes); FALSE when the name is too long to be a procedure's.
int procedure_name(char* bname, const char* name)
{
    int len = static_cast<int>(std::strlen(name));
    if (len + 2 > NBUFN - 1)
        return FALSE;
    bname[0] = '[';
    std::memcpy(bname + 1, name, static_cast<std::size_t>(len));
    bname[len + 1] = ']';
    bname[len + 2] = '\0';
    return TRUE;
}

// Empties bp and makes the lines that follow in the running script go into it.
int start_storing(BUFFER* bp)
{
    bp->b_flag &= ~BUF_CHANGED;  // a macro buffer is never saved: clearing it must not ask
    if (BCLEAR(bp) != TRUE)
        return FALSE;
    mstore = TRUE;
    bstore = bp;
    return TRUE;
}

}  // namespace

void ERRORMESG(const char* mesg, BUFFER* bp, LINE* lp)
{
    report_at(mesg, bp, GETLINENUM(bp, lp));
}

int DOBUF(BUFFER* bp)
{
    if (execdepth >= MAXEXECDEPTH) {
        // The caller's line fails in its turn, so the report names every level of the chain.
        exec_error = TRUE;
        MLFORCE("%%Macros nested too deeply");
        return FALSE;
    }
    ScopedValue keep_depth{execdepth, execdepth + 1};
    execlevel = 0;
    ++bp->b_exec;
    OnScopeEnd finish{[bp] {
        execlevel = 0;
        --bp->b_exec;
    }};

    int status;
    try {
        std::shared_ptr<Run> kept = run_for(bp);
        if (kept == nullptr)
            return FALSE;
        Run& run = *kept;
        TokenTable table;
        table.base = run.arena.data();
        table.end = run.arena.data() + run.arena.size();
        table.index = run.token_index.data();
        table.info = run.token_info.data();
        table.text = run.token_text.data();
        table.exprs = run.exprs.data();
        ScopedValue keep_tokens{token_table, table};
        status = execute(run, bp);
    } catch (const std::bad_alloc&) {
        MLABORT("%Out of memory");
        report_at("%%Out of memory during while scan", bp, 1);
        return FALSE;
    }
    return status;
}

int STOREMAC(int f, int n)
{
    if (f == FALSE) {
        mlwrite("No macro specified");
        return FALSE;
    }
    if (n < 1 || n > 40) {
        mlwrite("Macro number out of range");
        return FALSE;
    }
    char bname[NBUFN];
    std::snprintf(bname, sizeof(bname), "[Macro %02d]", n);
    BUFFER* bp = BFIND(bname, TRUE, BUF_INVISIBLE);
    if (bp == nullptr) {
        mlwrite("Can not create macro");
        return FALSE;
    }
    return start_storing(bp);
}

int STOREPROC(int f, int n)
{
    if (f == TRUE)
        return STOREMAC(f, n);
    char name[30];
    int status = MLREPLY("Procedure name: ", name, sizeof(name));
    if (status != TRUE)
        return status;
    char bname[NBUFN];
    procedure_name(bname, name);  // 29 characters and the brackets always fit
    BUFFER* bp = BFIND(bname, TRUE, BUF_INVISIBLE);
    if (bp == nullptr) {
        mlwrite("Can not create macro");
        return FALSE;
    }
    return start_storing(bp);
}

int EXECPROC(int /*f*/, int n)
{
    char name[NBUFN];
    int status = MLREPLY("Execute procedure: ", name, sizeof(name));
    if (status != TRUE)
        return status;
    char bname[NBUFN];
    BUFFER* bp = procedure_name(bname, name) ? BFIND(bname, FALSE, 0) : nullptr;
    if (bp == nullptr) {
        mlwrite("No such procedure");
        return FALSE;
    }
    return run_times(bp, n);
}

int EXECBUF(int /*f*/, int n)
{
    BUFFER* bp = GETCBUF("Execute buffer: ", curbp->b_bname, FALSE);
    if (bp == nullptr)
        return ABORT;
    return run_times(bp, n);
}

int CBUF(int /*f*/, int n, int bufnum)
{
    char bname[NBUFN];
    std::snprintf(bname, sizeof(bname), "[Macro %02d]", bufnum);
    BUFFER* bp = BFIND(bname, FALSE, 0);
    if (bp == nullptr) {
        mlwrite("Macro not defined");
        return FALSE;
    }
    return run_times(bp, n);
}

int EXECFILE(int /*f*/, int n)
{
    char fname[NSTRING];
    int status = FILENAMEDLG("File to execute: ", fname, NSTRING, FALSE);
    if (status != TRUE)
        return status;
    const char* found = FLOOK(fname, TRUE);
    std::string with_suffix;
    if (found == nullptr && std::strchr(fname, '.') == nullptr) {
        with_suffix = std::string(fname) + ".cmd";
        found = FLOOK(with_suffix.c_str(), TRUE);
    }
    if (found == nullptr) {
        if (!clexec)
            mlwrite("%%No such file as %s", fname);
        return FALSE;
    }
    std::string path(found);  // FLOOK's buffer is reused by searches inside the file
    while (n-- > 0) {
        status = DOFILE(path.c_str());
        if (status != TRUE)
            return status;
    }
    return TRUE;
}

int DOFILE(const char* fname)
{
    char bname[NBUFN];
    MAKENAME(bname, fname);
    UNQNAME(bname);
    BUFFER* bp = BFIND(bname, TRUE, 0);
    if (bp == nullptr)
        return FALSE;
    bp->b_mode = MODE_VIEW;
    int status;
    {
        PaneOnBuffer pane{curwp, bp};  // the read hook's commands work on the script buffer
        ScopedValue keep_curbp{curbp, bp};
        status = READIN(fname, FALSE);
    }
    if (status != TRUE)
        return status;
    status = DOBUF(bp);
    if (status != TRUE)
        return status;
    if (bp->b_nwnd == 0)
        ZOTBUF(bp);
    return TRUE;
}
