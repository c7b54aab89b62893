// Menu selection and menu bindings: the menu event in the input queue, running an item, the
// state and key text of a popup's items before it opens, and the commands that add and delete
// items.
#pragma once

#include "menumodel.hpp"

// Selection. MENUCOMMAND answers TRUE when it handled the identifier (the desktop passes the
// window list's identifiers on when it answers FALSE); the items that only a window system can
// act on go to `menu_front_end` when a front end sets it.
int MENUCOMMAND(int id);
void GENERATEMENUSEQ(int id);  // queue 0, 0x18, hi, lo, "m", or beep when there is no room
void SimulateExtendedKey(int key);
int EXECMENU(int f, int n);                      // run the item (xpos, ypos) of the last menu event
inline int (*menu_front_end)(int id) = nullptr;  // 48, 49, 51, 259, 260, 272-275, 288-291, 296

// Popup preparation: enables or greys each item of popup and puts the key bound to its command
// after a tab in its label.
void INITMENUPOPUP(MenuEntry& popup);
const KEYTAB* FINDKEYBINDING(EPOINTER target, int type);  // first non-mouse key, or null
int GETKEYTEXT(int key, char* text, int size);            // length, or 0 when it cannot

void menu_forget_buffer(BUFFER* bp);  // bp is being destroyed: its items run nothing

// Commands.
int BINDTOMENU(int f, int n);   // bind-to-menu
int MACROTOMENU(int f, int n);  // macro-to-menu
int UNBINDMENU(int f, int n);   // unbind-menu
