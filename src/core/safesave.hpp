// How a save reaches the disk. An existing regular file is replaced safely: the text goes to a
// temporary file created exclusively beside the real file (links followed), is flushed to disk
// and then renamed over it with the file's mode and owner; a file with several hard links gets
// the finished text copied into it in place, with a copy of the original kept on disk beside it
// until that write is complete. Any failure leaves the original as it was, or that copy of it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

enum class SaveKind
{
    replace,           // existing regular file: temporary file, then rename over it
    overwrite_linked,  // regular file with several hard links: temporary file, then copy into it
    create,            // no file of that name yet: created exclusively, removed again on failure
    append,            // "a": appended to; cut back to its old length on failure
    plain,             // safe save off, or not a regular file (device, FIFO): written directly
};

struct SaveTarget
{
    SaveKind kind = SaveKind::plain;
    std::string name;      // the name the buffer writes to
    std::string real;      // the file actually replaced (a symbolic link resolved)
    std::string temp;      // the temporary file (replace, overwrite_linked)
    std::string backup;    // overwrite_linked: the copy of the original, kept after a failure
    struct stat st = {};   // the existing file (replace, overwrite_linked, append)
    bool existed = false;  // append: the file was there before
    bool created = false;  // create, append: this save made the file
};

// Decides how fname is written.
SaveTarget plan_save(const std::string& fname, bool append, bool safe);
// Opens the file or temporary file for writing as the file layer's stream. IO_OK, or IO_ERROR
// with the message shown and nothing left behind.
int open_save(SaveTarget& target);
// After the text was written and flushed: puts it in place. IO_OK, or IO_RENAMEFAIL when the
// text stays in the temporary file (and, when backup is set, a hard-linked original was left
// part-written and its old text is in backup).
int finish_save(SaveTarget& target);
// After a failed write: removes the temporary or new file, cuts an appended file back.
void abandon_save(SaveTarget& target);

// The write that copies the text into a hard-linked file in place; tests make it fail.
inline ssize_t (*write_in_place)(int fd, const void* buf, std::size_t count) = ::write;
