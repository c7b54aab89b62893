// Cursor motion: the dot of the current pane by characters, lines, pages and paragraphs, the
// buffer ends, numbered lines and the sixteen marks. Nothing here changes text; line motion
// keeps the goal column across a run of vertical moves through CMD_VMOVE.
#include "basic.hpp"

#include <climits>
#include <cstring>

#include "char.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "random.hpp"
#include "utf8.hpp"
#include "utf8blocks.hpp"

namespace {

LINE* header()
{
    return curbp->b_linep;
}

// TRUE when c is one of the characters of s (the terminator never matches).
bool in_lead(const char* s, int c)
{
    return c != 0 && std::strchr(s, c) != nullptr;
}

bool first_in(const char* s, LINE* lp)
{
    return llength(lp) > 0 && in_lead(s, lgetc(lp, 0));
}

int mark_number(int f, int n)
{
    int k = f ? n % NMARKS : 0;
    return k < 0 ? k + NMARKS : k;
}

void set_dot(LINE* lp, int off)
{
    curwp->w_dotp = lp;
    curwp->w_doto = off;
}

// The goal column is taken at the start of a run of vertical moves and kept during it.
void take_goal()
{
    if (!(lastflag & CMD_VMOVE))
        curgoal = GETCCOL(FALSE);
    thisflag |= CMD_VMOVE;
}

}  // namespace

int next_column(int col, int c)
{
    if (c == '\t') {
        int width = tabsize > 0 ? tabsize : 1;
        return col + width - col % width;
    }
    if (c < 0x20 || c == 0x7F)
        return col + 2;
    return col + 1;
}

int char_end(const LINE* lp, int off)
{
    return utf8::next(lp->l_text, llength(lp), off);
}

int char_start_before(const LINE* lp, int off)
{
    return utf8::prev(lp->l_text, llength(lp), off);
}

int column_after(const LINE* lp, int off, int col)
{
    if (!utf8::active)
        return next_column(col, lgetc(lp, off));
    return col + utf8::cells(lp->l_text, llength(lp), off, col, tabsize > 0 ? tabsize : 1);
}

long bytes_between(LINE* from, int from_off, const LINE* to, int to_off)
{
    long size = 0;
    for (; from != to; from = lforw(from)) {
        size += llength(from) - from_off + 1;
        from_off = 0;
    }
    return size + to_off - from_off;
}

int column_step(const LINE* lp, int off, int col, int* next)
{
    auto b = static_cast<unsigned char>(lp->l_text[off]);
    // An ASCII byte not followed by a combining mark (none starts below 0xCC) is a character.
    if (!utf8::active || (b < 0x80 && (off + 1 >= llength(lp) ||
                                       static_cast<unsigned char>(lp->l_text[off + 1]) < 0xCC))) {
        *next = off + 1;
        return next_column(col, b);
    }
    if (b < 0x80) {
        *next = char_end(lp, off);  // marks follow
        return next_column(col, b);
    }
    return col + utf8::cells_and_next(lp->l_text, llength(lp), off, next);
}

namespace {

// column_step for the common characters of UTF-8 text, without a call: printable ASCII,
// letters below U+0300, the wide CJK ideographs, kana and Hangul, each with any marks of the
// combining diacritical block after it. -1 for anything else.
int quick_column_step(const LINE* lp, int off, int col, int* next)
{
    const auto* t = reinterpret_cast<const unsigned char*>(lp->l_text);
    const int len = llength(lp);
    const unsigned b = t[off];
    auto later = [&](int at) { return at < len && (t[at] & 0xC0) == 0x80; };
    int end = off + 1;
    int width = 1;
    if (b >= 0xC2 && b <= 0xCB && later(off + 1)) {  // U+0080 to U+02FF
        end = off + 2;
    } else if (b >= 0xE3 && b <= 0xED && later(off + 1) && later(off + 2)) {
        const unsigned cp = (b & 0x0F) << 12 | (t[off + 1] & 0x3Fu) << 6 | (t[off + 2] & 0x3Fu);
        if (!((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3041 && cp <= 0x30FF) ||
              (cp >= 0xAC00 && cp <= 0xD7A3)))
            return -1;
        end = off + 3;
        width = 2;
    } else if (b < 0x20 || b >= 0x7F) {
        return -1;
    }
    // U+0300 to U+036F: CC 80 to CD AF.
    while (end < len && t[end] >= 0xCC) {
        if (!later(end + 1) || !(t[end] == 0xCC || (t[end] == 0xCD && t[end + 1] <= 0xAF)))
            return -1;
        end += 2;
    }
    *next = end;
    return col + width;
}

int quick_or_full_step(const LINE* lp, int off, int col, int* next)
{
    const int newcol = utf8::active ? quick_column_step(lp, off, col, next) : -1;
    return newcol >= 0 ? newcol : column_step(lp, off, col, next);
}

// In UTF-8 text from the character at off in column col, passes the blocks of lp[off..end) whose
// columns stay at most most, when a walk by blocks is due there (from blocks_from on, sixteen
// bytes or more left): true when it stopped at the character whose cells pass most.
inline bool blocks_reach(const LINE* lp, int end, long most, int& off, int& col, int& blocks_from)
{
    if (!utf8::active || off < blocks_from || end - off < utf8::block_bytes)
        return false;
    const utf8::BlockWalk walk = utf8::pass_blocks(lp->l_text, end, off, col, most);
    off = walk.off;
    col = walk.col;
    blocks_from = walk.retry;
    return walk.reached;
}

}  // namespace

int GETGOAL(LINE* lp)
{
    return offset_at_column(lp, curgoal);
}

namespace {

// offset_at_column from the character at off in column col. Kept out of line so that the
// common walk by blocks alone saves no registers for it.
[[gnu::noinline]] int offset_at_column_from(
    const LINE* lp, int goal, int off, int col, int blocks_from)
{
    const int len = llength(lp);
    while (off < len) {
        if (blocks_reach(lp, len, goal, off, col, blocks_from))
            return off;
        // A run of printable ASCII (of any printable byte in a byte locale) is a byte a column:
        // all of it but its last byte (which may carry marks) is passed at once.
        const long room = static_cast<long>(goal) - col + 1;
        const int most = room < len - off ? static_cast<int>(room) : len - off;
        const int run =
            most > 1 ? utf8::printable_ascii_run(lp->l_text + off, most, !utf8::active) : 0;
        if (run > 1) {
            if (run == room)
                return off + run - 1;  // the character in the goal column
            off += run - 1;
            col += run - 1;
        }
        int next = 0;
        const int newcol = quick_or_full_step(lp, off, col, &next);
        if (newcol > goal)
            return off;
        col = newcol;
        off = next;
    }
    return llength(lp);
}

}  // namespace

int offset_at_column(const LINE* lp, int goal)
{
    // Most goals of UTF-8 text fall in its first blocks: that walk needs nothing else.
    int off = 0;
    int col = 0;
    int blocks_from = 0;  // where a walk by blocks is worth trying again
    if (blocks_reach(lp, llength(lp), goal, off, col, blocks_from))
        return off;
    return offset_at_column_from(lp, goal, off, col, blocks_from);
}

int column_before(const LINE* lp, int pos)
{
    if (pos > llength(lp))
        pos = llength(lp);
    int col = 0;
    int blocks_from = 0;
    for (int off = 0; off < pos;) {
        blocks_reach(lp, pos, LONG_MAX, off, col, blocks_from);
        col = quick_or_full_step(lp, off, col, &off);
    }
    return col;
}

int GOTOBOL(int /*f*/, int /*n*/)
{
    curwp->w_doto = 0;
    return TRUE;
}

int GOTOEOL(int /*f*/, int /*n*/)
{
    curwp->w_doto = llength(curwp->w_dotp);
    return TRUE;
}

int forw_bytes(long n)
{
    if (n < 0)
        return back_bytes(-n);
    while (n > 0) {
        LINE* lp = curwp->w_dotp;
        long room = llength(lp) - curwp->w_doto;
        if (room == 0) {
            if (lp == header())
                return FALSE;
            set_dot(lforw(lp), 0);
            curwp->w_flag |= WIN_MOVE;
            --n;
        } else {
            // Steps inside one line are taken at once.
            long step = n < room ? n : room;
            curwp->w_doto += static_cast<int>(step);
            n -= step;
        }
    }
    return TRUE;
}

int back_bytes(long n)
{
    if (n < 0)
        return forw_bytes(-n);
    while (n > 0) {
        if (curwp->w_doto == 0) {
            LINE* lp = lback(curwp->w_dotp);
            if (lp == header())
                return FALSE;
            set_dot(lp, llength(lp));
            curwp->w_flag |= WIN_MOVE;
            --n;
        } else {
            long step = n < curwp->w_doto ? n : curwp->w_doto;
            curwp->w_doto -= static_cast<int>(step);
            n -= step;
        }
    }
    return TRUE;
}

int FORWCHAR(int f, int n)
{
    if (n < 0)
        return BACKCHAR(f, negate_count(n));
    if (!utf8::active)
        return forw_bytes(n);
    for (; n > 0; --n) {
        LINE* lp = curwp->w_dotp;
        int off = curwp->w_doto;
        if (off + 1 < llength(lp) && static_cast<unsigned char>(lp->l_text[off]) < 0x80 &&
            static_cast<unsigned char>(lp->l_text[off + 1]) < 0xCC) {
            curwp->w_doto = off + 1;  // an ASCII character without marks
        } else if (off < llength(lp)) {
            curwp->w_doto = char_end(lp, off);
        } else if (forw_bytes(1) != TRUE) {
            return FALSE;
        }
    }
    return TRUE;
}

int BACKCHAR(int f, int n)
{
    if (n < 0)
        return FORWCHAR(f, negate_count(n));
    if (!utf8::active)
        return back_bytes(n);
    for (; n > 0; --n) {
        int off = curwp->w_doto;
        if (off > 0 && static_cast<unsigned char>(curwp->w_dotp->l_text[off - 1]) < 0x80) {
            curwp->w_doto = off - 1;  // an ASCII character (marks are never ASCII)
        } else if (off > 0) {
            curwp->w_doto = char_start_before(curwp->w_dotp, off);
        } else if (back_bytes(1) != TRUE) {
            return FALSE;
        }
    }
    return TRUE;
}

int GOTOLINE(int f, int n)
{
    if (!f) {
        char reply[NSTRING];
        int status = MLREPLY("Line to GOTO: ", reply, NSTRING);
        if (status != TRUE) {
            mlwrite("[Aborted]");
            return status;
        }
        n = ASC_INT(reply);
    }
    if (n < 1)
        return FALSE;
    set_dot(lforw(header()), 0);
    curwp->w_flag |= WIN_MOVE;
    return FORWLINE(f, n - 1);
}

int GOTOBOB(int /*f*/, int /*n*/)
{
    set_dot(lforw(header()), 0);
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int GOTOEOB(int /*f*/, int /*n*/)
{
    set_dot(header(), 0);
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int FORWLINE(int f, int n)
{
    if (n < 0)
        return BACKLINE(f, negate_count(n));
    LINE* lp = curwp->w_dotp;
    if (lp == header())
        return FALSE;
    take_goal();
    while (n-- > 0 && lp != header()) lp = lforw(lp);
    set_dot(lp, GETGOAL(lp));
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int BACKLINE(int f, int n)
{
    if (n < 0)
        return FORWLINE(f, negate_count(n));
    LINE* lp = curwp->w_dotp;
    if (lback(lp) == header())
        return FALSE;
    take_goal();
    while (n-- > 0 && lback(lp) != header()) lp = lback(lp);
    set_dot(lp, GETGOAL(lp));
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int GOTOBOP(int f, int n)
{
    if (n < 0)
        return GOTOEOP(f, negate_count(n));
    while (n-- > 0) {
        while (BACKCHAR(FALSE, 1) == TRUE && !INWORD()) {
        }
        curwp->w_doto = 0;
        LINE* lp = curwp->w_dotp;
        while (lback(lp) != header()) {
            if (llength(lp) == 0 || first_in(paralead, lp) || first_in(fmtlead, lback(lp)))
                break;
            lp = lback(lp);
        }
        set_dot(lp, 0);
        while (!INWORD() && FORWCHAR(FALSE, 1) == TRUE) {
        }
    }
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int GOTOEOP(int f, int n)
{
    if (n < 0)
        return GOTOBOP(f, negate_count(n));
    while (n-- > 0) {
        int moved;
        while ((moved = FORWCHAR(FALSE, 1)) == TRUE && !INWORD()) {
        }
        curwp->w_doto = 0;
        LINE* lp = curwp->w_dotp;
        if (moved == TRUE)
            lp = lforw(lp);
        while (lp != header()) {
            if (llength(lp) == 0 || first_in(paralead, lp) || first_in(fmtlead, lp))
                break;
            lp = lforw(lp);
        }
        set_dot(lp, 0);
        while (BACKCHAR(FALSE, 1) == TRUE && !INWORD()) {
        }
        curwp->w_doto = llength(curwp->w_dotp);
    }
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

namespace {

int page_count(int f, int n)
{
    if (f)
        return n;
    int count = curwp->w_ntrows - overlap;
    return count < 1 ? 1 : count;
}

void show_page(LINE* lp)
{
    curwp->w_linep = lp;
    set_dot(lp, 0);
    curwp->w_flag |= WIN_HARD;
}

}  // namespace

int FORWPAGE(int f, int n)
{
    if (f && n < 0)
        return BACKPAGE(f, negate_count(n));
    int count = page_count(f, n);
    LINE* lp = curwp->w_linep;
    while (count-- > 0 && lp != header()) lp = lforw(lp);
    show_page(lp);
    return TRUE;
}

int BACKPAGE(int f, int n)
{
    if (f && n < 0)
        return FORWPAGE(f, negate_count(n));
    int count = page_count(f, n);
    LINE* lp = curwp->w_linep;
    while (count-- > 0 && lback(lp) != header()) lp = lback(lp);
    show_page(lp);
    return TRUE;
}

int SETMARK(int f, int n)
{
    int k = mark_number(f, n);
    curwp->w_markp[k] = curwp->w_dotp;
    curwp->w_marko[k] = curwp->w_doto;
    mlwrite("[Mark %d set]", k);
    return TRUE;
}

int REMMARK(int f, int n)
{
    int k = mark_number(f, n);
    curwp->w_markp[k] = nullptr;
    curwp->w_marko[k] = 0;
    mlwrite("[Mark %d removed]", k);
    return TRUE;
}

int GOTOMARK(int f, int n)
{
    int k = mark_number(f, n);
    if (curwp->w_markp[k] == nullptr) {
        mlwrite("No mark %d in this window", k);
        return FALSE;
    }
    set_dot(curwp->w_markp[k], curwp->w_marko[k]);
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int SWAPMARK(int f, int n)
{
    int k = mark_number(f, n);
    if (curwp->w_markp[k] == nullptr) {
        mlwrite("No mark %d in this window", k);
        return FALSE;
    }
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    set_dot(curwp->w_markp[k], curwp->w_marko[k]);
    curwp->w_markp[k] = lp;
    curwp->w_marko[k] = off;
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}
