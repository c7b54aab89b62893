// The menu model: the resource tree and its bindings, key texts and item states of a popup about
// to open, the menu event in the input queue, and the commands that add and delete items.
#include "menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bind.hpp"
#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "inqueue.hpp"
#include "line.hpp"

namespace {

// The bytes the desktop queues when an item is chosen.
std::string menu_event(int id)
{
    // Five bytes: 0, 0x18, the high and the low byte of the id, and "m". Id 1122 is 0x0462 and
    // gives 04 62. The length 2 is passed because a plain C string would end at the leading zero
    // byte.
    return std::string("\0\x18", 2) + static_cast<char>(id >> 8) + static_cast<char>(id & 0xFF) +
           "m";
}

// Finds a direct entry by its label. Only the part before the tab is compared, because opening a
// popup can append a key text there; the same name works before and after INITMENUPOPUP.
MenuEntry* child(MenuEntry& menu, const std::string& label)
{
    for (auto& e : menu.items)
        if (e->label.substr(0, e->label.find('\t')) == label)
            return e.get();
    return nullptr;
}

// Searches depth first through all nested popups. Popups and separators are never matched by id
// themselves; a popup is only searched for what it holds.
MenuEntry* item_with_id(MenuEntry& menu, int id)
{
    for (auto& e : menu.items) {
        if (!e->popup && !e->separator && e->id == id)
            return e.get();
        if (e->popup)
            if (MenuEntry* found = item_with_id(*e, id))
                return found;
    }
    return nullptr;
}

// The labels in menu order, with "-" for a separator. A key text added behind a tab is kept, so
// lists are compared before the popup has been opened.
std::vector<std::string> labels(const MenuEntry& menu)
{
    std::vector<std::string> out;
    for (const auto& e : menu.items) out.push_back(e->separator ? "-" : e->label);
    return out;
}

// True when one message equals the text exactly; other messages around it do not matter.
bool said(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

class MenuTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        // The item states and MENUCOMMAND both depend on this value; tests set it to 1 to act as
        // if a command were running.
        notquiescent = -1;  // the command loop waits for a key
        take_messages();
    }
    // Runs one command line as a macro would and passes on its result, so tests change bindings,
    // marks and menus through the real commands.
    static int command(const std::string& line) { return DOCMD(line.c_str()); }
};

TEST_F(MenuTest, ResourceTreeHasThePullDownsAndPopupIdentifiers)
{
    EXPECT_EQ(labels(menu_bar), (std::vector<std::string>{"&File", "&Edit", "&Search", "E&xecute",
                                                          "&Miscellaneous", "S&creen", "&Help"}));
    MenuEntry& file = *child(menu_bar, "&File");
    EXPECT_EQ(labels(file),
              (std::vector<std::string>{
                  "&Open...", "&View...", "&Insert...", "&Read over...", "Re&name...", "-", "&Save",
                  "Save &As...", "A&ppend...", "-", "Encr&yption key :", "-", "&Buffer", "&Window",
                  "&Mode...", "&Global mode...", "-", "Save + &exit", "E&xit"}));
    // The identifiers fit 4096 plus an item id: Clipboard holds item 1104, and 4096 + 1104 is
    // 5200. Edit begins with Clipboard and therefore gets the same number.
    EXPECT_EQ(popup_id(*child(menu_bar, "S&creen")), 4368);
    EXPECT_EQ(popup_id(*child(*child(file, "&Window"), "Si&ze")), 4141);
    MenuEntry& edit = *child(menu_bar, "&Edit");
    EXPECT_EQ(popup_id(*child(edit, "&Region")), 5207);
    EXPECT_EQ(popup_id(*child(edit, "&Clipboard")), 5200);
    EXPECT_EQ(popup_id(edit), 5200);  // a popup whose first entry is a popup
}

TEST_F(MenuTest, EveryStaticBindingRunsANamedCommand)
{
    int n = 0;
    // The table ends at the entry whose m_word is 0; n does not count that entry.
    for (const MENUTAB* m = MenuStaticBind(); m->m_word != 0; ++m, ++n) {
        EXPECT_NE(m->m_ptr.fp, nullptr) << "item " << m->m_word;
        // Checks both directions at once: each bound id must have an item in the tree, except
        // MENU_NULL_ITEM, which must have none.
        EXPECT_EQ(item_with_id(menu_bar, m->m_word) == nullptr, m->m_word == MENU_NULL_ITEM)
            << "item " << m->m_word;
    }
    EXPECT_EQ(n, menu_static_count());
    EXPECT_EQ(static_binding(1023)->m_ptr.fp, FNCMATCH("nop"));
    EXPECT_EQ(static_binding(51)->m_ptr.fp, FNCMATCH("exit-kavro"));
    EXPECT_EQ(static_binding(189)->m_ptr.fp, FNCMATCH("abort-command"));
    // These ids have no editor command behind them, so the lookup must give nullptr.
    for (int front_end_only : {48, 49, 259, 260, 272, 273, 274, 275, 288, 289, 290, 291, 296})
        EXPECT_EQ(static_binding(front_end_only), nullptr) << front_end_only;
}

TEST_F(MenuTest, KeyTexts)
{
    struct Case
    {
        int key;
        const char* text;
    };
    const Case cases[] = {
        {KEY_CTLX | 'F', "Ctrl+X   F"},
        {KEY_ALT | KEY_SHIFT | KEY_FN | '3', "Alt+Shift+F3"},
        {KEY_META | 'X', "Esc   X"},
        {KEY_CTRL | 'H', "BkSp"},
        {KEY_CTRL | 'I', "Tab"},
        {KEY_CTRL | 'M', "Enter"},
        {KEY_CTRL | 'S', "Ctrl+S"},
        {KEY_CTRL | KEY_FN | 'C', "Ctrl+Ins"},
        {KEY_SHIFT | KEY_FN | 'D', "Shift+Del"},
        {KEY_FN | '0', "F10"},
        {KEY_FN | 'Z', "PageUp"},
        {KEY_FN | 'N', "DownArrow"},
        {' ', "SpaceBar"},
        {'a', "a"},
    };
    for (const Case& c : cases) {
        char text[51];
        int len = GETKEYTEXT(c.key, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << std::hex << c.key;
        // The result is the length of the text without its closing zero.
        EXPECT_EQ(len, static_cast<int>(std::string(c.text).size())) << std::hex << c.key;
    }
    char text[8];
    EXPECT_EQ(GETKEYTEXT(KEY_FN | 'X', text, sizeof(text)), 0);  // no name for it
    // "Ctrl+S" needs seven bytes with its end. A size of 6 gives 0, not a shortened text; a size
    // of 7 is just enough and gives 6.
    EXPECT_EQ(GETKEYTEXT(KEY_CTRL | 'S', text, 6), 0);           // "Ctrl+S" and its end
    EXPECT_EQ(GETKEYTEXT(KEY_CTRL | 'S', text, 7), 6);
    // The prefix is shown only while some key is bound to it, so removing ^X leaves every ^X
    // combination without a text.
    ASSERT_EQ(command("unbind-key ^X"), TRUE);
    EXPECT_EQ(GETKEYTEXT(KEY_CTLX | 'F', text, sizeof(text)), 0);  // no ctlx-prefix key
}

TEST_F(MenuTest, LabelsFollowTheKeyBoundToTheirCommand)
{
    MenuEntry& search = *child(menu_bar, "&Search");
    // The key text is worked out anew each time the popup is about to open, so a changed binding
    // shows only after this call.
    INITMENUPOPUP(search);
    EXPECT_EQ(item_with_id(search, 128)->label, "Search &forward :\tCtrl+S");
    EXPECT_EQ(item_with_id(search, 1158)->label, "&Replace :\tEsc   R");

    // Both keys are removed first, so that FN5 is the only key left for the label to show.
    ASSERT_EQ(command("unbind-key ^S"), TRUE);
    ASSERT_EQ(command("unbind-key ^\\"), TRUE);
    ASSERT_EQ(command("bind-to-key search-forward FN5"), TRUE);
    INITMENUPOPUP(search);
    EXPECT_EQ(item_with_id(search, 128)->label, "Search &forward :\tF5");

    ASSERT_EQ(command("unbind-key FN5"), TRUE);
    INITMENUPOPUP(search);
    // The tab goes together with the key text: the label is rebuilt, not just extended.
    EXPECT_EQ(item_with_id(search, 128)->label, "Search &forward :");
}

TEST_F(MenuTest, ItemsAreGreyedByTheEditorState)
{
    set_text({"one", "two"});
    MenuEntry& edit = *child(menu_bar, "&Edit");
    MenuEntry& clipboard = *child(edit, "&Clipboard");
    // States are set for the popup that is opening. Clipboard is opened for its own items, then
    // Edit for the entries that lead to Clipboard and Region.
    INITMENUPOPUP(clipboard);
    EXPECT_FALSE(item_with_id(clipboard, 1104)->enabled);  // no mark: nothing to cut
    EXPECT_FALSE(item_with_id(clipboard, 81)->enabled);
    EXPECT_FALSE(item_with_id(clipboard, 1106)->enabled);  // clipboard empty
    INITMENUPOPUP(edit);
    EXPECT_FALSE(child(edit, "&Clipboard")->enabled);
    EXPECT_FALSE(child(edit, "&Region")->enabled);

    // A mark is enough, even with the cursor still on it and nothing between the two.
    ASSERT_EQ(command("set-mark"), TRUE);
    INITMENUPOPUP(clipboard);
    EXPECT_TRUE(item_with_id(clipboard, 1104)->enabled);
    INITMENUPOPUP(edit);
    EXPECT_TRUE(child(edit, "&Clipboard")->enabled);
    EXPECT_TRUE(child(edit, "&Region")->enabled);

    MenuEntry& file = *child(menu_bar, "&File");
    INITMENUPOPUP(file);
    EXPECT_FALSE(item_with_id(file, 23)->enabled);  // unchanged buffer: nothing to save
    ASSERT_EQ(command("insert-string x"), TRUE);
    INITMENUPOPUP(file);
    EXPECT_TRUE(item_with_id(file, 23)->enabled);

    // VIEW mode greys every item whose command changes the text.
    curbp->b_mode |= MODE_VIEW;
    INITMENUPOPUP(edit);
    EXPECT_FALSE(item_with_id(edit, 1110)->enabled);  // yank
    EXPECT_TRUE(child(edit, "&Region")->enabled);     // popups keep their state
    // Item 83 lies inside Mark, so that popup has to be opened to set its state; the search from
    // edit then reaches it.
    INITMENUPOPUP(*child(edit, "&Mark"));
    EXPECT_TRUE(item_with_id(edit, 83)->enabled);  // set-mark changes no text
    // VIEW mode ends here, so the greying below comes from notquiescent alone.
    curbp->b_mode &= ~MODE_VIEW;

    // While a command runs only exit, abort, help and about can be chosen.
    notquiescent = 1;
    INITMENUPOPUP(file);
    EXPECT_TRUE(item_with_id(file, 51)->enabled);
    EXPECT_FALSE(item_with_id(file, 16)->enabled);
    MenuEntry& help = *child(menu_bar, "&Help");
    INITMENUPOPUP(help);
    // Item 296 has no entry in the static table, yet it must stay available while a command runs.
    EXPECT_TRUE(item_with_id(help, 296)->enabled);
    EXPECT_FALSE(item_with_id(help, 295)->enabled);
}

TEST_F(MenuTest, MenuEventRunsTheStaticItemWithTheArgument)
{
    // ^U (argument 4) then "&Line>&Kill to end" (1122): four lines killed.
    set_text({"a", "b", "c", "d", "e"});
    // The event travels through the input like typed keys, so the pending ^U argument reaches the
    // command of the item.
    run_keys("\x15" + menu_event(1122));
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"e"}));
    check_line_ring();
}

TEST_F(MenuTest, BoundCommandAddedRunAndRemoved)
{
    set_text({"one two three"});
    // A leading ">" starts the path at the menu bar. Tools does not exist yet, so it is created as
    // the last entry of the bar, and the item goes inside it.
    ASSERT_EQ(command("bind-to-menu count-words \">&Tools>&Count\""), TRUE);
    MenuEntry* tools = child(menu_bar, "&Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(menu_bar.items.back().get(), tools);
    ASSERT_EQ(tools->items.size(), 1u);
    // Added items are numbered from 2048, and the slot in MenuDynBind is the id minus
    // MENU_DYN_FIRST: 2048 is slot 0.
    EXPECT_EQ(tools->items[0]->id, 2048);
    EXPECT_EQ(MenuDynBind[0].m_word, MENU_BIND_COMMAND);
    // CurrentMenu remembers where the last item went: level 0 is a popup directly below the bar. A
    // path without ">" relies on this.
    EXPECT_EQ(CurrentMenu.cm_x, 0);
    EXPECT_EQ(CurrentMenu.cm_parent[0], tools);

    // A second item without ">" continues after the first.
    ASSERT_EQ(command("bind-to-menu buffer-position \"&Where\""), TRUE);
    EXPECT_EQ(labels(*tools), (std::vector<std::string>{"&Count", "&Where"}));

    // The mark and the move to the end of the line give count-words a region with all three words.
    ASSERT_EQ(command("set-mark"), TRUE);
    ASSERT_EQ(command("end-of-line"), TRUE);
    take_messages();
    run_keys(menu_event(2048));
    std::vector<std::string> messages = take_messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Words 3"), std::string::npos) << messages.back();

    // Deleting the popup takes both items with it, and both slots return to 0.
    ASSERT_EQ(command("unbind-menu \">&Tools\""), TRUE);
    EXPECT_EQ(child(menu_bar, "&Tools"), nullptr);
    EXPECT_EQ(MenuDynBind[0].m_word, 0);
    EXPECT_EQ(MenuDynBind[1].m_word, 0);
    // EXECMENU takes the id from xpos and ypos, high and low byte: 2048 is 8 and 0. They are set
    // by hand because the item can no longer be chosen from the menu.
    xpos = 2048 >> 8;
    ypos = 0;
    EXPECT_EQ(EXECMENU(FALSE, 1), 3);  // a freed slot runs nothing
}

TEST_F(MenuTest, ProcedureItemRunsNTimesAndForgetsADeletedProcedure)
{
    set_text({""});
    // A procedure lives in a buffer whose name is in brackets; macro-to-menu takes the name
    // without them.
    BUFFER* proc = BFIND("[ins]", TRUE, 0);
    ASSERT_NE(proc, nullptr);
    fill_buffer(proc, {"insert-string x"});
    ASSERT_EQ(command("macro-to-menu ins \">&Tools>&Insert x\""), TRUE);
    EXPECT_EQ(MenuDynBind[0].m_word, MENU_BIND_PROCEDURE);

    // ^U 3 and the event run the procedure three times. The "3" is a string of its own because
    // "\x153" would be read as one longer hex escape.
    run_keys(
        "\x15"
        "3" +
        menu_event(2048));
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"xxx"}));

    // The menu item and its slot outlive the buffer, so the missing procedure is noticed only when
    // the item runs: FALSE with a message, and the text stays as it was.
    ASSERT_EQ(command("delete-buffer [ins]"), TRUE);
    take_messages();
    xpos = 2048 >> 8;
    ypos = 0;
    EXPECT_EQ(EXECMENU(FALSE, 1), FALSE);
    EXPECT_TRUE(said(take_messages(), "[No such function]"));
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"xxx"}));
}

TEST_F(MenuTest, BadPathsAndNamesAreRefusedWithTheirMessage)
{
    struct Case
    {
        const char* line;
        const char* message;
    };
    // Three kinds of refusal: an unknown command or macro, a path that does not fit the tree or is
    // malformed, and a path that nests too deep.
    const Case cases[] = {
        {"bind-to-menu nosuch \">&File>&X\"", "[No such function]"},
        {"macro-to-menu nosuch \">&File>&X\"", "Macro not defined"},
        {"bind-to-menu nop \">&File>&Open...>&X\"", "[Incorrect menu]"},  // not a popup
        {"bind-to-menu nop \">&File>&Buffer\"", "[Incorrect menu]"},      // names only popups
        {"bind-to-menu nop \">&File>&X@y\"", "[Incorrect menu]"},
        {"bind-to-menu nop \">A>B>C>D>E>F>G>H>I\"", "[Too many nested popup menus]"},
        {"unbind-menu \">&File>&Nothing\"", "[Incorrect menu]"},
        {"unbind-menu \">&File>&Open...>&Open...\"", "[Incorrect menu]"},
    };
    for (const Case& c : cases) {
        // Older messages are cleared, so a match can only come from this line.
        take_messages();
        EXPECT_EQ(command(c.line), FALSE) << c.line;
        EXPECT_TRUE(said(take_messages(), c.message)) << c.line;
    }
    // Nothing was left behind by the refusals.
    EXPECT_EQ(labels(menu_bar).size(), 7u);
    // The failed commands must not keep a slot either, or the table would slowly fill up.
    for (const MENUTAB& slot : MenuDynBind) EXPECT_EQ(slot.m_word, 0);
}

TEST_F(MenuTest, NestingStopsAtLevelSix)
{
    // Levels 0 to 6 below the bar: seven popups and the item inside the last.
    ASSERT_EQ(command("bind-to-menu nop \">A>B>C>D>E>F>G>x\""), TRUE);
    // A is level 0, so G, the seventh popup, is level 6. One more popup, H, would need level 7.
    EXPECT_EQ(CurrentMenu.cm_x, 6);
    take_messages();
    EXPECT_EQ(command("bind-to-menu nop \">A>B>C>D>E>F>G>H>y\""), FALSE);
    EXPECT_TRUE(said(take_messages(), "[Too many nested popup menus]"));
    // After the failed command, level 6 still points to G, so its contents can be checked
    // directly.
    MenuEntry* g = CurrentMenu.cm_parent[6];
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(labels(*g), (std::vector<std::string>{"x"}));  // the failed H was taken out again
}

TEST_F(MenuTest, BindingTableFillsAtTwoHundredFiftySix)
{
    // Each item takes one slot, so i0 goes to slot 0 and i7 to slot 7, until all are in use.
    for (int i = 0; i < MENU_DYN_SLOTS; ++i)
        ASSERT_EQ(command("bind-to-menu nop \">&Tools>i" + std::to_string(i) + "\""), TRUE) << i;
    take_messages();
    EXPECT_EQ(command("bind-to-menu nop \">&Tools>last\""), FALSE);
    EXPECT_TRUE(said(take_messages(), "Binding table FULL!"));
    // Slot 7 is now the only free one, so the next item must land there and not behind the last
    // slot.
    ASSERT_EQ(command("unbind-menu \">&Tools>i7\""), TRUE);
    EXPECT_EQ(command("bind-to-menu nop \">&Tools>last\""), TRUE);  // the freed slot is reused
    EXPECT_EQ(MenuDynBind[7].m_word, MENU_BIND_COMMAND);
}

TEST_F(MenuTest, UnbindByPositionSeparatorsAndTheScreenMenu)
{
    MenuEntry& file = *child(menu_bar, "&File");
    // Positions count from 0: Open is 0, View 1 and Insert 2.
    ASSERT_EQ(command("unbind-menu \">&File>@2\""), TRUE);  // "&Insert...", whatever its label
    EXPECT_EQ(child(file, "&Insert..."), nullptr);
    EXPECT_EQ(CurrentMenu.cm_pos, 2);
    EXPECT_EQ(file.items[2]->label, "&Read over...");

    // An empty name after the last ">" means a separator. With Insert and this separator gone,
    // Open, View, Read over and Rename come first, so Save is at index 4.
    ASSERT_EQ(command("unbind-menu \">&File>\""), TRUE);  // the first separator
    EXPECT_EQ(labels(file)[4], "&Save");

    // The file menu already has a Save; the new one goes in at index 1 and pushes View to index 2.
    // It is the first added item, so it gets id 2048.
    ASSERT_EQ(command("bind-to-menu nop \">&File>&Save@1\""), TRUE);  // an explicit position
    EXPECT_EQ(file.items[1]->label, "&Save");
    EXPECT_EQ(file.items[1]->id, 2048);
    // Without ">" the separator follows the item just added, at index 2. It runs nothing, so slot
    // 1 stays free.
    ASSERT_EQ(command("bind-to-menu nop \"-\""), TRUE);  // a separator after it, no slot
    EXPECT_TRUE(file.items[2]->separator);
    EXPECT_EQ(MenuDynBind[1].m_word, 0);

    // The screen menu itself cannot be deleted, although single items in it can.
    EXPECT_EQ(command("unbind-menu \">S&creen\""), FALSE);
    EXPECT_NE(child(menu_bar, "S&creen"), nullptr);
    ASSERT_EQ(command("unbind-menu \">S&creen>&Cascade\""), TRUE);
    EXPECT_EQ(command("unbind-menu \">S&creen\""), FALSE);  // still refused without its first item

    // Deleting a popup deletes what it holds and frees the slots of its added items.
    ASSERT_EQ(command("bind-to-menu nop \">&Edit>&Mine>&One\""), TRUE);
    // The slot is read from the item while it still exists; after Edit is deleted, the entry can
    // no longer be asked for its id.
    int slot = child(*child(menu_bar, "&Edit"), "&Mine")->items[0]->id - MENU_DYN_FIRST;
    EXPECT_EQ(MenuDynBind[slot].m_word, MENU_BIND_COMMAND);
    ASSERT_EQ(command("unbind-menu \">&Edit\""), TRUE);
    EXPECT_EQ(child(menu_bar, "&Edit"), nullptr);
    EXPECT_EQ(MenuDynBind[slot].m_word, 0);
}

TEST_F(MenuTest, MenuCommandQueuesItemsAndTheAbortKey)
{
    // Empties the queue, so that the bytes read back are exactly those of MENUCOMMAND.
    in_init();
    EXPECT_EQ(MENUCOMMAND(1122), TRUE);
    std::string queued;
    while (in_check()) queued += static_cast<char>(in_get());
    EXPECT_EQ(queued, menu_event(1122));

    // The abort key, as the key reader reads it back, then the null item that wakes the loop.
    EXPECT_EQ(MENUCOMMAND(189), TRUE);
    queued.clear();
    while (in_check()) queued += static_cast<char>(in_get());
    // The abort key is three bytes, 0, 1 and "G"; again the length is passed because of the
    // leading zero. The event follows, eight bytes in all.
    EXPECT_EQ(queued, std::string("\0\x01G", 3) + menu_event(MENU_NULL_ITEM));

    notquiescent = 1;  // a command runs: items are ignored, and nothing wakes the loop
    // TRUE although nothing is queued: the id is accepted and dropped. FALSE is kept for ids that
    // are not the editor's, as the next call shows.
    EXPECT_EQ(MENUCOMMAND(16), TRUE);
    EXPECT_FALSE(in_check());
    EXPECT_EQ(MENUCOMMAND(0xE001), FALSE);  // the desktop's window list

    // A full queue loses the event rather than a part of it.
    notquiescent = -1;
    // The queue is empty here, so this leaves three free bytes, fewer than the five of an event.
    // in_free must still be 3 afterwards: not even the first bytes went in.
    for (int i = 0; i < IN_QSIZE - 3; ++i) in_put('x');
    EXPECT_EQ(MENUCOMMAND(16), TRUE);
    EXPECT_EQ(in_free, 3);
}

}  // namespace
