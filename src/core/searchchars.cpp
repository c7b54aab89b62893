// The character scanner of plain searches for UTF-8 patterns. Every match has the byte length
// of the pattern, since case partners are taken only when their encodings are as long.
#include "searchchars.hpp"

#include <algorithm>
#include <cstring>

#include "globals.hpp"
#include "search.hpp"
#include "searchscan.hpp"
#include "utf8.hpp"

namespace search_detail {

bool needs_char_scan(const char* pattern)
{
    if (!utf8::active)
        return false;
    for (const char* p = pattern; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return true;
    return false;
}

namespace {

// One character of the text at (lp, off), moving past it: its code point (or the byte, for a
// stray byte or a line end read as '\r'), whether it is a valid multi-byte sequence. False on
// the header line.
bool read_char(LINE*& lp, int& off, const LINE* header, char32_t& cp, bool& multi)
{
    if (lp == header)
        return false;
    if (off == llength(lp)) {
        lp = lforw(lp);
        off = 0;
        cp = '\r';
        multi = false;
        return true;
    }
    int n = utf8::decode(lp->l_text + off, llength(lp) - off, &cp);
    multi = n > 1;
    if (n == 0) {
        cp = static_cast<unsigned char>(lp->l_text[off]);
        n = 1;
    }
    off += n;
    return true;
}

bool match_from(
    LINE*& lp, int& off, const char* pattern, int len, const CaseTables& ct, const LINE* header)
{
    for (int i = 0; i < len;) {
        char32_t pc = 0;
        int n = utf8::decode(pattern + i, len - i, &pc);
        bool pmulti = n > 1;
        if (n == 0) {
            pc = static_cast<unsigned char>(pattern[i]);
            n = 1;
        }
        i += n;
        char32_t tc = 0;
        bool tmulti = false;
        if (!read_char(lp, off, header, tc, tmulti) || tmulti != pmulti)
            return false;
        if (!pmulti) {
            if (tc > 0xFF || ct.fold[tc] != ct.fold[pc])
                return false;
        } else if (tc != pc && (ct.exact || utf8::to_lower(tc) != utf8::to_lower(pc))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool chars_match_at(LINE*& lp, int& off, const char* pattern, int len)
{
    CaseTables ct;
    make_case_tables(ct);
    LINE* l = lp;
    int o = off;
    if (!match_from(l, o, pattern, len, ct, curwp->w_bufp->b_linep))
        return false;
    lp = l;
    off = o;
    return true;
}

namespace {

// The bytes a match can begin with: the first byte of the pattern's first character and of its
// case partners.
void first_bytes(const char* pattern, int len, const CaseTables& ct, bool* can_start)
{
    std::memset(can_start, 0, 256 * sizeof(bool));
    char32_t cp = 0;
    int n = utf8::decode(pattern, len, &cp);
    auto first = static_cast<unsigned char>(pattern[0]);
    can_start[first] = true;
    if (n > 1) {
        if (!ct.exact) {
            char bytes[4];
            utf8::encode(utf8::to_lower(cp), bytes);
            can_start[static_cast<unsigned char>(bytes[0])] = true;
            utf8::encode(utf8::to_upper(cp), bytes);
            can_start[static_cast<unsigned char>(bytes[0])] = true;
        }
        return;
    }
    for (int c = 0; c < 256; ++c)
        if (ct.fold[c] == ct.fold[first])
            can_start[c] = true;
}

// A jump table over the bytes of every case form of the pattern (all of them as long as the
// pattern): shift[b] is how far a candidate's last byte b lets the scan move on, last[b] whether
// b can end a match. Only for patterns within one line.
struct Skips
{
    int shift[256];
    bool last[256];
};

void make_skips(const char* pattern, int len, const CaseTables& ct, Skips& sk)
{
    for (int b = 0; b < 256; ++b) {
        sk.shift[b] = len;
        sk.last[b] = false;
    }
    auto add = [&](int at, unsigned char b) {
        if (at < len - 1)
            sk.shift[b] = std::min(sk.shift[b], len - 1 - at);
        else
            sk.last[b] = true;
    };
    for (int i = 0; i < len;) {
        char32_t cp = 0;
        int n = utf8::decode(pattern + i, len - i, &cp);
        if (n > 1) {
            char32_t forms[3] = {cp, ct.exact ? cp : utf8::to_lower(cp),
                                 ct.exact ? cp : utf8::to_upper(cp)};
            for (char32_t form : forms) {
                char bytes[4];
                utf8::encode(form, bytes);
                for (int j = 0; j < n; ++j) add(i + j, static_cast<unsigned char>(bytes[j]));
            }
            i += n;
            continue;
        }
        auto b = static_cast<unsigned char>(pattern[i]);
        for (int c = 0; c < 256; ++c)
            if (ct.fold[c] == ct.fold[b])
                add(i, static_cast<unsigned char>(c));
        ++i;
    }
}

}  // namespace

int char_scanner(int direct, int beg_or_end, int repeats)
{
    LINE* const header = curwp->w_bufp->b_linep;
    const int len = static_cast<int>(std::strlen(pat));
    if (len == 0)
        return FALSE;
    CaseTables ct;
    make_case_tables(ct);
    bool can_start[256];
    first_bytes(pat, len, ct, can_start);
    const bool at_line_end = can_start['\r'];  // a candidate at each line end too
    const bool one_line = std::memchr(pat, '\r', static_cast<std::size_t>(len)) == nullptr;
    Skips sk;
    if (one_line)
        make_skips(pat, len, ct, sk);

    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    // Reverse: bytes from the start of lp to the position the scan started from.
    long base = off;
    int from = off - 1;  // reverse: the next candidate offset on lp
    for (;;) {
        int at = -1;
        if (direct == FORWARD) {
            if (lp == header)
                return FALSE;
            const auto* text = reinterpret_cast<const unsigned char*>(lp->l_text);
            const int used = llength(lp);
            if (one_line) {
                // Candidates whose last byte can end a match, found by jumps.
                int end = off + len - 1;
                while (end < used && !(sk.last[text[end]] && can_start[text[end - len + 1]]))
                    end += sk.shift[text[end]];
                off = end < used ? end - len + 1 : used;
                if (end < used)
                    at = off;
            } else {
                while (off < used && !can_start[text[off]]) ++off;
                if (off < used || at_line_end)
                    at = off;
            }
        } else {
            const auto* text = reinterpret_cast<const unsigned char*>(lp->l_text);
            int q = from;
            if (q == llength(lp) && !at_line_end)
                --q;
            while (q >= 0 && q < llength(lp) && !can_start[text[q]]) --q;
            if (q >= 0 && base - q >= len)
                at = q;
            else if (q >= 0)
                at = -2;  // too near the start: try the one before
            from = q - 1;
            if (q < 0) {
                if (lback(lp) == header)
                    return FALSE;
                lp = lback(lp);
                base += llength(lp) + 1;
                from = llength(lp);
                continue;
            }
            if (at == -2)
                continue;
        }
        if (at < 0) {  // forward: nothing more on this line
            lp = lforw(lp);
            off = 0;
            continue;
        }
        LINE* endline = lp;
        int endoff = at;
        if (at < llength(lp) && utf8::inside_sequence(lp->l_text, llength(lp), at)) {
            // A stray-byte pattern never matches inside a character.
        } else if (match_from(endline, endoff, pat, len, ct, header)) {
            matchline = lp;
            matchoff = at;
            matchlen = len;
            if (beg_or_end == PTEND)
                put_dot(endline, endoff);
            else
                put_dot(lp, at);
            if (save_plain_match() == ABORT)
                return ABORT;
            if (repeats <= 1)
                return TRUE;
            --repeats;
            if (direct == FORWARD) {
                lp = endline;
                off = endoff;
            } else {
                base = at;
                from = at - 1;
            }
            continue;
        }
        if (direct == FORWARD) {
            if (off == llength(lp)) {
                lp = lforw(lp);
                off = 0;
            } else {
                ++off;
            }
        }
    }
}

}  // namespace search_detail
