// Panes of the current screen: moving between them, splitting, deleting, resizing, scrolling a
// pane's view, the pop-up pane of the list commands, and the size of the current screen. These
// routines keep the panes tiled from row 0 to the last mode line and only set update bits.
#include "window.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "basic.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace {

// INT_MIN has no positive counterpart in an int, so negating it would overflow; it becomes INT_MAX
// instead. A negative n therefore always comes back positive, which is what ends the handover
// between ENLARGEWIND and SHRINKWIND after one call.
int negated(int n)
{
    return n == INT_MIN ? INT_MAX : -n;
}

// Panes are linked downward only, so the one above is found by walking from the head. Null means
// wp is the head, or is not in this list at all.
WINDOW* previous_pane(WINDOW* wp)
{
    if (wp == wheadp)
        return nullptr;
    WINDOW* prev = wheadp;
    while (prev != nullptr && prev->w_wndp != wp) prev = prev->w_wndp;
    return prev;
}

void make_current(WINDOW* wp)
{
    curwp = wp;
    curbp = wp->w_bufp;
    UPMODE();
}

// Keeps the head of the current screen's pane list and wheadp together.
void set_head(WINDOW* wp)
{
    wheadp = wp;
    if (first_screen != nullptr)
        first_screen->s_first_window = wp;
}

// Can return the header itself when fewer than n lines remain, so a caller's top line may sit just
// past the last text line. A zero or negative n returns lp unchanged.
LINE* forward_lines(LINE* lp, LINE* header, int n)
{
    for (int i = 0; i < n && lp != header; ++i) lp = lforw(lp);
    return lp;
}

// Back n lines, stopping at the first line of the buffer.
LINE* backward_lines(LINE* lp, LINE* header, int n)
{
    for (int i = 0; i < n && lback(lp) != header; ++i) lp = lback(lp);
    return lp;
}

}  // namespace

// Releases the pane's claim on its buffer. When no pane is left showing it, the dot, marks and
// left column are kept in the buffer. It reads them from the pane, so call it before w_bufp is
// replaced or the pane is freed.
void leave_buffer(WINDOW* wp)
{
    BUFFER* bp = wp->w_bufp;
    if (bp == nullptr)
        return;
    if (bp->b_nwnd > 0)
        --bp->b_nwnd;
    if (bp->b_nwnd == 0) {
        bp->b_dotp = wp->w_dotp;
        bp->b_doto = wp->w_doto;
        std::memcpy(bp->b_markp, wp->w_markp, sizeof(bp->b_markp));
        std::memcpy(bp->b_marko, wp->w_marko, sizeof(bp->b_marko));
        bp->b_fcol = wp->w_fcol;
    }
}

// Does not unlink the pane, release its buffer or replace curwp; callers do those themselves.
void free_pane(WINDOW* wp)
{
    // Nothing may keep pointing at a released pane.
    if (swindow == wp)
        swindow = nullptr;
    if (scroll_wp == wp)
        scroll_wp = nullptr;
    std::free(wp);
}

int REPOSITION(int f, int n)
{
    curwp->w_force = f ? n : 0;
    curwp->w_flag |= WIN_FORCE;
    return TRUE;
}

int REFRESH(int f, int /*n*/)
{
    if (f) {
        curwp->w_force = 0;
        curwp->w_flag |= WIN_FORCE;
    } else {
        sgarbf = TRUE;
    }
    return TRUE;
}

int NEXTWIND(int f, int n)
{
    WINDOW* wp;
    if (f) {
        int count = GETTWNUM();
        // A negative number counts from the bottom: with 3 panes, -1 gives 3 and -3 gives 1. Zero,
        // and -4 which gives 0, fail the range test below.
        if (n < 0)
            n = count + n + 1;
        if (n < 1 || n > count) {
            mlwrite("Window number out of range");
            return FALSE;
        }
        wp = wheadp;
        while (--n > 0) wp = wp->w_wndp;
    } else {
        wp = curwp->w_wndp != nullptr ? curwp->w_wndp : wheadp;
    }
    make_current(wp);
    return TRUE;
}

int PREVWIND(int f, int n)
{
    // With an argument the pane is numbered from the bottom: 1 is passed on as -1, the last pane.
    if (f)
        return NEXTWIND(f, negated(n));
    WINDOW* wp = previous_pane(curwp);
    if (wp == nullptr) {
        wp = wheadp;
        while (wp->w_wndp != nullptr) wp = wp->w_wndp;
    }
    make_current(wp);
    return TRUE;
}

int MVDNWIND(int f, int n)
{
    return MVUPWIND(f, negated(n));
}

// Scrolls by moving the pane's top line, toward the start of the buffer for a positive n. The dot
// stays where it is while it remains in view; otherwise it goes to the line half a pane below the
// new top, or to the header if the text ends sooner.
int MVUPWIND(int /*f*/, int n)
{
    LINE* header = curwp->w_bufp->b_linep;
    LINE* lp = n >= 0 ? backward_lines(curwp->w_linep, header, n)
                      : forward_lines(curwp->w_linep, header, negated(n));
    curwp->w_linep = lp;
    curwp->w_flag |= WIN_HARD;
    if (dot_row(curwp, curwp->w_ntrows) >= 0)
        return TRUE;
    curwp->w_dotp = forward_lines(lp, header, curwp->w_ntrows / 2);
    curwp->w_doto = 0;
    return TRUE;
}

int ONLYWIND(int /*f*/, int /*n*/)
{
    while (wheadp != curwp) {
        WINDOW* wp = wheadp;
        // The head moves on before the pane is freed, so the list never starts at released memory.
        set_head(wp->w_wndp);
        leave_buffer(wp);
        free_pane(wp);
    }
    while (curwp->w_wndp != nullptr) {
        WINDOW* wp = curwp->w_wndp;
        curwp->w_wndp = wp->w_wndp;
        leave_buffer(wp);
        free_pane(wp);
    }
    // The pane grows upward by w_toprow rows, so its top line goes back as many lines and the text
    // keeps its place on the screen. Near the start of the buffer fewer lines exist, and the text
    // moves up.
    curwp->w_linep = backward_lines(curwp->w_linep, curwp->w_bufp->b_linep, curwp->w_toprow);
    curwp->w_toprow = 0;
    curwp->w_ntrows = term.t_nrow - 1;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    return TRUE;
}

int DELWIND(int /*f*/, int /*n*/)
{
    if (wheadp == nullptr || wheadp->w_wndp == nullptr) {
        mlwrite("Can not delete this window");
        return FALSE;
    }
    // The rows go to the pane above, or to the pane below when this one is at the top.
    WINDOW* above = previous_pane(curwp);
    WINDOW* target;
    if (curwp->w_toprow != 0) {
        target = above;
        if (target == nullptr)
            return FALSE;
    } else {
        target = curwp->w_wndp;
        if (target == nullptr)
            return FALSE;
        target->w_toprow = 0;
    }
    // The extra one is the deleted pane's mode line: a target of 11 rows that takes over a pane of
    // 10 gets 22.
    target->w_ntrows += curwp->w_ntrows + 1;

    WINDOW* gone = curwp;
    leave_buffer(gone);
    if (above == nullptr)
        set_head(gone->w_wndp);
    else
        above->w_wndp = gone->w_wndp;
    // From here until make_current, curwp points to released memory, so nothing in between may use
    // it.
    free_pane(gone);

    target->w_flag |= WIN_HARD;
    make_current(target);
    return TRUE;
}

int SPLITWIND(int f, int n)
{
    if (curwp->w_ntrows < (modeflag ? 3 : 2)) {
        mlwrite("Cannot split a %d line window", curwp->w_ntrows);
        return FALSE;
    }
    // Allocated before the buffer count or the list is touched, so running out of memory leaves
    // the panes as they were.
    auto* wp = static_cast<WINDOW*>(std::calloc(1, sizeof(WINDOW)));
    if (wp == nullptr) {
        MLABORT("%Out of memory");
        return FALSE;
    }
    BUFFER* bp = curwp->w_bufp;
    ++bp->b_nwnd;
    wp->w_bufp = bp;
    wp->w_dotp = curwp->w_dotp;
    wp->w_doto = curwp->w_doto;
    std::memcpy(wp->w_markp, curwp->w_markp, sizeof(wp->w_markp));
    std::memcpy(wp->w_marko, curwp->w_marko, sizeof(wp->w_marko));
    wp->w_fcol = curwp->w_fcol;
    wp->w_flag = 0;
    wp->w_force = 0;
    wp->w_fcolor = gfcolor;
    wp->w_bcolor = gbcolor;

    // One row becomes the upper pane's mode line and an odd row left over goes to the lower half:
    // 22 rows give 10 and 11, 23 give 11 and 11.
    const int upper = (curwp->w_ntrows - 1) / 2;
    const int lower = curwp->w_ntrows - 1 - upper;
    int dot = dot_row(curwp, curwp->w_ntrows);
    if (dot < 0)
        dot = curwp->w_ntrows;  // not shown: treated as below the upper half
    LINE* header = bp->b_linep;
    LINE* lp;

    // Without an argument the current pane keeps the half that holds the dot. With one, 1 keeps it
    // on top and another number puts it below.
    if ((!f && dot <= upper) || (f && n == 1)) {
        // The current pane stays on top.
        lp = curwp->w_linep;
        // Row upper is about to become a mode line. A dot there would be hidden, so the view moves
        // down one line: with upper 10, the dot goes from row 10 to row 9, the last text row.
        if (dot == upper)
            lp = forward_lines(lp, header, 1);
        curwp->w_ntrows = upper;
        wp->w_wndp = curwp->w_wndp;
        curwp->w_wndp = wp;
        wp->w_toprow = curwp->w_toprow + upper + 1;
        wp->w_ntrows = lower;
    } else {
        // The new pane goes above; the current one keeps the lower half.
        WINDOW* above = previous_pane(curwp);
        if (above == nullptr)
            set_head(wp);
        else
            above->w_wndp = wp;
        wp->w_wndp = curwp;
        wp->w_toprow = curwp->w_toprow;
        wp->w_ntrows = upper;
        curwp->w_toprow += upper + 1;
        curwp->w_ntrows = lower;
        // Skips the upper half and its mode line, so the lower pane's text stays on the rows it
        // already had.
        lp = forward_lines(curwp->w_linep, header, upper + 1);
    }
    curwp->w_linep = lp;
    wp->w_linep = lp;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    wp->w_flag |= WIN_HARD | WIN_MODE;
    return TRUE;
}

int ENLARGEWIND(int f, int n)
{
    if (n < 0)
        return SHRINKWIND(f, negated(n));
    if (wheadp->w_wndp == nullptr) {
        mlwrite("Only one window");
        return FALSE;
    }
    bool below = curwp->w_wndp != nullptr;
    WINDOW* adjacent = below ? curwp->w_wndp : previous_pane(curwp);
    // With modeflag set the neighbour must keep a text row: from 5 rows it can give 4, not 5.
    // Without it, the neighbour may go down to zero text rows.
    if (n >= adjacent->w_ntrows + (modeflag ? 0 : 1)) {
        mlwrite("Impossible change");
        return FALSE;
    }
    if (below) {
        // The neighbour's top edge moves down n rows and its first line moves on by n, so the text
        // still visible does not shift.
        adjacent->w_linep = forward_lines(adjacent->w_linep, adjacent->w_bufp->b_linep, n);
        adjacent->w_toprow += n;
    } else {
        // The last pane has nothing below it and grows upward, so earlier lines fill the rows
        // gained at its top.
        curwp->w_linep = backward_lines(curwp->w_linep, curwp->w_bufp->b_linep, n);
        curwp->w_toprow -= n;
    }
    curwp->w_ntrows += n;
    adjacent->w_ntrows -= n;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    adjacent->w_flag |= WIN_HARD | WIN_MODE;
    return TRUE;
}

int SHRINKWIND(int f, int n)
{
    if (n < 0)
        return ENLARGEWIND(f, negated(n));
    if (wheadp->w_wndp == nullptr) {
        mlwrite("Only one window");
        return FALSE;
    }
    bool below = curwp->w_wndp != nullptr;
    WINDOW* adjacent = below ? curwp->w_wndp : previous_pane(curwp);
    if (n >= curwp->w_ntrows + (modeflag ? 0 : 1)) {
        mlwrite("Impossible change");
        return FALSE;
    }
    if (below) {
        adjacent->w_linep = backward_lines(adjacent->w_linep, adjacent->w_bufp->b_linep, n);
        adjacent->w_toprow -= n;
    } else {
        curwp->w_linep = forward_lines(curwp->w_linep, curwp->w_bufp->b_linep, n);
        curwp->w_toprow += n;
    }
    curwp->w_ntrows -= n;
    adjacent->w_ntrows += n;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    adjacent->w_flag |= WIN_HARD | WIN_MODE;
    return TRUE;
}

// The argument is the wanted number of text rows, turned into a difference: asking for 5 in a pane
// of 8 gives -3, which ENLARGEWIND hands to SHRINKWIND as 3.
int RESIZE(int f, int n)
{
    if (!f || n == curwp->w_ntrows)
        return TRUE;
    long change = static_cast<long>(n) - curwp->w_ntrows;
    if (change > INT_MAX)
        change = INT_MAX;
    // The lower limit is -INT_MAX, not INT_MIN, so the change can be negated exactly.
    if (change < -INT_MAX)
        change = -INT_MAX;
    return ENLARGEWIND(TRUE, static_cast<int>(change));
}

// Pages the next pane by making it current for the duration of BACKPAGE. The result is that of the
// step back; the paging's own result is dropped.
int NEXTUP(int f, int n)
{
    NEXTWIND(FALSE, 1);
    BACKPAGE(f, n);
    return PREVWIND(FALSE, 1);
}

int NEXTDOWN(int f, int n)
{
    NEXTWIND(FALSE, 1);
    FORWPAGE(f, n);
    return PREVWIND(FALSE, 1);
}

int SAVEWND(int /*f*/, int /*n*/)
{
    swindow = curwp;
    return TRUE;
}

int RESTWND(int /*f*/, int /*n*/)
{
    // The saved pointer is only compared with the panes in the list, never followed, so a null or
    // a pane not on this screen ends in the message.
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp)
        if (wp == swindow) {
            make_current(wp);
            return TRUE;
        }
    mlwrite("[No such window exists]");
    return FALSE;
}

int WPOPUP(BUFFER* bp)
{
    bool shown = false;
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) shown = shown || wp->w_bufp == bp;
    if (!shown) {
        if (popflag)
            return POP(bp);
        if (wheadp->w_wndp == nullptr && SPLITWIND(FALSE, 0) == FALSE)
            return FALSE;
        // There are at least two panes by now, so this finds the first one that is not current,
        // and the current pane stays current.
        WINDOW* wp = wheadp;
        while (wp == curwp) wp = wp->w_wndp;
        if (wp->w_bufp != bp) {
            // Must come before w_bufp changes, since the old buffer's count and position are
            // handled through it.
            leave_buffer(wp);
            wp->w_bufp = bp;
            wp->w_fcol = 0;
            ++bp->b_nwnd;
        }
    }
    // Each pane showing the buffer starts again at its first line with no marks, including panes
    // that already showed it.
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (wp->w_bufp != bp)
            continue;
        wp->w_linep = wp->w_dotp = lforw(bp->b_linep);
        wp->w_doto = 0;
        for (int i = 0; i < NMARKS; ++i) {
            wp->w_markp[i] = nullptr;
            wp->w_marko[i] = 0;
        }
        wp->w_flag |= WIN_HARD | WIN_MODE;
    }
    bp->b_mode |= MODE_VIEW;
    UPMODE();
    return TRUE;
}

int NEWSIZE(int f, int n)
{
    if (!f)
        return FALSE;
    if (n < 2 || n > term.t_mrow) {
        mlwrite("%%Screen size out of range");
        return FALSE;
    }
    const int current_rows = first_screen->s_nrow;
    if (n == current_rows)
        return TRUE;
    if (n > current_rows) {
        WINDOW* last = wheadp;
        while (last->w_wndp != nullptr) last = last->w_wndp;
        last->w_ntrows = n - last->w_toprow - 1;
        last->w_flag |= WIN_HARD | WIN_MODE;
    } else {
        // A pane that would keep no text row goes, and with it every pane below it.
        WINDOW* prev = nullptr;
        for (WINDOW* wp = wheadp; wp != nullptr;) {
            WINDOW* next = wp->w_wndp;
            // The first pane is never removed, as prev is still null for it. With n = 10, a pane
            // starting at row 9 goes, while one starting at row 8 stays with a single text row.
            if (wp->w_toprow > n - 2 && prev != nullptr) {
                leave_buffer(wp);
                // The head pane survives this loop, so it can take over before the current pane is
                // freed.
                if (wp == curwp)
                    make_current(wheadp);
                prev->w_wndp = next;
                free_pane(wp);
            } else {
                if (wp->w_toprow + wp->w_ntrows - 1 >= n - 1) {
                    wp->w_ntrows = n - wp->w_toprow - 1;
                    wp->w_flag |= WIN_HARD | WIN_MODE;
                }
                prev = wp;
            }
            wp = next;
        }
        // The last pane kept reaches down to the new last mode line.
        WINDOW* last = wheadp;
        while (last->w_wndp != nullptr) last = last->w_wndp;
        // Removing a pane can leave a gap: with n = 10, a pane of 8 rows at the top has its mode
        // line on row 8, so it grows to 9 rows and the mode line moves to row 9.
        if (last->w_toprow + last->w_ntrows + 1 != n) {
            last->w_ntrows = n - last->w_toprow - 1;
            last->w_flag |= WIN_HARD | WIN_MODE;
        }
    }
    if (VTSIZESCR(first_screen, n, term.t_ncol) != TRUE)
        return FALSE;
    sgarbf = TRUE;
    return TRUE;
}

int NEWWIDTH(int f, int n)
{
    if (!f)
        n = term.t_mcol;
    if (n < 10 || n > term.t_mcol) {
        mlwrite("%%Screen width out of range");
        return FALSE;
    }
    if (VTSIZESCR(first_screen, first_screen->s_nrow, n) != TRUE)
        return FALSE;
    // The margin is a tenth of the width and is taken off both sides: 80 columns give a margin of
    // 8 and a t_scrsiz of 64.
    term.t_margin = n / 10;
    term.t_scrsiz = n - 2 * term.t_margin;
    for (WINDOW* wp = first_screen->s_first_window; wp != nullptr; wp = wp->w_wndp)
        wp->w_flag |= WIN_HARD | WIN_MODE | WIN_MOVE;
    sgarbf = TRUE;
    return TRUE;
}

int NEW_COL_ORG(int /*f*/, int /*n*/)
{
    term.t_colorg = 0;
    return TRUE;
}

int NEW_ROW_ORG(int /*f*/, int /*n*/)
{
    term.t_roworg = 0;
    return TRUE;
}

// Counts from 1 at the pane's top line. The walk is not limited to the pane's height, so a dot
// below the visible rows gives a number larger than w_ntrows.
int GETWPOS()
{
    LINE* header = curwp->w_bufp->b_linep;
    int row = 1;
    for (LINE* lp = curwp->w_linep; lp != curwp->w_dotp; lp = lforw(lp)) {
        if (lp == header)
            return 0;  // the dot is above the top line
        ++row;
    }
    return row;
}

int GETCWNUM()
{
    int number = 1;
    for (WINDOW* wp = wheadp; wp != nullptr && wp != curwp; wp = wp->w_wndp) ++number;
    return number;
}

int GETTWNUM()
{
    int count = 0;
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) ++count;
    return count;
}

// Returns the dot's row counted from 0 at the top line, or -1 if it is not within limit rows. The
// dot is tested before the header, so a dot on the header, past the last line, still counts as
// shown.
int dot_row(const WINDOW* wp, int limit)
{
    LINE* header = wp->w_bufp->b_linep;
    LINE* lp = wp->w_linep;
    for (int i = 0; i < limit; ++i) {
        if (lp == wp->w_dotp)
            return i;
        if (lp == header)
            break;
        lp = lforw(lp);
    }
    return -1;
}
