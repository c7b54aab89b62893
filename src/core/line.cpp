// Line primitives: the only code that allocates, changes and frees the lines of a buffer. Every
// change keeps the top line, dot and marks of every pane on every screen, and the dot and marks
// saved in a buffer that no pane shows, pointing at the same text. The work per call depends on
// the number of panes and buffers, never on the number of lines.
#include "line.hpp"

#include <climits>
#include <cstring>
#include <string>

#include "basic.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "linepool.hpp"
#include "main.hpp"
#include "random.hpp"
#include "shell.hpp"
#include "undo.hpp"
#include "utf8.hpp"

namespace {

int alloc_countdown = 0;  // allocations until the next busy notice
int free_countdown = 0;   // releases until the next busy notice
char ctext[NSTRING];      // GETCTEXT's result

// The first call and then every 11th gives the busy notice, so long edits let the front end run.
void count_call(int& countdown)
{
    if (--countdown < 0) {
        countdown = 10;
        LONGOP(TRUE);
    }
}

// Lines longer than this grow by a quarter more than asked, so that typing into a very long
// line costs amortised constant time instead of copying the whole line every 16 characters.
constexpr long long long_line = 256;

// Size of a line grown to hold used characters: rounded up to a multiple of 16 (plus the slack
// of a long line), or -1 when the size does not fit an int.
int grown_size(long long used)
{
    long long wanted = used > long_line ? used + used / 4 : used;
    if (wanted > INT_MAX)
        wanted = used;
    long long size = (wanted + 15) & ~15LL;
    return size > INT_MAX ? -1 : static_cast<int>(size);
}

// A line with room for used characters (its length still to be set), or null after reporting.
LINE* alloc_grown(long long used)
{
    int size = grown_size(used);
    if (size < 0) {
        MLABORT("%Out of memory");
        return nullptr;
    }
    return LALLOC(size);
}

// Gives back the storage of a line that is no longer linked anywhere.
void discard_line(LINE* lp)
{
    undo_line_gone(lp);
    line_block_release(lp, line_block_bytes(lcapacity(lp)));
}

// Frees a line whose positions have already been moved elsewhere.
void release_line(LINE* lp)
{
    discard_line(lp);
    count_call(free_countdown);
}

// Puts replacement where old stands in its ring.
void replace_in_ring(LINE* old, LINE* replacement)
{
    set_lforw(replacement, lforw(old));
    set_lback(replacement, lback(old));
    set_lforw(lback(old), replacement);
    set_lback(lforw(old), replacement);
}

void link_before(LINE* next, LINE* lp)
{
    set_lforw(lp, next);
    set_lback(lp, lback(next));
    set_lforw(lback(next), lp);
    set_lback(next, lp);
}

enum class PosKind
{
    top,          // a pane's top line (its offset is meaningless)
    current_dot,  // the dot of curwp
    dot,          // the dot of another pane, or a buffer's saved dot
    mark,         // a pane's mark or a buffer's saved mark
};

// Calls fix(line, offset, kind) for every position that can point into a buffer's text: the top
// line, dot and marks of every pane on every screen and, with saved_too, the saved dot and marks
// of every buffer that no pane shows. (The routines working at the dot change a buffer that a
// pane shows, so saved positions cannot point into it.)
template <typename Fix>
void for_each_position(bool saved_too, Fix fix)
{
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) {
            int no_offset = 0;
            fix(wp->w_linep, no_offset, PosKind::top);
            fix(wp->w_dotp, wp->w_doto, wp == curwp ? PosKind::current_dot : PosKind::dot);
            for (int i = 0; i < NMARKS; ++i) fix(wp->w_markp[i], wp->w_marko[i], PosKind::mark);
        }
    if (!saved_too)
        return;
    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if (bp->b_nwnd != 0)
            continue;
        fix(bp->b_dotp, bp->b_doto, PosKind::dot);
        for (int i = 0; i < NMARKS; ++i) fix(bp->b_markp[i], bp->b_marko[i], PosKind::mark);
    }
}

// Positions on lp in [start, start + count) collapse to start; later ones move left by count.
void fix_deleted_range(LINE* lp, int start, int count)
{
    for_each_position(false, [=](LINE*& line, int& off, PosKind kind) {
        if (line != lp || kind == PosKind::top || off < start)
            return;
        off -= count;
        if (off < start)
            off = start;
    });
}

// n copies of c, for the change log (which is told the text inserted); valid until the next call.
std::string_view repeated(int n, int c)
{
    static std::string scratch;
    static char one;
    if (n == 1) {  // typing: no copy
        one = static_cast<char>(c);
        return {&one, 1};
    }
    scratch.assign(static_cast<std::size_t>(n), static_cast<char>(c));
    return scratch;
}

// Where a position at off of a line goes when the edits are made: up to the start of an edit it
// stays (the dot of another pane there, as with an insertion, stays before the new text);
// inside the removed bytes it keeps its place within the new ones as far as they reach; after
// them it moves with the text that follows.
int moved_through(std::span<const LineEdit> edits, int off)
{
    int shift = 0;
    for (const LineEdit& e : edits) {
        if (off <= e.off)
            break;
        if (off < e.off + e.removed)
            return shift + e.off + (off - e.off < e.inserted ? off - e.off : e.inserted);
        shift += e.inserted - e.removed;
    }
    return off + shift;
}

}  // namespace

LINE* LALLOC(int used)
{
    LINE* lp = nullptr;
    if (used >= 0)
        lp = static_cast<LINE*>(line_block_allocate(line_block_bytes(used)));
    if (lp == nullptr) {
        MLABORT("%Out of memory");
        return nullptr;
    }
    set_lsize(lp, used, used);
    count_call(alloc_countdown);
    return lp;
}

void LFREE(LINE* lp)
{
    LINE* next = lforw(lp);
    for_each_position(true, [=](LINE*& line, int& off, PosKind) {
        if (line == lp) {
            line = next;
            off = 0;
        }
    });
    set_lforw(lback(lp), next);
    set_lback(next, lback(lp));
    release_line(lp);
}

void LPUTC(LINE* lp, int off, int c)
{
    if (lgetc(lp, off) == (c & 0xFF))
        return;
    undo_overwrite(lp, off, lgetc(lp, off), c);
    lputc(lp, off, c);
}

void LDELLINE(LINE* lp)
{
    if (llength(lp) > 0)
        undo_text(lp, 0, {lp->l_text, static_cast<std::size_t>(llength(lp))}, {});
    undo_join(lp, 0);
    LFREE(lp);
}

void LCHANGE(int flag)
{
    if (curbp->b_nwnd != 1)
        flag = WIN_HARD;
    if (!(curbp->b_flag & BUF_CHANGED)) {
        curbp->b_flag |= BUF_CHANGED;
        flag |= WIN_MODE;
    }
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
            if (wp->w_bufp == curbp)
                wp->w_flag |= flag;
}

int LINSERT(int n, int c)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    if (n == 0)
        return TRUE;
    if (n < 0)
        return FALSE;

    LINE* lp1 = curwp->w_dotp;
    int doto = curwp->w_doto;
    if (lp1 == curbp->b_linep) {
        // At the end of the buffer: the characters become a new last line.
        if (doto != 0)
            return FALSE;
        LINE* lp = alloc_grown(n);
        if (lp == nullptr)
            return FALSE;
        LCHANGE(WIN_EDIT);
        undo_split(lp1, 0);
        set_llength(lp, n);
        std::memset(lp->l_text, c, static_cast<std::size_t>(n));
        link_before(lp1, lp);
        undo_text(lp, 0, {}, repeated(n, c));
        curwp->w_dotp = lp;
        curwp->w_doto = n;
        return TRUE;
    }

    LINE* lp2 = lp1;
    const long long capacity = lcapacity(lp1);
    long long used = static_cast<long long>(llength(lp1)) + n;
    if (used > capacity) {
        lp2 = alloc_grown(used);
        if (lp2 == nullptr)
            return FALSE;
        LCHANGE(WIN_EDIT);
        undo_text(lp1, doto, {}, repeated(n, c));
        set_llength(lp2, static_cast<int>(used));
        std::memcpy(lp2->l_text, lp1->l_text, static_cast<std::size_t>(doto));
        std::memcpy(lp2->l_text + doto + n, lp1->l_text + doto,
                    static_cast<std::size_t>(llength(lp1) - doto));
        replace_in_ring(lp1, lp2);
        discard_line(lp1);  // its positions move to lp2 below
    } else {
        LCHANGE(WIN_EDIT);
        undo_text(lp1, doto, {}, repeated(n, c));
        std::memmove(lp1->l_text + doto + n, lp1->l_text + doto,
                     static_cast<std::size_t>(llength(lp1) - doto));
        set_lsize(lp1, static_cast<int>(used), capacity);
    }
    std::memset(lp2->l_text + doto, c, static_cast<std::size_t>(n));

    for_each_position(false, [=](LINE*& line, int& off, PosKind kind) {
        if (line != lp1)
            return;
        line = lp2;
        // A dot of another pane, or a mark, exactly at the insertion point stays before the text.
        if (kind == PosKind::current_dot || (kind != PosKind::top && off > doto))
            off += n;
    });
    return TRUE;
}

int INSSPACE(int /*f*/, int n)
{
    int status = LINSERT(n, ' ');
    if (status != TRUE)
        return status;
    return BACKCHAR(TRUE, n);
}

int LINSTR(const char* s)
{
    if (s == nullptr)
        return TRUE;
    for (; *s != '\0'; ++s) {
        int status = *s == '\r' ? LNEWLINE() : LINSERT(1, static_cast<unsigned char>(*s));
        if (status != TRUE) {
            mlwrite("%%Can not insert string");
            return status;
        }
    }
    return TRUE;
}

int LOWRITE(int c)
{
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    if (off < llength(lp) && (lgetc(lp, off) != '\t' || off % 8 == 7) &&
        !utf8::continues(lp->l_text, off, static_cast<unsigned char>(c)))
        LDELETE(utf8::next(lp->l_text, llength(lp), off) - off, FALSE);
    return LINSERT(1, c);
}

int LOVER(const char* s)
{
    if (s == nullptr)
        return TRUE;
    for (; *s != '\0'; ++s) {
        int status = *s == '\r' ? LNEWLINE() : LOWRITE(static_cast<unsigned char>(*s));
        if (status != TRUE) {
            mlwrite("%%Out of memory while overwriting");
            return status;
        }
    }
    return TRUE;
}

int LREPLACE(long n, std::string_view text, std::span<const LineEdit> edits)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    LINE* lp1 = curwp->w_dotp;
    const int start = curwp->w_doto;
    if (lp1 == curbp->b_linep || n < 0 || n > llength(lp1) - start)
        return FALSE;
    if (n == 0 && text.empty())
        return TRUE;
    const auto removed = static_cast<int>(n);
    const long long used =
        static_cast<long long>(llength(lp1)) - removed + static_cast<long long>(text.size());
    if (used > INT_MAX) {
        MLABORT("%Out of memory");
        return FALSE;
    }
    const auto inserted = static_cast<int>(text.size());
    const int tail = llength(lp1) - start - removed;  // bytes after the replaced ones
    const long long capacity = lcapacity(lp1);
    LINE* lp2 = lp1;
    if (used > capacity) {
        lp2 = alloc_grown(used);
        if (lp2 == nullptr)
            return FALSE;
        LCHANGE(WIN_EDIT);
        undo_text(lp1, start, {lp1->l_text + start, static_cast<std::size_t>(removed)}, text,
                  edits);
        set_llength(lp2, static_cast<int>(used));
        std::memcpy(lp2->l_text, lp1->l_text, static_cast<std::size_t>(start));
        std::memcpy(lp2->l_text + start + inserted, lp1->l_text + start + removed,
                    static_cast<std::size_t>(tail));
        replace_in_ring(lp1, lp2);
        discard_line(lp1);  // its positions move to lp2 below
    } else {
        LCHANGE(WIN_EDIT);
        undo_text(lp1, start, {lp1->l_text + start, static_cast<std::size_t>(removed)}, text,
                  edits);
        if (inserted != removed)  // the rest of a long line stays where it is
            std::memmove(lp1->l_text + start + inserted, lp1->l_text + start + removed,
                         static_cast<std::size_t>(tail));
        set_lsize(lp1, static_cast<int>(used), capacity);
    }
    if (inserted > 0)
        std::memcpy(lp2->l_text + start, text.data(), text.size());

    const LineEdit whole{start, removed, inserted};
    if (edits.empty())
        edits = {&whole, 1};
    for_each_position(false, [=](LINE*& line, int& off, PosKind kind) {
        if (line != lp1)
            return;
        line = lp2;
        if (kind == PosKind::current_dot)
            off = start + inserted;
        else if (kind != PosKind::top)
            off = moved_through(edits, off);
    });
    return TRUE;
}

int LNEWLINE()
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    LINE* lp1 = curwp->w_dotp;
    int doto = curwp->w_doto;
    LINE* lp2 = LALLOC(doto);
    if (lp2 == nullptr)
        return FALSE;
    LCHANGE(WIN_HARD);
    undo_split(lp1, doto);
    std::memcpy(lp2->l_text, lp1->l_text, static_cast<std::size_t>(doto));
    const long long capacity = lcapacity(lp1);
    std::memmove(lp1->l_text, lp1->l_text + doto, static_cast<std::size_t>(llength(lp1) - doto));
    set_lsize(lp1, llength(lp1) - doto, capacity);
    link_before(lp1, lp2);

    for_each_position(false, [=](LINE*& line, int& off, PosKind kind) {
        if (line != lp1)
            return;
        if (kind == PosKind::top)
            line = lp2;
        else if (off < doto)
            line = lp2;
        else
            off -= doto;
    });
    return TRUE;
}

int LDELETE(long n, int kflag)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();

    while (n > 0) {
        LINE* dotp = curwp->w_dotp;
        int doto = curwp->w_doto;
        if (dotp == curbp->b_linep)
            return FALSE;
        long chunk = llength(dotp) - doto;
        if (chunk > n)
            chunk = n;
        if (chunk == 0) {
            if (lforw(dotp) == curbp->b_linep && llength(dotp) > 0) {
                // The line end of a non-empty last line cannot go: deleting it changes nothing
                // and puts nothing in the kill; anything beyond it is past the end.
                return n == 1 ? TRUE : FALSE;
            }
            LCHANGE(WIN_HARD);
            if (LDELNEWLINE() != TRUE)
                return FALSE;
            if (kflag && KINSERT('\r') != TRUE)
                return FALSE;
            --n;
            continue;
        }
        LCHANGE(WIN_EDIT);
        auto count = static_cast<int>(chunk);
        if (kflag)
            for (int i = doto; i < doto + count; ++i)
                if (KINSERT(lgetc(dotp, i)) != TRUE)
                    return FALSE;
        undo_text(dotp, doto, {dotp->l_text + doto, static_cast<std::size_t>(count)}, {});
        const long long capacity = lcapacity(dotp);
        std::memmove(dotp->l_text + doto, dotp->l_text + doto + count,
                     static_cast<std::size_t>(llength(dotp) - doto - count));
        set_lsize(dotp, llength(dotp) - count, capacity);
        fix_deleted_range(dotp, doto, count);
        n -= chunk;
    }

    while (n < 0) {
        LINE* dotp = curwp->w_dotp;
        int doto = curwp->w_doto;
        if (doto == 0 && dotp == lforw(curbp->b_linep))
            return FALSE;
        long chunk = doto;
        if (chunk > -n)
            chunk = -n;
        if (chunk == 0) {
            LCHANGE(WIN_HARD);
            // Stepping back from the end of the buffer over the line end of a non-empty last
            // line removes nothing, so nothing enters the kill.
            bool joins = !(dotp == curbp->b_linep && llength(lback(dotp)) > 0);
            if (BACKCHAR(TRUE, 1) != TRUE || LDELNEWLINE() != TRUE)
                return FALSE;
            if (joins && kflag && KPREPEND('\r') != TRUE)
                return FALSE;
            ++n;
            continue;
        }
        LCHANGE(WIN_EDIT);
        auto count = static_cast<int>(chunk);
        if (kflag)
            for (int i = doto - 1; i >= doto - count; --i)
                if (KPREPEND(lgetc(dotp, i)) != TRUE)
                    return FALSE;
        undo_text(dotp, doto - count,
                  {dotp->l_text + doto - count, static_cast<std::size_t>(count)}, {});
        const long long capacity = lcapacity(dotp);
        std::memmove(dotp->l_text + doto - count, dotp->l_text + doto,
                     static_cast<std::size_t>(llength(dotp) - doto));
        set_lsize(dotp, llength(dotp) - count, capacity);
        fix_deleted_range(dotp, doto - count, count);
        n += chunk;
    }
    return TRUE;
}

int LDELNEWLINE()
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    LINE* lp1 = curwp->w_dotp;
    if (lp1 == curbp->b_linep)
        return FALSE;  // the end of the buffer has no line to join
    LINE* lp2 = lforw(lp1);
    if (lp2 == curbp->b_linep) {
        if (llength(lp1) == 0) {
            undo_join(lp1, 0);
            LFREE(lp1);
        }
        return TRUE;
    }

    int used1 = llength(lp1);
    int used2 = llength(lp2);
    const long long capacity = lcapacity(lp1);
    if (capacity - used1 >= used2) {
        undo_join(lp1, used1);
        std::memcpy(lp1->l_text + used1, lp2->l_text, static_cast<std::size_t>(used2));
        for_each_position(false, [=](LINE*& line, int& off, PosKind kind) {
            if (line != lp2)
                return;
            line = lp1;
            if (kind != PosKind::top)
                off += used1;
        });
        set_lsize(lp1, used1 + used2, capacity);
        set_lforw(lp1, lforw(lp2));
        set_lback(lforw(lp2), lp1);
        release_line(lp2);
        return TRUE;
    }

    if (static_cast<long long>(used1) + used2 > INT_MAX) {
        MLABORT("%Out of memory");
        return FALSE;
    }
    LINE* lp3 = LALLOC(used1 + used2);
    if (lp3 == nullptr)
        return FALSE;
    undo_join(lp1, used1);
    std::memcpy(lp3->l_text, lp1->l_text, static_cast<std::size_t>(used1));
    std::memcpy(lp3->l_text + used1, lp2->l_text, static_cast<std::size_t>(used2));
    set_lback(lp3, lback(lp1));
    set_lforw(lp3, lforw(lp2));
    set_lforw(lback(lp1), lp3);
    set_lback(lforw(lp2), lp3);
    for_each_position(false, [=](LINE*& line, int& off, PosKind kind) {
        if (line == lp1) {
            line = lp3;
        } else if (line == lp2) {
            line = lp3;
            if (kind != PosKind::top)
                off += used1;
        }
    });
    release_line(lp1);
    release_line(lp2);
    return TRUE;
}

char* GETCTEXT()
{
    LINE* lp = curwp->w_dotp;
    int len = llength(lp) < NSTRING - 1 ? llength(lp) : NSTRING - 1;
    std::memcpy(ctext, lp->l_text, static_cast<std::size_t>(len));
    ctext[len] = '\0';
    return ctext;
}

int PUTCTEXT(const char* s)
{
    curwp->w_doto = 0;
    int status = KILLTEXT(TRUE, 1);
    if (status != TRUE)
        return status;
    // Killing the last line leaves the dot at the end of the buffer: the new text becomes the
    // last line itself, without the line break that would add an empty line after it.
    bool was_last = curwp->w_dotp == curbp->b_linep;
    LINE* before = lback(curwp->w_dotp);
    status = LINSTR(s);
    if (status != TRUE)
        return status;
    if (was_last) {
        // An empty text still leaves its (empty) line.
        if (lforw(before) == curbp->b_linep && (status = LNEWLINE()) != TRUE)
            return status;
        curwp->w_dotp = lforw(before);
        curwp->w_doto = 0;
        curwp->w_flag |= WIN_MOVE;
        return TRUE;
    }
    status = LNEWLINE();
    BACKLINE(TRUE, 1);
    return status;
}

int ADDLINE(BUFFER* bp, const char* s)
{
    auto len = std::strlen(s);
    if (len > static_cast<std::size_t>(INT_MAX)) {
        MLABORT("%Out of memory");
        return FALSE;
    }
    LINE* lp = LALLOC(static_cast<int>(len));
    if (lp == nullptr)
        return FALSE;
    std::memcpy(lp->l_text, s, len);
    undo_forget(bp);  // lists are built, not edited: nothing to take back
    link_before(bp->b_linep, lp);
    if (bp->b_dotp == bp->b_linep)
        bp->b_dotp = lp;
    return TRUE;
}
