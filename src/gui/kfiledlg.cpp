// File dialog. Listing a large directory must not stall the editor: entries are read and shown
// in chunks from a zero-interval timer, so the dialog keeps taking keys while it fills.
#include "kfiledlg.hpp"

#include <fnmatch.h>
#include <limits.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "display.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "inqueue.hpp"
#include "kservices.hpp"
#include "shell.hpp"

namespace gui {

namespace {

// Counts every entry read, "." and ".." included. The end is only noticed by one more read, so a
// directory of 4095 entries is finished in the first turn and one of 4096 needs a second.
constexpr int read_chunk = 4096;  // directory entries read per timer turn
constexpr int show_chunk = 2000;  // names added to the file list per timer turn

QString qs(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ss(const QString& s)
{
    QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// An unset or empty HOME gives "/", so callers can always put a path together from the result.
std::string home_dir()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? home : "/";
}

// "*.*" is how the pattern "everything" was written where names had to have a dot.
std::string normal_pattern(const std::string& pattern)
{
    return pattern == "*.*" || pattern.empty() ? "*" : pattern;
}

// Turns a message-line prompt into a window title: trailing blanks go first, then one colon, so
// "Find file: " becomes "KavroWrite - Find file".
std::string caption_of(const std::string& prompt)
{
    std::string text = prompt;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    return "KavroWrite - " + text;
}

// Expects dir without a trailing slash, the form resolve() returns. The root is the exception, as
// it is itself a slash: "/" and "etc" give "/etc", not "//etc".
std::string join(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

KFileDialog::KFileDialog(const QString& prompt, const std::string& start_dir, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(qs(caption_of(ss(prompt))));
    auto* grid = new QGridLayout(this);
    auto* name_label = new QLabel(QStringLiteral("File&name:"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("210"));
    name_->setMaxLength(PATH_MAX);
    name_label->setBuddy(name_);
    grid->addWidget(name_label, 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    directory_ = new QLabel(this);
    directory_->setObjectName(QStringLiteral("215"));
    grid->addWidget(directory_, 1, 0, 1, 3);

    auto* files_label = new QLabel(QStringLiteral("&Files"), this);
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("220"));
    files_->setUniformItemSizes(true);  // a long list lays out without measuring every name
    files_label->setBuddy(files_);
    auto* dirs_label = new QLabel(QStringLiteral("&Directories"), this);
    dirs_ = new QListWidget(this);
    dirs_->setObjectName(QStringLiteral("225"));
    dirs_label->setBuddy(dirs_);
    grid->addWidget(files_label, 2, 0);
    grid->addWidget(dirs_label, 2, 1);
    grid->addWidget(files_, 3, 0);
    grid->addWidget(dirs_, 3, 1);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    grid->addWidget(problem_, 4, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 3, 2, Qt::AlignTop);
    // OK tries the name; it closes the dialog only when the name is a file.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { try_name(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    fill_timer_ = new QTimer(this);
    // A zero interval fires whenever the event loop has nothing else waiting, so keys and repaints
    // get their turn between two chunks.
    fill_timer_->setInterval(0);
    connect(fill_timer_, &QTimer::timeout, this, &KFileDialog::fill_step);

    // textEdited is emitted for the user's edits only. The setText() calls in complete(),
    // update_all() and the click handlers therefore do not come back into name_edited().
    connect(name_, &QLineEdit::textEdited, this, &KFileDialog::name_edited);
    connect(files_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        QString text = item->text();
        if (text.endsWith(QLatin1Char('.')) && text.indexOf(QLatin1Char('.')) == text.size() - 1)
            text.chop(1);
        name_->setText(text);
    });
    connect(dirs_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { name_->setText(item->text() + qs(FileDlgStarName)); });
    auto double_click = [this](QListWidgetItem* item) {
        if (item->listWidget() == files_)
            name_->setText(item->text());
        else
            name_->setText(item->text() + qs(FileDlgStarName));
        try_name();
    };
    connect(files_, &QListWidget::itemDoubleClicked, this, double_click);
    connect(dirs_, &QListWidget::itemDoubleClicked, this, double_click);

    name_->setFocus();
    // The starting directory is the caller's, else the one last shown, else the process's working
    // directory.
    std::string dir = start_dir.empty() ? FileDlgPath : start_dir;
    if (dir.empty()) {
        char cwd[PATH_MAX];
        dir = getcwd(cwd, sizeof(cwd)) ? cwd : "/";
    }
    // The directory may have been removed or be unreadable by now; the home directory is then
    // listed instead.
    if (!update_all(join(dir, normal_pattern(FileDlgStarName))))
        update_all(join(home_dir(), normal_pattern(FileDlgStarName)));
}

// The dialog can be closed while a long directory is still being read, and the stream is then
// still open.
KFileDialog::~KFileDialog()
{
    if (reading_ != nullptr)
        closedir(reading_);
}

// Makes a typed directory absolute. A leading "~" counts only alone or before a slash; "~name" is
// an ordinary name. Relative paths start from the directory shown in the dialog, not from the
// process's working directory.
std::string KFileDialog::resolve(const std::string& dir) const
{
    std::string path = dir;
    if (path == "~" || path.rfind("~/", 0) == 0)
        path = home_dir() + path.substr(1);
    else if (path.empty() || path[0] != '/')
        path = join(shown_dir_.empty() ? "/" : shown_dir_, path);
    char full[PATH_MAX + 1];
    FULLPATHNAME(full, path.c_str(), sizeof(full));
    // Trailing slashes are dropped for join(), but a lone "/" stays.
    std::string out = full;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool KFileDialog::update_all(const std::string& wanted)
{
    std::string::size_type slash = wanted.rfind('/');
    std::string dir_part = slash == std::string::npos ? "" : wanted.substr(0, slash + 1);
    std::string pattern =
        normal_pattern(slash == std::string::npos ? wanted : wanted.substr(slash + 1));
    std::string dir =
        dir_part.empty() ? (shown_dir_.empty() ? "/" : shown_dir_) : resolve(dir_part);

    // The new directory is opened before any state changes, so after a failure the old lists, path
    // and pattern still belong together, and a listing in progress goes on.
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        problem_->setText(qs("Cannot list " + dir + ": " + std::strerror(errno)));
        QApplication::beep();
        return false;
    }
    problem_->clear();
    if (reading_ != nullptr)
        closedir(reading_);
    // From here the dialog owns the new stream; fill_step() closes it at the end, or the
    // destructor or the next update_all() does.
    reading_ = d;
    shown_dir_ = dir;
    FileDlgPath = dir;
    FileDlgStarName = pattern;
    directory_->setText(qs(dir));
    files_->clear();
    dirs_->clear();
    found_files_.clear();
    found_dirs_.clear();
    pending_.clear();
    name_->setText(qs(pattern));
    // With the pattern selected, the first key typed replaces it.
    name_->selectAll();
    // Must come before the direct fill_step() calls below. The running timer is what filling()
    // reports, and a small directory finishes in those calls, which stop it; started afterwards,
    // it would report a complete list as still filling.
    fill_timer_->start();
    // A small directory is complete before the dialog is first painted.
    fill_step();
    if (reading_ == nullptr)
        fill_step();
    return true;
}

bool KFileDialog::filling() const
{
    return fill_timer_->isActive();
}

void KFileDialog::finish_filling()
{
    while (filling()) fill_step();
}

// One turn of the listing, in two phases told apart by reading_. While it is open, a turn only
// collects names; the turn that meets the end sorts them and fills the directory list. Later turns
// move file names into the widget, and the one that empties pending_ stops the timer.
void KFileDialog::fill_step()
{
    if (reading_ != nullptr) {
        for (int k = 0; k < read_chunk; ++k) {
            errno = 0;
            dirent* entry = readdir(reading_);
            if (entry == nullptr) {
                closedir(reading_);
                reading_ = nullptr;
                break;
            }
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            bool is_dir = entry->d_type == DT_DIR;
            bool is_file = entry->d_type == DT_REG;
            // A link, or a file system that reports no type, needs stat(), which follows the link:
            // a link to a directory is listed as a directory. When stat() fails, as for a dangling
            // link, the entry is left out. Other entries are spared the call.
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat st;
                if (stat(join(shown_dir_, name).c_str(), &st) == 0) {
                    is_dir = S_ISDIR(st.st_mode);
                    is_file = S_ISREG(st.st_mode);
                }
            }
            // The pattern filters files only, so directories stay reachable whatever it is.
            // FNM_PERIOD makes a leading dot match only a literal dot: "*" leaves out ".profile",
            // while ".*" shows it.
            if (is_dir)
                found_dirs_.emplace_back(name);
            else if (is_file && fnmatch(FileDlgStarName.c_str(), name, FNM_PERIOD) == 0)
                found_files_.emplace_back(name);
        }
        if (reading_ != nullptr)
            return;
        // Read completely: the directories are few enough to show at once.
        std::sort(found_dirs_.begin(), found_dirs_.end());
        // complete() takes the first match in list order, so this order decides which file a
        // prefix selects.
        std::sort(found_files_.begin(), found_files_.end());
        if (shown_dir_ != "/")
            dirs_->addItem(QStringLiteral("../"));
        for (const std::string& d : found_dirs_) dirs_->addItem(qs(d + "/"));
        dirs_->addItem(QStringLiteral("/"));
        dirs_->addItem(QStringLiteral("~/"));
        pending_.reserve(static_cast<qsizetype>(found_files_.size()));
        for (const std::string& f : found_files_) pending_.append(qs(f));
        found_files_.clear();
        found_dirs_.clear();
        return;
    }
    if (!pending_.isEmpty()) {
        // 5000 names go in as 2000, 2000 and 1000 over three turns; the third leaves nothing
        // pending and falls through to stop the timer.
        qsizetype n = std::min<qsizetype>(show_chunk, pending_.size());
        files_->addItems(pending_.mid(0, n));
        pending_.remove(0, n);
        if (!pending_.isEmpty())
            return;
    }
    fill_timer_->stop();
    if (pending_completion_) {
        pending_completion_ = false;
        if (complete(true))  // held back only when a blank was typed after the name
            try_name();
    }
}

void KFileDialog::name_edited(const QString& text)
{
    bool blank = text.endsWith(QLatin1Char(' '));
    if (complete(blank))
        try_name();
}

// Selects the first file whose name begins with the field's text; with a blank typed after a
// prefix that only one file has, the field gets that whole name (TRUE: the caller tries it).
bool KFileDialog::complete(bool blank_typed)
{
    QString text = name_->text();
    // The blanks only ask for completion and are not part of the name, so they are removed and the
    // cursor is kept within the shorter text.
    if (text.endsWith(QLatin1Char(' '))) {
        int cursor = name_->cursorPosition();
        while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        name_->setText(text);
        name_->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
    }
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('[')) ||
        text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')))
        return false;
    // A partial list could make a prefix look unique when it is not. The request is kept in
    // pending_completion_, because the blank itself has already been removed from the field, and
    // fill_step() takes it up at the end.
    if (filling()) {
        pending_completion_ = pending_completion_ || blank_typed;
        return false;
    }
    int first = -1;
    int matches = 0;
    // Two matches already prove the prefix ambiguous, so the search stops there. With "main.cpp"
    // and "make.sh", "ma" and a blank only selects "main.cpp", while "mai" and a blank completes
    // to it.
    for (int i = 0; i < files_->count() && matches < 2; ++i) {
        if (files_->item(i)->text().startsWith(text)) {
            if (first < 0)
                first = i;
            ++matches;
        }
    }
    if (first < 0)
        return false;
    files_->setCurrentRow(first);
    if (!files_->hasFocus())
        files_->scrollToItem(files_->item(first), QAbstractItemView::PositionAtTop);
    if (!blank_typed || matches != 1)
        return false;
    name_->setText(files_->item(first)->text());
    return true;
}

// Tests run from the text alone to the file system: a pattern, then a name ending in "/" or a lone
// "~", then an existing directory, and last a file. All but the last stay in the dialog and return
// false.
bool KFileDialog::try_name()
{
    std::string text = ss(name_->text());
    if (text.empty())
        return false;
    if (text.find_first_of("*?") != std::string::npos) {
        update_all(text);
        return false;
    }
    if (text.back() == '/' || text == "~") {
        std::string wanted = (text == "~" ? "~/" : text) + FileDlgStarName;
        if (wanted.size() <= PATH_MAX)
            update_all(wanted);
        return false;
    }
    std::string::size_type slash = text.rfind('/');
    std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
    if (file.size() > NAME_MAX)
        return false;
    std::string dir = slash == std::string::npos ? shown_dir_ : resolve(text.substr(0, slash + 1));
    std::string full = join(dir, file);
    struct stat st;
    if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // A directory named without its "/": list it rather than open it as a file.
        update_all(join(full, FileDlgStarName));
        return false;
    }
    // Only the directory has to exist. The file itself need not, so the name of a new file can be
    // chosen.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        problem_->setText(qs("No such directory: " + dir));
        QApplication::beep();
        return false;
    }
    FileDlgPath = dir;
    result_ = full;
    // The base class is named on purpose: a plain accept() would reach the override below, which
    // calls try_name() again without end.
    QDialog::accept();
    return true;
}

void KFileDialog::accept()
{
    try_name();  // Enter in the name field: the name decides whether the dialog ends
}

// Replays waiting keys one at a time, so whatever follows the Enter or Escape that ends the dialog
// stays in the queue.
void KFileDialog::take_typeahead()
{
    if (file_dialog_refill)
        file_dialog_refill();
    std::string typed;
    bool took = false;
    for (;;) {
        if (!in_check()) {
            // Keys waiting outside may not all have fitted into the queue the first time, so an
            // empty queue is refilled once more before the loop ends.
            if (file_dialog_refill)
                file_dialog_refill();
            if (!in_check())
                break;
        }
        int c = in_get();
        if (c == 0) {
            // A key with flags, or a mouse event with its position: not part of a name.
            if (!in_check())
                break;
            // The byte after the zero tells how many follow: three when bit 0x10 is set, else one.
            // All are dropped, and the in_check() test ends the skipping early if the queue runs
            // dry.
            int prefix = in_get();
            int skip = (prefix & 0x10) ? 3 : 1;
            for (int k = 0; k < skip && in_check(); ++k) in_get();
            continue;
        }
        took = true;
        if (c == 8) {
            if (!typed.empty())
                typed.pop_back();
        } else if (c >= 32 && c <= 126) {
            typed += static_cast<char>(c);
        } else if (c == 13) {
            name_->setText(qs(typed));
            finish_filling();
            if (try_name())
                return;
            typed = ss(name_->text());
        } else if (c == 27) {
            reject();
            return;
        }
    }
    if (took && !typed.empty()) {
        name_->setText(qs(typed));
        name_->setCursorPosition(static_cast<int>(name_->text().size()));
        // setText() does not emit textEdited, so the completion that live typing would start is
        // called here.
        if (complete(!typed.empty() && typed.back() == ' '))
            try_name();
    } else {
        name_->selectAll();
    }
}

int file_name_dialog(const char* prompt, char* buf, int nbuf, int fullpath)
{
    if (clexec || kbdmode != KBD_STOP) {
        // A dialog's caption such as "Find file" gets its ": " on the message line.
        std::string shown = prompt;
        if (!shown.empty() && shown.back() != ' ' && shown.back() != ':')
            shown += ": ";
        int status = MLREPLY(shown.c_str(), buf, nbuf);
        if (status == TRUE && fullpath) {
            // The reply is copied first because buf is also the output of the conversion.
            std::string typed(buf);
            FULLPATHNAME(buf, typed.c_str(), nbuf);
        }
        return status;
    }
    // The dialog opens in the directory of the current buffer's file when it has one.
    std::string start;
    if (curbp != nullptr && curbp->b_fname[0] != '\0') {
        char full[NFILEN];
        FULLPATHNAME(full, curbp->b_fname, sizeof(full));
        std::string name = full;
        std::string::size_type slash = name.rfind('/');
        // "/home/u/a.txt" gives "/home/u"; for "/a.txt" the slash is at 0 and the root must be
        // kept. A start left empty makes the dialog use its own choice of directory.
        if (slash != std::string::npos)
            start = slash == 0 ? "/" : name.substr(0, slash);
    }
    KFileDialog dialog(QString::fromUtf8(prompt), start, dialog_parent());
    // Runs once exec() has its event loop going, so that a typed Enter or Escape can end the
    // dialog; done before exec(), the ending would be lost when exec() shows the dialog.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.take_typeahead(); });
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    std::string result = dialog.chosen();
    // The terminating null needs room too: with nbuf 10 the longest name is 9 bytes. A longer one
    // leaves buf untouched.
    if (static_cast<int>(result.size()) >= nbuf) {
        mlwrite("[File name too long]");
        return FALSE;
    }
    std::memcpy(buf, result.c_str(), result.size() + 1);
    return TRUE;
}

}  // namespace gui
