// Editing command costs: "fill-paragraph" of one paragraph of 100,000 words, "detab-region" and
// "case-region-upper" over a 1,000,000-line buffer, "goto-line" to the last of 1,000,000 lines,
// and small regions (find, narrow and widen) in the middle of buffers of 10^4 to 10^6 lines.
// Prints lines (or words) per second; the small-region figures should not grow with the buffer.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "basic.hpp"
#include "batch/batch.hpp"
#include "bench_support.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "region.hpp"
#include "word.hpp"

namespace {

using bench::Clock;
using bench::seconds_since;

// Replaces the text of the current buffer by count copies of text, linked directly for speed,
// and puts the dot at the start.
void fill_lines(long count, const std::string& text)
{
    bench::fill_current_buffer(count, [&](long) -> const std::string& { return text; });
}

LINE* line_at(long index)
{
    LINE* lp = lforw(curbp->b_linep);
    while (index-- > 0) lp = lforw(lp);
    return lp;
}

// Mark 0 at the start of the buffer, the dot at its end: the region is the whole buffer.
void region_of_everything()
{
    curwp->w_markp[0] = lforw(curbp->b_linep);
    curwp->w_marko[0] = 0;
    curwp->w_dotp = curbp->b_linep;
    curwp->w_doto = 0;
}

void bench_fill()
{
    // 100,000 words in lines of ten, one paragraph; the filler joins and breaks them again.
    constexpr long words = 100000;
    fill_lines(words / 10, "alpha beta gamma delta epsilon zeta eta theta iota kappa");
    fillcol = 72;
    auto start = Clock::now();
    int status = FILLPARA(FALSE, 1);
    double secs = seconds_since(start);
    long lines = 0;
    for (LINE* lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) ++lines;
    std::printf("fill-paragraph  %7ld words  %.3f s  %10.0f words/s  %10.0f lines/s (status %d)\n",
                words, secs, words / secs, lines / secs, status);
}

void bench_region(const char* name, CommandFn fn, const std::string& text)
{
    constexpr long lines = 1000000;
    fill_lines(lines, text);
    region_of_everything();
    thisflag = lastflag = 0;
    auto start = Clock::now();
    int status = fn(FALSE, 1);
    double secs = seconds_since(start);
    std::printf("%-16s%7ld lines  %.3f s  %10.0f lines/s (status %d)\n", name, lines, secs,
                lines / secs, status);
}

void bench_goto_line()
{
    constexpr long lines = 1000000;
    fill_lines(lines, "some text on a line");
    thisflag = lastflag = 0;
    auto start = Clock::now();
    int status = GOTOLINE(TRUE, static_cast<int>(lines));
    double secs = seconds_since(start);
    std::printf("goto-line       %7ld lines  %.3f s  %10.0f lines/s (status %d)\n", lines, secs,
                lines / secs, status);
}

void bench_small_regions()
{
    // A 100-line region in the middle of the buffer, found, narrowed to and widened 1,000 times.
    for (long size : {10000L, 100000L, 1000000L}) {
        fill_lines(size, "text of a line");
        LINE* first = line_at(size / 2);
        LINE* last = line_at(size / 2 + 100);
        constexpr int rounds = 1000;
        auto start = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            curwp->w_markp[0] = first;
            curwp->w_marko[0] = 0;
            curwp->w_dotp = last;
            curwp->w_doto = 0;
            REGION region;
            GETREGION(&region);
            NARROW(FALSE, 1);
            WIDEN(FALSE, 1);
        }
        double secs = seconds_since(start);
        std::printf("narrow+widen    %7ld lines  %.6f s per 100-line region\n", size,
                    secs / rounds);
    }
}

}  // namespace

int main()
{
    if (!bench::start_editor("editing_bench"))
        return 1;
    discmd = FALSE;  // no messages to format while timing
    bench_fill();
    bench_region("detab-region", DETAB, "\tindented\ttext\twith tabs");
    bench_region("case-region-up", UPPERREGION, "mixed Case text on a line");
    bench_goto_line();
    bench_small_regions();
    return 0;
}
