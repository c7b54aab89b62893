// Line primitives and the kill ring: the only code that creates, changes and frees the lines of a
// buffer, keeping every pane's dot, top line and marks (and positions saved in buffers no pane
// shows) valid; and the ring of sixteen kills that deleted text is saved into.
#pragma once

#include <span>
#include <string_view>

#include "records.hpp"

// State owned by line: the kill ring.
inline KILL* kbufh[NRING] = {};  // first chunk of each kill
inline KILL* kbufp[NRING] = {};  // last chunk of each kill
inline int kused[NRING] = {
    KBLOCK, KBLOCK, KBLOCK, KBLOCK, KBLOCK, KBLOCK, KBLOCK, KBLOCK, KBLOCK,
    KBLOCK, KBLOCK, KBLOCK, KBLOCK, KBLOCK, KBLOCK, KBLOCK};  // bytes used in the last chunk
inline int kskip[NRING] = {};  // unused bytes at the start of the first chunk
inline int kill_index = 0;     // the current kill
inline long last_size = 0;     // characters inserted by the latest yank repetition

// Line primitives.
LINE* LALLOC(int used);
void LFREE(LINE* lp);
void LCHANGE(int flag);
void LPUTC(LINE* lp, int off, int c);  // a byte of the current buffer replaced in place
void LDELLINE(LINE* lp);               // a line of the current buffer taken out, line end too
int LINSERT(int n, int c);
int LINSTR(const char* s);
int LOWRITE(int c);
int LOVER(const char* s);
// One of several replacements made on a line at once: removed bytes at off (in the line as it
// was) became inserted ones.
struct LineEdit
{
    int off;
    int removed;
    int inserted;
};

// The n bytes after the dot, all on the dot's line, replaced by text (taken as it is, line break
// bytes too, and not held in the line itself) in one change; the dot ends after it. FALSE when
// the bytes reach past the line. When the change is made of several replacements, edits lists them
// in order, and positions inside the n bytes follow each as if it had been made alone.
int LREPLACE(long n, std::string_view text, std::span<const LineEdit> edits = {});
int LNEWLINE();
int LDELETE(long n, int kflag);
int LDELNEWLINE();
char* GETCTEXT();  // static buffer, at most 127 characters
int PUTCTEXT(const char* s);
int ADDLINE(BUFFER* bp, const char* s);

// Kill ring.
void KDELETE();       // empty the current kill
int KINSERT(int c);   // append a character to the current kill
int KPREPEND(int c);  // put a character in front of the current kill (backward kills)
void NEXT_KILL();     // start a new kill, moving kill_index forward
char* GETKILL();      // the current kill's first 127 characters (static buffer)

// Commands.
int INSSPACE(int f, int n);    // insert-space
int YANK(int f, int n);        // yank
int YANK_POP(int f, int n);    // yank-pop
int CYCLE_RING(int f, int n);  // cycle-ring
int CLEAR_RING(int f, int n);  // delete-kill-ring
