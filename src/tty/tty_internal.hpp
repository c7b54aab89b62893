// What the parts of the terminal front end share: the curses state, painting from the screens'
// physical rows and the message line, and the input pump that fills the input queue.
#pragma once

#include <string>

struct SCREEN;

namespace tty {

// Sets up curses the first time; false when the terminal cannot be used.
bool open_terminal();
void close_terminal();

// Copies what changed into curses and shows it, cursor included.
void paint();
// Marks every row for painting (after a resize or a screen switch).
void repaint_all();
// The terminal size that screens should have: rows for panes, columns.
int screen_rows();
int screen_cols();
// The terminal is too small to draw the editor; a notice is shown instead.
bool too_small();

// The message line's cells and whether the cursor is there, kept over a redraw of the whole
// screen while a prompt or question waits.
struct KeptMessageLine
{
    std::string cells;
    int col;
    bool cursor_there;
};
KeptMessageLine keep_message_line();
void restore_message_line(const KeptMessageLine& kept);

// Installs the cell-grid driver on the terminal surface.
void install_driver();

// The surface's dispatch: applies a pending resize (before a real wait), paints, and takes keys.
bool wait_input(int timeout_ms);

// Takes typed keys into the input queue. timeout_ms: -1 waits for input, 0 only looks.
// Returns when something was queued, the timeout passed, or (waiting) a signal arrived.
void pump_input(int timeout_ms);
// A terminal resize noticed by the pump and not yet given to the current screen.
void apply_pending_resize();
// Fatal signals give the terminal back before the process ends.
void install_signal_handlers();

// Another program takes the terminal (always TRUE: it runs on it) and gives it back.
int program_begin();
void program_end();
// help-engine: the file in $PAGER (less by default, at the key word when there is one).
int show_help(const char* file, const char* key);

}  // namespace tty
