// The desktop front end's dispatch. The editor core runs on the main thread inside kavro();
// whenever the cell-grid driver waits for a key, pauses or yields in a long operation, it comes
// here and Qt's events are dispatched; the handlers only queue bytes and return. Also the exit
// path, the questions as message boxes, the busy cursors and the process entry.
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "display.hpp"
#include "eval.hpp"
#include "fileio.hpp"
#include "globals.hpp"
#include "grid.hpp"
#include "gui/gui.hpp"
#include "gui/gui_instance.hpp"
#include "gui/gui_internal.hpp"
#include "gui/kfontdlg.hpp"
#include "gui/kmenubar.hpp"
#include "gui/kservices.hpp"
#include "inqueue.hpp"
#include "main.hpp"
#include "profile.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "signals.hpp"
#include "term.hpp"

namespace gui {
namespace {

std::optional<EditorExit> parked;  // an exit caught in a handler, thrown again after dispatch
int grinder_index = 0;
int prev_grinder_index = -1;
bool hourglass_on = false;
int nap_id = 0;
bool step_scheduled = false;
bool destroyed = false;
int shown_busy_cursor = -1;
QCursor* grinder[8] = {};
QCursor* screen_cursor = nullptr;
QCursor* not_quiescent_cursor = nullptr;
QTimer* blink_timer = nullptr;

struct CaretDrawn
{
    KScreenView* view = nullptr;
    QRect rect;
    bool message_line = false;
} caret_drawn;

// A termination signal wakes the dispatch; the grid acts on it as soon as the dispatch returns.
// A modal dialog dispatches on its own until it is closed, so it is closed as if cancelled, and
// the code that opened it meets the signal as the dialog returns (rethrow_parked).
void watch_signals()
{
    if (grid_signal_fd() < 0)
        return;
    auto* notifier = new QSocketNotifier(grid_signal_fd(), QSocketNotifier::Read, frame);
    QObject::connect(notifier, &QSocketNotifier::activated, frame, [notifier] {
        notifier->setEnabled(false);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (dialog != nullptr && dialog->isVisible() && dialog->isModal())
                dialog->reject();
        }
    });
}

// One pass of Qt's dispatch, then whatever a handler asked for: a parked exit, a signal, the
// frame's destruction.
void dispatch(QEventLoop::ProcessEventsFlags flags)
{
    QCoreApplication::processEvents(flags);
    rethrow_parked();  // a signal too
    if (quit_pending) {
        quit_pending = false;
        throw EditorExit{eexitval};
    }
}

// A test step waiting for the editor to be idle runs as the next event.
void schedule_idle_step()
{
    if (step_scheduled || idle_steps.empty())
        return;
    step_scheduled = true;
    QTimer::singleShot(0, frame, [] {
        step_scheduled = false;
        // Input that arrived in the same dispatch is still to be read: not idle after all.
        if (idle_steps.empty() || in_check() || overflow_size() != 0)
            return;
        auto step = std::move(idle_steps.front());
        idle_steps.pop_front();
        guard(step);
    });
}

void set_hourglass(bool hg)
{
    if (hg == hourglass_on && (!hg || grinder_index == prev_grinder_index))
        return;
    prev_grinder_index = grinder_index;
    QCursor cursor = flickcode || grinder[grinder_index] == nullptr ? QCursor(Qt::WaitCursor)
                                                                    : *grinder[grinder_index];
    if (hg && !hourglass_on)
        QGuiApplication::setOverrideCursor(cursor);
    else if (hg)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::restoreOverrideCursor();
    hourglass_on = hg;
}

void load_cursors()
{
    for (int i = 0; i < 8; ++i)
        grinder[i] = new QCursor(QPixmap(QStringLiteral(":/Grinder%1").arg(i + 1)), 16, 16);
    screen_cursor = new QCursor(QPixmap(QStringLiteral(":/ScreenCursor")), 16, 16);
    not_quiescent_cursor = new QCursor(QPixmap(QStringLiteral(":/NotQuiescentCursor")), 1, 1);
}

void free_cursors()
{
    for (QCursor*& c : grinder) {
        delete c;
        c = nullptr;
    }
    delete screen_cursor;
    delete not_quiescent_cursor;
    screen_cursor = not_quiescent_cursor = nullptr;
}

int gui_yesno(const char* prompt)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("KavroWrite"),
                    QString::fromLocal8Bit(prompt), QMessageBox::Yes | QMessageBox::No, frame);
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    int answer = box.exec();
    rethrow_parked();
    return answer == QMessageBox::Yes ? TRUE : FALSE;
}

int gui_abort(const char* message)
{
    while (*message == '%') ++message;
    QString text = QString::fromLocal8Bit(message) + QStringLiteral("\tAbort KavroWrite ?");
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text,
                    QMessageBox::Yes | QMessageBox::No, frame);
    box.setDefaultButton(QMessageBox::No);
    int answer = box.exec();
    rethrow_parked();
    if (answer == QMessageBox::Yes) {
        eexitval = -1;
        throw EditorExit{-1};
    }
    return FALSE;
}

// The message history: the texts in a list with the last one scrolled into view, closed by OK.
void gui_mlhistory(const char* const* texts, int count)
{
    QDialog dialog(frame);
    dialog.setObjectName(QStringLiteral("MLHIST"));
    dialog.setWindowTitle(QStringLiteral("KavroWrite - Message history"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("390"));
    for (int i = 0; i < count; ++i) list->addItem(QString::fromLocal8Bit(texts[i]));
    layout->addWidget(list);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    if (count > 0) {
        list->setCurrentRow(count - 1);
        list->clearSelection();
    }
    dialog.resize(QSize(60 * KavroCM.SizeX, 12 * KavroCM.SizeY));
    dialog.exec();
    rethrow_parked();
}

int gui_spal(const char* palette)
{
    return SPAL(palette);
}

// "InitialSize": the words optimize, maximize, minimize or icon, anywhere, in any case.
void show_frame(KFrame& f)
{
    QString initial = QString::fromStdString(profile_string("InitialSize", "")).toLower();
    QSize client = MINIMUMCLIENTSIZE(80, 30);
    f.resize(client.width() + 40, client.height() + 80);
    if (initial.contains(QStringLiteral("optimize"))) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            f.setGeometry(screen->availableGeometry());
        f.move(0, 0);
    }
    if (initial.contains(QStringLiteral("maximize")))
        f.showMaximized();
    else if (initial.contains(QStringLiteral("minimize")) ||
             initial.contains(QStringLiteral("icon")))
        f.showMinimized();
    else
        f.show();
    f.activateWindow();
}

}  // namespace

void guard(const std::function<void()>& body)
{
    try {
        body();
    } catch (const EditorExit& exit) {
        if (!parked)
            parked = exit;
    }
}

void rethrow_parked()
{
    if (parked) {
        EditorExit exit = *parked;
        parked.reset();
        throw exit;
    }
    grid_check_signal();
}

// The grid's dispatch: one pass of Qt's events, waiting for them as the timeout says. The caret
// shows while the editor waits; every layout change is refused meanwhile unless it is idle.
bool wait_input(int timeout_ms)
{
    struct Quiet
    {
        Quiet() { ++notquiescent; }
        ~Quiet()
        {
            --notquiescent;
            ModifyCursor();
        }
    } busy;
    SCROLLBARS();
    if (frame != nullptr && frame->menus != nullptr)
        frame->menus->sync();  // items added or removed by the binding commands
    ModifyCursor();
    move_overflow();
    if (timeout_ms == 0 || in_check()) {
        // While events wait for room, further input stays in Qt's own queue.
        if (overflow_size() != 0)
            dispatch(QEventLoop::ExcludeUserInputEvents);
        else if (in_free >= 5)
            dispatch(QEventLoop::AllEvents);
        move_overflow();
        return true;
    }
    SHOWKAVROCARET(true);
    struct HideCaret
    {
        ~HideCaret() { SHOWKAVROCARET(false); }
    } hide;
    if (timeout_ms < 0) {
        schedule_idle_step();
        dispatch(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
        TakingANap = 1;
        int id = ++nap_id;
        Sleeping = 1;
        QTimer::singleShot(timeout_ms, frame, [id] {
            if (id == nap_id)
                Sleeping = 0;
        });
        while (Sleeping > 0 && !in_check() && overflow_size() == 0)
            dispatch(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ++nap_id;
        Sleeping = 0;
        TakingANap = 0;
    }
    move_overflow();
    return true;
}

// A long operation yields: the next busy-cursor frame; ended: the cursor comes back.
void busy(int running)
{
    if (!running) {
        set_hourglass(false);
        return;
    }
    grinder_index = (grinder_index + 1) % 8;
    set_hourglass(true);
    if (!busy_steps.empty()) {
        auto step = std::move(busy_steps.front());
        busy_steps.pop_front();
        QTimer::singleShot(0, frame, [step] { guard(step); });
    }
}

void ModifyCursor()
{
    int busy = notquiescent > 0 ? 1 : 0;
    if (busy == shown_busy_cursor || screen_cursor == nullptr)
        return;
    shown_busy_cursor = busy;
    for (KScreenView* view : all_views())
        view->viewport()->setCursor(busy ? *not_quiescent_cursor
                                         : (mouseflag ? *screen_cursor : QCursor(Qt::ArrowCursor)));
    if (frame != nullptr) {
        frame->message_line->setCursor(busy ? *not_quiescent_cursor : QCursor(Qt::ArrowCursor));
        frame->mdi->viewport()->setCursor(busy ? *not_quiescent_cursor : QCursor(Qt::ArrowCursor));
    }
}

void SHOWKAVROCARET(bool show)
{
    CaretVisible += show ? 1 : -1;
    caret_changed();
}

void caret_changed()
{
    if (frame == nullptr)
        return;
    if (caret_drawn.message_line)
        frame->message_line->update();
    if (caret_drawn.view != nullptr) {
        for (KScreenView* view : all_views())
            if (view == caret_drawn.view)
                view->viewport()->update(caret_drawn.rect);
    }
    caret_drawn = CaretDrawn{};
    CaretPlace place = caret_place();
    if (place.view == nullptr) {
        caret_drawn.message_line = true;
        frame->message_line->update();
    } else {
        caret_drawn.view = place.view;
        caret_drawn.rect = place.view->caret_rect(place.row, place.col);
        place.view->viewport()->update(caret_drawn.rect);
    }
}

int CloseKavro(bool shutdown)
{
    (void)shutdown;
    if (eexitflag)
        return TRUE;
    if (fbusy != 2) {
        QUIT(FALSE, 0);
    } else {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("KavroWrite"),
                        QStringLiteral("File write in progress. Quit later!"),
                        QMessageBox::Ok | QMessageBox::Cancel, frame);
        if (box.exec() == QMessageBox::Cancel)
            QUIT(TRUE, 0);
    }
    if (eexitflag) {
        if (fbusy != 0)
            (void)FFCLOSE();
        return TRUE;
    }
    UPDATE(TRUE);
    return FALSE;
}

void frame_destroyed()
{
    if (destroyed)
        return;
    destroyed = true;
    help_close_all();
    instance_leave();
    quit_pending = true;
}

}  // namespace gui

int gui_main(int argc, char** argv)
{
    using namespace gui;
    static int qt_argc = 1;
    static char qt_name[] = "kavrowrite";
    static char* qt_argv[] = {qt_name, nullptr};
    QApplication app(qt_argc, qt_argv);
    Q_INIT_RESOURCE(kavro);  // the images live in this static library
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("kavrowrite"));

    TimeSlice = std::max(1, profile_int("TimeSlice", 100));
    int colors = profile_int("Colors", 0);
    reset_palette();
    text_font = text_font_choice().font;  // the profile's font, else the system's fixed one
    BUILDCELLMETRICS(KavroCM, text_font);

    KFrame* f = new KFrame;
    frame = f;
    QScreen* screen = QGuiApplication::primaryScreen();
    ColorDisplay = colors != 0 ? (colors > 2) : (screen == nullptr || screen->depth() > 1);
    f->message_line->reset_height();
    instance_join(*f);
    show_frame(*f);
    load_cursors();
    blink_timer = new QTimer(f);
    int flash = QGuiApplication::styleHints()->cursorFlashTime();
    QObject::connect(blink_timer, &QTimer::timeout, f, [] {
        // A flash time of 0 means a steady caret.
        bool blinking = QGuiApplication::styleHints()->cursorFlashTime() > 0;
        caret_blink_on = blinking ? !caret_blink_on : true;
        if (CaretVisible > 0)
            caret_changed();
    });
    blink_timer->start(flash > 0 ? flash / 2 : 500);
    install_driver(TimeSlice);
    watch_signals();
    shell = ShellOps{};
    shell.mlyesno = gui_yesno;
    shell.mlabort = gui_abort;
    shell.mlhistory = gui_mlhistory;
    shell.spal = gui_spal;
    shell.updscrollbars = updscrollbars;
    in_init();
    // The frame is laid out before the first screen's window is fitted into it.
    QCoreApplication::processEvents();

    int status = 0;
    try {
        status = kavro(argc, argv);
        // The editor has finished: close the frame; its destruction ends the loop.
        eexitflag = TRUE;
        LONGOP(FALSE);
        QTimer::singleShot(0, f, [f] { f->close(); });
        for (;;) grid_message_loop(-1);
    } catch (const EditorExit& exit) {
        status = exit.code;
    }
    frame_destroyed();
    quit_pending = false;
    f->hide();
    frame = nullptr;
    delete f;
    free_cursors();
    return status & 0xFF;
}

extern "C" int kavro_desktop_main(int argc, char** argv)
{
    return gui_main(argc, argv);
}
