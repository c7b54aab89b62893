// The message line's text laid out in display cells: accented letters in one cell, wide ones in
// two, marks over the letter before them, the output position counted in cells, a left edge
// that cuts a wide character; in the C locale a byte a cell.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "cells.hpp"
#include "msgline.hpp"
#include "utf8.hpp"

namespace {

void write_message(const std::string& text)
{
    ml_open();
    for (char c : text) ml_putc(static_cast<unsigned char>(c));
}

// The cells as "first bytes|characters" with each cell's character, "." for a CELL_REST cell.
std::string cells_of(const MessageCells& cells)
{
    std::string shown;
    for (std::size_t col = 0; col < cells.text.size(); ++col) {
        if (cells.characters.empty()) {
            shown += cells.text[col];
            continue;
        }
        const char* slot = cells.characters.data() + col * CELL_BYTES;
        if (cells.text[col] == CELL_REST) {
            EXPECT_EQ(slot[0], '\0');
            shown += '.';
        } else {
            EXPECT_EQ(cells.text[col], slot[0]);
            shown += std::string(slot, strnlen(slot, CELL_BYTES));
        }
    }
    return shown;
}

TEST(MessageCells, CharactersTakeTheirCells)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    utf8::set_from_locale();
    ASSERT_TRUE(utf8::active);
    struct Case
    {
        const char* text;
        int first;
        int ncol;
        const char* cells;  // "." for the second cell of a wide character
        int cursor;         // the cell after the text
    };
    // clang-format off
    const Case cases[] = {
        {"ab", 0, 4, "ab  ", 2},
        {"\xC3\xA9t\xC3\xA9", 0, 4, "\xC3\xA9t\xC3\xA9 ", 3},
        {"\xE6\x97\xA5\xE6\x9C\xAC!", 0, 6, "\xE6\x97\xA5.\xE6\x9C\xAC.! ", 5},
        {"e\xCC\x81x", 0, 3, "e\xCC\x81x ", 2},
        // The first cell shown is the second half of a wide character: a blank.
        {"\xE6\x97\xA5\xE6\x9C\xAC!", 1, 4, " \xE6\x9C\xAC.!", 5},
        {"ab\xE6\x97\xA5", 2, 3, "\xE6\x97\xA5. ", 4},
        // A wide character the right edge cuts is left out.
        {"a\xE6\x97\xA5", 0, 2, "a ", 3},
        // A stray byte is a character of one cell.
        {"\xA9z", 0, 3, "\xA9z ", 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_message(c.text);
        EXPECT_EQ(cells_of(ml_cells(c.first, c.ncol)), c.cells);
        EXPECT_EQ(ml_cell_col(), c.cursor);
    }
    std::setlocale(LC_ALL, "C");
    utf8::set_from_locale();
}

TEST(MessageCells, ByteLocaleKeepsAByteACell)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    utf8::set_from_locale();
    ASSERT_FALSE(utf8::active);
    write_message("\xE6\x97\xA5!");
    const MessageCells cells = ml_cells(1, 4);
    EXPECT_TRUE(cells.characters.empty());
    EXPECT_EQ(cells.text, "\x97\xA5! ");
    EXPECT_EQ(ml_cell_col(), 4);
}

}  // namespace
