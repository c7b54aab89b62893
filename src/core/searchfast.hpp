// The quick way to the next match of a plain pattern, either way. Most searches are for a few
// characters of one line: then every line can be scanned on its own, sixteen positions at a time
// for two characters of the pattern, and the result is the leftmost match, as the jump-table scan
// finds it. Patterns for which the two could differ (a line end in the pattern, or case tables
// under which a character equals one that is not its case partner) keep the jump-table scan.
#pragma once

#include "records.hpp"
#include "searchlanes.hpp"
#include "searchscan.hpp"

namespace search_detail {

struct PlainFinder
{
    const unsigned char* pat;   // the pattern, NUL-terminated
    const unsigned char* fold;  // the case rule of the scan
    int len;                    // its length
    // The candidates of a scan are the starts whose characters at[0] and at[1] further on fit
    // the pattern's there: the two of its characters least often met in text (the same one
    // twice in a pattern of one character).
    int at[2];
    unsigned char first[2];  // the characters a match can start with
    Bytes pick0[2];          // the two forms of the character at at[0], in all sixteen lanes
    Bytes pick1[2];          // and of the one at at[1]
    // The scan that allows for combining marks (see in_line_marked) looks at two neighbouring
    // characters, those at pair_at and pair_at + 1: in a match the first is followed by the
    // second or by a mark, whose bytes are above ASCII.
    int pair_at;
    Bytes pair0[2];  // the two forms of the character at pair_at
    Bytes pair1[2];  // and of the one after it
};

// Off only in the checks that compare the quick scans with the character-by-character ones.
inline bool quick_scans = true;

// Prepares f for pat under ct; false when the quick scan is not the same as the jump-table one.
bool plain_finder_setup(PlainFinder& f, const unsigned char* pat, const CaseTables& ct);
// The same without a copy: a finder kept until the next call (null when there is none).
const PlainFinder* plain_finder(const unsigned char* pat, const CaseTables& ct);

// Whether the pattern occurs anywhere in the line's text.
bool plain_in_line(const PlainFinder& f, const LINE* lp);

// The first line from lp on (lp itself, then onwards in the direction dir) that may hold a match
// by the rule of plain_in_line, or with marks as well by that of in_line_marked; the header line
// when none does. passed counts the lines gone over.
LINE* line_holding(
    const PlainFinder& f, LINE* lp, const LINE* header, int dir, bool marks, long& passed);

// In a UTF-8 locale a character is read with the combining marks after it, so an ASCII
// pattern may match where marks stand between its characters. Whether the line may hold such a
// match: its characters in order, each right after the one before or after a run of bytes above
// ASCII that begins with one that may begin a mark (0xCC or above). True for every line that
// holds a match (and for a few more). The pattern is of ASCII characters.
bool in_line_marked(const PlainFinder& f, const LINE* lp);

// The tests of one line's text (len bytes from text) that the scans over lines make; they may
// read past the text's end, but only inside the page of its last byte. The first start of a
// match; -1 if none.
int first_match(const PlainFinder& f, const unsigned char* text, int len);
// The last start at or before last; -1 if none.
int last_match(const PlainFinder& f, const unsigned char* text, int len, int last);
// The answer of in_line_marked.
bool may_hold_marked(const PlainFinder& f, const unsigned char* text, int len);

// Moves (lp, off) to the start of the first match at or after it; false at the end of the buffer
// (the header line) with no match.
bool plain_find_forward(const PlainFinder& f, LINE*& lp, int& off, const LINE* header);

// Moves (lp, off) to the start of the last match that ends at or before it; false at the start
// of the buffer with no match.
bool plain_find_backward(const PlainFinder& f, LINE*& lp, int& off, const LINE* header);

}  // namespace search_detail
