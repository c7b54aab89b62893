// The batch front end on the cell-grid driver: nothing is shown but the final screen dump;
// input units come from standard input through the input queue, and every message is echoed to
// standard error. End of input leaves the editor without saving or asking.
#include "batch/batch.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cells.hpp"
#include "globals.hpp"
#include "grid.hpp"
#include "inqueue.hpp"
#include "main.hpp"
#include "msgline.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "signals.hpp"
#include "term.hpp"

namespace {

int screen_rows = 23;  // rows given to a screen: the terminal less the message line
int screen_cols = 80;  //

// Standard input through a buffer of its own; the queue gets one byte per read.
unsigned char stdin_buf[64 * 1024];
std::size_t stdin_len = 0;
std::size_t stdin_pos = 0;
bool stdin_ended = false;
bool input_from_text = false;  // batch_set_input replaced standard input
std::string input_text;        // its bytes, read from stdin_pos on

// Refills the buffer from standard input; false at its end. A termination signal ends the wait.
bool fill_from_stdin()
{
    for (;;) {
        grid_check_signal();
        pollfd fds[2] = {{0, POLLIN, 0}, {grid_signal_fd(), POLLIN, 0}};
        if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            return false;
        grid_check_signal();
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
            continue;
        ssize_t got = read(0, stdin_buf, sizeof(stdin_buf));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        stdin_len = static_cast<std::size_t>(got);
        stdin_pos = 0;
        return true;
    }
}

// The next byte of standard input, or -1 at its end.
int read_stdin_byte()
{
    if (input_from_text)
        return stdin_pos < input_text.size() ? static_cast<unsigned char>(input_text[stdin_pos++])
                                             : -1;
    if (stdin_pos == stdin_len) {
        if (stdin_ended || !fill_from_stdin()) {
            stdin_ended = true;
            return -1;
        }
    }
    return stdin_buf[stdin_pos++];
}

// Only a wait takes a byte: a look finds nothing, so that type-ahead is only what is queued.
bool b_wait_input(int timeout_ms)
{
    if (timeout_ms >= 0)
        return true;
    int b = read_stdin_byte();
    if (b < 0)
        return false;
    in_put(b);
    return true;
}

const GridSurface surface = {.wait_input = b_wait_input};

void b_shown(const char* text)
{
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

// The fatal question has no one to ask: the text goes to standard error and the answer is yes.
int b_abort(const char* message)
{
    while (*message == '%') ++message;
    std::fprintf(stderr, "%s\tAbort KavroWrite ?\n", message);
    eexitval = -1;
    throw EditorExit{-1};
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
    grid_install(&surface, {.sres = "BATCH",
                            .max_rows = std::max(50, screen_rows),
                            .rows = screen_rows,
                            .cols = screen_cols,
                            .real_time = false,
                            .time_slice_ms = 100});
    shell = ShellOps{};
    shell.mlshown = b_shown;
    shell.mlabort = b_abort;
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
            std::string shown = row_text(vp, std::min(sp->s_ncol, term.t_mcol));
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            text += shown;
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
    int status;
    try {
        status = kavro(argc, argv);
    } catch (const EditorExit& exit) {
        status = exit.code;
    }
    write_screen_dump(options.screen_dump);
    return status & 0xFF;
}
