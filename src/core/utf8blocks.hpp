// Display columns of UTF-8 text passed sixteen bytes at a time. Only blocks made wholly of the
// common characters are taken (printable ASCII, U+0080 to U+02FF, the marks U+0300 to U+033F,
// the ideographs U+5000 to U+9FFF), where a character's cells follow from its lead byte alone;
// everything else is left to the character steps of basic.hpp, which stay the reference. The
// blocks need SSE2 (every x86-64 has it); without it the character steps do all the walking.
#pragma once

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace utf8 {

constexpr int block_bytes = 16;

// FALSE leaves all the walking to the character steps (the tests compare the two ways).
inline bool blocks_on = true;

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
inline BlockWalk pass_blocks(const char* s, int end, int off, int col, long most);

#ifdef __SSE2__

namespace blocks_detail {

// The lanes of v whose unsigned byte lies in [lo, hi]: all ones there. The bytes are moved so
// that the range starts at the least signed byte, and one signed comparison tells.
inline __m128i in_range(__m128i v, unsigned char lo, unsigned char hi)
{
    const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(hi - lo + 1 - 128)));
}

inline unsigned lanes(__m128i m)
{
    return static_cast<unsigned>(_mm_movemask_epi8(m));
}

// The sum of the sixteen bytes of v.
inline int byte_sum(__m128i v)
{
    const __m128i halves = _mm_sad_epu8(v, _mm_setzero_si128());
    return _mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4);
}

// Lane i of the result: the sum of lanes 0 to i of v.
inline __m128i running_sums(__m128i v)
{
    v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
    return _mm_add_epi8(v, _mm_slli_si128(v, 8));
}

constexpr unsigned all_lanes = 0xFFFF;
constexpr unsigned char mark_lead = 0xCC;  // U+0300 to U+033F

inline bool is_later_or_mark(unsigned char b)
{
    return (b >= 0x80 && b <= 0xBF) || b == mark_lead;
}

inline bool is_wide_lead(unsigned char b)
{
    return b >= 0xE5 && b <= 0xE9;
}

}  // namespace blocks_detail

inline BlockWalk pass_blocks(const char* s, int end, int off, int col, long most)
{
    using namespace blocks_detail;
    BlockWalk walk{off, col, end, false};
    if (!blocks_on)
        return walk;
    long column = col;
    unsigned carry = 0;  // later bytes the leads of the block before expect in this one
    const int first = off;
    const __m128i one = _mm_set1_epi8(1);
    if (end - off >= block_bytes && static_cast<unsigned char>(s[off]) == mark_lead)
        return {off, col, off + 1, false};  // a mark with no base before it: a cell of its own
    for (; end - off >= block_bytes; off += block_bytes) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + off));
        const unsigned ascii = lanes(in_range(v, 0x20, 0x7E));
        if (ascii == all_lanes && carry == 0) {
            // Printable ASCII only, the commonest block: a cell a byte, no sequence to check.
            if (column + block_bytes > most) {
                const long lane = std::max(most - column, 0L);
                walk.off = off + static_cast<int>(lane);
                walk.col = static_cast<int>(column + lane);
                walk.reached = true;
                return walk;
            }
            column += block_bytes;
            continue;
        }
        const __m128i later_v = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)));
        const __m128i mark_v = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(mark_lead)));
        const __m128i wide_v = in_range(v, 0xE5, 0xE9);  // U+5000 to U+9FFF, two cells
        const unsigned later = lanes(later_v);
        const unsigned pair = lanes(in_range(v, 0xC2, 0xCC));  // U+0080 to U+033F
        const unsigned wide = lanes(wide_v);
        const unsigned known = ascii | later | pair | wide;
        const unsigned expected = pair << 1 | wide << 1 | wide << 2 | carry;
        const unsigned bad = (~known | (later ^ expected)) & all_lanes;
        if (bad != 0) {
            walk.retry = off + std::countr_zero(bad) + 1;
            break;
        }
        // The cells of each byte: one for a character start (marks U+0300 to U+033F have
        // none), one more for a wide lead.
        const __m128i starts_v = _mm_andnot_si128(_mm_or_si128(later_v, mark_v), one);
        const __m128i cells_v = _mm_add_epi8(starts_v, _mm_and_si128(wide_v, one));
        const long after = column + byte_sum(cells_v);
        if (after > most) {
            // The goal falls in this block: the first start whose cells pass it, unless its
            // own later bytes lie past the block (then it may be a truncated sequence).
            const __m128i sums_v = running_sums(cells_v);
            alignas(16) unsigned char sums[block_bytes];
            _mm_store_si128(reinterpret_cast<__m128i*>(sums), sums_v);
            // Columns left before most, -1 when none (a goal left of the walk's start).
            const auto room = static_cast<char>(std::clamp(most - column, -1L, 127L));
            const int lane = std::countr_zero(lanes(_mm_cmpgt_epi8(sums_v, _mm_set1_epi8(room))));
            const unsigned own = (pair | wide) >> lane & 1 ? 1u + (wide >> lane & 1) : 0u;
            if (lane + static_cast<int>(own) < block_bytes) {
                walk.off = off + lane;
                walk.col = static_cast<int>(column + sums[lane] - 1 - (wide >> lane & 1));
                walk.reached = true;
                return walk;
            }
            walk.retry = off + block_bytes;
            break;
        }
        column = after;
        carry = expected >> block_bytes;
    }
    if (off > first) {
        // The bytes after the last character start passed are its later bytes and marks, which
        // have no cells: that character starts one or two columns back.
        int last = off - 1;
        while (is_later_or_mark(static_cast<unsigned char>(s[last]))) --last;
        walk.off = last;
        walk.col =
            static_cast<int>(column - (is_wide_lead(static_cast<unsigned char>(s[last])) ? 2 : 1));
    }
    if (end - off < block_bytes)
        walk.retry = end;
    return walk;
}

#else

inline BlockWalk pass_blocks(const char* /*s*/, int end, int off, int col, long /*most*/)
{
    return {off, col, end, false};  // the character steps do it all
}

#endif

}  // namespace utf8
