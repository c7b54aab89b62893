// Cursor motion: characters, lines with a goal column, pages, paragraphs, buffer ends, goto-line
// and the sixteen marks of a pane. Moves only the dot, top line and marks of the current pane;
// never changes text.
#pragma once

#include "records.hpp"

// State owned by basic: the paragraph lead strings ($paralead, $fmtlead).
inline char paralead[NSTRING] = " \t";  // a line starting with one of these begins a paragraph
inline char fmtlead[NSTRING] = "";      // a line starting with one of these belongs to none

// The display column after character c when it starts at column col: tabs to the next multiple
// of tabsize, control characters and 0x7F two columns, every other byte one.
int next_column(int col, int c);

// Characters of a line (see utf8.hpp): where the one at off ends, where the one before off
// starts, and the column after the one at off when it starts at column col.
int char_end(const LINE* lp, int off);
int char_start_before(const LINE* lp, int off);
int column_after(const LINE* lp, int off, int col);
// Both at once: the column after the character at off, and in *next where the next one starts.
int column_step(const LINE* lp, int off, int col, int* next);
// The column after the characters of lp that start before offset pos (at most its length).
int column_before(const LINE* lp, int pos);

// The dot moved by n bytes (line ends count one), for callers that measured a distance in
// bytes; FALSE at a buffer end.
int forw_bytes(long n);
// Bytes from (from, from_off) forward to (to, to_off), each line end counting one.
long bytes_between(LINE* from, int from_off, const LINE* to, int to_off);
int back_bytes(long n);

// -n for a count walked the other way; the most negative int becomes the largest.
inline int negate_count(int n)
{
    return n == INT_MIN ? INT_MAX : -n;
}

// The offset in lp at which the goal column curgoal is reached.
int GETGOAL(LINE* lp);
// The start of the character of lp whose cells hold column goal, or the line's end.
int offset_at_column(const LINE* lp, int goal);

// Commands.
int GOTOBOL(int f, int n);   // beginning-of-line
int GOTOEOL(int f, int n);   // end-of-line
int FORWCHAR(int f, int n);  // forward-character
int BACKCHAR(int f, int n);  // backward-character
int GOTOLINE(int f, int n);  // goto-line
int GOTOBOB(int f, int n);   // beginning-of-file
int GOTOEOB(int f, int n);   // end-of-file
int FORWLINE(int f, int n);  // next-line
int BACKLINE(int f, int n);  // previous-line
int GOTOEOP(int f, int n);   // next-paragraph
int GOTOBOP(int f, int n);   // previous-paragraph
int FORWPAGE(int f, int n);  // next-page
int BACKPAGE(int f, int n);  // previous-page
int SETMARK(int f, int n);   // set-mark
int REMMARK(int f, int n);   // remove-mark
int GOTOMARK(int f, int n);  // goto-mark
int SWAPMARK(int f, int n);  // exchange-point-and-mark
