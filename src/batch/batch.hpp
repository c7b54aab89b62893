// The batch front end: a TERM that draws into memory only and takes its input units from
// standard input byte for byte, for scripts, tests and benchmarks.
#pragma once

#include <string>

struct BatchOptions
{
    int rows = 24;            // terminal lines, the message line included
    int cols = 80;            // terminal columns
    std::string screen_dump;  // file that receives the final screen ("" = none)
};

// Installs the batch driver and shell services (rows and columns clamped to what the display
// can hold). Tests call it before starting the editor core themselves.
void batch_install(const BatchOptions& options);

// Takes the following input units from bytes instead of standard input (tests); the end of the
// bytes is the end of input.
void batch_set_input(std::string bytes);

// The final screen: every row of the current screen as shown, then the message line, trailing
// blanks removed, one line each.
std::string batch_screen_text();

// Runs the editor with the given command line; returns the process exit status.
int batch_main(int argc, char** argv, const BatchOptions& options);
