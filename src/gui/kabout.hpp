// The about box: name and version, with the second half shown on "&More >>".
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace gui {

class KAboutDialog : public QDialog
{
   public:
    explicit KAboutDialog(QWidget* parent = nullptr);

    QLabel* title() const { return title_; }     // control 200
    QPushButton* more() const { return more_; }  // control 205
    QPushButton* ok() const { return ok_; }
    QFrame* details() const { return details_; }  // the half hidden until "&More >>"

   private:
    void show_more();

    QLabel* title_;
    QPushButton* more_;
    QPushButton* ok_;
    QFrame* details_;
};

void run_about_dialog(QWidget* parent);

}  // namespace gui
