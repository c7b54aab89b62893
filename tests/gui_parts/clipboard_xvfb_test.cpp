// The clipboard shared with another X program (xclip) on a real X server: text copied in the
// editor is pasted elsewhere with LF line ends, and text copied elsewhere is pasted in the editor.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <clocale>
#include <cstdlib>
#include <string>

#include "editor_fixture.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "kservices.hpp"
#include "shell.hpp"

namespace {

bool have_xclip()
{
    return std::system("command -v xclip >/dev/null 2>&1") == 0;
}

// xclip's output while this process keeps serving the selection it owns.
std::string xclip_output()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    QElapsedTimer clock;
    clock.start();
    while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        xclip.waitForFinished(10);
    }
    QByteArray out = xclip.readAllStandardOutput();
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

TEST(ClipboardWithOtherPrograms, RoundTripThroughXclip)
{
    if (!have_xclip())
        GTEST_SKIP() << "xclip is not installed";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    std::setlocale(LC_ALL, "C.UTF-8");
    start_editor();
    shell.clipput = gui::clip_put;
    shell.clipget = gui::clip_get;
    shell.cliphastext = gui::clip_has_text_now;

    set_text({"first line", "caf\xc3\xa9", "end"});
    ASSERT_EQ(DOCMD("set-mark"), TRUE);
    ASSERT_EQ(DOCMD("next-line"), TRUE);
    ASSERT_EQ(DOCMD("next-line"), TRUE);
    ASSERT_EQ(DOCMD("clip-region"), TRUE);
    EXPECT_EQ(xclip_output(), "first line\ncaf\xc3\xa9\n");  // no CR for the other program

    // Another program takes the clipboard; the editor pastes its text.
    ASSERT_EQ(
        std::system("printf 'from xclip\\r\\nsecond \\303\\251' | xclip -selection clipboard -i"),
        0);
    QElapsedTimer clock;
    clock.start();
    while (QGuiApplication::clipboard()->ownsClipboard() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    set_text({""});
    ASSERT_EQ(DOCMD("insert-clip"), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"from xclip", "second \xc3\xa9"}));
    shell = ShellOps{};
}

}  // namespace
