// Dispatch of the shell services to the front end's table, with the core's own forms used when a
// front end leaves a service out (the questions on the message line), and the POSIX services
// every front end shares.
#include "shell.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "display.hpp"
#include "globals.hpp"
#include "grid.hpp"
#include "input.hpp"
#include "inqueue.hpp"
#include "main.hpp"
#include "records.hpp"
#include "scope.hpp"

namespace {

// One answer key read straight from the driver (never from a playing keyboard macro): TRUE for
// "y" or "Y". A special key is read whole and counts as no, and so does the end of input.
int read_answer()
{
    int b = grid_next_unit();
    if (b != 0)
        return (b == 'y' || b == 'Y') ? TRUE : FALSE;
    int flags = grid_next_unit();
    if (flags < 0)
        return FALSE;
    if (flags & (KEY_MOUSE >> 8)) {
        grid_next_unit();
        grid_next_unit();
    }
    grid_next_unit();
    return FALSE;
}

// The question on the message line. It shows even while messages are off, and goes once it is
// answered, as a dialog would. One that carries its own question mark gets no second one.
int ask(const std::string& prompt)
{
    ScopedValue keep{discmd, TRUE};
    bool own_mark = !prompt.empty() && prompt.back() == '?';
    mlwrite(own_mark ? "%s (y/n) " : "%s (y/n)? ", prompt.c_str());
    int answer = read_answer();
    MLERASE();
    return answer;
}

}  // namespace

int MLYESNO(const char* prompt)
{
    return shell.mlyesno ? shell.mlyesno(prompt) : ask(prompt);
}

int MLABORT(const char* message)
{
    if (shell.mlabort)
        return shell.mlabort(message);
    while (*message == '%') ++message;
    if (ask(std::string(message) + " Abort KavroWrite ?") == TRUE) {
        eexitval = -1;
        throw EditorExit{-1};
    }
    return FALSE;
}

int FILENAMEDLG(const char* prompt, char* buf, int nbuf, int fullpath)
{
    if (shell.filenamedlg)
        return shell.filenamedlg(prompt, buf, nbuf, fullpath);
    // Front ends without a dialog read the name on the message line, with Tab completing it.
    // Command lines and keyboard macros read it as a plain reply, so that a recorded Tab stays
    // a Tab whatever files exist when the macro is played.
    // A dialog's caption such as "Find file" gets its ": " on the message line.
    std::string shown = prompt;
    if (!shown.empty() && shown.back() != ' ' && shown.back() != ':')
        shown += ": ";
    int status = (clexec || kbdmode != KBD_STOP) ? MLREPLY(shown.c_str(), buf, nbuf)
                                                 : read_file_name(shown.c_str(), buf, nbuf);
    if (status == TRUE && fullpath) {
        std::string typed(buf);
        FULLPATHNAME(buf, typed.c_str(), nbuf);
    }
    return status;
}

void UPDSCROLLBARS(SCREEN* sp, int flags)
{
    if (shell.updscrollbars)
        shell.updscrollbars(sp, flags);
}

int SPAL(const char* palette)
{
    return shell.spal ? shell.spal(palette) : TRUE;
}

void MLSHOWN(const char* text)
{
    if (shell.mlshown)
        shell.mlshown(text);
}

int TYPAHEAD()
{
    return in_check();
}

void palette_entries(const char* palette, void (*set)(int entry, int red, int green, int blue))
{
    const char* p = palette;
    for (int entry = 0; entry < 16 && *p != '\0'; ++entry) {
        int rgb[3] = {0, 0, 0};
        for (int& component : rgb) {
            if (*p == '\0')
                break;
            component = (*p >= '0' && *p <= '7') ? (*p - '0') * 32 : 255;
            ++p;
        }
        set(entry, rgb[0], rgb[1], rgb[2]);
    }
}

const char* TIMESET()
{
    static char text[32];
    std::time_t now = std::time(nullptr);
    if (ctime_r(&now, text) == nullptr)
        text[0] = '\0';
    text[24] = '\0';  // drop the newline
    return text;
}

void FULLPATHNAME(char* dst, const char* src, int max)
{
    namespace fs = std::filesystem;
    std::string name(src);
    if (name.empty()) {
        BYTECOPY(dst, "", max - 1);
        return;
    }
    if (name.rfind("~/", 0) == 0) {
        if (const char* home = std::getenv("HOME"))
            name = std::string(home) + name.substr(1);
    }
    fs::path path(name);
    if (path.is_relative()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        if (!ec)
            path = cwd / path;
    }
    std::string full = path.lexically_normal().string();
    // A name that the buffer cannot hold whole is kept as typed rather than cut to another name.
    if (static_cast<int>(full.size()) >= max)
        full = src;
    BYTECOPY(dst, full.c_str(), max - 1);
}
