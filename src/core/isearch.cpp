// Incremental search: reads keys itself (recording them, so that a deleted character is undone by
// replaying the others from the start), extends the match in place when it can and otherwise
// rescans with the plain scanner. It is always literal, whatever the buffer's modes.
#include "isearch.hpp"

#include <cstring>

#include "basic.hpp"
#include "bind.hpp"
#include "char.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "main.hpp"
#include "random.hpp"
#include "scope.hpp"
#include "search.hpp"
#include "searchchars.hpp"
#include "searchscan.hpp"
#include "term.hpp"
#include "utf8.hpp"

namespace {

// Where the keyboard macro stood before the key GET_CHAR last read from the keyboard, so that a
// key handed back is recorded or replayed once, not twice; null for a replayed key.
int* kbd_before_key = nullptr;

CommandFn bound_command(int c)
{
    KEYTAB* kp = getbind(c);
    return kp != nullptr && kp->k_type == BIND_FUNCTION ? kp->k_ptr.fp : nullptr;
}

bool is_forward_key(CommandFn fn)
{
    return fn == FORWSEARCH || fn == FORWHUNT || fn == FISEARCH;
}
bool is_reverse_key(CommandFn fn)
{
    return fn == BACKSEARCH || fn == BACKHUNT || fn == RISEARCH;
}

// After the last typed key was taken back: the keys of the rest of its UTF-8 character go too.
void drop_rest_of_character()
{
    auto continuation = [](int key) { return key >= 0x80 && key <= 0xBF; };
    if (!utf8::active || !continuation(cmd_buff[cmd_offset]))
        return;
    for (int k = 0; k < 3 && cmd_offset > 0; ++k) {
        int key = cmd_buff[cmd_offset - 1];
        if (continuation(key)) {
            --cmd_offset;
            continue;
        }
        if (key >= 0xC2 && key <= 0xF4)
            --cmd_offset;
        break;
    }
}

}  // namespace

int GET_CHAR()
{
    if (cmd_reexecute >= 0) {
        int c = cmd_buff[cmd_reexecute++];
        if (c != 0) {
            kbd_before_key = nullptr;
            return c;
        }
        cmd_reexecute = -1;
    }
    if (posflag)
        UPMODE();
    UPDATE(FALSE);
    if (cmd_offset >= NCMDBUF - 1) {
        mlwrite("? command too long");
        return isterm;
    }
    kbd_before_key = kbdmode != KBD_STOP ? kbdptr : nullptr;
    int c = GETKEY();
    if (c == isterm)
        return c;
    CommandFn fn = bound_command(c);
    if (fn == CEX || fn == META) {
        int second = GETKEY();
        c = UPPERC(static_cast<unsigned char>(second & 0xFF)) | (second & ~0xFF) |
            (fn == CEX ? KEY_CTLX : KEY_META);
    }
    cmd_buff[cmd_offset++] = c;
    cmd_buff[cmd_offset] = 0;
    return c;
}

int UNEAT()
{
    term.t_getchar = saved_get_char;
    int c = eaten_char;
    eaten_char = -1;
    return c;
}

void REEAT(int c)
{
    if (eaten_char != -1)
        return;
    int* before = kbd_before_key;
    kbd_before_key = nullptr;
    if (kbdmode == KBD_PLAY && before != nullptr) {
        // The key came out of the macro: step the playback back so that the command loop reads
        // it from there (a key read right after the macro started over begins at its start).
        kbdptr = kbdptr >= before ? before : kbdm;
        return;
    }
    if (kbdmode == KBD_RECORD && before != nullptr && kbdptr >= before) {
        // The command loop records the key when it reads it again.
        kbdptr = kbdend = before;
    }
    eaten_char = c;
    saved_get_char = term.t_getchar;
    term.t_getchar = UNEAT;
}

int SCANMORE(int dir)
{
    int status = SCANNER(dir, dir == REVERSE ? PTBEG : PTEND, 1);
    if (status != TRUE)
        term.t_beep();
    return status;
}

int CHECKNEXT(int chr, int dir)
{
    using namespace search_detail;
    LINE* const header = curbp->b_linep;
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    if (needs_char_scan(pat)) {
        // A pattern with UTF-8 characters grows by whole characters.
        int len = static_cast<int>(std::strlen(pat));
        int last = utf8::last_char_length(pat, len);
        bool extends = dir == FORWARD
                           ? lp != header && chars_match_at(lp, off, pat + len - last, last)
                           : chars_match_at(lp, off, pat, len);
        if (!extends)
            return SCANMORE(dir);
        if (dir == FORWARD)
            put_dot(lp, off);
        return TRUE;
    }
    if (dir == FORWARD) {
        if (lp != header) {
            int c = next_forward(lp, off, header);
            if (c != NOCHAR && EQ(c, chr)) {
                put_dot(lp, off);
                return TRUE;
            }
        }
        return SCANMORE(dir);
    }
    const char* p = pat;
    for (; *p != '\0'; ++p) {
        int c = next_forward(lp, off, header);
        if (c == NOCHAR || !EQ(c, static_cast<unsigned char>(*p)))
            break;
    }
    if (*p == '\0')
        return TRUE;
    return SCANMORE(dir);
}

int ISEARCH(int direct)
{
    cmd_reexecute = -1;
    cmd_offset = 0;
    cmd_buff[0] = 0;
    char pat_save[NPAT];
    BYTECOPY(pat_save, pat, NPAT - 1);
    LINE* const start_line = curwp->w_dotp;
    const int start_off = curwp->w_doto;
    const int init_direction = direct;
    mmove_flag = FALSE;
    // On every way out: mouse moves are reported again, and a changed pattern gets compiled
    // afresh by the next hunt in MAGIC mode.
    OnScopeEnd restore{[&pat_save] {
        mmove_flag = TRUE;
        if (std::strcmp(pat_save, pat) != 0)
            forget_compiled_pattern();
    }};

    for (;;) {  // once per start, and again after each taken-back character
        int col = clexec ? 0 : MLPROMPT("ISearch: ", pat, isterm);
        int cpos = 0;
        int status = TRUE;
        bool start_over = false;
        while (!start_over) {
            int c = GET_CHAR();
            if (c == isterm)
                return TRUE;
            if (c == abortc) {
                curwp->w_dotp = start_line;
                curwp->w_doto = start_off;
                curwp->w_flag |= WIN_MOVE;
                UPDATE(FALSE);
                return FALSE;
            }
            bool add = false;
            if (c == quotec) {
                c = GET_CHAR();
                add = true;
            }
            const int ec = ECTOC(c);
            if (!add && ((c >= 1 && c <= 0xFF) || ec == '\t' || ec == '\r'))
                add = true;
            if (add) {
                if (cpos >= NPAT - 1) {
                    mlwrite("? Search string too long");
                    set_pattern(pat_save);
                    return FALSE;
                }
                const int ch = ec & 0xFF;
                // What was typed so far is pat's first cpos characters (none at the start,
                // when pat still holds the old pattern).
                char typed[NPAT];
                std::memcpy(typed, pat, static_cast<std::size_t>(cpos));
                typed[cpos++] = static_cast<char>(ch);
                typed[cpos] = '\0';
                set_pattern(typed);
                term.t_setfor(gfcolor);
                term.t_setback(gbcolor);
                col = ECHOCHAR(ch, col);
                if (utf8::incomplete_tail(pat, cpos))
                    continue;  // the rest of the typed character is still to come
                if (status != TRUE)
                    term.t_beep();
                else
                    status = CHECKNEXT(ch, direct);
                continue;
            }
            CommandFn fn = bound_command(c);
            if (is_forward_key(fn) || is_reverse_key(fn)) {
                direct = is_forward_key(fn) ? FORWARD : REVERSE;
                if (cpos == 0) {
                    cpos = static_cast<int>(std::strlen(pat));
                    col = ECHOSTRING(pat, col, 64);
                }
                status = SCANMORE(direct);
                continue;
            }
            if (fn == BACKDEL) {
                if (cmd_offset <= 1)
                    return TRUE;
                cmd_offset -= 2;
                drop_rest_of_character();
                if (cmd_offset > 0 && cmd_buff[cmd_offset - 1] == quotec)
                    --cmd_offset;
                cmd_buff[cmd_offset] = 0;
                curwp->w_dotp = start_line;
                curwp->w_doto = start_off;
                curwp->w_flag |= WIN_MOVE;
                direct = init_direction;
                set_pattern(pat_save);
                cmd_reexecute = 0;
                start_over = true;
                continue;
            }
            REEAT(c);
            return TRUE;
        }
    }
}

int FISEARCH(int /*f*/, int /*n*/)
{
    int status = ISEARCH(FORWARD);
    if (status == TRUE)
        MLERASE();
    else
        mlwrite("[search failed]");
    return status;
}

int RISEARCH(int /*f*/, int /*n*/)
{
    BACKCHAR(TRUE, 1);
    int status = ISEARCH(REVERSE);
    if (status == TRUE)
        MLERASE();
    else
        mlwrite("[search failed]");
    return status;
}
