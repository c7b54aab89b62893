// The file layer: how bytes on disk become lines (LF and CR LF files, lone CRs, NUL and Ctrl-Z
// bytes, a line of a million bytes), how lines are written back ($lterm, CR LF buffers, the
// cipher), and that FIFOs, devices and directories are refused at once instead of hanging.
#include "fileio.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crypt.hpp"
#include "editor_fixture.hpp"
#include "file_helpers.hpp"

namespace {

using namespace std::string_literals;

struct ReadResult
{
    std::vector<std::string> lines;
    bool crlf = false;
    int end_status = IO_EOF;
};

// How lines are taken: FFGETLINE copies each into fline; ffnextline (what buffers are read with)
// leaves a line where it was read when it can; alternating mixes the two on one file; into_room
// is ffnextline gathering a line too long for the read-ahead into storage of the caller's; many
// takes runs of lines with ffnextlines (a few at a time), and ffnextline where it has none.
enum class Take
{
    copied,
    in_place,
    alternating,
    into_room,
    many
};

// The caller's storage for into_room: a string that grows when asked, and how often it was.
struct Room
{
    std::string store;
    int asked = 0;

    static char* grow(void* context, std::size_t need)
    {
        auto* room = static_cast<Room*>(context);
        ++room->asked;
        if (room->store.size() < need)
            room->store.resize(need, '?');
        return room->store.data();
    }
};

ReadResult read_all(const std::string& file, Take take = Take::copied)
{
    ReadResult result;
    EXPECT_EQ(FFROPEN(file.c_str()), IO_OK);
    int n;
    int status;
    Room room;
    LineRoom into{&Room::grow, &room};
    bool copy = take == Take::copied || take == Take::alternating;
    for (;; copy = take == Take::alternating ? !copy : copy) {
        if (take == Take::many) {
            LineSpan spans[5];
            if (int got = ffnextlines(spans, 5); got > 0) {
                EXPECT_LE(got, 5);
                for (int i = 0; i < got; ++i)
                    result.lines.emplace_back(spans[i].text, spans[i].nbytes);
                continue;
            }
        }
        const char* text = fline;
        room.asked = 0;
        status = copy ? FFGETLINE(&n)
                      : ffnextline(&text, &n, take == Take::into_room ? into : LineRoom{});
        if (status != IO_OK)
            break;
        if (take == Take::into_room) {
            // A line that fits in the read-ahead buffer with its line end stays there; a longer
            // one goes into the caller's storage.
            if (n < FILE_BUFFER_SIZE - 2 && !eofflag) {
                EXPECT_EQ(room.asked, 0) << "line of " << n << " bytes";
            }
            if (n >= FILE_BUFFER_SIZE) {
                EXPECT_GT(room.asked, 0) << "line of " << n << " bytes";
            }
            if (room.asked > 0) {
                EXPECT_EQ(text, room.store.data());
            }
        }
        if (copy) {
            text = fline;
            EXPECT_EQ(fline[n], '\0');
        }
        result.lines.emplace_back(text, n);
    }
    result.end_status = status;
    result.crlf = fcrlf;
    EXPECT_EQ(FFCLOSE(), IO_OK);
    return result;
}

std::string write_all(const std::string& file, const std::vector<std::string>& lines, bool crlf)
{
    EXPECT_EQ(FFWOPEN(file.c_str(), "w"), IO_OK);
    fcrlf = crlf;
    for (const std::string& line : lines)
        EXPECT_EQ(FFPUTLINE(line.data(), static_cast<int>(line.size())), IO_OK);
    EXPECT_EQ(FFCLOSE(), IO_OK);
    return read_bytes(file);
}

class FileIo : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        take_messages();
    }
    ScratchDir dir;
};

}  // namespace

TEST_F(FileIo, BytesBecomeLinesByTheFirstLineEnd)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        bool crlf;
    };
    const Case cases[] = {
        {"two LF lines", "a\nb\n", {"a", "b"}, false},
        {"no final line end", "a\nb", {"a", "b"}, false},
        {"CR LF lines", "a\r\nb\r\n", {"a", "b"}, true},
        {"CR LF file with a bare LF line", "a\r\nb\nc\r\n", {"a", "b", "c"}, true},
        {"CR before CR LF stays data", "a\r\r\n", {"a\r"}, true},
        {"LF file: CR before LF is data", "a\nb\r\n", {"a", "b\r"}, false},
        {"lone CR in a line", "a\rb\n", {"a\rb"}, false},
        {"only a CR", "\r", {"\r"}, false},
        {"empty file", "", {}, false},
        {"one LF", "\n", {""}, false},
        {"one CR LF", "\r\n", {""}, true},
        {"NUL bytes", "x\0y\n\0\n"s, {"x\0y"s, "\0"s}, false},
        {"Ctrl-Z in the middle",
         "a\x1a"
         "b\nc\n",
         {"a\x1a"
          "b",
          "c"},
         false},
        {"Ctrl-Z at the end", "a\n\x1a", {"a", "\x1a"}, false},
        {"Latin-1 bytes", "caf\xe9\n\xff\xfe\n", {"caf\xe9", "\xff\xfe"}, false},
    };
    for (const Case& c : cases) {
        for (Take take :
             {Take::copied, Take::in_place, Take::alternating, Take::into_room, Take::many}) {
            SCOPED_TRACE(std::string(c.name) + ", way " + std::to_string(static_cast<int>(take)));
            std::string file = dir / "f";
            write_bytes(file, c.bytes);
            ReadResult got = read_all(file, take);
            EXPECT_EQ(got.lines, c.lines);
            EXPECT_EQ(got.crlf, c.crlf);
            EXPECT_EQ(got.end_status, IO_EOF);
        }
    }
    EXPECT_EQ(fbusy, 0);
}

// Lines of every length up to several read-aheads, so that line ends, CRs before them and
// whole lines fall on and across the edges of what is read at a time, plain and ciphered.
TEST_F(FileIo, LinesAcrossReadAheadEdgesComeOutWhole)
{
    std::vector<std::string> lines;
    std::size_t total = 0;
    for (std::size_t i = 0; total < 3 * FILE_BUFFER_SIZE + 1000; ++i) {
        std::size_t length = (i * 7919) % 3001 + (i % 97 == 0 ? FILE_BUFFER_SIZE + 5 : 0);
        std::string line(length, 'a');
        for (std::size_t k = 0; k < length; k += 13)
            line[k] = static_cast<char>('a' + (i + k) % 26);
        if (i % 5 == 1 && length > 0)
            line.back() = '\r';  // data in an LF file, or before the line end
        total += length + 2;
        lines.push_back(line);
    }
    for (bool crlf : {false, true}) {
        for (bool cipher : {false, true}) {
            for (Take take :
                 {Take::copied, Take::in_place, Take::alternating, Take::into_room, Take::many}) {
                SCOPED_TRACE(std::string(crlf ? "CR LF" : "LF") + (cipher ? ", ciphered" : "") +
                             ", way " + std::to_string(static_cast<int>(take)));
                std::string file = dir / "edges";
                cryptflag = cipher ? TRUE : FALSE;
                CRYPT(nullptr, 0);
                write_all(file, lines, crlf);
                CRYPT(nullptr, 0);
                ReadResult got = read_all(file, take);
                cryptflag = FALSE;
                EXPECT_EQ(got.crlf, crlf);
                EXPECT_EQ(got.end_status, IO_EOF);
                ASSERT_EQ(got.lines.size(), lines.size());
                for (std::size_t i = 0; i < lines.size(); ++i)
                    ASSERT_TRUE(got.lines[i] == lines[i]) << "line " << i;
            }
        }
    }
}

// ffnextlines reads on by itself past the end of what was read, and past a line cut off there,
// so that ffnextline is left only the lines it must take: one longer than the read-ahead and a
// last one without a line end. Line ends are put on the edge of the first read-ahead.
TEST_F(FileIo, RunsOfLinesReadOnAcrossReadAheadEdges)
{
    const auto edge = static_cast<std::size_t>(FILE_BUFFER_SIZE);
    // Short lines up to `at`, then the rest: filler lines of 9 bytes and a line ending at `at`.
    auto lines_up_to = [](std::size_t at, const std::string& line_end) {
        std::string bytes;
        while (bytes.size() + 10 + line_end.size() < at) bytes += "abcdefghi\n";
        bytes += std::string(at - bytes.size() - line_end.size(), 'z') + line_end;
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        std::size_t taken_alone;  // lines ffnextline has to take
    };
    const std::string long_line = std::string(edge + 100, 'L') + "\n";
    const Case cases[] = {
        {"LF just before the edge", lines_up_to(edge - 1, "\n") + "after\n", 0},
        {"LF last of the read-ahead", lines_up_to(edge, "\n") + "after\n", 0},
        {"LF first after the edge", lines_up_to(edge + 1, "\n") + "after\n", 0},
        {"CR LF across the edge", "a\r\n" + lines_up_to(edge + 1, "\r\n") + "after\r\n", 0},
        {"CR LF just after the edge", "a\r\n" + lines_up_to(edge + 2, "\r\n") + "after\r\n", 0},
        {"CR last in an LF file", lines_up_to(edge, "\r\n") + "after\n", 0},
        {"no final line end", lines_up_to(edge + 1, "\n") + "after", 1},
        {"a line longer than the read-ahead", "a\n" + long_line + "b\nc\n", 1},
        {"several read-aheads", lines_up_to(3 * edge + 5, "\n"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir / "runs";
        write_bytes(file, c.bytes);
        std::vector<std::string> want = read_all(file, Take::copied).lines;

        ASSERT_EQ(FFROPEN(file.c_str()), IO_OK);
        std::vector<std::string> got;
        std::size_t taken_alone = 0;
        int status = IO_OK;
        while (status == IO_OK) {
            LineSpan spans[300];
            if (int n = ffnextlines(spans, 300); n > 0) {
                for (int i = 0; i < n; ++i) got.emplace_back(spans[i].text, spans[i].nbytes);
                continue;
            }
            const char* text;
            int nbytes;
            status = ffnextline(&text, &nbytes);
            if (status == IO_OK) {
                got.emplace_back(text, nbytes);
                ++taken_alone;
            }
        }
        bool crlf = fcrlf != FALSE;
        EXPECT_EQ(FFCLOSE(), IO_OK);
        EXPECT_EQ(status, IO_EOF);
        EXPECT_EQ(crlf, c.bytes.find('\n') > 0 && c.bytes[c.bytes.find('\n') - 1] == '\r');
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_TRUE(got[i] == want[i]) << "line " << i;
        EXPECT_EQ(taken_alone, c.taken_alone);
    }
}

TEST_F(FileIo, MillionByteLineReadsWhole)
{
    std::string line(1000000, 'x');
    for (std::size_t i = 0; i < line.size(); i += 4099) line[i] = static_cast<char>('a' + i % 26);
    std::string file = dir / "long";
    write_bytes(file, line + "\nshort\n");
    for (Take take : {Take::copied, Take::into_room}) {
        ReadResult got = read_all(file, take);
        ASSERT_EQ(got.lines.size(), 2u);
        EXPECT_TRUE(got.lines[0] == line);
        EXPECT_EQ(got.lines[1], "short");
        EXPECT_EQ(fline, nullptr) << "the line buffer lives only while a file is read";
    }
}

TEST_F(FileIo, WritingUsesTheLineTerminator)
{
    struct Case
    {
        const char* name;
        const char* lterm;
        bool crlf;
        std::string expected;
    };
    const Case cases[] = {
        {"LF by default", "", false, "a\n\nb\0c\n"s},
        {"CR LF for a CR LF buffer", "", true, "a\r\n\r\nb\0c\r\n"s},
        {"$lterm of two bytes, verbatim", "#!", false, "a#!#!b\0c#!"s},
        {"$lterm wins over CR LF", "\r", true, "a\r\rb\0c\r"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(lterm, sizeof(lterm), "%s", c.lterm);
        EXPECT_EQ(write_all(dir / "out", {"a", "", "b\0c"s}, c.crlf), c.expected);
    }
    lterm[0] = '\0';
}

TEST_F(FileIo, CipheredLinesKeepNulAndLineStructure)
{
    const std::vector<std::string> plain = {"Hello, world!", "tab\there \0 nul"s, "", "\xe9t\xe9"};
    std::string file = dir / "secret";
    cryptflag = TRUE;
    CRYPT(nullptr, 0);
    std::string written = write_all(file, plain, false);
    CRYPT(nullptr, 0);
    ReadResult back = read_all(file);
    cryptflag = FALSE;

    EXPECT_EQ(back.lines, plain);
    EXPECT_NE(written.find('\0'), std::string::npos);
    EXPECT_EQ(written.find("Hello"), std::string::npos) << "text must not be written in clear";
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4);
    EXPECT_EQ(written.size(),
              std::string("Hello, world!\ntab\there \0 nul\n\n\xe9t\xe9\n"s).size());
}

TEST_F(FileIo, MissingFileIsNoFileWithoutMessage)
{
    EXPECT_EQ(FFROPEN((dir / "missing").c_str()), IO_NOFILE);
    EXPECT_EQ(FEXIST((dir / "missing").c_str()), FALSE);
    EXPECT_EQ(fbusy, 0);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(FileIo, NonRegularFilesAreRefusedWithoutWaiting)
{
    alarm(20);  // a blocking open would otherwise hang the test instead of failing it
    std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string subdir = dir / "sub";
    ASSERT_EQ(mkdir(subdir.c_str(), 0700), 0);

    struct Case
    {
        const char* name;
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"FIFO", fifo, "[Cannot read file: not a regular file]"},
        {"character device", "/dev/zero", "[Cannot read file: not a regular file]"},
        {"directory", subdir, "[Cannot read file: Is a directory]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FFROPEN(c.file.c_str()), IO_ERROR);
        EXPECT_EQ(fbusy, 0);
        EXPECT_EQ(take_messages(), std::vector<std::string>{c.message});
        const char* why = unreadable_reason(c.file.c_str());
        ASSERT_NE(why, nullptr);
        EXPECT_STREQ(why, c.message);
    }
    EXPECT_EQ(FEXIST(fifo.c_str()), TRUE);
    EXPECT_EQ(FFWOPEN(fifo.c_str(), "w"), IO_ERROR) << "nobody reads the FIFO";
    EXPECT_EQ(take_messages(), std::vector<std::string>{"Cannot open file for writing"});
    alarm(0);
}

TEST_F(FileIo, UnreadableFileIsAnErrorNotANewFile)
{
    if (running_as_root())
        GTEST_SKIP() << "root reads files whatever their permission bits";
    std::string file = dir / "private";
    write_bytes(file, "secret\n");
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    EXPECT_EQ(FFROPEN(file.c_str()), IO_ERROR);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"[Cannot read file: Permission denied]"});
}

TEST_F(FileIo, FileListIsSortedWithDirectoriesMarked)
{
    write_bytes(dir / "beta.c", "");
    write_bytes(dir / "alpha.c", "");
    write_bytes(dir / "Makefile", "");
    write_bytes(dir / ".hidden", "");
    ASSERT_EQ(mkdir((dir / "alpine").c_str(), 0700), 0);

    auto listing = [](const std::string& name) {
        std::vector<std::string> found;
        for (const char* f = GETFFILE(name.c_str()); f != nullptr; f = GETNFILE())
            found.emplace_back(f);
        return found;
    };
    std::string d = dir.path() + "/";
    EXPECT_EQ(listing(d), (std::vector<std::string>{d + ".hidden", d + "Makefile", d + "alpha.c",
                                                    d + "alpine/", d + "beta.c"}));
    EXPECT_EQ(listing(d + "al"), (std::vector<std::string>{d + "alpha.c", d + "alpine/"}));
    EXPECT_EQ(listing(d + "*.c"), (std::vector<std::string>{d + "alpha.c", d + "beta.c"}));
    EXPECT_TRUE(listing(d + "nothing").empty());
    EXPECT_TRUE(listing(dir / "no/such/dir/").empty());
}
