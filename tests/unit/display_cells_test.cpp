// Screen rows in a UTF-8 locale: a character takes the cells it is wide (two for a wide one, none
// for a combining mark), the caret stands in the cell the dot's column names, and horizontal
// scrolling, tabs, the highlight and the edges' "$" count cells. In the C locale a byte keeps its
// cell.
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "cells.hpp"
#include "char.hpp"
#include "display.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "grid.hpp"
#include "random.hpp"
#include "term.hpp"
#include "utf8.hpp"
#include "window.hpp"

namespace {

std::string shown(int row)
{
    std::string text = row_text(first_screen->s_physical[row], first_screen->s_ncol);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Shows lines with the dot at byte offset dot of line dot_line; returns the caret's column.
int show(const std::vector<std::string>& lines, int dot_line, int dot)
{
    set_text(lines);
    curwp->w_dotp = nth_line(dot_line);
    curwp->w_doto = dot;
    UPDATE(TRUE);
    GridCaret caret = grid_caret();
    EXPECT_FALSE(caret.message_line);
    EXPECT_EQ(caret.row, dot_line);
    return caret.col;
}

const std::string wide10 = "日本語日本語日本語日";  // 20 cells

class CellsUtf8 : public Utf8EditorTest
{
   protected:
    CellsUtf8() : Utf8EditorTest(8, 20) {}
    void SetUp() override
    {
        Utf8EditorTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(first_screen->s_physical[0]->v_cells, nullptr);
    }
};

TEST_F(CellsUtf8, ACharacterTakesItsWidthAndTheCaretFollowsTheColumn)
{
    struct Case
    {
        const char* what;
        std::string line;
        int dot;
        std::string row;
        int caret;
    };
    const Case cases[] = {
        {"wide and accented", "日本語é!", 11, "日本語é!", 7},
        {"after the wide ones", "日本語é!", 9, "日本語é!", 6},
        {"combining mark", "e\xCC\x81x", 3, "e\xCC\x81x", 1},
        {"emoji", "\xF0\x9F\x98\x80z", 4, "\xF0\x9F\x98\x80z", 2},
        {"tab after a wide one", "日\tx", 4, "日      x", 8},
        {"stray byte",
         "a\xA9"
         "b",
         2,
         "a\xA9"
         "b",
         2},
        {"cut: blank up to the $", "abcdefghijklmnopqr日本", 0, "abcdefghijklmnopqr $", 0},
        {"cut in the last cell", "abcdefghijklmnopqrs日", 0, "abcdefghijklmnopqrs$", 0},
        {"filling the row exactly", "abcdefghijklmnopqr日", 0, "abcdefghijklmnopqr日", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int caret = show({c.line, "next"}, 0, c.dot);
        EXPECT_EQ(shown(0), c.row);
        EXPECT_EQ(caret, c.caret);
        EXPECT_EQ(GETCCOL(FALSE), c.caret) << "$curcol and the caret agree";
        EXPECT_EQ(shown(1), "next");
    }
}

TEST_F(CellsUtf8, ScrollingThePaneCountsCells)
{
    hscroll = TRUE;
    hjump = 1;
    // The dot at the end, 22 cells in: the pane scrolls until it shows in column 18.
    int caret = show({"ab" + wide10, "xy" + wide10}, 0, 2 + 30);
    EXPECT_EQ(caret, GETCCOL(FALSE) - curwp->w_fcol);
    EXPECT_EQ(curwp->w_fcol, 4);
    EXPECT_EQ(caret, 18);
    EXPECT_EQ(shown(0), "本語日本語日本語日");
    EXPECT_EQ(shown(1), "本語日本語日本語日");

    // A wide character the left edge cuts shows as a blank.
    curwp->w_fcol = 3;
    curwp->w_doto = 2 + 3 * 8;  // before the ninth wide character, in column 18
    curwp->w_flag |= WIN_HARD;
    UPDATE(TRUE);
    EXPECT_EQ(curwp->w_fcol, 3);
    EXPECT_EQ(shown(0), " 本語日本語日本語日");
    EXPECT_EQ(grid_caret().col, 15);
}

TEST_F(CellsUtf8, ScrollingTheDotLineCountsCells)
{
    hscroll = FALSE;
    int caret = show({"ab" + wide10 + wide10, "xy" + wide10}, 0, 2 + 60);
    std::string row = shown(0);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row[0], '$');
    // The caret is right after the last character shown.
    std::size_t blanks = row.find_first_not_of(' ', 1) - 1;  // half a wide character
    std::string rest = row.substr(1 + blanks);
    int cells = 1 + static_cast<int>(blanks) + static_cast<int>(rest.size() / 3) * 2;
    EXPECT_EQ(rest.size() % 3, 0u) << row;
    EXPECT_EQ(caret, cells);
    EXPECT_EQ(rest.substr(rest.size() - 3), "日");
    EXPECT_EQ(shown(1), "xy日本語日本語日本 $") << "the other line is cut, not scrolled";
}

TEST_F(CellsUtf8, TheHighlightSpansCells)
{
    hilite = 0;
    set_text({"日本語é!", ""});
    LINE* lp = nth_line(0);
    curwp->w_markp[0] = lp;
    curwp->w_marko[0] = 3;  // before 本
    curwp->w_markp[1] = lp;
    curwp->w_marko[1] = 11;  // after é
    UPDATE(TRUE);
    EXPECT_EQ(first_screen->s_physical[0]->v_left, 2);
    EXPECT_EQ(first_screen->s_physical[0]->v_right, 7);
}

TEST_F(CellsUtf8, AWriteOverHalfAWideCharacterBlanksTheOtherHalf)
{
    VIDEO* vp = first_screen->s_virtual[0];
    blank_cells(vp, 20, 0, 20);
    set_cell(vp, 20, 4, "日", 2);
    EXPECT_EQ(row_text(vp, 8), "    日  ");
    set_cell(vp, 20, 5, '$');
    EXPECT_EQ(row_text(vp, 8), "     $  ");
    set_cell(vp, 20, 4, "日", 2);
    set_cell(vp, 20, 4, 'x');
    EXPECT_EQ(row_text(vp, 8), "    x   ");
}

// A run of ASCII put in at once leaves the row as putting its bytes one at a time does, over
// rows of wide characters, marked letters and blanks, at every place.
TEST_F(CellsUtf8, AnAsciiRunIsPutAsItsCharactersWouldBe)
{
    VIDEO* at_once = first_screen->s_virtual[0];
    VIDEO* one_by_one = first_screen->s_virtual[1];
    constexpr int ncol = 20;
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        blank_cells(at_once, ncol, 0, ncol);
        for (int n = 0; n < 12; ++n) {
            const int col = static_cast<int>(random() % ncol);
            switch (random() % 3) {
                case 0:
                    set_cell(at_once, ncol, col, "\xE6\x97\xA5", 2);
                    break;
                case 1:
                    set_cell(at_once, ncol, col, "e\xCC\x81");
                    break;
                default:
                    set_cell(at_once, ncol, col, 'q');
            }
        }
        const std::string before = save_cells(at_once, ncol);
        restore_cells(one_by_one, ncol, before);
        const int col = static_cast<int>(random() % ncol);
        const int n = 1 + static_cast<int>(random() % static_cast<unsigned>(ncol - col));
        std::string run;
        for (int i = 0; i < n; ++i) run += static_cast<char>('a' + i);
        set_ascii_cells(at_once, ncol, col, run.data(), n);
        for (int i = 0; i < n; ++i)
            set_cell(one_by_one, ncol, col + i, run[static_cast<std::size_t>(i)]);
        ASSERT_EQ(save_cells(at_once, ncol), save_cells(one_by_one, ncol))
            << "run of " << n << " at " << col << " over \"" << row_text(one_by_one, ncol) << "\"";
    }
}

TEST(CellsC, ABytekeepsItsCell)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    start_editor(8, 20);
    ASSERT_FALSE(utf8::active);
    EXPECT_EQ(first_screen->s_physical[0]->v_cells, nullptr);
    int caret = show({"日本é!", ""}, 0, 8);
    EXPECT_EQ(caret, 8);
    EXPECT_EQ(shown(0), "日本é!");
    EXPECT_EQ(std::string(first_screen->s_physical[0]->v_text, 9), "日本é!");
}

TEST(CellsC, RowsFollowALocaleChangeAtTheNextUpdate)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    start_editor(8, 20);
    EXPECT_EQ(show({"日本é!", ""}, 0, 8), 8);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    INITCHARS();
    UPDATE(TRUE);
    EXPECT_NE(first_screen->s_physical[0]->v_cells, nullptr);
    EXPECT_EQ(shown(0), "日本é!");
    EXPECT_EQ(grid_caret().col, 5);
    std::setlocale(LC_ALL, "C");
    INITCHARS();
    UPDATE(TRUE);
    EXPECT_EQ(first_screen->s_physical[0]->v_cells, nullptr);
    EXPECT_EQ(grid_caret().col, 8);
}

// The rows a screen gets when it is made larger hold the new size, in either locale's layout:
// the first and the last text row show a long line out to the new edge.
TEST(CellsResize, AGrownScreenShowsItsWholeWidthAndHeight)
{
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        start_editor(8, 20);
        const bool cells = utf8::active;
        const std::string first = cells ? "\xC3\xA9" : "e";  // one cell either way
        set_text(std::vector<std::string>(60, first + std::string(1200, 'x')));
        UPDATE(TRUE);
        const struct
        {
            int rows;
            int cols;
        } sizes[] = {{30, 200}, {term.t_mrow, term.t_mcol}, {5, 12}, {40, 90}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.cols));
            ASSERT_EQ(NEWSIZE(TRUE, size.rows), TRUE);
            ASSERT_EQ(NEWWIDTH(TRUE, size.cols), TRUE);
            UPDATE(TRUE);
            ASSERT_EQ(first_screen->s_ncol, size.cols);
            ASSERT_EQ(first_screen->s_physical[0]->v_cells != nullptr, cells);
            const std::string row = first + std::string(size.cols - 2, 'x') + "$";
            EXPECT_EQ(shown(0), row);
            EXPECT_EQ(shown(size.rows - 2), row);  // the last text row, above the mode line
        }
    }
    std::setlocale(LC_ALL, "C");
}

}  // namespace
