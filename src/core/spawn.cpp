// Running other programs. Every program goes through /bin/sh (or the user's shell for an
// interactive one), started with posix_spawn in the directory of the current buffer's file;
// input and output pass through temporary files that are always removed. The front end may take
// the terminal away from the editor for the program's run (shell.prgbegin / prgend).
#include "spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "buffer.hpp"
#include "display.hpp"
#include "file.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "journal.hpp"
#include "line.hpp"
#include "main.hpp"
#include "profile.hpp"
#include "records.hpp"
#include "scope.hpp"
#include "shell.hpp"
#include "undo.hpp"

extern char** environ;

namespace {

constexpr int NLAUNCH = 336;   // a launch line, its end included
constexpr int NCOMMAND = 257;  // a command read at a prompt: 256 characters and the end

// A file name from mkstemp; the file goes when the name goes out of scope, whatever happened.
class TempFile
{
   public:
    TempFile()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern =
            std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/KVXXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        UniqueFd fd{mkstemp(name.data())};
        if (fd.valid()) {
            fd.reset();  // only the name is wanted: the programs open it themselves
            name_ = name.data();
            // The program may run elsewhere: its redirections need the name from the root.
            if (name_[0] != '/') {
                char cwd[NFILEN];
                if (getcwd(cwd, sizeof(cwd)) != nullptr)
                    name_ = std::string(cwd) + "/" + name_;
            }
        }
    }
    ~TempFile()
    {
        if (!name_.empty())
            unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool made() const { return !name_.empty(); }
    const char* name() const { return name_.c_str(); }

   private:
    std::string name_;
};

// The program runs where the current buffer's file lies (a buffer without a directory part
// leaves it in the editor's working directory). Only the program moves there: the editor's own
// working directory stays, so that file names given relative to it keep naming the same files.
bool buffer_directory(std::string& dir)
{
    std::string name = curbp->b_fname;
    std::string::size_type slash = name.rfind('/');
    dir.clear();
    if (slash == std::string::npos)
        return true;
    dir = slash == 0 ? "/" : name.substr(0, slash);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        mlwrite("[No such directory]");
        return false;
    }
    return true;
}

std::string shell_quoted(const char* text)
{
    std::string quoted = "'";
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\'')
            quoted += "'\\''";
        else
            quoted += *p;
    }
    return quoted + "'";
}

void add_words(std::vector<std::string>& args, const std::string& text)
{
    std::string::size_type pos = 0;
    while ((pos = text.find_first_not_of(" \t", pos)) != std::string::npos) {
        std::string::size_type end = text.find_first_of(" \t", pos);
        args.push_back(text.substr(pos, end - pos));
        pos = end;
    }
}

// The launcher configured for an interpreter program: "DOSExec" for a waited command or a shell
// of its own, otherwise "DOSBox", which the front end may give a default.
std::string launcher(const char* command, bool wait)
{
    std::string chosen;
    if (wait || command == nullptr)
        chosen = profile_string("DOSExec", "");
    if (chosen.empty() && !wait) {
        chosen = profile_string("DOSBox", "");
        if (chosen.empty() && shell.prgdosbox != nullptr)
            chosen = shell.prgdosbox;
    }
    return chosen;
}

// Children that were not waited for are collected whenever another program starts.
void reap_finished()
{
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// A program started: ok false when it could not be.
struct Started
{
    bool ok;
    pid_t pid;
};

// Starts args with the keyboard, pipe and termination signals at their default action and no
// signal blocked, whatever the editor itself ignores or blocks.
Started start_program(const std::vector<std::string>& args,
                      bool on_terminal,
                      const std::string& dir)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!on_terminal)  // the editor's own input (batch keys, say) is never the program's
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return {rc == 0, pid};
}

// Waits for pid; FALSE when the front end's wait was cancelled. code: the exit status, or
// 128 + the signal that ended it.
bool wait_program(pid_t pid, bool on_terminal, int& code)
{
    int wstatus = 0;
    if (shell.prgwait != nullptr && !on_terminal) {
        if (!shell.prgwait(pid, &wstatus))
            return false;
    } else {
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
    }
    code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
                              : (WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : -1);
    return true;
}

// While a program has the terminal, ^C and ^\ are meant for it, not for the editor.
class KeyboardSignalsIgnored
{
   public:
    explicit KeyboardSignalsIgnored(bool active) : active_(active)
    {
        if (!active_)
            return;
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int_);
        sigaction(SIGQUIT, &ignore, &old_quit_);
    }
    ~KeyboardSignalsIgnored()
    {
        if (!active_)
            return;
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
    }
    KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
    KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

   private:
    bool active_;
    struct sigaction old_int_
    {
    };
    struct sigaction old_quit_
    {
    };
};

// Runs args, waiting for its end when asked or when the program takes the editor's terminal;
// the answer as LaunchPrg gives it. shell_command: the shell's codes for a command it could not
// find or run count as a failure to start.
int run_program(const std::vector<std::string>& args,
                const std::string& dir,
                bool shell_command,
                bool wait,
                int* exitcode)
{
    reap_finished();
    bool on_terminal = shell.prgbegin != nullptr && shell.prgbegin();
    if (on_terminal)
        wait = true;  // one terminal: the editor cannot go on while the program holds it
    // The terminal comes back, and the keyboard's signals are the editor's again, on every way out.
    OnScopeEnd give_back([] {
        if (shell.prgend != nullptr)
            shell.prgend();
    });
    KeyboardSignalsIgnored keyboard(on_terminal);

    Started started = start_program(args, on_terminal, dir);
    if (!started.ok)
        return LAUNCH_FAILED;
    if (!wait)
        return TRUE;
    int code = -1;
    if (!wait_program(started.pid, on_terminal, code))
        return FALSE;
    if (exitcode != nullptr)
        *exitcode = code;
    return shell_command && (code == 126 || code == 127) ? LAUNCH_FAILED : TRUE;
}

// Reads a command at prompt into cmd; the prompt's status.
int read_command(const char* prompt, char* cmd)
{
    return MLREPLY(prompt, cmd, NCOMMAND);
}

int command_status(int launched)
{
    return launched == TRUE ? TRUE : FALSE;
}

}  // namespace

int LaunchPrg(const char* command, int interp, const char* input, const char* output, int* exitcode)
{
    if (exitcode != nullptr)
        *exitcode = -1;
    bool wait = output != nullptr;
    if (output != nullptr && *output == '\0')
        output = nullptr;
    std::string dir;
    if (!buffer_directory(dir))
        return FALSE;

    std::vector<std::string> args;
    if (interp) {
        std::string chosen = launcher(command, wait);
        std::size_t length = chosen.size();
        if (command != nullptr)
            length += 4 + std::strlen(command);  // " /c " and the command
        if (input != nullptr)
            length += 2 + std::strlen(input);
        if (output != nullptr)
            length += 2 + std::strlen(output);
        if (length >= NLAUNCH)
            return FALSE;
        add_words(args, chosen);
        if (command == nullptr) {
            const char* user_shell = std::getenv("SHELL");
            args.push_back(user_shell != nullptr && *user_shell != '\0' ? user_shell : "/bin/sh");
        } else {
            // The braces redirect every line of the command, and a comment in it cannot swallow
            // the redirections.
            std::string text = command;
            if (input != nullptr || output != nullptr) {
                text = "{ " + text + "\n}";
                if (input != nullptr)
                    text += " <" + shell_quoted(input);
                if (output != nullptr)
                    text += " >" + shell_quoted(output);
            }
            args.insert(args.end(), {"/bin/sh", "-c", text});
        }
    } else {
        if (std::strlen(command) >= static_cast<std::size_t>(NLAUNCH))
            return FALSE;
        args = {"/bin/sh", "-c", command};
    }

    int result = run_program(args, dir, command != nullptr, wait, exitcode);
    if (result == LAUNCH_FAILED)
        mlwrite("[Execution failed]");
    return result;
}

int SPAWNCLI(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    return command_status(LaunchPrg(nullptr, TRUE, nullptr, nullptr));
}

int SPAWN(int f, int /*n*/)
{
    if (restflag)
        return RESTERR();
    char cmd[NCOMMAND];
    int status = read_command("!", cmd);
    if (status != TRUE)
        return status;
    return command_status(LaunchPrg(cmd, TRUE, nullptr, f ? "" : nullptr));
}

int EXECPRG(int f, int /*n*/)
{
    if (restflag)
        return RESTERR();
    char cmd[NCOMMAND];
    int status = read_command("$", cmd);
    if (status != TRUE)
        return status;
    status = LaunchPrg(cmd, FALSE, nullptr, f ? cmd : nullptr);
    if (status == LAUNCH_FAILED)
        mlwrite("[Execution failed]");
    return command_status(status);
}

int PIPECMD(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    char cmd[NCOMMAND];
    int status = read_command("@", cmd);
    if (status != TRUE)
        return status;

    BUFFER* bp = BFIND("command", FALSE, 0);
    if (bp != nullptr && (bp->b_flag & BUF_CHANGED) && MLYESNO("Discard changes") != TRUE)
        return FALSE;
    if (bp == nullptr && (bp = BFIND("command", TRUE, 0)) == nullptr) {
        mlwrite("Cannot create buffer");
        return FALSE;
    }

    TempFile out;
    if (!out.made()) {
        mlwrite("[Execution failed]");
        return FALSE;
    }
    status = LaunchPrg(cmd, TRUE, nullptr, out.name());
    if (status == LAUNCH_FAILED) {
        mlwrite("[Execution failed]");
        return FALSE;
    }
    if (status != TRUE)
        return status;

    BUFFER* oldbp = curbp;
    SWBUFFER(bp);
    int oldmode = bp->b_mode;
    unsigned char oldflag = bp->b_flag;
    bp->b_mode &= ~MODE_VIEW;
    bp->b_flag &= ~BUF_CHANGED;
    status = READIN(out.name(), FALSE);
    bp->b_fname[0] = '\0';
    if (status == TRUE) {
        bp->b_mode |= MODE_VIEW;
        LCHANGE(WIN_MODE);
        bp->b_flag &= ~BUF_CHANGED;
    } else {
        bp->b_mode = oldmode;
        bp->b_flag = oldflag;
        SWBUFFER(oldbp);
    }
    return status;
}

int FILTER(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    char cmd[NCOMMAND];
    int status = read_command("#", cmd);
    if (status != TRUE)
        return status;

    BUFFER* bp = curbp;
    std::string fname = bp->b_fname;
    TempFile in;
    if (!in.made() || WRITEOUT(in.name(), "w") != TRUE) {
        mlwrite("[Cannot write filter file]");
        return FALSE;
    }
    TempFile out;
    int code = -1;
    status = out.made() ? LaunchPrg(cmd, TRUE, in.name(), out.name(), &code) : LAUNCH_FAILED;
    if (status == LAUNCH_FAILED) {
        mlwrite("[Execution failed]");
        return FALSE;
    }
    if (status != TRUE)
        return status;
    // A filter that fails has not made the buffer's new text: the buffer keeps what it had.
    if (code != 0) {
        mlwrite("[Filter failed: exit status %d]", code);
        return FALSE;
    }
    // The old text went into the filter and is not lost, so the read asks nothing; the new
    // text differs from the file, so the buffer counts as changed afterwards. Undo takes the
    // new text back to the old (a narrowed buffer loses its narrowing: not undone).
    const bool undoable = undo_enabled && !(bp->b_flag & BUF_NARROWED);
    std::vector<std::string> before;
    long dot_line = 0;
    if (undoable) {
        for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
            if (lp == curwp->w_dotp)
                dot_line = static_cast<long>(before.size());
            before.emplace_back(lp->l_text, static_cast<std::size_t>(llength(lp)));
        }
        if (curwp->w_dotp == bp->b_linep)
            dot_line = static_cast<long>(before.size());
        undo_hold(bp);
    }
    const int dot_off = curwp->w_doto;
    bp->b_flag &= ~BUF_CHANGED;
    status = READIN(out.name(), FALSE);
    if (undoable)
        undo_read_back(bp, status == TRUE ? &before : nullptr, dot_line, dot_off);
    BYTECOPY(bp->b_fname, fname.c_str(), NFILEN - 1);
    if (status == TRUE) {
        bp->b_flag |= BUF_CHANGED;
        LCHANGE(WIN_MODE);
        journal_prepare(bp);  // the filtered text exists nowhere else until it is saved
    }
    return status;
}
