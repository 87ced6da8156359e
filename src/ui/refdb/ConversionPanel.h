#pragma once
// The conversion controls of the "Reference Patterns" page of the program settings: the target
// folder, the source (PDF-2 files or an installed relational product), the backup and user-data
// switches, the start and stop buttons and a busy indicator. A run goes on a worker thread; its
// events reach the main window's status bar in order; the database is closed for the run and
// reopened afterwards.
//
// Embedding: construct it with the page as parent and the program's ConversionServices, add it
// to the page's layout, and keep the window from closing while Running() (connect
// runningChanged to disable the window's other controls: OK, Cancel, the reset buttons).
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "refdb/ConversionDriver.h"
#include "ui/refdb/ConversionWindows.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace qv {

class TDBConverter;

class ConversionPanel : public QWidget {
    Q_OBJECT
public:
    ConversionPanel(QWidget* Parent, ConversionServices& Services);
    ~ConversionPanel() override;

    // True while a conversion runs.
    bool Running() const { return converter_ != nullptr; }
    // Called with a run's converter before the run starts, on the window's thread (tests hook the
    // events it fires on the worker).
    std::function<void(TDBConverter&)> OnConverterReady;
    // Fills the product list from the registry (done at construction; again when it changed).
    void LoadProducts();
    // The product identifiers, parallel to the items of cmbPDF4.
    const std::vector<std::string>& Products() const { return products_; }

    void cmdConvertPDF2DatabaseClick();
    void cmdAbortClick();

    QComboBox* cmbPathToNewDatabase;
    QTabWidget* pgcPDF;
    QWidget* tshPDF2;
    QWidget* tshPDF4;
    QLineEdit* edtFolderWithICDDPDF2File;
    QPushButton* cmdBrowseForPDF2Folder;
    QLabel* lblPDF4;
    QComboBox* cmbPDF4;
    QCheckBox* chkExtractUserData;
    QCheckBox* chkMakeBackup;
    QLabel* lblBackUpFolder;
    QProgressBar* aniConversion;
    QPushButton* cmdConvertPDF2Database;
    QPushButton* cmdAbort;

signals:
    // A run started (true) or ended (false).
    void runningChanged(bool Running);
    // A run ended and the database was reopened (true) or stays closed (false).
    void conversionFinished(bool Reopened);

private:
    void pgcPDFChange();
    void Start(const ConversionRequest& Request);
    void Finished(const ConversionOutcome& Outcome);
    void LockPage(bool Locked);
    void EnablePDF4();
    void ShowStatus(const ConversionStatus& Status);

    ConversionServices& services_;
    ConversionDriver driver_;
    std::vector<std::string> products_;
    std::unique_ptr<TDBConverter> converter_;
    ConversionRequest request_;
    std::thread worker_;
    std::vector<QWidget*> locked_;
};

}  // namespace qv
