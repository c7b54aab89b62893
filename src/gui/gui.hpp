// The desktop front end: the editor in a Qt 6 window with one sub-window per screen.
#pragma once

// A display is there to open windows on (DISPLAY or WAYLAND_DISPLAY set).
bool gui_display_present();

// Runs the editor in its frame window with the given command line; returns the exit status.
int gui_main(int argc, char** argv);
