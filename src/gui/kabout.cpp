// About box.
#include "kabout.hpp"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace gui {

// Builds both halves of the box at once and only hides the second one. Every widget gets the
// dialog or a child of it as parent, so Qt deletes them with the dialog and no destructor is
// needed.
KAboutDialog::KAboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About KavroWrite"));
    auto* row = new QHBoxLayout(this);
    row->setSizeConstraint(QLayout::SetFixedSize);  // the box widens and narrows with its halves

    auto* first = new QVBoxLayout;
    auto* icon = new QLabel(this);
    // Without an application icon the style's generic file icon stands in, so the label is not
    // left empty.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32)
                        : QApplication::windowIcon().pixmap(32, 32));
    first->addWidget(icon);
    title_ = new QLabel(QStringLiteral("KavroWrite 3.12"), this);
    title_->setObjectName(QStringLiteral("200"));
    first->addWidget(title_);
    first->addWidget(new QLabel(QStringLiteral("for Linux"), this));
    first->addWidget(new QLabel(QStringLiteral("Text Editor and Corrector"), this));
    first->addWidget(new QLabel(QStringLiteral("By the KavroWrite developers"), this));
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    more_ = new QPushButton(QStringLiteral("&More >>"), this);
    more_->setObjectName(QStringLiteral("205"));
    buttons->addWidget(ok_);
    buttons->addWidget(more_);
    first->addLayout(buttons);
    row->addLayout(first);

    details_ = new QFrame(this);
    details_->setFrameShape(QFrame::NoFrame);
    auto* second = new QVBoxLayout(details_);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("206"));
    divider->setFrameShape(QFrame::VLine);
    second->addWidget(new QLabel(QStringLiteral("Desktop front end: Qt 6 on Linux"), details_));
    second->addWidget(new QLabel(QStringLiteral("Terminal front end: curses"), details_));
    auto* wide = new QHBoxLayout;
    wide->addWidget(divider);
    wide->addWidget(details_);
    row->addLayout(wide);
    // A hidden widget takes no room in its layout, so the box opens at the narrow size.
    details_->hide();

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(more_, &QPushButton::clicked, this, &KAboutDialog::show_more);
}

// Works one way: the button is disabled after the first click and nothing hides the details again.
// The disabled button cannot keep the focus, so OK takes it. Showing the frame makes the
// fixed-size layout widen the dialog.
void KAboutDialog::show_more()
{
    more_->setEnabled(false);
    ok_->setFocus();
    details_->show();
}

// Blocks until the box is closed; the dialog lives on the stack and is gone on return.
void run_about_dialog(QWidget* parent)
{
    KAboutDialog dialog(parent);
    dialog.exec();
}

}  // namespace gui
