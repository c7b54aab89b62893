// Line ends found 64 bytes at a time: four 16-byte compares against LF give a 64-bit mask with a
// bit per line end, and each set bit becomes one line. A file of short lines otherwise pays a
// library call per line just to find where it ends.
#include "linescan.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The line from start to the LF at newline, without its line end.
inline LineSpan line_before(const char* bytes, std::size_t start, std::size_t newline, bool crlf)
{
    std::size_t length = newline - start;
    if (crlf && length > 0 && bytes[newline - 1] == '\r')
        --length;
    return LineSpan{bytes + start, static_cast<int>(length)};
}

#if defined(__SSE2__)
// Bit i set when block[i] is an LF.
inline std::uint64_t line_end_mask(const char* block)
{
    const __m128i lf = _mm_set1_epi8('\n');
    auto part = [&](int at) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
        return static_cast<std::uint64_t>(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
    };
    return part(0) | part(16) << 16 | part(32) << 32 | part(48) << 48;
}
#endif

// Goes on cutting with memchr: count lines are in spans already, the next one begins at start
// and holds no LF before from.
std::size_t cut_on_plain(const char* bytes,
                         std::size_t n,
                         bool crlf,
                         LineSpan* spans,
                         std::size_t most,
                         std::size_t count,
                         std::size_t start,
                         std::size_t from,
                         std::size_t* used)
{
    while (count < most && from < n) {
        const void* found = std::memchr(bytes + from, '\n', n - from);
        if (found == nullptr)
            break;
        auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
        spans[count++] = line_before(bytes, start, newline, crlf);
        start = from = newline + 1;
    }
    *used = start;
    return count;
}

}  // namespace

std::size_t cut_lines_plain(const char* bytes,
                            std::size_t n,
                            bool crlf,
                            LineSpan* spans,
                            std::size_t most,
                            std::size_t* used)
{
    return cut_on_plain(bytes, n, crlf, spans, most, 0, 0, 0, used);
}

std::size_t cut_lines(const char* bytes,
                      std::size_t n,
                      bool crlf,
                      LineSpan* spans,
                      std::size_t most,
                      std::size_t* used)
{
    std::size_t count = 0;
    std::size_t start = 0;  // where the next line begins
    std::size_t block = 0;  // the bytes before it have been searched
#if defined(__SSE2__)
    for (; block + 64 <= n && count < most; block += 64) {
        for (std::uint64_t ends = line_end_mask(bytes + block); ends != 0; ends &= ends - 1) {
            std::size_t newline = block + static_cast<std::size_t>(__builtin_ctzll(ends));
            spans[count++] = line_before(bytes, start, newline, crlf);
            start = newline + 1;
            if (count == most) {
                *used = start;
                return count;
            }
        }
    }
#endif
    // What is left (fewer than 64 bytes, or all without vector compares) is searched plainly.
    return cut_on_plain(bytes, n, crlf, spans, most, count, start, block, used);
}
