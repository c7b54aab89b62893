// Incremental search through the command loop with piped keys: the dot after each way of
// ending, taking characters back, turning around, line ends, quoting, the limits, and a
// keyboard macro of an incremental search replaying exactly what was typed.
#include "isearch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "globals.hpp"
#include "replace.hpp"
#include "search.hpp"
#include "search_tables.hpp"

namespace {

const std::string fsearch = "\x18s";  // ^X S incremental-search
const std::string rsearch = "\x18r";  // ^X R reverse-incremental-search
const std::string esc = "\x1b";
const std::string del = "\x08";  // ^H delete-previous-character

struct Pos
{
    int line;
    int off;
};

class IsearchTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        SETSEARCH("");
    }

    static bool has(const std::vector<std::string>& messages, const std::string& text)
    {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }
};

TEST_F(IsearchTest, Table)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> text;
        int start_off;  // dot on the first line
        std::string old_pattern;
        std::string keys;
        int dot_line;
        int dot_off;
        std::string pattern;  // pat afterwards
        bool failed;          // "[search failed]" written
    };
    // clang-format off
    const Case cases[] = {
        {"typing extends the match", {"xxabcab abc"}, 0, "", fsearch + "abc" + esc, 0, 5, "abc", false},
        {"rescans when the next character differs", {"abx abc"}, 0, "", fsearch + "abc" + esc, 0, 7, "abc", false},
        {"not found keeps the last match", {"abc abd"}, 0, "", fsearch + "abxy" + esc, 0, 2, "abxy", false},
        {"delete takes the failing character back", {"abc abd"}, 0, "", fsearch + "abx" + del + "d" + esc, 0, 7, "abd", false},
        {"quoted character goes back as a whole", {"a\x01" "b a\x01" "c"}, 0, "", fsearch + "a\x11\x01" "c" + del + del + esc, 0, 1, "a", false},
        {"search key repeats the old pattern", {"ab ab"}, 0, "ab", fsearch + fsearch + esc, 0, 2, "ab", false},
        {"search key goes to the next match", {"ab ab ab"}, 0, "", fsearch + "ab" + fsearch + fsearch + esc, 0, 8, "ab", false},
        {"reverse key turns around", {"ab ab ab"}, 0, "", fsearch + "ab" + fsearch + rsearch + rsearch + esc, 0, 0, "ab", false},
        {"abort puts the dot back", {"xx ab"}, 1, "old", fsearch + "ab\x07", 0, 1, "ab", true},
        {"reverse abort is one before the start", {"ab xy"}, 4, "", rsearch + "ab\x07", 0, 3, "ab", true},
        {"reverse typing", {"ab ab"}, 5, "", rsearch + "ab" + esc, 0, 3, "ab", false},
        {"reverse typing extends in place", {"abc abc"}, 7, "", rsearch + "a" + "bc" + esc, 0, 4, "abc", false},
        {"enter adds a line end", {"ab", "cd"}, 0, "", fsearch + "b\rc" + esc, 1, 1, "b\rc", false},
        {"tab is a character", {"a\tb"}, 0, "", fsearch + "\t" + esc, 0, 2, "\t", false},
        {"motion key ends and moves", {"ab cd"}, 0, "", fsearch + "ab\x06", 0, 3, "ab", false},
        {"only the delete key", {"ab cd"}, 2, "", fsearch + del, 0, 2, "", false},
        {"exact mode off folds", {"xABC"}, 0, "", fsearch + "abc" + esc, 0, 4, "abc", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text);
        curwp->w_doto = c.start_off;
        SETSEARCH(c.old_pattern.c_str());
        take_messages();
        run_keys(c.keys);
        check_positions();
        EXPECT_EQ(curwp->w_dotp, nth_line(c.dot_line));
        EXPECT_EQ(curwp->w_doto, c.dot_off);
        EXPECT_EQ(std::string(pat), c.pattern);
        EXPECT_EQ(has(take_messages(), "[search failed]"), c.failed);
        EXPECT_EQ(buffer_lines(), c.text) << "an incremental search never changes text";
    }
}

TEST_F(IsearchTest, PromptShowsTheOldPattern)
{
    set_text({"ab"});
    SETSEARCH("ab");
    run_keys(fsearch + esc);
    auto messages = take_messages();
    EXPECT_TRUE(has(messages, "ISearch: ")) << "prompt is written";
    EXPECT_EQ(curwp->w_doto, 0) << "nothing typed: the dot stays";
}

TEST_F(IsearchTest, PatternTooLong)
{
    std::string text(200, 'q');
    set_text({text});
    SETSEARCH("old");
    run_keys(fsearch + std::string(128, 'q'));
    auto messages = take_messages();
    EXPECT_TRUE(has(messages, "? Search string too long"));
    EXPECT_TRUE(has(messages, "[search failed]"));
    EXPECT_STREQ(pat, "old");

    SETSEARCH("");
    set_text({text});
    run_keys(fsearch + std::string(127, 'q') + esc);
    EXPECT_EQ(std::string(pat), std::string(127, 'q'));
    EXPECT_EQ(curwp->w_doto, 127);
}

TEST_F(IsearchTest, TooManyKeys)
{
    set_text({"ab"});
    SETSEARCH("ab");
    std::string keys = fsearch;
    for (int i = 0; i < 300; ++i) keys += fsearch;
    run_keys(keys);
    EXPECT_TRUE(has(take_messages(), "? command too long"));
    EXPECT_EQ(curwp->w_doto, 2);
}

// The typed pattern replaces the compiled form of the old one: a hunt in MAGIC mode afterwards
// looks for what was typed, not for the pattern before the incremental search.
TEST_F(IsearchTest, HuntAfterwardsUsesTheTypedPattern)
{
    set_text({"x.y xzy q.r qzr"});
    curbp->b_mode = MODE_MAGIC;
    SETSEARCH("x.y");
    thisflag = 0;
    ASSERT_EQ(FORWHUNT(FALSE, 1), TRUE);  // compiles "x.y"
    run_keys(fsearch + "q.r" + esc);
    EXPECT_EQ(curwp->w_doto, 11);
    thisflag = 0;
    ASSERT_EQ(FORWHUNT(FALSE, 1), TRUE);
    EXPECT_EQ(curwp->w_doto, 15) << "q.r in MAGIC mode matches qzr";
}

// The groups of the pattern before the incremental search go with it: a replacement that refers
// to a group of the typed (plain) pattern inserts nothing for it.
TEST_F(IsearchTest, TypedPatternHasNoGroupsOfTheOldOne)
{
    set_text({"abc"});
    curbp->b_mode = MODE_MAGIC;
    SETSEARCH("\\(a\\)b");
    thisflag = 0;
    ASSERT_EQ(FORWHUNT(FALSE, 1), TRUE);
    ASSERT_STREQ(grpmatch[1], "a");
    // "c" follows the dot, so the search extends in place without scanning.
    run_keys(fsearch + "c" + esc);
    EXPECT_EQ(curwp->w_doto, 3);
    curwp->w_doto = 0;
    run_keys("\x1br" + esc + "[\\1]" + esc);  // replace-string, the typed pattern, "[\1]"
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"ab[]"}));
}

// Whatever way an incremental search ends, a later search or replacement looks for the pattern
// it left: a character typed after a failed scan, one matched in place (in either direction)
// and the search ended by another command's key all leave the pattern with its jump tables.
TEST_F(IsearchTest, LaterSearchesLookForTheLeftPattern)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> text;
        Pos start;
        std::string old_pattern;
        std::string keys;
        std::vector<std::string> out;
        Pos dot;
    };
    const std::string query = "\x1b\x12";     // M-^R query-replace-string
    const std::string replace = "\x1br";      // M-R replace-string
    const std::string search = "\x13";        // ^S search-forward
    const std::string rsearch_key = "\x12";   // ^R search-reverse
    const std::string forward_char = "\x06";  // ^F ends the search, then moves
    const std::string back_char = "\x02";     // ^B
    // clang-format off
    const Case cases[] = {
        {"typed after a failed scan, then query-replace", {"abc abc", "bbb"}, {0, 0}, "",
         fsearch + search + "b\x05" + query + esc + "Z" + esc + "!", {"abc abc", "ZZZ"}, {1, 3}},
        {"a line end matched in place backwards, then search", {"a", ""}, {1, 0}, "qq",
         rsearch + "\r" + back_char + "\x1b<" + search + esc, {"a", ""}, {1, 0}},
        {"extended in place forwards, then replace", {"ab a ab"}, {0, 0}, "",
         fsearch + "ab" + forward_char + "\x1b<" + replace + esc + "Z" + esc, {"Z a Z"}, {0, 5}},
        {"extended in place backwards, then search back", {"ab a ab"}, {0, 7}, "a",
         rsearch + "ab" + forward_char + back_char + rsearch_key + esc, {"ab a ab"}, {0, 0}},
        {"pattern repeated by the search key, then query-replace", {"xy xy"}, {0, 0}, "xy",
         fsearch + fsearch + forward_char + query + esc + "Q" + esc + "!", {"xy Q"}, {0, 4}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text);
        curwp->w_dotp = nth_line(c.start.line);
        curwp->w_doto = c.start.off;
        SETSEARCH(c.old_pattern.c_str());
        SETREPLACE("");
        alarm(20);  // a search that never ends fails here instead of hanging the run
        run_keys(c.keys);
        alarm(0);
        check_line_ring();
        check_positions();
        EXPECT_EQ(buffer_lines(), c.out);
        EXPECT_EQ(curwp->w_dotp, nth_line(c.dot.line));
        EXPECT_EQ(curwp->w_doto, c.dot.off);
    }
}

// The tables follow the pattern however the search ends and whatever was typed in it.
TEST_F(IsearchTest, TablesAlwaysFollowThePattern)
{
    const std::string endings[] = {esc, "\x06", "\x07"};
    const std::string search = "\x13", rsearch_key = "\x12", quote = "\x11", ctrl_a = "\x01";
    const std::string typed[] = {
        "b", search + "b", "bc" + search, rsearch_key + "\r", "x" + del + "a", quote + ctrl_a + "a",
    };
    for (const std::string& ending : endings)
        for (const std::string& keys : typed)
            for (const std::string& start : {fsearch, rsearch}) {
                SCOPED_TRACE(testing::PrintToString(start + keys + ending));
                set_text({"abc abc", "bbb", "a" + ctrl_a + "a"});
                curwp->w_dotp = nth_line(1);
                SETSEARCH("longer old");
                run_keys(start + keys + ending);
                EXPECT_TRUE(tables_follow_pattern()) << "pattern \"" << pat << "\"";
            }
}

TEST_F(IsearchTest, KeyboardMacroReplaysIdentically)
{
    struct Macro
    {
        const char* name;
        std::string ending;     // what ends the search inside the macro
        std::vector<int> dots;  // dot after recording, after each replay
    };
    const Macro macros[] = {
        {"ended by a motion key", "\x06", {3, 6, 9, 12}},
        {"ended by the terminator", esc, {2, 5, 8, 11}},
        {"ended by the terminator after a delete", "x" + del + esc, {2, 5, 8, 11}},
    };
    for (const Macro& m : macros) {
        SCOPED_TRACE(m.name);
        set_text({"ab ab ab ab ab"});
        SETSEARCH("");
        std::vector<int> dots;
        run_keys("\x18(" + fsearch + "ab" + m.ending + "\x18)");
        dots.push_back(curwp->w_doto);
        for (int i = 0; i < 2; ++i) {
            run_keys(
                "\x18"
                "e");
            dots.push_back(curwp->w_doto);
        }
        // The argument form runs the macro once more.
        run_keys(
            "\x15"
            "1\x18"
            "e");
        dots.push_back(curwp->w_doto);
        EXPECT_EQ(dots, m.dots);
        EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"ab ab ab ab ab"}));
        EXPECT_EQ(kbdmode, KBD_STOP);
    }
}

}  // namespace
