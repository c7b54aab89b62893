// Cutting bytes read from a file into lines: the positions of many line ends found in one pass
// over the bytes, instead of one search per line, and a copy of a line's text made fast for
// short lines. Reading, the cipher and what a line becomes are fileio's and file's business.
#pragma once

#include <cstddef>
#include <cstring>

// A line where it lies in bytes read from a file: its text without the line end.
struct LineSpan
{
    const char* text;
    int nbytes;
};

// The whole lines at the front of bytes[0, n), at most most of them, in order: each is cut at an
// LF, which is left out, and when crlf is set a CR just before that LF is left out too (any other
// CR is text). Bytes after the last LF are no line yet. *used is set to the bytes the lines take
// with their line ends. n must not exceed INT_MAX.
[[nodiscard]] std::size_t cut_lines(const char* bytes,
                                    std::size_t n,
                                    bool crlf,
                                    LineSpan* spans,
                                    std::size_t most,
                                    std::size_t* used);

// The same, one memchr per line: what runs where the processor offers no vector compare, and the
// reference the fast one is checked against.
[[nodiscard]] std::size_t cut_lines_plain(const char* bytes,
                                          std::size_t n,
                                          bool crlf,
                                          LineSpan* spans,
                                          std::size_t most,
                                          std::size_t* used);

// Copies n bytes (width <= n <= 2 * width) as two copies of width bytes overlapping in the middle.
template <std::size_t width>
inline void copy_by_halves(char* to, const char* from, std::size_t n)
{
    std::memcpy(to, from, width);
    std::memcpy(to + n - width, from + n - width, width);
}

// Copies a line's text into its block. Most lines are short, and a library call per line costs
// more than copying them: up to 128 bytes go as fixed-size copies, a few loads and stores.
inline void copy_line_text(char* to, const char* from, std::size_t n)
{
    if (n > 128)
        std::memcpy(to, from, n);
    else if (n >= 64)
        copy_by_halves<64>(to, from, n);
    else if (n >= 32)
        copy_by_halves<32>(to, from, n);
    else if (n >= 16)
        copy_by_halves<16>(to, from, n);
    else if (n >= 8)
        copy_by_halves<8>(to, from, n);
    else if (n >= 4)
        copy_by_halves<4>(to, from, n);
    else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}
