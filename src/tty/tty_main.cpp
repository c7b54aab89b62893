// Entry of the terminal front end and its shell services: questions on the message line, the busy
// notice, and giving the terminal back on every way out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "display.hpp"
#include "exec_internal.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "main.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "tty/tty.hpp"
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

// A question shows even while messages are off, and goes once it is answered, as a dialog would.
int tty_yesno(const char* prompt)
{
    ScopedValue keep{discmd, TRUE};
    // A question that carries its own question mark gets no second one.
    std::size_t len = std::strlen(prompt);
    mlwrite(len > 0 && prompt[len - 1] == '?' ? "%s (y/n) " : "%s (y/n)? ", prompt);
    int answer = read_answer();
    MLERASE();
    return answer;
}

int tty_abort(const char* message)
{
    ScopedValue keep{discmd, TRUE};
    while (*message == '%') ++message;
    mlwrite("%s Abort KavroWrite ? (y/n) ", message);
    if (read_answer() == TRUE) {
        eexitval = -1;
        throw EditorExit{-1};
    }
    MLERASE();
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

// $palette: up to three characters per entry, red, green, blue; "0" to "7" give d x 32, any
// other character 255. A short string leaves the missing components 0 and later entries alone.
int tty_palette(const char* palette)
{
    const char* p = palette;
    for (int entry = 0; entry < 16 && *p != '\0'; ++entry) {
        int rgb[3] = {0, 0, 0};
        for (int& component : rgb) {
            if (*p == '\0')
                break;
            component = (*p >= '0' && *p <= '7') ? (*p - '0') * 32 : 255;
            ++p;
        }
        tty::curses_io::set_palette_entry(entry, rgb[0], rgb[1], rgb[2]);
    }
    return TRUE;
}

void restore_at_exit()
{
    tty::close_terminal();
}

void restore_and_terminate()
{
    tty::close_terminal();
    std::abort();
}

}  // namespace

int tty_main(int argc, char** argv)
{
    if (!isatty(0) || !isatty(1)) {
        std::fputs(
            "kavrowrite: the terminal front end needs a terminal on standard input and "
            "output; use --batch to run without one\n",
            stderr);
        return 2;
    }
    tty::install_driver();
    tty::install_signal_handlers();
    shell = ShellOps{};
    shell.mlyesno = tty_yesno;
    shell.mlabort = tty_abort;
    shell.longop = tty_longop;
    shell.spal = tty_palette;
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
