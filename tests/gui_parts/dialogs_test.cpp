// The modes dialog, the about box and the font dialog: their controls, and what OK, Save and
// Cancel leave behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor_fixture.hpp"
#include "file_helpers.hpp"
#include "globals.hpp"
#include "kabout.hpp"
#include "kfontdlg.hpp"
#include "kmodes.hpp"
#include "profile.hpp"

namespace {

// Answers the next modal dialog with accept (true) or reject once it is running.
void answer_next_dialog(bool ok)
{
    // The zero timer fires only when an event loop runs, which here is the dialog's own. The
    // answer must therefore be arranged before the call that opens the dialog, since that call
    // does not return until it is answered.
    QTimer::singleShot(0, [ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, which is enough to keep the null pointer from
        // being used below.
        ASSERT_NE(dialog, nullptr);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
}

TEST(ModesDialog, CaptionsBoxesAndExclusion)
{
    // The flag selects the caption: true gives the global one and the name is left empty, false
    // puts the buffer name into the caption.
    gui::KModesDialog global(MODE_WRAP | MODE_MAGIC, true, QString());
    EXPECT_EQ(global.windowTitle().toStdString(), "Global modes");
    gui::KModesDialog local(MODE_OVER, false, QStringLiteral("main"));
    EXPECT_EQ(local.windowTitle().toStdString(), "Modes for buffer: main");

    // Each row ties a control number to its label and to the mode bit it stands for; the numbers
    // skip 283, which is checked separately to have no box.
    const struct
    {
        int control;
        const char* label;
        int bit;
    } boxes[] = {{281, "Word &wrap", MODE_WRAP},
                 {282, "&C indentation", MODE_CMODE},
                 {284, "&Exact case searches", MODE_EXACT},
                 {285, "&View only", MODE_VIEW},
                 {286, "&Overwrite", MODE_OVER},
                 {287, "&Replace", MODE_REP},
                 {288, "&Magic searches", MODE_MAGIC},
                 {289, "Encr&ypt", MODE_CRYPT},
                 {290, "&Auto-save", MODE_ASAVE}};
    EXPECT_EQ(global.box(283), nullptr);
    for (const auto& b : boxes) {
        QCheckBox* box = global.box(b.control);
        ASSERT_NE(box, nullptr) << b.control;
        EXPECT_EQ(box->text().toStdString(), b.label);
        // The dialog was built with two bits, so just the boxes 281 and 288 start checked and the
        // other seven start clear.
        EXPECT_EQ(box->isChecked(), b.bit == MODE_WRAP || b.bit == MODE_MAGIC) << b.label;
    }

    // Overwrite and Replace exclude each other, both ways.
    EXPECT_TRUE(local.box(286)->isChecked());
    // The local dialog started with MODE_OVER alone, so this click has to set 287 and clear 286 in
    // one go.
    local.box(287)->click();
    EXPECT_TRUE(local.box(287)->isChecked());
    EXPECT_FALSE(local.box(286)->isChecked());
    local.box(286)->click();
    EXPECT_FALSE(local.box(287)->isChecked());
    EXPECT_EQ(local.mode(), MODE_OVER);
    local.box(286)->click();  // clearing one does not mark the other
    // The word is put together from the boxes as they stand now: with both of the pair clear and
    // nothing else marked, it is 0 and not the MODE_OVER the dialog began with.
    EXPECT_EQ(local.mode(), 0);
}

TEST(ModesDialog, OkReplacesTheWholeWordAndCancelKeepsIt)
{
    start_editor();
    // MODE_SPELL has no box in the dialog, MODE_EXACT has one. Accepting without touching anything
    // shows which of the two survives.
    curbp->b_mode = MODE_SPELL | MODE_EXACT;
    answer_next_dialog(true);
    EXPECT_EQ(gui::run_modes_dialog(nullptr, false), TRUE);
    EXPECT_EQ(curbp->b_mode, MODE_EXACT);  // a bit without a box is cleared

    gmode = MODE_CMODE;
    // Word wrap is toggled before the dialog is rejected, so the unchanged gmode below proves that
    // a click alone does not reach the mode word.
    QTimer::singleShot(0, [] {
        auto* dialog = static_cast<gui::KModesDialog*>(QApplication::activeModalWidget());
        dialog->box(281)->click();
        dialog->reject();
    });
    EXPECT_EQ(gui::run_modes_dialog(nullptr, true), FALSE);
    EXPECT_EQ(gmode, MODE_CMODE);

    QTimer::singleShot(0, [] {
        auto* dialog = static_cast<gui::KModesDialog*>(QApplication::activeModalWidget());
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Global modes");
        // The C indentation box is already checked from gmode, so this one click should leave both
        // bits set.
        dialog->box(281)->click();
        dialog->accept();
    });
    EXPECT_EQ(gui::run_modes_dialog(nullptr, true), TRUE);
    EXPECT_EQ(gmode, MODE_CMODE | MODE_WRAP);
    // The global dialog writes gmode only; the buffer keeps the word the first dialog gave it.
    EXPECT_EQ(curbp->b_mode, MODE_EXACT);
}

TEST(AboutDialog, MoreWidensOnceAndHandsTheFocusToOk)
{
    gui::KAboutDialog about;
    about.show();
    // isVisible() is false for any child of a hidden window, so the checks on the details mean
    // something only once the dialog is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.title()->text().toStdString(), "KavroWrite 3.12");
    bool for_linux = false;
    // The dialog is searched for the label by its text, and the flag stays true once one label
    // matches.
    for (QLabel* label : about.findChildren<QLabel*>())
        for_linux = for_linux || label->text() == QStringLiteral("for Linux");
    EXPECT_TRUE(for_linux);
    EXPECT_EQ(about.more()->text().toStdString(), "&More >>");
    EXPECT_FALSE(about.details()->isVisible());
    int narrow = about.width();

    about.more()->click();
    // Lets pending layout and resize events run, so the width compared below is the widened one.
    QApplication::processEvents();
    EXPECT_TRUE(about.details()->isVisible());
    EXPECT_FALSE(about.more()->isEnabled());
    EXPECT_TRUE(about.ok()->hasFocus());
    EXPECT_GT(about.width(), narrow);
    about.ok()->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

class FontDialogTest : public ::testing::Test
{
   protected:
    // Each test gets a new fixture and with it an empty scratch directory, so no profile key
    // carries over from the test before.
    void SetUp() override { setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1); }
    std::string profile_text() const
    {
        // Reads the file itself instead of asking the profile functions, so a test can check its
        // layout. A missing file gives an empty string.
        std::ifstream in(scratch / "kavrowrite/kavrowrite.ini");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    ScratchDir scratch;
};

TEST_F(FontDialogTest, OffersOnlyFixedPitchFacesAndPreviewsTheChoice)
{
    gui::KFontDialog dialog(gui::font_from_profile());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "KavroWrite - Font selection");
    ASSERT_GT(dialog.faces()->count(), 0);
    for (int i = 0; i < dialog.faces()->count(); ++i) {
        QString face = dialog.faces()->item(i)->text();
        EXPECT_TRUE(QFontDatabase::isFixedPitch(face)) << face.toStdString();
    }
    // The other direction of the loop above: no installed family of variable pitch may appear
    // among the faces.
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family)) {
            EXPECT_TRUE(dialog.faces()->findItems(family, Qt::MatchExactly).isEmpty());
        }
    }
    EXPECT_TRUE(dialog.ansi()->isChecked());
    EXPECT_GT(dialog.sizes()->count(), 0);
    EXPECT_GT(dialog.max_columns()->text().toInt(), 0);
    EXPECT_GT(dialog.max_rows()->text().toInt(), 0);

    // A typed size is used as it stands; bold asks for weight 700.
    dialog.sizes()->lineEdit()->clear();
    QTest::keyClicks(dialog.sizes()->lineEdit(), QStringLiteral("21"));
    EXPECT_EQ(dialog.choice().font.pixelSize(), 21);
    // Kept for comparison with size 10 further down. The exact count depends on the machine's font
    // and screen, so only the order of the two is checked.
    int columns_at_21 = dialog.max_columns()->text().toInt();
    dialog.bold()->click();
    EXPECT_EQ(dialog.choice().font.weight(), QFont::Bold);
    EXPECT_TRUE(dialog.choice().font.fixedPitch());

    // Not a number: the preview stays.
    QTest::keyClicks(dialog.sizes()->lineEdit(), QStringLiteral("x"));
    // The field now reads "21x", and the last valid size remains the choice.
    EXPECT_EQ(dialog.choice().font.pixelSize(), 21);
    dialog.sizes()->lineEdit()->clear();
    QTest::keyClicks(dialog.sizes()->lineEdit(), QStringLiteral("10"));
    EXPECT_GT(dialog.max_columns()->text().toInt(), columns_at_21);  // smaller cells, more fit

    // The sample: face, metrics, then the letter pairs each after a blank.
    QString sample = dialog.sample()->toPlainText();
    // The sample names the font that was really found, which can differ from the one asked for, so
    // the expected text comes from QFontInfo as well.
    QFontInfo info(dialog.choice().font);
    QString head = info.family() + QStringLiteral(" (Height=") + QString::number(info.pixelSize()) +
                   QStringLiteral(", Width=");
    // The width is left open because it varies with the face; only the text before and after it is
    // fixed.
    EXPECT_TRUE(sample.startsWith(head)) << sample.toStdString();
    EXPECT_TRUE(
        sample.endsWith(QStringLiteral(") sample: Aa Bb Cc Dd Ee Ff Gg Hh Ii Jj Kk Ll Mm Nn "
                                       "Oo Pp Qq Rr Ss Tt Uu Vv Ww Xx Yy Zz")))
        << sample.toStdString();
    EXPECT_EQ(dialog.sample()->font().pixelSize(), 10);
    EXPECT_TRUE(dialog.sample()->isReadOnly());
}

TEST_F(FontDialogTest, SaveWritesTheFiveKeysAndTheProfileGivesTheFontBack)
{
    // An unrelated key written first, to show that Save changes its own keys and does not rewrite
    // the profile from nothing.
    ASSERT_EQ(profile_write("HelpFile", "/tmp/keep.hlp"), TRUE);
    gui::KFontDialog dialog(gui::font_from_profile());
    dialog.oem()->click();  // OEM: only faces with the box-drawing glyphs
    dialog.sizes()->lineEdit()->clear();
    QTest::keyClicks(dialog.sizes()->lineEdit(), QStringLiteral("18"));
    dialog.bold()->click();
    // Taken after the switch to OEM, which may have changed the selected face.
    QString face = QFontInfo(dialog.choice().font).family();
    dialog.save()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(profile_string("FontName", ""), face.toStdString());
    // The OEM choice is stored as this number, and reading the profile back below turns it into
    // the oem flag again.
    EXPECT_EQ(profile_string("CharSet", ""), "255");
    EXPECT_EQ(profile_string("FontHeight", ""), "18");
    EXPECT_EQ(profile_string("FontWeight", ""), "700");
    EXPECT_GT(std::atoi(profile_string("FontWidth", "").c_str()), 0);
    EXPECT_EQ(profile_string("HelpFile", ""), "/tmp/keep.hlp");  // other keys stay
    // Checked in the raw file, because the profile functions would find their keys without showing
    // the section header.
    EXPECT_NE(profile_text().find("[KavroWrite]\n"), std::string::npos);

    gui::KFontChoice back = gui::font_from_profile();
    EXPECT_TRUE(back.oem);
    EXPECT_EQ(QFontInfo(back.font).family(), face);
    EXPECT_EQ(back.font.pixelSize(), 18);
    EXPECT_EQ(back.font.weight(), QFont::Bold);
    EXPECT_EQ(back.font.stretch(), QFont::AnyStretch);  // the saved width is the natural one
}

TEST_F(FontDialogTest, ProfileWithoutCharSetGivesTheSystemFixedFont)
{
    ASSERT_EQ(profile_write("FontName", "DejaVu Sans Mono"), TRUE);
    ASSERT_EQ(profile_write("FontHeight", "30"), TRUE);
    gui::KFontChoice none = gui::font_from_profile();
    // Without CharSet the name and the height of 30 are both ignored, and the system font comes
    // back unchanged.
    EXPECT_EQ(none.font, QFontDatabase::systemFont(QFontDatabase::FixedFont));
    EXPECT_FALSE(none.oem);

    // With this key present the height written earlier takes effect. The profile is read anew on
    // each call, so every write shows in the next result.
    ASSERT_EQ(profile_write("CharSet", "OEM"), TRUE);
    EXPECT_TRUE(gui::font_from_profile().oem);
    EXPECT_EQ(gui::font_from_profile().font.pixelSize(), 30);
    ASSERT_EQ(profile_write("CharSet", "ANSI"), TRUE);
    EXPECT_FALSE(gui::font_from_profile().oem);

    // A face name of 500 characters is kept whole and gives some fixed font, not a crash.
    std::string long_name(500, 'q');
    // CharSet is still ANSI from above, so the long name is really looked up and not passed over
    // as in the first case.
    ASSERT_EQ(profile_write("FontName", long_name.c_str()), TRUE);
    EXPECT_EQ(profile_string("FontName", ""), long_name);
    gui::KFontChoice odd = gui::font_from_profile();
    gui::KFontDialog dialog(odd);
    EXPECT_GT(dialog.faces()->count(), 0);
    EXPECT_NE(dialog.faces()->currentItem(), nullptr);  // the first face, as the name is absent
}

}  // namespace
