// Values, functions and variables of the macro language: conversions, the 46 functions with
// their 16-bit arithmetic and "ERROR" results, the random generator, buffer-line reads, user and
// environment variables with their side effects, and the "describe-variables" list.
#include "eval.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bind.hpp"
#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "search.hpp"
#include "term.hpp"

namespace {

// Fixture for the tests that run command lines. Each test gets a freshly started editor, and the
// messages of the start are dropped, so a later take_messages() holds only what the test itself
// caused. Conversions, Random and Tables call plain functions and read tables, so they do without
// it.
class EvalTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        take_messages();
    }
};

// The value of the tokens of text, read as one argument of a command line.
std::string evaluate(const std::string& text)
{
    // MACARG reads from the global execstr, so that is pointed at the text for one call. Both
    // globals are put back before returning, since text may be a temporary of the caller and
    // execstr would be left pointing into freed memory.
    const char* saved_execstr = execstr;
    int saved_clexec = clexec;
    execstr = text.c_str();
    char value[NSTRING];
    int status = MACARG(value);
    execstr = saved_execstr;
    clexec = saved_clexec;
    // Failure to read an argument is kept apart from the value "ERROR": "#nosuchbuffer" gives "<no
    // value>", while "&nosuch 1" reads well and gives "ERROR".
    return status == TRUE ? std::string(value) : std::string("<no value>");
}

bool has_message(const std::vector<std::string>& messages, const std::string& text)
{
    // A match anywhere inside a message is enough, so callers can leave out the text around the
    // part they check.
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(Conversions, IntegersAndTruth)
{
    struct IntCase
    {
        const char* text;
        int value;
    };
    // Results wrap to 16 bits: 32768 - 65536 = -32768 and 65537 - 65536 = 1. Leading blanks and
    // tabs are skipped, a run of signs is accepted ("-+5" is -5), and reading stops at the first
    // character that is no digit, so "abc" and "" give 0.
    const IntCase ints[] = {
        {"42", 42},       {"  -17x", -17},   {"-+5", -5},        {"+7", 7},    {"abc", 0},  {"", 0},
        {"32767", 32767}, {"32768", -32768}, {"-32768", -32768}, {"65537", 1}, {"\t12", 12}};
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ASC_INT(c.text), c.value);
    }
    EXPECT_STREQ(INT_ASC(-32768), "-32768");
    EXPECT_STREQ(INT_ASC(0), "0");
    EXPECT_STREQ(INT_ASC(-7), "-7");
    EXPECT_STREQ(LONG_ASC(2147483647L), "2147483647");

    struct TruthCase
    {
        const char* text;
        int value;
    };
    // Only a capital T at the start means true by letter. Other text counts as a number that is
    // true when not zero, which is why "true" is FALSE (it reads as 0) and "-1" is TRUE.
    const TruthCase truths[] = {{"true", FALSE}, {"T", TRUE}, {"2", TRUE},  {"FALSE", FALSE},
                                {"0", FALSE},    {"", FALSE}, {"Tx", TRUE}, {"-1", TRUE}};
    for (const TruthCase& c : truths) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(STOL(c.text), c.value);
    }

    struct NumCase
    {
        const char* text;
        int value;
    };
    // Blanks may surround the number, and one sign and one decimal point are allowed. No digit is
    // required, so "" and "-" pass, while a second sign or a second point fails.
    const NumCase nums[] = {{"", TRUE},   {"-", TRUE},    {" 12.5 ", TRUE}, {"1.2.3", FALSE},
                            {"+3", TRUE}, {"12a", FALSE}, {"--1", FALSE},   {"\t-0\t", TRUE}};
    for (const NumCase& c : nums) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IS_NUM(c.text), c.value);
    }
}

TEST(Random, ParkMillerSequence)
{
    // Each step is seed * 16807 mod 2147483647. From 1 this gives 16807, then 16807 squared, and
    // the third value is the first to need the modulus: 4747561509943 - 2210 * 2147483647 =
    // 1622650073. That product does not fit in 32 bits, so the step would show an overflow.
    seed = 1;
    EXPECT_EQ(ERND(), 16807);
    EXPECT_EQ(ERND(), 282475249);
    EXPECT_EQ(ERND(), 1622650073);
}

TEST(Tables, SortedForBinarySearch)
{
    // The comparison is strict, so a duplicate name fails as well as a misplaced one. A new entry
    // put out of order would make the binary search miss some names.
    for (int i = 1; i < NUMFUNCS; ++i)
        EXPECT_LT(std::strcmp(funcs[i - 1].f_name, funcs[i].f_name), 0) << funcs[i].f_name;
    for (int i = 1; i < NEVARS; ++i)
        EXPECT_LT(std::strcmp(envars[i - 1], envars[i]), 0) << envars[i];
    for (int i = 0; i < NUMFUNCS; ++i) EXPECT_EQ(BINARY(funcs[i].f_name, FUNVAL, NUMFUNCS), i);
    // "zzz" sorts after the last name, "xla", so this search runs to the upper end of the table
    // before it reports -1.
    EXPECT_EQ(BINARY("zzz", FUNVAL, NUMFUNCS), -1);
}

// Names are matched without regard to case and by their first three letters, so "&addition" is
// "&add". Arguments may themselves be function calls: "&add &tim 2 3 4" is 2 * 3 + 4 = 10.
TEST_F(EvalTest, Functions)
{
    struct Case
    {
        const char* expr;
        const char* value;
    };
    // Arithmetic wraps to 16 bits: 32767 + 1 gives -32768 and 256 * 256 = 65536 gives 0. Division
    // cuts toward zero, so 7 / -2 is -3, and the remainder takes the sign of the dividend.
    // Positions count from 1: "&mid" beyond the end starts at the last character, as does -4, but
    // position 0 gives nothing. "&xla" maps l to 0 and o to 1, and leaves letters without a
    // partner as they are.
    const Case cases[] = {
        {"&add 2 3", "5"},
        {"&ADD 2 3", "5"},
        {"&addition 2 3", "5"},
        {"&add &tim 2 3 4", "10"},
        {"&add 32767 1", "-32768"},
        {"&sub -32768 1", "32767"},
        {"&tim 256 256", "0"},
        {"&neg -32768", "-32768"},
        {"&abs -5", "5"},
        {"&div 7 -2", "-3"},
        {"&mod -7 2", "-1"},
        {"&div -32768 -1", "-32768"},
        {"&div 1 0", "ERROR"},
        {"&mod 1 0", "ERROR"},
        {"&equ 3 3", "TRUE"},
        {"&les 2 3", "TRUE"},
        {"&gre 2 3", "FALSE"},
        {"&and TRUE 0", "FALSE"},
        {"&or FALSE 1", "TRUE"},
        {"&not FALSE", "TRUE"},
        {"&ban 12 10", "8"},
        {"&bor 12 10", "14"},
        {"&bxo 12 10", "6"},
        {"&bno 0", "-1"},
        {"&cat abc def", "abcdef"},
        {"&cat \"a b\" c", "a bc"},
        {"&lef abc 0", ""},
        {"&lef abc 2", "ab"},
        {"&lef abc 10", "abc"},
        {"&rig abc -1", "abc"},
        {"&rig abc 2", "bc"},
        {"&rig abc 0", ""},
        {"&mid abcdef 3 2", "cd"},
        {"&mid abc 10 2", "c"},
        {"&mid abc -4 2", "c"},
        {"&mid abc 2 0", ""},
        {"&mid abc 0 2", ""},
        {"&mid abcdef 4 10", "def"},
        {"&len abcde", "5"},
        {"&len \"\"", "0"},
        {"&asc \"\"", "0"},
        {"&asc A", "65"},
        {"&chr 65", "A"},
        {"&chr 0", ""},
        {"&rev abc", "cba"},
        {"&upp aBc", "ABC"},
        {"&low AbC", "abc"},
        {"&tri \"ab  ~t\"", "ab"},
        {"&seq abc abc", "TRUE"},
        {"&seq abc ABC", "FALSE"},
        {"&sgr b a", "TRUE"},
        {"&sle a b", "TRUE"},
        {"&sin Hello LL", "3"},
        {"&sin Hello z", "0"},
        {"&sin Hello \"\"", "1"},
        {"&isn 12", "TRUE"},
        {"&isn x", "FALSE"},
        {"&tru 42", "TRUE"},
        {"&tru 41", "FALSE"},
        {"&xla hello lo 01", "he001"},
        {"&xla abc abc x", "xbc"},
        {"&env KAVRO_SURELY_UNSET_VARIABLE", ""},
        {"&exi /nonexistent/file/name", "FALSE"},
        {"&gro 10", "ERROR"},
        {"&gro 1", ""},
        {"&ind %target", "ERROR"},
        {"&bin ^X^C", "exit-kavro"},
        {"&bin FN@", "ERROR"},
        {"&add 1", "1"},             // a missing argument reads as empty: 1 + 0
        {"&add 1 *label", "ERROR"},  // an argument without a value fails the call
        {"&nosuch 1", "ERROR"},
    };
    // The opening quote makes "%other" a string, so %target holds that name and not the value of
    // %other. As %other is never set, "&ind %target" ends in "ERROR".
    DOCMD("set %target \"%other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(evaluate(c.expr), c.value);
    }
    // The messages of all rows are collected together, so these checks must follow the loop. The
    // unknown function is reported by the three letters that were looked up, not as "nosuch".
    std::vector<std::string> messages = take_messages();
    EXPECT_TRUE(has_message(messages, "%Division by Zero is illegal"));
    EXPECT_TRUE(has_message(messages, "%No such function as 'nos'"));
}

TEST_F(EvalTest, IndirectionAndRandomRange)
{
    // The quote stores the text "%value" itself. "&ind" then reads that text as a token, which
    // leads from %name through %value to 17.
    DOCMD("set %name \"%value");
    DOCMD("set %value 17");
    EXPECT_EQ(evaluate("&ind %name"), "17");
    // "set" through &ind: the value of %name names the variable set.
    EXPECT_EQ(DOCMD("set &ind %name 99"), TRUE);
    // GTUSR takes the name without its "%". The new value landed in %value, so %name still holds
    // the name it was given.
    EXPECT_STREQ(GTUSR("value"), "99");

    // A fixed seed makes the 200 draws the same on each run, so a failure can be repeated. Both
    // ends, 1 and 6, are allowed.
    seed = 1;
    for (int i = 0; i < 200; ++i) {
        int r = ASC_INT(evaluate("&rnd 6").c_str());
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
    }
    EXPECT_EQ(DOCMD("set $seed -5"), TRUE);
    // The sign is dropped: -5 is stored as 5.
    EXPECT_EQ(seed, 5);
    // A seed of 0 must not leave the generator stuck on one number.
    EXPECT_EQ(DOCMD("set $seed 0"), TRUE);
    // The generator only multiplies, so a stored 0 would give 0 * 16807 = 0 at each step. Two
    // draws that differ show that 0 was not kept.
    long first = ERND();
    long second = ERND();
    EXPECT_NE(first, second);
}

TEST_F(EvalTest, BufferLinesReadInTurn)
{
    // TRUE lets BFIND make the buffer. Each "#data" takes the line at the buffer's own place and
    // moves that place on, so the order of the reads matters. Past the last line the value "<END>"
    // repeats, which lets a script test for it.
    BUFFER* bp = BFIND("data", TRUE, 0);
    fill_buffer(bp, {"one", "two", "three"});
    EXPECT_EQ(evaluate("#data"), "one");
    EXPECT_EQ(evaluate("#data"), "two");
    EXPECT_EQ(evaluate("#data"), "three");
    EXPECT_EQ(evaluate("#data"), "<END>");
    EXPECT_EQ(evaluate("#data"), "<END>");
    EXPECT_EQ(evaluate("#nosuchbuffer"), "<no value>");

    // The current buffer: the rest of the line at the cursor, then the cursor moves on.
    set_text({"abcdef", "second"});
    curwp->w_doto = 2;
    EXPECT_EQ(evaluate("#main"), "cdef");
    // For the buffer on screen the place is the window's point, so the read moves the cursor to
    // the start of the second line; nth_line counts from 0.
    EXPECT_EQ(curwp->w_dotp, nth_line(1));
    EXPECT_EQ(curwp->w_doto, 0);
    check_positions();
}

TEST_F(EvalTest, UserVariables)
{
    // Names count to 9 characters: either spelling reaches the same variable.
    EXPECT_EQ(DOCMD("set %abcdefghijkl 5"), TRUE);
    // The twelve letters set above are cut to "abcdefghi", so two long names that differ only
    // after the ninth letter share one value.
    EXPECT_EQ(evaluate("%abcdefghi"), "5");
    EXPECT_EQ(evaluate("%abcdefghijkl"), "5");
    // A count given to "set" is the value.
    EXPECT_EQ(DOCMD("7 set %n"), TRUE);
    EXPECT_EQ(evaluate("%n"), "7");
    // Storing ERROR stores it and fails.
    EXPECT_EQ(DOCMD("set %e ERROR"), FALSE);
    EXPECT_EQ(evaluate("%e"), "ERROR");
    // Values are cut to 127 characters, and grow and shrink in place.
    std::string long_value(200, 'q');
    EXPECT_EQ(DOCMD(("set %l " + long_value).c_str()), TRUE);
    // A token has room for 128 characters, the last being the closing null. There is no opening
    // quote here to take a place, so all 127 are q.
    EXPECT_EQ(evaluate("%l"), std::string(127, 'q'));
    EXPECT_EQ(DOCMD("set %l x"), TRUE);
    // The short value must end cleanly, with nothing left of the 127 characters stored before it.
    EXPECT_EQ(evaluate("%l"), "x");
    // Names that are no variable.
    take_messages();
    EXPECT_EQ(DOCMD("set $nosuch 1"), FALSE);
    EXPECT_EQ(DOCMD("set novar 1"), FALSE);
    // A function is no place to store into, apart from "&ind", whose value names a variable.
    EXPECT_EQ(DOCMD("set &add 1"), FALSE);
    std::vector<std::string> messages = take_messages();
    EXPECT_TRUE(has_message(messages, "%No such variable as '$nosuch'"));
    EXPECT_TRUE(has_message(messages, "%No such variable as 'novar'"));
}

TEST_F(EvalTest, UserTableFillsUp)
{
    // ASSERT stops at the first variable that cannot be made; with EXPECT each later one would add
    // its own failure.
    for (int i = 0; i < MAXVARS; ++i)
        ASSERT_EQ(DOCMD(("set %v" + std::to_string(i) + " " + std::to_string(i)).c_str()), TRUE);
    take_messages();
    EXPECT_EQ(DOCMD("set %onemore 1"), FALSE);
    EXPECT_TRUE(has_message(take_messages(), "%No such variable as '%onemore'"));
    // The refused name must not have cost an existing one its slot, so the first and a late
    // variable are read back. The read of %v511 needs MAXVARS to be at least 512.
    EXPECT_EQ(evaluate("%v0"), "0");
    EXPECT_EQ(evaluate("%v511"), "511");
}

// A reset frees every slot of a full table: old names are gone and all slots can be given again,
// with no value, count or number left over from before.
TEST_F(EvalTest, AResetFreesTheWholeTable)
{
    // Values come from "&add", so each slot is left with a computed number (i + 1), the kind of
    // remnant a careless reset could leave behind.
    for (int i = 0; i < MAXVARS; ++i)
        ASSERT_EQ(
            DOCMD(("set %v" + std::to_string(i) + " &add " + std::to_string(i) + " 1").c_str()),
            TRUE);
    VARINIT();
    EXPECT_EQ(evaluate("%v0"), "ERROR");
    EXPECT_EQ(evaluate("%v511"), "ERROR");
    // The new values are text, so a number left in a slot would show up when %w0 and %w511 are
    // read.
    for (int i = 0; i < MAXVARS; ++i)
        ASSERT_EQ(DOCMD(("set %w" + std::to_string(i) + " w" + std::to_string(i)).c_str()), TRUE);
    EXPECT_EQ(evaluate("%w0"), "w0");
    EXPECT_EQ(evaluate("%w511"), "w511");
    // The slots are in use again, but the old name must not lead to the value of whoever now holds
    // its slot.
    EXPECT_EQ(evaluate("%v511"), "ERROR");
    VARINIT();
    EXPECT_EQ(DOCMD("set %onemore 1"), TRUE);
    EXPECT_EQ(evaluate("%onemore"), "1");
}

TEST_F(EvalTest, DisplayCreatesVariable)
{
    take_messages();
    // Displaying an unknown user variable is no error: it is made on the spot and shown as
    // "ERROR".
    EXPECT_EQ(DOCMD("display %fresh"), TRUE);
    EXPECT_TRUE(has_message(take_messages(), "%fresh = ERROR"));
    // The percent sign is part of the value and must reach the message line unchanged, not be
    // taken as the start of a format directive.
    EXPECT_EQ(DOCMD("set %pct 50%"), TRUE);
    EXPECT_EQ(DOCMD("display %pct"), TRUE);
    EXPECT_TRUE(has_message(take_messages(), "%pct = 50%"));
}

TEST_F(EvalTest, EnvironmentVariablesAndSideEffects)
{
    struct Case
    {
        const char* set;  // command line run first
        const char* var;  // variable read afterwards
        const char* value;
    };
    // Numbers out of range are stored as a legal value: $hjump turns 0 into 1 and 500 into 79, and
    // $searchpnt turns 5 into 0. $wchars comes back in character order, "cba" as "abc". Setting
    // $version, $progname, $language or $ram succeeds but changes nothing.
    const Case cases[] = {
        {"set $hilight 20", "$hilight", "255"},
        {"set $hilight 3", "$hilight", "3"},
        {"set $hjump 0", "$hjump", "1"},
        {"set $hjump 500", "$hjump", "79"},
        {"set $mmove 7", "$mmove", "2"},
        {"set $searchpnt 5", "$searchpnt", "0"},
        {"set $searchpnt 2", "$searchpnt", "2"},
        {"set $fillcol 60", "$fillcol", "60"},
        {"set $hardtab 0", "$hardtab", "1"},
        {"set $debug FALSE", "$debug", "FALSE"},
        {"set $deskcolor blue", "$deskcolor", "BLUE"},
        {"set $deskcolor nocolour", "$deskcolor", "BLUE"},
        {"set $wchars cba", "$wchars", "abc"},
        {"set $wchars \"\"", "$wchars", ""},
        {"set $search abc", "$search", "abc"},
        {"set $replace xyz", "$replace", "xyz"},
        {"set $lastmesg hello", "$lastmesg", "hello"},
        {"set $cbufname renamed", "$cbufname", "renamed"},
        {"set $version 9", "$version", "3.12"},
        {"set $progname x", "$progname", "KavroWrite"},
        {"set $sterm ^G", "$sterm", "^G"},
        {"set $language x", "$language", "english"},
        {"set $ram 5", "$ram", "0"},
        {"set $fcol -4", "$fcol", "0"},
    };
    // The rows share one editor and their order counts: "nocolour" is expected to leave the BLUE
    // of the row before it, and the current buffer stays "renamed" for the rows that follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(DOCMD(c.set), TRUE);
        EXPECT_EQ(evaluate(c.var), c.value);
    }
    EXPECT_EQ(evaluate("$nosuch"), "ERROR");
    // The text "^G" is stored as a key code, the letter with the control bit, and turned back into
    // "^G" when read.
    EXPECT_EQ(sterm, KEY_CTRL | 'G');
}

TEST_F(EvalTest, BufferAndLineVariables)
{
    set_text({"hello world", "two"});
    curbp->b_flag |= BUF_CHANGED;
    // The value replaces the whole flag word, so 0 takes the changed mark off.
    EXPECT_EQ(DOCMD("set $cbflags 0"), TRUE);
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
    EXPECT_EQ(evaluate("$lwidth"), "11");
    EXPECT_EQ(evaluate("$line"), "hello world");
    EXPECT_EQ(evaluate("$curline"), "1");
    // The variable holds a character code, here 104 for the "h" at the start of the line.
    EXPECT_EQ(evaluate("$curchar"), "104");

    // 13 in the middle of a line splits it there, replacing the character at the point.
    curwp->w_doto = 5;
    EXPECT_EQ(DOCMD("set $curchar 13"), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"hello", "world", "two"}));
    // The split made a new line, so "two" is now at index 2. Code 84 is "T", which overwrites the
    // "t" and leaves the point on it.
    curwp->w_dotp = nth_line(2);
    curwp->w_doto = 0;
    EXPECT_EQ(DOCMD("set $curchar 84"), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"hello", "world", "Two"}));
    EXPECT_EQ(curwp->w_doto, 0);
    // At the end of a line the value is 13.
    curwp->w_doto = 3;
    EXPECT_EQ(evaluate("$curchar"), "13");
    // The split relinks lines and the replacements rewrite them, so the links and the stored
    // positions are both checked at the end.
    check_line_ring();
    check_positions();
}

TEST_F(EvalTest, HookVariables)
{
    BUFFER* proc = BFIND("[myhook]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(evaluate("$cmdhook"), "nop");
    // The hook is set with the bare procedure name, which is looked up as the buffer "[myhook]";
    // reading it gives the bracketed buffer name.
    EXPECT_EQ(DOCMD("set $cmdhook myhook"), TRUE);
    EXPECT_EQ(cmdhook.k_type, BIND_BUFFER);
    EXPECT_EQ(evaluate("$cmdhook"), "[myhook]");
    // The bracketed name read back is no procedure name: the hook keeps its binding.
    take_messages();
    // The command reports TRUE even though the name was not found, so only the message and the
    // unchanged binding tell what happened.
    EXPECT_EQ(DOCMD("set $cmdhook [myhook]"), TRUE);
    EXPECT_TRUE(has_message(take_messages(), "[No such function]"));
    EXPECT_EQ(cmdhook.k_ptr.buf, proc);
    EXPECT_EQ(DOCMD("set $bufhook exit-kavro"), TRUE);
    EXPECT_EQ(evaluate("$bufhook"), "exit-kavro");
    EXPECT_EQ(DOCMD("set $bufhook \"\""), TRUE);
    // An empty name removes the binding. This differs from the starting state, where the hook is
    // bound to "nop".
    EXPECT_EQ(bufhook.k_type, BIND_NONE);
    EXPECT_EQ(evaluate("$bufhook"), "");
}

TEST_F(EvalTest, TargetKeepsGoalColumn)
{
    lastflag = CMD_VMOVE;
    EXPECT_EQ(evaluate("$target"), "0");
    // Starting without the flag means that the CMD_VMOVE found at the end must have been put there
    // by setting $target.
    thisflag = 0;
    EXPECT_EQ(DOCMD("set $target 12"), TRUE);
    EXPECT_EQ(curgoal, 12);
    // DOCMD clears thisflag before "set" runs; setting $target puts the saved flags back.
    EXPECT_EQ(thisflag, CMD_VMOVE);
}

TEST_F(EvalTest, DescribeVariablesList)
{
    DOCMD("set %first one");
    // Displaying makes the variable without giving it a value, so its line in the list is blank
    // after the name.
    DOCMD("display %second");
    DOCMD("set %averylongname x");
    popflag = FALSE;  // shown in a pane: a pop-up would wait for keys
    EXPECT_EQ(DOCMD("describe-variables"), TRUE);
    BUFFER* bp = BFIND("Variable list", FALSE, 0);
    ASSERT_NE(bp, nullptr);
    EXPECT_TRUE(bp->b_flag & BUF_INVISIBLE);
    std::vector<std::string> lines = buffer_lines(bp);
    // One line for each environment variable, one blank line as a divider, then the three user
    // variables in the order they were made.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(NEVARS + 1 + 3));
    // Names are padded to 14 characters: "$acount" is 7 long and gets 7 blanks. The long user name
    // is cut to nine letters and gets 4.
    EXPECT_EQ(lines[0], "$acount       256");
    EXPECT_EQ(lines[1], "$asave        256");
    EXPECT_EQ(lines[2], "$bufhook      nop");
    EXPECT_EQ(lines[4], "$cbufname     main");
    EXPECT_EQ(lines[NEVARS - 1], "$ypos         0");
    EXPECT_EQ(lines[NEVARS - 5], "$wraphook     wrap-word");
    EXPECT_EQ(lines[NEVARS], "");
    EXPECT_EQ(lines[NEVARS + 1], "%first        one");
    EXPECT_EQ(lines[NEVARS + 2], "%second       ");
    EXPECT_EQ(lines[NEVARS + 3], "%averylong    x");
    for (int i = 0; i < NEVARS; ++i) {
        SCOPED_TRACE(envars[i]);
        // rfind with position 0 tests only the start of the line, so the name must open it. The
        // length check holds for empty values too, as the padding remains.
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].rfind(std::string("$") + envars[i], 0), 0u);
        EXPECT_GE(lines[static_cast<std::size_t>(i)].size(), 14u);
    }
    // Listing again replaces the list.
    EXPECT_EQ(DOCMD("describe-variables"), TRUE);
    EXPECT_EQ(buffer_lines(bp).size(), lines.size());
}

TEST_F(EvalTest, DescribeFunctionsList)
{
    popflag = FALSE;
    EXPECT_EQ(DOCMD("describe-functions"), TRUE);
    BUFFER* bp = BFIND("Function list", FALSE, 0);
    ASSERT_NE(bp, nullptr);
    std::vector<std::string> lines = buffer_lines(bp);
    // The list ends with one empty line, hence one more than the number of functions.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(NUMFUNCS + 1));
    EXPECT_EQ(lines[0], "&abs");
    EXPECT_EQ(lines[30], "&or");
    EXPECT_EQ(lines[NUMFUNCS - 1], "&xla");
    EXPECT_EQ(lines[NUMFUNCS], "");
}
