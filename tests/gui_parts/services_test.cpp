// Desktop services: the clipboard behind the clipboard commands, the help viewer, the main help
// file, the window-system menu items and their installation.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <string>

#include "clip.hpp"
#include "editor_fixture.hpp"
#include "exec.hpp"
#include "file_helpers.hpp"
#include "globals.hpp"
#include "kabout.hpp"
#include "kfiledlg.hpp"
#include "kmenubar.hpp"
#include "kmodes.hpp"
#include "kservices.hpp"
#include "menu.hpp"
#include "profile.hpp"

namespace {

// Matches on the end of the title, so the full path of the file must close it. Hidden windows are
// passed over, which keeps a closed viewer that still exists as an object from being found. The
// browser belongs to its window, so the pointer must not be used once that viewer has been closed.
QTextBrowser* viewer_for(const std::string& file)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().endsWith(QString::fromStdString(file)))
            return w->findChild<QTextBrowser*>();
    return nullptr;
}

// Each comparison adds 0 or 1. Only visible windows count, so a viewer drops out as soon as it is
// hidden, whether or not its object has been deleted.
int open_viewers()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->windowTitle().startsWith(QStringLiteral("KavroWrite Help - "));
    return n;
}

class ServicesTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        // The UTF-8 locale has to be set before the editor starts, and the clipboard case relies
        // on it for its two-byte letters.
        std::setlocale(LC_ALL, "C.UTF-8");
        // Points the user's configuration directory at a scratch directory, replacing any value
        // from the environment, so that the real settings of whoever runs the tests stay out of
        // the way.
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        start_editor();
        // Stands for an idle editor. Cases set 1 to act as if a command were running and then go
        // back to -1.
        notquiescent = -1;
        frame = std::make_unique<QMainWindow>();
        mdi = new QMdiArea(frame.get());
        // The frame takes ownership of the area here, so destroying the frame also destroys mdi.
        frame->setCentralWidget(mdi);
        // Comes after start_editor, which works on the same shell table when it puts its message
        // recorder in place.
        bar = gui::install_desktop_services(frame.get(), mdi);
        // The clipboard is shared by the whole process, so text left by an earlier case would
        // otherwise show up in this one.
        QGuiApplication::clipboard()->clear();
    }
    // Help viewers are top-level windows that frame.reset() need not reach, so they are closed
    // separately. The hooks are global and outlive the fixture. Actions set by a case capture
    // locals of its body by reference, and those are gone by now, so the table is emptied before
    // anything can call them.
    void TearDown() override
    {
        gui::help_close_all();
        frame.reset();
        shell = ShellOps{};
        menu_front_end = nullptr;
        gui::frame_actions = gui::FrameActions{};
        notquiescent = 0;
    }
    ScratchDir config;
    ScratchDir files;
    // The only owning pointer to the window tree; mdi dangles once it is reset.
    std::unique_ptr<QMainWindow> frame;
    QMdiArea* mdi = nullptr;
    gui::KMenuBar* bar = nullptr;
};

TEST_F(ServicesTest, InstallSetsEveryHookAndBuildsTheMenuBar)
{
    EXPECT_EQ(shell.clipput, gui::clip_put);
    EXPECT_EQ(shell.clipget, gui::clip_get);
    EXPECT_EQ(shell.cliphastext, gui::clip_has_text_now);
    EXPECT_EQ(shell.helpengine, gui::help_engine);
    EXPECT_EQ(shell.filenamedlg, gui::file_name_dialog);
    EXPECT_NE(shell.arrange, nullptr);
    EXPECT_EQ(menu_front_end, gui::menu_action);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->bar(), frame->menuBar());
    // Each top-level item of the menu description must give exactly one action. The cast keeps the
    // comparison between signed sizes.
    EXPECT_EQ(frame->menuBar()->actions().size(), static_cast<qsizetype>(menu_bar.items.size()));
}

TEST_F(ServicesTest, ClipboardCommandsUseTheSystemClipboardWithLinuxLineEnds)
{
    set_text({"one", "tw\xc3\xb6", "three"});
    // The mark stays at the start of "one" and two steps down put the dot at the start of "three".
    // The region is therefore two whole lines, and the copied text ends with a line feed.
    ASSERT_EQ(DOCMD("set-mark"), TRUE);
    ASSERT_EQ(DOCMD("next-line"), TRUE);
    ASSERT_EQ(DOCMD("next-line"), TRUE);
    ASSERT_EQ(DOCMD("clip-region"), TRUE);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntw\u00f6\n"));
    // The editor's own store stays empty, which shows that the text went through the installed
    // hook.
    EXPECT_TRUE(own_clipboard.empty());
    EXPECT_TRUE(clip_has_text());

    // Another program's text, CR LF and binary bytes included, comes back byte for byte.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\u00e9\nc"));
    // Starts from one empty line, so the text after the last line feed, "c", joins it and the
    // result is three lines rather than four. The carriage return of the first line end does not
    // reach the buffer.
    set_text({""});
    ASSERT_EQ(DOCMD("insert-clip"), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"a", "b\xc3\xa9", "c"}));

    // The length must be given: built from the literal alone, the string would stop at the NUL and
    // hold just "x".
    std::string binary("x\0y\x01\n", 5);
    ASSERT_EQ(gui::clip_put(binary.data(), static_cast<long>(binary.size())), TRUE);
    std::string back;
    ASSERT_EQ(gui::clip_get(&back), TRUE);
    EXPECT_EQ(back, binary);

    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(clip_has_text());
    EXPECT_EQ(gui::clip_get(&back), FALSE);
}

TEST_F(ServicesTest, HelpViewerOpensAtTheIndexAContextOrAKey)
{
    std::string html = files / "help.hlp";
    std::string filler;
    // Filler before and between the targets makes the page far taller than the 200-pixel browser,
    // so reaching each one needs a different, larger scroll value.
    for (int i = 0; i < 200; ++i) filler += "<p>filler line " + std::to_string(i) + "</p>\n";
    write_bytes(html, "<html><body><p>Top of help</p>" + filler +
                          "<h1><a name=\"index\"></a>Index</h1>" + filler +
                          "<h2><a name=\"2\"></a>Commands</h2>" + filler +
                          "<p>the word zebra here</p>" + filler + "</body></html>");
    frame->resize(300, 200);

    ASSERT_EQ(gui::help_engine(html.c_str(), ""), TRUE);
    QTextBrowser* browser = viewer_for(html);
    ASSERT_NE(browser, nullptr);
    browser->resize(300, 200);
    QApplication::processEvents();
    // The first call created the viewer before it had its test size. Asking again repeats the jump
    // with the new layout, so the scroll value read next belongs to that size.
    ASSERT_EQ(gui::help_engine(html.c_str(), ""), TRUE);
    int at_index = browser->verticalScrollBar()->value();
    EXPECT_GT(at_index, 0);  // scrolled down to the anchor "index"

    ASSERT_EQ(gui::help_engine(html.c_str(), "2"), TRUE);
    int at_context = browser->verticalScrollBar()->value();
    EXPECT_GT(at_context, at_index);
    EXPECT_EQ(open_viewers(), 1);  // one window per file, reused

    // No anchor has this name, so the key is looked up as text and the word found is left
    // selected.
    ASSERT_EQ(gui::help_engine(html.c_str(), "zebra"), TRUE);
    EXPECT_EQ(browser->textCursor().selectedText().toStdString(), "zebra");

    // Plain text is shown as it stands, and a second file gets a window of its own.
    std::string text = files / "notes.txt";
    write_bytes(text, "plain <b>not bold</b>\n");
    ASSERT_EQ(gui::help_engine(text.c_str(), ""), TRUE);
    ASSERT_NE(viewer_for(text), nullptr);
    EXPECT_EQ(viewer_for(text)->toPlainText().toStdString(), "plain <b>not bold</b>\n");
    EXPECT_EQ(open_viewers(), 2);

    // Drops earlier messages, so that the last one read below comes from the failed open.
    take_messages();
    std::string missing = files / "nosuch.hlp";
    EXPECT_EQ(gui::help_engine(missing.c_str(), ""), FALSE);
    std::vector<std::string> said = take_messages();
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("nosuch.hlp"), std::string::npos);
    EXPECT_EQ(open_viewers(), 2);

    gui::help_close_all();
    QApplication::processEvents();
    EXPECT_EQ(open_viewers(), 0);
}

TEST_F(ServicesTest, HelpMenuItemsOpenTheMainHelpFile)
{
    std::string main_help = files / "kvwin.hlp";
    write_bytes(main_help,
                "<html><body><a name=\"index\"></a><a name=\"1\"></a>Keyboard</body></html>");
    ASSERT_EQ(profile_write("HelpFile", main_help.c_str()), TRUE);
    EXPECT_EQ(gui::main_help_file(), main_help);

    EXPECT_EQ(MENUCOMMAND(289), TRUE);
    EXPECT_NE(viewer_for(main_help), nullptr);

    // Without the profile key: kvwin.hlp where the program is installed.
    ASSERT_EQ(profile_write("HelpFile", ""), TRUE);
    std::string fallback = gui::main_help_file();
    // "/kvwin.hlp" is ten characters long, so this compares the tail of the path and leaves the
    // directory open.
    EXPECT_EQ(fallback.substr(fallback.size() - 10), "/kvwin.hlp");
}

TEST_F(ServicesTest, WindowSystemItemsOpenTheirDialogsAndCallTheFrame)
{
    std::string opened;
    // The command does not return while its modal dialog is open. The zero timer fires inside the
    // dialog's own event loop, reads the title and closes the dialog, which lets MENUCOMMAND come
    // back.
    QTimer::singleShot(0, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        opened = modal->windowTitle().toStdString();
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_EQ(MENUCOMMAND(48), TRUE);
    EXPECT_EQ(opened, std::string("Modes for buffer: ") + curbp->b_bname);

    QTimer::singleShot(0, [&opened] {
        // The cast gives null for any other dialog, so this checks the type as well as giving
        // access to the title label.
        auto* about = dynamic_cast<gui::KAboutDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        opened = about->title()->text().toStdString();
        about->accept();
    });
    notquiescent = 1;  // about still opens while a command runs
    EXPECT_EQ(MENUCOMMAND(296), TRUE);
    EXPECT_EQ(opened, "KavroWrite 3.12");
    notquiescent = -1;

    int normalized = 0;
    int closed = 0;
    gui::frame_actions.normalize = [&normalized] { ++normalized; };
    gui::frame_actions.close = [&closed] { ++closed; };
    EXPECT_EQ(MENUCOMMAND(259), TRUE);
    EXPECT_EQ(MENUCOMMAND(51), TRUE);
    EXPECT_EQ(normalized, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(ServicesTest, ArrangementCommandsActOnTheMdiArea)
{
    frame->resize(800, 600);
    frame->show();
    QMdiSubWindow* a = mdi->addSubWindow(new QWidget);
    QMdiSubWindow* b = mdi->addSubWindow(new QWidget);
    a->show();
    b->show();
    // Maximize and restore act on the active subwindow, so b is made active explicitly.
    mdi->setActiveSubWindow(b);
    QApplication::processEvents();

    ASSERT_EQ(DOCMD("maximize-screen"), TRUE);
    EXPECT_TRUE(b->isMaximized());
    ASSERT_EQ(DOCMD("restore-screen"), TRUE);
    EXPECT_FALSE(b->isMaximized());
    ASSERT_EQ(DOCMD("tile-screens"), TRUE);
    QApplication::processEvents();
    // Tiled windows must not overlap. Cascaded ones, checked next, must overlap but have different
    // corners.
    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
    ASSERT_EQ(DOCMD("cascade-screens"), TRUE);
    QApplication::processEvents();
    EXPECT_NE(a->geometry().topLeft(), b->geometry().topLeft());
    EXPECT_TRUE(a->geometry().intersects(b->geometry()));

    // A frame with its own arrangement gets the requests instead.
    int how = -1;
    int flag = -1;
    // The handler only records the request. The argument 1 typed before the command name must
    // arrive as the flag.
    gui::frame_actions.arrange = [&how, &flag](ScreenArrangement h, int f) {
        how = static_cast<int>(h);
        flag = f;
        return TRUE;
    };
    ASSERT_EQ(DOCMD("1 tile-screens"), TRUE);
    EXPECT_EQ(how, static_cast<int>(ScreenArrangement::tile));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(MENUCOMMAND(272), TRUE);
    EXPECT_EQ(how, static_cast<int>(ScreenArrangement::cascade));
}

TEST_F(ServicesTest, ScreenMenuListsTheWindowsAndActivatesTheChosenOne)
{
    frame->resize(800, 600);
    frame->show();
    QMdiSubWindow* a = mdi->addSubWindow(new QWidget);
    QMdiSubWindow* b = mdi->addSubWindow(new QWidget);
    a->setWindowTitle(QStringLiteral("main"));
    b->setWindowTitle(QStringLiteral("notes"));
    a->show();
    b->show();
    mdi->setActiveSubWindow(b);
    QApplication::processEvents();

    QMenu* screen = bar->screen_menu();
    ASSERT_NE(screen, nullptr);
    // Window entries are told from the fixed items by their number. An action without data reads
    // as 0 and is left out.
    auto list = [screen] {
        QList<QAction*> out;
        for (QAction* action : screen->actions())
            if (action->data().toInt() >= MENU_MDI_FIRST)
                out.append(action);
        return out;
    };
    // Emitting the signal refreshes the list without popping up the menu.
    emit screen->aboutToShow();
    emit screen->aboutToShow();  // listed once however often the menu opens
    QList<QAction*> windows = list();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->text().toStdString(), "&1 main");
    EXPECT_EQ(windows[1]->text().toStdString(), "&2 notes");
    EXPECT_EQ(windows[0]->data().toInt(), MENU_MDI_FIRST);
    EXPECT_FALSE(windows[0]->isChecked());
    EXPECT_TRUE(windows[1]->isChecked());
    windows[0]->trigger();
    EXPECT_EQ(mdi->activeSubWindow(), a);

    notquiescent = 1;  // while a command runs the list is greyed and ignored
    emit screen->aboutToShow();
    windows = list();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_FALSE(windows[1]->isEnabled());
    // A disabled action ignores trigger(), so it is enabled by hand to reach the handler, which
    // must itself refuse while a command runs. Window a, chosen earlier, therefore stays active.
    windows[1]->setEnabled(true);
    windows[1]->trigger();
    EXPECT_EQ(mdi->activeSubWindow(), a);
}

}  // namespace
