// Entry of the terminal front end and its shell services: questions on the message line, the busy
// notice, and giving the terminal back on every way out.
#include "tty/tty.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "display.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "main.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "tty/tty_curses.hpp"
#include "tty/tty_internal.hpp"

namespace {

constexpr long long time_slice_ms = 100;  // at most one yield per slice during long operations
bool long_operation = false;
long long last_yield = 0;

long long now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// One answer key read straight from the driver: TRUE for "y" or "Y". A special key (0, flags,
// ...) is read whole and counts as no.
int read_answer()
{
    int b = term.t_getchar();
    if (b != 0)
        return (b == 'y' || b == 'Y') ? TRUE : FALSE;
    int flags = term.t_getchar();
    if (flags & (KEY_MOUSE >> 8)) {
        term.t_getchar();
        term.t_getchar();
    }
    term.t_getchar();
    return FALSE;
}

int tty_yesno(const char* prompt)
{
    mlwrite("%s (y/n)? ", prompt);
    return read_answer();
}

int tty_abort(const char* message)
{
    while (*message == '%')
        ++message;
    mlwrite("%s Abort KavroWrite ? (y/n) ", message);
    if (read_answer() == TRUE) {
        eexitval = -1;
        throw EditorExit{-1};
    }
    return FALSE;
}

void tty_longop(int running)
{
    if (!running) {
        if (long_operation) {
            long_operation = false;
            tty::curses_io::cursor_visible(true);
        }
        return;
    }
    if (!long_operation) {
        long_operation = true;
        last_yield = now_ms();
        return;
    }
    if (now_ms() - last_yield < time_slice_ms)
        return;
    last_yield = now_ms();
    tty::curses_io::cursor_visible(false);
    // A yield: the pending update is drawn and typed keys are taken, without waiting.
    if (defferupdate)
        UPDATE(TRUE);
    tty::paint();
    tty::pump_input(0);
}

void restore_at_exit() { tty::close_terminal(); }

void restore_and_terminate()
{
    tty::close_terminal();
    std::abort();
}

}  // namespace

int tty_main(int argc, char** argv)
{
    tty::install_driver();
    tty::install_signal_handlers();
    shell = ShellOps{};
    shell.mlyesno = tty_yesno;
    shell.mlabort = tty_abort;
    shell.longop = tty_longop;
    in_init();
    std::atexit(restore_at_exit);
    std::set_terminate(restore_and_terminate);

    int status;
    try {
        status = kavro(argc, argv);
    } catch (const EditorExit& exit) {
        status = exit.code;
    }
    tty_longop(FALSE);
    tty::close_terminal();
    if (first_screen == nullptr)
        std::fputs("kavrowrite: cannot use this terminal\n", stderr);
    return status & 0xFF;
}
