// A command that writes 100 MB into the "command" buffer: 1,428,572 lines of 69 characters and a
// line end run through pipe-command, timed against the same command into /dev/null; prints the
// peak memory against the output's size. The output passes through a temporary file, never
// through the editor's memory beside the text.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/batch.hpp"
#include "bench_support.hpp"
#include "exec.hpp"
#include "globals.hpp"

namespace {

constexpr long line_count = 1428572;
constexpr long output_bytes = line_count * 70;
const std::string command =
    "yes 0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ------- | head -n " +
    std::to_string(line_count);

}  // namespace

int main()
{
    auto start = bench::Clock::now();
    if (std::system((command + " >/dev/null").c_str()) != 0)
        return 1;
    double alone = bench::seconds_since(start);

    if (!bench::start_editor("pipe_bench"))
        return 1;
    long rss_before = bench::current_rss_kib();
    start = bench::Clock::now();
    int status = DOCMD(("pipe-command \"" + command + "\"").c_str());
    double piped = bench::seconds_since(start);
    long peak = bench::peak_rss_kib();

    long chars = 0;
    long lines = 0;
    for (LINE* lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) {
        chars += llength(lp) + 1;
        ++lines;
    }
    bool whole =
        status == TRUE && chars == output_bytes && std::string(curbp->b_bname) == "command";
    double size_kib = static_cast<double>(output_bytes) / 1024.0;
    std::printf("pipe-command: %ld lines, %.1f MiB in %.3f s (the command alone %.3f s)  %s\n",
                lines, static_cast<double>(chars) / (1024.0 * 1024.0), piped, alone,
                whole ? "" : "FAILED OR INCOMPLETE");
    std::printf(
        "memory: peak %.1f MiB = %.2fx the output (goal: under 1.5x); the text took %.2fx\n",
        static_cast<double>(peak) / 1024.0, static_cast<double>(peak) / size_kib,
        static_cast<double>(bench::current_rss_kib() - rss_before) / size_kib);
    return whole ? 0 : 1;
}
