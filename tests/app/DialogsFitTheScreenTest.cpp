// Every dialog and window of the program fits a screen of 1366 x 768 pixels with its frame: its
// least size (what its layout allows it to shrink to) leaves room for the window manager's title
// bar and border, so that OK and Cancel are never below the screen. The parameter and treatment
// dialogs are found through the registry of dialog classes, as the menus open them; the other
// windows are made here. Every window class of the help's window table must be measured, so a
// new window cannot escape the check.
#include <QApplication>
#include <QLayout>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/AboutWindows.h"
#include "app/InfoPanel.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/WhatsThis.h"
#include "commands/Commands.h"
#include "core/DocumentOptions.h"
#include "core/UserSettings.h"
#include "document/Workspace.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "ui/calculators/GridCalculatorWindows.h"
#include "ui/calculators/MACCalculator.h"
#include "ui/calculators/PeriodicTableDialog.h"
#include "ui/calculators/ScherrerCalcWindow.h"
#include "ui/document/DocumentSettingsDialog.h"
#include "ui/document/EditTextDialog.h"
#include "ui/document/ExportAdditionalScansDialog.h"
#include "ui/document/FitChartWindows.h"
#include "ui/document/LegendItemsDialog.h"
#include "ui/document/PeakDialogs.h"
#include "ui/document/ScanParametersDialog.h"
#include "ui/document/WarningsListDialog.h"
#include "ui/params/EditParameterSetsDialog.h"
#include "ui/params/ParameterSetDialog.h"
#include "ui/params/UserBatchDialogs.h"
#include "ui/refdb/ConversionWindows.h"
#include "ui/refdb/PatternDialogs.h"
#include "ui/refdb/RetrievalWindows.h"
#include "ui/refdb/ShowReferencePatternDialog.h"
#include "ui/reports/HeaderFooterDialog.h"
#include "ui/reports/PrintPreview.h"
#include "ui/reports/ResultsReport.h"
#include "ui/settings/InstrumentDefaultsDialog.h"
#include "ui/settings/ProgramSettingsDialog.h"

namespace qv::test {
namespace {

constexpr int kScreenWidth = 1366, kScreenHeight = 768;
// What the window manager adds around a window: a title bar and a border.
constexpr int kFrameWidth = 12, kFrameHeight = 40;

// The least size of a top-level window: the layout, once active, sets it.
QSize LeastSize(QWidget& Window) {
    Window.ensurePolished();
    if (QLayout* layout = Window.layout()) layout->activate();
    return Window.minimumSize();
}

class DialogsFitTheScreenTest : public ShellFixture {
protected:
    // Measures Window and notes the classes it is an instance of.
    void Measure(QWidget& Window, const std::string& What) {
        const QSize least = LeastSize(Window);
        EXPECT_LE(least.height() + kFrameHeight, kScreenHeight)
            << What << " (" << Window.metaObject()->className() << ") needs " << least.height() << " pixels of height";
        EXPECT_LE(least.width() + kFrameWidth, kScreenWidth)
            << What << " (" << Window.metaObject()->className() << ") needs " << least.width() << " pixels of width";
        for (const QMetaObject* meta = Window.metaObject(); meta != nullptr; meta = meta->superClass())
            measured_.insert(meta->className());
    }
    template <class W>
    void Measure(std::unique_ptr<W> Window, const std::string& What) {
        Measure(*Window, What);
    }
    std::set<std::string> measured_;
};

TEST_F(DialogsFitTheScreenTest, EveryDialogAndWindowFits1366By768) {
    TUserSettings& settings = GetUserSettings();
    SettingsStore& store = UserRegistry();

    // The parameter and treatment dialogs, as "Edit Parameter Sets" opens them for each command.
    int registered = 0;
    for (const ActionDescriptor& action : MainActionDescriptors()) {
        const FormClass* cls = FormClassRegistry::FindFormClass(action.Name);
        const ColParameterSetClass* collectionClass = TColParameterSet::FindCollectionClass(action.Name);
        if (cls == nullptr || collectionClass == nullptr) continue;
        ++registered;
        std::unique_ptr<TColParameterSet> collection = collectionClass->Create(store, settings);
        // An editor of its own is modal until closed: it is measured once it is up, then closed.
        bool seen = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            watch.stop();
            seen = true;
            Measure(*modal, action.Name);
            modal->close();
        });
        watch.start();
        const bool opened = EditStoredSets(action.Name, nullptr, *collection, settings, store,
                                           [&](TfrmParameterSet& Dialog) {
                                               seen = true;
                                               Measure(Dialog, action.Name);
                                           });
        watch.stop();
        EXPECT_TRUE(opened && seen) << action.Name;
    }
    EXPECT_GT(registered, 20);

    // The other windows.
    TPeriodicTablePicker picker(nullptr);
    const PeriodicTableFactory tables = [](QWidget* Owner) -> std::unique_ptr<IPeriodicTablePicker> {
        return std::make_unique<TPeriodicTablePicker>(Owner);
    };
    Workspace& space = ProgramWorkspace();
    TOptional options;
    InitOptional(options, settings);
    {
        auto main = std::make_unique<TfrmMain>();
        Measure(*main, "main window");
    }
    Measure(std::make_unique<TfrmDocumentSettings>(nullptr, picker, settings), "Document Settings");
    Measure(std::make_unique<TfrmProgramSettings>(nullptr, space.Database(), store), "Program Settings");
    Measure(std::make_unique<TfrmSetDefaults>(nullptr, picker), "Instrument Defaults");
    Measure(std::make_unique<TfrmEditParameterSets>(nullptr, store, settings), "Edit Parameter Sets");
    Measure(std::make_unique<TfrmUserBatch>(nullptr, store, settings), "User Batches");
    Measure(std::make_unique<TfrmNewUserBatch>(nullptr), "New User Batch");
    Measure(std::make_unique<TfrmSaveParameterSet>(nullptr), "Save Parameter Set");
    Measure(std::make_unique<TfrmMACCalculator>(nullptr), "mass attenuation calculator");
    Measure(std::make_unique<TfrmCalculatePenetrationDepth>(nullptr), "penetration depth");
    Measure(std::make_unique<TfrmPeriodicTable>(nullptr, 0), "periodic table");
    Measure(std::make_unique<TfrmBraggCalculator>(nullptr, settings, tables), "Bragg calculator");
    Measure(std::make_unique<TfrmAlphaBetaCalculator>(nullptr, settings, tables), "alpha/beta calculator");
    Measure(std::make_unique<TfrmScherrerCalc>(nullptr, tables), "Scherrer calculator");
    Measure(std::make_unique<TfrmAbout>(QStringLiteral("1.0"), QStringLiteral("2026-01-01"), QPixmap(400, 300)), "About");
    Measure(std::make_unique<TfrmInfoPanel>(nullptr), "info panel");
    Measure(std::make_unique<TfrmExportAdditionalScans>(nullptr), "additional scans");
    Measure(std::make_unique<TfrmWarningsList>(nullptr), "warnings list");
    Measure(std::make_unique<TfrmEditText>(nullptr), "Edit Text");
    Measure(std::make_unique<SetPeakStatusDialog>(nullptr), "Set Peak Status");
    Measure(std::make_unique<TfrmShowParameters>("Scan name = x;", nullptr), "Show Parameters");
    Measure(std::make_unique<TemperatureProfileWindow>(std::vector<float>{20, 30}, QStringLiteral("profile"), nullptr),
            "temperature profile");
    Measure(std::make_unique<LegendItemsDialog>(options, true, nullptr), "pattern view legend");
    Measure(std::make_unique<LegendItemsDialog>(options, false, nullptr), "scan view legend");
    Measure(std::make_unique<FindPatternWindow>(nullptr), "Reference Code");
    Measure(std::make_unique<FreeTextSearchWindow>(nullptr), "Text Search");
    Measure(std::make_unique<SearchByNumberWindow>(nullptr), "search by number");
    Measure(std::make_unique<PatternLinesWindow>(nullptr), "pattern lines");
    Measure(std::make_unique<SelectSubfilesDialog>(0, nullptr), "subfiles");
    Measure(std::make_unique<DeleteReferencePatternDialog>(space.Database(), nullptr), "Delete Reference Pattern");
    Measure(std::make_unique<TfrmShowReferencePattern>(store, nullptr), "Show Reference Pattern");
    Measure(std::make_unique<TfrmOldDbWarning>(nullptr), "older database");
    Measure(std::make_unique<TfrmStopConversion>(nullptr), "stop conversion");
    Measure(std::make_unique<TfrmHeaderFooter>(nullptr), "Header and Footer");
    Measure(std::make_unique<TfrmPrintPreview>(nullptr), "Print Preview");
    Measure(std::make_unique<TfrmResultsReport>(nullptr), "Results Report");

    // Windows that need a document, a database pattern or a running tool to be made; each is a
    // small form (a few fields or a list) that its own window tests open.
    const std::set<std::string> madeElsewhere = {
        "qv::TfrmCifSelect", "qv::TElementInformation", "qv::AdjustToAnchorDialog", "qv::CombineWithAnchorDialog",
        "qv::CombineSubsetsDialog", "qv::CreateStandardSetDialog", "qv::SelectPolynomialDialog",
        "qv::EditRestrictionsDialog", "qv::TfrmImportParameters", "qv::RestrictionPeriodicTableDialog",
        "qv::ConversionDialog", "qv::CustomizeDialog", "qv::ToolbarNameDialog", "qv::TfrmEditScanParameters",
        "qv::ManualRangesDialog", "qv::TfrmFileProperties", "qv::EditReferencePatternDialog",
        "qv::EditPeakParametersDialog", "qv::EditAnchorScanDialog", "qv::ModifyRIRDialog", "qv::THelpWindow"};
    for (const WindowHelpContext& w : WindowHelpContexts()) {
        if (madeElsewhere.count(w.ClassName) != 0) continue;
        EXPECT_EQ(measured_.count(w.ClassName), 1u)
            << w.ClassName << " is a window of the program whose least size nobody measured: add it here";
    }
}

}  // namespace
}  // namespace qv::test
