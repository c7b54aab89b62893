// The command-line interpreter and script execution: tokens with quotes and "~" escapes, repeat
// counts and procedures in DOCMD, the directives of DOBUF with their error reports, macro
// storage, and the bounds that keep runaway or hostile scripts from crashing the editor.
#include "exec.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "line.hpp"

namespace {

// Fixture for the script tests: a fresh editor, no messages left from its start and no tracking
// command. The tests build scripts with make_script, run them with DOBUF or by name through DOCMD,
// and then look at user variables, messages and the run counters.
class ExecTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        take_messages();
        track[0] = '\0';  // the debugger's tracking command outlives a test
    }
};

bool has_message(const std::vector<std::string>& messages, const std::string& text)
{
    // A part of a message is enough, so the checks can name an error without its surroundings.
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

// MACARG on an "@" token whose question is aborted.
int evaluate_failed_argument()
{
    // The control-G is queued before MACARG runs, because the "@" token reads its answer from the
    // batch input during the call.
    batch_set_input("\x07");
    const char* saved = execstr;
    execstr = "@question";
    char value[NSTRING];
    int status = MACARG(value);
    // Put back before returning, so the next command line does not go on reading from the
    // question. The value is not looked at, since a failed read gives none.
    execstr = saved;
    return status;
}

// Used to print the messages when a check fails. The operand after << is evaluated only on
// failure, so a join(take_messages()) there leaves the messages in place when the check passes.
std::string join(const std::vector<std::string>& messages)
{
    std::string all;
    for (const std::string& m : messages) all += m + "|";
    return all;
}

}  // namespace

TEST(Token, QuotesEscapesAndLimits)
{
    struct Case
    {
        const char* name;
        std::string src;
        int size;
        std::string token;
        std::string rest;
    };
    // The opening quote is kept so that the token can still be classed as a string. A plain word
    // also takes the blank after it, leaving "4", while a string stops right after its closing
    // quote, leaving " c". Both "~n" and "~r" give a carriage return and "~l" a line feed; a tilde
    // before any other character listed here gives that character.
    const std::vector<Case> cases = {
        {"plain word", "  forward-character 4", 128, "forward-character", "4"},
        {"tab separates", "a\tb", 128, "a", "b"},
        {"string keeps opening quote, drops closing", "\"a b\" c", 128, "\"a b", " c"},
        {"escaped quote inside string", "\"x ~\" y\"z", 128, "\"x \" y", "z"},
        {"escapes", "~b~f~l~n~r~t~~~q", 128, "\b\f\n\r\r\t~q", ""},
        {"escaped blank does not end", "a~ b c", 128, "a b", "c"},
        {"lone tilde at end dropped", "abc~", 128, "abc", ""},
        {"quote in middle switches to quoted", "ab\"c d\" e", 128, "ab\"c d", " e"},
        {"unterminated string runs to end", "\"abc def", 128, "\"abc def", ""},
        {"empty source", "   ", 128, "", ""},
        {"over-long token cut, source consumed", std::string(200, 'x') + " next", 128,
         std::string(127, 'x'), "next"},
        {"small buffer", "abcdef g", 4, "abc", "g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char tok[NSTRING];
        // The size includes the closing null: with 4, "abcdef" becomes "abc". The characters cut
        // off are still passed over, so the rest is "g" and not "def".
        const char* rest = TOKEN(c.src.c_str(), tok, c.size);
        EXPECT_EQ(std::string(tok), c.token);
        EXPECT_EQ(std::string(rest), c.rest);
    }
}

TEST(Token, Classes)
{
    struct Case
    {
        const char* token;
        int type;
    };
    // The first character decides the class. A digit makes a literal, but "-4" begins with a minus
    // and is classed as a command name, so it cannot serve as a repeat count the way "5" can.
    const Case cases[] = {{"", TKNUL},   {"@x", TKARG},   {"#b", TKBUF},  {"%v", TKVAR},
                          {"$v", TKENV}, {"&add", TKFUN}, {"!if", TKDIR}, {"*l", TKLBL},
                          {"42", TKLIT}, {"\"s", TKSTR},  {"-4", TKCMD},  {"set", TKCMD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(GETTYP(c.token), c.type);
    }
}

TEST_F(ExecTest, RepeatCountsAndNames)
{
    // The count may come from a literal, a variable or a function; the name from a function.
    EXPECT_EQ(DOCMD("set %n 4"), TRUE);
    struct Case
    {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"5 set %r", "5"},          // a count with "set" stores the count
        {"%n set %r", "4"},         // a variable holding the count
        {"&add 1 2 set %r", "3"},   // a function giving the count
        {"set %r \"a b\"", "a b"},  // a string value
    };
    // Each row overwrites %r, so a row that stored nothing would show the value of the row before
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(DOCMD(c.line), TRUE);
        EXPECT_EQ(user("r"), c.expected);
    }
    // A number followed by a function whose value is no command.
    take_messages();
    // The function's value is "2", and that text is looked up as a command name.
    EXPECT_EQ(DOCMD("3 &add 1 1"), FALSE);
    EXPECT_TRUE(has_message(take_messages(), "[No such function]"));
    // Too few tokens: the prompts get empty answers with TRUE.
    EXPECT_EQ(DOCMD("set %e"), TRUE);
    // The variable was made and holds empty text; one that was not set would read as "ERROR".
    EXPECT_EQ(user("e"), "");
}

TEST_F(ExecTest, ProcedureRunsCountTimesAndStopsOnFailure)
{
    // The procedure's buffer has brackets in its name, and the command line calls it without them.
    make_script("[count]", {"set %c &add %c 1"});
    DOCMD("set %c 0");
    EXPECT_EQ(DOCMD("3 count"), TRUE);
    EXPECT_EQ(user("c"), "3");
    // A count of 0 runs the procedure no times and still succeeds, so %c stays at 3.
    EXPECT_EQ(DOCMD("0 count"), TRUE);
    EXPECT_EQ(user("c"), "3");

    make_script("[fails]", {"set %c &add %c 1", "no-such-command"});
    DOCMD("set %c 0");
    // The first pass raises %c to 1 and then fails on its second line. The four remaining passes
    // are dropped, otherwise %c would reach 5.
    EXPECT_EQ(DOCMD("5 fails"), FALSE);
    EXPECT_EQ(user("c"), "1");
    EXPECT_EQ(cmdstatus, FALSE);
}

TEST_F(ExecTest, ExecuteCommandLineAndNamedCommand)
{
    // The quotes make the whole inner command one argument, which is then run as a line of its
    // own.
    EXPECT_EQ(DOCMD("execute-command-line \"set %x 7\""), TRUE);
    EXPECT_EQ(user("x"), "7");
    // From a command line the named command's value "ERROR" fails silently.
    take_messages();
    EXPECT_EQ(DOCMD("execute-named-command %unset-var"), FALSE);
    EXPECT_FALSE(has_message(take_messages(), "[No such function]"));
    EXPECT_EQ(DOCMD("execute-named-command bogus-name"), FALSE);
    EXPECT_TRUE(has_message(take_messages(), "[No such function]"));
}

// Each script writes to %log the letters or numbers of the parts that ran, so one string shows
// both which lines ran and in what order.
TEST_F(ExecTest, DirectivesSteerTheRun)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        const char* log;
    };
    // In the goto case %i reaches 3 and leaves the loop, logging "3". The jump to "in" lands
    // inside a loop with a false condition: the body runs once, "!endwhile" goes back to the
    // condition, and that ends the loop. This repeats with 4 and 5, and 5 is no longer less than
    // 5, giving "345". A label is matched by its start, so "lab" stops at "*label2", the first
    // that fits.
    const std::vector<Case> cases = {
        {"if false runs the else part",
         {"!if FALSE", "set %log &cat %log a", "!else", "set %log &cat %log b", "!endif"},
         "b"},
        {"nested false if inside skipped part",
         {"!if FALSE", "!if TRUE", "set %log &cat %log a", "!else", "set %log &cat %log x",
          "!endif", "!else", "set %log &cat %log b", "!endif"},
         "b"},
        {"while counts",
         {"set %i 0", "!while &les %i 3", "set %log &cat %log %i", "set %i &add %i 1", "!endwhile"},
         "012"},
        {"false while skips its body",
         {"!while FALSE", "set %log x", "!endwhile", "set %log &cat %log e"},
         "e"},
        {"break leaves loop with nested loop",
         {"set %i 0", "!while TRUE", "  !while FALSE", "  !endwhile", "  set %i &add %i 1",
          "  !if &equ %i 2", "    !break", "  !endif", "!endwhile", "set %log %i"},
         "2"},
        {"goto out of a loop and into one",
         {"set %i 0", "!while TRUE", "set %i &add %i 1", "!if &equ %i 3", "!goto out", "!endif",
          "!endwhile", "*out", "set %log &cat %log %i", "!if &less %i 5", "!goto in", "!endif",
          "!return", "!while FALSE", "*in", "set %i &add %i 1", "!endwhile", "!goto out"},
         "345"},
        {"goto finds the first label by prefix",
         {"!goto lab", "*label2", "set %log &cat %log 2", "!return", "*label", "set %log x"},
         "2"},
        {"return ends the run", {"set %log a", "!return", "set %log b"}, "a"},
        {"force keeps going", {"!force no-such-command", "set %log ok"}, "ok"},
        {"comments and labels are skipped", {"; set %log x", "*label", "", "set %log y"}, "y"},
        {"empty condition is false", {"!if", "set %log a", "!else", "set %log b", "!endif"}, "b"},
        {"unreadable condition ends quietly",
         {"set %log a", "!while *lab", "set %log b", "!endwhile", "set %log c"},
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripts append to %log, so it is emptied before each one.
        DOCMD("set %log \"\"");
        BUFFER* bp = make_script("[script]", c.lines);
        EXPECT_EQ(DOBUF(bp), TRUE) << join(take_messages());
        EXPECT_EQ(user("log"), c.log);
        // Some of these runs end by "!return" or leave a block by a jump, so the skip level and
        // the buffer's run count must both be back at 0 for the next script.
        EXPECT_EQ(execlevel, 0);
        EXPECT_EQ(bp->b_exec, 0);
    }
}

TEST_F(ExecTest, ScriptErrorsNameBufferAndLine)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        const char* message;
        const char* log;  // what ran before the error
    };
    const std::vector<Case> cases = {
        {"unmatched while",
         {"set %log a", "!while TRUE", "set %log b"},
         "%!WHILE with no matching !ENDWHILE in < [bad]> at line 4",
         ""},
        {"unmatched endwhile",
         {"set %log a", "!endwhile"},
         "%!ENDWHILE with no preceding !WHILE in < [bad]> at line 2",
         ""},
        {"break outside loop",
         {"!break"},
         "%!BREAK outside of any !WHILE loop in < [bad]> at line 1",
         ""},
        {"goto missing label",
         {"set %log a", "!goto nowhere", "set %log b"},
         "%No such label in < [bad]> at line 2",
         "a"},
        {"unknown directive",
         {"set %log a", "!bogus"},
         "%Unknown Directive in < [bad]> at line 2",
         "a"},
        {"failing command",
         {"set %log a", "", "no-such-command", "set %log b"},
         "%Macro Failed in < [bad]> at line 3",
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DOCMD("set %log \"\"");
        BUFFER* bp = make_script("[bad]", c.lines);
        take_messages();
        // Cleared by hand so that the TRUE checked below must come from this run and not from the
        // case before.
        exec_error = FALSE;
        EXPECT_EQ(DOBUF(bp), FALSE);
        std::vector<std::string> messages = take_messages();
        EXPECT_TRUE(has_message(messages, c.message)) << join(messages);
        EXPECT_TRUE(exec_error);
        EXPECT_EQ(user("log"), c.log);
        EXPECT_EQ(bp->b_exec, 0);
        check_line_ring(bp);
    }
}

TEST_F(ExecTest, UnmatchedElseAndEndifDoNoHarm)
{
    // A stray "!else" starts skipping, a stray "!endif" does nothing: the run still ends well.
    DOCMD("set %log \"\"");
    BUFFER* bp = make_script("[stray]", {"!endif", "set %log &cat %log a", "!else",
                                         "set %log &cat %log b", "!endif", "set %log &cat %log c"});
    // The first "!endif" is passed over and "a" is logged; "!else" then skips "b" until the second
    // "!endif", after which "c" is logged.
    EXPECT_EQ(DOBUF(bp), TRUE);
    EXPECT_EQ(user("log"), "ac");
    EXPECT_EQ(execlevel, 0);
}

TEST_F(ExecTest, FailingLineLeavesPointThere)
{
    BUFFER* bp = make_script("[fail]", {"set %a 1", "set %b 2", "bogus-command", "set %c 3"});
    EXPECT_EQ(DOBUF(bp), FALSE);
    // b_linep is the header of the line ring and holds no text, so the point must not rest there
    // before its text is read.
    ASSERT_NE(bp->b_dotp, bp->b_linep);
    // The string is built from the line's length, so the check does not depend on a null after the
    // text.
    EXPECT_EQ(std::string(bp->b_dotp->l_text, static_cast<std::size_t>(llength(bp->b_dotp))),
              "bogus-command");
    EXPECT_EQ(bp->b_doto, 0);
}

TEST_F(ExecTest, ErrorInNestedProcedureReportsEachLevel)
{
    make_script("[inner]", {"set %log &cat %log i", "no-such-thing", "set %log &cat %log x"});
    // The count of 2 does not matter here: the first run of inner fails, which ends the repeat and
    // the caller, so the log is "oi" with neither "x" nor "y".
    make_script("[outer]", {"set %log &cat %log o", "2 inner", "set %log &cat %log y"});
    BUFFER* top = make_script("[top]", {"outer"});
    DOCMD("set %log \"\"");
    take_messages();
    EXPECT_EQ(DOBUF(top), FALSE);
    std::vector<std::string> messages = take_messages();
    EXPECT_TRUE(has_message(messages, "[No such function]")) << join(messages);
    // The failure climbs through three runs, and each adds a message with its own buffer and the
    // line it had reached, giving a trace from the innermost call to the outermost.
    EXPECT_TRUE(has_message(messages, "%Macro Failed in < [inner]> at line 2")) << join(messages);
    EXPECT_TRUE(has_message(messages, "%Macro Failed in < [outer]> at line 2")) << join(messages);
    EXPECT_TRUE(has_message(messages, "%Macro Failed in < [top]> at line 1")) << join(messages);
    EXPECT_EQ(user("log"), "oi");
}

TEST_F(ExecTest, StoreMacroAndProcedure)
{
    // Lines between the store command and "!endm" are kept and not run, directives among them.
    // "twice" then runs the stored macro two times, taking %m from 0 to 2.
    BUFFER* bp = make_script(
        "[maker]", {"5 store-macro", "  set %m &add %m 1", "!if TRUE", "!endif", "!endm",
                    "store-procedure twice", "2 execute-macro-5", "!endm", "set %m 0", "twice"});
    EXPECT_EQ(DOBUF(bp), TRUE) << join(take_messages());
    EXPECT_EQ(user("m"), "2");
    BUFFER* macro = BFIND("[Macro 05]", FALSE, 0);
    ASSERT_NE(macro, nullptr);
    // The leading blanks of the first line are gone, and "!if" and "!endif" were stored as text.
    // The closing "!endm" is not part of the macro.
    EXPECT_EQ(buffer_lines(macro),
              (std::vector<std::string>{"set %m &add %m 1", "!if TRUE", "!endif"}));
    EXPECT_TRUE(macro->b_flag & BUF_INVISIBLE);
    EXPECT_EQ(DOCMD("execute-macro-5"), TRUE);
    // A stored macro outlives the script that made it; this further run takes %m from 2 to 3.
    EXPECT_EQ(user("m"), "3");
    EXPECT_FALSE(mstore);

    take_messages();
    // Without a count no macro is chosen, so nothing may be stored. The calls that follow check a
    // number above the range, a macro number with nothing stored under it, and an unknown
    // procedure name.
    EXPECT_EQ(DOCMD("store-macro"), FALSE);
    EXPECT_TRUE(has_message(take_messages(), "No macro specified"));
    EXPECT_EQ(DOCMD("41 store-macro"), FALSE);
    EXPECT_TRUE(has_message(take_messages(), "Macro number out of range"));
    EXPECT_EQ(DOCMD("execute-macro-7"), FALSE);
    EXPECT_TRUE(has_message(take_messages(), "Macro not defined"));
    EXPECT_EQ(DOCMD("execute-procedure nothing-here"), FALSE);
    EXPECT_TRUE(has_message(take_messages(), "No such procedure"));
}

TEST_F(ExecTest, ScriptThatEmptiesItselfKeepsRunning)
{
    // Storing into the buffer that is running clears its lines under the run.
    BUFFER* bp = make_script("[self]", {"store-procedure self", "set %s 1", "!endm", "set %t 2"});
    EXPECT_EQ(DOBUF(bp), TRUE);
    // Only the stored line is left in the buffer, yet the line after "!endm" still ran. The run
    // must therefore not depend on the buffer's lines staying alive.
    EXPECT_EQ(buffer_lines(bp), (std::vector<std::string>{"set %s 1"}));
    EXPECT_EQ(user("t"), "2");
    check_line_ring(bp);
}

TEST_F(ExecTest, RunawayRecursionIsBounded)
{
    // Two procedures calling each other have no end of their own, so only the depth limit stops
    // them.
    make_script("[ping]", {"pong"});
    make_script("[pong]", {"ping"});
    take_messages();
    EXPECT_EQ(DOCMD("ping"), FALSE);
    std::vector<std::string> messages = take_messages();
    EXPECT_TRUE(has_message(messages, "%Macros nested too deeply")) << join(messages);
    // Each nested run must undo its own counting on the way out. A count left over would use up
    // part of the limit for later scripts, or leave a buffer marked as running.
    EXPECT_EQ(execdepth, 0);
    EXPECT_EQ(BFIND("[ping]", FALSE, 0)->b_exec, 0);
    EXPECT_EQ(BFIND("[pong]", FALSE, 0)->b_exec, 0);
}

TEST_F(ExecTest, HostileLinesFailCleanly)
{
    struct Case
    {
        const char* name;
        std::string line;
        const char* message;  // null: the line runs without error
    };
    std::string nested;
    // Each repeat is 7 characters, so the line has about 140,000, with every "&add" waiting for
    // its second argument from the next.
    for (int i = 0; i < 20000; ++i) nested += "&add 1 ";
    std::string junk;
    // As 37 is odd, the values i * 37 + 11 pass through all 256 bytes in each 256 steps. Zero is
    // replaced by 1, since a null would end the text early. The sequence is fixed, so a failure
    // can be repeated.
    for (int i = 0; i < 3000; ++i)
        junk += static_cast<char>((i * 37 + 11) % 256 == 0 ? 1 : (i * 37 + 11) % 256);
    const std::vector<Case> cases = {
        {"100,000-character word", std::string(100000, 'x'), "[No such function]"},
        {"100,000-character string argument", "set %v \"" + std::string(100000, 'y') + "\"",
         nullptr},
        {"deeply nested functions", "set %v " + nested, "%Expression nested too deeply"},
        {"binary junk", junk, "%Macro Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second line shows whether the run goes on after the first; that is checked only for
        // the row that expects no error.
        BUFFER* bp = make_script("[hostile]", {c.line, "set %after done"});
        DOCMD("set %after \"\"");
        take_messages();
        int status = DOBUF(bp);
        std::vector<std::string> messages = take_messages();
        if (c.message == nullptr) {
            EXPECT_EQ(status, TRUE);
            EXPECT_EQ(user("v"), std::string(126, 'y'));  // the opening quote took one place
            EXPECT_EQ(user("after"), "done");
        } else {
            // Messages may repeat very long input, so only the first 500 characters are printed on
            // failure.
            EXPECT_TRUE(has_message(messages, c.message)) << join(messages).substr(0, 500);
        }
        EXPECT_EQ(bp->b_exec, 0);
        // The limit on nested expressions is left through an error. If the depth were not wound
        // back, later expressions would start with less room.
        EXPECT_EQ(evaldepth, 0);
        check_line_ring(bp);
    }
    check_positions();
}

TEST_F(ExecTest, DebuggerTracesEvaluatesAndAborts)
{
    BUFFER* bp = make_script("[dbg]", {"set %a 1", "set %b &add %a 1", "set %c 3"});
    macbug = TRUE;
    // Line 1: evaluate an expression (a key ends its display), then run the line (a key ends
    // the trace of the assignment). Line 2: an unknown key, help, then run. Line 3: an unknown
    // key, then abort.
    batch_set_input("e&add 2 3\rk kz? kq\x07");
    take_messages();
    // DOBUF takes its debugger keys from the queued input while it runs, so the string has to
    // match the stops one for one. A missing or extra key would shift all that follow.
    EXPECT_EQ(DOBUF(bp), FALSE);
    std::vector<std::string> messages = take_messages();
    EXPECT_TRUE(has_message(messages, "<<<[dbg]:set %a 1>>>")) << join(messages);
    EXPECT_TRUE(has_message(messages, " = [5]")) << join(messages);
    EXPECT_TRUE(has_message(messages, "(((%a <- 1)))")) << join(messages);
    EXPECT_TRUE(has_message(messages, "(e)val exp, (c/x)ommand, (t)rack exp")) << join(messages);
    EXPECT_TRUE(has_message(messages, "(((%b <- 2)))")) << join(messages);
    EXPECT_TRUE(has_message(messages, "[Macro aborted]")) << join(messages);
    EXPECT_EQ(user("a"), "1");
    EXPECT_EQ(user("b"), "2");
    EXPECT_EQ(user("c"), "ERROR");
    EXPECT_EQ(bp->b_exec, 0);
}

TEST_F(ExecTest, DebuggerTrackStepAndStop)
{
    BUFFER* bp = make_script("[dbg]", {"set %a 1", "set %a 2", "set %a 3", "set %a 4"});
    macbug = TRUE;
    // Track %a, run line 1; step over line 2 (no assignment trace inside it, tracing resumes
    // after it); stop debugging with the meta-prefix key at line 3: line 4 runs untraced.
    batch_set_input("t%a\r ks\x1b");
    take_messages();
    EXPECT_EQ(DOBUF(bp), TRUE);
    std::vector<std::string> messages = take_messages();
    EXPECT_TRUE(has_message(messages, "<<<[=1][dbg]:set %a 2>>>")) << join(messages);
    EXPECT_TRUE(has_message(messages, "<<<[=2][dbg]:set %a 3>>>")) << join(messages);
    EXPECT_FALSE(has_message(messages, "(((%a <- 2)))")) << join(messages);
    EXPECT_FALSE(has_message(messages, "(((%a <- 3)))")) << join(messages);
    EXPECT_EQ(user("a"), "4");
    // The meta-prefix key turned the global switch off itself, so the test need not reset it.
    EXPECT_FALSE(macbug);
}

TEST_F(ExecTest, DebuggerStepOverLastLineKeepsTracingTheCaller)
{
    make_script("[inner]", {"set %y 1"});
    BUFFER* outer = make_script("[outer]", {"run inner", "set %z 1"});
    macbug = TRUE;
    // Run line 1 of outer, step over the only line of inner; outer's next line is traced again.
    batch_set_input(" s k");
    take_messages();
    EXPECT_EQ(DOBUF(outer), TRUE);
    std::vector<std::string> messages = take_messages();
    EXPECT_TRUE(has_message(messages, "<<<[inner]:set %y 1>>>")) << join(messages);
    // Stepping silences the trace for one line and resumes it at the next. Here inner has no next
    // line, so the resuming has to carry over to the caller.
    EXPECT_TRUE(has_message(messages, "<<<[outer]:set %z 1>>>")) << join(messages);
    EXPECT_TRUE(has_message(messages, "(((%z <- 1)))")) << join(messages);
    EXPECT_TRUE(macbug);
    macbug = FALSE;
}

TEST_F(ExecTest, DebuggerEvaluatesLongExpressionWhole)
{
    BUFFER* bp = make_script("[dbg]", {"set %a 1"});
    macbug = TRUE;
    const std::string a(55, 'a');
    const std::string b(55, 'b');
    // An expression of 118 characters: with "set %track " before it the line is longer than a
    // token, but every token of it is short.
    batch_set_input("e&cat \"" + a + "\" \"" + b + "\rk k");
    take_messages();
    EXPECT_EQ(DOBUF(bp), TRUE);
    std::vector<std::string> messages = take_messages();
    // The result is 55 + 55 = 110 characters, short enough for one value. The second string has no
    // closing quote, so it runs to the end of the typed answer.
    EXPECT_TRUE(has_message(messages, " = [" + a + b + "]")) << join(messages);
    macbug = FALSE;
}

TEST_F(ExecTest, RunningBuffersProceduresAndFiles)
{
    make_script("[proc]", {"set %p &add %p 1"});
    // This buffer has no brackets, so it can be run as a buffer but not as a procedure. Its step
    // of 10 tells its runs apart from those of "[proc]", which add 1.
    BUFFER* plain = make_script("plainbuf", {"set %p &add %p 10"});
    DOCMD("set %p 0");
    struct Case
    {
        const char* line;
        int status;
        const char* p;  // %p afterwards
    };
    // The value of %p carries over from row to row: 3, then 3 + 2 = 5, unchanged by a count of 0,
    // then 5 + 2 * 10 = 25 and 26. A missing buffer gives ABORT but a missing file FALSE, and
    // neither changes %p.
    const Case cases[] = {
        {"3 execute-procedure proc", TRUE, "3"},
        {"2 run proc", TRUE, "5"},
        {"0 run proc", TRUE, "5"},
        {"2 execute-buffer plainbuf", TRUE, "25"},
        {"execute-buffer [proc]", TRUE, "26"},
        {"execute-buffer no-such-buffer", ABORT, "26"},
        {"execute-file /no/such/dir/script", FALSE, "26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(DOCMD(c.line), c.status);
        EXPECT_EQ(user("p"), c.p);
    }
    EXPECT_EQ(plain->b_exec, 0);
    // From a command line a missing file fails without a message.
    take_messages();
    EXPECT_EQ(DOCMD("execute-file /no/such/dir/script"), FALSE);
    EXPECT_FALSE(has_message(take_messages(), "No such file"));
}

TEST_F(ExecTest, ExecuteFileLeavesNoBufferUnlessItFailed)
{
    namespace fs = std::filesystem;
    // The process number keeps test programs that run at the same time out of each other's
    // directory.
    fs::path dir = fs::temp_directory_path() / ("kavro_exec_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        // Each stream is a temporary that is closed at the end of its statement, so the text is on
        // disk before the editor opens the file.
        std::ofstream(dir / "good.cmd") << "set %g ok\n";
        std::ofstream(dir / "bad.cmd") << "set %g bad\nbogus-command\n";
    }
    std::string good = (dir / "good").string();  // no dot: ".cmd" is added
    EXPECT_EQ(DOCMD(("execute-file " + good).c_str()), TRUE);
    EXPECT_EQ(user("g"), "ok");
    // The buffer that held the file is named after the file without its directory, and after a
    // good run it is gone.
    EXPECT_EQ(BFIND("good.cmd", FALSE, 0), nullptr);

    std::string bad = (dir / "bad.cmd").string();
    EXPECT_EQ(DOCMD(("execute-file " + bad).c_str()), FALSE);
    EXPECT_EQ(user("g"), "bad");
    BUFFER* kept = BFIND("bad.cmd", FALSE, 0);
    ASSERT_NE(kept, nullptr);
    // After a failure the buffer stays, in view mode, with its point on the line that failed. The
    // line before it had already taken effect.
    EXPECT_TRUE(kept->b_mode & MODE_VIEW);
    ASSERT_NE(kept->b_dotp, kept->b_linep);
    EXPECT_EQ(std::string(kept->b_dotp->l_text, static_cast<std::size_t>(llength(kept->b_dotp))),
              "bogus-command");
    fs::remove_all(dir);
}

TEST_F(ExecTest, InteractiveAnswers)
{
    // "execute-command-line" typed: an empty answer runs nothing; a typed line runs.
    clexec = FALSE;
    batch_set_input("\rset %q 5\r");
    EXPECT_EQ(EXECCMD(FALSE, 1), FALSE);
    EXPECT_EQ(user("q"), "ERROR");
    EXPECT_EQ(EXECCMD(FALSE, 1), TRUE);
    EXPECT_EQ(user("q"), "5");

    // An "@" argument asks on the message line even inside a command line. An aborted answer
    // has no value: the argument read fails, which "set" takes as an empty value.
    take_messages();
    // The first answer serves the first "@" and the control-G aborts the second, so the two "set"
    // commands must stay in this order.
    batch_set_input("hello\r\x07");
    EXPECT_EQ(DOCMD("set %a @\"Give a word: \""), TRUE);
    EXPECT_EQ(user("a"), "hello");
    EXPECT_TRUE(has_message(take_messages(), "Give a word: "));
    EXPECT_EQ(DOCMD("set %a @prompt"), TRUE);
    EXPECT_EQ(user("a"), "");
    // The failure that "set" turns into an empty value is visible here, where the argument is read
    // directly.
    EXPECT_EQ(evaluate_failed_argument(), FALSE);
}

TEST_F(ExecTest, EditedScriptsRunTheirNewText)
{
    // Each script runs, is edited by commands of another script, and runs again.
    struct Case
    {
        const char* name;
        std::vector<std::string> script;
        std::vector<std::string> edit;  // run with the script's buffer current
        int first_status;
        const char* first_log;
        int second_status;
        const char* second_log;
    };
    // Each edit changes something that lines kept from the first run would get wrong: text, a
    // label, a variable name or a loop bound. One keeps the line's length, so a change of length
    // cannot be the only sign looked for. Codes 122 and 51 are "z" and "3"; the new bound adds
    // "012" to the "01" of the first run.
    const std::vector<Case> cases = {
        {"text added to a line",
         {"set %log &cat %log a"},
         {"end-of-line", "insert-string b"},
         TRUE,
         "a",
         TRUE,
         "aab"},
        {"a character replaced, same length",
         {"set %log &cat %log a"},
         {"end-of-line", "backward-character", "set $curchar 122"},
         TRUE,
         "a",
         TRUE,
         "az"},
        {"label added after a jump found none",
         {"!goto later", "!return", "set %log &cat %log L"},
         {"next-line", "next-line", "insert-string \"*later\"", "newline"},
         FALSE,
         "",
         TRUE,
         "L"},
        {"label removed after a jump found it",
         {"!goto later", "!return", "*later", "set %log &cat %log L"},
         {"next-line", "next-line", "kill-to-end-of-line"},
         TRUE,
         "L",
         FALSE,
         "L"},
        {"variable renamed",
         {"set %aaa &add %aaa 1", "set %log &cat %log %aaa"},
         {"replace-string aaa bbb"},
         TRUE,
         "1",
         TRUE,
         "11"},
        {"loop bound changed",
         {"set %i 0", "!while &les %i 2", "set %log &cat %log %i", "set %i &add %i 1", "!endwhile"},
         {"next-line", "end-of-line", "backward-character", "set $curchar 51"},
         TRUE,
         "01",
         TRUE,
         "01012"},
        {"line added to the end",
         {"set %log &cat %log a"},
         {"end-of-line", "newline", "insert-string \"set %log &cat %log c\""},
         TRUE,
         "a",
         TRUE,
         "aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // %log is emptied once for each case and not between its two runs, so the second expected
        // log begins with the first.
        DOCMD("set %log \"\"");
        DOCMD("set %aaa 0");
        DOCMD("set %bbb 0");
        BUFFER* script = make_script("[edited]", c.script);
        take_messages();
        EXPECT_EQ(DOBUF(script), c.first_status) << join(take_messages());
        EXPECT_EQ(user("log"), c.first_log);
        // Editing commands work on the current buffer, so the edit script remembers where it was,
        // selects the script, starts at its top and goes back at the end. Without the way back the
        // next case would begin in the wrong buffer.
        std::vector<std::string> edit = {"set %home $cbufname", "select-buffer [edited]",
                                         "beginning-of-file"};
        edit.insert(edit.end(), c.edit.begin(), c.edit.end());
        edit.push_back("select-buffer %home");
        EXPECT_EQ(DOBUF(make_script("[editor]", edit)), TRUE) << join(take_messages());
        EXPECT_EQ(DOBUF(script), c.second_status) << join(take_messages());
        EXPECT_EQ(user("log"), c.second_log);
        EXPECT_EQ(script->b_exec, 0);
        // The edits marked the buffer as changed; the mark is taken off before the next case
        // reuses its name.
        script->b_flag &= ~BUF_CHANGED;
    }
}

TEST_F(ExecTest, ScriptThatEditsItselfRunsTheEditNextTime)
{
    BUFFER* bp = make_script(
        "[self]", {"set %log &cat %log 1", "set %home $cbufname", "select-buffer [self]",
                   "beginning-of-file", "end-of-line", "insert-string 2", "select-buffer %home"});
    DOCMD("set %log \"\"");
    // Each run logs the number as it stood at the start and then appends a 2 to it: 1, 12 and 122
    // are added in turn, and the line is left with 1222.
    const char* logs[] = {"1", "112", "112122"};
    for (const char* log : logs) {
        EXPECT_EQ(DOBUF(bp), TRUE) << join(take_messages());
        EXPECT_EQ(user("log"), log);
    }
    EXPECT_EQ(buffer_lines(bp)[0], "set %log &cat %log 1222");
    check_line_ring(bp);
    bp->b_flag &= ~BUF_CHANGED;
}

TEST_F(ExecTest, RecursiveRunOfAnEditedScriptLeavesTheOuterRunItsLines)
{
    // The outer run lengthens its last line, then runs itself: the inner run has the new line,
    // the outer one goes on with the lines it started with.
    BUFFER* bp = make_script(
        "[rec]", {"set %depth &add %depth 1", "!if &equ %depth 1", "  set %home $cbufname",
                  "  select-buffer [rec]", "  12 goto-line", "  end-of-line", "  insert-string B",
                  "  select-buffer %home", "  rec", "!endif", "set %log &cat %log %depth",
                  "set %log &cat %log A"});
    DOCMD("set %log \"\"");
    // In the first round the outer run turns "A" into "AB". The inner run logs "2" and "AB", then
    // the outer one logs "2", as %depth is shared, and its old "A". The second round adds another
    // B: the inner run logs "2ABB", the outer one "2AB".
    const char* logs[] = {"2AB2A", "2AB2A2ABB2AB"};
    for (const char* log : logs) {
        DOCMD("set %depth 0");
        EXPECT_EQ(DOBUF(bp), TRUE) << join(take_messages());
        EXPECT_EQ(user("log"), log);
        EXPECT_EQ(bp->b_exec, 0);
    }
    bp->b_flag &= ~BUF_CHANGED;
}

TEST_F(ExecTest, ManyScriptsRunInTurnKeepTheirOwnLines)
{
    // More scripts than runs are kept, some replaced, one deleted and made again, between the
    // rounds: every run has its own script's current text.
    constexpr int count = 12;
    auto name = [](int k) { return "[p" + std::to_string(k) + "]"; };
    auto line = [](int k, int round) {
        // The number names both script and version: script 2 in version 1 logs 21, so a run with
        // another script's text or an old version is easy to spot.
        return "set %log &cat %log " + std::to_string(k * 10 + round) + ",";
    };
    for (int k = 0; k < count; ++k) make_script(name(k).c_str(), {line(k, 0)});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        DOCMD("set %log \"\"");
        std::string expected;
        for (int k = 0; k < count; ++k) {
            int version = k % 2 == 0 ? round : 0;  // the even ones are replaced every round
            // The buffer is looked up again for each run, because "[p1]" is deleted and made anew
            // between rounds and a kept pointer would not survive that.
            EXPECT_EQ(DOBUF(BFIND(name(k).c_str(), FALSE, 0)), TRUE);
            expected += std::to_string(k * 10 + version) + ",";
        }
        EXPECT_EQ(user("log"), expected);
        // Replaced only after the round's log was checked, so the new text first counts in the
        // next round. Round 1 then begins "1,10,21,30".
        for (int k = 0; k < count; k += 2) make_script(name(k).c_str(), {line(k, round + 1)});
        EXPECT_EQ(DOCMD(("delete-buffer " + name(1)).c_str()), TRUE);
        make_script(name(1).c_str(), {line(1, 0)});
    }
}

TEST_F(ExecTest, VariablesMadeOrClearedBetweenRunsAreSeen)
{
    BUFFER* bp = make_script("[vars]", {"set %out &cat x %late", "set %sum &add %sum 1"});
    EXPECT_EQ(DOBUF(bp), TRUE);
    // A variable that was not set reads as "ERROR", which is joined to the x as text. In "&add"
    // the same word counts as 0, so %sum becomes 1.
    EXPECT_EQ(user("out"), "xERROR");
    EXPECT_EQ(user("sum"), "1");
    DOCMD("set %late 5");  // a variable the run found missing
    EXPECT_EQ(DOBUF(bp), TRUE);
    EXPECT_EQ(user("out"), "x5");
    EXPECT_EQ(user("sum"), "2");
    VARINIT();  // every variable goes, slots are given again
    // After the reset the variables are made in a new order, so a run that remembered where they
    // used to be could read or write the wrong one. %sum going from 40 to 41 while %other stays 7
    // shows that names are found afresh.
    DOCMD("set %other 7");
    DOCMD("set %sum 40");
    EXPECT_EQ(DOBUF(bp), TRUE);
    EXPECT_EQ(user("out"), "xERROR");
    EXPECT_EQ(user("sum"), "41");
    EXPECT_EQ(user("other"), "7");
}
