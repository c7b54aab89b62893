// The modes dialog: the mode word of the current buffer or the global one as nine check boxes.
#pragma once

#include <QDialog>

class QCheckBox;
class QWidget;

namespace gui {

class KModesDialog : public QDialog
{
   public:
    KModesDialog(int mode, bool global, const QString& buffer_name, QWidget* parent = nullptr);

    int mode() const;                   // the bits of the marked boxes
    QCheckBox* box(int control) const;  // 281 to 290 (283 has none), else null

   private:
    QCheckBox* boxes_[10] = {};  // control - 281
};

// Runs the dialog for curbp (or gmode when global) and stores the marked bits on OK.
// TRUE when OK was chosen.
int run_modes_dialog(QWidget* parent, bool global);

}  // namespace gui
