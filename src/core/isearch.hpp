// Incremental search: the dot follows the match after every typed character, forwards or
// backwards; deleting a character replays the search's keys from the start. The key that ends
// the search is handed back to the command loop, which runs it as the next command.
#pragma once

#include "records.hpp"

// State owned by isearch
constexpr int NCMDBUF = 256;
inline int cmd_buff[NCMDBUF] = {};         // keys typed during this search, ended by 0
inline int cmd_offset = 0;                 // keys recorded in cmd_buff
inline int cmd_reexecute = -1;             // next recorded key to replay, -1 when not replaying
inline int eaten_char = -1;                // the key handed back to the command loop, -1 none
inline int (*saved_get_char)() = nullptr;  // the terminal's key reader while UNEAT stands in

int ISEARCH(int direct);
int GET_CHAR();
int CHECKNEXT(int chr, int dir);
int SCANMORE(int dir);
void REEAT(int c);
int UNEAT();

// Commands.
int FISEARCH(int f, int n);  // incremental-search
int RISEARCH(int f, int n);  // reverse-incremental-search
