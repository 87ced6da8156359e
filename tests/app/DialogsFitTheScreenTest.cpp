// Every dialog and window of the program fits a screen of 1366 x 768 pixels with its frame: its
// least size (what its layout allows it to shrink to) leaves room for the window manager's title
// bar and border, so that OK and Cancel are never below the screen. The parameter and treatment
// dialogs are found through the registry of dialog classes, as the menus open them; the windows
// of a document open through the program's commands on a document (a second scan for the anchor
// tools, peaks for the peak editor); the other windows are made here with what they show (a CIF's
// structures, each element's record, a reference pattern, the help). Every window class of the
// help's window table must be measured, so a new window cannot escape the check.
#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../common/EnginePeaks.h"
#include "../common/EventLoopWait.h"
#include "../common/ModalAnswers.h"
#include "MenuCommands.h"
#include "ShellFixture.h"
#include "app/AboutWindows.h"
#include "app/ActionListMain.h"
#include "app/HelpWindow.h"
#include "app/MainWindowBars.h"
#include "app/MainWindowCustomizing.h"
#include "app/InfoPanel.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/WhatsThis.h"
#include "bars/CustomizingDialogModel.h"
#include "calculators/ElementData.h"
#include "commands/Commands.h"
#include "core/DocumentOptions.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "document/ScanListCommands.h"
#include "document/Workspace.h"
#include "formats/CifBlockSelection.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Restrictions.h"
#include "refdb/Subsets.h"
#include "treatments/StandardSets.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/ToolbarNameDialog.h"
#include "ui/calculators/GridCalculatorWindows.h"
#include "ui/calculators/MACCalculator.h"
#include "ui/calculators/PeriodicTableDialog.h"
#include "ui/calculators/ScherrerCalcWindow.h"
#include "ui/document/CifSelectDialog.h"
#include "ui/document/DocumentSettingsDialog.h"
#include "ui/document/DocumentWindow.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/EditTextDialog.h"
#include "ui/document/ExportAdditionalScansDialog.h"
#include "ui/document/FitChartWindows.h"
#include "ui/document/LegendItemsDialog.h"
#include "ui/document/PeakDialogs.h"
#include "ui/document/PeakListActions.h"
#include "ui/document/ScanParametersDialog.h"
#include "ui/document/WarningsListDialog.h"
#include "ui/params/EditParameterSetsDialog.h"
#include "ui/params/ParameterSetDialog.h"
#include "ui/params/UserBatchDialogs.h"
#include "ui/refdb/CombineSubsetsDialog.h"
#include "ui/refdb/ConversionWindows.h"
#include "ui/refdb/PatternDialogs.h"
#include "ui/refdb/RestrictionPeriodicTableDialog.h"
#include "ui/refdb/RetrievalWindows.h"
#include "ui/refdb/ShowReferencePatternDialog.h"
#include "ui/reports/HeaderFooterDialog.h"
#include "ui/reports/PrintPreview.h"
#include "ui/reports/ResultsReport.h"
#include "ui/settings/InstrumentDefaultsDialog.h"
#include "ui/settings/ProgramSettingsDialog.h"
#include "ui/treatments/SystematicErrorDialog.h"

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
    static void Close(QWidget& Window) {
        if (auto* d = qobject_cast<QDialog*>(&Window)) d->reject();
        else Window.close();
    }
    // Measures the modal dialog that Open opens, and closes it; false when none opened.
    bool MeasureModal(const std::string& What, const std::function<void()>& Open) {
        bool seen = false;
        ScopedAnswers answers;
        OnNextModal([&](QWidget* modal) {
            seen = true;
            Measure(*modal, What);
            Close(*modal);
        });
        Open();
        return seen;
    }
    // Measures the window that the command opens as the menu runs it, modal or not, and closes it.
    void MeasureCommand(TfrmMain& Main, const char* Command) {
        Main.Commands().UpdateAll();
        QAction* action = Main.Commands().Action(Command);
        ASSERT_TRUE(action != nullptr && action->isEnabled()) << Command;
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!MeasureModal(Command, [action] { action->trigger(); })) {
            QWidget* opened = WindowShownSince(before);
            EXPECT_NE(opened, nullptr) << Command << " opens no window";
            if (opened != nullptr) {
                Measure(*opened, Command);
                Close(*opened);
            }
        }
        // A treatment's or tool's window ends its work once it is closed.
        if (DocumentWindow* w = Main.ActiveDocumentWindow()) {
            EXPECT_TRUE(RunEventLoopUntil([w] { return !w->Controller().Doc().Busy(); })) << Command;
        }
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
        bool shown = false;
        bool opened = false;
        const bool modal = MeasureModal(action.Name, [&] {
            opened = EditStoredSets(action.Name, nullptr, *collection, settings, store, [&](TfrmParameterSet& Dialog) {
                shown = true;
                Measure(Dialog, action.Name);
            });
        });
        EXPECT_TRUE(opened && (shown || modal)) << action.Name;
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

    // The structures of a CIF file to choose from.
    CifBlockSelection selection(5);
    selection.SetFileName("quartz.cif");
    for (const char* block : {"quartz", "cristobalite", "tridymite"}) selection.AddBlock(block, "O2 Si", "P 32 2 1");
    Measure(std::make_unique<TfrmCifSelect>(nullptr, selection), "CIF structures");
    // The information of every element, from the element data the program reads.
    int elements = 0;
    for (int z = 1; z <= 120; ++z)
        if (const std::optional<TElementDataRecord> record = LoadElementRecord(QV_ELEMENT_DATA_DIR, z)) {
            ++elements;
            Measure(std::make_unique<TElementInformation>(nullptr, QV_ELEMENT_DATA_DIR, *record),
                    "information of element " + std::to_string(z));
        }
    EXPECT_GT(elements, 90);
    // Combining a subset with the restriction's codes.
    TCombineSubsetsModel combine(500, 600, 20, 480, 700);
    Measure(std::make_unique<CombineSubsetsDialog>(combine), "Combine Subsets");
    // The standard sets of the systematic-error correction.
    WritePredefinedCalibrationSets(store);
    TCalibrationSet calibration;
    TfrmCreateStandardSet create(1.540598f, 1.544426f, 0.5f, {}, calibration, store);
    create.FormShow();
    Measure(std::make_unique<CreateStandardSetDialog>(create, nullptr), "Create Standard Set");
    TfrmSelectPolynomial select(calibration, store);
    select.FormShow();
    Measure(std::make_unique<SelectPolynomialDialog>(select, nullptr), "Select Polynomial");
    // The elements of a restriction set.
    std::unique_ptr<TColPSRestrictions> restrictions = TColPSRestrictions::Create(store);
    Measure(std::make_unique<RestrictionPeriodicTableDialog>(nullptr, *restrictions, settings), "restriction elements");
    // A reference pattern's RIR.
    TReferencePattern pattern;
    Measure(std::make_unique<ModifyRIRDialog>(pattern), "Modify RIR");
    // The help.
    QTemporaryDir helpCache;
    Measure(std::make_unique<THelpWindow>(helpCache.filePath(QStringLiteral("Tessaly.qhc"))), "help");

    // The main window, its bars' customising, and the windows of a document.
    TfrmMain main;
    main.show();
    Measure(main, "main window");
    ASSERT_NE(main.Customizing(), nullptr);
    main.Customizing()->Open();
    ASSERT_NE(main.Customizing()->Host().Dialog(), nullptr);
    Measure(*main.Customizing()->Host().Dialog(), "Customize");
    Close(*main.Customizing()->Host().Dialog());
    Measure(std::make_unique<ToolbarNameDialog>("Custom 1", ToolbarNameMode::NewToolbar, nullptr, main.Bars().Manager()),
            "new toolbar");
    main.OpenFile(Scan("CORUNDUM.RD"));
    DocumentWindow* w = main.ActiveDocumentWindow();
    ASSERT_NE(w, nullptr);
    for (const char* command :
         {"actEditScanParameters", "actSetManualRanges", "actSetProperties", "actRestrictions", "actImportParameters"})
        MeasureCommand(main, command);
    // The peaks of the document, edited from their list; the anchor scan's counts.
    Document& doc = w->Controller().Doc();
    AddEnginePeaks(doc.Scans[0], doc.Options, *doc.PeakTable);
    w->DocumentChanged();
    ASSERT_GT(doc.PeakTable->NOOFPEAKS, 0);
    w->Panes().Grid(ListKind::Peak).MoveToCell(1, 1);
    EXPECT_TRUE(MeasureModal("Edit Peak Parameters", [w] { EditCurrentPeak(*w); }));
    EXPECT_TRUE(MeasureModal("Edit Anchor Scan Data", [w] { EditAnchorScanData(*w); }));
    Measure(std::make_unique<EditReferencePatternDialog>(*doc.PeakTable, doc.Options.RADIATION, doc.Options.KALPHA2,
                                                         doc.Options.KA2KA1RATIO, settings.PathToSystemFiles),
            "Add User Pattern");
    // The anchor tools need a second scan.
    ASSERT_TRUE(w->Controller().ScanList().InsertOrOpenFile(main.Opener(), Scan("sample2.udf")));
    MeasureCommand(main, "actAdjustToAnchor");
    MeasureCommand(main, "actCombineWithAnchor");
    doc.Modified = false;

    for (const WindowHelpContext& window : WindowHelpContexts())
        EXPECT_EQ(measured_.count(window.ClassName), 1u)
            << window.ClassName << " is a window of the program whose least size nobody measured: add it here";
}

}  // namespace
}  // namespace qv::test
