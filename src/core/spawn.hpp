// Running other programs: an interactive shell, a shell command, a desktop program, a command
// whose output fills the "command" buffer, and a filter that replaces the current buffer with
// what a command makes of it. Programs run through /bin/sh; every temporary file is removed.
#pragma once

// What LaunchPrg answers when the program could not be started (or its shell could not run it).
constexpr int LAUNCH_FAILED = 3;

// Starts a program: command (none: an interactive shell), interp (TRUE: through the shell with
// the launcher and redirections, FALSE: a desktop program), input and output files. An output
// file means wait for the end; an empty one waits without redirecting. Answers TRUE (started,
// and ended when waited for), FALSE (not started, or the wait was cancelled) or LAUNCH_FAILED.
// exitcode, when given, receives the exit status of a waited program (128 + the signal that
// ended it), or -1.
int LaunchPrg(const char* command,
              int interp,
              const char* input,
              const char* output,
              int* exitcode = nullptr);

int SPAWNCLI(int f, int n);  // i-shell
int SPAWN(int f, int n);     // shell-command
int EXECPRG(int f, int n);   // execute-program
int PIPECMD(int f, int n);   // pipe-command
int FILTER(int f, int n);    // filter-buffer
