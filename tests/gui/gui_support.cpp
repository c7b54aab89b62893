// The desktop test driver: steps queued for the idle and busy hooks of the message loop, key
// events sent to the focused screen view, message boxes answered by a polling timer.
#include "gui_support.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include "cells.hpp"
#include "globals.hpp"
#include "gui/gui.hpp"
#include "records.hpp"

// Runs the whole editor inside a test and gives the test ways to feed it and look at its screen.
// The constructor points the configuration, runtime and home directories at the scratch directory,
// so it has to come before run(), which builds an argument list and stays in gui_main until the
// editor ends. Steps must therefore be queued before run() or from another step. The image helpers
// work on a grab of the view and find cells through the current font metrics, so grab and lookup
// belong to the same font.
GuiRun::GuiRun()
{
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    setenv("HOME", dir_.path().c_str(), 1);
    // The runtime directory is expected to be accessible to its owner alone.
    chmod(dir_.path().c_str(), 0700);
    // run() names start.rc on every command line, so an empty one exists even if the test never
    // supplies its own.
    startup("");
}

void GuiRun::startup(const std::string& text)
{
    write_bytes(dir_ / "start.rc", text);
}

void GuiRun::profile(const std::string& text)
{
    // mkdir makes one level at a time, hence the parent first; a directory left by an earlier call
    // is simply kept.
    mkdir((dir_ / "config").c_str(), 0700);
    mkdir((dir_ / "config/kavrowrite").c_str(), 0700);
    write_bytes(dir_ / "config/kavrowrite/kavrowrite.ini", text);
}

int GuiRun::run(const std::vector<std::string>& files)
{
    std::vector<std::string> words{"kavrowrite", "@" + (dir_ / "start.rc")};
    for (const std::string& f : files) words.push_back(dir_ / f);
    // These pointers lead into the strings of words, which must not grow or change from here on.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // A steady caret: the grabbed pixels do not depend on the blink phase.
    gui::idle_steps.push_front([] {
        // Queued at the front, ahead of steps the test added before run().
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        gui::caret_blink_on = true;
    });
    return gui_main(static_cast<int>(words.size()), argv.data());
}

void when_idle(std::function<void()> step)
{
    gui::idle_steps.push_back(std::move(step));
}

void when_busy(std::function<void()> step)
{
    gui::busy_steps.push_back(std::move(step));
}

gui::KScreenView* current_view()
{
    return gui::view_of(first_screen);
}

void type_text(const QString& text)
{
    QTest::keyClicks(current_view(), text);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(current_view(), key, modifiers);
}

void answer_next_box(QMessageBox::StandardButton button)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        // Stopped before the click, so that no further tick can answer a second box; deleteLater
        // because this runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        box->button(button)->click();
    });
    timer->start(20);
}

std::string physical_row(SCREEN* sp, int row)
{
    std::string text = row_text(sp->s_physical[row], sp->s_ncol);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

QImage grab_view(gui::KScreenView* view)
{
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

static QRect cell_rect(int col, int row)
{
    QPoint at = gui::CELLTOCLIENT(col, row);
    return {at.x(), at.y(), gui::KavroCM.SizeX, gui::KavroCM.SizeY};
}

QColor cell_background(const QImage& image, int col, int row)
{
    QRect r = cell_rect(col, row);
    // Just under the top edge, where a blank cell or a low glyph shows no ink.
    return image.pixelColor(r.center().x(), r.top() + 1);
}

bool cell_has_color(const QImage& image, int col, int row, QColor color)
{
    QRect r = cell_rect(col, row);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // Glyph edges are smoothed: a stem pixel comes close to the pen's colour.
            QColor c = image.pixelColor(x, y);
            // For a pen of (255, 0, 0), a pixel of (220, 30, 30) counts, while (210, 30, 30) is 45
            // off in red and does not.
            if (std::abs(c.red() - color.red()) <= 40 &&
                std::abs(c.green() - color.green()) <= 40 &&
                std::abs(c.blue() - color.blue()) <= 40)
                return true;
        }
    return false;
}

QImage cells_image(const QImage& image, int col, int row, int ncells)
{
    QRect r = cell_rect(col, row);
    r.setWidth(r.width() * ncells);
    return image.copy(r);
}

int pixels_differing(const QImage& a, const QImage& b)
{
    // Sizes of 2x3 and 4x1 give 6 + 4 = 10.
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differing;
    return differing;
}
