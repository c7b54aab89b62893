// The desktop's services to the core: the system clipboard, the help viewer, the dialogs behind
// the menu items the core leaves to the window system, and the one call that installs them all
// (with the menu bar) into a frame.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "shell.hpp"

class QMainWindow;
class QMenu;
class QMdiArea;
class QWidget;

namespace gui {

class KMenuBar;
struct KFontChoice;

// What only the frame can do, for the menu items and commands that act on its windows. A null
// member makes its item do nothing.
struct FrameActions
{
    std::function<void()> close;                                  // "E&xit" 51 (queued close)
    std::function<void()> normalize;                              // "&Normalize" 259
    std::function<void(const KFontChoice&)> font_changed;         // after the font dialog: refit
    std::function<int(ScreenArrangement how, int flag)> arrange;  // cascade-screens and the rest
};
inline FrameActions frame_actions;

QWidget* dialog_parent();  // the frame the dialogs open over (may be null)

// System clipboard (the CLIPBOARD selection). Text arrives with CR LF line ends and leaves with
// LF, as other programs here expect.
int clip_put(const char* text, long size);
int clip_get(std::string* text);
bool clip_has_text_now();

// Help viewer: one window per help file, reused.
int help_engine(const char* file, const char* key);
void help_close_all();         // at exit
std::string main_help_file();  // "HelpFile" from the profile, else kvwin.hlp as installed
int menu_action(int id);       // the core's menu_front_end

// Appends the MDI window list to the "S&creen" menu: one checkable item per screen window
// (identifiers from 0xE000), the active one checked; choosing one activates it unless a command
// runs.
void append_window_list(QMenu* screen, QMdiArea* mdi);

// Sets the shell services and menu_front_end, mirrors the menu model into frame's menu bar and
// answers the mirror (owned by the menu bar; it replaces whatever the bar held). mdi gets the
// arrangement commands unless frame_actions.arrange is set, and its windows are listed in
// "S&creen". Keys the frame holds back for want of room in the input queue reach the file
// dialog's type-ahead.
KMenuBar* install_desktop_services(QMainWindow* frame, QMdiArea* mdi);

}  // namespace gui
