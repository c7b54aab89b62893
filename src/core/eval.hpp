// Values of the macro language: environment and user variables, the built-in functions, and the
// conversions between strings, integers and truth values.
#pragma once

#include "records.hpp"

void VARINIT();
int ASC_INT(const char* s);
char* INT_ASC(int i);

// Result of a variable lookup.
struct VDESC
{
    int v_type;  // 3 user variable, 4 environment variable, -1 none
    int v_num;   // slot number or table index
};

void FINDVAR(char* var, VDESC* vd, int size);
int SVAR(VDESC* vd, const char* value);
