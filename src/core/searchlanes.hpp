// Sixteen bytes of text at a time for the scanners: loads (also past the end of a line's text,
// inside its page), lane masks and the search for the first or last of two byte values.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search_detail {

using Bytes = unsigned char __attribute__((vector_size(16)));
using Lanes = decltype(Bytes{} < Bytes{1});  // what compares of Bytes give: all ones or zero

// b in all sixteen lanes.
inline Bytes splat(int b)
{
    Bytes lanes;
    for (int i = 0; i < 16; ++i) lanes[i] = static_cast<unsigned char>(b);
    return lanes;
}

// One bit for each lane of a compare result, lane 0 in bit 0.
template <typename Lanes>
inline unsigned lane_bits(const Lanes& hit)
{
    static_assert(sizeof(Lanes) == 16);
#if defined(__SSE2__)
    __m128i v;
    std::memcpy(&v, &hit, sizeof(v));
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    std::uint64_t words[2];
    std::memcpy(words, &hit, sizeof(words));
    auto gather = [](std::uint64_t w) {
        return static_cast<unsigned>((((w >> 7) & 0x0101010101010101ULL) * 0x0102040810204080ULL) >>
                                     56);
    };
    return gather(words[0]) | gather(words[1]) << 8;
#endif
}

// Sixteen bytes from p.
inline Bytes load(const unsigned char* p)
{
    Bytes v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Sixteen bytes from p of which only those before the end of a line's text count: the rest may
// lie past the line's block, so callers read them only inside the page of p (see same_page),
// where nothing faults. The address sanitizer would take the read for an overflow; it is left
// unchecked.
using LooseBytes = unsigned char __attribute__((vector_size(16), aligned(1), may_alias));
[[gnu::no_sanitize_address]] inline Bytes load_over(const unsigned char* p)
{
    return *reinterpret_cast<const LooseBytes*>(p);
}

// Whether p and the n bytes after it lie in one page (of the smallest size pages come in).
inline bool same_page(const unsigned char* p, int n)
{
    constexpr std::uintptr_t page = 4096;
    return (reinterpret_cast<std::uintptr_t>(p) & (page - 1)) + static_cast<std::uintptr_t>(n) <
           page;
}

// Lanes 0 to n - 1 (none for n <= 0; n at most 16).
inline unsigned low_lanes(int n)
{
    return (1u << (n < 0 ? 0 : n)) - 1;
}

// The first offset from from on, below len, whose byte is a or b; len if none.
inline int first_of_two(
    const unsigned char* text, int from, int len, const Bytes& a, const Bytes& b)
{
    int i = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 16 <= len; i += 16) {
            const Bytes v = load(text + i);
            if (const unsigned bits = lane_bits((v == a) | (v == b)); bits != 0)
                return i + std::countr_zero(bits);
        }
        if (i < len && same_page(text + i, 15)) {
            const Bytes v = load_over(text + i);
            const unsigned bits = lane_bits((v == a) | (v == b)) & low_lanes(len - i);
            return bits != 0 ? i + std::countr_zero(bits) : len;
        }
    }
    for (; i < len; ++i)
        if (text[i] == a[0] || text[i] == b[0])
            return i;
    return len;
}

// The last offset below end whose byte is a or b; -1 if none.
inline int last_of_two(const unsigned char* text, int end, const Bytes& a, const Bytes& b)
{
    int i = end;  // the bytes before i are still to look at
    if constexpr (std::endian::native == std::endian::little) {
        for (; i >= 16; i -= 16) {
            const Bytes v = load(text + i - 16);
            if (const unsigned bits = lane_bits((v == a) | (v == b)); bits != 0)
                return i - 16 + 31 - std::countl_zero(bits);
        }
    }
    for (; i > 0; --i)
        if (text[i - 1] == a[0] || text[i - 1] == b[0])
            return i - 1;
    return -1;
}

}  // namespace search_detail
