// The main routine and the command loop: start-up, the command line, numeric arguments, the
// dispatch of one key (self-insert included), keyboard-macro and prefix commands, and leaving.
#pragma once

#include "records.hpp"

int kavro(int argc, char** argv);
void EDINIT(const char* bname);
void DCLINE(int argc, char** argv, int firstflag);
int EDITLOOP();
int getbasekey();
int EXECUTE(int c, int f, int n);
int KVEXIT(int status);
int RDONLY();
int RESTERR();
char* BYTECOPY(char* dst, const char* src, int maxlen);  // dst needs maxlen + 1 bytes
char* COPYSTR(const char* s);                            // malloc'ed copy, null without memory

// Commands.
int CTRLG(int f, int n);      // abort-command
int CTLXLP(int f, int n);     // begin-macro
int CTLXRP(int f, int n);     // end-macro
int CTLXE(int f, int n);      // execute-macro
int QUIT(int f, int n);       // exit-kavro
int QUICKEXIT(int f, int n);  // quick-exit
int META(int f, int n);       // meta-prefix
int CEX(int f, int n);        // ctlx-prefix
int UNARG(int f, int n);      // universal-argument
int NULLPROC(int f, int n);   // nop
