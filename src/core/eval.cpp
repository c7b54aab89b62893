// Values of tokens and the conversions between strings, 16-bit integers and truth values, with
// the small string helpers the functions and variables share. Every value is a string; results
// live in static buffers that the caller copies before the next evaluation.
#include "eval.hpp"

#include <climits>
#include <cstdint>
#include <cstring>

#include "buffer.hpp"
#include "char.hpp"
#include "display.hpp"
#include "exec.hpp"
#include "exec_internal.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "search.hpp"

namespace {

// The pane whose point a "#" read of bp uses: the current pane for the current buffer, else
// the first pane showing bp; null when no pane shows it (its saved point is used then).
WINDOW* pane_of(BUFFER* bp)
{
    if (bp->b_nwnd == 0)
        return nullptr;
    if (curwp != nullptr && curwp->w_bufp == bp)
        return curwp;
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
            if (wp->w_bufp == bp)
                return wp;
    return nullptr;
}

// The rest of a line of bp at its point; the point goes to the start of the next line.
const char* read_buffer_line(BUFFER* bp)
{
    static char value[NSTRING];
    WINDOW* wp = pane_of(bp);
    LINE* dotp = wp != nullptr ? wp->w_dotp : bp->b_dotp;
    int doto = wp != nullptr ? wp->w_doto : bp->b_doto;
    if (dotp == bp->b_linep)
        return "<END>";
    int len = llength(dotp) - doto;
    if (len > NSTRING - 1)
        len = NSTRING - 1;
    if (len < 0)
        len = 0;
    std::memcpy(value, dotp->l_text + doto, static_cast<std::size_t>(len));
    value[len] = '\0';
    dotp = lforw(dotp);
    if (wp != nullptr) {
        wp->w_dotp = dotp;
        wp->w_doto = 0;
        wp->w_flag |= WIN_MOVE;
    } else {
        bp->b_dotp = dotp;
        bp->b_doto = 0;
    }
    return value;
}

// Evaluates the text after a token's sigil and writes the value back into the token.
void evaluate_rest(char* token)
{
    char rest[NSTRING];
    copy_cut(rest, token + 1, NSTRING);
    copy_cut(token, FIXNULL(GETVAL(rest)), NSTRING);
}

}  // namespace

int ASC_INT(const char* s)
{
    return asc_int_cut(s, INT_MAX);
}

int asc_int_cut(const char* s, int limit)
{
    int i = 0;
    while (i < limit && (s[i] == ' ' || s[i] == '\t')) ++i;
    int sign = 1;
    if (i < limit && s[i] == '-') {
        sign = -1;
        ++i;
    }
    if (i < limit && s[i] == '+')
        ++i;
    // Arithmetic modulo 2^16 at every step gives the same low 16 bits as at the end.
    unsigned value = 0;
    while (i < limit && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + static_cast<unsigned>(s[i] - '0');
        ++i;
    }
    if (sign < 0)
        value = 0U - value;
    return static_cast<std::int16_t>(value & 0xFFFF);
}

char* INT_ASC(int i)
{
    // A buffer of its own, so that a LONG_ASC result is not overwritten by it.
    static char text[16];
    return int_digits(i, text + sizeof(text) - 1);
}

char* int_digits(int i, char* end)
{
    char* p = end;
    *p = '\0';
    unsigned magnitude = i < 0 ? 0U - static_cast<unsigned>(i) : static_cast<unsigned>(i);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (i < 0)
        *--p = '-';
    return p;
}

char* LONG_ASC(long n)
{
    static char text[24];
    char* p = text + sizeof(text) - 1;
    *p = '\0';
    // Work on the magnitude as unsigned so that the most negative value has its digits too.
    unsigned long magnitude =
        n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0)
        *--p = '-';
    return p;
}

int STOL(const char* s)
{
    return stol_cut(s, INT_MAX);
}

int stol_cut(const char* s, int limit)
{
    if (limit <= 0)
        return FALSE;
    if (s[0] == 'F')
        return FALSE;
    if (s[0] == 'T')
        return TRUE;
    return asc_int_cut(s, limit) != 0 ? TRUE : FALSE;
}

const char* LTOS(int val)
{
    return val ? truem : falsem;
}

int ABSV(int x)
{
    return x < 0 ? -x : x;
}

const char* FIXNULL(const char* s)
{
    return s == nullptr ? "" : s;
}

int BINARY(const char* key, const char* (*tval)(int), int tlength)
{
    int low = 0;
    int high = tlength - 1;
    while (low <= high) {
        int i = (low + high) / 2;
        int cmp = std::strcmp(key, tval(i));
        if (cmp == 0)
            return i;
        if (cmp < 0)
            high = i - 1;
        else
            low = i + 1;
    }
    return -1;
}

const char* FUNVAL(int i)
{
    return funcs[i].f_name;
}

const char* ENVVAL(int i)
{
    return envars[i];
}

char* MKUPPER(char* s)
{
    for (char* p = s; *p != '\0'; ++p)
        *p = static_cast<char>(UPPERC(static_cast<unsigned char>(*p)));
    return s;
}

char* MKLOWER(char* s)
{
    for (char* p = s; *p != '\0'; ++p)
        *p = static_cast<char>(LOWERC(static_cast<unsigned char>(*p)));
    return s;
}

char* TRIMSTR(char* s)
{
    int len = static_cast<int>(std::strlen(s));
    while (len > 0 && (s[len - 1] == ' ' || s[len - 1] == '\t')) --len;
    s[len] = '\0';
    return s;
}

int IS_NUM(const char* s)
{
    while (*s == ' ' || *s == '\t') ++s;
    if (*s == '-' || *s == '+')
        ++s;
    int period = FALSE;
    while ((*s >= '0' && *s <= '9') || (*s == '.' && !period)) {
        if (*s == '.')
            period = TRUE;
        ++s;
    }
    while (*s == ' ' || *s == '\t') ++s;
    return *s == '\0' ? TRUE : FALSE;
}

int SINDEX(const char* source, const char* pattern)
{
    for (int start = 0; source[start] != '\0'; ++start) {
        int i = 0;
        while (pattern[i] != '\0' && source[start + i] != '\0' &&
               EQ(static_cast<unsigned char>(source[start + i]),
                  static_cast<unsigned char>(pattern[i])))
            ++i;
        if (pattern[i] == '\0')
            return start + 1;
    }
    return 0;
}

char* XLAT(const char* source, const char* lookup, const char* trans)
{
    static char result[NSTRING];
    std::size_t translen = std::strlen(trans);
    int out = 0;
    for (; *source != '\0' && out < NSTRING - 1; ++source) {
        char c = *source;
        // The first occurrence in lookup counts; one beyond the translation stays as it is.
        if (const char* hit = std::strchr(lookup, c); hit != nullptr && c != '\0') {
            std::size_t at = static_cast<std::size_t>(hit - lookup);
            if (at < translen)
                c = trans[at];
        }
        result[out++] = c;
    }
    result[out] = '\0';
    return result;
}

long ERND()
{
    constexpr long q = 127773;
    constexpr long r = 2836;
    long hi = seed / q;
    long lo = seed % q;
    long t = 16807 * lo - r * hi;
    seed = t > 0 ? t : t + 2147483647L;
    return seed;
}

const char* GETVAL(char* token)
{
    switch (GETTYP(token)) {
        case TKNUL:
            return "";
        case TKARG: {
            static char answer[NSTRING];
            evaluate_rest(token);
            mlwrite("%s", token);
            int status = GETSTRING(answer, NSTRING, CTOEC('\r'));
            if (status == ABORT)
                return nullptr;
            if (status != TRUE)
                answer[0] = '\0';
            return answer;
        }
        case TKBUF: {
            evaluate_rest(token);
            BUFFER* bp = BFIND(token, FALSE, 0);
            if (bp == nullptr)
                return nullptr;
            return read_buffer_line(bp);
        }
        default:
            return value_of(token);
    }
}

const char* value_of(const char* token)
{
    switch (GETTYP(token)) {
        case TKNUL:
            return "";
        case TKVAR:
            return GTUSR(token + 1);
        case TKENV:
            return GTENV(token + 1);
        case TKFUN:
            return GTFUN(token + 1);
        case TKDIR:
        case TKLBL:
            return nullptr;
        case TKSTR:
            return token + 1;
        default:
            return token;
    }
}
