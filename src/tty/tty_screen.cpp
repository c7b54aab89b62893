// The terminal surface of the cell-grid driver: painting copies the rows of the current screen
// that changed from its physical rows (and the message line from its cells) into curses, which
// sends only the differences. Bytes 128-255 are shown as UTF-8 characters where they form one
// (in a UTF-8 locale); no control or C1 byte reaches the terminal.
#include <algorithm>
#include <string>

#include "cells.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "grid.hpp"
#include "main.hpp"
#include "msgline.hpp"
#include "records.hpp"
#include "term.hpp"
#include "tty/tty_curses.hpp"
#include "tty/tty_internal.hpp"
#include "window.hpp"

namespace tty {
namespace {

SCREEN* shown_screen = nullptr;  // the screen the terminal shows
bool message_dirty = true;       // the message line is to be painted again
bool everything_dirty = true;    // paint every row (and the blank rest of the terminal)

void paint_too_small()
{
    curses_io::erase_all();
    const char notice[] = "Terminal too small";
    curses_io::paint_cells(0, notice, std::min<int>(sizeof(notice) - 1, curses_io::cols()), 7, 0,
                           999, 0);
    curses_io::place_cursor(0, 0);
    curses_io::show();
    everything_dirty = true;
}

// Where the shown part of the message line starts: text longer than the terminal is wide scrolls
// in jumps, as a pane's long lines do, so that the end of what was written (a prompt's answer
// being typed, the end of a question) is always in view; "$" marks the cut.
int message_offset(int width)
{
    const int col = ml_cell_col();
    if (col < width)
        return 0;
    const int jump = std::clamp(term.t_scrsiz, 1, std::max(width - 2, 1));
    return ((col - width) / jump + 1) * jump;
}

void place_cursor()
{
    const int text_rows = curses_io::lines() - 1;
    GridCaret caret = grid_caret();
    if (caret.message_line || first_screen == nullptr)
        curses_io::place_cursor(text_rows, ml_cell_col() - message_offset(curses_io::cols()));
    else
        curses_io::place_cursor(std::min(caret.row, text_rows - 1), caret.col);
}

void paint_message_row(int row, int width)
{
    curses_io::clear_row(row);
    const int offset = message_offset(width);
    const int shown = std::max(std::min(ML_WIDTH - offset, width), 0);
    MessageCells cells = ml_cells(offset, shown);
    char* slots = cells.characters.empty() ? nullptr : cells.characters.data();
    if (offset > 0 && shown > 0) {
        cells.text[0] = '$';
        if (slots != nullptr) {
            std::fill_n(slots, CELL_BYTES, '\0');
            slots[0] = '$';
            // The rest of a wide character the mark cuts shows as a blank.
            if (shown > 1 && cells.text[1] == CELL_REST) {
                cells.text[1] = ' ';
                slots[CELL_BYTES] = ' ';
            }
        }
    }
    curses_io::paint_cells(row, cells.text.data(), shown, 7, 0, 999, 0, slots, CELL_BYTES);
}

// The message line shows at once, whenever its cells change.
void paint_message_line()
{
    message_dirty = true;
    if (!curses_io::active() || too_small())
        return;
    const int text_rows = curses_io::lines() - 1;
    paint_message_row(text_rows, curses_io::cols());
    message_dirty = false;
    place_cursor();
    curses_io::show();
}

void beep()
{
    curses_io::beep();
}

void busy(int running)
{
    curses_io::cursor_visible(!running);
}

bool open_device()
{
    if (curses_io::active())
        return true;
    if (!curses_io::open())
        return false;
    repaint_all();
    return true;
}

void screen_size(int* rows, int* cols)
{
    *rows = screen_rows();
    *cols = screen_cols();
}

void screen_deleted(SCREEN* sp)
{
    if (shown_screen == sp)
        shown_screen = nullptr;
}

void screen_resized(SCREEN*)
{
    // The terminal cannot be resized: a smaller screen shows at the top left, a larger one is cut.
    everything_dirty = true;
}

void screen_raised(SCREEN* sp)
{
    repaint_all();
    // A screen shown for the first time still has rows never drawn: build them all again.
    sgarbf = TRUE;
    if (too_small())
        return;
    // Each screen fills the whole terminal while it is current, as a maximized window would.
    if (sp->s_ncol != screen_cols())
        NEWWIDTH(TRUE, screen_cols());
    if (sp->s_nrow != screen_rows())
        NEWSIZE(TRUE, screen_rows());
}

const GridSurface surface = {
    .wait_input = wait_input,
    .message_changed = paint_message_line,
    .beep = beep,
    .busy = busy,
    .open = open_device,
    .close = close_terminal,
    .screen_size = screen_size,
    .screen_deleted = screen_deleted,
    .screen_resized = screen_resized,
    .screen_raised = screen_raised,
    .screen_garbled = repaint_all,
};

}  // namespace

bool open_terminal()
{
    return open_device();
}

void close_terminal()
{
    curses_io::close();
}

int screen_rows()
{
    return std::clamp(curses_io::lines() - 1, 2, term.t_mrow);
}
int screen_cols()
{
    return std::clamp(curses_io::cols(), 10, term.t_mcol);
}
bool too_small()
{
    return curses_io::active() && (curses_io::lines() < 3 || curses_io::cols() < 10);
}

void repaint_all()
{
    everything_dirty = true;
    message_dirty = true;
    curses_io::redraw_later();
}

void paint()
{
    if (!curses_io::active())
        return;
    if (too_small()) {
        paint_too_small();
        return;
    }
    SCREEN* sp = first_screen;
    if (sp != shown_screen) {
        shown_screen = sp;
        everything_dirty = true;
    }
    const int text_rows = curses_io::lines() - 1;
    const int width = curses_io::cols();
    if (everything_dirty)
        curses_io::erase_all();
    if (sp != nullptr && sp->s_physical != nullptr) {
        int rows = std::min(sp->s_nrow, text_rows);
        int cols = std::min(sp->s_ncol, width);
        for (int row = 0; row < rows; ++row) {
            if (!everything_dirty && !grid_row_changed(sp, row))
                continue;
            // A row never drawn holds blanks; one a pop-up wrote holds its text, drawn or not.
            const VIDEO* pp = sp->s_physical[row];
            curses_io::paint_cells(row, pp->v_text, cols, pp->v_fcolor, pp->v_bcolor, pp->v_left,
                                   pp->v_right, pp->v_cells, CELL_BYTES);
        }
        grid_rows_painted(sp);
    }
    if (message_dirty || everything_dirty) {
        paint_message_row(text_rows, width);
        message_dirty = false;
    }
    everything_dirty = false;

    place_cursor();
    curses_io::show();
}

KeptMessageLine keep_message_line()
{
    return {std::string(MLBuf, ML_WIDTH), ml_col, grid_caret().message_line};
}

void restore_message_line(const KeptMessageLine& kept)
{
    kept.cells.copy(MLBuf, ML_WIDTH);
    if (kept.cursor_there && first_screen != nullptr)
        term.t_move(first_screen->s_nrow, kept.col);
    ml_col = kept.col;
    term.t_flush();
    paint_message_line();
}

void install_driver()
{
    grid_install(&surface, {.sres = "TTY",
                            .max_rows = 300,
                            .rows = 24,
                            .cols = 80,
                            .real_time = true,
                            .time_slice_ms = 100});
}

}  // namespace tty
