// Mode lines: the reverse-video row under each pane naming the editor, the buffer's state and
// modes, the buffer and its file; plus the marks that make the update pass redraw them.
#include <cstdio>
#include <cstring>

#include "display.hpp"
#include "globals.hpp"
#include "random.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace {

void put_text(const char* s)
{
    VTPUTS(s, static_cast<int>(std::strlen(s)));
}

void put_number(long value)
{
    char digits[24];
    std::snprintf(digits, sizeof(digits), "%ld", value);
    put_text(digits);
}

}  // namespace

void MODELINE(WINDOW* wp)
{
    if (!modeflag)
        return;
    // The mode line takes the row just below the pane's text rows. A row outside 0 to t_nrow - 1
    // is skipped, which keeps the message line at t_nrow from being overwritten.
    int row = wp->w_toprow + wp->w_ntrows;
    if (row < 0 || row >= term.t_nrow)
        return;
    VIDEO* vp = vscreen[row];
    vp->v_flag |= VID_CHANGED;
    vp->v_left = 0;
    vp->v_right = term.t_ncol;
    vp->v_rfcolor = 7;
    vp->v_rbcolor = 0;
    // The current pane is told apart by "=". Other panes use blanks when the terminal has reverse
    // video and "-" when it has not, so the row still reads as a divider.
    const int fill = wp == curwp ? '=' : (revexist ? ' ' : '-');
    const BUFFER* bp = wp->w_bufp;
    taboff = 0;
    VTMOVE(row, 0);

    VTPUTC((bp->b_flag & BUF_TRUNCATED) ? '#' : fill);
    VTPUTC((bp->b_flag & BUF_CHANGED) ? '*' : fill);
    if (bp->b_flag & BUF_NARROWED) {
        VTPUTC('<');
        VTPUTC('>');
    } else {
        VTPUTC(fill);
        VTPUTC(fill);
    }

    put_text(" KavroWrite " KAVRO_VERSION " ");
    // Only the last pane of the list, the one with no successor, carries the clock.
    if (wp->w_wndp == nullptr && timeflag) {
        char now[6];
        GETDTIME(now);
        if (now[0] != '\0') {
            std::memcpy(lasttime, now, sizeof(lasttime));
            VTPUTC('[');
            put_text(now);
            put_text("] ");
        }
    }
    // Shown only while the pane is scrolled sideways: w_fcol 12 gives "[<12]".
    if (wp->w_fcol > 0) {
        put_text("[<");
        put_number(wp->w_fcol);
        VTPUTC(']');
    }
    if (wp == curwp && posflag) {
        put_text("L:");
        put_number(GETLINENUM(wp->w_bufp, wp->w_dotp));
        put_text(" C:");
        put_number(GETCCOL(FALSE));
        VTPUTC(' ');
    }
    VTPUTC('(');
    bool first = true;
    // Bit i of b_mode is named by modename[i], the same pairing ADJUSTMODE uses to set it.
    for (int bit = 0; bit < NUMMODES; ++bit) {
        if (!(bp->b_mode & (1 << bit)))
            continue;
        if (!first)
            VTPUTC(' ');
        put_text(modename[bit]);
        first = false;
    }
    put_text(") ");

    VTPUTC(fill);
    VTPUTC(fill);
    VTPUTC(' ');
    put_text(bp->b_bname);
    VTPUTC(' ');
    VTPUTC(fill);
    VTPUTC(fill);

    if (bp->b_fname[0] != '\0') {
        put_text(" File: ");
        put_text(bp->b_fname);
        VTPUTC(' ');
    }
    while (vtcol < term.t_ncol) VTPUTC(fill);
}

// Nothing is drawn here: the flag asks for the mode lines of all panes on all screens.
void UPMODE()
{
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
            wp->w_flag |= WIN_MODE;
}

// Unlike UPMODE this also sets WIN_HARD for the text, which POP needs after writing its page over
// the panes' rows.
void UPWIND()
{
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
            wp->w_flag |= WIN_HARD | WIN_MODE;
}

// The caller's buffer must hold six bytes, five characters and the terminator. On failure it gets
// an empty string, and MODELINE then leaves the clock out.
void GETDTIME(char* buf)
{
    const char* text = TIMESET();
    if (std::strcmp(text, "ERROR") == 0 || std::strlen(text) < 16) {
        buf[0] = '\0';
        return;
    }
    // Copies offsets 11 to 15, hence the minimum length of 16 above: "Mon Jan 05 14:07:33 2024"
    // gives "14:07".
    std::memcpy(buf, text + 11, 5);
    buf[5] = '\0';
}
