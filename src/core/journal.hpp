// Crash recovery: while a buffer with a file is modified, its text as it was and every change
// after it go to a journal file in the state directory, written by a thread of their own at most a
// moment after the change and synced, so that typing never waits on the disk. The journal goes
// away when the buffer is saved or discarded and at a clean exit; one left by a process that no
// longer runs is offered back when its file is found again.
#pragma once

#include <string>
#include <string_view>

#include "records.hpp"

inline bool journal_enabled = false;  // set by the front end: the terminal, or batch --journal

// Hooks of the change log, on the current buffer, before the change is made.
void journal_prepare(BUFFER* bp);  // a change of bp follows: the journal starts with bp's text
void journal_change(
    BUFFER* bp, int kind, long line, int off, std::string_view removed, std::string_view inserted);
void journal_discard(BUFFER* bp);  // bp is read afresh, cleared or deleted
void journal_saved(BUFFER* bp);    // bp is saved: journals left for its file go too

// After bp was read from its file: offers the changes of a journal left by a dead process.
void journal_offer_recovery(BUFFER* bp);

// Called between commands: reports (once) that journaling had to stop.
void journal_poll();

// A clean exit: every journal of this process is removed. Flushes and stops the writer.
void journal_end();

// Tests: waits until everything handed to the writer is on disk; the directory journals go to.
void journal_flush();
std::string journal_directory();
