// Termination signals end a batch editor at its next message loop, whether it waits for input or
// runs a command that never waits (a script looping for ever), with status 128 + the signal and
// no lock file left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "file_helpers.hpp"

namespace {

// The exit status of a child that ends within timeout_ms without its input being closed
// (closing it would end the editor by itself); -1 when it ends otherwise or not in time.
int wait_exit(Child& child, int timeout_ms)
{
    int status = 0;
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            child.pid = -1;
            finish_child(child);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child.pid, SIGKILL);
    finish_child(child);
    return -1;
}

struct SignalCase
{
    const char* name;
    int sig;
    bool busy;  // sent while a script runs, else while the editor waits for a key
};

class BatchSignals : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(BatchSignals, LeaveWithTheSignalsStatusAndNoLock)
{
    if (std::getenv("KAVRO_BIN") == nullptr)
        GTEST_SKIP() << "KAVRO_BIN is not set";
    const SignalCase& c = GetParam();
    ScratchDir dir;
    write_bytes(dir / "kavro.rc", "");
    write_bytes(dir / "text.txt", "text\n");
    write_bytes(dir / "loop.cmd", "write-message \"looping\"\n*again\n!goto again\n");
    std::string lockfile = dir / "_xlk/text.txt";

    Child child = start_child({"text.txt"}, dir.path());
    ASSERT_GT(child.pid, 0);
    std::string said = wait_for_message(child, "[Read 1 line]");
    ASSERT_NE(said.find("[Read 1 line]"), std::string::npos) << said;
    ASSERT_EQ(access(lockfile.c_str(), F_OK), 0) << "the editor locks the file it reads";
    if (c.busy) {
        send_input(child, "\x1bxexecute-file\rloop.cmd\r");
        said = wait_for_message(child, "looping");
        ASSERT_NE(said.find("looping"), std::string::npos) << said;
    }
    kill(child.pid, c.sig);
    EXPECT_EQ(wait_exit(child, 10000), 128 + c.sig);
    EXPECT_EQ(access(lockfile.c_str(), F_OK), -1) << "the lock is released";
}

INSTANTIATE_TEST_SUITE_P(Signals,
                         BatchSignals,
                         ::testing::Values(SignalCase{"TermWhileWaiting", SIGTERM, false},
                                           SignalCase{"HupWhileWaiting", SIGHUP, false},
                                           SignalCase{"TermWhileLooping", SIGTERM, true},
                                           SignalCase{"HupWhileLooping", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
