// The batch driver: screens live only in their physical rows, the message line in msgline's
// cells; input units come from standard input through the input queue, and every message is
// echoed to standard error. End of input leaves the editor without saving or asking.
#include "batch/batch.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "display.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "lock.hpp"
#include "main.hpp"
#include "msgline.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace {

int screen_rows = 23;          // rows given to a screen: the terminal less the message line
int screen_cols = 80;          //
SCREEN* io_screen = nullptr;   // the screen receiving output
bool on_message_line = false;  // output goes to the message line

// Standard input through a buffer of its own; the queue gets one byte per read.
unsigned char stdin_buf[64 * 1024];
std::size_t stdin_len = 0;
std::size_t stdin_pos = 0;
bool stdin_ended = false;
bool input_from_text = false;  // batch_set_input replaced standard input
std::string input_text;        // its bytes, read from stdin_pos on

// A termination signal waiting to end the editor (SIGTERM, SIGHUP).
volatile std::sig_atomic_t pending_signal = 0;

void on_terminate(int sig)
{
    pending_signal = sig;
}

// Leave without saving, but never with lock files left behind.
void exit_on_signal()
{
    if (pending_signal == 0)
        return;
    lockrel();
    throw EditorExit{128 + pending_signal};
}

void install_signal_handlers()
{
    struct sigaction sa
    {
    };
    sa.sa_handler = on_terminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a blocked read returns, so the signal is seen at once
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// The next byte of standard input, or -1 at its end.
int read_stdin_byte()
{
    if (input_from_text)
        return stdin_pos < input_text.size() ? static_cast<unsigned char>(input_text[stdin_pos++])
                                             : -1;
    if (stdin_pos == stdin_len) {
        if (stdin_ended)
            return -1;
        ssize_t got;
        for (;;) {
            exit_on_signal();
            got = read(0, stdin_buf, sizeof(stdin_buf));
            if (got >= 0 || errno != EINTR)
                break;
        }
        if (got <= 0) {
            stdin_ended = true;
            return -1;
        }
        stdin_len = static_cast<std::size_t>(got);
        stdin_pos = 0;
    }
    return stdin_buf[stdin_pos++];
}

// An input byte for a question: the queue first, then standard input.
int next_input_byte()
{
    if (in_check())
        return in_get();
    return read_stdin_byte();
}

int b_nop()
{
    return 0;
}

int b_open()
{
    revexist = TRUE;
    eolexist = TRUE;
    BYTECOPY(sres, "BATCH", sizeof(sres) - 1);
    BYTECOPY(os, "LINUX", sizeof(os) - 1);
    ml_open();
    return 0;
}

int b_getchar()
{
    if (!in_check()) {
        // Waiting for input is when the pending update runs.
        if (defferupdate)
            UPDATE(TRUE);
        int b = read_stdin_byte();
        if (b < 0) {
            lockrel();
            throw EditorExit{eexitval};
        }
        in_put(b);
    }
    return in_get();
}

int b_putchar(int c)
{
    if (on_message_line && c != 0)
        ml_putc(c);
    return 0;
}

int b_move(int row, int col)
{
    on_message_line = io_screen == nullptr || row >= io_screen->s_nrow;
    if (on_message_line)
        ml_col = std::min(col, ML_WIDTH - 1);
    return 0;
}

int b_eeol()
{
    if (on_message_line)
        ml_eeol();
    return 0;
}

int b_beep()
{
    return 0;
}
int b_rev(int)
{
    return 0;
}
int b_rez(const char*)
{
    return TRUE;
}
int b_color(int)
{
    return 0;
}

int b_sleep(int)
{
    if (defferupdate)
        UPDATE(TRUE);
    return TRUE;
}

int b_newscr(SCREEN* sp)
{
    return VTINITSCR(sp, screen_rows, screen_cols);
}

int b_delscr(SCREEN* sp)
{
    VTFREESCR(sp);
    if (io_screen == sp)
        io_screen = nullptr;
    return 0;
}

int b_selscr(SCREEN* sp)
{
    io_screen = sp;
    return 0;
}

int b_screen(SCREEN*)
{
    return 0;
}

int b_yesno(const char* prompt)
{
    // Prompts that carry their own question mark get no second one.
    std::size_t len = std::strlen(prompt);
    mlwrite(len > 0 && prompt[len - 1] == '?' ? "%s (y/n) " : "%s? (y/n) ", prompt);
    int b = next_input_byte();
    return (b == 'y' || b == 'Y') ? TRUE : FALSE;
}

int b_abort(const char* message)
{
    while (*message == '%') ++message;
    mlwrite("%s Abort KavroWrite ? (y/n) ", message);
    int b = next_input_byte();
    if (b == 'y' || b == 'Y') {
        eexitval = -1;
        throw EditorExit{-1};
    }
    return FALSE;
}

void b_shown(const char* text)
{
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

void write_screen_dump(const std::string& path)
{
    if (path.empty())
        return;
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        std::perror(path.c_str());
        return;
    }
    std::string text = batch_screen_text();
    std::fwrite(text.data(), 1, text.size(), fp);
    std::fclose(fp);
}

}  // namespace

void batch_install(const BatchOptions& options)
{
    int rows = std::clamp(options.rows, 3, 301);
    int cols = std::clamp(options.cols, 10, 1000);
    screen_rows = rows - 1;
    screen_cols = cols;

    term = TERM{};
    term.t_mrow = std::max(50, screen_rows);
    term.t_nrow = screen_rows;
    term.t_mcol = 1000;
    term.t_ncol = screen_cols;
    term.t_margin = 8;
    term.t_scrsiz = 20;
    term.t_pause = 1000;
    term.t_open = b_open;
    term.t_close = b_nop;
    term.t_kopen = b_nop;
    term.t_kclose = b_nop;
    term.t_getchar = b_getchar;
    term.t_putchar = b_putchar;
    term.t_flush = b_nop;
    term.t_move = b_move;
    term.t_eeol = b_eeol;
    term.t_eeop = b_eeol;
    term.t_clrdesk = b_nop;
    term.t_beep = b_beep;
    term.t_rev = b_rev;
    term.t_rez = b_rez;
    term.t_setfor = b_color;
    term.t_setback = b_color;
    term.t_sleep = b_sleep;
    term.t_newscr = b_newscr;
    term.t_delscr = b_delscr;
    term.t_selscr = b_selscr;
    term.t_sizscr = b_screen;
    term.t_topscr = b_screen;

    shell = ShellOps{};
    shell.mlyesno = b_yesno;
    shell.mlabort = b_abort;
    shell.mlshown = b_shown;
    in_init();
}

void batch_set_input(std::string bytes)
{
    input_text = std::move(bytes);
    input_from_text = true;
    stdin_pos = 0;
}

std::string batch_screen_text()
{
    std::string text;
    if (SCREEN* sp = first_screen; sp != nullptr && sp->s_physical != nullptr) {
        for (int row = 0; row < sp->s_nrow; ++row) {
            const VIDEO* vp = sp->s_physical[row];
            int len = std::min(sp->s_ncol, term.t_mcol);
            while (len > 0 && vp->v_text[len - 1] == ' ') --len;
            text.append(vp->v_text, len);
            text += '\n';
        }
    }
    text += ml_text().substr(0, static_cast<std::size_t>(screen_cols));
    text += '\n';
    return text;
}

int batch_main(int argc, char** argv, const BatchOptions& options)
{
    batch_install(options);
    install_signal_handlers();
    int status;
    try {
        status = kavro(argc, argv);
    } catch (const EditorExit& exit) {
        status = exit.code;
    }
    write_screen_dump(options.screen_dump);
    return status & 0xFF;
}
