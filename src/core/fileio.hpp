// File input and output: the only layer through which buffers are read from and written to disk.
// It opens one file at a time, hands its lines out one by one or many at a time (any length, NUL
// bytes kept, the first line end deciding between LF and CR LF), writes lines with the line
// terminator, runs the cipher over text when asked, and lists directories for file lists. It never
// touches a buffer.
#pragma once

#include <cstddef>
#include <cstdio>

#include "linescan.hpp"
#include "records.hpp"

// Status codes of the file operations (and of WRITEOUT).
constexpr int IO_OK = 0;          // success
constexpr int IO_NOFILE = 1;      // the file to be read does not exist
constexpr int IO_EOF = 2;         // no more lines
constexpr int IO_ERROR = 3;       // an I/O error; a message has been written
constexpr int IO_NOMEM = 4;       // no memory for the line buffer
constexpr int IO_RENAMEFAIL = 6;  // a safe save left the text under its temporary name

constexpr int FILE_BUFFER_SIZE = 1 << 17;  // stream buffer of every opened file
constexpr int FLINE_START = 128;           // first size of the line buffer

// Fixed message texts of the file layer.
inline constexpr const char* msg_cannot_write = "Cannot open file for writing";

// State owned by fileio
inline char lterm[NSTRING] = "";  // line terminator for writing ($lterm); empty: LF (or CR LF)
inline FILE* ffp = nullptr;       // the one open file
inline char file_buffer[FILE_BUFFER_SIZE];  // bytes read ahead, or the written stream's buffer
inline char* fline = nullptr;               // line buffer filled by FFGETLINE, text NUL-terminated
inline int flen = 0;                        // size of fline in bytes
inline int eofflag = FALSE;                 // end of file met while the last line was returned
inline int fbusy = 0;                       // 0 idle, 1 a file open for reading, 2 for writing
inline int cryptflag = FALSE;               // bytes pass through the cipher (set by RESETKEY)
inline int fcrlf = FALSE;                   // reading: the first line end was CR LF;
                                            // writing: end lines in CR LF when lterm is empty

// Opening and closing. Exactly one file is open between an open and FFCLOSE.
[[nodiscard]] int FFROPEN(const char* fn);  // IO_OK, IO_NOFILE or IO_ERROR
std::size_t ffsize();  // bytes of the file open for reading when it was opened; 0 when none
[[nodiscard]] int FFWOPEN(const char* fn, const char* mode);  // "w" or "a"; IO_OK or IO_ERROR
[[nodiscard]] int ffwopen_fd(
    int fd);    // write to an open descriptor (taken over); IO_OK or IO_ERROR
int FFCLOSE();  // flushes a written file to disk; IO_OK or IO_ERROR

// Lines.
[[nodiscard]] int FFGETLINE(int* nbytes);  // next line into fline
// Storage for a line longer than the bytes read ahead: grow(context, need) returns room for at
// least need bytes holding the bytes put there so far, or null when memory runs out.
struct LineRoom
{
    char* (*grow)(void* context, std::size_t need) = nullptr;
    void* context = nullptr;
};
// The next line as FFGETLINE returns it, but left where it was read when it lies whole in the
// bytes read ahead (saving a copy), as every line shorter than FILE_BUFFER_SIZE does; a longer
// one is put in room when given, else in fline. *text is valid until the next call.
[[nodiscard]] int ffnextline(const char** text, int* nbytes, LineRoom room = {});
// Up to most of the next lines at once, those that lie whole in the bytes read ahead (read on
// first when those are used up or end in part of a line), as ffnextline would hand them out one
// by one; valid until the next call. 0 when the next line needs ffnextline (it is longer than the
// read-ahead, or it is the last and has no line end, or there are no more, or reading failed).
[[nodiscard]] int ffnextlines(LineSpan* spans, int most);
[[nodiscard]] int FFPUTLINE(const char* buf, int nbuf);  // one line and its terminator

// The file open for reading read in pieces, on several threads at once. ffread_apart_start says
// where the bytes not yet handed out begin, whether the first line end has been seen (known) and
// whether line ends are CR LF; false when the reading cannot be taken apart (the cipher is on,
// the end was met, a read failed). ffpread reads exactly n bytes at offset without moving the
// reading (any thread may call it while the file is open); false on an error or an end of file
// before them. ffresume_at makes the reading go on at offset, the bytes read ahead dropped.
[[nodiscard]] bool ffread_apart_start(std::size_t* from, bool* known, bool* crlf);
void ffline_end_seen(bool cr_before);  // a line end read apart, as the reading would have seen it
[[nodiscard]] bool ffpread(char* to, std::size_t n, std::size_t offset);
[[nodiscard]] bool ffresume_at(std::size_t offset);

// TRUE when the file can be opened for reading (never waits on a FIFO, prints nothing).
int FEXIST(const char* fname);

// Why a name cannot be read as a text file: null when it is a readable regular file or does not
// exist, else the message to show. Opens nothing that could block.
const char* unreadable_reason(const char* fname);

// File enumeration: the first name matching name + "*" (directory part kept, directories ending
// in "/", sorted in byte order), then the following ones; null when there are no more.
const char* GETFFILE(const char* name);
const char* GETNFILE();
