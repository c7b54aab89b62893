// File commands: find, read, view, insert, write, append and save files; buffers named after files.
#pragma once

#include "records.hpp"

void MAKENAME(char* bname, const char* fname);  // bname holds NBUFN bytes
void UNQNAME(char* name);                         // name holds NBUFN bytes
int FILESAVE(int f, int n);                       // save-file
