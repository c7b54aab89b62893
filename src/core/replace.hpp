// Replace and query-replace: the replacement language of MAGIC mode (the whole match and group
// references), deleting a match and inserting its replacement, and the query loop with undo of
// the latest replacement.
#pragma once

#include "records.hpp"

// Element types of a compiled replacement.
constexpr int RMC_END = 0;     // end of the list
constexpr int RMC_LIT = 1;     // literal text
constexpr int RMC_GROUP = 10;  // the text of a group of the latest match
constexpr int RMC_DITTO = 11;  // the whole latest match

// One element of a compiled replacement.
struct RMC
{
    int mc_type;  // RMC_ kind
    union
    {
        char* rstr;    // RMC_LIT: the text (heap, NUL-terminated)
        int group_no;  // RMC_GROUP: 1 to 9
    } u;
};

// State owned by replace
inline RMC rmcpat[NPAT];             // compiled replacement, ended by RMC_END
inline int rmagical = FALSE;         // the replacement uses "&" or a backslash
inline int replen = 0;               // characters inserted by the latest replacement
inline char* oldpatmatch = nullptr;  // text the latest query replacement took away (for undo)

int RMCSTR();
void RMCCLEAR();
void SETREPLACE(const char* text);  // $replace assignment
int DELINS(int dlength, const char* instr, int use_rmc);
int REPLACES(int kind, int f, int n);

// Commands.
int SREPLACE(int f, int n);  // replace-string
int QREPLACE(int f, int n);  // query-replace-string
