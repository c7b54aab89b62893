// Mouse reports in the xterm SGR form and the wheel. The decoding is plain text work; the wheel
// looks at the current screen's panes only to keep its drag inside the pane under the pointer.
#include "tty/tty_mouse.hpp"

#include <algorithm>

#include "globals.hpp"
#include "records.hpp"

namespace tty {
namespace {

constexpr int mouse_flags = 0x10;
constexpr int shift_flags = 0x20;
constexpr int ctrl_flags = 0x01;
constexpr int wheel_rows = 3;  // lines scrolled by one turn of the wheel

// The three numbers "b;x;y"; false for anything else.
bool parse_numbers(std::string_view text, int numbers[3])
{
    int count = 0;
    int value = -1;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (ch - '0');
            if (value > 100000)
                return false;
        } else if (ch == ';' && value >= 0 && count < 2) {
            numbers[count++] = value;
            value = -1;
        } else {
            return false;
        }
    }
    if (value < 0 || count != 2)
        return false;
    numbers[2] = value;
    return true;
}

}  // namespace

curses_io::Key decode_sgr_mouse(std::string_view params, char final)
{
    using curses_io::Key;
    using curses_io::KeyKind;
    int numbers[3];
    if ((final != 'M' && final != 'm') || !parse_numbers(params, numbers))
        return {KeyKind::none, 0, 0};
    int code = numbers[0];
    int col = numbers[1] - 1;
    int row = numbers[2] - 1;
    if (col < 0 || row < 0)
        return {KeyKind::ignored, 0, 0};
    int flags = mouse_flags;
    if (code & 4)
        flags |= shift_flags;
    if (code & 16)
        flags |= ctrl_flags;
    int button = code & 3;
    int c = 0;
    if (code & 64) {  // the wheel: 64 away from the user, 65 towards; sideways turns are not taken
        if (final == 'M' && button < 2)
            c = button == 0 ? wheel_up : wheel_down;
    } else if (code & 32) {
        c = 'm';
    } else if (button < 3) {
        static constexpr char press[3] = {'a', 'c', 'e'};
        static constexpr char release[3] = {'b', 'd', 'f'};
        c = final == 'M' ? press[button] : release[button];
    }
    if (c == 0)
        return {KeyKind::ignored, 0, 0};
    return {KeyKind::mouse, flags, c, col, row};
}

bool wheel_drag(const curses_io::Key& wheel, curses_io::Key events[2])
{
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        int top = wp->w_toprow;
        int last = top + wp->w_ntrows - 1;
        if (wheel.row < top || wheel.row > last)
            continue;
        int rows = std::min(wheel_rows, wp->w_ntrows - 1);
        if (rows <= 0)
            return false;
        // Turning the wheel towards the user shows later lines: the text is dragged up.
        int press = wheel.c == wheel_down ? std::max(wheel.row, top + rows)
                                          : std::min(wheel.row, last - rows);
        int release = wheel.c == wheel_down ? press - rows : press + rows;
        events[0] = {curses_io::KeyKind::mouse, wheel.flags, 'a', wheel.col, press};
        events[1] = {curses_io::KeyKind::mouse, wheel.flags, 'b', wheel.col, release};
        return true;
    }
    return false;
}

}  // namespace tty
