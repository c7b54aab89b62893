// Input of the terminal front end: keys read from curses become bytes of the input queue (a plain
// byte, or 0, flags, character for a special key), pauses keep taking keys, terminal resizes
// refit the current screen, and termination signals end the editor at the next wait.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "display.hpp"
#include "eval.hpp"
#include "fileio.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "lock.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "tty/tty_curses.hpp"
#include "tty/tty_internal.hpp"
#include "window.hpp"

namespace tty {
namespace {

int signal_pipe[2] = {-1, -1};  // written by the termination-signal handler
volatile std::sig_atomic_t pending_signal = 0;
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
            queue_mouse(key);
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

void on_termination(int sig)
{
    pending_signal = sig;
    if (signal_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(signal_pipe[1], &byte, 1);
        (void)ignored;
    }
}

// A fatal signal: give the terminal back before the default action ends the process.
void on_fatal(int sig)
{
    curses_io::close();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Leaves the editor for a termination signal, never with lock files left behind.
void exit_on_signal()
{
    if (pending_signal == 0)
        return;
    int sig = pending_signal;
    lockrel();
    if (fbusy != 0)
        (void)FFCLOSE();
    close_terminal();
    throw EditorExit{128 + sig};
}

long long now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int t_getchar_tty()
{
    while (!in_check()) {
        if (defferupdate)
            UPDATE(TRUE);
        apply_pending_resize();
        curses_io::mouse_moves(mouseflag ? mouse_move : 0);
        LONGOP(FALSE);
        paint();
        pump_input(-1);
    }
    return in_get();
}

int t_sleep_tty(int ms)
{
    if (defferupdate)
        UPDATE(TRUE);
    paint();
    long long deadline = now_ms() + (ms > 0 ? ms : 0);
    for (;;) {
        long long left = deadline - now_ms();
        if (left <= 0)
            break;
        pump_input(static_cast<int>(left));
    }
    pump_input(0);
    return TRUE;
}

}  // namespace

void pump_input(int timeout_ms)
{
    exit_on_signal();
    if (!is_open())
        return;
    if (drain_keys() && timeout_ms != 0)
        return;
    if (in_free < 5) {
        // No room for another event: what the user types waits in the terminal meanwhile.
        in_room(5);
        return;
    }
    pollfd fds[2] = {{0, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    int ready = poll(fds, signal_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0 && errno != EINTR)
        return;
    if (fds[1].revents & POLLIN) {
        char bytes[16];
        ssize_t ignored = read(signal_pipe[0], bytes, sizeof(bytes));
        (void)ignored;
    }
    exit_on_signal();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
        drain_keys();
    if (fds[0].revents & (POLLHUP | POLLERR) && !in_check()) {
        // The terminal is gone: nobody can answer any more.
        pending_signal = SIGHUP;
        exit_on_signal();
    }
}

void apply_pending_resize()
{
    if (!resize_pending || !is_open())
        return;
    // Panes change only while the editor waits for a command, never under a running one.
    if (notquiescent != -1)
        return;
    resize_pending = false;
    repaint_all();
    if (too_small() || first_screen == nullptr)
        return;
    NEWWIDTH(TRUE, screen_cols());
    NEWSIZE(TRUE, screen_rows());
    sgarbf = TRUE;
    UPDATE(TRUE);
}

void install_signal_handlers()
{
    if (signal_pipe[0] < 0 && pipe(signal_pipe) == 0) {
        for (int fd : signal_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction sa
    {
    };
    sa.sa_handler = on_termination;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    struct sigaction fatal
    {
    };
    fatal.sa_handler = on_fatal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGINT})
        sigaction(sig, &fatal, nullptr);
    term.t_getchar = t_getchar_tty;
    term.t_sleep = t_sleep_tty;
}

}  // namespace tty
