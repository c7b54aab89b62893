// File input and output: opening, reading lines of any length and writing them with the line terminator.
#pragma once

#include "records.hpp"

// State owned by fileio
inline char lterm[NSTRING] = "";  // line terminator for writing ($lterm); empty: LF (or CR LF)
