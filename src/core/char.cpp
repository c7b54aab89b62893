// Character classes: the two case tables every letter test and case change reads, and the word
// character rule. The tables are filled once at start-up and changed only by SETLOWER/SETUPPER.
#include "char.hpp"

#include <cstring>

#include "globals.hpp"
#include "line.hpp"
#include "records.hpp"
#include "utf8.hpp"

namespace {

// Lower-case letters of the upper half of code page 437 and their capitals (a letter without a
// capital in that character set is its own partner).
struct CasePair
{
    unsigned char lower;
    unsigned char upper;
};

// clang-format off
constexpr CasePair cp437_lower[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x83}, {0x84, 0x8E}, {0x85, 0x85}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0x88}, {0x89, 0x89}, {0x8A, 0x8A}, {0x8B, 0x8B}, {0x8C, 0x8C},
    {0x8D, 0x8D}, {0x91, 0x92}, {0x93, 0x93}, {0x94, 0x99}, {0x95, 0x95}, {0x96, 0x96},
    {0x97, 0x97}, {0x98, 0x98}, {0xA0, 0xA0}, {0xA1, 0xA1}, {0xA2, 0xA2}, {0xA3, 0xA3},
    {0xA4, 0xA5},
};
constexpr CasePair cp437_upper[] = {  // upper, its lower-case partner
    {0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82}, {0x92, 0x91}, {0x99, 0x94},
    {0x9A, 0x81}, {0xA5, 0xA4},
};
// clang-format on

}  // namespace

void INITCHARS()
{
    std::memset(lowcase, 0, sizeof(lowcase));
    std::memset(upcase, 0, sizeof(upcase));
    for (int c = 'a'; c <= 'z'; ++c) {
        lowcase[c] = static_cast<unsigned char>(c & ~0x20);
        upcase[c & ~0x20] = static_cast<unsigned char>(c);
    }
    utf8::set_from_locale();
    if (utf8::active) {
        // The bytes of multi-byte characters: letters (so words do not break inside them) that
        // case changes leave alone (so the encoding is never corrupted).
        for (int c = 0x80; c <= 0xFF; ++c) lowcase[c] = static_cast<unsigned char>(c);
        return;
    }
    for (const CasePair& p : cp437_lower) lowcase[p.lower] = p.upper;
    for (const CasePair& p : cp437_upper) upcase[p.lower] = p.upper;
}

int IS_LOWER(unsigned ch)
{
    return ch < 256 && lowcase[ch] != 0 ? TRUE : FALSE;
}

int IS_UPPER(unsigned ch)
{
    return ch < 256 && upcase[ch] != 0 ? TRUE : FALSE;
}

int ISLETTER(unsigned ch)
{
    return IS_UPPER(ch) || IS_LOWER(ch) ? TRUE : FALSE;
}

unsigned CHCASE(unsigned ch)
{
    if (IS_LOWER(ch))
        return lowcase[ch];
    if (IS_UPPER(ch))
        return upcase[ch];
    return ch;
}

int UPPERC(unsigned char ch)
{
    return IS_LOWER(ch) ? lowcase[ch] : ch;
}

int LOWERC(unsigned char ch)
{
    return IS_UPPER(ch) ? upcase[ch] : ch;
}

void UPPERCASE(unsigned char* cp)
{
    if (IS_LOWER(*cp))
        *cp = lowcase[*cp];
}

void LOWERCASE(unsigned char* cp)
{
    if (IS_UPPER(*cp))
        *cp = upcase[*cp];
}

int SETLOWER(const char* ch, const char* val)
{
    auto code = static_cast<unsigned char>(ch[0]);
    lowcase[code] = static_cast<unsigned char>(val[0]);
    return lowcase[code];
}

int SETUPPER(const char* ch, const char* val)
{
    auto code = static_cast<unsigned char>(ch[0]);
    upcase[code] = static_cast<unsigned char>(val[0]);
    return upcase[code];
}

int INWORD()
{
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    if (off >= llength(lp))
        return FALSE;
    int c = lgetc(lp, off);
    if (wlflag)
        return wordlist[c] ? TRUE : FALSE;
    if (utf8::active && c >= 0x80) {
        // A letter or digit of any script; a stray byte stays a letter as in the tables.
        long cp = utf8::code_at(lp->l_text, llength(lp), off);
        return cp < 0 || utf8::is_alnum(static_cast<char32_t>(cp)) ? TRUE : FALSE;
    }
    if (ISLETTER(static_cast<unsigned>(c)) || (c >= '0' && c <= '9') || c == '_')
        return TRUE;
    return FALSE;
}

int change_case_at(LINE* lp, int off, bool upper, bool* changed)
{
    int c = lgetc(lp, off);
    if (utf8::active && c >= 0x80) {
        char32_t cp = 0;
        int len = utf8::decode(lp->l_text + off, llength(lp) - off, &cp);
        if (len > 0) {
            char32_t other = upper ? utf8::to_upper(cp) : utf8::to_lower(cp);
            if (other != cp) {
                char bytes[4];
                utf8::encode(other, bytes);
                for (int i = 0; i < len; ++i) LPUTC(lp, off + i, bytes[i]);
                *changed = true;
            }
            return len;
        }
        return 1;  // a stray byte has no case
    }
    int other =
        upper ? UPPERC(static_cast<unsigned char>(c)) : LOWERC(static_cast<unsigned char>(c));
    if (other != c) {
        LPUTC(lp, off, other);
        *changed = true;
    }
    return 1;
}
