// The cell-grid driver as a front end sees it: which rows it is told changed (per screen, only
// those, once), the message line's notice at each flush, where the caret is, and the waits that
// go through the surface's dispatch.
#include "grid.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "display.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "line.hpp"
#include "msgline.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace {

// A surface that records its notices and plays input from a list.
struct Recorder
{
    std::vector<SCREEN*> rows_notices;
    int message_notices = 0;
    int caret_notices = 0;
    std::vector<int> waits;   // the timeouts asked for
    std::deque<int> input;    // units to queue, one per wait
    bool input_ends = false;  // an empty list is the end of input
};
Recorder rec;

const GridSurface surface = {
    .wait_input =
        [](int timeout_ms) {
            rec.waits.push_back(timeout_ms);
            if (timeout_ms != 0 && !rec.input.empty()) {
                in_put(rec.input.front());
                rec.input.pop_front();
                return true;
            }
            return !rec.input_ends;
        },
    .rows_changed = [](SCREEN* sp) { rec.rows_notices.push_back(sp); },
    .message_changed = [] { ++rec.message_notices; },
    .caret_moved = [] { ++rec.caret_notices; },
};

std::vector<int> changed_rows(const SCREEN* sp)
{
    std::vector<int> rows;
    for (int row = 0; row < sp->s_nrow; ++row)
        if (grid_row_changed(sp, row))
            rows.push_back(row);
    return rows;
}

class Grid : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor(10, 40);
        rec = Recorder{};
        grid_install(&surface, {.sres = "TEST", .max_rows = 50, .rows = 9, .cols = 40});
        set_text({"one", "two", "three"});
        UPDATE(TRUE);
        grid_message_loop(0);
        grid_rows_painted(first_screen);
        rec = Recorder{};
    }
};

TEST_F(Grid, OnlyTheRowsThatChangedAreReportedOnceForTheirScreen)
{
    LINE* two = lforw(lforw(curbp->b_linep));
    two->l_text[2] = 'X';
    curwp->w_flag |= WIN_HARD;
    UPDATE(TRUE);
    EXPECT_TRUE(rec.rows_notices.empty()) << "rows are reported at the next wait, not while drawn";
    grid_message_loop(0);
    ASSERT_EQ(rec.rows_notices, std::vector<SCREEN*>{first_screen});
    EXPECT_EQ(changed_rows(first_screen), std::vector<int>{1});
    EXPECT_EQ(std::string(first_screen->s_physical[1]->v_text, 3), "twX");

    grid_rows_painted(first_screen);
    EXPECT_TRUE(changed_rows(first_screen).empty());
    grid_message_loop(0);
    EXPECT_EQ(rec.rows_notices.size(), 1u) << "nothing new: no second notice";
}

TEST_F(Grid, TheMessageLineIsReportedAtEachFlushWithTheCaretOnIt)
{
    mlwrite("hello");
    EXPECT_EQ(rec.message_notices, 1);
    EXPECT_EQ(ml_text(), "hello");
    GridCaret caret = grid_caret();
    EXPECT_TRUE(caret.message_line);
    EXPECT_EQ(caret.col, 5);
    EXPECT_EQ(ml_col, 5);
    EXPECT_TRUE(changed_rows(first_screen).empty()) << "a message touches no screen row";
}

TEST_F(Grid, TheCaretFollowsTheDot)
{
    curwp->w_dotp = lforw(lforw(lforw(curbp->b_linep)));
    curwp->w_doto = 4;
    UPDATE(TRUE);
    grid_message_loop(0);
    EXPECT_GE(rec.caret_notices, 1);
    GridCaret caret = grid_caret();
    EXPECT_FALSE(caret.message_line);
    EXPECT_EQ(caret.screen, first_screen);
    EXPECT_EQ(caret.row, 2);
    EXPECT_EQ(caret.col, 4);
}

TEST_F(Grid, WaitingForInputGoesThroughTheSurfaceUntilInputEnds)
{
    rec.input = {'a', 'b'};
    rec.input_ends = true;
    EXPECT_EQ(term.t_getchar(), 'a');
    EXPECT_EQ(grid_next_unit(), 'b');
    EXPECT_EQ(grid_next_unit(), -1);
    EXPECT_EQ(rec.waits, (std::vector<int>{-1, -1, -1}));
}

TEST_F(Grid, AQuestionIsAnsweredFromTheSurfaceAndLeavesTheMessageLine)
{
    struct Case
    {
        std::deque<int> input;
        int answer;
    } cases[] = {
        {{'y'}, TRUE},
        {{'Y'}, TRUE},
        {{'n'}, FALSE},
        {{0, 0x10, 3, 4, 'a', 'y'}, FALSE},  // a mouse event is read whole and is no
        {{}, FALSE},                         // the end of input
    };
    for (Case& c : cases) {
        rec.input = c.input;
        rec.input_ends = true;
        EXPECT_EQ(MLYESNO("Go on"), c.answer);
        EXPECT_EQ(ml_text(), "");
        if (c.input.size() > 1) {
            EXPECT_EQ(rec.input, std::deque<int>{'y'}) << "the key after the event stays";
        }
        in_init();
    }
}

}  // namespace
