// The records that hold text and its views (LINE, BUFFER, WINDOW, SCREEN, VIDEO), the binding
// records (KEYTAB, NBIND), their flag bits and the editor's fixed sizes. Plain structs only:
// each kind is created and released by its one routine pair, never by a constructor.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lineregion.hpp"

// Status values returned by commands and most internal routines.
constexpr int FALSE = 0;
constexpr int TRUE = 1;
constexpr int ABORT = 2;

// Sizes. Text limits keep their designed byte counts; file names follow the platform.
constexpr int NMARKS = 16;        // marks per buffer and per pane
constexpr int NBUFN = 32;         // buffer name, 31 characters + NUL
constexpr int NFILEN = PATH_MAX;  // file name buffer, NUL included
constexpr int NSTRING = 128;      // strings, tokens, prompts, messages: 127 + NUL
constexpr int NPAT = 128;         // search patterns pat, tap, rpat
constexpr int NKEYB = 128;        // buffer encryption key
constexpr int NKBDM = 256;        // keyboard macro units
constexpr int NBINDS = 300;       // key binding slots, end slot included
constexpr int NFUNCS = 211;       // command names when every command is built
constexpr int NRING = 16;         // kills in the kill ring
constexpr int NCOLORS = 16;       // palette entries

// Key code bits (a 16-bit code: character in the low byte).
constexpr int KEY_CTRL = 0x0100;
constexpr int KEY_META = 0x0200;
constexpr int KEY_CTLX = 0x0400;
constexpr int KEY_FN = 0x0800;
constexpr int KEY_MOUSE = 0x1000;
constexpr int KEY_SHIFT = 0x2000;
constexpr int KEY_ALT = 0x4000;

// Key codes as they are written: ctrl('A') is ^A, ctlx(ctrl('F')) ^X^F, meta('X') M-X, fn('<') a
// function key, and so on; each adds its flag to a character or to a code already built.
namespace keys {
constexpr int ctrl(int key)
{
    return KEY_CTRL | key;
}
constexpr int meta(int key)
{
    return KEY_META | key;
}
constexpr int ctlx(int key)
{
    return KEY_CTLX | key;
}
constexpr int fn(int key)
{
    return KEY_FN | key;
}
constexpr int mouse(int key)
{
    return KEY_MOUSE | key;
}
constexpr int shift(int key)
{
    return KEY_SHIFT | key;
}
constexpr int alt(int key)
{
    return KEY_ALT | key;
}
}  // namespace keys

// Buffer flag bits (b_flag).
constexpr int BUF_INVISIBLE = 0x01;  // internal: not listed, not asked about, skipped
constexpr int BUF_CHANGED = 0x02;    // text changed since last read or write
constexpr int BUF_TRUNCATED = 0x04;  // the file was only partly read
constexpr int BUF_NARROWED = 0x08;   // narrowed to a region

// Mode bits (b_mode, gmode), indexed by bit number in modename/modecode.
constexpr int MODE_WRAP = 0x001;
constexpr int MODE_CMODE = 0x002;
constexpr int MODE_SPELL = 0x004;
constexpr int MODE_EXACT = 0x008;
constexpr int MODE_VIEW = 0x010;
constexpr int MODE_OVER = 0x020;
constexpr int MODE_MAGIC = 0x040;
constexpr int MODE_CRYPT = 0x080;
constexpr int MODE_ASAVE = 0x100;
constexpr int MODE_REP = 0x200;
constexpr int NUMMODES = 10;

// Pane update bits (w_flag).
constexpr int WIN_FORCE = 0x01;  // reframe around the dot using w_force
constexpr int WIN_MOVE = 0x02;   // the dot moved to another line
constexpr int WIN_EDIT = 0x04;   // only the dot's line changed
constexpr int WIN_HARD = 0x08;   // redraw every row
constexpr int WIN_MODE = 0x10;   // redraw the mode line
constexpr int WIN_COLOR = 0x20;  // colours changed

// Row flag bits (v_flag).
constexpr int VID_NEW = 0x01;       // physical row invalid: send all of it
constexpr int VID_CHANGED = 0x02;   // virtual row differs from what is shown
constexpr int VID_EXTENDED = 0x04;  // the dot's line scrolled on its own

// Command flag bits (thisflag, lastflag).
constexpr int CMD_VMOVE = 0x01;  // vertical motion: keep curgoal
constexpr int CMD_KILL = 0x02;   // kill: the next kill continues this one
constexpr int CMD_HUNT = 0x04;   // search hunt
constexpr int CMD_YANK = 0x08;   // yank: yank-pop allowed next

// Keyboard macro states (kbdmode).
constexpr int KBD_STOP = 0;
constexpr int KBD_PLAY = 1;
constexpr int KBD_RECORD = 2;

// Binding kinds (k_type).
constexpr int BIND_NONE = 0;      // free slot; the first one ends keytab
constexpr int BIND_FUNCTION = 1;  // k_ptr.fp is a command routine
constexpr int BIND_BUFFER = 2;    // k_ptr.buf is a buffer run as a macro

// Every command: f is TRUE when a numeric argument was given, n the argument (1 by default).
using CommandFn = int (*)(int f, int n);

struct BUFFER;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // flexible text arrays keep one block per line

// One line of text: a 12-byte header and its text bytes in one block, no terminator, no newline.
// The links are names in the lines' address range (lineregion.hpp), 0 for none: lforw and lback
// give the lines. The room for text (lcapacity) is the length rounded up to 4, unless the room flag
// is set: then a 32-bit count of further bytes is kept in the room, 4-aligned, right after those.
// A line read from a file has no room beyond the rounding, and so no count.
struct LINE
{
    std::uint32_t l_fp;    // next line
    std::uint32_t l_bp;    // previous line
    std::uint32_t l_used;  // text bytes in use (low 31 bits) and the room flag (LINE_ROOM)
    char l_text[];         // the characters
};
constexpr std::uint32_t LINE_ROOM = 0x80000000u;
static_assert(sizeof(LINE) == 12 && alignof(LINE) == 4, "a line's header is three 32-bit words");

// One row of a virtual or physical screen: its screen's s_ncol cells, v_text[col] the first byte
// of cell col (cells.hpp says how a UTF-8 locale keeps whole characters in them).
struct VIDEO
{
    int v_flag;     // VID_ bits
    int v_fcolor;   // colours the row is drawn in
    int v_bcolor;   //
    int v_rfcolor;  // colours requested for the row (virtual rows)
    int v_rbcolor;  //
    int v_left;     // highlighted columns [v_left, v_right); 999 and 0 mean none
    int v_right;    //
    char* v_cells;  // UTF-8 locale: each cell's whole character (cells.hpp); null otherwise
    char v_text[];  // the first byte of each cell
};

#pragma GCC diagnostic pop

// A named body of text: a circular line list through the empty header b_linep.
struct BUFFER
{
    BUFFER* b_bufp;          // next buffer in the sorted list
    LINE* b_dotp;            // saved dot while no pane shows the buffer
    int b_doto;              //
    LINE* b_markp[NMARKS];   // saved marks (null = unset)
    int b_marko[NMARKS];     //
    int b_fcol;              // saved first displayed column
    LINE* b_linep;           // header line
    LINE* b_topline;         // while narrowed: first line cut off above
    LINE* b_botline;         // while narrowed: first line cut off below
    unsigned char b_active;  // the named file has been read in
    unsigned char b_nwnd;    // panes (on all screens) showing this buffer
    unsigned char b_exec;    // executions of this buffer now running
    unsigned char b_flag;    // BUF_ bits
    int b_mode;              // MODE_ bits
    bool b_crlf;             // the file was read with CR LF line ends and is written so
    char b_fname[NFILEN];    // file name ("" = none)
    char b_bname[NBUFN];     // buffer name, unique
    char b_key[NKEYB];       // encryption key as stored
};

// A pane showing one buffer.
struct WINDOW
{
    WINDOW* w_wndp;         // next pane of the same screen, top to bottom
    BUFFER* w_bufp;         // buffer shown
    LINE* w_linep;          // line on the pane's first row
    LINE* w_dotp;           // the dot
    int w_doto;             //
    LINE* w_markp[NMARKS];  // marks (null = unset)
    int w_marko[NMARKS];    //
    int w_toprow;           // screen row of the first text row
    int w_ntrows;           // text rows, mode line not counted
    int w_force;   // row for the dot at a forced reframe: 0 centre, >0 from top, <0 from bottom
    int w_flag;    // WIN_ bits
    int w_fcolor;  // text colours, 0..15
    int w_bcolor;  //
    int w_fcol;    // first displayed column
};

// A named set of panes: one document window of the front end.
struct SCREEN
{
    SCREEN* s_next_screen;   // next screen; the head is the current one
    WINDOW* s_first_window;  // top pane
    WINDOW* s_cur_window;    // pane current when the screen was last current
    char* s_screen_name;     // owned copy (COPYSTR)
    int s_roworg;            // origin in character cells
    int s_colorg;            //
    int s_nrow;              // rows given to panes (text and mode lines)
    int s_ncol;              // columns
    VIDEO** s_virtual;       // virtual rows
    VIDEO** s_physical;      // physical rows
    unsigned s_drvhandle;    // the driver's handle for this screen
};

// A binding of a key code (or a hook) to a command or a buffer.
union EPOINTER
{
    CommandFn fp;  // BIND_FUNCTION
    BUFFER* buf;   // BIND_BUFFER
};

struct KEYTAB
{
    int k_code;      // key code
    int k_type;      // BIND_ kind
    EPOINTER k_ptr;  // what runs
};

// One entry of the sorted command-name table.
struct NBIND
{
    const char* n_name;  // lower case with hyphens; "" in the end entry
    CommandFn n_func;    // null in the end entry
};

// One chunk of a kill buffer.
constexpr int KBLOCK = 250;
struct KILL
{
    KILL* d_next;          // next chunk
    char d_chunk[KBLOCK];  // text bytes, line breaks as 0x0D
};

// Line accessors: every read and change of a line's links and length goes through these.
inline LINE* lforw(const LINE* lp)
{
    return static_cast<LINE*>(line_region::at(lp->l_fp));
}
inline LINE* lback(const LINE* lp)
{
    return static_cast<LINE*>(line_region::at(lp->l_bp));
}
inline void set_lforw(LINE* lp, LINE* next)
{
    lp->l_fp = line_region::name_of(next);
}
inline void set_lback(LINE* lp, LINE* prev)
{
    lp->l_bp = line_region::name_of(prev);
}
inline int llength(const LINE* lp)
{
    return static_cast<int>(lp->l_used & ~LINE_ROOM);
}
// Text bytes rounded up to the 4-byte step of line blocks.
constexpr long long lround4(long long bytes)
{
    return (bytes + 3) & ~3LL;
}
// Text bytes the line's block has room for: a multiple of 4, at least its length.
inline long long lcapacity(const LINE* lp)
{
    long long room = lround4(llength(lp));
    if (lp->l_used & LINE_ROOM) {
        std::uint32_t more;
        std::memcpy(&more, lp->l_text + room, sizeof more);
        room += more;
    }
    return room;
}
// The length and the room of a line set together (the room rounded up to 4); every change of a
// line's length in place comes here, with the capacity read before the text was changed, since
// text written past the old length may have overwritten the count of further room.
inline void set_lsize(LINE* lp, int used, long long capacity)
{
    long long rounded = lround4(used);
    long long room = lround4(capacity);
    if (room > rounded) {
        auto more = static_cast<std::uint32_t>(room - rounded);
        std::memcpy(lp->l_text + rounded, &more, sizeof more);
        lp->l_used = static_cast<std::uint32_t>(used) | LINE_ROOM;
    } else {
        lp->l_used = static_cast<std::uint32_t>(used);
    }
}
// A new length within the line's room, the room kept; the text past the old length must not
// have been written yet (use set_lsize with the capacity read before).
inline void set_llength(LINE* lp, int used)
{
    set_lsize(lp, used, lcapacity(lp));
}
// The size of the block of a line with room for capacity text bytes.
constexpr std::size_t line_block_bytes(long long capacity)
{
    return sizeof(LINE) + static_cast<std::size_t>(lround4(capacity));
}
inline int lgetc(const LINE* lp, int off)
{
    return static_cast<unsigned char>(lp->l_text[off]);
}
inline void lputc(LINE* lp, int off, int c)
{
    lp->l_text[off] = static_cast<char>(c);
}
