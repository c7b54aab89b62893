// The search engine: plain and pattern searches forwards and backwards, and the search commands.
#pragma once

#include "records.hpp"

// State owned by search
inline char pat[NPAT] = "";   // search pattern
inline char tap[NPAT] = "";   // the pattern reversed
inline char rpat[NPAT] = "";  // replacement pattern

void SETJTABLE();
int FORWHUNT(int f, int n);   // hunt-forward
