// The terminal driver on ncurses: the TERM operations record which rows of the current screen
// changed, and painting copies those rows from the screen's physical rows (and the message line
// from its cells) into curses, which sends only the differences. Bytes 128-255 are shown as UTF-8
// characters where they form one (in a UTF-8 locale); no control or C1 byte reaches the terminal.
#include <algorithm>
#include <vector>

#include "display.hpp"
#include "globals.hpp"
#include "main.hpp"
#include "msgline.hpp"
#include "records.hpp"
#include "term.hpp"
#include "tty/tty_curses.hpp"
#include "tty/tty_internal.hpp"
#include "window.hpp"

namespace tty {
namespace {

SCREEN* io_screen = nullptr;     // the screen receiving output
bool on_message_line = true;     // output goes to the message line
int out_row = 0;                 // output cursor in the screen
int out_col = 0;                 //
int fore_color = 7;              // colours set by t_setfor / t_setback
int back_color = 0;              //
SCREEN* shown_screen = nullptr;  // the screen the terminal shows
std::vector<char> dirty_rows;    // rows of the shown screen to paint again
bool message_dirty = true;       // the message line is to be painted again
bool everything_dirty = true;    // paint every row (and the blank rest of the terminal)

void mark_row(int row)
{
    if (io_screen == nullptr || io_screen != first_screen)
        return;
    if (row >= 0 && row < static_cast<int>(dirty_rows.size()))
        dirty_rows[static_cast<std::size_t>(row)] = 1;
}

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

void place_cursor()
{
    const int text_rows = curses_io::lines() - 1;
    if (on_message_line || first_screen == nullptr)
        curses_io::place_cursor(text_rows, ml_col);
    else
        curses_io::place_cursor(std::min(out_row, text_rows - 1), out_col);
}

void paint_message_line()
{
    if (!curses_io::active() || too_small() || !message_dirty)
        return;
    const int text_rows = curses_io::lines() - 1;
    curses_io::clear_row(text_rows);
    curses_io::paint_cells(text_rows, MLBuf, std::min(ML_WIDTH, curses_io::cols()), 7, 0, 999, 0);
    message_dirty = false;
    place_cursor();
    curses_io::show();
}

int t_open_tty()
{
    if (!open_terminal())
        return 0;
    revexist = TRUE;
    eolexist = TRUE;
    BYTECOPY(sres, "TTY", sizeof(sres) - 1);
    BYTECOPY(os, "LINUX", sizeof(os) - 1);
    return 0;
}

int t_close_tty()
{
    close_terminal();
    return 0;
}

int t_nop()
{
    return 0;
}

int t_putchar_tty(int c)
{
    if (on_message_line) {
        if (c != 0)
            ml_putc(c);
        message_dirty = true;
        return 0;
    }
    if (io_screen != nullptr && io_screen->s_physical != nullptr && out_row < io_screen->s_nrow) {
        VIDEO* pp = io_screen->s_physical[out_row];
        pp->v_fcolor = fore_color;
        pp->v_bcolor = back_color;
    }
    mark_row(out_row);
    if (c != 0)
        ++out_col;
    return 0;
}

// The message line shows at once; screen rows wait for the next paint (before the editor waits
// for input or yields), so that a redraw never shows half-drawn rows.
int t_flush_tty()
{
    paint_message_line();
    return 0;
}

int t_move_tty(int row, int col)
{
    on_message_line = io_screen == nullptr || row >= io_screen->s_nrow;
    if (on_message_line) {
        ml_col = std::clamp(col, 0, ML_WIDTH - 1);
        message_dirty = true;
    } else {
        out_row = row;
        out_col = col;
    }
    return 0;
}

int t_eeol_tty()
{
    if (on_message_line) {
        ml_eeol();
        message_dirty = true;
    } else {
        t_putchar_tty(0);
    }
    return 0;
}

int t_eeop_tty()
{
    if (on_message_line)
        return t_eeol_tty();
    t_putchar_tty(0);
    if (io_screen != nullptr && io_screen->s_physical != nullptr)
        for (int row = out_row + 1; row < io_screen->s_nrow; ++row) {
            io_screen->s_physical[row]->v_fcolor = fore_color;
            io_screen->s_physical[row]->v_bcolor = back_color;
            mark_row(row);
        }
    return 0;
}

int t_beep_tty()
{
    curses_io::beep();
    return 0;
}

int t_rev_tty(int)
{
    return 0;
}
int t_rez_tty(const char*)
{
    return TRUE;
}

int t_setfor_tty(int color)
{
    fore_color = color;
    return 0;
}

int t_setback_tty(int color)
{
    back_color = color;
    return 0;
}

int t_newscr_tty(SCREEN* sp)
{
    if (!open_terminal())
        return FALSE;
    return VTINITSCR(sp, screen_rows(), screen_cols());
}

int t_delscr_tty(SCREEN* sp)
{
    VTFREESCR(sp);
    if (io_screen == sp)
        io_screen = first_screen;
    if (shown_screen == sp)
        shown_screen = nullptr;
    return 0;
}

int t_selscr_tty(SCREEN* sp)
{
    io_screen = sp;
    return 0;
}

int t_sizscr_tty(SCREEN*)
{
    // The terminal cannot be resized: a smaller screen shows at the top left, a larger one is cut.
    everything_dirty = true;
    return 0;
}

int t_topscr_tty(SCREEN* sp)
{
    repaint_all();
    // A screen shown for the first time still has rows never drawn: build them all again.
    sgarbf = TRUE;
    if (too_small())
        return 0;
    // Each screen fills the whole terminal while it is current, as a maximized window would.
    if (sp->s_ncol != screen_cols())
        NEWWIDTH(TRUE, screen_cols());
    if (sp->s_nrow != screen_rows())
        NEWSIZE(TRUE, screen_rows());
    return 0;
}

}  // namespace

bool is_open()
{
    return curses_io::active();
}

bool open_terminal()
{
    if (curses_io::active())
        return true;
    if (!curses_io::open())
        return false;
    ml_open();
    repaint_all();
    return true;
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
    if (dirty_rows.size() != static_cast<std::size_t>(term.t_mrow))
        dirty_rows.assign(static_cast<std::size_t>(term.t_mrow), 1);
    if (everything_dirty)
        curses_io::erase_all();
    if (sp != nullptr && sp->s_physical != nullptr) {
        int rows = std::min(sp->s_nrow, text_rows);
        int cols = std::min(sp->s_ncol, width);
        for (int row = 0; row < rows; ++row) {
            if (!everything_dirty && !dirty_rows[static_cast<std::size_t>(row)])
                continue;
            const VIDEO* pp = sp->s_physical[row];
            if (pp->v_flag & VID_NEW) {
                curses_io::clear_row(row);
            } else {
                curses_io::paint_cells(row, pp->v_text, cols, pp->v_fcolor, pp->v_bcolor,
                                       pp->v_left, pp->v_right);
            }
            dirty_rows[static_cast<std::size_t>(row)] = 0;
        }
    }
    if (message_dirty || everything_dirty) {
        curses_io::clear_row(text_rows);
        curses_io::paint_cells(text_rows, MLBuf, std::min(ML_WIDTH, width), 7, 0, 999, 0);
        message_dirty = false;
    }
    everything_dirty = false;

    place_cursor();
    curses_io::show();
}

void install_driver()
{
    term = TERM{};
    term.t_mrow = 300;
    term.t_nrow = 24;
    term.t_mcol = 1000;
    term.t_ncol = 80;
    term.t_margin = 8;
    term.t_scrsiz = 20;
    term.t_pause = 1000;
    term.t_open = t_open_tty;
    term.t_close = t_close_tty;
    term.t_kopen = t_nop;
    term.t_kclose = t_nop;
    term.t_putchar = t_putchar_tty;
    term.t_flush = t_flush_tty;
    term.t_move = t_move_tty;
    term.t_eeol = t_eeol_tty;
    term.t_eeop = t_eeop_tty;
    term.t_clrdesk = t_nop;
    term.t_beep = t_beep_tty;
    term.t_rev = t_rev_tty;
    term.t_rez = t_rez_tty;
    term.t_setfor = t_setfor_tty;
    term.t_setback = t_setback_tty;
    term.t_newscr = t_newscr_tty;
    term.t_delscr = t_delscr_tty;
    term.t_selscr = t_selscr_tty;
    term.t_sizscr = t_sizscr_tty;
    term.t_topscr = t_topscr_tty;
    // t_getchar and t_sleep belong to the input side.
}

}  // namespace tty
