// The cell-grid driver: the one `term` every front end runs on. The display code draws through
// `term`; this driver keeps what it draws in cells the front end reads (each screen's physical
// rows and the message line), records which rows changed and where the caret is, and runs the
// waits: waiting for input, pauses and the yields of long operations. A front end only shows
// the cells and feeds the input queue, through the small surface below.
//
// What a front end reads, from inside its surface calls (or a paint handler they trigger):
// - the rows of a screen: sp->s_physical[row] for row < sp->s_nrow, each with s_ncol cells
//   (cells.hpp: in a byte locale v_text[col] is the byte of cell col; in a UTF-8 locale
//   v_cells is set and cell_bytes gives each cell's whole character, empty for the second cell
//   of a wide one), v_fcolor and v_bcolor (palette entries 0..15), the reversed columns
//   [v_left, v_right), and VID_NEW in v_flag for a row never drawn (show it blank);
// - which of them changed since it last painted: grid_row_changed, then grid_rows_painted;
// - the message line: MLBuf, ML_WIDTH bytes (msgline.hpp), shown in colours 7 on 0;
// - the caret: grid_caret.
// Nothing here throws into the front end: a termination signal is acted on by the core after
// wait_input has returned, so a toolkit's event loop is never unwound.
//
// How the core uses the surface: rows_changed, message_changed and caret_moved are notices
// (schedule a repaint, or paint at once); they come before each wait and at each flush of the
// message line. wait_input is the message loop's dispatch: it queues the user's input (in_put,
// a whole event at a time and only while 5 bytes are free, inqueue.hpp) and returns.
#pragma once

struct SCREEN;

struct GridSurface
{
    // Queues what the user typed, waiting at most timeout_ms for it (-1: as long as it takes,
    // 0: only look). It must return when a termination signal arrives: watch grid_signal_fd()
    // beside the input. False when no input can ever come again (the end of batch input).
    bool (*wait_input)(int timeout_ms) = nullptr;

    // The rest is optional; null means there is nothing to do.
    // Notices: rows of sp changed (grid_row_changed tells which), the message line's cells
    // changed, the caret moved (grid_caret).
    void (*rows_changed)(SCREEN* sp) = nullptr;
    void (*message_changed)() = nullptr;
    void (*caret_moved)() = nullptr;
    void (*beep)() = nullptr;
    // A long operation yields to the surface (TRUE: show that the editor is busy) or has ended.
    void (*busy)(int running) = nullptr;
    // Sets the device up (first open, or a new screen before it); false when it is unusable.
    bool (*open)() = nullptr;
    // Gives the device back: when the editor closes its terminal and when it leaves on a signal.
    void (*close)() = nullptr;
    // Rows and columns for a new screen (without it: the config's).
    void (*screen_size)(int* rows, int* cols) = nullptr;
    // Screens: sp has its rows; sp is about to be freed; sp has new rows or columns; sp became
    // the current screen.
    void (*screen_created)(SCREEN* sp) = nullptr;
    void (*screen_deleted)(SCREEN* sp) = nullptr;
    void (*screen_resized)(SCREEN* sp) = nullptr;
    void (*screen_raised)(SCREEN* sp) = nullptr;
    // The whole of the current screen is being drawn anew (clear-and-redraw): whatever else
    // wrote onto the device is to go too.
    void (*screen_garbled)() = nullptr;
};

struct GridConfig
{
    const char* sres = "";  // value of $sres
    int max_rows = 0;       // t_mrow: greatest rows of a screen
    int rows = 0;           // rows of a new screen, the message line not included
    int cols = 0;           //
    // Pauses really wait and long operations yield to the surface; without it (batch) there is
    // no pause, and a yield only acts on a termination signal.
    bool real_time = false;
    int time_slice_ms = 100;  // at most one yield per slice during long operations
};

// Fills `term` with the driver, on surface (kept by pointer) with config's sizes, and sets up
// the termination signals.
void grid_install(const GridSurface* surface, const GridConfig& config);

// Reading the grid.
bool grid_row_changed(const SCREEN* sp, int row);
void grid_rows_painted(const SCREEN* sp);  // forgets sp's changed rows
struct GridCaret
{
    SCREEN* screen;     // the screen that received the last output (null: none yet)
    bool message_line;  // the caret is on the message line (row 0 of it)
    int row;            // row and column in the screen or on the message line
    int col;
};
GridCaret grid_caret();

// One pass of the message loop: the pending update, the notices, then wait_input (timeout as
// there). Acts on a termination signal before and after. False when input has ended.
bool grid_message_loop(int timeout_ms);
// The next input unit from the queue, waiting for one; -1 when input has ended.
int grid_next_unit();
