// Quick plain searching: candidates are the starts whose two chosen characters fit (see
// PlainFinder), found sixteen at a time with vector compares; each is then compared in full
// under the case rule. Most lines are looked at by a loop that makes no calls, a line of up to
// sixteen starts by one block compare.
#include "searchfast.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "searchlanes.hpp"
#include "shell.hpp"

namespace search_detail {

namespace {

bool matches_at(const PlainFinder& f, const unsigned char* text)
{
    for (int j = 0; j < f.len; ++j)
        if (f.fold[text[j]] != f.fold[f.pat[j]])
            return false;
    return true;
}

// The candidates among sixteen starts, from the bytes at at[0] and at[1] of each.
inline unsigned candidates_of(const PlainFinder& f, const Bytes& a, const Bytes& b)
{
    auto hit = ((a == f.pick0[0]) | (a == f.pick0[1])) & ((b == f.pick1[0]) | (b == f.pick1[1]));
    return lane_bits(hit);
}

// The candidates among the sixteen starts from text.
inline unsigned candidates(const PlainFinder& f, const unsigned char* text)
{
    return candidates_of(f, load(text + f.at[0]), load(text + f.at[1]));
}

// The first start at or after from where the pattern matches inside text[0, len); -1 if none.
int find_in_line(const PlainFinder& f, const unsigned char* text, int from, int len)
{
    const int last_start = len - f.len;
    int i = from;
    if constexpr (std::endian::native == std::endian::little) {
        if (i + 15 <= last_start) {
            for (;; i += 16) {
                unsigned bits;
                int base = i;
                if (i + 15 <= last_start) {
                    bits = candidates(f, text + i);
                } else {
                    if (i > last_start)
                        break;
                    // The last starts: a block that ends at the last one, without those done.
                    base = last_start - 15;
                    bits = candidates(f, text + base) & (0xFFFFu << (i - base));
                }
                for (; bits != 0; bits &= bits - 1) {
                    int at = base + std::countr_zero(bits);
                    if (matches_at(f, text + at))
                        return at;
                }
                if (base != i)
                    break;
            }
            return -1;
        }
    }
    for (; i <= last_start; ++i)
        if ((text[i] == f.first[0] || text[i] == f.first[1]) && matches_at(f, text + i))
            return i;
    return -1;
}

// The last start at or before last where the pattern matches (the text holds the pattern's
// length from there on); -1 if none.
int find_in_line_backward(const PlainFinder& f, const unsigned char* text, int last)
{
    int i = last;  // the last start not yet looked at
    if constexpr (std::endian::native == std::endian::little) {
        for (; i >= 15; i -= 16) {
            const int base = i - 15;
            for (unsigned bits = candidates(f, text + base); bits != 0;) {
                const int lane = 31 - std::countl_zero(bits);
                if (matches_at(f, text + base + lane))
                    return base + lane;
                bits &= ~(1u << lane);
            }
        }
    }
    for (; i >= 0; --i)
        if ((text[i] == f.first[0] || text[i] == f.first[1]) && matches_at(f, text + i))
            return i;
    return -1;
}

// Whether a line of len bytes from text is looked at in one block: at most sixteen starts,
// and the block's bytes in the page of its first one.
inline bool one_block(const PlainFinder& f, const unsigned char* text, int len)
{
    return len > 0 && len - f.len < 16 && same_page(text, f.at[1] + 15);
}

// The candidates of a line looked at in one block (lanes past its last start cleared).
inline unsigned block_candidates(const PlainFinder& f, const unsigned char* text, int starts)
{
    return candidates_of(f, load_over(text + f.at[0]), load_over(text + f.at[1])) &
           low_lanes(starts);
}

// The first start of a match in the whole text[0, len); -1 if none.
inline int first_in_line(const PlainFinder& f, const unsigned char* text, int len)
{
    if (!one_block(f, text, len))
        return find_in_line(f, text, 0, len);
    for (unsigned bits = block_candidates(f, text, len - f.len + 1); bits != 0; bits &= bits - 1) {
        const int at = std::countr_zero(bits);
        if (matches_at(f, text + at))
            return at;
    }
    return -1;
}

// The last start at or before last of a match inside text[0, len); -1 if none.
inline int last_in_line(const PlainFinder& f, const unsigned char* text, int len, int last)
{
    if (!one_block(f, text, len))
        return last >= 0 ? find_in_line_backward(f, text, last) : -1;
    for (unsigned bits = block_candidates(f, text, last + 1); bits != 0;) {
        const int at = 31 - std::countl_zero(bits);
        if (matches_at(f, text + at))
            return at;
        bits &= ~(1u << at);
    }
    return -1;
}

// Whether the quick scan gives the jump-table scan's result for pat under ct.
bool quick_scan_agrees(const unsigned char* pat, int len, const CaseTables& ct)
{
    // How many characters compare equal to each folded value.
    int class_size[256] = {};
    for (int c = 0; c < 256; ++c) ++class_size[ct.fold[c]];
    for (int j = 0; j < len; ++j) {
        unsigned char p = pat[j];
        unsigned char partner = ct.other[p];
        // The jump tables give a character and its case partner the same jump: the scans agree
        // when nothing but those two equals p, and the partnership goes both ways.
        if (p == '\r' || ct.other[partner] != p || ct.fold['\r'] == ct.fold[p])
            return false;
        int allowed = partner != p && ct.fold[partner] == ct.fold[p] ? 2 : 1;
        if (class_size[ct.fold[p]] != allowed)
            return false;
    }
    return true;
}

}  // namespace

namespace {

// How often a byte turns up in text, roughly, in parts of ten thousand: English letter
// frequencies, spaces, and little of anything else.
int commonness(unsigned char c)
{
    static const short lower[26] = {820, 150, 280, 430, 1270, 220, 200, 610, 700, 15,  80, 400, 240,
                                    670, 750, 190, 10,  600,  630, 910, 280, 100, 240, 15, 200, 7};
    if (c >= 'a' && c <= 'z')
        return lower[c - 'a'];
    if (c >= 'A' && c <= 'Z')
        return lower[c - 'A'] / 10;
    if (c == ' ')
        return 1800;
    if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '\t')
        return 50;
    return c >= 0x80 ? 30 : 10;
}

// The finder for pat (len bytes) under ct, once the quick scan is known to agree.
void fill_finder(PlainFinder& f, const unsigned char* pat, std::size_t len, const CaseTables& ct)
{
    auto partner_or_self = [&](unsigned char p) {
        return ct.fold[ct.other[p]] == ct.fold[p] ? ct.other[p] : p;
    };
    f.pat = pat;
    f.fold = ct.fold;
    f.len = static_cast<int>(len);
    f.first[0] = pat[0];
    f.first[1] = partner_or_self(pat[0]);
    // The two characters least often met: fewest candidates to compare in full.
    auto cost = [&](std::size_t j) {
        const unsigned char other = partner_or_self(pat[j]);
        return commonness(pat[j]) + (other != pat[j] ? commonness(other) : 0);
    };
    std::size_t rare[2] = {0, 0};
    for (std::size_t j = 1; j < len; ++j)
        if (cost(j) < cost(rare[0]))
            rare[0] = j;
    if (len > 1) {
        rare[1] = rare[0] == 0 ? 1 : 0;
        for (std::size_t j = 0; j < len; ++j)
            if (j != rare[0] && cost(j) < cost(rare[1]))
                rare[1] = j;
    }
    f.at[0] = static_cast<int>(rare[0] < rare[1] ? rare[0] : rare[1]);
    f.at[1] = static_cast<int>(rare[0] < rare[1] ? rare[1] : rare[0]);
    for (int k = 0; k < 2; ++k) {
        f.pick0[k] = splat(k == 0 ? pat[f.at[0]] : partner_or_self(pat[f.at[0]]));
        f.pick1[k] = splat(k == 0 ? pat[f.at[1]] : partner_or_self(pat[f.at[1]]));
    }
    // The neighbours least often met, for the scan with marks.
    std::size_t pair = 0;
    for (std::size_t j = 1; j + 1 < len; ++j)
        if (cost(j) + cost(j + 1) < cost(pair) + cost(pair + 1))
            pair = j;
    const std::size_t after = len > 1 ? pair + 1 : pair;
    f.pair_at = static_cast<int>(pair);
    for (int k = 0; k < 2; ++k) {
        f.pair0[k] = splat(k == 0 ? pat[pair] : partner_or_self(pat[pair]));
        f.pair1[k] = splat(k == 0 ? pat[after] : partner_or_self(pat[after]));
    }
}

}  // namespace

const PlainFinder* plain_finder(const unsigned char* pat, const CaseTables& ct)
{
    // A replace scans once for every match: the finder for the same pattern and tables is kept
    // (with copies of both, which it points at).
    static unsigned char last_pat[NPAT];
    static CaseTables last_ct;
    static PlainFinder last_finder;
    static bool last_answer = false;
    static bool valid = false;
    std::size_t len = std::strlen(reinterpret_cast<const char*>(pat));
    if (len == 0 || len >= NPAT)
        return nullptr;
    if (!valid || std::memcmp(last_pat, pat, len + 1) != 0 ||
        std::memcmp(last_ct.fold, ct.fold, sizeof(ct.fold)) != 0 ||
        std::memcmp(last_ct.other, ct.other, sizeof(ct.other)) != 0) {
        last_answer = quick_scan_agrees(pat, static_cast<int>(len), ct);
        std::memcpy(last_pat, pat, len + 1);
        last_ct = ct;
        valid = true;
        if (last_answer)
            fill_finder(last_finder, last_pat, len, last_ct);
    }
    return last_answer ? &last_finder : nullptr;
}

bool plain_finder_setup(PlainFinder& f, const unsigned char* pat, const CaseTables& ct)
{
    const PlainFinder* kept = plain_finder(pat, ct);
    if (kept == nullptr)
        return false;
    f = *kept;
    f.pat = pat;
    f.fold = ct.fold;
    return true;
}

bool plain_in_line(const PlainFinder& f, const LINE* lp)
{
    return first_in_line(f, reinterpret_cast<const unsigned char*>(lp->l_text), llength(lp)) >= 0;
}

namespace {

// Whether the pattern's characters stand around its character at pair_at, found at p: each
// one right after the one before, or after a run of bytes above ASCII that begins with a byte
// that may begin a mark. The runs hold nothing the ASCII pattern has, so the walk is one way.
bool marked_at(const PlainFinder& f, const unsigned char* text, int len, int p)
{
    int at = p;
    for (int j = f.pair_at + 1; j < f.len; ++j) {
        ++at;
        if (at < len && text[at] >= 0xCC)
            while (at < len && text[at] >= 0x80) ++at;
        if (at >= len || f.fold[text[at]] != f.fold[f.pat[j]])
            return false;
    }
    at = p;
    for (int j = f.pair_at - 1; j >= 0; --j) {
        --at;
        if (at >= 0 && text[at] >= 0x80) {
            while (at >= 0 && text[at] >= 0x80) --at;
            if (at < 0 || text[at + 1] < 0xCC)
                return false;
        }
        if (at < 0 || f.fold[text[at]] != f.fold[f.pat[j]])
            return false;
    }
    return true;
}

// The starts among sixteen, from the bytes at pair_at (a) and after it (b) of each, whose
// character at pair_at is followed by the next one or by a byte above ASCII. The compares give
// all ones or zero and a lane's bit is its top one, so b itself stands for "above ASCII".
inline unsigned marked_candidates_of(const PlainFinder& f, const Bytes& a, const Bytes& b)
{
    const Lanes first = (a == f.pair0[0]) | (a == f.pair0[1]);
    const Lanes second = std::bit_cast<Lanes>(b) | (b == f.pair1[0]) | (b == f.pair1[1]);
    return lane_bits(first & second);
}

// Whether one of the candidate starts (bits) from base holds the pattern with marks. Out of
// line: the scan's loop stays in registers.
[[gnu::noinline]] bool marked_among(
    const PlainFinder& f, const unsigned char* text, int len, int base, unsigned bits)
{
    for (; bits != 0; bits &= bits - 1)
        if (marked_at(f, text, len, base + std::countr_zero(bits) + f.pair_at))
            return true;
    return false;
}

// in_line_marked for the line's text; as quick as the plain scan where nothing is found, which
// most lines are.
bool marked_in_text(const PlainFinder& f, const unsigned char* text, int len)
{
    const int last_start = len - f.len;
    if (last_start < 0)
        return false;
    const unsigned char* const at_pair = text + f.pair_at;
    if constexpr (std::endian::native == std::endian::little) {
        if (last_start < 16 && same_page(at_pair, 16)) {
            // One block, the lanes past the last start cleared.
            const unsigned bits =
                marked_candidates_of(f, load_over(at_pair), load_over(at_pair + 1)) &
                low_lanes(last_start + 1);
            return bits != 0 && marked_among(f, text, len, 0, bits);
        }
        if (last_start >= 15) {
            int i = 0;
            for (; i + 15 <= last_start; i += 16)
                if (const unsigned bits =
                        marked_candidates_of(f, load(at_pair + i), load(at_pair + i + 1));
                    bits != 0 && marked_among(f, text, len, i, bits))
                    return true;
            if (i > last_start)
                return false;
            // The last starts: a block that ends at the last one, without those done.
            const int base = last_start - 15;
            const unsigned bits =
                marked_candidates_of(f, load(at_pair + base), load(at_pair + base + 1)) &
                (0xFFFFu << (i - base));
            return bits != 0 && marked_among(f, text, len, base, bits);
        }
    }
    const unsigned char first = f.fold[f.pat[f.pair_at]];
    const unsigned char second = f.fold[f.pat[f.pair_at + 1]];
    for (int i = 0; i <= last_start; ++i) {
        const unsigned char next = at_pair[i + 1];
        if (f.fold[at_pair[i]] == first && (next >= 0x80 || f.fold[next] == second) &&
            marked_at(f, text, len, i + f.pair_at))
            return true;
    }
    return false;
}

inline const unsigned char* text_of(const LINE* lp)
{
    return reinterpret_cast<const unsigned char*>(lp->l_text);
}

}  // namespace

int first_match(const PlainFinder& f, const unsigned char* text, int len)
{
    return first_in_line(f, text, len);
}

int last_match(const PlainFinder& f, const unsigned char* text, int len, int last)
{
    return last_in_line(f, text, len, last);
}

bool may_hold_marked(const PlainFinder& f, const unsigned char* text, int len)
{
    return f.len > 1 ? marked_in_text(f, text, len) : first_in_line(f, text, len) >= 0;
}

bool in_line_marked(const PlainFinder& f, const LINE* lp)
{
    return may_hold_marked(f, text_of(lp), llength(lp));
}

LINE* line_holding(
    const PlainFinder& f, LINE* lp, const LINE* header, int dir, bool marks, long& passed)
{
    unsigned lines = 0;
    for (; lp != header; lp = dir == 0 ? lforw(lp) : lback(lp)) {
        const unsigned char* text = text_of(lp);
        const int len = llength(lp);
        if (marks ? may_hold_marked(f, text, len) : first_in_line(f, text, len) >= 0)
            return lp;
        ++passed;
        if ((++lines & 0xFFF) == 0)
            LONGOP(TRUE);
    }
    return nullptr;
}

bool plain_find_forward(const PlainFinder& f, LINE*& lp, int& off, const LINE* header)
{
    if (lp == header)
        return false;
    if (off > 0) {
        // The rest of the first line.
        const int at = find_in_line(f, text_of(lp), off, llength(lp));
        if (at >= 0) {
            off = at;
            return true;
        }
        lp = lforw(lp);
        off = 0;
    }
    unsigned lines = 0;
    for (; lp != header; lp = lforw(lp)) {
        const int at = first_in_line(f, text_of(lp), llength(lp));
        if (at >= 0) {
            off = at;
            return true;
        }
        if ((++lines & 0xFFF) == 0)
            LONGOP(TRUE);
    }
    return false;
}

bool plain_find_backward(const PlainFinder& f, LINE*& lp, int& off, const LINE* header)
{
    unsigned lines = 0;
    int last = off - f.len;  // the last start: the match ends at or before off
    for (;;) {
        const int at = last_in_line(f, text_of(lp), llength(lp), last);
        if (at >= 0) {
            off = at;
            return true;
        }
        lp = lback(lp);
        if (lp == header)
            return false;
        last = llength(lp) - f.len;
        if ((++lines & 0xFFF) == 0)
            LONGOP(TRUE);
    }
}

}  // namespace search_detail
