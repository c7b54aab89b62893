// Test support: an editor started on the batch driver without its command loop, buffers filled
// from lists of lines, extra panes and screens, keys run through the real command loop, and the
// structural checks every text-changing test runs afterwards (line ring links, positions).
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "records.hpp"
#include "utf8.hpp"

// Installs the batch driver (rows x cols terminal, message line included) and runs the editor's
// start-up (EDINIT, VARINIT, INITCHARS) without the command line or the command loop.
void start_editor(int rows = 24, int cols = 80);

// A case run in a UTF-8 locale on an editor of rows x cols; the byte locale is back afterwards.
class Utf8EditorTest : public ::testing::Test
{
   protected:
    explicit Utf8EditorTest(int rows = 24, int cols = 80) : rows_(rows), cols_(cols) {}
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
        start_editor(rows_, cols_);
        ASSERT_TRUE(utf8::active);
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

   private:
    int rows_;
    int cols_;
};

// Replaces the text of the current buffer by lines; every pane on it and its saved dot go to the
// start, marks are cleared and the buffer is left unchanged (BUF_CHANGED clear).
void set_text(const std::vector<std::string>& lines);

// The text lines of a buffer (the current one by default).
std::vector<std::string> buffer_lines(BUFFER* bp = nullptr);

// Builds a line list for bp by hand (no pane is touched): for tests of buffers not shown.
void fill_buffer(BUFFER* bp, const std::vector<std::string>& lines);

// A buffer named name holding a script of lines, not shown in any pane.
BUFFER* make_script(const char* name, const std::vector<std::string>& lines);

// The value of a user variable ("%name").
std::string user(const char* name);

// The n-th text line of the current buffer (0 = first); the header line when n is past the end.
LINE* nth_line(int n, BUFFER* bp = nullptr);

// Splits curwp ("split-current-window" with argument 1): the new pane below it shows the same
// buffer with curwp's positions; curwp stays current. Returns the new pane.
WINDOW* split_pane();

// A new screen at the end of the list with one pane showing bp (not made current).
SCREEN* add_screen(const char* name, BUFFER* bp);

// Feeds bytes through the batch input and runs the command loop until they run out (or a quit
// command ends it). Returns the exit value the loop ended with.
int run_keys(const std::string& bytes);

// Messages written on the message line since the last call, oldest first.
std::vector<std::string> take_messages();

// GoogleTest checks: the buffer's lines form one ring through the header, linked both ways, with
// 0 <= llength <= lcapacity on every line and an empty header.
void check_line_ring(BUFFER* bp = nullptr);

// GoogleTest checks: every pane's buffer, top line, dot and marks point into that buffer with
// valid offsets; every buffer's b_nwnd counts the panes showing it; the saved dot and marks of a
// buffer no pane shows are valid too.
void check_positions();
