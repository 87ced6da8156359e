// The route of "Edit Report Definition...": the report-definition window on the stored
// definitions, saved afterwards; the per-report actions are rebuilt at the next idle pass.
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "params/ReportSettingsSet.h"
#include "ui/params/ReportSettingsDialogs.h"

namespace qv {

void ActionListMain::CreateReportEditorRoutes() {
    // The report-definition window finds the report items and their captions among these.
    SetReportDialogActions(Descriptors());
    Route("actReportSettings", [this] {
        auto collection = TColPSReportSettings::Create();
        {
            TfrmReportSettings dialog(&main_, false);
            dialog.FobjParameterSets = collection.get();
            dialog.exec();
        }
        collection->SaveToRegistry();
        reportActionsChanged_ = true;
    });
}

}  // namespace qv
