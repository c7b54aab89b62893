// Cutting read bytes into lines: the 64-bytes-at-a-time search against the one-memchr-per-line
// one and against a byte-by-byte reading of the same rules, with line ends and CRs on and around
// the edges of the 16- and 64-byte blocks, NULs, no final line end, and limits on the lines
// taken at once.
#include "linescan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Cut
{
    std::vector<std::string> lines;
    std::size_t used = 0;

    bool operator==(const Cut&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cut& cut)
{
    out << "used " << cut.used << ":";
    for (const std::string& line : cut.lines) {
        out << " [";
        for (char c : line) out << (c == '\r' ? "\\r"s : c == '\0' ? "\\0"s : std::string(1, c));
        out << "]";
    }
    return out;
}

using Cutter =
    std::size_t (*)(const char*, std::size_t, bool, LineSpan*, std::size_t, std::size_t*);

// Runs a cutter on bytes placed at offset in a larger buffer (so that blocks fall differently),
// checking that every span lies in the bytes.
Cut run(Cutter cutter, const std::string& bytes, bool crlf, std::size_t most, std::size_t offset)
{
    std::string room(offset, '#');
    room += bytes;
    room += "\n#tail\n";  // bytes beyond n: never to be taken
    const char* begin = room.data() + offset;
    std::vector<LineSpan> spans(most + 1, LineSpan{nullptr, -1});
    std::size_t used = 12345;
    std::size_t got = cutter(begin, bytes.size(), crlf, spans.data(), most, &used);
    Cut cut;
    cut.used = used;
    EXPECT_LE(got, most);
    EXPECT_EQ(spans[most].nbytes, -1) << "written beyond most";
    for (std::size_t i = 0; i < got && i < most; ++i) {
        EXPECT_GE(spans[i].text, begin);
        EXPECT_LE(spans[i].text + spans[i].nbytes, begin + bytes.size());
        cut.lines.emplace_back(spans[i].text, static_cast<std::size_t>(spans[i].nbytes));
    }
    return cut;
}

// The rules read byte by byte: a line ends at each LF; with crlf a CR just before it goes too.
Cut expected(const std::string& bytes, bool crlf, std::size_t most)
{
    Cut cut;
    std::string line;
    for (std::size_t i = 0; i < bytes.size() && cut.lines.size() < most; ++i) {
        if (bytes[i] != '\n') {
            line += bytes[i];
            continue;
        }
        if (crlf && !line.empty() && line.back() == '\r')
            line.pop_back();
        cut.lines.push_back(line);
        line.clear();
        cut.used = i + 1;
    }
    return cut;
}

void check_all(const std::string& bytes, bool crlf, std::size_t most)
{
    Cut want = expected(bytes, crlf, most);
    for (std::size_t offset : {0, 1, 15, 63}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        EXPECT_EQ(run(&cut_lines, bytes, crlf, most, offset), want);
        EXPECT_EQ(run(&cut_lines_plain, bytes, crlf, most, offset), want);
    }
}

// s with its byte at position at replaced by c (the string grown with 'x' when shorter).
std::string put(std::string s, std::size_t at, char c)
{
    if (s.size() <= at)
        s.resize(at + 1, 'x');
    s[at] = c;
    return s;
}

}  // namespace

TEST(LineScan, CutsLinesAsTheLineEndRulesSay)
{
    const std::string x63(63, 'x');
    const std::string x64(64, 'x');
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"one LF", "\n"},
        {"no final line end", "a\nb"},
        {"only text", "abc"},
        {"CR LF lines", "a\r\nb\r\n"},
        {"CR CR LF", "a\r\r\n"},
        {"lone CR", "a\rb\n"},
        {"only a CR", "\r"},
        {"CR LF alone", "\r\n"},
        {"CR at the very end", "a\nb\r"},
        {"empty lines", "\n\n\n\r\n\n"},
        {"NUL bytes", "x\0y\n\0\n\0"s},
        {"LF last of a block", x63 + "\nz\n"},
        {"LF first of the next block", x64 + "\nz\n"},
        {"CR last of a block, LF first of the next", x63 + "\r\nz\n"},
        {"CR LF on a 16-byte edge", std::string(15, 'y') + "\r\n" + std::string(14, 'y') + "\r\n"},
        {"line ends only, two blocks", std::string(128, '\n')},
        {"CR LF pairs only",
         [] {
             std::string s;
             for (int i = 0; i < 70; ++i) s += "\r\n";
             return s;
         }()},
        {"long line over blocks", std::string(200, 'q') + "\r\n" + std::string(130, 'r')},
        {"tail shorter than a block after lines", x64 + "\n" + "ab\ncd\r\nef"},
    };
    for (const Case& c : cases) {
        for (bool crlf : {false, true}) {
            for (std::size_t most : {1, 2, 3, 64, 65, 1000}) {
                SCOPED_TRACE(std::string(c.name) + (crlf ? ", CR LF" : ", LF") + ", at most " +
                             std::to_string(most));
                check_all(c.bytes, crlf, most);
            }
        }
    }
}

// Every place of a CR and an LF in two blocks, so that each bit of the masks is seen.
TEST(LineScan, LineEndAtEveryPositionOfABlock)
{
    for (std::size_t at = 0; at < 130; ++at) {
        for (bool crlf : {false, true}) {
            SCOPED_TRACE("at " + std::to_string(at) + (crlf ? ", CR LF" : ", LF"));
            std::string lf = put(std::string(140, 'x'), at, '\n');
            check_all(lf, crlf, 1000);
            check_all(put(lf, at + 1, '\n'), crlf, 1000);
            if (at > 0)
                check_all(put(lf, at - 1, '\r'), crlf, 1000);
        }
    }
}

TEST(LineScan, RandomBytesCutAlike)
{
    std::mt19937 random(18);
    const char alphabet[] = {'a', 'b', '\n', '\r', '\0', '\n', ' ', '\xff'};
    for (int round = 0; round < 3000; ++round) {
        std::size_t length = random() % (round < 1500 ? 200 : 2000);
        std::string bytes(length, '\0');
        // Some runs of few line ends, some thick with them.
        std::size_t spread = 2 + random() % 6;
        for (char& c : bytes)
            c = random() % 4 == 0 ? alphabet[random() % spread] : alphabet[random() % 2];
        bool crlf = random() % 2 == 0;
        std::size_t most = random() % 3 == 0 ? 1 + random() % 20 : length + 1;
        SCOPED_TRACE("round " + std::to_string(round));
        Cut want = expected(bytes, crlf, most);
        std::size_t offset = random() % 64;
        ASSERT_EQ(run(&cut_lines, bytes, crlf, most, offset), want);
        ASSERT_EQ(run(&cut_lines_plain, bytes, crlf, most, offset), want);
    }
}
