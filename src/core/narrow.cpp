// Narrowing: the buffer is cut down to the whole lines of the region by unhooking the lines
// above and below it into two chains, and widening hooks them back in. Only links change, so
// both cost time in the number of panes, not in the size of the text.
#include "basic.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "region.hpp"
#include "undo.hpp"

namespace {

template <typename Fn>
void for_panes_of(BUFFER* bp, Fn fn)
{
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
            if (wp->w_bufp == bp)
                fn(wp);
}

}  // namespace

int NARROW(int /*f*/, int /*n*/)
{
    BUFFER* bp = curwp->w_bufp;
    if (bp->b_flag & BUF_NARROWED) {
        mlwrite("%%This buffer is already narrowed");
        return FALSE;
    }
    REGION region;
    int status = GETREGION(&region);
    if (status != TRUE)
        return status;
    LINE* first = region.r_linep;
    curwp->w_dotp = first;
    curwp->w_doto = 0;
    long size = region.r_size + region.r_offset;
    if (size <= llength(first)) {
        mlwrite("%%Must narrow at least 1 full line");
        return FALSE;
    }

    LINE* header = bp->b_linep;
    if (lforw(header) != first) {
        LINE* top = lforw(header);
        LINE* top_last = lback(first);
        bp->b_topline = top;
        set_lforw(top_last, nullptr);
        set_lback(top, top_last);
        set_lforw(header, first);
        set_lback(first, header);
    }

    forw_bytes(size);
    curwp->w_doto = 0;
    LINE* cut = curwp->w_dotp;  // the first line left out below
    if (cut != header) {
        LINE* old_last = lback(header);
        LINE* kept_last = lback(cut);
        bp->b_botline = cut;
        set_lforw(kept_last, header);
        set_lforw(old_last, nullptr);
        set_lback(header, kept_last);
        set_lback(cut, old_last);
    }

    for_panes_of(bp, [first](WINDOW* wp) {
        wp->w_linep = wp->w_dotp = first;
        wp->w_doto = 0;
        for (int i = 0; i < NMARKS; ++i) {
            wp->w_markp[i] = first;
            wp->w_marko[i] = 0;
        }
        wp->w_flag |= WIN_MODE | WIN_HARD;
    });
    // The buffer's saved position is replaced the same way, so that none points out of the ring.
    bp->b_dotp = first;
    bp->b_doto = 0;
    for (int i = 0; i < NMARKS; ++i)
        if (bp->b_markp[i] != nullptr) {
            bp->b_markp[i] = first;
            bp->b_marko[i] = 0;
        }
    bp->b_flag |= BUF_NARROWED;
    undo_narrowed(bp);
    mlwrite("[Buffer is narrowed]");
    return TRUE;
}

int WIDEN(int /*f*/, int /*n*/)
{
    BUFFER* bp = curwp->w_bufp;
    if (!(bp->b_flag & BUF_NARROWED)) {
        mlwrite("%%This buffer is not narrowed");
        return FALSE;
    }
    LINE* header = bp->b_linep;
    if (LINE* top = bp->b_topline) {
        LINE* top_last = lback(top);
        LINE* first = lforw(header);  // the header itself when every kept line was deleted
        set_lforw(top_last, first);
        set_lback(first, top_last);
        set_lforw(header, top);
        set_lback(top, header);
        bp->b_topline = nullptr;
    }
    if (LINE* bot = bp->b_botline) {
        LINE* bot_last = lback(bot);
        if (curwp->w_dotp == header) {
            curwp->w_dotp = bot;
            curwp->w_doto = 0;
        }
        for (int i = 0; i < NMARKS; ++i)
            if (curwp->w_markp[i] == header) {
                curwp->w_markp[i] = bot;
                curwp->w_marko[i] = 0;
            }
        LINE* kept_last = lback(header);
        set_lforw(kept_last, bot);
        set_lback(bot, kept_last);
        set_lforw(bot_last, header);
        set_lback(header, bot_last);
        bp->b_botline = nullptr;
    }
    for_panes_of(bp, [](WINDOW* wp) { wp->w_flag |= WIN_MODE | WIN_HARD; });
    bp->b_flag &= ~BUF_NARROWED;
    undo_narrowed(bp);
    mlwrite("[Buffer is widened]");
    return TRUE;
}
