// Editor-wide state: the current objects, the command loop, the display settings and the editing
// settings, each with its value before start-up code runs. State that one module owns lives in
// that module's header instead (kill ring in line.hpp, search state in search.hpp, ...).
#pragma once

#include "records.hpp"

// clang-format off

// Current objects.
inline SCREEN* first_screen = nullptr;  // head of the screen list = current screen
inline BUFFER* bheadp = nullptr;        // head of the sorted buffer list
inline WINDOW* wheadp = nullptr;        // first pane of the screen being worked on
inline BUFFER* curbp = nullptr;         // current buffer (the buffer of curwp between commands)
inline WINDOW* curwp = nullptr;         // current pane
inline BUFFER* blistp = nullptr;        // "[Buffers]"
inline BUFFER* slistp = nullptr;        // "[Screens]"
inline const char* mainbuf = "main";    // name of the first buffer

// Command loop.
inline int thisflag = 0;                // CMD_ bits of the running command
inline int lastflag = 0;                // CMD_ bits of the previous command
inline int curgoal = 0;                 // goal column of vertical motions
inline int prefix = 0;                  // prefix bits for the next key (META, CEX)
inline int prenum = 0;                  // numeric argument saved with the prefix
inline int predef = 1;                  // its given-flag
inline int reptc = KEY_CTRL | 'U';      // universal-argument key
inline int abortc = KEY_CTRL | 'G';     // abort key
inline int quotec = KEY_CTRL | 'Q';     // quote key
inline int sterm = KEY_CTRL | '[';      // search string terminator
inline int isterm = KEY_CTRL | '[';     // incremental search terminator
inline int lastkey = 0;                 // last unit read from the terminal
inline int kbdmode = KBD_STOP;          // keyboard macro state
inline int kbdm[NKBDM];                 // recorded raw units
inline int* kbdptr = nullptr;           // next unit to play or record
inline int* kbdend = kbdm;              // end of the recording
inline int kbdrep = 0;                  // playbacks still to run
inline int restflag = FALSE;            // restricted mode
inline int clexec = FALSE;              // a command runs from a command line or macro
inline int cmdstatus = TRUE;            // status of the last command run by name
inline int eexitflag = FALSE;           // exit requested
inline int eexitval = 0;                // the exit value
inline int exec_error = FALSE;          // a macro error happened: show the history once
inline int notquiescent = 1;            // -1 while the loop waits for a key, 1 otherwise

// Display.
inline VIDEO** vscreen = nullptr;       // virtual rows of the screen being drawn
inline VIDEO** pscreen = nullptr;       // physical rows of the screen being drawn
inline int vtrow = 0;                   // virtual cursor
inline int vtcol = 0;                   //
inline int ttrow = 1000;                // physical cursor as last sent (1000 = none yet)
inline int ttcol = 1000;                //
inline int currow = 0;                  // screen position of the dot after the last update
inline int curcol = 0;                  //
inline int lbound = 0;                  // left column of the dot's line shifted on its own
inline int taboff = 0;                  // horizontal offset while a row is drawn
inline int sgarbf = TRUE;               // the whole screen must be redrawn
inline int mpresf = FALSE;              // a message is on the message line
inline int defferupdate = FALSE;        // an update was requested and postponed
inline int modeflag = TRUE;             // panes have mode lines
inline int timeflag = FALSE;            // time of day in each screen's lowest mode line
inline int posflag = FALSE;             // line and column in the current mode line
inline char lasttime[6] = "";           // the time last shown in a mode line
inline int popflag = TRUE;              // list commands pop their buffer up over the screen
inline int sscroll = FALSE;             // smooth scrolling
inline int hscroll = TRUE;              // scroll the whole pane (FALSE: only the dot's line)
inline int hjump = 1;                   // columns per horizontal scroll step
inline int disphigh = FALSE;            // show bytes 128..255 as ^! and the byte 128 lower
inline int hilite = 10;                 // highlight between marks hilite and hilite+1
inline int eolexist = TRUE;             // terminal can erase to end of line
inline int revexist = FALSE;            // terminal can show reverse video
inline int discmd = TRUE;               // messages and prompts are shown
inline int disinp = TRUE;               // typed input is echoed
inline char lastmesg[NSTRING] = "";     // text of the last message
inline int gfcolor = 7;                 // colours of new panes and the message line
inline int gbcolor = 0;                 //
inline int cpending = FALSE;            // a unit was pushed back
inline int charpending = 0;             // the pushed-back unit

// Editing settings.
inline int gmode = 0;                   // modes of every new buffer
inline int gflags = 1;                  // 0x01 show the first file at start; 0x02 never redraw on sgarbf
inline int fillcol = 72;                // fill column
inline int tabsize = 8;                 // hard tab width
inline int stabsize = 0;                // soft tab width (0 = real tabs)
inline int gasave = 256;                // auto-save interval in inserted characters
inline int gacount = 256;               // auto-save countdown
inline int overlap = 2;                 // lines kept when paging
inline int yankflag = FALSE;            // $yankflag: inserted text leaves the dot at its start

// Key bindings and hooks (tables in keytab.cpp and names.cpp).
extern KEYTAB keytab[NBINDS];           // bindings from slot 0; the first BIND_NONE slot ends them
extern const NBIND names[];             // sorted command names, then an end entry
extern const int numfunc;               // entries before the end entry
inline KEYTAB bufhook{};                // run when a buffer is entered by switching
inline KEYTAB exbhook{};                // run when a buffer is left by switching
inline KEYTAB writehook{};              // run before a buffer is written
inline KEYTAB cmdhook{};                // run before each key of the command loop
inline KEYTAB wraphook{};               // run on a space past the fill column in WRAP mode
inline KEYTAB readhook{};               // run when a file is read into a buffer

// Mode names and one-letter codes, indexed by bit number.
inline constexpr const char* modename[NUMMODES] = {
    "WRAP", "CMODE", "SPELL", "EXACT", "VIEW", "OVER", "MAGIC", "CRYPT", "ASAVE", "REP"};
inline constexpr char modecode[] = "WCSEVOMYAR";

// Colour names; the index is the palette entry 0..15.
inline constexpr const char* cname[] = {
    "BLACK", "RED", "GREEN", "YELLOW", "BLUE", "MAGENTA", "CYAN", "GREY", "GRAY",
    "LRED", "LGREEN", "LYELLOW", "LBLUE", "LMAGENTA", "LCYAN", "WHITE"};
inline constexpr int NCNAMES = 16;      // entries of cname

// clang-format on
