// Character boundaries, widths and case partners of UTF-8 text. Only valid sequences count as
// characters; any other byte is a character of its own, so every byte of a file survives.
#include "utf8.hpp"

#include <langinfo.h>

#include <cstring>
#include <cwchar>
#include <cwctype>

namespace utf8 {

namespace {

bool is_control(unsigned char b)
{
    return b < 0x20 || b == 0x7F;
}

// A combining mark (or other zero-width character) that starts at s[0..avail).
bool is_mark(const char* s, int avail)
{
    if (static_cast<unsigned char>(s[0]) < 0xCC)
        return false;  // no combining mark below U+0300
    char32_t cp = 0;
    return decode(s, avail, &cp) > 0 && is_mark_code(cp);
}

// Marks attach to the character before them unless that is a tab or a control byte.
bool takes_marks(unsigned char b)
{
    return !is_control(b);
}

// Start of the sequence (or stray byte) that ends exactly at off > 0.
int sequence_before(const char* s, int off)
{
    for (int k = 1; k <= 4 && k <= off; ++k) {
        char32_t cp = 0;
        if (decode(s + off - k, k, &cp) == k)
            return off - k;
    }
    return off - 1;
}

}  // namespace

bool mark_by_library(char32_t cp)
{
    return wcwidth(static_cast<wchar_t>(cp)) == 0;
}

int width_by_library(char32_t cp)
{
    int width = wcwidth(static_cast<wchar_t>(cp));
    return width >= 1 ? width : 1;
}

void set_from_locale()
{
    active = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

int next(const char* s, int len, int off)
{
    if (!active || off >= len)
        return off + 1;
    char32_t cp = 0;
    int n = decode(s + off, len - off, &cp);
    bool base_takes = takes_marks(static_cast<unsigned char>(s[off]));
    off += n > 0 ? n : 1;
    if (!base_takes)
        return off;
    while (off < len && is_mark(s + off, len - off)) off += decode(s + off, len - off, &cp);
    return off;
}

int prev(const char* s, int /*len*/, int off)
{
    if (!active || off <= 0)
        return off - 1;
    int start = sequence_before(s, off);
    while (start > 0 && is_mark(s + start, off - start)) {
        int base = sequence_before(s, start);
        if (!takes_marks(static_cast<unsigned char>(s[base])))
            break;
        start = base;
    }
    return start;
}

int start(const char* s, int len, int off)
{
    if (!active || off <= 0 || off >= len)
        return off;
    for (int k = 0; k <= 3 && k <= off; ++k) {
        char32_t cp = 0;
        int n = decode(s + off - k, len - (off - k), &cp);
        if (n > k)
            return prev(s, len, off - k + n);
    }
    return prev(s, len, off + 1);
}

bool inside_sequence(const char* s, int len, int off)
{
    if (!active || (static_cast<unsigned char>(s[off]) & 0xC0) != 0x80)
        return false;
    for (int k = 1; k <= 3 && k <= off; ++k) {
        char32_t cp = 0;
        if (decode(s + off - k, len - (off - k), &cp) > k)
            return true;
    }
    return false;
}

bool continues(const char* s, int off, unsigned char c)
{
    if (!active || (c & 0xC0) != 0x80)
        return false;
    for (int k = 1; k <= 3 && k <= off; ++k) {
        auto b = static_cast<unsigned char>(s[off - k]);
        if ((b & 0xC0) == 0x80)
            continue;
        int need = b >= 0xC2 && b <= 0xDF   ? 2
                   : b >= 0xE0 && b <= 0xEF ? 3
                   : b >= 0xF0 && b <= 0xF4 ? 4
                                            : 0;
        return need > k;
    }
    return false;
}

bool incomplete_tail(const char* s, int len)
{
    return continues(s, len, 0x80);
}

int last_char_length(const char* s, int len)
{
    if (!active || len <= 0)
        return len > 0 ? 1 : 0;
    char32_t cp = 0;
    for (int k = 2; k <= 4 && k <= len; ++k)
        if (decode(s + len - k, k, &cp) == k)
            return k;
    return 1;
}

int cells(const char* s, int end, int off, int col, int tabwidth)
{
    auto b = static_cast<unsigned char>(s[off]);
    if (b == '\t')
        return tabwidth - col % tabwidth;
    if (is_control(b))
        return 2;
    if (!active || b < 0x80)
        return 1;
    char32_t cp = 0;
    if (decode(s + off, end - off, &cp) == 0)
        return 1;
    return width_of(cp);
}

long code_at(const char* s, int len, int off)
{
    auto b = static_cast<unsigned char>(s[off]);
    if (!active || b < 0x80)
        return b;
    char32_t cp = 0;
    return decode(s + off, len - off, &cp) > 0 ? static_cast<long>(cp) : -1;
}

int encode(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

bool is_alnum(char32_t cp)
{
    return iswalnum(static_cast<wint_t>(cp)) != 0;
}

namespace {

int encoded_length(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

char32_t same_length(char32_t cp, wint_t partner)
{
    auto other = static_cast<char32_t>(partner);
    if (other == cp || other > 0x10FFFF || (other >= 0xD800 && other <= 0xDFFF) ||
        encoded_length(other) != encoded_length(cp))
        return cp;
    return other;
}

}  // namespace

char32_t to_upper(char32_t cp)
{
    return same_length(cp, towupper(static_cast<wint_t>(cp)));
}

char32_t to_lower(char32_t cp)
{
    return same_length(cp, towlower(static_cast<wint_t>(cp)));
}

}  // namespace utf8
