// Display cost per keystroke on an 80x24 terminal: terminal operations and bytes sent for typing a
// character in the middle of a line, moving the dot down a line without scrolling, and scrolling
// the view by one line, in a 100,000-line buffer; the bytes per keystroke and per page with the
// screen split into two panes over a 1,000,000-line buffer (a page may cost one screenful at
// most); then the time per keystroke for the same keys in buffers of 100,000 and 1,000,000 lines
// (it should not grow with the buffer).
//
// Bytes are counted as a VT100-style terminal would receive them: a cursor move "ESC[r;cH", one
// byte per character, "ESC[K" for erase to end of line, "ESC[7m"/"ESC[27m" for reverse video,
// "ESC[3xm"/"ESC[4xm" for colours; a colour or reverse change to the state already set is free.
#include <chrono>
#include <cstdio>
#include <string>

#include "batch/batch.hpp"
#include "bench_support.hpp"
#include "char.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "window.hpp"

namespace {

TERM under{};
long calls = 0;
long bytes = 0;
int shown_fore = -1;
int shown_back = -1;
int shown_rev = 0;

int digits(int n)
{
    return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

int c_move(int row, int col)
{
    ++calls;
    bytes += 4 + digits(row + 1) + digits(col + 1);
    return under.t_move(row, col);
}

int c_putchar(int c)
{
    ++calls;
    if (c != 0)
        ++bytes;
    return under.t_putchar(c);
}

int c_eeol()
{
    ++calls;
    bytes += 3;
    return under.t_eeol();
}

int c_eeop()
{
    ++calls;
    bytes += 3;
    return under.t_eeop();
}

int c_rev(int state)
{
    ++calls;
    if (state != shown_rev)
        bytes += state ? 4 : 5;
    shown_rev = state;
    return under.t_rev(state);
}

int c_setfor(int color)
{
    ++calls;
    if (color != shown_fore)
        bytes += 5;
    shown_fore = color;
    return under.t_setfor(color);
}

int c_setback(int color)
{
    ++calls;
    if (color != shown_back)
        bytes += 5;
    shown_back = color;
    return under.t_setback(color);
}

int c_flush()
{
    ++calls;
    return under.t_flush();
}

void install_counters()
{
    under = term;
    term.t_move = c_move;
    term.t_putchar = c_putchar;
    term.t_eeol = c_eeol;
    term.t_eeop = c_eeop;
    term.t_rev = c_rev;
    term.t_setfor = c_setfor;
    term.t_setback = c_setback;
    term.t_flush = c_flush;
}

// An editor on an 80x24 batch terminal whose buffer holds `lines` lines of text.
void start(int lines)
{
    first_screen = nullptr;
    bheadp = nullptr;
    BatchOptions options;
    options.rows = 24;
    options.cols = 80;
    batch_install(options);
    shell.mlshown = nullptr;
    batch_set_input("");
    EDINIT(mainbuf);
    VARINIT();
    INITCHARS();
    char text[80];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(text, sizeof(text), "%7d the quick brown fox jumps over the lazy dog %d", i,
                      i % 97);
        ADDLINE(curbp, text);
    }
    curbp->b_flag &= ~BUF_CHANGED;
}

// Puts the dot in the middle of the buffer, at column 20 of the top row, and draws everything.
void go_middle(int lines)
{
    LINE* lp = lforw(curbp->b_linep);
    for (int i = 0; i < lines / 2; ++i) lp = lforw(lp);
    curwp->w_linep = curwp->w_dotp = lp;
    curwp->w_doto = 20;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    sgarbf = TRUE;
    UPDATE(TRUE);
}

// Runs the keys through the command loop; each key ends with the display update.
double run(const std::string& keys)
{
    batch_set_input(keys);
    auto begin = std::chrono::steady_clock::now();
    try {
        EDITLOOP();
    } catch (const EditorExit&) {
    }
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - begin).count();
}

struct Workload
{
    const char* name;
    std::string keys;  // repeated key sequence
    int keys_per_unit;
};

std::string repeat(const std::string& unit, int times)
{
    std::string keys;
    for (int i = 0; i < times; ++i) keys += unit;
    return keys;
}

}  // namespace

int main()
{
    constexpr int rounds = 200;
    const Workload workloads[] = {
        {"type a character mid-line", "x\x08",
         2},  // and delete it again, so the line keeps its length
        {"move down a line (no scroll)", std::string("\x0e") + "\x10",
         2},                                             // next-line, previous-line
        {"scroll the view by one line", "\x18\x0e", 1},  // move-window-down
    };

    std::printf("Terminal traffic per keystroke, 80x24, 100000-line buffer\n");
    std::printf("%-32s %10s %10s\n", "keystroke", "TERM calls", "bytes");
    for (const Workload& w : workloads) {
        start(100000);
        go_middle(100000);
        install_counters();
        run(w.keys);  // once, so that the counts below are in the steady state
        calls = bytes = 0;
        run(repeat(w.keys, rounds));
        double keys = static_cast<double>(rounds) * w.keys_per_unit;
        std::printf("%-32s %10.1f %10.1f\n", w.name, calls / keys, bytes / keys);
    }

    // Two panes over one big buffer: the lower one is split off and current; typing shows in
    // both (they show the same lines), paging moves only the current one.
    const Workload paned[] = {
        {"type a character mid-line", "x\x08", 2},
        {"next page, previous page", "\x16\x1a", 2},  // ^V, ^Z
    };
    std::printf("\nTwo panes, 80x24, 1000000-line buffer (one screenful is %d bytes)\n", 24 * 80);
    std::printf("%-32s %10s %10s %10s\n", "keystroke", "TERM calls", "bytes", "max bytes");
    for (const Workload& w : paned) {
        start(1000000);
        go_middle(1000000);
        SPLITWIND(FALSE, 1);
        UPDATE(TRUE);
        install_counters();
        run(w.keys);
        long most = 0;
        long total_calls = 0;
        long total_bytes = 0;
        for (int r = 0; r < rounds; ++r) {
            for (std::size_t k = 0; k < w.keys.size(); ++k) {
                calls = bytes = 0;
                run(w.keys.substr(k, 1));
                most = bytes > most ? bytes : most;
                total_calls += calls;
                total_bytes += bytes;
            }
        }
        double keys = static_cast<double>(rounds) * w.keys_per_unit;
        std::printf("%-32s %10.1f %10.1f %10ld\n", w.name, total_calls / keys, total_bytes / keys,
                    most);
    }

    std::printf("\nTime per keystroke (command and update)\n");
    std::printf("%-32s %14s %14s\n", "keystroke", "100000 lines", "1000000 lines");
    for (const Workload& w : workloads) {
        double micros[2];
        const int sizes[2] = {100000, 1000000};
        for (int s = 0; s < 2; ++s) {
            start(sizes[s]);
            go_middle(sizes[s]);
            run(w.keys);
            micros[s] =
                run(repeat(w.keys, rounds)) / (static_cast<double>(rounds) * w.keys_per_unit);
        }
        std::printf("%-32s %11.2f us %11.2f us\n", w.name, micros[0], micros[1]);
    }
    return 0;
}
