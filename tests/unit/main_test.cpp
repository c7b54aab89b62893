// The command loop and the start-up command line: numeric arguments collected from keys, and
// the command line when start-up files or hooks change the buffers it made.
#include "main.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "grid.hpp"
#include "lock.hpp"
#include "shell.hpp"

namespace {

class MainTest : public ::testing::Test
{
   protected:
    void SetUp() override { start_editor(); }
    void TearDown() override { check_positions(); }
};

// The count reaches exit-kavro (^X^C), which leaves with it as the exit value.
TEST_F(MainTest, NumericArgumentsNeverOverflow)
{
    struct Case
    {
        const char* what;
        std::string keys;
        int count;
    };
    const std::string ctlu = "\x15";
    const std::string esc = "\x1b";
    std::string seventeen;
    for (int i = 0; i < 17; ++i) seventeen += ctlu;
    const std::vector<Case> cases = {
        {"^U ^U", ctlu + ctlu, 16},
        {"^U 1 2", ctlu + "12", 12},
        {"^U - 5", ctlu + "-5", -5},
        {"^U seventeen times: the guard restarts at 1, then 4", seventeen, 4},
        {"^U with more digits than an int holds", ctlu + "12345678901", INT_MAX},
        {"^U - with more digits than an int holds", ctlu + "-99999999999", -INT_MAX},
        {"meta digits", esc + "42", 42},
        {"meta digits beyond an int", esc + "12345678901", INT_MAX},
        {"meta minus digits beyond an int", esc + "-99999999999", -INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_keys(c.keys + "\x18\x03"), c.count);
    }
}

// Runs the command line: the program name, then words, in a scratch directory that holds the
// given files; the names are passed as full paths.
class CommandLineTest : public MainTest
{
   protected:
    void SetUp() override
    {
        MainTest::SetUp();
        char tmpl[] = "/tmp/kavro-main-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        MainTest::TearDown();
        lockrel();
        std::filesystem::remove_all(dir);
    }
    std::string file(const std::string& name, const std::string& text)
    {
        std::string path = dir + "/" + name;
        std::FILE* fp = std::fopen(path.c_str(), "wb");
        EXPECT_NE(fp, nullptr);
        if (fp != nullptr) {
            std::fputs(text.c_str(), fp);
            std::fclose(fp);
        }
        return path;
    }
    void run(std::vector<std::string> words)
    {
        words.insert(words.begin(), "KavroWrite");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        DCLINE(static_cast<int>(words.size()), argv.data(), TRUE);
    }
    std::string dir;
};

// A start-up file may delete the buffer made for the first file named on the command line; the
// command line then keeps "main" instead of showing a buffer that is gone.
TEST_F(CommandLineTest, StartupFileDeletingTheFirstFileBuffer)
{
    std::string first = file("first", "one\n");
    std::string second = file("second", "two\n");
    run({first, second, "@" + file("s.cmd", "delete-buffer first\n")});

    EXPECT_EQ(BFIND("first", FALSE, 0), nullptr);
    ASSERT_NE(BFIND("second", FALSE, 0), nullptr);
    EXPECT_STREQ(curbp->b_bname, "main");
    EXPECT_EQ(curwp->w_bufp, curbp);
}

// Hooks run while the first file is shown (leaving "main", reading the file, entering it) may
// delete or switch buffers; the command line ends on a buffer that exists, shown in the pane.
TEST_F(CommandLineTest, HooksChangingBuffersWhileTheFirstFileIsShown)
{
    struct Case
    {
        const char* hook;
        const char* body;
        const char* current;  // the buffer the command line ends on
        bool first_kept;
        bool main_kept;
    };
    const std::vector<Case> cases = {
        {"exbhook", "delete-buffer first", "main", false, true},
        {"readhook", "select-buffer second", "second", true, false},
        {"readhook", "delete-buffer main", "first", true, false},
        {"bufhook", "delete-buffer main", "first", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hook) + ": " + c.body);
        start_editor();
        std::string first = file("first", "one\n");
        std::string second = file("second", "two\n");
        std::string script = std::string("store-procedure h\n  !force ") + c.body +
                             "\n!endm\nset $" + c.hook + " h\n";
        run({first, second, "@" + file("s.cmd", script)});
        lockrel();

        EXPECT_STREQ(curbp->b_bname, c.current);
        EXPECT_EQ(curwp->w_bufp, curbp);
        BUFFER* fp = BFIND("first", FALSE, 0);
        EXPECT_EQ(fp != nullptr, c.first_kept);
        if (fp != nullptr) {
            EXPECT_EQ(buffer_lines(fp), std::vector<std::string>{"one"});
        }
        EXPECT_EQ(BFIND("main", FALSE, 0) != nullptr, c.main_kept);
        check_positions();
    }
}

// A start-up file that quits has released every lock; the first file is not read (and locked)
// after that, so no lock file outlives the editor.
TEST_F(CommandLineTest, StartupFileThatQuitsLeavesNoLock)
{
    std::string first = file("first", "one\n");
    run({first, "@" + file("s.cmd", "3 exit-kavro\n")});

    EXPECT_TRUE(eexitflag);
    EXPECT_EQ(eexitval, 3);
    EXPECT_EQ(numlocks, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/_xlk/first"));
}

}  // namespace

// In batch the fatal question has no one to answer it: the text goes to standard error, the
// editor leaves with status -1 (255), and the input waiting is left unread.
TEST(BatchFatalQuestion, IsAnsweredYesWithoutReadingInput)
{
    start_editor();
    batch_set_input("n");
    testing::internal::CaptureStderr();
    int code = 0;
    try {
        MLABORT("%Out of memory");
    } catch (const EditorExit& exit) {
        code = exit.code;
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, -1);
    EXPECT_NE(said.find("Out of memory\tAbort KavroWrite ?"), std::string::npos) << said;
    EXPECT_EQ(grid_next_unit(), 'n');
}
