#pragma once
// TFolderBrowseDialog: a non-visual component that lets the user pick a folder. It shows a tree
// of the file system under its root, the chosen path shortened in a status line (with ShowPath),
// a label and a New folder button whose captions follow the system language, and it is centred
// on the screen. Execute returns true when the user confirmed a folder; Folder then holds it.
#include <QObject>
#include <QString>
#include <QStringList>

#include "controls/FolderBrowse.h"

class QDialog;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace qv {

enum TBrowseInfoFlags { OnlyComputers, OnlyPrinters, OnlyDomains, OnlyAncestors, OnlyFileSystem, ShowPath };
using TBrowseInfoFlagSet = unsigned;  // bit (1 << flag)
constexpr TBrowseInfoFlagSet BrowseFlag(TBrowseInfoFlags f) { return 1u << f; }

enum TSHFolders {
    foDesktop, foDesktopExpanded, foPrograms, foControlPanel, foPrinters, foPersonal, foFavorites, foStartup,
    foRecent, foSendto, foRecycleBin, foStartMenu, foDesktopFolder, foMyComputer, foNetwork,
    foNetworkNeighborhood, foFonts, foTemplates
};

// The folder that stands for a root of the shell's name space on this system: the home folder for
// foPersonal, the desktop folder for foDesktop and foDesktopFolder, the templates folder for
// foTemplates, the file-system root for everything else.
QString RootFolderPath(TSHFolders root);

class TFolderBrowseDialog : public QObject {
    Q_OBJECT
public:
    explicit TFolderBrowseDialog(QObject* owner = nullptr);

    QString Folder;
    TBrowseInfoFlagSet Flags = BrowseFlag(ShowPath);
    TSHFolders RootFolder = foDesktopExpanded;
    QString Version() const { return QStringLiteral("3.00.00.00"); }

    bool NewFolderVisible() const { return newFolderVisible_; }
    void SetNewFolderVisible(bool value);
    bool NewFolderEnabled() const { return newFolderEnabled_; }
    void SetNewFolderEnabled(bool value);
    QStringList LabelCaptions() const { return labelCaptions_; }
    void SetLabelCaptions(const QStringList& lines);
    QStringList NewFolderCaptions() const { return newFolderCaptions_; }
    void SetNewFolderCaptions(const QStringList& lines);
    // The captions in force, chosen from the lists by the language key.
    QString LabelCaption() const { return labelCaption_; }
    QString NewFolderCaption() const { return newFolderCaption_; }
    // Four hex digits of the system language ("0409"); fixed at construction, settable for tests.
    QString LanguageKey() const { return languageKey_; }
    void SetLanguageKey(const QString& key);
    // The window the dialog belongs to; the active window when none is set.
    void SetOwnerWindow(QWidget* owner) { ownerWindow_ = owner; }

    // Runs the dialog modally.
    bool Execute();

    // While the dialog is open (for its events and tests).
    QDialog* Dialog() const { return dialog_; }
    QTreeView* Tree() const { return tree_; }
    QPushButton* NewFolderButton() const { return newFolderButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QLabel* StatusLabel() const { return status_; }
    QString CurrentPath() const { return currentPath_; }
    // Selects a folder in the open dialog.
    void SelectFolder(const QString& path);
    // The New folder button's work with the name given: creates the folder (all missing levels) and
    // selects it; a folder that cannot be created is reported and nothing else changes.
    void CreateNewFolder(const QString& name);

signals:
    void OnInitialized(QDialog* dialog);
    void OnSelectionChanged(QDialog* dialog, const QString& folder);

private:
    void ChooseCaptions();
    void SelectionChanged();
    void NewFolderClicked();
    void UpdateButtons();

    bool newFolderVisible_ = true;
    bool newFolderEnabled_ = true;
    QStringList labelCaptions_;
    QStringList newFolderCaptions_;
    QString labelCaption_;
    QString newFolderCaption_;
    QString languageKey_;
    QWidget* ownerWindow_ = nullptr;

    QString currentPath_;
    bool selectionValid_ = true;
    QDialog* dialog_ = nullptr;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* newFolderButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace qv
