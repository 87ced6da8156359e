// The route of "Edit Report Definition...": the report-definition window on the stored
// definitions, saved afterwards; the per-report actions are rebuilt at the next idle pass. The
// report page and print setups on the list printer.
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "params/ReportSettingsSet.h"
#include "ui/params/ReportSettingsDialogs.h"
#include "ui/reports/ReportPrintSetup.h"

namespace qv {

void ActionListMain::CreateReportEditorRoutes() {
    // The report-definition window finds the report items and their captions among these.
    SetReportDialogActions(Descriptors());
    Route("actReportSettings", [this] {
        SettingsStore& store = main_.ProgramWorkspace().Store();
        auto collection = TColPSReportSettings::Create(store, main_.ProgramWorkspace().Settings());
        {
            TfrmReportSettings dialog(&main_, false, main_.ProgramWorkspace().Settings(), store,
                                      &main_.ProgramWorkspace().ListLayouts());
            dialog.FobjParameterSets = collection.get();
            dialog.exec();
        }
        collection->Save(store);
        reportActionsChanged_ = true;
    });
    Route("actSetupPageReport", [this] { RunReportPageSetupDialog(&main_); });
    Route("actSetupPrinterReport", [this] { RunReportPrintSetupDialog(&main_); });
}

}  // namespace qv
