// File commands: find, read, view, insert, write, append and save files, rename a buffer's file
// and list a directory; the read, insert and write passes behind them (safe saving included),
// buffers named after files, and the priming of the cipher for an encrypted buffer.
#pragma once

#include "records.hpp"

// State owned by file
inline int ssave = TRUE;  // $ssave: save through a temporary file renamed over the original

// Passes offered to other modules.
int GETFILE(const char* fname, int lockfl);  // find the file's buffer or read it into a new one
int READIN(const char* fname, int lockfl);   // read a file into the current buffer
int IFILE(const char* fname);                // insert a file before the dot line
int WRITEOUT(const char* fname, const char* mode);  // write the current buffer; mode "w" or "a"
void MAKENAME(char* bname, const char* fname);      // bname holds NBUFN bytes
void UNQNAME(char* name);                           // name holds NBUFN bytes
int RESETKEY();                                     // prime the cipher for the current buffer

// Commands.
int FILEREAD(int f, int n);   // read-file
int FILEFIND(int f, int n);   // find-file
int VIEWFILE(int f, int n);   // view-file
int INSFILE(int f, int n);    // insert-file
int FILEWRITE(int f, int n);  // write-file
int FILEAPP(int f, int n);    // append-file
int FILESAVE(int f, int n);   // save-file
int FILENAME(int f, int n);   // change-file-name
int SHOWFILES(int f, int n);  // show-files
