// Replace and query-replace driven through the command loop with piped keys: counts, empty and
// multi-line replacements, group references in MAGIC mode, every answer of the query loop and
// its undo, and patterns that must leave the buffer as it was.
#include "replace.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "globals.hpp"
#include "search.hpp"

namespace {

constexpr char esc = '\x1b';
// The hex escape ends before "r", which is not a hex digit, so this is ESC followed by the letter.
const std::string replace_key = "\x1br";   // M-R  replace-string
const std::string query_key = "\x1b\x12";  // M-^R query-replace-string
// Both "?" and an unknown answer bring up this line, after which the same match is asked about
// again.
const std::string help =
    "(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help: ";

class ReplaceTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        // The stored pattern and replacement are cleared because an empty reply at a prompt takes
        // the previous value.
        start_editor();
        SETSEARCH("");
        SETREPLACE("");
    }

    // Runs a replace command on text with the pattern and replacement typed, then answers.
    std::vector<std::string> run(const std::vector<std::string>& text,
                                 int modes,
                                 const std::string& command,
                                 const std::string& typed)
    {
        // Loads the text and assigns the modes outright, dropping any set before. Old messages are
        // thrown away so that later checks see just those of this command, and the line and
        // position checks follow the keys directly.
        set_text(text);
        curbp->b_mode = modes;
        take_messages();
        run_keys(command + typed);
        check_line_ring();
        check_positions();
        return buffer_lines();
    }

    static bool has(const std::vector<std::string>& messages, const std::string& text)
    {
        // Looks for the exact text anywhere in the list, since other messages may come before or
        // after it.
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }
};

// New text is not searched again: "aa" with "a" replaced by "aa" gives "aaaa" after 2
// substitutions. A deletion does let a line start match again, so "^a" takes both letters of "aab"
// and one of "ab", 3 in total. A pattern ending in a line end also matches on the last line, which
// makes "a", "a", "a" into "bbb".
TEST_F(ReplaceTest, ReplaceStringTable)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> in;
        int modes;
        // In the table the control character and its digit are separate literals, because a hex
        // escape would otherwise take the digit as part of itself.
        std::string prefix;  // numeric argument keys
        std::string pattern;
        std::string replacement;
        std::vector<std::string> out;
        std::string message;
    };
    // clang-format off
    const Case cases[] = {
        {"every match", {"aaa"}, 0, "", "a", "b", {"bbb"}, "3 substitutions"},
        {"argument limits the count", {"aaa"}, 0, "\x15" "2", "a", "b", {"bba"}, "2 substitutions"},
        {"one substitution", {"xay"}, 0, "", "a", "bb", {"xbby"}, "1 substitutions"},
        {"no match", {"xyz"}, 0, "", "a", "b", {"xyz"}, "0 substitutions"},
        {"case folded", {"Ab aB"}, 0, "", "ab", "x", {"x x"}, "2 substitutions"},
        {"exact mode", {"Ab ab"}, MODE_EXACT, "", "ab", "x", {"Ab x"}, "1 substitutions"},
        {"empty replacement deletes", {"a-b-c"}, 0, "", "-", "", {"abc"}, "2 substitutions"},
        {"inserted text is not searched again", {"aa"}, 0, "", "a", "aa", {"aaaa"}, "2 substitutions"},
        {"replacement with a line end", {"a,b,c"}, 0, "", ",", "\r", {"a", "b", "c"}, "2 substitutions"},
        {"pattern across lines", {"ab", "cd", "ab", "cd"}, 0, "", "b\rc", "-", {"a-d", "a-d"}, "2 substitutions"},
        {"pattern ending in a line end stops on the last line", {"a", "a", "a"}, 0, "", "a\r", "b", {"bbb"}, "3 substitutions"},
        {"groups swapped", {"ab ab"}, MODE_MAGIC, "", "\\(a\\)\\(b\\)", "\\2\\1", {"ba ba"}, "2 substitutions"},
        {"whole match", {"ab"}, MODE_MAGIC, "", "ab", "[&]", {"[ab]"}, "1 substitutions"},
        {"escaped ampersand", {"ab"}, MODE_MAGIC, "", "a", "\\&\\\\", {"&\\b"}, "1 substitutions"},
        {"group of a class run", {"x12y 7z"}, MODE_MAGIC, "", "\\([0-9]+\\)", "<\\1>", {"x<12>y <7>z"}, "2 substitutions"},
        {"missing group is empty", {"ab"}, MODE_MAGIC, "", "\\(a\\)", "\\1\\2.", {"a.b"}, "1 substitutions"},
        {"& is plain outside magic mode", {"ab"}, 0, "", "a", "&", {"&b"}, "1 substitutions"},
        {"line ends and groups", {"k=v", "x=y"}, MODE_MAGIC, "", "^\\([a-z]\\)=\\([a-z]\\)$", "\\2\r\\1", {"v", "k", "y", "x"}, "2 substitutions"},
        {"several matches on each line", {"a-b-c", "x", "-y-"}, 0, "", "-", "+=", {"a+=b+=c", "x", "+=y+="}, "4 substitutions"},
        {"whole matches, several on a line", {"ab cd", "ef"}, MODE_MAGIC, "", "[a-z]+", "<&>", {"<ab> <cd>", "<ef>"}, "3 substitutions"},
        {"deleted at the line start, the start matches again", {"aab", "ab"}, MODE_MAGIC, "", "^a", "", {"b", "b"}, "3 substitutions"},
        {"every character from the line start", {"aab", "ab"}, MODE_MAGIC, "", "^.", "", {"", ""}, "5 substitutions"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the case with an empty replacement would reuse the "x" of the case before
        // it and turn "a-b-c" into "axbxc".
        SETSEARCH("");
        SETREPLACE("");
        // ESC ends each reply, which leaves "\r" free to stand for a line end inside a pattern or
        // replacement.
        std::string typed = c.pattern + esc + c.replacement + esc;
        auto out = run(c.in, c.modes, c.prefix + replace_key, typed);
        EXPECT_EQ(out, c.out);
        // Kept in a variable because the check and the failure text both use the list. The latter
        // tests for an empty list first, as back() needs an element.
        auto messages = take_messages();
        EXPECT_TRUE(has(messages, c.message))
            << "last message: " << (messages.empty() ? "" : messages.back());
    }
}

TEST_F(ReplaceTest, EmptyMagicMatchReplacesOnceAndStops)
{
    // "^" matches without using up a character, so repeating it would insert "-" at the same place
    // without end. One replacement is made and the command stops before line "cd". The std::string
    // is needed because adding a char to a plain literal would move a pointer.
    auto out = run({"ab", "cd"}, MODE_MAGIC, replace_key, std::string("^") + esc + "-" + esc);
    EXPECT_EQ(out, (std::vector<std::string>{"-ab", "cd"}));
    EXPECT_EQ(take_messages().back(), "Empty string replaced, stopping.");
}

TEST_F(ReplaceTest, EmptyMatchAfterOthersOnItsLineReplacesOnceAndStops)
{
    // "x*" first takes "xx" and puts "-" there, then matches nothing before "a" and adds a second
    // "-". That empty match stops the command, so the "x" on the next line stays although it would
    // match.
    auto out = run({"xxa", "x"}, MODE_MAGIC, replace_key, std::string("x*") + esc + "-" + esc);
    EXPECT_EQ(out, (std::vector<std::string>{"--a", "x"}));
    EXPECT_EQ(take_messages().back(), "Empty string replaced, stopping.");
}

TEST_F(ReplaceTest, MalformedPatternsLeaveTheBufferUntouched)
{
    // A pattern that cannot be compiled, and the message it must give.
    struct Bad
    {
        const char* pattern;
        const char* message;
    };
    const Bad bad[] = {
        {"[ab", "%Character class not ended"},
        {"[]", "%No characters in character class"},
        {"\\(a", "Group not ended"},
        {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(x", "Too many groups"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.pattern);
        for (const std::string& command : {replace_key, query_key}) {
            // The text holds "[ab" and "(a" as plain characters, so a bad pattern that was
            // searched for literally would find something to change. No reply for the replacement
            // is typed.
            auto out = run({"[ab] (a", "x"}, MODE_MAGIC, command, std::string(b.pattern) + esc);
            EXPECT_EQ(out, (std::vector<std::string>{"[ab] (a", "x"}));
            // The changed flag must stay clear too, since equal text alone would not show a change
            // that was made and taken back.
            EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
            EXPECT_TRUE(has(take_messages(), b.message));
        }
    }
}

TEST_F(ReplaceTest, QueryAnswers)
{
    // One query session over matches of "a", with the buffer and the dot expected at its end.
    struct Case
    {
        const char* name;
        std::vector<std::string> in;
        // One key per question. In "yuny" on "a a", y replaces the first match, u restores it and
        // asks again, n skips it and y replaces the second. The result is "a b" with 1
        // substitution, so an undo also takes back the count.
        std::string answers;
        std::vector<std::string> out;
        std::string message;  // must be among the messages
        int dot_line;
        // After "." the dot returns to where the command began, offset 1, if that line had no
        // replacement. If it had one, as in "xa a a", the old offset may no longer fit and the dot
        // goes to offset 0. After ^G it stays at the match being asked about, so "y" and ^G on "a
        // a a" leave it at 2.
        int dot_off;
    };
    // clang-format off
    const Case cases[] = {
        {"no then yes", {"a a a"}, "ny\x07", {"a b a"}, "Aborted!", 0, 4},
        {"blank and Y replace", {"a a"}, " Y", {"b b"}, "2 substitutions", 0, 3},
        {"! does the rest", {"a a a"}, "n!", {"a b b"}, "2 substitutions", 0, 5},
        {"N skips to the end", {"a a"}, "NN", {"a a"}, "0 substitutions", 0, 3},
        {"undo restores and asks again", {"a a"}, "yuny", {"a b"}, "1 substitutions", 0, 3},
        {"undo with nothing to undo", {"a a"}, "uyy", {"b b"}, "2 substitutions", 0, 3},
        {"second undo beeps", {"a a"}, "yuuyy", {"b b"}, "2 substitutions", 0, 3},
        {"back on . to the start of a line with a replacement", {"xa a a"}, "yy.", {"xb b a"}, "Aborted!", 0, 0},
        {"back on . to the very place on a line without one", {"x", "a a"}, "y.", {"x", "b a"}, "Aborted!", 0, 1},
        {"^G stays at the match", {"a a a"}, "y\x07", {"b a a"}, "Aborted!", 0, 2},
        {"? shows help and asks again", {"a"}, "?y", {"b"}, help, 0, 1},
        {"other key beeps with help", {"a"}, "zy", {"b"}, help, 0, 1},
        {"line-splitting replacement, then back", {"xa a a"}, "yy.", {"x", " ", " a"}, "Aborted!", 0, 0},
        {"undo of a line-splitting replacement", {"a a"}, "yuNN", {"a a"}, "0 substitutions", 0, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SETSEARCH("");
        SETREPLACE("");
        // The replacement is picked by the case's name: a name with "splitting" in it uses a line
        // end, the others "b". Renaming a case can therefore change what it tests.
        std::string replacement =
            std::string(c.name).find("splitting") != std::string::npos ? "\r" : "b";
        set_text(c.in);
        // Start after the first character when the text begins with "x", to test the way back.
        if (c.in[0][0] == 'x')
            curwp->w_doto = 1;
        take_messages();
        run_keys(query_key + "a" + esc + replacement + esc + c.answers);
        check_line_ring();
        check_positions();
        EXPECT_EQ(buffer_lines(), c.out);
        auto messages = take_messages();
        EXPECT_TRUE(has(messages, c.message));
        // The question shows a line end as "<NL>", which keeps the prompt on one line.
        EXPECT_TRUE(has(messages, "Replace 'a' with '" +
                                      std::string(replacement == "\r" ? "<NL>" : "b") + "'? "));
        EXPECT_EQ(curwp->w_dotp, nth_line(c.dot_line));
        EXPECT_EQ(curwp->w_doto, c.dot_off);
    }
}

// With an argument n, n matches are considered, skipped ones included.
TEST_F(ReplaceTest, ArgumentCountsSkippedMatches)
{
    set_text({"a a a a"});
    // The argument 3 covers the skipped match and the two replaced ones, so the fourth "a" is left
    // without a question.
    run_keys(
        "\x15"
        "3" +
        query_key + "a" + esc + "b" + esc + "nyy");
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"a b b a"}));
    EXPECT_TRUE(has(take_messages(), "2 substitutions"));
}

TEST_F(ReplaceTest, QueryLineShowsGroupsAndCutsLongTexts)
{
    set_text({"ab"});
    curbp->b_mode = MODE_MAGIC;
    // Group 1 is "a" and "&" the whole match "ab", so the question shows the finished replacement
    // "<aab>" and not the typed one. ^G then leaves without replacing.
    run_keys(query_key + "\\(a\\)b" + esc + "<\\1&>" + esc + "\x07");
    EXPECT_TRUE(has(take_messages(), "Replace 'ab' with '<aab>'? "));

    // "Replace '" takes 9 columns, so 55 of the 70 letters fit before column 64.
    std::string longword(70, 'w');
    set_text({longword});
    // Turns off the MAGIC mode set for the first half of the test.
    curbp->b_mode = 0;
    run_keys(query_key + longword + esc + "r" + esc + "\x07");
    auto messages = take_messages();
    // The match is shown up to column 64, then "$".
    EXPECT_TRUE(has(messages, "Replace '" + std::string(55, 'w') + "$' with 'r'? "));
}

TEST_F(ReplaceTest, ReadOnlyBufferIsRefused)
{
    // No replies are typed because the refusal comes before the prompts; extra keys would be run
    // as commands of their own.
    auto out = run({"aaa"}, MODE_VIEW, replace_key, "");
    EXPECT_EQ(out, (std::vector<std::string>{"aaa"}));
    EXPECT_TRUE(has(take_messages(), "[Key illegal in VIEW mode]"));
}

TEST_F(ReplaceTest, DefaultsComeFromTheLastCommand)
{
    // Leaves "a" and "b" as the defaults. The helper does not clear them between runs, so the
    // second command can answer both prompts with a bare ESC and make the same replacement.
    run({"a a"}, 0, replace_key, std::string("a") + esc + "b" + esc);
    // Empty replies take the previous pattern and replacement.
    auto out = run({"a a"}, 0, replace_key, std::string(1, esc) + esc);
    EXPECT_EQ(out, (std::vector<std::string>{"b b"}));
}

}  // namespace
