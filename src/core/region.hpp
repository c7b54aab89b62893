// Regions: the text between the dot and mark 0 of the current pane, killed, copied, cased,
// indented, tabified, trimmed, narrowed to and widened from, and turned into a string.
#pragma once

#include "records.hpp"

// The text between dot and mark 0, from whichever comes first.
struct REGION
{
    LINE* r_linep;  // line where the region starts
    int r_offset;   // offset of the start in that line
    long r_size;    // characters, each line end inside counting as one
};

// While a buffer is narrowed, the lines cut off above hang from b_topline and those below from
// b_botline, each chain ending in a null forward link. The first line of each chain keeps the
// chain's last line as its backward link, so that widening relinks in constant time.

int GETREGION(REGION* rp);              // TRUE, or FALSE with a message
int REGLINES();                         // lines the region touches; dot to its start
char* REGTOSTR(char* buf, REGION* rp);  // buf needs r_size + 1 bytes; line ends as 0x0D
char* GETREG(char* buf);                // $region: at most 127 characters, or "ERROR"

// Commands.
int KILLREGION(int f, int n);     // kill-region
int COPYREGION(int f, int n);     // copy-region
int LOWERREGION(int f, int n);    // case-region-lower
int UPPERREGION(int f, int n);    // case-region-upper
int NARROW(int f, int n);         // narrow-to-region
int WIDEN(int f, int n);          // widen-from-region
int INDENT_REGION(int f, int n);  // indent-region
int UNDENT_REGION(int f, int n);  // undent-region
int DETAB(int f, int n);          // detab-region
int ENTAB(int f, int n);          // entab-region
int TRIM(int f, int n);           // trim-region
