// The help engine of the terminal: the help file in the user's pager, on the terminal the editor
// hands over for the time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "records.hpp"
#include "tty/tty_internal.hpp"

namespace tty {

int show_help(const char* file, const char* key)
{
    const char* pager = std::getenv("PAGER");
    std::string command = pager != nullptr && *pager != '\0' ? pager : "less";
    std::string first_word = command.substr(0, command.find(' '));
    bool less = first_word == "less" || first_word.ends_with("/less");

    // The file and the key word reach the pager as arguments, never as shell text.
    std::string script = "exec " + command + " \"$@\"";
    std::string search = std::string("+/") + key;
    program_begin();
    // ^C and ^\ belong to the pager while it runs.
    struct sigaction ignore = {}, old_int = {}, old_quit = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        if (less && key[0] != '\0')
            execl("/bin/sh", "sh", "-c", script.c_str(), "sh", search.c_str(), file,
                  static_cast<char*>(nullptr));
        else
            execl("/bin/sh", "sh", "-c", script.c_str(), "sh", file, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid > 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    program_end();
    return pid > 0 ? TRUE : FALSE;
}

}  // namespace tty
