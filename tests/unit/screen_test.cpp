// Screens: creating, selecting, cycling, deleting and renaming them, each with its own rows, and
// the screen list column for column.
#include "screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "display.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "term.hpp"
#include "window.hpp"

namespace {

// Walks the list from its head, where the current screen sits. Selecting a screen moves it to the
// front, so the result shows both which screens exist and how recently each was selected.
std::vector<std::string> screen_names()
{
    std::vector<std::string> names;
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        names.emplace_back(sp->s_screen_name);
    return names;
}

// Runs a command that reads one reply from the keyboard.
int with_reply(int (*command)(int, int), const std::string& reply)
{
    // The reply is queued before the command runs, since the command reads it while running; the
    // carriage return ends it.
    batch_set_input(reply + "\r");
    return command(FALSE, 1);
}

std::vector<std::string> messages()
{
    return take_messages();
}

// Shows buffer bp in pane wp, as switching buffers does.
void show_in(WINDOW* wp, BUFFER* bp)
{
    // Must come first, while the pane still points at the buffer it is leaving.
    leave_buffer(wp);
    wp->w_bufp = bp;
    // b_nwnd counts the panes showing a buffer, over all screens, so a pane pointed at bp by hand
    // has to be counted by hand.
    ++bp->b_nwnd;
    // The top line, the dot and the marks all pointed into the old buffer's lines, so none may be
    // carried over. The line after the header b_linep is the buffer's first.
    wp->w_linep = wp->w_dotp = lforw(bp->b_linep);
    wp->w_doto = 0;
    for (int i = 0; i < NMARKS; ++i) wp->w_markp[i] = nullptr;
}

class Screens : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor(24, 80);
        set_text({"first", "second", "third"});
        UPDATE(TRUE);
        // Discards what starting up reported, so that a test such as CyclingOneScreenIsSilent sees
        // only its own messages.
        take_messages();
    }
    void TearDown() override { check_positions(); }
};

TEST_F(Screens, FindingTheCurrentScreenChangesNothing)
{
    SCREEN* before = first_screen;
    EXPECT_EQ(with_reply(FIND_SCREEN, "MAIN"), TRUE);
    EXPECT_EQ(first_screen, before);
    EXPECT_EQ(screen_names(), std::vector<std::string>{"MAIN"});
    // Other messages are tolerated; only a report of a switch would be wrong.
    for (const std::string& m : messages()) EXPECT_EQ(m.find("Switched"), std::string::npos) << m;
}

TEST_F(Screens, FindingANewScreenCreatesAndSelectsIt)
{
    // A dot away from the buffer's start shows that the new screen's pane takes over the position
    // rather than starting at the top.
    curwp->w_dotp = nth_line(2);
    curwp->w_doto = 3;
    EXPECT_EQ(with_reply(FIND_SCREEN, "NOTES"), TRUE);
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"NOTES", "MAIN"}));
    EXPECT_EQ(messages().back(), "[Switched to screen NOTES]");
    EXPECT_EQ(curwp, first_screen->s_first_window);
    EXPECT_EQ(wheadp, curwp);
    EXPECT_EQ(curwp->w_dotp, nth_line(2));
    EXPECT_EQ(curwp->w_doto, 3);
    // MAIN's pane still shows the buffer while it is off screen, so both panes count.
    EXPECT_EQ(curbp->b_nwnd, 2);
    EXPECT_EQ(curwp->w_ntrows, 22);
    // Each screen draws into its own rows.
    SPLITWIND(FALSE, 1);
    UPDATE(TRUE);
    std::string notes = batch_screen_text();
    EXPECT_EQ(with_reply(FIND_SCREEN, "MAIN"), TRUE);
    UPDATE(TRUE);
    std::string main_text = batch_screen_text();
    // Only NOTES was split, so the two pictures must differ.
    EXPECT_NE(notes, main_text);
    EXPECT_EQ(GETTWNUM(), 1);
}

// add_screen appends without selecting, and cycling brings the last screen to the front: MAIN B C
// becomes C MAIN B, then B C MAIN.
TEST_F(Screens, CyclingVisitsTheLeastRecentlySelected)
{
    add_screen("B", curbp);
    add_screen("C", curbp);
    ASSERT_EQ(screen_names(), (std::vector<std::string>{"MAIN", "B", "C"}));
    EXPECT_EQ(CYCLE_SCREENS(FALSE, 1), TRUE);
    EXPECT_EQ(std::string(first_screen->s_screen_name), "C");
    EXPECT_EQ(messages().back(), "[Switched to screen C]");
    EXPECT_EQ(CYCLE_SCREENS(FALSE, 1), TRUE);
    EXPECT_EQ(std::string(first_screen->s_screen_name), "B");
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"B", "C", "MAIN"}));
}

TEST_F(Screens, CyclingOneScreenIsSilent)
{
    EXPECT_EQ(CYCLE_SCREENS(FALSE, 1), TRUE);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Screens, DeletingScreens)
{
    add_screen("OTHER", curbp);
    EXPECT_EQ(with_reply(DELETE_SCREEN, "MAIN"), FALSE);
    EXPECT_EQ(messages().back(), "%Can't delete current screen");
    EXPECT_EQ(with_reply(DELETE_SCREEN, "NOPE"), FALSE);
    EXPECT_EQ(messages().back(), "[No such screen]");
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"MAIN", "OTHER"}));
    EXPECT_EQ(with_reply(DELETE_SCREEN, "OTHER"), TRUE);
    EXPECT_EQ(screen_names(), std::vector<std::string>{"MAIN"});
    // OTHER's pane showed this buffer too, so deleting the screen has to give its count back.
    EXPECT_EQ(curbp->b_nwnd, 1);
    UPDATE(TRUE);
}

// SIDE holds the only pane on this buffer, so deleting it drops the count to 0 and the buffer
// itself must remember the positions. Dot (o2, offset 1) and mark 0 (o1, offset 2) differ in line
// and offset, so a mix-up would show.
TEST_F(Screens, DeletingAScreenKeepsTheLastPanePositionsInTheBuffer)
{
    BUFFER* other = BFIND("other", TRUE, 0);
    fill_buffer(other, {"o1", "o2", "o3"});
    SCREEN* sp = add_screen("SIDE", other);
    WINDOW* wp = sp->s_first_window;
    wp->w_dotp = lforw(lforw(other->b_linep));
    wp->w_doto = 1;
    wp->w_markp[0] = lforw(other->b_linep);
    wp->w_marko[0] = 2;
    EXPECT_EQ(with_reply(DELETE_SCREEN, "SIDE"), TRUE);
    EXPECT_EQ(other->b_nwnd, 0);
    EXPECT_EQ(other->b_dotp, lforw(lforw(other->b_linep)));
    EXPECT_EQ(other->b_doto, 1);
    EXPECT_EQ(other->b_markp[0], lforw(other->b_linep));
    EXPECT_EQ(other->b_marko[0], 2);
}

TEST_F(Screens, RenamingTheCurrentScreen)
{
    add_screen("TAKEN", curbp);
    EXPECT_EQ(with_reply(RENAME_SCREEN, "TAKEN"), FALSE);
    EXPECT_EQ(messages().back(), "[Screen name already in use]");
    // The current screen's own name is refused as well.
    EXPECT_EQ(with_reply(RENAME_SCREEN, "MAIN"), FALSE);
    EXPECT_EQ(with_reply(RENAME_SCREEN, "EDIT"), TRUE);
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"EDIT", "TAKEN"}));
    EXPECT_EQ(LOOKUP_SCREEN("EDIT"), first_screen);
    EXPECT_EQ(LOOKUP_SCREEN("edit"), nullptr);  // names match exactly
}

// Names fill a 15-column field: the 17-letter one is cut to 15 and runs straight into its buffer.
// Two 25-letter buffers end at column 15 + 25 + 1 + 25 = 66; a third would reach 92, past the
// limit of 78, so it moves to a continuation line with a blank name field.
TEST_F(Screens, ScreenListColumnForColumn)
{
    const std::string n1(25, 'a');
    const std::string n2(25, 'b');
    const std::string n3(25, 'c');
    const std::string n4(25, 'd');
    SPLITWIND(FALSE, 1);
    SPLITWIND(FALSE, 1);
    SPLITWIND(FALSE, 1);
    std::vector<WINDOW*> list;
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) list.push_back(wp);
    ASSERT_EQ(list.size(), 4u);
    const std::string* names[] = {&n1, &n2, &n3, &n4};
    for (std::size_t i = 0; i < 4; ++i) {
        BUFFER* bp = BFIND(names[i]->c_str(), TRUE, 0);
        ASSERT_NE(bp, nullptr);
        show_in(list[i], bp);
    }
    // show_in changes only the pane, so curbp is brought back in step with the current pane's
    // buffer.
    curbp = curwp->w_bufp;
    add_screen("abcdefghijklmnopq", BFIND("main", FALSE, 0));
    add_screen("S", BFIND("main", FALSE, 0));

    ASSERT_EQ(SCREENLIST(FALSE), TRUE);
    const std::vector<std::string> expected = {
        "Screen         Buffers",
        "------         -------",
        "MAIN           " + n1 + " " + n2,
        "               " + n3 + " " + n4,
        "abcdefghijklmnomain",
        "S              main",
    };
    EXPECT_EQ(buffer_lines(slistp), expected);
    for (const std::string& line : buffer_lines(slistp)) EXPECT_LE(line.size(), 78u);
    EXPECT_FALSE(slistp->b_flag & BUF_CHANGED);

    // Listing again replaces the old list.
    ASSERT_EQ(SCREENLIST(FALSE), TRUE);
    EXPECT_EQ(buffer_lines(slistp), expected);
}

TEST_F(Screens, ListScreensPopsTheListUp)
{
    batch_set_input(" ");
    EXPECT_EQ(LIST_SCREENS(FALSE, 1), TRUE);
    std::string shown = batch_screen_text();
    // Searching backwards from position 0 can match only there, so this tests the beginning and
    // leaves the rest of the display open.
    EXPECT_EQ(
        shown.rfind("Screen         Buffers\n------         -------\nMAIN           main\n", 0), 0u)
        << shown;
}

}  // namespace
