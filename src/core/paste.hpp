// Text pasted into a terminal: the front end keeps each paste here and queues PASTE_KEY for it;
// that key puts the text in as text (at the dot, or into a prompt's answer), never as keys. With
// no paste waiting (a key from elsewhere, a macro played back) PASTE_KEY is an ordinary key.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "records.hpp"

// The key a paste arrives as (queued as 0, PASTE_KEY >> 8, PASTE_KEY & 0xFF).
constexpr int PASTE_KEY = KEY_FN | 'p';

void paste_add(std::string_view text);  // one more paste, behind those still waiting
bool paste_waiting();
// The oldest waiting paste, taken away; every line break (CR, LF or CR LF) as one CR.
std::string paste_take();
// Inserts the oldest waiting paste at the dot: no binding, wrapping or C-mode hook runs.
int PASTETEXT();
