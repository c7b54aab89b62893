// The desktop front end in a UTF-8 locale: a wide character is painted once over its two cells,
// what follows it starts two cells on and the caret stands in the cell the dot's column names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <clocale>

#include "globals.hpp"
#include "gui/gui_internal.hpp"
#include "gui_support.hpp"
#include "records.hpp"
#include "utf8.hpp"

TEST(GuiCells, AWideCharacterTakesTwoCellsAndTheCaretFollows)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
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
        press(Qt::Key_X, Qt::ControlModifier);
        press(Qt::Key_C, Qt::ControlModifier);
    });
    EXPECT_EQ(gui.run({"a.txt"}), 0);
    EXPECT_TRUE(checked);
    std::setlocale(LC_ALL, "C");
}
