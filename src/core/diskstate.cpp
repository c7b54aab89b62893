// Remembered disk states of the buffers' files and the question before writing over a file that
// another program changed since it was read.
#include "diskstate.hpp"

#include <sys/stat.h>

#include <unordered_map>

#include "shell.hpp"

namespace {

struct Known
{
    std::string name;
    DiskState state;
};

std::unordered_map<BUFFER*, Known> known;

}  // namespace

DiskState disk_state_of(const char* fname)
{
    DiskState state;
    struct stat st;
    if (fname[0] == '\0' || ::stat(fname, &st) != 0)
        return state;
    state.exists = true;
    state.dev = st.st_dev;
    state.ino = st.st_ino;
    state.size = st.st_size;
    state.mtime_sec = st.st_mtim.tv_sec;
    state.mtime_nsec = st.st_mtim.tv_nsec;
    return state;
}

void disk_remember(BUFFER* bp)
{
    known[bp] = Known{bp->b_fname, disk_state_of(bp->b_fname)};
}

void disk_forget(BUFFER* bp)
{
    known.erase(bp);
}

bool disk_known(BUFFER* bp, DiskState& state)
{
    auto it = known.find(bp);
    if (it == known.end() || it->second.name != bp->b_fname)
        return false;
    state = it->second.state;
    return true;
}

int disk_confirm_overwrite(BUFFER* bp, const char* fname)
{
    auto it = known.find(bp);
    if (it == known.end() || it->second.name != fname)
        return TRUE;  // not the file this buffer was read from or written to
    DiskState now = disk_state_of(fname);
    if (!now.exists || now == it->second.state)
        return TRUE;  // nothing on disk would be lost
    return MLYESNO("File changed on disk; overwrite");
}
