// Motion, search and display over a buffer of 1,000,000 lines of UTF-8 text (accented letters,
// wide characters, a combining mark), the same work once in the C locale (bytes) and once in
// C.UTF-8 (characters and cells). Prints the best of nine runs of each and the ratio; the goal
// is at most 1.3x the C-locale figure. An argument runs only the rows whose name holds it.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "basic.hpp"
#include "bench_support.hpp"
#include "buffer.hpp"
#include "display.hpp"
#include "line.hpp"
#include "search.hpp"
#include "utf8.hpp"
#include "word.hpp"

namespace {

constexpr int line_count = 1'000'000;
constexpr int walked_lines = 100'000;  // lines walked by characters and by words
constexpr int runs = 9;

using bench::Clock;
using bench::seconds_since;

std::string make_line(int i)
{
    char text[160];
    if (i == line_count - 1)
        std::snprintf(text, sizeof(text), "%07d cr\xC3\xA8me the NA\xC3\x8FVE42 needle42 here", i);
    else
        std::snprintf(text, sizeof(text),
                      "%07d cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                      "e \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "
                      "e\xCC\x81t\xC3\xA9 the quick fox na\xC3\xAFve",
                      i);
    return text;
}

void fill_buffer()
{
    BCLEAR(curbp);
    LINE* header = curbp->b_linep;
    for (int i = 0; i < line_count; ++i) {
        std::string text = make_line(i);
        LINE* lp = LALLOC(static_cast<int>(text.size()));
        std::memcpy(lp->l_text, text.data(), text.size());
        set_lback(lp, lback(header));
        set_lforw(lp, header);
        set_lforw(lback(header), lp);
        set_lback(header, lp);
    }
}

void to_top()
{
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 0;
    curwp->w_linep = curwp->w_dotp;
    curwp->w_flag |= WIN_HARD;
}

bool use_locale(const char* name)
{
    if (std::setlocale(LC_ALL, name) == nullptr)
        return false;
    INITCHARS();
    UPDATE(TRUE);  // the screen rows take the locale's layout here, not inside a timed run
    return true;
}

const char* only = nullptr;  // from the command line: run only the rows whose name holds it

// Times work in both locales, alternating, and prints the best run of each.
template <class Work>
void compare(const char* what, Work work)
{
    if (only != nullptr && std::strstr(what, only) == nullptr)
        return;
    double best[2] = {1e9, 1e9};
    for (int i = 0; i < runs; ++i) {
        for (int side = 0; side < 2; ++side) {
            use_locale(side == 0 ? "C" : "C.UTF-8");
            to_top();
            auto start = Clock::now();
            work();
            double took = seconds_since(start);
            best[side] = took < best[side] ? took : best[side];
        }
    }
    std::printf("%-36s C %8.3f s   C.UTF-8 %8.3f s   ratio %5.2f (goal 1.3x)\n", what, best[0],
                best[1], best[1] / best[0]);
}

LINE* line_at(int n)
{
    LINE* lp = lforw(curbp->b_linep);
    for (int i = 0; i < n; ++i) lp = lforw(lp);
    return lp;
}

void hunt(const char* what, const char* pattern, int modes)
{
    compare(what, [pattern, modes] {
        curbp->b_mode = modes;
        SETSEARCH(pattern);
        if (FORWHUNT(FALSE, 1) != TRUE && utf8::active)
            std::fprintf(stderr, "search for %s failed\n", pattern);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        only = argv[1];
    if (!bench::start_editor("utf8_bench"))
        return 1;
    discmd = FALSE;
    fill_buffer();
    if (!use_locale("C.UTF-8") || !utf8::active) {
        std::fprintf(stderr, "utf8_bench: no UTF-8 locale C.UTF-8\n");
        return 1;
    }

    compare("next-line x 999,999 (goal column)", [] {
        curgoal = 30;
        for (int i = 1; i < line_count; ++i) {
            lastflag = CMD_VMOVE;
            FORWLINE(FALSE, 1);
        }
    });
    // The same walk on one line, which stays in the cache: the work of the walk alone.
    compare("goal column of one line x 999,999", [] {
        const LINE* lp = line_at(5);
        volatile int sink = 0;
        for (int i = 1; i < line_count; ++i) sink = sink + offset_at_column(lp, 30);
    });
    LINE* stop = line_at(walked_lines);
    compare("forward-character over 100,000 lines", [stop] {
        while (curwp->w_dotp != stop) FORWCHAR(FALSE, 1);
    });
    compare("forward-word over 100,000 lines", [stop] {
        while (curwp->w_dotp != stop) FORWWORD(FALSE, 1);
    });
    hunt("plain search (ASCII, exact)", "needle42", MODE_EXACT);
    hunt("case-folding search (ASCII)", "NEEDLE42", 0);
    hunt("case-folding search (UTF-8 letters)", "NA\xC3\x8FVE42", 0);
    hunt("magic search (ne+dle[0-9]+)", "ne+dle[0-9]+", MODE_MAGIC);
    // In the C locale "." is one byte and this fails at the two-byte letter: the same scan.
    hunt("magic search (NA.VE[0-9]+)", "NA.VE[0-9]+", MODE_MAGIC);
    curbp->b_mode = 0;
    compare("display: 2000 pages drawn", [] {
        for (int i = 0; i < 2000; ++i) {
            FORWPAGE(FALSE, 1);
            FORWCHAR(FALSE, 20);
            UPDATE(TRUE);
        }
    });
    return 0;
}
