// The 64-byte input queue between the front ends (producers) and the key reader (consumer).
// Event formats: a plain character c; 0, P, c for a key with flags; 0, P, column, row, e for a
// mouse event (P has 0x10). Single-threaded: producers run only while the core waits or polls.
#pragma once

// State owned by inqueue
constexpr int IN_QSIZE = 64;
inline unsigned char in_buf[IN_QSIZE];  // the ring
inline int in_next = 0;                 // next byte to read
inline int in_last = 0;                 // where the next byte is written
inline int in_free = IN_QSIZE;          // free bytes

void in_init();
int in_room(int n);  // TRUE when n bytes are free; otherwise beep and FALSE
int in_check();      // the queue is not empty
void in_put(int b);  // caller made sure there is room
int in_get();        // caller made sure the queue is not empty
