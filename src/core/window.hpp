// Panes: splitting, deleting, resizing, scrolling and moving between them, showing a buffer in a
// pop-up pane, and the size of the current screen. Only sets update bits; never draws.
#pragma once

#include "records.hpp"

// State owned by window
inline WINDOW* swindow = nullptr;  // the pane remembered by "save-window"

// A pane stops showing its buffer: b_nwnd drops by one, and when no pane shows the buffer any
// more, the pane's dot, marks and first column are saved in the buffer.
void leave_buffer(WINDOW* wp);
// Releases a pane record that is already unlinked (and has left its buffer).
void free_pane(WINDOW* wp);
// Rows from the top line of wp to its dot's line, or -1 when the dot is not within limit rows.
int dot_row(const WINDOW* wp, int limit);

int WPOPUP(BUFFER* bp);
int GETWPOS();
int GETCWNUM();
int GETTWNUM();

// Commands.
int REPOSITION(int f, int n);   // redraw-display
int REFRESH(int f, int n);      // clear-and-redraw
int NEXTWIND(int f, int n);     // next-window
int PREVWIND(int f, int n);     // previous-window
int MVDNWIND(int f, int n);     // move-window-down
int MVUPWIND(int f, int n);     // move-window-up
int ONLYWIND(int f, int n);     // delete-other-windows
int DELWIND(int f, int n);      // delete-window
int SPLITWIND(int f, int n);    // split-current-window
int ENLARGEWIND(int f, int n);  // grow-window
int SHRINKWIND(int f, int n);   // shrink-window
int RESIZE(int f, int n);       // resize-window
int NEXTUP(int f, int n);       // scroll-next-up
int NEXTDOWN(int f, int n);     // scroll-next-down
int SAVEWND(int f, int n);      // save-window
int RESTWND(int f, int n);      // restore-window
int NEWSIZE(int f, int n);      // change-screen-size
int NEWWIDTH(int f, int n);     // change-screen-width
int NEW_COL_ORG(int f, int n);  // change-screen-column
int NEW_ROW_ORG(int f, int n);  // change-screen-row
