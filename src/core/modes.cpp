// The mode commands: add or remove a mode of the current buffer or of the global modes given to
// new buffers, or set a pane's or the global colours when the answer names a colour.
#include <cstdio>
#include <cstring>

#include "char.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "random.hpp"

namespace {

// kind TRUE adds, FALSE deletes; global TRUE works on gmode and the global colours.
int ADJUSTMODE(int kind, int global)
{
    char prompt[NSTRING];
    std::snprintf(prompt, sizeof prompt, "%s%s", global ? "Global mode to " : "Mode to ",
                  kind ? "add: " : "delete: ");
    char answer[NSTRING];
    int status = MLREPLY(prompt, answer, NSTRING);
    if (status != TRUE)
        return status;

    bool upper_first = answer[0] >= 'A' && answer[0] <= 'Z';
    for (char* cp = answer; *cp != '\0'; ++cp) UPPERCASE(reinterpret_cast<unsigned char*>(cp));

    int color = LOOKUP_COLOR(answer);
    if (color >= 0) {
        if (global)
            (upper_first ? gfcolor : gbcolor) = color;
        else
            (upper_first ? curwp->w_fcolor : curwp->w_bcolor) = color;
        curwp->w_flag |= WIN_COLOR;
        MLERASE();
        return TRUE;
    }

    for (int i = 0; i < NUMMODES; ++i) {
        if (std::strcmp(answer, modename[i]) != 0)
            continue;
        int bit = 1 << i;
        int& modes = global ? gmode : curbp->b_mode;
        if (kind) {
            modes |= bit;
            // Overwriting and replacing exclude each other.
            if (bit == MODE_OVER)
                modes &= ~MODE_REP;
            else if (bit == MODE_REP)
                modes &= ~MODE_OVER;
        } else {
            modes &= ~bit;
        }
        if (!global)
            UPMODE();
        MLERASE();
        return TRUE;
    }

    mlwrite("No such mode!");
    return FALSE;
}

}  // namespace

int LOOKUP_COLOR(const char* name)
{
    for (int i = 0; i < NCNAMES; ++i)
        if (std::strcmp(name, cname[i]) == 0)
            return i;
    return -1;
}

int SETMOD(int /*f*/, int /*n*/)
{
    return ADJUSTMODE(TRUE, FALSE);
}

int DELMODE(int /*f*/, int /*n*/)
{
    return ADJUSTMODE(FALSE, FALSE);
}

int SETGMODE(int /*f*/, int /*n*/)
{
    return ADJUSTMODE(TRUE, TRUE);
}

int DELGMODE(int /*f*/, int /*n*/)
{
    return ADJUSTMODE(FALSE, TRUE);
}
