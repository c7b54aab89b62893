// Plain searching and the search commands: the jump tables, the Boyer-Moore style candidate
// finder and the plain scanner over the line list, the saved match, reading a pattern and the
// hunt and search commands. The pattern compiler and matcher live in magic.cpp.
#include "search.hpp"

#include <cstdlib>
#include <cstring>

#include "char.hpp"
#include "display.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "main.hpp"
#include "replace.hpp"
#include "searchchars.hpp"
#include "searchfast.hpp"
#include "searchscan.hpp"
#include "shell.hpp"

using namespace search_detail;

namespace {

char pattern_text[NPAT] = "";  // pat; written by set_pattern only

int longop_countdown[2] = {0, 0};  // jumps until the next busy notice, per direction

// Gives the busy notice on the first jump and then on every 101st of each direction.
inline void count_jump(int dir)
{
    if (--longop_countdown[dir] < 0) {
        longop_countdown[dir] = 100;
        LONGOP(TRUE);
    }
}

// Finds the next candidate from (lp, off) with the given first jump (FBOUND). Forward, the
// result is the candidate's first character; backward, the position just after its last one.
// Returns true when the end of the buffer is reached first.
bool fbound(int jump, LINE*& lp, int& off, int dir, LINE* header)
{
    if (dir == FORWARD) {
        while (jump != 0) {
            count_jump(FORWARD);
            off += jump;
            if (lp == header)
                return true;
            int len = llength(lp);
            // Jumps that stay inside the line need nothing but the table.
            const auto* text = reinterpret_cast<const unsigned char*>(lp->l_text);
            int jumps = 0;
            while (off < len && (jump = deltaf[text[off]]) != 0) {
                ++jumps;
                off += jump;
            }
            if (jumps > 0) {
                longop_countdown[FORWARD] -= jumps - 1;
                count_jump(FORWARD);
            }
            if (off < len)
                break;
            while (off > len) {
                off -= len + 1;
                lp = lforw(lp);
                if (lp == header)
                    return true;
                // The scan walks the list in order: ask for the line after next early.
                __builtin_prefetch(lforw(lforw(lp)));
                len = llength(lp);
            }
            int c = off == len ? '\r' : static_cast<unsigned char>(lp->l_text[off]);
            jump = deltaf[c];
        }
        off -= patlenadd;
        while (off < 0) {
            lp = lback(lp);
            off += llength(lp) + 1;
        }
        return false;
    }
    jump += 1;
    while (jump != 0) {
        count_jump(REVERSE);
        off -= jump;
        while (off < 0) {
            lp = lback(lp);
            if (lp == header)
                return true;
            off += llength(lp) + 1;
        }
        int c = off == llength(lp) ? '\r' : static_cast<unsigned char>(lp->l_text[off]);
        jump = deltab[c];
    }
    off += patlenadd + 1;
    while (off > llength(lp)) {
        off -= llength(lp) + 1;
        lp = lforw(lp);
    }
    return false;
}

// Resizes *text to hold len characters and copies them from (lp, off); false without memory.
bool save_text(char*& text, LINE* lp, int off, long len)
{
    if (len < 0 || lp == nullptr)
        len = 0;
    char* resized = static_cast<char*>(std::realloc(text, static_cast<std::size_t>(len) + 1));
    if (resized == nullptr)
        return false;
    text = resized;
    REGION span{lp, off, len};
    REGTOSTR(text, &span);
    return true;
}

}  // namespace

namespace search_detail {

void make_case_tables(CaseTables& t)
{
    // Built again only when the mode or a case table has changed since the last scan: a
    // replace scans once for every match.
    static CaseTables made;
    static unsigned char made_lower[256];
    static unsigned char made_upper[256];
    static bool valid = false;
    const bool exact = (curwp->w_bufp->b_mode & MODE_EXACT) != 0;
    if (!valid || made.exact != exact || std::memcmp(made_lower, lowcase, sizeof(lowcase)) != 0 ||
        std::memcmp(made_upper, upcase, sizeof(upcase)) != 0) {
        made.exact = exact;
        for (int c = 0; c < 256; ++c) {
            made.fold[c] = static_cast<unsigned char>(!exact && lowcase[c] != 0 ? lowcase[c] : c);
            made.other[c] = static_cast<unsigned char>(ISLETTER(c) ? CHCASE(c) : c);
        }
        std::memcpy(made_lower, lowcase, sizeof(lowcase));
        std::memcpy(made_upper, upcase, sizeof(upcase));
        valid = true;
    }
    t = made;
}

void put_dot(LINE* lp, int off)
{
    curwp->w_dotp = lp;
    curwp->w_doto = off;
    curwp->w_flag |= WIN_MOVE;
}

}  // namespace search_detail

int EQ(int bc, int pc)
{
    if (!(curwp->w_bufp->b_mode & MODE_EXACT)) {
        if (IS_LOWER(static_cast<unsigned>(bc)))
            bc = UPPERC(static_cast<unsigned char>(bc));
        if (IS_LOWER(static_cast<unsigned>(pc)))
            pc = UPPERC(static_cast<unsigned char>(pc));
    }
    return (bc & 0xFF) == (pc & 0xFF) ? TRUE : FALSE;
}

int NEXTCH(LINE** pcurline, int* pcuroff, int dir)
{
    return next_char(*pcurline, *pcuroff, dir, curwp->w_bufp->b_linep);
}

const char (&pat)[NPAT] = pattern_text;

void set_pattern(const char* text)
{
    if (text != pattern_text)
        BYTECOPY(pattern_text, text, NPAT - 1);
    SETJTABLE();
}

void SETJTABLE()
{
    int m = static_cast<int>(std::strlen(pat));
    for (int i = 0; i < m; ++i) tap[i] = pat[m - 1 - i];
    tap[m] = '\0';
    matchlen = m;
    patlenadd = m - 1;
    for (int c = 0; c < 256; ++c) deltaf[c] = deltab[c] = m;
    if (m == 0) {
        lastchfjump = lastchbjump = 0;
        return;
    }
    auto set_both = [](int* table, unsigned char c, int value) {
        table[c] = value;
        if (ISLETTER(c))
            table[CHCASE(c) & 0xFF] = value;
    };
    for (int i = 0; i < m - 1; ++i) {
        set_both(deltaf, static_cast<unsigned char>(pat[i]), m - 1 - i);
        set_both(deltab, static_cast<unsigned char>(tap[i]), m - 1 - i);
    }
    auto last = static_cast<unsigned char>(pat[patlenadd]);
    auto first = static_cast<unsigned char>(pat[0]);
    lastchfjump = patlenadd + deltaf[last];
    lastchbjump = patlenadd + deltab[first];
    set_both(deltaf, last, 0);
    set_both(deltab, first, 0);
}

namespace {

// Saves the text of the latest match as patmatch; ABORT without memory.
int save_whole_match()
{
    if (!save_text(grpmatch[0], matchline, matchoff, matchlen)) {
        patmatch = grpmatch[0];
        MLABORT("%Out of memory");
        return ABORT;
    }
    patmatch = grpmatch[0];
    return TRUE;
}

}  // namespace

namespace search_detail {

// A plain match has no groups. The group texts and positions of an earlier pattern's match are
// dropped rather than saved again: those positions may lie on lines that are gone.
int save_plain_match()
{
    drop_group_texts();
    return save_whole_match();
}

void drop_group_texts()
{
    for (int g = 1; g < MAXGROUPS; ++g) {
        std::free(grpmatch[g]);
        grpmatch[g] = nullptr;
    }
}

}  // namespace search_detail

int SAVEMATCH()
{
    if (save_whole_match() == ABORT)
        return ABORT;
    if (!magical)
        return TRUE;
    for (int g = 1; g <= group_count; ++g) {
        long size = group_reg[g].r_size + group_len[g];
        if (!save_text(grpmatch[g], group_reg[g].r_linep, group_reg[g].r_offset, size)) {
            MLABORT("%Out of memory");
            return ABORT;
        }
    }
    return TRUE;
}

int SCANNER(int direct, int beg_or_end, int repeats)
{
    LINE* const header = curwp->w_bufp->b_linep;
    if (pat[0] == '\0')
        return FALSE;
    if (needs_char_scan(pat))
        return char_scanner(direct, beg_or_end, repeats);
    CaseTables ct;
    make_case_tables(ct);
    const unsigned char* fold = ct.fold;
    const auto* patptr = reinterpret_cast<const unsigned char*>(direct == FORWARD ? pat : tap);
    const int failjump = direct == FORWARD ? lastchfjump : lastchbjump;

    LINE* curline = curwp->w_dotp;
    int curoff = curwp->w_doto;
    int jump = patlenadd;
    // The quick finders take the pattern in its own order either way.
    const PlainFinder* finder =
        quick_scans ? plain_finder(reinterpret_cast<const unsigned char*>(pat), ct) : nullptr;
    const bool quick = finder != nullptr;
    for (;;) {
        LINE* scanline = curline;
        int scanoff = curoff;
        if (quick && direct == FORWARD) {
            if (!plain_find_forward(*finder, curline, curoff, header))
                return FALSE;
            scanline = curline;
            scanoff = curoff + finder->len;
        } else if (quick) {
            // Backward the scan ends at the match's end and the compare runs to its start.
            if (!plain_find_backward(*finder, curline, curoff, header))
                return FALSE;
            scanline = curline;
            scanoff = curoff;
            curoff += finder->len;
        } else {
            if (fbound(jump, curline, curoff, direct, header))
                return FALSE;
            // Compare the whole pattern from the candidate, in the scan direction.
            scanline = curline;
            scanoff = curoff;
            const unsigned char* p = patptr;
            if (direct == FORWARD) {
                while (*p != '\0') {
                    int c = next_forward(scanline, scanoff, header);
                    if (c == NOCHAR || fold[c] != fold[*p])
                        break;
                    ++p;
                }
            } else {
                while (*p != '\0') {
                    int c = next_backward(scanline, scanoff, header);
                    if (c == NOCHAR || fold[c] != fold[*p])
                        break;
                    ++p;
                }
            }
            if (*p != '\0') {
                jump = failjump;
                continue;
            }
        }
        // A whole match: the scan ran from one end of it to the other.
        LINE* begline = direct == FORWARD ? curline : scanline;
        int begoff = direct == FORWARD ? curoff : scanoff;
        LINE* endline = direct == FORWARD ? scanline : curline;
        int endoff = direct == FORWARD ? scanoff : curoff;
        matchline = begline;
        matchoff = begoff;
        matchlen = patlenadd + 1;
        if (beg_or_end == PTEND)
            put_dot(endline, endoff);
        else
            put_dot(begline, begoff);
        if (save_plain_match() == ABORT)
            return ABORT;
        if (repeats <= 1)
            return TRUE;
        --repeats;
        // Go on as a new search from the far side of this match, so that a match right after
        // it counts too.
        curline = direct == FORWARD ? endline : begline;
        curoff = direct == FORWARD ? endoff : begoff;
        jump = patlenadd;
    }
}

void SETSEARCHPNT(int value)
{
    searchtype = value >= 0 && value <= 2 ? value : 0;
}

void SETSEARCH(const char* text)
{
    set_pattern(text);
    MCCLEAR();
}

int READPATTERN(const char* prompt, int srch)
{
    const char* current = srch ? pat : rpat;
    char tpat[NPAT];
    MLPROMPT(prompt, current, sterm);
    int status = NEXTARG(nullptr, tpat, NPAT, sterm);
    if (status == TRUE) {
        lastflag &= ~CMD_HUNT;
        if (srch)
            set_pattern(tpat);
        else
            BYTECOPY(rpat, tpat, NPAT - 1);
    } else if (status == FALSE && current[0] != '\0') {
        status = TRUE;
    }
    if (status != TRUE)
        return status;
    if (curwp->w_bufp->b_mode & MODE_MAGIC)
        return srch ? MCSTR() : RMCSTR();
    MCCLEAR();
    RMCCLEAR();
    return TRUE;
}

namespace {

// One hunt: checks and compiles the pattern, places the dot by searchtype and scans.
int hunt(int direct, int n)
{
    if ((direct == FORWARD ? pat : tap)[0] == '\0') {
        mlwrite(msg_no_pattern);
        return FALSE;
    }
    const bool magic_mode = (curwp->w_bufp->b_mode & MODE_MAGIC) != 0;
    if (magic_mode && (direct == FORWARD ? mcpat : tapcm)[0].mc_type == MCNIL && MCSTR() != TRUE)
        return FALSE;
    int placement = direct == FORWARD ? PTEND : PTBEG;
    if (searchtype == 1)
        placement = PTBEG;
    else if (searchtype == 2)
        placement = PTEND;
    // A hunt that leaves the dot at the near side of its match would find that match again:
    // after a hunt, step over it by counting one more.
    const int near_side = direct == FORWARD ? PTBEG : PTEND;
    if (searchtype != 0 && placement == near_side && (lastflag & CMD_HUNT))
        n = n <= 2 ? 2 : n + 1;
    int status =
        magical && magic_mode ? MCSCANNER(direct, placement, n) : SCANNER(direct, placement, n);
    if (status == FALSE)
        mlwrite(msg_not_found);
    thisflag |= CMD_HUNT;
    return status;
}

}  // namespace

int FORWHUNT(int f, int n)
{
    if (n < 0)
        return BACKHUNT(f, -n);
    return hunt(FORWARD, n);
}

int BACKHUNT(int f, int n)
{
    if (n < 0)
        return FORWHUNT(f, -n);
    return hunt(REVERSE, n);
}

int FORWSEARCH(int f, int n)
{
    if (n < 0)
        return BACKSEARCH(f, -n);
    int status = READPATTERN("Search ", TRUE);
    if (status != TRUE)
        return status;
    return FORWHUNT(f, n);
}

int BACKSEARCH(int f, int n)
{
    if (n < 0)
        return FORWSEARCH(f, -n);
    int status = READPATTERN("Reverse search ", TRUE);
    if (status != TRUE)
        return status;
    return BACKHUNT(f, n);
}
