// Termination signals through a self-pipe, and the one way out that releases what the editor
// holds.
#include "signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "fileio.hpp"
#include "lock.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace {

volatile std::sig_atomic_t pending_signal = 0;
int signal_pipe[2] = {-1, -1};  // written by the handler; lives as long as the process

void on_termination(int sig)
{
    pending_signal = sig;
    if (signal_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(signal_pipe[1], &byte, 1);
        (void)ignored;
    }
}

// Empties the pipe, so that a wait on it blocks again.
void drain_pipe()
{
    if (signal_pipe[0] < 0)
        return;
    char bytes[16];
    while (read(signal_pipe[0], bytes, sizeof(bytes)) > 0) {
    }
}

}  // namespace

void signals_install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    if (pipe(signal_pipe) == 0) {
        for (int fd : signal_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction sa
    {
    };
    sa.sa_handler = on_termination;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a blocked read returns, so the signal is seen at once
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

int grid_signal_fd()
{
    return signal_pipe[0];
}

void grid_raise_signal(int sig)
{
    pending_signal = sig;
}

void grid_check_signal()
{
    if (pending_signal == 0)
        return;
    drain_pipe();
    grid_leave(128 + pending_signal);
}

void grid_leave(int status)
{
    lockrel();
    if (fbusy != 0)
        (void)FFCLOSE();
    if (term.t_close != nullptr)
        term.t_close();
    throw EditorExit{status};
}
