// Mouse commands. Each works on the cell in xpos and ypos made relative to the current screen and
// on the previous mouse command's cell, so that a press and its release make a click or a drag;
// the commands count repeated clicks at one cell themselves.
#include "mouse.hpp"

#include <algorithm>

#include "basic.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "region.hpp"
#include "screen.hpp"
#include "term.hpp"
#include "window.hpp"

namespace {

// Which mouse command ran last (lastmcmd).
constexpr int MOVE_DOWN = 1;
constexpr int REGION_DOWN = 2;
constexpr int REGION_UP = 3;

struct Cell
{
    int col;
    int row;
};

bool screen_holds(int col, int row, int colorg, int roworg, int nrow, int ncol)
{
    return row >= roworg && row <= roworg + nrow && col >= colorg && col <= colorg + ncol - 1;
}

// The cell of the event on another screen selects that screen first.
void mouse_screen()
{
    if (screen_holds(xpos, ypos, term.t_colorg, term.t_roworg, term.t_nrow, term.t_ncol))
        return;
    for (SCREEN* sp = first_screen->s_next_screen; sp != nullptr; sp = sp->s_next_screen)
        if (screen_holds(xpos, ypos, sp->s_colorg, sp->s_roworg, sp->s_nrow, sp->s_ncol)) {
            SELECT_SCREEN(sp, FALSE);
            lastxpos = -1;
            lastypos = -1;
            return;
        }
}

Cell event_cell()
{
    return {xpos - term.t_colorg, ypos - term.t_roworg};
}

// The pane whose text rows or mode line hold the cell; none outside the panes' rows and columns.
WINDOW* mouse_window(int col, int row)
{
    if (row < 0 || col < 0 || col >= term.t_ncol)
        return nullptr;
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (row < wp->w_ntrows + 1)
            return wp;
        row -= wp->w_ntrows + 1;
    }
    return nullptr;
}

// The line shown on a row of wp: the header line just below the last text line, none on the
// mode line or further down.
LINE* mouse_line(WINDOW* wp, int row)
{
    int n = row - wp->w_toprow;
    if (n < 0 || n >= wp->w_ntrows + (modeflag ? 0 : 1))
        return nullptr;
    LINE* header = wp->w_bufp->b_linep;
    LINE* lp = wp->w_linep;
    for (; n > 0; --n) {
        if (lp == header)
            return nullptr;
        lp = lforw(lp);
    }
    return lp;
}

// The offset of the character drawn at a column of wp, or the line's end.
int mouse_offset(WINDOW* wp, LINE* lp, int col)
{
    return offset_at_column(lp, col + wp->w_fcol);  // the cells as the display lays them out
}

bool is_modeline(WINDOW* wp, int row)
{
    return wp != nullptr && modeflag && row == wp->w_toprow + wp->w_ntrows;
}

bool highlighting()
{
    return hilite >= 0 && hilite + 1 < NMARKS;
}

void select_pane(WINDOW* wp)
{
    curwp = wp;
    curbp = wp->w_bufp;
}

// The dot's line may be shifted left on its own: a column on it counts from that shift.
int text_column(WINDOW* wp, LINE* lp, int col)
{
    return wp == curwp && lp == curwp->w_dotp ? col + lbound : col;
}

// Makes the pane at the cell current and puts its dot on the cell's character.
void place_cursor(Cell cell, WINDOW* lastwin)
{
    WINDOW* wp = mouse_window(cell.col, cell.row);
    LINE* lp = mouse_line(wp, cell.row);
    int col = text_column(wp, lp, cell.col);
    select_pane(wp);
    if (wp != lastwin)
        UPMODE();
    if (lp != nullptr) {
        wp->w_dotp = lp;
        wp->w_doto = mouse_offset(wp, lp, col);
        wp->w_flag |= WIN_MOVE;
    }
}

// Presses and releases at the cell of the previous one of the same family count up.
void count_click(Cell cell, bool region_family)
{
    bool same_family =
        region_family ? (lastmcmd == REGION_DOWN || lastmcmd == REGION_UP) : lastmcmd == MOVE_DOWN;
    if (!same_family || cell.col != lastxpos || cell.row != lastypos)
        nclicks = 0;
    ++nclicks;
}

void remember(Cell cell, int command)
{
    lastxpos = cell.col;
    lastypos = cell.row;
    lastmcmd = command;
}

// Horizontal scrolling by a drag: dx columns further right, never before the first column.
void scroll_sideways(WINDOW* wp, int dx)
{
    wp->w_fcol = std::max(0, wp->w_fcol + dx);
    wp->w_flag |= WIN_HARD | WIN_MODE;
}

// Deletes the current screen; the last one ends the editor.
int delete_current_screen()
{
    if (first_screen->s_next_screen == nullptr)
        return QUIT(FALSE, 0);
    SCREEN* old = first_screen;
    SELECT_SCREEN(old->s_next_screen, FALSE);
    UNLIST_SCREEN(old);
    FREE_SCREEN(old);
    return TRUE;
}

}  // namespace

int MOVEMD(int /*f*/, int /*n*/)
{
    mouse_screen();
    Cell cell = event_cell();
    count_click(cell, false);
    WINDOW* lastwin = mouse_window(lastxpos, lastypos);
    remember(cell, MOVE_DOWN);
    if (mouse_window(cell.col, cell.row) == nullptr)
        return FALSE;
    place_cursor(cell, lastwin);
    return TRUE;
}

int MOVEMU(int /*f*/, int /*n*/)
{
    Cell cell = event_cell();
    if (cell.col == lastxpos && cell.row == lastypos)
        return FALSE;  // a click: the press has placed the cursor
    WINDOW* lastwin = mouse_window(lastxpos, lastypos);
    if (lastwin == nullptr)
        return FALSE;
    bool onmode = is_modeline(lastwin, lastypos);
    WINDOW* wp = mouse_window(cell.col, cell.row);
    if (wp == nullptr)
        return FALSE;
    int dy = lastypos - cell.row;  // positive when dragged up
    int dx = lastxpos - cell.col;
    lastxpos = cell.col;
    lastypos = cell.row;
    bool sideways = dx != 0 && (diagflag || dy == 0);

    if (onmode) {
        if (sideways)
            scroll_sideways(lastwin, dx);
        if (dy == 0)
            return TRUE;
        // The mode line moves: the panes above and below it change size.
        WINDOW* below = lastwin->w_wndp;
        if (below == nullptr)
            return FALSE;
        if (dy > 0) {
            if (wp != lastwin)
                return FALSE;
            select_pane(lastwin);
            return SHRINKWIND(TRUE, dy);
        }
        if (wp != below)
            return FALSE;
        select_pane(lastwin);
        return ENLARGEWIND(TRUE, -dy);
    }

    // The text moves with the pointer: dragging up shows later lines.
    if (is_modeline(wp, cell.row) || wp != lastwin)
        return FALSE;
    if (sideways)
        scroll_sideways(wp, dx);
    return MVDNWIND(TRUE, dy);
}

int MMOVE(int /*f*/, int /*n*/)
{
    if (lastmcmd != REGION_DOWN || !highlighting())
        return TRUE;
    Cell cell = event_cell();
    WINDOW* presswin = mouse_window(lastxpos, lastypos);
    if (is_modeline(presswin, lastypos) || lastypos == term.t_nrow)
        return FALSE;
    WINDOW* wp = mouse_window(cell.col, cell.row);
    if (wp == nullptr || wp != presswin)
        return FALSE;
    LINE* lp = mouse_line(wp, cell.row);
    if (lp != nullptr) {
        wp->w_markp[hilite + 1] = lp;
        wp->w_marko[hilite + 1] = mouse_offset(wp, lp, text_column(wp, lp, cell.col));
        wp->w_flag |= WIN_HARD;
    }
    return TRUE;
}

int MREGDOWN(int /*f*/, int /*n*/)
{
    mouse_screen();
    Cell cell = event_cell();
    count_click(cell, true);
    WINDOW* lastwin = mouse_window(lastxpos, lastypos);
    remember(cell, REGION_DOWN);
    if (mouse_window(cell.col, cell.row) == nullptr)
        return FALSE;
    place_cursor(cell, lastwin);
    if (nclicks > 1) {
        // A press where the last right-button event was: kill the region into a new entry.
        lastflag &= ~CMD_KILL;
        return KILLREGION(FALSE, 0);
    }
    if (highlighting()) {
        curwp->w_markp[hilite + 1] = nullptr;
        curwp->w_markp[hilite] = curwp->w_dotp;
        curwp->w_marko[hilite] = curwp->w_doto;
        curwp->w_flag |= WIN_HARD;
    }
    return SETMARK(FALSE, 0);
}

int MREGUP(int /*f*/, int /*n*/)
{
    Cell cell = event_cell();
    count_click(cell, true);
    int pressrow = lastypos;
    WINDOW* presswin = mouse_window(lastxpos, lastypos);
    bool press_on_mode = is_modeline(presswin, pressrow);
    bool press_on_message = pressrow == term.t_nrow;
    remember(cell, REGION_UP);

    if (press_on_mode)
        return DELWIND(TRUE, 0);
    if (press_on_message)
        return cell.row == term.t_nrow ? delete_current_screen() : TRUE;

    WINDOW* wp = mouse_window(cell.col, cell.row);
    if (wp == nullptr)
        return FALSE;
    LINE* lp = mouse_line(wp, cell.row);
    int col = text_column(wp, lp, cell.col);
    select_pane(wp);
    if (lp != nullptr && nclicks < 3) {
        wp->w_dotp = lp;
        wp->w_doto = mouse_offset(wp, lp, col);
        wp->w_flag |= WIN_MOVE;
    }
    if (wp != presswin) {
        UPMODE();
        return TRUE;
    }
    switch (nclicks) {
        case 1:  // released elsewhere: the dragged-over text is copied
            COPYREGION(FALSE, 0);
            break;
        case 2:  // a click: the kill buffer comes in at the cell
            YANK(FALSE, 1);
            break;
        default:
            nclicks = 0;
            break;
    }
    return TRUE;
}

int RESIZM(int /*f*/, int /*n*/)
{
    mouse_screen();
    Cell cell = event_cell();
    NEWWIDTH(TRUE, cell.col + 1);
    NEWSIZE(TRUE, cell.row + 1);
    return TRUE;
}
