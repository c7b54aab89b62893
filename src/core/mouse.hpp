// Mouse commands: mouse events arrive as keys with the cell in xpos and ypos, and these commands
// place the cursor, drag mode lines and text, make and copy highlighted regions, yank and kill by
// clicking, delete panes and screens, and resize a screen. They work on rows and columns only.
#pragma once

#include "records.hpp"

// State owned by mouse: the previous mouse command, for drags and repeated clicks.
inline int lastxpos = 1000;  // its cell, relative to the screen
inline int lastypos = 1000;  //
inline int lastmcmd = 0;     // 1 mouse-move-down, 2 mouse-region-down, 3 mouse-region-up
inline int nclicks = 0;      // presses and releases in a row at the same cell

// Commands.
int MOVEMD(int f, int n);    // mouse-move-down
int MOVEMU(int f, int n);    // mouse-move-up
int MMOVE(int f, int n);     // mouse-move
int MREGDOWN(int f, int n);  // mouse-region-down
int MREGUP(int f, int n);    // mouse-region-up
int RESIZM(int f, int n);    // mouse-resize-screen
