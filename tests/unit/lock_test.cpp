// File locking: the lock file and its four lines, one lock per file per editor, the question when
// another editor holds the file (and the override), release at quit, directories that cannot
// hold a lock, the full table; and two real editor processes on one file.
#include "lock.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "file.hpp"
#include "file_helpers.hpp"
#include "globals.hpp"
#include "shell.hpp"

namespace {

using Lines = std::vector<std::string>;

// Splits text at newlines and drops them. A closing newline opens no extra empty line: "a\nb\n"
// gives {"a", "b"}, and empty text gives no lines at all.
Lines split_lines(const std::string& text)
{
    Lines lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        // Text after the last newline still counts as a line; start then passes the end of the
        // text and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The yes/no questions asked, answered with a fixed answer.
std::vector<std::string> questions;
// Read when the question comes, so a test can change it between two reads of the same file.
int answer = FALSE;
int record_question(const char* prompt)
{
    questions.emplace_back(prompt);
    return answer;
}

// Each test gets a scratch directory with a one-line notes.txt. Its lock is expected under the
// same base name in a directory _xlk beside the file.
class Locks : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        // Start-up messages are dropped here, so a test can count the ones it causes itself.
        take_messages();
        questions.clear();
        answer = FALSE;
        shell.mlyesno = record_question;
        // Fixed names make the second and third lines of the lock file predictable.
        setenv("USER", "alice", 1);
        setenv("HOST", "wonderland", 1);
        file = dir / "notes.txt";
        lockfile = dir / "_xlk/notes.txt";
        write_bytes(file, "text\n");
    }
    // Runs before the ScratchDir member is destroyed, so the lock files still exist when they are
    // released, and the next test does not inherit table entries.
    void TearDown() override { lockrel(); }

    ScratchDir dir;
    std::string file;
    std::string lockfile;
};

}  // namespace

TEST_F(Locks, LockFileHoldsFourLines)
{
    ASSERT_EQ(lockchk(file.c_str()), TRUE);
    Lines lines = split_lines(read_bytes(lockfile));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(lines[1], "alice");
    EXPECT_EQ(lines[2], "wonderland");
    // The time has the ctime layout without its newline: "Tue Dec 22 10:00:00 2026" is 24
    // characters.
    EXPECT_EQ(lines[3].size(), 24u) << lines[3];
    // split_lines hides a closing newline, so the raw bytes are checked for it.
    EXPECT_EQ(read_bytes(lockfile).back(), '\n');
}

TEST_F(Locks, MissingUserAndHostComeFromTheSystem)
{
    unsetenv("USER");
    unsetenv("HOST");
    ASSERT_EQ(lockchk(file.c_str()), TRUE);
    Lines lines = split_lines(read_bytes(lockfile));
    ASSERT_EQ(lines.size(), 4u);
    // With both variables gone, the names must match the password entry of the real user id and
    // the result of gethostname.
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    char host[256] = "";
    ASSERT_EQ(gethostname(host, sizeof(host)), 0);
    EXPECT_EQ(lines[1], pw->pw_name);
    EXPECT_EQ(lines[2], host);
}

TEST_F(Locks, SameFileTwiceTakesOneLockAndAsksNothing)
{
    ASSERT_EQ(READIN(file.c_str(), TRUE), TRUE);
    // The second read meets a lock file that already exists, but it is this editor's own: the
    // count stays 1 and no question is asked.
    ASSERT_EQ(READIN(file.c_str(), TRUE), TRUE);
    EXPECT_EQ(numlocks, 1);
    EXPECT_TRUE(questions.empty());
}

TEST_F(Locks, ReleaseRemovesLockFilesAndEmptiedDirectories)
{
    std::string other = dir / "other.txt";
    write_bytes(other, "o\n");
    ASSERT_EQ(lockchk(file.c_str()), TRUE);
    ASSERT_EQ(lockchk(other.c_str()), TRUE);
    std::string sub = dir / "sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    std::string third = sub + "/third";
    // "third" was never written. A lock needs only the directory, not the file itself.
    ASSERT_EQ(lockchk(third.c_str()), TRUE);
    EXPECT_EQ(numlocks, 3);

    EXPECT_EQ(lockrel(), TRUE);
    EXPECT_EQ(numlocks, 0);
    // This _xlk held two lock files, so it can go only after both are removed; the one under sub
    // held a single file.
    EXPECT_EQ(access((dir / "_xlk").c_str(), F_OK), -1);
    EXPECT_EQ(access((sub + "/_xlk").c_str(), F_OK), -1);
}

TEST_F(Locks, ForeignLockAsksAndOverrideTakesNoLock)
{
    ASSERT_EQ(mkdir((dir / "_xlk").c_str(), 0777), 0);
    // A lock written by hand, with trailing blanks, a tab and a carriage return. The question must
    // show the names without them, as bob@hatter.
    write_bytes(lockfile, "0\nbob  \t\nhatter\r\nTue Dec 22 10:00:00 2026\n");
    const std::string question = "File in use by bob@hatter at Tue Dec 22 10:00:00 2026, overide?";

    answer = FALSE;
    set_text({"keep"});
    EXPECT_EQ(READIN(file.c_str(), TRUE), ABORT);
    EXPECT_EQ(questions, Lines{question});
    EXPECT_EQ(buffer_lines(), Lines{"keep"}) << "giving up must not touch the buffer";

    answer = TRUE;
    // The override reads the file but adds nothing to the table, so the release that follows has
    // no claim on bob's lock file.
    EXPECT_EQ(READIN(file.c_str(), TRUE), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"text"});
    EXPECT_EQ(numlocks, 0);
    EXPECT_EQ(lockrel(), TRUE);
    EXPECT_EQ(split_lines(read_bytes(lockfile))[1], "bob  \t") << "the other editor's lock stays";
}

TEST_F(Locks, LockThatCannotBeReadIsAnError)
{
    ASSERT_EQ(mkdir((dir / "_xlk").c_str(), 0777), 0);
    // A directory in that place cannot be read as a file even by root, whom permission bits would
    // not stop.
    ASSERT_EQ(mkdir(lockfile.c_str(), 0777), 0);  // a directory where the lock file would be
    EXPECT_EQ(lockchk(file.c_str()), ABORT);
    Lines shown = take_messages();
    ASSERT_EQ(shown.size(), 1u);
    // rfind from position 0 tests for a prefix; the error number after it is left open.
    EXPECT_EQ(shown[0].rfind("LOCK ERROR -- Can not read lock file - Error # ", 0), 0u) << shown[0];
    EXPECT_EQ(numlocks, 0);
}

TEST_F(Locks, DirectoryThatCannotHoldALockReadsWithout)
{
    std::string place = dir / "ro";
    ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
    std::string inside = place + "/doc.txt";
    write_bytes(inside, "read me\n");
    // Declared outside the branch so that the mount lasts until the end of the test.
    std::unique_ptr<TmpfsMount> tmpfs;
    // Root can write despite mode 0555, so the directory is made unwritable by a read-only mount
    // instead.
    if (running_as_root()) {
        tmpfs = std::make_unique<TmpfsMount>(place, "size=1m");
        if (!tmpfs->ok())
            GTEST_SKIP() << tmpfs->why();
        // The mount hides the copy written before it, so the file is written again while the mount
        // still accepts writes.
        write_bytes(inside, "read me\n");
        ASSERT_TRUE(tmpfs->remount_read_only());
    } else {
        ASSERT_EQ(chmod(place.c_str(), 0555), 0);
    }
    EXPECT_EQ(READIN(inside.c_str(), TRUE), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"read me"});
    EXPECT_EQ(numlocks, 0);
    EXPECT_EQ(access((place + "/_xlk").c_str(), F_OK), -1);

    // A new file in a directory that does not exist yet has nothing to lock either.
    EXPECT_EQ(lockchk((dir / "no/such/dir/file").c_str()), TRUE);
    EXPECT_EQ(numlocks, 0);
}

TEST_F(Locks, TableHoldsTwoHundredFiftySixLocks)
{
    // None of these files exist; each call just takes one entry, until all NLOCKS are used.
    for (int i = 0; i < NLOCKS; ++i)
        ASSERT_EQ(lockchk((dir / ("f" + std::to_string(i))).c_str()), TRUE) << i;
    take_messages();
    EXPECT_EQ(lockchk((dir / "one-too-many").c_str()), ABORT);
    EXPECT_EQ(take_messages(), Lines{"LOCK ERROR: Lock table full"});
    // The search for a held lock comes before the test for a full table, so f0 succeeds without a
    // new entry.
    EXPECT_EQ(lockchk((dir / "f0").c_str()), TRUE) << "a held lock is still found";
    EXPECT_EQ(lockrel(), TRUE);
    EXPECT_TRUE(split_lines(read_bytes(dir / "notes.txt")) == Lines{"text"});
    EXPECT_EQ(access((dir / "_xlk").c_str(), F_OK), -1);
}

TEST_F(Locks, LockFileRemovedBehindOurBackIsReportedAtRelease)
{
    ASSERT_EQ(lockchk(file.c_str()), TRUE);
    ASSERT_EQ(unlink(lockfile.c_str()), 0);
    take_messages();
    // ENOENT from the missing lock file makes the release return FALSE, with exactly one message.
    EXPECT_EQ(lockrel(), FALSE);
    Lines shown = take_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "could not remove lock file - Error # " + std::to_string(ENOENT));
}

TEST(LockProcesses, SecondEditorFindsTheLockAndMayOverride)
{
    if (std::getenv("KAVRO_BIN") == nullptr)
        GTEST_SKIP() << "KAVRO_BIN is not set";
    ScratchDir dir;
    write_bytes(dir / "shared.txt", "shared\n");
    std::string lockfile = dir / "_xlk/shared.txt";

    // A child inherits the environment as it stands at its start, so the names are set before each
    // editor is launched.
    setenv("USER", "first", 1);
    setenv("HOST", "hostA", 1);
    Child first = start_child({"shared.txt"}, dir.path());
    ASSERT_GT(first.pid, 0);
    // Waits for the lock file in steps of 10 ms, at most 500 times, about five seconds.
    for (int i = 0; i < 500 && access(lockfile.c_str(), F_OK) != 0; ++i) usleep(10000);
    ASSERT_EQ(access(lockfile.c_str(), F_OK), 0) << "the first editor locks the file it reads";

    // The second editor is told who holds the file; "n" gives up, "y" overrides.
    setenv("USER", "second", 1);
    // The first editor stays open through both rounds, so each second editor meets the same lock.
    for (const char* reply : {"n", "y"}) {
        SCOPED_TRACE(reply);
        Child second = start_child({"shared.txt"}, dir.path());
        ASSERT_GT(second.pid, 0);
        send_input(second, reply);
        EXPECT_EQ(finish_child(second), 0);
        std::string said = read_bytes(second.stderr_file);
        EXPECT_NE(said.find("File in use by first@hostA at "), std::string::npos) << said;
        EXPECT_NE(said.find(", overide?"), std::string::npos) << said;
        // Both replies end with status 0; the read message shows that "y" really loaded the file.
        if (reply[0] == 'y') {
            EXPECT_NE(said.find("[Read 1 line]"), std::string::npos) << said;
        }
        EXPECT_EQ(access(lockfile.c_str(), F_OK), 0) << "the second editor leaves the lock alone";
    }

    EXPECT_EQ(finish_child(first), 0);
    EXPECT_EQ(access(lockfile.c_str(), F_OK), -1) << "quitting releases the lock";
    EXPECT_EQ(access((dir / "_xlk").c_str(), F_OK), -1);
    unsetenv("HOST");
}
