// Writing a buffer's file without ever leaving a damaged or half-replaced original: the plan
// looks at what is on disk (symbolic link, hard links, device or FIFO, nothing yet), the open
// makes the temporary file exclusively in the real file's directory with the file's mode and
// owner, and the finish renames it into place (or copies it into a hard-linked file). Failures
// remove what this save created and put an appended file back to its old length.
#include "safesave.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "display.hpp"
#include "eval.hpp"
#include "fileio.hpp"
#include "scope.hpp"

namespace {

constexpr int temp_name_tries = 1000;  // numbers drawn before giving up on a temporary name

// Opens for writing without waiting on a FIFO that nobody reads, then blocks again as usual.
int open_for_writing(const char* name, int flags)
{
    UniqueFd fd{open(name, flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666)};
    if (!fd.valid())
        return -1;
    int fl = fcntl(fd.get(), F_GETFL);
    if (fl == -1 || fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK) == -1)
        return -1;
    return fd.release();
}

int cannot_write()
{
    mlwrite("%s", msg_cannot_write);
    return IO_ERROR;
}

// Makes the directory entry of a rename durable; a failure here loses nothing already written.
void sync_directory(const std::string& file)
{
    std::string::size_type slash = file.rfind('/');
    std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    UniqueFd fd{open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd.valid())
        fsync(fd.get());
}

// Creates the temporary file beside target.real: its directory, the first character of its
// name, and a number from the random generator, drawn again while the name is taken.
int create_temp(SaveTarget& target)
{
    std::string::size_type slash = target.real.rfind('/');
    std::string stem = slash == std::string::npos ? "" : target.real.substr(0, slash + 1);
    stem += target.real[slash == std::string::npos ? 0 : slash + 1];
    mode_t mode = target.st.st_mode & 07777;
    for (int i = 0; i < temp_name_tries; ++i) {
        int number = static_cast<std::int16_t>(ERND() & 0xFFFF);
        target.temp = stem + std::to_string(number);
        int fd = open(target.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                      mode & 0777);
        if (fd != -1) {
            // The owner first: changing it clears set-id bits, which fchmod then puts back.
            // Either may be refused (another user's file); the text is saved all the same.
            [[maybe_unused]] int owned = fchown(fd, target.st.st_uid, target.st.st_gid);
            [[maybe_unused]] int moded = fchmod(fd, mode);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    target.temp.clear();
    return -1;
}

// Copies everything from in (at its start) to out with put, then cuts out to that length.
bool copy_all(int in, int out, ssize_t (*put)(int, const void*, std::size_t))
{
    static char chunk[64 * 1024];
    off_t total = 0;
    for (;;) {
        ssize_t got = read(in, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            ssize_t n = put(out, chunk + done, static_cast<std::size_t>(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        total += got;
    }
    return ftruncate(out, total) == 0;
}

// Before a hard-linked file is written in place: a copy of it under a new name beside it, on
// disk, so that a write that fails or a crash in the middle of it loses nothing.
bool keep_original(SaveTarget& target)
{
    std::string::size_type slash = target.real.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.real.substr(0, slash + 1);
    std::string base = target.real.substr(dir.size());
    constexpr std::string::size_type suffix = sizeof ".orig-XXXXXX" - 1;
    if (base.size() > NAME_MAX - suffix)
        base.resize(NAME_MAX - suffix);
    std::string name = dir + base + ".orig-XXXXXX";
    UniqueFd out(mkostemp(name.data(), O_CLOEXEC));
    if (!out.valid())
        return false;
    target.backup = name;
    UniqueFd in(open(target.real.c_str(), O_RDONLY | O_CLOEXEC));
    // Its owner and permissions are the file's, so it shows its text to nobody new.
    [[maybe_unused]] int owned = fchown(out.get(), target.st.st_uid, target.st.st_gid);
    [[maybe_unused]] int moded = fchmod(out.get(), target.st.st_mode & 0777);
    bool ok = in.valid() && copy_all(in.get(), out.get(), ::write) && fsync(out.get()) == 0 &&
              out.reset() == 0;
    if (!ok) {
        unlink(name.c_str());
        target.backup.clear();
        return false;
    }
    sync_directory(name);
    return true;
}

// Copies the finished temporary file into the hard-linked original, so that every name of the
// file sees the new text; true once it is complete and on disk.
bool copy_into_place(const SaveTarget& target)
{
    UniqueFd in(open(target.temp.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd out(open(target.real.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!in.valid() || !out.valid() || !copy_all(in.get(), out.get(), write_in_place))
        return false;
    // The writes cleared any set-id bits of the file (for an ordinary user): put them back.
    [[maybe_unused]] int moded = fchmod(out.get(), target.st.st_mode & 07777);
    if (fsync(out.get()) == -1)
        return false;
    return out.reset() == 0;
}

}  // namespace

SaveTarget plan_save(const std::string& fname, bool append, bool safe)
{
    SaveTarget target;
    target.name = fname;
    target.real = fname;
    struct stat lst;
    bool linked = lstat(fname.c_str(), &lst) == 0;
    bool exists = stat(fname.c_str(), &target.st) == 0;

    if (append) {
        target.kind = SaveKind::append;
        target.existed = linked;
        return target;
    }
    if (!linked) {
        target.kind = SaveKind::create;
        return target;
    }
    if (!safe || !exists || !S_ISREG(target.st.st_mode)) {
        target.kind = SaveKind::plain;  // includes a link to nothing: writing creates its target
        return target;
    }
    if (S_ISLNK(lst.st_mode)) {
        char real[PATH_MAX];
        if (realpath(fname.c_str(), real) == nullptr) {
            target.kind = SaveKind::plain;
            return target;
        }
        target.real = real;
    }
    target.kind = target.st.st_nlink > 1 ? SaveKind::overwrite_linked : SaveKind::replace;
    return target;
}

int open_save(SaveTarget& target)
{
    int fd = -1;
    switch (target.kind) {
        case SaveKind::replace:
        case SaveKind::overwrite_linked:
            // Replacing by rename would ignore the file's own permission: refuse as a write would.
            if (access(target.real.c_str(), W_OK) == -1)
                return cannot_write();
            fd = create_temp(target);
            break;
        case SaveKind::create:
            fd = open_for_writing(target.name.c_str(), O_CREAT | O_EXCL);
            target.created = fd != -1;
            break;
        case SaveKind::append:
            fd = open_for_writing(target.name.c_str(), O_CREAT | O_APPEND);
            target.created = fd != -1 && !target.existed;
            if (fd != -1 && fstat(fd, &target.st) == -1)
                target.st = {};
            break;
        case SaveKind::plain:
            fd = open_for_writing(target.name.c_str(), O_CREAT | O_TRUNC);
            break;
    }
    if (fd == -1)
        return cannot_write();
    if (ffwopen_fd(fd) != IO_OK) {
        abandon_save(target);
        return IO_ERROR;
    }
    return IO_OK;
}

int finish_save(SaveTarget& target)
{
    switch (target.kind) {
        case SaveKind::replace: {
            // Writing by an ordinary user clears set-user-id and set-group-id bits: put them back.
            // A refusal is not fatal: the text is complete, the file only lacks a bit it may not
            // have.
            [[maybe_unused]] int moded = chmod(target.temp.c_str(), target.st.st_mode & 07777);
            if (rename(target.temp.c_str(), target.real.c_str()) == -1)
                return IO_RENAMEFAIL;
            sync_directory(target.real);
            return IO_OK;
        }
        case SaveKind::overwrite_linked:
            // Without a copy of the original the file is not touched: the text stays in the
            // temporary file. After a failed write the copy stays too.
            if (!keep_original(target) || !copy_into_place(target))
                return IO_RENAMEFAIL;
            unlink(target.backup.c_str());
            target.backup.clear();
            unlink(target.temp.c_str());
            sync_directory(target.real);
            return IO_OK;
        case SaveKind::create:
        case SaveKind::append:
        case SaveKind::plain:
            return IO_OK;
    }
    return IO_OK;
}

void abandon_save(SaveTarget& target)
{
    switch (target.kind) {
        case SaveKind::replace:
        case SaveKind::overwrite_linked:
            if (!target.temp.empty())
                unlink(target.temp.c_str());
            break;
        case SaveKind::create:
            if (target.created)
                unlink(target.name.c_str());
            break;
        case SaveKind::append:
            if (target.created)
                unlink(target.name.c_str());
            else if (S_ISREG(target.st.st_mode)) [[maybe_unused]]
                int cut = truncate(target.name.c_str(), target.st.st_size);
            break;
        case SaveKind::plain:
            break;
    }
}
