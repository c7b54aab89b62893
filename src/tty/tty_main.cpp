// Entry of the terminal front end: its palette, and giving the terminal back on every way out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "globals.hpp"
#include "input.hpp"
#include "inqueue.hpp"
#include "main.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "tty/tty.hpp"
#include "tty/tty_curses.hpp"
#include "tty/tty_internal.hpp"

namespace {

int tty_palette(const char* palette)
{
    palette_entries(palette, tty::curses_io::set_palette_entry);
    return TRUE;
}

// The message history in a box until a key comes; that key (mouse moves aside) is used up, and
// the whole screen is drawn again. A resize meanwhile redraws the box on the new screen.
void tty_mlhistory(const char* const* texts, int count)
{
    for (;;) {
        tty::apply_pending_resize();
        tty::paint();
        tty::curses_io::show_box("KavroWrite - Message history", texts, count);
        if (in_check()) {
            int b = in_get();
            if (b != 0)
                break;
            int flags = in_get();
            if (flags & (KEY_MOUSE >> 8)) {
                in_get();
                in_get();
            }
            int c = in_get();
            if ((flags & (KEY_MOUSE >> 8)) && c == 'm')
                continue;
            break;
        }
        tty::pump_input(-1);
    }
    tty::curses_io::hide_box();
    tty::repaint_all();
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
    shell.spal = tty_palette;
    shell.prgbegin = tty::program_begin;
    shell.prgend = tty::program_end;
    shell.helpengine = tty::show_help;
    shell.mlhistory = tty_mlhistory;
    meta_runs_alt = true;  // Alt+c arrives as Esc c
    in_init();
    std::atexit(restore_at_exit);
    std::set_terminate(restore_and_terminate);

    int status;
    try {
        status = kavro(argc, argv);
    } catch (const EditorExit& exit) {
        status = exit.code;
    }
    LONGOP(FALSE);
    tty::close_terminal();
    if (first_screen == nullptr)
        std::fputs("kavrowrite: cannot use this terminal\n", stderr);
    return status & 0xFF;
}
