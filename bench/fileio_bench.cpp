// Reading and saving a large file: a generated file of 1,000,000 lines (about 70 MB) is read
// into a buffer and saved back with safe save, each timed against cat and cp (plus the flush to
// disk a save does) in the same run; prints the ratios and the peak memory against the file size.
// Then the two awkward shapes, one line of 20 and of 40 MB and 2,500,000 and 5,000,000 lines of
// one or two short words, each read and saved: times per megabyte that stay level from the
// smaller to the larger size show costs linear in the line's length and in the number of lines.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "batch/batch.hpp"
#include "bench_support.hpp"
#include "eval.hpp"
#include "file.hpp"
#include "globals.hpp"
#include "main.hpp"

namespace {

constexpr int line_count = 1000000;

using bench::current_rss_kib;
using bench::peak_rss_kib;
using bench::seconds_since;

double time_command(const std::string& command)
{
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "command failed: %s\n", command.c_str());
    return seconds_since(start);
}

// Lines of 40 to 100 printable characters (70 on average), a few tabs among them.
long generate(const std::string& file)
{
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> length(40, 100);
    std::uniform_int_distribution<int> glyph(0x20, 0x7E);
    FILE* fp = std::fopen(file.c_str(), "wb");
    if (fp == nullptr)
        return 0;
    std::string line;
    long size = 0;
    for (int i = 0; i < line_count; ++i) {
        line.assign(static_cast<std::size_t>(length(gen)), ' ');
        for (char& c : line) c = static_cast<char>(glyph(gen));
        if (i % 7 == 0)
            line[0] = '\t';
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), fp);
        size += static_cast<long>(line.size());
    }
    std::fclose(fp);
    return size;
}

// Words of 2 to 9 lower-case letters.
std::string word(std::mt19937& gen)
{
    std::uniform_int_distribution<int> length(2, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string w(static_cast<std::size_t>(length(gen)), 'a');
    for (char& c : w) c = static_cast<char>(letter(gen));
    return w;
}

// One line of about megabytes * 1,000,000 bytes of words, or lines of one or two words.
long generate_shape(const std::string& file, bool one_line, long amount)
{
    std::mt19937 gen(18);
    FILE* fp = std::fopen(file.c_str(), "wb");
    if (fp == nullptr)
        return 0;
    std::string text;
    long size = 0;
    for (long i = 0; one_line ? size < amount * 1000000 : i < amount; ++i) {
        text = word(gen);
        if (!one_line && i % 2 == 0) {
            text += ' ';
            text += word(gen);
        }
        text += one_line ? ' ' : '\n';
        std::fwrite(text.data(), 1, text.size(), fp);
        size += static_cast<long>(text.size());
    }
    if (one_line) {
        std::fputc('\n', fp);
        ++size;
    }
    std::fclose(fp);
    return size;
}

// Reads and saves one file of the shape; prints the times per megabyte and what the text took.
bool measure_shape(const std::string& dir, const char* name, bool one_line, long amount)
{
    std::string input = dir + "/shape.txt";
    std::string output = dir + "/shape-saved.txt";
    long size = generate_shape(input, one_line, amount);
    time_command("cp '" + input + "' '" + output + "'");
    double mb = static_cast<double>(size) / 1e6;
    BCLEAR(curbp);
    long rss_before = current_rss_kib();
    auto start = std::chrono::steady_clock::now();
    bool read = READIN(input.c_str(), FALSE) == TRUE;
    double read_time = seconds_since(start);
    long rss_after_read = current_rss_kib();
    start = std::chrono::steady_clock::now();
    bool saved = WRITEOUT(output.c_str(), "w") == TRUE;
    double save_time = seconds_since(start);
    bool same = std::system(("cmp -s '" + input + "' '" + output + "'").c_str()) == 0;
    std::printf(
        "%-28s %6.1f MB  read %.3f s (%.2f ms/MB)  save %.3f s (%.2f ms/MB)  text took "
        "%.2fx the file %s\n",
        name, mb, read_time, 1000 * read_time / mb, save_time, 1000 * save_time / mb,
        static_cast<double>(rss_after_read - rss_before) * 1024.0 / static_cast<double>(size),
        read && saved && same ? "" : "FAILED OR DIFFERENT");
    BCLEAR(curbp);
    unlink(input.c_str());
    unlink(output.c_str());
    return read && saved && same;
}

}  // namespace

int main()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                      "/kavro-bench." + std::to_string(getpid());
    std::string make = "mkdir -p '" + dir + "'";
    if (std::system(make.c_str()) != 0)
        return 1;
    std::string input = dir + "/input.txt";
    std::string output = dir + "/output.txt";
    std::string copy = dir + "/copy.txt";

    long size = generate(input);
    if (size == 0)
        return 1;
    double mib = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("file: %d lines, %.1f MiB\n", line_count, mib);

    time_command("cat '" + input + "' >/dev/null");  // warm the page cache
    double cat_time = time_command("cat '" + input + "' >/dev/null");
    double cp_time = time_command("cp '" + input + "' '" + copy + "' && sync '" + copy + "'");
    time_command("cp '" + input + "' '" + output + "'");  // an existing file: the save is safe

    BatchOptions options;
    batch_install(options);
    EDINIT(mainbuf);
    VARINIT();
    long rss_before = current_rss_kib();

    auto start = std::chrono::steady_clock::now();
    int read_status = READIN(input.c_str(), FALSE);
    double read_time = seconds_since(start);
    long rss_after_read = current_rss_kib();

    ssave = TRUE;
    start = std::chrono::steady_clock::now();
    int save_status = WRITEOUT(output.c_str(), "w");
    double save_time = seconds_since(start);
    long peak = peak_rss_kib();

    std::string compare = "cmp -s '" + input + "' '" + output + "'";
    bool same = std::system(compare.c_str()) == 0;

    double size_kib = static_cast<double>(size) / 1024.0;
    std::printf("read:  %.3f s  (cat %.3f s)      ratio %.1fx  (goal: within 10x)  %s\n", read_time,
                cat_time, read_time / cat_time, read_status == TRUE ? "" : "FAILED");
    std::printf("save:  %.3f s  (cp+sync %.3f s)  ratio %.1fx  (goal: within 5x)   %s\n", save_time,
                cp_time, save_time / cp_time,
                save_status == TRUE && same ? "" : "FAILED OR DIFFERENT");
    std::printf(
        "memory: peak %.1f MiB = %.2fx the file size (goal: under 1.5x); "
        "the text alone took %.2fx\n",
        static_cast<double>(peak) / 1024.0, static_cast<double>(peak) / size_kib,
        static_cast<double>(rss_after_read - rss_before) / size_kib);

    unlink(input.c_str());
    unlink(output.c_str());
    unlink(copy.c_str());
    bool shapes = true;
    shapes = measure_shape(dir, "one line, 20 MB", true, 20) && shapes;
    shapes = measure_shape(dir, "one line, 40 MB", true, 40) && shapes;
    shapes = measure_shape(dir, "2,500,000 short lines", false, 2500000) && shapes;
    shapes = measure_shape(dir, "5,000,000 short lines", false, 5000000) && shapes;

    std::string clean = "rm -rf '" + dir + "'";
    if (std::system(clean.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    return read_status == TRUE && save_status == TRUE && same && shapes ? 0 : 1;
}
