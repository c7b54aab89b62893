// Leaving the editor from outside a command: SIGTERM and SIGHUP are noted by their handler (and
// written to a pipe a front end can wait on), and acted on at the next message loop, where the
// editor leaves with status 128 + the signal, never with lock files left behind.
#pragma once

// Installs the handlers of SIGTERM and SIGHUP (once; later calls do nothing).
void signals_install();
// Readable once a termination signal arrived; -1 when there is no pipe.
int grid_signal_fd();
// Notes a signal as the handler would (a front end that sees its terminal hang up).
void grid_raise_signal(int sig);
// Leaves the editor when a termination signal is waiting; returns otherwise.
void grid_check_signal();
// Leaves the editor now: locks released, the file being read or written closed, the device
// given back; the core unwinds to the process entry with status.
[[noreturn]] void grid_leave(int status);
