// Mouse reports in the xterm SGR form: "ESC [ < b ; x ; y" ended by "M" (a press or a move) or
// "m" (a release), decoded whatever the terminal description says; and the wheel, which has no
// event of its own in the editor, made into a drag of the text under the pointer.
#pragma once

#include <string_view>

#include "tty/tty_curses.hpp"

namespace tty {

// Key::c of a wheel turn; never queued as it is.
constexpr int wheel_up = 'u';
constexpr int wheel_down = 'v';

// The report whose text after "ESC [ <" is params ("b;x;y") and final. KeyKind::mouse with the
// event letter and the cell from 0, KeyKind::ignored for a report the editor does not take, or
// KeyKind::none when the text is no mouse report at all.
curses_io::Key decode_sgr_mouse(std::string_view params, char final);

// The press and release that scroll the pane under a wheel turn by up to three lines, in
// events[0] and events[1]; false when there is nothing to scroll there.
bool wheel_drag(const curses_io::Key& wheel, curses_io::Key events[2]);

}  // namespace tty
