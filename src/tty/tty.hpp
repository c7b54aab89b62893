// The terminal front end: the editor in a terminal through ncurses.
#pragma once

// Runs the editor on the terminal with the given command line; returns the process exit status.
int tty_main(int argc, char** argv);
