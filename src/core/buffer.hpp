// Buffers: creation in sorted order, switching with the hooks, renaming, listing and deletion.
#pragma once

#include "records.hpp"

BUFFER* BFIND(const char* bname, int cflag, int bflag);
int BCLEAR(BUFFER* bp);
int ZOTBUF(BUFFER* bp);
int SWBUFFER(BUFFER* bp);
BUFFER* GETDEFB();
int ANYCB();
int MAKELIST(int iflag);
void FLONG_ASC(char* buf, int width, long num);  // num right-aligned in width characters

// Commands.
int USEBUFFER(int f, int n);    // select-buffer
int NEXTBUFFER(int f, int n);   // next-buffer
int KILLBUFFER(int f, int n);   // delete-buffer
int POPBUFFER(int f, int n);    // pop-buffer
int NAMEBUFFER(int f, int n);   // name-buffer
int LISTBUFFERS(int f, int n);  // list-buffers
int UNMARK(int f, int n);       // unmark-buffer
