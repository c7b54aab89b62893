// The cell-grid driver. The update pass writes the screens' physical rows itself; the `term`
// calls it makes tell this driver where output goes (a screen row or the message line), so that
// it records the changed rows, keeps the message line's cells and follows the caret. Waiting is
// one message loop for every front end: the pending update, the notices to the surface, the
// surface's dispatch, and the termination signals acted on around it.
#include "grid.hpp"

#include <algorithm>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "display.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "main.hpp"
#include "msgline.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "signals.hpp"
#include "term.hpp"

namespace {

const GridSurface* surface = nullptr;
GridConfig config{};
bool opened = false;  // the device is set up

SCREEN* io_screen = nullptr;  // the screen receiving output
bool on_message_line = true;  // output goes to the message line
int out_row = 0;              // output position in the screen
int out_col = 0;              //
int fore_color = 7;           // colours set by t_setfor / t_setback
int back_color = 0;           //
bool message_dirty = true;    // the surface has not heard of the message line's last change
bool caret_dirty = true;      // nor of the caret's last move

struct ChangedRows
{
    std::vector<char> rows;  // one flag per row, t_mrow of them
    bool fresh = false;      // marked since the surface last heard of it
};
std::unordered_map<const SCREEN*, ChangedRows> changed;

bool long_operation = false;
long long last_yield = 0;

long long now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void mark_row(int row)
{
    if (io_screen == nullptr || row < 0 || row >= term.t_mrow)
        return;
    ChangedRows& record = changed[io_screen];
    if (record.rows.size() != static_cast<std::size_t>(term.t_mrow))
        record.rows.assign(static_cast<std::size_t>(term.t_mrow), 1);
    record.rows[static_cast<std::size_t>(row)] = 1;
    record.fresh = true;
}

void mark_all(const SCREEN* sp)
{
    ChangedRows& record = changed[sp];
    record.rows.assign(static_cast<std::size_t>(term.t_mrow), 1);
    record.fresh = true;
}

// Tells the surface what changed since it last heard.
void notify()
{
    if (surface->rows_changed != nullptr)
        for (auto& [sp, record] : changed)
            if (record.fresh) {
                record.fresh = false;
                surface->rows_changed(const_cast<SCREEN*>(sp));
            }
    if (message_dirty) {
        message_dirty = false;
        if (surface->message_changed != nullptr)
            surface->message_changed();
    }
    if (caret_dirty) {
        caret_dirty = false;
        if (surface->caret_moved != nullptr)
            surface->caret_moved();
    }
}

bool open_device()
{
    if (opened)
        return true;
    if (surface->open != nullptr && !surface->open())
        return false;
    opened = true;
    ml_open();
    message_dirty = caret_dirty = true;
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen) mark_all(sp);
    return true;
}

int g_open()
{
    if (!open_device())
        return 0;
    revexist = TRUE;
    eolexist = TRUE;
    BYTECOPY(sres, config.sres, sizeof(sres) - 1);
    BYTECOPY(os, "LINUX", sizeof(os) - 1);
    return 0;
}

int g_close()
{
    if (opened && surface->close != nullptr)
        surface->close();
    opened = false;
    return 0;
}

int g_nop()
{
    return 0;
}

int g_getchar()
{
    int unit = grid_next_unit();
    if (unit < 0)
        grid_leave(eexitval);  // the end of input leaves without saving or asking
    return unit;
}

int g_putchar(int c)
{
    caret_dirty = true;
    if (on_message_line) {
        if (c != 0)
            ml_putc(c);
        message_dirty = true;
        return 0;
    }
    if (io_screen != nullptr && io_screen->s_physical != nullptr && out_row >= 0 &&
        out_row < io_screen->s_nrow) {
        VIDEO* pp = io_screen->s_physical[out_row];
        pp->v_fcolor = fore_color;
        pp->v_bcolor = back_color;
    }
    mark_row(out_row);
    if (c != 0)
        ++out_col;
    return 0;
}

// The message line is shown at once; screen rows wait for the next message loop, so that a
// redraw never shows half-drawn rows.
int g_flush()
{
    if (message_dirty) {
        message_dirty = false;
        if (surface->message_changed != nullptr)
            surface->message_changed();
    }
    return 0;
}

int g_move(int row, int col)
{
    caret_dirty = true;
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

int g_eeol()
{
    if (on_message_line) {
        ml_eeol();
        message_dirty = true;
    } else {
        g_putchar(0);
    }
    return 0;
}

int g_eeop()
{
    if (on_message_line)
        return g_eeol();
    // Erasing from the top left is the update's full redraw.
    if (io_screen != nullptr && io_screen == first_screen && out_row == 0 && out_col == 0 &&
        surface->screen_garbled != nullptr)
        surface->screen_garbled();
    g_putchar(0);
    if (io_screen != nullptr && io_screen->s_physical != nullptr)
        for (int row = out_row + 1; row < io_screen->s_nrow; ++row) {
            io_screen->s_physical[row]->v_fcolor = fore_color;
            io_screen->s_physical[row]->v_bcolor = back_color;
            mark_row(row);
        }
    return 0;
}

int g_beep()
{
    if (surface->beep != nullptr)
        surface->beep();
    return 0;
}

// Reverse video comes from each row's highlighted columns, not from this state.
int g_rev(int)
{
    return 0;
}

int g_rez(const char*)
{
    return TRUE;
}

int g_setfor(int color)
{
    fore_color = color;
    return 0;
}

int g_setback(int color)
{
    back_color = color;
    return 0;
}

int g_sleep(int ms)
{
    grid_message_loop(0);
    if (!config.real_time)
        return TRUE;
    // A key that arrives ends the pause: what is typed or pasted never waits behind it.
    long long deadline = now_ms() + std::max(ms, 0);
    for (long long left = deadline - now_ms(); left > 0 && !in_check(); left = deadline - now_ms())
        grid_message_loop(static_cast<int>(left));
    grid_message_loop(0);
    return TRUE;
}

int g_newscr(SCREEN* sp)
{
    if (!open_device())
        return FALSE;
    int rows = config.rows;
    int cols = config.cols;
    if (surface->screen_size != nullptr)
        surface->screen_size(&rows, &cols);
    int status = VTINITSCR(sp, rows, cols);
    if (status == TRUE) {
        mark_all(sp);
        if (surface->screen_created != nullptr)
            surface->screen_created(sp);
    }
    return status;
}

int g_delscr(SCREEN* sp)
{
    if (surface->screen_deleted != nullptr)
        surface->screen_deleted(sp);
    VTFREESCR(sp);
    changed.erase(sp);
    if (io_screen == sp)
        io_screen = first_screen != sp ? first_screen : nullptr;
    return 0;
}

int g_selscr(SCREEN* sp)
{
    io_screen = sp;
    return 0;
}

int g_sizscr(SCREEN* sp)
{
    mark_all(sp);
    if (surface->screen_resized != nullptr)
        surface->screen_resized(sp);
    return 0;
}

int g_topscr(SCREEN* sp)
{
    mark_all(sp);
    if (surface->screen_raised != nullptr)
        surface->screen_raised(sp);
    return 0;
}

}  // namespace

void grid_install(const GridSurface* s, const GridConfig& c)
{
    surface = s;
    config = c;
    opened = false;
    io_screen = nullptr;
    on_message_line = true;
    out_row = out_col = 0;
    fore_color = 7;
    back_color = 0;
    message_dirty = caret_dirty = true;
    changed.clear();
    long_operation = false;

    term = TERM{};
    term.t_mrow = config.max_rows;
    term.t_nrow = config.rows;
    term.t_mcol = 1000;
    term.t_ncol = config.cols;
    term.t_margin = 8;
    term.t_scrsiz = 20;
    term.t_pause = 1000;
    term.t_open = g_open;
    term.t_close = g_close;
    term.t_kopen = g_nop;
    term.t_kclose = g_nop;
    term.t_getchar = g_getchar;
    term.t_putchar = g_putchar;
    term.t_flush = g_flush;
    term.t_move = g_move;
    term.t_eeol = g_eeol;
    term.t_eeop = g_eeop;
    term.t_clrdesk = g_nop;
    term.t_beep = g_beep;
    term.t_rev = g_rev;
    term.t_rez = g_rez;
    term.t_setfor = g_setfor;
    term.t_setback = g_setback;
    term.t_sleep = g_sleep;
    term.t_newscr = g_newscr;
    term.t_delscr = g_delscr;
    term.t_selscr = g_selscr;
    term.t_sizscr = g_sizscr;
    term.t_topscr = g_topscr;
    signals_install();
}

bool grid_row_changed(const SCREEN* sp, int row)
{
    auto it = changed.find(sp);
    if (it == changed.end() || row < 0)
        return false;
    const std::vector<char>& rows = it->second.rows;
    return static_cast<std::size_t>(row) >= rows.size() || rows[static_cast<std::size_t>(row)];
}

void grid_rows_painted(const SCREEN* sp)
{
    auto it = changed.find(sp);
    if (it != changed.end())
        std::fill(it->second.rows.begin(), it->second.rows.end(), 0);
}

GridCaret grid_caret()
{
    if (on_message_line || io_screen == nullptr)
        return {io_screen, true, 0, ml_col};
    return {io_screen, false, out_row, out_col};
}

bool grid_message_loop(int timeout_ms)
{
    grid_check_signal();
    if (defferupdate)
        UPDATE(TRUE);
    notify();
    bool more = surface->wait_input(timeout_ms);
    grid_check_signal();
    return more;
}

int grid_next_unit()
{
    while (!in_check()) {
        LONGOP(FALSE);
        if (!grid_message_loop(-1))
            return -1;
    }
    return in_get();
}

void LONGOP(int running)
{
    if (!running) {
        if (long_operation) {
            long_operation = false;
            if (surface != nullptr && surface->busy != nullptr)
                surface->busy(FALSE);
        }
        return;
    }
    grid_check_signal();
    if (!long_operation) {
        long_operation = true;
        last_yield = now_ms();
        return;
    }
    if (surface == nullptr || !config.real_time || now_ms() - last_yield < config.time_slice_ms)
        return;
    last_yield = now_ms();
    if (surface->busy != nullptr)
        surface->busy(TRUE);
    // A yield: the pending update is shown and typed keys are taken, without waiting.
    grid_message_loop(0);
}
