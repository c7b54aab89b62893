// The editor's own file dialog: a name field, the directory shown, its files matching the
// pattern and its subdirectories. It takes the keys typed before it appeared from the input
// queue, so a name typed quickly after the command key is not lost, and answers a full path.
#pragma once

#include <dirent.h>

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

namespace gui {

// Kept between dialogs, so each opens where the last one was.
inline std::string FileDlgPath;            // directory last shown, full path ("" until then)
inline std::string FileDlgStarName = "*";  // pattern last used
// The frame's input that has not reached the input queue yet (keys waiting for room): moved
// into the queue before the dialog takes its type-ahead. Null: nothing waits elsewhere.
inline void (*file_dialog_refill)() = nullptr;

class KFileDialog : public QDialog
{
   public:
    KFileDialog(const QString& prompt, const std::string& start_dir, QWidget* parent = nullptr);
    ~KFileDialog() override;

    QLineEdit* name() const { return name_; }         // 210
    QLabel* directory() const { return directory_; }  // 215
    QListWidget* files() const { return files_; }     // 220
    QListWidget* dirs() const { return dirs_; }       // 225
    QLabel* problem() const { return problem_; }      // why the last listing failed
    std::string chosen() const { return result_; }    // the chosen file, full path

    // Takes the keys waiting in the input queue as typed into the name field.
    void take_typeahead();
    // The name field's text tried as a pattern, a directory or the file (OK, Enter, double
    // click). TRUE when it chose a file and the dialog ended.
    bool try_name();
    // Lists the directory and pattern of a typed name. FALSE (and nothing changed) when it cannot.
    bool update_all(const std::string& wanted);
    bool filling() const;   // the lists are still being filled
    void finish_filling();  // fills the rest at once (tests, and a name tried meanwhile)

   protected:
    void accept() override;

   private:
    void fill_step();
    void name_edited(const QString& text);
    bool complete(bool blank_typed);
    std::string resolve(const std::string& dir) const;

    QLineEdit* name_;
    QLabel* directory_;
    QListWidget* files_;
    QListWidget* dirs_;
    QLabel* problem_;
    QTimer* fill_timer_;
    std::string result_;
    std::string shown_dir_;  // the directory the lists show

    // Incremental listing: entries are read a chunk per timer turn, then shown a chunk per turn.
    DIR* reading_ = nullptr;
    std::vector<std::string> found_files_;
    std::vector<std::string> found_dirs_;
    QStringList pending_;  // sorted file names not yet in the list widget
    bool pending_completion_ = false;
};

// The file-name service of the desktop: the dialog, or the message-line prompt while a command
// line or a keyboard macro runs. On OK buf holds the full path of the chosen file.
int file_name_dialog(const char* prompt, char* buf, int nbuf, int fullpath);

}  // namespace gui
