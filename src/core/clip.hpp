// The clipboard commands, the arrangement of screen windows, and the help engine: the services
// a window system shares with other programs. Without one, the clipboard is the editor's own and
// the arrangement commands change nothing.
#pragma once

#include <string>

#include "records.hpp"

bool clip_has_text();                     // the clipboard holds text
inline std::string own_clipboard;         // the clipboard of front ends without a system one
inline char HelpEngineFile[NFILEN] = "";  // the help file last chosen with help-engine

// Commands.
int CLIPREGION(int f, int n);      // clip-region
int CUTREGION(int f, int n);       // cut-region
int INSERTCLIP(int f, int n);      // insert-clip
int CASCADESCREENS(int f, int n);  // cascade-screens
int TILESCREENS(int f, int n);     // tile-screens
int MAXIMIZESCREEN(int f, int n);  // maximize-screen
int MINIMIZESCREEN(int f, int n);  // minimize-screen
int RESTORESCREEN(int f, int n);   // restore-screen
int HELPENGINE(int f, int n);      // help-engine
