// Font dialog. Faces the font system would replace by another are not offered, so what the list
// shows is what the screens get.
#include "kfontdlg.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "profile.hpp"

namespace gui {

namespace {

constexpr char32_t box_vertical = 0x2502;  // a glyph every OEM-capable face has

// The whole trimmed text must be a number: " 12 " gives 12, while "12pt", an empty string or a
// value too large for int gives the fallback.
int parse_int(const std::string& text, int fallback)
{
    bool ok = false;
    int value = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// QFontInfo reports the font actually matched, so a pixel size comes back even when the system
// font is specified in points.
int system_pixel_height()
{
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).pixelSize();
}

// Heights, in pixels, that a face offers (with width 0: natural).
QList<int> face_heights(const QString& face)
{
    QList<int> heights;
    // A scalable face has no fixed sizes, so a range around its default height is offered: a
    // default of 16 gives 4, 6, 8 and so on up to 24.
    if (QFontDatabase::isSmoothlyScalable(face)) {
        int h = QFontInfo(QFont(face)).pixelSize();
        for (int k = h / 4; k <= h * 3 / 2; k += 2) heights.append(k);
        return heights;
    }
    int dpi = QGuiApplication::primaryScreen()
                  ? QGuiApplication::primaryScreen()->logicalDotsPerInchY()
                  : 96;
    // A point is 1/72 inch and the division truncates: at 96 dpi, 12 points become 16 pixels and
    // 10 points become 13.
    for (int points : QFontDatabase::pointSizes(face)) heights.append(points * dpi / 72);
    return heights;
}

}  // namespace

QFont make_font(const QString& face, int height, int width, int weight)
{
    QFont font(face);
    font.setPixelSize(height > 0 ? height : system_pixel_height());
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    font.setItalic(false);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    // The natural width is measured only now because size and weight both affect it. The stretch
    // is a percentage of it: a natural width of 8 and a wanted width of 10 give 125. A measured
    // width of 0 skips the division.
    if (width > 0) {
        int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0 && natural != width)
            font.setStretch(std::clamp(100 * width / natural, 1, 4000));
    }
    return font;
}

KFontChoice font_from_profile()
{
    std::string charset = profile_string("CharSet", "");
    if (charset.size() > 20)
        charset.resize(20);
    if (charset.empty())
        return {QFontDatabase::systemFont(QFontDatabase::FixedFont), false};
    bool oem;
    // A value starting with a digit is read as a number, and anything but 0 means OEM; this reads
    // back the "255" and "0" that save_and_accept writes. Digits followed by other text fail to
    // parse and count as 0, so ANSI. Otherwise the value must begin with "OEM", in capitals.
    if (charset[0] >= '0' && charset[0] <= '9')
        oem = parse_int(charset, 0) != 0;
    else
        oem = charset.rfind("OEM", 0) == 0;
    // Missing or malformed numbers become defaults that make_font understands: height 0 for the
    // system height, width 0 for no stretching, weight 400.
    QFont font = make_font(QString::fromStdString(profile_string("FontName", "")),
                           parse_int(profile_string("FontHeight", ""), 0),
                           parse_int(profile_string("FontWidth", ""), 0),
                           parse_int(profile_string("FontWeight", ""), 400));
    return {font, oem};
}

// The profile is read on the first call only. Callers get a reference to the one shared object, so
// a font stored through it is seen by later callers.
KFontChoice& text_font_choice()
{
    static KFontChoice choice = font_from_profile();
    return choice;
}

KFontDialog::KFontDialog(const KFontChoice& current, QWidget* parent)
    : QDialog(parent), current_(current.font), preview_(current.font)
{
    setWindowTitle(QStringLiteral("KavroWrite - Font selection"));
    auto* grid = new QGridLayout(this);

    auto* group = new QGroupBox(QStringLiteral("&Characters"), this);
    auto* group_layout = new QVBoxLayout(group);
    ansi_ = new QRadioButton(QStringLiteral("&ANSI"), group);
    oem_ = new QRadioButton(QStringLiteral("&OEM"), group);
    group_layout->addWidget(ansi_);
    group_layout->addWidget(oem_);
    grid->addWidget(group, 0, 0);

    faces_ = new QListWidget(this);
    faces_->setObjectName(QStringLiteral("300"));
    grid->addWidget(faces_, 0, 1, 3, 1);
    sizes_ = new QComboBox(this);
    sizes_->setObjectName(QStringLiteral("320"));
    sizes_->setEditable(true);
    // A typed height is used for the preview but never becomes a list entry, so the entries stay
    // those build_size_list made, each with its height as item data.
    sizes_->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(sizes_, 0, 2);
    bold_ = new QCheckBox(QStringLiteral("&Bold"), this);
    grid->addWidget(bold_, 1, 2);

    auto* maximum = new QHBoxLayout;
    maximum->addWidget(new QLabel(QStringLiteral("Maximum: "), this));
    columns_ = new QLabel(QStringLiteral("80"), this);
    rows_ = new QLabel(QStringLiteral("25"), this);
    maximum->addWidget(columns_);
    maximum->addWidget(new QLabel(QStringLiteral("x"), this));
    maximum->addWidget(rows_);
    grid->addLayout(maximum, 2, 2);

    sample_ = new QPlainTextEdit(this);
    sample_->setObjectName(QStringLiteral("361"));
    sample_->setReadOnly(true);
    grid->addWidget(sample_, 3, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    save_ = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::ActionRole);
    grid->addWidget(buttons, 4, 0, 1, 3);

    QFontInfo info(current_);
    // 550 lies midway between 400 and 700, the two weights new_font can ask for. This box and the
    // character set must be set before build_face_list, which reads the set and ends in new_font,
    // which reads the box.
    bold_->setChecked(info.weight() > 550);
    (current.oem ? oem_ : ansi_)->setChecked(true);
    build_face_list();

    connect(ansi_, &QRadioButton::clicked, this, &KFontDialog::build_face_list);
    connect(oem_, &QRadioButton::clicked, this, &KFontDialog::build_face_list);
    // Clearing and refilling the list also changes the current row; without the check the sizes
    // would be rebuilt for those passing selections.
    connect(faces_, &QListWidget::currentRowChanged, this, [this] {
        if (!building_)
            build_size_list();
    });
    connect(sizes_, &QComboBox::activated, this, [this] { new_font(false); });
    // textEdited is emitted for typing only, so filling the combo box from code does not come
    // through here.
    connect(sizes_->lineEdit(), &QLineEdit::textEdited, this, &KFontDialog::size_edited);
    connect(bold_, &QCheckBox::clicked, this, [this] { new_font(true); });
    connect(faces_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A button with ActionRole does not make the button box emit accepted, so Save needs its own
    // connection and closes the dialog itself.
    connect(save_, &QPushButton::clicked, this, &KFontDialog::save_and_accept);
}

KFontChoice KFontDialog::choice() const
{
    return {preview_, oem_->isChecked()};
}

// Refills the faces for the chosen character set and selects the family of the font the dialog was
// opened with, or the first face if that one is not listed. The sizes and the preview follow from
// there.
void KFontDialog::build_face_list()
{
    building_ = true;
    faces_->clear();
    bool want_oem = oem_->isChecked();
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont probe(family);
        if (QFontInfo(probe).family() != family)
            continue;  // substituted
        if (want_oem && !QFontMetrics(probe).inFontUcs4(box_vertical))
            continue;
        // A family already in the list is not added again.
        if (faces_->findItems(family, Qt::MatchExactly).isEmpty())
            faces_->addItem(family);
    }
    QList<QListWidgetItem*> mine =
        faces_->findItems(QFontInfo(current_).family(), Qt::MatchExactly);
    if (!mine.isEmpty())
        faces_->setCurrentItem(mine.first());
    else if (faces_->count() > 0)
        faces_->setCurrentRow(0);
    // The flag must drop before the next call: build_size_list raises and clears it itself, and is
    // called directly because the row signal was ignored during the refill.
    building_ = false;
    build_size_list();
}

void KFontDialog::build_size_list()
{
    building_ = true;
    sizes_->clear();
    QString face = faces_->currentItem() ? faces_->currentItem()->text() : QString();
    QList<int> heights = face.isEmpty() ? QList<int>{} : face_heights(face);
    // With no face selected, or a face that reports no sizes, the even heights 6 to 40 are
    // offered, so the combo box is never empty.
    if (heights.isEmpty())
        for (int h = 6; h <= 40; h += 2) heights.append(h);
    for (int h : heights) sizes_->addItem(QString::number(h), h);

    // The greatest height not above the current one, else the first.
    int current = QFontInfo(current_).pixelSize();
    // With heights 8, 10, 12, 14 and a current height of 13, the search moves up to 12 and stops
    // short of 14.
    int best = 0;
    for (int i = 0; i < sizes_->count(); ++i)
        if (sizes_->itemData(i).toInt() <= current &&
            sizes_->itemData(i).toInt() >= sizes_->itemData(best).toInt())
            best = i;
    if (sizes_->itemData(best).toInt() > current)
        best = 0;
    sizes_->setCurrentIndex(best);
    building_ = false;
    // Must come after building_ is cleared, since new_font returns at once while it is set.
    new_font(true);
}

// Runs on each keystroke. Empty text, zero or anything that is not an unsigned number beeps and
// leaves the last preview in place.
void KFontDialog::size_edited(const QString& text)
{
    bool ok = false;
    unsigned value = text.toUInt(&ok);
    if (!ok || value == 0) {
        QApplication::beep();
        return;
    }
    new_font(true);
}

void KFontDialog::new_font(bool trust_edit)
{
    if (building_)
        return;
    QString face = faces_->currentItem() ? faces_->currentItem()->text() : QString();
    int height = 0;
    bool ok = false;
    unsigned typed = sizes_->currentText().toUInt(&ok);
    // Typed heights from 1 to 1000 are used as they are. For others, such as 1200, the height of
    // the current list entry is taken, or of the first entry when none is current.
    if (trust_edit && ok && typed > 0 && typed <= 1000)
        height = static_cast<int>(typed);
    else
        height = sizes_->itemData(std::max(sizes_->currentIndex(), 0)).toInt();
    preview_ = make_font(face, height, 0, bold_->isChecked() ? 700 : 400);

    QFontMetrics fm(preview_);
    QRect screen = QGuiApplication::primaryScreen()
                       ? QGuiApplication::primaryScreen()->availableGeometry()
                       : QRect(0, 0, 640, 480);
    // The largest frame: the screen less the menu bar and the message line.
    int menu_height = QFontMetrics(QApplication::font()).height() + 8;
    // A 1920 pixel wide screen and an 8 pixel character give 240 columns. The inner limits avoid a
    // division by zero, the outer ones keep at least one column and row.
    int cols = std::max(1, screen.width() / std::max(1, fm.averageCharWidth()));
    int rows =
        std::max(1, (screen.height() - menu_height - fm.height()) / std::max(1, fm.height()));
    columns_->setText(QString::number(cols));
    rows_->setText(QString::number(rows));
    sample_->setFont(preview_);
    sample_->setPlainText(sample_text());
}

// Names the family and size the font system resolved, not those requested, followed by the letter
// pairs " Aa Bb" to " Zz".
QString KFontDialog::sample_text() const
{
    QFontMetrics fm(preview_);
    QString text = QFontInfo(preview_).family() + QStringLiteral(" (Height=") +
                   QString::number(QFontInfo(preview_).pixelSize()) + QStringLiteral(", Width=") +
                   QString::number(fm.averageCharWidth()) + QStringLiteral(") sample:");
    for (char c = 'A'; c <= 'Z'; ++c) {
        text += QLatin1Char(' ');
        text += QLatin1Char(c);
        text += QLatin1Char(static_cast<char>(c - 'A' + 'a'));
    }
    return text;
}

// Writes the resolved values of the preview. Each write stands before "&& ok", so a failed key
// does not keep the later ones from being written.
void KFontDialog::save_and_accept()
{
    QFontInfo info(preview_);
    bool ok = profile_write("FontName", info.family().toUtf8().constData()) == 1;
    ok = profile_write("CharSet", oem_->isChecked() ? "255" : "0") == 1 && ok;
    ok = profile_write("FontHeight", std::to_string(info.pixelSize()).c_str()) == 1 && ok;
    ok = profile_write("FontWidth",
                       std::to_string(QFontMetrics(preview_).averageCharWidth()).c_str()) == 1 &&
         ok;
    ok = profile_write("FontWeight", std::to_string(info.weight()).c_str()) == 1 && ok;
    if (!ok)
        QApplication::beep();  // the font still applies; only the profile kept the old one
    accept();
}

// On Cancel, choice is left untouched.
int pick_font(QWidget* parent, KFontChoice& choice)
{
    KFontDialog dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    choice = dialog.choice();
    return 1;
}

}  // namespace gui
