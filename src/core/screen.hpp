// Screens: named sets of panes, each with its own virtual and physical rows; created, listed,
// switched, renamed and deleted. The head of the screen list is always the current screen.
#pragma once

#include "records.hpp"

SCREEN* INIT_SCREEN(const char* name, BUFFER* bp);  // appended to the list, not selected
SCREEN* LOOKUP_SCREEN(const char* name);
int SELECT_SCREEN(SCREEN* sp, int announce);
void UNLIST_SCREEN(SCREEN* sp);  // sp must not be the head
void FREE_SCREEN(SCREEN* sp);
int SCREENLIST(int iflag);  // fills slistp with the screen list

// Commands.
int CYCLE_SCREENS(int f, int n);  // cycle-screens
int FIND_SCREEN(int f, int n);    // find-screen
int DELETE_SCREEN(int f, int n);  // delete-screen
int LIST_SCREENS(int f, int n);   // list-screens
int RENAME_SCREEN(int f, int n);  // rename-screen
