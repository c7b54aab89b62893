// The desktop front end: the editor in a Qt 6 window with one sub-window per screen. The program
// loads it as a module (see desktop_module.hpp); tests link it in.
#pragma once

// Runs the editor in its frame window with the given command line; returns the exit status.
int gui_main(int argc, char** argv);

// The module's entry, the same as gui_main, under a name the loader can look up.
extern "C" int kavro_desktop_main(int argc, char** argv);
