// Buffers: the sorted buffer list, creating, clearing and destroying buffers, switching the
// current pane to another buffer (with its hooks and the first reading of its file), the default
// buffer of prompts, the "[Buffers]" list and the buffer commands. Never draws.
#include "buffer.hpp"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "bind.hpp"
#include "diskstate.hpp"
#include "display.hpp"
#include "file.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "menu.hpp"
#include "shell.hpp"
#include "undo.hpp"
#include "window.hpp"

namespace {

constexpr int list_file_column = 40;  // where the file name starts in a "[Buffers]" line

void save_pane_into_buffer(const WINDOW* wp, BUFFER* bp)
{
    bp->b_dotp = wp->w_dotp;
    bp->b_doto = wp->w_doto;
    std::memcpy(bp->b_markp, wp->w_markp, sizeof(bp->b_markp));
    std::memcpy(bp->b_marko, wp->w_marko, sizeof(bp->b_marko));
    bp->b_fcol = wp->w_fcol;
}

void copy_positions(WINDOW* to, const WINDOW* from)
{
    to->w_dotp = from->w_dotp;
    to->w_doto = from->w_doto;
    std::memcpy(to->w_markp, from->w_markp, sizeof(to->w_markp));
    std::memcpy(to->w_marko, from->w_marko, sizeof(to->w_marko));
    to->w_fcol = from->w_fcol;
}

void restore_buffer_into_pane(WINDOW* wp, const BUFFER* bp)
{
    wp->w_dotp = bp->b_dotp;
    wp->w_doto = bp->b_doto;
    std::memcpy(wp->w_markp, bp->b_markp, sizeof(wp->w_markp));
    std::memcpy(wp->w_marko, bp->b_marko, sizeof(wp->w_marko));
    wp->w_fcol = bp->b_fcol;
}

LINE* last_of_chain(LINE* lp)
{
    while (lforw(lp) != nullptr) lp = lforw(lp);
    return lp;
}

// Puts the lines a narrowing cut off back into the ring, so that clearing releases them too
// instead of leaving them to be linked back around new text by a later widening.
void unnarrow_for_clear(BUFFER* bp)
{
    LINE* header = bp->b_linep;
    if (LINE* top = bp->b_topline) {
        LINE* last = last_of_chain(top);
        set_lforw(last, lforw(header));
        set_lback(lforw(header), last);
        set_lback(top, header);
        set_lforw(header, top);
    }
    if (LINE* bottom = bp->b_botline) {
        LINE* last = last_of_chain(bottom);
        LINE* kept_last = lback(header);
        set_lforw(kept_last, bottom);
        set_lback(bottom, kept_last);
        set_lforw(last, header);
        set_lback(header, last);
    }
    bp->b_topline = bp->b_botline = nullptr;
    bp->b_flag &= ~BUF_NARROWED;
}

// Removes every key binding to bp and points hooks that run bp back at "nop", so that nothing
// is left to run a buffer once it is destroyed.
void unbind_buffer(BUFFER* bp)
{
    for (int i = 0; i < NBINDS && keytab[i].k_type != BIND_NONE;) {
        if (keytab[i].k_type == BIND_BUFFER && keytab[i].k_ptr.buf == bp &&
            UNBINDCHAR(keytab[i].k_code) == TRUE)
            continue;  // the slot now holds the next binding
        ++i;
    }
    menu_forget_buffer(bp);
    for (KEYTAB* hook : {&bufhook, &exbhook, &writehook, &cmdhook, &wraphook, &readhook})
        if (hook->k_type == BIND_BUFFER && hook->k_ptr.buf == bp) {
            hook->k_type = BIND_FUNCTION;
            hook->k_ptr.fp = NULLPROC;
        }
}

const char* default_buffer_name()
{
    BUFFER* bp = GETDEFB();
    return bp != nullptr ? bp->b_bname : "main";
}

// Appends c to the list line being built, keeping it within 127 characters.
struct ListLine
{
    char text[NSTRING];
    int len = 0;

    void put(char c)
    {
        if (len < NSTRING - 1)
            text[len++] = c;
    }
    void put(const char* s)
    {
        while (*s != '\0') put(*s++);
    }
    const char* c_str()
    {
        text[len] = '\0';
        return text;
    }
};

void put_modes(ListLine& line, int mode)
{
    for (int i = 0; i < NUMMODES; ++i) line.put((mode & (1 << i)) ? modecode[i] : '.');
}

}  // namespace

BUFFER* BFIND(const char* bname, int cflag, int bflag)
{
    // Names are kept to 31 characters; looking up by the cut name keeps a long name from
    // creating a second buffer of the same stored name on every lookup.
    char name[NBUFN];
    BYTECOPY(name, bname, NBUFN - 1);
    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if (std::strcmp(bp->b_bname, name) == 0)
            return bp;
    if (!cflag)
        return nullptr;

    auto* bp = static_cast<BUFFER*>(std::calloc(1, sizeof(BUFFER)));
    if (bp == nullptr) {
        MLABORT("%Out of memory");
        return nullptr;
    }
    LINE* header = LALLOC(0);
    if (header == nullptr) {
        std::free(bp);
        return nullptr;
    }

    if (bheadp == nullptr || std::strcmp(bheadp->b_bname, name) > 0) {
        bp->b_bufp = bheadp;
        bheadp = bp;
    } else {
        BUFFER* sb = bheadp;
        while (sb->b_bufp != nullptr && std::strcmp(sb->b_bufp->b_bname, name) <= 0)
            sb = sb->b_bufp;
        bp->b_bufp = sb->b_bufp;
        sb->b_bufp = bp;
    }

    set_lforw(header, header);
    set_lback(header, header);
    bp->b_linep = header;
    bp->b_topline = bp->b_botline = nullptr;
    bp->b_active = TRUE;
    bp->b_dotp = header;
    bp->b_doto = 0;
    for (int i = 0; i < NMARKS; ++i) {
        bp->b_markp[i] = nullptr;
        bp->b_marko[i] = 0;
    }
    bp->b_fcol = 0;
    bp->b_flag = static_cast<unsigned char>(bflag);
    bp->b_mode = gmode;
    bp->b_nwnd = 0;
    bp->b_exec = 0;
    bp->b_crlf = false;
    bp->b_fname[0] = '\0';
    BYTECOPY(bp->b_bname, name, NBUFN - 1);
    bp->b_key[0] = '\0';
    return bp;
}

int BCLEAR(BUFFER* bp)
{
    if (!(bp->b_flag & BUF_INVISIBLE) && (bp->b_flag & BUF_CHANGED)) {
        int answer = MLYESNO("Discard changes");
        if (answer != TRUE)
            return answer;
    }
    bp->b_flag &= ~BUF_CHANGED;
    if (bp->b_flag & BUF_NARROWED)
        unnarrow_for_clear(bp);
    while (lforw(bp->b_linep) != bp->b_linep) LFREE(lforw(bp->b_linep));
    undo_forget(bp);
    disk_forget(bp);  // it no longer holds the text it was read with
    bp->b_dotp = bp->b_linep;
    bp->b_doto = 0;
    for (int i = 0; i < NMARKS; ++i) {
        bp->b_markp[i] = nullptr;
        bp->b_marko[i] = 0;
    }
    bp->b_fcol = 0;
    return TRUE;
}

int ZOTBUF(BUFFER* bp)
{
    if (bp->b_nwnd != 0) {
        mlwrite("Buffer is being displayed");
        return FALSE;
    }
    if (bp->b_exec != 0) {
        mlwrite("%%Can not kill an executing buffer");
        return FALSE;
    }
    // The list buffers live as long as the editor: the list commands keep pointers to them.
    if (bp == blistp || bp == slistp) {
        mlwrite("%%Can not delete a list buffer");
        return FALSE;
    }
    int status = BCLEAR(bp);
    if (status != TRUE)
        return status;
    unbind_buffer(bp);
    undo_free(bp);
    disk_forget(bp);
    LFREE(bp->b_linep);  // the header alone, linked to itself: only released
    if (bheadp == bp) {
        bheadp = bp->b_bufp;
    } else {
        BUFFER* prev = bheadp;
        while (prev != nullptr && prev->b_bufp != bp) prev = prev->b_bufp;
        if (prev != nullptr)
            prev->b_bufp = bp->b_bufp;
    }
    std::free(bp);
    return TRUE;
}

bool buffer_exists(const BUFFER* bp)
{
    for (const BUFFER* lp = bheadp; lp != nullptr; lp = lp->b_bufp)
        if (lp == bp)
            return true;
    return false;
}

int SWBUFFER(BUFFER* bp)
{
    EXECKEY(&exbhook, FALSE, 1);
    if (!buffer_exists(bp))
        return FALSE;  // the hook deleted the buffer to be shown

    if (curbp != nullptr && --curbp->b_nwnd == 0)
        save_pane_into_buffer(curwp, curbp);

    curbp = bp;
    curwp->w_bufp = bp;
    curwp->w_linep = bp->b_linep;
    curwp->w_flag |= WIN_FORCE | WIN_HARD | WIN_MODE;
    int shown_before = bp->b_nwnd++;

    if (bp->b_active != TRUE) {
        // The pane shows bp while its file is read: the read hook runs commands on the current
        // pane, which must not hold positions in the buffer that was left.
        curwp->w_dotp = bp->b_linep;
        curwp->w_doto = 0;
        for (int i = 0; i < NMARKS; ++i) {
            curwp->w_markp[i] = nullptr;
            curwp->w_marko[i] = 0;
        }
        READIN(bp->b_fname, (bp->b_mode & MODE_VIEW) ? FALSE : TRUE);
        bp->b_dotp = lforw(bp->b_linep);
        bp->b_doto = 0;
        bp->b_active = TRUE;
        if (curwp->w_bufp != bp)
            return TRUE;  // the read hook switched the pane on to another buffer: that stands
    }

    if (shown_before == 0) {
        restore_buffer_into_pane(curwp, bp);
    } else {
        // The last screen that has another pane on bp gives the positions (its first such pane).
        for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
            for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
                if (wp != curwp && wp->w_bufp == bp) {
                    copy_positions(curwp, wp);
                    break;
                }
    }

    EXECKEY(&bufhook, FALSE, 1);
    return TRUE;
}

BUFFER* GETDEFB()
{
    if (curbp == nullptr)
        return nullptr;
    BUFFER* bp = curbp->b_bufp;
    for (;;) {
        if (bp == nullptr)
            bp = bheadp;
        if (bp == curbp)
            return nullptr;
        if (!(bp->b_flag & BUF_INVISIBLE))
            return bp;
        bp = bp->b_bufp;
    }
}

int ANYCB()
{
    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if ((bp->b_flag & BUF_CHANGED) && !(bp->b_flag & BUF_INVISIBLE))
            return TRUE;
    return FALSE;
}

void FLONG_ASC(char* buf, int width, long num)
{
    // Digits of num, least significant first. A number wider than the field keeps every digit
    // (the field grows) rather than being cut to a different number.
    char digits[24];
    int ndigits = 0;
    bool negative = num < 0;
    unsigned long value =
        negative ? 0UL - static_cast<unsigned long>(num) : static_cast<unsigned long>(num);
    do {
        digits[ndigits++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative)
        digits[ndigits++] = '-';
    int total = ndigits > width ? ndigits : width;
    int pos = 0;
    for (; pos < total - ndigits; ++pos) buf[pos] = ' ';
    while (ndigits > 0) buf[pos++] = digits[--ndigits];
    buf[pos] = '\0';
}

int MAKELIST(int iflag)
{
    blistp->b_flag &= ~BUF_CHANGED;
    int status = BCLEAR(blistp);
    if (status != TRUE)
        return status;
    blistp->b_fname[0] = '\0';

    if (ADDLINE(blistp, "ACTN   Modes       Size Buffer          File") != TRUE ||
        ADDLINE(blistp, "---- ---------  ------- --------------- ----") != TRUE)
        return FALSE;

    ListLine global;
    global.put("     ");
    put_modes(global, gmode);
    global.put("         Global Modes");
    if (ADDLINE(blistp, global.c_str()) != TRUE)
        return FALSE;

    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if ((bp->b_flag & BUF_INVISIBLE) && iflag != TRUE)
            continue;
        ListLine line;
        line.put(bp->b_active == TRUE ? '@' : ' ');
        line.put((bp->b_flag & BUF_CHANGED) ? '*' : ' ');
        line.put((bp->b_flag & BUF_TRUNCATED) ? '#' : ' ');
        line.put((bp->b_flag & BUF_NARROWED) ? '<' : ' ');
        line.put(' ');
        put_modes(line, bp->b_mode);
        line.put(' ');
        long size = 0;
        for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp))
            size += llength(lp) + 1;
        char number[32];
        FLONG_ASC(number, 7, size);
        line.put(number);
        line.put(' ');
        line.put(bp->b_bname);
        line.put(' ');
        if (bp->b_fname[0] != '\0') {
            while (line.len < list_file_column) line.put(' ');
            line.put(bp->b_fname);
        }
        if (ADDLINE(blistp, line.c_str()) != TRUE)
            return FALSE;
    }
    return TRUE;
}

int USEBUFFER(int f, int /*n*/)
{
    BUFFER* bp = GETCBUF("Use buffer", default_buffer_name(), TRUE);
    if (bp == nullptr)
        return ABORT;
    if (f == TRUE)
        bp->b_flag |= BUF_INVISIBLE;
    return SWBUFFER(bp);
}

int NEXTBUFFER(int f, int n)
{
    if (f == FALSE)
        n = 1;
    if (n <= 0)
        return FALSE;
    int status = TRUE;
    while (n-- > 0) {
        BUFFER* bp = GETDEFB();
        if (bp == nullptr)
            return FALSE;
        status = SWBUFFER(bp);
        if (status != TRUE)
            break;
    }
    return status;
}

int KILLBUFFER(int /*f*/, int /*n*/)
{
    BUFFER* bp = GETCBUF("Kill buffer", default_buffer_name(), TRUE);
    if (bp == nullptr)
        return ABORT;
    return ZOTBUF(bp);
}

int POPBUFFER(int f, int /*n*/)
{
    BUFFER* bp = GETCBUF("Pop buffer", default_buffer_name(), FALSE);
    if (bp == nullptr)
        return ABORT;
    if (f == TRUE)
        bp->b_flag |= BUF_INVISIBLE;
    return POP(bp);
}

int NAMEBUFFER(int /*f*/, int /*n*/)
{
    char name[NBUFN];
    for (;;) {
        if (MLREPLY("Change buffer name to: ", name, NBUFN) != TRUE)
            return FALSE;
        BUFFER* same = bheadp;
        while (same != nullptr && (same == curbp || std::strcmp(same->b_bname, name) != 0))
            same = same->b_bufp;
        if (same == nullptr)
            break;
    }
    BYTECOPY(curbp->b_bname, name, NBUFN - 1);
    UPMODE();
    MLERASE();
    return TRUE;
}

int LISTBUFFERS(int f, int /*n*/)
{
    int status = MAKELIST(f);
    if (status != TRUE)
        return status;
    return WPOPUP(blistp);
}

int UNMARK(int /*f*/, int /*n*/)
{
    curbp->b_flag &= ~BUF_CHANGED;
    undo_saved(curbp);
    UPMODE();
    return TRUE;
}

PaneOnBuffer::PaneOnBuffer(WINDOW* wp, BUFFER* bp)
    : wp_(wp),
      bp_(bp),
      bufp_(wp->w_bufp),
      linep_(wp->w_linep),
      dotp_(wp->w_dotp),
      doto_(wp->w_doto),
      fcol_(wp->w_fcol)
{
    std::memcpy(markp_, wp->w_markp, sizeof(markp_));
    std::memcpy(marko_, wp->w_marko, sizeof(marko_));
    wp->w_bufp = bp;
    wp->w_linep = wp->w_dotp = bp->b_linep;
    wp->w_doto = 0;
    for (int i = 0; i < NMARKS; ++i) {
        wp->w_markp[i] = nullptr;
        wp->w_marko[i] = 0;
    }
    ++bp->b_nwnd;  // shown, so that a hook cannot delete it
}

PaneOnBuffer::~PaneOnBuffer()
{
    --bp_->b_nwnd;
    wp_->w_bufp = bufp_;
    wp_->w_linep = linep_;
    wp_->w_dotp = dotp_;
    wp_->w_doto = doto_;
    wp_->w_fcol = fcol_;
    std::memcpy(wp_->w_markp, markp_, sizeof(markp_));
    std::memcpy(wp_->w_marko, marko_, sizeof(marko_));
    wp_->w_flag |= WIN_HARD | WIN_MODE;
}
