// The cost of recording changes for undo: typing into a 100,000-line buffer (50,000 keys read by
// the command loop, which updates the display after each, and 200,000 self-inserting keys run
// directly; a line break every 60) and a replace-all of
// 100,000 matches in a 1,000,000-line buffer, each with recording off and on (best of five, in
// turn). The goal for both is at most 1.2 times the time without recording; the size of the log
// after the replace-all is printed too.
#include <cstdio>
#include <cstring>
#include <string>

#include "basic.hpp"
#include "batch/batch.hpp"
#include "bench_support.hpp"
#include "buffer.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "random.hpp"
#include "replace.hpp"
#include "shell.hpp"
#include "undo.hpp"

namespace {

using bench::Clock;
using bench::seconds_since;

// count lines, every tenth one holding "apple", linked directly for speed; the dot at the top.
void fill_lines(long count)
{
    const std::string plain = "some words on an ordinary line of text";
    const std::string fruit = "some words and an apple on a line of text";
    bench::fill_current_buffer(
        count, [&](long i) -> const std::string& { return i % 10 == 0 ? fruit : plain; });
}

double time_typing()
{
    fill_lines(100000);
    for (int i = 0; i < 50000; ++i) curwp->w_dotp = lforw(curwp->w_dotp);
    constexpr int keys = 200000;
    auto start = Clock::now();
    for (int i = 0; i < keys; ++i) {
        if (i % 60 == 59) {
            undo_next_command(false);
            EXECUTE(KEY_CTRL | 'M', FALSE, 1);
        } else {
            undo_next_command(true);
            EXECUTE('a' + i % 26, FALSE, 1);
        }
    }
    return seconds_since(start);
}

// The same keys read by the command loop from batch input, the display updated after each.
double time_typing_loop()
{
    fill_lines(100000);
    for (int i = 0; i < 50000; ++i) curwp->w_dotp = lforw(curwp->w_dotp);
    curwp->w_flag |= WIN_HARD;
    std::string keys;
    for (int i = 0; i < 50000; ++i) keys += i % 60 == 59 ? '\r' : static_cast<char>('a' + i % 26);
    batch_set_input(keys);
    eexitflag = FALSE;
    auto start = Clock::now();
    try {
        EDITLOOP();
    } catch (const EditorExit&) {
    }
    double took = seconds_since(start);
    discmd = FALSE;  // the command loop turned messages on again
    return took;
}

double time_replace_all(std::size_t& log_bytes)
{
    fill_lines(1000000);
    undo_next_command(false);
    batch_set_input("apple\x1borange\x1b");
    auto start = Clock::now();
    int status = SREPLACE(FALSE, 1);
    double took = seconds_since(start);
    if (status != TRUE)
        std::fprintf(stderr, "replace-string failed\n");
    log_bytes = undo_log_bytes(curbp);
    return took;
}

// Runs with recording off and on in turn, keeping the best of five of each: the machine's load
// changes while it runs.
template <typename Run>
void best_off_and_on(Run run, double& off, double& on)
{
    off = on = 1e9;
    for (int i = 0; i < 5; ++i) {
        undo_enabled = false;
        double t = run();
        off = t < off ? t : off;
        undo_enabled = true;
        t = run();
        on = t < on ? t : on;
    }
}

void report(const char* name, double off, double on)
{
    std::printf("%-34s off %8.3f s   on %8.3f s   ratio %5.2f (goal 1.20)\n", name, off, on,
                on / off);
}

}  // namespace

int main()
{
    if (!bench::start_editor("undo_bench"))
        return 1;
    discmd = FALSE;  // no messages to format while timing

    std::size_t bytes = 0;
    undo_enabled = false;
    time_replace_all(bytes);  // warms the line storage up

    double off, on;
    best_off_and_on(time_typing_loop, off, on);
    report("typing, command loop (50000 keys)", off, on);
    best_off_and_on(time_typing, off, on);
    report("self-insert only (200000 keys)", off, on);
    best_off_and_on([&] { return time_replace_all(bytes); }, off, on);
    report("replace-all (100000 matches)", off, on);
    std::printf("undo log after the replace-all: %zu bytes (%.1f MiB), %d step(s)\n", bytes,
                static_cast<double>(bytes) / (1 << 20), undo_steps(curbp, false));
    return 0;
}
