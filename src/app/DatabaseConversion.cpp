// The main window's side of the database conversions: the status-bar panels of a run, the
// program settings with their conversion controls, and the warning about a database of the older
// format at the first show.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "core/Paths.h"
#include "core/UserSettings.h"
#include "document/Workspace.h"
#include "engines/ProductRegistry.h"
#include "refdb/ConversionDriver.h"
#include "refdb/ReferenceDatabase.h"
#include "ui/refdb/ConversionPanel.h"
#include "ui/refdb/ConversionWindows.h"
#include "ui/settings/ProgramSettingsDialog.h"

namespace qv {

namespace {

// "Release Notes", as its command shows them.
void ShowReleaseNotesOf(QWidget& Main) {
    if (auto* notes = Main.findChild<QAction*>(QStringLiteral("actReleaseNotes"))) notes->trigger();
}

}  // namespace

struct TfrmMain::ConversionParts {
    explicit ConversionParts(TfrmMain& Main)
        : registry(UserConfigFolder()),
          services{Main.workspace_->Database(), registry,
                   [&Main](const ConversionStatus& s) { Main.Status().SetConversionStatus(s); }} {
        // The folder the database was reopened on is the one the program uses from now on.
        services.DatabaseFolderInUse = [&Main](const std::string& Folder) {
            GetUserSettings().DatabasePath = Folder;
            Main.workspace_->SettingsChanged();
        };
    }
    ProductRegistry registry;
    ConversionServices services;
};

ConversionServices& TfrmMain::DatabaseConversionServices() {
    if (!conversion_) conversion_ = std::make_shared<ConversionParts>(*this);
    return conversion_->services;
}

namespace {

// The database conversion controls on the "Reference Patterns" page. The page's own database
// folder is the folder a conversion writes to, and OK stores it; while a conversion runs the
// window stays open with its own buttons disabled.
void AttachConversionPanel(TfrmProgramSettings& Dialog, ConversionServices& Services) {
    auto* panel = new ConversionPanel(nullptr, Services);
    Dialog.ConversionPanelLayout()->addWidget(panel);
    panel->cmbPathToNewDatabase->hide();
    if (auto* label = panel->findChild<QLabel*>(QStringLiteral("lblPathToNewDatabase"))) label->hide();
    QComboBox* folder = Dialog.DatabaseField();
    const auto follow = [panel, folder] { panel->cmbPathToNewDatabase->setEditText(folder->currentText()); };
    follow();
    QObject::connect(folder, &QComboBox::editTextChanged, panel, follow);
    QObject::connect(panel, &ConversionPanel::runningChanged, &Dialog, [&Dialog, folder](bool Running) {
        Dialog.SetConversionRunning(Running);
        folder->setEnabled(!Running);
    });
    Dialog.CanClose = [panel] { return !panel->Running(); };
}

// Nobody answers a quiet or display-less run.
bool WithoutScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

void TfrmMain::ExecProgramSettings(bool ReferencePatternsPage) {
    TfrmProgramSettings dialog(this, workspace_->Database(), workspace_->Store());
    dialog.OnSettingsApplied = [this] { ApplyProgramSettings(); };
    ConversionServices& services = DatabaseConversionServices();
    AttachConversionPanel(dialog, services);
    // An older database chosen on the page gets the warning; its Convert stays on this page.
    dialog.Form.OldDatabaseWarning = [this, &dialog, &services](ProgramSettingsForm& Form) {
        const OldDbWarningOutcome outcome = ShowOldDbWarning(
            &dialog, services, workspace_->Database().GetDatabaseName(), WithoutScreen(),
            [&dialog] { dialog.Pages()->setCurrentIndex(ProgramSettingsForm::pgReferencePatterns); },
            [this] { ShowReleaseNotesOf(*this); });
        if (outcome.Dismissed) Form.OldDatabaseAccepted = true;
    };
    if (ReferencePatternsPage) dialog.Pages()->setCurrentIndex(ProgramSettingsForm::pgReferencePatterns);
    dialog.exec();
}

void TfrmMain::CheckOlderDatabase(bool Quiet) {
    const std::string folder = workspace_->Database().GetDatabaseName();
    if (!IsOlderDatabase(folder)) return;
    // Nobody answers a quiet run: the warning counts as cancelled, unseen. Convert opens the
    // program settings on their "Reference Patterns" page.
    ShowOldDbWarning(
        this, DatabaseConversionServices(), folder, Quiet, [this] { ExecProgramSettings(true); },
        [this] { ShowReleaseNotesOf(*this); });
}

}  // namespace qv
