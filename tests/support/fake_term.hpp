// A recording terminal for display tests: installed over the batch driver, it counts and logs
// every drawing call, forwards it to the driver underneath, and keeps its own picture of what a
// real terminal would show after those calls, so tests can compare it with the editor's rows.
#pragma once

#include <string>
#include <vector>

namespace fake_term {

struct Call
{
    std::string op;  // "move", "putc", "eeol", "eeop", "rev", "setfor", "setback", "flush", ...
    int a = 0;       // first argument (row, character, flag or colour)
    int b = 0;       // second argument (column)
};

// Puts the recorder in front of the current `term` operations (call after start_editor).
void install();
// Forgets the calls recorded so far (the picture is kept).
void clear_calls();
const std::vector<Call>& calls();
int count(const std::string& op);
// Characters sent with t_putchar since the last clear, in order.
std::string sent_text();
// The terminal's picture: the current screen's rows and then the message line, trailing blanks
// removed, as batch_screen_text prints them.
std::string picture();

}  // namespace fake_term
