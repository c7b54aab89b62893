// Cutting bytes read from a file into lines: the positions of many line ends found in one pass
// over the bytes, instead of one search per line. It only finds where lines end; reading, the
// cipher and what a line becomes are fileio's and file's business.
#pragma once

#include <cstddef>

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
