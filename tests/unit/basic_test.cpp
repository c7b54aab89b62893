// Cursor motion: character, line, page and paragraph motion at the ends of lines and of the
// buffer, the goal column of vertical runs, goto-line and the sixteen marks. After every case
// the line ring and every position must still be whole.
#include "basic.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>

#include "edit_support.hpp"

namespace {

using namespace edit;

// Tests the cursor motion commands by placing text and dot with fresh, calling a command, mostly
// through run, and comparing the status, the dot and sometimes the messages. A Pos is a line index
// and an offset in that line. The header line that closes the ring counts as the line after the
// last, so {2, 0} is the end of a two-line buffer and {0, 0} is the header of an empty one. The
// larger tests are tables of cases; the others build up state over several commands.
class Basic : public ::testing::Test
{
   protected:
    void SetUp() override { start_editor(24, 80); }
};

// One motion and its expected outcome; f tells whether a numeric argument is given and n is its
// value, 1 in the cases without one.
struct MotionCase
{
    const char* name;
    Lines text;
    Pos start;
    CommandFn fn;
    int f;
    int n;
    int status;
    Pos end;
};

TEST_F(Basic, MotionAtLineAndBufferEnds)
{
    const Lines two = {"abc", "de"};
    const MotionCase cases[] = {
        {"forward over a line end", two, {0, 3}, FORWCHAR, FALSE, 1, TRUE, {1, 0}},
        {"forward from the last line end onto the header",
         two,
         {1, 2},
         FORWCHAR,
         FALSE,
         1,
         TRUE,
         {2, 0}},
        {"forward at the end of the buffer", two, {2, 0}, FORWCHAR, FALSE, 1, FALSE, {2, 0}},
        {"forward 32767 stops at the end", two, {0, 1}, FORWCHAR, TRUE, 32767, FALSE, {2, 0}},
        {"forward 0 moves nothing", two, {0, 1}, FORWCHAR, TRUE, 0, TRUE, {0, 1}},
        {"forward -2 goes back", two, {1, 1}, FORWCHAR, TRUE, -2, TRUE, {0, 3}},
        {"forward across several lines", two, {0, 0}, FORWCHAR, TRUE, 5, TRUE, {1, 1}},
        {"forward in an empty buffer", {}, {0, 0}, FORWCHAR, FALSE, 1, FALSE, {0, 0}},
        {"backward over a line end", two, {1, 0}, BACKCHAR, FALSE, 1, TRUE, {0, 3}},
        {"backward at the start of the buffer", two, {0, 0}, BACKCHAR, FALSE, 1, FALSE, {0, 0}},
        {"backward 32767 stops at the start", two, {1, 1}, BACKCHAR, TRUE, 32767, FALSE, {0, 0}},
        {"backward from the header", two, {2, 0}, BACKCHAR, FALSE, 1, TRUE, {1, 2}},
        {"backward -1 goes forward", two, {0, 3}, BACKCHAR, TRUE, -1, TRUE, {1, 0}},
        {"backward in an empty buffer", {}, {0, 0}, BACKCHAR, FALSE, 1, FALSE, {0, 0}},
        {"beginning-of-line", two, {0, 2}, GOTOBOL, FALSE, 1, TRUE, {0, 0}},
        {"end-of-line", two, {0, 1}, GOTOEOL, FALSE, 1, TRUE, {0, 3}},
        {"end-of-line on the header", two, {2, 0}, GOTOEOL, FALSE, 1, TRUE, {2, 0}},
        {"beginning-of-file", two, {1, 1}, GOTOBOB, FALSE, 1, TRUE, {0, 0}},
        {"end-of-file", two, {0, 1}, GOTOEOB, FALSE, 1, TRUE, {2, 0}},
        {"end-of-file in an empty buffer", {}, {0, 0}, GOTOEOB, FALSE, 1, TRUE, {0, 0}},
        {"next-line in an empty buffer", {}, {0, 0}, FORWLINE, FALSE, 1, FALSE, {0, 0}},
        {"next-line from the last line reaches the header",
         two,
         {1, 1},
         FORWLINE,
         FALSE,
         1,
         TRUE,
         {2, 0}},
        {"next-line on the header", two, {2, 0}, FORWLINE, FALSE, 1, FALSE, {2, 0}},
        {"next-line 32767", two, {0, 0}, FORWLINE, TRUE, 32767, TRUE, {2, 0}},
        {"next-line 0 keeps the line", two, {0, 2}, FORWLINE, TRUE, 0, TRUE, {0, 2}},
        {"next-line -1 goes up", two, {1, 1}, FORWLINE, TRUE, -1, TRUE, {0, 1}},
        {"previous-line from the first line", two, {0, 2}, BACKLINE, FALSE, 1, FALSE, {0, 2}},
        {"previous-line 32767 stops on the first line",
         two,
         {2, 0},
         BACKLINE,
         TRUE,
         32767,
         TRUE,
         {0, 0}},
        {"previous-line onto a shorter line",
         {"ab", "cdef"},
         {1, 4},
         BACKLINE,
         FALSE,
         1,
         TRUE,
         {0, 2}},
        {"goto-line 1 in an empty buffer", {}, {0, 0}, GOTOLINE, TRUE, 1, FALSE, {0, 0}},
        {"goto-line 0", two, {1, 1}, GOTOLINE, TRUE, 0, FALSE, {1, 1}},
        {"goto-line negative", two, {1, 1}, GOTOLINE, TRUE, -4, FALSE, {1, 1}},
        {"goto-line 2", two, {0, 2}, GOTOLINE, TRUE, 2, TRUE, {1, 0}},
        {"goto-line past the end", two, {0, 2}, GOTOLINE, TRUE, 32767, TRUE, {2, 0}},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.start);
        EXPECT_EQ(run(c.fn, c.f, c.n), c.status);
        EXPECT_EQ(dot(), c.end);
        EXPECT_EQ(buffer_lines(), c.text);
        check_structure();
    }
}

TEST_F(Basic, GoalColumnOfVerticalMotion)
{
    struct Case
    {
        const char* name;
        Lines text;
        Pos start;
        int tab;
        Pos end;
    };
    // The goal is the dot's starting column, and the dot stops before the first character that
    // would end beyond it. With goal 5 a tab ending at column 8 is refused, giving offset 0; with
    // goal 8 it just fits, giving offset 1. With goal 3, 0x7F ends at 2 and x at 3, so the offset
    // is 2.
    const Case cases[] = {
        {"a tab ending past the goal is not passed", {"abcdefgh", "\tx"}, {0, 5}, 8, {1, 0}},
        {"from the tab stop the letter after the tab", {"abcdefghij", "\tx"}, {0, 8}, 8, {1, 1}},
        {"tab width 4", {"abcdefgh", "\tx"}, {0, 4}, 4, {1, 1}},
        {"a control character counts two columns", {"abcd", "\x01xy"}, {0, 2}, 8, {1, 1}},
        {"0x7F counts two columns", {"abcd", "\x7fxy"}, {0, 3}, 8, {1, 2}},
        {"a byte above 0x7F counts one", {"abcd", "\xe9xy"}, {0, 2}, 8, {1, 2}},
        {"a shorter line ends the goal at its end", {"abcdef", "ab"}, {0, 5}, 8, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tabsize = c.tab;
        fresh(c.text, c.start);
        EXPECT_EQ(run(FORWLINE), TRUE);
        EXPECT_EQ(dot(), c.end);
    }
}

// The goal column of a line move is found a run of ASCII at a time: on random lines of ASCII,
// tabs, control bytes, accented and wide letters, combining marks and stray bytes it lands where
// a walk of one character at a time does, for every goal, in both locales.
TEST(GoalColumn, LandsWhereACharacterWalkLands)
{
    const char* const pieces[] = {"a", "Z", " ", "~", "\t", "\x01", "\x7F", "\xC3\xA9",
                                  "\xE6\x97\xA5", "\xCC\x81", "\xA9", "\xFF", "abcdefghijk",
                                  // The edges of the ranges of letters, wide characters and marks,
                                  // and characters just outside them.
                                  "\xC2\x80", "\xCB\xBF", "\xCC\x80", "\xCD\xAF", "\xCD\xB0",
                                  "\xE3\x81\x81", "\xE3\x81\x80", "\xED\x9E\xA3", "\xED\x9E\xA4",
                                  "\xE4\xB8\x80", "\xE0\xA4\x85", "\xE3\x81", "\xED\xA0\x80",
                                  "\xE1\xAA\xB0"};
    for (const char* locale : {"C", "C.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        start_editor(24, 80);
        // A fixed seed, started anew for each locale, gives both the same 600 lines and makes a
        // failure repeatable.
        std::mt19937 random(99);
        for (int round = 0; round < 600; ++round) {
            std::string text;
            for (int n = static_cast<int>(random() % 12); n > 0; --n)
                text += pieces[random() % std::size(pieces)];
            edit::fresh({text});
            LINE* lp = lforw(curbp->b_linep);
            for (int goal = 0; goal <= 60; ++goal) {
                int expected = llength(lp);
                for (int off = 0, col = 0; off < llength(lp);) {
                    int next = 0;
                    int after = column_step(lp, off, col, &next);
                    // A character without width ends at the column where it began, so the walk
                    // goes past it. For "a" and a tab with stops of 8 and goal 3, a ends at 1 and
                    // the tab at 8, so expected is 1.
                    if (after > goal) {
                        expected = off;
                        break;
                    }
                    col = after;
                    off = next;
                }
                // Setting curgoal by hand takes the place of a line motion recording it, so
                // GETGOAL can be checked for each goal alone.
                curgoal = goal;
                ASSERT_EQ(GETGOAL(lp), expected)
                    << locale << " goal " << goal << " line \"" << text << "\"";
            }
        }
    }
    std::setlocale(LC_ALL, "C");
}

TEST_F(Basic, GoalKeptAcrossARunOfLineMoves)
{
    fresh({"abcdefgh", "ab", "abcdefgh"}, {0, 6});
    EXPECT_EQ(run(FORWLINE), TRUE);
    EXPECT_EQ(dot(), (Pos{1, 2}));
    EXPECT_EQ(run(FORWLINE), TRUE);
    EXPECT_EQ(dot(), (Pos{2, 6})) << "the run keeps the column it began at";
    EXPECT_EQ(run(BACKLINE), TRUE);
    EXPECT_EQ(run(BACKLINE), TRUE);
    EXPECT_EQ(dot(), (Pos{0, 6}));

    // Another command ends the run: the goal is taken again from the dot.
    EXPECT_EQ(run(BACKCHAR), TRUE);
    // backward-character left the dot at {0, 5}, so the new run's goal is 5; the old goal would
    // give column 6.
    EXPECT_EQ(run(FORWLINE), TRUE);
    EXPECT_EQ(run(FORWLINE), TRUE);
    EXPECT_EQ(dot(), (Pos{2, 5}));

    // A failing previous-line on the first line leaves the goal alone.
    fresh({"abcdefgh", "abcdefgh"}, {1, 6});
    EXPECT_EQ(run(BACKLINE), TRUE);
    // Moving the dot without a command makes its column, 2, differ from the goal, 6; a goal taken
    // afresh by the failing command would show as 2.
    curwp->w_doto = 2;
    EXPECT_EQ(run(BACKLINE), FALSE);
    EXPECT_EQ(curgoal, 6);
    EXPECT_EQ(dot(), (Pos{0, 2}));
}

TEST_F(Basic, GotoLineKeepsTheGoalOfAVerticalRun)
{
    fresh({"abcdef", "abcdef", "abcdef"}, {0, 4});
    EXPECT_EQ(run(FORWLINE), TRUE);
    thisflag = 0;
    EXPECT_EQ(GOTOLINE(TRUE, 3), TRUE);
    EXPECT_EQ(dot(), (Pos{2, 4}));
}

TEST_F(Basic, Paging)
{
    Lines text;
    for (int i = 0; i < 10; ++i) text.push_back("line " + std::to_string(i));
    // top is the line index where both window and dot start, over is the value given to overlap,
    // and end is the dot's line afterwards.
    struct Case
    {
        const char* name;
        int rows;
        int over;
        int top;
        CommandFn fn;
        int f;
        int n;
        int end;
    };
    const Case cases[] = {
        {"a window-full less the overlap", 5, 2, 0, FORWPAGE, FALSE, 1, 3},
        {"two rows and overlap 2 move one line", 2, 2, 0, FORWPAGE, FALSE, 1, 1},
        {"overlap beyond the window moves one line", 2, 7, 0, FORWPAGE, FALSE, 1, 1},
        {"argument 3 moves three lines", 5, 2, 0, FORWPAGE, TRUE, 3, 3},
        {"argument -3 pages back three lines", 5, 2, 6, FORWPAGE, TRUE, -3, 3},
        {"forward stops at the end of the buffer", 5, 2, 8, FORWPAGE, TRUE, 32767, 10},
        {"backward stops at the first line", 5, 2, 2, BACKPAGE, FALSE, 1, 0},
        {"backward 32767", 5, 2, 9, BACKPAGE, TRUE, 32767, 0},
        {"backward -2 goes forward", 5, 2, 0, BACKPAGE, TRUE, -2, 2},
        {"argument 0 puts the dot on the top line", 5, 2, 4, FORWPAGE, TRUE, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(text, {c.top, 3});
        curwp->w_ntrows = c.rows;
        curwp->w_linep = nth_line(c.top);
        overlap = c.over;
        EXPECT_EQ(run(c.fn, c.f, c.n), TRUE);
        EXPECT_EQ(dot(), (Pos{c.end, 0}));
        // Paging leaves the dot on the window's top line, and WIN_HARD must be set even where
        // argument 0 keeps that line unchanged.
        EXPECT_EQ(curwp->w_linep, curwp->w_dotp);
        EXPECT_TRUE(curwp->w_flag & WIN_HARD);
        check_structure();
    }
    overlap = 2;
}

TEST_F(Basic, PagingAnEmptyBuffer)
{
    fresh({});
    EXPECT_EQ(run(FORWPAGE), TRUE);
    EXPECT_EQ(run(BACKPAGE), TRUE);
    EXPECT_EQ(curwp->w_dotp, curbp->b_linep);
    check_structure();
}

TEST_F(Basic, Paragraphs)
{
    const Lines text = {"first para", "goes on", "", "  second starts", "indented line", "last"};
    struct Case
    {
        const char* name;
        Lines text;
        const char* fmt;
        Pos start;
        CommandFn fn;
        int n;
        Pos end;
    };
    // next-paragraph stops at the end of a paragraph's last line: "goes on" has seven characters,
    // hence {1, 7}. From the header it goes back to {5, 4}, the end of the last paragraph. With
    // fmtlead ".", a line such as .pp bounds the paragraph without belonging to it, so the dot
    // ends at {2, 0} or {1, 8}.
    const Case cases[] = {
        {"previous-paragraph at the buffer start", text, "", {0, 0}, GOTOBOP, 1, {0, 0}},
        {"previous-paragraph inside the first", text, "", {1, 3}, GOTOBOP, 1, {0, 0}},
        {"previous-paragraph stops on a leading blank", text, "", {3, 5}, GOTOBOP, 1, {3, 2}},
        {"a line starting with a blank begins a paragraph", text, "", {4, 3}, GOTOBOP, 1, {3, 2}},
        {"next-paragraph from the start", text, "", {0, 0}, GOTOEOP, 1, {1, 7}},
        {"next-paragraph ends before a blank-led line", text, "", {3, 4}, GOTOEOP, 1, {5, 4}},
        {"next-paragraph twice", text, "", {0, 0}, GOTOEOP, 2, {5, 4}},
        {"next-paragraph at the end of the buffer", text, "", {6, 0}, GOTOEOP, 1, {5, 4}},
        {"next-paragraph -1 goes back", text, "", {1, 3}, GOTOEOP, -1, {0, 0}},
        {"previous-paragraph 32767", text, "", {5, 2}, GOTOBOP, 32767, {0, 0}},
        {"previous-paragraph stops after a formatter line",
         {"text", ".pp", "body one", "body two"},
         ".",
         {3, 2},
         GOTOBOP,
         1,
         {2, 0}},
        {"next-paragraph stops before a formatter line",
         {"body one", "body two", ".pp", "text"},
         ".",
         {0, 0},
         GOTOEOP,
         1,
         {1, 8}},
        {"paragraphs of an empty buffer", {}, "", {0, 0}, GOTOEOP, 1, {0, 0}},
        {"previous-paragraph in an empty buffer", {}, "", {0, 0}, GOTOBOP, 3, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(fmtlead, c.fmt);
        fresh(c.text, c.start);
        EXPECT_EQ(run(c.fn, TRUE, c.n), TRUE);
        EXPECT_EQ(dot(), c.end);
        check_structure();
    }
    fmtlead[0] = '\0';
}

TEST_F(Basic, Marks)
{
    fresh({"abc", "def"}, {1, 2});
    // Mark numbers wrap at sixteen, so 17 names mark 1 and, further down, 19 names mark 3.
    EXPECT_EQ(run(SETMARK, TRUE, 17), TRUE);
    EXPECT_EQ(last_message(), "[Mark 1 set]");
    EXPECT_EQ(mark(1), (Pos{1, 2}));

    set_dot({0, 1});
    EXPECT_EQ(run(SWAPMARK, TRUE, 1), TRUE);
    EXPECT_EQ(dot(), (Pos{1, 2}));
    EXPECT_EQ(mark(1), (Pos{0, 1}));
    EXPECT_EQ(run(GOTOMARK, TRUE, 1), TRUE);
    EXPECT_EQ(dot(), (Pos{0, 1}));

    EXPECT_EQ(run(GOTOMARK, TRUE, 3), FALSE);
    EXPECT_EQ(last_message(), "No mark 3 in this window");
    EXPECT_EQ(run(SWAPMARK, TRUE, 19), FALSE);
    EXPECT_EQ(last_message(), "No mark 3 in this window");
    EXPECT_EQ(dot(), (Pos{0, 1}));

    // Without an argument the mark is 0; a negative number still names one of the sixteen.
    EXPECT_EQ(run(SETMARK), TRUE);
    EXPECT_EQ(last_message(), "[Mark 0 set]");
    // In C++ -1 % 16 is -1, which would fall outside w_markp, so the expected 15 shows that a
    // negative number is brought into range.
    EXPECT_EQ(run(SETMARK, TRUE, -1), TRUE);
    EXPECT_EQ(last_message(), "[Mark 15 set]");
    EXPECT_NE(curwp->w_markp[15], nullptr);

    EXPECT_EQ(run(REMMARK, TRUE, 1), TRUE);
    EXPECT_EQ(last_message(), "[Mark 1 removed]");
    // A removed mark is a null pointer in w_markp, and goto-mark must then refuse it as it does
    // one never set.
    EXPECT_EQ(curwp->w_markp[1], nullptr);
    EXPECT_EQ(run(GOTOMARK, TRUE, 1), FALSE);
    check_structure();
}

TEST_F(Basic, MarkAtTheEndOfTheBuffer)
{
    // With one line of text, {1, 0} is the header, so the mark refers to the header line and not
    // to a line of text.
    fresh({"abc"}, {1, 0});
    EXPECT_EQ(run(SETMARK, TRUE, 2), TRUE);
    set_dot({0, 0});
    EXPECT_EQ(run(GOTOMARK, TRUE, 2), TRUE);
    EXPECT_EQ(curwp->w_dotp, curbp->b_linep);
    check_structure();
}

TEST_F(Basic, GotoLinePrompts)
{
    fresh({"a", "b", "c"});
    // With no argument goto-line asks for the number and reads it from this queued input; the 3
    // counts from 1 and lands on index 2.
    batch_set_input("3\r");
    EXPECT_EQ(run(GOTOLINE), TRUE);
    EXPECT_EQ(dot(), (Pos{2, 0}));
    auto messages = take_messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "Line to GOTO: ");

    // Control-G cancels the prompt. The check accepts any status but TRUE, and the dot must stay
    // where the previous answer put it.
    batch_set_input("\x07");
    EXPECT_NE(run(GOTOLINE), TRUE);
    EXPECT_EQ(last_message(), "[Aborted]");
    EXPECT_EQ(dot(), (Pos{2, 0}));

    batch_set_input("0\r");
    EXPECT_EQ(run(GOTOLINE), FALSE);
    EXPECT_EQ(dot(), (Pos{2, 0}));
}

TEST_F(Basic, BadInputKeepsTheBufferWhole)
{
    // goto-line is listed with an answer because it prompts when run without an argument; the
    // other entries carry none.
    sweep({
        {"beginning-of-line", GOTOBOL},
        {"end-of-line", GOTOEOL},
        {"forward-character", FORWCHAR},
        {"backward-character", BACKCHAR},
        {"goto-line", GOTOLINE, "2\r"},
        {"beginning-of-file", GOTOBOB},
        {"end-of-file", GOTOEOB},
        {"next-line", FORWLINE},
        {"previous-line", BACKLINE},
        {"next-paragraph", GOTOEOP},
        {"previous-paragraph", GOTOBOP},
        {"next-page", FORWPAGE},
        {"previous-page", BACKPAGE},
        {"set-mark", SETMARK},
        {"remove-mark", REMMARK},
        {"goto-mark", GOTOMARK},
        {"exchange-point-and-mark", SWAPMARK},
    });
}

}  // namespace
