// Helpers shared by the macro-language modules (exec, script, debug, eval, vars, funcs) and by
// nothing else: small text helpers (and the scope guards they all use).
#pragma once

#include <cstring>

#include "scope.hpp"

// Copies at most size - 1 bytes of src into dst and terminates it; returns the length copied.
inline int copy_cut(char* dst, const char* src, int size)
{
    int i = 0;
    while (i < size - 1 && src[i] != '\0') {
        dst[i] = src[i];
        ++i;
    }
    dst[i] = '\0';
    return i;
}

// Appends src to the NUL-terminated dst of size bytes, cutting what does not fit.
inline void append_cut(char* dst, const char* src, int size)
{
    int len = static_cast<int>(std::strlen(dst));
    copy_cut(dst + len, src, size - len);
}

// The tokens of the lines of the innermost running script, taken once when the run starts, so
// that TOKEN finds a token of those lines by its position instead of scanning it again. The
// lines of a run never change while it runs; a run installs its table and puts the enclosing
// run's back when it ends.
struct TokenInfo
{
    int text;  // offset of the token's text (NUL-terminated) in TokenTable::text
    int len;   // its length, at most NSTRING - 1
    int next;  // offset in the lines where TOKEN continues after it
};

struct TokenTable
{
    const char* base = nullptr;       // the run's line texts
    const char* end = nullptr;        // just past them
    const int* index = nullptr;       // by offset from base: the TokenInfo index, or -1
    const TokenInfo* info = nullptr;  // the tokens
    const char* text = nullptr;       // their texts
};

inline TokenTable token_table;

// TOKEN without the table: scans the source.
const char* scan_token(const char* src, char* tok, int size);

// The value of a token of any class but "@" and "#" (whose evaluation rewrites the token), or
// null when it has none; GETVAL for those classes.
const char* value_of(const char* token);
