// The only door to ncurses. Curses' own names (WINDOW, SCREEN, TRUE, KEY_...) clash with the
// editor's records and key codes, so no editor header is included beside <curses.h>: this
// interface speaks in plain ints and bytes.
#pragma once

#include <string>

namespace tty::curses_io {

bool open();  // first call sets the terminal up; false when it cannot be used
void close();
bool active();
int lines();
int cols();

void beep();
void cursor_visible(bool visible);
void erase_all();
void clear_row(int row);
// Paints ncol cells of a row from bytes, in palette colours fg/bg, reverse in [left, right).
// With slots (a UTF-8 locale), cell col holds the whole character of slots[col * slot_bytes],
// NUL-padded, an empty slot being the rest of the wide character before it.
void paint_cells(int row,
                 const char* bytes,
                 int ncol,
                 int fg,
                 int bg,
                 int left,
                 int right,
                 const char* slots = nullptr,
                 int slot_bytes = 0);
void place_cursor(int row, int col);
// Sets palette entry i (0..15) to an RGB colour (0..255 each) where the terminal allows it.
void set_palette_entry(int i, int red, int green, int blue);
// A box over the middle of the screen with a caption in its top edge and one text per row (the
// last ones when not all fit); shown at once, until hide_box.
void show_box(const char* caption, const char* const* texts, int count);
void hide_box();
void show();  // refresh: send what changed
// Gives the terminal to another program (shell modes, no mouse reporting) and takes it back,
// the whole terminal to be repainted at the next show.
void suspend();
void resume();
void redraw_later();  // the next show repaints the whole terminal

// A key as queue bytes: a plain byte, or (flags, c) for the 0, flags, c form.
enum class KeyKind
{
    none,     // nothing is waiting
    ignored,  // a key the editor does not take
    byte,     // c alone
    flagged,  // 0, flags, c
    resize,   // the terminal changed size
    mouse,    // 0, flags, column, row, c
    paste,    // text pasted into the terminal
};
struct Key
{
    KeyKind kind;
    int flags;
    int c;
    int col = 0;  // cell of a mouse event
    int row = 0;
    std::string text = {};  // of a paste
};
Key read_key();  // never waits
// How mouse moves are reported: 0 never, 1 while a button is held, 2 always.
void mouse_moves(int mode);

}  // namespace tty::curses_io
