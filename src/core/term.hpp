// The terminal operations record TERM: the one interface through which the display code draws,
// beeps, pauses and reads input units. Each front end fills `term` with its own driver before
// the editor starts; the core never names a front end.
#pragma once

struct SCREEN;

struct TERM
{
    int t_mrow;               // greatest rows of a screen; also the message line's row number
    int t_nrow;               // rows of the current screen (text and mode lines)
    int t_mcol;               // greatest columns
    int t_ncol;               // columns of the current screen
    int t_roworg;             // origin of the current screen
    int t_colorg;             //
    int t_margin;             // horizontal-scroll margin
    int t_scrsiz;             // horizontal-scroll jump
    int t_pause;              // fence-matching pause in ms ($tpause)
    int (*t_open)();          // open the terminal
    int (*t_close)();         // close the terminal
    int (*t_kopen)();         // open the keyboard
    int (*t_kclose)();        // close the keyboard
    int (*t_getchar)();       // next input unit (0..255), waiting for one
    int (*t_putchar)(int c);  // put one character at the cursor (0: record row only)
    int (*t_flush)();         // make output visible
    int (*t_move)(int row, int col);  // move the cursor
    int (*t_eeol)();                  // erase to end of line
    int (*t_eeop)();                  // erase to end of page
    int (*t_clrdesk)();               // clear the desktop
    int (*t_beep)();                  // audible signal
    int (*t_rev)(int state);          // reverse video on/off
    int (*t_rez)(const char* res);    // change resolution ($sres)
    int (*t_setfor)(int color);       // foreground colour 0..15
    int (*t_setback)(int color);      // background colour 0..15
    int (*t_sleep)(int ms);           // pause, taking keys into the queue
    int (*t_newscr)(SCREEN* sp);      // create the window of a new screen
    int (*t_delscr)(SCREEN* sp);      // destroy a screen's window
    int (*t_selscr)(SCREEN* sp);      // direct output to a screen
    int (*t_sizscr)(SCREEN* sp);      // fit a screen's window to its rows and columns
    int (*t_topscr)(SCREEN* sp);      // bring a screen to the top
};

// The driver in use; a front end assigns it before calling kavro.
inline TERM term{};

// Values of $sres and $os, set by the driver's first open.
inline char sres[16] = "";
inline char os[16] = "LINUX";
