// The search engine: plain and pattern searches forwards and backwards over the line list, the
// compiled pattern language, the saved match and group texts, and the search commands. A line
// end is the character 0x0D everywhere in here; no text is ever copied to be searched.
#pragma once

#include "records.hpp"
#include "region.hpp"

// Element types of a compiled pattern (low byte of mc_type) and the closure flags above them.
constexpr int MCNIL = 0;          // end of the pattern
constexpr int LITCHAR = 2;        // one literal character
constexpr int ANY = 3;            // any character but a line end
constexpr int CCL = 4;            // character class
constexpr int NCCL = 5;           // negated character class
constexpr int BOL = 6;            // beginning of line
constexpr int EOL = 7;            // end of line
constexpr int GRPBEG = 8;         // group start
constexpr int GRPEND = 9;         // group end
constexpr int MASKCL = 0xFF;      // the element type
constexpr int CLOSURE = 0x100;    // zero or more
constexpr int CLOSURE_1 = 0x200;  // one or more
constexpr int ZEROONE = 0x400;    // zero or one
constexpr int ALLCLOS = CLOSURE | CLOSURE_1 | ZEROONE;

constexpr int MAXGROUPS = 10;  // group 0 is the whole match, 1 to 9 the groups
constexpr int BMAPSIZE = 32;   // bytes of a class bit map (256 bits)

using EBITMAP = unsigned char*;  // class bit map: c is a member when bit c%8 of byte c/8 is set

// One element of a compiled pattern.
struct MC
{
    int mc_type;  // element type | closure flags
    union
    {
        int lchar;       // LITCHAR: the character
        int group_no;    // GRPBEG, GRPEND: the group number
        EBITMAP cclmap;  // CCL, NCCL: the bit map (owned by the mcpat copy)
    } u;
};

// State owned by search
// The search pattern, read-only: set_pattern changes it and rebuilds tap and the jump tables
// with it, so that no scanner ever walks a pattern by tables built for another.
extern const char (&pat)[NPAT];
inline char tap[NPAT] = "";             // the pattern reversed
inline char rpat[NPAT] = "";            // replacement pattern
inline int deltaf[256];                 // forward jump table, by byte value
inline int deltab[256];                 // backward jump table
inline int lastchfjump = 0;             // forward jump after a failed candidate
inline int lastchbjump = 0;             // backward jump after a failed candidate
inline int patlenadd = -1;              // pattern length - 1 (the tables start as the empty one's)
inline int matchlen = 0;                // length of the latest match
inline LINE* matchline = nullptr;       // leftmost character of the latest match
inline int matchoff = 0;                //
inline char* patmatch = nullptr;        // text of the latest match ($match); null when none
inline MC mcpat[NPAT];                  // compiled magic pattern, ended by MCNIL
inline MC tapcm[NPAT];                  // the same elements in reverse order
inline REGION group_reg[MAXGROUPS];     // position and size of each group of the latest match
inline long group_len[MAXGROUPS];       // group length bookkeeping during a match
inline int group_count = 0;             // groups in the compiled pattern
inline char* grpmatch[MAXGROUPS] = {};  // [0] is patmatch, [1..9] the group texts
inline int magical = FALSE;             // the compiled pattern has a magic element
inline int searchtype = 0;              // $searchpnt: 0 per direction, 1 at the start, 2 at the end

// Scan directions and dot placements.
constexpr int FORWARD = 0;
constexpr int REVERSE = 1;
constexpr int PTBEG = 0;  // dot at the match's beginning
constexpr int PTEND = 1;  // dot at the match's end

// A position in the buffer: a line and an offset 0..llength (llength is the line end).
struct SEARCHPOS
{
    LINE* lp;  // the line
    int off;   // the offset
};

// The most pattern work one magic scan may do before it gives up (see MCSCANNER).
inline long mc_step_base = 50'000'000L;

// Messages used in more than one place.
constexpr const char* msg_not_found = "Not found ";
constexpr const char* msg_no_pattern = "No pattern set";
constexpr const char* msg_too_complex = "%%Pattern too complex: search stopped";

// Reading patterns and scanning.
int READPATTERN(const char* prompt, int srch);  // srch: into pat, else into rpat
int SCANNER(int direct, int beg_or_end, int repeats);
int MCSCANNER(int direct, int beg_or_end, int repeats);
int MCSTR();
void MCCLEAR();
void forget_compiled_pattern();      // pat changed elsewhere: drop the compiled form and its groups
void set_pattern(const char* text);  // pat = text (at most NPAT - 1 characters) and its tables
void SETJTABLE();                    // rebuilds the tables for pat; set_pattern calls it
int EQ(int bc, int pc);
int MCEQ(int bc, const MC* mt);
int AMATCH(const MC* mcptr, int direct, LINE** pcwline, int* pcwoff);
int SAVEMATCH();
int NEXTCH(LINE** pcurline, int* pcuroff, int dir);
void SETSEARCHPNT(int value);      // $searchpnt assignment: 0..2, anything else 0
void SETSEARCH(const char* text);  // $search assignment

// Commands.
int FORWSEARCH(int f, int n);  // search-forward
int BACKSEARCH(int f, int n);  // search-reverse
int FORWHUNT(int f, int n);    // hunt-forward
int BACKHUNT(int f, int n);    // hunt-backward
