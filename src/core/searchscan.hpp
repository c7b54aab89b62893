// Helpers the plain and the pattern scanners share: stepping over the buffer one character at a
// time (a line end reads as 0x0D, the ends of the buffer as no character) and the case tables of
// one scan, built once per scan so that the inner loops make no calls.
#pragma once

#include "records.hpp"

namespace search_detail {

constexpr int NOCHAR = -1;  // read past either end of the buffer

// The case rule of one scan: fold[c] is the character compared (upper case of a lower-case
// letter unless the buffer is in EXACT mode), other[c] the other case of a letter (c otherwise).
struct CaseTables
{
    unsigned char fold[256];
    unsigned char other[256];
    bool exact;
};

// Fills the tables for the current pane's buffer.
void make_case_tables(CaseTables& t);

// The character at (lp, off) going forward, advancing past it; NOCHAR on the header line.
inline int next_forward(LINE*& lp, int& off, const LINE* header)
{
    if (lp == header)
        return NOCHAR;
    if (off == llength(lp)) {
        lp = lforw(lp);
        off = 0;
        return '\r';
    }
    return static_cast<unsigned char>(lp->l_text[off++]);
}

// The character before (lp, off), moving onto it; NOCHAR at the start of the first line.
inline int next_backward(LINE*& lp, int& off, const LINE* header)
{
    if (off == 0) {
        LINE* prev = lback(lp);
        if (prev == header)
            return NOCHAR;
        lp = prev;
        off = llength(prev);
        return '\r';
    }
    return static_cast<unsigned char>(lp->l_text[--off]);
}

inline int next_char(LINE*& lp, int& off, int dir, const LINE* header)
{
    return dir == 0 ? next_forward(lp, off, header) : next_backward(lp, off, header);
}

// Places the dot of the current pane and marks the pane for a move.
void put_dot(LINE* lp, int off);

// Saves the text of the latest plain match as patmatch, dropping any group texts; ABORT without
// memory.
int save_plain_match();

// Frees the texts of groups 1 to 9 (they belong to a match of a pattern that is gone).
void drop_group_texts();

}  // namespace search_detail
