// The desktop front end in a UTF-8 locale: a wide character is painted once over its two cells,
// what follows it starts two cells on and the caret stands in the cell the dot's column names;
// every character is painted with its own glyph, its combining marks over it in its cell; the
// message line lays its text out in the same cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <clocale>

#include "globals.hpp"
#include "gui/gui_internal.hpp"
#include "gui_support.hpp"
#include "records.hpp"
#include "utf8.hpp"

// Each case runs in a UTF-8 locale; the byte locale is back for the next.
class GuiCells : public ::testing::Test
{
   protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

namespace {

void leave_editor()
{
    press(Qt::Key_X, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
}

}  // namespace

TEST_F(GuiCells, AWideCharacterTakesTwoCellsAndTheCaretFollows)
{
    GuiRun gui;
    write_bytes(gui.dir() / "a.txt", "日本x\n");
    bool checked = false;
    when_idle([] { press(Qt::Key_E, Qt::ControlModifier); });
    when_idle([&] {
        ASSERT_TRUE(utf8::active);
        EXPECT_EQ(physical_row(first_screen, 0), "日本x");
        QApplication::processEvents();
        QImage image = grab_view(current_view());
        // 日 and 本 in cells 0 to 3, "x" in cell 4, nothing after it but the caret in cell 5.
        EXPECT_TRUE(cell_has_color(image, 0, 0, gui::KavroPalette[7]));
        EXPECT_TRUE(cell_has_color(image, 2, 0, gui::KavroPalette[7]));
        EXPECT_TRUE(cell_has_color(image, 4, 0, gui::KavroPalette[7]));
        EXPECT_FALSE(cell_has_color(image, 6, 0, gui::KavroPalette[7]));
        QRect caret = current_view()->caret_rect(0, 5);
        EXPECT_EQ(image.pixelColor(caret.center()), gui::KavroPalette[7]);
        checked = true;
        leave_editor();
    });
    EXPECT_EQ(gui.run({"a.txt"}), 0);
    EXPECT_TRUE(checked);
}

TEST_F(GuiCells, CharactersShowTheirGlyphsWithTheirMarksOverThem)
{
    GuiRun gui;
    // Cells: 0 "e", 2 precomposed e acute, 4 "e" + combining acute, 6-7 a wide character,
    // 9 the replacement character itself, 11 a combining acute with nothing under it.
    const std::string text = "e \xc3\xa9 e\xcc\x81 \xe6\x97\xa5 \xef\xbf\xbd \xcc\x81";
    write_bytes(gui.dir() / "a.txt", text + "\n");
    bool checked = false;
    when_idle([] { press(Qt::Key_E, Qt::ControlModifier); });  // the caret out of the way
    when_idle([&] {
        EXPECT_EQ(physical_row(first_screen, 0), text);
        QApplication::processEvents();
        QImage image = grab_view(current_view());
        QImage plain = cells_image(image, 0, 0);
        QImage precomposed = cells_image(image, 2, 0);
        QImage marked = cells_image(image, 4, 0);
        QImage replacement = cells_image(image, 9, 0);
        QImage blank = cells_image(image, 1, 0);
        EXPECT_GT(pixels_differing(marked, plain), 0) << "the mark is not painted";
        // Drawn as one cluster, the pair looks like the precomposed character.
        EXPECT_LE(pixels_differing(marked, precomposed), marked.width() * marked.height() / 20);
        EXPECT_GT(pixels_differing(precomposed, plain), 0);
        EXPECT_GT(pixels_differing(precomposed, replacement), 0);
        EXPECT_GT(pixels_differing(cells_image(image, 6, 0, 2), cells_image(image, 9, 0, 2)), 0);
        EXPECT_GT(pixels_differing(replacement, blank), 0);
        EXPECT_GT(pixels_differing(cells_image(image, 11, 0), blank), 0) << "a lone mark is lost";
        checked = true;
        leave_editor();
    });
    EXPECT_EQ(gui.run({"a.txt"}), 0);
    EXPECT_TRUE(checked);
}

TEST_F(GuiCells, TheMessageLineLaysCharactersOutInCells)
{
    GuiRun gui;
    bool checked = false;
    when_idle([] {
        press(Qt::Key_X, Qt::ControlModifier);
        press(Qt::Key_F, Qt::ControlModifier);
        // é日本x, each character as the window system delivers one with no key of its own.
        for (QChar c : QString::fromUtf8("\xc3\xa9\xe6\x97\xa5\xe6\x9c\xacx")) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(current_view(), &key);
        }
    });
    when_idle([&] {
        const int prompt = static_cast<int>(std::string("Find file: ").size());
        // é one cell, 日 and 本 two each: "x" in cell prompt + 5, the caret after it.
        gui::CaretPlace caret = gui::caret_place();
        EXPECT_EQ(caret.view, nullptr);
        EXPECT_EQ(caret.col, prompt + 6);
        QApplication::processEvents();
        QImage image =
            gui::frame->message_line->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor ink = gui::frame->message_line->palette().color(QPalette::WindowText);
        auto ink_in = [&](int col) {
            QPoint at = gui::CELLTOCLIENT(col, 0);
            for (int y = 0; y < image.height(); ++y)
                for (int x = at.x(); x < at.x() + gui::KavroCM.SizeX && x < image.width(); ++x)
                    if (image.pixelColor(x, y) == ink && y > 1)
                        return true;
            return false;
        };
        EXPECT_TRUE(ink_in(prompt + 5)) << "the x is not in its cell";
        EXPECT_TRUE(ink_in(prompt + 6)) << "the caret is not after the x";
        EXPECT_FALSE(ink_in(prompt + 8)) << "the text is laid out a byte a cell";
        checked = true;
        press(Qt::Key_G, Qt::ControlModifier);
        leave_editor();
    });
    EXPECT_EQ(gui.run({}), 0);
    EXPECT_TRUE(checked);
}
