// How the cells of a screen row hold characters. In a byte locale cell col is the one byte
// v_text[col] and v_cells is null. In a UTF-8 locale (v_cells set) a cell holds a whole
// character: its bytes (a valid sequence or one byte that starts none, then the combining marks
// drawn over it, CELL_BYTES at most, NUL-padded) in the cell's slot of v_cells, and its first
// byte in v_text[col] as well; the cells after the first of a wide character hold CELL_REST in
// v_text and an empty slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "records.hpp"

constexpr int CELL_BYTES = 8;     // a slot is one 64-bit word
constexpr char CELL_REST = '\0';  // never a shown byte: control bytes are drawn as "^X"

// The bytes of cell col: empty for CELL_REST.
inline std::string_view cell_bytes(const VIDEO* vp, int col)
{
    if (vp->v_cells == nullptr)
        return {vp->v_text + col, 1};
    const char* slot = vp->v_cells + static_cast<std::ptrdiff_t>(col) * CELL_BYTES;
    std::size_t n = 0;
    while (n < CELL_BYTES && slot[n] != '\0') ++n;
    return {slot, n};
}

// What the first ncol cells show as text: each character once, nothing for CELL_REST.
std::string row_text(const VIDEO* vp, int ncol);

inline bool same_cell(const VIDEO* a, const VIDEO* b, int col)
{
    if (a->v_text[col] != b->v_text[col])
        return false;
    if (a->v_cells == nullptr || b->v_cells == nullptr)
        return true;
    // The slots are NUL-padded: one comparison of eight bytes each.
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a->v_cells + static_cast<std::ptrdiff_t>(col) * CELL_BYTES, CELL_BYTES);
    std::memcpy(&y, b->v_cells + static_cast<std::ptrdiff_t>(col) * CELL_BYTES, CELL_BYTES);
    return x == y;
}
// Cells [from, to) of `to_row` become those of `from_row`.
void copy_cells(VIDEO* to_row, const VIDEO* from_row, int from, int to);

// Puts a character of width cells (1 or 2) at cell col of a row of ncol cells: its bytes in
// col (cut to whole marks within CELL_BYTES), CELL_REST in the cells after it. A wide character
// the write breaks leaves blanks.
void set_cell(VIDEO* vp, int ncol, int col, std::string_view bytes, int width = 1);
inline void set_cell(VIDEO* vp, int ncol, int col, char c)
{
    if (vp->v_cells == nullptr) {
        vp->v_text[col] = c;
        return;
    }
    char* slot = vp->v_cells + static_cast<std::ptrdiff_t>(col) * CELL_BYTES;
    if (vp->v_text[col] == CELL_REST || (col + 1 < ncol && vp->v_text[col + 1] == CELL_REST) ||
        slot[1] != '\0') {
        set_cell(vp, ncol, col, std::string_view(&c, 1));  // breaks a wide character or marks
        return;
    }
    vp->v_text[col] = c;
    slot[0] = c;
}
// Puts the n printable ASCII bytes s at cells col.. of a row of ncol cells (col >= 0, col + n <=
// ncol), one a cell, as that many set_cell calls would.
void set_ascii_cells(VIDEO* vp, int ncol, int col, const char* s, int n);
// Blanks cells [from, to).
void blank_cells(VIDEO* vp, int ncol, int from, int to);

// A copy of the first ncol cells to put back with restore_cells (the row may have other
// columns by then).
std::string save_cells(const VIDEO* vp, int ncol);
void restore_cells(VIDEO* vp, int ncol, const std::string& saved);
