// Cursor motion: characters, lines, pages, paragraphs, buffer ends, goto-line and marks.
#pragma once

#include "records.hpp"

int FORWCHAR(int f, int n);   // forward-character
int GOTOLINE(int f, int n);   // goto-line
