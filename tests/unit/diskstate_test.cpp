// A save over a file that another program changed since it was read asks first; no leaves the
// file and the buffer as they were. The editor's own writes and an unchanged file ask nothing.
#include "diskstate.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "editor_fixture.hpp"
#include "file.hpp"
#include "file_helpers.hpp"
#include "globals.hpp"
#include "line.hpp"

namespace {

using Lines = std::vector<std::string>;

// Every test starts with a buffer read from a real file and then edited, so a save has both text
// to write and a file state from the read to compare with. The tests alter the file behind the
// editor, queue the answers as batch input, save, and check the result, the messages and the bytes
// on disk.
class DiskChange : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        ssave = TRUE;
        file = dir / "doc.txt";
        write_bytes(file, "original\n");
        ASSERT_EQ(READIN(file.c_str(), FALSE), TRUE);
        curwp->w_doto = 0;
        // With the dot at offset 0 the text becomes "+original", which differs from the file, so
        // the bytes on disk tell whether a save wrote.
        LINSERT(1, '+');
        take_messages();
    }

    // Taking the messages also removes them, so each call reports only on what happened since the
    // previous one.
    bool asked()
    {
        for (const std::string& m : take_messages())
            if (m.find("File changed on disk; overwrite") != std::string::npos)
                return true;
        return false;
    }

    ScratchDir dir;
    std::string file;
};

TEST_F(DiskChange, UnchangedFileIsSavedWithoutAQuestion)
{
    batch_set_input("");
    EXPECT_EQ(FILESAVE(FALSE, 1), TRUE);
    EXPECT_FALSE(asked());
    EXPECT_EQ(read_bytes(file), "+original\n");
    // Our own save is no change by another program.
    LINSERT(1, '+');
    // The first save grew the file from 9 bytes to 10, so a comparison with the state from the
    // read would ask here.
    EXPECT_EQ(FILESAVE(FALSE, 1), TRUE);
    EXPECT_FALSE(asked());
    EXPECT_EQ(read_bytes(file), "++original\n");
}

TEST_F(DiskChange, ChangedFileAsksAndNoKeepsBoth)
{
    struct Change
    {
        const char* name;
        void (*make)(const std::string& file);
    };
    const Change changes[] = {
        {"other size", [](const std::string& f) { write_bytes(f, "someone else wrote this\n"); }},
        {"same size, new inode",
         [](const std::string& f) {
             // Both texts are 9 bytes long; renaming a second file over the first gives the path
             // another inode.
             write_bytes(f + ".new", "ORIGINAL\n");
             ASSERT_EQ(rename((f + ".new").c_str(), f.c_str()), 0);
         }},
        {"same size, new time",
         [](const std::string& f) {
             write_bytes(f, "ORIGINAL\n");
             // The access time is left alone and the modification time set to a fixed old value,
             // so the times differ even when both writes fall within one clock tick.
             struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        curbp->b_flag &= ~BUF_CHANGED;
        write_bytes(file, "original\n");
        ASSERT_EQ(READIN(file.c_str(), FALSE), TRUE);
        LINSERT(1, '+');
        c.make(file);
        std::string theirs = read_bytes(file);
        take_messages();
        batch_set_input("n");
        EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
        EXPECT_TRUE(asked());
        EXPECT_EQ(read_bytes(file), theirs);
        EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
        EXPECT_EQ(buffer_lines(), Lines{"+original"});

        // The refusal must not count as having seen the new file: the same save asks again, and
        // only yes overwrites.
        batch_set_input("y");
        EXPECT_EQ(FILESAVE(FALSE, 1), TRUE);
        EXPECT_TRUE(asked());
        EXPECT_EQ(read_bytes(file), "+original\n");
        curbp->b_flag &= ~BUF_CHANGED;
    }
}

TEST_F(DiskChange, WriteFileToTheSameNameAsksToo)
{
    write_bytes(file, "theirs\n");
    // The return ends the file name, and the n after it answers the question.
    batch_set_input(file + "\rn");
    EXPECT_NE(FILEWRITE(FALSE, 1), TRUE);
    EXPECT_TRUE(asked());
    EXPECT_EQ(read_bytes(file), "theirs\n");
    // Another name is another file: nothing was read from it.
    std::string other = dir / "other.txt";
    write_bytes(other, "x\n");
    batch_set_input(other + "\r");
    EXPECT_EQ(FILEWRITE(FALSE, 1), TRUE);
    EXPECT_FALSE(asked());
    EXPECT_EQ(read_bytes(other), "+original\n");
}

TEST_F(DiskChange, FileRemovedMeanwhileIsWrittenAgain)
{
    ASSERT_EQ(unlink(file.c_str()), 0);
    batch_set_input("");
    EXPECT_EQ(FILESAVE(FALSE, 1), TRUE);
    EXPECT_FALSE(asked());
    EXPECT_EQ(read_bytes(file), "+original\n");
}

}  // namespace
