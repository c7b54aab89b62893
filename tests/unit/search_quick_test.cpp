// The quick scans of searching (lines passed over for lacking the text every match needs,
// vector candidate finders, starts skipped by the first character) against the scans with all
// of them off: on random texts of ASCII and accented letters, wide characters, combining marks
// and stray bytes, random plain and pattern searches in both locales, both case modes and both
// directions give the same result, match, groups and dot.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "search.hpp"
#include "searchfast.hpp"
#include "utf8.hpp"

namespace {

// Pieces of the texts. "e" and "d" with a combining acute put marks between the characters of
// a literal run; A9 alone is a stray byte (and the second byte of e-acute); a carriage return
// inside a line is the same character as a line end to a pattern.
const char* const text_pieces[] = {
    "n",
    "e",
    "d",
    "l",
    "N",
    "E",
    "D",
    "L",
    "4",
    " ",
    "\xC3\xA9",
    "\xC3\x89",
    "\xE6\x97\xA5",
    "\xCC\x81",
    "e\xCC\x81",
    "d\xCC\x81",
    "\xA9",
    "\xFF",
    "\r",
};

// Pieces of patterns: literals of both cases and scripts, elements and closures.
const char* const pattern_pieces[] = {
    "n",        "e",    "d",        "l",        "N",
    "E",        "4",    "\xC3\xA9", "\xC3\x89", "\xE6\x97\xA5",
    ".",        "[dl]", "[^n]",     "[a-z]",    "[\xC3\xA9x]",
    "\xCC\x81", "\xA9", " ",
};
const char* const closures[] = {"", "", "", "*", "+", "?"};

struct Outcome
{
    int status;
    LINE* matchline;
    int matchoff;
    int matchlen;
    std::string match;
    std::string group;
    LINE* dotp;
    int doto;
};

Outcome run_hunt(bool quick, int dir, LINE* startp, int starto, int count = 1)
{
    search_detail::quick_scans = quick;
    curwp->w_dotp = startp;
    curwp->w_doto = starto;
    thisflag = 0;
    Outcome o{};
    o.status = dir == FORWARD ? FORWHUNT(TRUE, count) : BACKHUNT(TRUE, count);
    search_detail::quick_scans = true;
    o.matchline = matchline;
    o.matchoff = matchoff;
    o.matchlen = matchlen;
    o.match = patmatch != nullptr ? patmatch : "";
    o.group = grpmatch[1] != nullptr ? grpmatch[1] : "";
    o.dotp = curwp->w_dotp;
    o.doto = curwp->w_doto;
    return o;
}

// A found match, the search's groups and where it left the dot are the same both ways.
void expect_same_match(const Outcome& quick, const Outcome& full)
{
    EXPECT_EQ(quick.matchline, full.matchline);
    EXPECT_EQ(quick.matchoff, full.matchoff);
    EXPECT_EQ(quick.matchlen, full.matchlen);
    EXPECT_EQ(quick.match, full.match);
    EXPECT_EQ(quick.group, full.group);
    EXPECT_EQ(quick.dotp, full.dotp);
    EXPECT_EQ(quick.doto, full.doto);
}

// Hunts from (startp, starto) with the quick scans and without, and checks they agree; true when
// they found a match. The trace names the case: the round, pattern, lines and how it was hunted.
bool hunts_agree(int round,
                 const std::string& pattern,
                 const std::vector<std::string>& lines,
                 bool exact,
                 int dir,
                 LINE* startp,
                 int starto)
{
    const Outcome full = run_hunt(false, dir, startp, starto);
    const Outcome quick = run_hunt(true, dir, startp, starto);
    std::string text;
    for (const std::string& line : lines) text += line + "|";
    SCOPED_TRACE("round " + std::to_string(round) + " pattern \"" + pattern + "\" text \"" + text +
                 "\"" + (exact ? " exact" : " folded") +
                 (dir == FORWARD ? " forward" : " backward"));
    EXPECT_EQ(quick.status, full.status);
    if (quick.status != full.status || full.status != TRUE)
        return false;
    expect_same_match(quick, full);
    return true;
}

// Where a hunt over the buffer's line_count lines starts: from the near end of the buffer half of
// the time, else from anywhere; an offset picked on a line is 0 or the line's end (at_line_start)
// half of the time. In whole characters, a dot is never inside one.
template <class Pick>
std::pair<LINE*, int> pick_start(
    Pick& pick, std::size_t line_count, int dir, bool at_line_start, bool whole_characters)
{
    int start_line = static_cast<int>(pick(line_count + 1));
    if (pick(2) == 0)
        start_line = dir == FORWARD ? 0 : static_cast<int>(line_count);
    LINE* startp =
        start_line == static_cast<int>(line_count) ? curbp->b_linep : nth_line(start_line);
    int starto = startp == curbp->b_linep || pick(2) == 0
                     ? (at_line_start ? 0 : llength(startp))
                     : static_cast<int>(pick(llength(startp) + 1));
    if (whole_characters && starto > 0 && starto < llength(startp))
        starto = utf8::start(startp->l_text, llength(startp), starto);
    return {startp, starto};
}

// The current buffer's case tables and a plain finder for pattern, folded unless exact; false
// when the pattern cannot have one.
bool set_up_finder(search_detail::PlainFinder& f,
                   search_detail::CaseTables& ct,
                   const char* pattern,
                   bool exact)
{
    curbp->b_mode = exact ? MODE_EXACT : 0;
    search_detail::make_case_tables(ct);
    return search_detail::plain_finder_setup(f, reinterpret_cast<const unsigned char*>(pattern),
                                             ct);
}

// A page of memory followed by one that cannot be read, so that reading past end() faults.
class ReadableEnd
{
   public:
    ReadableEnd()
    {
        void* mapped =
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        memory_ = static_cast<unsigned char*>(mapped);
        if (mprotect(memory_ + page_, page_, PROT_NONE) != 0) {
            munmap(memory_, 2 * page_);
            memory_ = nullptr;
        }
    }
    ~ReadableEnd()
    {
        if (memory_ != nullptr)
            munmap(memory_, 2 * page_);
    }
    ReadableEnd(const ReadableEnd&) = delete;
    ReadableEnd& operator=(const ReadableEnd&) = delete;
    bool ok() const { return memory_ != nullptr; }
    unsigned char* end() const { return memory_ + page_; }

   private:
    std::size_t page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    unsigned char* memory_ = nullptr;
};

class SearchQuickTest : public ::testing::TestWithParam<const char*>
{
   protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr);
        start_editor();
    }
    void TearDown() override
    {
        search_detail::quick_scans = true;
        std::setlocale(LC_ALL, "C");
    }
};

TEST_P(SearchQuickTest, QuickScansFindWhatTheFullScansFind)
{
    std::mt19937 random(4242);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        // Several lines, so that some lack the needed text and are passed over.
        std::vector<std::string> lines(1 + pick(6));
        for (std::string& line : lines)
            for (std::size_t n = pick(14); n > 0; --n) {
                const char* piece = text_pieces[pick(std::size(text_pieces))];
                line += piece;
            }
        // Now and then the needed text of a plain-looking pattern, so that matches are common.
        if (pick(3) == 0)
            lines[pick(lines.size())] += pick(2) == 0 ? "ne\xCC\x81"
                                                        "dle4"
                                                      : "Nd\xCC\x81le";

        const bool magic = pick(4) != 0;
        std::string pattern;
        if (magic && pick(5) == 0)
            pattern += '^';
        bool grouped = false;
        for (std::size_t n = 1 + pick(5); n > 0; --n) {
            const bool group = magic && !grouped && pick(6) == 0;
            if (group)
                pattern += "\\(";
            pattern += pattern_pieces[pick(std::size(pattern_pieces))];
            if (magic)
                pattern += closures[pick(std::size(closures))];
            // A run of literals gives the scan a needed text to look for.
            if (pick(2) == 0)
                pattern += pick(2) == 0 ? "dle" : "NE";
            if (group) {
                pattern += "\\)";
                grouped = true;
            }
        }
        if (magic && pick(5) == 0)
            pattern += '$';
        if (!magic && pick(8) == 0)
            pattern.insert(pick(pattern.size() + 1), "\r");

        const bool exact = pick(2) == 0;
        const int dir = pick(2) == 0 ? FORWARD : REVERSE;
        set_text(lines);
        curbp->b_mode = (magic ? MODE_MAGIC : 0) | (exact ? MODE_EXACT : 0);
        SETSEARCH(pattern.c_str());
        const int start_line = static_cast<int>(pick(lines.size() + 1));
        LINE* startp =
            start_line == static_cast<int>(lines.size()) ? curbp->b_linep : nth_line(start_line);
        const int starto =
            startp == curbp->b_linep ? 0 : static_cast<int>(pick(llength(startp) + 1));

        found += hunts_agree(round, pattern, lines, exact, dir, startp, starto);
        if (HasFailure())
            return;
    }
    // Enough of the rounds end in a match for the comparison to mean something.
    EXPECT_GT(found, 150);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SearchQuickTest, ::testing::Values("C", "C.UTF-8"), [](const auto& info) {
        return std::string(info.param[0] == 'C' && info.param[1] == '\0' ? "C" : "Utf8");
    });

// Long buffers: the needed text on nearly every line (the scan stops looking for it after a
// while) or on few of them; the match near the far end either way.
TEST_P(SearchQuickTest, LongBuffersGiveTheSameMatches)
{
    for (int every : {1, 50})
        for (int dir : {FORWARD, REVERSE}) {
            std::vector<std::string> lines;
            for (int i = 0; i < 3000; ++i)
                lines.push_back(i % every == 0 ? "dle dle x" : "nothing here");
            const int at = dir == FORWARD ? 2990 : 10;
            lines[static_cast<std::size_t>(at)] =
                "a needle42 ne\xCC\x81"
                "dle7 b";
            set_text(lines);
            curbp->b_mode = MODE_MAGIC;
            SETSEARCH("ne+dle[0-9]+");
            LINE* startp = dir == FORWARD ? nth_line(0) : curbp->b_linep;
            const Outcome full = run_hunt(false, dir, startp, 0);
            const Outcome quick = run_hunt(true, dir, startp, 0);
            SCOPED_TRACE(std::to_string(every) + (dir == FORWARD ? " forward" : " backward"));
            ASSERT_EQ(full.status, TRUE);
            EXPECT_EQ(quick.status, TRUE);
            EXPECT_EQ(quick.matchline, nth_line(at));
            EXPECT_EQ(quick.matchline, full.matchline);
            EXPECT_EQ(quick.matchoff, full.matchoff);
            EXPECT_EQ(quick.match, full.match);
        }
}

// Lines of every length from none to a few blocks of sixteen, so that each way of looking at a
// line is taken (one block, blocks and a last partial one, the rest of a line after the dot),
// with patterns cut from the text itself (matches are common, also across line ends), now and
// then with a letter of the other case or one character changed; the nth match as well.
TEST_P(SearchQuickTest, LinesOfEveryLengthAgree)
{
    std::mt19937 random(1717);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::string letters = "eeetaoinshrdlcumwfgypbvkxjqzETAOINSHRDLCUMWFGYPBVKXJQZ0123 ";
    const bool wide = utf8::active;
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> lines(1 + pick(5));
        for (std::string& line : lines) {
            const std::size_t length = pick(4) == 0 ? pick(4) : pick(50);
            while (line.size() < length) {
                const std::size_t r = pick(60);
                if (r == 0)
                    line += "\xC3\xA9";
                else if (r == 1)
                    line += "e\xCC\x81";
                else if (r == 2 && pick(4) == 0)
                    line += '\r';
                else
                    line += letters[pick(letters.size())];
            }
        }
        std::string whole;
        for (const std::string& line : lines) whole += line + "\r";
        whole.pop_back();
        std::string pattern = whole.substr(pick(whole.size() + 1), 1 + pick(12));
        if (pattern.empty())
            pattern = "e";
        for (char& c : pattern)
            if (pick(5) == 0 && std::isalpha(static_cast<unsigned char>(c)))
                c = static_cast<char>(c ^ 0x20);
        if (pick(6) == 0)
            pattern[pick(pattern.size())] = letters[pick(letters.size())];

        const bool magic = pick(3) == 0;
        const bool exact = pick(2) == 0;
        const int dir = pick(2) == 0 ? FORWARD : REVERSE;
        const int count = pick(4) == 0 ? 2 + static_cast<int>(pick(3)) : 1;
        set_text(lines);
        curbp->b_mode = (magic ? MODE_MAGIC : 0) | (exact ? MODE_EXACT : 0);
        SETSEARCH(pattern.c_str());
        auto [startp, starto] = pick_start(pick, lines.size(), dir, dir == FORWARD, wide);

        const Outcome full = run_hunt(false, dir, startp, starto, count);
        const Outcome quick = run_hunt(true, dir, startp, starto, count);
        SCOPED_TRACE("round " + std::to_string(round) + " pattern \"" + pattern + "\" text \"" +
                     whole + "\"" + (magic ? " magic" : "") + (exact ? " exact" : " folded") +
                     (dir == FORWARD ? " forward" : " backward") + " count " +
                     std::to_string(count));
        ASSERT_EQ(quick.status, full.status);
        if (full.status != TRUE)
            continue;
        ++found;
        expect_same_match(quick, full);
    }
    // Enough of the rounds end in a match for the comparison to mean something.
    EXPECT_GT(found, 700);
}

// A line's text that ends where readable memory ends: the quick tests of a line read past the
// text only inside its page, so none of them faults, and they find what a plain byte-by-byte
// comparison finds.
TEST_P(SearchQuickTest, TextAtTheEndOfReadableMemory)
{
    const ReadableEnd readable;
    ASSERT_TRUE(readable.ok());
    unsigned char* const end = readable.end();

    std::mt19937 random(99);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const char* const patterns[] = {"x",     "ab",  "Ab",     "zq",
                                    "abcab", "bca", "needle", "cabcabcabcabcabcab"};
    for (const char* pattern : patterns)
        for (bool exact : {true, false})
            for (int len = 0; len <= 40; ++len) {
                std::string text;
                for (int i = 0; i < len; ++i) {
                    const std::size_t r = pick(12);
                    text += r < 9 ? "abcABC xz"[r] : r == 9 ? 'q' : r == 10 ? '\xCC' : '\x81';
                }
                // Now and then the pattern right at the end, where the last reads go.
                const std::size_t plen = std::strlen(pattern);
                if (pick(2) == 0 && plen <= text.size())
                    text.replace(text.size() - plen, plen, pattern);
                unsigned char* at = end - len;
                std::memcpy(at, text.data(), text.size());

                search_detail::CaseTables ct;
                search_detail::PlainFinder f;
                ASSERT_TRUE(set_up_finder(f, ct, pattern, exact));
                auto matches_at = [&](std::size_t s) {
                    for (std::size_t j = 0; j < plen; ++j)
                        if (ct.fold[static_cast<unsigned char>(text[s + j])] !=
                            ct.fold[static_cast<unsigned char>(pattern[j])])
                            return false;
                    return true;
                };
                int first = -1;
                int last = -1;
                for (std::size_t s = 0; s + plen <= text.size(); ++s)
                    if (matches_at(s)) {
                        first = first < 0 ? static_cast<int>(s) : first;
                        last = static_cast<int>(s);
                    }
                SCOPED_TRACE(std::string(pattern) + " in \"" + text + "\"" +
                             (exact ? " exact" : " folded"));
                EXPECT_EQ(search_detail::first_match(f, at, len), first);
                EXPECT_EQ(search_detail::last_match(f, at, len, len - static_cast<int>(plen)),
                          last);
                // The same text as a line of the buffer gives the same answer to the check
                // with marks.
                set_text({text});
                EXPECT_EQ(search_detail::may_hold_marked(f, at, len),
                          search_detail::in_line_marked(f, nth_line(0)));
            }
}

// The checks and scans with combining marks, in a UTF-8 locale.
class SearchQuickMarks : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
        start_editor();
        ASSERT_TRUE(utf8::active);
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// Marks between the characters of the needed text: a UTF-8 scan reads a letter with its marks
// as that letter, so these lines hold a match though their bytes do not hold the text.
TEST_F(SearchQuickMarks, MarkedCharactersStillMatchTheNeededText)
{
    struct Case
    {
        const char* line;
        const char* pattern;
        int modes;
        int dir;
        int off;  // -1: no match
        int len;
    };
    // clang-format off
    const Case cases[] = {
        {"xx ned\xCC\x81le42", "ne+dle[0-9]+", MODE_MAGIC, FORWARD, 3, 9},
        {"xx ned\xCC\x81le42", "ne+dle[0-9]+", MODE_MAGIC, REVERSE, 3, 9},
        {"xx NEED\xCC\x81\xCC\x81LE4", "ne+dle[0-9]+", MODE_MAGIC, FORWARD, 3, 11},
        {"xx ned\xCC\x81le42", "ne+dle[0-9]+", MODE_MAGIC | MODE_EXACT, FORWARD, 3, 9},
        {"xx NED\xCC\x81LE42", "ne+dle[0-9]+", MODE_MAGIC | MODE_EXACT, FORWARD, -1, 0},
        {"d\xC3\xA9le1 dle1", "dle[0-9]", MODE_MAGIC, FORWARD, 7, 4},
        {"dl\xCC\x81" "e1", "^dle[0-9]", MODE_MAGIC, REVERSE, 0, 6},
        // The mark's first byte right before the last two of the line.
        {"xx abcd\xCC\x81" "e", "abcde$", MODE_MAGIC, FORWARD, 3, 7},
        {"xx abcd\xCC\x81" "e", "abcde$", MODE_MAGIC, REVERSE, 3, 7},
    };
    // clang-format on
    for (const Case& c : cases)
        // Short lines and long ones (the scans take lines of more than sixteen bytes in blocks).
        for (int pad : {0, 21}) {
            if (pad > 0 && c.pattern[0] == '^')
                continue;
            const std::string line = std::string(static_cast<std::size_t>(pad), ' ') + c.line;
            SCOPED_TRACE(line + " / " + c.pattern);
            // The match is on the middle line; the lines around it lack the text.
            set_text({"nothing here", line, "nor here"});
            curbp->b_mode = c.modes;
            SETSEARCH(c.pattern);
            curwp->w_dotp = c.dir == FORWARD ? nth_line(0) : nth_line(2);
            curwp->w_doto = 0;
            int status = c.dir == FORWARD ? FORWHUNT(FALSE, 1) : BACKHUNT(FALSE, 1);
            ASSERT_EQ(status == TRUE, c.off >= 0);
            if (c.off < 0)
                continue;
            EXPECT_EQ(matchline, nth_line(1));
            EXPECT_EQ(matchoff, c.off + pad);
            EXPECT_EQ(std::string(patmatch), line.substr(static_cast<std::size_t>(c.off + pad),
                                                         static_cast<std::size_t>(c.len)));
        }
}

// The check with marks against a walk from every start of the line: the pattern's characters
// with marks (one, two, a lone first byte of one) or other bytes above ASCII (a letter, a stray
// later byte, an invalid byte) right before, between and after them, of either case, on lines
// that end at a block edge and at the end of readable memory. Every placement of the pair of
// characters the check looks for is taken: before it, in it and after it.
TEST_F(SearchQuickMarks, MarkedCheckAgreesWithAWalkFromEveryStart)
{
    const ReadableEnd readable;
    ASSERT_TRUE(readable.ok());

    // The reference: from each start, each next character of the pattern right after the one
    // before or after a run of bytes above ASCII whose first may begin a mark.
    auto walk_finds = [](const std::string& text, const char* pattern, const unsigned char* fold) {
        const auto* t = reinterpret_cast<const unsigned char*>(text.data());
        const auto* p = reinterpret_cast<const unsigned char*>(pattern);
        const int len = static_cast<int>(text.size());
        const int plen = static_cast<int>(std::strlen(pattern));
        for (int start = 0; start < len; ++start) {
            int at = start;
            int j = 0;
            for (; j < plen; ++j, ++at) {
                if (j > 0 && at < len && t[at] >= 0xCC)
                    while (at < len && t[at] >= 0x80) ++at;
                if (at >= len || fold[t[at]] != fold[p[j]])
                    break;
            }
            if (j == plen)
                return true;
        }
        return false;
    };

    const char* const gaps[] = {
        "",     "",     "",     "\xCC\x81",     "\xCC\x81\xCD\xAF", "\xC3\xA9",
        "\xCC", "\x81", "\xFF", "\xE2\x83\x90", "\xE6\x97\xA5"};
    const char* const fillers[] = {"a", "b", "q", " ", "\xC3\xA9", "\xCC\x81", "\xFF", "\x81"};
    // The pairs the check looks for lie at the start, in the middle and at the end of these.
    const char* const patterns[] = {"dl", "dle", "ndle", "needle", "xyzq", "aqzb", "zzqa"};
    std::mt19937 random(2024);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    int marked = 0;
    for (int round = 0; round < 6000; ++round) {
        const char* pattern = patterns[pick(std::size(patterns))];
        const bool exact = pick(2) == 0;
        std::string middle;
        for (const char* c = pattern; *c != '\0'; ++c) {
            if (c != pattern || pick(4) == 0)
                middle += gaps[pick(std::size(gaps))];
            middle += pick(4) == 0 ? static_cast<char>(*c ^ 0x20) : *c;
        }
        if (pick(4) == 0)
            middle += gaps[pick(std::size(gaps))];
        // Filler before and after; now and then the line ends right at a block edge.
        std::size_t length = pick(44);
        if (pick(3) == 0)
            length = 15 + pick(3) + 16 * pick(2);
        std::string text;
        const std::size_t before = pick(length + 1);
        while (text.size() < before) text += fillers[pick(std::size(fillers))];
        if (pick(5) != 0)
            text += middle;
        while (text.size() < length) text += fillers[pick(std::size(fillers))];

        search_detail::CaseTables ct;
        search_detail::PlainFinder f;
        ASSERT_TRUE(set_up_finder(f, ct, pattern, exact));
        const bool expected = walk_finds(text, pattern, ct.fold);
        marked += expected && text.find(pattern) == std::string::npos;
        SCOPED_TRACE("round " + std::to_string(round) + " " + pattern + " in \"" + text + "\"" +
                     (exact ? " exact" : " folded"));
        // The text where readable memory ends, and as a line of the buffer.
        unsigned char* at = readable.end() - static_cast<long>(text.size());
        std::memcpy(at, text.data(), text.size());
        EXPECT_EQ(search_detail::may_hold_marked(f, at, static_cast<int>(text.size())), expected);
        set_text({text});
        EXPECT_EQ(search_detail::in_line_marked(f, nth_line(0)), expected);
    }
    // Many of the lines hold the pattern only with marks between its characters.
    EXPECT_GT(marked, 500);
}

// Whole scans over such lines, the needed text of a magic pattern with marks around and inside
// it: the quick scans (lines passed over, the reading of short characters in a run) find what
// the full ones find, either way, from anywhere.
TEST_F(SearchQuickMarks, ScansWithMarksAroundTheNeededTextAgree)
{
    // Mostly gaps a match may have (none, marks), now and then one that stops it.
    const char* const gaps[] = {
        "",         "",         "",         "",     "\xCC\x81", "\xCC\x81\xCD\xAF",
        "\xCC\x81", "\xCD\xAF", "\xC3\xA9", "\xCC", "\x81",     "\xFF"};
    const char* const fillers[] = {"a",        "q",        "4",    " ",
                                   "\xC3\xA9", "\xCC\x81", "\xFF", "\xE6\x97\xA5"};
    const char* const needed[] = {"dle", "ndle", "aqzb"};
    const char* const heads[] = {"", "", "q*", "[a-z]", ".", "\\(a\\)?"};
    const char* const tails[] = {"", "", "[0-9]*", "[0-9]*", "4", "$", ".", "a+"};
    std::mt19937 random(77);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        const char* text_of_need = needed[pick(std::size(needed))];
        const bool exact = pick(2) == 0;
        std::vector<std::string> lines(1 + pick(4));
        for (std::string& line : lines) {
            const std::size_t length = pick(3) == 0 ? 15 + pick(3) + 16 * pick(2) : pick(40);
            const std::size_t before = pick(length + 1);
            while (line.size() < before) line += fillers[pick(std::size(fillers))];
            if (pick(4) != 0) {
                for (const char* c = text_of_need; *c != '\0'; ++c) {
                    if (c != text_of_need || pick(4) == 0)
                        line += gaps[pick(std::size(gaps))];
                    line += !exact && pick(4) == 0 ? static_cast<char>(*c ^ 0x20) : *c;
                }
                line += gaps[pick(std::size(gaps))];
            }
            while (line.size() < length) line += fillers[pick(std::size(fillers))];
        }
        const std::string pattern = std::string(heads[pick(std::size(heads))]) + text_of_need +
                                    tails[pick(std::size(tails))];
        const int dir = pick(2) == 0 ? FORWARD : REVERSE;
        set_text(lines);
        curbp->b_mode = MODE_MAGIC | (exact ? MODE_EXACT : 0);
        SETSEARCH(pattern.c_str());
        auto [startp, starto] = pick_start(pick, lines.size(), dir, true, true);

        found += hunts_agree(round, pattern, lines, exact, dir, startp, starto);
        if (HasFailure())
            return;
    }
    // Enough of the rounds end in a match for the comparison to mean something.
    EXPECT_GT(found, 300);
}

// The reading of short characters in a run counts the matcher's work as the full reading does:
// with every budget of work, a match from each start is found or given up alike both ways.
TEST_F(SearchQuickMarks, ShortRunsCountTheWorkAsTheFullReading)
{
    const long saved_base = mc_step_base;
    set_text({"x na\xC3\xAFve42 NA\xC3\x8FVE7 nai\xCC\x88ve9 n\xC3\xA9\xC3\xA9ve"});
    LINE* line = nth_line(0);
    int found = 0;
    for (const char* pattern : {"na.ve[0-9]+", "n..ve", "\\(.\\)a.v", "a\xC3\xAFve4"}) {
        curbp->b_mode = MODE_MAGIC;
        SETSEARCH(pattern);
        ASSERT_EQ(MCSTR(), TRUE);
        for (long budget = 1; budget <= 40; ++budget)
            for (int start = 0; start < llength(line);
                 start = utf8::next(line->l_text, llength(line), start)) {
                mc_step_base = budget;
                int results[2];
                for (int quick = 0; quick < 2; ++quick) {
                    search_detail::quick_scans = quick == 1;
                    LINE* lp = line;
                    int off = start;
                    results[quick] = AMATCH(mcpat, FORWARD, &lp, &off);
                }
                search_detail::quick_scans = true;
                SCOPED_TRACE(std::string(pattern) + " from " + std::to_string(start) + " budget " +
                             std::to_string(budget));
                EXPECT_EQ(results[1], results[0]);
                found += results[0] == TRUE;
            }
    }
    mc_step_base = saved_base;
    EXPECT_GT(found, 50);
}

}  // namespace
