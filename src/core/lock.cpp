// Lock files. The lock of /home/a/notes.txt is /home/a/_xlk/notes.txt and holds four lines: "0",
// the user, the host and the time it was taken. A lock file is created exclusively, so of two
// editors starting at once exactly one gets it. A file whose directory cannot hold a lock (not
// writable, read-only file system, or not there yet) is read without one.
#include "lock.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display.hpp"
#include "main.hpp"
#include "scope.hpp"
#include "shell.hpp"

namespace {

constexpr const char* unknown = "<unknown>";

int lock_errno = 0;  // errno of the last failed lock-file operation, for lckerror

// dolock's answer when the directory cannot hold a lock: the file is then read without one.
// Recognised by its address, so no holder's name can be mistaken for it.
constexpr const char* no_lock_possible = "no lock possible here";

char message[NSTRING];  // the text dolock and undolock return

struct LockNames
{
    std::string dir;   // the "_xlk" directory
    std::string file;  // the lock file in it
};

LockNames lock_names(const char* fname)
{
    std::string name(fname);
    std::string::size_type slash = name.rfind('/');
    std::string dir;
    std::string base;
    if (slash == std::string::npos) {
        dir = ".";
        base = name;
    } else {
        dir = name.substr(0, slash);  // empty for a file in "/"
        base = name.substr(slash + 1);
    }
    LockNames names;
    names.dir = dir + "/_xlk";
    names.file = names.dir + "/" + base;
    return names;
}

std::string user_name()
{
    if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0')
        return user;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    return unknown;
}

std::string host_name()
{
    if (const char* host = std::getenv("HOST"); host != nullptr && host[0] != '\0')
        return host;
    char host[256];
    if (gethostname(host, sizeof(host)) == 0) {
        host[sizeof(host) - 1] = '\0';
        if (host[0] != '\0')
            return host;
    }
    return unknown;
}

bool write_all(int fd, const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

const char* lock_error(const char* what, int err)
{
    lock_errno = err;
    std::snprintf(message, sizeof(message), "LOCK ERROR -- %s", what);
    return message;
}

// Removes trailing CR, LF, blanks and tabs.
std::string trimmed(std::string text)
{
    while (!text.empty() && std::strchr("\r\n \t", text.back()) != nullptr) text.pop_back();
    return text;
}

// The holder named in an existing lock file, as "user@host at time".
const char* read_holder(const std::string& file)
{
    UniqueFd fd{open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (!fd.valid())
        return lock_error("Can not read lock file", errno);
    struct stat st;
    if (fstat(fd.get(), &st) == -1)
        return lock_error("Can not read lock file", errno);
    if (!S_ISREG(st.st_mode))
        return lock_error("Can not read lock file", S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    FILE* fp = fdopen(fd.get(), "r");
    if (fp == nullptr)
        return lock_error("Can not read lock file", errno);
    fd.release();  // the stream owns it now
    std::string lines[4];
    for (std::string& line : lines) {
        char text[NSTRING];
        if (std::fgets(text, sizeof(text), fp) == nullptr)
            break;
        line = text;
        // The rest of an over-long line is skipped.
        if (!line.empty() && line.back() != '\n')
            for (int c = std::fgetc(fp); c != EOF && c != '\n'; c = std::fgetc(fp)) {
            }
    }
    std::fclose(fp);
    std::snprintf(message, sizeof(message), "%s@%s at %s", trimmed(lines[1]).c_str(),
                  trimmed(lines[2]).c_str(), trimmed(lines[3]).c_str());
    return message;
}

bool cannot_hold_lock(int err)
{
    return err == EACCES || err == EROFS || err == EPERM || err == ENOENT || err == ENOTDIR;
}

}  // namespace

int lockchk(const char* fname)
{
    for (int i = 0; i < numlocks; ++i)
        if (std::strcmp(lname[i], fname) == 0)
            return TRUE;
    if (numlocks == NLOCKS) {
        mlwrite("LOCK ERROR: Lock table full");
        return ABORT;
    }
    int status = xlock(fname);
    if (status == ABORT)
        return ABORT;
    if (status == FALSE)
        return TRUE;
    char* copy = COPYSTR(fname);
    if (copy == nullptr) {
        undolock(fname);
        mlwrite("Cannot lock, out of memory");
        return ABORT;
    }
    lname[numlocks++] = copy;
    return TRUE;
}

int lockrel()
{
    int status = TRUE;
    while (numlocks > 0) {
        char* name = lname[--numlocks];
        lname[numlocks] = nullptr;
        if (xunlock(name) != TRUE)
            status = FALSE;
        std::free(name);
    }
    return status;
}

int xlock(const char* fname)
{
    const char* result = dolock(fname);
    if (result == nullptr)
        return TRUE;
    if (result == no_lock_possible)
        return FALSE;
    if (std::strncmp(result, "LOCK", 4) == 0) {
        lckerror(result);
        return ABORT;
    }
    char question[NSTRING];
    std::snprintf(question, sizeof(question), "File in use by %s, overide?", result);
    return MLYESNO(question) == TRUE ? FALSE : ABORT;
}

int xunlock(const char* fname)
{
    const char* result = undolock(fname);
    if (result == nullptr)
        return TRUE;
    lckerror(result);
    return FALSE;
}

const char* dolock(const char* fname)
{
    LockNames names = lock_names(fname);
    int mkdir_errno = mkdir(names.dir.c_str(), 0777) == 0 ? 0 : errno;

    UniqueFd fd{open(names.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666)};
    if (!fd.valid()) {
        int err = errno;
        if (err == EEXIST)
            return read_holder(names.file);
        // The "_xlk" directory could not be made (or written), so no editor can lock this file.
        if (cannot_hold_lock(err) && (err != ENOENT || cannot_hold_lock(mkdir_errno)))
            return no_lock_possible;
        return lock_error("Can not open lock file", err);
    }
    std::string text = "0\n" + user_name() + "\n" + host_name() + "\n" + TIMESET() + "\n";
    bool written = write_all(fd.get(), text);
    int err = errno;
    if (fd.reset() == -1 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        unlink(names.file.c_str());
        rmdir(names.dir.c_str());
        return lock_error("Can not open lock file", err);
    }
    return nullptr;
}

const char* undolock(const char* fname)
{
    LockNames names = lock_names(fname);
    if (unlink(names.file.c_str()) == -1) {
        lock_errno = errno;
        std::snprintf(message, sizeof(message), "could not remove lock file");
        return message;
    }
    rmdir(names.dir.c_str());  // fails harmlessly while other lock files remain in it
    return nullptr;
}

void lckerror(const char* text)
{
    char shown[NSTRING];
    std::snprintf(shown, sizeof(shown), "%s - Error # %d", text, lock_errno);
    mlwrite("%s", shown);
}
