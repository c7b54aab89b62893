// General editing commands: columns and the position report, transposing, tabs, opening and
// breaking lines with C-mode indentation, closing fences and "#", fences, blank lines, the
// deletion and kill commands with the continuing-kill rule, modes and colours, messages and
// strings; and every command given bad input at the edges of the buffer.
#include "random.hpp"

#include <gtest/gtest.h>

#include "basic.hpp"
#include "edit_support.hpp"
#include "exec.hpp"
#include "line.hpp"
#include "term.hpp"

namespace {

using namespace edit;

// Fixture for the tests below: the editor is started anew before each one. Editor state is global
// (curbp, curwp, stabsize, fillcol, the colours, the kill ring), so tests that change settings in
// mid-run put them back by hand.
class Random : public ::testing::Test
{
   protected:
    void SetUp() override { start_editor(24, 80); }
};

TEST_F(Random, ColumnOperations)
{
    // Columns add up as a=1, tab to 8, b=9, the control character two cells to 11, c=12. So offset
    // 3 is column 9 and offset 5 is column 12. The literal is split because c is a hex digit and
    // would otherwise become part of the \x01 escape.
    fresh({"a\tb\x01"
           "c",
           "xyz"},
          {0, 3});
    EXPECT_EQ(GETCCOL(FALSE), 9);
    EXPECT_EQ(FINDCOL(curwp->w_dotp, 5), 12);
    EXPECT_EQ(FINDCOL(curwp->w_dotp, 2), 8);

    // Two blanks reach column 2, the tab goes on to 8 and one more blank to 9, where the x stands.
    // The dot is on the y, which shows that TRUE ignores the dot when the line has text.
    fresh({"  \t x y"}, {0, 6});
    EXPECT_EQ(GETCCOL(TRUE), 9) << "column of the first character that is not blank";
    fresh({"   "}, {0, 2});
    EXPECT_EQ(GETCCOL(TRUE), 2) << "no such character: the dot's column";

    // After the a the column is 1 and the tab takes it to 8. Column 5 lies inside the tab, so the
    // dot stops behind it at offset 2. The whole line is only 10 columns wide, so 40 fails, but
    // the dot is still left at the line's end.
    fresh({"a\tbc"}, {0, 0});
    EXPECT_EQ(SETCCOL(5), TRUE);
    EXPECT_EQ(dot(), (Pos{0, 2})) << "the tab reaches past column 5";
    EXPECT_EQ(SETCCOL(40), FALSE);
    EXPECT_EQ(dot(), (Pos{0, 4}));

    fresh({"one", "two", "three"});
    EXPECT_EQ(GETLINENUM(curbp, nth_line(0)), 1);
    EXPECT_EQ(GETLINENUM(curbp, nth_line(2)), 3);
    EXPECT_EQ(GETLINENUM(curbp, curbp->b_linep), 4);
}

TEST_F(Random, SetFillColumn)
{
    fresh({"x"});
    // Without an argument the command still sets the column, to 1, and does not leave the old
    // value alone.
    EXPECT_EQ(run(SETFILLCOL), TRUE);
    EXPECT_EQ(fillcol, 1);
    EXPECT_EQ(last_message(), "[Fill column is 1]");
    EXPECT_EQ(run(SETFILLCOL, TRUE, 20), TRUE);
    EXPECT_EQ(fillcol, 20);
    EXPECT_EQ(last_message(), "[Fill column is 20]");
}

// Each line end counts as one character and is shown as 0xD. Ten lines of "line" make 10 * 5 = 50
// characters. In the last line of "ab", "xyz" the dot has 3 + 3 = 6 of 7 before it, and 85.7 is
// cut to 85%. An empty buffer must give 0% without dividing by its zero size.
TEST_F(Random, BufferPosition)
{
    Lines ten(10, "line");
    struct Case
    {
        const char* name;
        Lines text;
        Pos at;
        const char* message;
    };
    const Case cases[] = {
        {"end of a ten-line buffer",
         ten,
         {10, 0},
         "Line 11/11 Col 0/0 Char 50/50 (100%) char = 0xD"},
        {"after a tab", {"ab\tc", "xyz"}, {0, 3}, "Line 1/3 Col 8/9 Char 3/9 (33%) char = 0x63"},
        {"at a line end", {"ab", "xyz"}, {1, 3}, "Line 2/3 Col 3/3 Char 6/7 (85%) char = 0xD"},
        {"empty buffer", {}, {0, 0}, "Line 1/1 Col 0/0 Char 0/0 (0%) char = 0xD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.at);
        EXPECT_EQ(run(SHOWCPOS), TRUE);
        EXPECT_EQ(last_message(), c.message);
    }
}

// One row for run_edit_cases: the text and dot before, then the status, text and dot expected
// after. f and n come last and have defaults, so a row that names neither runs the command without
// an argument.
struct EditCase
{
    const char* name;
    Lines text;
    Pos start;
    int status;
    Lines out;
    Pos end;
    int f = FALSE;
    int n = 1;
};

// Runs action(f, n) on each case's text and checks status, text, dot and structure.
template <typename Fn>
void run_edit_cases(std::initializer_list<EditCase> cases, Fn action)
{
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own text, so no row depends on what an earlier one left. This comes
        // before action, which lets an action change the mode of the buffer it is about to work
        // on.
        fresh(c.text, c.start);
        EXPECT_EQ(action(c.f, c.n), c.status);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(dot(), c.end);
        // Checked after refused commands too: a failure must leave the buffer as sound as a
        // success does.
        check_structure();
    }
}

// At a line end the two characters before the dot change places; elsewhere it is the one before
// the dot and the one under it. The dot does not move. With fewer than two characters to swap the
// command fails and changes nothing, and it never reaches over a line end.
TEST_F(Random, Transpose)
{
    run_edit_cases(
        {
            {"at the end of the line", {"ab"}, {0, 2}, TRUE, {"ba"}, {0, 2}},
            {"in the middle", {"abc"}, {0, 2}, TRUE, {"acb"}, {0, 2}},
            {"at the start of a line", {"abc", "de"}, {1, 0}, FALSE, {"abc", "de"}, {1, 0}},
            {"one character at the end", {"a"}, {0, 1}, FALSE, {"a"}, {0, 1}},
            {"end of the buffer", {"ab"}, {1, 0}, FALSE, {"ab"}, {1, 0}},
            {"empty buffer", {}, {0, 0}, FALSE, {}, {0, 0}},
        },
        [](int f, int n) { return run(TWIDDLE, f, n); });
    fresh({"ab"}, {0, 1});
    // The dot stands between two characters, where the swap would otherwise succeed, so the
    // refusal can only come from the mode.
    curbp->b_mode |= MODE_VIEW;
    EXPECT_EQ(run(TWIDDLE), FALSE);
    EXPECT_EQ(last_message(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(buffer_lines(), (Lines{"ab"}));
}

TEST_F(Random, HandleTab)
{
    // The steps build on one another. With width 4 the first tab goes from column 1 to 4 with
    // three blanks and the second to 8 with four. Width 0 means a real tab character. A negative
    // width is refused and the 0 set before it stays.
    fresh({"x"}, {0, 1});
    EXPECT_EQ(run(TAB, TRUE, 4), TRUE);
    EXPECT_EQ(stabsize, 4);
    EXPECT_EQ(buffer_lines(), (Lines{"x"})) << "an argument only sets the width";
    EXPECT_EQ(run(TAB), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"x   "}));
    EXPECT_EQ(run(TAB), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"x       "}));
    EXPECT_EQ(run(TAB, TRUE, 0), TRUE);
    EXPECT_EQ(run(TAB), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"x       \t"}));
    EXPECT_EQ(run(TAB, TRUE, -3), FALSE);
    EXPECT_EQ(stabsize, 0);
}

// Both commands put in the same line breaks and differ in the dot: open-line leaves it before
// them, newline moves it behind them. A count of 0 succeeds without a change, a negative one
// fails.
TEST_F(Random, OpenLineAndNewline)
{
    run_edit_cases(
        {
            {"open two lines", {"abc"}, {0, 1}, TRUE, {"a", "", "bc"}, {0, 1}, TRUE, 2},
            {"open at the end of the buffer", {"abc"}, {1, 0}, TRUE, {"abc", ""}, {1, 0}},
            {"open 0", {"abc"}, {0, 1}, TRUE, {"abc"}, {0, 1}, TRUE, 0},
            {"open -1", {"abc"}, {0, 1}, FALSE, {"abc"}, {0, 1}, TRUE, -1},
        },
        [](int f, int n) { return run(OPENLINE, f, n); });
    run_edit_cases(
        {
            {"newline 3", {"ab"}, {0, 1}, TRUE, {"a", "", "", "b"}, {3, 0}, TRUE, 3},
            {"newline at the end of the buffer", {"ab"}, {1, 0}, TRUE, {"ab", ""}, {2, 0}},
            {"newline in an empty buffer", {}, {0, 0}, TRUE, {"", ""}, {2, 0}, TRUE, 2},
            {"newline 0", {"ab"}, {0, 1}, TRUE, {"ab"}, {0, 1}, TRUE, 0},
            {"newline -1", {"ab"}, {0, 1}, FALSE, {"ab"}, {0, 1}, TRUE, -1},
        },
        [](int f, int n) { return run(NEWLINE, f, n); });
}

TEST_F(Random, CModeNewline)
{
    // With 0, indentation is made of tab characters, which the expected texts below rely on.
    stabsize = 0;
    // At the end of a line the new one copies the indentation of the nearest line above that is
    // not empty, with one tab more after an opening brace. Blanks behind the brace are dropped
    // from the old line. With text after the dot the break is a plain one and nothing is indented.
    run_edit_cases(
        {
            {"after a brace and blanks",
             {"\tif (x) {  "},
             {0, 11},
             TRUE,
             {"\tif (x) {", "\t\t"},
             {1, 2}},
            {"in the middle of text", {"\tfoo bar"}, {0, 4}, TRUE, {"\tfoo", " bar"}, {1, 0}},
            {"indentation of the line above",
             {"    int a;"},
             {0, 10},
             TRUE,
             {"    int a;", "    "},
             {1, 4}},
            {"skips empty lines above",
             {"  x;", "", ""},
             {2, 0},
             TRUE,
             {"  x;", "", "", "  "},
             {3, 2}},
            {"brace at the start of the buffer", {"{"}, {0, 1}, TRUE, {"{", "\t"}, {1, 1}},
            {"nothing above to copy", {""}, {0, 0}, TRUE, {"", ""}, {1, 0}},
        },
        [](int f, int n) {
            // Set here because the action runs after fresh has prepared the row's buffer.
            curbp->b_mode |= MODE_CMODE;
            return run(NEWLINE, f, n);
        });
    // An extra level goes to the next soft tab stop and does not add a full width: from an
    // indentation of 2 it ends at column 4, not 6.
    stabsize = 4;
    run_edit_cases(
        {
            {"soft tabs after a brace", {"  f() {"}, {0, 7}, TRUE, {"  f() {", "    "}, {1, 4}},
        },
        [](int f, int n) {
            curbp->b_mode |= MODE_CMODE;
            return run(NEWLINE, f, n);
        });
    // stabsize is a global, so the soft tabs are not left on for whatever runs next.
    stabsize = 0;
}

// A closing fence typed after nothing but blanks replaces them with the indentation of the line
// that holds its opening fence. In the nested case the inner pair is skipped, so the brace goes to
// column 2 and not to 4. With text before the dot, or no opening fence to be found, the fence goes
// in where the dot is. A count lines up once and then inserts that many.
TEST_F(Random, CModeClosingFence)
{
    struct Case
    {
        const char* name;
        Lines text;
        Pos start;
        int c;
        int n;
        Lines out;
    };
    const Case cases[] = {
        {"brace lines up with its opening line",
         {"\tif (x) {", "\t\tfoo;", "\t\t"},
         {2, 2},
         '}',
         1,
         {"\tif (x) {", "\t\tfoo;", "\t}"}},
        {"opening brace first in the buffer",
         {"{", "    x;", "    "},
         {2, 4},
         '}',
         1,
         {"{", "    x;", "}"}},
        {"nested braces",
         {"  {", "    {", "    }", "      "},
         {3, 6},
         '}',
         1,
         {"  {", "    {", "    }", "  }"}},
        {"tabs then blanks to reach the column",
         {"\t\t   {", ""},
         {1, 0},
         '}',
         1,
         {"\t\t   {", "\t\t   }"}},
        {"text before the dot", {"x"}, {0, 1}, '}', 1, {"x}"}},
        {"no opening fence", {"  "}, {0, 2}, '}', 1, {"  }"}},
        {"parenthesis", {"foo(a,", "      "}, {1, 6}, ')', 1, {"foo(a,", ")"}},
        {"count 3", {" {", ""}, {1, 0}, '}', 3, {" {", " }}}"}},
        {"at the end of the buffer", {" {"}, {1, 0}, '}', 1, {" {", " }"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.start);
        curbp->b_mode |= MODE_CMODE;
        EXPECT_EQ(INSBRACE(c.n, c.c), TRUE);
        EXPECT_EQ(buffer_lines(), c.out);
        check_structure();
    }
    fresh({""});
    EXPECT_EQ(INSBRACE(1, 'x'), FALSE) << "not a closing fence";
}

// A "#" that has only blanks and tabs before it moves to the first column, where they are deleted;
// after text it is inserted as it is. INSPOUND takes no count, so the action ignores both of its
// arguments.
TEST_F(Random, CModePound)
{
    run_edit_cases(
        {
            {"after leading blanks", {"    "}, {0, 4}, TRUE, {"#"}, {0, 1}},
            {"after blanks and tabs", {"\t \t"}, {0, 3}, TRUE, {"#"}, {0, 1}},
            {"after text", {"  x"}, {0, 3}, TRUE, {"  x#"}, {0, 4}},
            {"blanks after the dot stay", {"  ab"}, {0, 2}, TRUE, {"#ab"}, {0, 1}},
            {"empty buffer", {}, {0, 0}, TRUE, {"#"}, {0, 1}},
        },
        [](int, int) { return INSPOUND(); });
}

TEST_F(Random, TypingInCMode)
{
    fresh({"int f() {"}, {0, 9});
    curbp->b_mode |= MODE_CMODE;
    // These go through the key handling, so the C-mode paths must be chosen by the keys
    // themselves. The first break indents by a tab, the second copies it, "}" takes it away again,
    // and "#" removes the two blanks typed before it.
    run_keys("\rreturn;\r}\r  #if");
    EXPECT_EQ(buffer_lines(), (Lines{"int f() {", "\treturn;", "}", "#if"}));
    check_structure();
}

// Counts the pauses made while a matching fence is shown; one pause stands for one flash.
int sleeps = 0;
// Takes the place of the terminal's sleep, so the tests see each pause without waiting for it.
int count_sleep(int)
{
    return ++sleeps;
}

// FMATCH is called with the dot just behind a closing fence, as after typing it. It returns TRUE
// whether or not it finds the partner, so only the count of pauses tells the cases apart.
TEST_F(Random, FlashingTheMatchingFence)
{
    term.t_sleep = count_sleep;
    struct Case
    {
        const char* name;
        Lines text;
        Pos dot;
        int top;
        int c;
        int flashes;
    };
    const Case cases[] = {
        {"opening fence on the same line", {"(a)"}, {0, 3}, 0, ')', 1},
        {"opening fence lines above", {"{", "x", "}"}, {2, 1}, 0, '}', 1},
        {"opening fence above the top line", {"{", "x", "}"}, {2, 1}, 1, '}', 0},
        {"no opening fence", {"a)"}, {0, 2}, 0, ')', 0},
        {"nested fence counted", {"[[]]"}, {0, 4}, 0, ']', 1},
        {"unbalanced", {"[]]"}, {0, 3}, 0, ']', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.dot);
        curwp->w_linep = nth_line(c.top);
        sleeps = 0;
        EXPECT_EQ(FMATCH(c.c), TRUE);
        EXPECT_EQ(sleeps, c.flashes);
        EXPECT_EQ(dot(), c.dot) << "the dot is put back";
    }
}

TEST_F(Random, GotoMatchingFence)
{
    // Every fence but the last has its partner. "(open" is at the bottom so that its search runs
    // to the end of the buffer and fails. The command looks at the character under the dot, not
    // the one before it, and a failure leaves the dot where it was.
    const Lines text = {"(a [b] c)", "{", " x", "}", "(open"};
    struct Case
    {
        const char* name;
        Pos start;
        int status;
        Pos end;
    };
    const Case cases[] = {
        {"forward to the closing parenthesis", {0, 0}, TRUE, {0, 8}},
        {"backward to the opening parenthesis", {0, 8}, TRUE, {0, 0}},
        {"bracket", {0, 3}, TRUE, {0, 5}},
        {"across lines", {1, 0}, TRUE, {3, 0}},
        {"back across lines", {3, 0}, TRUE, {1, 0}},
        {"not on a fence", {0, 1}, FALSE, {0, 1}},
        {"at a line end", {2, 2}, FALSE, {2, 2}},
        {"no partner", {4, 0}, FALSE, {4, 0}},
        {"end of the buffer", {5, 0}, FALSE, {5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(text, c.start);
        EXPECT_EQ(run(GETFENCE), c.status);
        EXPECT_EQ(dot(), c.end);
    }
}

// The indentation is that of the whole line as it was before the break. With four blanks and the
// dot at 1, the new line gets four more in front of the three carried over, which makes seven.
// With a count of 2 the line in between holds just the indentation.
TEST_F(Random, NewlineAndIndent)
{
    run_edit_cases(
        {
            {"copies tabs and blanks",
             {"\t  foo bar"},
             {0, 7},
             TRUE,
             {"\t  foo ", "\t  bar"},
             {1, 3}},
            {"twice",
             {"\t  foo bar"},
             {0, 7},
             TRUE,
             {"\t  foo ", "\t  ", "\t  bar"},
             {2, 3},
             TRUE,
             2},
            {"the whole line's indentation", {"    ab"}, {0, 1}, TRUE, {" ", "       ab"}, {1, 4}},
            {"no indentation", {"ab"}, {0, 1}, TRUE, {"a", "b"}, {1, 0}},
            {"negative", {"ab"}, {0, 1}, FALSE, {"ab"}, {0, 1}, TRUE, -1},
        },
        [](int f, int n) { return run(INDENT, f, n); });
}

// From an empty line the whole run around it goes; from a text line, the run that follows it. The
// dot ends on the line after the run. At the start of the buffer there is no line before the run,
// and the first empty line is kept.
TEST_F(Random, DeleteBlankLines)
{
    run_edit_cases(
        {
            {"on one of three empty lines",
             {"a", "", "", "", "b"},
             {2, 0},
             TRUE,
             {"a", "b"},
             {1, 0}},
            {"on a text line", {"a", "", "", "", "b"}, {0, 1}, TRUE, {"a", "b"}, {1, 0}},
            {"none to delete", {"a", "b"}, {0, 0}, TRUE, {"a", "b"}, {0, 0}},
            {"at the end of the buffer", {"a", "", ""}, {2, 0}, TRUE, {"a"}, {1, 0}},
            {"at the start of the buffer", {"", "", "a"}, {0, 0}, TRUE, {"", "a"}, {1, 0}},
            {"empty buffer", {}, {0, 0}, TRUE, {}, {0, 0}},
        },
        [](int f, int n) { return run(DEBLANK, f, n); });
}

// The directions differ when the count is too big. Forward deletes up to the end of the buffer and
// then reports failure; backward moves the dot to the start, fails and deletes nothing. A negative
// count turns the direction round. Going back from the end of the buffer only moves the dot,
// because the last line has no line after it to join.
TEST_F(Random, DeleteCharacters)
{
    run_edit_cases(
        {
            {"forward", {"abc"}, {0, 1}, TRUE, {"ac"}, {0, 1}},
            {"forward over a line end", {"ab", "cd"}, {0, 2}, TRUE, {"abcd"}, {0, 2}},
            {"forward at the end of the buffer", {"ab"}, {1, 0}, FALSE, {"ab"}, {1, 0}},
            {"forward 0", {"ab"}, {0, 0}, TRUE, {"ab"}, {0, 0}, TRUE, 0},
            {"forward -2 deletes backward", {"abc"}, {0, 3}, TRUE, {"a"}, {0, 1}, TRUE, -2},
            {"forward 32767 deletes what there is",
             {"ab", "c"},
             {0, 1},
             FALSE,
             {"a"},
             {0, 1},
             TRUE,
             32767},
        },
        [](int f, int n) { return run(FORWDEL, f, n); });
    run_edit_cases(
        {
            {"backward", {"abc"}, {0, 2}, TRUE, {"ac"}, {0, 1}},
            {"backward over a line end", {"ab", "cd"}, {1, 0}, TRUE, {"abcd"}, {0, 2}},
            {"backward at the start of the buffer", {"ab"}, {0, 0}, FALSE, {"ab"}, {0, 0}},
            {"backward past the start deletes nothing",
             {"abc"},
             {0, 2},
             FALSE,
             {"abc"},
             {0, 0},
             TRUE,
             5},
            {"backward -1 deletes forward", {"abc"}, {0, 0}, TRUE, {"bc"}, {0, 0}, TRUE, -1},
            {"backward from the end of the buffer", {"ab"}, {1, 0}, TRUE, {"ab"}, {0, 2}},
        },
        [](int f, int n) { return run(BACKDEL, f, n); });
}

// Without an argument the kill takes the rest of the line, or the line end if the dot is already
// there. A positive count takes that many line ends with the text before them, 0 goes back to the
// line's start, and a negative count goes back further. A line end is kept as \r. A count that
// cannot be met in full kills nothing.
TEST_F(Random, KillToEndOfLine)
{
    struct Case
    {
        const char* name;
        Pos start;
        int f;
        int n;
        int status;
        Lines out;
        std::string kill;
    };
    const Lines text = {"one", "two", "three"};
    const Case cases[] = {
        {"rest of the line", {0, 1}, FALSE, 1, TRUE, {"o", "two", "three"}, "ne"},
        {"the line end at the end of a line", {0, 3}, FALSE, 1, TRUE, {"onetwo", "three"}, "\r"},
        {"0: start of the line to the dot", {1, 2}, TRUE, 0, TRUE, {"one", "o", "three"}, "tw"},
        {"1: rest and the line end", {0, 1}, TRUE, 1, TRUE, {"otwo", "three"}, "ne\r"},
        {"2: rest and the next whole line", {0, 1}, TRUE, 2, TRUE, {"othree"}, "ne\rtwo\r"},
        {"-1: back to the line start and one line before",
         {1, 2},
         TRUE,
         -1,
         TRUE,
         {"o", "three"},
         "one\rtw"},
        {"more lines than the buffer has", {1, 0}, TRUE, 3, FALSE, text, ""},
        {"more lines before than there are", {1, 0}, TRUE, -2, FALSE, text, ""},
        {"32767", {0, 0}, TRUE, 32767, FALSE, text, ""},
        {"-32767", {2, 0}, TRUE, -32767, FALSE, text, ""},
        {"at the end of the buffer", {3, 0}, FALSE, 1, FALSE, text, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(text, c.start);
        EXPECT_EQ(run(KILLTEXT, c.f, c.n), c.status);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(current_kill(), c.kill);
        check_structure();
    }
    fresh({}, {0, 0});
    EXPECT_EQ(run(KILLTEXT), FALSE);
    check_structure();
}

TEST_F(Random, ConsecutiveKillsCollectInOneKill)
{
    // One command with its argument. For the deletions f decides more than the count: with TRUE
    // the text goes into the kill, with FALSE it is just deleted.
    struct Step
    {
        CommandFn fn;
        int f;
        int n;
    };
    struct Case
    {
        const char* name;
        Lines text;
        Pos start;
        std::vector<Step> steps;
        std::string kill;
        std::string previous_kill;
    };
    // Text is added in the order it was killed, so deleting c and then b backward gives "cb". In
    // the last case a is killed, b is deleted plainly and c is killed; the plain deletion breaks
    // the chain, leaving "c" with "a" one place back in the ring.
    const Case cases[] = {
        {"backward then forward line kills",
         {"abcd"},
         {0, 2},
         {{KILLTEXT, TRUE, 0}, {KILLTEXT, FALSE, 1}},
         "abcd",
         ""},
        {"three killing forward deletions",
         {"abcd"},
         {0, 0},
         {{FORWDEL, TRUE, 1}, {FORWDEL, TRUE, 1}, {FORWDEL, TRUE, 1}},
         "abc",
         ""},
        {"killing backward deletions append",
         {"abc"},
         {0, 3},
         {{BACKDEL, TRUE, 1}, {BACKDEL, TRUE, 1}},
         "cb",
         ""},
        {"line kills across lines",
         {"ab", "cd"},
         {0, 0},
         {{KILLTEXT, FALSE, 1}, {KILLTEXT, FALSE, 1}, {KILLTEXT, FALSE, 1}},
         "ab\rcd",
         ""},
        {"a motion between starts a new kill",
         {"ab", "cd"},
         {0, 0},
         {{KILLTEXT, FALSE, 1}, {FORWCHAR, FALSE, 1}, {KILLTEXT, FALSE, 1}},
         "cd",
         "ab"},
        {"a plain deletion between starts a new kill",
         {"abcd"},
         {0, 0},
         {{FORWDEL, TRUE, 1}, {FORWDEL, FALSE, 1}, {FORWDEL, TRUE, 1}},
         "c",
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.start);
        // Forgets the last command of the previous case, so that the first kill here is not taken
        // for its continuation.
        lastflag = 0;
        for (const Step& step : c.steps) run(step.fn, step.f, step.n);
        EXPECT_EQ(current_kill(), c.kill);
        int current = kill_index;
        // One place back in the ring. NRING is added first because the remainder of a negative
        // number is negative in C++: from index 0 this gives NRING - 1.
        kill_index = (kill_index + NRING - 1) % NRING;
        EXPECT_EQ(current_kill(), c.previous_kill);
        kill_index = current;
        check_structure();
        // Without this, the next case would find an old kill where it expects an empty one.
        CLEAR_RING(FALSE, 1);
    }
}

TEST_F(Random, ModesAndColours)
{
    struct Case
    {
        const char* name;
        std::string keys;
        int mode;
        int gmodes;
        int fcolor;
        int bcolor;
        int gf;
        int gb;
        const char* message;
    };
    // The starting colours are kept so that the rows can say which of the four a command must
    // leave alone.
    const int f0 = gfcolor;
    const int b0 = gbcolor;
    // "\x18m" adds a mode to the buffer or a colour to the window, "\x1bm" does so globally, and
    // "\x18\x0d" deletes a mode. Overwriting and replacing exclude each other, so the one set last
    // clears the other.
    const Case cases[] = {
        {"a lower-case colour sets the background", "\x18mred\r", 0, 0, f0, 1, gfcolor, gbcolor,
         ""},
        {"an upper-case first letter sets the foreground", "\x18mRed\r", 0, 0, 1, b0, gfcolor,
         gbcolor, ""},
        {"grey and gray differ", "\x18mGrey\r\x18mgray\r", 0, 0, 7, 8, gfcolor, gbcolor, ""},
        {"a mode name", "\x18mwrap\r", MODE_WRAP, 0, f0, b0, gfcolor, gbcolor, ""},
        {"deleting a mode", "\x18mwrap\r\x18mcmode\r\x18\x0dWRAP\r", MODE_CMODE, 0, f0, b0, gfcolor,
         gbcolor, ""},
        {"over then rep keeps rep", "\x1bmover\r\x1bmrep\r", 0, MODE_REP, f0, b0, gfcolor, gbcolor,
         ""},
        {"rep then over keeps over", "\x18mrep\r\x18mover\r", MODE_OVER, 0, f0, b0, gfcolor,
         gbcolor, ""},
        {"global colours", "\x1bmBlue\r\x1bmcyan\r", 0, 0, f0, b0, 4, 6, ""},
        {"no such mode", "\x18mbogus\r", 0, 0, f0, b0, gfcolor, gbcolor, "No such mode!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int keep_gf = gfcolor;
        const int keep_gb = gbcolor;
        fresh({"x"});
        // Both mode words are compared as a whole, so they must start without any bits set.
        curbp->b_mode = 0;
        gmode = 0;
        curwp->w_fcolor = f0;
        curwp->w_bcolor = b0;
        run_keys(c.keys);
        EXPECT_EQ(curbp->b_mode, c.mode);
        EXPECT_EQ(gmode, c.gmodes);
        EXPECT_EQ(curwp->w_fcolor, c.fcolor);
        EXPECT_EQ(curwp->w_bcolor, c.bcolor);
        EXPECT_EQ(gfcolor, c.gf);
        EXPECT_EQ(gbcolor, c.gb);
        if (*c.message != '\0') {
            EXPECT_EQ(last_message(), c.message);
        }
        // The global colour case changes these; later rows expect the values from when the table
        // was built.
        gfcolor = keep_gf;
        gbcolor = keep_gb;
    }
    // The commands above accept "red" and "wrap" in any case, but this lookup does no folding of
    // its own. A caller must pass upper case or get -1.
    EXPECT_EQ(LOOKUP_COLOR("WHITE"), 15);
    EXPECT_EQ(LOOKUP_COLOR("white"), -1) << "names are matched in upper case";
}

TEST_F(Random, StringsAndMessages)
{
    fresh({"ab"}, {0, 1});
    EXPECT_EQ(DOCMD("3 insert-string \"xy\""), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"axyxyxyb"}));
    EXPECT_EQ(dot(), (Pos{0, 7}));

    fresh({"abcdef"}, {0, 1});
    batch_set_input("XY\x1b");
    // "XY" twice covers the four characters b to e, so the line keeps its length. The escape in
    // the input ends the string.
    EXPECT_EQ(run(OVSTRING, TRUE, -2), TRUE) << "a negative count is made positive";
    EXPECT_EQ(buffer_lines(), (Lines{"aXYXYf"}));

    fresh({"ab"}, {0, 1});
    EXPECT_EQ(DOCMD("0 insert-string \"zz\""), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"ab"}));

    take_messages();
    // The text must be shown as it is: used as a printf format, the "% d" in it would be read as a
    // conversion.
    EXPECT_EQ(DOCMD("write-message \"50% done\""), TRUE);
    EXPECT_EQ(last_message(), "50% done");
    EXPECT_EQ(run(CLRMES), TRUE);
    EXPECT_EQ(last_message(), "");
    check_structure();
}

TEST_F(Random, QuoteCharacter)
{
    fresh({""});
    batch_set_input("\x07");
    EXPECT_EQ(run(QUOTE, TRUE, 3), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"\x07\x07\x07"}));
    // The length is given because the key starts with a zero byte, at which a plain string
    // constant would end.
    batch_set_input(std::string("\0\x08P", 3));  // the Up key
    EXPECT_EQ(run(QUOTE, TRUE, 2), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"\x07\x07\x07"
                                     "FNPFNP"}))
        << "a function key goes in by name";
    batch_set_input("x");
    // A count of 0 succeeds and a negative one fails; neither inserts the character.
    EXPECT_EQ(run(QUOTE, TRUE, 0), TRUE);
    batch_set_input("x");
    EXPECT_EQ(run(QUOTE, TRUE, -1), FALSE);
    EXPECT_EQ(buffer_lines(), (Lines{"\x07\x07\x07"
                                     "FNPFNP"}));
}

TEST_F(Random, BadInputKeepsTheBufferWhole)
{
    // The third field holds the keys for commands that ask for input: a mode name ends with a
    // carriage return, a string with an escape.
    sweep({
        {"set-fill-column", SETFILLCOL},
        {"buffer-position", SHOWCPOS},
        {"transpose-characters", TWIDDLE},
        {"quote-character", QUOTE, "q"},
        {"handle-tab", TAB},
        {"open-line", OPENLINE},
        {"newline", NEWLINE},
        {"newline-and-indent", INDENT},
        {"delete-blank-lines", DEBLANK},
        {"delete-next-character", FORWDEL},
        {"delete-previous-character", BACKDEL},
        {"kill-to-end-of-line", KILLTEXT},
        {"goto-matching-fence", GETFENCE},
        {"clear-message-line", CLRMES},
        {"add-mode", SETMOD, "cmode\r"},
        {"delete-mode", DELMODE, "view\r"},
        {"insert-string", ISTRING, "ab\x1b"},
        {"overwrite-string", OVSTRING, "ab\x1b"},
    });
    // In C mode the line break and the fences take their own paths.
    sweep({
        {"newline in C mode",
         [](int f, int n) {
             // Set on each call, so the C-mode path is taken whatever buffer the call is given.
             curbp->b_mode |= MODE_CMODE;
             return NEWLINE(f, n);
         }},
        {"closing brace", [](int, int n) { return INSBRACE(n, '}'); }},
        {"pound", [](int, int) { return INSPOUND(); }},
        {"flash", [](int, int) { return FMATCH(')'); }},
    });
}

}  // namespace
