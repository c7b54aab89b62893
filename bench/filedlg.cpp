// File dialog figures on the offscreen platform: a directory of 100,000 files, the time until
// the dialog can take keys, the longest single step of the fill (how long a key may wait) and
// the time until both lists are complete. Prints figures; never a test.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <chrono>
#include <cstdio>
#include <string>

#include "gui/kfiledlg.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    char dir_template[] = "/tmp/kavro-filedlg.XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr)
        return 1;
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(dir) + "/file" + std::to_string(i) + ".txt";
        int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            return 1;
        close(fd);
    }

    Clock::time_point start = Clock::now();
    gui::KFileDialog dialog(QStringLiteral("Find file: "), dir);
    double ready = ms_since(start);
    double longest = 0;
    while (dialog.filling()) {
        Clock::time_point step = Clock::now();
        QApplication::processEvents();
        longest = std::max(longest, ms_since(step));
    }
    double complete = ms_since(start);
    std::printf(
        "file dialog, %d files: ready for keys %.1f ms, longest step %.1f ms, "
        "lists complete %.1f ms (%d listed)\n",
        count, ready, longest, complete, dialog.files()->count());

    std::string cleanup = std::string("rm -rf '") + dir + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
