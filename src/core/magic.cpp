// The pattern language of MAGIC mode: the compiler from `pat` into element lists (both
// orders), character classes, and the backtracking matcher with its scanner. The matcher
// remembers, per closure, the runs it has read and the positions from which the rest of the
// pattern failed, so that closures do not redo work; and its work is bounded, so a pattern that
// would still backtrack without end stops the search with a message.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "display.hpp"
#include "globals.hpp"
#include "search.hpp"
#include "searchfast.hpp"
#include "searchscan.hpp"
#include "shell.hpp"
#include "utf8.hpp"

using namespace search_detail;

namespace {

// The state of one magic scan, read by the matcher's inner loops.
struct MatchContext
{
    CaseTables ct;     // case rule of the scan
    LINE* header;      // the buffer's header line
    long steps;        // work done so far
    long budget;       // work allowed so far
    bool exhausted;    // the budget ran out: give up
    bool short_runs;   // in a UTF-8 locale, one-character elements are read by short_run
    const MC* list;    // the element list being matched
    bool accept[256];  // characters that can begin a match (with a first reader)
    int accept_count;  // bytes accepted; when at most two, a skip looks for them as lanes
    Bytes accept_lanes[2];
};

// Positions on one line from which the rest of the list after a closure element is known not
// to match. Whether the rest matches depends only on where it starts, so when the next start
// runs the same closure over the same characters those positions are not tried again.
struct FailedRange
{
    LINE* line;  // null: nothing known
    int low;     // offsets low..high
    int high;
};

FailedRange failed_after[NPAT];  // by index of the closure element

// The latest run of a closure element read on one line: every character from `from` up to
// (not including) `to`, in the scan direction, matches the element, and the one at `to` not.
struct KnownRun
{
    LINE* line;  // null: none
    int from;
    int to;
};

KnownRun runs_of[NPAT];  // by index of the closure element

MatchContext mx;

inline bool in_map(EBITMAP map, int c)
{
    return (map[c >> 3] & (1 << (c & 7))) != 0;
}
inline void set_bit(EBITMAP map, int c)
{
    map[c >> 3] |= static_cast<unsigned char>(1 << (c & 7));
}

// In a UTF-8 locale the matcher reads characters: code points, and a byte that is no UTF-8
// character as stray + the byte. A class keeps its members above 255 after its bit map: a count
// and that many ranges of codes.
constexpr int stray = 0x200000;

int class_extra_count(EBITMAP map)
{
    int count = 0;
    std::memcpy(&count, map + BMAPSIZE, sizeof(count));
    return count;
}

bool in_class(EBITMAP map, int c)
{
    if (c < 256)
        return in_map(map, c);
    int count = class_extra_count(map);
    const unsigned char* ranges = map + BMAPSIZE + sizeof(int);
    for (int i = 0; i < count; ++i) {
        int range[2];
        std::memcpy(range, ranges + i * sizeof(range), sizeof(range));
        if (c >= range[0] && c <= range[1])
            return true;
    }
    return false;
}

bool class_member_any_case(EBITMAP map, int c)
{
    if (in_class(map, c))
        return true;
    if (mx.ct.exact || c >= stray)
        return false;
    if (c < 0x80)
        return in_map(map, mx.ct.other[c]);
    auto cp = static_cast<char32_t>(c);
    return in_class(map, static_cast<int>(utf8::to_lower(cp))) ||
           in_class(map, static_cast<int>(utf8::to_upper(cp)));
}

// element_matches in a UTF-8 locale for a character or an element above ASCII.
[[gnu::noinline]] bool element_matches_wide(int c, const MC* mt)
{
    switch (mt->mc_type & MASKCL) {
        case LITCHAR: {
            int l = mt->u.lchar;
            if (c == l)
                return true;
            if (mx.ct.exact || c >= stray || l >= stray)
                return false;
            if (c < 0x80 && l < 0x80)
                return mx.ct.fold[c] == mx.ct.fold[l];
            return utf8::to_lower(static_cast<char32_t>(c)) ==
                   utf8::to_lower(static_cast<char32_t>(l));
        }
        case CCL:
            return class_member_any_case(mt->u.cclmap, c);
        case NCCL:
            return !class_member_any_case(mt->u.cclmap, c);
        default:
            return false;
    }
}

inline bool element_matches(int c, const MC* mt)
{
    // Bytes in a byte locale and ASCII characters in a UTF-8 one compare by the tables alike.
    switch (mt->mc_type & MASKCL) {
        case LITCHAR:
            if (utf8::active && (c | mt->u.lchar) >= 0x80)
                return element_matches_wide(c, mt);
            return mx.ct.fold[c] == mx.ct.fold[mt->u.lchar];
        case ANY:
            return c != '\r';
        case CCL:
            if (utf8::active && c >= 0x80)
                return element_matches_wide(c, mt);
            return in_map(mt->u.cclmap, c) ||
                   (!mx.ct.exact && in_map(mt->u.cclmap, mx.ct.other[c]));
        case NCCL:
            if (utf8::active && c >= 0x80)
                return element_matches_wide(c, mt);
            return !in_map(mt->u.cclmap, c) &&
                   (mx.ct.exact || !in_map(mt->u.cclmap, mx.ct.other[c]));
        default:
            return false;
    }
}

// The code of the character at off of lp (see stray).
int code_at(const LINE* lp, int off)
{
    char32_t cp = 0;
    int n = utf8::decode(lp->l_text + off, llength(lp) - off, &cp);
    return n > 0 ? static_cast<int>(cp) : stray + static_cast<unsigned char>(lp->l_text[off]);
}

// step for the characters its quick cases leave: a valid sequence followed by a possible mark,
// longer sequences and stray bytes.
[[gnu::noinline]] int step_whole(LINE* lp, int& off, int dir)
{
    if (dir == FORWARD) {
        int c = code_at(lp, off);
        off = utf8::next(lp->l_text, llength(lp), off);
        return c;
    }
    off = utf8::prev(lp->l_text, llength(lp), off);
    return code_at(lp, off);
}

inline int step(LINE*& lp, int& off, int dir)
{
    if (!utf8::active)
        return next_char(lp, off, dir, mx.header);
    if (dir == FORWARD) {
        if (lp == mx.header)
            return NOCHAR;
        const int used = llength(lp);
        if (off == used) {
            lp = lforw(lp);
            off = 0;
            return '\r';
        }
        const auto* text = reinterpret_cast<const unsigned char*>(lp->l_text);
        // The commonest characters, ASCII and two-byte ones, with no mark after them (a mark
        // begins with 0xCC or above) are read here.
        const unsigned b = text[off];
        if (b < 0x80 && (off + 1 == used || text[off + 1] < 0xCC)) {
            ++off;
            return static_cast<int>(b);
        }
        if (b >= 0xC2 && b <= 0xDF && off + 1 < used && (text[off + 1] & 0xC0) == 0x80 &&
            (off + 2 == used || text[off + 2] < 0xCC)) {
            const int c = static_cast<int>((b & 0x1F) << 6 | (text[off + 1] & 0x3F));
            off += 2;
            return c;
        }
        return step_whole(lp, off, dir);
    }
    if (off == 0) {
        LINE* prev = lback(lp);
        if (prev == mx.header)
            return NOCHAR;
        lp = prev;
        off = llength(prev);
        return '\r';
    }
    // The same characters backward: an ASCII one, or a two-byte one below the marks.
    const auto* text = reinterpret_cast<const unsigned char*>(lp->l_text);
    const unsigned b = text[off - 1];
    if (b < 0x80) {
        --off;
        return static_cast<int>(b);
    }
    if ((b & 0xC0) == 0x80 && off >= 2 && text[off - 2] >= 0xC2 && text[off - 2] < 0xCC) {
        off -= 2;
        return static_cast<int>((text[off] & 0x1F) << 6 | (b & 0x3F));
    }
    return step_whole(lp, off, dir);
}

// Bytes between two positions one step apart (a line end counts one).
inline int step_size(const LINE* from, int from_off, const LINE* to, int to_off)
{
    if (from != to)
        return 1;
    return from_off < to_off ? to_off - from_off : from_off - to_off;
}

// A position inside a character, which no match may start or end at.
inline bool inside_char(const LINE* lp, int off)
{
    // An ASCII byte always begins a character.
    return utf8::active && off > 0 && off < llength(lp) &&
           static_cast<unsigned char>(lp->l_text[off]) >= 0x80 &&
           utf8::start(lp->l_text, llength(lp), off) != off;
}

// In a UTF-8 locale: whether a character whose first byte is b (0x80 or above) can match the
// element. Case partners of the same length never cross between ASCII and the rest.
bool may_begin_above_ascii(const MC* mt, int b)
{
    switch (mt->mc_type & MASKCL) {
        case LITCHAR: {
            int l = mt->u.lchar;
            if (l < 0x80)
                return false;
            if (l >= stray)
                return b == l - stray;
            auto cp = static_cast<char32_t>(l);
            for (char32_t form : {cp, utf8::to_lower(cp), utf8::to_upper(cp)}) {
                char bytes[4];
                utf8::encode(form, bytes);
                if (static_cast<unsigned char>(bytes[0]) == b)
                    return true;
            }
            return false;
        }
        case CCL: {
            EBITMAP map = mt->u.cclmap;
            if (class_extra_count(map) > 0)
                return true;
            for (int i = 0x80 / 8; i < BMAPSIZE; ++i)
                if (map[i] != 0)
                    return true;
            return false;
        }
        default:
            return true;
    }
}

// The first element that reads a character, when every match must begin with a character it
// matches (no closure that allows zero); null otherwise. Group marks are passed over.
const MC* first_reader(const MC* mc)
{
    while ((mc->mc_type & MASKCL) == GRPBEG || (mc->mc_type & MASKCL) == GRPEND) ++mc;
    switch (mc->mc_type & MASKCL) {
        case LITCHAR:
        case ANY:
        case CCL:
        case NCCL:
            return (mc->mc_type & (CLOSURE | ZEROONE)) ? nullptr : mc;
        default:
            return nullptr;
    }
}

// An element that reads one character, with no closure.
inline bool reads_one(int type)
{
    return type >= LITCHAR && type <= NCCL;
}

// How a run of short_run ended.
enum class Run
{
    failed,  // an element failed, or the work allowed ran out
    done,    // the element after the last one matched reads no single character
    left,    // the character for mc is to be read in full: a longer one, a mark after it
};

// In a UTF-8 locale, forward: the one-character elements from mc on, matched against the
// characters of one and two bytes of lp with no mark after them (the commonest reading, that
// of step's quick cases), the position kept in registers. The work of mc was counted; that of
// each later element is counted here as the list's loop counts it. On done, mc is the last
// element matched; on left, the one to read in full.
inline Run short_run(const MC*& mc, const LINE* lp, int& off)
{
    if (lp == mx.header)
        return Run::left;
    const auto* text = reinterpret_cast<const unsigned char*>(lp->l_text);
    const int used = llength(lp);
    const int from = off;
    int at = off;
    Run end = Run::left;
    while (at < used) {
        // A mark begins with 0xCC or above.
        const unsigned b = text[at];
        int c;
        int size;
        if (b < 0x80) {
            c = static_cast<int>(b);
            size = 1;
        } else if (b >= 0xC2 && b <= 0xDF && at + 1 < used && (text[at + 1] & 0xC0) == 0x80) {
            c = static_cast<int>((b & 0x1F) << 6 | (text[at + 1] & 0x3F));
            size = 2;
        } else {
            break;
        }
        if (at + size < used && text[at + size] >= 0xCC)
            break;
        if (!element_matches(c, mc))
            return Run::failed;
        at += size;
        if (!reads_one(mc[1].mc_type)) {
            end = Run::done;
            break;
        }
        ++mc;
        if (++mx.steps > mx.budget) {
            mx.exhausted = true;
            return Run::failed;
        }
    }
    matchlen += at - from;
    off = at;
    return end;
}

// Matches the element list from (lp, off); on success (lp, off) is where the match ended.
bool match_list(const MC* mc, int dir, LINE*& lp, int& off)
{
    // A failed try leaves the match length as it found it.
    const int entry_len = matchlen;
    auto fail = [&] {
        matchlen = entry_len;
        return false;
    };
    for (; (mc->mc_type & MASKCL) != MCNIL; ++mc) {
        if (++mx.steps > mx.budget) {
            mx.exhausted = true;
            return fail();
        }
        const int type = mc->mc_type;
        if (type & ALLCLOS) {
            // Take the longest run the element allows, then give characters back one by one
            // until the rest of the list matches.
            const int most = (type & ZEROONE) ? 1 : INT_MAX;
            const int least = (type & CLOSURE_1) ? 1 : 0;
            if (least > 0) {
                // Most tries fail at the first character: that needs none of what follows.
                LINE* first_line = lp;
                int first_off = off;
                const int c = step(first_line, first_off, dir);
                if (c == NOCHAR || !element_matches(c, mc))
                    return fail();
            }
            const int before = matchlen;  // the match length before this element
            LINE* runline = lp;
            int runoff = off;
            int count = 0;
            long run_bytes = 0;  // bytes of the run (count is characters)
            KnownRun& run = runs_of[mc - mx.list];
            const bool unbounded = most == INT_MAX;
            if (unbounded && run.line == lp &&
                (dir == FORWARD ? off >= run.from && off <= run.to
                                : off <= run.from && off >= run.to)) {
                // A start inside a run already read ends where that run ended.
                runoff = run.to;
                count = dir == FORWARD ? run.to - off : off - run.to;
                run_bytes = count;
            } else {
                while (count < most) {
                    if (unbounded && runline == lp && run.line == lp && runoff == run.from) {
                        // The rest of the run was read before.
                        count += dir == FORWARD ? run.to - run.from : run.from - run.to;
                        run_bytes += dir == FORWARD ? run.to - run.from : run.from - run.to;
                        runoff = run.to;
                        break;
                    }
                    LINE* tl = runline;
                    int to = runoff;
                    int c = step(tl, to, dir);
                    if (c == NOCHAR || !element_matches(c, mc))
                        break;
                    run_bytes += step_size(runline, runoff, tl, to);
                    runline = tl;
                    runoff = to;
                    ++count;
                    ++mx.steps;
                }
                if (runline == lp)
                    run = KnownRun{lp, off, runoff};
            }
            if (count < least)
                return fail();

            if (runline != lp) {
                // A run across line ends: give characters back one at a time.
                matchlen = before + static_cast<int>(run_bytes);
                for (;;) {
                    LINE* tl = runline;
                    int to = runoff;
                    if (match_list(mc + 1, dir, tl, to)) {
                        lp = tl;
                        off = to;
                        return true;
                    }
                    if (mx.exhausted || count == least)
                        return fail();
                    LINE* was_line = runline;
                    int was_off = runoff;
                    step(runline, runoff, dir ^ 1);
                    --count;
                    matchlen -= step_size(was_line, was_off, runline, runoff);
                    ++mx.steps;
                }
            }

            // A run on one line: try the rest from each offset, longest run first, passing over
            // the offsets already known to fail; then remember all of them as failed.
            FailedRange& known = failed_after[mc - mx.list];
            const MC* next_reader = first_reader(mc + 1);  // what the rest must begin with
            const int farthest = runoff;
            int nearest = dir == FORWARD ? off + least : off - least;
            if (utf8::active && least > 0) {
                LINE* fl = lp;
                nearest = off;
                step(fl, nearest, dir);  // just past the one character the run must have
            }
            const int back = dir == FORWARD ? -1 : 1;
            for (int at = farthest; dir == FORWARD ? at >= nearest : at <= nearest;) {
                if (known.line == lp && at >= known.low && at <= known.high) {
                    at = dir == FORWARD ? known.low - 1 : known.high + 1;
                    continue;
                }
                if (inside_char(lp, at)) {
                    at += back;
                    continue;
                }
                LINE* tl = lp;
                int to = at;
                if (next_reader != nullptr) {
                    LINE* cl = lp;
                    int co = at;
                    int c = step(cl, co, dir);
                    if (c == NOCHAR || !element_matches(c, next_reader)) {
                        at += back;
                        ++mx.steps;
                        continue;
                    }
                }
                matchlen = before + (dir == FORWARD ? at - off : off - at);
                if (match_list(mc + 1, dir, tl, to)) {
                    lp = tl;
                    off = to;
                    return true;
                }
                if (mx.exhausted)
                    return fail();
                at += back;
                ++mx.steps;
            }
            const int low = nearest < farthest ? nearest : farthest;
            const int high = nearest < farthest ? farthest : nearest;
            if (known.line == lp && low <= known.high + 1 && high >= known.low - 1) {
                known.low = known.low < low ? known.low : low;
                known.high = known.high > high ? known.high : high;
            } else {
                known = FailedRange{lp, low, high};
            }
            return fail();
        }
        switch (type) {
            case GRPBEG:
                group_reg[mc->u.group_no].r_linep = lp;
                group_reg[mc->u.group_no].r_offset = off;
                group_reg[mc->u.group_no].r_size = dir == FORWARD ? -matchlen : matchlen;
                break;
            case GRPEND:
                group_len[mc->u.group_no] = dir == FORWARD ? matchlen : -matchlen;
                break;
            case BOL:
                if (off != 0)
                    return fail();
                break;
            case EOL:
                if (off != llength(lp))
                    return fail();
                break;
            default: {
                if (mx.short_runs && dir == FORWARD) {
                    const Run run = short_run(mc, lp, off);
                    if (run == Run::failed)
                        return fail();
                    if (run == Run::done)
                        break;
                }
                LINE* was_line = lp;
                int was_off = off;
                int c = step(lp, off, dir);
                if (c == NOCHAR || !element_matches(c, mc))
                    return fail();
                matchlen += utf8::active ? step_size(was_line, was_off, lp, off) : 1;
                break;
            }
        }
    }
    return true;
}

void start_context(const MC* list)
{
    make_case_tables(mx.ct);
    mx.header = curwp->w_bufp->b_linep;
    mx.steps = 0;
    mx.budget = mc_step_base;
    mx.exhausted = false;
    mx.short_runs = utf8::active && quick_scans;
    mx.list = list;
    for (FailedRange& range : failed_after) range.line = nullptr;
    for (KnownRun& run : runs_of) run.line = nullptr;
}

// The character of the pattern at *p as the matcher reads it; in a UTF-8 locale *p moves to
// the last byte of a multi-byte character.
int pattern_char(const char*& p)
{
    auto b = static_cast<unsigned char>(*p);
    if (!utf8::active || b < 0x80)
        return b;
    char32_t cp = 0;
    int n = utf8::decode(p, static_cast<int>(std::strlen(p)), &cp);
    if (n == 0)
        return stray + b;
    p += n - 1;
    return static_cast<int>(cp);
}

// Adds one class to mcptr from the text after "[" (CCLMAKE); *ppatptr ends on the "]". Members
// are characters (bytes in a byte locale); those above 255 are kept as ranges after the bit map.
bool make_class(const char** ppatptr, MC* mcptr)
{
    const char* p = *ppatptr + 1;
    std::size_t most = std::strlen(p) + 1;  // ranges never outnumber the bytes
    auto* map =
        static_cast<EBITMAP>(std::calloc(BMAPSIZE + sizeof(int) + most * 2 * sizeof(int), 1));
    if (map == nullptr) {
        MLABORT("%Out of memory");
        return false;
    }
    int extras = 0;
    auto add = [&](int low, int high) {
        for (int c = low; c <= high && c < 256; ++c) set_bit(map, c);
        if (high >= 256) {
            int range[2] = {low < 256 ? 256 : low, high};
            std::memcpy(map + BMAPSIZE + sizeof(int) + extras * sizeof(range), range,
                        sizeof(range));
            ++extras;
        }
    };
    mcptr->mc_type = CCL;
    if (*p == '^') {
        mcptr->mc_type = NCCL;
        ++p;
    }
    if (*p == ']') {
        std::free(map);
        mcptr->mc_type = MCNIL;
        mlwrite("%%No characters in character class");
        return false;
    }
    const char* start = p;
    int previous = -1;  // the last single character added, the low end of a possible range
    while (*p != '\0' && *p != ']') {
        if (*p == '\\') {
            if (p[1] == '\0') {
                p += 1;
                break;
            }
            ++p;
            previous = pattern_char(p);
            add(previous, previous);
        } else if (*p == '-' && p != start && previous >= 0 && p[1] != ']' && p[1] != '\0') {
            const char* last = p + 1;
            if (*last == '\\' && last[1] != '\0')
                ++last;
            int high = pattern_char(last);
            if (high >= previous) {
                add(previous, high);
                p = last;
                previous = -1;
            } else {
                add('-', '-');
                previous = '-';
            }
        } else {
            previous = pattern_char(p);
            add(previous, previous);
        }
        ++p;
    }
    if (*p != ']') {
        std::free(map);
        mcptr->mc_type = MCNIL;
        mlwrite("%%Character class not ended");
        return false;
    }
    std::memcpy(map + BMAPSIZE, &extras, sizeof(extras));
    mcptr->u.cclmap = map;
    *ppatptr = p;
    return true;
}

}  // namespace

int MCEQ(int bc, const MC* mt)
{
    CaseTables saved = mx.ct;
    make_case_tables(mx.ct);
    bool result = bc >= 0 && bc < 256 && element_matches(bc, mt);
    mx.ct = saved;
    return result ? TRUE : FALSE;
}

int AMATCH(const MC* mcptr, int direct, LINE** pcwline, int* pcwoff)
{
    start_context(mcptr);
    LINE* lp = *pcwline;
    int off = *pcwoff;
    if (!match_list(mcptr, direct, lp, off))
        return FALSE;
    *pcwline = lp;
    *pcwoff = off;
    return TRUE;
}

void forget_compiled_pattern()
{
    for (MC* mc = mcpat; (mc->mc_type & MASKCL) != MCNIL; ++mc) {
        int type = mc->mc_type & MASKCL;
        if (type == CCL || type == NCCL)
            std::free(mc->u.cclmap);
    }
    mcpat[0].mc_type = MCNIL;
    tapcm[0].mc_type = MCNIL;
    group_count = 0;
    magical = FALSE;
    drop_group_texts();
}

void MCCLEAR()
{
    forget_compiled_pattern();
    std::free(grpmatch[0]);
    grpmatch[0] = nullptr;
    patmatch = nullptr;
}

int MCSTR()
{
    if (magical)
        MCCLEAR();
    magical = FALSE;
    group_count = 0;
    int open_groups[MAXGROUPS];
    int open_count = 0;
    bool can_close = false;  // the previous element may take a closure
    MC* mcptr = mcpat;
    int status = TRUE;
    for (const char* patptr = pat; *patptr != '\0' && status == TRUE; ++patptr, ++mcptr) {
        const auto pchr = static_cast<unsigned char>(*patptr);
        switch (pchr) {
            case '[':
                if (!make_class(&patptr, mcptr)) {
                    status = FALSE;
                    break;
                }
                magical = TRUE;
                can_close = true;
                continue;
            case '.':
                mcptr->mc_type = ANY;
                magical = TRUE;
                can_close = true;
                continue;
            case '^':
                if (patptr == pat) {
                    mcptr->mc_type = BOL;
                    magical = TRUE;
                    can_close = false;
                    continue;
                }
                break;
            case '$':
                if (patptr[1] == '\0') {
                    mcptr->mc_type = EOL;
                    magical = TRUE;
                    can_close = false;
                    continue;
                }
                break;
            case '*':
            case '+':
            case '?':
                if (can_close) {
                    --mcptr;
                    mcptr->mc_type |= pchr == '*' ? CLOSURE : pchr == '+' ? CLOSURE_1 : ZEROONE;
                    magical = TRUE;
                    can_close = false;
                    continue;
                }
                break;
            case '\\': {
                magical = TRUE;
                const char next = patptr[1];
                if (next == '\0')
                    break;  // a backslash at the very end stands for itself
                ++patptr;
                if (next == '(') {
                    if (++group_count >= MAXGROUPS) {
                        group_count = MAXGROUPS - 1;
                        mcptr->mc_type = MCNIL;
                        mlwrite("Too many groups");
                        status = FALSE;
                        break;
                    }
                    mcptr->mc_type = GRPBEG;
                    mcptr->u.group_no = group_count;
                    open_groups[open_count++] = group_count;
                    can_close = false;
                    continue;
                }
                if (next == ')' && open_count > 0) {
                    mcptr->mc_type = GRPEND;
                    mcptr->u.group_no = open_groups[--open_count];
                    can_close = false;
                    continue;
                }
                mcptr->mc_type = LITCHAR;
                mcptr->u.lchar = pattern_char(patptr);
                can_close = true;
                continue;
            }
            default:
                break;
        }
        if (status != TRUE)
            break;
        mcptr->mc_type = LITCHAR;
        mcptr->u.lchar = pattern_char(patptr);
        can_close = true;
    }
    if (status == TRUE) {
        mcptr->mc_type = MCNIL;
        if (open_count > 0) {
            mlwrite("Group not ended");
            status = FALSE;
        }
    } else {
        // The failing element was left as an end mark; nothing after it is walked.
        mcptr->mc_type = MCNIL;
    }
    if (status != TRUE) {
        MCCLEAR();
        return FALSE;
    }
    int count = static_cast<int>(mcptr - mcpat);
    for (int i = 0; i < count; ++i) tapcm[i] = mcpat[count - 1 - i];
    tapcm[count].mc_type = MCNIL;
    return TRUE;
}

namespace {

// The text every match must hold, when every match lies inside one line: the longest run of
// single literal characters of a pattern none of whose elements reads a line end. A line
// without it holds no match, so a scan passes over it whole. In a UTF-8 locale the run is of
// ASCII characters only: those fold alike in every locale, and the marks a character may carry
// are allowed for when a line is looked at.
struct NeededText
{
    unsigned char text[NPAT];
    PlainFinder finder;
    bool usable;
};

void find_needed_text(NeededText& need, const MC* mc)
{
    need.usable = false;
    int best = 0;
    int best_at = 0;
    int run = 0;
    const MC* first = mc;
    for (; (mc->mc_type & MASKCL) != MCNIL; ++mc) {
        switch (mc->mc_type & MASKCL) {
            case LITCHAR:
            case ANY:
            case CCL:
            case NCCL:
                if (element_matches('\r', mc))
                    return;
                break;
            case BOL:
            case EOL:
            case GRPBEG:
            case GRPEND:
                break;
            default:
                return;
        }
        const bool literal =
            mc->mc_type == LITCHAR && (!utf8::active || (mc->u.lchar >= 0 && mc->u.lchar < 0x80));
        run = literal ? run + 1 : 0;
        if (run > best) {
            best = run;
            best_at = static_cast<int>(mc - first) - run + 1;
        }
    }
    if (best == 0)
        return;
    for (int i = 0; i < best; ++i)
        need.text[i] = static_cast<unsigned char>(first[best_at + i].u.lchar);
    need.text[best] = '\0';
    need.usable = plain_finder_setup(need.finder, need.text, mx.ct);
}

}  // namespace

int MCSCANNER(int direct, int beg_or_end, int repeats)
{
    static int longop_countdown = 0;
    const MC* mcptr = direct == FORWARD ? mcpat : tapcm;
    start_context(mcptr);
    LINE* const header = mx.header;
    LINE* const firstline = lforw(header);
    const MC* reader = quick_scans ? first_reader(mcptr) : nullptr;
    mx.accept_count = 0;
    if (reader != nullptr)
        for (int c = 0; c < 256; ++c) {
            mx.accept[c] = utf8::active && c >= 0x80 ? may_begin_above_ascii(reader, c)
                                                     : element_matches(c, reader);
            if (mx.accept[c]) {
                if (mx.accept_count < 2)
                    mx.accept_lanes[mx.accept_count] = splat(c);
                ++mx.accept_count;
            }
        }
    if (mx.accept_count == 1)
        mx.accept_lanes[1] = mx.accept_lanes[0];
    const bool lanes = mx.accept_count > 0 && mx.accept_count <= 2;
    // A pattern that begins with a one-or-more closure: after a failed try, every start inside
    // the run that try read fails too (its run ends at the same place, and the rest failed
    // from every position of it), so the scan goes on from the run's end.
    const long lead = reader != nullptr && (reader->mc_type & CLOSURE_1) ? reader - mcptr : -1;
    LINE* curline = curwp->w_dotp;
    int curoff = curwp->w_doto;
    static NeededText need;
    need.usable = false;
    if (quick_scans)
        find_needed_text(need, mcpat);
    const LINE* looked_at = nullptr;  // the line last checked for the needed text
    long lines_looked_at = 0;
    long lines_passed = 0;  // of those, the ones passed over
    for (;;) {
        // The boundary: forward, the end of the last line (or the header); backward, the start
        // of the first line.
        if (direct == FORWARD) {
            if (curline == header || (lforw(curline) == header && curoff == llength(curline)))
                return FALSE;
        } else if (curline == firstline && curoff == 0) {
            return FALSE;
        }
        if (--longop_countdown < 0) {
            longop_countdown = 100;
            LONGOP(TRUE);
        }
        if (need.usable && curline != looked_at) {
            // Every line from here on that lacks the text is passed over in one go.
            // (A backward scan may start on the header line, which holds nothing.)
            long passed = curline == header ? 1 : 0;
            LINE* holding = line_holding(need.finder, curline == header ? lback(header) : curline,
                                         header, direct, utf8::active, passed);
            if (holding == nullptr)
                return FALSE;
            if (holding != curline) {
                curline = holding;
                curoff = direct == FORWARD ? 0 : llength(holding);
            }
            looked_at = curline;
            // A text that nearly every line holds passes over nothing: once a thousand lines
            // have been looked at of which fewer than one in eight lacked it, the scan stops
            // looking.
            const bool judged = lines_looked_at >= 1024;
            lines_looked_at += passed + 1;
            lines_passed += passed;
            if (!judged && lines_looked_at >= 1024 && lines_passed < 128)
                need.usable = false;
        }
        // Positions whose next character cannot begin a match are stepped over at once, a
        // line at a time.
        if (reader != nullptr) {
            const auto* text = reinterpret_cast<const unsigned char*>(curline->l_text);
            const int len = llength(curline);
            int skipped = 0;
            if (direct == FORWARD) {
                if (curoff < len && !mx.accept[text[curoff]]) {
                    int o = curoff + 1;
                    if (lanes)
                        o = first_of_two(text, o, len, mx.accept_lanes[0], mx.accept_lanes[1]);
                    else
                        while (o < len && !mx.accept[text[o]]) ++o;
                    // A byte inside a character (a mark, a later byte) is no start: the
                    // character holding it began with a byte passed over.
                    if (inside_char(curline, o))
                        o = utf8::next(curline->l_text, len, utf8::start(curline->l_text, len, o));
                    skipped = o - curoff;
                    curoff = o;
                } else if (curoff == len && !mx.accept['\r']) {
                    curline = lforw(curline);
                    curoff = 0;
                    skipped = 1;
                }
            } else {
                if (curoff > 0 && !mx.accept[text[curoff - 1]]) {
                    int o = curoff - 1;
                    if (lanes)
                        o = last_of_two(text, o, mx.accept_lanes[0], mx.accept_lanes[1]) + 1;
                    else
                        while (o > 0 && !mx.accept[text[o - 1]]) --o;
                    // The byte found may begin a character that ends further on: the scan
                    // goes on from that end (the character is read whole, marks and all).
                    if (inside_char(curline, o)) {
                        o = utf8::next(curline->l_text, len, utf8::start(curline->l_text, len, o));
                        o = o < curoff ? o : curoff;
                    }
                    skipped = curoff - o;
                    curoff = o;
                } else if (curoff == 0 && !mx.accept['\r']) {
                    curline = lback(curline);
                    curoff = llength(curline);
                    skipped = 1;
                }
            }
            if (skipped > 0) {
                longop_countdown -= skipped - 1;
                continue;
            }
        }
        matchline = curline;
        matchoff = curoff;
        matchlen = 0;
        mx.budget += 1000;
        LINE* scanline = curline;
        int scanoff = curoff;
        if (match_list(mcptr, direct, scanline, scanoff)) {
            LINE* begline = direct == FORWARD ? curline : scanline;
            int begoff = direct == FORWARD ? curoff : scanoff;
            LINE* endline = direct == FORWARD ? scanline : curline;
            int endoff = direct == FORWARD ? scanoff : curoff;
            if (beg_or_end == PTEND)
                put_dot(endline, endoff);
            else
                put_dot(begline, begoff);
            matchline = begline;
            matchoff = begoff;
            if (SAVEMATCH() == ABORT)
                return ABORT;
            if (repeats <= 1)
                return TRUE;
            --repeats;
            if (matchlen > 0) {
                // Go on from the far side of the match, so that a match right after it counts.
                curline = direct == FORWARD ? endline : begline;
                curoff = direct == FORWARD ? endoff : begoff;
                continue;
            }
        } else if (mx.exhausted) {
            mlwrite(msg_too_complex);
            return ABORT;
        } else if (lead >= 0) {
            const KnownRun& run = runs_of[lead];
            const FailedRange& known = failed_after[lead];
            if (run.line == curline && run.from == curoff && run.to != curoff &&
                known.line == curline) {
                const int low = direct == FORWARD ? curoff + 1 : run.to;
                const int high = direct == FORWARD ? run.to : curoff - 1;
                if (known.low <= low && known.high >= high) {
                    longop_countdown -= high - low;
                    curoff = run.to;
                    continue;
                }
            }
        }
        if (step(curline, curoff, direct) == NOCHAR)
            return FALSE;
    }
}
