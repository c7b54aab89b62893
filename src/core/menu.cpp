// Menu selection, popup preparation and the menu binding commands. Paths name entries by their
// labels: "&Edit>&Region>&Kill", with "<" going up a level and "@n" naming a position.
#include "menu.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "bind.hpp"
#include "buffer.hpp"
#include "clip.hpp"
#include "display.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "inqueue.hpp"
#include "line.hpp"
#include "main.hpp"
#include "search.hpp"
#include "term.hpp"

namespace {

// Turns typed menu paths into edits of the menu tree, and menu choices into queued events that
// later run commands. The binding commands read a path, walk it from CurrentMenu or the bar,
// change the tree, then save the place reached in CurrentMenu, so the next path continues from
// there. A bound item's identifier is its slot index in MenuDynBind plus MENU_DYN_FIRST. A choice
// travels from MENUCOMMAND through the input queue to EXECMENU, which looks that identifier up
// again. INITMENUPOPUP refreshes key texts and enabled states from the current editor state before
// a popup opens.
constexpr const char* incorrect_menu = "[Incorrect menu]";
constexpr const char* too_deep = "[Too many nested popup menus]";
constexpr int MENU_LABEL_MAX = 49;  // characters of a path component's label
constexpr int MENU_PATH_MAX = 128;  // characters of a menu path

// Zero means not looked up yet. INITMENUPOPUP clears both, because keys may have been rebound
// since the last popup.
int ctrlx_key = 0;  // keys bound to ctlx-prefix and meta-prefix, cached while a popup opens
int meta_key = 0;

bool command_running()
{
    return notquiescent > 0;
}

// ---- Key text ----------------------------------------------------------------------------

struct KeyText
{
    char* text;
    int size;
    int used = 0;

    bool add(std::string_view piece)
    {
        // The extra 1 keeps room for the terminator: with size 6 and nothing used, "Ctrl+" just
        // fits (0 + 5 + 1). A piece that does not fit leaves the buffer as it was.
        if (used + static_cast<int>(piece.size()) + 1 > size)
            return false;
        std::memcpy(text + used, piece.data(), piece.size());
        used += static_cast<int>(piece.size());
        text[used] = '\0';
        return true;
    }
};

// Looks the prefix command up in the key table on first use and keeps the code in cache. An
// unbound prefix gives 0, which also means the search is repeated on the next call.
int prefix_key(int& cache, CommandFn prefix)
{
    if (cache == 0) {
        EPOINTER target{};
        target.fp = prefix;
        if (const KEYTAB* kp = FINDKEYBINDING(target, BIND_FUNCTION))
            cache = kp->k_code;
    }
    return cache;
}

// Names for the function-key codes that are not the digits 1 to 9; GETKEYTEXT builds F1 to F9
// itself. Null makes GETKEYTEXT give up on the key.
const char* function_key_name(int ch)
{
    switch (ch) {
        case '0':
            return "F10";
        case '<':
            return "Home";
        case '>':
            return "End";
        case 'B':
            return "LeftArrow";
        case 'C':
            return "Ins";
        case 'D':
            return "Del";
        case 'F':
            return "RightArrow";
        case 'N':
            return "DownArrow";
        case 'P':
            return "UpArrow";
        case 'V':
            return "PageDown";
        case 'Z':
            return "PageUp";
        default:
            return nullptr;
    }
}

// ---- Paths -------------------------------------------------------------------------------

// The label of an entry as a path compares it: up to its key text.
std::string_view bare_label(const MenuEntry& e)
{
    std::string_view label = e.label;
    // Without a tab, find gives npos and substr keeps the whole label. The view points into
    // e.label, so it must not outlive a change to that label.
    return label.substr(0, label.find('\t'));
}

// One step of a path. For "<<&Region@2>&Kill" the first step has ups 2, label "&Region", pos 2 and
// more true.
struct Component
{
    int ups = 0;        // leading "<"
    std::string label;  // "" names a separator (or, with a position, anything)
    int pos = -1;       // "@n", or -1
    bool more = false;  // a ">" follows
};

// Reads the component at path[i], leaving i after its ">". False for a malformed position.
bool parse_component(const std::string& path, std::size_t& i, Component& c)
{
    c = Component{};
    while (i < path.size() && path[i] == '<') {
        ++c.ups;
        ++i;
    }
    std::size_t end = path.find('>', i);
    std::string text = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
    c.more = end != std::string::npos;
    // Moves past the ">" so that the next call starts on the following component; at the last
    // component i becomes the path length.
    i = c.more ? end + 1 : path.size();

    std::size_t at = text.find('@');
    if (at != std::string::npos) {
        std::string digits = text.substr(at + 1);
        // At most four digits are accepted, so std::stoi sees 9999 at the largest and cannot
        // throw.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits.size() > 4)
            return false;
        c.pos = std::stoi(digits);
        text.resize(at);
    }
    if (static_cast<int>(text.size()) > MENU_LABEL_MAX)
        text.resize(MENU_LABEL_MAX);
    c.label = text;
    return true;
}

// The position in menu of the entry c names, searched from `from` round the level; -1 if none.
int locate(const MenuEntry& menu, const Component& c, int from)
{
    int count = static_cast<int>(menu.items.size());
    // An explicit position is not searched round: the entry there has to carry the label too,
    // unless the label is empty.
    if (c.pos >= 0) {
        if (c.pos >= count)
            return -1;
        return c.label.empty() || bare_label(*menu.items[c.pos]) == c.label ? c.pos : -1;
    }
    // The search begins at the current position, so among equal labels the nearest one at or after
    // it wins. With 5 entries and from 3 the order is 3, 4, 0, 1, 2. An empty level skips the
    // loop, and with it the division by count.
    int start = from < 0 || from >= count ? 0 : from;
    for (int k = 0; k < count; ++k) {
        int p = (start + k) % count;
        const MenuEntry& e = *menu.items[p];
        if (c.label.empty() ? e.separator : (!e.separator && bare_label(e) == c.label))
            return p;
    }
    return -1;
}

// Climbs at most to the menu bar, which is level -1; surplus "<" signs are ignored. The position
// is forgotten because it belonged to the level just left.
void go_up(CURMENU& cm, int ups)
{
    for (; ups > 0 && cm.cm_x >= 0; --ups) --cm.cm_x;
    if (ups >= 0)
        cm.cm_pos = -1;
}

// The popup that cm stands in, or the bar when cm_x is negative. cm_parent holds raw pointers into
// the tree, so a CURMENU must not be used after one of its current parents has been deleted.
MenuEntry& level_menu(const CURMENU& cm)
{
    return cm.cm_x < 0 ? menu_bar : *cm.cm_parent[cm.cm_x];
}

enum class Walk
{
    found,
    missing,
    failed
};

// Walks the popups a path names from cm. Stops at the component that names no entry (missing,
// with c holding it and i just after it), or at the last component when it exists (found, its
// position in cm.cm_pos). Failed walks have written their message.
Walk walk(const std::string& path, std::size_t& i, CURMENU& cm, Component& c, int descend_pos)
{
    for (;;) {
        if (!parse_component(path, i, c)) {
            mlwrite(incorrect_menu);
            return Walk::failed;
        }
        // Climbing comes before the lookup, since the label is meant for the level reached after
        // the "<" signs.
        if (c.ups > 0)
            go_up(cm, c.ups);
        int p = locate(level_menu(cm), c, cm.cm_pos);
        if (p < 0)
            return Walk::missing;
        if (!c.more) {
            cm.cm_pos = p;
            return Walk::found;
        }
        MenuEntry& e = *level_menu(cm).items[p];
        // The path goes on below this entry, which only a popup allows.
        if (!e.popup) {
            mlwrite(incorrect_menu);
            return Walk::failed;
        }
        // Checked before cm_x grows, so that cm_parent is not indexed beyond MENU_MAX_LEVEL.
        if (cm.cm_x >= MENU_MAX_LEVEL) {
            mlwrite(too_deep);
            return Walk::failed;
        }
        ++cm.cm_x;
        cm.cm_parent[cm.cm_x] = &e;
        // add_binding passes -1, so that an entry missing from the new level is appended to it;
        // UNBINDMENU passes 0.
        cm.cm_pos = descend_pos;
    }
}

// Creates c and the rest of the path in the level of cm. TRUE with cm at the last new entry.
int add_entries(const std::string& path, std::size_t i, CURMENU& cm, Component c, int id)
{
    MenuEntry& menu = level_menu(cm);
    int count = static_cast<int>(menu.items.size());
    // The new popup's contents would sit one level deeper than cm, so the limit is tested before
    // anything is inserted.
    if (c.more && cm.cm_x >= MENU_MAX_LEVEL) {
        mlwrite(too_deep);
        return FALSE;
    }
    // An "@n" wins, then the place after the current entry, then the end. In a level of 4 entries,
    // "@9" becomes 4 and a current position of 1 gives 2.
    int pos = c.pos >= 0 ? std::min(c.pos, count) : cm.cm_pos >= 0 ? cm.cm_pos + 1 : count;
    pos = std::min(pos, count);

    auto e = std::make_unique<MenuEntry>();
    // A final component named "-" makes a separator, while "-" followed by ">" makes a popup with
    // that label.
    if (c.label == "-" && !c.more) {
        e->separator = true;
    } else {
        e->label = c.label;
        e->popup = c.more;
        // The identifier goes to the last entry of the path; popups created on the way there keep
        // 0.
        e->id = c.more ? 0 : id;
    }
    // The entry lives on the heap, so this pointer stays good after ownership moves into items,
    // and also when items is reallocated.
    MenuEntry* made = e.get();
    menu.items.insert(menu.items.begin() + pos, std::move(e));
    cm.cm_pos = pos;
    if (!c.more)
        return TRUE;

    // Works on a copy, so the caller's cm moves to the inner level only once the whole remainder
    // has been created.
    CURMENU inner = cm;
    ++inner.cm_x;
    inner.cm_parent[inner.cm_x] = made;
    inner.cm_pos = -1;
    Component next;
    // Going up is refused here: it would leave the popup just made without contents.
    if (!parse_component(path, i, next) || next.ups > 0) {
        mlwrite(incorrect_menu);
        menu.items.erase(menu.items.begin() + pos);
        return FALSE;
    }
    // Each level takes out its own entry on failure, so a path that fails half-way leaves no new
    // popups behind.
    if (add_entries(path, i, inner, next, id) != TRUE) {
        menu.items.erase(menu.items.begin() + pos);
        return FALSE;
    }
    cm = inner;
    return TRUE;
}

// A zero m_word marks the slot as free for add_binding. Identifiers outside the dynamic range,
// such as those of resource items, have no slot and are ignored.
void free_slot(int id)
{
    if (id >= MENU_DYN_FIRST && id < MENU_DYN_FIRST + MENU_DYN_SLOTS)
        MenuDynBind[id - MENU_DYN_FIRST] = MENUTAB{};
}

// Deletes the entry at pos of menu (DeleteMenuBinding). FALSE for the "S&creen" popup.
bool delete_entry(MenuEntry& menu, int pos)
{
    MenuEntry& e = *menu.items[pos];
    if (e.popup) {
        if (&e == screen_popup)
            return false;
        // Children go first so that their slots are released, and from the back so that erasing
        // one does not shift those still to be visited.
        for (int k = static_cast<int>(e.items.size()) - 1; k >= 0; --k)
            if (!delete_entry(e, k))
                return false;
    } else if (!e.separator) {
        free_slot(e.id);
    }
    menu.items.erase(menu.items.begin() + pos);
    return true;
}

// Reads a menu path and where its walk starts: the menu bar after a leading ">", else where the
// last binding command left off.
int read_path(std::string& path, std::size_t& start, CURMENU& cm)
{
    char buf[MENU_PATH_MAX + 1];
    // Any answer other than TRUE is handed back unchanged, and the callers return it before
    // touching the tree.
    int status = MLREPLY("Menu: ", buf, sizeof(buf));
    if (status != TRUE)
        return status;
    path = buf;
    start = 0;
    // A copy: CurrentMenu itself moves only after the command has succeeded.
    cm = CurrentMenu;
    if (!path.empty() && path[0] == '>') {
        cm = CURMENU{};
        start = 1;
    }
    return TRUE;
}

// AddMenuBinding: a slot, the path, then the walk to where the new entries go.
int add_binding(EPOINTER target, unsigned short type)
{
    // Finds the first free slot before asking for the path, so a full table is reported without a
    // prompt. The slot is filled in only after the entries exist, which leaves it free when the
    // path fails.
    int slot = 0;
    while (slot < MENU_DYN_SLOTS && MenuDynBind[slot].m_word != 0) ++slot;
    if (slot == MENU_DYN_SLOTS) {
        mlwrite("Binding table FULL!");
        return FALSE;
    }
    std::string path;
    std::size_t i = 0;
    CURMENU cm;
    int status = read_path(path, i, cm);
    if (status != TRUE)
        return status;
    Component c;
    // Adding needs a walk that ends on a missing component; c and i then say what to create and
    // where the rest of the path begins.
    switch (walk(path, i, cm, c, -1)) {
        case Walk::failed:
            return FALSE;
        case Walk::found:
            mlwrite(incorrect_menu);  // the path only names entries that exist
            return FALSE;
        case Walk::missing:
            break;
    }
    int id = MENU_DYN_FIRST + slot;
    if (add_entries(path, i, cm, c, id) != TRUE)
        return FALSE;
    // Saving the new entry's place makes the next binding without an "@n" land right after it, so
    // a series of commands builds a menu in order.
    CurrentMenu = cm;
    // A separator carries no identifier, so its slot stays free.
    if (!level_menu(cm).items[cm.cm_pos]->separator) {
        MenuDynBind[slot].m_word = type;
        MenuDynBind[slot].m_ptr = target;
    }
    menu_changed();
    return TRUE;
}

// ---- Popup state -------------------------------------------------------------------------

bool first_mark_set()
{
    return curwp->w_markp[0] != nullptr;
}

bool any_mark_set()
{
    for (int m = 0; m < 10; ++m)
        if (curwp->w_markp[m] != nullptr)
            return true;
    return false;
}

// True with at least two windows in the list, which the delete, next, previous, scroll-next and
// resize items need.
bool several_panes()
{
    return wheadp != nullptr && wheadp->w_wndp != nullptr;
}

bool item_enabled(int id)
{
    // These are the identifiers MENUCOMMAND acts on before it tests for a running command; the two
    // lists have to agree, or an enabled item would do nothing.
    if (command_running())
        return id == 51 || id == 189 || (id >= 288 && id <= 291) || id == 296;
    switch (id) {
        case 23:
        case 1053:
            return (curbp->b_flag & BUF_CHANGED) != 0;
        case 27:
        case 28:
        case 32:
            return GETDEFB() != nullptr;
        case 33:
            return !(curbp->b_flag & BUF_NARROWED) && first_mark_set();
        case 34:
            return (curbp->b_flag & BUF_NARROWED) != 0;
        case 37:
        case 38:
        case 39:
        case 40:
        case 43:
        case 44:
        // A popup has no identifier of its own: popup_id derives it from the first item, here 45,
        // "grow-window", so this is the "Si&ze" popup.
        case MENU_POPUP_BASE + 45:
            return several_panes();
        case 81:
        case 1104:
        case MENU_POPUP_BASE + 1111:
            return first_mark_set();
        case 84:
        case 85:
        case 136:
            return any_mark_set();
        case 130:
        case 131:
            return pat[0] != '\0';
        case 1106:
            return clip_has_text();
        case 1110:
            return kbufh[kill_index] != nullptr;
        // The "&Clipboard" popup, whose first item is 1104. It stays open to use when either a
        // mark allows cutting and copying or the clipboard has text to paste.
        case MENU_POPUP_BASE + 1104:
            return first_mark_set() || clip_has_text();
        default:
            return true;
    }
}

// UPDATEMENUITEMTEXT: the label up to its tab, then a tab and the key text when one fits.
void refresh_label(MenuEntry& e, const MENUTAB& binding, int type)
{
    std::string label = e.label.substr(0, 50);
    std::size_t tab = label.find('\t');
    std::string base = label.substr(0, tab);
    std::string wanted = base;
    if (const KEYTAB* kp = FINDKEYBINDING(binding.m_ptr, type)) {
        char text[64];
        // Limits the label to 51 characters with the tab. For "&Save" room is 46, terminator
        // included, so the key text may have 45 characters: 5 + 1 + 45 = 51.
        int room = 51 - static_cast<int>(base.size());
        if (room > 0 && GETKEYTEXT(kp->k_code, text, room) > 0)
            wanted = base + "\t" + text;
    }
    // Assigns only on a difference, so an unchanged label keeps its storage.
    if (wanted != e.label)
        e.label = wanted;
}

}  // namespace

// ---- Selection ---------------------------------------------------------------------------

void GENERATEMENUSEQ(int id)
{
    // Room for all five bytes is reserved first, because a partly queued event would make the
    // reader take later keys for the missing bytes.
    if (!in_room(5))
        return;  // in_room has beeped: the event is lost
    in_put(0);
    in_put((KEY_FN | KEY_MOUSE) >> 8);
    // The identifier is split into two bytes that EXECMENU joins again: 1104 is sent as 4 and 80,
    // and 4 * 256 + 80 is 1104.
    in_put((id >> 8) & 0xFF);
    in_put(id & 0xFF);
    in_put('m');
}

void SimulateExtendedKey(int key)
{
    if (!in_room(5))
        return;
    // A key without high bits is queued as one plain byte. Otherwise a 0 announces the extended
    // form, and mouse keys carry two more bytes, which makes five at most.
    int high = (key >> 8) & 0xFF;
    if (high != 0) {
        in_put(0);
        in_put(high);
        if (key & KEY_MOUSE) {
            in_put(1);
            in_put(1);
        }
    }
    in_put(key & 0xFF);
}

int MENUCOMMAND(int id)
{
    bool handled = true;
    // These work even while a command is running; abort in particular has to reach the running
    // command, as a key in the input queue.
    switch (id) {
        case 51:
        case 288:
        case 289:
        case 290:
        case 291:
        case 296:
            if (menu_front_end)
                menu_front_end(id);
            break;
        case 189:
            SimulateExtendedKey(abortc);
            break;
        default:
            handled = false;
    }
    if (!handled) {
        if (id >= MENU_MDI_FIRST)
            return FALSE;
        // Other choices are dropped during a command, but still count as handled.
        if (command_running())
            return TRUE;
        switch (id) {
            case 48:
            case 49:
            case 259:
            case 260:
            case 272:
            case 273:
            case 274:
            case 275:
                if (menu_front_end)
                    menu_front_end(id);
                break;
            default:
                // Commands are not run from here: the event goes through the input queue and is
                // carried out by EXECMENU when it is read.
                GENERATEMENUSEQ(id);
                return TRUE;
        }
    }
    // Nothing was queued for the front-end items, so a null item, which menu_init binds to "nop",
    // is queued when notquiescent is -1.
    if (notquiescent == -1)
        GENERATEMENUSEQ(MENU_NULL_ITEM);
    return TRUE;
}

// Resource items resolve through the static table and bound items through their slot. The result 3
// means the identifier led to nothing that can run; otherwise the command's or procedure's own
// status comes back.
int EXECMENU(int f, int n)
{
    int id = xpos * 256 + ypos;
    if (id < MENU_DYN_FIRST) {
        const MENUTAB* m = static_binding(id);
        if (m == nullptr || m->m_ptr.fp == nullptr)
            return 3;
        return m->m_ptr.fp(f, n);
    }
    if (id >= MENU_DYN_FIRST + MENU_DYN_SLOTS)
        return 3;
    const MENUTAB& m = MenuDynBind[id - MENU_DYN_FIRST];
    switch (m.m_word) {
        case MENU_BIND_COMMAND:
            return m.m_ptr.fp(f, n);
        case MENU_BIND_PROCEDURE: {
            // A procedure deleted since it was bound is gone: never run freed memory.
            if (!buffer_exists(m.m_ptr.buf)) {
                mlwrite("[No such function]");
                return FALSE;
            }
            // Without an argument the procedure runs once; a count of zero or less runs nothing
            // and still gives TRUE. The first status other than TRUE ends the repetition.
            int times = f ? n : 1;
            for (int k = 0; k < times; ++k) {
                int status = DOBUF(m.m_ptr.buf);
                if (status != TRUE)
                    return status;
            }
            return TRUE;
        }
        default:
            return 3;
    }
}

// ---- Popup preparation -------------------------------------------------------------------

const KEYTAB* FINDKEYBINDING(EPOINTER target, int type)
{
    // The table ends at the first BIND_NONE or after NBINDS entries. Table order decides which key
    // is shown when a command has several.
    for (int i = 0; i < NBINDS && keytab[i].k_type != BIND_NONE; ++i) {
        const KEYTAB& kp = keytab[i];
        if (kp.k_type != type || (kp.k_code & KEY_MOUSE))
            continue;
        // The type says which member of the pointer union is valid, so the comparison must follow
        // it.
        if (type == BIND_FUNCTION ? kp.k_ptr.fp == target.fp : kp.k_ptr.buf == target.buf)
            return &kp;
    }
    return nullptr;
}

// Builds the text in order: prefix key, Alt, Shift, Ctrl, then the key. With CEX on Ctrl+X, a
// KEY_CTLX and KEY_CTRL key 'S' gives "Ctrl+X   Ctrl+S" and returns 15. After a 0 the buffer may
// hold part of a text, so callers must test the result.
int GETKEYTEXT(int key, char* text, int size)
{
    if (size <= 0)
        return 0;
    text[0] = '\0';
    KeyText out{text, size};
    if (key & (KEY_CTLX | KEY_META)) {
        int prefix = (key & KEY_CTLX) ? prefix_key(ctrlx_key, CEX) : prefix_key(meta_key, META);
        // A prefix that is unbound, or itself needs a prefix, has no text; refusing it also keeps
        // the recursion to one level.
        if (prefix == 0 || (prefix & (KEY_CTLX | KEY_META)))
            return 0;
        // Holds back 3 bytes for the spaces that follow. The call writes into the same buffer, so
        // used is then set to its length.
        int len = GETKEYTEXT(prefix, text, size - 3);
        if (len == 0)
            return 0;
        out.used = len;
        if (!out.add("   "))
            return 0;
    }
    if ((key & KEY_ALT) && !out.add("Alt+"))
        return 0;
    if ((key & KEY_SHIFT) && !out.add("Shift+"))
        return 0;
    int ch = key & 0xFF;
    if (key & KEY_CTRL) {
        // These control codes have keys of their own, so 'I' with KEY_CTRL shows as "Tab" and not
        // as "Ctrl+I".
        const char* named = ch == 'H'   ? "BkSp"
                            : ch == 'I' ? "Tab"
                            : ch == 'M' ? "Enter"
                            : ch == '[' ? "Esc"
                                        : nullptr;
        if (named != nullptr)
            return out.add(named) ? out.used : 0;
        if (!out.add("Ctrl+"))
            return 0;
    }
    if (key & KEY_FN) {
        char digit[3] = {'F', static_cast<char>(ch), '\0'};
        const char* name = ch >= '1' && ch <= '9' ? digit : function_key_name(ch);
        if (name == nullptr)
            return 0;
        return out.add(name) ? out.used : 0;
    }
    if (ch == ' ')
        return out.add("SpaceBar") ? out.used : 0;
    char one[2] = {static_cast<char>(ch), '\0'};
    return out.add(one) ? out.used : 0;
}

void INITMENUPOPUP(MenuEntry& popup)
{
    ctrlx_key = 0;
    meta_key = 0;
    for (auto& item : popup.items) {
        MenuEntry& e = *item;
        if (e.separator)
            continue;
        int id = popup_id(e);
        if (!e.popup) {
            if (id >= MENU_DYN_FIRST && id < MENU_DYN_FIRST + MENU_DYN_SLOTS) {
                const MENUTAB& m = MenuDynBind[id - MENU_DYN_FIRST];
                // A free slot has no target to look up, so the label is left alone.
                if (m.m_word != 0)
                    refresh_label(e, m,
                                  m.m_word == MENU_BIND_PROCEDURE ? BIND_BUFFER : BIND_FUNCTION);
            } else if (const MENUTAB* m = static_binding(id)) {
                refresh_label(e, *m, BIND_FUNCTION);
            }
        }
        e.enabled = item_enabled(id);
        // In view mode, items whose identifier has the MENU_CHANGES_TEXT bit are greyed even if
        // item_enabled allowed them. Bound items are exempt, as their identifiers are slot numbers
        // and the bit says nothing about them.
        if (!command_running() && (curbp->b_mode & MODE_VIEW) && id < MENU_DYN_FIRST &&
            (id & MENU_CHANGES_TEXT))
            e.enabled = false;
    }
}

// ---- Commands ----------------------------------------------------------------------------

int BINDTOMENU(int /*f*/, int /*n*/)
{
    CommandFn fn = GETNAME("Function: ");
    if (fn == nullptr) {
        mlwrite("[No such function]");
        return FALSE;
    }
    EPOINTER target{};
    target.fp = fn;
    return add_binding(target, MENU_BIND_COMMAND);
}

int MACROTOMENU(int /*f*/, int /*n*/)
{
    char name[NBUFN - 1];  // at most 30 characters
    int status = MLREPLY("Macro: ", name, sizeof(name));
    if (status != TRUE)
        return status;
    // Macros live in buffers named with brackets: "abc" is looked up as "[abc]". A bracketed name
    // that reaches NBUFN characters is not looked up and counts as undefined.
    std::string bname = std::string("[") + name + "]";
    BUFFER* bp =
        bname.size() < static_cast<std::size_t>(NBUFN) ? BFIND(bname.c_str(), FALSE, 0) : nullptr;
    if (bp == nullptr) {
        mlwrite("Macro not defined");
        return FALSE;
    }
    EPOINTER target{};
    target.buf = bp;
    return add_binding(target, MENU_BIND_PROCEDURE);
}

int UNBINDMENU(int /*f*/, int /*n*/)
{
    std::string path;
    std::size_t i = 0;
    CURMENU cm;
    int status = read_path(path, i, cm);
    if (status != TRUE)
        return status;
    Component c;
    switch (walk(path, i, cm, c, 0)) {
        case Walk::failed:
            return FALSE;
        case Walk::missing:
            mlwrite(incorrect_menu);
            return FALSE;
        case Walk::found:
            break;
    }
    MenuEntry& menu = level_menu(cm);
    if (!delete_entry(menu, cm.cm_pos))
        return FALSE;
    int count = static_cast<int>(menu.items.size());
    // The entry that followed the deleted one becomes current, or the new last one; an emptied
    // level gives -1.
    cm.cm_pos = std::min(cm.cm_pos, count - 1);
    // Deeper parents may have pointed into the deleted popup, so they are cleared before cm is
    // kept.
    for (int level = cm.cm_x + 1; level <= MENU_MAX_LEVEL; ++level) cm.cm_parent[level] = nullptr;
    CurrentMenu = cm;
    menu_changed();
    return TRUE;
}

// A buffer about to be destroyed: items that run it as a procedure run nothing.
void menu_forget_buffer(BUFFER* bp)
{
    // Only the pointer is cleared. m_word stays set, so the slot is not given to another binding
    // while the item still carries its identifier.
    for (MENUTAB& m : MenuDynBind)
        if (m.m_word == MENU_BIND_PROCEDURE && m.m_ptr.buf == bp)
            m.m_ptr.buf = nullptr;
}
