// The search engine: plain and pattern searches in both directions over a table of cases (match
// position, length, group texts, dot), the messages of malformed patterns, repeated hunts, long
// patterns and lines, and a pattern whose backtracking would never end.
#include "search.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "char.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "key_sweep.hpp"
#include "search_tables.hpp"
#include "searchfast.hpp"

namespace {

struct Pos
{
    int line;
    int off;
};

int line_index(LINE* lp)
{
    int index = 0;
    for (LINE* p = lforw(curbp->b_linep); p != curbp->b_linep; p = lforw(p), ++index)
        if (p == lp)
            return index;
    return lp == curbp->b_linep ? -1 : -2;  // -1 the header (end of buffer), -2 not in buffer
}

void put_dot_at(Pos pos)
{
    curwp->w_dotp = pos.line < 0 ? curbp->b_linep : nth_line(pos.line);
    curwp->w_doto = pos.off;
}

void use_pattern(const std::string& text)
{
    SETSEARCH(text.c_str());
}

int hunt(int dir, int n = 1)
{
    thisflag = 0;
    int status = dir == FORWARD ? FORWHUNT(FALSE, n) : BACKHUNT(FALSE, n);
    lastflag = thisflag;
    return status;
}

struct Case
{
    const char* name;
    std::vector<std::string> text;
    std::string pattern;
    int modes;
    int dir;
    Pos start;
    bool found;
    Pos match;  // leftmost character of the match
    int len;
    std::vector<std::string> groups;  // texts of groups 1..n
};

// clang-format off
const Case cases[] = {
    {"plain forward", {"xxabcxx"}, "abc", 0, FORWARD, {0, 0}, true, {0, 2}, 3, {}},
    {"plain forward from the occurrence", {"abcabc"}, "abc", 0, FORWARD, {0, 0}, true, {0, 0}, 3, {}},
    {"plain forward on a later line", {"xyz", "  abc"}, "abc", 0, FORWARD, {0, 1}, true, {1, 2}, 3, {}},
    {"plain backward ending at the dot", {"abcabc"}, "abc", 0, REVERSE, {0, 6}, true, {0, 3}, 3, {}},
    {"plain backward from the buffer end", {"abc", "x"}, "abc", 0, REVERSE, {-1, 0}, true, {0, 0}, 3, {}},
    {"plain backward not past the start", {"xabc"}, "abc", 0, REVERSE, {0, 3}, false, {}, 0, {}},
    {"upper pattern folds", {"xabc"}, "ABC", 0, FORWARD, {0, 0}, true, {0, 1}, 3, {}},
    {"lower pattern folds", {"xABC"}, "abc", 0, FORWARD, {0, 0}, true, {0, 1}, 3, {}},
    {"exact mode keeps case", {"xabc"}, "ABC", MODE_EXACT, FORWARD, {0, 0}, false, {}, 0, {}},
    {"exact mode backward", {"abc ABC"}, "ABC", MODE_EXACT, REVERSE, {-1, 0}, true, {0, 4}, 3, {}},
    {"exact mode folds nothing backward", {"abc ABC"}, "abc", MODE_EXACT, REVERSE, {0, 3}, true, {0, 0}, 3, {}},
    {"line end inside the pattern", {"abc", "def"}, "c\rd", 0, FORWARD, {0, 0}, true, {0, 2}, 3, {}},
    {"line end inside the pattern backward", {"abc", "def"}, "c\rd", 0, REVERSE, {-1, 0}, true, {0, 2}, 3, {}},
    {"pattern ending in a line end", {"ab", "ab"}, "b\r", 0, FORWARD, {0, 0}, true, {0, 1}, 2, {}},
    {"one character, jumps of one", {"xxxxq"}, "q", 0, FORWARD, {0, 0}, true, {0, 4}, 1, {}},
    {"forward from the header finds nothing", {"abc"}, "abc", 0, FORWARD, {-1, 0}, false, {}, 0, {}},
    {"magic forward from the header finds nothing", {"abc"}, "a.c", MODE_MAGIC, FORWARD, {-1, 0}, false, {}, 0, {}},
    {"plain letters in magic mode", {"xabc"}, "abc", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 3, {}},
    {"^ only at a line start", {"xab", "ab"}, "^ab", MODE_MAGIC, FORWARD, {0, 0}, true, {1, 0}, 2, {}},
    {"^ inside is literal", {"ab", "a^b"}, "a^b", MODE_MAGIC, FORWARD, {0, 0}, true, {1, 0}, 3, {}},
    {"$ only before a line end", {"abx", "ab"}, "ab$", MODE_MAGIC, FORWARD, {0, 0}, true, {1, 0}, 2, {}},
    {"$ inside is literal", {"a$b"}, "a$b", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 0}, 3, {}},
    {"^...$ backward", {"ab", "abab", "ab"}, "^ab$", MODE_MAGIC, REVERSE, {1, 4}, true, {0, 0}, 2, {}},
    {"a* matches empty at the dot", {"baa"}, "a*", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 0}, 0, {}},
    {"leading * is literal", {"a*a"}, "*a", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 2, {}},
    {"x.*y takes the longest run", {"axbyczy", "y"}, "x.*y", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 6, {}},
    {".* stops at the line end", {"xab", "cd"}, "x.*", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 0}, 3, {}},
    {"closure at the end: *", {"abbbc"}, "ab*", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 0}, 4, {}},
    {"closure at the end: +", {"acabb"}, "ab+", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 2}, 3, {}},
    {"closure at the end: ?", {"abbb"}, "ab?", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 0}, 2, {}},
    {"closure at the end backward", {"xabbb"}, "ab*", MODE_MAGIC, REVERSE, {0, 5}, true, {0, 1}, 4, {}},
    {"closure gives back for the rest", {"aaab"}, "a*ab", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 0}, 4, {}},
    {"class range", {"xxbca"}, "[a-c]+", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 2}, 3, {}},
    {"class folds case", {"xB"}, "[a-c]", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 1, {}},
    {"class in exact mode", {"xBb"}, "[a-c]", MODE_MAGIC | MODE_EXACT, FORWARD, {0, 0}, true, {0, 2}, 1, {}},
    {"negated class skips the other case", {"aBd"}, "[^a-c]", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 2}, 1, {}},
    {"negated class in exact mode", {"aBd"}, "[^a-c]", MODE_MAGIC | MODE_EXACT, FORWARD, {0, 0}, true, {0, 1}, 1, {}},
    {"negated class matches a line end", {"a", "c"}, "a[^b]c", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 0}, 3, {}},
    {"leading - is literal", {"x-a-"}, "[-a]+", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 3, {}},
    {"trailing - is literal", {"xb-"}, "[a-]+", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 2}, 1, {}},
    {"high-low is literal", {"xm-za"}, "[z-a]+", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 2}, 3, {}},
    {"escaped ] in a class", {"x]a]"}, "[a\\]]+", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 3, {}},
    {"escaped - in a class", {"xb-"}, "[a\\-c]+", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 2}, 1, {}},
    {"any character but a line end", {"a", "ab"}, "a.", MODE_MAGIC, FORWARD, {0, 0}, true, {1, 0}, 2, {}},
    {"escaped . is literal", {"axb", "a.b"}, "a\\.b", MODE_MAGIC, FORWARD, {0, 0}, true, {1, 0}, 3, {}},
    {"trailing backslash is literal", {"xa\\"}, "a\\", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 2, {}},
    {"group end without a group is literal", {"a)"}, "a\\)", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 0}, 2, {}},
    {"two groups", {"xab"}, "\\(a\\)\\(b\\)", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 2, {"a", "b"}},
    {"two groups backward", {"abxab"}, "\\(a\\)\\(b\\)", MODE_MAGIC, REVERSE, {0, 5}, true, {0, 3}, 2, {"a", "b"}},
    {"nested groups with closures", {"-aab-"}, "\\(a*\\(b\\)\\)-", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 4, {"aab", "b"}},
    {"group across a line end", {"xa", "by"}, "\\(a\rb\\)", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 3, {"a\rb"}},
    {"group after a closure backward", {"zaaab"}, "a*\\(b\\)", MODE_MAGIC, REVERSE, {0, 5}, true, {0, 1}, 4, {"b"}},
    {"closure after a group is literal", {"ab*"}, "\\(b\\)*", MODE_MAGIC, FORWARD, {0, 0}, true, {0, 1}, 2, {"b"}},
};
// clang-format on

class SearchTest : public ::testing::Test
{
   protected:
    void SetUp() override { start_editor(); }
};

TEST_F(SearchTest, TableOfPlainAndMagicCases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text);
        curbp->b_mode = c.modes;
        use_pattern(c.pattern);
        put_dot_at(c.start);
        int status = hunt(c.dir);
        if (!c.found) {
            EXPECT_EQ(status, FALSE);
            EXPECT_EQ(take_messages().back(), "Not found ");
            continue;
        }
        ASSERT_EQ(status, TRUE) << "pattern " << c.pattern;
        EXPECT_EQ(line_index(matchline), c.match.line);
        EXPECT_EQ(matchoff, c.match.off);
        EXPECT_EQ(matchlen, c.len);
        ASSERT_NE(patmatch, nullptr);
        EXPECT_EQ(std::strlen(patmatch), static_cast<std::size_t>(c.len));
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            ASSERT_NE(grpmatch[g + 1], nullptr) << "group " << g + 1;
            EXPECT_EQ(grpmatch[g + 1], c.groups[g]) << "group " << g + 1;
        }
        // Forward hunts leave the dot after the match, backward ones at its start.
        LINE* lp = matchline;
        int off = matchoff;
        if (c.dir == FORWARD)
            for (int i = 0; i < c.len; ++i) NEXTCH(&lp, &off, FORWARD);
        EXPECT_EQ(curwp->w_dotp, lp);
        EXPECT_EQ(curwp->w_doto, off);
        check_positions();
    }
}

TEST_F(SearchTest, MalformedPatternsAreRefusedWithTheirMessage)
{
    struct Bad
    {
        const char* pattern;
        const char* message;
    };
    const Bad bad[] = {
        {"[abc", "%Character class not ended"},
        {"x[a\\", "%Character class not ended"},
        {"[]a]", "%No characters in character class"},
        {"[^]", "%No characters in character class"},
        {"\\(ab", "Group not ended"},
        {"\\(a\\(b\\)", "Group not ended"},
        {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", "Too many groups"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.pattern);
        set_text({"abc [abc] (ab)", "second"});
        curbp->b_mode = MODE_MAGIC;
        use_pattern(b.pattern);
        put_dot_at({0, 0});
        take_messages();
        EXPECT_EQ(hunt(FORWARD), FALSE);
        std::vector<std::string> messages = take_messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), b.message);
        EXPECT_EQ(mcpat[0].mc_type, MCNIL) << "a failed compile leaves nothing behind";
        EXPECT_EQ(magical, FALSE);
        EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"abc [abc] (ab)", "second"}));
        EXPECT_EQ(curwp->w_dotp, nth_line(0));
        EXPECT_EQ(curwp->w_doto, 0);
    }
}

TEST_F(SearchTest, NineGroupsAreAllowed)
{
    set_text({"abcdefghi"});
    curbp->b_mode = MODE_MAGIC;
    use_pattern("\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)");
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(group_count, 9);
    EXPECT_STREQ(grpmatch[9], "i");
    EXPECT_STREQ(grpmatch[1], "a");
}

TEST_F(SearchTest, EmptyPatternIsNoPatternSet)
{
    set_text({"abc"});
    use_pattern("");
    EXPECT_EQ(hunt(FORWARD), FALSE);
    EXPECT_EQ(hunt(REVERSE), FALSE);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"No pattern set", "No pattern set"}));
}

TEST_F(SearchTest, RepeatedHuntsAdvance)
{
    for (int modes : {0, MODE_MAGIC}) {
        SCOPED_TRACE(modes);
        set_text({"ab ab", "ab"});
        curbp->b_mode = modes;
        use_pattern(modes ? "a[b]" : "ab");
        EXPECT_EQ(hunt(FORWARD), TRUE);
        EXPECT_EQ(curwp->w_doto, 2);
        EXPECT_EQ(hunt(FORWARD), TRUE);
        EXPECT_EQ(curwp->w_doto, 5);
        EXPECT_EQ(hunt(FORWARD), TRUE);
        EXPECT_EQ(line_index(curwp->w_dotp), 1);
        EXPECT_EQ(hunt(FORWARD), FALSE);
        EXPECT_EQ(hunt(REVERSE), TRUE);
        EXPECT_EQ(line_index(curwp->w_dotp), 1);
        EXPECT_EQ(curwp->w_doto, 0);
        EXPECT_EQ(hunt(REVERSE), TRUE);
        EXPECT_EQ(curwp->w_doto, 3);
    }
}

// A count n stops at the n-th match, also when the matches touch each other.
TEST_F(SearchTest, CountCountsTouchingMatches)
{
    for (int modes : {0, MODE_MAGIC}) {
        SCOPED_TRACE(modes);
        set_text({"ababab"});
        curbp->b_mode = modes;
        use_pattern(modes ? "a[b]" : "ab");
        EXPECT_EQ(hunt(FORWARD, 2), TRUE);
        EXPECT_EQ(curwp->w_doto, 4);
        put_dot_at({-1, 0});
        EXPECT_EQ(hunt(REVERSE, 2), TRUE);
        EXPECT_EQ(curwp->w_doto, 2);
        EXPECT_EQ(hunt(FORWARD, -1), TRUE) << "a negative count turns the direction";
        EXPECT_EQ(curwp->w_doto, 0);
    }
}

TEST_F(SearchTest, SearchPointAtTheStartStillAdvances)
{
    for (int modes : {0, MODE_MAGIC}) {
        SCOPED_TRACE(modes);
        set_text({"xab ab ab"});
        curbp->b_mode = modes;
        use_pattern(modes ? "a[b]" : "ab");
        SETSEARCHPNT(1);
        lastflag = 0;
        std::vector<int> stops;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(hunt(FORWARD), TRUE);
            stops.push_back(curwp->w_doto);
        }
        EXPECT_EQ(stops, (std::vector<int>{1, 4, 7}));
        SETSEARCHPNT(2);
        put_dot_at({-1, 0});
        lastflag = 0;
        stops.clear();
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(hunt(REVERSE), TRUE);
            stops.push_back(curwp->w_doto);
        }
        EXPECT_EQ(stops, (std::vector<int>{9, 6, 3}));
        SETSEARCHPNT(7);
        EXPECT_EQ(searchtype, 0);
    }
}

TEST_F(SearchTest, PatternOf127Characters)
{
    std::string longest(126, 'q');
    longest += 'z';
    set_text({"q" + longest + "q", longest});
    use_pattern(longest + "ignored");
    EXPECT_EQ(std::strlen(pat), 127u);
    for (int modes : {0, MODE_MAGIC}) {
        SCOPED_TRACE(modes);
        curbp->b_mode = modes;
        put_dot_at({0, 0});
        ASSERT_EQ(hunt(FORWARD), TRUE);
        EXPECT_EQ(matchoff, 1);
        EXPECT_EQ(matchlen, 127);
        ASSERT_EQ(hunt(FORWARD), TRUE);
        EXPECT_EQ(line_index(matchline), 1);
        put_dot_at({-1, 0});
        ASSERT_EQ(hunt(REVERSE), TRUE);
        EXPECT_EQ(line_index(matchline), 1);
    }
}

TEST_F(SearchTest, MillionCharacterLine)
{
    std::string line(1'000'000, 'a');
    line.replace(999'990, 6, "needle");
    set_text({"begin", line, "end"});
    struct Long
    {
        const char* pattern;
        int modes;
    };
    for (const Long& l : {Long{"needle", 0}, Long{"NEEDLE", 0}, Long{"ne+dl[a-z]", MODE_MAGIC},
                          Long{"a[^a]", MODE_MAGIC}}) {
        SCOPED_TRACE(l.pattern);
        curbp->b_mode = l.modes;
        use_pattern(l.pattern);
        put_dot_at({0, 0});
        ASSERT_EQ(hunt(FORWARD), TRUE);
        EXPECT_EQ(line_index(matchline), 1);
        EXPECT_EQ(matchoff, l.pattern[0] == 'a' ? 999'989 : 999'990);
        put_dot_at({2, 0});
        ASSERT_EQ(hunt(REVERSE), TRUE);
        EXPECT_EQ(line_index(matchline), 1);
    }
}

// Closures in a row on a long run of one letter would take exponential time to fail with plain
// backtracking. They fail quickly here; a shape the matcher cannot cut short (runs that cross
// line ends) is stopped by the work bound with a message; and a shape that can succeed does.
TEST_F(SearchTest, RunawayBacktrackingEndsOrIsStopped)
{
    curbp->b_mode = MODE_MAGIC;
    for (const char* pattern : {"a*a*a*a*a*a*a*a*a*a*b", "\\(a*\\)*b", ".*.*.*.*x",
                                "a?a?a?a?a?a?a?a?a?a?a?a?aaaaaaaaaaaab"}) {
        SCOPED_TRACE(pattern);
        set_text({std::string(100'000, 'a'), std::string(100'000, 'a')});
        use_pattern(pattern);
        take_messages();
        EXPECT_EQ(hunt(FORWARD), FALSE);
        EXPECT_EQ(take_messages(), (std::vector<std::string>{"Not found "}));
    }

    mc_step_base = 200'000;
    set_text({std::string(2'000, 'a'), std::string(2'000, 'a'), "x"});
    use_pattern("[^b]*[^b]*[^b]*c");
    take_messages();
    EXPECT_EQ(hunt(FORWARD), ABORT);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"%Pattern too complex: search stopped"}));
    EXPECT_EQ(curwp->w_dotp, nth_line(0));
    EXPECT_EQ(curwp->w_doto, 0);
    EXPECT_EQ(buffer_lines().size(), 3u);

    set_text({std::string(1000, 'a') + "b"});
    use_pattern("a*a*b");
    EXPECT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(matchlen, 1001);
}

// A plain match has no groups: it neither reads the group positions of an earlier pattern's
// match (whose lines may be gone) nor leaves that match's group texts behind as its own.
TEST_F(SearchTest, PlainMatchLeavesNoGroupTexts)
{
    set_text({"xac"});
    curbp->b_mode = MODE_MAGIC;
    use_pattern("\\(a\\)c");
    ASSERT_EQ(hunt(FORWARD), TRUE);
    ASSERT_STREQ(grpmatch[1], "a");
    // The matched line goes; outside MAGIC mode the same pattern is plain text.
    set_text({"one", "two \\(a\\)c"});
    curbp->b_mode = 0;
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_STREQ(patmatch, "\\(a\\)c");
    EXPECT_EQ(grpmatch[1], nullptr);
}

TEST_F(SearchTest, ReadingAPatternKeepsTheOldOneOnAnEmptyReply)
{
    set_text({"one two one"});
    // search-forward: "one", Esc; then search-forward with an empty reply repeats it.
    run_keys("\x13one\x1b\x13\x1b");
    EXPECT_STREQ(pat, "one");
    EXPECT_EQ(curwp->w_doto, 11);
    std::vector<std::string> messages = take_messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Search ");
}

TEST_F(SearchTest, ReverseSearchPromptAndLineEnd)
{
    set_text({"abc", "def", "abc"});
    curwp->w_dotp = curbp->b_linep;
    curwp->w_doto = 0;
    // search-reverse for "c", Enter, "d": the line end is part of the pattern.
    run_keys(
        "\x12"
        "c\rd\x1b");
    EXPECT_EQ(std::string(pat), "c\rd");
    EXPECT_EQ(line_index(curwp->w_dotp), 0);
    EXPECT_EQ(curwp->w_doto, 2);
}

}  // namespace

namespace {

// A random pattern over a small alphabet in this editor's syntax, with the same pattern as a
// regular expression of a backtracking engine, and that expression reversed (for backward
// searches, which match the reversed element list from the right).
struct RandomPattern
{
    std::string ours;
    std::string forward;
    std::string reversed;
    bool grouped = false;
};

RandomPattern make_pattern(std::mt19937& random)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* atoms[] = {"a", "b", "c", ".", "[ab]", "[^a]", "[b-c]", "\r"};
    const char* closures[] = {"", "", "*", "+", "?"};
    struct Piece
    {
        std::string ours, theirs;
    };
    std::vector<Piece> pieces;
    const int count = 1 + pick(4);
    for (int i = 0; i < count; ++i) {
        std::string atom = atoms[pick(8)];
        std::string closure = atom == "\r" ? "" : closures[pick(5)];
        pieces.push_back({atom + closure, (atom == "\r" ? std::string("\\r") : atom) + closure});
    }
    const bool bol = pick(4) == 0;
    const bool eol = pick(4) == 0;
    RandomPattern rp;
    int from = -1, to = -1;
    if (pick(2) == 0) {
        from = pick(count);
        to = from + pick(count - from);
        rp.grouped = true;
    }
    auto build = [&](bool ours, bool reversed) {
        std::string text;
        if (reversed ? eol : bol)
            text += '^';
        for (int k = 0; k < count; ++k) {
            int i = reversed ? count - 1 - k : k;
            if (i == (reversed ? to : from))
                text += ours ? "\\(" : "(";
            text += ours ? pieces[i].ours : pieces[i].theirs;
            if (i == (reversed ? from : to))
                text += ours ? "\\)" : ")";
        }
        if (reversed ? bol : eol)
            text += '$';
        return text;
    };
    rp.ours = build(true, false);
    rp.forward = build(false, false);
    rp.reversed = build(false, true);
    return rp;
}

// The offset in the whole text (lines joined by 0x0D) of a position.
long whole_offset(LINE* lp, int off)
{
    long start = 0;
    for (LINE* p = lforw(curbp->b_linep); p != lp; p = lforw(p)) start += llength(p) + 1;
    return start + off;
}

// Pattern searches in both directions agree with a backtracking regular-expression engine of
// the same leftmost, longest-first semantics on many small random texts and patterns, with and
// without case folding. This guards the shortcuts of the matcher (skipping, remembered runs and
// failures) against wrong answers.
TEST_F(SearchTest, MagicSearchAgreesWithAReferenceEngine)
{
    // Small texts try every corner; texts of more and longer lines also take the forward scan
    // past lines that lack the text every match needs.
    struct Size
    {
        int rounds;
        int most_lines;
        int most_length;
        int least_compared;
    };
    for (const Size size : {Size{4000, 3, 9, 1500}, Size{800, 12, 40, 400}}) {
        std::mt19937 random(12345);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        int compared = 0;
        for (int round = 0; round < size.rounds; ++round) {
            std::vector<std::string> lines(static_cast<std::size_t>(1 + pick(size.most_lines)));
            for (std::string& line : lines) {
                // Bigger texts have lines without a "c", which patterns needing one pass over.
                const int letters = size.most_lines > 3 && pick(2) == 0 ? 4 : 5;
                for (int i = pick(size.most_length); i > 0; --i) line += "abABc"[pick(letters)];
            }
            const RandomPattern rp = make_pattern(random);
            const bool exact = pick(2) == 0;
            const int dir = pick(2) == 0 ? FORWARD : REVERSE;
            std::string whole;
            for (const std::string& line : lines) whole += line + '\r';

            set_text(lines);
            curbp->b_mode = MODE_MAGIC | (exact ? MODE_EXACT : 0);
            SETSEARCH(rp.ours.c_str());
            put_dot_at(dir == FORWARD ? Pos{0, 0} : Pos{-1, 0});
            int status = hunt(dir);
            SCOPED_TRACE("pattern " + rp.forward + " text " + whole +
                         (exact ? " exact" : " folded") +
                         (dir == FORWARD ? " forward" : " backward"));

            // Backward, the reversed expression is matched forward on the reversed text.
            const std::string subject =
                dir == FORWARD ? whole : std::string(whole.rbegin(), whole.rend());
            std::regex reference(dir == FORWARD ? rp.forward : rp.reversed,
                                 std::regex::ECMAScript | std::regex::multiline |
                                     (exact ? std::regex::ECMAScript : std::regex::icase));
            // Going forward the pattern scanner never starts at the end of the last line (the
            // plain scanner may); going backward neither ends a match at the start of the buffer.
            const auto last_start = magical && dir == FORWARD ? subject.cend() - 1 : subject.cend();
            std::smatch found;
            bool expect = false;
            long at_offset = 0;
            for (auto at = subject.cbegin(); at < last_start; ++at) {
                auto flags = std::regex_constants::match_continuous;
                if (at != subject.cbegin())
                    flags |= std::regex_constants::match_prev_avail;
                if (std::regex_search(at, subject.cend(), found, reference, flags)) {
                    expect = true;
                    at_offset = at - subject.cbegin();
                    break;
                }
            }
            ASSERT_EQ(status == TRUE, expect);
            if (!expect)
                continue;
            ++compared;
            std::string text = found.str(0);
            std::string group = rp.grouped && found[1].matched ? found.str(1) : "";
            long start = at_offset;
            if (dir == REVERSE) {
                text.assign(text.rbegin(), text.rend());
                group.assign(group.rbegin(), group.rend());
                start =
                    static_cast<long>(whole.size()) - at_offset - static_cast<long>(text.size());
            }
            ASSERT_EQ(std::string(patmatch), text);
            ASSERT_EQ(whole_offset(matchline, matchoff), start);
            if (rp.grouped && found[1].matched) {
                ASSERT_EQ(std::string(grpmatch[1]), group);
            }
        }
        EXPECT_GT(compared, size.least_compared);
    }
}

// Random key streams of the search commands (incremental search both ways, search, hunt,
// replace and query-replace, with their prompts and answers), with MAGIC and EXACT mode turned on
// and off, patterns changed through $search, editing, motions, arguments and keyboard macros in
// between: the buffer stays whole, every position valid, and the jump tables follow the pattern.
TEST_F(SearchTest, BadInputKeyStreams)
{
    const std::string cx = "\x18", esc = "\x1b", arg = "\x15", alt = std::string("\0\x40", 2);
    const std::string ctrl_at = std::string("\0\0\0", 3);  // ^@, a NUL character when quoted
    KeySweep sweep;
    // clang-format off
    sweep.vocabulary = {
        // the commands
        cx + "s", cx + "r", "\x13", "\x12", alt + "S", alt + "R", esc + "r", esc + "\x12",
        cx + "mmagic\r", cx + "\x0dmagic\r", cx + "mexact\r", cx + "\x0d" + "exact\r",
        cx + "a$search\ra.\\(b\\)\r", cx + "a$replace\r\\1&\r", cx + "a$searchpnt\r1\r",
        cx + "a$searchpnt\r2\r", cx + "(", cx + ")", cx + "e", arg, arg + "-", arg + "3", arg + "0",
        // pattern and answer characters
        "a", "a", "b", "b", "B", "c", ".", "*", "+", "?", "[", "]", "^", "$", "\\", "\\(", "\\)",
        "-", "&", "1", "\r", "\r", " ", "\t", "\xe9", esc, esc, esc, "\x07", "\x08", "\x08",
        "\x11", "\x7f", "y", "y", "n", "!", "u", "u", ".", "N", ctrl_at,
        // motions and edits
        "\x06", "\x02", "\x0e", "\x10", "\x01", "\x05", esc + "<", esc + ">", "\x04", "\x0b",
        "\x19", esc + " ", cx + "<", cx + ">",
    };
    sweep.texts = {
        {"abc abc", "bbb"},
        {"a", ""},
        {},
        {"ab a ab", "", "B.b\\(a)", "aaaa bbbb", "\t[x]*^$&"},
        {"\xe9" "a\x01" "b", "abab", "ba"},
    };
    // clang-format on
    sweep.modes = {0, MODE_MAGIC, MODE_EXACT, MODE_MAGIC | MODE_EXACT};
    sweep.seed = 15;
    sweep.streams = 5000;
    sweep.length = 50;
    sweep.check = [] {
        EXPECT_TRUE(tables_follow_pattern()) << "pattern " << c_literal(pat);
        // A search of either kind with what the stream left must end and leave things whole.
        thisflag = 0;
        FORWHUNT(FALSE, 1);
        BACKHUNT(FALSE, 2);
        check_line_ring();
        check_positions();
    };
    sweep_keys(sweep);
}

}  // namespace

namespace {

// The first match of pattern in whole ('\r' between lines) at or after from, comparing
// characters as the scan does; -1 when there is none.
long first_plain_match(const std::string& whole, const std::string& pattern, long from, bool exact)
{
    auto fold = [&](char c) {
        auto u = static_cast<unsigned char>(c);
        return !exact && lowcase[u] != 0 ? lowcase[u] : u;
    };
    for (long at = from; at + static_cast<long>(pattern.size()) <= static_cast<long>(whole.size());
         ++at) {
        std::size_t j = 0;
        while (j < pattern.size() &&
               fold(whole[static_cast<std::size_t>(at) + j]) == fold(pattern[j]))
            ++j;
        if (j == pattern.size())
            return at;
    }
    return -1;
}

}  // namespace

// Forward plain searches over lines long and short, from every kind of starting place, with
// repeat counts, against a plain left-to-right comparison: the long lines take the scan that
// looks at sixteen places at once, a line end in the pattern the jump-table scan.
TEST_F(SearchTest, PlainForwardSearchFindsTheLeftmostMatch)
{
    std::mt19937 random(2718);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string alphabet = "abAB \xe9\xc9\r";  // a CR byte inside a line is data
    int found_count = 0;
    for (int round = 0; round < 6000; ++round) {
        std::vector<std::string> lines(static_cast<std::size_t>(1 + pick(4)));
        for (std::string& line : lines)
            for (int i = pick(round % 3 == 0 ? 80 : 12); i > 0; --i)
                line += alphabet[static_cast<std::size_t>(pick(pick(4) == 0 ? 8 : 5))];
        std::string pattern;
        for (int i = 1 + pick(3); i > 0; --i) pattern += "abAB\r"[pick(pick(6) == 0 ? 5 : 4)];
        const bool exact = pick(2) == 0;
        const int repeats = 1 + pick(3);
        const int start_line = pick(static_cast<int>(lines.size()) + 1) - 1;  // -1: the header
        const int start_off =
            start_line < 0
                ? 0
                : pick(static_cast<int>(lines[static_cast<std::size_t>(start_line)].size()) + 1);

        std::string whole;
        for (const std::string& line : lines) whole += line + '\r';
        long from = start_line < 0 ? static_cast<long>(whole.size()) : 0;
        for (int i = 0; i < start_line; ++i)
            from += static_cast<long>(lines[static_cast<std::size_t>(i)].size()) + 1;
        from += start_line < 0 ? 0 : start_off;
        long expect = -1;
        for (int r = 0; r < repeats; ++r) {
            expect = first_plain_match(whole, pattern, from, exact);
            if (expect < 0)
                break;
            from = expect + static_cast<long>(pattern.size());
        }

        set_text(lines);
        curbp->b_mode = exact ? MODE_EXACT : 0;
        SETSEARCH(pattern.c_str());
        put_dot_at({start_line, start_off});
        SCOPED_TRACE("round " + std::to_string(round) + " pattern " + pattern +
                     (exact ? " exact" : ""));
        int status = hunt(FORWARD, repeats);
        ASSERT_EQ(status == TRUE, expect >= 0);
        if (expect < 0)
            continue;
        ++found_count;
        ASSERT_EQ(whole_offset(matchline, matchoff), expect);
        ASSERT_EQ(whole_offset(curwp->w_dotp, curwp->w_doto),
                  expect + static_cast<long>(pattern.size()))
            << "the dot goes after the match";
        ASSERT_EQ(std::string(patmatch),
                  whole.substr(static_cast<std::size_t>(expect), pattern.size()));
    }
    EXPECT_GT(found_count, 1000);
}

// With case tables under which a character equals one that is not its case partner, the scan
// of sixteen places at once would look for the wrong characters: it is not used.
TEST_F(SearchTest, ChangedCaseTablesKeepTheJumpTableScan)
{
    using namespace search_detail;
    CaseTables ct;
    make_case_tables(ct);
    search_detail::PlainFinder finder;
    const auto* plain = reinterpret_cast<const unsigned char*>("abc");
    const auto* with_line_end = reinterpret_cast<const unsigned char*>("ab\rc");
    EXPECT_TRUE(plain_finder_setup(finder, plain, ct));
    EXPECT_FALSE(plain_finder_setup(finder, with_line_end, ct));
    ct.fold[static_cast<unsigned char>('x')] = ct.fold[static_cast<unsigned char>('b')];
    EXPECT_FALSE(plain_finder_setup(finder, plain, ct));
}

// The case rule of a search is the one in force when it runs, also right after a change of the
// case tables ($lowercase-style changes) between two searches.
TEST_F(SearchTest, CaseTableChangesTakeEffectAtTheNextSearch)
{
    set_text({"xb"});
    SETSEARCH("ab");
    const char saved[2] = {static_cast<char>(lowcase[static_cast<unsigned char>('x')]), '\0'};
    struct Step
    {
        const char* lower_of_x;  // what lowcase['x'] is set to before the search
        bool found;
    };
    const Step steps[] = {{saved, false}, {"A", true}, {saved, false}};
    for (const Step& step : steps) {
        SETLOWER("x", step.lower_of_x);
        put_dot_at({0, 0});
        EXPECT_EQ(hunt(FORWARD) == TRUE, step.found) << "x folding to " << step.lower_of_x;
    }
    SETLOWER("x", saved);
}
