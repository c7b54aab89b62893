// Characters of the text: in a UTF-8 locale one valid UTF-8 sequence (with the combining marks
// after it) or one byte that is not part of one; in any other locale one byte. Every command
// that steps, measures or changes characters goes through these, so that none splits a sequence.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace utf8 {

// TRUE once start-up found a UTF-8 locale; never changed while the editor runs.
inline bool active = false;

void set_from_locale();  // reads the locale's character set

// Length of the valid sequence at s[0..avail) and its code point; 0 when the byte there starts
// none (stray continuation byte, truncated or overlong form, surrogate, 0xF5 to 0xFF).
inline int decode(const char* s, int avail, char32_t* cp)
{
    if (avail <= 0)
        return 0;
    auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    int len;
    char32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (len > avail)
        return 0;
    for (int i = 1; i < len; ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b & 0x3F);
    }
    if ((len == 3 && value < 0x800) || (len == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *cp = value;
    return len;
}

bool mark_by_library(char32_t cp);  // wcwidth says 0
int width_by_library(char32_t cp);  // wcwidth, at least 1

// A combining mark or other zero-width character; the common blocks without a library call.
inline bool is_mark_code(char32_t cp)
{
    if (cp < 0x300 || (cp >= 0x370 && cp <= 0x482) || (cp >= 0x3041 && cp <= 0x3098) ||
        (cp >= 0x30A0 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
        (cp >= 0xAC00 && cp <= 0xD7A3))
        return false;
    if (cp <= 0x36F)
        return true;  // the combining diacritical marks
    return mark_by_library(cp);
}

// Cells of a printable character: Latin to IPA one, CJK ideographs, kana and Hangul two.
inline int width_of(char32_t cp)
{
    if (cp < 0x300)
        return 1;
    if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3041 && cp <= 0x30FF) ||
        (cp >= 0xAC00 && cp <= 0xD7A3))
        return 2;
    return width_by_library(cp);
}

// The character at s[off] of a text of len bytes ends before the returned offset (off + 1 in a
// byte locale); combining marks after it belong to it.
int next(const char* s, int len, int off);
// Start of the character that ends at off (off - 1 in a byte locale); off must be > 0.
int prev(const char* s, int len, int off);
// Start of the character that holds byte off (off itself at a character start or in a byte
// locale).
int start(const char* s, int len, int off);

// TRUE when s[off] is a later byte of a valid sequence that starts before it.
bool inside_sequence(const char* s, int len, int off);

// TRUE when byte c, put at s[off], continues a sequence the bytes before it started (a typed
// character arrives one byte at a time).
bool continues(const char* s, int off, unsigned char c);

// TRUE when the last bytes of s[0..len) begin a sequence that still lacks bytes.
bool incomplete_tail(const char* s, int len);
// Bytes of the last character typed into s[0..len): its whole sequence (1 in a byte locale).
int last_char_length(const char* s, int len);

// Display cells of the character at s[off] (up to end) that starts at column col: tabs to the
// next tab stop, control bytes two ("^X"), wide characters two, others one.
int cells(const char* s, int end, int off, int col, int tabwidth);

// cells and next together, with one decoding: the cells of the character at s[off] (a UTF-8
// locale, a byte above ASCII) and, in *after, where the next character starts.
inline int cells_and_next(const char* s, int len, int off, int* after)
{
    char32_t cp = 0;
    int n = decode(s + off, len - off, &cp);
    int end = off + (n > 0 ? n : 1);
    for (;;) {
        char32_t mark = 0;
        int m = end < len && static_cast<unsigned char>(s[end]) >= 0xCC
                    ? decode(s + end, len - end, &mark)
                    : 0;
        if (m == 0 || !is_mark_code(mark))
            break;
        end += m;
    }
    *after = end;
    return n > 0 ? width_of(cp) : 1;
}

// How many of the bytes s[0..n) from the start are printable ASCII (0x20 to 0x7E), and with
// high_too the bytes 0x80 to 0xFF as well: each of them is a character one column wide (high
// bytes only in a byte locale), unless combining marks follow the last one. Eight bytes at a
// time.
inline int printable_ascii_run(const char* s, int n, bool high_too = false)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + i, sizeof(w));
        const std::uint64_t below_space = (w - ones * 0x20) & ~w & highs;
        const std::uint64_t other = high_too ? w ^ (ones * 0x7F) : 0;
        const std::uint64_t delete_byte = high_too ? (other - ones) & ~other & highs : 0;
        const std::uint64_t above_tilde = high_too ? 0 : ((w + ones) | w) & highs;  // 0x7F and up
        const std::uint64_t failed = below_space | delete_byte | above_tilde;
        if (failed == 0)
            continue;
        // Each test marks the first byte it fails on exactly (a borrow or carry only reaches
        // the bytes after it, the higher ones here), so the run ends at the lowest mark.
        if constexpr (std::endian::native == std::endian::little)
            return i + std::countr_zero(failed) / 8;
        break;
    }
    for (; i < n; ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x20 || b == 0x7F || (b > 0x7F && !high_too))
            break;
    }
    return i;
}

// Code point of the character at s[off] or -1 for a stray byte (the byte itself in a byte
// locale).
long code_at(const char* s, int len, int off);
// Writes the UTF-8 form of cp to out (at least 4 bytes); returns its length.
int encode(char32_t cp, char* out);

// A letter or digit of any script (ASCII letters, digits in a byte locale are the caller's).
bool is_alnum(char32_t cp);
// Case partners with an encoding of the same length, cp itself when there is none.
char32_t to_upper(char32_t cp);
char32_t to_lower(char32_t cp);

}  // namespace utf8
