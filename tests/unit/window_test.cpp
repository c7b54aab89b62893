// Pane commands: splitting, deleting, moving between and resizing panes, scrolling a pane's view,
// the pop-up pane, the screen size, and the rule that a buffer keeps the last pane's positions.
#include "window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer.hpp"
#include "display.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "term.hpp"

namespace {

// Line i of the result reads "L" plus i, counting from zero, so a line's text gives its index.
std::vector<std::string> numbered(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("L" + std::to_string(i));
    return lines;
}

// The list follows w_wndp from wheadp, which check_tiling expects to be top to bottom. It is a
// snapshot of raw pointers: once a pane is deleted its entry may only be compared, not followed,
// and a test that needs the new layout calls panes() again.
std::vector<WINDOW*> panes()
{
    std::vector<WINDOW*> list;
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) list.push_back(wp);
    return list;
}

// Panes tile the screen: row 0 to the last mode line, each after the previous one's mode line.
void check_tiling()
{
    int row = 0;
    for (WINDOW* wp : panes()) {
        EXPECT_EQ(wp->w_toprow, row);
        EXPECT_GE(wp->w_ntrows, 1);
        row = wp->w_toprow + wp->w_ntrows + 1;
    }
    // After the loop row is one past the last mode line. In the starting layout that is 22 text
    // rows plus one mode line, 23, which must equal t_nrow.
    EXPECT_EQ(row, term.t_nrow);
    EXPECT_EQ(first_screen->s_first_window, wheadp);
}

// Gives the newest message, or an empty string when there was none. Tests call take_messages()
// before a step so that an older message is not mistaken for that step's.
std::string last_message()
{
    std::vector<std::string> seen = take_messages();
    return seen.empty() ? "" : seen.back();
}

// Each test starts with one pane of 22 rows on a buffer of 100 lines. TearDown checks the tiling
// and the positions again, so a test that edits pane fields by hand must leave them consistent.
class Windows : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor(24, 80);
        set_text(numbered(100));
        UPDATE(TRUE);
        take_messages();
    }
    void TearDown() override
    {
        check_tiling();
        check_positions();
    }
};

TEST_F(Windows, SplitKeepsTheDotInTheUpperPane)
{
    ASSERT_EQ(curwp->w_ntrows, 22);
    curwp->w_dotp = nth_line(10);  // the row that becomes the new mode line
    ASSERT_EQ(SPLITWIND(FALSE, 1), TRUE);
    std::vector<WINDOW*> list = panes();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], curwp);
    EXPECT_EQ(list[0]->w_ntrows, 10);
    EXPECT_EQ(list[1]->w_toprow, 11);
    EXPECT_EQ(list[1]->w_ntrows, 11);
    EXPECT_EQ(curwp->w_linep, nth_line(1));  // moved down by one
    UPDATE(TRUE);
    EXPECT_EQ(currow, 9);
    EXPECT_EQ(curbp->b_nwnd, 2);
}

TEST_F(Windows, SplitArgumentChoosesThePane)
{
    struct Case
    {
        const char* name;
        int f;
        int n;
        int dot_line;
        bool in_upper;
    };
    const Case cases[] = {
        {"low dot, argument 1", TRUE, 1, 15, true},
        {"high dot, argument 2", TRUE, 2, 2, false},
        {"high dot, no argument", FALSE, 1, 2, true},
        {"low dot, no argument", FALSE, 1, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ONLYWIND(FALSE, 1);
        curwp->w_linep = nth_line(0);
        curwp->w_dotp = nth_line(c.dot_line);
        ASSERT_EQ(SPLITWIND(c.f, c.n), TRUE);
        EXPECT_EQ(curwp->w_toprow == 0, c.in_upper);
        UPDATE(TRUE);
        check_tiling();
        EXPECT_EQ(currow >= curwp->w_toprow && currow < curwp->w_toprow + curwp->w_ntrows, true);
    }
}

// The smallest split needs a text row for each half and a mode line between them. The dot is near
// the top, so the upper pane stays current and is halved each time, from 22 rows to 10, 4 and 1.
TEST_F(Windows, SplitNeedsThreeRows)
{
    ASSERT_EQ(SPLITWIND(FALSE, 1), TRUE);  // 10 and 11
    ASSERT_EQ(SPLITWIND(FALSE, 1), TRUE);  // 4, 5 and 11
    ASSERT_EQ(SPLITWIND(FALSE, 1), TRUE);  // 1, 2, 5, 11
    EXPECT_EQ(curwp->w_ntrows, 1);
    take_messages();
    EXPECT_EQ(SPLITWIND(FALSE, 1), FALSE);
    EXPECT_EQ(last_message(), "Cannot split a 1 line window");
    EXPECT_EQ(GETTWNUM(), 4);
}

TEST_F(Windows, NextWindowByNumber)
{
    SPLITWIND(FALSE, 1);
    SPLITWIND(FALSE, 1);
    std::vector<WINDOW*> list = panes();
    ASSERT_EQ(list.size(), 3u);
    struct Case
    {
        const char* name;
        int f;
        int n;
        int status;
        int current;  // index after the call
    };
    // The cases depend on their order: each starts from the pane the one before left current.
    // Negative numbers count from the bottom, and with three panes 0, 4 and -4 are refused without
    // moving.
    const Case cases[] = {
        {"bottom by -1", TRUE, -1, TRUE, 2}, {"first", TRUE, 1, TRUE, 0},
        {"next", FALSE, 1, TRUE, 1},         {"zero", TRUE, 0, FALSE, 1},
        {"too far", TRUE, 4, FALSE, 1},      {"too far back", TRUE, -4, FALSE, 1},
        {"next wraps", FALSE, 1, TRUE, 2},   {"wraps to top", FALSE, 1, TRUE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        take_messages();
        EXPECT_EQ(NEXTWIND(c.f, c.n), c.status);
        EXPECT_EQ(curwp, list[static_cast<std::size_t>(c.current)]);
        EXPECT_EQ(GETCWNUM(), c.current + 1);
        if (c.status == FALSE) {
            EXPECT_EQ(last_message(), "Window number out of range");
        }
    }
    // The top pane is current here, so going back without an argument wraps to the bottom one.
    // With an argument PREVWIND counts from the bottom, which makes 3 the top pane.
    EXPECT_EQ(PREVWIND(FALSE, 1), TRUE);
    EXPECT_EQ(curwp, list[2]);
    EXPECT_EQ(PREVWIND(TRUE, 1), TRUE);  // first from the bottom
    EXPECT_EQ(curwp, list[2]);
    EXPECT_EQ(PREVWIND(TRUE, 3), TRUE);
    EXPECT_EQ(curwp, list[0]);
}

TEST_F(Windows, DeletingTheTopPaneGivesItsRowsBelow)
{
    SPLITWIND(FALSE, 1);
    WINDOW* lower = panes()[1];
    ASSERT_EQ(curwp, wheadp);
    EXPECT_EQ(DELWIND(FALSE, 1), TRUE);
    EXPECT_EQ(curwp, lower);
    EXPECT_EQ(wheadp, lower);
    EXPECT_EQ(lower->w_toprow, 0);
    // The lower pane's 11 rows gain the deleted pane's 10 and its mode line.
    EXPECT_EQ(lower->w_ntrows, 22);
    take_messages();
    EXPECT_EQ(DELWIND(FALSE, 1), FALSE);
    EXPECT_EQ(last_message(), "Can not delete this window");
}

TEST_F(Windows, DeletingALowerPaneGivesItsRowsAbove)
{
    SPLITWIND(FALSE, 1);
    SPLITWIND(FALSE, 1);
    std::vector<WINDOW*> list = panes();
    NEXTWIND(TRUE, 2);
    EXPECT_EQ(DELWIND(FALSE, 1), TRUE);
    EXPECT_EQ(curwp, list[0]);
    EXPECT_EQ(list[0]->w_ntrows, 4 + 5 + 1);
    EXPECT_EQ(GETTWNUM(), 2);
}

// Three rows move from the upper pane (10 to 7) to the lower (11 to 14), whose top row goes from
// 11 to 8. Its top line goes back by three as well, so the text already shown keeps its screen
// rows.
TEST_F(Windows, GrowingTheLastPaneTakesRowsFromAbove)
{
    SPLITWIND(FALSE, 1);
    std::vector<WINDOW*> list = panes();
    list[1]->w_linep = nth_line(30);
    list[1]->w_dotp = nth_line(35);
    LINE* upper_top = list[0]->w_linep;
    NEXTWIND(FALSE, 1);
    ASSERT_EQ(curwp, list[1]);
    EXPECT_EQ(ENLARGEWIND(TRUE, 3), TRUE);
    EXPECT_EQ(list[0]->w_ntrows, 7);
    EXPECT_EQ(list[0]->w_linep, upper_top);
    EXPECT_EQ(list[1]->w_toprow, 8);
    EXPECT_EQ(list[1]->w_ntrows, 14);
    EXPECT_EQ(list[1]->w_linep, nth_line(27));  // earlier lines come into view
    EXPECT_EQ(SHRINKWIND(TRUE, 3), TRUE);
    EXPECT_EQ(list[1]->w_ntrows, 11);
    EXPECT_EQ(list[1]->w_linep, nth_line(30));
    take_messages();
    // Ten more rows would leave the upper pane none, and shrinking by 11 would leave the current
    // one none. Both are refused.
    EXPECT_EQ(ENLARGEWIND(TRUE, 10), FALSE);
    EXPECT_EQ(last_message(), "Impossible change");
    EXPECT_EQ(SHRINKWIND(TRUE, 11), FALSE);
    EXPECT_EQ(last_message(), "Impossible change");
    EXPECT_EQ(RESIZE(TRUE, 5), TRUE);
    EXPECT_EQ(curwp->w_ntrows, 5);
    // Without an argument RESIZE succeeds and leaves the size alone.
    EXPECT_EQ(RESIZE(FALSE, 1), TRUE);
    EXPECT_EQ(curwp->w_ntrows, 5);
}

TEST_F(Windows, GrowingTheTopPaneTakesRowsFromBelow)
{
    SPLITWIND(FALSE, 1);
    std::vector<WINDOW*> list = panes();
    list[1]->w_linep = nth_line(40);
    EXPECT_EQ(ENLARGEWIND(TRUE, 2), TRUE);
    EXPECT_EQ(list[0]->w_ntrows, 12);
    EXPECT_EQ(list[1]->w_toprow, 13);
    EXPECT_EQ(list[1]->w_linep, nth_line(42));  // its text stays on the same rows
    // A negative count shrinks the pane, so this undoes the step above and the lower pane's top
    // line returns to 40.
    EXPECT_EQ(ENLARGEWIND(TRUE, -2), TRUE);
    EXPECT_EQ(list[1]->w_linep, nth_line(40));
}

TEST_F(Windows, OnePaneCannotChangeSize)
{
    EXPECT_EQ(ENLARGEWIND(TRUE, 1), FALSE);
    EXPECT_EQ(last_message(), "Only one window");
    EXPECT_EQ(SHRINKWIND(TRUE, 1), FALSE);
    EXPECT_EQ(last_message(), "Only one window");
}

TEST_F(Windows, MovingTheViewTakesTheDotAlongWhenItLeaves)
{
    curwp->w_linep = nth_line(0);
    curwp->w_dotp = nth_line(3);
    curwp->w_doto = 1;
    EXPECT_EQ(MVDNWIND(TRUE, 2), TRUE);
    EXPECT_EQ(curwp->w_linep, nth_line(2));
    EXPECT_EQ(curwp->w_dotp, nth_line(3));  // still visible
    EXPECT_EQ(curwp->w_doto, 1);
    EXPECT_EQ(MVDNWIND(TRUE, 30), TRUE);
    EXPECT_EQ(curwp->w_linep, nth_line(32));
    EXPECT_EQ(curwp->w_dotp, nth_line(43));  // start of the middle row
    EXPECT_EQ(curwp->w_doto, 0);
    EXPECT_EQ(MVUPWIND(TRUE, 1000), TRUE);
    EXPECT_EQ(curwp->w_linep, nth_line(0));
    EXPECT_EQ(MVDNWIND(TRUE, 1000), TRUE);
    EXPECT_EQ(curwp->w_linep, curbp->b_linep);
}

TEST_F(Windows, OnlyWindowKeepsTheTextInPlace)
{
    curwp->w_linep = nth_line(0);
    curwp->w_dotp = nth_line(20);
    SPLITWIND(FALSE, 1);  // the dot is low: the current pane becomes the lower one
    ASSERT_EQ(curwp->w_toprow, 11);
    LINE* top = curwp->w_linep;
    ASSERT_EQ(top, nth_line(11));
    EXPECT_EQ(ONLYWIND(FALSE, 1), TRUE);
    EXPECT_EQ(GETTWNUM(), 1);
    // The pane grows upward by 11 rows, so its top line goes back from 11 to 0 and each line stays
    // on its screen row.
    EXPECT_EQ(curwp->w_linep, nth_line(0));
    EXPECT_EQ(curwp->w_ntrows, 22);
    EXPECT_EQ(curbp->b_nwnd, 1);
}

TEST_F(Windows, ALeavingPaneLeavesItsPositionsInTheBuffer)
{
    BUFFER* other = BFIND("other", TRUE, 0);
    ASSERT_NE(other, nullptr);
    fill_buffer(other, {"x1", "x2", "x3"});
    SPLITWIND(FALSE, 1);
    WINDOW* lower = panes()[1];
    curbp->b_dotp = nullptr;
    // Show "other" in the lower pane by hand, as switching buffers would.
    leave_buffer(lower);
    lower->w_bufp = other;
    // The pane count is kept by hand here. It must be 1 for the deletion below to make this the
    // last pane leaving "other", which is when the buffer takes over the positions.
    ++other->b_nwnd;
    lower->w_linep = lforw(other->b_linep);
    lower->w_dotp = lforw(lforw(other->b_linep));
    lower->w_doto = 1;
    lower->w_markp[3] = lower->w_dotp;
    lower->w_marko[3] = 2;
    lower->w_fcol = 4;
    NEXTWIND(FALSE, 1);
    ASSERT_EQ(DELWIND(FALSE, 1), TRUE);
    EXPECT_EQ(other->b_nwnd, 0);
    EXPECT_EQ(other->b_dotp, lforw(lforw(other->b_linep)));
    EXPECT_EQ(other->b_doto, 1);
    EXPECT_EQ(other->b_markp[3], other->b_dotp);
    EXPECT_EQ(other->b_marko[3], 2);
    EXPECT_EQ(other->b_fcol, 4);
}

TEST_F(Windows, SavedWindowComesBackUnlessDeleted)
{
    SPLITWIND(FALSE, 1);
    WINDOW* upper = curwp;
    EXPECT_EQ(SAVEWND(FALSE, 1), TRUE);
    NEXTWIND(FALSE, 1);
    EXPECT_EQ(RESTWND(FALSE, 1), TRUE);
    EXPECT_EQ(curwp, upper);
    // The saved pane is the current one, so this deletes it and the second restore has nothing to
    // return to.
    DELWIND(FALSE, 1);
    EXPECT_EQ(RESTWND(FALSE, 1), FALSE);
    EXPECT_EQ(last_message(), "[No such window exists]");
}

TEST_F(Windows, PopUpPaneShowsTheListFromItsStart)
{
    popflag = FALSE;
    BUFFER* list = BFIND("[list]", TRUE, BUF_INVISIBLE);
    fill_buffer(list, {"entry 1", "entry 2"});
    WINDOW* before = curwp;
    EXPECT_EQ(WPOPUP(list), TRUE);
    EXPECT_EQ(curwp, before);
    std::vector<WINDOW*> all = panes();
    ASSERT_EQ(all.size(), 2u);
    // Either half of the split may hold the list; the test only requires that the current pane is
    // not the one used.
    WINDOW* shown = all[0] == curwp ? all[1] : all[0];
    EXPECT_EQ(shown->w_bufp, list);
    EXPECT_EQ(shown->w_dotp, lforw(list->b_linep));
    EXPECT_EQ(shown->w_linep, lforw(list->b_linep));
    EXPECT_TRUE(list->b_mode & MODE_VIEW);
    EXPECT_EQ(list->b_nwnd, 1);
    // Shown already: no second pane.
    EXPECT_EQ(WPOPUP(list), TRUE);
    EXPECT_EQ(GETTWNUM(), 2);
}

TEST_F(Windows, ScreenSizeRemovesPanesThatNoLongerFit)
{
    SPLITWIND(FALSE, 1);  // 0..9, 11..21
    NEXTWIND(FALSE, 1);
    SPLITWIND(FALSE, 1);  // 11..15, 17..21
    NEXTWIND(TRUE, -1);
    ASSERT_EQ(curwp->w_toprow, 17);
    // The pane starting at row 17 lies outside the 14 rows and goes. The one starting at 11 keeps
    // rows 11 and 12, with its mode line on 13.
    EXPECT_EQ(NEWSIZE(TRUE, 14), TRUE);
    EXPECT_EQ(term.t_nrow, 14);
    EXPECT_EQ(first_screen->s_nrow, 14);
    EXPECT_EQ(GETTWNUM(), 2);
    EXPECT_EQ(curwp, wheadp);  // the current pane went: the first one takes over
    EXPECT_EQ(panes()[1]->w_ntrows, 2);
    UPDATE(TRUE);
    EXPECT_EQ(NEWSIZE(TRUE, 23), TRUE);
    // Growing again extends the last pane to rows 11 to 21; the removed pane does not come back.
    EXPECT_EQ(panes()[1]->w_ntrows, 11);
    take_messages();
    EXPECT_EQ(NEWSIZE(TRUE, 1), FALSE);
    EXPECT_EQ(last_message(), "%Screen size out of range");
    EXPECT_EQ(NEWSIZE(TRUE, term.t_mrow + 1), FALSE);
    EXPECT_EQ(NEWSIZE(FALSE, 10), FALSE);
    EXPECT_EQ(term.t_nrow, 23);
}

// A pane whose top row would become the last row keeps no text row: it goes too.
TEST_F(Windows, ScreenSizeLeavesNoPaneWithoutARow)
{
    SPLITWIND(FALSE, 1);  // 0..9, mode line 10, 11..21
    ASSERT_EQ(panes()[1]->w_toprow, 11);
    // Row 11 would be the last row and has to hold a mode line, so the lower pane would have no
    // text. The first pane takes rows 0 to 10 with its mode line on 11.
    EXPECT_EQ(NEWSIZE(TRUE, 12), TRUE);
    EXPECT_EQ(GETTWNUM(), 1);
    EXPECT_EQ(wheadp->w_ntrows, 11);
    EXPECT_EQ(curbp->b_nwnd, 1);
    UPDATE(TRUE);
}

TEST_F(Windows, ScreenWidthSetsTheScrollMargins)
{
    EXPECT_EQ(NEWWIDTH(TRUE, 60), TRUE);
    EXPECT_EQ(term.t_ncol, 60);
    EXPECT_EQ(first_screen->s_ncol, 60);
    // The margin of 6 is a tenth of the width, and 48 is the width less two margins.
    EXPECT_EQ(term.t_margin, 6);
    EXPECT_EQ(term.t_scrsiz, 48);
    take_messages();
    EXPECT_EQ(NEWWIDTH(TRUE, 9), FALSE);
    EXPECT_EQ(last_message(), "%Screen width out of range");
    EXPECT_EQ(term.t_ncol, 60);
    UPDATE(TRUE);
}

TEST_F(Windows, PositionQueries)
{
    curwp->w_linep = nth_line(5);
    curwp->w_dotp = nth_line(9);
    EXPECT_EQ(GETWPOS(), 5);
    curwp->w_dotp = nth_line(5);
    EXPECT_EQ(GETWPOS(), 1);
    SPLITWIND(FALSE, 1);
    SPLITWIND(FALSE, 1);
    EXPECT_EQ(GETTWNUM(), 3);
    EXPECT_EQ(GETCWNUM(), 1);
    NEXTWIND(TRUE, 3);
    EXPECT_EQ(GETCWNUM(), 3);
}

}  // namespace
