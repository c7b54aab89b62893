// The message line as the drivers keep it: 128 cells of text written through term, and the
// history of the last seven message-line texts. Shared by every front end; the display code
// reaches it only through term.
#pragma once

#include <string>
#include <vector>

// State owned by msgline
constexpr int ML_WIDTH = 128;
inline char MLBuf[ML_WIDTH];  // the message line's text, blank-filled
inline int ml_col = 0;        // output column on the message line

void ml_open();          // blank the line (first open)
void ml_putc(int c);     // backspace blanks back, newline saves to history, else store
void ml_eeol();          // blank from ml_col to the end
void ml_push_history();  // save the line's text (when not blank) into the history
std::vector<std::string> ml_take_history();  // oldest first; empties the history
std::string ml_text();                       // the line without trailing blanks
