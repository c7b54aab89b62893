// The menu bar mirror: the same tree as the model, items chosen by their mnemonics queue the
// menu event, labels and states follow the editor, and bound items appear after binding.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>

#include "buffer.hpp"
#include "clip.hpp"
#include "editor_fixture.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "kmenubar.hpp"
#include "menu.hpp"

namespace {

std::string text_of(const QAction* a)
{
    return a->text().toStdString();
}

// The action a mnemonic path such as {"&Edit", "&Clipboard", "&Paste"} names (labels up to
// their tab), or null.
QAction* find_path(QMenuBar* bar, std::initializer_list<const char*> path)
{
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const char* label : path) {
        found = nullptr;
        for (QAction* a : actions)
            if (a->text().section(QLatin1Char('\t'), 0, 0) == QLatin1String(label))
                found = a;
        if (found == nullptr)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

std::string queued()
{
    std::string bytes;
    while (in_check()) bytes += static_cast<char>(in_get());
    return bytes;
}

std::string menu_event(int id)
{
    return std::string("\0\x18", 2) + static_cast<char>(id >> 8) + static_cast<char>(id & 0xFF) +
           "m";
}

// Compares a menu with a model popup entry by entry: labels, identifiers, separators, nesting.
void expect_same(const QList<QAction*>& actions, const MenuEntry& model, const std::string& where)
{
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(model.items.size())) << where;
    for (std::size_t i = 0; i < model.items.size(); ++i) {
        const MenuEntry& e = *model.items[i];
        QAction* a = actions[static_cast<qsizetype>(i)];
        std::string at = where + ">" + e.label;
        EXPECT_EQ(a->isSeparator(), e.separator) << at;
        if (e.separator)
            continue;
        EXPECT_EQ(text_of(a), e.label) << at;
        EXPECT_TRUE(a->shortcut().isEmpty()) << at;  // keys always go to the editor
        if (e.popup) {
            ASSERT_NE(a->menu(), nullptr) << at;
            expect_same(a->menu()->actions(), e, at);
        } else {
            EXPECT_EQ(a->menu(), nullptr) << at;
            EXPECT_EQ(a->data().toInt(), e.id) << at;
        }
    }
}

class MenuBarTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        notquiescent = -1;  // the command loop waits for a key
        own_clipboard.clear();
        in_init();
        window = std::make_unique<QMainWindow>();
        mirror = new gui::KMenuBar(window->menuBar());
    }
    void TearDown() override
    {
        window.reset();
        notquiescent = 0;
    }
    // Opens a popup the way Qt does before showing it.
    static void about_to_show(QAction* popup) { emit popup->menu()->aboutToShow(); }

    std::unique_ptr<QMainWindow> window;
    gui::KMenuBar* mirror = nullptr;
};

TEST_F(MenuBarTest, MirrorsTheWholeModel)
{
    expect_same(window->menuBar()->actions(), menu_bar, "");
    ASSERT_NE(mirror->screen_menu(), nullptr);
    EXPECT_EQ(mirror->screen_menu()->title().toStdString(), "S&creen");
    QAction* paste = find_path(window->menuBar(), {"&Edit", "&Clipboard", "&Paste"});
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->data().toInt(), 1106);
}

TEST_F(MenuBarTest, ItemChosenByItsMnemonicsRunsThroughTheCommandLoop)
{
    set_text({"one", "two"});
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Alt+E opens "&Edit", then M opens "&Mark" and S chooses "&Set".
    QTest::keyClick(window.get(), Qt::Key_E, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(static_cast<QMenu*>(popup)->title().toStdString(), "&Edit");
    QTest::keyClick(popup, Qt::Key_M);
    popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(static_cast<QMenu*>(popup)->title().toStdString(), "&Mark");
    QTest::keyClick(popup, Qt::Key_S);
    QApplication::processEvents();

    EXPECT_EQ(queued(), menu_event(83));
    EXPECT_EQ(curwp->w_markp[0], nullptr);  // nothing ran inside the menu
    run_keys(menu_event(83));
    EXPECT_NE(curwp->w_markp[0], nullptr);  // the command loop ran set-mark
}

TEST_F(MenuBarTest, LabelFollowsARebinding)
{
    QAction* search = find_path(window->menuBar(), {"&Search"});
    QAction* forward = find_path(window->menuBar(), {"&Search", "Search &forward :"});
    ASSERT_NE(forward, nullptr);
    about_to_show(search);
    EXPECT_EQ(text_of(forward), "Search &forward :\tCtrl+S");

    ASSERT_EQ(DOCMD("unbind-key ^S"), TRUE);
    ASSERT_EQ(DOCMD("unbind-key ^\\"), TRUE);
    ASSERT_EQ(DOCMD("bind-to-key search-forward FN5"), TRUE);
    about_to_show(search);
    EXPECT_EQ(text_of(forward), "Search &forward :\tF5");
    EXPECT_TRUE(forward->shortcut().isEmpty());

    ASSERT_EQ(DOCMD("unbind-key FN5"), TRUE);
    about_to_show(search);
    EXPECT_EQ(text_of(forward), "Search &forward :");
}

TEST_F(MenuBarTest, ItemsGreyWhileACommandRunsAndInViewMode)
{
    own_clipboard = "text";
    QAction* clipboard = find_path(window->menuBar(), {"&Edit", "&Clipboard"});
    QAction* paste = find_path(window->menuBar(), {"&Edit", "&Clipboard", "&Paste"});
    QAction* help = find_path(window->menuBar(), {"&Help"});
    QAction* about = find_path(window->menuBar(), {"&Help", "&About..."});
    QAction* apropos = find_path(window->menuBar(), {"&Help", "Apr&opos :"});
    about_to_show(clipboard);
    EXPECT_TRUE(paste->isEnabled());

    curbp->b_mode |= MODE_VIEW;
    about_to_show(clipboard);
    EXPECT_FALSE(paste->isEnabled());
    curbp->b_mode &= ~MODE_VIEW;

    notquiescent = 1;
    about_to_show(clipboard);
    EXPECT_FALSE(paste->isEnabled());
    about_to_show(help);
    EXPECT_TRUE(about->isEnabled());
    EXPECT_FALSE(apropos->isEnabled());
    // A greyed item that is triggered anyway queues nothing.
    paste->trigger();
    EXPECT_EQ(queued(), "");

    notquiescent = -1;
    about_to_show(clipboard);
    EXPECT_TRUE(paste->isEnabled());
}

TEST_F(MenuBarTest, BoundProcedureAppearsAfterBindingAndRuns)
{
    set_text({""});
    BUFFER* proc = BFIND("[ins]", TRUE, 0);
    ASSERT_NE(proc, nullptr);
    fill_buffer(proc, {"insert-string x"});
    ASSERT_EQ(DOCMD("macro-to-menu ins \">&Tools>&Insert x\""), TRUE);
    EXPECT_EQ(find_path(window->menuBar(), {"&Tools"}), nullptr);  // not before the sync
    mirror->sync();
    expect_same(window->menuBar()->actions(), menu_bar, "");
    QAction* item = find_path(window->menuBar(), {"&Tools", "&Insert x"});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data().toInt(), 2048);

    item->trigger();
    std::string bytes = queued();
    EXPECT_EQ(bytes, menu_event(2048));
    run_keys(bytes);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"x"}));

    // Bound to a key, the procedure's key text shows beside the item.
    ASSERT_EQ(DOCMD("macro-to-key ins FN7"), TRUE);
    about_to_show(find_path(window->menuBar(), {"&Tools"}));
    EXPECT_EQ(text_of(item), "&Insert x\tF7");

    // A menu of the old tree that opens after the tree changed touches none of its entries.
    QMenu* old_tools = find_path(window->menuBar(), {"&Tools"})->menu();
    ASSERT_EQ(DOCMD("unbind-menu \">&Tools\""), TRUE);
    emit old_tools->aboutToShow();
    mirror->sync();
    emit old_tools->aboutToShow();  // removed from the bar, deleted later: still harmless
    EXPECT_EQ(find_path(window->menuBar(), {"&Tools"}), nullptr);
    expect_same(window->menuBar()->actions(), menu_bar, "");
}

TEST_F(MenuBarTest, WindowListIsReplacedEachTimeTheScreenMenuOpens)
{
    int calls = 0;
    mirror->window_list = [&calls](QMenu* screen) {
        ++calls;
        screen->addSeparator();
        screen->addAction(QStringLiteral("&1 main"))->setData(0xE000);
    };
    QAction* screen = find_path(window->menuBar(), {"S&creen"});
    qsizetype model_count = static_cast<qsizetype>(screen_popup->items.size());
    about_to_show(screen);
    about_to_show(screen);
    EXPECT_EQ(calls, 2);
    QList<QAction*> actions = mirror->screen_menu()->actions();
    ASSERT_EQ(actions.size(), model_count + 2);
    EXPECT_EQ(actions.last()->data().toInt(), 0xE000);
    // The model's own items still line up with their actions.
    EXPECT_EQ(actions[0]->data().toInt(), 272);
}

}  // namespace
