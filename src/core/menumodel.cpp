// The menu resource: one static table, in menu order, from which the tree and the
// identifier-to-command bindings are both built.
#include "menumodel.hpp"

#include "bind.hpp"

namespace {

// Builds the menu tree and the command bindings from one table of rows, and answers lookups on
// both. menu_init turns the rows into nested entries with build, then fills static_bind with one
// command per identifier and resets the dynamic slots and the current place. After that,
// static_binding maps an identifier to its command and popup_id gives a popup an identifier taken
// from its contents. The tree, CurrentMenu and the dynamic slots are shared with the binding
// commands, which call menu_changed after each edit.
constexpr int POPUP = -1;

// A row of the flattened tree. A popup's children follow it directly with a depth one greater, so
// the order of rows is part of the data.
struct MenuRow
{
    // May grow by one only right after a POPUP row. A deeper row elsewhere matches no open level
    // in build, which would stop there and leave out the rest of the table.
    int depth;            // 0 for the pull-downs of the bar
    const char* label;    // null for a separator
    // Has to be nonzero for a row with a command, since 0 ends the binding table, and must fit the
    // unsigned short it is stored in.
    int id;               // POPUP, or the item identifier
    const char* command;  // the command it runs; null for items the front end handles itself
};

// clang-format off
constexpr MenuRow resource[] = {
    {0, "&File", POPUP, nullptr},
    {1, "&Open...", 16, "find-file"},
    {1, "&View...", 18, "view-file"},
    {1, "&Insert...", 1043, "insert-file"},
    {1, "&Read over...", 21, "read-file"},
    {1, "Re&name...", 22, "change-file-name"},
    {1, nullptr, 0, nullptr},
    {1, "&Save", 23, "save-file"},
    {1, "Save &As...", 24, "write-file"},
    {1, "A&ppend...", 1044, "append-file"},
    {1, nullptr, 0, nullptr},
    {1, "Encr&yption key :", 25, "set-encryption-key"},
    {1, nullptr, 0, nullptr},
    {1, "&Buffer", POPUP, nullptr},
    {2, "&Next", 27, "next-buffer"},
    {2, "&Select :", 28, "select-buffer"},
    {2, "&Unmark", 1053, "unmark-buffer"},
    {2, "&Rename :", 30, "name-buffer"},
    {2, "&Delete :", 32, "delete-buffer"},
    {2, nullptr, 0, nullptr},
    {2, "Narrow to &region", 33, "narrow-to-region"},
    {2, "&Widen from region", 34, "widen-from-region"},
    {2, nullptr, 0, nullptr},
    {2, "&List", 35, "list-buffers"},
    {1, "&Window", POPUP, nullptr},
    {2, "&Split", 36, "split-current-window"},
    {2, "&Delete", 37, "delete-window"},
    {2, "Delete &others", 38, "delete-other-windows"},
    {2, "&Next", 39, "next-window"},
    {2, "&Previous", 40, "previous-window"},
    {2, "Scrol&l", POPUP, nullptr},
    {3, "= &Up", 41, "move-window-up"},
    {3, "= &Down", 42, "move-window-down"},
    {3, "= Next u&p", 43, "scroll-next-up"},
    {3, "= Next d&own", 44, "scroll-next-down"},
    {2, "Si&ze", POPUP, nullptr},
    {3, "= &Grow", 45, "grow-window"},
    {3, "= &Shrink", 46, "shrink-window"},
    {3, "= &Height", 47, "resize-window"},
    {1, "&Mode...", 48, nullptr},
    {1, "&Global mode...", 49, nullptr},
    {1, nullptr, 0, nullptr},
    {1, "Save + &exit", 50, "quick-exit"},
    {1, "E&xit", 51, "exit-kavro"},

    {0, "&Edit", POPUP, nullptr},
    {1, "&Clipboard", POPUP, nullptr},
    {2, "Cu&t region", 1104, "cut-region"},
    {2, "&Copy region", 81, "clip-region"},
    {2, "&Paste", 1106, "insert-clip"},
    {1, "&Mark", POPUP, nullptr},
    {2, "&Set", 83, "set-mark"},
    {2, "&Remove", 84, "remove-mark"},
    {2, "&Exchange", 85, "exchange-point-and-mark"},
    {1, "&Yank", 1110, "yank"},
    {1, nullptr, 0, nullptr},
    {1, "&Region", POPUP, nullptr},
    {2, "&Kill", 1111, "kill-region"},
    {2, "&Copy", 88, "copy-region"},
    {2, nullptr, 0, nullptr},
    {2, "&Upper case", 1113, "case-region-upper"},
    {2, "&Lower case", 1114, "case-region-lower"},
    {2, nullptr, 0, nullptr},
    {2, "&Entab", 1115, "entab-region"},
    {2, "&Detab", 1116, "detab-region"},
    {2, "&Trim", 1117, "trim-region"},
    {2, "&Indent", 1118, "indent-region"},
    {2, "&Undent", 1119, "undent-region"},
    {2, nullptr, 0, nullptr},
    {2, "Count &words", 107, "count-words"},
    {1, "Paragrap&h", POPUP, nullptr},
    {2, "&Kill", 1121, "kill-paragraph"},
    {2, "&Fill", 1120, "fill-paragraph"},
    {1, "&Line", POPUP, nullptr},
    {2, "&Kill to end", 1122, "kill-to-end-of-line"},
    {2, "&Open", 1123, "open-line"},
    {1, "&Word", POPUP, nullptr},
    {2, "Kill &next", 1124, "delete-next-word"},
    {2, "Kill &previous", 1125, "delete-previous-word"},
    {2, nullptr, 0, nullptr},
    {2, "&Capitalize", 1126, "case-word-capitalize"},
    {2, "&Lower case", 1127, "case-word-lower"},
    {2, "&Upper case", 1128, "case-word-upper"},
    {1, nullptr, 0, nullptr},
    {1, "Delete &blank lines", 1129, "delete-blank-lines"},
    {1, "&Transpose characters", 1130, "transpose-characters"},
    {1, "T&ab", 1132, "handle-tab"},
    {1, "&Quote", 1133, "quote-character"},
    {1, nullptr, 0, nullptr},
    {1, "= &Fill column", 110, "set-fill-column"},

    {0, "&Search", POPUP, nullptr},
    {1, "Search &forward :", 128, "search-forward"},
    {1, "Search &backward :", 129, "search-reverse"},
    {1, "Hunt f&orward", 130, "hunt-forward"},
    {1, "Hunt b&ackward", 131, "hunt-backward"},
    {1, "&Incremental search :", 132, "incremental-search"},
    {1, "Re&verse incremental :", 133, "reverse-incremental-search"},
    {1, nullptr, 0, nullptr},
    {1, "&Replace :", 1158, "replace-string"},
    {1, "&Query Replace :", 1159, "query-replace-string"},
    {1, nullptr, 0, nullptr},
    {1, "&Goto", POPUP, nullptr},
    {2, "&Mark", 136, "goto-mark"},
    {2, "&Line", 137, "goto-line"},
    {2, "Matching &Fence", 138, "goto-matching-fence"},
    {2, "&Beginning of file", 139, "beginning-of-file"},
    {2, "&End of file", 140, "end-of-file"},
    {1, "&Page", POPUP, nullptr},
    {2, "&Next", 141, "next-page"},
    {2, "&Previous", 142, "previous-page"},
    {1, "Paragrap&h", POPUP, nullptr},
    {2, "&Next", 143, "next-paragraph"},
    {2, "&Previous", 144, "previous-paragraph"},
    {1, "&Line", POPUP, nullptr},
    {2, "&Next", 145, "next-line"},
    {2, "&Previous", 146, "previous-line"},
    {2, "&Beginning of", 147, "beginning-of-line"},
    {2, "&End of", 148, "end-of-line"},
    {1, "&Word", POPUP, nullptr},
    {2, "&Next", 149, "next-word"},
    {2, "&Previous", 150, "previous-word"},
    {2, "&End of", 151, "end-of-word"},

    {0, "E&xecute", POPUP, nullptr},
    {1, "&Windows program :", 176, "execute-program"},
    {1, "Shell &program :", 178, "shell-command"},
    {1, "Pipe-&in :", 179, "pipe-command"},
    {1, "&Filter :", 1204, "filter-buffer"},
    {1, "&Shell", 177, "i-shell"},
    {1, nullptr, 0, nullptr},
    {1, "&KAVRO command", POPUP, nullptr},
    {2, "&Named command :", 184, "execute-named-command"},
    {2, "&Command line :", 185, "execute-command-line"},
    {2, "&Procedure :", 186, "execute-procedure"},
    {2, "&Buffer :", 187, "execute-buffer"},
    {2, "&File...", 188, "execute-file"},
    {1, "&Keyboard macro", POPUP, nullptr},
    {2, "&Play", 181, "execute-macro"},
    {2, "&Start recording", 182, "begin-macro"},
    {2, "&End recording", 183, "end-macro"},
    {1, "&Abort command", 189, "abort-command"},

    {0, "&Miscellaneous", POPUP, nullptr},
    {1, "&Key bindings", POPUP, nullptr},
    {2, "Bind to &Command :", 208, "bind-to-key"},
    {2, "Bind to &Macro :", 209, "macro-to-key"},
    {2, "&Unbind :", 210, "unbind-key"},
    {2, nullptr, 0, nullptr},
    {2, "&Describe key :", 211, "describe-key"},
    {2, "&List", 293, "describe-bindings"},
    {1, "&Menu bindings", POPUP, nullptr},
    {2, "Bind to &Command :", 192, "bind-to-menu"},
    {2, "Bind to &Macro :", 193, "macro-to-menu"},
    {2, "&Unbind :", 194, "unbind-menu"},
    {1, "&Variable", POPUP, nullptr},
    {2, "&Set :", 212, "set"},
    {2, "&Display :", 213, "display"},
    {2, nullptr, 0, nullptr},
    {2, "&List", 214, "describe-variables"},
    {1, nullptr, 0, nullptr},
    {1, "Show &position", 218, "buffer-position"},

    {0, "S&creen", POPUP, nullptr},
    {1, "&Cascade", 272, nullptr},
    {1, "&Tile", POPUP, nullptr},
    {2, "&Horizontally", 273, nullptr},
    {2, "&Vertically", 274, nullptr},
    {1, "&Arrange Icons", 275, nullptr},
    {1, nullptr, 0, nullptr},
    {1, "&Open :", 256, "find-screen"},
    {1, "Re&name :", 261, "rename-screen"},
    {1, "Si&ze", POPUP, nullptr},
    {2, "= &Height", 257, "change-screen-size"},
    {2, "= &Width", 258, "change-screen-width"},
    {2, "&Normalize", 259, nullptr},
    {1, "&Font...", 260, nullptr},

    {0, "&Help", POPUP, nullptr},
    {1, "&Index", 288, nullptr},
    {1, "&Keyboard", 289, nullptr},
    {1, "&Commands", 290, nullptr},
    {1, "&Procedures", 291, nullptr},
    {1, nullptr, 0, nullptr},
    {1, "&List", POPUP, nullptr},
    {2, "&Key bindings", 293, "describe-bindings"},
    {2, "&Functions", 294, "describe-functions"},
    {2, "&Variables", 214, "describe-variables"},
    {2, "&Buffers", 35, "list-buffers"},
    {1, "Apr&opos :", 295, "apropos"},
    {1, "&Describe key :", 211, "describe-key"},
    {1, "Display &variable :", 213, "display"},
    {1, nullptr, 0, nullptr},
    {1, "&About...", 296, nullptr},
};
// clang-format on

constexpr int resource_rows = static_cast<int>(sizeof(resource) / sizeof(resource[0]));

// One binding per identifier with a command (items listed twice bind once), the null item,
// and the end entry.
constexpr int count_static()
{
    int n = 0;
    for (int i = 0; i < resource_rows; ++i) {
        // Popups, separators and front-end items have no command and take no binding.
        if (resource[i].command == nullptr)
            continue;
        bool seen = false;
        // Looks back for an earlier row with the same identifier. "describe-bindings" with 293
        // stands under both "&Key bindings" and "&Help", and only its first row is counted.
        for (int j = 0; j < i; ++j)
            seen = seen || (resource[j].command != nullptr && resource[j].id == resource[i].id);
        n += seen ? 0 : 1;
    }
    // The 1 is for the null item; the end entry is added where the array is declared.
    return n + 1;
}
constexpr int static_count = count_static();
// Adding or removing a row with a command of its own identifier changes the count, and this number
// has to change with it. At present 118 commands and the null item make 119, and the end entry
// makes 120.
static_assert(static_count + 1 == 120, "the static menu bindings fill 119 entries and the end");

// Static storage starts zeroed, so a search ends at the first unfilled entry even while menu_init
// is still filling the table.
MENUTAB static_bind[static_count + 1];

// Builds the entries of rows [*row, end) at depth into parent.
void build(MenuEntry& parent, int depth, int& row)
{
    // A change of depth ends the level. After "&Buffer" the inner call takes the depth 2 rows up
    // to "&List" and returns at "&Window", which has depth 1 and continues the outer loop.
    while (row < resource_rows && resource[row].depth == depth) {
        const MenuRow& r = resource[row++];
        // Entries are allocated one by one, so pointers such as screen_popup stay valid when a
        // parent's items vector grows.
        auto e = std::make_unique<MenuEntry>();
        if (r.label == nullptr) {
            e->separator = true;
        } else {
            e->label = r.label;
            if (r.id == POPUP) {
                e->popup = true;
                // row is passed by reference, so on return it already stands past the children and
                // the loop goes on with the popup's next sibling.
                build(*e, depth + 1, row);
            } else {
                e->id = r.id;
            }
        }
        parent.items.push_back(std::move(e));
    }
}

}  // namespace

// Has to run before menus are used or bound. The tree is built first because screen_popup points
// into it; the bindings follow, and the state that referred to an earlier tree is reset last.
void menu_init()
{
    // Replacing the bar frees the entries below it, which is why screen_popup, the dynamic slots
    // and CurrentMenu are all set anew further down.
    menu_bar = MenuEntry{};
    menu_bar.popup = true;
    int row = 0;
    build(menu_bar, 0, row);
    screen_popup = nullptr;
    for (auto& e : menu_bar.items)
        if (popup_id(*e) == MENU_SCREEN_POPUP)
            screen_popup = e.get();

    int n = 0;
    for (int i = 0; i < resource_rows; ++i) {
        const MenuRow& r = resource[i];
        // Skips an identifier already entered by an earlier row, the same rule by which
        // count_static sized the table. The first row's command is therefore the one that counts,
        // and repeated rows must name the same command.
        if (r.command == nullptr || static_binding(r.id) != nullptr)
            continue;
        static_bind[n].m_word = static_cast<unsigned short>(r.id);
        // Commands are resolved by name once, here. EXECMENU tests the stored pointer for null
        // before calling it.
        static_bind[n].m_ptr.fp = FNCMATCH(r.command);
        ++n;
    }
    // Gives the null item that MENUCOMMAND queues a command to run. It sits after the 118 commands
    // at index 118, and the end entry takes index 119, the last of the array.
    static_bind[n].m_word = MENU_NULL_ITEM;
    static_bind[n].m_ptr.fp = FNCMATCH("nop");
    static_bind[n + 1] = MENUTAB{};

    // The items that used these slots went with the old tree, so the slots become free again.
    for (MENUTAB& slot : MenuDynBind) slot = MENUTAB{};
    CurrentMenu = CURMENU{};
    menu_changed();
}

// The table ends with an entry whose m_word is 0; menu_static_count gives its length without that
// entry.
const MENUTAB* MenuStaticBind()
{
    return static_bind;
}

int menu_static_count()
{
    return static_count;
}

// A linear search up to the zero entry. Identifier 0, as separators have in the resource, is not
// found, because the loop stops before comparing it; the null result means there is no static
// command.
const MENUTAB* static_binding(int id)
{
    for (const MENUTAB* m = static_bind; m->m_word != 0; ++m)
        if (m->m_word == id)
            return m;
    return nullptr;
}

// A popup takes the identifier of its first item plus MENU_POPUP_BASE, going down through nested
// popups. "&File" starts with 16 and gives the base + 16; "&Edit" starts with "&Clipboard", whose
// first item is 1104, so both give the base + 1104. Adding or deleting a first item thus changes
// the popup's identifier, and with it the case that item_enabled picks.
int popup_id(const MenuEntry& e)
{
    if (!e.popup)
        return e.id;
    // An emptied popup has no first item to read, so it gets the bare base.
    if (e.items.empty())
        return MENU_POPUP_BASE;
    const MenuEntry& first = *e.items.front();
    return first.popup ? popup_id(first) : MENU_POPUP_BASE + first.id;
}

// A negative level means the bar. Otherwise level must be a valid index of cm_parent, and a level
// below the current one may give null, since UNBINDMENU clears those parents.
MenuEntry* menu_level(int level)
{
    return level < 0 ? &menu_bar : CurrentMenu.cm_parent[level];
}

// Advances a counter, so code that kept the earlier value can tell that the tree's structure was
// edited. The binding commands call it after a successful change; label and enabled updates in
// INITMENUPOPUP do not.
void menu_changed()
{
    ++menu_generation;
}
