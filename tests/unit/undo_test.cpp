// The change log: every kind of change made through the line primitives is taken back to the
// exact bytes and dot, and made again by redo, with several panes and marks staying valid; steps
// follow commands; the saved state, narrowing, VIEW mode and the size bound are honoured.
#include "undo.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "commands.hpp"
#include "edit_support.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"

namespace {

using edit::Lines;
using edit::Pos;

class Undo : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor(24, 80);
        undo_enabled = true;
        undo_limit = std::size_t{64} << 20;
    }
    void TearDown() override { undo_limit = std::size_t{64} << 20; }
};

// A command as the command loop runs it: a step of its own.
int command(CommandFn fn, int f = FALSE, int n = 1)
{
    undo_next_command(false);
    return edit::run(fn, f, n);
}

const Lines sample = {"alpha beta gamma", "", "second line here", "\tthird", "last"};

struct ChangeCase
{
    const char* name;
    Lines text;
    Pos dot;
    Pos mark;
    const char* input;  // answers the command reads
    CommandFn fn;
    int f;
    int n;
};

// Every case is one step: undo gives back the text and dot, redo the changed text; the second
// pane and the marks stay valid throughout.
TEST_F(Undo, EveryKindOfChangeIsTakenBackAndMadeAgain)
{
    const ChangeCase cases[] = {
        {"insert space", sample, {0, 5}, {2, 3}, "", INSSPACE, TRUE, 3},
        {"newline mid line", sample, {0, 5}, {0, 9}, "", NEWLINE, TRUE, 2},
        {"newline at end of buffer", sample, {5, 0}, {4, 2}, "", NEWLINE, FALSE, 1},
        {"open line at start", sample, {0, 0}, {1, 0}, "", OPENLINE, TRUE, 3},
        {"delete forward over line ends", sample, {0, 6}, {2, 4}, "", FORWDEL, TRUE, 30},
        {"delete backward over line ends", sample, {3, 2}, {0, 1}, "", BACKDEL, TRUE, 25},
        {"kill region", sample, {0, 3}, {3, 1}, "", KILLREGION, FALSE, 1},
        {"kill to end of buffer", sample, {2, 0}, {0, 0}, "", KILLTEXT, TRUE, 3},
        {"transpose", sample, {0, 3}, {4, 1}, "", TWIDDLE, FALSE, 1},
        {"upper-case region", sample, {0, 2}, {3, 3}, "", UPPERREGION, FALSE, 1},
        {"capitalize words", sample, {0, 0}, {2, 0}, "", CAPWORD, TRUE, 4},
        {"fill paragraph",
         {"one two", "three four five", "six", "", "after"},
         {1, 3},
         {4, 2},
         "",
         FILLPARA,
         FALSE,
         1},
        {"fill last paragraph", {"aa bb", "cc dd"}, {0, 1}, {1, 1}, "", FILLPARA, FALSE, 1},
        {"kill paragraph",
         {"p1 a", "p1 b", "", "p2 a", "p2 b"},
         {3, 1},
         {0, 2},
         "",
         KILLPARA,
         FALSE,
         1},
        {"replace string",
         {"a-b-c", "-x-", "y"},
         {0, 0},
         {1, 1},
         "-\x1b==\x1b",
         SREPLACE,
         FALSE,
         1},
        {"query replace all",
         {"aXa", "Xb", "X"},
         {0, 0},
         {2, 0},
         "X\x1blong\x1b!",
         QREPLACE,
         FALSE,
         1},
        {"delete blank lines", {"a", "", "", "", "b"}, {2, 0}, {4, 1}, "", DEBLANK, FALSE, 1},
        {"insert into empty buffer", {}, {0, 0}, {0, 0}, "", INSSPACE, TRUE, 2},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        edit::fresh(c.text, c.dot);
        WINDOW* first = curwp;
        WINDOW* other = split_pane();
        edit::set_mark(0, c.mark);
        edit::set_mark(5, c.dot);
        other->w_dotp = nth_line(static_cast<int>(c.text.size()) / 2);
        other->w_doto = 0;
        other->w_markp[0] = nth_line(static_cast<int>(c.text.size()));
        other->w_marko[0] = 0;
        ASSERT_EQ(curwp, first);

        batch_set_input(c.input);
        command(c.fn, c.f, c.n);
        Lines changed = buffer_lines();
        ASSERT_NE(changed, c.text) << "the case changes nothing";
        edit::check_structure();

        ASSERT_EQ(command(UNDO), TRUE);
        EXPECT_EQ(buffer_lines(), c.text);
        EXPECT_EQ(edit::dot(), c.dot);
        EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
        edit::check_structure();

        ASSERT_EQ(command(REDO), TRUE);
        EXPECT_EQ(buffer_lines(), changed);
        EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
        edit::check_structure();

        ASSERT_EQ(command(UNDO), TRUE);
        EXPECT_EQ(buffer_lines(), c.text);
        edit::check_structure();
        take_messages();
        EXPECT_EQ(command(UNDO), FALSE);
        EXPECT_EQ(edit::last_message(), "[Nothing to undo]");
        ONLYWIND(FALSE, 1);
    }
}

// Random edits at random places through the primitives, one step each: undoing them all gives
// the first text back, redoing them all the last, and every step in between matches.
TEST_F(Undo, RandomEditsUndoAndRedoExactly)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        edit::fresh({"first line", "", "x", "a longer line of text here", "end"});
        split_pane();
        std::vector<Lines> states{buffer_lines()};
        for (int step = 0; step < 30; ++step) {
            undo_next_command(false);
            int lines = static_cast<int>(buffer_lines().size());
            int line = static_cast<int>(rng() % static_cast<unsigned>(lines + 1));
            LINE* lp = nth_line(line);
            curwp->w_dotp = lp;
            curwp->w_doto = static_cast<int>(rng() % static_cast<unsigned>(llength(lp) + 1));
            edit::set_mark(static_cast<int>(rng() % NMARKS), edit::dot());
            switch (rng() % 7) {
                case 0:
                    LINSERT(static_cast<int>(rng() % 40) + 1, 'a' + static_cast<int>(rng() % 26));
                    break;
                case 1:
                    LNEWLINE();
                    break;
                case 2:
                    LDELETE(static_cast<long>(rng() % 30) + 1, FALSE);
                    break;
                case 3:
                    LDELETE(-static_cast<long>(rng() % 30) - 1, FALSE);
                    break;
                case 4:
                    if (curwp->w_doto < llength(curwp->w_dotp))
                        LPUTC(curwp->w_dotp, curwp->w_doto, '#');
                    break;
                case 5: {
                    int room = llength(lp) - curwp->w_doto;
                    if (lp != curbp->b_linep)
                        LREPLACE(static_cast<long>(rng() % static_cast<unsigned>(room + 1)),
                                 std::string(rng() % 12, static_cast<char>('A' + rng() % 26)));
                    break;
                }
                default:
                    LINSTR("ab\rcd\r");
                    break;
            }
            edit::check_structure();
            if (buffer_lines() != states.back())
                states.push_back(buffer_lines());
        }
        int steps = static_cast<int>(states.size()) - 1;
        EXPECT_EQ(undo_steps(curbp, false), steps);
        for (int i = steps - 1; i >= 0; --i) {
            ASSERT_EQ(command(UNDO), TRUE);
            ASSERT_EQ(buffer_lines(), states[static_cast<std::size_t>(i)]) << "after undo to " << i;
            edit::check_structure();
        }
        EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
        ASSERT_EQ(command(REDO, TRUE, steps), TRUE);
        EXPECT_EQ(buffer_lines(), states.back());
        ASSERT_EQ(command(UNDO, TRUE, steps), TRUE);
        EXPECT_EQ(buffer_lines(), states.front());
        ONLYWIND(FALSE, 1);
    }
}

TEST_F(Undo, NumericArgumentAndEnds)
{
    edit::fresh({"abc"}, {0, 3});
    for (char c : std::string("xyz")) {
        undo_next_command(false);
        LINSERT(1, c);
        undo_next_command(false);  // each its own step
    }
    EXPECT_EQ(command(UNDO, TRUE, 2), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"abcx"});
    take_messages();
    EXPECT_EQ(command(UNDO, TRUE, 5), FALSE);  // one step was left
    EXPECT_EQ(buffer_lines(), Lines{"abc"});
    EXPECT_EQ(edit::last_message(), "[Nothing to undo]");
    EXPECT_EQ(command(REDO, TRUE, 3), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"abcxyz"});
    EXPECT_EQ(command(REDO), FALSE);
    EXPECT_EQ(edit::last_message(), "[Nothing to redo]");
    EXPECT_EQ(command(UNDO, TRUE, -1), FALSE);  // a negative count goes the other way
    EXPECT_EQ(command(UNDO, TRUE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"abcxy"});
    // A change after an undo drops what could be redone.
    undo_next_command(false);
    LINSERT(1, '!');
    EXPECT_EQ(command(REDO), FALSE);
    EXPECT_EQ(buffer_lines(), Lines{"abcxy!"});
}

// Typed characters group by runs of 20 and up to a line break; commands are steps of their own.
TEST_F(Undo, StepsFollowCommands)
{
    edit::fresh({""});
    run_keys(std::string(25, 'a') + "\rbc");
    EXPECT_EQ(buffer_lines(), (Lines{std::string(25, 'a'), "bc"}));
    run_keys("\x1f");
    EXPECT_EQ(buffer_lines(), (Lines{std::string(25, 'a'), ""}));
    run_keys("\x1f");
    EXPECT_EQ(buffer_lines(), (Lines{std::string(25, 'a')}));
    run_keys("\x1f");
    EXPECT_EQ(buffer_lines(), (Lines{std::string(20, 'a')}));
    run_keys("\x18u");  // ^XU
    EXPECT_EQ(buffer_lines(), (Lines{""}));
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
    run_keys("\x1b_\x1b_");  // M-_ twice
    EXPECT_EQ(buffer_lines(), (Lines{std::string(25, 'a')}));
    run_keys(
        "\x1b"
        "3\x1f");  // M-3 ^_
    EXPECT_EQ(buffer_lines(), (Lines{""}));

    // A keyboard macro run is one step, however many keys it plays.
    edit::fresh({""});
    run_keys(
        "\x18(ab\rcd\x18)\x18"
        "e");
    EXPECT_EQ(buffer_lines(), (Lines{"ab", "cdab", "cd"}));
    run_keys("\x1f");
    EXPECT_EQ(buffer_lines(), (Lines{"ab", "cd"}));
}

TEST_F(Undo, SavedStateClearsTheChangedFlag)
{
    edit::fresh({"text"}, {0, 4});
    command(INSSPACE);
    undo_saved(curbp);  // as a save does
    curbp->b_flag &= ~BUF_CHANGED;
    command(INSSPACE);
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    command(UNDO);
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
    command(UNDO);
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);  // before the save: differs from the file
    EXPECT_EQ(buffer_lines(), Lines{"text"});
    command(REDO);
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
}

TEST_F(Undo, ViewModeAndNarrowingRefuse)
{
    edit::fresh({"one", "two", "three", "four"}, {0, 1});
    command(INSSPACE);  // on a line that narrowing will hide
    edit::set_dot({3, 0});
    edit::set_mark(0, {1, 0});
    ASSERT_EQ(command(NARROW), TRUE);  // lines 1 and 2 stay
    edit::set_dot({0, 0});
    command(INSSPACE);
    EXPECT_EQ(buffer_lines(), (Lines{" two", "three"}));
    EXPECT_EQ(command(UNDO), TRUE);  // inside: allowed
    EXPECT_EQ(buffer_lines(), (Lines{"two", "three"}));
    take_messages();
    EXPECT_EQ(command(UNDO), FALSE);  // touches the hidden first line
    EXPECT_EQ(edit::last_message(), "%That change reaches outside the narrowed lines");
    EXPECT_EQ(buffer_lines(), (Lines{"two", "three"}));
    ASSERT_EQ(command(WIDEN), TRUE);
    EXPECT_EQ(command(UNDO), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"one", "two", "three", "four"}));

    curbp->b_mode |= MODE_VIEW;
    EXPECT_NE(command(REDO), TRUE);
    EXPECT_NE(command(UNDO), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"one", "two", "three", "four"}));
    curbp->b_mode &= ~MODE_VIEW;
    EXPECT_EQ(command(REDO), TRUE);
}

TEST_F(Undo, BoundDropsTheOldestSteps)
{
    edit::fresh({""});
    undo_limit = 4096;
    for (int i = 0; i < 20; ++i) {
        undo_next_command(false);
        LINSERT(500, 'a' + i);
    }
    auto messages = take_messages();
    int told = 0;
    for (const auto& m : messages) told += m == "[Undo log full: oldest changes dropped]";
    EXPECT_EQ(told, 1);
    EXPECT_LE(undo_log_bytes(curbp), undo_limit);
    int kept = undo_steps(curbp, false);
    EXPECT_GT(kept, 2);
    EXPECT_LT(kept, 20);
    ASSERT_EQ(command(UNDO, TRUE, kept), TRUE);
    EXPECT_EQ(buffer_lines()[0].size(), static_cast<std::size_t>(500 * (20 - kept)));
    EXPECT_EQ(command(UNDO), FALSE);

    // A single step larger than the bound cannot be kept: nothing is undone by halves.
    edit::fresh({""});
    undo_next_command(false);
    LINSERT(100, 'x');
    undo_next_command(false);
    for (int i = 0; i < 20; ++i) LINSERT(500, 'y');
    EXPECT_EQ(command(UNDO), FALSE);
    EXPECT_EQ(buffer_lines()[0].size(), std::size_t{10100});
}

// Many steps under a small bound: the oldest are dropped as the log grows (its storage given
// back now and then), and each kept step still takes the text back exactly.
TEST_F(Undo, StepsKeptAfterDroppingTheOldestStayExact)
{
    edit::fresh({"zero", "one", "two", "three"});
    undo_limit = 1500;
    std::mt19937 rng(99);
    std::vector<Lines> states{buffer_lines()};
    for (int i = 0; i < 300; ++i) {
        undo_next_command(false);
        edit::set_dot({static_cast<int>(rng() % 4), 0});
        LINE* lp = curwp->w_dotp;
        curwp->w_doto = static_cast<int>(rng() % static_cast<unsigned>(llength(lp) + 1));
        long room = llength(lp) - curwp->w_doto;
        std::string text(rng() % 6, static_cast<char>('a' + i % 26));
        if (i % 4 == 0) {
            LREPLACE(room < 3 ? room : 3, text + std::to_string(i));
        } else if (i % 4 == 1) {
            LINSTR(text.c_str());
        } else if (i % 4 == 2) {
            LDELETE(room > 0 ? 1 : -1, FALSE);
        } else if (room >= 3) {
            // Two replacements made as one change, as replace-all makes them on a line.
            const int at = curwp->w_doto;
            const LineEdit edits[] = {{at, 1, 2}, {at + 2, 1, static_cast<int>(text.size())}};
            std::string made = "#" + std::to_string(i % 10) + lp->l_text[at + 1] + text;
            LREPLACE(3, made, edits);
        }
        if (buffer_lines() != states.back())
            states.push_back(buffer_lines());
        ASSERT_LE(undo_log_bytes(curbp), undo_limit);
    }
    int kept = undo_steps(curbp, false);
    ASSERT_GT(kept, 5);
    ASSERT_LT(kept, static_cast<int>(states.size()) - 1) << "the bound dropped nothing";
    for (int i = 1; i <= kept; ++i) {
        ASSERT_EQ(command(UNDO), TRUE);
        ASSERT_EQ(buffer_lines(), states[states.size() - 1 - static_cast<std::size_t>(i)])
            << "undo " << i;
    }
    EXPECT_EQ(command(UNDO), FALSE);
    ASSERT_EQ(command(REDO, TRUE, kept), TRUE);
    EXPECT_EQ(buffer_lines(), states.back());
}

// Replace-all rewrites a line with many matches in one change: one step, undone and redone to
// the byte, with the positions of other panes and marks following the text they were at.
TEST_F(Undo, ReplaceAllOnALongLineIsOneStep)
{
    std::string line;
    for (int i = 0; i < 3000; ++i) line += "a-";
    edit::fresh({"head", line + "tail", "next"}, {0, 0});
    WINDOW* first = curwp;
    WINDOW* other = split_pane();
    other->w_dotp = nth_line(1);
    other->w_doto = 3001;  // the match of the 1501st "a-"
    curwp = first;
    curbp = first->w_bufp;
    edit::set_mark(0, {1, 6000});  // before "tail"
    edit::set_mark(1, {1, 3002});  // the "a" after that match
    edit::set_mark(2, {2, 2});
    batch_set_input("-\x1b+=\x1b");
    ASSERT_EQ(command(SREPLACE), TRUE);
    std::string replaced;
    for (int i = 0; i < 3000; ++i) replaced += "a+=";
    ASSERT_EQ(buffer_lines(), (Lines{"head", replaced + "tail", "next"}));
    EXPECT_EQ(undo_steps(curbp, false), 1);
    EXPECT_EQ(edit::dot(), (Pos{1, 9000})) << "after the last replacement";
    EXPECT_EQ(other->w_dotp, nth_line(1));
    EXPECT_EQ(other->w_doto, 4501) << "before the replacement of its match";
    EXPECT_EQ(edit::mark(0), (Pos{1, 9000}));
    EXPECT_EQ(edit::mark(1), (Pos{1, 4503}));
    EXPECT_EQ(edit::mark(2), (Pos{2, 2}));
    edit::check_structure();

    ASSERT_EQ(command(UNDO), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"head", line + "tail", "next"}));
    EXPECT_EQ(edit::dot(), (Pos{0, 0}));
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
    // Each replacement is taken back on its own place: the positions return to their text.
    EXPECT_EQ(other->w_doto, 3001);
    EXPECT_EQ(edit::mark(0), (Pos{1, 6000}));
    EXPECT_EQ(edit::mark(1), (Pos{1, 3002}));
    edit::check_structure();
    ASSERT_EQ(command(REDO), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"head", replaced + "tail", "next"}));
    edit::check_structure();
    ASSERT_EQ(command(UNDO), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"head", line + "tail", "next"}));
    ONLYWIND(FALSE, 1);
}

TEST_F(Undo, ReadingStartsAfreshAndDeletingFrees)
{
    edit::fresh({"abc"});
    command(INSSPACE);
    EXPECT_EQ(undo_steps(curbp, false), 1);
    set_text({"other"});
    EXPECT_EQ(undo_steps(curbp, false), 0);
    EXPECT_EQ(undo_log_bytes(curbp), std::size_t{0});
}

// The new commands are listed like any other, with their keys.
TEST_F(Undo, ListedWithTheirKeys)
{
    batch_set_input("undo\r" + std::string(50, ' '));
    ASSERT_EQ(APRO(FALSE, 1), TRUE);
    BUFFER* list = BFIND("Binding list", FALSE, 0);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> keys;
    bool in_undo = false;
    for (const std::string& line : buffer_lines(list)) {
        if (!line.empty() && line[0] != ' ')
            in_undo = line.rfind("undo", 0) == 0 && (line.size() == 4 || line[4] == ' ');
        if (in_undo && line.size() > 25)
            keys.push_back(line.substr(25));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"^_", "^XU"}));

    batch_set_input("redo\r" + std::string(50, ' '));
    ASSERT_EQ(APRO(FALSE, 1), TRUE);
    bool redo_listed = false;
    for (const std::string& line : buffer_lines(list))
        redo_listed |= line.rfind("redo", 0) == 0 && line.size() > 25 && line.substr(25) == "M-_";
    EXPECT_TRUE(redo_listed);
}

}  // namespace
