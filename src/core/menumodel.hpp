// The menu bar as a tree every front end shares: built from the one static resource table,
// edited by the menu binding commands, mirrored by the desktop front end (which rebuilds its
// widgets when `menu_generation` moves) and only modelled in the others.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records.hpp"

// Item identifiers.
constexpr int MENU_DYN_FIRST = 2048;      // items added by bind-to-menu / macro-to-menu
constexpr int MENU_DYN_SLOTS = 256;       // MenuDynBind
constexpr int MENU_POPUP_BASE = 4096;     // pseudo-identifier of a popup: base + its first item
constexpr int MENU_MDI_FIRST = 0xE000;    // the desktop's window list in "S&creen"
constexpr int MENU_CHANGES_TEXT = 0x400;  // identifier bit: the item's command changes the buffer
constexpr int MENU_NULL_ITEM = 1023;      // runs "nop": wakes the command loop
constexpr int MENU_SCREEN_POPUP = MENU_POPUP_BASE + 272;  // "S&creen", never deleted
constexpr int MENU_MAX_LEVEL = 6;                         // deepest popup level below the menu bar

// One entry of a menu: an item, a separator or a popup (which has children).
struct MenuEntry
{
    std::string label;  // "&" marks the mnemonic; an item may carry "\t" and its key text
    int id = 0;         // item identifier; 0 for separators and popups
    bool separator = false;
    bool popup = false;
    bool enabled = true;
    std::vector<std::unique_ptr<MenuEntry>> items;  // a popup's entries; the bar's for the root
};

// A binding of the menu tables (MENUTAB).
struct MENUTAB
{
    unsigned short m_word;  // static: item identifier; dynamic: 0 free, 0x4000 command, 0x8000 proc
    EPOINTER m_ptr;         // the command, or the procedure's buffer
};
constexpr unsigned short MENU_BIND_COMMAND = 0x4000;
constexpr unsigned short MENU_BIND_PROCEDURE = 0x8000;

// Where the last binding command left off (CURMENU): level -1 is the menu bar.
struct CURMENU
{
    int cm_pos = -1;
    int cm_x = -1;
    MenuEntry* cm_parent[MENU_MAX_LEVEL + 1] = {};
};

// State owned by the menu model.
inline MenuEntry menu_bar;                        // the root; its items are the pull-downs
inline MENUTAB MenuDynBind[MENU_DYN_SLOTS] = {};  // added items by identifier - 2048
inline CURMENU CurrentMenu;                       // position reached by the binding commands
inline unsigned menu_generation = 0;              // bumped on every change of the tree
inline MenuEntry* screen_popup = nullptr;         // "S&creen": the window list, never deleted

void menu_init();                       // build the tree and the static bindings
const MENUTAB* MenuStaticBind();        // identifier to command, ended by an all-zero entry
int menu_static_count();                // bindings in MenuStaticBind, the end entry excluded
const MENUTAB* static_binding(int id);  // the static binding of id, or null
int popup_id(const MenuEntry& e);       // pseudo-identifier of a popup, or the item's id
MenuEntry* menu_level(int level);       // the bar for -1, else CurrentMenu's popup there
void menu_changed();                    // a front end mirroring the tree must rebuild
