// What the parts of the terminal front end share: the curses state, painting from the screens'
// physical rows and the message line, and the input pump that fills the input queue.
#pragma once

struct SCREEN;

namespace tty {

// Curses is set up (between the first open and the close).
bool is_open();
// Sets up curses the first time; FALSE when the terminal cannot be used.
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

// Installs the TERM driver.
void install_driver();

// Takes typed keys into the input queue. timeout_ms: -1 waits for input, 0 only looks.
// Returns when something was queued, the timeout passed, or (waiting) a signal arrived.
void pump_input(int timeout_ms);
// A terminal resize noticed by the pump and not yet given to the current screen.
void apply_pending_resize();
void install_signal_handlers();

}  // namespace tty
