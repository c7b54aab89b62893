// The file passes and commands: unedited read + save gives the same bytes back over a corpus of
// awkward files; a save replaces a file only when the new text is safely on disk (full and
// read-only file systems, read-only directories, permissions, symbolic and hard links); odd and
// hostile file names get a clear message and change nothing; buffer naming and insertion.
#include "file.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "file_helpers.hpp"
#include "fileio.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "readapart.hpp"
#include "safesave.hpp"
#include "shell.hpp"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Each test gets a new fixture object, so editor state is set up afresh and the scratch directory
// is its own. Several tests compare the full list of names in that directory, which is how a stray
// temporary file or lock shows up.
class Files : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        // Tests that expect a save to rename a new file into place rely on this; the ones about
        // in-place writing switch it off or use a case that bypasses it.
        ssave = TRUE;
        lterm[0] = '\0';
        // Taking the messages also empties the list. Tests compare whole lists, so anything left
        // from starting the editor would break their first comparison.
        take_messages();
    }

    // The current buffer marked changed with a file name, as after an edit.
    void edited(const Lines& lines, const std::string& fname)
    {
        set_text(lines);
        std::snprintf(curbp->b_fname, NFILEN, "%s", fname.c_str());
        // FILESAVE returns TRUE without writing when the buffer is unchanged, so without this flag
        // a save test would find the old bytes on disk.
        curbp->b_flag |= BUF_CHANGED;
    }

    ScratchDir dir;
};

// Tells the two ways of saving apart: the same number before and after means the file was written
// in place, a new number means another file was renamed over it. The structure starts zeroed, so a
// failed stat gives 0 and not a random value.
ino_t inode_of(const std::string& file)
{
    struct stat st
    {
    };
    stat(file.c_str(), &st);
    return st.st_ino;
}

// Walks the list of buffers from its head, so a test can show that a refused file added no buffer.
int buffer_count()
{
    int count = 0;
    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) ++count;
    return count;
}

int answer_no(const char*)
{
    return FALSE;
}

// Runs a scope as if from a macro: prompts that only confirm a default are skipped.
struct ScopedClexec
{
    // The member initialiser runs before the constructor's body, so the old value is kept before
    // TRUE is stored. Copying is deleted because a second destructor would put the old value back
    // again at another time.
    int saved = clexec;
    ScopedClexec() { clexec = TRUE; }
    ~ScopedClexec() { clexec = saved; }
    ScopedClexec(const ScopedClexec&) = delete;
    ScopedClexec& operator=(const ScopedClexec&) = delete;
};

// Lists a directory other than the scratch directory itself, without "." and "..". The result is
// sorted because readdir promises no order. A directory that cannot be opened gives an empty list,
// the same as an empty directory.
Lines entries(const std::string& d)
{
    Lines found;
    if (DIR* dp = opendir(d.c_str())) {
        while (dirent* e = readdir(dp))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                found.emplace_back(e->d_name);
        closedir(dp);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

namespace {

// Unedited read + save gives the same bytes over the awkward files, read one line after the other
// and, when apart is set, with the lines after the first read apart on three threads.
void read_and_save_awkward_files(const ScratchDir& dir, bool apart)
{
    // The first and last bytes differ from the filling, so a line that lost or shifted either end
    // does not compare equal.
    std::string million(1000000, 'm');
    million[0] = 'A';
    million[999999] = 'Z';
    // Lines about as long as the read-ahead buffer, patterned so that a piece lost or repeated
    // shows; each starts after a short line, away from the buffer's start.
    auto patterned = [](std::size_t length) {
        std::string line(length, 'p');
        // Every 101st byte is a mark. The marks start a, x, u (0, 101 % 26 = 23, 202 % 26 = 20)
        // and the sequence repeats only after 26 marks, or 2626 bytes.
        for (std::size_t i = 0; i < length; i += 101) line[i] = static_cast<char>('a' + i % 26);
        return line;
    };
    // The three lengths straddle the boundary: exactly one buffer, one byte less, and three
    // buffers and 17 bytes, which cannot be held in one read-ahead.
    const std::string edge = patterned(FILE_BUFFER_SIZE);
    const std::string under = patterned(FILE_BUFFER_SIZE - 1);
    const std::string over = patterned(3 * FILE_BUFFER_SIZE + 17);
    // Many short lines of every length up to 140 over several read-aheads, so that runs of lines
    // taken together end on and across the read-ahead's edges.
    auto short_lines = [](const std::string& line_end) {
        std::string bytes;
        for (std::size_t i = 0; bytes.size() < 3 * FILE_BUFFER_SIZE + 500; ++i) {
            // Lengths run from 0 to 140 and start again, so empty lines occur too. One round of
            // 141 lines holds 9870 bytes of text plus the line ends, and so the read-ahead's edges
            // fall at varying places in a line.
            std::string line(i % 141, ' ');
            for (std::size_t k = 0; k < line.size(); ++k)
                line[k] = static_cast<char>('!' + (i * 7 + k) % 90);
            bytes += line + line_end;
        }
        return bytes;
    };
    const std::string many_lf = short_lines("\n");
    const std::string three_mb = patterned(3 << 20);
    const std::string many_crlf = short_lines("\r\n");
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string saved;  // what the save writes: the same bytes, a missing final line end added
    };
    // A missing final line end is added in the file's own style, LF or CR LF. Texts with NUL bytes
    // need the s suffix, as a plain literal would end at the first NUL. The Ctrl-Z text is split
    // into two literals because "b" is a hex digit and would otherwise become part of the escape.
    const Case cases[] = {
        {"LF", "one\ntwo\n", "one\ntwo\n"},
        {"CR LF", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"final line without line end", "one\ntwo", "one\ntwo\n"},
        {"CR LF, final line without line end", "one\r\ntwo", "one\r\ntwo\r\n"},
        {"empty file", "", ""},
        {"one LF", "\n", "\n"},
        {"NUL bytes", "a\0b\n\0\n"s, "a\0b\n\0\n"s},
        {"Ctrl-Z in the middle",
         "a\x1a"
         "b\nc\n",
         "a\x1a"
         "b\nc\n"},
        {"Ctrl-Z at the end", "a\n\x1a", "a\n\x1a\n"},
        {"lone CR", "a\rb\nc\r\n", "a\rb\nc\r\n"},
        {"a 1,000,000-byte line", "x\n" + million + "\ny\n", "x\n" + million + "\ny\n"},
        {"lines about the read-ahead's size", "x\n" + under + "\n" + edge + "\n\n" + over + "\ny\n",
         "x\n" + under + "\n" + edge + "\n\n" + over + "\ny\n"},
        {"CR LF lines about the read-ahead's size",
         "x\r\n" + under + "\r\n" + edge + "\r\n" + over + "\r\n",
         "x\r\n" + under + "\r\n" + edge + "\r\n" + over + "\r\n"},
        {"a long last line without line end", "x\n" + over, "x\n" + over + "\n"},
        {"a long line of NUL bytes", "x\n" + std::string(2 * FILE_BUFFER_SIZE, '\0') + "\n",
         "x\n" + std::string(2 * FILE_BUFFER_SIZE, '\0') + "\n"},
        {"Latin-1 bytes", "gr\xfc\xdf Gott\n\xe9t\xe9\n", "gr\xfc\xdf Gott\n\xe9t\xe9\n"},
        {"many short lines", many_lf, many_lf},
        {"many short CR LF lines", many_crlf, many_crlf},
        {"many short lines, the last without line end", many_lf + "end", many_lf + "end\n"},
        {"a first line of 3 MB", three_mb + "\n" + many_lf, three_mb + "\n" + many_lf},
        {"a first CR LF line of 3 MB", three_mb + "\r\n" + many_crlf,
         three_mb + "\r\n" + many_crlf},
    };
    // With 0 no file is too small to be read apart; 2 to the power 40 is far above the largest
    // case, so none is. The constant is built as size_t because shifting a plain int that far is
    // undefined. Both tests set it, so their order does not matter.
    read_apart_least = apart ? 0 : std::size_t{1} << 40;
    read_apart_threads = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use one name, so the directory must hold just this entry after each save.
        std::string file = dir / "corpus";
        write_bytes(file, c.bytes);
        ASSERT_EQ(READIN(file.c_str(), FALSE), TRUE);
        EXPECT_EQ(curbp->b_flag & (BUF_CHANGED | BUF_TRUNCATED), 0);
        check_line_ring();
        check_positions();
        // Each line read takes a block of exactly its length (to the 4-byte step), however long.
        for (LINE* lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp))
            ASSERT_EQ(lcapacity(lp), (llength(lp) + 3) / 4 * 4)
                << "line of " << llength(lp) << " bytes";
        // WRITEOUT is called directly because the buffer is unedited, and FILESAVE would leave an
        // unchanged buffer unwritten.
        ASSERT_EQ(WRITEOUT(file.c_str(), "w"), TRUE);
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text.
        EXPECT_TRUE(read_bytes(file) == c.saved);
        EXPECT_EQ(dir.names(), Lines{"corpus"}) << "no temporary file may be left";
    }
}

}  // namespace

TEST_F(Files, UneditedReadAndSaveGiveTheSameBytes)
{
    read_and_save_awkward_files(dir, false);
}

TEST_F(Files, UneditedReadAndSaveGiveTheSameBytesWhenReadApart)
{
    read_and_save_awkward_files(dir, true);
}

TEST_F(Files, ReadWriteAndInsertReportLineCounts)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* read;
        const char* inserted;
        const char* wrote;
    };
    // The wording is singular for 0 as well as 1 and turns plural from 2. In the last case "b" has
    // no line end but still counts as a line.
    const Case cases[] = {
        {"none", "", "[Read 0 line]", "[Inserted 0 line]", "[Wrote 0 line]"},
        {"one", "a\n", "[Read 1 line]", "[Inserted 1 line]", "[Wrote 1 line]"},
        {"two", "a\nb", "[Read 2 lines]", "[Inserted 2 lines]", "[Wrote 2 lines]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir / "count";
        write_bytes(file, c.bytes);
        EXPECT_EQ(READIN(file.c_str(), FALSE), TRUE);
        EXPECT_EQ(take_messages(), (Lines{"[Reading file]", c.read}));
        EXPECT_EQ(WRITEOUT(file.c_str(), "w"), TRUE);
        EXPECT_EQ(take_messages(), (Lines{"[Writing...]", c.wrote}));
        EXPECT_EQ(IFILE(file.c_str()), TRUE);
        EXPECT_EQ(take_messages(), (Lines{"[Inserting file]", c.inserted}));
        // Inserting marks the buffer changed; clearing the mark lets the next case read into an
        // unchanged buffer.
        curbp->b_flag &= ~BUF_CHANGED;
    }
}

TEST_F(Files, MissingFileGivesAnEmptyNamedBuffer)
{
    set_text({"old text"});
    std::string file = dir / "new.txt";
    // FALSE here says that no file was read, not that the call left things alone: the old text is
    // gone and the new name is kept, ready for a first save.
    EXPECT_EQ(READIN(file.c_str(), FALSE), FALSE);
    EXPECT_EQ(take_messages(), Lines{"[New file]"});
    EXPECT_TRUE(buffer_lines().empty());
    EXPECT_STREQ(curbp->b_fname, file.c_str());
    check_positions();
}

TEST_F(Files, FullFileSystemLeavesOriginalAndBufferChanged)
{
    std::string mnt = dir / "mnt";
    ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
    // Mounted over the directory just made, and held until the test ends. Where the mount is not
    // possible the test is skipped, as there is no other small file system to fill.
    TmpfsMount tmpfs(mnt, "size=64k");
    if (!tmpfs.ok())
        GTEST_SKIP() << "needs a small file system to fill: " << tmpfs.why();

    Lines big(4000, std::string(60, 'z'));  // 244 KB: more than the file system holds
    // 98 KB: still too much, but less than is gathered before a write, so it fails on closing
    Lines medium(1600, std::string(60, 'z'));
    struct Case
    {
        const char* name;
        int safe;
        const char* mode;
        bool existing;
        // A reference, so the large texts are not copied for each case; they must outlive the
        // table.
        const Lines& text;
    };
    const Case cases[] = {
        {"safe save over an existing file", TRUE, "w", true, big},
        {"append to an existing file", TRUE, "a", true, big},
        {"new file", TRUE, "w", false, big},
        {"text that fails only when the file is closed", TRUE, "w", true, medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = mnt + "/doc.txt";
        // Removes what the previous case left, which gives the "new file" case its missing file
        // and frees the space for the next one.
        unlink(file.c_str());
        if (c.existing)
            write_bytes(file, "original\n");
        ssave = c.safe;
        edited(c.text, file);
        take_messages();
        EXPECT_EQ(WRITEOUT(file.c_str(), c.mode), FALSE);
        Lines shown = take_messages();
        ASSERT_FALSE(shown.empty());
        // Only the last message is compared, as progress messages may come before it.
        EXPECT_EQ(shown.back(), "Write I/O error");
        if (c.existing) {
            // For the append case this means that any new bytes that reached the file before space
            // ran out have been taken off again.
            EXPECT_EQ(read_bytes(file), "original\n");
        } else {
            EXPECT_NE(access(file.c_str(), F_OK), 0) << "a failed new file is not left behind";
        }
        EXPECT_EQ(entries(mnt), c.existing ? Lines{"doc.txt"} : Lines{})
            << "no temporary file may be left";
    }

    // Through the command: the buffer stays changed, so the text is not lost on quitting.
    std::string file = mnt + "/doc.txt";
    write_bytes(file, "original\n");
    edited(big, file);
    EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    EXPECT_EQ(read_bytes(file), "original\n");
}

TEST_F(Files, SaveThatCannotReplaceLeavesOriginal)
{
    // A directory where no temporary file can be made: read-only for a user, a read-only file
    // system for root (who ignores permission bits).
    std::string place = dir / "ro";
    ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
    std::string file = place + "/doc.txt";
    write_bytes(file, "original\n");
    // Only root needs the mount, but it must stay in place until the checks at the end, so it is
    // held outside the branch that makes it.
    std::unique_ptr<TmpfsMount> tmpfs;
    if (running_as_root()) {
        tmpfs = std::make_unique<TmpfsMount>(place, "size=1m");
        if (!tmpfs->ok())
            GTEST_SKIP() << tmpfs->why();
        // The new mount hides the file written above, so it has to be written again inside the
        // mount, and before the mount turns read-only.
        write_bytes(file, "original\n");
        ASSERT_TRUE(tmpfs->remount_read_only());
    } else {
        // The directory can still be listed and the file in it read, but no entry can be added.
        // The file's own permissions are untouched, so the refusal comes from the directory alone.
        ASSERT_EQ(chmod(place.c_str(), 0555), 0);
    }
    edited({"new text"}, file);
    take_messages();
    EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
    EXPECT_EQ(take_messages(), Lines{"Cannot open file for writing"});
    EXPECT_EQ(read_bytes(file), "original\n");
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    EXPECT_EQ(entries(place), Lines{"doc.txt"});
}

TEST_F(Files, SafeSaveKeepsModeAndReplacesAtomically)
{
    // The last mode has the set-user-ID bit, which a change of owner or a write may clear, so it
    // survives only if the new file gets its mode after those steps.
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0755}, mode_t{04755}}) {
        // A failure shows the mode in decimal: 0600 appears as 384.
        SCOPED_TRACE(mode);
        std::string file = dir / "doc.txt";
        write_bytes(file, "original\n");
        // Set explicitly because the mode given when a file is created is reduced by the umask.
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        struct stat before
        {
        };
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        edited({"new", "text"}, file);
        ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
        struct stat after
        {
        };
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops
        // the file type that st_mode also holds.
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        // The old file still exists while the new one is being written, so the two cannot have the
        // same inode number.
        EXPECT_NE(after.st_ino, before.st_ino) << "a safe save renames a new file into place";
        EXPECT_EQ(read_bytes(file), "new\ntext\n");
        EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
        EXPECT_EQ(dir.names(), Lines{"doc.txt"});
    }

    // Root saving another user's file gives it back to that user.
    if (running_as_root()) {
        std::string file = dir / "doc.txt";
        // Plain numbers are enough for chown; no account with this number has to exist.
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        edited({"for nobody"}, file);
        ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
        struct stat after
        {
        };
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, 65534u);
        EXPECT_EQ(after.st_gid, 65534u);
    }
}

TEST_F(Files, SaveWithoutSafeSaveOrByAppendWritesInPlace)
{
    std::string file = dir / "doc.txt";
    write_bytes(file, "original\n");
    ino_t inode = inode_of(file);

    edited({"more"}, file);
    // Safe save is still on here, so it is the "a" mode alone that keeps the save from replacing
    // the file.
    EXPECT_EQ(WRITEOUT(file.c_str(), "a"), TRUE);
    EXPECT_EQ(read_bytes(file), "original\nmore\n");
    EXPECT_EQ(inode_of(file), inode) << "append never goes through a temporary file";

    ssave = FALSE;
    // The buffer still holds only "more", so the 14 bytes on disk must shrink to 5; writing in
    // place without cutting the file would leave an old tail.
    EXPECT_EQ(WRITEOUT(file.c_str(), "w"), TRUE);
    EXPECT_EQ(read_bytes(file), "more\n");
    EXPECT_EQ(inode_of(file), inode);
    EXPECT_EQ(dir.names(), Lines{"doc.txt"});
}

TEST_F(Files, SymbolicLinkStaysALinkToTheSavedFile)
{
    // The link and its target have the same name in separate directories, so a temporary file left
    // on either side, or a link turned into a file, is seen where it happened.
    std::string realdir = dir / "real";
    std::string linkdir = dir / "links";
    ASSERT_EQ(mkdir(realdir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(linkdir.c_str(), 0755), 0);
    std::string target = realdir + "/doc.txt";
    std::string link = linkdir + "/doc.txt";
    write_bytes(target, "original\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    edited({"through the link"}, link);
    ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
    struct stat lst
    {
    };
    // lstat looks at the link itself; stat would follow it and report a regular file even when the
    // link is intact.
    ASSERT_EQ(lstat(link.c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode)) << "the link itself must not be replaced";
    EXPECT_EQ(read_bytes(target), "through the link\n");
    EXPECT_EQ(entries(realdir), Lines{"doc.txt"});
    EXPECT_EQ(entries(linkdir), Lines{"doc.txt"});
}

TEST_F(Files, HardLinkedFileIsWrittenInPlace)
{
    std::string first = dir / "first";
    std::string second = dir / "second";
    write_bytes(first, "original\n");
    ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
    ino_t inode = inode_of(first);

    edited({"shared", "text"}, first);
    ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
    // Renaming a new file over "first" would give it another inode and leave "second" with the old
    // text, so a file with several names has to be written in place.
    EXPECT_EQ(inode_of(first), inode);
    EXPECT_EQ(read_bytes(second), "shared\ntext\n") << "every name of the file sees the new text";
    EXPECT_EQ(dir.names(), (Lines{"first", "second"}));

    edited({"x"}, first);  // shorter than before: the old tail must go
    ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
    EXPECT_EQ(read_bytes(second), "x\n");
}

// The in-place write of a hard-linked file runs out of space after half of its first block.
int in_place_calls = 0;
// Takes the place of write. The first call really writes half and returns that short count, so the
// caller has to come back for the rest, and that call fails. If the 43 bytes of the test's text
// arrive as one block, 21 reach the file.
ssize_t fail_half_way(int fd, const void* buf, std::size_t count)
{
    if (in_place_calls++ == 0)
        return write(fd, buf, count / 2);
    errno = ENOSPC;
    return -1;
}

// Until the in-place write of a hard-linked file is complete and on disk, a copy of the old
// text stays beside it; when that write fails, the copy and the new text both survive and the
// message says where they are.
TEST_F(Files, FailedInPlaceWriteKeepsACopyOfTheOriginal)
{
    std::string first = dir / "first";
    std::string second = dir / "second";
    const std::string original = "the original text\nof two lines\n";
    write_bytes(first, original);
    ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
    ASSERT_EQ(chmod(first.c_str(), 0640), 0);

    // The destructor puts the real write back even when an ASSERT leaves the test early; otherwise
    // later tests in the same process would save through the failing one. The counter is reset
    // too, as only call number 0 writes anything.
    struct Seam
    {
        Seam()
        {
            in_place_calls = 0;
            write_in_place = fail_half_way;
        }
        ~Seam() { write_in_place = ::write; }
    } seam;
    edited({"a new text", "that is longer than the old one"}, first);
    EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    Lines shown = take_messages();
    ASSERT_FALSE(shown.empty());
    // The matches point into the last string of "shown", so that list must stay unchanged until
    // the two paths are copied out below.
    std::smatch parts;
    ASSERT_TRUE(
        std::regex_match(shown.back(), parts,
                         std::regex(R"(\[Wrote 2 lines, saved as (.+), original kept in (.+)\])")))
        << shown.back();
    const std::string temp = parts[1], backup = parts[2];
    EXPECT_EQ(read_bytes(backup), original);
    EXPECT_EQ(read_bytes(temp), "a new text\nthat is longer than the old one\n");
    // Shows that the failure came after the file was touched. Had the write stopped earlier,
    // "second" would still hold the original and the kept copy would prove nothing.
    EXPECT_NE(read_bytes(second), original) << "the write did reach the file";
    struct stat st
    {
    };
    ASSERT_EQ(stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the copy shows the text to nobody new";
    // The extra character in the comparison is the dot, so the copy is in the same directory and
    // its name starts with the file's own name.
    EXPECT_EQ(backup.substr(0, first.size() + 1), first + ".") << "beside the file";
    EXPECT_EQ(dir.names().size(), 4u) << "first, second, the temporary file and the copy";

    // With writes that work again, the next save completes and leaves nothing of its own.
    write_in_place = ::write;
    // The two survivors are removed by hand, because the last check allows just the two linked
    // names. The buffer is still marked changed and keeps its text, so saving again is enough.
    unlink(temp.c_str());
    unlink(backup.c_str());
    ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
    EXPECT_EQ(read_bytes(second), "a new text\nthat is longer than the old one\n");
    EXPECT_EQ(dir.names(), (Lines{"first", "second"}));
}

TEST_F(Files, UnwritableFileIsNotReplacedBehindItsBack)
{
    if (running_as_root())
        GTEST_SKIP() << "root may write any file";
    std::string file = dir / "readonly.txt";
    write_bytes(file, "original\n");
    // The directory stays writable, so a rename over the file would succeed in spite of its mode.
    // The save must therefore look at the file's own permission before replacing it.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    edited({"new"}, file);
    EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
    EXPECT_EQ(read_bytes(file), "original\n");
    EXPECT_EQ(dir.names(), Lines{"readonly.txt"});
}

TEST_F(Files, OddAndHostileNamesAreJustNames)
{
    // None of the names has a slash, so each is one directory entry. The 200-character name stays
    // below the usual limit of 255 bytes with room for a suffix on a temporary file.
    const std::string names[] = {
        "with blanks in it.txt",   "quote\"s and 'single'", "-leading-dash",
        "$(touch pwned);|&*?`id`", "back\\slash:colon",     std::string(200, 'n'),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string file = dir / name;
        write_bytes(file, "line one\nline two\n");
        ASSERT_EQ(READIN(file.c_str(), FALSE), TRUE);
        EXPECT_EQ(buffer_lines(), (Lines{"line one", "line two"}));
        edited({"changed"}, file);
        ASSERT_EQ(FILESAVE(FALSE, 1), TRUE);
        EXPECT_EQ(read_bytes(file), "changed\n");
        unlink(file.c_str());
    }
    EXPECT_TRUE(dir.names().empty()) << "nothing but the named files may appear";
}

TEST_F(Files, UnusableNamesGetAMessageAndChangeNothing)
{
    // Opening a FIFO for reading normally waits for a writer, and none comes here. SIGALRM then
    // ends the whole process, which is why the alarm is cancelled at the end: it would otherwise
    // strike in a later test.
    alarm(30);  // a read that waits on the FIFO fails the test instead of hanging it
    std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string subdir = dir / "subdir";
    ASSERT_EQ(mkdir(subdir.c_str(), 0755), 0);
    std::string unreadable = dir / "unreadable";
    write_bytes(unreadable, "secret\n");
    // This file serves two cases: it cannot be read, and since it is not a directory, a path below
    // it fails with another error.
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);

    struct Case
    {
        const char* name;
        std::string file;
        const char* message;
        bool needs_user;  // root reads files whatever their permission bits
    };
    const Case cases[] = {
        {"directory", subdir, "[Cannot read file: Is a directory]", false},
        {"FIFO", fifo, "[Cannot read file: not a regular file]", false},
        {"device", "/dev/zero", "[Cannot read file: not a regular file]", false},
        {"1,000 characters", dir / std::string(1000, 'q'), "[Cannot read file: File name too long]",
         false},
        {"file below a file", dir / "unreadable/x", "[Cannot read file: Not a directory]", false},
        {"no read permission", unreadable, "[Cannot read file: Permission denied]", true},
    };
    for (const Case& c : cases) {
        if (c.needs_user && running_as_root())
            continue;
        SCOPED_TRACE(c.name);
        // Known text and a known name are set for each case, so that a refused read can be shown
        // to have touched neither.
        set_text({"keep me"});
        std::snprintf(curbp->b_fname, NFILEN, "%s", "/kept/name");
        take_messages();
        // A missing file also gives FALSE, but it empties the buffer and takes the new name. For a
        // file that exists and cannot be read, the text and the name must stay.
        EXPECT_EQ(READIN(c.file.c_str(), TRUE), FALSE);
        EXPECT_EQ(take_messages(), Lines{c.message});
        EXPECT_EQ(buffer_lines(), Lines{"keep me"});
        EXPECT_STREQ(curbp->b_fname, "/kept/name");

        int before = buffer_count();
        // From here to the end of this turn the calls run as from a macro, so GETFILE does not
        // wait for an answer about a buffer name.
        ScopedClexec from_macro;
        EXPECT_EQ(GETFILE(c.file.c_str(), TRUE), FALSE);
        EXPECT_EQ(buffer_count(), before) << "no buffer is made for a file that cannot be read";
        EXPECT_EQ(take_messages(), Lines{c.message});

        EXPECT_EQ(IFILE(c.file.c_str()), FALSE);
        EXPECT_EQ(buffer_lines(), Lines{"keep me"});
    }
    EXPECT_EQ(access((dir / "_xlk").c_str(), F_OK), -1) << "no lock for a file never read";
    alarm(0);
}

TEST_F(Files, NewFileInAMissingDirectoryCannotBeSaved)
{
    std::string file = dir / "no/such/dir/file.txt";
    // Three directory levels are missing, but reading reports this like any new file. The trouble
    // appears only at the save, which makes none of the directories.
    EXPECT_EQ(READIN(file.c_str(), TRUE), FALSE);
    EXPECT_EQ(take_messages(), Lines{"[New file]"});
    edited({"text"}, file);
    EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
    EXPECT_EQ(take_messages(), Lines{"Cannot open file for writing"});
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(Files, SaveFileAsksAndRefusesAsItShould)
{
    std::string file = dir / "doc.txt";
    write_bytes(file, "on disk\n");

    set_text({"unchanged buffer"});
    std::snprintf(curbp->b_fname, NFILEN, "%s", file.c_str());
    // TRUE although nothing is written: there was nothing to save. The buffer's text differs from
    // the file's, so a write would be noticed.
    EXPECT_EQ(FILESAVE(FALSE, 1), TRUE);
    EXPECT_EQ(read_bytes(file), "on disk\n") << "an unchanged buffer is not written";

    edited({"x"}, "");
    EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
    EXPECT_EQ(take_messages(), Lines{"No file name"});

    shell.mlyesno = answer_no;
    // Saving a buffer with either flag asks first. The answer is no, and the file must keep its
    // bytes.
    for (int flag : {BUF_TRUNCATED, BUF_NARROWED}) {
        SCOPED_TRACE(flag);
        edited({"x"}, file);
        curbp->b_flag |= flag;
        EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
        EXPECT_EQ(take_messages().back(), "[Aborted]");
        EXPECT_EQ(read_bytes(file), "on disk\n");
    }

    edited({"x"}, file);
    curbp->b_mode |= MODE_VIEW;
    EXPECT_EQ(FILESAVE(FALSE, 1), FALSE);
    EXPECT_EQ(take_messages(), Lines{"[Key illegal in VIEW mode]"});
    // Refused too, although it would only read the file, because inserting changes the buffer.
    EXPECT_EQ(INSFILE(FALSE, 1), FALSE);
    EXPECT_EQ(read_bytes(file), "on disk\n");
}

TEST_F(Files, RestrictedModeRefusesFileCommandsBeforeAsking)
{
    restflag = TRUE;
    // Prompts are recorded as messages too, so finding the refusal alone in the list shows that no
    // command asked for a file name first.
    for (CommandFn fn : {FILEREAD, FILEFIND, VIEWFILE, INSFILE, FILEWRITE, FILEAPP, FILENAME}) {
        take_messages();
        EXPECT_EQ(fn(FALSE, 1), FALSE);
        EXPECT_EQ(take_messages(), Lines{"[That command is RESTRICTED]"});
    }
    // The loop uses only EXPECT checks, which do not leave the test, so this line is reached after
    // a failure as well.
    restflag = FALSE;
}

TEST_F(Files, HooksRunAroundReadAndWrite)
{
    // The hooks are plain function pointers, so their lambdas cannot capture anything and count in
    // statics. Statics outlive the test, hence the reset before use.
    static int reads;
    static int writes;
    reads = writes = 0;
    readhook.k_type = BIND_FUNCTION;
    readhook.k_ptr.fp = [](int, int) {
        ++reads;
        return TRUE;
    };
    writehook.k_type = BIND_FUNCTION;
    writehook.k_ptr.fp = [](int, int) {
        ++writes;
        return TRUE;
    };
    std::string file = dir / "hooked";
    write_bytes(file, "a\n");
    EXPECT_EQ(READIN(file.c_str(), FALSE), TRUE);
    EXPECT_EQ(WRITEOUT(file.c_str(), "w"), TRUE);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 1);
}

TEST_F(Files, GetFileReusesTheBufferOfTheSameFile)
{
    std::string file = dir / "notes.txt";
    write_bytes(file, "n\n");
    ScopedClexec from_macro;
    ASSERT_EQ(GETFILE(file.c_str(), FALSE), TRUE);
    BUFFER* first = curbp;
    EXPECT_STREQ(first->b_bname, "notes.txt");
    int count = buffer_count();

    ASSERT_EQ(GETFILE(file.c_str(), FALSE), TRUE);
    // The buffer is found by its file name: the same pointer comes back and the count stays as it
    // was.
    EXPECT_EQ(curbp, first);
    EXPECT_EQ(buffer_count(), count);
    EXPECT_EQ(take_messages().back(), "[Old buffer]");

    // Another file of the same name part gets the next free buffer name, silently from a macro;
    // a name differing in letter case is another file.
    std::string other = dir / "Notes.txt";
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    std::string elsewhere = dir / "sub/notes.txt";
    write_bytes(elsewhere, "e\n");
    write_bytes(other, "o\n");
    ASSERT_EQ(GETFILE(elsewhere.c_str(), FALSE), TRUE);
    // "notes.txt" is taken by the first file, so the first free digit is added.
    EXPECT_STREQ(curbp->b_bname, "notes.txt0");
    EXPECT_EQ(buffer_lines(), Lines{"e"});
    ASSERT_EQ(GETFILE(other.c_str(), FALSE), TRUE);
    EXPECT_STREQ(curbp->b_bname, "Notes.txt");
    EXPECT_EQ(buffer_lines(), Lines{"o"});
}

TEST_F(Files, ViewFileMakesTheBufferReadOnly)
{
    std::string file = dir / "view.txt";
    write_bytes(file, "v\n");
    // This is the typed answer to the file name prompt; the carriage return ends it.
    batch_set_input(file + "\r");
    EXPECT_EQ(VIEWFILE(FALSE, 1), TRUE);
    EXPECT_TRUE(curbp->b_mode & MODE_VIEW);
    EXPECT_EQ(buffer_lines(), Lines{"v"});
}

TEST_F(Files, BufferNamesFromFileNames)
{
    struct Case
    {
        const char* fname;
        const char* bname;
    };
    // The name is what follows the last slash, up to a semicolon, cut to 31 characters: 26 letters
    // and five digits in the last case. Backslash and colon do not separate anything, and a path
    // ending in a slash gives an empty name.
    const Case cases[] = {
        {"/home/a/notes.txt", "notes.txt"},
        {"notes.txt", "notes.txt"},
        {"/a/b/file.c;3", "file.c"},
        {"/a/dos\\style:name", "dos\\style:name"},
        {"/a/b/", ""},
        {"/x/abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fname);
        char bname[NBUFN];
        MAKENAME(bname, c.fname);
        EXPECT_STREQ(bname, c.bname);
    }
}

TEST_F(Files, UniqueBufferNames)
{
    const std::string full(31, 'f');
    const char* taken[] = {"doc", "doc0", "doc1", "v9", "x8", full.c_str()};
    // TRUE makes BFIND create the buffer when there is none, which is how these names become
    // taken.
    for (const char* name : taken) ASSERT_NE(BFIND(name, TRUE, 0), nullptr);
    struct Case
    {
        std::string name;
        std::string unique;
    };
    // A free name is kept. A taken one that does not end in a digit gets 0, and a final digit
    // counts up: doc, doc0 and doc1 are taken, so doc2. A 9 cannot count up, so v9 becomes v90. A
    // name of 31 characters has no room for another, so its last character is replaced.
    const Case cases[] = {
        {"doc", "doc2"},
        {"v9", "v90"},
        {"x8", "x9"},
        {"free", "free"},
        {full, std::string(30, 'f') + "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char name[NBUFN];
        std::snprintf(name, sizeof(name), "%s", c.name.c_str());
        UNQNAME(name);
        EXPECT_EQ(std::string(name), c.unique);
        EXPECT_LE(std::strlen(name), static_cast<std::size_t>(NBUFN - 1));
    }
}

TEST_F(Files, InsertFileBracketsTheNewLines)
{
    std::string file = dir / "ins";
    write_bytes(file, "a\nb\n");

    set_text({"one", "two"});
    // The ring's header comes first and holds no text, so one step gives "one" and the second
    // gives "two".
    curwp->w_dotp = lforw(lforw(curbp->b_linep));  // on "two"
    ASSERT_EQ(IFILE(file.c_str()), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"one", "a", "b", "two"}));
    // The mark lands on the first inserted line while the dot stays on the line after the last, so
    // together they enclose the insertion. The text is taken with its length, not as a terminated
    // string.
    EXPECT_EQ(std::string(curwp->w_markp[0]->l_text, llength(curwp->w_markp[0])), "a");
    EXPECT_EQ(std::string(curwp->w_dotp->l_text, llength(curwp->w_dotp)), "two");
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    check_line_ring();
    check_positions();

    set_text({});
    ASSERT_EQ(IFILE(file.c_str()), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"a", "b"}));
    // In an empty buffer the dot is on the ring's header. The new lines go before it and it stays
    // there, now just past the last line.
    EXPECT_EQ(curwp->w_dotp, curbp->b_linep);
    EXPECT_EQ(curwp->w_markp[0], lforw(curbp->b_linep));
    check_positions();

    // Many lines, read in many runs and one line longer than the read-ahead among them, with no
    // final line end: all land in order between the lines around the dot.
    Lines many;
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        std::size_t length = i == 500 ? 2 * FILE_BUFFER_SIZE + 3 : static_cast<std::size_t>(i % 90);
        std::string line(length, static_cast<char>('a' + i % 26));
        if (!line.empty())
            line[0] = static_cast<char>('0' + i % 10);
        // The leading digit and the letter both change from line to line, so two neighbouring
        // lines in the wrong order would be noticed.
        many.push_back(line);
        bytes += line + (i < 999 ? "\n" : "");
    }
    write_bytes(file, bytes);
    set_text({"one", "two"});
    curwp->w_dotp = lforw(lforw(curbp->b_linep));
    ASSERT_EQ(IFILE(file.c_str()), TRUE);
    Lines expected{"one"};
    expected.insert(expected.end(), many.begin(), many.end());
    expected.push_back("two");
    EXPECT_TRUE(buffer_lines() == expected);
    EXPECT_EQ(take_messages().back(), "[Inserted 1000 lines]");
    // Compared by position, because the first inserted line is empty and its text would say
    // little.
    EXPECT_EQ(curwp->w_markp[0], lforw(lforw(curbp->b_linep)));
    EXPECT_EQ(std::string(curwp->w_dotp->l_text, llength(curwp->w_dotp)), "two");
    check_line_ring();
    check_positions();

    // Unlike READIN, inserting has no notion of a new file: a missing one is reported as such.
    EXPECT_EQ(IFILE((dir / "missing").c_str()), FALSE);
    EXPECT_EQ(take_messages().back(), "[No such file]");
}

TEST_F(Files, ShowFilesListsADirectory)
{
    write_bytes(dir / "b.txt", "");
    write_bytes(dir / "a.txt", "");
    ASSERT_EQ(mkdir((dir / "c").c_str(), 0755), 0);
    popflag = FALSE;  // shown in a pane of its own rather than paged over the screen
    batch_set_input(dir.path() + "/\r");
    ASSERT_EQ(SHOWFILES(FALSE, 1), TRUE);
    BUFFER* list = BFIND("File List", FALSE, 0);
    ASSERT_NE(list, nullptr);
    std::string d = dir.path() + "/";
    // Sorted by name, though b.txt was made first, and a directory is marked by a slash at its
    // end.
    EXPECT_EQ(buffer_lines(list), (Lines{d + "a.txt", d + "b.txt", d + "c/"}));
    EXPECT_TRUE(list->b_flag & BUF_INVISIBLE);
    EXPECT_EQ(list->b_nwnd, 1);
    check_positions();
}

TEST_F(Files, GetFileAsksForABufferNameWhenItsOwnIsTaken)
{
    std::string file = dir / "notes.txt";
    write_bytes(file, "n\n");
    ASSERT_NE(BFIND("notes.txt", TRUE, 0), nullptr);  // an unrelated buffer of that name

    batch_set_input("mine\r");
    ASSERT_EQ(GETFILE(file.c_str(), FALSE), TRUE);
    EXPECT_STREQ(curbp->b_bname, "mine");
    // With clexec not set, the clash leads to a question. It is the first message and offers the
    // next free name in brackets.
    EXPECT_EQ(take_messages().front(), "Buffer name[notes.txt0]: ");

    // An empty answer takes the offered name.
    std::string other = dir / "sub";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    other += "/notes.txt";
    write_bytes(other, "o\n");
    // The first file took "mine", so notes.txt0 is still free and is offered again.
    batch_set_input("\r");
    ASSERT_EQ(GETFILE(other.c_str(), FALSE), TRUE);
    EXPECT_STREQ(curbp->b_bname, "notes.txt0");
    EXPECT_EQ(buffer_lines(), Lines{"o"});

    // Aborting the question gives up with the old buffer still current.
    BUFFER* before = curbp;
    // The file is named after the buffer made just above, so its own buffer name is taken and the
    // question comes up once more.
    std::string third = dir / "notes.txt0";
    write_bytes(third, "t\n");
    // The carriage return completes the file name; Ctrl-G then aborts the question about the
    // buffer name. The result is ABORT, which differs from the FALSE of a refused file.
    batch_set_input(third + "\r\x07");
    EXPECT_EQ(VIEWFILE(FALSE, 1), ABORT);
    EXPECT_EQ(curbp, before);
    EXPECT_FALSE(curbp->b_mode & MODE_VIEW) << "an aborted view-file leaves the buffer editable";
}
