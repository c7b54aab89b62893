// The cells of a screen row (cells.hpp).
#include "cells.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "utf8.hpp"

namespace {

char* slot(VIDEO* vp, int col)
{
    return vp->v_cells + static_cast<std::ptrdiff_t>(col) * CELL_BYTES;
}

// Slots are written whole, as one word with the bytes in memory order.
void store(char* s, std::uint64_t word)
{
    std::memcpy(s, &word, CELL_BYTES);
}

// The slot word whose byte i (in memory order) is b.
std::uint64_t byte_at(std::size_t i, char b)
{
    const std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i;
    return static_cast<std::uint64_t>(static_cast<unsigned char>(b)) << shift;
}

void put(VIDEO* vp, int col, std::string_view bytes)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size() && i < CELL_BYTES; ++i) word |= byte_at(i, bytes[i]);
    store(slot(vp, col), word);
    vp->v_text[col] = bytes.empty() ? CELL_REST : bytes[0];
}

// The cells of the wide character that cell col belongs to, other than col, become blanks.
void break_wide(VIDEO* vp, int ncol, int col)
{
    int first = col;
    while (first > 0 && vp->v_text[first] == CELL_REST) --first;
    int end = col + 1;
    while (end < ncol && vp->v_text[end] == CELL_REST) ++end;
    if (end - first <= 1)
        return;
    for (int i = first; i < end; ++i)
        if (i != col)
            put(vp, i, " ");
}

// The longest start of a character's bytes that fits a cell: its sequence and whole marks.
std::string_view fitting(std::string_view bytes)
{
    std::size_t used = 0;
    while (used < bytes.size()) {
        char32_t cp = 0;
        int n = utf8::decode(bytes.data() + used, static_cast<int>(bytes.size() - used), &cp);
        std::size_t step = n > 0 ? static_cast<std::size_t>(n) : 1;
        if (used + step > CELL_BYTES)
            break;
        used += step;
    }
    return bytes.substr(0, used);
}

}  // namespace

std::string row_text(const VIDEO* vp, int ncol)
{
    if (vp->v_cells == nullptr)
        return {vp->v_text, static_cast<std::size_t>(ncol)};
    std::string text;
    for (int col = 0; col < ncol; ++col) text += cell_bytes(vp, col);
    return text;
}

void copy_cells(VIDEO* to_row, const VIDEO* from_row, int from, int to)
{
    if (to <= from)
        return;
    std::memcpy(to_row->v_text + from, from_row->v_text + from,
                static_cast<std::size_t>(to - from));
    if (to_row->v_cells != nullptr && from_row->v_cells != nullptr)
        std::memcpy(to_row->v_cells + static_cast<std::ptrdiff_t>(from) * CELL_BYTES,
                    from_row->v_cells + static_cast<std::ptrdiff_t>(from) * CELL_BYTES,
                    static_cast<std::size_t>(to - from) * CELL_BYTES);
}

void set_cell(VIDEO* vp, int ncol, int col, std::string_view bytes, int width)
{
    if (vp->v_cells == nullptr) {
        vp->v_text[col] = bytes.empty() ? ' ' : bytes[0];
        return;
    }
    width = std::clamp(width, 1, ncol - col);
    // Only a wide character that starts before col or ends after the new one is broken.
    if (vp->v_text[col] == CELL_REST ||
        (col + width < ncol && vp->v_text[col + width] == CELL_REST))
        for (int i = 0; i < width; ++i) break_wide(vp, ncol, col + i);
    put(vp, col, bytes.size() <= CELL_BYTES ? bytes : fitting(bytes));
    for (int i = 1; i < width; ++i) put(vp, col + i, {});
}

void set_ascii_cells(VIDEO* vp, int ncol, int col, const char* s, int n)
{
    if (n <= 0)
        return;
    if (vp->v_cells != nullptr) {
        // Only a wide character that either end of the run cuts is broken.
        const int last = col + n - 1;
        if (vp->v_text[col] == CELL_REST)
            break_wide(vp, ncol, col);
        if (last + 1 < ncol && vp->v_text[last + 1] == CELL_REST)
            break_wide(vp, ncol, last);
        char* cells = slot(vp, col);
        for (int i = 0; i < n; ++i)
            store(cells + static_cast<std::ptrdiff_t>(i) * CELL_BYTES, byte_at(0, s[i]));
    }
    std::memcpy(vp->v_text + col, s, static_cast<std::size_t>(n));
}

void blank_cells(VIDEO* vp, int ncol, int from, int to)
{
    if (to <= from)
        return;
    if (vp->v_cells == nullptr) {
        std::memset(vp->v_text + from, ' ', static_cast<std::size_t>(to - from));
        return;
    }
    break_wide(vp, ncol, from);
    if (to - 1 != from)
        break_wide(vp, ncol, to - 1);
    char* cells = vp->v_cells;
    for (int col = from; col < to; ++col)
        store(cells + static_cast<std::ptrdiff_t>(col) * CELL_BYTES, byte_at(0, ' '));
    std::memset(vp->v_text + from, ' ', static_cast<std::size_t>(to - from));
}

std::string save_cells(const VIDEO* vp, int ncol)
{
    std::string saved(vp->v_text, static_cast<std::size_t>(ncol));
    if (vp->v_cells != nullptr)
        saved.append(vp->v_cells, static_cast<std::size_t>(ncol) * CELL_BYTES);
    return saved;
}

void restore_cells(VIDEO* vp, int ncol, const std::string& saved)
{
    if (vp->v_cells == nullptr) {
        std::string text = saved;
        text.resize(static_cast<std::size_t>(ncol), ' ');
        text.copy(vp->v_text, text.size());
        return;
    }
    int had = static_cast<int>(saved.size() / (1 + CELL_BYTES));
    int cols = std::min(had, ncol);
    saved.copy(vp->v_text, static_cast<std::size_t>(cols));
    saved.copy(vp->v_cells, static_cast<std::size_t>(cols) * CELL_BYTES,
               static_cast<std::size_t>(had));
    blank_cells(vp, ncol, cols, ncol);
    if (cols > 0 && cols < had && saved[static_cast<std::size_t>(cols)] == CELL_REST)
        blank_cells(vp, ncol, cols - 1, cols);  // a wide character the new edge cuts
}
