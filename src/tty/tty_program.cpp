// Other programs on the editor's terminal: curses lets go of the terminal while the program runs
// and the whole editor is drawn again when it has ended.
#include "display.hpp"
#include "globals.hpp"
#include "records.hpp"
#include "tty/tty_curses.hpp"
#include "tty/tty_internal.hpp"

namespace tty {

int program_begin()
{
    curses_io::suspend();
    return TRUE;
}

void program_end()
{
    curses_io::resume();
    repaint_all();
    sgarbf = TRUE;
}

}  // namespace tty
