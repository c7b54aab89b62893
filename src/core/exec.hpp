// The command-line interpreter and script execution: tokens, arguments from command lines,
// running commands by name, stored macros and procedures, directives and the debugger.
#pragma once

#include "records.hpp"

int DOCMD(const char* cline);
int DOBUF(BUFFER* bp);
int DOFILE(const char* fname);
int NEXTARG(const char* prompt, char* buf, int size, int terminator);
