// Window events that change the editor: a user resizing a screen window, scroll-bar motion,
// activating a screen window, closing one through its system menu. Layout changes are refused
// while a command runs; the editor's own window changes (InternalRequest) are not fed back.
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "basic.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "gui/gui_internal.hpp"
#include "inqueue.hpp"
#include "records.hpp"
#include "screen.hpp"
#include "term.hpp"
#include "window.hpp"

namespace gui {
namespace {

bool busy_shown = false;  // the layout is frozen for a running command
int shown_vscroll = -1;   // scroll-bar states last applied
int shown_hscroll = -1;

// Compares addresses only and never reads through sp, so it can also be asked about a screen that
// a command has freed in the meantime.
bool listed(const SCREEN* sp)
{
    for (SCREEN* s = first_screen; s != nullptr; s = s->s_next_screen)
        if (s == sp)
            return true;
    return false;
}

void set_bar(QScrollBar* bar, int max, int value)
{
    // While the user holds the slider, setValue() emits sliderMoved, which would run
    // scroll_message() again from inside its own update.
    QSignalBlocker block(bar);
    // Vertical positions count lines from 1; horizontal ones are column offsets from 0.
    if (bar->minimum() != (bar->orientation() == Qt::Vertical ? 1 : 0) || bar->maximum() != max)
        bar->setRange(bar->orientation() == Qt::Vertical ? 1 : 0, max);
    if (bar->value() != value)
        bar->setValue(value);
}

}  // namespace

// Compares the viewport with the last size handled and turns the difference into NEWWIDTH and
// NEWSIZE. A resize refused under a running command leaves client_size alone, so the difference
// still counts at the next call.
void scr_resize(KScreenView* view)
{
    SCREEN* sp = view->screen;
    if (sp == nullptr || frame == nullptr || frame->isMinimized() || view->sub == nullptr ||
        view->sub->isMinimized())
        return;
    QSize now = view->viewport()->size();
    if (now == view->client_size)
        return;
    bool width_changed = now.width() != view->client_size.width();
    bool height_changed = now.height() != view->client_size.height();
    // A change made by the editor itself is only recorded, so that a later user resize is measured
    // from it.
    if (InternalRequest) {
        view->client_size = now;
        return;
    }
    // Under a running command the panes must not change; the sizes are frozen meanwhile.
    if (notquiescent > 0)
        return;
    view->client_size = now;
    ++InternalRequest;
    // The commands act on the current screen, so the resized one is selected for the moment. The
    // earlier one is selected again only if it is still in the list.
    SCREEN* remembered = first_screen;
    SELECT_SCREEN(sp, FALSE);
    // A window 7 columns wide still gives 10, and a very wide one stops at term.t_mcol, which must
    // not be below 10 for std::clamp.
    if (width_changed)
        NEWWIDTH(TRUE, std::clamp(DISPLAYABLECOLUMNS(now.width()), 10, term.t_mcol));
    if (height_changed)
        NEWSIZE(TRUE, std::clamp(DISPLAYABLEROWS(now.height()), 3, term.t_mrow));
    if (listed(remembered))
        SELECT_SCREEN(remembered, FALSE);
    UPDATE(FALSE);
    --InternalRequest;
}

void screen_activated(KScreenWindow* sub)
{
    if (sub == nullptr || sub->view == nullptr || sub->view->screen == nullptr || InternalRequest)
        return;
    SCREEN* sp = sub->view->screen;
    if (sp == first_screen)
        return;
    if (notquiescent > 0) {
        // No switching under a running command: the current screen's window comes back.
        if (KScreenView* current = view_of(first_screen)) {
            ++InternalRequest;
            frame->mdi->setActiveSubWindow(current->sub);
            --InternalRequest;
        }
        return;
    }
    // An activation signal raised while the screen is being selected returns at the top because of
    // this count.
    ++InternalRequest;
    SELECT_SCREEN(sp, FALSE);
    --InternalRequest;
    UPDATE(TRUE);
}

void close_screen_window(KScreenWindow* sub)
{
    if (notquiescent > 0 || sub->view == nullptr || sub->view->screen == nullptr)
        return;
    SCREEN* sp = sub->view->screen;
    // The current screen is the head of the list, so another one has to take its place before this
    // one can go.
    if (sp == first_screen)
        CYCLE_SCREENS(FALSE, 1);
    // The last screen stays: cycling found no other.
    if (sp != first_screen) {
        UNLIST_SCREEN(sp);
        FREE_SCREEN(sp);
    }
    UPDATE(TRUE);
}

void SCROLLBARS()
{
    // Reduced to 0 or 1 so that they compare with the states last applied; the initial -1 makes
    // the first call apply both.
    int v = vscrollbar ? 1 : 0;
    int h = hscrollbar ? 1 : 0;
    vscrollbar = v;
    hscrollbar = h;
    bool busy = notquiescent > 0;
    for (KScreenView* view : all_views()) {
        if (v != shown_vscroll)
            view->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (h != shown_hscroll)
            view->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // During a timed wait the bars and the layout stay as they are. busy_shown is not updated
        // either, so a later call still sees the difference.
        if (!TakingANap && busy != busy_shown) {
            view->verticalScrollBar()->setEnabled(!busy);
            view->horizontalScrollBar()->setEnabled(!busy);
        }
    }
    if (!TakingANap && busy != busy_shown && frame != nullptr) {
        frame->set_busy_layout(busy);
        busy_shown = busy;
    }
    shown_vscroll = v;
    shown_hscroll = h;
}

void updscrollbars(SCREEN* sp, int flags)
{
    KScreenView* view = view_of(sp);
    WINDOW* wp = sp->s_cur_window;
    if (sp == first_screen)
        wp = curwp;
    if (view == nullptr || wp == nullptr)
        return;
    // Counting walks the whole buffer, so it is done for WIN_HARD only.
    if (vscrollbar && (flags & WIN_HARD)) {
        LINE* head = wp->w_bufp->b_linep;
        int count = 0;
        int top = 1;
        LINE* lp = head;
        // The lines form a ring. b_linep itself counts as 1, so the line after it has position 2.
        do {
            ++count;
            if (lp == wp->w_linep)
                top = count;
            lp = lforw(lp);
        } while (lp != head && count < 32767);
        // With a count of 101 and 20 rows the maximum is 82: positions 82 to 101 just fill the
        // window.
        int max = std::clamp(count + 1 - wp->w_ntrows, 2, 32767);
        set_bar(view->verticalScrollBar(), max, std::min(top, 32767));
        view->verticalScrollBar()->setPageStep(std::max(1, wp->w_ntrows));
    }
    if (hscrollbar && (flags & (WIN_MOVE | WIN_HARD))) {
        int longest = 1;
        LINE* lp = wp->w_linep;
        for (int row = 0; row < wp->w_ntrows && lp != wp->w_bufp->b_linep; ++row, lp = lforw(lp))
            longest = std::max(longest, llength(lp));
        set_bar(view->horizontalScrollBar(), std::min(longest, 32767), std::min(wp->w_fcol, 32767));
        view->horizontalScrollBar()->setPageStep(std::max(1, term.t_ncol));
    }
}

void scroll_message(KScreenView* view, bool vertical, int action, int position)
{
    if (notquiescent > 0 || curwp == nullptr || view->screen != first_screen)
        return;
    if (vertical) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                MVUPWIND(FALSE, 1);
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                MVDNWIND(FALSE, 1);
                break;
            case QAbstractSlider::SliderPageStepSub:
                BACKPAGE(FALSE, 1);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                FORWPAGE(FALSE, 1);
                break;
            case QAbstractSlider::SliderMove: {
                // A drag arrives twice: actionTriggered passes -1 and is dropped here, sliderMoved
                // brings the real position.
                if (position < 0)
                    return;
                // The bar's value has already moved; the window follows from the line it shows.
                int top = 1;
                // Counts from b_linep as updscrollbars() does, so both agree on positions. With
                // top at 12, position 30 passes 18 to MVDNWIND and position 5 passes -7.
                for (LINE* lp = curwp->w_bufp->b_linep; lp != curwp->w_linep; lp = lforw(lp)) ++top;
                if (position != top)
                    MVDNWIND(TRUE, position - top);
                break;
            }
            default:
                return;
        }
        curwp->w_flag |= WIN_MODE;
    } else {
        int step = 0;
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                step = -1;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                step = 1;
                break;
            case QAbstractSlider::SliderPageStepSub:
                step = -term.t_ncol;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                step = term.t_ncol;
                break;
            case QAbstractSlider::SliderMove:
                if (position < 0)
                    return;
                step = position - curwp->w_fcol;
                break;
            default:
                return;
        }
        curwp->w_fcol = std::max(0, curwp->w_fcol + step);
        int used = llength(curwp->w_dotp);
        // The cursor is pulled into the visible columns but never past the line's end. With 80
        // columns and w_fcol 0, offset 200 becomes 78; with w_fcol 100 on a line of 60, offset 20
        // becomes 60.
        if (curwp->w_doto < curwp->w_fcol)
            curwp->w_doto = std::min(curwp->w_fcol, used);
        else if (curwp->w_doto > curwp->w_fcol + term.t_ncol - 2)
            curwp->w_doto = std::min(std::max(0, curwp->w_fcol + term.t_ncol - 2), used);
        curwp->w_flag |= WIN_MODE | WIN_HARD;
    }
    // Built from a character list because a C string would end at the leading zero byte.
    if (in_check() && in_room(5))
        queue_event(std::string{'\0', 0x18, 0x03, static_cast<char>(0xFF), 'm'});
    SHOWKAVROCARET(false);
    UPDATE(TRUE);
    SHOWKAVROCARET(true);
}

}  // namespace gui
