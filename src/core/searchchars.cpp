// The character scanner of plain searches for UTF-8 patterns. Every match has the byte length
// of the pattern, since case partners are taken only when their encodings are as long.
#include "searchchars.hpp"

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
    if (off == lp->l_used) {
        lp = lp->l_fp;
        off = 0;
        cp = '\r';
        multi = false;
        return true;
    }
    int n = utf8::decode(lp->l_text + off, lp->l_used - off, &cp);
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

int char_scanner(int direct, int beg_or_end, int repeats)
{
    LINE* const header = curwp->w_bufp->b_linep;
    const int len = static_cast<int>(std::strlen(pat));
    if (len == 0)
        return FALSE;
    CaseTables ct;
    make_case_tables(ct);
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    long behind = 0;  // bytes from the candidate forward to the start position (reverse)
    for (;;) {
        if (direct == REVERSE) {
            // The candidate before; line ends count one byte.
            if (off == 0) {
                if (lp->l_bp == header)
                    return FALSE;
                lp = lp->l_bp;
                off = lp->l_used;
                behind += 1;
            } else {
                int start = utf8::prev(lp->l_text, lp->l_used, off);
                behind += off - start;
                off = start;
            }
            if (behind < len)
                continue;
        } else if (lp == header) {
            return FALSE;
        }
        LINE* endline = lp;
        int endoff = off;
        if (match_from(endline, endoff, pat, len, ct, header)) {
            matchline = lp;
            matchoff = off;
            matchlen = len;
            if (beg_or_end == PTEND)
                put_dot(endline, endoff);
            else
                put_dot(lp, off);
            if (save_plain_match() == ABORT)
                return ABORT;
            if (repeats <= 1)
                return TRUE;
            --repeats;
            if (direct == FORWARD) {
                lp = endline;
                off = endoff;
            } else {
                behind = 0;
            }
            continue;
        }
        if (direct == FORWARD) {
            if (off == lp->l_used) {
                lp = lp->l_fp;
                off = 0;
            } else {
                off = utf8::next(lp->l_text, lp->l_used, off);
            }
        }
    }
}

}  // namespace search_detail
