// C mode and fences: the line break that keeps C indentation, the closing brace that lines up
// with its opening line, "#" to column 0, the brief display of a matching fence after a closing
// one is typed, and the command that moves to the matching fence.
#include <cstring>

#include "basic.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "random.hpp"
#include "term.hpp"

namespace {

bool is_blank(int c)
{
    return c == ' ' || c == '\t';
}

// The partner of a fence character, or 0.
int partner(int c)
{
    switch (c) {
        case '(':
            return ')';
        case ')':
            return '(';
        case '[':
            return ']';
        case ']':
            return '[';
        case '{':
            return '}';
        case '}':
            return '{';
        default:
            return 0;
    }
}

// The character at the dot; a line end reads as a carriage return.
int dot_char()
{
    LINE* lp = curwp->w_dotp;
    return curwp->w_doto == llength(lp) ? '\r' : lgetc(lp, curwp->w_doto);
}

// TRUE when only blanks and tabs precede the dot on its line.
bool only_blanks_before_dot()
{
    for (int off = 0; off < curwp->w_doto; ++off)
        if (!is_blank(lgetc(curwp->w_dotp, off)))
            return false;
    return true;
}

bool at_buffer_start()
{
    // The header line b_linep closes the ring of lines, so a line whose predecessor is the header
    // is the first one.
    return curwp->w_doto == 0 && lback(curwp->w_dotp) == curbp->b_linep;
}

bool at_buffer_end()
{
    LINE* lp = curwp->w_dotp;
    return lp == curbp->b_linep || (lforw(lp) == curbp->b_linep && curwp->w_doto == llength(lp));
}

}  // namespace

// Breaks the line and, if the new line starts out empty, copies the indentation of the nearest
// non-empty line above.
int CINSERT()
{
    // Blanks go first, so the line left behind has none trailing and the brace test below sees its
    // last real character.
    while (curwp->w_doto > 0 && is_blank(lgetc(curwp->w_dotp, curwp->w_doto - 1))) {
        int status = BACKDEL(FALSE, 1);
        if (status != TRUE)
            return status;
    }
    bool brace = curwp->w_doto > 0 && lgetc(curwp->w_dotp, curwp->w_doto - 1) == '{';
    int status = LNEWLINE();
    if (status != TRUE)
        return status;
    // Text that stood after the dot has moved down with it; such a line gets no indentation.
    if (llength(curwp->w_dotp) != 0)
        return TRUE;

    LINE* lp = lback(curwp->w_dotp);
    while (lp != curbp->b_linep && llength(lp) == 0) lp = lback(lp);
    if (lp != curbp->b_linep) {
        char lead[NSTRING];
        int len = 0;
        while (len < llength(lp) && len < NSTRING - 1 && is_blank(lgetc(lp, len))) {
            lead[len] = static_cast<char>(lgetc(lp, len));
            ++len;
        }
        lead[len] = '\0';
        status = LINSTR(lead);
        if (status != TRUE)
            return status;
    }
    if (brace)
        return TAB(FALSE, 1);
    return TRUE;
}

int INSBRACE(int n, int c)
{
    if (!only_blanks_before_dot())
        return LINSERT(n, c);
    int open = c == '}' || c == ')' || c == ']' ? partner(c) : 0;
    if (open == 0)
        return FALSE;

    // Scan back for the matching opening fence without moving the dot.
    LINE* header = curbp->b_linep;
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    // The count starts at 1 for the fence not yet inserted. With "{ {}" before a new "}", the scan
    // counts 2, 1, 0 and stops at the first "{".
    int count = 1;
    while (count > 0) {
        int ch;
        if (off > 0) {
            ch = lgetc(lp, --off);
        } else {
            if (lback(lp) == header)
                break;
            lp = lback(lp);
            off = llength(lp);
            ch = '\r';
        }
        if (ch == c)
            ++count;
        else if (ch == open)
            --count;
    }
    // Without a partner there is no column to line up with, so the indentation stays as typed.
    if (count != 0)
        return LINSERT(n, c);

    // The target is the indentation of the line holding the partner, not the partner's own column:
    // after "  if (x) {" the brace goes to column 2.
    int first = 0;
    while (first < llength(lp) && is_blank(lgetc(lp, first))) ++first;
    int target = FINDCOL(lp, first);
    int width = tabsize > 0 ? tabsize : 1;
    // The column is measured again after each edit, since one tab can span several. With tabs of 8
    // and target 4, a dot behind one tab goes from 8 to 0, then gets four spaces.
    for (int col = GETCCOL(FALSE); col != target; col = GETCCOL(FALSE)) {
        int status;
        if (col > target) {
            if (curwp->w_doto == 0)
                break;
            status = BACKDEL(FALSE, 1);
        } else if (target - col >= width) {
            status = LINSERT(1, '\t');
        } else {
            status = LINSERT(target - col, ' ');
        }
        if (status != TRUE)
            return status;
    }
    return LINSERT(n, c);
}

int INSPOUND()
{
    if (only_blanks_before_dot() && curwp->w_doto > 0) {
        int status = LDELETE(-static_cast<long>(curwp->w_doto), FALSE);
        if (status != TRUE)
            return status;
    }
    return LINSERT(1, '#');
}

int FMATCH(int ch)
{
    int open = partner(ch);
    if (open == 0)
        return TRUE;
    // The window is brought up to date first, so that w_linep below is its real top line.
    UPDATE(TRUE);
    LINE* oldlp = curwp->w_dotp;
    int oldoff = curwp->w_doto;
    // The search ends on reaching this line, so only a partner visible in the window is shown.
    LINE* above_top = lback(curwp->w_linep);

    int count = 1;
    // This step lands on the fence just typed, which the starting count already covers.
    if (BACKCHAR(FALSE, 1) == TRUE) {
        while (count > 0 && curwp->w_dotp != above_top && !at_buffer_start()) {
            BACKCHAR(FALSE, 1);
            int c = dot_char();
            if (c == ch)
                ++count;
            else if (c == open)
                --count;
        }
    }
    if (count == 0) {
        UPDATE(TRUE);
        term.t_sleep(term.t_pause);
    }
    // The dot was moved only to display the partner; it goes back whether or not one was found.
    curwp->w_dotp = oldlp;
    curwp->w_doto = oldoff;
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int GETFENCE(int /*f*/, int /*n*/)
{
    int ch = dot_char();
    int other = partner(ch);
    if (other == 0) {
        term.t_beep();
        return FALSE;
    }
    bool forward = ch == '(' || ch == '[' || ch == '{';
    LINE* oldlp = curwp->w_dotp;
    int oldoff = curwp->w_doto;

    int count = 1;
    while (count > 0) {
        // The results of the moves below are ignored, so this test is what ends an unmatched
        // search.
        if (forward ? at_buffer_end() : at_buffer_start())
            break;
        if (forward)
            FORWCHAR(FALSE, 1);
        else
            BACKCHAR(FALSE, 1);
        int c = dot_char();
        if (c == ch)
            ++count;
        else if (c == other)
            --count;
    }
    // On a match the dot stays there; otherwise it returns to where it started.
    if (count == 0) {
        curwp->w_flag |= WIN_MOVE;
        return TRUE;
    }
    curwp->w_dotp = oldlp;
    curwp->w_doto = oldoff;
    term.t_beep();
    return FALSE;
}
