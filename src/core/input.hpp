// The only reader of keys and typed answers: raw units, key codes, keyboard-macro recording and
// playback, prefixed command keys, message-line string editing and name completion.
#pragma once

#include <string>

#include "records.hpp"

enum class CompleteKind
{
    buffer,   // buffer names
    command,  // command names
};

// What a key offered to a string reader's extra handler did to the answer.
enum class ExtraKey
{
    not_taken,  // the reader handles the key itself
    taken,      // done; the characters put in `added` (if any) go on the answer
    redraw,     // the screen changed: the prompt and the answer are written again
};
// Offered every unquoted key other than the terminator and the abort key.
using ExtraKeyFn = ExtraKey (*)(int c, const char* answer, int len, std::string& added);

// State owned by input
inline int xpos = 0;  // cell of the last mouse key
inline int ypos = 0;  //

// Set by a front end whose Alt key arrives as the meta prefix (a terminal): a meta key with no
// binding of its own runs the binding of the same key with Alt.
inline bool meta_runs_alt = false;
int META_OR_ALT(int c);  // c, or its Alt form as meta_runs_alt says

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

// GETSTRING with an extra key handler; prompt (may be null) is what a redraw writes again.
int read_string(const char* prompt, char* buf, int nbuf, int eolchar, ExtraKeyFn extra);

// A file name typed on the message line, with Tab completing it (the longest common prefix of
// the names that begin with it, a beep when there is none) and "?" listing the candidates.
int read_file_name(const char* prompt, char* buf, int nbuf);
