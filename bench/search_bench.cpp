// Search and replace speed on a generated buffer of 1,000,000 lines whose only match is on the
// last line: plain, case-folding and pattern searches (and plain ones backward to the first
// line), and replace-all of a word found on every tenth line, each against grep (and sed for the
// replacement) on the same file in the same run. Prints the best of three runs of each side and
// the ratios; the goals are 1x grep -F, 4x grep -E and 2x sed. Then the same searches over
// 10,000,000 lines of one or two short words, where a scan costs what it spends per line.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "batch/batch.hpp"
#include "bench_support.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "replace.hpp"
#include "search.hpp"

namespace {

constexpr int line_count = 1'000'000;
constexpr long short_count = 10'000'000;

using bench::Clock;
using bench::seconds_since;

std::string make_line(int i)
{
    char text[128];
    if (i == line_count - 1)
        std::snprintf(text, sizeof(text), "%07d the quick brown fox found the needle42 here", i);
    else if (i % 10 == 0)
        std::snprintf(text, sizeof(text), "%07d the quick brown fox jumps over the apple", i);
    else
        std::snprintf(text, sizeof(text), "%07d the quick brown fox jumps over the lazy dog", i);
    return text;
}

constexpr int runs = 3;  // each figure is the best of this many runs

// The whole run of a shell command, in seconds.
double time_command(const std::string& command)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        int status = std::system(command.c_str());
        double took = seconds_since(start);
        if (status != 0 && WEXITSTATUS(status) > 1)
            std::fprintf(stderr, "command failed: %s\n", command.c_str());
        best = took < best ? took : best;
    }
    return best;
}

void load_buffer(const std::string& path)
{
    BCLEAR(curbp);
    std::ifstream in(path);
    std::string text;
    LINE* header = curbp->b_linep;
    while (std::getline(in, text)) {
        LINE* lp = LALLOC(static_cast<int>(text.size()));
        std::memcpy(lp->l_text, text.data(), text.size());
        set_lback(lp, lback(header));
        set_lforw(lp, header);
        set_lforw(lback(header), lp);
        set_lback(header, lp);
    }
    curwp->w_dotp = lforw(header);
    curwp->w_doto = 0;
    curwp->w_linep = lforw(header);
}

void to_top()
{
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 0;
}

// Times one hunt for the pattern in the given modes: forward from the top of the buffer to a
// match on the last line, or backward from its end to one on the first.
double time_hunt(const char* pattern, int modes, bool backward = false)
{
    curbp->b_mode = modes;
    SETSEARCH(pattern);
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        if (backward) {
            curwp->w_dotp = curbp->b_linep;
            curwp->w_doto = 0;
        } else {
            to_top();
        }
        auto start = Clock::now();
        int status = backward ? BACKHUNT(FALSE, 1) : FORWHUNT(FALSE, 1);
        double took = seconds_since(start);
        LINE* beyond = backward ? lback(matchline) : lforw(matchline);
        if (status != TRUE || beyond != curbp->b_linep)
            std::fprintf(stderr, "%s search for %s did not find the %s line\n",
                         backward ? "backward" : "forward", pattern, backward ? "first" : "last");
        best = took < best ? took : best;
    }
    return best;
}

// Line i of the short-line buffer: one or two words of two to nine letters (English letter
// frequencies), the last line ending in "needle" and the first reading "first line"; no other
// line holds either.
const std::string& short_line(long i)
{
    static const char letters[] =
        "eeeeeeeeeeeettttttttaaaaaaaaooooooooiiiiiiinnnnnnnssssssrrrrrrhhhhhllllddddcccuuummwwffggy"
        "y"
        "ppbbvk";
    static std::string text;
    unsigned long state =
        static_cast<unsigned long>(i) * 6364136223846793005UL + 1442695040888963407UL;
    auto next = [&state](unsigned range) {
        state = state * 6364136223846793005UL + 1442695040888963407UL;
        return static_cast<unsigned>((state >> 33) % range);
    };
    text.clear();
    const int words = 1 + static_cast<int>(next(2));
    for (int w = 0; w < words; ++w) {
        if (w > 0)
            text += ' ';
        const int length = 2 + static_cast<int>(next(8));
        for (int k = 0; k < length; ++k) text += letters[next(sizeof(letters) - 1)];
    }
    // Nothing but the planted words may match.
    for (std::size_t at; (at = text.find("dle")) != std::string::npos;) text[at] = 't';
    for (std::size_t at; (at = text.find("first")) != std::string::npos;) text[at] = 'w';
    if (i == 0)
        text = "first line";
    if (i == short_count - 1)
        text += " needle";
    return text;
}

void report(const char* what, double ours, const char* tool, double theirs, double goal)
{
    std::printf("%-28s %8.3f s   %-10s %8.3f s   ratio %5.2f (goal %.0fx)\n", what, ours, tool,
                theirs, ours / theirs, goal);
}

void short_lines(const std::string& path)
{
    {
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (out == nullptr) {
            std::perror(path.c_str());
            return;
        }
        for (long i = 0; i < short_count; ++i) {
            std::fputs(short_line(i).c_str(), out);
            std::fputc('\n', out);
        }
        std::fclose(out);
    }
    bench::fill_current_buffer(short_count, short_line);
    std::printf("\n10,000,000 short lines (ns a line in brackets)\n");
    auto per_line = [](const char* what, double ours, const char* tool, double theirs) {
        std::printf("%-28s %8.3f s (%4.1f)   %-10s %8.3f s   ratio %5.2f\n", what, ours,
                    ours * 1e9 / short_count, tool, theirs, ours / theirs);
    };
    double grep_plain = time_command("grep -c -F needle " + path + " >/dev/null");
    per_line("plain search", time_hunt("needle", MODE_EXACT), "grep -F", grep_plain);
    double grep_folded = time_command("grep -c -i -F NEEDLE " + path + " >/dev/null");
    per_line("case-folding search", time_hunt("NEEDLE", 0), "grep -iF", grep_folded);
    per_line("plain search backward", time_hunt("first line", MODE_EXACT, true), "grep -F",
             grep_plain);
    per_line("case-folding backward", time_hunt("FIRST LINE", 0, true), "grep -iF", grep_folded);
    double grep_magic = time_command("grep -c -E 'n[a-z]*dle$' " + path + " >/dev/null");
    per_line("magic n[a-z]*dle$", time_hunt("n[a-z]*dle$", MODE_MAGIC), "grep -E", grep_magic);
    std::remove(path.c_str());
}

}  // namespace

int main()
{
    std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                       "/kavro_search_bench_" + std::to_string(getpid()) + ".txt";
    {
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (out == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        for (int i = 0; i < line_count; ++i) {
            std::string line = make_line(i);
            std::fputs(line.c_str(), out);
            std::fputc('\n', out);
        }
        std::fclose(out);
    }

    BatchOptions options;
    batch_install(options);
    batch_set_input("");
    EDINIT(mainbuf);
    VARINIT();
    INITCHARS();
    discmd = FALSE;  // no messages: only the work is timed
    load_buffer(path);

    double plain = time_hunt("needle42", MODE_EXACT);
    double grep_plain = time_command("grep -c -F needle42 " + path + " >/dev/null");
    report("plain search", plain, "grep -F", grep_plain, 1);

    double folded = time_hunt("NEEDLE42", 0);
    double grep_folded = time_command("grep -c -i -F NEEDLE42 " + path + " >/dev/null");
    report("case-folding search", folded, "grep -iF", grep_folded, 1);

    // Backward from the end to the first line, against the same forward grep for scale.
    double backward = time_hunt("0000000 the", MODE_EXACT, true);
    std::printf("%-28s %8.3f s   %-10s %8.3f s   ratio %5.2f (no goal)\n", "plain search backward",
                backward, "grep -F", grep_plain, backward / grep_plain);
    double folded_backward = time_hunt("0000000 THE", 0, true);
    std::printf("%-28s %8.3f s   %-10s %8.3f s   ratio %5.2f (no goal)\n",
                "case-folding search backward", folded_backward, "grep -iF", grep_folded,
                folded_backward / grep_folded);

    double magic = time_hunt("ne+dle[0-9]+", MODE_MAGIC);
    double grep_magic = time_command("grep -c -E 'ne+dle[0-9]+' " + path + " >/dev/null");
    report("magic class+closure search", magic, "grep -E", grep_magic, 4);

    // A pattern that starts with a class of letters makes every letter of the buffer the start
    // of a try; shown for information, the goal is for the pattern above.
    double magic_class = time_hunt("[a-z]+dle[0-9]", MODE_MAGIC);
    double grep_class = time_command("grep -c -E '[a-z]+dle[0-9]' " + path + " >/dev/null");
    std::printf("%-28s %8.3f s   %-10s %8.3f s   ratio %5.2f (no goal)\n",
                "magic letter-class search", magic_class, "grep -E", grep_class,
                magic_class / grep_class);

    // Each run turns the words back, so that every run replaces 100000 of them.
    curbp->b_mode = 0;
    double replaced = 1e9;
    for (int i = 0; i < runs; ++i) {
        to_top();
        batch_set_input(i % 2 == 0 ? "apple\x1borange\x1b"
                                   : "orange\x1b"
                                     "apple\x1b");
        auto start = Clock::now();
        int status = SREPLACE(FALSE, 1);
        double took = seconds_since(start);
        if (status != TRUE)
            std::fprintf(stderr, "replace-string failed\n");
        replaced = took < replaced ? took : replaced;
    }
    double sed = time_command("sed 's/apple/orange/g' " + path + " >/dev/null");
    report("replace-all (100000 words)", replaced, "sed", sed, 2);

    std::remove(path.c_str());
    short_lines(path);
    return 0;
}
