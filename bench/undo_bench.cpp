// The cost of recording changes for undo: typing into a 100,000-line buffer (50,000 keys read by
// the command loop, which updates the display after each, and 200,000 self-inserting keys run
// directly; a line break every 60) and a replace-all of 100,000 matches in a 1,000,000-line
// buffer, each with recording off and on, in turn nine times: the best of each and the median
// of the nine ratios (the machine's load changes while it runs). The goal for both is at most
// 1.2 times the time without recording; the size of the log after the replace-all is printed
// too. Then replace-all (and its undo) on one line of 5, 10 and 20 MB, which should take time in
// proportion to the length.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// Runs with recording off and on in turn; the best time of each and the median of the ratios.
struct OffOn
{
    double off = 1e9;
    double on = 1e9;
    double median_ratio = 0;
};

template <typename Run>
OffOn off_and_on(Run run)
{
    OffOn r;
    std::vector<double> ratios;
    for (int i = 0; i < 9; ++i) {
        undo_enabled = false;
        double off = run();
        undo_enabled = true;
        double on = run();
        r.off = std::min(r.off, off);
        r.on = std::min(r.on, on);
        ratios.push_back(on / off);
    }
    std::sort(ratios.begin(), ratios.end());
    r.median_ratio = ratios[ratios.size() / 2];
    return r;
}

void report(const char* name, const OffOn& r)
{
    std::printf("%-34s off %7.3f s  on %7.3f s  ratio %5.2f, median %5.2f (goal 1.20)\n", name,
                r.off, r.on, r.on / r.off, r.median_ratio);
}

// One line of about megabytes * 10^6 bytes: stretches of words, every tenth starting with
// "marker"; replace-all turns each into "signal", with recording off and then on, and undo
// takes it back.
void long_line(int megabytes)
{
    const std::string plain = "words in a stretch of one long line of ordinary text for the test ";
    const std::string marked = "marker" + plain.substr(6);
    std::string text;
    const std::size_t size = static_cast<std::size_t>(megabytes) * 1000000;
    text.reserve(size + plain.size());
    long matches = 0;
    for (long i = 0; text.size() < size; ++i) {
        bool mark = i % 10 == 0;
        text += mark ? marked : plain;
        matches += mark;
    }
    double took_off = 0;
    double took = 0;
    int status = TRUE;
    for (bool recording : {false, true}) {
        bench::fill_current_buffer(1, [&](long) -> const std::string& { return text; });
        undo_enabled = recording;
        undo_next_command(false);
        batch_set_input("marker\x1bsignal\x1b");
        auto start = Clock::now();
        status = SREPLACE(FALSE, 1) == TRUE ? status : FALSE;
        (recording ? took : took_off) = seconds_since(start);
    }
    double log_mb = static_cast<double>(undo_log_bytes(curbp)) / 1e6;
    undo_next_command(false);
    auto start = Clock::now();
    int undone = UNDO(FALSE, 1);
    double undo_took = seconds_since(start);
    bool back = llength(lforw(curbp->b_linep)) == static_cast<int>(text.size()) &&
                std::memcmp(lforw(curbp->b_linep)->l_text, text.data(), text.size()) == 0;
    if (status != TRUE || undone != TRUE || !back)
        std::fprintf(stderr, "replace-all or its undo on the long line failed\n");
    std::printf(
        "one %2d MB line, %6ld matches  replace-all off %6.3f s  on %6.3f s (%4.0f MB/s)  undo "
        "%6.3f s  log %5.1f MB\n",
        megabytes, matches, took_off, took, megabytes / took, undo_took, log_mb);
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

    report("typing, command loop (50000 keys)", off_and_on(time_typing_loop));
    report("self-insert only (200000 keys)", off_and_on(time_typing));
    report("replace-all (100000 matches)", off_and_on([&] { return time_replace_all(bytes); }));
    std::printf("undo log after the replace-all: %zu bytes (%.1f MiB), %d step(s)\n", bytes,
                static_cast<double>(bytes) / (1 << 20), undo_steps(curbp, false));
    for (int megabytes : {5, 10, 20}) long_line(megabytes);
    return 0;
}
