// The file dialog: its lists, the pattern and directory rules, completion, the keys typed before
// it appeared, a huge directory and one that cannot be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "exec.hpp"
#include "file_helpers.hpp"
#include "globals.hpp"
#include "inqueue.hpp"
#include "kfiledlg.hpp"
#include "shell.hpp"

namespace {

std::vector<std::string> items(QListWidget* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

void queue(const std::string& bytes)
{
    for (char c : bytes) in_put(static_cast<unsigned char>(c));
}

class FileDialogTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        in_init();
        gui::FileDlgPath.clear();
        gui::FileDlgStarName = "*";
        for (const char* name : {"alpha.txt", "alpine.c", "beta", ".hidden", "Makefile"})
            write_bytes(dir / name, "x\n");
        mkdir((dir / "sub").c_str(), 0755);
        write_bytes(dir / "sub/inner.txt", "y\n");
    }
    void TearDown() override { chmod((dir / "sub").c_str(), 0755); }
    ScratchDir dir;
};

TEST_F(FileDialogTest, ListsFilesAndDirectories)
{
    gui::KFileDialog dialog(QStringLiteral("Find file: "), dir.path());
    dialog.finish_filling();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "KavroWrite - Find file");
    EXPECT_EQ(dialog.directory()->text().toStdString(), dir.path());
    // Hidden files need a pattern that names the dot; names without a dot are files too.
    EXPECT_EQ(items(dialog.files()),
              (std::vector<std::string>{"Makefile", "alpha.txt", "alpine.c", "beta"}));
    EXPECT_EQ(items(dialog.dirs()), (std::vector<std::string>{"../", "sub/", "/", "~/"}));
    EXPECT_EQ(dialog.name()->text().toStdString(), "*");
    EXPECT_EQ(dialog.name()->selectedText().toStdString(), "*");

    gui::KFileDialog plain(QStringLiteral("Name: "), dir.path());
    EXPECT_EQ(plain.windowTitle().toStdString(), "KavroWrite - Name");
}

TEST_F(FileDialogTest, PatternsAndDirectoriesRelistAndAreKept)
{
    gui::KFileDialog dialog(QStringLiteral("Find file: "), dir.path());
    dialog.name()->setText(QStringLiteral("*.c"));
    EXPECT_FALSE(dialog.try_name());
    dialog.finish_filling();
    EXPECT_EQ(items(dialog.files()), (std::vector<std::string>{"alpine.c"}));
    EXPECT_EQ(gui::FileDlgStarName, "*.c");

    // "*.*" means every file, those without a dot included.
    dialog.name()->setText(QStringLiteral("*.*"));
    dialog.try_name();
    dialog.finish_filling();
    EXPECT_EQ(dialog.files()->count(), 4);
    EXPECT_EQ(gui::FileDlgStarName, "*");

    dialog.name()->setText(QStringLiteral("sub/"));
    EXPECT_FALSE(dialog.try_name());
    dialog.finish_filling();
    EXPECT_EQ(dialog.directory()->text().toStdString(), dir / "sub");
    EXPECT_EQ(items(dialog.files()), (std::vector<std::string>{"inner.txt"}));
    EXPECT_EQ(gui::FileDlgPath, dir / "sub");

    // Choosing "../" in the list and opening it goes back up.
    QListWidgetItem* up = dialog.dirs()->findItems(QStringLiteral("../"), Qt::MatchExactly).first();
    emit dialog.dirs()->itemClicked(up);
    EXPECT_EQ(dialog.name()->text().toStdString(), "../*");
    emit dialog.dirs()->itemDoubleClicked(up);
    dialog.finish_filling();
    EXPECT_EQ(dialog.directory()->text().toStdString(), dir.path());

    // The next dialog opens where this one ended, with its pattern.
    gui::FileDlgStarName = "*.txt";
    gui::KFileDialog next(QStringLiteral("Find file: "), "");
    next.finish_filling();
    EXPECT_EQ(next.directory()->text().toStdString(), dir.path());
    EXPECT_EQ(items(next.files()), (std::vector<std::string>{"alpha.txt"}));
}

TEST_F(FileDialogTest, NameGivesTheFullPath)
{
    gui::KFileDialog dialog(QStringLiteral("Find file: "), dir.path());
    dialog.name()->setText(QStringLiteral("sub/new.txt"));  // a file that does not exist yet
    EXPECT_TRUE(dialog.try_name());
    EXPECT_EQ(dialog.chosen(), dir / "sub/new.txt");

    gui::KFileDialog nowhere(QStringLiteral("Find file: "), dir.path());
    nowhere.name()->setText(QStringLiteral("nosuch/file"));
    EXPECT_FALSE(nowhere.try_name());
    EXPECT_NE(nowhere.problem()->text().toStdString(), "");

    gui::KFileDialog toolong(QStringLiteral("Find file: "), dir.path());
    toolong.name()->setText(QString(300, QLatin1Char('n')));
    EXPECT_FALSE(toolong.try_name());
    EXPECT_EQ(toolong.chosen(), "");
}

TEST_F(FileDialogTest, CompletionSelectsAndAUniquePrefixWithABlankOpens)
{
    gui::KFileDialog dialog(QStringLiteral("Find file: "), dir.path());
    dialog.finish_filling();
    dialog.name()->clear();
    QTest::keyClicks(dialog.name(), QStringLiteral("alp"));  // ambiguous: selects the first
    EXPECT_EQ(dialog.files()->currentItem()->text().toStdString(), "alpha.txt");
    QTest::keyClicks(dialog.name(), QStringLiteral(" "));
    EXPECT_EQ(dialog.name()->text().toStdString(), "alp");  // the blank is dropped, nothing opens
    EXPECT_EQ(dialog.chosen(), "");

    QTest::keyClicks(dialog.name(), QStringLiteral("i"));
    EXPECT_EQ(dialog.files()->currentItem()->text().toStdString(), "alpine.c");
    QTest::keyClicks(dialog.name(), QStringLiteral(" "));
    EXPECT_EQ(dialog.chosen(), dir / "alpine.c");
}

TEST_F(FileDialogTest, TypeAheadIsTakenFromTheInputQueue)
{
    // A flagged key and a mouse event in between are skipped; backspace edits.
    gui::KFileDialog dialog(QStringLiteral("Find file: "), dir.path());
    queue("bx\x08");
    queue(std::string("\0\x01X", 3));          // a key with flags
    queue(std::string("\0\x10\x05\x06l", 5));  // a mouse event with its position
    queue("eta\r");
    queue("left");
    dialog.take_typeahead();
    EXPECT_EQ(dialog.chosen(), dir / "beta");
    // What followed Enter stays for the editor.
    std::string rest;
    while (in_check()) rest += static_cast<char>(in_get());
    EXPECT_EQ(rest, "left");

    // Without Enter the text waits in the field, its caret at the end; Esc cancels.
    gui::KFileDialog waiting(QStringLiteral("Find file: "), dir.path());
    queue("alp");
    waiting.take_typeahead();
    EXPECT_EQ(waiting.name()->text().toStdString(), "alp");
    EXPECT_EQ(waiting.name()->cursorPosition(), 3);
    EXPECT_EQ(waiting.chosen(), "");

    gui::KFileDialog cancelled(QStringLiteral("Find file: "), dir.path());
    queue("ab\x1b");
    cancelled.take_typeahead();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);

    // A unique prefix and a blank open the file, even before the list is complete.
    gui::KFileDialog blank(QStringLiteral("Find file: "), dir.path());
    queue("Mak ");
    blank.take_typeahead();
    blank.finish_filling();
    EXPECT_EQ(blank.chosen(), dir / "Makefile");
}

TEST_F(FileDialogTest, NameTypedBeforeTheDialogOpensTheFileWithoutWaiting)
{
    char buf[NFILEN];
    gui::FileDlgPath = dir.path();
    curbp->b_fname[0] = '\0';
    queue("sub/inner.txt\r");
    EXPECT_EQ(gui::file_name_dialog("Find file: ", buf, sizeof(buf), TRUE), TRUE);
    EXPECT_EQ(std::string(buf), dir / "sub/inner.txt");
    EXPECT_FALSE(in_check());

    // It opens in the directory of the current buffer's file.
    std::strcpy(curbp->b_fname, (dir / "sub/inner.txt").c_str());
    queue("other\r");
    EXPECT_EQ(gui::file_name_dialog("Find file: ", buf, sizeof(buf), TRUE), TRUE);
    EXPECT_EQ(std::string(buf), dir / "sub/other");

    // A result that does not fit the caller's buffer is refused, not cut.
    char small[8];
    queue("beta\r");
    EXPECT_EQ(gui::file_name_dialog("Find file: ", small, sizeof(small), TRUE), FALSE);

    // Cancel answers FALSE.
    queue("\x1b");
    EXPECT_EQ(gui::file_name_dialog("Find file: ", buf, sizeof(buf), TRUE), FALSE);
}

TEST_F(FileDialogTest, CommandLinesReadTheNameWithoutTheDialog)
{
    shell.filenamedlg = gui::file_name_dialog;
    bool dialog_shown = false;
    QTimer guard;  // a dialog would wait for a user who never comes: close it and fail
    QObject::connect(&guard, &QTimer::timeout, [&dialog_shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialog_shown = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    guard.start(100);
    EXPECT_EQ(DOCMD(("find-file " + (dir / "beta")).c_str()), TRUE);
    EXPECT_FALSE(dialog_shown);
    EXPECT_EQ(std::string(curbp->b_fname), dir / "beta");
    shell.filenamedlg = nullptr;
}

TEST_F(FileDialogTest, UnreadableDirectoryLeavesTheDialogAsItWas)
{
    gui::KFileDialog dialog(QStringLiteral("Find file: "), dir.path());
    dialog.finish_filling();
    std::vector<std::string> before = items(dialog.files());
    dialog.name()->setText(QStringLiteral("gone/*.c"));
    EXPECT_FALSE(dialog.try_name());
    EXPECT_NE(dialog.problem()->text().toStdString().find("Cannot list"), std::string::npos);
    EXPECT_EQ(items(dialog.files()), before);
    EXPECT_EQ(gui::FileDlgStarName, "*");

    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every directory";
    chmod((dir / "sub").c_str(), 0);
    dialog.name()->setText(QStringLiteral("sub/"));
    EXPECT_FALSE(dialog.try_name());
    EXPECT_NE(dialog.problem()->text().toStdString().find("Cannot list"), std::string::npos);
    EXPECT_EQ(dialog.directory()->text().toStdString(), dir.path());
    EXPECT_EQ(items(dialog.files()), before);
    EXPECT_EQ(gui::FileDlgPath, dir.path());
}

TEST_F(FileDialogTest, HugeDirectoryFillsInSteps)
{
    ScratchDir huge;
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i) {
        std::string name = huge / ("f" + std::to_string(i));
        int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    gui::KFileDialog dialog(QStringLiteral("Find file: "), huge.path());
    // The constructor returned with the listing under way, not complete.
    EXPECT_TRUE(dialog.filling());
    EXPECT_LT(dialog.files()->count(), count);
    // Keys reach the name field while it fills.
    dialog.name()->clear();
    QTest::keyClicks(dialog.name(), QStringLiteral("f99"));
    EXPECT_EQ(dialog.name()->text().toStdString(), "f99");
    while (dialog.filling()) QApplication::processEvents();
    EXPECT_EQ(dialog.files()->count(), count);
    EXPECT_EQ(dialog.files()->item(0)->text().toStdString(), "f0");
}

}  // namespace
