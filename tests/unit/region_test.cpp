// Regions: finding the text between dot and mark 0 in either order, the region commands on
// regions of three lines, one line and none, the line commands with counts, narrowing and
// widening with edits in between, and the refusals without a mark or in VIEW mode.
#include "region.hpp"

#include <gtest/gtest.h>

#include <string>

#include "basic.hpp"
#include "edit_support.hpp"
#include "random.hpp"
#include "word.hpp"

namespace {

using namespace edit;

class Region : public ::testing::Test
{
   protected:
    // SetUp runs before each test, so marks, modes and windows made by one test are set up afresh
    // for the next. Cases inside a test share one editor and rely on fresh instead.
    void SetUp() override { start_editor(24, 80); }
};

TEST_F(Region, FindingTheRegion)
{
    const Lines text = {"first", "second line", "", "fourth"};
    // Positions are {line, offset}, both counted from 0, and a line number equal to the number of
    // lines is the end of the buffer. The size counts one character for every line end inside the
    // region.
    struct Case
    {
        const char* name;
        Pos dot;
        Pos mark;
        Pos start;
        long size;
        int lines;
    };
    const Case cases[] = {
        {"mark after the dot", {0, 2}, {3, 3}, {0, 2}, 4 + 12 + 1 + 3, 4},
        {"mark before the dot", {3, 3}, {0, 2}, {0, 2}, 4 + 12 + 1 + 3, 4},
        {"same line, mark first", {1, 7}, {1, 2}, {1, 2}, 5, 1},
        {"same place", {1, 4}, {1, 4}, {1, 4}, 0, 1},
        {"mark at the end of the buffer", {1, 0}, {4, 0}, {1, 0}, 12 + 1 + 7, 3},
        {"dot at the end of the buffer", {4, 0}, {2, 0}, {2, 0}, 1 + 7, 2},
        {"ending at a line start leaves that line out", {0, 0}, {2, 0}, {0, 0}, 6 + 12, 2},
        {"both at the end of the buffer", {4, 0}, {4, 0}, {4, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(text, c.dot);
        set_mark(0, c.mark);
        REGION region;
        // An ASSERT, not an EXPECT, since the checks below read fields that have no value if
        // GETREGION fails.
        ASSERT_EQ(GETREGION(&region), TRUE);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Pos{line_index(region.r_linep), region.r_offset}), c.start);
        EXPECT_EQ(region.r_size, c.size);
        // REGLINES has to run after GETREGION here because it moves the dot. When the mark comes
        // first, as in {3, 3} with the mark at {0, 2}, the dot ends up at {0, 2}.
        EXPECT_EQ(REGLINES(), c.lines);
        EXPECT_EQ(dot(), c.start) << "REGLINES puts the dot on the region start";
    }
}

TEST_F(Region, RegionText)
{
    // The region runs from "b" over the line end to "c". The line end becomes a single "\r", so
    // the string has 3 characters and a closing null.
    fresh({"ab", "cd"}, {0, 1});
    set_mark(0, {1, 1});
    REGION region;
    ASSERT_EQ(GETREGION(&region), TRUE);
    char text[16];
    EXPECT_STREQ(REGTOSTR(text, &region), "b\rc");

    fresh({std::string(300, 'x')});
    set_mark(0, {1, 0});
    char value[NSTRING];
    EXPECT_EQ(std::string(GETREG(value)), std::string(127, 'x'));

    // Loading the text again leaves no mark, so there is no region and GETREG hands back the word
    // "ERROR" in place of text.
    fresh({"ab"});
    EXPECT_STREQ(GETREG(value), "ERROR");
}

TEST_F(Region, NoMarkIsReported)
{
    struct Command
    {
        const char* name;
        CommandFn fn;
    };
    // WORDCOUNT and COPYREGION change no text but need a region as much as the others, so they
    // must give the same refusal.
    const Command commands[] = {
        {"kill-region", KILLREGION},
        {"copy-region", COPYREGION},
        {"case-region-lower", LOWERREGION},
        {"case-region-upper", UPPERREGION},
        {"narrow-to-region", NARROW},
        {"indent-region", INDENT_REGION},
        {"undent-region", UNDENT_REGION},
        {"detab-region", DETAB},
        {"entab-region", ENTAB},
        {"trim-region", TRIM},
        {"count-words", WORDCOUNT},
    };
    // The text gives the commands something to change: a leading tab for undent and detab,
    // trailing blanks for trim, and letters of both cases. An unchanged buffer therefore shows
    // that the command stopped before its work.
    const Lines text = {"\tab  ", "CD"};
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        fresh(text, {0, 1});
        EXPECT_EQ(run(c.fn), FALSE);
        EXPECT_EQ(last_message(), "No mark set in this window");
        EXPECT_EQ(buffer_lines(), text);
        // Matters for NARROW: a refusal that had already set the flag would leave the buffer
        // marked as narrowed with no lines hidden.
        EXPECT_FALSE(curbp->b_flag & BUF_NARROWED);
    }
}

TEST_F(Region, ViewModeRefuses)
{
    // COPYREGION is left out because it reads the text without changing it; it is run separately
    // below and must succeed.
    const CommandFn commands[] = {KILLREGION,    LOWERREGION, UPPERREGION, INDENT_REGION,
                                  UNDENT_REGION, DETAB,       ENTAB,       TRIM};
    const Lines text = {"\tab  ", "CD"};
    for (CommandFn fn : commands) {
        fresh(text, {0, 0});
        // The mark at the end of the buffer makes a valid region of both lines, so a FALSE result
        // comes from VIEW mode and not from a missing mark.
        set_mark(0, {2, 0});
        curbp->b_mode |= MODE_VIEW;
        EXPECT_EQ(run(fn), FALSE);
        EXPECT_EQ(last_message(), "[Key illegal in VIEW mode]");
        EXPECT_EQ(buffer_lines(), text);
    }
    fresh(text, {0, 0});
    set_mark(0, {2, 0});
    curbp->b_mode |= MODE_VIEW;
    EXPECT_EQ(run(COPYREGION), TRUE) << "copying is allowed";
    // The region reaches past the last line, so the copy ends with that line's "\r" as well.
    EXPECT_EQ(current_kill(), "\tab  \rCD\r");
}

// One command on a region given by the caller. f tells whether a count was typed and n is that
// count; out is the whole buffer afterwards, and kill the whole kill text, empty for commands that
// must leave it alone.
struct CommandCase
{
    const char* name;
    CommandFn fn;
    int f;
    int n;
    Lines out;
    std::string kill;
};

// Runs each case on a new copy of the text with the same dot and mark. Nothing may carry over
// between cases: "upper" expects an empty kill text although "copy" has just filled it.
void run_on_regions(const Lines& text,
                    Pos dot_at,
                    Pos mark_at,
                    std::initializer_list<CommandCase> cases)
{
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(text, dot_at);
        // The mark is set after the text is loaded because it names a position in that text.
        set_mark(0, mark_at);
        // TRUE is expected even when nothing changes, as for undent on lines without leading tabs
        // or for a kill of an empty region.
        EXPECT_EQ(run(c.fn, c.f, c.n), TRUE);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(current_kill(), c.kill);
        check_structure();
    }
}

// Shared by the region tests below. The tab follows five letters, so with tab stops 8 columns
// apart it expands to 3 blanks. The third line has blanks at both ends, which trim and indent must
// treat differently.
const Lines sample = {"Alpha beta", "Gamma\tdelta", "  Epsilon  ", "zeta"};

TEST_F(Region, CommandsOnThreeLines)
{
    // The region starts at "beta" and ends after "  Ep", 5 + 12 + 4 = 21 characters. Kill and the
    // case commands stop exactly there, so "silon" keeps its case and is joined to "Alpha ".
    // Indent, detab and trim take whole lines instead: the tabs of indent go before "Alpha",
    // outside the region, and trim removes blanks after the dot on the last line.
    run_on_regions(
        sample, {2, 4}, {0, 6},
        {
            {"kill", KILLREGION, FALSE, 1, {"Alpha silon  ", "zeta"}, "beta\rGamma\tdelta\r  Ep"},
            {"copy", COPYREGION, FALSE, 1, sample, "beta\rGamma\tdelta\r  Ep"},
            {"upper",
             UPPERREGION,
             FALSE,
             1,
             {"Alpha BETA", "GAMMA\tDELTA", "  EPsilon  ", "zeta"},
             ""},
            {"lower",
             LOWERREGION,
             FALSE,
             1,
             {"Alpha beta", "gamma\tdelta", "  epsilon  ", "zeta"},
             ""},
            {"indent",
             INDENT_REGION,
             FALSE,
             1,
             {"\tAlpha beta", "\tGamma\tdelta", "\t  Epsilon  ", "zeta"},
             ""},
            {"indent 2",
             INDENT_REGION,
             TRUE,
             2,
             {"\t\tAlpha beta", "\t\tGamma\tdelta", "\t\t  Epsilon  ", "zeta"},
             ""},
            {"undent without tabs", UNDENT_REGION, FALSE, 1, sample, ""},
            {"detab", DETAB, FALSE, 1, {"Alpha beta", "Gamma   delta", "  Epsilon  ", "zeta"}, ""},
            {"trim from the region start",
             TRIM,
             FALSE,
             1,
             {"Alpha beta", "Gamma\tdelta", "  Epsilon", "zeta"},
             ""},
        });
}

TEST_F(Region, CommandsOnOneLine)
{
    // The region is "Gamma", offsets 0 to 5, and the tab at offset 5 is the first character
    // outside it. Kill leaves that tab in place, while detab expands it because it works on the
    // whole line.
    run_on_regions(
        sample, {1, 5}, {1, 0},
        {
            {"kill",
             KILLREGION,
             FALSE,
             1,
             {"Alpha beta", "\tdelta", "  Epsilon  ", "zeta"},
             "Gamma"},
            {"copy", COPYREGION, FALSE, 1, sample, "Gamma"},
            {"upper",
             UPPERREGION,
             FALSE,
             1,
             {"Alpha beta", "GAMMA\tdelta", "  Epsilon  ", "zeta"},
             ""},
            {"indent",
             INDENT_REGION,
             FALSE,
             1,
             {"Alpha beta", "\tGamma\tdelta", "  Epsilon  ", "zeta"},
             ""},
            {"detab", DETAB, FALSE, 1, {"Alpha beta", "Gamma   delta", "  Epsilon  ", "zeta"}, ""},
        });
}

TEST_F(Region, CommandsOnAnEmptyRegion)
{
    // Dot and mark at the same place make 0 characters but 1 line. Commands on characters
    // therefore change nothing, and indent still shifts that line.
    run_on_regions(sample, {2, 3}, {2, 3},
                   {
                       {"kill deletes nothing", KILLREGION, FALSE, 1, sample, ""},
                       {"copy", COPYREGION, FALSE, 1, sample, ""},
                       {"upper", UPPERREGION, FALSE, 1, sample, ""},
                       {"indent works on the dot's line",
                        INDENT_REGION,
                        FALSE,
                        1,
                        {"Alpha beta", "Gamma\tdelta", "\t  Epsilon  ", "zeta"},
                        ""},
                   });
    fresh(sample, {0, 0});
    set_mark(0, {0, 0});
    // Copying nothing counts as success and gives the usual message.
    EXPECT_EQ(run(COPYREGION), TRUE);
    EXPECT_EQ(last_message(), "[region copied]");
}

TEST_F(Region, KillAndCopyContinueAKill)
{
    fresh({"one two three"}, {0, 4});
    set_mark(0, {0, 8});
    // With a count of 0, KILLTEXT deletes from the dot back to the line start, here "one ",
    // leaving "two three" with the dot at 0.
    EXPECT_EQ(run(KILLTEXT, TRUE, 0), TRUE);
    // The mark is set again for the shortened line, where "two " now lies between offsets 0 and 4.
    // KILLREGION adds it to the kill text instead of starting a new one.
    set_mark(0, {0, 4});
    EXPECT_EQ(run(KILLREGION), TRUE);
    EXPECT_EQ(current_kill(), "one two ");
    // After the kill the dot and mark 0 meet at offset 0, so this copy has an empty region. It
    // must leave the kill text as it is, neither clearing nor repeating it.
    EXPECT_EQ(run(COPYREGION), TRUE);
    EXPECT_EQ(current_kill(), "one two ") << "an empty region adds nothing";
    EXPECT_EQ(buffer_lines(), (Lines{"three"}));
}

TEST_F(Region, LineCommands)
{
    // A row for commands that work on lines, with the dot at a chosen line and the mark at the end
    // of the buffer.
    struct Case
    {
        const char* name;
        Lines text;
        Pos dot;
        // In C mode, indent leaves lines starting with "#" where they are; the first two cases
        // show the difference.
        bool cmode;
        CommandFn fn;
        int f;
        // The count means two things. For indent and undent it is the number of tabs per line, and
        // the region still picks the lines. For detab, entab and trim it is the number of lines: 2
        // takes the dot's line and the next, -2 the dot's line and the one above, and 32767 stops
        // at the end of the buffer.
        int n;
        Lines out;
    };
    // Entab replaces blanks where a run reaches a tab stop. "x" and 9 blanks fill columns 0 to 9:
    // the 7 blanks up to column 8 become a tab and 2 remain. Five blanks after "x" end at column 6
    // and stay, and so does a lone blank just before a stop. Trim with the dot at offset 3 cuts
    // "ab   " to "ab ", as the blank before the dot is kept.
    const Case cases[] = {
        {"indent 2 skips directives in C mode",
         {"int a;", "#define X", "b;"},
         {0, 0},
         true,
         INDENT_REGION,
         TRUE,
         2,
         {"\t\tint a;", "#define X", "\t\tb;"}},
        {"indent does not skip directives otherwise",
         {"#x", "y"},
         {0, 0},
         false,
         INDENT_REGION,
         FALSE,
         1,
         {"\t#x", "\ty"}},
        {"undent removes tabs only",
         {"\t\tx", "  y", "\tz"},
         {0, 0},
         false,
         UNDENT_REGION,
         FALSE,
         1,
         {"\tx", "  y", "z"}},
        {"undent 3 stops at the first non-tab",
         {"\t\tx", "\t \ty"},
         {0, 0},
         false,
         UNDENT_REGION,
         TRUE,
         3,
         {"x", " \ty"}},
        {"detab a letter, a tab and a letter",
         {"a\tb"},
         {0, 0},
         false,
         DETAB,
         FALSE,
         1,
         {"a       b"}},
        {"detab with a count",
         {"\ta", "\tb", "\tc"},
         {0, 0},
         false,
         DETAB,
         TRUE,
         2,
         {"        a", "        b", "\tc"}},
        {"detab backward",
         {"\ta", "\tb", "\tc"},
         {2, 0},
         false,
         DETAB,
         TRUE,
         -2,
         {"\ta", "        b", "        c"}},
        {"entab eight leading blanks", {"        x"}, {0, 0}, false, ENTAB, FALSE, 1, {"\tx"}},
        {"entab a run ending on a tab stop",
         {"a       b"},
         {0, 0},
         false,
         ENTAB,
         FALSE,
         1,
         {"a\tb"}},
        {"entab keeps a single blank before a tab stop",
         {"abcdefg h"},
         {0, 0},
         false,
         ENTAB,
         FALSE,
         1,
         {"abcdefg h"}},
        {"entab keeps trailing blanks", {"x     "}, {0, 0}, false, ENTAB, FALSE, 1, {"x     "}},
        {"entab converts a run up to the tab stop it crosses",
         {"x         "},
         {0, 0},
         false,
         ENTAB,
         FALSE,
         1,
         {"x\t  "}},
        {"entab turns blanks and a tab into one tab",
         {"   \tx"},
         {0, 0},
         false,
         ENTAB,
         FALSE,
         1,
         {"\tx"}},
        {"trim 3 lines",
         {"a  ", "b\t", "c \t ", "d "},
         {0, 0},
         false,
         TRIM,
         TRUE,
         3,
         {"a", "b", "c", "d "}},
        {"trim backward", {"a  ", "b\t", "c  "}, {2, 0}, false, TRIM, TRUE, -2, {"a  ", "b", "c"}},
        {"trim never below the dot", {"ab   "}, {0, 3}, false, TRIM, TRUE, 1, {"ab "}},
        {"a count beyond the buffer",
         {"\ta", "\tb"},
         {0, 0},
         false,
         DETAB,
         TRUE,
         32767,
         {"        a", "        b"}},
        {"a negative count beyond the buffer",
         {"a  ", "b  "},
         {1, 0},
         false,
         TRIM,
         TRUE,
         -32767,
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.dot);
        if (c.cmode)
            curbp->b_mode |= MODE_CMODE;
        // Puts the end of the region past the last line, so a command without a count covers
        // everything from the dot down. The cast avoids a narrowing conversion inside the braces.
        set_mark(0, {static_cast<int>(c.text.size()), 0});
        EXPECT_EQ(run(c.fn, c.f, c.n), TRUE);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_FALSE(lastflag & CMD_VMOVE) << "the next line motion takes a new goal";
        check_structure();
    }
}

TEST_F(Region, TrimKeepsOtherPanesValid)
{
    fresh({"abc    "}, {0, 0});
    WINDOW* other = split_pane();
    // Offset 7 is the end of the line and 6 lies among its trailing blanks. Trim shortens the line
    // to 3 characters, so both positions in the other window must be moved back or they would
    // point past the text.
    other->w_doto = 7;
    other->w_markp[3] = curwp->w_dotp;
    other->w_marko[3] = 6;
    EXPECT_EQ(run(TRIM, TRUE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"abc"}));
    check_structure();
}

const Lines seven = {"l1", "l2", "line three", "l4", "l5", "line six", "l7"};

TEST_F(Region, NarrowEditWiden)
{
    fresh(seven, {5, 4});
    set_mark(0, {2, 3});
    // This mark and the other window's dot and mark 2 lie on lines about to be hidden, on both
    // sides of the kept part.
    set_mark(4, {6, 1});
    WINDOW* other = split_pane();
    other->w_dotp = nth_line(0);
    other->w_markp[2] = nth_line(6);

    EXPECT_EQ(run(NARROW), TRUE);
    EXPECT_EQ(last_message(), "[Buffer is narrowed]");
    EXPECT_TRUE(curbp->b_flag & BUF_NARROWED);
    EXPECT_EQ(buffer_lines(), (Lines{"line three", "l4", "l5"}));
    EXPECT_TRUE(curwp->w_flag & WIN_MODE);
    check_structure();

    // The narrowed part has its own end position after "l5". One step back from it must land at
    // the end of "l5" and not in the hidden text.
    EXPECT_EQ(run(GOTOEOB), TRUE);
    EXPECT_EQ(run(BACKCHAR), TRUE);
    EXPECT_EQ(dot(), (Pos{2, 2})) << "the end of the narrowed part is the end of line 5";

    // Edit inside: insert at the top, remove the middle line, add at the bottom.
    EXPECT_EQ(run(GOTOBOB), TRUE);
    // Changes the first kept line, which borders the lines hidden above.
    EXPECT_EQ(LINSERT(1, 'X'), TRUE);
    EXPECT_EQ(run(FORWLINE), TRUE);
    // Moves to offset 0 first, so that the kill with a count of 1 takes all of "l4" with its line
    // end.
    EXPECT_EQ(run(GOTOBOL), TRUE);
    EXPECT_EQ(run(KILLTEXT, TRUE, 1), TRUE);
    EXPECT_EQ(run(GOTOEOB), TRUE);
    // There is no line at the end position, so the text becomes a new last line. Widening must
    // then put it before "line six".
    EXPECT_EQ(LINSTR("new"), TRUE);
    EXPECT_EQ(run(NARROW), FALSE);
    EXPECT_EQ(last_message(), "%This buffer is already narrowed");
    EXPECT_EQ(buffer_lines(), (Lines{"Xline three", "l5", "new"}));
    check_structure();

    EXPECT_EQ(run(GOTOEOB), TRUE);
    set_mark(7, {3, 0});
    EXPECT_EQ(run(WIDEN), TRUE);
    EXPECT_EQ(last_message(), "[Buffer is widened]");
    EXPECT_FALSE(curbp->b_flag & BUF_NARROWED);
    EXPECT_EQ(buffer_lines(), (Lines{"l1", "l2", "Xline three", "l5", "new", "line six", "l7"}));
    EXPECT_EQ(dot(), (Pos{5, 0})) << "the dot at the end goes to the first line hidden below";
    EXPECT_EQ(mark(7), (Pos{5, 0}));
    check_structure();

    EXPECT_EQ(run(WIDEN), FALSE);
    EXPECT_EQ(last_message(), "%This buffer is not narrowed");
}

TEST_F(Region, NarrowRefusals)
{
    fresh(seven, {2, 1});
    // Both ends are inside "line three". The command refuses but has already moved the dot, from
    // offset 1 to the line start.
    set_mark(0, {2, 8});
    EXPECT_EQ(run(NARROW), FALSE);
    EXPECT_EQ(last_message(), "%Must narrow at least 1 full line");
    EXPECT_EQ(dot(), (Pos{2, 0}));
    EXPECT_EQ(buffer_lines(), seven);

    fresh(seven, {2, 1});
    // Offset 10 is the length of "line three", before its line end. Only a mark at {3, 0} would
    // take in the full line.
    set_mark(0, {2, 10});
    EXPECT_EQ(run(NARROW), FALSE) << "a region ending at its line's end is still within one line";
    check_structure();
}

TEST_F(Region, NarrowAtTheBufferEnds)
{
    struct Case
    {
        const char* name;
        Pos dot;
        Pos mark;
        Lines kept;
    };
    // These cases leave nothing hidden above, nothing hidden below, or nothing hidden at all. In
    // the last one the region stops at offset 2 of "l7", short of its line end, so that line is
    // hidden.
    const Case cases[] = {
        {"from the first line", {0, 1}, {2, 0}, {"l1", "l2"}},
        {"to the end of the buffer", {5, 2}, {7, 0}, {"line six", "l7"}},
        {"the whole buffer", {0, 0}, {7, 0}, seven},
        {"ending at the last line's end leaves it out", {4, 0}, {6, 2}, {"l5", "line six"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(seven, c.dot);
        set_mark(0, c.mark);
        EXPECT_EQ(run(NARROW), TRUE);
        EXPECT_EQ(buffer_lines(), c.kept);
        check_structure();
        EXPECT_EQ(run(WIDEN), TRUE);
        // Widening without edits must give back the seven lines in their old order.
        EXPECT_EQ(buffer_lines(), seven);
        check_structure();
    }
}

TEST_F(Region, NarrowThenDeleteEverythingThenWiden)
{
    fresh(seven, {2, 0});
    set_mark(0, {5, 0});
    EXPECT_EQ(run(NARROW), TRUE);
    EXPECT_EQ(run(GOTOBOB), TRUE);
    // Sets the mark at the top before the dot goes to the end, so the kill takes all three kept
    // lines and the narrowed buffer becomes empty.
    EXPECT_EQ(run(SETMARK), TRUE);
    EXPECT_EQ(run(GOTOEOB), TRUE);
    EXPECT_EQ(run(KILLREGION), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{});
    check_structure();
    EXPECT_EQ(run(WIDEN), TRUE);
    // With nothing left between them, the hidden parts must join directly, "l2" followed by "line
    // six".
    EXPECT_EQ(buffer_lines(), (Lines{"l1", "l2", "line six", "l7"}));
    check_structure();
}

TEST_F(Region, NarrowedBufferInAnotherScreen)
{
    fresh(seven, {1, 0});
    // The second screen shows the same buffer, so its positions must also stay valid when lines
    // are hidden and brought back.
    add_screen("SECOND", curbp);
    set_mark(0, {3, 0});
    EXPECT_EQ(run(NARROW), TRUE);
    check_structure();
    EXPECT_EQ(run(WIDEN), TRUE);
    check_structure();
}

TEST_F(Region, BadInputKeepsTheBufferWhole)
{
    // WIDEN is swept along with NARROW, so it also meets buffers that are not narrowed. A new
    // region command needs its own row here to be covered.
    sweep({
        {"kill-region", KILLREGION},
        {"copy-region", COPYREGION},
        {"case-region-lower", LOWERREGION},
        {"case-region-upper", UPPERREGION},
        {"narrow-to-region", NARROW},
        {"widen-from-region", WIDEN},
        {"indent-region", INDENT_REGION},
        {"undent-region", UNDENT_REGION},
        {"detab-region", DETAB},
        {"entab-region", ENTAB},
        {"trim-region", TRIM},
    });
}

}  // namespace
