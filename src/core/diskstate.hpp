// What each buffer's file looked like on disk when it was last read or written (device, inode,
// size, modification time), so that a save can tell when another program wrote it meanwhile.
#pragma once

#include <string>

#include "records.hpp"

struct DiskState
{
    bool exists = false;
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    long long size = 0;
    long long mtime_sec = 0;
    long mtime_nsec = 0;
    bool operator==(const DiskState&) const = default;
};

DiskState disk_state_of(const char* fname);     // the file as it is now
void disk_remember(BUFFER* bp);                 // bp's file as it is now is the one it holds
void disk_forget(BUFFER* bp);                   // bp goes away
bool disk_known(BUFFER* bp, DiskState& state);  // the remembered state of bp's current file

// Before writing bp over its own file: TRUE to go on, else FALSE (the user said no) or ABORT.
int disk_confirm_overwrite(BUFFER* bp, const char* fname);
