// Running other programs, from the core's side of the front-end contract: temporary files in a
// directory whose name needs quoting, a front end that gives the program its terminal (every
// program waited for, the keyboard's ^C meant for the program), and a wait the front end cancels
// (the program goes on; its output file is removed all the same).
#include "spawn.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "shell.hpp"
#include "undo.hpp"

namespace {

using Lines = std::vector<std::string>;

int entries(const std::string& dir)
{
    int count = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                ++count;
        closedir(d);
    }
    return count;
}

std::string read_all(const std::string& name)
{
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int begins = 0;
int ends = 0;
int on_terminal()
{
    ++begins;
    return TRUE;
}
void program_ended()
{
    ++ends;
}

volatile std::sig_atomic_t interrupts = 0;
void count_interrupt(int)
{
    interrupts = interrupts + 1;
}

class Spawn : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kavro-spawn.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        temp_ = root_ + "/it's a dir";
        ASSERT_EQ(mkdir(temp_.c_str(), 0700), 0);
        const char* old = std::getenv("TMPDIR");
        old_tmpdir_ = old != nullptr ? old : "";
        had_tmpdir_ = old != nullptr;
        setenv("TMPDIR", temp_.c_str(), 1);
        start_editor();
        std::string file = root_ + "/text.txt";
        BYTECOPY(curbp->b_fname, file.c_str(), NFILEN - 1);
        begins = ends = 0;
    }
    void TearDown() override
    {
        shell.prgbegin = nullptr;
        shell.prgend = nullptr;
        shell.prgwait = nullptr;
        if (had_tmpdir_)
            setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::string clean = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(clean.c_str()), 0);
    }
    std::string root_;
    std::string temp_;
    std::string old_tmpdir_;
    bool had_tmpdir_ = false;
};

TEST_F(Spawn, FilterPassesTheBufferThroughFilesWhoseNamesNeedQuoting)
{
    set_text({"pear", "apple", "fig"});
    EXPECT_EQ(DOCMD("filter-buffer \"sort\""), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"apple", "fig", "pear"}));
    EXPECT_EQ(std::string(curbp->b_fname), root_ + "/text.txt");
    EXPECT_EQ(entries(temp_), 0);
    check_line_ring();
    check_positions();
}

// Filtering is one step of undo: undo brings back the text and the dot before it, and the
// unchanged flag when the text was unchanged; redo filters again; edits before it stay steps.
TEST_F(Spawn, FilterIsOneStepOfUndo)
{
    const Lines text{"pear", "apple", "", "fig"};
    set_text(text);
    curwp->w_dotp = nth_line(1);
    curwp->w_doto = 3;
    undo_next_command(false);
    ASSERT_EQ(DOCMD("filter-buffer \"sort\""), TRUE);
    const Lines sorted{"", "apple", "fig", "pear"};
    ASSERT_EQ(buffer_lines(), sorted);
    undo_next_command(false);
    ASSERT_EQ(UNDO(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), text);
    EXPECT_EQ(curwp->w_dotp, nth_line(1));
    EXPECT_EQ(curwp->w_doto, 3);
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
    check_line_ring();
    check_positions();
    ASSERT_EQ(REDO(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), sorted);
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);

    // An edit before the filter is a step of its own, taken back after it.
    undo_next_command(false);
    curwp->w_dotp = nth_line(3);
    curwp->w_doto = 0;
    LINSERT(1, 'a');
    undo_next_command(false);
    ASSERT_EQ(DOCMD("filter-buffer \"tr a-z A-Z\""), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"", "APPLE", "FIG", "APEAR"}));
    undo_next_command(false);
    ASSERT_EQ(UNDO(FALSE, 2), TRUE);
    EXPECT_EQ(buffer_lines(), sorted);
    ASSERT_EQ(UNDO(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), text);
    check_line_ring();
    check_positions();
}

TEST_F(Spawn, ProgramOnTheEditorsTerminalIsWaitedForAndGetsTheInterrupt)
{
    shell.prgbegin = on_terminal;
    shell.prgend = program_ended;
    struct sigaction mine
    {
    };
    mine.sa_handler = count_interrupt;
    sigemptyset(&mine.sa_mask);
    struct sigaction before
    {
    };
    sigaction(SIGINT, &mine, &before);

    // Not asked to wait, yet the command has ended when the editor goes on; the ^C sent to the
    // editor and to the program (as the terminal sends it to both) stops only the program.
    EXPECT_EQ(
        DOCMD("shell-command \"sleep 0.2; echo done >done.txt; kill -INT $PPID $$; sleep 5\""),
        TRUE);
    EXPECT_EQ(read_all(root_ + "/done.txt"), "done\n");
    EXPECT_EQ(interrupts, 0);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);

    struct sigaction after
    {
    };
    sigaction(SIGINT, &before, &after);
    EXPECT_EQ(after.sa_handler, count_interrupt);  // the editor's own handler is back
}

pid_t left_running = 0;
int cancel_wait(int pid, int*)
{
    left_running = pid;
    return FALSE;
}

TEST_F(Spawn, CancelledWaitLeavesTheProgramRunningAndNoFileBehind)
{
    shell.prgwait = cancel_wait;
    set_text({"text"});
    BUFFER* before = curbp;
    EXPECT_EQ(DOCMD("pipe-command \"sleep 5; echo late\""), FALSE);
    EXPECT_EQ(curbp, before);
    EXPECT_EQ(buffer_lines(), (Lines{"text"}));
    EXPECT_EQ(entries(temp_), 0);
    ASSERT_GT(left_running, 0);
    EXPECT_EQ(kill(left_running, 0), 0);  // still running
    kill(left_running, SIGKILL);
}

}  // namespace
