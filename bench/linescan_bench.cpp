// Cutting read bytes into lines: the 64-bytes-at-a-time cutter against one memchr per line, on
// about 64 MB of text of each shape held in memory (lines of 40 to 90 characters, the same with
// CR LF line ends, lines of one or two short words), cut in read-ahead-sized pieces and runs of
// lines as a file is read. Prints the best of five passes: nanoseconds per line and GB/s.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fileio.hpp"
#include "linescan.hpp"

namespace {

using Cutter =
    std::size_t (*)(const char*, std::size_t, bool, LineSpan*, std::size_t, std::size_t*);

std::string make_text(std::size_t low, std::size_t high, const char* line_end)
{
    std::mt19937 gen(18);
    std::uniform_int_distribution<std::size_t> length(low, high);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text;
    while (text.size() < (std::size_t{64} << 20)) {
        std::size_t n = length(gen);
        for (std::size_t i = 0; i < n; ++i)
            text += i % 6 == 5 ? ' ' : static_cast<char>(letter(gen));
        text += line_end;
    }
    return text;
}

// One pass as the file layer makes it: piece by piece, each cut in runs of up to 256 lines; the
// bytes after a piece's last line end go in front of the next piece. Returns the lines and a
// checksum of their lengths, so that no work is left out.
std::size_t cut_all(Cutter cut, const std::string& text, bool crlf, std::size_t& checksum)
{
    constexpr std::size_t piece = FILE_BUFFER_SIZE;
    LineSpan spans[256];
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + piece);
        std::size_t pos = start;
        for (;;) {
            std::size_t used;
            std::size_t n = cut(text.data() + pos, end - pos, crlf, spans, 256, &used);
            if (n == 0)
                break;
            for (std::size_t i = 0; i < n; ++i)
                checksum += static_cast<std::size_t>(spans[i].nbytes);
            lines += n;
            pos += used;
        }
        if (pos == start)
            break;  // no line end in a whole piece: not in these texts
        start = pos;
    }
    return lines;
}

void measure(const char* name, const std::string& text, bool crlf)
{
    struct Way
    {
        const char* name;
        Cutter cut;
    };
    const Way ways[] = {{"64 bytes at a time", &cut_lines}, {"memchr per line", &cut_lines_plain}};
    for (const Way& way : ways) {
        double best = 1e9;
        std::size_t lines = 0;
        std::size_t checksum = 0;
        for (int pass = 0; pass < 5; ++pass) {
            auto start = std::chrono::steady_clock::now();
            lines = cut_all(way.cut, text, crlf, checksum);
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        std::printf("%-28s %-20s %9zu lines  %6.2f ns/line  %6.2f GB/s  (checksum %zu)\n", name,
                    way.name, lines, best * 1e9 / static_cast<double>(lines),
                    static_cast<double>(text.size()) / best / 1e9, checksum % 1000);
    }
}

}  // namespace

int main()
{
    measure("lines of 40-90, LF", make_text(40, 90, "\n"), false);
    measure("lines of 40-90, CR LF", make_text(40, 90, "\r\n"), true);
    measure("lines of 2-20, LF", make_text(2, 20, "\n"), false);
    return 0;
}
