// Columns walked a block at a time land where a walk of one character at a time lands: on
// random lines mixing the characters the blocks take with everything they must leave to the
// character steps (other marks and wide characters, tabs, controls, malformed sequences), and
// on lines whose characters straddle the edges of the sixteen-byte blocks.
#include "utf8blocks.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "basic.hpp"
#include "cells.hpp"
#include "display.hpp"
#include "edit_support.hpp"
#include "editor_fixture.hpp"
#include "grid.hpp"
#include "random.hpp"
#include "utf8.hpp"

namespace {

// Where each character of lp starts and the column it starts at, by the character steps; the
// last entry is the line's end and its column.
struct Start
{
    int off;
    int col;
};

std::vector<Start> character_walk(const LINE* lp)
{
    std::vector<Start> starts;
    int col = 0;
    for (int off = 0; off < llength(lp);) {
        starts.push_back({off, col});
        col = column_step(lp, off, col, &off);
    }
    starts.push_back({llength(lp), col});
    return starts;
}

// The offset at which a line move with goal column goal lands, by the character steps.
int goal_by_characters(const std::vector<Start>& starts, int goal)
{
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        if (starts[i + 1].col > goal)
            return starts[i].off;
    return starts.back().off;
}

const char* const common_pieces[] = {
    "a",
    "the ",
    "quick fox ",
    "~",
    " ",
    "\xC3\xA9",      // U+00E9
    "\xC2\x80",      // U+0080, first of the two-byte letters taken
    "\xCB\xBF",      // U+02FF, the last
    "\xCC\x81",      // U+0301, a mark
    "\xCC\x80",      // U+0300
    "\xCC\xBF",      // U+033F, the last mark taken
    "\xE6\x97\xA5",  // U+65E5, wide
    "\xE5\x80\x80",  // U+5000, the first wide character taken
    "\xE9\xBF\xBF",  // U+9FFF, the last
    "\xE8\xAA\x9E",  // U+8A9E
};

const char* const other_pieces[] = {
    "\t",
    "\x01",
    "\x7F",
    "\x1F",
    "\xCD\x80",          // U+0340, a mark in a block left out
    "\xCD\xAF",          // U+036F
    "\xCD\xB0",          // U+0370, a letter
    "\xE3\x81\x81",      // U+3041, wide kana
    "\xED\x9E\xA3",      // U+D7A3, wide Hangul
    "\xE4\xB8\x80",      // U+4E00, wide, lead outside the range taken
    "\xE0\xA4\x85",      // U+0905
    "\xE1\xAA\xB0",      // U+1AB0, a mark of another block
    "\xF0\x9F\x98\x80",  // U+1F600
    // Lone later bytes.
    "\x80",
    "\xBF",
    // Truncated sequences, a truncated mark among them.
    "\xC3",
    "\xE6\x97",
    "\xCC",
    // Overlong forms.
    "\xC0\xAF",
    "\xC1\xBF",
    "\xE0\x80\xAF",
    // A surrogate, then bytes that start no sequence.
    "\xED\xA0\x80",
    "\xF5\x80\x80\x80",
    "\xF8",
    "\xFE",
    "\xFF",
};

// A line of mostly common characters (so that whole blocks of them occur) with now and then
// one of the others.
std::string random_line(std::mt19937& random)
{
    std::string text;
    const int pieces = static_cast<int>(random() % 40);
    const unsigned others_one_in = 2 + random() % 30;
    for (int i = 0; i < pieces; ++i) {
        if (random() % others_one_in == 0)
            text += other_pieces[random() % std::size(other_pieces)];
        else
            text += common_pieces[random() % std::size(common_pieces)];
    }
    return text;
}

TEST(ColumnBlocks, RandomLinesLandWhereCharacterStepsLand)
{
    for (const char* locale : {"C.UTF-8", "C"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        start_editor(24, 80);
        tabsize = 8;
        std::mt19937 random(1717);
        for (int round = 0; round < 1500; ++round) {
            const std::string text = random_line(random);
            edit::fresh({text});
            LINE* lp = lforw(curbp->b_linep);
            const std::vector<Start> starts = character_walk(lp);
            const int last_col = starts.back().col;
            SCOPED_TRACE(testing::Message() << locale << " line \"" << text << "\"");
            for (int goal = 0; goal <= last_col + 2; ++goal) {
                curgoal = goal;
                ASSERT_EQ(GETGOAL(lp), goal_by_characters(starts, goal)) << "goal " << goal;
            }
            // The column of every offset: characters that start before it count whole.
            std::size_t next = 0;
            for (int pos = 0; pos <= llength(lp); ++pos) {
                while (next < starts.size() && starts[next].off < pos) ++next;
                const int expected = next < starts.size() ? starts[next].col : last_col;
                ASSERT_EQ(column_before(lp, pos), expected) << "offset " << pos;
                ASSERT_EQ(FINDCOL(lp, pos), expected) << "offset " << pos;
                curwp->w_dotp = lp;
                curwp->w_doto = pos;
                ASSERT_EQ(GETCCOL(FALSE), expected) << "offset " << pos;
            }
        }
    }
    std::setlocale(LC_ALL, "C");
}

using Utf8ColumnBlocks = Utf8EditorTest;

// A pane narrow enough that most rows are scrolled sideways.
class Utf8ColumnBlocksSmall : public Utf8EditorTest
{
   protected:
    Utf8ColumnBlocksSmall() : Utf8EditorTest(8, 20) {}
};

// The walk itself, from every character start and for several limits: it stops at a character
// start and its column, and one it says the limit falls in is the first to pass the limit.
TEST_F(Utf8ColumnBlocks, AWalkStopsAtACharacterStartWithItsColumn)
{
    tabsize = 8;
    std::mt19937 random(2024);
    int passed = 0;  // walks that passed at least one block
    for (int round = 0; round < 1500; ++round) {
        const std::string text = random_line(random);
        edit::fresh({text});
        LINE* lp = lforw(curbp->b_linep);
        const std::vector<Start> starts = character_walk(lp);
        SCOPED_TRACE(testing::Message() << "line \"" << text << "\"");
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            for (long most :
                 {-1010L, -5L, 0L, 7L, 15L, 31L, static_cast<long>(random() % 90), 1L << 40}) {
                const Start from = starts[i];
                // End the walk early now and then: it must not look past its end (the copy
                // holds the bytes up to it only).
                const int end =
                    random() % 4 == 0 ? from.off + static_cast<int>(random() % 40) : llength(lp);
                if (end > llength(lp))
                    continue;
                const std::vector<char> bytes(lp->l_text, lp->l_text + end);
                const utf8::BlockWalk walk =
                    utf8::pass_blocks(bytes.data(), end, from.off, from.col, most);
                SCOPED_TRACE(testing::Message()
                             << "from " << from.off << " to " << end << " most " << most);
                // The character from which on the columns pass most (the line's end if none).
                std::size_t passing = i;
                while (passing + 1 < starts.size() && starts[passing + 1].col <= most) ++passing;
                std::size_t at = i;
                while (at < starts.size() && starts[at].off < walk.off) ++at;
                ASSERT_LT(at, starts.size());
                ASSERT_EQ(walk.off, starts[at].off) << "not a character start";
                ASSERT_EQ(walk.col, starts[at].col);
                ASSERT_TRUE(walk.retry > from.off || walk.retry >= end) << walk.retry;
                if (walk.reached) {
                    EXPECT_EQ(at, passing) << "not the character that passes most";
                    EXPECT_LT(passing + 1, starts.size());
                    EXPECT_LT(walk.off, end);
                } else {
                    EXPECT_LE(at, passing) << "passed the character that passes most";
                    EXPECT_TRUE(walk.off == from.off || walk.off < end);
                    passed += walk.off != from.off;
                }
            }
        }
    }
#ifdef __SSE2__
    EXPECT_GT(passed, 1000) << "blocks are hardly ever passed";
#endif
}

// Characters on the edges of the blocks: a sequence or a mark that a block's end cuts, a wide
// lead whose later bytes lie in the next block or are missing, a line that ends inside a
// sequence, a block of marks only, a mark with no base.
TEST_F(Utf8ColumnBlocks, CharactersAcrossBlockEdges)
{
    tabsize = 8;
    const std::string a15(15, 'a');
    const std::string b16(16, 'b');
    std::string marks8;  // sixteen bytes: eight marks
    for (int i = 0; i < 8; ++i) marks8 += "\xCC\x80";
    struct Case
    {
        const char* what;
        std::string text;
        int goal;
        int off;  // where a line move with that goal column lands
        int col;  // the column at that offset
    };
    const Case cases[] = {
        {"a letter cut by the block end", a15 + "\xC3\xA9" + b16, 15, 15, 15},
        {"the letter after it", a15 + "\xC3\xA9" + b16, 16, 17, 16},
        {"a wide character cut after its lead", a15 + "\xE6\x97\xA5" + b16, 15, 15, 15},
        {"its second cell", a15 + "\xE6\x97\xA5" + b16, 16, 15, 15},
        {"the letter after it", a15 + "\xE6\x97\xA5" + b16, 17, 18, 17},
        {"a wide character cut after two bytes", std::string(14, 'a') + "\xE9\xBF\xBF" + b16, 15,
         14, 14},
        {"and the letter after it", std::string(14, 'a') + "\xE9\xBF\xBF" + b16, 16, 17, 16},
        {"a wide lead with one later byte, then a letter", a15 + "\xE5\x80" + b16, 16, 16, 16},
        {"and the letter", a15 + "\xE5\x80" + b16, 17, 17, 17},
        {"a wide lead cut short before a block of ASCII", a15 + "\xE6" + b16 + "c", 32, 32, 32},
        {"a line that ends inside a wide character", std::string(14, 'a') + "\xE6\x97", 15, 15, 15},
        {"its end", std::string(14, 'a') + "\xE6\x97", 16, 16, 16},
        {"a line that ends after a two-byte lead", std::string(31, 'a') + "\xC3", 31, 31, 31},
        {"a mark in the next block", a15 + "e\xCC\x81" + b16, 15, 15, 15},
        {"the letter after the marked one", a15 + "e\xCC\x81" + b16, 16, 18, 16},
        {"a block of marks only", "a" + marks8 + b16, 0, 0, 0},
        {"the letter after it", "a" + marks8 + b16, 1, 17, 1},
        {"a mark with no base is a character", "\xCC\x81" + b16, 1, 2, 1},
        {"a tab that starts a block", std::string(16, 'a') + "\t" + b16, 23, 16, 16},
        {"the letter after the tab", std::string(16, 'a') + "\t" + b16, 24, 17, 24},
        {"a lone later byte that starts a block", std::string(16, 'a') + "\x80" + b16, 17, 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit::fresh({c.text});
        LINE* lp = lforw(curbp->b_linep);
        curgoal = c.goal;
        EXPECT_EQ(GETGOAL(lp), c.off);
        EXPECT_EQ(FINDCOL(lp, c.off), c.col);
    }
}

// What a pane shows of a line scrolled left by fcol columns (the dot on it, or on the line
// after it), drawn with or without the blocks.
struct Drawn
{
    std::vector<std::string> rows;
    int caret_row;
    int caret_col;
    int fcol;
    bool operator==(const Drawn&) const = default;
};

Drawn draw(const std::string& text, int fcol, bool dot_on_text, bool blocks)
{
    // Cells a draw leaves alone keep what was there before: never the other draw's.
    set_text({std::string(60, '#'), std::string(60, '#')});
    UPDATE(TRUE);
    utf8::blocks_on = blocks;
    set_text({text, "x" + text});
    LINE* lp = nth_line(dot_on_text ? 0 : 1);
    utf8::blocks_on = false;
    curwp->w_dotp = lp;
    curwp->w_doto = offset_at_column(lp, fcol + 5);  // a character the pane can show
    utf8::blocks_on = blocks;
    curwp->w_fcol = fcol;
    curwp->w_flag |= WIN_HARD;
    UPDATE(TRUE);
    Drawn drawn{{}, 0, 0, curwp->w_fcol};
    for (int row = 0; row < 3; ++row)
        drawn.rows.push_back(row_text(first_screen->s_physical[row], first_screen->s_ncol));
    const GridCaret caret = grid_caret();
    drawn.caret_row = caret.row;
    drawn.caret_col = caret.col;
    utf8::blocks_on = true;
    return drawn;
}

// Rows scrolled sideways skip the characters left of the edge a block at a time: the rows, the
// caret and the pane's scroll are those the character steps give, with the pane scrolled and
// with only the dot's line shifted.
TEST_F(Utf8ColumnBlocksSmall, ScrolledRowsShowWhatCharacterStepsShow)
{
    tabsize = 8;
    std::mt19937 random(31);
    for (int round = 0; round < 300; ++round) {
        const std::string text = random_line(random) + random_line(random);
        for (bool scroll_pane : {true, false}) {
            hscroll = scroll_pane ? TRUE : FALSE;
            hjump = 1;
            for (int fcol : {0, 1, 7, 15, 16, 17, 33, 50}) {
                for (bool dot_on_text : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "line \"" << text << "\" scrolled " << fcol
                                                    << (scroll_pane ? " (pane)" : " (dot line)")
                                                    << (dot_on_text ? " dot on it" : " dot below"));
                    const Drawn by_steps = draw(text, fcol, dot_on_text, false);
                    const Drawn by_blocks = draw(text, fcol, dot_on_text, true);
                    ASSERT_EQ(by_blocks.rows, by_steps.rows);
                    ASSERT_EQ(by_blocks.caret_row, by_steps.caret_row);
                    ASSERT_EQ(by_blocks.caret_col, by_steps.caret_col);
                    ASSERT_EQ(by_blocks.fcol, by_steps.fcol);
                }
            }
        }
    }
}

}  // namespace
