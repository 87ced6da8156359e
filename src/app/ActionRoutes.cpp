// The routing of the main window's commands: which operation of the main window or of the active
// document window each command runs, and the handlers of the commands that do more than forward.
#include "app/ActionListMain.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <exception>
#include <filesystem>
#include <vector>

#include "app/AboutWindows.h"
#include "app/ErrorHandler.h"
#include "app/HelpSystem.h"
#include "app/MainWindow.h"
#include "app/WhatsThis.h"
#include "commands/Commands.h"
#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "params/FormClassRegistry.h"
#include "params/GridSettingsContainer.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ImportQueries.h"
#include "ui/common/QtText.h"
#include "document/FileOpener.h"
#include "document/ScanListCommands.h"
#include "document/ScanTransfer.h"
#include "formats/FormatTable.h"
#include "ui/document/DocumentSettingsDialog.h"
#include "ui/document/LegendItemsDialog.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "graphics/IsoView.h"
#include "graphics/ViewModel.h"
#include "graphics/ViewNavigation.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/IsoChartWidget.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/graphics/ViewTabBar.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/PeakListActions.h"
#include "ui/params/EditParameterSetsDialog.h"
#include "ui/params/ImportParametersDialog.h"
#include "ui/params/ParameterSetDialog.h"
#include "ui/params/UserBatchDialogs.h"
#include "ui/refdb/CombineSubsetsDialog.h"
#include "ui/refdb/EditRestrictionsDialog.h"
#include "ui/refdb/PatternDialogs.h"
#include "ui/document/ReferencePatternCommands.h"
#include "ui/calculators/GridCalculatorWindows.h"
#include "ui/calculators/MACCalculator.h"
#include "ui/calculators/PeriodicTableDialog.h"
#include "ui/calculators/ScherrerCalcWindow.h"

namespace qv {

// ---- Routing -----------------------------------------------------------------------------------

void ActionListMain::Route(std::string_view Name, Handler H) {
    // A later registration under the same name replaces the earlier one, so the order of the calls
    // in CreateRoutes matters. The handler is stored even when no action of that name is found,
    // and Execute can still run it.
    handlers_[std::string(Name)] = std::move(H);
    if (CommandAction* a = Action(Name)) a->SetRouted(true);
}

// The active document window is looked up each time the command runs, not when it is routed, so
// one route serves whichever document is in front. With no document window the command does
// nothing, and routes that need to open a document first therefore use Route directly.
void ActionListMain::RouteDocument(std::string_view Name, std::function<void(DocumentWindow&)> H) {
    Route(Name, [this, H = std::move(H)] {
        if (DocumentWindow* w = main_.ActiveDocumentWindow()) H(*w);
    });
}

// Runs the handler stored under the name, with the help context switched for its duration and
// errors absorbed by RunCommandWork. A name without a handler returns at once, before the help
// context is touched and without the final UpdateAll.
void ActionListMain::Execute(std::string_view Name) {
    const auto it = handlers_.find(Name);
    if (it == handlers_.end()) return;
    // A window the command shows without a help context of its own asks for the command's page.
    TWhatsThis* whatsThis = help_ != nullptr ? &help_->WhatsThis() : nullptr;
    // The previous context is remembered instead of being reset to 0, so a command that runs
    // inside another one gives the outer command its own context back. An action whose bar help
    // context is 0 leaves the current context in force.
    const int outerContext = whatsThis != nullptr ? whatsThis->CommandContext : 0;
    if (whatsThis != nullptr)
        if (const CommandAction* action = Action(Name); action != nullptr && action->BarHelpContext() != 0)
            whatsThis->CommandContext = action->BarHelpContext();
    // The handler runs through a reference into handlers_, so a running command must not replace
    // or remove its own route.
    RunCommandWork(it->second);
    // This is reached after a failed command too, because RunCommandWork catches the exceptions
    // derived from std::exception. Letting them through would leave the failed command's help
    // context in place for whatever comes next.
    if (whatsThis != nullptr) whatsThis->CommandContext = outerContext;
    // The actions are refreshed after a refused command as well, since it may have changed
    // something before it threw.
    UpdateAll();
}

// Turns whatever a command throws into either a report or a plain message, so that the caller can
// go on afterwards. The catch clauses are tried from top to bottom, so the more specific types
// must stay above std::exception, or the general clause would take their errors.
void ActionListMain::RunCommandWork(const std::function<void()>& Work) {
    try {
        Work();
    } catch (const AssertionFailure& e) {
        // A broken invariant is a defect, not a refusal: the error handler reports it and keeps
        // a defect copy of the active document.
        QuorvantaApplication::HandleException(this, e);
    } catch (const Exception& e) {
        // A refusal of the command (a missing file, a file that cannot be read or written).
        ShowError(e.what());
    } catch (const std::exception& e) {
        // Other standard exceptions, such as those of the file system library, are treated like
        // defects and not shown as a simple refusal.
        QuorvantaApplication::HandleException(this, e);
    }
}

// Fills handlers_ with one entry per command name. The lambdas run long after this function has
// returned, so they may capture this and copies of values, but no reference to a local of this
// function.
void ActionListMain::CreateRoutes() {
    // File.
    Route("actCreateNewDoc", [this] { main_.NewDocumentWindow(); });
    Route("actOpenDoc", [this] { OpenDocuments(); });
    RouteDocument("actInsertMeasurement", [this](DocumentWindow& w) { InsertMeasurements(w); });
    // The window to close is the MDI frame around the document widget, so that the frame goes
    // together with its content. If the parent is not a QMdiSubWindow, the cast gives null and
    // nothing is closed.
    RouteDocument("actCloseDoc", [](DocumentWindow& w) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget())) sub->close();
    });
    RouteDocument("actSaveDoc", [](DocumentWindow& w) { w.Controller().SaveDocument(); });
    RouteDocument("actSaveDocAs", [](DocumentWindow& w) { w.Controller().SaveAs(); });
    RouteDocument("actSetProperties", [](DocumentWindow& w) { w.EditFileProperties(); });
    RouteDocument("actEditScanParameters", [](DocumentWindow& w) { w.EditScanParameters(0); });
    // Closing the main window sends it a close event, which can still be refused, so the command
    // asks for the exit and does not force it.
    Route("actCloseAllExit", [this] { main_.close(); });
    // The recent-files list runs actOpenRecentFile with the chosen entry.
    if (CommandAction* recent = Action("actOpenRecentFile")) recent->SetRouted(true);

    // Edit.
    RouteDocument("actUndo", [](DocumentWindow& w) { w.Controller().ExecuteUndo(); });
    RouteDocument("actRedo", [](DocumentWindow& w) { w.Controller().ExecuteRedo(); });

    // Treatments: every treatment action starts the treatment registered under its name;
    // Convert Divergence Slit chooses the conversion by the working scan's slit.
    for (const Command& cmd : qv::MainCommands()) {
        // A command without an action, or whose action is not marked as a treatment, is skipped
        // here and needs a route of its own.
        const CommandAction* a = Action(cmd.Name);
        if (!a || !a->Descriptor().IsTreatment) continue;
        // The name is copied into a string that the handler owns, so the route does not depend on
        // the loop variable or on the storage behind the command table.
        RouteDocument(cmd.Name, [name = std::string(cmd.Name)](DocumentWindow& w) { w.Controller().Processing().StartTreatment(name); });
    }
    // The treatment is chosen when the command runs, from the document active at that moment. This
    // route has to come after the loop above: if the loop has registered the same name, the later
    // entry is the one that remains.
    RouteDocument("actConvertDivergenceSlit", [](DocumentWindow& w) {
        w.Controller().Processing().StartTreatment(std::string(DivergenceSlitTreatment(IsAutomaticSlitScan(w.Doc()))));
    });
    RouteDocument("actDeleteBackground", [](DocumentWindow& w) { w.Controller().Processing().DeleteBackground(); });
    RouteDocument("actDeleteCalcProfile", [](DocumentWindow& w) { w.Controller().Processing().DeleteCalcProfile(); });
    RouteDocument("actFixRange", [](DocumentWindow& w) { w.Controller().Processing().ClipRange(); });
    // Peak labelling, the anchor tools and profile fitting; their dialogs open from the
    // rectangle of the command's menu item.
    RouteDocument("actLabelPeaks", [this](DocumentWindow& w) { w.Controller().Toolbox().StartLabelPeaks(MenuRect("actLabelPeaks")); });
    RouteDocument("actDeleteAllText", [](DocumentWindow& w) { w.Controller().Toolbox().DeleteAllText(); });
    // The row of the scan list is read when the command starts, so the operation gets the row that
    // is current at that moment.
    RouteDocument("actAdjustToAnchor", [this](DocumentWindow& w) {
        w.Controller().Toolbox().StartAdjustToAnchor(w.Panes().Grid(ListKind::Scan).Row(), MenuRect("actAdjustToAnchor"));
    });
    RouteDocument("actCombineWithAnchor",
                  [this](DocumentWindow& w) { w.Controller().Toolbox().StartCombineWithAnchor(MenuRect("actCombineWithAnchor")); });
    RouteDocument("actFitProfile", [](DocumentWindow& w) { w.Controller().Toolbox().ToggleProfileFitting(); });
    // View commands whose operations the document window has.
    RouteDocument("actSetManualRanges", [](DocumentWindow& w) { w.Graphics().SetManualRanges(); });
    RouteDocument("actSetCutPeakTops", [](DocumentWindow& w) { w.Graphics().ToggleCutPeakTops(); });
    // The main views, the additional graphs, zoom and the display switches of the graphics.
    {
        static constexpr std::pair<const char*, std::uint8_t> kViews[] = {
            {"actSetAnalyzeView", kViewAnalyze}, {"actSet2DView", kView2D},           {"actSet3DView", kView3D},
            {"actSetPatternView", kViewPattern}, {"actSetCompareView", kViewCompare}, {"actSetIsoView", kViewIsolines},
        };
        // Each handler takes its own copy of the view mode, so six commands share one piece of
        // code and differ only in the table entry.
        for (const auto& [name, mode] : kViews)
            RouteDocument(name, [mode = mode](DocumentWindow& w) { w.Graphics().SetView(mode); });
        static constexpr std::pair<const char*, std::uint8_t> kSecondGraphs[] = {
            {"actSetSecondGraphDifferences", kSecondDifferences}, {"actSetSecondGraphFWHM", kSecondFWHM},
            {"actSetSecondGraphSeparate", kSecondSeparate},       {"actSetSecondGraphAllInOne", kSecondAllInOne},
            {"actSetSecondGraphCompare", kSecondCompare},         {"actSetSecondGraphOverview", kSecondOverview},
            {"actSetSecondGraphPattern", kSecondPattern},
        };
        for (const auto& [name, style] : kSecondGraphs)
            RouteDocument(name, [style = style](DocumentWindow& w) {
                // The style is set on the document first and the redraw follows, so that the
                // second graph is drawn with the new style. A document without a second graphics
                // view still gets the style and merely skips the redraw.
                qv::SetSecondGraphStyle(w.Controller().Doc(), style);
                if (w.Graphics().Second() != nullptr) w.Graphics().Second()->Redraw();
            });
    }
    // Flips the tab bar according to its present visibility. The null check covers a graphics area
    // that has no tab bar.
    RouteDocument("actViewTabset", [](DocumentWindow& w) {
        if (w.Graphics().Tabs() != nullptr) w.Graphics().Tabs()->setVisible(!w.Graphics().TabsVisible());
    });
    RouteDocument("actZoomOut", [](DocumentWindow& w) { w.Graphics().ZoomOut(); });
    // ZoomPrevious works on the document and returns the navigation result, which ApplyNavigation
    // then carries over to the graphics. Calling only the first would leave the views without that
    // result.
    RouteDocument("actZoomPrevious", [](DocumentWindow& w) { w.Graphics().ApplyNavigation(ZoomPrevious(w.Controller().Doc())); });
    // Isolines view: the chart's mouse modes; the intensity scale rebuilds the chart in that view.
    for (const auto& [name, mode] : {std::pair{"actSetIsoZoomMode", kIsoZoom}, std::pair{"actSetIsoRotateMode", kIsoRotate},
                                     std::pair{"actSetIsoRotateZMode", kIsoRotateZ}, std::pair{"actSetIsoMoveMode", kIsoMove},
                                     std::pair{"actSetIsoScaleMode", kIsoScale}})
        RouteDocument(name, [mode](DocumentWindow& w) { SetIsoMouseMode(*w.Graphics().IsoChart(), w.Graphics().Main()->State(), mode); });
    // The three commands set a fixed scale, 1, 2 or 3, so repeating one of them keeps the same
    // scale, whereas actSetYAxis below moves on at each call.
    for (const auto& [name, scale] : {std::pair{"actSetLinearYAxis", 1}, std::pair{"actSetSquareRootYAxis", 2},
                                      std::pair{"actSetLogYAxis", 3}})
        RouteDocument(name, [scale](DocumentWindow& w) { w.Graphics().SetIntensityScale(static_cast<std::uint8_t>(scale)); });
    // The cycling must come first, because the next statement reads INTENSCALE back from the
    // document. In the reverse order the views would be given the old scale.
    RouteDocument("actSetYAxis", [](DocumentWindow& w) {
        qv::CycleYAxis(w.Controller().Doc());
        w.Graphics().SetIntensityScale(w.Doc().Options.INTENSCALE);  // the views follow the new scale
    });

    // Window.
    Route("actCascadeWindows", [this] { main_.MdiArea().cascadeSubWindows(); });
    Route("actTileWindowsHorizontal", [this] { TileWindows(Qt::Horizontal); });
    Route("actTileWindowsVertical", [this] { TileWindows(Qt::Vertical); });
    Route("actArrangeIcons", [this] { ArrangeIcons(); });

    // Search-match: the window opens its search-match dialog (from the menu item's rectangle).
    RouteDocument("actSearchMatch", [](DocumentWindow& w) { w.OpenSearchMatchDialog(); });
    // Search-match switches: each acts only while patterns or candidates exist; the document
    // scores again and refreshes its lists.
    const auto routeSwitch = [this](std::string_view name, void (DocumentMatching::*op)()) {
        // The member function pointer is copied into the route, so it outlives this helper. The
        // inner lambda may hold the window by reference because SetSwitch calls it before
        // returning and does not keep it.
        RouteDocument(name, [this, op](DocumentWindow& w) { SetSwitch(w, [&w, op] { (w.Controller().Matching().*op)(); }); });
    };
    routeSwitch("actMatchIntensity", &DocumentMatching::ToggleMatchIntensity);
    routeSwitch("actTogglePhase", &DocumentMatching::TogglePhaseMode);
    routeSwitch("actPatternShift", &DocumentMatching::TogglePatternShift);
    routeSwitch("actAutoResidue", &DocumentMatching::ToggleAutoResidue);
    routeSwitch("actDemoteUnmatchedStrong", &DocumentMatching::ToggleDemoteUnmatchedStrong);
    routeSwitch("actTrackRange", &DocumentMatching::ToggleTrackRange);
    routeSwitch("actToggleDataSource", &DocumentMatching::ToggleDataSource);
    // This command and the next set a definite state instead of toggling, so running the same one
    // twice asks for the same mode again. Both pass through SetSwitch and are ignored while the
    // document has neither patterns nor candidates.
    RouteDocument("actMultiPhase", [this](DocumentWindow& w) { SetSwitch(w, [&w] { w.Controller().Matching().SetMultiPhase(true); }); });
    RouteDocument("actSinglePhase",
                  [this](DocumentWindow& w) { SetSwitch(w, [&w] { w.Controller().Matching().SetMultiPhase(false); }); });
    for (std::uint8_t source : {0, 1, 2}) {
        static constexpr const char* kNames[] = {"actDataSourceProfile", "actDataSourcePeakList", "actDataSourceBoth"};
        // The value given to SetDataSource is also the index into kNames: 0 is the profile, 1 the
        // peak list and 2 both. Reordering the names would silently attach commands to the wrong
        // source.
        RouteDocument(kNames[source],
                      [this, source](DocumentWindow& w) { SetSwitch(w, [&w, source] { w.Controller().Matching().SetDataSource(source); }); });
    }
    // Insert Peak and the display switches the document has.
    RouteDocument("actInsertReflection", [](DocumentWindow& w) { w.Controller().Matching().ToggleInsertReflectionMode(); });
    // The display switches read the current option and pass on its opposite. Unlike the switches
    // above they do not go through SetSwitch, so they also act while both lists are empty.
    RouteDocument("actShowSelectedCandidate", [](DocumentWindow& w) {
        w.Controller().Matching().SetShowSelectedCandidate(!w.Doc().Options.SHOWSELCANDIDATE);
    });
    RouteDocument("actShowRefPatterns", [](DocumentWindow& w) { w.Controller().Matching().SetShowMatches(!w.Doc().Options.SHOWMATCHES); });
    // The option is stored in the negative sense: with HIDEPROF true the command passes false, and
    // the calculated profile is shown again.
    RouteDocument("actShowCalcProfile", [](DocumentWindow& w) { w.Controller().Matching().SetHideCalcProfile(!w.Doc().Options.HIDEPROF); });
    RouteDocument("actShowMatchedScan", [](DocumentWindow& w) {
        w.Controller().Matching().SetFillMatchedScan(!w.Doc().Options.FILLMATCHEDSCAN);
    });

    // Reference patterns: the pattern list as a subset and back; loading opens a new document
    // first when there is none.
    RouteDocument("actRemoveAllPat", [](DocumentWindow& w) { w.Controller().Matching().RemoveAllPatterns(); });
    RouteDocument("actSavePatListAsSubset", [this](DocumentWindow& w) {
        // The user interface object lives on the stack for this one call, so the operation must
        // not keep a reference to it.
        QtSubsetUi ui(&main_);
        w.Controller().Matching().SavePatternListAsSubset(ui);
    });
    Route("actLoadSubsetToPatList", [this] {
        // The active window is asked for again after the creation, because the new window is not
        // returned here and there may still be none. In that case the command ends without loading
        // anything.
        if (!main_.ActiveDocumentWindow()) main_.NewDocumentWindow();
        if (DocumentWindow* w = main_.ActiveDocumentWindow()) {
            QtSubsetUi ui(&main_);
            w->Controller().Matching().LoadSubsetToPatternList(ui, main_.ProgramWorkspace().Database());
        }
    });

    // Restrictions: the editor in its loading use, owned by the active document window (a new one
    // when there is none); "Load" fills its pattern list, and it goes with the document.
    Route("actRestrictions", [this] {
        if (!main_.ActiveDocumentWindow()) main_.NewDocumentWindow();
        if (DocumentWindow* w = main_.ActiveDocumentWindow()) w->PatternCommands().LoadPatternsByRestrictions();
    });

    // Reference codes and text search: the windows of the active document (of a new one when
    // there is none); adding and deleting user patterns change the database itself.
    const auto documentForLoading = [this]() -> DocumentWindow* {
        if (!main_.ActiveDocumentWindow()) main_.NewDocumentWindow();
        return main_.ActiveDocumentWindow();
    };
    Route("actLoadRefPatByNumber", [documentForLoading] {
        if (DocumentWindow* w = documentForLoading()) w->PatternCommands().LoadPatternsByCode();
    });
    Route("actLoadRefPatByString", [documentForLoading] {
        if (DocumentWindow* w = documentForLoading()) w->PatternCommands().LoadPatternsByText();
    });
    RouteDocument("actAddUserPattern", [](DocumentWindow& w) { w.PatternCommands().AddUserPattern(); });
    // Works on the database and not on a document, so it is routed without requiring or opening a
    // document window.
    Route("actDeleteUserPatFromDB", [this] {
        DeleteReferencePatternDialog dialog(main_.ProgramWorkspace().Database(), &main_);
        dialog.exec();
    });

    // List configuration: the column dialog of the active document's list, then every window's
    // list is refilled, since the column set is shared.
    for (const char* name : {"actConfigureScanList", "actConfigurePeakList", "actConfigurePatternList",
                             "actConfigureAnchorScanList", "actConfigureCandidateList"})
        Route(name, [this, name] { ConfigureList(name); });

    // The calculators: tool windows of the main window, each made at its first use and kept; a
    // later command shows the same window with the values it holds.
    {
        const PeriodicTableFactory periodicTable = [](QWidget* owner) -> std::unique_ptr<IPeriodicTablePicker> {
            return std::make_unique<TPeriodicTablePicker>(owner);
        };
        // Showing a window that is already visible does not bring it forward, so it is also raised
        // and activated. Otherwise a repeated command could seem to do nothing when the tool lies
        // behind another window.
        const auto showTool = [](QWidget* window) {
            window->show();
            window->raise();
            window->activateWindow();
        };
        // Shared route for the calculators derived from TfrmCustomCalculator. The make function
        // supplies the concrete class, and the command name doubles as the object name by which
        // the window is found again.
        const auto routeGridCalculator = [this, periodicTable, showTool](const char* name, auto make) {
            Route(name, [this, name, periodicTable, showTool, make] {
                // Both grid calculators match the type asked for here, so only the object name
                // tells them apart. The search is limited to direct children of the main window,
                // which is the owner passed to make.
                auto* window = main_.findChild<TfrmCustomCalculator*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
                if (!window) {
                    window = make(&main_, periodicTable);
                    // The next run of the command depends on this name. Without it the lookup
                    // above would find nothing, and every command would create another calculator.
                    window->setObjectName(QString::fromLatin1(name));
                    // The instrument defaults are put in only when the window is created. A window
                    // that already exists keeps the values the user entered, even if the defaults
                    // have changed since.
                    const TInstrumentDefaults& defaults = GetUserSettings().InstrumentDefaults;
                    // The anode material is derived from the K-alpha1 wavelength of the defaults,
                    // so the material and the wavelengths set below come from the same source.
                    window->SetAnodeMaterial(WavelengthToAnodeMaterial(defaults.KAlpha1Wavelength));
                    window->SetKAlpha1(defaults.KAlpha1Wavelength);
                    window->SetKAlpha2(defaults.KAlpha2Wavelength);
                    window->SetKBeta(defaults.KBetaWavelength);
                    window->SetKAlpha2KAlpha1Ratio(defaults.KAlpha2KAlpha1Ratio);
                }
                showTool(window);
            });
        };
        routeGridCalculator("actBraggCalculator", [](QWidget* owner, const PeriodicTableFactory& table) -> TfrmCustomCalculator* {
            return new TfrmBraggCalculator(owner, GetUserSettings(), table);
        });
        routeGridCalculator("actAlphaBetaCalculator", [](QWidget* owner, const PeriodicTableFactory& table) -> TfrmCustomCalculator* {
            return new TfrmAlphaBetaCalculator(owner, GetUserSettings(), table);
        });
        Route("actScherrerCalculator", [this, periodicTable, showTool] {
            // The null name matches any object name, so the type alone identifies the window. That
            // works as long as the main window has a single direct child of this type.
            auto* window = main_.findChild<TfrmScherrerCalc*>(QString(), Qt::FindDirectChildrenOnly);
            if (!window) window = new TfrmScherrerCalc(&main_, periodicTable);
            showTool(window);
        });
    }

    // Customize and help.
    RouteDocument("actSetDocumentSettings", [this](DocumentWindow& w) { EditDocumentSettings(w); });
    RouteDocument("actApplyTemplate", [](DocumentWindow& w) { w.Controller().ApplyTemplate(); });
    RouteDocument("actSetPeakStatus", [](DocumentWindow& w) { SetPeakStatusWithDialog(w); });
    Route("actImportParameters", [this] { ImportParameters(); });
    Route("actEditParameterSets", [this] { EditParameterSets(); });
    Route("actSetUserBatches", [this] { EditUserBatches(); });
    Route("actShowAbout", [this] { ShowAboutWindow(&main_); });

    // Tools: the mass-attenuation calculator, shown only while its data file exists, made on
    // first use and kept as a child of the main window, so that a second command shows the same
    // window with its values; the periodic table for information.
    Route("actMACCalculator", [this] {
        const std::string file = WithTrailingSeparator(GetUserSettings().PathToSystemFiles) + kMuFileName;
        // A file that does not exist simply gives false and leads to the warning. Other file
        // system errors are thrown by this overload and end up in RunCommandWork.
        if (!std::filesystem::is_regular_file(file)) {
            ShowWarning(ResText(Res::CmdFile) + " " + file + " " + ResText(Res::CmdNotFound));
            return;
        }
        auto* calculator = main_.findChild<TfrmMACCalculator*>(QString(), Qt::FindDirectChildrenOnly);
        if (!calculator) calculator = new TfrmMACCalculator(&main_);
        calculator->show();
        calculator->raise();
        calculator->activateWindow();
    });
    // This dialog is created anew for each command and destroyed afterwards, unlike the
    // calculators. Its path is set before Execute, so that it is in place when the dialog runs.
    Route("actPeriodicTable", [this] {
        TPeriodicTableDialog dialog(&main_, vmInfoOnly);
        dialog.PathToSystemFiles = GetUserSettings().PathToSystemFiles;
        dialog.Execute();
    });
}

// Guards the search-match switches: the change runs if at least one of the two lists has entries.
// With no patterns and 5 candidates it runs; with both lists empty the command is dropped without
// a message.
void ActionListMain::SetSwitch(DocumentWindow& Window, const std::function<void()>& Change) {
    const Document& doc = Window.Doc();
    if (!doc.PatternListNotEmpty() && !doc.CandidateListNotEmpty()) return;
    Change();
}

void ActionListMain::OpenDocuments() {
    TUserSettings& settings = GetUserSettings();
    QStringList filters;
    // The captions keep the order of OpenFilter, so a position in this list can stand for the
    // filter in the stored settings.
    for (const FilterEntry& f : OpenFilter()) filters << QS(f.Caption);
    QFileDialog dialog(&main_, QStringLiteral("Open"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    if (!settings.LastDirectory.empty()) dialog.setDirectory(QFileName(settings.LastDirectory));
    const int index = settings.LastOpenFilter;  // 1-based; 0 when never stored
    // The stored index is 1-based, so 3 selects filters[2]. The range check covers the unset value
    // 0 as well as an index beyond the end of the current filter list; the dialog then keeps its
    // own initial choice.
    if (index >= 1 && index <= filters.size()) dialog.selectNameFilter(filters[index - 1]);
    // A new open starts without additional scans of an earlier insertion.
    main_.Opener().Staged.Scans[0].NOOFADDITIONALSCANS = 0;
    // Cancelling leaves the stored filter as it was, but the count of additional scans has already
    // been cleared by then.
    if (dialog.exec() != QDialog::Accepted) return;
    // Adding 1 turns the list position into the stored form. If the caption is not found, indexOf
    // gives -1 and 0 is stored, which the next open treats as never stored.
    settings.LastOpenFilter = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter()) + 1);
    std::vector<std::string> files;
    for (const QString& file : dialog.selectedFiles()) files.push_back(FileNameOf(file));
    OpenChosenFiles(files);
}

// Opens each name in a window of its own. Names that are empty or only white space are skipped;
// the others are passed on unchanged, since trimming serves only for the test.
void ActionListMain::OpenChosenFiles(const std::vector<std::string>& Files) {
    for (const std::string& file : Files)
        if (!Trim(file).empty()) main_.OpenFile(file, OpenMode::NewWindow);
}

// The file dialog is handed to the scan list as a callback, so the insertion itself decides when
// to ask, whether several files may be chosen, and with which filter and folder the dialog starts.
void ActionListMain::InsertMeasurements(DocumentWindow& Window) {
    const auto choose = [this](bool Multiple, int FilterIndex, const std::string& Folder) -> std::optional<InsertFileChoice> {
        QStringList filters;
        for (const FilterEntry& f : OpenFilter()) filters << QS(f.Caption);
        QFileDialog dialog(&main_, QS(ResText(Res::InsertTitle)));
        dialog.setFileMode(Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        if (!Folder.empty()) dialog.setDirectory(QFileName(Folder));
        if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
        // An empty optional means that the user cancelled, which differs from a choice with an
        // empty file list.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        InsertFileChoice choice;
        for (const QString& file : dialog.selectedFiles())
            if (!file.trimmed().isEmpty()) choice.Files.push_back(FileNameOf(file));
        // The filter index goes back in the same 1-based form in which it came in, with 0 for a
        // caption that is not in the list.
        choice.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()) + 1);
        return choice;
    };
    Window.Controller().ScanList().InsertMeasurements(main_.Opener(), choose);
}

// Runs the same insertion as InsertMeasurements for files that are already known. The callback
// ignores the first and last arguments and returns the given files with the offered filter index
// unchanged. It refers to Files, so it must not be kept beyond this call.
void ActionListMain::InsertFiles(DocumentWindow& Window, const std::vector<std::string>& Files) {
    const auto chosen = [&Files](bool, int FilterIndex, const std::string&) -> std::optional<InsertFileChoice> {
        return InsertFileChoice{Files, FilterIndex};
    };
    Window.Controller().ScanList().InsertMeasurements(main_.Opener(), chosen);
}

void ActionListMain::OpenRecentFile(int Index) {
    // The list is read afresh from the settings, so an index taken from an older menu is checked
    // against the current entries before it is used. The index is 0-based.
    const std::vector<std::string> files = RecentFiles(GetUserSettings());
    if (Index < 0 || static_cast<std::size_t>(Index) >= files.size()) return;  // not (or no longer) listed
    const std::string& name = files[static_cast<std::size_t>(Index)];
    std::error_code ec;
    // With the error code the test does not throw for file system errors. A path that cannot be
    // examined counts as not existing, and the user gets the same message.
    if (!std::filesystem::exists(std::filesystem::path(name), ec)) {
        ShowError(ResText(Res::CmdFile) + " " + name + " " + ResText(Res::CmdNotFound));
        return;
    }
    main_.OpenFile(name, OpenMode::NewWindow);
}

// Works in two stages: the dialog edits the shared column sets of one list, then that list is
// refilled in all document windows. The name selects the list in both stages, and any name other
// than the first four means the candidate list, so the two chains must stay in step.
void ActionListMain::ConfigureList(std::string_view ActionName) {
    if (DocumentWindow* w = main_.ActiveDocumentWindow()) {
        // The dialog edits the live collection of the list, which every document window reads.
        SettingsStore& store = main_.ProgramWorkspace().Store();
        TGridSettingsContainer& grids = main_.ProgramWorkspace().ListLayouts();
        TColParameterSet* collection = nullptr;
        if (ActionName == "actConfigureScanList") collection = &grids.ScanList();
        else if (ActionName == "actConfigurePeakList") collection = &grids.PeakList();
        else if (ActionName == "actConfigurePatternList") collection = &grids.PatternList();
        else if (ActionName == "actConfigureAnchorScanList") collection = &grids.AnchorScanList();
        else collection = &grids.CandidateList();
        // Without a dialog class for the name nothing is edited or saved, but the lists below are
        // still refilled.
        if (const ParameterDialogClass* dialogClass = FindDialogClass(ActionName)) {
            std::unique_ptr<TfrmParameterSet> dialog(dialogClass->Create(w, main_.ProgramWorkspace().Context()));
            // The collection must be assigned before exec, because it is what the dialog works on.
            // Changes therefore reach the shared layouts directly, without a copy back.
            dialog->FobjParameterSets = collection;
            dialog->exec();
            // The dialog is destroyed before the collection is saved, so the save comes after
            // everything the dialog does, including its destruction.
            dialog.reset();
            // Whatever the dialog's result: the sets stored or chosen in it are kept.
            collection->Save(store);
        }
    }
    main_.SetWaitCursor(true);
    // The destructor switches the wait cursor off on every way out, including an exception from
    // one of the fill calls.
    struct Restore {
        MainWindowHost& m;
        ~Restore() { m.SetWaitCursor(false); }
    } restore{main_};
    for (DocumentWindow* w : main_.DocumentWindows()) {
        ListPanesView& panes = w->Panes();
        if (ActionName == "actConfigureScanList") panes.FillScanList();
        else if (ActionName == "actConfigurePeakList") panes.FillPeakList();
        else if (ActionName == "actConfigurePatternList") panes.FillPatternList();
        else if (ActionName == "actConfigureAnchorScanList") panes.FillAnchorScanList();
        else panes.FillCandidateList();
    }
}

void ActionListMain::EditParameterSets() {
    SettingsStore& store = main_.ProgramWorkspace().Store();
    TfrmEditParameterSets dialog(&main_, store, main_.ProgramWorkspace().Settings());
    // The list layouts are edited in the very collections the document windows read.
    TGridSettingsContainer& grids = main_.ProgramWorkspace().ListLayouts();
    // The position in this array is the index under which the dialog receives the collection: 0
    // for the anchor scans, then scans, peaks and patterns, and 4 for the candidates. Keep the
    // order when adding a list.
    TColParameterSet* const live[] = {&grids.AnchorScanList(), &grids.ScanList(), &grids.PeakList(), &grids.PatternList(),
                                      &grids.CandidateList()};
    dialog.SetCollectionCount(static_cast<int>(std::size(live)));
    for (std::size_t i = 0; i < std::size(live); ++i) dialog.SetCollection(static_cast<int>(i), live[i]);
    // The action list and its images are assigned before FillActionList, which has to find them in
    // place.
    dialog.ActionList = Descriptors();
    dialog.ActionImages = ActionImages();
    dialog.FillActionList();
    dialog.exec();
    // Set whatever the result of the dialog, because it edits live collections and a cancelled
    // dialog may already have changed something. EditUserBatches, by contrast, marks a change only
    // when the dialog is accepted.
    reportActionsChanged_ = true;
}

void ActionListMain::EditUserBatches() {
    TfrmUserBatch dialog(&main_, main_.ProgramWorkspace().Store(), main_.ProgramWorkspace().Settings());
    dialog.ActionList = Descriptors();
    dialog.ActionImages = ActionImages();
    dialog.FillActionTree();
    if (dialog.exec() == QDialog::Accepted) batchActionsChanged_ = true;
}

void ActionListMain::EditDocumentSettings(DocumentWindow& Window) {
    // The picker is declared before the dialog that uses it. Locals are destroyed in reverse
    // order, so it outlives the dialog.
    TPeriodicTablePicker picker(&main_);
    TfrmDocumentSettings dialog(&Window, picker, Window.Controller().Settings());
    Document& doc = Window.Controller().Doc();
    dialog.Rules.Options = doc.Options;
    // The radiation counts as fixed once the first scan holds more than one intensity value: with
    // 0 or 1 values it stays open, with 2 or more it is fixed. The code relies on Scans having a
    // first element.
    dialog.Rules.RadiationFixed = doc.Scans[0].IOBS.size() > 1;
    // The dialog opens on the page it was left on in this window.
    std::int32_t& page = Window.Graphics().Main()->State().DocumentSettingsPage;
    dialog.PageIndex = page;
    // The edited options reach the document through this callback, not through the result of exec.
    // The settings are applied first and the window is told afterwards, so that it reacts to the
    // new state.
    dialog.Rules.OnApply = [&Window](TDocumentSettingsRules& rules) {
        Window.Controller().ApplyDocumentSettings(rules.Options, rules.WavelengthChanged);
        Window.DocumentChanged();
    };
    // The legend editor gets the settings dialog as its parent and works on the copy handed to it,
    // not on the document itself.
    dialog.Rules.LegendEditor = [&dialog](bool PatternView, TOptional& Copy) {
        return EditLegendItems(&dialog, PatternView, Copy);
    };
    dialog.exec();
    // The page is stored through the reference taken above, after a cancelled dialog too, so the
    // view state must still exist when the dialog closes.
    page = dialog.PageIndex;
}

void ActionListMain::ImportParameters() {
    TImportKindQueries queries = ParameterImportQueries();
    TfrmImportParameters dialog(&main_, Descriptors(), queries, main_.ProgramWorkspace().Store(),
                                main_.ProgramWorkspace().Settings(), main_.ProgramWorkspace().ListLayouts());
    dialog.ActionImages = ActionImages();
    // The current parameter sets are read before the dialog is shown, so that it starts from the
    // present state.
    dialog.ReadCurrentParameterSets();
    const bool ok = dialog.exec() == QDialog::Accepted;
    // An accepted import raises both change flags, whichever kinds were actually imported. A
    // cancelled one leaves flags that were already set untouched.
    if (ok) batchActionsChanged_ = reportActionsChanged_ = true;
}

// Divides the area evenly among the visible windows that are not minimized, in the order of the
// subwindow list. Each edge is computed from the whole extent, so rounding leaves no gap: a height
// of 100 for 3 windows gives tops 0, 33 and 66 and heights 33, 33 and 34.
void ActionListMain::TileWindows(Qt::Orientation Orientation) {
    QMdiArea& area = main_.MdiArea();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area.subWindowList())
        if (!sub->isMinimized() && sub->isVisible()) windows << sub;
    if (windows.isEmpty()) return;
    const QRect r = area.viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        // A maximized window has to return to its normal state first, so that the geometry set
        // below applies to it as a tile.
        sub->showNormal();
        // Horizontally tiled windows lie one under the other, vertically tiled ones side by side.
        if (Orientation == Qt::Horizontal)
            sub->setGeometry(r.left(), r.top() + r.height() * i / n, r.width(), r.height() * (i + 1) / n - r.height() * i / n);
        else
            sub->setGeometry(r.left() + r.width() * i / n, r.top(), r.width() * (i + 1) / n - r.width() * i / n, r.height());
    }
}

// Lines up the minimized windows from the bottom left corner to the right, and starts a further
// row above when one is full. The other windows are left where they are.
void ActionListMain::ArrangeIcons() {
    QMdiArea& area = main_.MdiArea();
    const QRect r = area.viewport()->rect();
    int x = 0, row = 0;
    for (QMdiSubWindow* sub : area.subWindowList()) {
        if (!sub->isMinimized()) continue;
        const QSize s = sub->size();
        // In an area 500 wide, windows of width 200 go to x 0 and 200; the third would end at 600
        // and starts row 1 at x 0. The test for x > 0 keeps a window wider than the area from
        // leaving an empty row behind.
        if (x > 0 && x + s.width() > r.width()) x = 0, ++row;
        // QRect::bottom() is one less than top plus height, hence the added 1. With a height of
        // 400 and windows 30 high, row 0 lies at y 370 and row 1 at 340. The rows line up when the
        // minimized windows have equal heights.
        sub->move(x, r.bottom() + 1 - s.height() * (row + 1));
        x += s.width();
    }
}

}  // namespace qv
