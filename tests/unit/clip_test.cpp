// The clipboard commands on the editor's own clipboard and through a front end's, the screen
// arrangement requests and the help engine's questions.
#include "clip.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch.hpp"
#include "bind.hpp"
#include "editor_fixture.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "shell.hpp"

namespace {

// The fixture starts the editor and drives it with command lines as a user would type them, then
// compares the buffer, the dot and the clipboard with what is expected. Copied text goes to
// own_clipboard until a test fills in the hooks of the global shell, after which the same commands
// call the hooks instead. Those hooks here record what they are given in variables at file level,
// which the tests read afterwards. Tests count on starting with no mark and no clipboard text.
class ClipTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        // Drops the messages of start-up, so that a later call returns only what the test itself
        // caused.
        take_messages();
    }
    // Returns the status of the command. A number in front of the name, as in "2 next-line", is
    // its numeric argument.
    static int command(const std::string& line) { return DOCMD(line.c_str()); }
};

TEST_F(ClipTest, RegionGoesOutWithCrLfAndComesBack)
{
    set_text({"ab", "cd", "ef"});
    ASSERT_EQ(command("set-mark"), TRUE);
    // The region runs from the start of "ab" to the start of "ef", so it holds two whole lines
    // with both their line ends.
    ASSERT_EQ(command("2 next-line"), TRUE);
    ASSERT_EQ(command("clip-region"), TRUE);
    EXPECT_EQ(own_clipboard, "ab\r\ncd\r\n");
    EXPECT_TRUE(clip_has_text());
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"ab", "cd", "ef"}));  // a copy only

    ASSERT_EQ(command("end-of-file"), TRUE);
    ASSERT_EQ(command("2 insert-clip"), TRUE);
    // At the end of the buffer the text goes in as lines of their own.
    EXPECT_EQ(buffer_lines(),
              (std::vector<std::string>{"ab", "cd", "ef", "ab", "cd", "ab", "cd", ""}));
    check_line_ring();
}

TEST_F(ClipTest, PasteSkipsCarriageReturnsAndHonoursYankFlag)
{
    set_text({"<>"});
    // The carriage return before the line feed and the lone one between y and z are both dropped,
    // so only the line feed splits the line.
    own_clipboard = "x\r\ny\rz";
    ASSERT_EQ(command("forward-character"), TRUE);
    ASSERT_EQ(command("insert-clip"), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"<x", "yz>"}));
    EXPECT_EQ(curwp->w_doto, 2);  // after the text

    set_text({"<>"});
    // With this flag set, the dot stays where the insertion began, at offset 1 of the first line,
    // and not behind "yz". The clipboard still holds the text from the first paste.
    yankflag = 1;
    ASSERT_EQ(command("forward-character"), TRUE);
    ASSERT_EQ(command("insert-clip"), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"<x", "yz>"}));
    EXPECT_EQ(curwp->w_dotp, nth_line(0));  // back at the start of the insertion
    EXPECT_EQ(curwp->w_doto, 1);
    check_positions();
}

TEST_F(ClipTest, CutDeletesWithoutTouchingTheKillRing)
{
    set_text({"hello world"});
    ASSERT_EQ(command("set-mark"), TRUE);
    // Six characters take in "hello" and the space after it.
    ASSERT_EQ(command("6 forward-character"), TRUE);
    ASSERT_EQ(command("cut-region"), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"world"}));
    EXPECT_EQ(own_clipboard, "hello ");
    EXPECT_EQ(kbufh[kill_index], nullptr);
    EXPECT_EQ(curwp->w_doto, 0);

    // The mark at the dot: nothing copied, nothing deleted.
    own_clipboard = "kept";
    // An empty region still answers TRUE, and the old clipboard text must survive it.
    ASSERT_EQ(command("set-mark"), TRUE);
    ASSERT_EQ(command("cut-region"), TRUE);
    EXPECT_EQ(own_clipboard, "kept");
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"world"}));

    curbp->b_mode |= MODE_VIEW;
    // Moving off the mark makes the region non-empty, so the cut is refused because of the mode
    // and not for lack of text.
    ASSERT_EQ(command("3 forward-character"), TRUE);
    take_messages();
    EXPECT_EQ(command("cut-region"), FALSE);
    EXPECT_EQ(command("insert-clip"), FALSE);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"[Key illegal in VIEW mode]",
                                                         "[Key illegal in VIEW mode]"}));
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"world"}));
}

TEST_F(ClipTest, NoMarkOrEmptyClipboardAnswersFalse)
{
    set_text({"text"});
    EXPECT_EQ(command("clip-region"), FALSE);  // no mark
    EXPECT_FALSE(clip_has_text());
    EXPECT_EQ(command("insert-clip"), FALSE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"text"}));
}

// Shared by the three callbacks below and kept apart from own_clipboard, so a test can tell which
// of the two was used.
std::string system_text;
int system_put(const char* text, long size)
{
    // The text is taken by its length, not up to a terminating zero.
    system_text.assign(text, static_cast<std::size_t>(size));
    return TRUE;
}
int system_get(std::string* text)
{
    *text = system_text;
    // The return value tells whether there was text; the target is overwritten either way.
    return !system_text.empty();
}
bool system_has()
{
    return !system_text.empty();
}

TEST_F(ClipTest, FrontEndClipboardIsUsedWhenThereIsOne)
{
    shell.clipput = system_put;
    shell.clipget = system_get;
    shell.cliphastext = system_has;
    set_text({"ab", "cd"});
    ASSERT_EQ(command("set-mark"), TRUE);
    ASSERT_EQ(command("next-line"), TRUE);
    ASSERT_EQ(command("clip-region"), TRUE);
    EXPECT_EQ(system_text, "ab\r\n");
    EXPECT_TRUE(own_clipboard.empty());
    // A bare line feed ends a line too. The dot is at the start of "cd", so the pasted line lands
    // between the two.
    system_text = "from another program\n";
    ASSERT_EQ(command("insert-clip"), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"ab", "from another program", "cd"}));
}

std::vector<std::pair<ScreenArrangement, int>> arranged;
// Starts at a value other than the expected 0, so that 0 can only come from a call of the
// callback.
int quiescence_seen = 99;
int record_arrange(ScreenArrangement how, int flag)
{
    arranged.emplace_back(how, flag);
    // The guard has to be read during the call, since it is back at its old value once the command
    // returns.
    quiescence_seen = notquiescent;
    return TRUE;
}

TEST_F(ClipTest, ArrangementRequestsLiftTheBusyGuard)
{
    // Without a window system every arrangement command is a harmless TRUE.
    for (const char* cmd : {"cascade-screens", "tile-screens", "maximize-screen", "minimize-screen",
                            "restore-screen"})
        EXPECT_EQ(command(cmd), TRUE) << cmd;

    shell.arrange = record_arrange;
    notquiescent = 1;
    EXPECT_EQ(command("1 tile-screens"), TRUE);
    EXPECT_EQ(quiescence_seen, 0);
    EXPECT_EQ(notquiescent, 1);
    // Only the argument 1 reaches the callback as flag 1; an argument of 2 or none at all arrives
    // as 0.
    EXPECT_EQ(command("2 tile-screens"), TRUE);
    EXPECT_EQ(command("tile-screens"), TRUE);
    EXPECT_EQ(command("cascade-screens"), TRUE);
    EXPECT_EQ(command("maximize-screen"), TRUE);
    using SA = ScreenArrangement;
    EXPECT_EQ(
        arranged,
        (std::vector<std::pair<SA, int>>{
            {SA::tile, 1}, {SA::tile, 0}, {SA::tile, 0}, {SA::cascade, 0}, {SA::maximize, 0}}));
}

std::vector<std::pair<std::string, std::string>> helped;
int record_help(const char* file, const char* key)
{
    helped.emplace_back(file, key);
    return TRUE;
}

TEST_F(ClipTest, HelpEngineTakesAFileAndAKeyWord)
{
    shell.helpengine = record_help;
    // Each carriage return ends one answer: first the file, then the key word. In the next input
    // the second answer is empty, and the engine receives an empty key.
    batch_set_input("/usr/share/doc/guide.hlp\rsearch\r");
    EXPECT_EQ(HELPENGINE(FALSE, 1), TRUE);
    batch_set_input("/tmp/other.hlp\r\r");
    EXPECT_EQ(HELPENGINE(FALSE, 1), TRUE);
    EXPECT_EQ(helped, (std::vector<std::pair<std::string, std::string>>{
                          {"/usr/share/doc/guide.hlp", "search"}, {"/tmp/other.hlp", ""}}));

    // An empty name keeps the file chosen before and opens nothing.
    batch_set_input("\r");
    EXPECT_EQ(HELPENGINE(FALSE, 1), FALSE);
    EXPECT_STREQ(HelpEngineFile, "/tmp/other.hlp");
    EXPECT_EQ(helped.size(), 2u);

    // A relative name is looked for beside the current buffer's file.
    std::strcpy(curbp->b_fname, "/home/user/project/notes.txt");
    batch_set_input("local.hlp\r\r");
    EXPECT_EQ(HELPENGINE(FALSE, 1), TRUE);
    EXPECT_EQ(helped.back().first, "/home/user/project/local.hlp");
}

// The help file the desktop shows names every command, with the anchors the Help menu opens.
TEST(HelpFile, EveryCommandAndTheMenuContextsHaveAnAnchor)
{
    std::ifstream in(KAVRO_SOURCE_DIR "/data/kvwin.hlp");
    ASSERT_TRUE(in) << "data/kvwin.hlp";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the very start of the text.
    ASSERT_EQ(text.rfind("<", 0), 0u);  // HTML, so the viewer renders it
    for (const char* anchor : {"index", "1", "2", "3"})
        EXPECT_NE(text.find("<a name=\"" + std::string(anchor) + "\">"), std::string::npos)
            << anchor;
    // This walks the command table itself, so a newly added command fails here until the help file
    // has an anchor with its name.
    for (int i = 0; i < numfunc; ++i)
        EXPECT_NE(text.find("<a name=\"" + std::string(names[i].n_name) + "\">"), std::string::npos)
            << names[i].n_name;
}

}  // namespace
