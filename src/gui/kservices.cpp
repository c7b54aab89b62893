// Desktop services: clipboard, help viewer, the window-system menu items, and their installation.
#include "kservices.hpp"

#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <cstring>
#include <map>

#include "bind.hpp"
#include "clip.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "gui_internal.hpp"
#include "kabout.hpp"
#include "kfiledlg.hpp"
#include "kfontdlg.hpp"
#include "kmenubar.hpp"
#include "kmodes.hpp"
#include "menu.hpp"
#include "profile.hpp"

#ifndef KAVRO_DATADIR
// Applies only when the build does not define the directory; main_help_file tries it last.
#define KAVRO_DATADIR "/usr/local/share/kavrowrite"
#endif

namespace gui {

namespace {

// QPointer becomes null when the widget is destroyed, so the functions below test these before use
// instead of holding a stale pointer.
QPointer<QMainWindow> services_frame;
QPointer<QMdiArea> services_mdi;

bool utf8_locale()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Latin-1 maps each byte to one character, so bytes in any other encoding still survive a trip
// through to_bytes. In that case to_bytes cannot keep characters beyond Latin-1.
QString from_bytes(const std::string& bytes)
{
    auto size = static_cast<qsizetype>(bytes.size());
    return utf8_locale() ? QString::fromUtf8(bytes.data(), size)
                         : QString::fromLatin1(bytes.data(), size);
}

std::string to_bytes(const QString& text)
{
    QByteArray bytes = utf8_locale() ? text.toUtf8() : text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Directories and devices are refused even if they could be opened.
bool readable_file(const std::string& name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(name.c_str(), R_OK) == 0;
}

// ---- Help viewer -------------------------------------------------------------------------

bool has_anchor(const QTextDocument* doc, const QString& name)
{
    // show_key needs to know beforehand whether the anchor exists, since scrollToAnchor reports
    // nothing; hence the walk through the text fragments.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
    return false;
}

// One window per help file. help_engine calls load once after construction and then show_key for
// each request; nothing is visible until show_key.
class KHelpViewer : public QDialog
{
   public:
    KHelpViewer(const QString& file, QWidget* parent) : QDialog(parent)
    {
        setModal(false);
        // Closing the window destroys it, which clears the QPointer kept in viewers(); the next
        // request for that file then builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("KavroWrite Help - ") + file);
        auto* layout = new QVBoxLayout(this);
        browser_ = new QTextBrowser(this);
        browser_->setOpenLinks(true);
        layout->addWidget(browser_);
        resize(640, 480);
    }

    bool load(const QString& file)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = in.readAll();
        // The file's directory, for resolving relative links: "/a/b.hlp" gives "/a".
        browser_->setSearchPaths({file.section(QLatin1Char('/'), 0, -2)});
        // Only a '<' as the very first byte selects HTML; anything else is shown as plain text.
        if (bytes.startsWith('<'))
            browser_->setHtml(QString::fromUtf8(bytes));
        else
            browser_->setPlainText(QString::fromUtf8(bytes));
        return true;
    }

    // Tries an anchor first, "index" standing in for an empty key. Failing that, an empty key
    // shows the top and any other key is searched for as text.
    void show_key(const QString& key)
    {
        QString anchor = key.isEmpty() ? QStringLiteral("index") : key;
        // find searches from the cursor, so a repeated request would otherwise continue past the
        // previous match.
        browser_->moveCursor(QTextCursor::Start);
        if (has_anchor(browser_->document(), anchor))
            browser_->scrollToAnchor(anchor);
        else if (key.isEmpty())
            browser_->verticalScrollBar()->setValue(0);
        else
            browser_->find(key);
        show();
        raise();
        activateWindow();
    }

    QTextBrowser* browser() const { return browser_; }

   private:
    QTextBrowser* browser_;
};

// An entry can outlive its window and then holds a null pointer, so check before use.
std::map<QString, QPointer<KHelpViewer>>& viewers()
{
    static std::map<QString, QPointer<KHelpViewer>> open;
    return open;
}

// Context 0 becomes the empty key, which opens the index; others become their decimal text, 2
// giving "2".
int help_context(int context)
{
    std::string file = main_help_file();
    return help_engine(file.c_str(), context == 0 ? "" : std::to_string(context).c_str());
}

// A handler installed by the frame takes over completely. The fallback below ignores flag, and
// does nothing while notquiescent is above zero, though it still returns TRUE.
int arrange_in_mdi(ScreenArrangement how, int flag)
{
    if (frame_actions.arrange)
        return frame_actions.arrange(how, flag);
    QMdiArea* mdi = services_mdi;
    if (mdi == nullptr || notquiescent > 0)
        return TRUE;
    QMdiSubWindow* active = mdi->activeSubWindow();
    switch (how) {
        case ScreenArrangement::cascade:
            mdi->cascadeSubWindows();
            break;
        case ScreenArrangement::tile:
            mdi->tileSubWindows();
            break;
        case ScreenArrangement::maximize:
            if (active)
                active->showMaximized();
            break;
        case ScreenArrangement::minimize:
            if (active)
                active->showMinimized();
            break;
        case ScreenArrangement::restore:
            if (active)
                active->showNormal();
            break;
    }
    return TRUE;
}

}  // namespace

// Null before installation and after the frame is destroyed; a dialog then opens without a parent.
QWidget* dialog_parent()
{
    return services_frame.data();
}

// ---- Clipboard ---------------------------------------------------------------------------

int clip_put(const char* text, long size)
{
    std::string lines;
    lines.reserve(static_cast<std::size_t>(size));
    for (long i = 0; i < size; ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR,
        // even as the last byte, is kept.
        if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
            continue;
        lines += text[i];
    }
    QGuiApplication::clipboard()->setText(from_bytes(lines), QClipboard::Clipboard);
    return TRUE;
}

// Returns FALSE and leaves *text unchanged when the clipboard holds no text.
int clip_get(std::string* text)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasText())
        return FALSE;
    *text = to_bytes(data->text());
    return TRUE;
}

bool clip_has_text_now()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasText();
}

// ---- Help --------------------------------------------------------------------------------

int help_engine(const char* file, const char* key)
{
    QString name = QString::fromUtf8(file);
    // The lookup creates an empty entry for a new name, and the reference stays valid while other
    // entries come and go. After the erase below it must not be used again.
    QPointer<KHelpViewer>& viewer = viewers()[name];
    if (viewer.isNull()) {
        auto* made = new KHelpViewer(name, dialog_parent());
        if (!made->load(name)) {
            delete made;
            viewers().erase(name);
            mlwrite("[Cannot open help file %s]", file);
            return FALSE;
        }
        viewer = made;
    }
    viewer->show_key(QString::fromUtf8(key));
    return TRUE;
}

void help_close_all()
{
    // Closing does not touch the map itself, so the loop can run over it; the entries are dropped
    // afterwards.
    for (auto& [name, viewer] : viewers())
        if (!viewer.isNull())
            viewer->close();
    viewers().clear();
}

std::string main_help_file()
{
    std::string configured = profile_string("HelpFile", "");
    // A configured name is returned without checking that it can be read; help_engine reports the
    // failure.
    if (!configured.empty())
        return configured;
    std::string dir = program_dir();
    std::string beside = dir + "/kvwin.hlp";
    const std::string candidates[] = {beside, dir + "/data/kvwin.hlp",
                                      dir + "/../share/kavrowrite/kvwin.hlp",
                                      std::string(KAVRO_DATADIR) + "/kvwin.hlp"};
    for (const std::string& name : candidates)
        if (!dir.empty() && readable_file(name))
            return name;
    // If no candidate is readable, the path beside the program is still returned, so the error
    // message has a name to show.
    return beside;
}

// ---- Menu items of the window system -----------------------------------------------------

int menu_action(int id)
{
    switch (id) {
        case 48:
        case 49:
            return run_modes_dialog(dialog_parent(), id == 49);
        case 51:
            if (frame_actions.close)
                frame_actions.close();
            else if (services_frame)
                QTimer::singleShot(0, services_frame.data(), [] {
                    if (services_frame)
                        services_frame->close();
                });
            return TRUE;
        case 259:
            if (frame_actions.normalize)
                frame_actions.normalize();
            return TRUE;
        case 260: {
            // pick_font writes straight into the shared text font, so font_changed is handed the
            // new choice. Cancel returns FALSE and notifies nobody.
            if (!pick_font(dialog_parent(), text_font_choice()))
                return FALSE;
            if (frame_actions.font_changed)
                frame_actions.font_changed(text_font_choice());
            return TRUE;
        }
        case 272:
            return arrange_in_mdi(ScreenArrangement::cascade, 0);
        case 273:
        case 274:
            // 274 differs from 273 only in the flag, which matters only to a frame handler.
            return arrange_in_mdi(ScreenArrangement::tile, id == 274 ? 1 : 0);
        case 275:
            return TRUE;  // the MDI area keeps minimized windows in a row along its bottom itself
        case 288:
            return help_context(0);
        case 289:
        case 290:
        case 291:
            // 289, 290 and 291 become contexts 1, 2 and 3.
            return help_context(id - 288);
        case 296:
            run_about_dialog(dialog_parent());
            return TRUE;
        default:
            return FALSE;
    }
}

void append_window_list(QMenu* screen, QMdiArea* mdi)
{
    const QList<QMdiSubWindow*> windows = mdi->subWindowList();
    if (windows.isEmpty())
        return;
    // The separator belongs to the appended part as well: KMenuBar::prepare removes everything
    // after the model's items before calling this again.
    screen->addSeparator();
    bool quiet = notquiescent <= 0;
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        // Identifiers count from 0 and labels from 1, so the id must be taken before n is
        // incremented below: the first window gets MENU_MDI_FIRST and the label "&1".
        int id = MENU_MDI_FIRST + n;
        QAction* item =
            screen->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        item->setData(id);
        item->setCheckable(true);
        item->setChecked(sub == mdi->activeSubWindow());
        item->setEnabled(quiet);
        // The window or the area may be destroyed between the opening of the menu and the choice,
        // so guarded pointers are captured.
        QPointer<QMdiSubWindow> target = sub;
        QPointer<QMdiArea> area = mdi;
        QObject::connect(item, &QAction::triggered, screen, [id, target, area] {
            // The core passes window-list identifiers back; a busy editor ignores them.
            guard([id, target, area] {
                // The core sees the identifier first; the window is activated only if MENUCOMMAND
                // returns zero and the editor is idle.
                if (!MENUCOMMAND(id) && notquiescent <= 0 && target && area)
                    area->setActiveSubWindow(target);
            });
        });
    }
}

// Sets the frame and area before the hooks that use them. The returned mirror is a child of the
// frame's menu bar, which deletes it, so the caller must not.
KMenuBar* install_desktop_services(QMainWindow* frame, QMdiArea* mdi)
{
    services_frame = frame;
    services_mdi = mdi;
    shell.clipput = clip_put;
    shell.clipget = clip_get;
    shell.cliphastext = clip_has_text_now;
    shell.helpengine = help_engine;
    shell.arrange = arrange_in_mdi;
    shell.filenamedlg = file_name_dialog;
    menu_front_end = menu_action;
    file_dialog_refill = move_overflow;
    auto* mirror = new KMenuBar(frame->menuBar());
    // Without an MDI area window_list stays empty, and KMenuBar then appends nothing to the screen
    // menu.
    if (mdi != nullptr) {
        QPointer<QMdiArea> area = mdi;
        mirror->window_list = [area](QMenu* screen) {
            if (area)
                append_window_list(screen, area);
        };
    }
    return mirror;
}

}  // namespace gui
