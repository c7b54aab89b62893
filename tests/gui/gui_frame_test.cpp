// The desktop front end driven through its real frame on the offscreen platform: typed keys reach
// the buffer through the input queue, screens paint their physical rows in the palette's
// colours, screens are sub-windows that resize the editor's screen, and closing asks about
// modified buffers. Each test runs the editor once, in a process of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "buffer.hpp"
#include "globals.hpp"
#include "gui/gui_internal.hpp"
#include "gui_support.hpp"
#include "inqueue.hpp"
#include "menumodel.hpp"
#include "records.hpp"

namespace {

// The key goes in as a press with Control held. Its effect shows only once the command loop has
// read it, so the tests look for the result in a later when_idle step.
void ctrl(Qt::Key key)
{
    press(key, Qt::ControlModifier);
}

// Runs a named command through the command line: Esc x name Enter.
void command(const QString& name)
{
    // Return ends only the name. A command that asks for an argument gets it from the caller
    // afterwards, as "run" is followed by "spin" and another Return.
    press(Qt::Key_Escape);
    type_text(QStringLiteral("x"));
    type_text(name);
    press(Qt::Key_Return);
}

// Types Ctrl+X Ctrl+C, which ends the run without a question only while no buffer counts as
// changed. A test that has typed text therefore saves it or runs unmark-buffer in an earlier step.
void leave_unmodified()
{
    ctrl(Qt::Key_X);
    ctrl(Qt::Key_C);
}

// Walks the ring of lines from the one after the header until it is back at the header, which
// holds no text of its own. Every line gets a newline, so a buffer with the single line "still
// here" gives "still here\n" and a ring with nothing but its header gives an empty string.
std::string buffer_text(BUFFER* bp)
{
    std::string text;
    for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        // The length is passed along so that the copy does not depend on a terminator in the
        // line's text.
        text.append(lp->l_text, static_cast<std::size_t>(llength(lp)));
        text += '\n';
    }
    return text;
}

// The action of the frame's menu bar whose item has the identifier, searched through the popups.
QAction* menu_action(const QList<QAction*>& actions, int id)
{
    for (QAction* action : actions) {
        // Popups and separators are passed over, so only a real item can match. An action without
        // data reads as 0, which makes 0 useless as an identifier to search for.
        if (!action->isSeparator() && action->menu() == nullptr && action->data().toInt() == id)
            return action;
        // A popup without a match does not end the search: the loop goes on with the next action
        // on this level.
        if (action->menu() != nullptr)
            if (QAction* found = menu_action(action->menu()->actions(), id))
                return found;
    }
    return nullptr;
}

// The labels keep their "&" mnemonic marks, so expected lists must spell them too.
QStringList bar_labels()
{
    QStringList labels;
    for (QAction* action : gui::frame->menuBar()->actions()) labels << action->text();
    return labels;
}

}  // namespace

// A failing procedure shows the message history in its dialog, the last text in view.
TEST(GuiFrame, MessageHistoryIsADialogOfTheTexts)
{
    GuiRun gui;
    write_bytes(gui.dir() / "a.txt", "abc\n");
    // The procedure's second line names a command that does not exist. Binding it to F5 makes it
    // fail when the key is pressed, not while the start-up file is read.
    gui.startup(
        "store-procedure bad\n    write-message \"first\"\n    no-such-command\n!endm\n"
        "macro-to-key bad FN5\n");
    QStringList shown;
    QString caption;
    bool checked = false;
    when_idle([&] {
        // The dialog is modal and holds up the command loop, so a later idle step could not close
        // it. A timer still fires in the dialog's own event loop and has to be running before the
        // key is pressed.
        auto* timer = new QTimer;
        // The timer pointer is captured by value because it is local to this step, which may be
        // over when the timer fires. The other captures belong to the test body, which lasts until
        // the run has ended.
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Until the history dialog is the active modal window, each tick just returns and the
            // next one looks again 20 ms later.
            if (dialog == nullptr || dialog->objectName() != QStringLiteral("MLHIST"))
                return;
            // Stopping comes first: deleteLater only takes effect back in an event loop, and
            // another tick must not handle the dialog twice.
            timer->stop();
            timer->deleteLater();
            caption = dialog->windowTitle();
            if (auto* list = dialog->findChild<QListWidget*>(QStringLiteral("390"))) {
                for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
                EXPECT_EQ(list->currentRow(), list->count() - 1);
            }
            // Closing the dialog lets the command loop go on to the next step, so the texts have
            // to be copied out before this.
            dialog->accept();
        });
        timer->start(20);
        press(Qt::Key_F5);
    });
    when_idle([&] {
        checked = true;
        leave_unmodified();
    });
    gui.run({"a.txt"});
    // Without this flag a run that ended before its last step would pass with that step's checks
    // never made. The other tests use their flags in the same way.
    EXPECT_TRUE(checked);
    EXPECT_EQ(caption, QStringLiteral("KavroWrite - Message history"));
    // Has to be fatal, because last() below must not be called on an empty list.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.contains(QStringLiteral("[No such function]")))
        << shown.join("|").toStdString();
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("%Macro Failed")))
        << shown.join("|").toStdString();
}

// Dragging the upper pane's mode line with the mouse moves the boundary: one pane grows by the
// rows the other loses.
TEST(GuiFrame, DraggingAModeLineResizesTwoPanes)
{
    GuiRun gui;
    write_bytes(gui.dir() / "a.txt", "one\ntwo\nthree\n");
    int upper = 0;
    int lower = 0;
    int mode_row = 0;
    // Gives the middle of a cell. Half a cell is added to its corner so that a rounding error of a
    // pixel cannot land in the neighbouring cell.
    auto at = [](int col, int row) {
        QPoint p = gui::CELLTOCLIENT(col, row);
        return p + QPoint(gui::KavroCM.SizeX / 2, gui::KavroCM.SizeY / 2);
    };
    bool checked = false;
    when_idle([] {
        ctrl(Qt::Key_X);
        type_text(QStringLiteral("2"));
    });
    when_idle([&] {
        ASSERT_NE(wheadp->w_wndp, nullptr);
        upper = wheadp->w_ntrows;
        lower = wheadp->w_wndp->w_ntrows;
        // The mode line lies directly below the pane's text: a pane with top row 0 and 10 text
        // rows has it in row 10.
        mode_row = wheadp->w_toprow + wheadp->w_ntrows;
        QTest::mousePress(current_view()->viewport(), Qt::LeftButton, {}, at(10, mode_row));
    });
    // The drag is split into steps so that the editor handles each movement before the next
    // arrives. The release comes at the cell of the last movement and adds no distance.
    when_idle([&] { QTest::mouseMove(current_view()->viewport(), at(10, mode_row + 2)); });
    when_idle([&] { QTest::mouseMove(current_view()->viewport(), at(10, mode_row + 3)); });
    when_idle([&] {
        QTest::mouseRelease(current_view()->viewport(), Qt::LeftButton, {}, at(10, mode_row + 3));
    });
    when_idle([&] {
        // The pointer went down three rows in all, not two plus three, since both movements are
        // measured from the same starting row.
        EXPECT_EQ(wheadp->w_ntrows, upper + 3);
        EXPECT_EQ(wheadp->w_wndp->w_ntrows, lower - 3);
        checked = true;
        leave_unmodified();
    });
    gui.run({"a.txt"});
    EXPECT_TRUE(checked);
}

// The vertical scroll bar follows the pane and moves it: a line step, a page step and a drag of
// the thumb each scroll the text.
TEST(GuiFrame, VerticalScrollBarFollowsAndMovesThePane)
{
    GuiRun gui;
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
    write_bytes(gui.dir() / "a.txt", text);
    // Counts from the buffer's first line to the line at the top of the pane, starting at 1, so
    // the result can be compared with the number in the line's own text.
    auto top_line = [] {
        int n = 1;
        for (LINE* lp = lforw(curbp->b_linep); lp != curwp->w_linep; lp = lforw(lp)) ++n;
        return n;
    };
    QScrollBar* bar = nullptr;
    bool checked = false;
    when_idle([&] {
        bar = current_view()->verticalScrollBar();
        EXPECT_TRUE(bar->isVisible());
        // The limit is loose because the exact maximum may depend on the height of the pane; the
        // file has 200 lines.
        EXPECT_GE(bar->maximum(), 150);
        EXPECT_EQ(top_line(), 1);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    });
    when_idle([&] {
        EXPECT_EQ(top_line(), 2);
        EXPECT_EQ(physical_row(first_screen, 0), "line 2");
        EXPECT_EQ(bar->value(), top_line() + 1);  // the range counts the buffer's header line
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    });
    when_idle([&] {
        EXPECT_GT(top_line(), 2 + curwp->w_ntrows / 2);
        emit bar->sliderMoved(101);
    });
    when_idle([&] {
        EXPECT_EQ(top_line(), 100);
        EXPECT_EQ(physical_row(first_screen, 0), "line 100");
        checked = true;
        leave_unmodified();
    });
    gui.run({"a.txt"});
    EXPECT_TRUE(checked);
}

// The frame shows the editor's menu model: its pull-downs, an item the start-up file added, and
// an item chosen there runs its command in the command loop.
TEST(GuiFrame, MenuBarMirrorsTheMenuModelAndRunsItsItems)
{
    GuiRun gui;
    write_bytes(gui.dir() / "a.txt", "abc\n");
    gui.startup("bind-to-menu count-words \">&Tools>&Count\"\n");
    bool checked = false;
    when_idle([&] {
        EXPECT_EQ(bar_labels(), (QStringList{"&File", "&Edit", "&Search", "E&xecute",
                                             "&Miscellaneous", "S&creen", "&Help", "&Tools"}));
        EXPECT_NE(menu_action(gui::frame->menuBar()->actions(), MENU_DYN_FIRST), nullptr);
        // The mark has to be unset here, or the check in the next step would prove nothing about
        // the menu item.
        EXPECT_EQ(curwp->w_markp[0], nullptr);
        QAction* set_mark = menu_action(gui::frame->menuBar()->actions(), 83);
        ASSERT_NE(set_mark, nullptr);
        // The chosen command runs in the command loop, not inside this call, so its result is
        // checked one step later.
        set_mark->trigger();
    });
    when_idle([&] {
        EXPECT_NE(curwp->w_markp[0], nullptr);
        checked = true;
        leave_unmodified();
    });
    gui.run({"a.txt"});
    EXPECT_TRUE(checked);
}

// Follows five typed letters the whole way: into the physical row in front of "abc", onto the
// painted image with the caret in column 5, and through a save into the file.
TEST(GuiFrame, TypedKeysReachTheBufferAndArePaintedWithTheCaret)
{
    GuiRun gui;
    write_bytes(gui.dir() / "a.txt", "abc\n");
    bool checked = false;
    when_idle([] { type_text(QStringLiteral("Hello")); });
    when_idle([&] {
        EXPECT_EQ(physical_row(first_screen, 0), "Helloabc");
        QImage image = grab_view(current_view());
        // Text in palette entry 7 on entry 0; the caret under the cell after "Hello".
        EXPECT_TRUE(cell_has_color(image, 0, 0, gui::KavroPalette[7]));
        // Column 40 is far to the right of the eight characters of text, so only the background
        // can show there.
        EXPECT_EQ(cell_background(image, 40, 0), gui::KavroPalette[0]);
        EXPECT_FALSE(cell_has_color(image, 40, 1, gui::KavroPalette[7]));
        QRect caret = current_view()->caret_rect(0, 5);
        EXPECT_EQ(image.pixelColor(caret.center()), gui::KavroPalette[7]);
        // The mode line is drawn reversed: its blank cells take the text colour.
        int mode_row = curwp->w_ntrows;
        EXPECT_EQ(cell_background(image, 60, mode_row), gui::KavroPalette[7]);
        // Saving puts the text into the file for the next step to compare, and leaves the buffer
        // unmodified so that the editor can quit.
        ctrl(Qt::Key_X);
        ctrl(Qt::Key_S);
    });
    when_idle([&] {
        EXPECT_EQ(read_bytes(gui.dir() / "a.txt"), "Helloabc\n");
        checked = true;
        leave_unmodified();
    });
    EXPECT_EQ(gui.run({"a.txt"}), 0);
    EXPECT_TRUE(checked);
}

// Measures the painting of a second character by the difference of a running cell counter. The
// first character is typed only to get the one-time repaint of the mode line out of the way.
TEST(GuiFrame, TypingOneCharacterRepaintsOnlyTheCellsAroundIt)
{
    GuiRun gui;
    write_bytes(gui.dir() / "a.txt", "abc\n");
    long long before = 0;
    when_idle([] { type_text(QStringLiteral("x")); });
    when_idle([&] {
        QApplication::processEvents();  // the first change marks the mode line too
        // Read after the pending paints and before the key is sent; in any other order the
        // difference would include the first character's cells or miss the second's.
        before = gui::cells_painted;
        type_text(QStringLiteral("y"));
    });
    when_idle([&] {
        // Painting may still be waiting in Qt's event queue, and the counter moves only when it is
        // done.
        QApplication::processEvents();
        long long drawn = gui::cells_painted - before;
        // A count of zero would satisfy the upper limit below as well, so this makes sure that
        // something was painted.
        EXPECT_GT(drawn, 0);
        EXPECT_LT(drawn, first_screen->s_ncol);  // far fewer than one full row
        EXPECT_EQ(physical_row(first_screen, 0), "xyabc");
        command(QStringLiteral("unmark-buffer"));
    });
    when_idle([] { leave_unmodified(); });
    EXPECT_EQ(gui.run({"a.txt"}), 0);
}

// Takes one run from a split pane to a second screen and back: a new screen becomes the first in
// the list and the active sub-window, activating the other window reverses that, and closing works
// until one window is left.
TEST(GuiFrame, SplitAndSecondScreenAsSecondSubWindow)
{
    GuiRun gui;
    write_bytes(gui.dir() / "a.txt", "one\ntwo\n");
    bool checked = false;
    when_idle([] {
        ctrl(Qt::Key_X);
        type_text(QStringLiteral("2"));
    });
    when_idle([&] {
        // Two panes, each with its mode line, over the same text.
        int rows = first_screen->s_nrow;
        EXPECT_EQ(physical_row(first_screen, 0), "one");
        // The second pane starts below the first one's text and its mode line: with 10 text rows
        // these fill rows 0 to 9, the mode line is row 10 and the second pane begins in row 11.
        int second_top = wheadp->w_ntrows + 1;
        EXPECT_EQ(physical_row(first_screen, second_top), "one");
        EXPECT_NE(physical_row(first_screen, second_top - 1).find("a.txt"), std::string::npos);
        EXPECT_NE(physical_row(first_screen, rows - 1).find("a.txt"), std::string::npos);
        command(QStringLiteral("find-screen"));
        type_text(QStringLiteral("second"));
        press(Qt::Key_Return);
    });
    when_idle([&] {
        QList<QMdiSubWindow*> subs = gui::frame->mdi->subWindowList();
        EXPECT_EQ(subs.size(), 2);
        // first_screen is the selected screen, not the oldest one, so the new screen's name is
        // expected here and "MAIN" again after the switch.
        EXPECT_STREQ(first_screen->s_screen_name, "second");
        EXPECT_EQ(gui::frame->mdi->activeSubWindow(), current_view()->sub);
        EXPECT_EQ(current_view()->sub->windowTitle(), QStringLiteral("second"));
        EXPECT_NE(physical_row(first_screen, first_screen->s_nrow - 1).find("a.txt"),
                  std::string::npos);
        // Activating the first window selects its screen again.
        gui::frame->mdi->activateNextSubWindow();
    });
    when_idle([&] {
        // The loop below closes every window but the current one, so it relies on MAIN being
        // selected by now.
        EXPECT_STREQ(first_screen->s_screen_name, "MAIN");
        // Closing the other window through its system menu frees that screen.
        for (QMdiSubWindow* sub : gui::frame->mdi->subWindowList())
            if (sub != current_view()->sub)
                sub->close();
    });
    when_idle([&] {
        // Lets the closing of the window finish before the sub-windows and screens are counted.
        QApplication::processEvents();
        EXPECT_EQ(gui::frame->mdi->subWindowList().size(), 1);
        EXPECT_EQ(first_screen->s_next_screen, nullptr);
        // The last screen never closes.
        current_view()->sub->close();
    });
    when_idle([&] {
        EXPECT_EQ(gui::frame->mdi->subWindowList().size(), 1);
        checked = true;
        leave_unmodified();
    });
    EXPECT_EQ(gui.run({"a.txt"}), 0);
    EXPECT_TRUE(checked);
}

// Checks how the digits of $palette turn into colours, three to an entry for red, green and blue,
// both from the start-up file and when set by a running command.
TEST(GuiFrame, PaletteChangesThePaintedColours)
{
    GuiRun gui;
    gui.startup("set $palette \"007\"\n");
    write_bytes(gui.dir() / "a.txt", "abc\n");
    when_idle([] {
        // A digit counts 32 steps, so "007" gives red 0, green 0 and blue 7 * 32 = 224.
        EXPECT_EQ(gui::KavroPalette[0], QColor(0, 0, 224));
        // Three digits fill entry 0 only, so entry 1 must not be affected by them.
        EXPECT_EQ(gui::KavroPalette[1], QColor(128, 0, 0));
        QImage image = grab_view(current_view());
        EXPECT_EQ(cell_background(image, 40, 1), QColor(0, 0, 224));
        // Junk: every character that is not a digit 0 to 7 gives 255.
        command(QStringLiteral("set"));
        type_text(QStringLiteral("$palette"));
        press(Qt::Key_Return);
        type_text(QStringLiteral("x9!#"));
        press(Qt::Key_Return);
    });
    when_idle([] {
        EXPECT_EQ(gui::KavroPalette[0], QColor(255, 255, 255));
        // The fourth junk character falls on the red of entry 1 and makes it 255; the string ends
        // there, so green and blue are 0.
        EXPECT_EQ(gui::KavroPalette[1], QColor(255, 0, 0));
        QImage image = grab_view(current_view());
        EXPECT_EQ(cell_background(image, 40, 1), QColor(255, 255, 255));
        leave_unmodified();
    });
    EXPECT_EQ(gui.run({"a.txt"}), 0);
}

// Shrinks the sub-window twice, first to an ordinary size and then to less than a usable one, and
// then types to show that the editor still works at the least size.
TEST(GuiFrame, ResizingASubWindowResizesTheScreen)
{
    GuiRun gui;
    bool checked = false;
    when_idle([] {
        // The window has to be in its normal state for the size set next to hold.
        current_view()->sub->showNormal();
        current_view()->sub->resize(400, 300);
    });
    when_idle([&] {
        QApplication::processEvents();
        gui::KScreenView* view = current_view();
        QSize client = view->viewport()->size();
        // The expected size comes from the viewport, since the window's frame and scroll bars take
        // room from the 400 by 300 pixels. A screen never has fewer than 10 columns or 3 rows.
        EXPECT_EQ(first_screen->s_ncol, std::max(10, gui::DISPLAYABLECOLUMNS(client.width())));
        EXPECT_EQ(first_screen->s_nrow, std::max(3, gui::DISPLAYABLEROWS(client.height())));
        // Smaller than one row: the screen keeps its least size and nothing breaks.
        view->sub->resize(60, 30);
    });
    when_idle([&] {
        QApplication::processEvents();
        EXPECT_GE(first_screen->s_nrow, 3);
        type_text(QStringLiteral("still here"));
    });
    when_idle([&] {
        EXPECT_EQ(buffer_text(curbp), "still here\n");
        checked = true;
        // The typed text would otherwise make the exit ask a question; the mark is removed in this
        // step and the editor left in the next.
        command(QStringLiteral("unmark-buffer"));
    });
    when_idle([] { leave_unmodified(); });
    EXPECT_EQ(gui.run({}), 0);
    EXPECT_TRUE(checked);
}

// A procedure that runs long enough for several yields.
constexpr const char* spin_procedure =
    "store-procedure spin\n"
    "    set %i 0\n"
    "    !while &les %i 3000\n"
    "        set %i &add %i 1\n"
    "    !endwhile\n"
    "!endm\n";

// Tries a resize while a procedure runs, expects the sizes to stay, and repeats it when the editor
// is idle. The second attempt shows that the refusal came from the running command and not from
// the size asked for.
TEST(GuiFrame, ResizeIsRefusedWhileALongCommandRuns)
{
    GuiRun gui;
    // The short time slice makes the procedure yield often, which gives the busy step its chance
    // to run in the middle of it.
    gui.profile("[KavroWrite]\nTimeSlice=5\n");
    gui.startup(spin_procedure);
    bool busy_checked = false;
    QSize before;
    when_idle([&] {
        current_view()->sub->showNormal();
        current_view()->sub->resize(500, 300);
    });
    when_idle([&] {
        QApplication::processEvents();
        command(QStringLiteral("run"));
        type_text(QStringLiteral("spin"));
        press(Qt::Key_Return);
    });
    int rows_before = 0;
    when_busy([&] {
        gui::KScreenWindow* sub = current_view()->sub;
        before = sub->size();
        rows_before = first_screen->s_nrow;
        sub->resize(before + QSize(80, 80));
        // The frame is resized as well, because a change of the outer window must not reach the
        // screen either.
        gui::frame->resize(gui::frame->size() + QSize(50, 50));
        QApplication::processEvents();
        EXPECT_EQ(sub->size(), before);
        EXPECT_EQ(first_screen->s_nrow, rows_before);
        // Shows that the command was still running when the resize was tried; otherwise the equal
        // sizes above would mean nothing.
        EXPECT_GT(notquiescent, 0);
        busy_checked = true;
    });
    when_idle([&] {
        EXPECT_TRUE(busy_checked);
        // Quiet again: the same resize now goes through to the screen.
        current_view()->sub->resize(before + QSize(80, 80));
    });
    when_idle([&] {
        QApplication::processEvents();
        EXPECT_EQ(current_view()->sub->size(), before + QSize(80, 80));
        EXPECT_GT(first_screen->s_nrow, rows_before);
        leave_unmodified();
    });
    EXPECT_EQ(gui.run({}), 0);
    EXPECT_TRUE(busy_checked);
}

// Posts far more keys than anyone types while a procedure runs, then compares the buffer with the
// exact sequence, so that a lost, doubled or swapped key shows up.
TEST(GuiFrame, AStormOfKeysDuringALongCommandIsNeverLost)
{
    GuiRun gui;
    gui.profile("[KavroWrite]\nTimeSlice=5\n");
    gui.startup(spin_procedure);
    constexpr int storm = 10000;
    bool checked = false;
    when_idle([] {
        command(QStringLiteral("run"));
        type_text(QStringLiteral("spin"));
        press(Qt::Key_Return);
    });
    when_busy([] {
        for (int i = 0; i < storm; ++i) {
            QChar c = QChar('a' + i % 26);
            // Posted events wait in Qt's queue and are delivered when the editor next handles
            // events. Qt takes ownership of them, so each needs its own heap object.
            QCoreApplication::postEvent(
                current_view(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(c)));
        }
    });
    when_idle([&] {
        std::string expected;
        // Repeats the storm's rule, in which the letters start over after z: key 25 is "z" and key
        // 26 is "a" again.
        for (int i = 0; i < storm; ++i) expected += static_cast<char>('a' + i % 26);
        EXPECT_EQ(buffer_text(curbp), expected + "\n");
        // Keys set aside while the input queue was full must all have been taken back by the time
        // the editor is idle.
        EXPECT_EQ(gui::overflow_size(), 0u);
        checked = true;
        command(QStringLiteral("unmark-buffer"));
    });
    when_idle([] { leave_unmodified(); });
    EXPECT_EQ(gui.run({}), 0);
    EXPECT_TRUE(checked);
}

// Closes the frame twice with a changed buffer. No must leave the frame, the exit flag and the
// change as they were; Yes ends the run and drops the change.
TEST(GuiFrame, ClosingWithModifiedBuffersAsksAndNoKeepsEverything)
{
    GuiRun gui;
    write_bytes(gui.dir() / "a.txt", "abc\n");
    bool asked = false;
    when_idle([] { type_text(QStringLiteral("x")); });
    when_idle([&] {
        // The answer has to be arranged first, because close() does not return until the question
        // is answered.
        answer_next_box(QMessageBox::No);
        EXPECT_FALSE(gui::frame->close());
        EXPECT_TRUE(gui::frame->isVisible());
        EXPECT_FALSE(eexitflag);
        EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
        asked = true;
    });
    when_idle([&] {
        EXPECT_EQ(physical_row(first_screen, 0), "xabc");
        answer_next_box(QMessageBox::Yes);
        gui::frame->close();
    });
    EXPECT_EQ(gui.run({"a.txt"}), 0);
    EXPECT_TRUE(asked);
    // Leaving anyway does not save.
    EXPECT_EQ(read_bytes(gui.dir() / "a.txt"), "abc\n");
}

// Drops a thousand names at once and checks both halves of the path: the few bytes that tell the
// editor where the drop was, and the buffer that holds the names.
TEST(GuiFrame, DroppedFilesFillTheDroppedFilesBuffer)
{
    GuiRun gui;
    constexpr int files = 1000;
    bool checked = false;
    when_idle([&] {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (int i = 0; i < files; ++i)
            urls << QUrl::fromLocalFile(QString::fromStdString(gui.dir() / "f") +
                                        QString::number(i));
        data->setUrls(urls);
        gui::KScreenView* view = current_view();
        QPoint at = gui::CELLTOCLIENT(3, 2) + QPoint(1, 1);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // Qt delivers a drop only inside its own drag loop: the view's handler gets it directly.
        gui::drop_message(view, &drop);
        // The drop event does not own its data, so the test frees it; the handler must be finished
        // with it when it returns.
        delete data;
        // Queued: 0, mouse, column, row, "!".
        EXPECT_EQ(in_free, IN_QSIZE - 5);
        EXPECT_EQ(in_buf[in_next], 0);
        // The queue is a ring, so the five bytes may continue at its start; each index is wrapped
        // for that reason. The next two bytes are the column 3 and row 2 of the drop point.
        EXPECT_EQ(in_buf[(in_next + 1) % IN_QSIZE], 0x10);
        EXPECT_EQ(in_buf[(in_next + 2) % IN_QSIZE], 3);
        EXPECT_EQ(in_buf[(in_next + 3) % IN_QSIZE], 2);
        EXPECT_EQ(in_buf[(in_next + 4) % IN_QSIZE], '!');
    });
    when_idle([&] {
        BUFFER* bp = BFIND("Dropped files", FALSE, 0);
        EXPECT_NE(bp, nullptr);
        std::string text = bp != nullptr ? buffer_text(bp) : "";
        // The first line names the screen the files were dropped on, and the names follow it.
        EXPECT_EQ(text.substr(0, 5), "MAIN\n");
        EXPECT_NE(text.find(gui.dir() / "f0\n"), std::string::npos);
        EXPECT_NE(text.find(gui.dir() / "f999\n"), std::string::npos);
        // One line for the screen and one for each file: 1 + 1000 = 1001.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), files + 1);
        checked = true;
        leave_unmodified();
    });
    EXPECT_EQ(gui.run({}), 0);
    EXPECT_TRUE(checked);
}
