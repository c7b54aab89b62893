// The only reader of keys and typed answers: raw units, key codes, keyboard-macro recording and
// playback, prefixed command keys, message-line string editing and name completion.
#pragma once

#include "records.hpp"

// State owned by input
inline int xpos = 0;  // cell of the last mouse key
inline int ypos = 0;  //

enum class CompleteKind
{
    buffer,   // buffer names
    command,  // command names
};

int TGETC();
int GETKEY();
int GETCMD();
int CTOEC(int c);
int ECTOC(int k);
int GETSTRING(char* buf, int nbuf, int eolchar);
int MLREPLY(const char* prompt, char* buf, int nbuf);
char* COMPLETE(const char* prompt, const char* defval, CompleteKind kind, int maxlen);
CommandFn GETNAME(const char* prompt);
BUFFER* GETCBUF(const char* prompt, const char* defname, int cflag);
char* GTFILENAME(const char* prompt);
int MLPROMPT(const char* prompt, const char* defval, int eolchar);
int ECHOSTRING(const char* s, int col, int limit);
int ECHOCHAR(int c, int col);
void OSTRING(const char* s);
void OUTSTRING(const char* s);
