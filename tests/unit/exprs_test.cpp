// Expressions in script lines, which run compiled, against the same expressions on a command
// line of their own, which is read token by token: the same values, truths, messages and
// statuses, with 16-bit wrapping, argument cuts, missing arguments and functions that read
// further tokens of the line.
#include "exprs.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "eval.hpp"
#include "exec.hpp"
#include "globals.hpp"

namespace {

class ExprsTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        take_messages();
    }
};

std::string join(const std::vector<std::string>& messages)
{
    std::string all;
    for (const std::string& m : messages) all += m + "|";
    return all;
}

// What evaluating an expression did: the value "set" gave, its status, the truth "!if" saw,
// the messages shown.
struct Outcome
{
    std::string value;
    int status;
    bool truth;
    std::string messages;
};

// The expression read token by token: a command line not in any script.
Outcome on_command_line(const std::string& expr)
{
    take_messages();
    Outcome out;
    out.status = DOCMD(("set %r " + expr).c_str());
    out.value = user("r");
    out.messages = join(take_messages());
    // "!if" reads the value as "set" does (cut to 127 characters), then its truth.
    out.truth = STOL(out.value.c_str()) == TRUE;
    return out;
}

// The expression in script lines: the value of "set", the truth of "!if" and "!while".
Outcome in_script(const std::string& expr)
{
    DOCMD("set %if_seen FALSE");
    DOCMD("set %wh_seen FALSE");
    BUFFER* value = make_script("[value]", {"set %r " + expr});
    take_messages();
    Outcome out;
    out.status = DOBUF(value);
    out.value = user("r");
    out.messages = join(take_messages());
    BUFFER* truth =
        make_script("[truth]", {"!if " + expr, "set %if_seen TRUE", "!endif", "!while " + expr,
                                "set %wh_seen TRUE", "!break", "!endwhile"});
    EXPECT_EQ(DOBUF(truth), TRUE);
    take_messages();
    out.truth = user("if_seen") == "TRUE";
    EXPECT_EQ(user("wh_seen"), user("if_seen")) << "!while and !if disagree";
    return out;
}

}  // namespace

TEST_F(ExprsTest, ScriptsEvaluateAsCommandLines)
{
    // 127 zeros and then "55": an argument is cut to 127 characters, so it reads 0.
    DOCMD(("set %z " + std::string(127, '0')).c_str());
    DOCMD("set %f 55");
    DOCMD("set %n 41");
    DOCMD("set %s hello");
    DOCMD("set %neg -7");
    DOCMD("set %fn \"&add 2\"");
    DOCMD("set %name %n");
    struct Case
    {
        const char* expr;
        std::string value;  // the value "set" gives
        bool truth;
    };
    const std::vector<Case> cases = {
        {"&add %n 1", "42", true},
        {"&add 32767 1", "-32768", true},
        {"&sub -32768 1", "32767", true},
        {"&times 256 256", "0", false},
        {"&neg -32768", "-32768", true},
        {"&abs %neg", "7", true},
        {"&div -32768 -1", "-32768", true},
        {"&mod 7 -3", "1", true},
        {"&les %n 42", "TRUE", true},
        {"&gre %n 42", "FALSE", false},
        {"&equ &add %n 1 42", "TRUE", true},
        {"&add TRUE 1", "1", true},  // a truth counts 0 as a number
        {"&not 0", "TRUE", true},
        {"&add &les 1 2 5", "5", true},  // and so does a truth passed on
        {"&equ &les 1 2 0", "TRUE", true},
        {"&not &les 2 1", "TRUE", true},
        {"&add %neg &add %n 0", "34", true},
        {"&and 5 T", "TRUE", true},
        {"&or 0 FALSE", "FALSE", false},
        {"&tru &add 40 2", "TRUE", true},
        {"&band 12 10", "8", true},
        {"&bor 12 10", "14", true},
        {"&bxor 12 10", "6", true},
        {"&bnot 0", "-1", true},
        {"&add", "0", false},  // missing arguments are empty
        {"&add 5", "5", true},
        {"&cat &add 1 2 &les 1 2", "3TRUE", true},
        {"&cat %s &upper %s", "helloHELLO", false},
        {"&len &cat %s %s", "10", true},
        {"&mid \"abcdef\" 2 3", "bcd", false},
        {"&cat %undefined x", "ERRORx", false},
        {"&add %undefined 3", "3", true},
        {"&add 007 1", "8", true},  // not a number as INT_ASC writes it, still 7
        {"&add \" 12\" 1", "13", true},
        {"&add &cat %z %f 0", "0", false},
        {"&les &cat %z %f 1", "TRUE", true},
        {"&cat %z %f", std::string(127, '0'), false},
        {"&cat $progname x", "KavroWritex", false},
        {"&cat $progname !", "ERROR", false},  // a directive or label has no value
        {"&cat $nosuchvar x", "ERRORx", false},
        {"&add *label 1", "ERROR", false},
        {"&add 1 2 3", "3", true},       // the tokens after the value are left alone
        {"&cat &ind %fn 5", "5", true},  // "&ind" of a function reads the line's next token
        {"&cat &ind %name \"\"", "41", true},
        {"&div 1 0", "ERROR", false},
        {"&cat &mod 1 0 x", "ERRORx", false},
        {"&sindex \"abcabc\" \"ca\"", "3", true},
        {"&rev \"abc\"", "cba", false},
        {"42", "42", true},
        {"\"TRUE\"", "TRUE", true},
        {"&sequal \"ab\" \"ab\"", "TRUE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        Outcome slow = on_command_line(c.expr);
        Outcome fast = in_script(c.expr);
        EXPECT_EQ(slow.value, c.value) << slow.messages;
        EXPECT_EQ(fast.value, c.value) << fast.messages;
        EXPECT_EQ(fast.truth, c.truth);
        EXPECT_EQ(slow.truth, c.truth);
        EXPECT_EQ(fast.messages.find("Division by Zero") != std::string::npos,
                  slow.messages.find("Division by Zero") != std::string::npos);
        // "set" to "ERROR" fails, and then so does the script line.
        EXPECT_EQ(slow.status == TRUE, fast.status == TRUE);
        EXPECT_EQ(evaldepth, 0);
    }
}

TEST_F(ExprsTest, UnknownFunctionsAndDeepNestingReportInScripts)
{
    struct Case
    {
        std::string expr;
        const char* message;
    };
    std::string deep;  // 199 functions
    for (int i = 0; i < 199; ++i) deep += "&add 1 ";
    const Case cases[] = {
        {"&cat &zzz 1 x", "%No such function as 'zzz'"},
        {deep + "&add 1 &add 1 1", "%Expression nested too deeply"},  // 201
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        on_command_line(c.expr);
        Outcome fast = in_script(c.expr);
        EXPECT_NE(fast.messages.find(c.message), std::string::npos) << fast.messages;
        EXPECT_EQ(evaldepth, 0);
    }
    // 200 nested functions stay within the limit, in a script as on a command line.
    Outcome slow = on_command_line(deep + "&add 1 1");
    Outcome fast = in_script(deep + "&add 1 1");
    EXPECT_EQ(slow.value, "201") << slow.messages;
    EXPECT_EQ(fast.value, "201") << fast.messages;
}

TEST_F(ExprsTest, ArgumentsOfOtherCommandsUseTheCompiledValue)
{
    // A command's argument and a forced line's command read compiled values too.
    DOCMD("set %n 5");
    BUFFER* bp = make_script("[args]", {"set $fillcol &times %n 3", "!force set %f &add $fillcol 1",
                                        "set %m &cat %m %n", "set %m &cat %m %m"});
    DOCMD("set %m \"\"");
    EXPECT_EQ(DOBUF(bp), TRUE) << join(take_messages());
    EXPECT_EQ(fillcol, 15);
    EXPECT_EQ(user("f"), "16");
    EXPECT_EQ(user("m"), "55");
    // A value that is cut: "set" keeps 127 characters of it.
    std::string half(100, 'x');
    bp = make_script("[cut]", {"set %h " + half, "set %l &cat %h %h", "set %k &len %l"});
    EXPECT_EQ(DOBUF(bp), TRUE);
    EXPECT_EQ(user("l"), std::string(127, 'x'));
    EXPECT_EQ(user("k"), "127");
}

TEST_F(ExprsTest, NumbersSetInScriptsReadAsTheirText)
{
    BUFFER* bp = make_script("[numbers]", {"set %k 5",
                                           "set %k &add %k 995",
                                           "set %cat &cat %k x",
                                           "set %len &len %k",
                                           "set %same &sequal %k 1000",
                                           "!if %k",
                                           "set %log &cat %log t",
                                           "!endif",
                                           "set %m &sub 0 32768",
                                           "set %mtext &cat %m \"\"",
                                           "set %k &sub %k 1000",
                                           "!if %k",
                                           "set %log &cat %log u",
                                           "!endif",
                                           "set %t TRUE",
                                           "!if %t",
                                           "set %log &cat %log v",
                                           "!endif",
                                           "set %t1 &add %t 1",
                                           "set %t &add %t 1",
                                           "!while %t",
                                           "set %log &cat %log w",
                                           "set %t &sub %t 1",
                                           "!endwhile"});
    DOCMD("set %log \"\"");
    EXPECT_EQ(DOBUF(bp), TRUE) << join(take_messages());
    EXPECT_EQ(user("cat"), "1000x");
    EXPECT_EQ(user("len"), "4");
    EXPECT_EQ(user("same"), "TRUE");
    EXPECT_EQ(user("mtext"), "-32768");
    EXPECT_EQ(user("m"), "-32768");
    EXPECT_EQ(user("k"), "0");
    EXPECT_EQ(user("t1"), "1");
    EXPECT_EQ(user("t"), "0");
    EXPECT_EQ(user("log"), "tvw");
    popflag = FALSE;
    DOCMD("set %k &add 41 1");  // a number set outside a script is listed too
    ASSERT_EQ(DOBUF(make_script("[more]", {"set %k &add %k 1"})), TRUE);
    ASSERT_EQ(DOCMD("describe-variables"), TRUE);
    BUFFER* list = BFIND("Variable list", FALSE, 0);
    ASSERT_NE(list, nullptr);
    bool listed = false;
    for (const std::string& line : buffer_lines(list))
        listed = listed || line == "%k            43";
    EXPECT_TRUE(listed);
}

namespace {

// Messages of an evaluation, without the reports that name the script's line.
std::string evaluation_messages(const std::string& messages)
{
    std::string kept;
    std::size_t start = 0;
    while (start < messages.size()) {
        std::size_t end = messages.find('|', start);
        std::string one = messages.substr(start, end - start);
        if (one.find(" at line ") == std::string::npos)
            kept += one + "|";
        start = end + 1;
    }
    return kept;
}

// A random expression of the functions without side effects, nested at most depth deep, over
// literals (numbers as INT_ASC writes them and otherwise, texts, truths), variables set and
// unset, environment variables and tokens that have no value.
std::string random_expression(std::mt19937& rng, int depth)
{
    static const char* const leaves[] = {
        "0",         "1",        "-1",      "41",     "32767",   "-32768",  "40000",  "007",
        "+5",        "-",        "\"abc",   "\"TRUE", "\"FALSE", "\"12abc", "\" 7",   "\"",
        "TRUE",      "F",        "%n",      "%s",     "%t",      "%neg",    "%zeros", "%none",
        "$progname", "$fillcol", "$nosuch", "*lab",   "!x",      "&zzz",
    };
    struct Function
    {
        const char* name;
        int args;
    };
    static const Function functions[] = {
        {"&abs", 1}, {"&add", 2}, {"&and", 2}, {"&asc", 1}, {"&ban", 2}, {"&bno", 1},
        {"&bor", 2}, {"&bxo", 2}, {"&cat", 2}, {"&chr", 1}, {"&div", 2}, {"&equ", 2},
        {"&gre", 2}, {"&isn", 1}, {"&lef", 2}, {"&len", 1}, {"&les", 2}, {"&low", 1},
        {"&mid", 3}, {"&mod", 2}, {"&neg", 1}, {"&not", 1}, {"&or", 2},  {"&rev", 1},
        {"&rig", 2}, {"&seq", 2}, {"&sgr", 2}, {"&sin", 2}, {"&sle", 2}, {"&sub", 2},
        {"&tim", 2}, {"&tri", 1}, {"&tru", 1}, {"&upp", 1}, {"&xla", 3}, {"&ind", 1},
    };
    std::uniform_int_distribution<int> coin(0, 2);
    if (depth == 0 || coin(rng) == 0) {
        std::uniform_int_distribution<std::size_t> pick(0, std::size(leaves) - 1);
        return leaves[pick(rng)];
    }
    std::uniform_int_distribution<std::size_t> pick(0, std::size(functions) - 1);
    const Function& f = functions[pick(rng)];
    std::string expr = f.name;
    for (int i = 0; i < f.args; ++i) expr += " " + random_expression(rng, depth - 1);
    return expr;
}

}  // namespace

TEST_F(ExprsTest, RandomExpressionsEvaluateAsOnCommandLines)
{
    DOCMD("set %n 41");
    DOCMD("set %s hello");
    DOCMD("set %t TRUE");
    DOCMD("set %neg -7");
    DOCMD(("set %zeros " + std::string(126, '0') + "9").c_str());
    std::mt19937 rng(20261225);
    for (int i = 0; i < 1500; ++i) {
        std::string expr = random_expression(rng, 4);
        // Half of them with tokens after the expression, which must stay unread.
        if (i % 2 == 1)
            expr += " " + random_expression(rng, 2);
        SCOPED_TRACE(expr);
        Outcome slow = on_command_line(expr);
        Outcome fast = in_script(expr);
        ASSERT_EQ(fast.value, slow.value);
        ASSERT_EQ(fast.status == TRUE, slow.status == TRUE);
        ASSERT_EQ(fast.truth, STOL(slow.value.c_str()) == TRUE);
        ASSERT_EQ(evaluation_messages(fast.messages), evaluation_messages(slow.messages));
        ASSERT_EQ(evaldepth, 0);
    }
}
