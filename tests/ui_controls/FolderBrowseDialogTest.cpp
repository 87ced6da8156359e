/*
 * Runs a folder picker against a scratch directory tree and checks which folder it reports after
 * it is confirmed, cancelled or told to make a new folder. The tests that open the dialog hook its
 * initialization signal, queue the user's action with a zero timer, and block in Execute() until
 * that action accepts or rejects the dialog. The Folder field carries the start path in and the
 * result out, so it is read again after Execute() returns. The caption test opens no dialog.
 */
#include <filesystem>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "ui/controls/FolderBrowseDialog.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class FolderBrowseDialogTest : public ::testing::Test {
protected:
    // One folder per process, so that test runs side by side on one machine never share it.
    fs::path root = fs::temp_directory_path() / ("qv-folder-dialog-" + std::to_string(::getpid()));
    void SetUp() override {
        // A run that ended before TearDown may have left this tree behind under a process id now
        // used again. Removing a path that does not exist is no error.
        fs::remove_all(root);
        fs::create_directories(root / "Data" / "Diffraction");
    }
    void TearDown() override { fs::remove_all(root); }
    QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }
};

TEST_F(FolderBrowseDialogTest, ConfirmedFolderAndShortenedStatus) {
    TFolderBrowseDialog dialog;
    dialog.Folder = Q(root / "Data");
    QObject::connect(&dialog, &TFolderBrowseDialog::OnInitialized, [&](QDialog* d) {
        EXPECT_EQ(dialog.CurrentPath(), Q(root / "Data"));
        EXPECT_EQ(dialog.StatusLabel()->text().toStdString(), ShortenPath((root / "Data").string(), 50, '/'));
        // The timer fires once an event loop runs, so accept() ends the dialog's run instead of
        // coming before it. The pointer d is copied because the parameter is gone by then.
        QTimer::singleShot(0, [&, d] {
            dialog.SelectFolder(Q(root / "Data" / "Diffraction"));
            d->accept();
        });
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Folder, Q(root / "Data" / "Diffraction"));
}

TEST_F(FolderBrowseDialogTest, MissingFolderSelectsNothingAndCancelKeepsFolder) {
    TFolderBrowseDialog dialog;
    dialog.Folder = Q(root / "missing");
    QObject::connect(&dialog, &TFolderBrowseDialog::OnInitialized, [&](QDialog* d) {
        EXPECT_FALSE(dialog.NewFolderButton()->isEnabled());  // no selection yet
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Folder, Q(root / "missing"));
}

TEST_F(FolderBrowseDialogTest, NewFolderOfTwoLevelsThenCancel) {
    TFolderBrowseDialog dialog;
    dialog.Folder = Q(root / "Data");
    QObject::connect(&dialog, &TFolderBrowseDialog::OnInitialized, [&](QDialog* d) {
        QTimer::singleShot(0, [&, d] {
            dialog.CreateNewFolder("a/b");
            d->reject();
        });
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(fs::is_directory(root / "Data" / "a" / "b"));
    // A folder made in the dialog becomes the result even though the dialog is cancelled
    // afterwards.
    EXPECT_EQ(dialog.Folder, Q(root / "Data" / "a" / "b"));
}

TEST_F(FolderBrowseDialogTest, FolderThatCannotBeMadeIsReported) {
    RecordingNotifier notifier;
    ScopedThreadNotifier use(notifier);
    // A regular file stands where the parent folder would have to be, so file/sub cannot be
    // created.
    std::ofstream(root / "file") << "x";
    TFolderBrowseDialog dialog;
    dialog.Folder = Q(root);
    QObject::connect(&dialog, &TFolderBrowseDialog::OnInitialized, [&](QDialog* d) {
        QTimer::singleShot(0, [&, d] {
            dialog.CreateNewFolder("file/sub");
            d->reject();
        });
    });
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(notifier.Messages(MsgKind::Warning).size(), 1u);
    EXPECT_EQ(notifier.Messages(MsgKind::Warning)[0].caption, dialog.NewFolderCaption().toStdString());
    EXPECT_EQ(dialog.Folder, Q(root));
}

TEST_F(FolderBrowseDialogTest, CaptionsFollowTheLanguage) {
    TFolderBrowseDialog dialog;
    dialog.SetLanguageKey("0407");
    EXPECT_EQ(dialog.LabelCaption(), QString::fromUtf8("Ausgewählter Ordner:"));
    EXPECT_EQ(dialog.NewFolderCaption(), "Neuer Ordner");
    dialog.SetLanguageKey("0419");
    EXPECT_EQ(dialog.NewFolderCaption(), "New folder");
    dialog.SetNewFolderCaptions({"040C=Nouveau", "0410=Nuova"});
    // The key is still 0419, which the new list lacks, so its first entry is taken.
    EXPECT_EQ(dialog.NewFolderCaption(), "Nouveau");
    EXPECT_EQ(dialog.Version(), "3.00.00.00");
}

}  // namespace
}  // namespace qv
