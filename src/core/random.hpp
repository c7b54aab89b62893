// General editing commands: the fill column, the position report, transposing and quoting,
// tabs, opening and breaking lines (with C-mode indentation and fences), deleting characters,
// blank lines and lines, modes and colours, messages and strings; and the column operations
// other modules use. Text changes go through the line primitives only.
#pragma once

#include "records.hpp"

// Column operations.
int GETCCOL(int bflg);           // column of the dot (bflg TRUE: of the first non-blank before it)
int SETCCOL(int pos);            // dot to the first character reaching column pos; TRUE if reached
int FINDCOL(LINE* lp, int pos);  // display column of byte offset pos in lp
long GETLINENUM(BUFFER* bp, LINE* sline);  // line number from 1; the header is one past the last

// C mode (fence.cpp).
int CINSERT();               // line break with C indentation
int INSBRACE(int n, int c);  // closing fence c, n times, aligned with its opening line
int INSPOUND();              // "#", moved to column 0 after leading blanks
int FMATCH(int ch);          // briefly show the fence matching ch, when in the pane

// Colour number for an upper-case colour name, or -1 (modes.cpp).
int LOOKUP_COLOR(const char* name);

// Commands.
int SETFILLCOL(int f, int n);  // set-fill-column
int SHOWCPOS(int f, int n);    // buffer-position
int TWIDDLE(int f, int n);     // transpose-characters
int QUOTE(int f, int n);       // quote-character
int TAB(int f, int n);         // handle-tab
int OPENLINE(int f, int n);    // open-line
int NEWLINE(int f, int n);     // newline
int INDENT(int f, int n);      // newline-and-indent
int DEBLANK(int f, int n);     // delete-blank-lines
int FORWDEL(int f, int n);     // delete-next-character
int BACKDEL(int f, int n);     // delete-previous-character
int KILLTEXT(int f, int n);    // kill-to-end-of-line
int SETMOD(int f, int n);      // add-mode
int DELMODE(int f, int n);     // delete-mode
int SETGMODE(int f, int n);    // add-global-mode
int DELGMODE(int f, int n);    // delete-global-mode
int CLRMES(int f, int n);      // clear-message-line
int WRITEMSG(int f, int n);    // write-message, print
int GETFENCE(int f, int n);    // goto-matching-fence
int ISTRING(int f, int n);     // insert-string
int OVSTRING(int f, int n);    // overwrite-string

// Starts a new kill unless the previous command killed, and marks this command as a kill, so
// that consecutive kill commands of any kind collect in one kill.
void start_kill();
