// Input of the terminal front end: keys read from curses become bytes of the input queue (a plain
// byte, or 0, flags, character for a special key), terminal resizes refit the current screen,
// and a fatal signal gives the terminal back.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "cells.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "paste.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "signals.hpp"
#include "term.hpp"
#include "tty/tty_curses.hpp"
#include "tty/tty_internal.hpp"
#include "tty/tty_mouse.hpp"
#include "window.hpp"

namespace tty {
namespace {

bool resize_pending = false;  // the terminal changed size; the screen follows when idle
bool mouse_tracking = false;  // a button press was queued and its release is awaited
int old_col = -1;             // cell of the last mouse move
int old_row = -1;             //

// Queues a mouse event as 0, flags, column, row, letter, as the mouse settings allow.
void queue_mouse(const curses_io::Key& key)
{
    int col = std::clamp(key.col, 0, 255);
    int row = std::clamp(key.row, 0, 255);
    if (first_screen != nullptr) {
        col = std::min(col, first_screen->s_ncol - 1);
        row = std::min(row, first_screen->s_nrow);
    }
    bool press = key.c == 'a' || key.c == 'c' || key.c == 'e';
    if (key.c == 'm') {
        if (col == old_col && row == old_row)
            return;
        old_col = col;
        old_row = row;
        if (mouse_move == 0 || (mouse_move == 1 && !(mouse_tracking && mmove_flag)))
            return;
    } else if (!press && !mouse_tracking) {
        return;  // the release of a press that was never queued
    }
    if (!mouseflag || !in_room(5))
        return;
    in_put(0);
    in_put(key.flags);
    in_put(col);
    in_put(row);
    in_put(key.c);
    if (press)
        mouse_tracking = true;
    else if (key.c != 'm')
        mouse_tracking = false;
}

void queue_key(const curses_io::Key& key)
{
    switch (key.kind) {
        case curses_io::KeyKind::none:
        case curses_io::KeyKind::ignored:
            break;
        case curses_io::KeyKind::byte:
            if (in_room(1))
                in_put(key.c);
            break;
        case curses_io::KeyKind::flagged:
            if (in_room(3)) {
                in_put(0);
                in_put(key.flags);
                in_put(key.c);
            }
            break;
        case curses_io::KeyKind::resize:
            // Until the screen follows, what there is shows cut to the new size.
            resize_pending = true;
            repaint_all();
            break;
        case curses_io::KeyKind::mouse:
            if (key.c == wheel_up || key.c == wheel_down) {
                curses_io::Key drag[2];
                if (in_free >= 10 && wheel_drag(key, drag)) {
                    queue_mouse(drag[0]);
                    queue_mouse(drag[1]);
                }
                break;
            }
            queue_mouse(key);
            break;
        case curses_io::KeyKind::paste:
            // The text waits beside the queue; its key goes in the queue, so that it is read in
            // turn with the keys around it.
            if (in_room(3)) {
                paste_add(key.text);
                in_put(0);
                in_put(PASTE_KEY >> 8);
                in_put(PASTE_KEY & 0xFF);
            }
            break;
    }
}

// Takes keys from curses without waiting while the queue has room for a whole event.
bool drain_keys()
{
    bool took = false;
    while (in_free >= 5) {
        curses_io::Key key = curses_io::read_key();
        if (key.kind == curses_io::KeyKind::none)
            break;
        queue_key(key);
        took = true;
    }
    return took;
}

// A fatal signal: give the terminal back before the default action ends the process.
void on_fatal(int sig)
{
    curses_io::close();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Fewer rows would leave a pane below the head without a text row, and so drop it.
bool drops_a_pane(int rows)
{
    for (WINDOW* wp = wheadp != nullptr ? wheadp->w_wndp : nullptr; wp != nullptr; wp = wp->w_wndp)
        if (wp->w_toprow > rows - 2)
            return true;
    return false;
}

// The text of the first count shown rows, to put a pop-up back after the screen has been built
// anew.
std::vector<std::string> shown_rows(int count)
{
    std::vector<std::string> rows;
    SCREEN* sp = first_screen;
    for (int row = 0; sp->s_physical != nullptr && row < std::min(count, sp->s_nrow); ++row)
        rows.push_back(save_cells(sp->s_physical[row], sp->s_ncol));
    return rows;
}

void put_back_rows(const std::vector<std::string>& rows)
{
    SCREEN* sp = first_screen;
    for (int row = 0; row < sp->s_nrow && row < static_cast<int>(rows.size()); ++row) {
        VIDEO* vp = sp->s_virtual[row];
        restore_cells(vp, sp->s_ncol, rows[static_cast<std::size_t>(row)]);
        vp->v_left = 999;
        vp->v_right = 0;
        vp->v_flag |= VID_CHANGED;
    }
    UPDUPD();
}

}  // namespace

bool wait_input(int timeout_ms)
{
    if (timeout_ms < 0) {
        apply_pending_resize();
        curses_io::mouse_moves(mouseflag ? mouse_move : 0);
    }
    paint();
    pump_input(timeout_ms);
    return true;
}

void pump_input(int timeout_ms)
{
    grid_check_signal();
    if (!curses_io::active())
        return;
    if (drain_keys() && timeout_ms != 0)
        return;
    if (in_free < 5) {
        // No room for another event: what the user types waits in the terminal meanwhile.
        in_room(5);
        return;
    }
    pollfd fds[2] = {{0, POLLIN, 0}, {grid_signal_fd(), POLLIN, 0}};
    int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0 && errno != EINTR)
        return;
    grid_check_signal();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
        drain_keys();
    if (fds[0].revents & (POLLHUP | POLLERR) && !in_check()) {
        // The terminal is gone: nobody can answer any more.
        grid_raise_signal(SIGHUP);
        grid_check_signal();
    }
}

void apply_pending_resize()
{
    if (!resize_pending || !curses_io::active())
        return;
    // Under a running command (a prompt, a question, a pop-up) the panes follow at once, but
    // none is dropped: the command may still hold it. That waits until the command is done.
    const bool in_command = notquiescent != -1;
    if (in_command && first_screen != nullptr && drops_a_pane(screen_rows()))
        return;
    resize_pending = false;
    repaint_all();
    if (too_small() || first_screen == nullptr)
        return;
    KeptMessageLine message = keep_message_line();
    std::vector<std::string> popup;
    if (in_command)
        popup = shown_rows(popup_rows);
    NEWWIDTH(TRUE, screen_cols());
    NEWSIZE(TRUE, screen_rows());
    sgarbf = TRUE;
    UPDATE(TRUE);
    if (!in_command)
        return;
    // What was asked is shown again: the pop-up's page over the panes, the prompt or question
    // with the cursor where it was.
    if (!popup.empty())
        put_back_rows(popup);
    restore_message_line(message);
}

void install_signal_handlers()
{
    struct sigaction fatal
    {
    };
    fatal.sa_handler = on_fatal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGINT})
        sigaction(sig, &fatal, nullptr);
}

}  // namespace tty
