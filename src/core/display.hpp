// The virtual screen and its update pass, the message line and pop-up text. Commands never draw:
// they set pane bits or sgarbf, and UPDATE sends only what changed through `term`.
#pragma once

#include "records.hpp"

// State owned by display
inline int foulcursor = TRUE;        // the physical cursor must be sent again even if unchanged
inline WINDOW* scroll_wp = nullptr;  // the current pane last reported to the scroll bars
inline int mmove_flag = TRUE;        // mouse moves may be reported (cleared while a pop-up shows)
inline int popup_rows = 0;           // rows of the pop-up page waiting for its key (0: none waits)

// Virtual screen and update.
int VTINIT();
void VTFREE();
int VTINITSCR(SCREEN* sp, int rows, int cols);
void VTFREESCR(SCREEN* sp);
int VTSIZESCR(SCREEN* sp, int rows, int cols);
void VTSCREEN(SCREEN* sp);
void VTTIDY();
void VTMOVE(int row, int col);
void VTPUTC(int c);
// Puts one character of the text, s[0..len) (a UTF-8 locale: a sequence and its marks, as
// utf8::next steps), in whole cells; returns the columns it took.
int VTPUTCHAR(const char* s, int len);
void VTPUTS(const char* s, int len);  // puts every character of s[0..len)
// Puts a character that is not ASCII on rows that keep whole characters, in width cells.
void VTPUTCELLS(const char* s, int len, int width);
void VTEEOL();
void UPDATE(int force);
void UPMODE();
void UPWIND();
void MOVECURSOR(int row, int col);
void GETDTIME(char* buf);  // "hh:mm" or ""; buf holds 6 bytes

// Steps of the update pass, used by the pop-up display and by tests.
void UPDUPD();
void UPDATE_LINE(int row, VIDEO* vp, VIDEO* pp);
void MODELINE(WINDOW* wp);
int display_col(const LINE* lp, int off);  // display column of byte off of lp
int char_width(int c, int col);  // cells VTPUTC gives character c starting at display column col

// Message line.
void mlwrite(const char* fmt, ...);
void MLFORCE(const char* s);
void MLERASE();
void MLFERASE();
void MLOUT(int c);
void MLPUTS(const char* s);
void MLPUTI(int i, int r);
void MLPUTLI(long l, int r);
void MLPUTF(int s);
int POP(BUFFER* bp);

// Commands.
int UPSCREEN(int f, int n);  // update-screen
void MLHISTORY();            // show the recent messages and empty the history
