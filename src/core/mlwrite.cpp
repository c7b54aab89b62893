// The message line: the small formatter behind every message, erasing, the copy of the last
// message kept for the macro language, the message history, and the pop-up display that shows a
// buffer's text page by page over the panes.
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "buffer.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "msgline.hpp"
#include "scope.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "utf8.hpp"

namespace {

constexpr const char* hexdigits = "0123456789ABCDEF";
int lastptr = 0;  // where the next character goes in lastmesg

void put_counted(int c)
{
    MLOUT(c);
    ++ttcol;
}

// Digits of a magnitude in radix r, most significant first.
void put_magnitude(unsigned long long value, int r, bool upper_digits)
{
    if (value / static_cast<unsigned>(r) != 0)
        put_magnitude(value / static_cast<unsigned>(r), r, upper_digits);
    int digit = static_cast<int>(value % static_cast<unsigned>(r));
    put_counted(upper_digits ? hexdigits[digit] : '0' + digit);
}

void put_signed(long long value, int r, bool upper_digits)
{
    if (r < 2 || r > 16)
        r = 10;
    unsigned long long magnitude;
    if (value < 0) {
        put_counted('-');
        magnitude = 0ULL - static_cast<unsigned long long>(value);
    } else {
        magnitude = static_cast<unsigned long long>(value);
    }
    put_magnitude(magnitude, r, upper_digits);
}

// The formatter. Without arguments (args null) every directive shows its own letter, so that a
// text taken as it stands can never read arguments that are not there.
void format_message(const char* fmt, va_list* args)
{
    if (!discmd)
        return;
    term.t_setfor(gfcolor);
    term.t_setback(gbcolor);
    if (!eolexist) {
        MLERASE();
        term.t_flush();
    }
    MOVECURSOR(term.t_nrow, 0);
    lastptr = 0;

    for (const char* p = fmt; *p != '\0'; ++p) {
        if (*p != '%') {
            put_counted(static_cast<unsigned char>(*p));
            continue;
        }
        char directive = *++p;
        if (directive == '\0')
            break;
        if (args == nullptr) {
            put_counted(static_cast<unsigned char>(directive));
            continue;
        }
        switch (directive) {
            case 'd':
                MLPUTI(va_arg(*args, int), 10);
                break;
            case 'o':
                MLPUTI(va_arg(*args, int), 8);
                break;
            case 'x':
                MLPUTI(va_arg(*args, int), 16);
                break;
            case 'D':
                MLPUTLI(va_arg(*args, long), 10);
                break;
            case 's': {
                const char* s = va_arg(*args, const char*);
                MLPUTS(s != nullptr ? s : "");
                break;
            }
            case 'f':
                MLPUTF(va_arg(*args, int));
                break;
            default:
                put_counted(static_cast<unsigned char>(directive));
                break;
        }
    }

    if (eolexist)
        term.t_eeol();
    term.t_flush();
    mpresf = TRUE;
    lastmesg[lastptr] = '\0';

    // The front end hears of each finished message once; a leading line feed (which only saved
    // the previous text into the history) is not part of what it shows.
    const char* shown = lastmesg;
    while (*shown == '\n') ++shown;
    if (*shown != '\0')
        MLSHOWN(shown);
}

}  // namespace

void mlwrite(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    format_message(fmt, &args);
    va_end(args);
}

void MLFORCE(const char* s)
{
    ScopedValue keep{discmd, TRUE};
    format_message(s, nullptr);
}

void MLERASE()
{
    MOVECURSOR(term.t_nrow, 0);
    if (!discmd)
        return;
    term.t_setfor(gfcolor);
    term.t_setback(gbcolor);
    if (eolexist) {
        term.t_eeol();
    } else {
        for (int i = 0; i < term.t_ncol - 1; ++i) term.t_putchar(' ');
        // The cursor has moved on: send it back to the start of the line.
        foulcursor = TRUE;
        MOVECURSOR(term.t_nrow, 0);
    }
    term.t_flush();
    mpresf = FALSE;
}

void MLFERASE()
{
    ScopedValue keep{discmd, TRUE};
    MLERASE();
}

void MLOUT(int c)
{
    c &= 0xFF;
    if (ttcol + 1 < NSTRING)
        term.t_putchar(c);
    if (c == '\b') {
        if (lastptr > 0)
            --lastptr;
    } else if (lastptr < NSTRING - 1) {
        lastmesg[lastptr++] = static_cast<char>(c);
    }
}

void MLPUTS(const char* s)
{
    while (*s != '\0') put_counted(static_cast<unsigned char>(*s++));
}

void MLPUTI(int i, int r)
{
    put_signed(i, r, true);
}

void MLPUTLI(long l, int r)
{
    if (r > 10)
        r = 10;
    put_signed(l, r, false);
}

void MLPUTF(int s)
{
    MLPUTI(s / 100, 10);
    int rest = s % 100;
    if (rest < 0)
        rest = -rest;
    put_counted('.');
    put_counted('0' + rest / 10);
    put_counted('0' + rest % 10);
}

int POP(BUFFER* bp)
{
    // Whatever is pending is drawn first, so that it cannot overwrite the pop-up later.
    if (defferupdate)
        UPDATE(TRUE);
    if (first_screen != nullptr)
        VTSCREEN(first_screen);
    if (vscreen == nullptr)
        return TRUE;
    ADDLINE(bp, "------------------------------------------");
    mmove_flag = FALSE;

    const int page = term.t_nrow - 2;
    int left = page;
    int row = 0;
    // Sends the page, then reads the key that ends it; TRUE when it asks for the next page.
    auto pause = [&](bool more) {
        UPDUPD();
        if (more) {
            MOVECURSOR(term.t_nrow, 0);
            // The pause text is not a message: the last message stays as it was.
            {
                ScopedValue keep{lastptr};
                MLPUTS("--- more ---");
            }
            lastmesg[lastptr] = '\0';
            if (eolexist)
                term.t_eeol();
        }
        term.t_flush();
        popup_rows = row;
        int key = TGETC();
        popup_rows = 0;
        if (key == ' ')
            return true;
        cpending = TRUE;
        charpending = key;
        return false;
    };

    for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        VIDEO* vp = vscreen[row];
        taboff = 0;
        VTMOVE(row, 0);
        for (int off = 0, cut = 0; off < llength(lp) && !cut;) {
            cut = vtcol >= term.t_ncol;  // one more marks the cut with "$"
            int next = utf8::next(lp->l_text, llength(lp), off);
            VTPUTCHAR(lp->l_text + off, next - off);
            off = next;
        }
        VTEEOL();
        vp->v_rfcolor = gfcolor;
        vp->v_rbcolor = gbcolor;
        vp->v_left = 999;
        vp->v_right = 0;
        vp->v_flag |= VID_CHANGED;
        ++row;
        if (left-- < 1) {
            if (!pause(true)) {
                UPWIND();
                mmove_flag = TRUE;
                return TRUE;
            }
            left = page;
            row = 0;
        }
    }
    // A last page that is exactly full has not been shown yet either, so any rows written since
    // the last pause are shown and waited for.
    if (row > 0 && pause(false)) {
        // A space only ends the pop-up.
    }
    UPWIND();
    mmove_flag = TRUE;
    return TRUE;
}

void MLHISTORY()
{
    ml_push_history();
    MLFERASE();
    std::vector<std::string> texts = ml_take_history();
    if (shell.mlhistory != nullptr) {
        std::vector<const char*> lines;
        for (const std::string& text : texts) lines.push_back(text.c_str());
        shell.mlhistory(lines.data(), static_cast<int>(lines.size()));
        sgarbf = TRUE;
        return;
    }
    BUFFER* bp = BFIND("[Message history]", TRUE, BUF_INVISIBLE);
    if (bp == nullptr)
        return;
    bp->b_flag &= ~BUF_CHANGED;
    if (BCLEAR(bp) != TRUE)
        return;
    ADDLINE(bp, "KavroWrite - Message history");
    for (const std::string& text : texts) ADDLINE(bp, text.c_str());
    POP(bp);
    sgarbf = TRUE;
}
