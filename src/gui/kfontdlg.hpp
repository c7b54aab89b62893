// The text font: read from the profile at start-up, chosen in the font dialog (fixed-pitch faces
// only, a size, bold, the character set, a sample and the largest screen it allows), and saved
// to the profile on request.
#pragma once

#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace gui {

struct KFontChoice
{
    QFont font;
    bool oem = false;  // character set OEM (the cp437 glyph table) rather than ANSI
};

// The font the profile names, or the system fixed font when it has no "CharSet".
KFontChoice font_from_profile();
// The text font in use: the profile's until the font dialog accepts another.
KFontChoice& text_font_choice();
// A logical font as the profile keys describe it: face, pixel height (0: the system fixed
// font's), average width (0: natural), weight 400/700.
QFont make_font(const QString& face, int height, int width, int weight);

class KFontDialog : public QDialog
{
   public:
    explicit KFontDialog(const KFontChoice& current, QWidget* parent = nullptr);

    KFontChoice choice() const;
    QString sample_text() const;

    // Controls, by their numbers.
    QRadioButton* ansi() const { return ansi_; }        // 341
    QRadioButton* oem() const { return oem_; }          // 342
    QListWidget* faces() const { return faces_; }       // 300
    QComboBox* sizes() const { return sizes_; }         // 320
    QCheckBox* bold() const { return bold_; }           // 331
    QLabel* max_columns() const { return columns_; }    // 351
    QLabel* max_rows() const { return rows_; }          // 352
    QPlainTextEdit* sample() const { return sample_; }  // 361
    QPushButton* save() const { return save_; }         // 370

   private:
    void build_face_list();
    void build_size_list();
    void new_font(bool trust_edit);
    void size_edited(const QString& text);
    void save_and_accept();

    QRadioButton* ansi_;
    QRadioButton* oem_;
    QListWidget* faces_;
    QComboBox* sizes_;
    QCheckBox* bold_;
    QLabel* columns_;
    QLabel* rows_;
    QPlainTextEdit* sample_;
    QPushButton* save_;
    QFont current_;
    QFont preview_;
    bool building_ = false;  // lists are being refilled: their signals are not the user's
};

// Runs the dialog over parent; on OK or Save, choice holds the accepted font. TRUE then.
int pick_font(QWidget* parent, KFontChoice& choice);

}  // namespace gui
