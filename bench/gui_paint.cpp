// Desktop painting figures on the offscreen platform: the start-up time to the first painted
// frame, a full paint of a 200 x 60 screen, and the repaint after typing one character (cells
// drawn and milliseconds). Prints figures; never a test.
#include <stdlib.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <string>

#include "globals.hpp"
#include "gui/gui.hpp"
#include "gui/gui_internal.hpp"
#include "records.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

// Prepares a private directory and text file, queues three steps in gui::idle_steps, then hands
// control to gui_main. The steps rely on their order: the first sizes the view, the second
// measures full paints and types a key, the third waits for that key's paint and quits.
int main()
{
    // The final 0 keeps a platform already set in the environment; Qt reads it when the
    // QApplication is constructed, so it is set first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char dir_template[] = "/tmp/kavro-bench.XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr)
        return 1;
    // Overwrites any inherited value, so XDG lookups land in the fresh directory instead of the
    // user's own.
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    std::string rc = std::string(dir) + "/empty.rc";
    if (FILE* f = std::fopen(rc.c_str(), "w"))
        std::fclose(f);
    std::string text = std::string(dir) + "/text.txt";
    if (FILE* f = std::fopen(text.c_str(), "w")) {
        // 80 lines of 123 characters: more than the 60 rows shown, so every text row has something
        // to draw.
        for (int i = 0; i < 80; ++i)
            std::fprintf(f,
                         "%04d the quick brown fox jumps over the lazy dog; 0123456789 "
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz {}[]()<>\n",
                         i);
        std::fclose(f);
    }

    // Taken before gui_main is entered, so its whole initialisation counts as start-up.
    const Clock::time_point start = Clock::now();
    gui::idle_steps.push_back([&] {
        QApplication::processEvents();
        std::printf("start-up to the first painted frame: %.1f ms\n", ms_since(start));
        gui::KScreenView* view = gui::view_of(first_screen);
        view->sub->showNormal();
        QSize client = gui::MINIMUMCLIENTSIZE(200, 60);
        // What the subwindow needs beyond its viewport; added to the client size so that the
        // viewport itself ends up 200 x 60.
        QSize margins = view->sub->size() - view->viewport()->size();
        // The frame holds the whole window, so that every cell is visible and painted.
        gui::frame->resize(gui::frame->size() + client + margins - gui::frame->mdi->size() +
                           QSize(40, 40));
        QApplication::processEvents();
        view->sub->resize(client + margins);
    });
    // Static because the last two steps capture nothing, yet the third needs the values the second
    // leaves.
    static long long before_typing = 0;
    static Clock::time_point typed_at;
    gui::idle_steps.push_back([] {
        QApplication::processEvents();
        gui::KScreenView* view = gui::view_of(first_screen);
        std::printf("screen: %d x %d cells\n", first_screen->s_ncol, first_screen->s_nrow);
        const int runs = 50;
        long long before = gui::cells_painted;
        Clock::time_point t = Clock::now();
        // repaint() paints at once, whereas update() would merge the requests into fewer paints.
        for (int i = 0; i < runs; ++i) view->viewport()->repaint();
        std::printf("full paint: %lld cells, %.2f ms\n", (gui::cells_painted - before) / runs,
                    ms_since(t) / runs);
        // Drains pending paints before the baseline is taken, so they are not counted as typing.
        QApplication::processEvents();
        before_typing = gui::cells_painted;
        typed_at = Clock::now();
        QTest::keyClicks(view, QStringLiteral("x"));
    });
    gui::idle_steps.push_back([] {
        // Qt paints a little later than the request: wait until the row has been painted.
        Clock::time_point limit = Clock::now() + std::chrono::milliseconds(500);
        while (gui::cells_painted - before_typing <= 1 && Clock::now() < limit) QTest::qWait(1);
        // Reached after 500 ms even if nothing was painted, so a figure near 500 means the wait
        // ran out.
        std::printf(
            "typing one character at the start of a line: %lld cells repainted, %.2f ms from "
            "the key to the painted cells (Qt's paint delay included)\n",
            gui::cells_painted - before_typing, ms_since(typed_at));
        curbp->b_flag &= ~BUF_CHANGED;  // leave without the question
        QTest::keyClick(gui::view_of(first_screen), Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(gui::view_of(first_screen), Qt::Key_C, Qt::ControlModifier);
    });
    // Named strings give gui_main writable arguments that live until it returns.
    std::string self = "kavrowrite";
    std::string at = "@" + rc;
    char* argv[] = {self.data(), at.data(), text.data(), nullptr};
    int status = gui_main(3, argv);
    std::remove(rc.c_str());
    std::remove(text.c_str());
    // Removes only an empty directory, hence after both files.
    rmdir(dir);
    return status;
}
