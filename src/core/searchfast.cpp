// Quick plain forward search: candidates are the positions whose character and the one
// len - 1 further on can start and end a match, found sixteen at a time with vector compares;
// each is then compared in full under the case rule.
#include "searchfast.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "shell.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search_detail {

namespace {

// b in all sixteen lanes.
Bytes splat(int b)
{
    Bytes lanes;
    for (int i = 0; i < 16; ++i) lanes[i] = static_cast<unsigned char>(b);
    return lanes;
}

bool matches_at(const PlainFinder& f, const unsigned char* text)
{
    for (int j = 0; j < f.len; ++j)
        if (f.fold[text[j]] != f.fold[f.pat[j]])
            return false;
    return true;
}

// One bit for each lane of a compare result, lane 0 in bit 0.
template <typename Lanes>
unsigned lane_bits(const Lanes& hit)
{
    static_assert(sizeof(Lanes) == 16);
#if defined(__SSE2__)
    __m128i v;
    std::memcpy(&v, &hit, sizeof(v));
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    std::uint64_t words[2];
    std::memcpy(words, &hit, sizeof(words));
    auto gather = [](std::uint64_t w) {
        return static_cast<unsigned>((((w >> 7) & 0x0101010101010101ULL) * 0x0102040810204080ULL) >>
                                     56);
    };
    return gather(words[0]) | gather(words[1]) << 8;
#endif
}

// The candidates among the sixteen starts from text: their first and last characters fit.
unsigned candidates(const PlainFinder& f, const unsigned char* text)
{
    Bytes a;
    Bytes b;
    std::memcpy(&a, text, sizeof(a));
    std::memcpy(&b, text + f.len - 1, sizeof(b));
    auto hit = ((a == f.first0) | (a == f.first1)) & ((b == f.last0) | (b == f.last1));
    return lane_bits(hit);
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
    f.last[0] = pat[len - 1];
    f.last[1] = partner_or_self(pat[len - 1]);
    std::memset(f.carries, 0, sizeof(f.carries));
    for (std::size_t j = 0; j + 1 < len; ++j)
        for (int c = 0; c < 256; ++c)
            if (ct.fold[c] == ct.fold[pat[j]])
                f.carries[c] = true;
    f.carry_pairs = 0;
    bool paired[256] = {};
    for (int c = 0; c < 256 && f.carry_pairs >= 0; ++c) {
        if (!f.carries[c] || paired[c])
            continue;
        const int partner = c ^ 0x20;
        const bool letter_pair = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && f.carries[partner];
        if (f.carry_pairs == 4) {
            f.carry_pairs = -1;
            break;
        }
        f.carry_mask[f.carry_pairs] = splat(letter_pair ? 0x20 : 0);
        f.carry_value[f.carry_pairs] = splat(letter_pair ? c | 0x20 : c);
        ++f.carry_pairs;
        paired[c] = true;
        if (letter_pair)
            paired[partner] = true;
    }
    for (int k = f.carry_pairs; k > 0 && k < 4; ++k) {
        f.carry_mask[k] = f.carry_mask[0];
        f.carry_value[k] = f.carry_value[0];
    }
    for (int i = 0; i < 16; ++i) {
        f.first0[i] = f.first[0];
        f.first1[i] = f.first[1];
        f.last0[i] = f.last[0];
        f.last1[i] = f.last[1];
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
    return find_in_line(f, reinterpret_cast<const unsigned char*>(lp->l_text), 0, llength(lp)) >= 0;
}

namespace {

// Whether a byte that may begin a combining mark (0xCC or above) follows a character of the
// pattern but its last.
bool mark_after_pattern_char(const PlainFinder& f, const unsigned char* text, int len)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (len >= 17) {
            const Bytes lowest = splat(0xCB);
            // Whether the sixteen bytes from at hold such a byte.
            auto block = [&](int at) {
                Bytes a;
                std::memcpy(&a, text + at, sizeof(a));
                auto marks = a > lowest;
                if (f.carry_pairs >= 0) {
                    // The bytes before them are compared sixteen at a time too.
                    Bytes before;
                    std::memcpy(&before, text + at - 1, sizeof(before));
                    auto carried = marks & 0;
                    for (int k = 0; k < f.carry_pairs; ++k)
                        carried |= (before | f.carry_mask[k]) == f.carry_value[k];
                    return lane_bits(marks & carried) != 0;
                }
                for (unsigned bits = lane_bits(marks); bits != 0; bits &= bits - 1)
                    if (f.carries[text[at - 1 + std::countr_zero(bits)]])
                        return true;
                return false;
            };
            int i = 1;
            for (; i + 16 <= len; i += 16)
                if (block(i))
                    return true;
            // The rest: one block that ends at the end, looking again at a few bytes.
            return i < len && block(len - 16);
        }
    }
    for (int i = 1; i < len; ++i)
        if (text[i] >= 0xCC && f.carries[text[i - 1]])
            return true;
    return false;
}

// The pattern with any bytes above ASCII allowed between its characters.
bool found_with_marks(const PlainFinder& f, const unsigned char* text, int len)
{
    for (int start = 0; start < len; ++start) {
        if (f.fold[text[start]] != f.fold[f.pat[0]])
            continue;
        int at = start + 1;
        int j = 1;
        for (; j < f.len; ++j, ++at) {
            while (at < len && text[at] >= 0x80) ++at;
            if (at == len || f.fold[text[at]] != f.fold[f.pat[j]])
                break;
        }
        if (j == f.len)
            return true;
    }
    return false;
}

}  // namespace

bool in_line_marked(const PlainFinder& f, const LINE* lp)
{
    const auto* text = reinterpret_cast<const unsigned char*>(lp->l_text);
    const int len = llength(lp);
    const int last_start = len - f.len;
    if (std::endian::native == std::endian::little && f.len > 1 && f.carry_pairs >= 0 &&
        last_start >= 15) {
        // One pass for both: the candidates of each block of starts, and the bytes after them
        // that may begin a mark after a character of the pattern.
        const Bytes lowest = splat(0xCB);
        decltype(splat(0) > lowest) seen = {};
        for (int i = 0; i <= last_start; i += 16) {
            const int base = i <= last_start - 15 ? i : last_start - 15;
            Bytes a, b, after;
            std::memcpy(&a, text + base, sizeof(a));
            std::memcpy(&b, text + base + f.len - 1, sizeof(b));
            std::memcpy(&after, text + base + 1, sizeof(after));
            // Unused pairs repeat the first: no count to test.
            auto carried = ((a | f.carry_mask[0]) == f.carry_value[0]) |
                           ((a | f.carry_mask[1]) == f.carry_value[1]) |
                           ((a | f.carry_mask[2]) == f.carry_value[2]) |
                           ((a | f.carry_mask[3]) == f.carry_value[3]);
            seen |= carried & (after > lowest);
            auto hit = ((a == f.first0) | (a == f.first1)) & ((b == f.last0) | (b == f.last1));
            for (unsigned bits = lane_bits(hit) & (0xFFFFu << (i - base)); bits != 0;
                 bits &= bits - 1)
                if (matches_at(f, text + base + std::countr_zero(bits)))
                    return true;
        }
        bool marked = lane_bits(seen) != 0;
        for (int p = last_start + 2; p < len && !marked; ++p)
            marked = text[p] >= 0xCC && f.carries[text[p - 1]];
        return marked && found_with_marks(f, text, len);
    }
    if (find_in_line(f, text, 0, len) >= 0)
        return true;
    return f.len > 1 && mark_after_pattern_char(f, text, len) && found_with_marks(f, text, len);
}

bool plain_find_forward(const PlainFinder& f, LINE*& lp, int& off, const LINE* header)
{
    unsigned lines = 0;
    while (lp != header) {
        int at =
            find_in_line(f, reinterpret_cast<const unsigned char*>(lp->l_text), off, llength(lp));
        if (at >= 0) {
            off = at;
            return true;
        }
        lp = lforw(lp);
        off = 0;
        // The scan walks the list in order: ask for the line after next early.
        __builtin_prefetch(lforw(lp));
        if ((++lines & 0xFFF) == 0)
            LONGOP(TRUE);
    }
    return false;
}

bool plain_find_backward(const PlainFinder& f, LINE*& lp, int& off, const LINE* header)
{
    unsigned lines = 0;
    int last = off - f.len;
    for (;;) {
        if (last >= 0) {
            int at =
                find_in_line_backward(f, reinterpret_cast<const unsigned char*>(lp->l_text), last);
            if (at >= 0) {
                off = at;
                return true;
            }
        }
        lp = lback(lp);
        if (lp == header)
            return false;
        last = llength(lp) - f.len;
        __builtin_prefetch(lback(lp));
        if ((++lines & 0xFFF) == 0)
            LONGOP(TRUE);
    }
}

}  // namespace search_detail
