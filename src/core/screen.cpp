// The screen list and its commands. A screen owns its panes and its row arrays; the front end
// gives each screen its window through the new-screen operation of `term`.
#include "screen.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

#include "buffer.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "term.hpp"
#include "window.hpp"

namespace {

constexpr int list_name_width = 15;  // the name column of the screen list
constexpr int list_line_width = 78;  // no line of the screen list is longer

}  // namespace

// Returns null on any failure with the name, the screen and its front-end part released again, so
// a caller never gets a half-built screen. The buffer's pane count is touched only after the last
// step that can fail.
SCREEN* INIT_SCREEN(const char* name, BUFFER* bp)
{
    auto* sp = static_cast<SCREEN*>(std::calloc(1, sizeof(SCREEN)));
    if (sp == nullptr)
        return nullptr;
    sp->s_screen_name = COPYSTR(name);
    if (sp->s_screen_name == nullptr) {
        std::free(sp);
        return nullptr;
    }
    if (term.t_newscr(sp) != TRUE) {
        std::free(sp->s_screen_name);
        std::free(sp);
        return nullptr;
    }
    term.t_roworg = sp->s_roworg;
    term.t_colorg = sp->s_colorg;
    term.t_nrow = sp->s_nrow;
    term.t_ncol = sp->s_ncol;

    auto* wp = static_cast<WINDOW*>(std::calloc(1, sizeof(WINDOW)));
    if (wp == nullptr) {
        term.t_delscr(sp);
        std::free(sp->s_screen_name);
        std::free(sp);
        return nullptr;
    }
    // One pane is the whole list for now: calloc left its w_wndp null, which ends every walk over
    // the panes.
    sp->s_first_window = sp->s_cur_window = wp;
    wp->w_bufp = bp;
    ++bp->b_nwnd;
    wp->w_linep = bp->b_linep;
    // A buffer with no point yet starts the pane on its header line, b_linep, at offset 0.
    wp->w_dotp = bp->b_dotp != nullptr ? bp->b_dotp : bp->b_linep;
    wp->w_doto = bp->b_dotp != nullptr ? bp->b_doto : 0;
    wp->w_toprow = 0;
    // One row fewer than the screen has: an s_nrow of 24 gives rows 0 to 22 to the pane.
    wp->w_ntrows = sp->s_nrow - 1;
    wp->w_force = 0;
    wp->w_flag = WIN_MODE | WIN_HARD;
    wp->w_fcolor = gfcolor;
    wp->w_bcolor = gbcolor;
    wp->w_fcol = 0;

    // Goes in at the tail because the head is the current screen. With an empty list the new
    // screen becomes the head at once, and SELECT_SCREEN then returns early without setting
    // wheadp, curwp or curbp.
    SCREEN** tail = &first_screen;
    while (*tail != nullptr) tail = &(*tail)->s_next_screen;
    *tail = sp;
    return sp;
}

SCREEN* LOOKUP_SCREEN(const char* name)
{
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        if (std::strcmp(sp->s_screen_name, name) == 0)
            return sp;
    return nullptr;
}

// Moves sp to the head of the list and points the pane globals at it. sp must be in the list,
// since the search for its link has no other end.
int SELECT_SCREEN(SCREEN* sp, int announce)
{
    if (sp == nullptr)
        return FALSE;
    if (sp == first_screen)
        return TRUE;
    curwp->w_flag |= WIN_MODE;
    // Saved before curwp is overwritten below, so that coming back to this screen finds the same
    // pane current.
    first_screen->s_cur_window = curwp;
    VTSCREEN(sp);

    // Walking the links rather than the screens needs no previous pointer. With A, B, C, selecting
    // C gives C, A, B.
    SCREEN** link = &first_screen;
    while (*link != sp) link = &(*link)->s_next_screen;
    *link = sp->s_next_screen;
    sp->s_next_screen = first_screen;
    first_screen = sp;

    wheadp = sp->s_first_window;
    curwp = sp->s_cur_window;
    curbp = curwp->w_bufp;
    term.t_topscr(sp);
    curwp->w_flag |= WIN_MODE;
    UPDATE(FALSE);
    if (announce)
        mlwrite("[Switched to screen %s]", sp->s_screen_name);
    return TRUE;
}

void UNLIST_SCREEN(SCREEN* sp)
{
    for (SCREEN* prev = first_screen; prev != nullptr; prev = prev->s_next_screen)
        if (prev->s_next_screen == sp) {
            prev->s_next_screen = sp->s_next_screen;
            return;
        }
}

void FREE_SCREEN(SCREEN* sp)
{
    WINDOW* wp = sp->s_first_window;
    while (wp != nullptr) {
        // Read first, because free_pane releases wp.
        WINDOW* next = wp->w_wndp;
        leave_buffer(wp);
        free_pane(wp);
        wp = next;
    }
    sp->s_first_window = sp->s_cur_window = nullptr;
    term.t_delscr(sp);
    std::free(sp->s_screen_name);
    std::free(sp);
}

int CYCLE_SCREENS(int /*f*/, int /*n*/)
{
    // Taking the last screen each time visits them all in turn: A, B, C becomes C, A, B, then B,
    // C, A. With a single screen the last is also the head, so nothing changes and no message
    // appears.
    SCREEN* sp = first_screen;
    while (sp->s_next_screen != nullptr) sp = sp->s_next_screen;
    return SELECT_SCREEN(sp, TRUE);
}

int FIND_SCREEN(int /*f*/, int /*n*/)
{
    char name[NSTRING];
    int status = MLREPLY("Find Screen: ", name, NSTRING);
    if (status != TRUE)
        return status;
    SCREEN* sp = LOOKUP_SCREEN(name);
    if (sp == nullptr) {
        // INIT_SCREEN places the new pane from the buffer's point, so the current pane's live
        // point is stored there first.
        curbp->b_dotp = curwp->w_dotp;
        curbp->b_doto = curwp->w_doto;
        sp = INIT_SCREEN(name, curbp);
    }
    return SELECT_SCREEN(sp, TRUE);
}

int DELETE_SCREEN(int /*f*/, int /*n*/)
{
    char name[NSTRING];
    int status = MLREPLY("Delete Screen: ", name, NSTRING);
    if (status != TRUE)
        return status;
    SCREEN* sp = LOOKUP_SCREEN(name);
    if (sp == nullptr) {
        mlwrite("[No such screen]");
        return FALSE;
    }
    // curwp and wheadp point into the current screen's panes, and UNLIST_SCREEN cannot unlink the
    // head.
    if (sp == first_screen) {
        mlwrite("%%Can't delete current screen");
        return FALSE;
    }
    UNLIST_SCREEN(sp);
    FREE_SCREEN(sp);
    return TRUE;
}

int LIST_SCREENS(int /*f*/, int /*n*/)
{
    int status = SCREENLIST(FALSE);
    if (status != TRUE)
        return status;
    return WPOPUP(slistp);
}

int SCREENLIST(int /*iflag*/)
{
    // With the changed flag off, BCLEAR has no reason to ask before emptying the list.
    slistp->b_flag &= ~BUF_CHANGED;
    int status = BCLEAR(slistp);
    if (status != TRUE)
        return status;
    slistp->b_fname[0] = '\0';
    if (ADDLINE(slistp, "Screen         Buffers") != TRUE ||
        ADDLINE(slistp, "------         -------") != TRUE)
        return FALSE;

    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen) {
        std::string line(sp->s_screen_name);
        // Pads a short name and cuts a long one to the column width.
        line.resize(list_name_width, ' ');
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) {
            const char* bname = wp->w_bufp->b_bname;
            std::size_t len = std::strlen(bname);
            // The 1 allows for the separating blank. From a 19-character line, a 5-letter name
            // needs 25 and fits, while one of 59 would need 79 and starts a continuation line with
            // a blank name column.
            if (line.size() + len + 1 > static_cast<std::size_t>(list_line_width)) {
                if (ADDLINE(slistp, line.c_str()) != TRUE)
                    return FALSE;
                line.assign(list_name_width, ' ');
            }
            if (line.size() > static_cast<std::size_t>(list_name_width))
                line += ' ';
            line += bname;
        }
        if (ADDLINE(slistp, line.c_str()) != TRUE)
            return FALSE;
    }
    return TRUE;
}

int RENAME_SCREEN(int /*f*/, int /*n*/)
{
    char name[NSTRING];
    int status = MLREPLY("Change screen name to: ", name, NSTRING);
    if (status != TRUE)
        return status;
    // The search includes the current screen, so giving it the name it already has is refused too.
    if (LOOKUP_SCREEN(name) != nullptr) {
        mlwrite("[Screen name already in use]");
        return FALSE;
    }
    // Copied before the old name is freed, so running out of memory leaves the screen with its old
    // name.
    char* copy = COPYSTR(name);
    if (copy == nullptr)
        return FALSE;
    std::free(first_screen->s_screen_name);
    first_screen->s_screen_name = copy;
    // The screen's window title would follow here; the terminal front ends show no titles.
    return TRUE;
}
