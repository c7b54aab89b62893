// Words and paragraphs: word motion and its failures at the buffer ends, word case, word kills
// feeding one kill, word wrap while typing, paragraph fill to a fill column (tabs counted to the
// next multiple of 8, sentence ends kept as typed), paragraph kills and word counts.
#include "word.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "basic.hpp"
#include "char.hpp"
#include "edit_support.hpp"
#include "random.hpp"

namespace {

using namespace edit;

// Every test starts from start_editor with a 24 by 80 screen. Settings such as fillcol, tabsize
// and wlflag live outside the fixture, so tests that change them mostly put them back by hand at
// their end.
class Word : public ::testing::Test
{
   protected:
    void SetUp() override { start_editor(24, 80); }
};

// One row for run_cases: the text and dot before the command, then the status, text and dot
// expected after it. f and n come last so that a row can leave them out, which means a command run
// without an argument. A Pos is line, then column, both from 0; the end of a one-line buffer is
// {1, 0}, one past its last line.
struct Case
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

// Each row starts from its own fresh buffer, so no row depends on an earlier one. The checks are
// EXPECT, not ASSERT: a failing row is reported under its name and the rest still run. Text and
// dot are compared for failing commands too, because a motion that returns FALSE may still move
// the dot.
void run_cases(CommandFn fn, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.start);
        EXPECT_EQ(run(fn, c.f, c.n), c.status);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(dot(), c.end);
        check_structure();
    }
}

TEST_F(Word, Motion)
{
    // "alpha" fills columns 0 to 4, the blank is column 5, and "beta" fills 6 to 9, so 10 is the
    // end of the line. From column 7 there is no further word: FORWWORD returns FALSE but leaves
    // the dot at {1, 0} instead of putting it back.
    const Lines ab = {"alpha beta"};
    run_cases(
        FORWWORD,
        {
            {"to the next word", ab, {0, 0}, TRUE, ab, {0, 6}},
            {"inside the last word", ab, {0, 7}, FALSE, ab, {1, 0}},
            {"across a line end and blanks", {"ab", "  cd"}, {0, 0}, TRUE, {"ab", "  cd"}, {1, 2}},
            {"two words", {"a b c"}, {0, 0}, TRUE, {"a b c"}, {0, 4}, TRUE, 2},
            {"zero words", ab, {0, 2}, TRUE, ab, {0, 2}, TRUE, 0},
            {"negative goes back", ab, {0, 8}, TRUE, ab, {0, 6}, TRUE, -1},
            {"empty buffer", {}, {0, 0}, FALSE, {}, {0, 0}},
            {"at the end", ab, {1, 0}, FALSE, ab, {1, 0}},
        });
    // ENDWORD stops just after the last letter, column 5 for "alpha". On a blank it first skips to
    // the next word, so from 5 it goes to 10. With 32767 it runs out of words and fails with the
    // dot at the end of the buffer.
    run_cases(ENDWORD, {
                           {"to the end of the word", ab, {0, 0}, TRUE, ab, {0, 5}},
                           {"from a blank", ab, {0, 5}, TRUE, ab, {0, 10}},
                           {"past the last word", ab, {0, 10}, FALSE, ab, {1, 0}},
                           {"32767", ab, {0, 0}, FALSE, ab, {1, 0}, TRUE, 32767},
                       });
    // Landing on the first word of the buffer counts as a failure: from column 6 of "alpha beta"
    // the dot does reach {0, 0}, but the status is FALSE. The same step in "ab cd ef" ends at
    // column 3, short of the buffer start, and returns TRUE.
    run_cases(BACKWORD,
              {
                  {"to the start of the word", ab, {0, 8}, TRUE, ab, {0, 6}},
                  {"from a word start into the first word", ab, {0, 6}, FALSE, ab, {0, 0}},
                  {"from a later word start", {"ab cd ef"}, {0, 6}, TRUE, {"ab cd ef"}, {0, 3}},
                  {"into the first word of the buffer", ab, {0, 3}, FALSE, ab, {0, 0}},
                  {"at the start of the buffer", ab, {0, 0}, FALSE, ab, {0, 0}},
                  {"from the end of the buffer", ab, {1, 0}, TRUE, ab, {0, 6}},
                  {"negative goes forward", ab, {0, 0}, TRUE, ab, {0, 6}, TRUE, -1},
                  {"over a line end", {"x ab", "cd"}, {1, 0}, TRUE, {"x ab", "cd"}, {0, 2}},
              });
}

TEST_F(Word, WordCharacterList)
{
    fresh({"abc_1 abc d"});
    wlflag = TRUE;
    // The table is cleared first so that just a, b and c count as word characters while wlflag is
    // TRUE. The cast to unsigned char keeps an index from going negative where char is signed.
    std::memset(wordlist, 0, sizeof wordlist);
    for (const char* cp = "abc"; *cp != '\0'; ++cp) wordlist[static_cast<unsigned char>(*cp)] = 1;
    EXPECT_EQ(run(FORWWORD), TRUE);
    EXPECT_EQ(dot(), (Pos{0, 6})) << "digits and \"_\" separate words under the list";
    // Back to the built-in rule. FORWWORD reaches column 6 under either rule; ENDWORD from column
    // 3 tells them apart. Here "_1" is part of a word that ends at 5, while under the list the
    // next word end would be 9, after the second "abc".
    wlflag = FALSE;
    set_dot({0, 0});
    EXPECT_EQ(run(FORWWORD), TRUE);
    EXPECT_EQ(dot(), (Pos{0, 6}));
    set_dot({0, 3});
    EXPECT_EQ(run(ENDWORD), TRUE);
    EXPECT_EQ(dot(), (Pos{0, 5})) << "the built-in rule takes \"_\" and digits";
}

TEST_F(Word, Case)
{
    // The character at the dot is treated as the first letter, even in mid-word: from column 2 of
    // "hELLO" the L stays upper and "LO" becomes "lo", giving "hELlo". A negative count is
    // refused, while zero succeeds and changes nothing.
    run_cases(CAPWORD, {
                           {"capitalize two words",
                            {"hELLO wORLD"},
                            {0, 0},
                            TRUE,
                            {"Hello World"},
                            {0, 11},
                            TRUE,
                            2},
                           {"from inside a word", {"hELLO"}, {0, 2}, TRUE, {"hELlo"}, {0, 5}},
                           {"negative", {"abc"}, {0, 0}, FALSE, {"abc"}, {0, 0}, TRUE, -1},
                           {"zero", {"abc"}, {0, 0}, TRUE, {"abc"}, {0, 0}, TRUE, 0},
                       });
    // Asking for too many words changes those that exist before failing: "ab cd" becomes "AB CD"
    // and the status is FALSE. This differs from DELFWORD, which deletes nothing in that
    // situation.
    run_cases(
        UPPERWORD,
        {
            {"upper one word", {"  abc def"}, {0, 0}, TRUE, {"  ABC def"}, {0, 5}},
            {"more words than there are", {"ab cd"}, {0, 0}, FALSE, {"AB CD"}, {1, 0}, TRUE, 32767},
            {"at the end of the buffer", {"ab"}, {1, 0}, FALSE, {"ab"}, {1, 0}},
            {"empty buffer", {}, {0, 0}, FALSE, {}, {0, 0}},
        });
    // Letters above 0x7f need their own mapping, since the ASCII step of 0x20 does not hold for
    // them: 0x80 goes up by 7 to 0x87, and 0x8e goes down by 10 to 0x84.
    run_cases(LOWERWORD,
              {
                  {"lower across a line", {"AB", "CD EF"}, {0, 2}, TRUE, {"AB", "cd EF"}, {1, 2}},
                  {"upper half letters", {"\x80\x8e"}, {0, 0}, TRUE, {"\x87\x84"}, {0, 2}},
              });
    fresh({"abc"});
    curbp->b_mode |= MODE_VIEW;
    EXPECT_EQ(run(UPPERWORD), FALSE);
    EXPECT_EQ(buffer_lines(), (Lines{"abc"}));
}

TEST_F(Word, CaseMarksTheBufferChangedOnlyWhenTextChanges)
{
    // The first UPPERWORD passes over "ABC", which is already upper case, so the flag must stay
    // clear. The second goes on from there to "def" and really changes text.
    fresh({"ABC def"});
    EXPECT_EQ(run(UPPERWORD), TRUE);
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
    EXPECT_EQ(run(UPPERWORD), TRUE);
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
}

TEST_F(Word, DeleteWords)
{
    // kill is the exact text expected in the current kill, with each line break stored as \r. Rows
    // that delete nothing expect an empty string, so a refused command must not leave anything in
    // the kill.
    struct KillCase
    {
        const char* name;
        Lines text;
        Pos start;
        CommandFn fn;
        int f;
        int n;
        int status;
        Lines out;
        std::string kill;
    };
    // DELFWORD with a count of 1 or more takes the blanks and line break after the word as well; 0
    // takes the word alone. It is all or nothing: 3 words asked of "a b" leaves both. DELBWORD
    // refuses 0, yet succeeds on the first word of the buffer, where BACKWORD itself reports
    // FALSE.
    const KillCase cases[] = {
        {"next word and the blanks after it",
         {"one   two"},
         {0, 0},
         DELFWORD,
         FALSE,
         1,
         TRUE,
         {"two"},
         "one   "},
        {"last word of a line takes the break and the indent",
         {"one", "  two"},
         {0, 0},
         DELFWORD,
         FALSE,
         1,
         TRUE,
         {"two"},
         "one\r  "},
        {"argument 0 kills only the word",
         {"one   two"},
         {0, 0},
         DELFWORD,
         TRUE,
         0,
         TRUE,
         {"   two"},
         "one"},
        {"two words", {"a b c"}, {0, 0}, DELFWORD, TRUE, 2, TRUE, {"c"}, "a b "},
        {"from a blank", {"a  b"}, {0, 1}, DELFWORD, FALSE, 1, TRUE, {"a"}, "  b"},
        {"more words than there are deletes nothing",
         {"a b"},
         {0, 0},
         DELFWORD,
         TRUE,
         3,
         FALSE,
         {"a b"},
         ""},
        {"at the end of the buffer", {"a"}, {1, 0}, DELFWORD, FALSE, 1, FALSE, {"a"}, ""},
        {"negative", {"a b"}, {0, 0}, DELFWORD, TRUE, -1, FALSE, {"a b"}, ""},
        {"previous word", {"one two"}, {0, 7}, DELBWORD, FALSE, 1, TRUE, {"one "}, "two"},
        {"previous word with the blanks after it",
         {"one two  "},
         {0, 9},
         DELBWORD,
         FALSE,
         1,
         TRUE,
         {"one "},
         "two  "},
        {"previous word at the start of the buffer",
         {"one two"},
         {0, 3},
         DELBWORD,
         FALSE,
         1,
         TRUE,
         {" two"},
         "one"},
        {"two previous words", {"a b c"}, {0, 5}, DELBWORD, TRUE, 2, TRUE, {"a "}, "b c"},
        {"previous word argument 0", {"one"}, {0, 3}, DELBWORD, TRUE, 0, FALSE, {"one"}, ""},
        {"previous word at the start", {"one"}, {0, 0}, DELBWORD, FALSE, 1, FALSE, {"one"}, ""},
        {"previous word over a line end",
         {"ab", "cd"},
         {1, 0},
         DELBWORD,
         FALSE,
         1,
         TRUE,
         {"cd"},
         "ab\r"},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.start);
        EXPECT_EQ(run(c.fn, c.f, c.n), c.status);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(current_kill(), c.kill);
        check_structure();
    }
}

TEST_F(Word, WordKillsContinueOtherKills)
{
    // DELFWORD takes "two ", leaving the dot before "three"; DELBWORD then takes "one ". The
    // backward kill has to go in front of what is already held, otherwise the result would read
    // "two one ".
    fresh({"one two three"}, {0, 4});
    EXPECT_EQ(run(DELFWORD), TRUE);
    EXPECT_EQ(run(DELBWORD), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"three"}));
    EXPECT_EQ(current_kill(), "one two ") << "both kills in text order";

    // The same joining holds when the run begins with KILLTEXT and crosses a line end: text after
    // column 5 is added at the end of the kill, and "head " goes in at its front.
    fresh({"head tail", "next"}, {0, 5});
    EXPECT_EQ(run(KILLTEXT), TRUE);
    EXPECT_EQ(run(DELFWORD), TRUE);
    EXPECT_EQ(run(DELBWORD), TRUE);
    EXPECT_EQ(current_kill(), "head tail\rnext");
    EXPECT_EQ(buffer_lines(), (Lines{""}));
}

TEST_F(Word, WrapWhileTyping)
{
    // keys is typed through run_keys into a single empty line, so wrapping is tested as a side
    // effect of typing and not by calling WRAPWORD.
    struct WrapCase
    {
        const char* name;
        const char* keys;
        int fill;
        Lines out;
        Pos end;
    };
    // Wrapping happens when a blank or newline is typed past the fill column. "aaaa bbbbbb" is 11
    // columns wide against 8, so the blank before "bbbbbb" becomes the line break, and the typed
    // blank follows on the new line. With no earlier blank to replace, the break goes after the
    // long word.
    const WrapCase cases[] = {
        {"the overflowing word moves down", "aaaa bbbbbb ", 8, {"aaaa", "bbbbbb "}, {1, 7}},
        {"one long word breaks after itself", "abcdefghij ", 8, {"abcdefghij", " "}, {1, 1}},
        {"only the last blank is replaced", "aa  bbbbbbb ", 8, {"aa ", "bbbbbbb "}, {1, 8}},
        {"within the fill column nothing wraps", "aa bb ", 8, {"aa bb "}, {0, 6}},
        {"newline past the fill column wraps too",
         "aaaa bbbbbb\r",
         8,
         {"aaaa", "bbbbbb", ""},
         {2, 0}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh({""});
        curbp->b_mode |= MODE_WRAP;
        fillcol = c.fill;
        run_keys(c.keys);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(dot(), c.end);
        check_structure();
    }
    fillcol = 72;
    fresh({"x"}, {0, 0});
    EXPECT_EQ(run(WRAPWORD), FALSE) << "at the start of the buffer";
}

TEST_F(Word, WrapResetsSidewaysScroll)
{
    // The window is scrolled 5 columns sideways to show a dot at column 11. After the wrap the dot
    // is on a much shorter line, so w_fcol must return to 0 or the start of that line would stay
    // hidden.
    fresh({"aaaa bbbbbb"}, {0, 11});
    curwp->w_fcol = 5;
    EXPECT_EQ(run(WRAPWORD), TRUE);
    EXPECT_EQ(curwp->w_fcol, 0);
    EXPECT_EQ(buffer_lines(), (Lines{"aaaa", "bbbbbb"}));
}

TEST_F(Word, FillParagraph)
{
    const Lines para = {"The quick brown fox jumps over", "the lazy dog.  It was\tfun.",
                        "Next sentence here ends.", "", "Other paragraph"};
    // fill and tab are loaded into fillcol and tabsize before each row. end checks that the dot
    // stays with its character: in the first row it is on the l of "lazy", which moves from {1, 4}
    // to {1, 15}.
    struct FillCase
    {
        const char* name;
        Lines text;
        int fill;
        int tab;
        Pos start;
        Lines out;
        Pos end;
    };
    // At 20, "dog.  It was" ends at column 12, the tab moves to 16 and "fun." reaches exactly 20,
    // which still fits. At 72, the two blanks typed after "dog." survive, while the line end after
    // "fun." becomes one blank. "Next" ends at 65 and "sentence" would reach 74, so the line
    // breaks between them.
    const FillCase cases[] = {
        {"fill column 20",
         para,
         20,
         8,
         {1, 4},
         {"The quick brown fox", "jumps over the lazy", "dog.  It was\tfun.", "Next sentence here",
          "ends.", "", "Other paragraph"},
         {1, 15}},
        {"a tab counts to a multiple of 8 whatever the tab width",
         para,
         20,
         4,
         {1, 4},
         {"The quick brown fox", "jumps over the lazy", "dog.  It was\tfun.", "Next sentence here",
          "ends.", "", "Other paragraph"},
         {1, 15}},
        {"fill column 72",
         para,
         72,
         8,
         {0, 0},
         {"The quick brown fox jumps over the lazy dog.  It was\tfun. Next", "sentence here ends.",
          "", "Other paragraph"},
         {0, 0}},
        {"a line may reach the fill column",
         {"aaaa bbbbb", "cc dd"},
         10,
         8,
         {0, 0},
         {"aaaa bbbbb", "cc dd"},
         {0, 0}},
        {"one column less",
         {"aaaa bbbbb", "cc dd"},
         9,
         8,
         {1, 3},
         {"aaaa", "bbbbb cc", "dd"},
         {2, 0}},
        {"a word longer than the fill column",
         {"a verylongwordhere b"},
         5,
         8,
         {0, 0},
         {"a", "verylongwordhere", "b"},
         {0, 0}},
        {"the first line keeps its indentation",
         {"  Indented start of a", "paragraph here"},
         20,
         8,
         {1, 3},
         {"  Indented start of", "a paragraph here"},
         {1, 5}},
        {"the second paragraph alone",
         para,
         10,
         8,
         {4, 2},
         {para[0], para[1], para[2], "", "Other", "paragraph"},
         {4, 2}},
        {"from the end of the buffer the last paragraph",
         {"aa bb", "cc"},
         4,
         8,
         {2, 0},
         {"aa", "bb", "cc"},
         {3, 0}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        fillcol = c.fill;
        tabsize = c.tab;
        fresh(c.text, c.start);
        EXPECT_EQ(run(FILLPARA), TRUE);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(dot(), c.end);
        EXPECT_EQ(current_kill(), "") << "a fill never enters the kill ring";
        check_structure();
    }
    fillcol = 72;
    tabsize = 8;
}

TEST_F(Word, FillParagraphKeepsEveryByte)
{
    // A NUL or a carriage return inside the paragraph is text like any other.
    using namespace std::string_literals;
    // The s suffix is needed: a plain literal would be taken as a C string and end at the NUL. The
    // breaks may fall just at the two blanks, and the \r must stay inside its line instead of
    // splitting it.
    fresh({"ab\0cd ef\rgh ij"s});
    fillcol = 6;
    EXPECT_EQ(run(FILLPARA), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"ab\0cd"s, "ef\rgh", "ij"}));
    check_structure();
    fillcol = 72;
}

TEST_F(Word, ReformBreaksAString)
{
    // REFORM works in place by turning blanks into \r, so the length stays the same and the
    // argument must be a writable array. At 9, "aaaa bbbbb" needs 10 columns and breaks, while
    // "bbbbb cc" needs 8 and stays. In the tabbed string b ends at column 9, so c no longer fits.
    fillcol = 9;
    char text[] = "aaaa bbbbb cc dd";
    REFORM(text);
    EXPECT_STREQ(text, "aaaa\rbbbbb cc\rdd");
    char tabbed[] = "a\tb c";
    REFORM(tabbed);
    EXPECT_STREQ(tabbed, "a\tb\rc") << "the tab reaches column 8";
    fillcol = 72;
}

TEST_F(Word, FillParagraphRefusals)
{
    // A fill column of 0 means none is set: the command must refuse before it moves the dot or
    // touches the text.
    fresh({"some text"}, {0, 3});
    fillcol = 0;
    EXPECT_EQ(run(FILLPARA), FALSE);
    EXPECT_EQ(last_message(), "No fill column set");
    EXPECT_EQ(dot(), (Pos{0, 3}));
    fillcol = 72;

    fresh({"some text"});
    curbp->b_mode |= MODE_VIEW;
    EXPECT_EQ(run(FILLPARA), FALSE);
    EXPECT_EQ(buffer_lines(), (Lines{"some text"}));

    // Text without a word character gives no paragraph, and nothing is lost.
    for (const Lines& text : {Lines{}, Lines{"", ""}, Lines{"-- ++", "  ..."}}) {
        fresh(text);
        EXPECT_EQ(run(FILLPARA), TRUE);
        EXPECT_EQ(buffer_lines(), text);
        check_structure();
    }
}

TEST_F(Word, FillParagraphKeepsOtherPanesValid)
{
    // The other window's dot and the mark both lie inside the paragraph being filled. Filling
    // turns its two lines into four, so every stored line pointer must still refer to a line of
    // the buffer afterwards.
    fresh({"one two three", "four five", "", "after"}, {1, 2});
    WINDOW* other = split_pane();
    other->w_dotp = nth_line(0);
    other->w_doto = 5;
    set_mark(0, {1, 4});
    fillcol = 8;
    EXPECT_EQ(run(FILLPARA), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"one two", "three", "four", "five", "", "after"}));
    check_structure();
    fillcol = 72;
}

TEST_F(Word, KillParagraph)
{
    struct KillCase
    {
        const char* name;
        Lines text;
        Pos start;
        int n;
        Lines out;
        std::string kill;
    };
    // The kill starts at the beginning of the paragraph even when the dot is at column 2. In the
    // first row the final \r is the blank line. Unlike the word kills, zero and negative counts
    // succeed without effect, and a count that is too large takes all there is and still returns
    // TRUE; hence no status field.
    const KillCase cases[] = {
        {"with the blank line after it",
         {"para one", "line two", "", "para two"},
         {0, 2},
         1,
         {"para two"},
         "para one\rline two\r\r"},
        {"two paragraphs into one kill",
         {"aa", "", "bb", "", "cc"},
         {0, 0},
         2,
         {"cc"},
         "aa\r\rbb\r\r"},
        {"zero", {"a", "", "b"}, {0, 0}, 0, {"a", "", "b"}, ""},
        {"negative", {"a", "", "b"}, {0, 0}, -1, {"a", "", "b"}, ""},
        {"more than there are", {"aa", "", "bb"}, {0, 0}, 32767, {}, "aa\r\rbb\r"},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.start);
        EXPECT_EQ(run(KILLPARA, TRUE, c.n), TRUE);
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(current_kill(), c.kill);
        check_structure();
    }
    // Yanking straight after the kill must rebuild the same lines, including the blank separator.
    fresh({"para one", "line two", "", "para two"}, {0, 2});
    EXPECT_EQ(run(KILLPARA), TRUE);
    EXPECT_EQ(run(YANK), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"para one", "line two", "", "para two"}));
}

TEST_F(Word, CountWords)
{
    struct CountCase
    {
        const char* name;
        Lines text;
        Pos mark;
        Pos dot;
        const char* message;
    };
    // Here "_" and the apostrophe split words, unlike the built-in rule for motion: "it's a_b 12"
    // is it, s, a, b and 12. A line break counts as one character, so "one two" and "three" give
    // 7+1+5+1 = 14. The average is cut, not rounded: 14/3 shows as 4.66. Mark and dot may come in
    // either order, and an empty region shows 0.00 instead of dividing by zero.
    const CountCase cases[] = {
        {"letters and digits only",
         {"it's a_b 12"},
         {0, 0},
         {0, 11},
         "Words 5 Chars 11 Lines 1 Avg chars/word 2.20"},
        {"across lines",
         {"one two", "three"},
         {0, 0},
         {2, 0},
         "Words 3 Chars 14 Lines 3 Avg chars/word 4.66"},
        {"mark after the dot",
         {"one two", "three"},
         {1, 3},
         {0, 4},
         "Words 2 Chars 7 Lines 2 Avg chars/word 3.50"},
        {"empty region", {"abc"}, {0, 1}, {0, 1}, "Words 0 Chars 0 Lines 1 Avg chars/word 0.00"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.text, c.dot);
        set_mark(0, c.mark);
        EXPECT_EQ(run(WORDCOUNT), TRUE);
        EXPECT_EQ(last_message(), c.message);
        EXPECT_EQ(dot(), c.dot);
    }
    // The rows above set mark 0, so this also relies on fresh leaving the window without a mark.
    fresh({"abc"});
    EXPECT_EQ(run(WORDCOUNT), FALSE);
    EXPECT_EQ(last_message(), "No mark set in this window");
}

TEST_F(Word, BadInputKeepsTheBufferWhole)
{
    // Each command is given to sweep under a name. FILLPARA appears twice: the wrapper sets
    // fillcol to 1 on every call, the narrowest column that is not refused, where two words can
    // never share a line.
    sweep({
        {"next-word", FORWWORD},
        {"previous-word", BACKWORD},
        {"end-of-word", ENDWORD},
        {"case-word-upper", UPPERWORD},
        {"case-word-lower", LOWERWORD},
        {"case-word-capitalize", CAPWORD},
        {"delete-next-word", DELFWORD},
        {"delete-previous-word", DELBWORD},
        {"wrap-word", WRAPWORD},
        {"fill-paragraph", FILLPARA},
        {"fill-paragraph at column 1",
         [](int f, int n) {
             fillcol = 1;
             return FILLPARA(f, n);
         }},
        {"kill-paragraph", KILLPARA},
        {"count-words", WORDCOUNT},
    });
}

}  // namespace
