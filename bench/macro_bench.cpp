// Macro interpreter costs: a loop of 100,000 iterations of two command lines ("set" of a user
// variable to itself plus 1) and a "!while" test, run as it stands, in a buffer of 100,000 more
// lines and with 500 user variables set (the figures should stay the same); the same loop
// calling a procedure of four lines, with string functions, and through "!force"; and a loop
// that inserts 100,000 lines through "insert-string" and "newline". Prints iterations per
// second.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "bench_support.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "eval.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"

namespace {

using bench::Clock;
using bench::seconds_since;

// A buffer holding lines, not shown in any pane.
BUFFER* script_buffer(const char* name, const std::vector<std::string>& lines)
{
    BUFFER* bp = BFIND(name, TRUE, BUF_INVISIBLE);
    bp->b_flag &= ~BUF_CHANGED;
    BCLEAR(bp);
    for (const std::string& text : lines) ADDLINE(bp, text.c_str());
    return bp;
}

// 100 x 1,000 iterations: the counters are 16-bit, so the loop is nested.
std::vector<std::string> counting_loop()
{
    return {
        "set %n 0",
        "!while &les %n 100",
        "    set %i 0",
        "    !while &les %i 1000",
        "        set %i &add %i 1",
        "        set %c &add %c 1",
        "    !endwhile",
        "    set %n &add %n 1",
        "!endwhile",
    };
}

void report(const char* what, long iterations, double seconds)
{
    std::printf("%-44s %10ld in %8.4f s  %12.0f per second\n", what, iterations, seconds,
                iterations / seconds);
}

// The best of five runs of bp, so that the first allocations do not count.
double best_run(BUFFER* bp, const char* what, const char* expected)
{
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        DOCMD("set %c 0");
        auto start = Clock::now();
        int status = DOBUF(bp);
        double seconds = seconds_since(start);
        if (status != TRUE || std::string(GTUSR("c")) != expected)
            std::printf("%s: the loop did not run as expected (%s)\n", what, GTUSR("c"));
        if (run == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

// Times the loop in lines, less the fixed cost of a run of the same buffer (taking its lines
// in), measured with the outer loop cut to no iteration.
void bench_loop(const char* what, std::vector<std::string> lines)
{
    double total = best_run(script_buffer("[loop]", lines), what,
                            std::to_string(static_cast<short>(100000)).c_str());
    lines[1] = "!while &les %n 0";
    double fixed = best_run(script_buffer("[loop]", lines), what, "0");
    std::printf("%-44s %10d in %8.4f s  %12.0f per second  (run set-up %.4f s)\n", what, 100000,
                total - fixed, 100000 / (total - fixed), fixed);
}

void bench_insert()
{
    curbp->b_flag &= ~BUF_CHANGED;
    BCLEAR(curbp);
    BUFFER* bp = script_buffer("[insert]", {
                                               "set %n 0",
                                               "!while &les %n 100",
                                               "    set %i 0",
                                               "    !while &les %i 1000",
                                               "        insert-string \"a line of inserted text\"",
                                               "        newline",
                                               "        set %i &add %i 1",
                                               "    !endwhile",
                                               "    set %n &add %n 1",
                                               "!endwhile",
                                           });
    auto start = Clock::now();
    int status = DOBUF(bp);
    double seconds = seconds_since(start);
    long lines = 0;
    for (LINE* lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) ++lines;
    if (status != TRUE || lines < 100000)
        std::printf("insert loop: status %d, %ld lines\n", status, lines);
    report("insert-string + newline, 100,000 lines", 100000, seconds);
}

}  // namespace

int main()
{
    if (!bench::start_editor("macro_bench"))
        return 1;
    discmd = FALSE;  // no messages to format while timing

    bench_loop("loop of 2 command lines + !while", counting_loop());

    std::vector<std::string> padded = counting_loop();
    for (int i = 0; i < 100000; ++i) padded.push_back("; padding line " + std::to_string(i));
    bench_loop("same, buffer of 100,009 lines", padded);

    for (int i = 0; i < 500; ++i)
        DOCMD(("set %var" + std::to_string(i) + " " + std::to_string(i)).c_str());
    bench_loop("same, 500 more user variables", counting_loop());

    // A procedure run 100,000 times: what each run takes in before its lines run counts here.
    DOCMD("set %e 0");
    script_buffer("[counter]",
                  {"set %c &add %c 1", "!if &equ &mod %c 2 0", "    set %e &add %e 1", "!endif"});
    std::vector<std::string> calling = counting_loop();
    calling[5] = "        counter";
    bench_loop("same, calling a procedure of 4 lines", calling);

    std::vector<std::string> strings = counting_loop();
    strings.insert(strings.begin() + 5,
                   "        set %s &cat &left &upper \"abcdef\" 3 &mid \"uvwxyz\" 2 &add %i 1");
    bench_loop("same, with a line of string functions", strings);

    std::vector<std::string> forced = counting_loop();
    forced[5] = "        !force set %c &add %c 1";
    bench_loop("same, the count set through !force", forced);

    bench_insert();
    return 0;
}
