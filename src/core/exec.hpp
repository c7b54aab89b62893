// The command-line interpreter and script execution: tokens, arguments taken from command lines,
// running commands and procedures by name, stored macros and procedures, the directives of
// scripts, the error reports naming buffer and line, and the single-step debugger.
#pragma once

#include "records.hpp"

// Token classes, decided by a token's first character (GETTYP).
constexpr int TKNUL = 0;   // empty token
constexpr int TKARG = 1;   // "@" interactive argument
constexpr int TKBUF = 2;   // "#" line of a buffer
constexpr int TKVAR = 3;   // "%" user variable
constexpr int TKENV = 4;   // "$" environment variable
constexpr int TKFUN = 5;   // "&" function
constexpr int TKDIR = 6;   // "!" directive
constexpr int TKLBL = 7;   // "*" label
constexpr int TKLIT = 8;   // digit: numeric literal
constexpr int TKSTR = 9;   // double quote: string literal
constexpr int TKCMD = 10;  // anything else: command name

// Deepest nesting of script runs (procedures calling procedures, hooks, files) before a run is
// refused, and of expression evaluation (functions whose arguments are functions).
constexpr int MAXEXECDEPTH = 100;
constexpr int MAXEVALDEPTH = 200;

// State owned by exec
inline const char* execstr = nullptr;  // rest of the command line being executed
inline int execlevel = 0;              // depth of false conditionals being skipped
inline int mstore = FALSE;             // lines of scripts are stored into bstore, not run
inline BUFFER* bstore = nullptr;       // the macro or procedure being stored
inline int macbug = FALSE;             // single-step debugging ($debug)
inline char golabel[NSTRING] = "";     // label of the last "!goto"
inline char track[NSTRING] = "";       // the debugger's tracking command ("" none)
inline int execdepth = 0;              // script runs now nested inside each other
inline int evaldepth = 0;              // evaluations now nested inside each other

// Tokens and arguments.
const char* TOKEN(const char* src, char* tok, int size);

// The class of a token, from its first character.
inline int GETTYP(const char* token)
{
    switch (token[0]) {
        case '\0':
            return TKNUL;
        case '@':
            return TKARG;
        case '#':
            return TKBUF;
        case '%':
            return TKVAR;
        case '$':
            return TKENV;
        case '&':
            return TKFUN;
        case '!':
            return TKDIR;
        case '*':
            return TKLBL;
        case '"':
            return TKSTR;
        default:
            return token[0] >= '0' && token[0] <= '9' ? TKLIT : TKCMD;
    }
}

int NEXTARG(const char* prompt, char* buf, int size, int terminator);
int MACARG(char* tok);  // tok holds NSTRING bytes

// Running lines, buffers and files.
int DOCMD(const char* cline);
int DOBUF(BUFFER* bp);
int DOFILE(const char* fname);
void ERRORMESG(const char* mesg, BUFFER* bp, LINE* lp);
int DEBUG(BUFFER* bp, const char* eline, int* skipflag);
char* MAKELIT(char* s, int size);  // doubles every "%" within size bytes
int CBUF(int f, int n, int bufnum);

// Commands.
int EXECCMD(int f, int n);    // execute-command-line
int NAMEDCMD(int f, int n);   // execute-named-command
int STOREMAC(int f, int n);   // store-macro
int STOREPROC(int f, int n);  // store-procedure
int EXECPROC(int f, int n);   // execute-procedure, run
int EXECBUF(int f, int n);    // execute-buffer
int EXECFILE(int f, int n);   // execute-file, source
// execute-macro-1 .. execute-macro-40: CBUFN<1> .. CBUFN<40>.
template <int N>
int CBUFN(int f, int n)
{
    static_assert(N >= 1 && N <= 40);
    return CBUF(f, n, N);
}
