// The virtual screen: the row arrays each screen owns, the virtual cursor and how a character
// becomes cells (tabs, control and 8-bit characters, the "$" of a cut row), and the physical
// cursor. The update pass (display.cpp) builds rows with these and sends them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "basic.hpp"
#include "cells.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "utf8.hpp"

namespace {

int tab_width()
{
    return tabsize > 0 ? tabsize : 1;
}

// A row of cols cells, blank. A row is only ever used with the size of the screen it was made
// for (a new size makes new rows), so it holds just those cells: start-up fills a few kilobytes,
// not rows of the widest screen possible.
VIDEO* new_row(int flag, int cols)
{
    // In a UTF-8 locale the cells' characters follow the row's first bytes.
    auto width = static_cast<std::size_t>(cols);
    std::size_t slots = utf8::active ? width * CELL_BYTES : 0;
    auto* vp = static_cast<VIDEO*>(std::malloc(sizeof(VIDEO) + width + slots));
    if (vp == nullptr)
        return nullptr;
    vp->v_cells = nullptr;
    if (utf8::active) {
        vp->v_cells = vp->v_text + width;
        std::memset(vp->v_cells, 0, slots);
        for (std::size_t col = 0; col < width; ++col) vp->v_cells[col * CELL_BYTES] = ' ';
    }
    vp->v_flag = flag;
    vp->v_fcolor = gfcolor;
    vp->v_bcolor = gbcolor;
    vp->v_rfcolor = 7;
    vp->v_rbcolor = 0;
    vp->v_left = 999;
    vp->v_right = 0;
    std::memset(vp->v_text, ' ', width);
    return vp;
}

void free_rows(VIDEO** rows, int count)
{
    if (rows == nullptr)
        return;
    for (int i = 0; i < count; ++i) std::free(rows[i]);
    std::free(rows);
}

// A row array of t_mrow slots, rows of the current size (t_nrow x t_ncol) in the first t_nrow of
// them and null after; null (with nothing left allocated) when memory runs out.
VIDEO** new_rows(int flag)
{
    auto** rows =
        static_cast<VIDEO**>(std::calloc(static_cast<std::size_t>(term.t_mrow), sizeof(VIDEO*)));
    if (rows == nullptr)
        return nullptr;
    for (int i = 0; i < term.t_nrow; ++i) {
        rows[i] = new_row(flag, term.t_ncol);
        if (rows[i] == nullptr) {
            free_rows(rows, i);
            return nullptr;
        }
    }
    return rows;
}

}  // namespace

// Cells VTPUTC gives character c when it starts at display column col.
int char_width(int c, int col)
{
    if (c == '\t')
        return tab_width() - col % tab_width();
    int width = 1;
    if (disphigh && c >= 0x80) {
        c -= 0x80;
        if (c == '\t')
            return 4;
        width += 2;
    }
    if (c < 0x20 || c == 0x7F)
        ++width;
    return width;
}

int display_col(const LINE* lp, int off)
{
    int col = 0;
    if (utf8::active)
        return column_before(lp, off);
    for (int i = 0; i < off; ++i) {
        int c = lgetc(lp, i);
        if (c == '\t') {
            col += tab_width() - col % tab_width();
            continue;
        }
        if (disphigh && c >= 0x80) {
            col += 2;
            c -= 0x80;
        }
        if (c < 0x20 || c == 0x7F)
            ++col;
        ++col;
    }
    return col;
}

int VTINIT()
{
    utf8::set_from_locale();  // the rows' layout depends on it, and screens come before INITCHARS
    term.t_open();
    term.t_kopen();
    term.t_rev(FALSE);
    VIDEO** virt = new_rows(0);
    if (virt == nullptr)
        return FALSE;
    VIDEO** phys = new_rows(VID_NEW);
    if (phys == nullptr) {
        free_rows(virt, term.t_mrow);
        return FALSE;
    }
    vscreen = virt;
    pscreen = phys;
    return TRUE;
}

void VTFREE()
{
    free_rows(vscreen, term.t_mrow);
    free_rows(pscreen, term.t_mrow);
    vscreen = pscreen = nullptr;
}

int VTINITSCR(SCREEN* sp, int rows, int cols)
{
    rows = std::clamp(rows, 2, term.t_mrow);
    cols = std::clamp(cols, 1, term.t_mcol);
    term.t_nrow = rows;
    term.t_ncol = cols;
    term.t_roworg = term.t_colorg = 0;
    if (VTINIT() != TRUE) {
        sp->s_virtual = sp->s_physical = nullptr;
        return FALSE;
    }
    sp->s_virtual = vscreen;
    sp->s_physical = pscreen;
    sp->s_nrow = rows;
    sp->s_ncol = cols;
    sp->s_roworg = sp->s_colorg = 0;
    return TRUE;
}

void VTFREESCR(SCREEN* sp)
{
    VTSCREEN(sp);
    VTFREE();
    sp->s_virtual = sp->s_physical = nullptr;
    if (first_screen != nullptr && first_screen != sp)
        VTSCREEN(first_screen);
}

int VTSIZESCR(SCREEN* sp, int rows, int cols)
{
    VIDEO** old_virtual = sp->s_virtual;
    VIDEO** old_physical = sp->s_physical;
    int old_rows = sp->s_nrow;
    int old_cols = sp->s_ncol;
    int old_roworg = sp->s_roworg;
    int old_colorg = sp->s_colorg;
    if (VTINITSCR(sp, rows, cols) == TRUE) {
        free_rows(old_virtual, term.t_mrow);
        free_rows(old_physical, term.t_mrow);
        VTSCREEN(sp);
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
            wp->w_flag |= WIN_HARD | WIN_MODE;
        term.t_sizscr(sp);
        return TRUE;
    }
    sp->s_virtual = old_virtual;
    sp->s_physical = old_physical;
    sp->s_nrow = old_rows;
    sp->s_ncol = old_cols;
    sp->s_roworg = old_roworg;
    sp->s_colorg = old_colorg;
    VTSCREEN(sp);
    MLABORT("%Out of memory");
    return FALSE;
}

void VTSCREEN(SCREEN* sp)
{
    term.t_flush();
    term.t_roworg = sp->s_roworg;
    term.t_colorg = sp->s_colorg;
    term.t_nrow = sp->s_nrow;
    term.t_ncol = sp->s_ncol;
    vscreen = sp->s_virtual;
    pscreen = sp->s_physical;
    term.t_selscr(sp);
    foulcursor = TRUE;
}

void VTTIDY()
{
    MLERASE();
    MOVECURSOR(term.t_nrow, 0);
    term.t_flush();
    term.t_close();
    term.t_kclose();
}

void VTMOVE(int row, int col)
{
    vtrow = row;
    vtcol = col;
}

void VTPUTC(int c)
{
    c &= 0xFF;
    if (c == '\t') {
        do VTPUTC(' ');
        while ((vtcol + taboff) % tab_width() != 0);
        return;
    }
    VIDEO* vp = vscreen[vtrow];
    if (vtcol >= term.t_ncol) {
        set_cell(vp, term.t_ncol, term.t_ncol - 1, '$');
        ++vtcol;
        return;
    }
    if (disphigh && c >= 0x80) {
        VTPUTC('^');
        VTPUTC('!');
        c -= 0x80;
        if (c == '\t') {
            VTPUTC('^');
            VTPUTC('I');
            return;
        }
        VTPUTC(c);
        return;
    }
    if (c < 0x20 || c == 0x7F) {
        VTPUTC('^');
        VTPUTC(c ^ 0x40);
        return;
    }
    if (vtcol >= 0)
        set_cell(vp, term.t_ncol, vtcol, static_cast<char>(c));
    ++vtcol;
}

void VTPUTCELLS(const char* s, int len, int width)
{
    if (vtcol >= 0 && vtcol + width <= term.t_ncol) {
        set_cell(vscreen[vtrow], term.t_ncol, vtcol,
                 std::string_view(s, static_cast<std::size_t>(len)), width);
        vtcol += width;
        return;
    }
    // Cut by an edge of the row: blank cells, a "$" past the right one.
    for (int i = 0; i < width; ++i) VTPUTC(' ');
}

int VTPUTCHAR(const char* s, int len)
{
    VIDEO* vp = vscreen[vtrow];
    bool ascii = static_cast<unsigned char>(s[0]) < 0x80;
    if (!utf8::active || (len <= 1 && ascii) || vp->v_cells == nullptr) {
        int col = vtcol;
        for (int i = 0; i < len; ++i) VTPUTC(static_cast<unsigned char>(s[i]));
        return vtcol - col;
    }
    char32_t cp = 0;
    int n = utf8::decode(s, len, &cp);
    if (n == 0 || cp >= 0x80) {
        // A byte that starts no sequence takes one cell, as columns count it.
        int width = n > 0 ? utf8::width_of(cp) : 1;
        VTPUTCELLS(s, len, width);
        return width;
    }
    // An ASCII character with marks: the marks go over it when it has a cell of its own.
    int col = vtcol;
    VTPUTC(cp);
    bool own_cell = cp >= 0x20 && cp != 0x7F && col >= 0 && col < term.t_ncol;
    if (own_cell)
        set_cell(vp, term.t_ncol, col, std::string_view(s, static_cast<std::size_t>(len)));
    return vtcol - col;
}

void VTPUTS(const char* s, int len)
{
    for (int off = 0; off < len;) {
        int end = utf8::next(s, len, off);
        VTPUTCHAR(s + off, end - off);
        off = end;
    }
}

void VTEEOL()
{
    VIDEO* vp = vscreen[vtrow];
    blank_cells(vp, term.t_ncol, std::max(vtcol, 0), term.t_ncol);
    vtcol = term.t_ncol;
}

void MOVECURSOR(int row, int col)
{
    if (row >= term.t_nrow)
        row = term.t_mrow;
    if (defferupdate)
        UPDATE(TRUE);
    if (row == ttrow && col == ttcol && !foulcursor)
        return;
    foulcursor = FALSE;
    ttrow = row;
    ttcol = col;
    term.t_move(row, col);
}
