// Recovery journals: a modified buffer's journal holds its starting text and every change, in a
// private directory, enciphered for a CRYPT buffer; saving removes it. A journal left by a dead
// process is offered back: replayed on the unchanged file, or put into a "(recovered)" buffer when
// the file changed; damaged, foreign and unreadable journals are reported and never applied
// without a yes. A state directory that cannot be written turns journaling off with one message.
#include "journal.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "crypt.hpp"
#include "editor_fixture.hpp"
#include "file.hpp"
#include "file_helpers.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "replace.hpp"
#include "spawn.hpp"
#include "undo.hpp"
#include "word.hpp"

namespace {

using Lines = std::vector<std::string>;

// A process id that no process has now.
long dead_pid()
{
    // The child exits at once and is reaped below. Until the wait it would be a zombie whose id
    // still exists, so the id can stand for a dead process only once waitpid has returned.
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status;
    waitpid(child, &status, 0);
    return child;
}

// Runs a test on a scratch directory of its own that holds both the edited file and the state
// directory, so journals of other tests or of a real editor are not found. SetUp ends with the
// two-line file read into the current buffer.
class Journal : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        state = dir / "state";
        // The state directory and the enabling flag are set before the editor starts and the file
        // is read, so the first change of a test can already be journaled here.
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        journal_enabled = true;
        start_editor();
        file = dir / "notes.txt";
        write_bytes(file, "alpha\nbeta\n");
        read_file();
    }
    void TearDown() override
    {
        // The journal is ended while the scratch directory still exists: dir is a member, so it is
        // destroyed after TearDown. The flag and the variable are process-wide and are reset for
        // the tests that follow.
        journal_end();
        journal_enabled = false;
        unsetenv("XDG_STATE_HOME");
    }

    void read_file(const std::string& answers = "")
    {
        // Clearing the flag keeps edits still in the buffer from counting as unsaved when the file
        // is read over them. The answers are then left for the questions about a journal.
        curbp->b_flag &= ~BUF_CHANGED;
        batch_set_input(answers);
        READIN(file.c_str(), FALSE);
    }

    std::vector<std::string> journal_files()
    {
        // Flushing first makes the files on disk show the changes made so far. A directory that
        // cannot be opened gives an empty list, which is also what a test expects before any
        // journal was made.
        journal_flush();
        std::vector<std::string> found;
        DIR* d = opendir(journal_directory().c_str());
        if (d == nullptr)
            return found;
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).ends_with(".kjl"))
                found.push_back(journal_directory() + "/" + e->d_name);
        closedir(d);
        return found;
    }

    // Types some changes, then leaves the journal as a killed editor would: under the id of a
    // process that has gone. Returns its path.
    std::string crashed_journal()
    {
        // Offset 5 is the end of "alpha", so the first insertion gives "alpha one" and "new line".
        // The second is made on the header line, the end of the buffer, and adds "the end" as a
        // new last line. The result is the text in edited.
        curwp->w_dotp = lforw(curbp->b_linep);
        curwp->w_doto = 5;
        LINSTR(" one\rnew line");
        curwp->w_dotp = curbp->b_linep;
        curwp->w_doto = 0;
        LINSTR("the end");
        return leave_as_crashed();
    }

    // Leaves the journal of the changes made so far as a killed editor would. Returns its path.
    std::string leave_as_crashed()
    {
        // The bytes are read before journal_end removes the file. The copy differs in the process
        // id, both in its "pid" line and in the part of the name after the last '-', so it no
        // longer seems to belong to this running editor.
        auto files = journal_files();
        EXPECT_EQ(files.size(), 1u);
        std::string data = read_bytes(files.at(0));
        std::string mine = "pid " + std::to_string(getpid()) + "\n";
        std::string gone = std::to_string(dead_pid());
        data.replace(data.find(mine), mine.size(), "pid " + gone + "\n");
        std::string name = files[0].substr(0, files[0].rfind('-') + 1) + gone + ".kjl";
        journal_end();  // a clean exit of this editor removes its own journal
        write_bytes(name, data);
        // The copy gets the mode that ModifiedBufferIsJournaledUntilSaved expects of a real
        // journal, whatever mode write_bytes gave it.
        EXPECT_EQ(chmod(name.c_str(), 0600), 0);
        curbp->b_flag &= ~BUF_CHANGED;
        return name;
    }

    bool shown(const std::string& text)
    {
        for (const std::string& m : take_messages())
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

    ScratchDir dir;
    std::string state;
    std::string file;
    // What crashed_journal makes of "alpha" and "beta". A full recovery must give these four
    // lines.
    const Lines edited{"alpha one", "new line", "beta", "the end"};
};

TEST_F(Journal, ModifiedBufferIsJournaledUntilSaved)
{
    EXPECT_TRUE(journal_files().empty()) << "an unchanged buffer has no journal";
    LINSERT(1, 'X');
    auto files = journal_files();
    ASSERT_EQ(files.size(), 1u);
    struct stat st;
    ASSERT_EQ(stat(journal_directory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(files[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string data = read_bytes(files[0]);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(data.rfind("KAVROWRITE-JOURNAL 1\n", 0), 0u);
    EXPECT_NE(data.find(file), std::string::npos);
    // The starting text is stored as it was before the X went in, so the changes can be replayed
    // on it.
    EXPECT_NE(data.find("alpha\nbeta\n"), std::string::npos);

    batch_set_input("");
    ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
    EXPECT_TRUE(journal_files().empty());
    // A save ends one journal but not journaling: the next change has to start a new one.
    LINSERT(1, 'Y');
    EXPECT_EQ(journal_files().size(), 1u);
    journal_end();
    EXPECT_TRUE(journal_files().empty()) << "a clean exit leaves no journal";
}

TEST_F(Journal, FilteredTextIsJournaled)
{
    // FILTER replaces the whole text by the command's output without typing any of it, so this
    // covers a change that does not come through single insertions.
    batch_set_input("tr a-z A-Z\r");
    ASSERT_EQ(FILTER(FALSE, 1), TRUE);
    ASSERT_EQ(buffer_lines(), (Lines{"ALPHA", "BETA"}));
    auto files = journal_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(read_bytes(files[0]).find("ALPHA\nBETA\n"), std::string::npos);
}

TEST_F(Journal, RecoveryReplaysOnTheUnchangedFile)
{
    std::string left = crashed_journal();
    read_file("y");
    EXPECT_TRUE(shown("Recover unsaved changes of " + file + " from "));
    EXPECT_EQ(buffer_lines(), edited);
    // The recovered text differs from the file, so the buffer must count as modified or the
    // recovery could be lost without a question.
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    EXPECT_EQ(read_bytes(file), "alpha\nbeta\n") << "the file changes only when saved";
    auto files = journal_files();
    ASSERT_EQ(files.size(), 1u) << "the old journal is replaced by this editor's own";
    EXPECT_NE(files[0], left);
    // The recovery is one step that can be taken back.
    ASSERT_EQ(UNDO(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"alpha", "beta"}));
}

// Replacements (several on a line, made as one change) and bytes replaced in place are replayed
// to the same text.
TEST_F(Journal, RecoveryReplaysReplacementsAndOverwrites)
{
    // The two a's of "alpha" and the one of "beta" are replaced by longer text. UPPERWORD then
    // starts at offset 0, passes over "<=>" and changes "lph" without changing the length, which
    // gives both kinds of record in one journal.
    batch_set_input("a\x1b<=>\x1b");
    ASSERT_EQ(SREPLACE(FALSE, 1), TRUE);
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 0;
    ASSERT_EQ(UPPERWORD(FALSE, 1), TRUE);
    const Lines changed{"<=>LPH<=>", "bet<=>"};
    ASSERT_EQ(buffer_lines(), changed);
    leave_as_crashed();
    read_file("y");
    EXPECT_EQ(buffer_lines(), changed);
}

TEST_F(Journal, NoKeepsTheJournalUntilTheNextSave)
{
    std::string left = crashed_journal();
    read_file("n");
    EXPECT_EQ(buffer_lines(), (Lines{"alpha", "beta"}));
    EXPECT_EQ(journal_files(), std::vector<std::string>{left});
    read_file("n");  // asked again next time
    EXPECT_TRUE(shown("Recover unsaved changes"));
    // The save has to remove two journals: the declined one and the one this change starts.
    LINSERT(1, 'Z');
    batch_set_input("");
    ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
    EXPECT_TRUE(journal_files().empty());
}

TEST_F(Journal, ChangedFileGetsARecoveredBuffer)
{
    crashed_journal();
    write_bytes(file, "someone else's text\n");
    // Kept because the recovery makes another buffer current, and the one with the file's present
    // text must be checked too.
    BUFFER* original = curbp;
    read_file("y");
    EXPECT_EQ(std::string(curbp->b_bname), "notes.txt (recovered)");
    EXPECT_EQ(buffer_lines(), edited);
    EXPECT_EQ(curbp->b_fname[0], '\0') << "the recovered text must not overwrite anything";
    EXPECT_EQ(buffer_lines(original), Lines{"someone else's text"});
    EXPECT_EQ(read_bytes(file), "someone else's text\n");
}

TEST_F(Journal, FileThatNoLongerExistsGetsARecoveredBuffer)
{
    crashed_journal();
    ASSERT_EQ(unlink(file.c_str()), 0);
    read_file("y");
    EXPECT_TRUE(shown("no longer exists"));
    EXPECT_EQ(std::string(curbp->b_bname), "notes.txt (recovered)");
    EXPECT_EQ(buffer_lines(), edited);
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "nothing was written";
}

TEST_F(Journal, BadJournalsAreReportedAndNeverApplied)
{
    struct Damage
    {
        const char* name;
        void (*spoil)(std::string& data);
        const char* message;
    };
    // Both spoilers that change bytes keep the length, so the rest of the journal stays where it
    // was. The change of one letter in the base text can be noticed only by checking the content.
    const Damage damages[] = {
        {"header", [](std::string& d) { d.replace(0, 8, "GARBAGE!"); }, "is damaged: not used"},
        {"base text", [](std::string& d) { d[d.find("alpha\nbeta")] = 'A'; },
         "does not match its key or is damaged"},
        {"empty", [](std::string& d) { d.clear(); }, "is damaged: not used"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::string left = crashed_journal();
        std::string data = read_bytes(left);
        damage.spoil(data);
        write_bytes(left, data);
        // There are more yes answers than one question needs, so a damaged journal that was
        // offered after all would be applied and the text check below would fail.
        read_file("yyyy");
        EXPECT_TRUE(shown(damage.message));
        EXPECT_EQ(buffer_lines(), (Lines{"alpha", "beta"}));
        EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
        // The next round expects to find exactly one journal, so this one has to go first.
        ASSERT_EQ(unlink(left.c_str()), 0);
    }
}

TEST_F(Journal, TruncatedJournalOffersItsCompleteChanges)
{
    std::string left = crashed_journal();
    std::string data = read_bytes(left);
    // Cut in the middle of the record that adds the last line's text.
    data.resize(data.rfind("\nr ") + 6);
    write_bytes(left, data);
    read_file("y");
    EXPECT_TRUE(shown("is damaged after"));
    auto lines = buffer_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "alpha one");
    EXPECT_EQ(lines[3], "the en");  // every complete change, and nothing else
}

TEST_F(Journal, AnotherUsersJournalIsNotUsed)
{
    if (!running_as_root())
        GTEST_SKIP() << "needs root to give a file to another user";
    std::string left = crashed_journal();
    ASSERT_EQ(chown(left.c_str(), 65534, 65534), 0);
    read_file("y");
    EXPECT_TRUE(shown("belongs to another user"));
    EXPECT_EQ(buffer_lines(), (Lines{"alpha", "beta"}));
}

TEST_F(Journal, CryptBufferJournalHoldsNoPlainText)
{
    // An enciphered file, read back with its key.
    curbp->b_mode |= MODE_CRYPT;
    batch_set_input("sesame\r");
    ASSERT_EQ(SETEKEY(FALSE, 1), TRUE);
    set_text({"plain words here", "more plain words"});
    // The buffer was filled by hand, so its file name and changed flag are set by hand too before
    // the save writes it enciphered.
    std::snprintf(curbp->b_fname, NFILEN, "%s", file.c_str());
    curbp->b_flag |= BUF_CHANGED;
    ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
    ASSERT_EQ(read_bytes(file).find("plain"), std::string::npos);
    // Reading the enciphered file back makes its deciphered text the starting text of the journal,
    // so both that text and the typed word could show up in it.
    read_file();
    ASSERT_EQ(buffer_lines(), (Lines{"plain words here", "more plain words"}));

    curwp->w_doto = 0;
    LINSTR("secretword ");
    auto files = journal_files();
    ASSERT_EQ(files.size(), 1u);
    std::string data = read_bytes(files[0]);
    EXPECT_EQ(data.find("plain"), std::string::npos);
    EXPECT_EQ(data.find("secret"), std::string::npos);
    EXPECT_EQ(data.find("words"), std::string::npos);

    // Left by a dead process, it is recovered with the same key.
    std::string mine = "pid " + std::to_string(getpid()) + "\n";
    // The "pid" line has to be found as it stands even in this journal: its header is readable,
    // while the text is not. If find failed, replace would throw.
    std::string gone = std::to_string(dead_pid());
    data.replace(data.find(mine), mine.size(), "pid " + gone + "\n");
    journal_end();
    write_bytes(files[0].substr(0, files[0].rfind('-') + 1) + gone + ".kjl", data);
    read_file("y");
    EXPECT_EQ(buffer_lines(), (Lines{"secretword plain words here", "more plain words"}));
}

TEST_F(Journal, UnwritableStateDirectoryTurnsJournalingOffOnce)
{
    // A regular file in the place of a directory makes creating anything below it fail for root
    // too, which permission bits would not.
    std::string blocker = dir / "blocker";
    write_bytes(blocker, "a file where a directory should be\n");
    setenv("XDG_STATE_HOME", blocker.c_str(), 1);
    take_messages();
    LINSERT(1, 'a');
    LINSERT(1, 'b');
    read_file("y");
    LINSERT(1, 'c');
    int told = 0;
    for (const std::string& m : take_messages())
        told += m.find("journaling is off") != std::string::npos;
    EXPECT_EQ(told, 1);
    // Reading the file again dropped "a" and "b", so only the "c" typed after it stands before
    // "alpha".
    EXPECT_EQ(buffer_lines()[0], "calpha") << "editing goes on";
}

TEST_F(Journal, FullDiskTurnsJournalingOff)
{
    std::string mnt = dir / "mnt";
    ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
    TmpfsMount tmpfs(mnt, "size=64k");
    if (!tmpfs.ok())
        GTEST_SKIP() << "needs a small file system to fill: " << tmpfs.why();
    setenv("XDG_STATE_HOME", mnt.c_str(), 1);
    take_messages();
    // Forty insertions of 4000 bytes come to 160000, well over the 64k of the file system, so the
    // disk fills before the loop runs out. The loop stops as soon as journaling is off.
    for (int i = 0; i < 40 && journal_enabled; ++i) {
        LINSERT(4000, 'x');
        journal_flush();
        journal_poll();
    }
    EXPECT_FALSE(journal_enabled);
    int told = 0;
    for (const std::string& m : take_messages())
        told += m.find("journaling is off") != std::string::npos;
    EXPECT_EQ(told, 1);
    std::size_t before = buffer_lines()[0].size();
    EXPECT_EQ(LINSERT(1, 'y'), TRUE);
    EXPECT_EQ(buffer_lines()[0].size(), before + 1) << "editing goes on";
}

// The batch front end journals only when asked to: the same typing, killed, leaves a journal
// with --journal and none without.
TEST(BatchJournal, OnlyWithTheOption)
{
    ScratchDir dir;
    write_bytes(dir / "f.txt", "text\n");
    // The XDG default place for state under a home directory, used when XDG_STATE_HOME is not set.
    std::string journals = dir / ".local/state/kavrowrite/recover";
    auto count = [&] {
        int n = 0;
        if (DIR* d = opendir(journals.c_str())) {
            while (dirent* e = readdir(d)) n += std::string(e->d_name).ends_with(".kjl");
            closedir(d);
        }
        return n;
    };
    // The round without the option comes first, while the directory has no journal yet, so its
    // count of 0 means something.
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "--journal" : "no option");
        std::vector<std::string> args;
        if (asked)
            args.push_back("--journal");
        args.push_back("f.txt");
        Child child = start_child(args, dir.path(), {"XDG_STATE_HOME"});
        ASSERT_GT(child.pid, 0);
        send_input(child, "typed");
        // With the option this waits up to 10 seconds but stops at the first journal. Without it
        // the full 1.5 seconds pass, since only waiting can show that no journal comes.
        for (int i = 0; i < (asked ? 100 : 15) && count() == 0; ++i) usleep(100000);
        // SIGKILL cannot be caught, so no exit code of the editor can remove the journal. The
        // input stays open until the child is reaped, so that it does not see an end of input
        // first.
        kill(child.pid, SIGKILL);
        int status;
        waitpid(child.pid, &status, 0);
        close(child.input);
        EXPECT_EQ(count(), asked ? 1 : 0);
        EXPECT_EQ(read_bytes(dir / "f.txt"), "text\n");
        std::filesystem::remove_all(dir / "_xlk");  // the killed editor's lock
    }
}

}  // namespace
