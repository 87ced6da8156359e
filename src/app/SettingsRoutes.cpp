// The routes of the Customize commands that work on the program: Program Settings, Instrument
// Defaults, and the import and export of the user settings.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QFileDialog>

#include <vector>

#include "app/MainWindowBars.h"
#include "bars/BarLayoutStore.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/SettingsTransfer.h"
#include "document/Workspace.h"
#include "ui/calculators/PeriodicTableDialog.h"
#include "ui/common/QtText.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/settings/InstrumentDefaultsDialog.h"

namespace qv {

namespace {

const QString kIniFilter = QStringLiteral("Ini Files (*.INI *.ini)");

// The hourglass until the end of the block, also when a step fails.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

std::optional<std::string> ChooseIniFile(QWidget* owner, bool Save) {
    QFileDialog dialog(owner, Save ? QObject::tr("Export User Settings") : QObject::tr("Import User Settings"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(kIniFilter);
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return FileNameOf(dialog.selectedFiles().first());
}

}  // namespace

void ActionListMain::CreateSettingsRoutes() {
    Route("actSetOptions", [this] { main_.ExecProgramSettings(); });
    Route("actSetDefaults", [this] {
        TPeriodicTablePicker picker(&main_);
        TfrmSetDefaults dialog(&main_, picker);
        dialog.exec();
    });
    Route("actImportUserSettings", [this] { ImportUserSettings(); });
    Route("actExportUserSettings", [this] { ExportUserSettings(); });
}

void ActionListMain::ImportUserSettings() {
    // The widget that has the focus (a list of the lists pane, say) keeps it where it still shows
    // after the import; asked before the file dialog and the question take it.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const std::optional<std::string> file = ChooseIniFile(&main_, false);
    if (!file || !IsSettingsImportFile(*file)) return;
    Message question;
    question.kind = MsgKind::Warning;
    question.text = "Do you really want to overwrite your user settings?";
    question.buttons = mbYes | mbNo;
    question.defaultButton = mbNo;
    if (GetNotifier().Ask(question) != mbYes) return;

    // The document that is active stays so: the import builds bars and panes anew, and the
    // focus they held would otherwise go to another document's window.
    const QPointer<QMdiSubWindow> active = main_.MdiArea().activeSubWindow();
    SettingsImportScope scope;
    {
        WaitCursor wait;
        scope = ImportUserSettingsFile(*file, GetUserSettings(), UserRegistry(), main_.ProgramWorkspace().ListLayouts());
        if (scope == SettingsImportScope::All) {
            for (DocumentWindow* w : main_.DocumentWindows()) {
                ListPanesView& panes = w->Panes();
                panes.FillPeakList();
                panes.FillScanList();
                panes.FillPatternList();
                panes.FillAnchorScanList();
                panes.FillCandidateList();
            }
            batchActionsChanged_ = reportActionsChanged_ = true;
        }
        main_.ApplyProgramSettings();
        main_.RestorePlacement();
        main_.RestorePrinter();
        // The active document takes the pane layout of the file, unless only the user settings
        // were taken.
        if (scope == SettingsImportScope::All)
            if (DocumentWindow* active = main_.ActiveDocumentWindow()) active->ImportPaneLayout(*file);
        // The toolbar layout of the file, unless only the user settings were taken.
        if (scope == SettingsImportScope::All) main_.Bars().LoadLayoutFromIniFile(*file);
    }
    if (active) {
        main_.MdiArea().setActiveSubWindow(active);
        if (QWidget* document = active->widget()) {
            QWidget* focus = document->focusWidget();
            if (focused && focused->isVisible() && document->isAncestorOf(focused)) focus = focused;
            (focus ? focus : document)->setFocus(Qt::OtherFocusReason);
        }
    }
    // The file's codes and lists it could not take as stored took their defaults: named once, and
    // the values used are what the end of the run stores.
    if (const std::vector<ResetSetting>& resets = GetUserSettings().ResetCodes(); !resets.empty())
        ShowWarning(ResetSettingsMessage(resets));
    if (scope == SettingsImportScope::UserSettingsOnly) ShowError(kNewerSettingsFileMessage);
}

void ActionListMain::ExportUserSettings() {
    const std::optional<std::string> chosen = ChooseIniFile(&main_, true);
    if (!chosen) return;
    WaitCursor wait;
    main_.SavePrinterAndPlacement();
    const std::string file = SettingsExportFileName(*chosen);
    // The active document's pane layout: its pane state goes into the user settings before they
    // are written, its layout stream into the file once the settings have written it anew.
    DocumentWindow* active = main_.ActiveDocumentWindow();
    if (active) active->ExportPaneLayout(file);
    ExportUserSettingsFile(file, GetUserSettings(), UserRegistry());
    if (active) active->ExportPaneLayout(file);
    // The toolbar layout joins the settings in the file (the export writes the file anew).
    SaveToIniFile(main_.Bars().Manager(), file);
}

}  // namespace qv
