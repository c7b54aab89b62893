// Display columns of UTF-8 text passed sixteen bytes at a time. Only blocks made wholly of the
// common characters are taken (printable ASCII, U+0080 to U+02FF, the marks U+0300 to U+033F,
// the ideographs U+5000 to U+9FFF), where a character's cells follow from its lead byte alone;
// everything else is left to the character steps of basic.hpp, which stay the reference.
#pragma once

namespace utf8 {

constexpr int block_bytes = 16;

struct BlockWalk
{
    int off;       // a character start at or after the one the walk began at
    int col;       // the column at which that character starts
    int retry;     // the first offset worth another walk (its blocks hold an uncommon byte before)
    bool reached;  // the character at off is the one whose cells pass most
};

// From the character that starts at s[off] in column col (UTF-8 locale), passes whole blocks of
// s[off..end) while the column after each stays at most most. Stops at the last character start
// of the blocks passed, whose marks or later bytes may lie past them; {off, col} when none was.
// When the column passes most inside a block of common characters, stops at the character
// that passes it instead (reached). Reads no byte at or past end.
BlockWalk pass_blocks(const char* s, int end, int off, int col, long most);

}  // namespace utf8
