// The update pass: the steps that reframe panes so that their dots show, rebuild the virtual rows
// that may have changed (text rows, horizontal scrolling, the highlighted region) and send only
// the characters by which a virtual row differs from its physical row. Only this code, the
// virtual screen and the message line call the drawing operations of `term`.
#include "display.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "basic.hpp"
#include "cells.hpp"
#include "globals.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "utf8.hpp"
#include "utf8blocks.hpp"
#include "window.hpp"

namespace {

// Rows a pane draws text on: its text rows, plus the mode-line row when there are no mode lines.
int pane_rows(const WINDOW* wp)
{
    return wp->w_ntrows + (modeflag ? 0 : 1);
}

// Puts the characters of a line on the virtual row. Characters after the one that fills the row
// change nothing but vtcol, so the walk stops there: a very long line costs one row's work.
void put_line(LINE* lp)
{
    int used = llength(lp);
    int off = 0;
    if (utf8::active) {
        // Whole characters; one that the left edge cuts shows as blanks.
        int blocks_from = 0;  // where a walk by blocks is worth trying again
        while (off < used && vtcol < 0) {
            if (off >= blocks_from && used - off >= utf8::block_bytes) {
                // Common characters wholly left of the edge a block at a time (the line's
                // column 0 is at vtcol -taboff).
                const utf8::BlockWalk walk =
                    utf8::pass_blocks(lp->l_text, used, off, vtcol + taboff, taboff);
                off = walk.off;
                vtcol = walk.col - taboff;
                blocks_from = walk.retry;
            }
            int next = off;
            int width = column_step(lp, off, vtcol + taboff, &next) - (vtcol + taboff);
            if (vtcol + width > 0)
                break;
            vtcol += width;
            off = next;
        }
        for (bool cut = false; off < used && !cut;) {
            // A run of printable ASCII goes in at once, but for a last byte that marks follow.
            if (vtcol >= 0 && vtcol < term.t_ncol) {
                const int room = std::min(used - off, term.t_ncol - vtcol);
                int run = utf8::printable_ascii_run(lp->l_text + off, room);
                if (run > 0 && off + run < used &&
                    static_cast<unsigned char>(lp->l_text[off + run]) >= 0xCC)
                    --run;
                if (run > 1) {
                    set_ascii_cells(vscreen[vtrow], term.t_ncol, vtcol, lp->l_text + off, run);
                    vtcol += run;
                    off += run;
                    continue;
                }
            }
            cut = vtcol >= term.t_ncol;  // one more marks the cut with "$"
            auto b = static_cast<unsigned char>(lp->l_text[off]);
            if (b < 0x80 &&
                (off + 1 >= used || static_cast<unsigned char>(lp->l_text[off + 1]) < 0xCC)) {
                VTPUTC(b);  // ASCII with no mark after it (none starts below 0xCC)
                ++off;
                continue;
            }
            int next = off;
            if (b >= 0x80 && vscreen[vtrow]->v_cells != nullptr) {
                int width = utf8::cells_and_next(lp->l_text, used, off, &next);
                VTPUTCELLS(lp->l_text + off, next - off, width);
                off = next;
                continue;
            }
            next = utf8::next(lp->l_text, used, off);
            VTPUTCHAR(lp->l_text + off, next - off);
            off = next;
        }
        return;
    }
    // Characters wholly left of column 0 are only counted.
    while (off < used && vtcol < 0) {
        int width = char_width(lgetc(lp, off), vtcol + taboff);
        if (vtcol + width > 0)
            break;
        vtcol += width;
        ++off;
    }
    while (off < used && vtcol < term.t_ncol) VTPUTC(lgetc(lp, off++));
    if (off < used)
        VTPUTC(lgetc(lp, off));  // marks the cut with "$"
}

// Writes one text row of a pane from its line (null: a row past the end of the buffer).
void write_row(const WINDOW* wp, int row, LINE* lp)
{
    taboff = wp->w_fcol;
    VTMOVE(row, -taboff);
    if (lp != nullptr)
        put_line(lp);
    if (vtcol < 0)
        vtcol = 0;
    vscreen[row]->v_rfcolor = wp->w_fcolor;
    vscreen[row]->v_rbcolor = wp->w_bcolor;
    VTEEOL();
    taboff = 0;
}

// Makes the dot of wp visible, choosing the top line.
void REFRAME(WINDOW* wp)
{
    const int n = pane_rows(wp);
    LINE* header = wp->w_bufp->b_linep;
    if (!(wp->w_flag & WIN_FORCE) && dot_row(wp, n) >= 0)
        return;

    int r;
    if (sscroll && !(wp->w_flag & WIN_FORCE)) {
        // Scroll by the fewest lines: find out on which side of the old top line the dot is.
        r = wp->w_force;
        LINE* forward = wp->w_linep;
        LINE* backward = wp->w_linep;
        bool forward_done = false;
        bool backward_done = false;
        while (!forward_done || !backward_done) {
            if (!forward_done) {
                if (forward == wp->w_dotp) {
                    r = n - 1;
                    break;
                }
                if (forward == header)
                    forward_done = true;
                else
                    forward = lforw(forward);
            }
            if (!backward_done) {
                if (backward == header) {
                    backward_done = true;
                } else if (backward == wp->w_dotp) {
                    r = 0;
                    break;
                } else {
                    backward = lback(backward);
                }
            }
        }
    } else {
        int k = wp->w_force;
        if (k > 0)
            r = std::min(k - 1, n - 1);
        else if (k < 0)
            r = std::max(n + k, 0);
        else
            r = n / 2;
    }
    r = std::clamp(r, 0, std::max(n - 1, 0));

    LINE* lp = wp->w_dotp;
    for (int i = 0; i < r && lback(lp) != header; ++i) lp = lback(lp);
    wp->w_linep = lp;
    wp->w_flag |= WIN_HARD;
    wp->w_flag &= ~WIN_FORCE;
}

// Only the dot's line changed: rebuild its row.
void UPDONE(WINDOW* wp)
{
    int i = dot_row(wp, pane_rows(wp));
    if (i < 0)
        return;
    int row = wp->w_toprow + i;
    if (row >= term.t_nrow)
        return;
    vscreen[row]->v_flag |= VID_CHANGED;
    taboff = wp->w_fcol;
    VTMOVE(row, -taboff);
    put_line(wp->w_dotp);
    vscreen[row]->v_rfcolor = wp->w_fcolor;
    vscreen[row]->v_rbcolor = wp->w_bcolor;
    VTEEOL();
    taboff = 0;
}

// Rebuilds every row of a pane.
void UPDALL(WINDOW* wp)
{
    LINE* header = wp->w_bufp->b_linep;
    LINE* lp = wp->w_linep;
    const int n = pane_rows(wp);
    for (int i = 0; i < n; ++i) {
        int row = wp->w_toprow + i;
        if (row >= term.t_nrow)
            break;
        VIDEO* vp = vscreen[row];
        vp->v_flag |= VID_CHANGED;
        vp->v_left = 999;
        vp->v_right = 0;
        if (lp != header) {
            write_row(wp, row, lp);
            lp = lforw(lp);
        } else {
            write_row(wp, row, nullptr);
        }
    }
}

// Shifts only the dot's line so that the dot shows (horizontal scrolling of one line).
void UPDEXT()
{
    int scrsiz = std::max(term.t_scrsiz, 1);
    int r = ((curcol - term.t_ncol) % scrsiz) + term.t_margin;
    lbound = curcol - r + 1;
    taboff = lbound + curwp->w_fcol;
    VTMOVE(currow, -taboff);
    put_line(curwp->w_dotp);
    VTEEOL();
    taboff = 0;
    set_cell(vscreen[currow], term.t_ncol, 0, '$');
}

// Places the cursor at the dot of curwp and scrolls horizontally as needed.
void UPDPOS()
{
    WINDOW* wp = curwp;
    int i = dot_row(wp, pane_rows(wp));
    currow = wp->w_toprow + std::max(i, 0);
    if (currow >= term.t_nrow)
        currow = term.t_nrow - 1;
    curcol = display_col(wp->w_dotp, wp->w_doto) - wp->w_fcol;

    while (curcol < 0) {
        if (wp->w_fcol >= hjump && hjump > 0) {
            wp->w_fcol -= hjump;
            curcol += hjump;
        } else {
            curcol += wp->w_fcol;
            wp->w_fcol = 0;
        }
        wp->w_flag |= WIN_HARD | WIN_MODE;
    }

    if (hscroll) {
        lbound = 0;
        int jump = std::max(hjump, 1);
        while (curcol >= term.t_ncol - 1) {
            curcol -= jump;
            wp->w_fcol += jump;
            wp->w_flag |= WIN_HARD | WIN_MODE;
        }
    } else if (curcol >= term.t_ncol - 1) {
        vscreen[currow]->v_flag |= VID_EXTENDED | VID_CHANGED;
        UPDEXT();
    } else {
        lbound = 0;
    }
}

// Rewrites unshifted every row that was shifted on its own, unless it still needs the shift.
void UPDDEX()
{
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        LINE* header = wp->w_bufp->b_linep;
        LINE* lp = wp->w_linep;
        const int n = pane_rows(wp);
        for (int i = 0; i < n; ++i) {
            int row = wp->w_toprow + i;
            if (row >= term.t_nrow)
                break;
            LINE* shown = lp != header ? lp : nullptr;
            VIDEO* vp = vscreen[row];
            if ((vp->v_flag & VID_EXTENDED) &&
                !(wp == curwp && row == currow && curcol >= term.t_ncol - 1)) {
                write_row(wp, row, shown);
                vp->v_flag &= ~VID_EXTENDED;
                vp->v_flag |= VID_CHANGED;
            }
            if (lp != header)
                lp = lforw(lp);
        }
    }
}

// Prepares a full redraw: every row is sent again onto a cleared terminal.
void UPDGAR()
{
    for (int row = 0; row < term.t_nrow; ++row) {
        VIDEO* vp = vscreen[row];
        vp->v_flag |= VID_CHANGED;
        vp->v_fcolor = gfcolor;
        vp->v_bcolor = gbcolor;
        VIDEO* pp = pscreen[row];
        blank_cells(pp, term.t_ncol, 0, term.t_ncol);
        pp->v_left = 999;
        pp->v_right = 0;
        pp->v_flag &= ~VID_NEW;
    }
    MOVECURSOR(0, 0);
    term.t_setfor(gfcolor);
    term.t_setback(gbcolor);
    term.t_rev(FALSE);
    term.t_eeop();
    MLERASE();
    mpresf = FALSE;
}

// Highlights the region between marks hilite and hilite + 1 of curwp.
void UPDATE_HILITE()
{
    if (hilite < 0 || hilite > NMARKS - 2)
        return;
    WINDOW* wp = curwp;
    LINE* mark_line[2] = {wp->w_markp[hilite], wp->w_markp[hilite + 1]};
    if (mark_line[0] == nullptr || mark_line[1] == nullptr)
        return;
    const int mark_off[2] = {wp->w_marko[hilite], wp->w_marko[hilite + 1]};
    LINE* header = wp->w_bufp->b_linep;
    const int n = pane_rows(wp);

    int mark_row[2] = {0, 0};
    int mark_col[2] = {0, 0};
    bool found[2] = {false, false};
    auto record = [&](LINE* lp, int row) {
        for (int m = 0; m < 2; ++m)
            if (!found[m] && lp == mark_line[m]) {
                found[m] = true;
                mark_row[m] = row;
                mark_col[m] = display_col(lp, mark_off[m]);
            }
    };
    LINE* forward = wp->w_linep;
    LINE* backward = wp->w_linep;
    bool forward_done = false;
    bool backward_done = wp->w_linep == header;
    int step = 0;
    while (!(found[0] && found[1]) && !(forward_done && backward_done)) {
        if (!forward_done) {
            record(forward, step);
            if (forward == header)
                forward_done = true;
            else
                forward = lforw(forward);
        }
        if (!backward_done) {
            record(backward, -step);
            backward = lback(backward);
            if (backward == header)
                backward_done = true;
        }
        ++step;
    }
    if (!found[0] || !found[1])
        return;
    if ((mark_row[0] < 0 && mark_row[1] < 0) || (mark_row[0] >= n && mark_row[1] >= n))
        return;
    int first =
        (mark_row[0] < mark_row[1] || (mark_row[0] == mark_row[1] && mark_col[0] <= mark_col[1]))
            ? 0
            : 1;
    int last = 1 - first;

    LINE* lp = wp->w_linep;
    for (int i = 0; i < n; ++i) {
        int row = wp->w_toprow + i;
        if (row >= term.t_nrow)
            break;
        VIDEO* vp = vscreen[row];
        if (i >= mark_row[first] && i <= mark_row[last]) {
            int left = i == mark_row[first] ? mark_col[first] : 0;
            int right = i == mark_row[last] ? mark_col[last]
                                            : (lp != header ? display_col(lp, llength(lp)) : 0);
            int shift = wp->w_fcol + ((vp->v_flag & VID_EXTENDED) ? lbound : 0);
            vp->v_left = left - shift;
            vp->v_right = right - shift;
        } else {
            vp->v_left = 999;
            vp->v_right = 0;
        }
        if (lp != header)
            lp = lforw(lp);
    }
    wp->w_flag |= WIN_HARD;
}

// Brings the rows of one screen up to date; sp is already the screen being drawn.
void update_screen(SCREEN* sp)
{
    int scroll_bits = 0;
    VTSCREEN(sp);
    wheadp = sp->s_first_window;
    WINDOW* screen_wp = sp->s_cur_window;
    int old_fcol = screen_wp != nullptr ? screen_wp->w_fcol : 0;

    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (wp->w_flag == 0)
            continue;
        REFRAME(wp);
        if ((wp->w_flag & ~WIN_MODE) == WIN_EDIT)
            UPDONE(wp);
        else if (wp->w_flag & ~WIN_MOVE)
            UPDALL(wp);
        if (wp->w_flag & WIN_MODE)
            MODELINE(wp);
        if (wp == screen_wp) {
            if (wp != scroll_wp) {
                scroll_bits = 8;
                scroll_wp = wp;
            } else {
                scroll_bits = wp->w_flag & WIN_HARD;
            }
        }
        wp->w_flag = 0;
        wp->w_force = 0;
    }

    if (sp == first_screen && curwp != nullptr) {
        UPDPOS();
        if (curwp->w_flag & WIN_HARD)
            UPDALL(curwp);
        if (curwp->w_flag & WIN_MODE)
            MODELINE(curwp);
        curwp->w_flag = 0;
        UPDATE_HILITE();
    }

    UPDDEX();
    if (sgarbf) {
        if (gflags & 0x02)
            sgarbf = FALSE;
        else
            UPDGAR();
    }
    UPDUPD();

    if (screen_wp != nullptr && screen_wp->w_fcol != old_fcol)
        scroll_bits |= 2;
    if (scroll_bits != 0)
        UPDSCROLLBARS(sp, scroll_bits);
}

}  // namespace

void UPDATE(int force)
{
    if (!force) {
        if (kbdmode != KBD_PLAY)
            defferupdate = TRUE;
        return;
    }
    defferupdate = FALSE;
    if (first_screen == nullptr || first_screen->s_virtual == nullptr)
        return;
    if ((first_screen->s_virtual[0]->v_cells != nullptr) != utf8::active) {
        // The locale's character set changed since the rows were made: new rows of its kind.
        for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
            if (sp->s_virtual != nullptr)
                VTSIZESCR(sp, sp->s_nrow, sp->s_ncol);
        VTSCREEN(first_screen);
        sgarbf = TRUE;
    }
    first_screen->s_cur_window = curwp;
    for (SCREEN* sp = first_screen->s_next_screen; sp != nullptr; sp = sp->s_next_screen)
        if (sp->s_virtual != nullptr)
            update_screen(sp);
    update_screen(first_screen);
    sgarbf = FALSE;
    MOVECURSOR(currow, curcol - lbound);
    term.t_flush();
}

int UPSCREEN(int /*f*/, int /*n*/)
{
    UPDATE(TRUE);
    return TRUE;
}

void UPDUPD()
{
    for (int row = 0; row < term.t_nrow; ++row)
        if (vscreen[row]->v_flag & VID_CHANGED)
            UPDATE_LINE(row, vscreen[row], pscreen[row]);
}

void UPDATE_LINE(int row, VIDEO* vp, VIDEO* pp)
{
    const int ncol = term.t_ncol;
    const char* vt = vp->v_text;
    const bool is_new = (pp->v_flag & VID_NEW) != 0;

    // The span [left, right) that differs; tail: something other than blanks follows it.
    int left = 0;
    int right = ncol;
    bool tail = true;
    if (!is_new) {
        while (left < ncol && same_cell(vp, pp, left)) ++left;
        tail = false;
        while (right > left && same_cell(vp, pp, right - 1)) {
            if (vt[right - 1] != ' ')
                tail = true;
            --right;
        }
    }

    if (vp->v_rfcolor != vp->v_fcolor || vp->v_rbcolor != vp->v_bcolor) {
        vp->v_fcolor = vp->v_rfcolor;
        vp->v_bcolor = vp->v_rbcolor;
        left = 0;
        right = ncol;
    }
    term.t_setfor(vp->v_fcolor);
    term.t_setback(vp->v_bcolor);

    if (vp->v_left != pp->v_left || vp->v_right != pp->v_right) {
        int lo = std::min(vp->v_left, pp->v_left);
        int hi = std::max(vp->v_right, pp->v_right);
        left = std::max(std::min(left, lo), 0);
        right = std::min(std::max(right, hi), ncol);
        pp->v_left = vp->v_left;
        pp->v_right = vp->v_right;
    }

    if (!is_new && left >= right) {
        vp->v_flag &= ~VID_CHANGED;
        return;
    }

    // Trailing blanks of the span are erased in one go when more than three of them remain.
    int erase_from = right;
    if (!tail && eolexist) {
        while (erase_from > left && vt[erase_from - 1] == ' ') --erase_from;
        if (right - erase_from <= 3)
            erase_from = right;
    }

    int col = left;
    MOVECURSOR(row, col);
    bool reverse = false;
    auto set_reverse = [&](int at) {
        bool inside = at >= pp->v_left && at < pp->v_right;
        if (inside != reverse) {
            reverse = inside;
            term.t_rev(reverse ? TRUE : FALSE);
        }
    };
    for (; col < erase_from; ++col) {
        set_reverse(col);
        term.t_putchar(vt[col] == CELL_REST ? ' ' : static_cast<unsigned char>(vt[col]));
        ++ttcol;
    }
    copy_cells(pp, vp, left, col);
    if (erase_from < right) {
        set_reverse(col);
        term.t_eeol();
        copy_cells(pp, vp, col, right);
    }
    vp->v_flag &= ~VID_CHANGED;
    if (reverse)
        term.t_rev(FALSE);
}
