// Words and paragraphs: word motion, case and kills, word wrap, paragraph fill and word counts.
#pragma once

#include "records.hpp"

int WRAPWORD(int f, int n);   // wrap-word
