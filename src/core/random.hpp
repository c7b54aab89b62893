// General editing commands: newline and indentation, C-mode fences, tabs, transposition, deletion, modes, columns.
#pragma once

#include "records.hpp"

int GETCCOL(int bflg);        // column of the dot (bflg TRUE: stop at the first non-blank)
int INSBRACE(int n, int c);   // CMODE closing brace
int INSPOUND();               // CMODE "#"
int FMATCH(int ch);           // show the fence matching ch
