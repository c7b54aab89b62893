// File locking: lock files in a "_xlk" directory beside each file read with locking, so that a
// second editor reading the same file is told who holds it and can back off or override. Every
// lock this editor took is released when it quits.
#pragma once

#include "records.hpp"

constexpr int NLOCKS = 256;  // files one editor can hold locked

// State owned by lock
inline char* lname[NLOCKS] = {};  // heap copies of the names of the files this editor locked
inline int numlocks = 0;          // entries of lname in use

int lockchk(const char* fname);           // TRUE (locked, held already, overridden) or ABORT
int lockrel();                            // release every lock; TRUE, or FALSE if one stayed
int xlock(const char* fname);             // TRUE locked, FALSE go on without a lock, ABORT
int xunlock(const char* fname);           // TRUE, or FALSE after reporting the error
const char* dolock(const char* fname);    // null when the lock was taken, else a message
const char* undolock(const char* fname);  // null when the lock was removed, else a message
void lckerror(const char* message);       // shows the message with the system error number
