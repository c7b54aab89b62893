// The message-line cells and the ring of the last seven texts.
#include "msgline.hpp"

#include <cstring>

#include "cells.hpp"
#include "utf8.hpp"

namespace {
constexpr int history_slots = 8;  // one slot stays free, so at most seven texts
std::string history[history_slots];
// Oldest text and next free slot. Equal indexes mean an empty ring, which is why one slot must
// stay free.
int hist_old = 0;
int hist_new = 0;
}  // namespace

void ml_open()
{
    std::memset(MLBuf, ' ', sizeof(MLBuf));
    ml_col = 0;
}

// A backspace steps back and blanks the cell it reaches, stopping at column 0. A line feed files
// the current text in the history but leaves both the text and the column as they are.
void ml_putc(int c)
{
    if (c == '\b') {
        if (ml_col > 0)
            MLBuf[--ml_col] = ' ';
    } else if (c == '\n') {
        ml_push_history();
    } else {
        MLBuf[ml_col] = static_cast<char>(c);
        // The column stops at the last position, so further characters overwrite that one instead
        // of running past MLBuf.
        if (ml_col < ML_WIDTH - 1)
            ++ml_col;
    }
}

void ml_eeol()
{
    if (ml_col < ML_WIDTH)
        std::memset(MLBuf + ml_col, ' ', ML_WIDTH - ml_col);
}

namespace {

// Steps over the character of MLBuf at off: its cells, and in *next where the next one starts.
int step_cells(int off, int* next)
{
    auto b = static_cast<unsigned char>(MLBuf[off]);
    if (!utf8::active || b < 0x80) {
        // Combining marks after an ASCII letter go over it (none starts below 0xCC).
        const bool marked = utf8::active && off + 1 < ML_WIDTH &&
                            static_cast<unsigned char>(MLBuf[off + 1]) >= 0xCC;
        *next = marked ? utf8::next(MLBuf, ML_WIDTH, off) : off + 1;
        return 1;
    }
    return utf8::cells_and_next(MLBuf, ML_WIDTH, off, next);
}

// The longest start of a character's bytes that fits a cell: its sequence and whole marks.
int fitting(int off, int next)
{
    int used = 0;
    while (off + used < next) {
        char32_t cp = 0;
        int n = utf8::decode(MLBuf + off + used, next - off - used, &cp);
        // Bytes that do not decode are taken one at a time, so the loop always advances.
        int step = n > 0 ? n : 1;
        // Stopping before a sequence that would not fit keeps a cell from ending in half a
        // character.
        if (used + step > CELL_BYTES)
            break;
        used += step;
    }
    return used;
}

}  // namespace

MessageCells ml_cells(int first, int ncol)
{
    MessageCells cells;
    cells.text.assign(static_cast<std::size_t>(ncol), ' ');
    if (!utf8::active) {
        for (int col = 0; col < ncol && first + col < ML_WIDTH; ++col)
            if (first + col >= 0)
                cells.text[static_cast<std::size_t>(col)] = MLBuf[first + col];
        return cells;
    }
    cells.characters.assign(static_cast<std::size_t>(ncol) * CELL_BYTES, '\0');
    for (int col = 0; col < ncol; ++col)
        cells.characters[static_cast<std::size_t>(col) * CELL_BYTES] = ' ';
    // Columns count from the left edge of the wanted part. With first 10, the text starts at -10
    // and its first ten cells are stepped over without being stored.
    int col = -first;
    for (int off = 0; off < ML_WIDTH && col < ncol;) {
        int next = off + 1;
        const int width = step_cells(off, &next);
        // A wide character cut by either edge is left out and its cell stays blank: with ncol 80,
        // one of width 2 at column 79 is not stored.
        if (col >= 0 && col + width <= ncol) {
            const auto at = static_cast<std::size_t>(col);
            cells.text[at] = MLBuf[off];
            // Replacing as many bytes as are inserted keeps each cell at its fixed CELL_BYTES
            // offset.
            cells.characters.replace(at * CELL_BYTES, static_cast<std::size_t>(fitting(off, next)),
                                     MLBuf + off, static_cast<std::size_t>(fitting(off, next)));
            // The further cells of a wide character are marked as its continuation and hold no
            // bytes of their own.
            for (int i = 1; i < width; ++i) {
                cells.text[at + static_cast<std::size_t>(i)] = CELL_REST;
                cells.characters[(at + static_cast<std::size_t>(i)) * CELL_BYTES] = '\0';
            }
        }
        col += width;
        off = next;
    }
    return cells;
}

// Turns the byte position ml_col into a screen column. In UTF-8, "a" followed by a two-byte
// accented letter puts ml_col at 3, but the result is 2.
int ml_cell_col()
{
    int col = 0;
    for (int off = 0; off < ml_col && off < ML_WIDTH;) {
        int next = off + 1;
        col += step_cells(off, &next);
        off = next;
    }
    return col;
}

std::string ml_text()
{
    int len = ML_WIDTH;
    while (len > 0 && MLBuf[len - 1] == ' ') --len;
    return std::string(MLBuf, len);
}

void ml_push_history()
{
    std::string text = ml_text();
    // A blank line is not worth an entry, and ml_text returns an empty string for it.
    if (text.empty())
        return;
    history[hist_new] = text;
    hist_new = (hist_new + 1) % history_slots;
    // The ring is full, so the oldest text is dropped. With hist_old 0 and hist_new 7, an eighth
    // text goes into slot 7, hist_new wraps to 0, slot 0 is cleared and hist_old becomes 1.
    if (hist_new == hist_old) {
        history[hist_old].clear();
        hist_old = (hist_old + 1) % history_slots;
    }
}

// Returns the texts oldest first and empties the ring, so a second call without new messages
// returns nothing.
std::vector<std::string> ml_take_history()
{
    std::vector<std::string> texts;
    for (; hist_old != hist_new; hist_old = (hist_old + 1) % history_slots) {
        texts.push_back(history[hist_old]);
        history[hist_old].clear();
    }
    return texts;
}
