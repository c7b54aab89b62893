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
bool buffer_exists(const BUFFER* bp);  // bp is still in the buffer list (a hook may delete one)

// While it lives, the pane wp shows bp (counted in b_nwnd, dot on bp's header line, no marks);
// the pane's own buffer and positions come back at the end. Hooks run for a buffer that no pane
// shows (a script file being read, a buffer saved by quick-exit) run commands on the current
// pane, which must then be on that buffer.
class PaneOnBuffer
{
   public:
    PaneOnBuffer(WINDOW* wp, BUFFER* bp);
    ~PaneOnBuffer();
    PaneOnBuffer(const PaneOnBuffer&) = delete;
    PaneOnBuffer& operator=(const PaneOnBuffer&) = delete;

   private:
    WINDOW* wp_;
    BUFFER* bp_;
    BUFFER* bufp_;
    LINE* linep_;
    LINE* dotp_;
    int doto_;
    int fcol_;
    LINE* markp_[NMARKS];
    int marko_[NMARKS];
};

// Commands.
int USEBUFFER(int f, int n);    // select-buffer
int NEXTBUFFER(int f, int n);   // next-buffer
int KILLBUFFER(int f, int n);   // delete-buffer
int POPBUFFER(int f, int n);    // pop-buffer
int NAMEBUFFER(int f, int n);   // name-buffer
int LISTBUFFERS(int f, int n);  // list-buffers
int UNMARK(int f, int n);       // unmark-buffer
