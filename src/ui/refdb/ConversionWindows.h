#pragma once
// The two small windows of the database conversions: TfrmOldDbWarning, which offers to convert
// again or to update a database of the older format, and TfrmStopConversion, the progress window
// of that update; and the update run itself.
#include <QDialog>

#include <functional>
#include <string>

#include "refdb/ConversionDriver.h"

class QLabel;
class QPushButton;
class QPlainTextEdit;

namespace qv {

class ProductRegistry;
class TReferenceDatabase;
class Notifier;

// What the conversion windows work with: the program's reference database (closed for a run and
// reopened afterwards), the product registry, the main window's status bar and the notifier.
struct ConversionServices {
    TReferenceDatabase& Database;
    ProductRegistry& Registry;
    // Writes a change of the status bar's panels (called on the window's thread).
    std::function<void(const ConversionStatus& Status)> StatusBar;
    // nullptr: the installed notifier.
    Notifier* Messages = nullptr;
    // After a run reopened the database on Folder: the program keeps that folder as its "Database
    // path", so that the next start and the next OK of the program settings read it too.
    std::function<void(const std::string& Folder)> DatabaseFolderInUse = nullptr;
};
// Tells Services that the database now reads Folder (when it was reopened there).
void DatabaseReopenedOn(ConversionServices& Services, bool Reopened, const std::string& Folder);
// Tells the status bar that the run is over.
void EndConversionStatus(ConversionServices& Services);

class TfrmOldDbWarning : public QDialog {
    Q_OBJECT
public:
    // The modal results of the three closing buttons.
    enum Choice { Convert = 1, Update = 2, Cancel = 0 };
    explicit TfrmOldDbWarning(QWidget* Parent = nullptr);

    // The "Release Notes" button (it does not close the window).
    std::function<void()> OnReleaseNotes;

    QPlainTextEdit* Memo1;
    QPushButton* Button1;  // Release Notes
    QPushButton* Button2;  // Convert
    QPushButton* Button3;  // Update
    QPushButton* Button4;  // Cancel
};

class TfrmStopConversion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStopConversion(QWidget* Parent = nullptr);
    void SetStatusText(const QString& Text);
    // Assigned: the stop button disables itself and calls it.
    std::function<void()> OnStopConversion;

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* ButtonStopConversion;

protected:
    void reject() override {}  // no closing by Escape or the window frame while it runs
};

// What the user answered in the older-database warning.
struct OldDbWarningOutcome {
    TfrmOldDbWarning::Choice Choice = TfrmOldDbWarning::Cancel;
    bool Dismissed = false;  // Cancel: the caller does not ask again
};
// Shows the warning modally. Quiet: the warning is not shown and taken as Cancel (a /Q run or a
// display-less one must not wait for an answer). Update runs UpdateOldDatabase; Convert calls
// OpenConversionPage.
OldDbWarningOutcome ShowOldDbWarning(QWidget* Parent, ConversionServices& Services, const std::string& DatabaseFolder,
                                     bool Quiet, const std::function<void()>& OpenConversionPage,
                                     const std::function<void()>& ReleaseNotes);

// Brings the older database in DatabaseFolder into the current format on a worker thread, with
// the progress window shown over Parent and blocking the program's other windows; the database
// is reopened on the folder afterwards. Returns when the run has ended; false when it did not run or failed.
bool UpdateOldDatabase(QWidget* Parent, ConversionServices& Services, const std::string& DatabaseFolder);

}  // namespace qv
