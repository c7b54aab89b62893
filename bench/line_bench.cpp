// Line primitive costs against buffer size: 1,000,000 single-character LINSERT calls at the dot,
// and LFREE of every line, in buffers of 10^4, 10^5 and 10^6 lines shown in two panes (each with
// a dot and marks on the lines being changed). Prints calls per second; flat figures down a column
// show that the cost of a call does not grow with the number of lines.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "batch/batch.hpp"
#include "bench_support.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "window.hpp"

namespace {

using bench::Clock;
using bench::seconds_since;

constexpr long insert_calls = 1000000;
constexpr int sizes[] = {10000, 100000, 1000000};

// Replaces the text of the current buffer by count lines, linked directly for speed.
void fill_lines(int count)
{
    curbp->b_flag &= ~BUF_CHANGED;
    BCLEAR(curbp);
    LINE* header = curbp->b_linep;
    static const char text[] = "line of text";
    for (int i = 0; i < count; ++i) {
        LINE* lp = LALLOC(sizeof(text) - 1);
        std::memcpy(lp->l_text, text, sizeof(text) - 1);
        set_lforw(lp, header);
        set_lback(lp, lback(header));
        set_lforw(lback(header), lp);
        set_lback(header, lp);
    }
    curbp->b_flag &= ~BUF_CHANGED;
}

LINE* line_at(int index)
{
    LINE* lp = lforw(curbp->b_linep);
    while (index-- > 0) lp = lforw(lp);
    return lp;
}

// Both panes get their dot and two marks on lp, so that every fix-up has work to do.
void place_positions(WINDOW* other, LINE* lp)
{
    for (WINDOW* wp : {curwp, other}) {
        wp->w_dotp = wp->w_linep = lp;
        wp->w_doto = 0;
        wp->w_markp[0] = wp->w_markp[1] = lp;
        wp->w_marko[0] = 0;
        wp->w_marko[1] = llength(lp);
    }
}

}  // namespace

int main()
{
    if (!bench::start_editor("line_bench"))
        return 1;
    if (SPLITWIND(TRUE, 1) != TRUE) {
        std::fprintf(stderr, "line_bench: the second pane could not be made\n");
        return 1;
    }
    WINDOW* other = curwp->w_wndp;

    std::printf("%-10s %22s %22s\n", "lines", "LINSERT calls/s", "LFREE calls/s");
    for (int count : sizes) {
        fill_lines(count);
        place_positions(other, line_at(count / 2));
        Clock::time_point start = Clock::now();
        for (long i = 0; i < insert_calls; ++i) LINSERT(1, 'x');
        double insert_rate = static_cast<double>(insert_calls) / seconds_since(start);

        fill_lines(count);
        place_positions(other, line_at(0));
        LINE* header = curbp->b_linep;
        start = Clock::now();
        while (lforw(header) != header) LFREE(lforw(header));
        double free_rate = static_cast<double>(count) / seconds_since(start);

        std::printf("%-10d %22.0f %22.0f\n", count, insert_rate, free_rate);
    }
    return 0;
}
