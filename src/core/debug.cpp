// The single-step debugger of scripts: shows each line before it runs (with the value of a
// tracked expression), and lets the user run it, evaluate expressions, run commands, step over
// a line without tracing inside it, stop debugging or abort the script.
#include <cstring>

#include "bind.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "exec.hpp"
#include "exec_internal.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "main.hpp"
#include "term.hpp"

namespace {

constexpr const char* debug_help =
    "(e)val exp, (c/x)ommand, (t)rack exp, (^G)abort, <SP>exec, <META> stop debug";

// Builds the trace of a line into outline.
void build_trace(BUFFER* bp, const char* eline)
{
    char trace[NSTRING];
    copy_cut(trace, "<<<", NSTRING);
    if (track[0] != '\0') {
        ScopedValue keep_status{cmdstatus};
        char command[NSTRING];
        copy_cut(command, track, NSTRING);
        DOCMD(command);
        append_cut(trace, "[=", NSTRING);
        append_cut(trace, GTUSR("track"), NSTRING);
        append_cut(trace, "]", NSTRING);
    }
    append_cut(trace, bp->b_bname, NSTRING);
    append_cut(trace, ":", NSTRING);
    append_cut(trace, eline, NSTRING);
    append_cut(trace, ">>>", NSTRING);
    copy_cut(outline, trace, NSTRING);
    MAKELIT(outline, NSTRING);
}

// Shows outline, cut to the screen width, and waits for a key that is not a mouse event.
int show_and_wait()
{
    for (;;) {
        char shown[NSTRING];
        int width = term.t_ncol > 0 && term.t_ncol < NSTRING ? term.t_ncol + 1 : NSTRING;
        copy_cut(shown, outline, width);
        // Cutting may have split a doubled "%": drop a lone one at the end.
        int len = static_cast<int>(std::strlen(shown));
        int percents = 0;
        while (percents < len && shown[len - 1 - percents] == '%') ++percents;
        if (percents % 2 != 0)
            shown[len - 1] = '\0';
        MLFORCE(shown);
        UPDATE(TRUE);
        int c = GETKEY();
        if (!(c & KEY_MOUSE))
            return c;
    }
}

// Reads an expression of at most max characters on the message line.
int read_expression(const char* prompt, char* buf, int max)
{
    ScopedValue keep_disinp{disinp, TRUE};
    MLFORCE(prompt);
    return GETSTRING(buf, max + 1, CTOEC('\r'));
}

}  // namespace

char* MAKELIT(char* s, int size)
{
    char copy[NSTRING * 2];
    int len = copy_cut(copy, s, static_cast<int>(sizeof(copy)));
    int out = 0;
    for (int i = 0; i < len; ++i) {
        if (copy[i] == '%') {
            if (out + 2 > size - 1)
                break;
            s[out++] = '%';
            s[out++] = '%';
        } else {
            if (out + 1 > size - 1)
                break;
            s[out++] = copy[i];
        }
    }
    s[out] = '\0';
    return s;
}

int DEBUG(BUFFER* bp, const char* eline, int* skipflag)
{
    // The debugger talks to the user even when the script runs inside a command line.
    ScopedValue keep_clexec{clexec, FALSE};
    for (;;) {
        build_trace(bp, eline);
        bool again = false;
        while (!again) {
            int c = show_and_wait();
            KEYTAB* key = getbind(c);
            if (key != nullptr && key->k_type == BIND_FUNCTION && key->k_ptr.fp == META) {
                // Stopping also ends an earlier step, which would turn tracing on again.
                *skipflag = FALSE;
                macbug = FALSE;
                return TRUE;
            }
            if (c == abortc)
                return FALSE;
            switch (c) {
                case ' ':
                    return TRUE;
                case '?':
                    copy_cut(outline, debug_help, NSTRING);
                    break;
                case 'c':
                case 'x': {
                    ScopedValue keep_discmd{discmd, TRUE};
                    ScopedValue keep_disinp{disinp, TRUE};
                    if (c == 'c') {
                        EXECCMD(FALSE, 1);
                    } else {
                        ScopedValue keep_status{cmdstatus};
                        NAMEDCMD(FALSE, 1);
                    }
                    again = true;
                    break;
                }
                case 'e': {
                    char expr[NSTRING];
                    if (read_expression("Exp:", expr, 126) == ABORT)
                        break;
                    char command[NSTRING + 16];
                    copy_cut(command, "set %track ", sizeof(command));
                    append_cut(command, expr, sizeof(command));
                    {
                        ScopedValue keep_status{cmdstatus};
                        DOCMD(command);
                    }
                    char result[NSTRING];
                    copy_cut(result, " = [", NSTRING);
                    append_cut(result, GTUSR("track"), NSTRING);
                    append_cut(result, "]", NSTRING);
                    MAKELIT(result, NSTRING);
                    MLFORCE(result);
                    GETKEY();
                    break;
                }
                case 't': {
                    char expr[NSTRING];
                    if (read_expression("Exp: ", expr, 116) != ABORT) {
                        copy_cut(track, "set %track ", NSTRING);
                        append_cut(track, expr, NSTRING);
                    }
                    again = true;
                    break;
                }
                case 's':
                    *skipflag = TRUE;
                    macbug = FALSE;
                    return TRUE;
                default:
                    term.t_beep();
                    again = true;
                    break;
            }
        }
    }
}
