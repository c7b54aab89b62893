// The message line as the drivers keep it: 128 bytes of text written through term, and the
// history of the last seven message-line texts. Shared by every front end; the display code
// reaches it only through term. In a UTF-8 locale a character of the text may take several of
// the bytes: ml_cells lays the text out in display cells for a front end to draw.
#pragma once

#include <string>
#include <vector>

// State owned by msgline
constexpr int ML_WIDTH = 128;
inline char MLBuf[ML_WIDTH];  // the message line's text, blank-filled
inline int ml_col = 0;        // output position (a byte of MLBuf) on the message line

void ml_open();          // blank the line (first open)
void ml_putc(int c);     // backspace blanks back, newline saves to history, else store
void ml_eeol();          // blank from ml_col to the end
void ml_push_history();  // save the line's text (when not blank) into the history
std::vector<std::string> ml_take_history();  // oldest first; empties the history
std::string ml_text();                       // the line without trailing blanks

// The message line in display cells, as a text row keeps them (cells.hpp): text holds the first
// byte of each cell (CELL_REST after the first cell of a wide character), characters each
// cell's whole character in CELL_BYTES bytes, empty in a byte locale (a byte a cell). Cells from
// `first` on, ncol of them; a wide character cut by the left edge shows as blanks.
struct MessageCells
{
    std::string text;
    std::string characters;
};
MessageCells ml_cells(int first, int ncol);
int ml_cell_col();  // the cell of the output position
