// Reading a file apart on several threads: the runs hold the file's lines in order, up to the
// last line end the file had when it was opened, and the reading goes on after them; a file
// changed under the reading, lines too long to cut at, a small file or a single thread give no
// runs and leave the reading where it stood.
#include "readapart.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "file_helpers.hpp"
#include "fileio.hpp"
#include "line.hpp"
#include "linepool.hpp"

namespace {

using Lines = std::vector<std::string>;

// How the file is changed once its first lines have been read, before reading apart.
enum class Change
{
    none,
    shortened,  // cut to half its size
    grown,      // lines added at its end
};

struct Outcome
{
    Lines lines;           // every line read, in order
    long apart = 0;        // how many of them were read apart
    std::size_t runs = 0;  // in how many runs
};

std::string text_of(const LINE* lp)
{
    return std::string(lp->l_text, static_cast<std::size_t>(llength(lp)));
}

class ReadApart : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        read_apart_least = 0;
        read_apart_threads = 4;
    }

    // Opens file, takes its first run of lines, changes it, reads apart, then reads on to the end.
    Outcome read(const std::string& file, Change change, const std::string& added = "")
    {
        Outcome out;
        EXPECT_EQ(FFROPEN(file.c_str()), IO_OK);
        LineSpan spans[16];
        int n = ffnextlines(spans, 16);
        for (int i = 0; i < n; ++i)
            out.lines.emplace_back(spans[i].text, static_cast<std::size_t>(spans[i].nbytes));
        if (change == Change::shortened) {
            EXPECT_EQ(truncate(file.c_str(), static_cast<off_t>(ffsize() / 2)), 0);
        }
        if (change == Change::grown)
            write_bytes(file, read_bytes(file) + added);
        for (const LineRun& run : read_lines_apart()) {
            ++out.runs;
            out.apart += run.count;
            LINE* lp = run.first;
            for (long i = 0; i < run.count; ++i) {
                out.lines.push_back(text_of(lp));
                LINE* next = i + 1 < run.count ? lforw(lp) : nullptr;
                EXPECT_TRUE(next == nullptr || lback(next) == lp);
                line_block_release(lp, line_block_bytes(lcapacity(lp)));
                lp = next;
            }
        }
        const char* text;
        int nbytes;
        while (ffnextline(&text, &nbytes) == IO_OK)
            out.lines.emplace_back(text, static_cast<std::size_t>(nbytes));
        EXPECT_EQ(FFCLOSE(), IO_OK);
        return out;
    }

    ScratchDir dir;
};

// Lines of every length up to 300 and a few of 200,000 bytes, numbered so that a line lost,
// repeated or out of order shows.
Lines varied_lines(std::size_t count)
{
    Lines lines;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = std::to_string(i) + ":";
        line.append(i % 997 == 500 ? 200000 : i % 301, static_cast<char>('a' + i % 26));
        lines.push_back(line);
    }
    return lines;
}

std::string joined(const Lines& lines, const std::string& line_end)
{
    std::string bytes;
    for (const std::string& line : lines) bytes += line + line_end;
    return bytes;
}

TEST_F(ReadApart, RunsHoldTheLinesInOrderAndTheReadingGoesOnAfterThem)
{
    const Lines lines = varied_lines(6000);
    struct Case
    {
        const char* name;
        std::string bytes;
        Lines expected;
    };
    Lines with_cr = lines;
    for (std::size_t i = 3; i < with_cr.size(); i += 7) with_cr[i] += "\r";  // data, not line ends
    Lines unended = lines;
    unended.push_back("no line end");
    const Case cases[] = {
        {"LF", joined(lines, "\n"), lines},
        {"CR LF", joined(lines, "\r\n"), lines},
        {"CRs in an LF file", joined(with_cr, "\n"), with_cr},
        {"a last line without line end", joined(lines, "\n") + "no line end", unended},
        {"empty lines", std::string(100000, '\n'), Lines(100000, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir / "file";
        write_bytes(file, c.bytes);
        Outcome out = read(file, Change::none);
        EXPECT_EQ(out.runs, 4u);
        EXPECT_GT(out.apart, static_cast<long>(c.expected.size()) / 2);
        ASSERT_EQ(out.lines.size(), c.expected.size());
        EXPECT_TRUE(out.lines == c.expected);
    }
}

TEST_F(ReadApart, WhatCannotBeReadApartIsLeftToTheReadingOn)
{
    const Lines lines = varied_lines(6000);
    const std::string bytes = joined(lines, "\n");
    Lines grown = lines;
    grown.emplace_back("added");
    // Three lines of 5 MB after a short one: each share's cut is further than a cut looks.
    Lines megabyte_lines(4, std::string(5 << 20, 'm'));
    megabyte_lines[0] = "first";
    for (std::size_t i = 1; i < megabyte_lines.size(); ++i) megabyte_lines[i][0] = char('0' + i);
    struct Case
    {
        const char* name;
        std::string bytes;
        Change change;
        int threads;
        bool apart;      // whether anything is read apart
        Lines expected;  // empty: only what is on disk once shortened
    };
    const Case cases[] = {
        {"one thread", bytes, Change::none, 1, false, lines},
        {"lines of megabytes at the cuts", joined(megabyte_lines, "\n"), Change::none, 4, false,
         megabyte_lines},
        {"bytes added after the opening are read on", bytes, Change::grown, 4, true, grown},
        {"a file shortened after the opening", bytes, Change::shortened, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir / "file";
        write_bytes(file, c.bytes);
        read_apart_threads = c.threads;
        Outcome out = read(file, c.change, "added\n");
        EXPECT_EQ(out.apart > 0, c.apart);
        if (c.change == Change::shortened) {
            // Read on from where the first lines ended, as far as the file now goes.
            std::string kept = read_bytes(file);
            Lines on_disk;
            for (std::size_t at = 0, lf; (lf = kept.find('\n', at)) != std::string::npos;
                 at = lf + 1)
                on_disk.push_back(kept.substr(at, lf - at));
            if (kept.back() != '\n')
                on_disk.push_back(kept.substr(kept.rfind('\n') + 1));
            EXPECT_TRUE(out.lines == on_disk);
        } else {
            EXPECT_TRUE(out.lines == c.expected);
        }
    }
}

// A line longer than the read-ahead is read apart straight into its block; as the file's first
// line end it decides whether CR LF are line ends. The last line without line end and a line
// too short to share among threads are left to the reading on.
TEST_F(ReadApart, ALongLineIsReadApartIntoItsBlock)
{
    std::string big(3 << 20, 'b');
    big[0] = '<';
    big.back() = '>';
    struct Case
    {
        const char* name;
        std::string bytes;
        bool apart;
        bool crlf;  // what the reading took line ends to be
        Lines expected;
    };
    const Case cases[] = {
        {"LF", big + "\nnext\n", true, false, {big, "next"}},
        {"CR LF", big + "\r\nnext\r\nlast\r\n", true, true, {big, "next", "last"}},
        {"CR LF, its only line", big + "\r\n", true, true, {big}},
        {"after an LF line, its CR is text",
         "short\n" + big + "\r\n",
         true,
         false,
         {"short", big + "\r"}},
        {"the last line without line end", "" + big, false, false, {big}},
        {"shorter than a share for each of two threads",
         big.substr(0, 1 << 20) + "\nnext\n",
         false,
         false,
         {big.substr(0, 1 << 20), "next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir / "file";
        write_bytes(file, c.bytes);
        ASSERT_EQ(FFROPEN(file.c_str()), IO_OK);
        Lines lines;
        const char* text;
        int nbytes;
        if (c.bytes.compare(0, 6, "short\n") == 0 && ffnextline(&text, &nbytes) == IO_OK)
            lines.emplace_back(text, nbytes);
        LINE* lp = read_line_apart();
        EXPECT_EQ(lp != nullptr, c.apart);
        if (lp != nullptr) {
            EXPECT_EQ(lcapacity(lp), lround4(llength(lp)));
            lines.push_back(text_of(lp));
            line_block_release(lp, line_block_bytes(lcapacity(lp)));
        }
        while (ffnextline(&text, &nbytes) == IO_OK) lines.emplace_back(text, nbytes);
        EXPECT_EQ(fcrlf != FALSE, c.crlf);
        EXPECT_EQ(FFCLOSE(), IO_OK);
        EXPECT_TRUE(lines == c.expected);
    }
}

TEST_F(ReadApart, ASmallFileIsNotReadApart)
{
    read_apart_least = std::size_t{8} << 20;
    std::string file = dir / "file";
    const Lines lines = varied_lines(3000);
    write_bytes(file, joined(lines, "\n"));
    Outcome out = read(file, Change::none);
    EXPECT_EQ(out.apart, 0);
    EXPECT_TRUE(out.lines == lines);
}

}  // namespace
