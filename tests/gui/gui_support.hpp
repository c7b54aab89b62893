// Driving the real desktop frame in a test: the editor runs inside gui_main on the test's thread,
// and each step runs when the editor next waits for input (or yields in a long operation), so a
// step types keys and the next one looks at what they did.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <functional>
#include <string>
#include <vector>

#include "file_helpers.hpp"
#include "gui/gui_internal.hpp"

struct SCREEN;

class GuiRun
{
   public:
    GuiRun();
    const ScratchDir& dir() const { return dir_; }
    // The start-up file run instead of kavro.rc.
    void startup(const std::string& text);
    void profile(const std::string& text);
    // Runs the editor over the files; returns its exit status.
    int run(const std::vector<std::string>& files);

   private:
    ScratchDir dir_;
};

void when_idle(std::function<void()> step);
void when_busy(std::function<void()> step);

// Keys to the current screen's view, as the window system delivers them.
void type_text(const QString& text);
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Answers the next message box with the button.
void answer_next_box(QMessageBox::StandardButton button);

gui::KScreenView* current_view();
std::string physical_row(SCREEN* sp, int row);  // trailing blanks removed
QImage grab_view(gui::KScreenView* view);
// The colour in the middle of a blank stretch of a cell (its background).
QColor cell_background(const QImage& image, int col, int row);
// Whether some pixel of the cell has (nearly) the colour.
bool cell_has_color(const QImage& image, int col, int row, QColor color);
// The pixels of ncells cells from (col, row) on.
QImage cells_image(const QImage& image, int col, int row, int ncells = 1);
// How many pixels of two images of one size differ (all of both when the sizes differ).
int pixels_differing(const QImage& a, const QImage& b);
