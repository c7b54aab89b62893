// Plain searching by characters in a UTF-8 locale, checked against a reference matcher on random
// texts of accented, wide and stray-byte characters in both directions and both case modes;
// and the byte rules of the C locale for the same patterns.
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "globals.hpp"
#include "search.hpp"
#include "utf8.hpp"

namespace {

// Characters of the texts, each with its other case (itself when it has none). The stray byte
// A9 is the second byte of the encoded e-acute: a scan must never match it inside "é".
struct Token
{
    const char* text;
    const char* other;
};
// Texts and patterns are both held as indexes into this table, so the reference matcher compares
// whole characters and cannot start inside one. The letters é, É and ï share the lead byte C3,
// which makes a scanner that stops after one byte give a wrong answer. The order of the rows
// matters to the random test: moving one changes the texts that the fixed seed produces.
const Token tokens[] = {
    {"a", "A"},
    {"A", "a"},
    {"\xC3\xA9", "\xC3\x89"},
    {"\xC3\x89", "\xC3\xA9"},
    {"\xC3\xAF", "\xC3\x8F"},
    {"\xE6\x97\xA5", "\xE6\x97\xA5"},
    {"\xA9", "\xA9"},
    {"x", "X"},
};
constexpr int token_count = sizeof(tokens) / sizeof(tokens[0]);
// Lies outside the table's index range, so it must be tested for before a token is used as a
// subscript.
constexpr int line_end = -1;

class SearchUtf8Test : public Utf8EditorTest
{
};

// The line-end test comes first because -1 would read before the table. Without exact mode only
// the pattern's other case is tried, which is enough because the table lists each cased pair in
// both directions or needs just the one direction.
bool same(int text, int pattern, bool exact)
{
    if (text == line_end || pattern == line_end)
        return text == pattern;
    std::string t = tokens[text].text;
    return t == tokens[pattern].text || (!exact && t == tokens[pattern].other);
}

// The flattened buffer: token indexes with line_end after every line, and each one's position.
struct Flat
{
    std::vector<int> toks;
    std::vector<std::pair<int, int>> at;  // line, byte offset
};

// Offsets count bytes while indexes count characters. The lines "éa" and "" give the tokens é, a,
// end, end at (0,0), (0,2), (0,3) and (1,0), followed by the closing (-1,0), so the position list
// is one longer than the token list.
Flat flatten(const std::vector<std::vector<int>>& lines)
{
    Flat f;
    for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
        int off = 0;
        for (int t : lines[static_cast<std::size_t>(l)]) {
            f.toks.push_back(t);
            f.at.emplace_back(l, off);
            off += static_cast<int>(std::string(tokens[t].text).size());
        }
        f.toks.push_back(line_end);
        f.at.emplace_back(l, off);
    }
    f.at.emplace_back(-1, 0);  // the end of the buffer
    return f;
}

// The length check keeps the loop inside the tokens. A line end in the pattern is compared like a
// character, so a match may run over several lines, and may finish with the end of the last line.
bool matches_at(const Flat& f, std::size_t i, const std::vector<int>& p, bool exact)
{
    if (i + p.size() > f.toks.size())
        return false;
    for (std::size_t k = 0; k < p.size(); ++k)
        if (!same(f.toks[i + k], p[k], exact))
            return false;
    return true;
}

// Lines count from 0. The walk stops at the ring's header line, so the header itself, or a line of
// another buffer, gives -1.
int line_of(LINE* lp)
{
    int n = 0;
    for (LINE* p = lforw(curbp->b_linep); p != curbp->b_linep; p = lforw(p), ++n)
        if (p == lp)
            return n;
    return -1;
}

TEST_F(SearchUtf8Test, MatchesWholeCharactersOfEitherCase)
{
    // The fixed seed makes a failing round repeatable. Adding, removing or reordering a draw
    // changes all the rounds after it.
    std::mt19937 rng(17);
    for (int round = 0; round < 400; ++round) {
        // One to three lines of 0 to 7 characters: empty lines occur, but there is at least one
        // line end, so the modulo that picks the start never divides by zero.
        std::vector<std::vector<int>> lines(1 + rng() % 3);
        std::vector<std::string> text;
        for (auto& line : lines) {
            std::string bytes;
            for (int n = static_cast<int>(rng() % 8); n > 0; --n) {
                line.push_back(static_cast<int>(rng() % token_count));
                bytes += tokens[line.back()].text;
            }
            text.push_back(bytes);
        }
        Flat f = flatten(lines);
        std::vector<int> p;
        std::string pattern;
        for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
            int t = rng() % 6 == 0 ? line_end : static_cast<int>(rng() % token_count);
            p.push_back(t);
            // In the search string a carriage return stands for the line end.
            pattern += t == line_end ? "\r" : tokens[t].text;
        }
        if (pattern.find_first_of("\x80\xA9\xC3\xE6") == std::string::npos)
            continue;  // ASCII patterns keep the byte scanner
        bool exact = rng() % 2 == 0;
        int dir = rng() % 2 == 0 ? FORWARD : REVERSE;
        // The start may fall on a line end, which puts dot after the last character of that line.
        std::size_t start = rng() % f.toks.size();
        // The reference: the first match from the start going forward, or the last one ending
        // at or before it going backward.
        long found = -1;
        if (dir == FORWARD) {
            for (std::size_t i = start; i < f.toks.size() && found < 0; ++i)
                if (matches_at(f, i, p, exact))
                    found = static_cast<long>(i);
        } else {
            // Signed arithmetic lets a start nearer the top than the pattern's length go negative
            // and skip the loop. With start 5 and two characters the first try is 3, covering 3
            // and 4, so the match ends exactly at dot.
            for (long i = static_cast<long>(start) - static_cast<long>(p.size());
                 i >= 0 && found < 0; --i)
                if (matches_at(f, static_cast<std::size_t>(i), p, exact))
                    found = i;
        }

        set_text(text);
        curbp->b_mode = exact ? MODE_EXACT : 0;
        SETSEARCH(pattern.c_str());
        curwp->w_dotp = nth_line(f.at[start].first);
        curwp->w_doto = f.at[start].second;
        int status = dir == FORWARD ? FORWHUNT(FALSE, 1) : BACKHUNT(FALSE, 1);
        SCOPED_TRACE("round " + std::to_string(round) + " pattern " + pattern + " start " +
                     std::to_string(start) + (dir == FORWARD ? " forward" : " backward"));
        ASSERT_EQ(status == TRUE, found >= 0);
        if (found >= 0) {
            auto [line, off] = f.at[static_cast<std::size_t>(found)];
            EXPECT_EQ(line_of(matchline), line);
            EXPECT_EQ(matchoff, off);
            // The pattern's size serves as the match length because both cases of a letter in the
            // table take the same number of bytes and a line end counts as one.
            EXPECT_EQ(matchlen, static_cast<int>(pattern.size()));
        }
    }
}

TEST(SearchCLocale, UtfPatternsCompareBytes)
{
    std::setlocale(LC_ALL, "C");
    start_editor();
    ASSERT_FALSE(utf8::active);
    set_text({"\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89"});
    curbp->b_mode = 0;
    // Case is ignored here, so T may match t, but byte 89 does not match A9: the letters at
    // offsets 0 and 3 are passed over.
    SETSEARCH("\xC3\x89T");
    ASSERT_EQ(FORWHUNT(FALSE, 1), TRUE);
    EXPECT_EQ(matchoff, 6);  // the byte-exact capital, not the small letter
    SETSEARCH("\xA9");
    // Dot returns to the top so that the result does not depend on where the previous hunt left
    // it; A9 occurs at offsets 1 and 4.
    curwp->w_dotp = nth_line(0);
    curwp->w_doto = 0;
    ASSERT_EQ(FORWHUNT(FALSE, 1), TRUE);
    EXPECT_EQ(matchoff, 1);  // every byte is a character here

    // Classes hold bytes: the two bytes of an encoded letter are two members, ranges run over
    // byte values.
    struct ClassCase
    {
        const char* pattern;
        int off;
        int len;
    };
    // The text begins C3 A9 t C3 A9. A single class takes just C3, while the closures take two
    // bytes and stop at t. The negated class skips C3 and takes A9 at 1. In the last pattern the
    // escaped bracket is a member, and t with the following C3 matches at 2.
    const ClassCase classes[] = {
        {"[\xC3\xA9]", 0, 1}, {"[\xC3\xA9]+", 0, 2}, {"[\x80-\xFF]+", 0, 2},
        {"[^\xC3]", 1, 1},    {"t[\xC3\\]]", 2, 2},
    };
    curbp->b_mode = MODE_MAGIC;
    for (const ClassCase& c : classes) {
        SCOPED_TRACE(c.pattern);
        SETSEARCH(c.pattern);
        curwp->w_dotp = nth_line(0);
        curwp->w_doto = 0;
        ASSERT_EQ(FORWHUNT(FALSE, 1), TRUE);
        EXPECT_EQ(matchoff, c.off);
        EXPECT_EQ(matchlen, c.len);
    }
}

}  // namespace

namespace {

struct MagicCase
{
    const char* name;
    std::string text;
    std::string pattern;
    int modes;
    int dir;
    // A byte offset to the start of the match, for backward searches too.
    int match_off;  // -1: not found
    int len;
};

// Lengths are in bytes. In "closure gives back whole characters" the closure can run to the end of
// the line, then must give back the last wide character and the y before it, leaving x, three
// bytes and y: 5. Combining marks count with the letter before them, so a dot may take four bytes,
// but after a tab or at the start of a line a mark needs an element of its own.
TEST_F(SearchUtf8Test, MagicElementsReadWholeCharacters)
{
    // clang-format off
    const MagicCase cases[] = {
        {"dot takes a two-byte letter", "x\xC3\xA9y", "x.y", MODE_MAGIC, FORWARD, 0, 4},
        {"dot takes a wide character", "ax\xE6\x97\xA5y", "x.y", MODE_MAGIC, FORWARD, 1, 5},
        {"dot takes a letter with its mark", "xe\xCC\x81y", "x.y", MODE_MAGIC, FORWARD, 0, 5},
        {"dot takes a stray byte alone", "x\xA9y", "x.y", MODE_MAGIC, FORWARD, 0, 3},
        {"one-character class", "a\xC3\xA8\xC3\xA9", "[\xC3\xA9]", MODE_MAGIC, FORWARD, 3, 2},
        {"class folds case", "a\xC3\x89", "[\xC3\xA9]", MODE_MAGIC, FORWARD, 1, 2},
        {"class keeps case in exact mode", "a\xC3\x89", "[\xC3\xA9]", MODE_MAGIC | MODE_EXACT, FORWARD, -1, 0},
        {"range of wide characters", "ab\xE6\x9C\xAC", "[\xE6\x97\xA5-\xE6\x9C\xAC]", MODE_MAGIC, FORWARD, 2, 3},
        {"negated class takes a whole character", "aa\xE6\x97\xA5", "[^a]", MODE_MAGIC, FORWARD, 2, 3},
        {"closure over wide characters", "\xE6\x97\xA5\xE6\x97\xA5x", "\xE6\x97\xA5+", MODE_MAGIC, FORWARD, 0, 6},
        {"closure gives back whole characters", "x\xE6\x97\xA5y\xE6\x97\xA5", "x.*y", MODE_MAGIC, FORWARD, 0, 5},
        {"literal folds case", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", MODE_MAGIC, FORWARD, 0, 5},
        {"backward dot", "x\xC3\xA9y x\xC3\xA8y", "x.y", MODE_MAGIC, REVERSE, 5, 4},
        {"backward closure", "a\xE6\x97\xA5\xE6\x97\xA5", "a\xE6\x97\xA5*", MODE_MAGIC, REVERSE, 0, 7},
        {"dot takes a two-byte letter with its mark", "x\xC3\xA9\xCC\x81y", "x.y", MODE_MAGIC, FORWARD, 0, 6},
        {"backward dot takes a two-byte letter with its mark", "x\xC3\xA9\xCC\x81y", "x.y", MODE_MAGIC, REVERSE, 0, 6},
        {"a literal takes the marks after it", "a\xC3\xA9\xCC\x81\xCC\x81y", "\xC3\xA9+y", MODE_MAGIC, FORWARD, 1, 7},
        {"backward literal takes the marks after it", "a\xC3\xA9\xCC\x81y", "^a\xC3\xA9y", MODE_MAGIC, REVERSE, 0, 6},
        {"a mark after a tab is a character of its own", "x\t\xCC\x81y", "x..y", MODE_MAGIC, FORWARD, 0, 5},
        {"a mark at the start of a line is a character", "\xCC\x81y\xCC\x81", "^.y", MODE_MAGIC, REVERSE, 0, 5},
    };
    // clang-format on
    for (const MagicCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_text({c.text});
        curbp->b_mode = c.modes;
        SETSEARCH(c.pattern.c_str());
        if (c.dir == FORWARD) {
            curwp->w_dotp = nth_line(0);
            curwp->w_doto = 0;
        } else {
            // The header line stands after the last line of text, so a backward search from it has
            // the whole text before it.
            curwp->w_dotp = curbp->b_linep;
            curwp->w_doto = 0;
        }
        int status = c.dir == FORWARD ? FORWHUNT(FALSE, 1) : BACKHUNT(FALSE, 1);
        ASSERT_EQ(status == TRUE, c.match_off >= 0);
        if (c.match_off >= 0) {
            EXPECT_EQ(matchoff, c.match_off);
            // Comparing the matched text checks its bytes as well as its length. The enclosing
            // test is needed: -1 turned into an unsigned offset would make substr throw.
            EXPECT_EQ(std::string(patmatch), c.text.substr(static_cast<std::size_t>(c.match_off),
                                                           static_cast<std::size_t>(c.len)));
        }
    }
}

}  // namespace
