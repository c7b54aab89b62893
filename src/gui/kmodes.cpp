// Modes dialog. OK replaces the whole word, so a bit without a box (SPELL) ends cleared.
#include "kmodes.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "display.hpp"
#include "globals.hpp"
#include "records.hpp"

namespace gui {

namespace {

struct ModeBox
{
    int control;
    const char* label;
    int bit;
};

// 283 has no entry, so the numbers are not contiguous. The constructor, box() and mode() all go by
// this table.
constexpr ModeBox mode_boxes[] = {
    {281, "Word &wrap", MODE_WRAP},
    {282, "&C indentation", MODE_CMODE},
    {284, "&Exact case searches", MODE_EXACT},
    {285, "&View only", MODE_VIEW},
    {286, "&Overwrite", MODE_OVER},
    {287, "&Replace", MODE_REP},
    {288, "&Magic searches", MODE_MAGIC},
    {289, "Encr&ypt", MODE_CRYPT},
    {290, "&Auto-save", MODE_ASAVE},
};

}  // namespace

KModesDialog::KModesDialog(int mode, bool global, const QString& buffer_name, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(global ? QStringLiteral("Global modes")
                          : QStringLiteral("Modes for buffer: ") + buffer_name);
    auto* layout = new QVBoxLayout(this);
    for (const ModeBox& m : mode_boxes) {
        auto* check = new QCheckBox(QString::fromLatin1(m.label), this);
        check->setObjectName(QString::number(m.control));
        check->setChecked((mode & m.bit) != 0);
        layout->addWidget(check);
        // The slot is the control number less 281: 284 lands in slot 3, and slot 2, for 283, stays
        // null.
        boxes_[m.control - 281] = check;
    }
    // Overwrite and Replace exclude each other. Unchecking a box emits toggled(false), which the
    // handlers ignore, so the two do not set each other off. They are connected after the boxes
    // got their initial state.
    QCheckBox* over = box(286);
    QCheckBox* rep = box(287);
    connect(over, &QCheckBox::toggled, this, [rep](bool on) {
        if (on)
            rep->setChecked(false);
    });
    connect(rep, &QCheckBox::toggled, this, [over](bool on) {
        if (on)
            over->setChecked(false);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns null outside the range and also for 283, so callers passing an arbitrary number must
// check.
QCheckBox* KModesDialog::box(int control) const
{
    return control >= 281 && control <= 290 ? boxes_[control - 281] : nullptr;
}

// The word is built up from zero. The result of box() needs no null check here because the
// constructor made a box for each table entry.
int KModesDialog::mode() const
{
    int word = 0;
    for (const ModeBox& m : mode_boxes)
        if (box(m.control)->isChecked())
            word |= m.bit;
    return word;
}

int run_modes_dialog(QWidget* parent, bool global)
{
    // The dialog works on a copy of the mode word; Cancel returns before anything is stored.
    KModesDialog dialog(global ? gmode : curbp->b_mode, global, QString::fromUtf8(curbp->b_bname),
                        parent);
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    (global ? gmode : curbp->b_mode) = dialog.mode();
    if (!global)
        UPMODE();
    return TRUE;
}

}  // namespace gui
