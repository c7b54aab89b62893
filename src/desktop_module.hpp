// Finding and loading the desktop front end. It is a module of its own, so that only a run that
// opens windows maps the window-system libraries; the terminal and batch front ends never do.
#pragma once

#include <string>

// The module's entry: runs the editor in its frame window; returns the exit status.
using DesktopMain = int (*)(int argc, char** argv);

// A display is there to open windows on (DISPLAY or WAYLAND_DISPLAY set).
bool desktop_display_present();

// Loads the module from beside the program (a build tree), else from the library directory of
// the installation the program belongs to. Null when it cannot, with `error` saying why (the
// loader's own words).
DesktopMain load_desktop(std::string& error);
