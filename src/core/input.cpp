// Keys and typed answers: raw units with keyboard-macro recording and playback, key codes with
// extended events, prefixed command keys, the message-line string reader with its editing keys,
// quoting and echo, and the small echo routines the prompts share.
#include "input.hpp"

#include <cstring>

#include "bind.hpp"
#include "char.hpp"
#include "display.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "main.hpp"
#include "paste.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "utf8.hpp"

namespace {

// The code GETKEY makes of a carriage return: 0x0D ^ 0x40 is 'M', with KEY_CTRL added.
constexpr int enter_key = KEY_CTRL | 'M';

// Echo of typed text: drawn only while disinp is TRUE; the caller moves ttcol either way.
void echo_text(const char* s)
{
    if (disinp)
        for (; *s != '\0'; ++s) MLOUT(static_cast<unsigned char>(*s));
}

// Echo of one answer character: "<NL>" for a carriage return, "^" and the letter for another
// control character, else the character itself.
void echo_answer_char(int ch)
{
    if (ch == 0x0D) {
        echo_text("<NL>");
        ttcol += 4;
    } else if (ch < 0x20) {
        char text[3] = {'^', static_cast<char>(ch ^ 0x40), '\0'};
        echo_text(text);
        ttcol += 2;
    } else {
        char text[2] = {static_cast<char>(ch), '\0'};
        echo_text(text);
        ttcol += 1;
    }
}

// Removes the last answer character and the columns its echo took.
void erase_answer_char(char* buf, int& cpos)
{
    // The erasing must mirror echo_answer_char: one column for a plain byte, two for a control
    // character, four for a carriage return, which passes through all three steps (1 + 1 + 2).
    int ch = static_cast<unsigned char>(buf[--cpos]);
    echo_text("\b \b");
    --ttcol;
    if (ch < 0x20) {
        echo_text("\b \b");
        --ttcol;
    }
    if (ch == 0x0D) {
        echo_text("\b\b  \b\b");
        ttcol -= 2;
    }
}

// Removes the last character typed into the answer: all the bytes of a UTF-8 character.
void erase_answer_unit(char* buf, int& cpos)
{
    // The echo counted one column per byte, so a three-byte character is taken back in three
    // single-byte steps.
    for (int n = utf8::last_char_length(buf, cpos); n > 0 && cpos > 0; --n)
        erase_answer_char(buf, cpos);
}

// The last slot stays free for the NUL that read_string writes at buf[cpos], so an nbuf of 4 takes
// three bytes.
void add_answer_char(char* buf, int& cpos, int nbuf, int ch)
{
    if (ch == 0 || cpos >= nbuf - 1)
        return;  // a NUL would end the answer early; a full answer drops the rest
    buf[cpos++] = static_cast<char>(ch);
    echo_answer_char(ch);
}

// After a pop-up: the prompt and the answer so far, as they were.
void rewrite_answer(const char* prompt, const char* buf, int cpos)
{
    if (discmd && prompt != nullptr)
        mlwrite("%s", prompt);
    else
        MOVECURSOR(term.t_nrow, 0);
    for (int i = 0; i < cpos; ++i) echo_answer_char(static_cast<unsigned char>(buf[i]));
}

}  // namespace

// Units come from the playing macro first, then from the pushed-back unit, then from the terminal.
// Played units leave lastkey alone and are not recorded.
int TGETC()
{
    if (kbdmode == KBD_PLAY) {
        if (kbdptr == nullptr)
            kbdptr = kbdm;
        if (kbdptr < kbdend)
            return *kbdptr++;
        // kbdrep counts the playback that just ended: starting from 3, the recording runs three
        // times before this falls to 0. An empty recording stops at once instead of reading past
        // kbdend.
        if (--kbdrep >= 1 && kbdend != kbdm) {
            kbdptr = kbdm;
            return *kbdptr++;
        }
        // When playback ends, control falls through to a live read, so the caller still gets a
        // unit.
        kbdmode = KBD_STOP;
        UPDATE(FALSE);
    }

    int c;
    if (cpending) {
        c = charpending;
        cpending = FALSE;
    } else {
        c = term.t_getchar();
    }
    lastkey = c;

    if (kbdmode == KBD_RECORD) {
        if (kbdptr == nullptr)
            kbdptr = kbdm;
        *kbdptr++ = c;
        // The end moves with every unit, so the recording is complete whenever it stops.
        kbdend = kbdptr;
        // Recording stops with the last slot unused, which keeps the write above inside kbdm.
        if (kbdptr == &kbdm[NKBDM - 1]) {
            kbdmode = KBD_STOP;
            term.t_beep();
        }
    }
    return c;
}

int GETKEY()
{
    int c = TGETC();
    // A zero unit opens an extended event: flags, then two position units if flag 0x10 is set,
    // then the character. All must be consumed here, or the rest would be read as typed keys.
    if (c == 0) {
        int flags = TGETC();
        if (flags & 0x10) {
            xpos = TGETC();
            ypos = TGETC();
        }
        int ch = TGETC();
        c = ((flags & 0xFF) << 8) | (ch & 0xFF);
    }
    // Control characters become KEY_CTRL plus a printable character, so 0x7F gives KEY_CTRL | '?'.
    // The low byte of an extended event is treated the same way.
    int low = c & 0xFF;
    if (low < 0x20 || low == 0x7F)
        c = (c ^ 0x40) | KEY_CTRL;
    return c;
}

int GETCMD()
{
    int c = GETKEY();
    KEYTAB* kp = getbind(c);
    if (kp != nullptr && kp->k_type == BIND_FUNCTION) {
        int prefix_bit = 0;
        if (kp->k_ptr.fp == META)
            prefix_bit = KEY_META;
        else if (kp->k_ptr.fp == CEX)
            prefix_bit = KEY_CTLX;
        if (prefix_bit != 0) {
            // The key after a prefix is read without a binding lookup of its own, so prefixes do
            // not stack. Its letter is uppercased, so both cases reach the same binding, while its
            // flag bits are kept.
            int k = GETKEY();
            return META_OR_ALT(UPPERC(static_cast<unsigned char>(k & 0xFF)) | (k & ~0xFF) |
                               prefix_bit);
        }
    }
    return c;
}

int META_OR_ALT(int c)
{
    // An existing META binding wins over ALT. If neither form is bound, the META form is returned
    // unchanged.
    if (!meta_runs_alt || !(c & KEY_META) || getbind(c) != nullptr)
        return c;
    int alt = (c & ~KEY_META) | KEY_ALT;
    return getbind(alt) != nullptr ? alt : c;
}

int CTOEC(int c)
{
    if (c == 0)
        return KEY_CTRL | ' ';
    if ((c >= 1 && c <= 0x1F) || c == 0x7F)
        return KEY_CTRL | (c ^ 0x40);
    return c;
}

int ECTOC(int k)
{
    // Control-space needs its own case, because the XOR below would turn the space into 0x60
    // instead of 0.
    if (k == (KEY_CTRL | ' '))
        k = 0;
    if (k & KEY_CTRL)
        k ^= KEY_CTRL | 0x40;
    if (k & KEY_FN)
        k &= 0xFF;
    return k;
}

int GETSTRING(char* buf, int nbuf, int eolchar)
{
    return read_string(nullptr, buf, nbuf, eolchar, nullptr);
}

// Returns TRUE for an answer, FALSE for an empty one or a buffer without room, and ABORT on the
// abort key. eolchar is a key code as GETKEY returns it, not a raw character.
int read_string(const char* prompt, char* buf, int nbuf, int eolchar, ExtraKeyFn extra)
{
    int cpos = 0;
    bool quotef = false;
    if (nbuf < 1)
        return FALSE;
    buf[0] = '\0';
    for (;;) {
        int c = GETKEY();
        // Pasted text bypasses the key tests below, so a line end or control character in it
        // neither finishes nor edits the answer.
        if (c == PASTE_KEY && paste_waiting()) {
            for (char ch : paste_take())
                add_answer_char(buf, cpos, nbuf, static_cast<unsigned char>(ch));
            quotef = false;
            term.t_flush();
            continue;
        }
        if (c == eolchar && !quotef) {
            buf[cpos] = '\0';
            MLERASE();
            return cpos != 0 ? TRUE : FALSE;
        }
        int ec = ECTOC(c);
        if (c == abortc && !quotef) {
            buf[cpos] = '\0';
            CTRLG(FALSE, 0);
            term.t_flush();
            return ABORT;
        }
        if (!quotef) {
            if (c & (KEY_MOUSE | KEY_FN))
                continue;
            if (extra != nullptr) {
                // The answer carries no NUL while it is being typed, so it is terminated before
                // extra sees it. Running before the editing keys lets extra override them.
                buf[cpos] = '\0';
                std::string added;
                ExtraKey result = extra(c, buf, cpos, added);
                if (result == ExtraKey::taken) {
                    for (char ch : added)
                        add_answer_char(buf, cpos, nbuf, static_cast<unsigned char>(ch));
                    term.t_flush();
                    continue;
                }
                if (result == ExtraKey::redraw) {
                    UPDATE(TRUE);
                    rewrite_answer(prompt, buf, cpos);
                    term.t_flush();
                    continue;
                }
            }
            if (ec == 0x7F || ec == 0x08) {
                if (cpos > 0)
                    erase_answer_unit(buf, cpos);
                term.t_flush();
                continue;
            }
            // This key returns TRUE with an empty buffer, which callers can tell from the FALSE of
            // a plain empty answer.
            if (ec == 0x0B) {
                buf[0] = '\0';
                MLERASE();
                term.t_flush();
                return TRUE;
            }
            if (ec == 0x15) {
                while (cpos > 0) erase_answer_char(buf, cpos);
                term.t_flush();
                continue;
            }
            // Tested only when not already quoting, so pressing the quote key twice inserts its
            // own character.
            if (c == quotec) {
                quotef = true;
                continue;
            }
        }
        quotef = false;
        if (c & (KEY_MOUSE | KEY_FN)) {
            // A quoted function or mouse key goes in as its printable name, cut where room ends.
            char seq[NKEYNAME];
            CMDSTR(c, seq);
            for (const char* p = seq; *p != '\0'; ++p)
                add_answer_char(buf, cpos, nbuf, static_cast<unsigned char>(*p));
        } else {
            add_answer_char(buf, cpos, nbuf, ec & 0xFF);
        }
        term.t_flush();
    }
}

int MLREPLY(const char* prompt, char* buf, int nbuf)
{
    return NEXTARG(prompt, buf, nbuf, CTOEC('\r'));
}

// Returns the column after the prompt, or 0 when messages are off. "File: " with default "abc" and
// the enter key gives 6 + 1 + 3 + 1 + 6 = 17.
int MLPROMPT(const char* prompt, const char* defval, int eolchar)
{
    if (!discmd)
        return 0;
    mlwrite("%s", prompt);
    int col = static_cast<int>(std::strlen(prompt));
    if (defval != nullptr && defval[0] != '\0') {
        MLOUT('[');
        ++ttcol;
        col = ECHOSTRING(defval, col + 1, 64);
        MLOUT(']');
        ++ttcol;
        col += 1;
    }
    MLPUTS("<");
    if (eolchar == enter_key) {
        MLPUTS("NL");
        col += 6;
    } else if (eolchar == (KEY_CTRL | '[')) {
        MLPUTS("META");
        col += 8;
    } else {
        char seq[NKEYNAME];
        CMDSTR(eolchar, seq);
        MLPUTS(seq);
        // The 4 covers "<" and ">: " around the key name.
        col += static_cast<int>(std::strlen(seq)) + 4;
    }
    MLPUTS(">: ");
    term.t_flush();
    return col;
}

int ECHOSTRING(const char* s, int col, int limit)
{
    if (s == nullptr)
        return col;
    for (; *s != '\0'; ++s) {
        col = ECHOCHAR(static_cast<unsigned char>(*s), col);
        // Tested after drawing, so the character that reaches the limit is shown and "$" follows
        // it, even if the string ends there.
        if (col >= limit) {
            MLOUT('$');
            ++ttcol;
            return col + 1;
        }
    }
    return col;
}

int ECHOCHAR(int c, int col)
{
    // The cursor is placed for each character, so col must be the true column on the message line.
    MOVECURSOR(term.t_nrow, col);
    if (c == 0x0D) {
        MLPUTS("<NL>");
        col += 4;
    } else if (c < 0x20 || c == 0x7F) {
        MLOUT('^');
        MLOUT(c ^ 0x40);
        ttcol += 2;
        col += 2;
    } else {
        MLOUT(c);
        ++ttcol;
        col += 1;
    }
    term.t_flush();
    return col;
}

void OSTRING(const char* s)
{
    if (discmd)
        for (; *s != '\0'; ++s) MLOUT(static_cast<unsigned char>(*s));
}

void OUTSTRING(const char* s)
{
    if (disinp)
        for (; *s != '\0'; ++s) MLOUT(static_cast<unsigned char>(*s));
}

// The result points to a static buffer that the next call reuses, so a caller that keeps the name
// must copy it. Any dialog result except TRUE gives null.
char* GTFILENAME(const char* prompt)
{
    static char fname[NFILEN];
    if (FILENAMEDLG(prompt, fname, NFILEN, TRUE) != TRUE)
        return nullptr;
    return fname;
}
