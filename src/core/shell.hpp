// Services the core needs from its front end beyond `term`: dialogs for the yes/no and fatal
// questions, scroll bars, palette, menus and the file-name dialog. A front end fills `shell`; a
// service left null falls back to the core's own form (see shell.cpp): the questions are asked
// on the message line, the same way in every front end that has no dialogs.
#pragma once

#include <string>

struct SCREEN;

// The one exception type: thrown only on the fatal path (a fatal question answered yes, end of
// batch input, a forced quit while a command waits) and caught only in the process entry.
struct EditorExit
{
    int code;  // the process exit value
};

enum class ScreenArrangement
{
    cascade,
    tile,
    maximize,
    minimize,
    restore
};

struct ShellOps
{
    int (*mlyesno)(const char* prompt);   // a dialog instead of the message-line question
    int (*mlabort)(const char* message);  // fatal question as a dialog; may throw EditorExit
    int (*filenamedlg)(const char* prompt, char* buf, int nbuf, int fullpath);  // file-name dialog
    void (*updscrollbars)(SCREEN* sp, int flags);  // scroll bars of a screen
    int (*spal)(const char* palette);              // apply $palette
    void (*mlshown)(const char* text);             // a message was written (batch logs it)
    // Running another program. prgbegin comes before it starts and answers TRUE when the
    // program takes the editor's terminal (its input is the terminal, and it is waited for even
    // when not asked to be); prgend follows its end. prgwait waits for it: TRUE when it ended
    // (wstatus as from waitpid), FALSE when the wait was cancelled and it is left running.
    // Null: nothing to do, a blocking waitpid.
    int (*prgbegin)();
    void (*prgend)();
    int (*prgwait)(int pid, int* wstatus);
    const char* prgdosbox;  // launcher when the profile names none (null or "": none)
    // The system clipboard. Left null, the editor keeps its own clipboard in the process.
    int (*clipput)(const char* text, long size);  // text has CR LF line ends; FALSE when busy
    int (*clipget)(std::string* text);            // FALSE when busy or holding no text
    bool (*cliphastext)();
    int (*arrange)(ScreenArrangement how, int flag);       // screen windows in the frame
    int (*helpengine)(const char* file, const char* key);  // key "" shows the index
    // Shows the message history, texts oldest first, until a key is pressed; that key is used up.
    // Left null, the history is shown as a pop-up.
    void (*mlhistory)(const char* const* texts, int count);
};

inline ShellOps shell{};

// What the core calls. Each dispatches to `shell` or does the plain thing.
int MLYESNO(const char* prompt);
int MLABORT(const char* message);
void LONGOP(int running);  // the cell-grid driver's: yields to the front end (grid.cpp)
int FILENAMEDLG(const char* prompt, char* buf, int nbuf, int fullpath);
void UPDSCROLLBARS(SCREEN* sp, int flags);
int SPAL(const char* palette);
void MLSHOWN(const char* text);  // mlwrite and MLFORCE call it with each finished message
int TYPAHEAD();                  // input is waiting in the queue

// $palette: up to three characters per entry, red, green, blue; "0" to "7" give d x 32, any
// other character 255. A short string leaves the missing components 0 and later entries alone.
// Calls set for every entry the string reaches.
void palette_entries(const char* palette, void (*set)(int entry, int red, int green, int blue));

// Shared POSIX services, the same in every front end.
const char* TIMESET();  // the 24-character time text, no newline
// Full path of src into dst (at most max bytes with the NUL): a relative name gets the working
// directory in front, "~/" is expanded from HOME, and the result is normalised lexically.
void FULLPATHNAME(char* dst, const char* src, int max);
