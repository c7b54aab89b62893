// The cooperative message loop of the desktop front end. The editor core runs on the main thread
// inside kavro(); whenever it waits for a key, pauses or polls during a long operation, it comes
// here and Qt's events are dispatched; the handlers only queue bytes and return. Also the exit
// path, the questions as message boxes, the busy cursors and the process entry.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "display.hpp"
#include "eval.hpp"
#include "fileio.hpp"
#include "globals.hpp"
#include "gui/gui.hpp"
#include "gui/gui_instance.hpp"
#include "gui/gui_internal.hpp"
#include "inqueue.hpp"
#include "lock.hpp"
#include "main.hpp"
#include "profile.hpp"
#include "records.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace gui {
namespace {

std::optional<EditorExit> parked;  // an exit caught in a handler, thrown again after dispatch
bool long_operation = false;
long long last_yield = 0;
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

int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t pending_signal = 0;

struct CaretDrawn
{
    KScreenView* view = nullptr;
    QRect rect;
    bool message_line = false;
} caret_drawn;

long long now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void on_termination(int sig)
{
    pending_signal = sig;
    if (signal_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(signal_pipe[1], &byte, 1);
        (void)ignored;
    }
}

// Leaves for a termination signal, never with lock files left behind.
void exit_on_signal()
{
    if (pending_signal == 0)
        return;
    int sig = pending_signal;
    pending_signal = 0;
    lockrel();
    if (fbusy != 0)
        (void)FFCLOSE();
    eexitflag = TRUE;
    throw EditorExit{128 + sig};
}

void install_signals()
{
    if (signal_pipe[0] < 0 && pipe(signal_pipe) == 0)
        for (int fd : signal_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    struct sigaction sa
    {
    };
    sa.sa_handler = on_termination;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    if (signal_pipe[0] >= 0) {
        auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, frame);
        QObject::connect(notifier, &QSocketNotifier::activated, frame, [] {
            char bytes[16];
            ssize_t ignored = read(signal_pipe[0], bytes, sizeof(bytes));
            (void)ignored;
        });
    }
}

// One pass of Qt's dispatch, then whatever a handler asked for: a parked exit, a signal, the
// frame's destruction.
void dispatch(QEventLoop::ProcessEventsFlags flags)
{
    flush_invalidations();
    QCoreApplication::processEvents(flags);
    rethrow_parked();
    exit_on_signal();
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
}

void MessageLoop(bool wait)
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
    ModifyCursor();
    for (;;) {
        bool peeking = !wait;
        for (;;) {
            if (defferupdate) {
                UPDATE(TRUE);
                caret_changed();
            }
            move_overflow();
            if (!peeking && in_check())
                peeking = true;
            if (peeking) {
                // While events wait for room, further input stays in Qt's own queue.
                if (overflow_size() != 0)
                    dispatch(QEventLoop::ExcludeUserInputEvents);
                else if (in_free >= 5)
                    dispatch(QEventLoop::AllEvents);
                move_overflow();
                if (defferupdate) {
                    UPDATE(TRUE);
                    caret_changed();
                }
                break;
            }
            LONGOP_GUI(FALSE);
            schedule_idle_step();
            dispatch(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            peeking = true;
        }
        if (wait && !in_check())
            continue;
        break;
    }
}

int GETINPUT()
{
    move_overflow();
    if (!in_check()) {
        SHOWKAVROCARET(true);
        try {
            MessageLoop(true);
        } catch (...) {
            SHOWKAVROCARET(false);
            throw;
        }
        SHOWKAVROCARET(false);
    }
    return in_get();
}

int TAKEANAP(int ms)
{
    TakingANap = 1;
    SHOWKAVROCARET(true);
    if (ms > 0) {
        int id = ++nap_id;
        Sleeping = 1;
        QTimer::singleShot(ms, frame, [id] {
            if (id == nap_id)
                Sleeping = 0;
        });
        // A key typed meanwhile ends the pause; it is then read as usual.
        while (Sleeping > 0 && !in_check()) {
            MessageLoop(false);
            if (Sleeping <= 0 || in_check())
                break;
            ++notquiescent;
            try {
                dispatch(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            } catch (...) {
                --notquiescent;
                throw;
            }
            --notquiescent;
        }
        ++nap_id;
        Sleeping = 0;
    } else {
        MessageLoop(false);
    }
    SHOWKAVROCARET(false);
    TakingANap = 0;
    return TRUE;
}

void LONGOP_GUI(int running)
{
    if (!running) {
        if (long_operation) {
            long_operation = false;
            set_hourglass(false);
        }
        return;
    }
    if (!long_operation) {
        long_operation = true;
        last_yield = now_ms();
        return;
    }
    if (now_ms() - last_yield < TimeSlice)
        return;
    grinder_index = (grinder_index + 1) % 8;
    set_hourglass(true);
    last_yield = now_ms();
    if (!busy_steps.empty()) {
        auto step = std::move(busy_steps.front());
        busy_steps.pop_front();
        QTimer::singleShot(0, frame, [step] { guard(step); });
    }
    MessageLoop(false);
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
    instance_leave();
    quit_pending = true;
}

}  // namespace gui

bool gui_display_present()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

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
    text_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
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
    install_signals();
    install_driver();
    shell = ShellOps{};
    shell.mlyesno = gui_yesno;
    shell.mlabort = gui_abort;
    shell.longop = LONGOP_GUI;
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
        LONGOP_GUI(FALSE);
        QTimer::singleShot(0, f, [f] { f->close(); });
        for (;;) MessageLoop(true);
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
