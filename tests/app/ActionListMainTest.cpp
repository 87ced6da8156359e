// The main window's actions: the start-up binding of the registries, the idle update of enabled
// and checked states, the title, the busy interlock, menus and routing, shown offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "../common/EventLoopWait.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "app/RegistryBinding.h"
#include "app/Startup.h"
#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "document/Workspace.h"
#include "treatments/StandardSets.h"
#include "app/MainWindowBars.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/QtBarAction.h"
#include "ui/bars/ToolbarWindow.h"
#include "commands/CommandBars.h"
#include "commands/Commands.h"
#include "document/DocumentReports.h"
#include "document/ScanTransfer.h"
#include "core/Cp1252.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "params/GridSettingsContainer.h"
#include "params/LabelPeaksSet.h"
#include "params/ReportSettingsSet.h"
#include "params/UserBatch.h"
#include "refdb/Restrictions.h"
#include "treatments/Treatment.h"
#include "ui/calculators/GridCalculatorWindows.h"
#include "ui/common/CommandIcons.h"
#include "ui/calculators/MACCalculator.h"
#include "ui/calculators/PeriodicTableDialog.h"
#include "ui/calculators/ScherrerCalcWindow.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/ListPanesView.h"
#include "ui/params/EditParameterSetsDialog.h"
#include "ui/params/ImportParametersDialog.h"
#include "ui/params/ListLayoutDialogs.h"
#include "ui/params/ParameterSetDialog.h"
#include "ui/params/ReportSettingsDialogs.h"
#include "ui/params/UserBatchDialogs.h"
#include "ui/refdb/SearchMatchDialog.h"

namespace qv::test {
namespace {

// While it lives, answers each window of type W that is shown: Answer runs from the event loop
// right after the show (from the modal loop of a modal window).
template <class W>
class OnShown final : public QObject {
public:
    explicit OnShown(std::function<void(W&)> Answer) : answer_(std::move(Answer)) { qApp->installEventFilter(this); }
    ~OnShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* w = qobject_cast<W*>(watched); w && w->isWindow())
                QMetaObject::invokeMethod(w, [this, w] { if (w->isVisible()) answer_(*w); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void(W&)> answer_;
};

class ActionListTest : public ShellFixture {
protected:
    static bool Enabled(TfrmMain& main, std::string_view name) { return main.Commands().Action(name)->isEnabled(); }
    // A report definition stored behind the program's back: it shows among the report actions
    // only once they were rebuilt.
    static std::string StoreDefinition(const std::string& name) {
        auto reports = TColPSReportSettings::Create(UserRegistry(), GetUserSettings());
        reports->StoreParameterSet(reports->CopyCurrentAs(name), GetUserSettings());
        reports->Save(UserRegistry());
        return name;
    }
    static bool Listed(TfrmMain& main, const std::string& name) {
        for (QAction* a : main.Commands().ReportActions())
            if (a->text().toStdString() == name) return true;
        return false;
    }
    // The main window shown with CORUNDUM.RD open and its actions updated.
    static DocumentWindow* ShowWithScan(TfrmMain& main) {
        main.show();
        main.OpenFile(Scan("CORUNDUM.RD"));
        main.Commands().UpdateAll();
        return main.ActiveDocumentWindow();
    }
};

// The fixture binds the registries to the command table's actions: those are the actions the main
// window lists, which the program's start binds. The binding passed its check; each action left out
// of it really lacks its class, and the classes are found under the action names.
TEST_F(ActionListTest, StartUpBindingOfTheRegistries) {
    TfrmMain main({"/Q"});
    const std::vector<ActionDescriptor> actions = main.Commands().Descriptors();
    const std::vector<ActionDescriptor> table = MainActionDescriptors();
    ASSERT_EQ(actions.size(), MainCommands().size());
    ASSERT_EQ(actions.size(), table.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const ActionDescriptor& a = actions[i];
        const ActionDescriptor& t = table[i];
        EXPECT_EQ(a.Name, t.Name);
        EXPECT_EQ(a.ColPSName, t.ColPSName) << a.Name;
        EXPECT_EQ(a.ColPSUsage, t.ColPSUsage) << a.Name;
        EXPECT_EQ(a.IsTreatment, t.IsTreatment) << a.Name;
        EXPECT_EQ(a.TreatmentName, t.TreatmentName) << a.Name;
    }
    for (const PendingBinding& p : PendingBindings()) {
        const auto it = std::find_if(actions.begin(), actions.end(), [&](const ActionDescriptor& a) { return a.Name == p.Action; });
        ASSERT_NE(it, actions.end()) << p.Action;
        if (p.Collection) {
            EXPECT_EQ(TColParameterSet::FindCollectionClass(it->ColPSName), nullptr) << p.Action;
        }
        EXPECT_EQ(FormClassRegistry::FindFormClass(it->ColPSName), nullptr) << p.Action << " has its dialog now";
    }
    EXPECT_NE(TColParameterSet::FindCollectionClass("actSearchPeaks"), nullptr);
    EXPECT_NE(TColParameterSet::FindCollectionClass("actCorrectBackground"), nullptr);
    EXPECT_NE(TColParameterSet::FindCollectionClass("actReportSettings"), nullptr);
    EXPECT_NE(TTreatment::FindTreatmentClass("actSearchPeaks"), nullptr);
    // "Configure ... List" finds its dialog under its own action.
    for (const char* configure : {"actConfigureScanList", "actConfigurePeakList", "actConfigurePatternList",
                                  "actConfigureAnchorScanList", "actConfigureCandidateList"})
        EXPECT_NE(FindDialogClass(configure), nullptr) << configure;
    // The collection shared by two actions is bound to the first of them only.
    EXPECT_EQ(TColParameterSet::FindCollectionClass("actSubtractBackground"), nullptr);
    // The restriction editor is found under its action and, for the search-match dialog, under
    // the collection's name.
    EXPECT_NE(FormClassRegistry::FindFormClass("actRestrictions"), nullptr);
    EXPECT_NE(FormClassRegistry::FindFormClass(TColPSRestrictions::kClassName), nullptr);
}

// An action whose class is missing fails the binding's check, which stops the program's start.
TEST_F(ActionListTest, AnActionWithoutItsClassFailsTheBinding) {
    ActionDescriptor orphan;
    orphan.Name = "actOrphan";
    orphan.ColPSName = "TColPSNoSuchCollection";
    orphan.ColPSUsage = cuEdit;
    try {
        BindRegistriesToActions(std::vector<ActionDescriptor>{orphan});
        ADD_FAILURE() << "bound without its class";
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "ConnectSubClassesToActions: actOrphan has no parameter set collection connected!");
    }
}

TEST_F(ActionListTest, ActionsMenusAndToolbarsComeFromTheTable) {
    TfrmMain main({"/Q"});
    ActionListMain& commands = main.Commands();
    ASSERT_EQ(commands.Actions().size(), 174u);
    const CommandAction* open = commands.Action("actOpenDoc");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open...");
    EXPECT_EQ(open->statusTip(), "Open a Data File");
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(commands.Action("actSearchPeaks")->Descriptor().TreatmentName, "TPeakSearch");
    EXPECT_EQ(commands.GetActionCaption("actCombineWithAnchor"), "Add / Su&btract Scans...");
    EXPECT_EQ(commands.GetActionCaption("actNothing"), "");

    main.show();
    EXPECT_EQ(MainMenuCaptions(main), (std::vector<std::string>{"&File", "&Edit", "&View", "Treat&ment",
                                                                "Reference &Patterns", "&Analysis", "&Reports",
                                                                "&Tools", "&Customize", "&Window", "&Help"}));
    TuxBarSubMenuControl* file = OpenMenu(main, {"&File"});
    ASSERT_NE(file, nullptr);
    const auto actionOf = [](const TuxBarItemLink* l) {
        auto* a = l != nullptr ? dynamic_cast<const QtBarAction*>(l->Item()->Action()) : nullptr;
        return a != nullptr ? a->Target() : nullptr;
    };
    EXPECT_EQ(actionOf(Rows(*file).front()), commands.Action("actCreateNewDoc"));
    EXPECT_EQ(actionOf(Rows(*file).back()), commands.Action("actCloseAllExit"));
    CloseMenus(main);
    ASSERT_NE(commands.Toolbar("Pattern Toolbar"), nullptr);
    EXPECT_FALSE(commands.Toolbar("XRD Toolbox")->Visible());
    EXPECT_EQ(commands.Toolbar("Tool Palette")->DockingStyle(), dsLeft);
}

// An error that leaves a command clicked in the main menu reaches the program's error handler
// (its message), instead of vanishing in the bar that ran the command; the menu goes on working.
TEST_F(ActionListTest, AnErrorOfACommandClickedInTheMenuReachesTheErrorHandler) {
    TfrmMain main({"/Q"});
    main.show();
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        TuxBarSubMenuControl* file = OpenMenu(main, {"&File"});
        ASSERT_NE(file, nullptr);
        TuxBarItemLink* entry = Rows(*file).front();
        // The entry's own click handler fails (as a command's work may).
        entry->Item()->OnClick = BarHandler{[](void*) { throw std::runtime_error("Division by zero"); }, nullptr};
        ClickLink(*file, *entry);
        const std::size_t told = static_cast<std::size_t>(click) + 1;
        ASSERT_TRUE(RunEventLoopUntil([&] { return notifier_.MessageTexts().size() == told; }));
        const std::string text = notifier_.MessageTexts().back();
        EXPECT_EQ(text.rfind("Velkor Quorvanta detected an error.\rDivision by zero\rSender: frmMain", 0), 0u) << text;
        CloseMenus(main);
    }
}

// Every command on a toolbar shows the program's own picture of its image key (hand-overs
// included), and the report submenus take the pictures of their commands.
TEST_F(ActionListTest, ToolbarCommandsAndReportMenusShowTheProgramsPictures) {
    ClearCommandIconCache();
    TfrmMain main({"/Q"});
    ActionListMain& commands = main.Commands();
    // Nothing is rendered before it is drawn.
    EXPECT_EQ(CommandIconCacheCount(), 0);
    const auto shows = [](const QIcon& icon, std::string_view key) {
        return !icon.isNull() && icon.pixmap(QSize(16, 16), 2.0).toImage() == CommandPixmap(key, 16, 2.0).toImage();
    };
    for (const BarDefinition& def : MainToolbars())
        for (const std::string& name : CommandsOf(def.Entries)) {
            const CommandAction* a = commands.Action(name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_TRUE(shows(a->icon(), ImageKeyOf(a->Cmd()))) << name;
        }
    EXPECT_TRUE(shows(commands.Action("actSetIsoZoomMode")->icon(), "zoom"));
    EXPECT_TRUE(shows(commands.Action("actSubtractBackground")->icon(), "background"));
    // The report sub-menus on the main menu's windows.
    main.show();
    const TuxBarControl* menuBar = MainMenuWindow(main);
    ASSERT_NE(menuBar, nullptr);
    for (const auto& [menu, key] :
         {std::pair{"mniCreateRTFReport", "rtfreport"}, std::pair{"mniCreateWordReport", "wordreport"}}) {
        const TuxBarItem* sub = main.Bars().Manager().FindItemByName(menu);
        ASSERT_NE(sub, nullptr) << menu;
        const int index = sub->ImageIndex();
        ASSERT_GE(index, 0) << menu;
        ASSERT_LT(index, static_cast<int>(menuBar->Images.size())) << menu;
        EXPECT_EQ(menuBar->Images[static_cast<std::size_t>(index)], key) << menu;
    }
}

TEST_F(ActionListTest, AHiddenBarGetsItsWindowWhenShownWithTheCommandsButtons) {
    TfrmMain main({"/Q"});
    main.show();
    TuxBar* toolbox = main.Commands().Toolbar("XRD Toolbox");
    ASSERT_NE(toolbox, nullptr);
    EXPECT_EQ(ToolbarWindowOf(*toolbox), nullptr);
    // Shown, hidden and shown again (as the Toolbars list does): the buttons of the definition,
    // in its order, once.
    QStringList expected;
    for (const BarDefinition& def : MainToolbars())
        if (def.Name == "XRD Toolbox")
            for (const std::string& name : CommandsOf(def.Entries)) expected << QString::fromStdString(name);
    for (int round = 0; round < 2; ++round) {
        toolbox->SetVisible(true);
        toolbox->SetVisible(false);
    }
    toolbox->SetVisible(true);
    ASSERT_NE(ToolbarWindowOf(*toolbox), nullptr);
    QStringList names;
    const QtBarAction* first = nullptr;
    for (int i = 0; i < toolbox->ItemLinks().Count(); ++i) {
        TuxBarItem* item = toolbox->ItemLinks()[i]->Item();
        names << QString::fromStdString(item->Name);
        if (i == 0) first = dynamic_cast<const QtBarAction*>(item->Action());
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), 13);
    // The buttons run the commands' own actions: their shortcuts and enable rules are the same.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Target(), main.Commands().Action("actFitProfile"));
}

// The actions take their states when they are made, before any idle update: the bars show the
// first time what the rules say (no Save without a document), not what the table starts with.
TEST_F(ActionListTest, TheActionsHaveTheirStatesBeforeTheFirstIdleUpdate) {
    TfrmMain main({"/Q"});
    ActionListMain& commands = main.Commands();
    EXPECT_TRUE(commands.Action("actSaveDoc")->Cmd().InitiallyEnabled);
    EXPECT_FALSE(Enabled(main, "actSaveDoc"));
    EXPECT_FALSE(Enabled(main, "actUndo"));
    EXPECT_TRUE(Enabled(main, "actCreateNewDoc"));
    for (const CommandAction* a : commands.Actions())
        if (!a->Routed()) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }
    TuxBarItem* save = main.Bars().Manager().FindItemByName("actSaveDoc");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->Enabled());
    EXPECT_TRUE(main.Bars().Manager().FindItemByName("actCreateNewDoc")->Enabled());
}

TEST_F(ActionListTest, IdleUpdateFollowsTheActiveDocument) {
    TfrmMain main({"/Q"});
    main.show();
    ActionListMain& commands = main.Commands();
    commands.UpdateAll();
    EXPECT_EQ(main.windowTitle(), "Velkor Quorvanta");
    EXPECT_EQ(main.Commands().ApplicationTitle(), "Velkor Quorvanta");
    EXPECT_TRUE(Enabled(main, "actCreateNewDoc"));
    EXPECT_TRUE(Enabled(main, "actCloseAllExit"));
    EXPECT_FALSE(Enabled(main, "actSaveDoc"));
    EXPECT_FALSE(Enabled(main, "actUndo"));
    // A command nothing runs yet stays disabled even where its rule would allow it.
    for (const CommandAction* a : commands.Actions())
        if (!a->Routed()) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }

    main.OpenFile(Scan("CORUNDUM.RD"));
    commands.UpdateAll();
    EXPECT_EQ(main.Commands().ApplicationTitle(), "Velkor Quorvanta - CORUNDUM.RD");
    EXPECT_TRUE(main.windowTitle().startsWith("Velkor Quorvanta - CORUNDUM.RD")) << main.windowTitle().toStdString();
    EXPECT_TRUE(Enabled(main, "actSaveDoc"));
    EXPECT_TRUE(Enabled(main, "actInsertMeasurement"));
    EXPECT_FALSE(Enabled(main, "actCascadeWindows"));
    EXPECT_EQ(commands.Action("actUndo")->text(), "Can't Undo");
    // Nothing to score yet: the switches stay off.
    EXPECT_FALSE(Enabled(main, "actMatchIntensity"));

    main.OpenFile(Scan("CORUNDUM.RD"));
    commands.UpdateAll();
    EXPECT_TRUE(Enabled(main, "actCascadeWindows"));
    EXPECT_TRUE(Enabled(main, "actTileWindowsVertical"));

    // A busy document: the other window cannot be chosen and document commands wait.
    DocumentWindow* active = main.ActiveDocumentWindow();
    active->Controller().Doc().Begin(DocumentActivity::Treatment);
    commands.UpdateAll();
    for (QMdiSubWindow* sub : main.MdiArea().subWindowList())
        EXPECT_EQ(sub->isEnabled(), sub->widget() == active);
    EXPECT_FALSE(Enabled(main, "actCreateNewDoc"));
    EXPECT_FALSE(Enabled(main, "actSaveDoc"));
    EXPECT_TRUE(Enabled(main, "actCloseAllExit"));
    active->Controller().Doc().End(DocumentActivity::Treatment);
    commands.UpdateAll();
    for (QMdiSubWindow* sub : main.MdiArea().subWindowList()) EXPECT_TRUE(sub->isEnabled());
    EXPECT_TRUE(Enabled(main, "actCreateNewDoc"));
}

TEST_F(ActionListTest, WindowCommandsAndRecentFiles) {
    TfrmMain main({"/Q"});
    main.resize(1000, 800);
    main.show();
    ActionListMain& commands = main.Commands();
    main.OpenFile(Scan("CORUNDUM.RD"));
    main.OpenFile(Scan("CORUNDUM.RD"));
    commands.Execute("actTileWindowsVertical");
    const QList<QMdiSubWindow*> subs = main.MdiArea().subWindowList();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[0]->geometry().top(), subs[1]->geometry().top());
    EXPECT_NE(subs[0]->geometry().left(), subs[1]->geometry().left());
    commands.Execute("actTileWindowsHorizontal");
    EXPECT_EQ(subs[0]->geometry().left(), subs[1]->geometry().left());
    EXPECT_NE(subs[0]->geometry().top(), subs[1]->geometry().top());

    // The Window menu lists the document windows in its place, the active one checked; the File
    // menu the recent files.
    const auto listed = [](TuxBarSubMenuControl& Menu, const TuxBarListItem& List) {
        std::vector<TuxBarItemLink*> rows;
        for (TuxBarItemLink* l : Rows(Menu))
            for (int k = 0; k < List.GeneratedCount(); ++k)
                if (l->Item() == List.Generated(k)) rows.push_back(l);
        return rows;
    };
    auto* windowList = dynamic_cast<TuxBarListItem*>(main.Bars().Manager().FindItemByName("mniWindowList"));
    ASSERT_NE(windowList, nullptr);
    for (int opening = 0; opening < 2; ++opening) {  // a second fill replaces the first
        TuxBarSubMenuControl* window = OpenMenu(main, {"&Window"});
        ASSERT_NE(window, nullptr);
        const std::vector<TuxBarItemLink*> rows = listed(*window, *windowList);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_FALSE(static_cast<TuxBarButton*>(rows[0]->Item())->Down());
        EXPECT_TRUE(static_cast<TuxBarButton*>(rows[1]->Item())->Down());
        CloseMenus(main);
    }
    // While the active document is busy no other window and no recent file can be chosen.
    main.ActiveDocumentWindow()->Controller().Doc().Begin(DocumentActivity::Treatment);
    {
        TuxBarSubMenuControl* window = OpenMenu(main, {"&Window"});
        ASSERT_NE(window, nullptr);
        for (TuxBarItemLink* l : listed(*window, *windowList)) EXPECT_FALSE(l->Item()->Enabled());
        CloseMenus(main);
        auto* recentItem = dynamic_cast<TuxBarListItem*>(main.Bars().Manager().FindItemByName("mniRecentFiles"));
        ASSERT_NE(recentItem, nullptr);
        TuxBarSubMenuControl* file = OpenMenu(main, {"&File"});
        ASSERT_NE(file, nullptr);
        const std::vector<TuxBarItemLink*> recentRows = listed(*file, *recentItem);
        ASSERT_FALSE(recentRows.empty());
        for (TuxBarItemLink* l : recentRows) EXPECT_FALSE(l->Item()->Enabled());
        CloseMenus(main);
    }
    main.ActiveDocumentWindow()->Controller().Doc().End(DocumentActivity::Treatment);
    // Choosing the first window activates it.
    {
        TuxBarSubMenuControl* window = OpenMenu(main, {"&Window"});
        ASSERT_NE(window, nullptr);
        ClickLink(*window, *listed(*window, *windowList)[0]);
        EXPECT_EQ(main.MdiArea().activeSubWindow(), main.MdiArea().subWindowList()[0]);
    }
    // Choosing a minimized window shows it again, not just its icon.
    {
        QMdiSubWindow* second = main.MdiArea().subWindowList()[1];
        second->showMinimized();
        ASSERT_TRUE(second->isMinimized());
        TuxBarSubMenuControl* window = OpenMenu(main, {"&Window"});
        ASSERT_NE(window, nullptr);
        ClickLink(*window, *listed(*window, *windowList)[1]);
        EXPECT_EQ(main.MdiArea().activeSubWindow(), second);
        EXPECT_FALSE(second->isMinimized());
    }
    auto* recentList = dynamic_cast<TuxBarListItem*>(main.Bars().Manager().FindItemByName("mniRecentFiles"));
    ASSERT_NE(recentList, nullptr);
    TuxBarSubMenuControl* file = OpenMenu(main, {"&File"});
    ASSERT_NE(file, nullptr);
    std::vector<TuxBarItemLink*> recent = listed(*file, *recentList);
    ASSERT_FALSE(recent.empty());
    EXPECT_TRUE(QString::fromStdString(recent.front()->Caption()).endsWith("CORUNDUM.RD"));
    CloseMenus(main);

    // A recent file that has gone: the error box, and nothing opens.
    GetUserSettings().SetRecentFile(1, config_.Path("gone.RD"));
    file = OpenMenu(main, {"&File"});
    ASSERT_NE(file, nullptr);
    recent = listed(*file, *recentList);
    ASSERT_FALSE(recent.empty());
    ASSERT_TRUE(QString::fromStdString(recent.front()->Caption()).endsWith("gone.RD")) << recent.front()->Caption();
    ClickLink(*file, *recent.front());
    EXPECT_EQ(main.DocumentWindows().size(), 2u);
    ASSERT_FALSE(notifier_.MessageTexts().empty());
    EXPECT_EQ(notifier_.MessageTexts().back(), "File " + config_.Path("gone.RD") + " not found");

    commands.Execute("actCloseDoc");
    EXPECT_EQ(main.DocumentWindows().size(), 1u);
}

TEST_F(ActionListTest, RecentFilesListHasTheLengthTheUserSet) {
    TfrmMain main({"/Q"});
    main.resize(1000, 800);
    main.show();
    TUserSettings& settings = GetUserSettings();
    for (const char* name : {"format1.raw", "sample2.raw", "CORUNDUM.RD"}) AddRecentFile(settings, Scan(name));
    auto* recentList = dynamic_cast<TuxBarListItem*>(main.Bars().Manager().FindItemByName("mniRecentFiles"));
    ASSERT_NE(recentList, nullptr);
    const auto captionsOf = [&](const char* Menu, const TuxBarListItem& List) {
        std::vector<std::string> out;
        TuxBarSubMenuControl* menu = OpenMenu(main, {Menu});
        if (menu == nullptr) return out;
        for (TuxBarItemLink* l : Rows(*menu))
            for (int k = 0; k < List.GeneratedCount(); ++k)
                if (l->Item() == List.Generated(k)) out.push_back(l->Caption());
        CloseMenus(main);
        return out;
    };
    const auto captions = [&] { return captionsOf("&File", *recentList); };
    ASSERT_EQ(captions().size(), 3u);

    // Shortened in the program settings: the menu lists the newest entries only, and choosing
    // the one shown opens that file.
    settings.NumberOfRecentFiles = 1;
    const std::vector<std::string> shown = captions();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(shown.front()).endsWith("CORUNDUM.RD")) << shown.front();
    main.Commands().OpenRecentFileAt(0);
    ASSERT_EQ(main.DocumentWindows().size(), 1u);
    main.Commands().UpdateAll();
    EXPECT_EQ(main.Commands().ApplicationTitle(), "Velkor Quorvanta - CORUNDUM.RD");
    // An entry no longer listed opens nothing and asks nothing.
    const std::size_t messages = notifier_.MessageTexts().size();
    main.Commands().OpenRecentFileAt(2);
    EXPECT_EQ(main.DocumentWindows().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts().size(), messages);

    settings.NumberOfRecentFiles = 0;
    EXPECT_TRUE(captions().empty());

    // A name with "&" reads as it is in both lists; the entry's number stays its accelerator.
    settings.NumberOfRecentFiles = 5;
    const std::string ampersand = config_.Path("R&D sample.RD");
    std::filesystem::copy_file(Scan("CORUNDUM.RD"), ampersand);
    main.OpenFile(ampersand);
    ASSERT_EQ(main.DocumentWindows().size(), 2u);
    const std::vector<std::string> recent = captions();
    ASSERT_FALSE(recent.empty());
    const CaptionAccelerator recentShown = FindCaptionAccelerator(QString::fromStdString(recent.front()));
    EXPECT_EQ(recentShown.Text, QString::fromStdString("1 " + ampersand));
    EXPECT_EQ(recentShown.Index, 0);
    auto* windowList = dynamic_cast<TuxBarListItem*>(main.Bars().Manager().FindItemByName("mniWindowList"));
    ASSERT_NE(windowList, nullptr);
    const std::vector<std::string> windows = captionsOf("&Window", *windowList);
    ASSERT_EQ(windows.size(), 2u);
    const CaptionAccelerator windowShown = FindCaptionAccelerator(QString::fromStdString(windows.back()));
    EXPECT_TRUE(windowShown.Text.startsWith(QString::fromStdString("2 " + ampersand))) << windows.back();
    EXPECT_EQ(windowShown.Index, 0);
}

// A recent file whose path is wider than 300 pixels shows in the File menu with the middle of
// the path given way to an ellipsis (its start and its file name kept), and the menu stays
// narrow; choosing it opens the file of the whole path.
TEST_F(ActionListTest, ALongRecentPathShowsWithAnEllipsisInTheFileMenu) {
    TfrmMain main({"/Q"});
    main.resize(1000, 800);
    main.show();
    std::string folder = config_.Path("");
    for (int i = 0; i < 8; ++i) folder += "measurements-of-the-year/";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "CORUNDUM.RD";
    std::filesystem::copy_file(Scan("CORUNDUM.RD"), file);
    ASSERT_GT(file.size(), 150u);
    AddRecentFile(GetUserSettings(), file);
    auto* recentList = dynamic_cast<TuxBarListItem*>(main.Bars().Manager().FindItemByName("mniRecentFiles"));
    ASSERT_NE(recentList, nullptr);
    TuxBarSubMenuControl* menu = OpenMenu(main, {"&File"});
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> shown;
    for (TuxBarItemLink* l : Rows(*menu))
        for (int k = 0; k < recentList->GeneratedCount(); ++k)
            if (l->Item() == recentList->Generated(k)) shown.push_back(l->Caption());
    ASSERT_EQ(shown.size(), 1u);
    const QString text = FindCaptionAccelerator(QString::fromStdString(shown.front())).Text;
    EXPECT_TRUE(text.startsWith(QString::fromStdString("1 " + file.substr(0, 5)))) << shown.front();
    EXPECT_TRUE(text.contains(QStringLiteral("..."))) << shown.front();
    EXPECT_TRUE(text.endsWith(QStringLiteral("/CORUNDUM.RD"))) << shown.front();
    EXPECT_LE(QFontMetrics(menu->font()).horizontalAdvance(text.mid(2)), 300) << shown.front();
    EXPECT_LT(menu->width(), 600);
    CloseMenus(main);
    main.Commands().OpenRecentFileAt(0);
    ASSERT_EQ(main.DocumentWindows().size(), 1u);
    main.Commands().UpdateAll();
    EXPECT_EQ(main.Commands().ApplicationTitle(), "Velkor Quorvanta - CORUNDUM.RD");
}

TEST_F(ActionListTest, SwitchesActOnlyWithPatternsOrCandidates) {
    TfrmMain main({"/Q"});
    main.OpenFile(Scan("CORUNDUM.RD"));
    Document& doc = main.ActiveDocumentWindow()->Controller().Doc();
    const bool before = doc.SearchMatchSwitches.MATCHINTENSITY;
    main.Commands().Execute("actMatchIntensity");
    EXPECT_EQ(doc.SearchMatchSwitches.MATCHINTENSITY, before);
    doc.SearchParameter.Patterns.emplace_back();
    main.Commands().Execute("actMatchIntensity");
    EXPECT_EQ(doc.SearchMatchSwitches.MATCHINTENSITY, !before);
    doc.SearchMatchSwitches.DATASOURCE = 2;
    main.Commands().Execute("actToggleDataSource");
    EXPECT_EQ(doc.SearchMatchSwitches.DATASOURCE, 0);
    main.Commands().UpdateAll();
    EXPECT_TRUE(main.Commands().Action("actDataSourceProfile")->isChecked());
}

TEST_F(ActionListTest, MenuRectangleFallsBackToTheMainWindowCorner) {
    TfrmMain main;  // no quiet switch: a quiet run ends at the first show and hides the window
    // The stored placement maximises the window onto the small offscreen screen, where the
    // toolbox's buttons would not fit.
    main.setWindowState(Qt::WindowNoState);
    main.resize(1500, 900);
    main.show();
    const QPoint corner = main.frameGeometry().bottomRight() + QPoint(1, 1);
    for (const char* name : {"actOpenDoc", "actSmoothing"}) {
        // Neither the Treatment menu nor a toolbar with Smooth is shown.
        const QRect r = main.Commands().GetActionMenuRect(name);
        EXPECT_EQ(r.topLeft(), corner) << name;
        EXPECT_TRUE(r.isEmpty()) << name;
    }
    // On a shown toolbar the button gives the rectangle.
    TuxBar* toolbox = main.Commands().Toolbar("XRD Toolbox");
    toolbox->SetVisible(true);
    TuxBarQtWindow* window = ToolbarWindowOf(*toolbox);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return window->Control()->isVisible(); }));
    // Search Peaks is the toolbox's second button.
    const QRect r = main.Commands().GetActionMenuRect("actSearchPeaks");
    EXPECT_EQ(r.size(), QSize(20, 20));
    const TRect link = toolbox->ItemLinks()[1]->ItemRect;
    EXPECT_EQ(r.topLeft(), window->Control()->mapToGlobal(QPoint(link.Left, link.Top)));
    // On an open menu the entry gives it.
    TuxBarSubMenuControl* treatment = OpenMenu(main, {"Treat&ment"});
    ASSERT_NE(treatment, nullptr);
    const TuxBarItemLink* smooth = Row(*treatment, "Smooth...");
    ASSERT_NE(smooth, nullptr);
    const QRect fromMenu = main.Commands().GetActionMenuRect("actSmoothing");
    EXPECT_EQ(fromMenu.size(), QSize(20, 20));
    EXPECT_EQ(fromMenu.topLeft(), treatment->mapToGlobal(QPoint(smooth->ItemRect.Left, smooth->ItemRect.Top)));
    CloseMenus(main);
}

TEST_F(ActionListTest, EditingClockAndHiddenWheel) {
    TfrmMain main({"/Q"});
    main.show();
    // Shift, Ctrl and Alt on a wheel turn without a document: the message, nothing else.
    const auto turn = [&main](Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(main.MdiArea().viewport(), &wheel);
    };
    turn(Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(notifier_.MessageTexts().empty());
    turn(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"No hidden functions at the moment!"});

    main.OpenFile(Scan("CORUNDUM.RD"));
    main.OpenFile(Scan("CORUNDUM.RD"));
    notifier_.Clear();
    turn(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(notifier_.MessageTexts().empty());
    main.Commands().EditingTimeTick();
    main.Commands().EditingTimeTick();
    for (DocumentWindow* w : main.DocumentWindows()) EXPECT_EQ(w->Doc().FileInfo.EDITINGTIME, 2);
}

TEST_F(ActionListTest, InsertedScansJoinTheDocumentAndDocumentFilesAreRefused) {
    TfrmMain main({"/Q"});
    main.OpenFile(Scan("CORUNDUM.RD"));
    DocumentWindow* w = main.ActiveDocumentWindow();
    ASSERT_NE(w, nullptr);
    main.Commands().InsertFiles(*w, {Scan("CORUNDUM.RD"), config_.Path("some.CAF"), Scan("CORUNDUM.RD")});
    EXPECT_EQ(w->Doc().LastScanIndex(), 2);
    EXPECT_EQ(w->Doc().Scans[0].NOOFADDITIONALSCANS, 2);
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Peak files, combined files or Template files are not allowed for inserting."});
    // The opened window stays the only one: insertion makes no document of its own.
    EXPECT_EQ(main.DocumentWindows().size(), 1u);
    for (const char* name : {"a.idf", "b.Udi", "c.DI", "d.clt"}) EXPECT_TRUE(RefuseInsertion(name)) << name;
    EXPECT_FALSE(RefuseInsertion("e.udf"));
}

TEST_F(ActionListTest, TreatmentCommandsStartTheTreatmentOfTheirName) {
    TfrmMain main({"/Q"});
    DocumentWindow* w = ShowWithScan(main);
    ASSERT_NE(w, nullptr);
    ActionListMain& commands = main.Commands();
    ASSERT_TRUE(Enabled(main, "actSmoothing"));
    commands.Execute("actSmoothing");
    ASSERT_NE(w->Controller().Processing().RunningTreatment(), nullptr);
    EXPECT_TRUE(w->Doc().Busy());
    // While it runs the document's other commands wait.
    EXPECT_FALSE(Enabled(main, "actSearchPeaks"));
    EXPECT_FALSE(Enabled(main, "actSaveDoc"));
    EXPECT_FALSE(Enabled(main, "actCreateNewDoc"));
}

// A command that breaks an invariant is a defect: it reaches the error handler, which keeps a
// defect copy; a refusal (a file that has gone) stays a plain message (see the recent files).
TEST_F(ActionListTest, AnAssertionInACommandReachesTheErrorHandler) {
    TfrmMain main({"/Q"});
    DocumentWindow* w = ShowWithScan(main);
    ASSERT_NE(w, nullptr);
    TMeasurementParameter& scan = w->Controller().Doc().Scans[0];
    scan.IOBSESD.assign(scan.IOBS.size() + 1, 1.0f);
    main.Commands().Execute("actSmoothing");
    EXPECT_EQ(w->Controller().Processing().RunningTreatment(), nullptr);
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    const std::string text = notifier_.MessageTexts()[0];
    EXPECT_EQ(text.rfind("Velkor Quorvanta detected an error.\r", 0), 0u) << text;
    EXPECT_NE(text.find("StartTreatment: Length MP[0].Iobs <> Length MP[0].IobsESD"), std::string::npos) << text;
    EXPECT_NE(text.find("_Defect.CAF"), std::string::npos) << text;
}

TEST_F(ActionListTest, AnchorToolStartsOnADocumentWithTwoScans) {
    TfrmMain main({"/Q"});
    DocumentWindow* w = ShowWithScan(main);
    ASSERT_NE(w, nullptr);
    ActionListMain& commands = main.Commands();
    EXPECT_FALSE(Enabled(main, "actCombineWithAnchor"));
    commands.InsertFiles(*w, {Scan("CORUNDUM.RD")});
    commands.UpdateAll();
    ASSERT_TRUE(Enabled(main, "actCombineWithAnchor"));
    commands.Execute("actCombineWithAnchor");
    EXPECT_TRUE(w->Doc().Busy());
    EXPECT_EQ(w->Doc().Activity(), DocumentActivity::AnchorTool);
    EXPECT_FALSE(Enabled(main, "actAdjustToAnchor"));
}

// One action per stored user batch in the Tools menu and the Batches Toolbar, two per report
// definition; rebuilt only when flagged; batch actions need a scan, report actions scan or
// patterns.
TEST_F(ActionListTest, RunTimeActionsFollowTheStoredBatchesAndDefinitions) {
    TfrmMain main({"/Q"});
    ActionListMain& commands = main.Commands();
    commands.UpdateAll();
    const std::size_t batchesBefore = commands.BatchActions().size();
    const std::size_t reportsBefore = commands.ReportActions().size();
    {
        auto batches = TColPSUserBatch::Create(UserRegistry());
        batches->StoreParameterSet(batches->CopyCurrentAs("A&B Demo"), GetUserSettings());
        batches->Save(UserRegistry());
        auto reports = TColPSReportSettings::Create(UserRegistry(), GetUserSettings());
        reports->StoreParameterSet(reports->CopyCurrentAs("R&D Phases"), GetUserSettings());
        reports->Save(UserRegistry());
    }
    std::vector<RecordingReport::Call> reportCalls;
    main.ProgramWorkspace().SetReportFactory([&reportCalls](ReportKind Kind) {
        return std::make_unique<RecordingReport>(Kind, reportCalls, "");
    });
    commands.UpdateAll();
    EXPECT_EQ(commands.BatchActions().size(), batchesBefore);  // not flagged yet
    commands.SetBatchActionsChanged();
    commands.SetReportActionsChanged();
    commands.UpdateAll();
    ASSERT_EQ(commands.BatchActions().size(), batchesBefore + 1);
    EXPECT_EQ(commands.ReportActions().size(), reportsBefore + 2);
    QAction* demo = nullptr;
    for (QAction* a : commands.BatchActions())
        if (a->text() == "A&&B Demo") demo = a;  // the "&" shows as itself, not as an accelerator
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->objectName().startsWith("actUserBatch"));
    EXPECT_EQ(demo->statusTip(), "Execute User Batch: A&B Demo");
    // ... and a button on the Batches Toolbar that runs it.
    const TuxBarItemLinks& batchLinks = commands.Toolbar("Batches Toolbar")->ItemLinks();
    bool onToolbar = false;
    for (int i = 0; i < batchLinks.Count(); ++i)
        if (auto* a = dynamic_cast<const QtBarAction*>(batchLinks[i]->Item()->Action()); a && a->Target() == demo)
            onToolbar = true;
    EXPECT_TRUE(onToolbar);
    // The bars' menus hold them too: the batches after the Tools entries, opening a group; the
    // report definitions in the two Create Report menus, in the order of the names.
    auto linksOf = [&main](const char* subItem) {
        std::vector<const TuxBarItemLink*> links;
        auto* sub = dynamic_cast<TCustomuxBarSubItem*>(main.Bars().Manager().FindItemByName(subItem));
        if (sub != nullptr)
            for (int i = 0; i < sub->ItemLinks().Count(); ++i) links.push_back(sub->ItemLinks()[i]);
        return links;
    };
    const auto tools = linksOf("mniTools");
    ASSERT_GE(tools.size(), batchesBefore + 1);
    const TuxBarItemLink* firstBatch = tools[tools.size() - commands.BatchActions().size()];
    EXPECT_EQ(firstBatch->Item()->Name, "actUserBatch0");
    EXPECT_TRUE(firstBatch->BeginGroup());
    for (const char* menu : {"mniCreateRTFReport", "mniCreateWordReport"}) {
        const auto reports = linksOf(menu);
        EXPECT_EQ(reports.size(), commands.ReportActions().size() / 2) << menu;
        bool listed = false;
        for (const TuxBarItemLink* l : reports) listed = listed || l->Item()->Caption() == "R&&D Phases";
        EXPECT_TRUE(listed) << menu;
    }
    EXPECT_FALSE(demo->isEnabled());
    main.OpenFile(Scan("CORUNDUM.RD"));
    commands.UpdateAll();
    EXPECT_TRUE(demo->isEnabled());
    for (QAction* a : commands.ReportActions()) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // A report definition runs under its stored name, "&" and all, though its caption quotes the "&".
    for (QAction* a : commands.ReportActions())
        if (a->text() == "R&&D Phases" && a->objectName().startsWith("actRTFReport")) a->trigger();
    ASSERT_EQ(reportCalls.size(), 1u);
    EXPECT_EQ(reportCalls[0].Kind, ReportKind::RichText);
    EXPECT_EQ(reportCalls[0].SettingsName, "R&D Phases");
    // The batch runs on the active document under its stored name.
    demo->trigger();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !main.ActiveDocumentWindow()->Doc().Busy(); }));
    EXPECT_EQ(main.ActiveDocumentWindow()->Doc().UndoStack[0].Caption.str(), "Batch A&B Demo");
    // A rebuild replaces the actions instead of adding to them. The batches lead the Batches
    // Toolbar in the order of their names; what the user put there stays after them, also when it
    // stood first (as the stored layout, read before the batches exist, leaves it at every start).
    TuxBarItemLinks& barLinks = commands.Toolbar("Batches Toolbar")->ItemLinks();
    TuxBarItem* userItem = commands.Toolbar("Standard Toolbar")->ItemLinks()[0]->Item();
    TuxBarItemLink& userLink = barLinks.Add();
    userLink.SetItem(userItem);
    userLink.SetIndex(0);
    commands.SetBatchActionsChanged();
    commands.UpdateAll();
    const std::size_t batches = commands.BatchActions().size();
    EXPECT_EQ(batches, batchesBefore + 1);
    ASSERT_GT(barLinks.Count(), static_cast<int>(batches));
    for (std::size_t n = 0; n < batches; ++n)
        EXPECT_EQ(barLinks[static_cast<int>(n)]->Item()->Name, "actUserBatch" + std::to_string(n));
    EXPECT_EQ(barLinks[static_cast<int>(batches)]->Item(), userItem);
}

// Exit asks every modified document first; Cancel keeps the program running with its windows.
TEST_F(ActionListTest, ExitClosesTheDocumentsFirstAndCancelKeepsEverything) {
    TfrmMain main({"/Q"});
    main.show();
    main.OpenFile(Scan("CORUNDUM.RD"));
    main.OpenFile(Scan("CORUNDUM.RD"));
    main.ActiveDocumentWindow()->Controller().Doc().Modified = true;
    notifier_.Answer(mbCancel);
    main.Commands().Execute("actCloseAllExit");
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.DocumentWindows().empty());
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0].rfind("Do you want to save", 0), 0u) << notifier_.MessageTexts()[0];
    notifier_.Answer(mbNo);
    main.Commands().Execute("actCloseAllExit");
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(main.MdiArea().subWindowList().isEmpty());
}

TEST_F(ActionListTest, ChosenFilesOpenInOrderAndBlankNamesAreSkipped) {
    TfrmMain main({"/Q"});
    main.Commands().OpenChosenFiles({Scan("CORUNDUM.RD"), "  ", Scan("sample2.udf"), Scan("BT86.raw")});
    const auto windows = main.DocumentWindows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_TRUE(windows[0]->windowTitle().endsWith("CORUNDUM.RD"));
    EXPECT_TRUE(windows[1]->windowTitle().endsWith("sample2.udf"));
    EXPECT_TRUE(windows[2]->windowTitle().endsWith("BT86.raw"));
}

// "Edit Parameter Sets...": every function the browser lists opens its edit-only dialog or says
// that it has none; the list layouts are edited in the collections the document windows read.
TEST_F(ActionListTest, EveryFunctionOfTheParameterSetBrowserOpensItsEditorOrSaysSo) {
    TfrmMain main;  // without /Q: the program must not end at its first show
    main.show();
    main.Commands().UpdateAll();
    CommandAction* command = main.Commands().Action("actEditParameterSets");
    ASSERT_TRUE(command->isEnabled());

    struct Editor {
        QString title;
        bool actionEnabled = true;  // the Action button of a treatment dialog
        bool actual = false;        // some field reads "ACTUAL"
        const TColParameterSet* collection = nullptr;
        const SettingsStore* store = nullptr;  // the one a parameter dialog was handed
    };
    std::map<std::string, Editor> editors;
    bool searchMatchEditOnly = false;
    std::map<std::string, std::string> messages;
    std::vector<std::string> listed;
    std::string current;
    bool browserShown = false;
    OnShown<QDialog> answer([&](QDialog& shown) {
        auto* browser = qobject_cast<TfrmEditParameterSets*>(&shown);
        if (!browser) {  // an editor: noted and closed
            Editor e;
            e.title = shown.windowTitle();
            if (auto* action = shown.findChild<QPushButton*>("cmdAction")) e.actionEnabled = action->isEnabled();
            for (QWidget* child : shown.findChildren<QWidget*>())
                if (child->property("text").toString() == "ACTUAL") e.actual = true;
            if (auto* dialog = qobject_cast<TfrmParameterSet*>(&shown)) {
                e.collection = dialog->FobjParameterSets;
                e.store = &dialog->ParameterStore;
            }
            if (auto* sm = qobject_cast<TfrmSearchMatch*>(&shown))
                searchMatchEditOnly = !sm->SearchButton()->isEnabled() && !sm->AcceptButton()->isVisible() &&
                                      sm->CloseButton()->text() == "Close";
            editors[current] = e;
            shown.close();
            return;
        }
        browserShown = true;
        for (int i = 0; i < browser->Actions()->count(); ++i) {
            const auto index = browser->Actions()->item(i)->data(Qt::UserRole).toULongLong();
            current = browser->ActionList[index].Name;
            listed.push_back(current);
            browser->Actions()->setCurrentRow(i);
            const std::size_t before = notifier_.Messages(MsgKind::Information).size();
            browser->cmdEditClick();
            const auto shownMessages = notifier_.Messages(MsgKind::Information);
            if (shownMessages.size() > before) messages[current] = shownMessages.back().text;
        }
        browser->reject();
    });
    command->trigger();
    ASSERT_TRUE(browserShown);

    ASSERT_EQ(listed.size(), 23u);
    for (const std::string& name : listed)
        EXPECT_EQ(editors.count(name) + messages.count(name), 1u) << name << " opened nothing, or both";
    // The treatments and the peak labels: their edit-only dialogs.
    const std::map<std::string, bool> treatments = {
        {"actCorrectBackground", false},     {"actSearchPeaks", false},          {"actStripKAlpha2", true},
        {"actSmoothing", false},             {"actConvertFDSToADS", true},       {"actConvertADSToFDS", true},
        {"actInterpolatePSDStepSize", true}, {"actCorrectDisplacement", true},   {"actCorrectSystematicErrors", false},
        {"actCorrectOutliers", false},       {"actCorrectTempPress", false},     {"actCorrectBeamOverflow", true},
        {"actLabelPeaks", false}};
    for (const auto& [name, actual] : treatments) {
        ASSERT_EQ(editors.count(name), 1u) << name;
        const Editor& e = editors[name];
        EXPECT_TRUE(e.title.startsWith("Edit - [Default] ... ")) << name << ": " << e.title.toStdString();
        EXPECT_FALSE(e.actionEnabled) << name;
        EXPECT_EQ(e.actual, actual) << name;
    }
    // The list layouts, on the container's live collections.
    TGridSettingsContainer& grids = main.ProgramWorkspace().ListLayouts();
    EXPECT_EQ(editors["actConfigurePeakList"].collection, &grids.PeakList());
    EXPECT_EQ(editors["actConfigureScanList"].collection, &grids.ScanList());
    EXPECT_EQ(editors["actConfigurePatternList"].collection, &grids.PatternList());
    EXPECT_EQ(editors["actConfigureAnchorScanList"].collection, &grids.AnchorScanList());
    EXPECT_EQ(editors["actConfigureCandidateList"].collection, &grids.CandidateList());
    EXPECT_EQ(editors["actConfigurePeakList"].title, "Edit - [Default] ... Configure Peak List");
    // The kinds whose editors this version lacks name themselves.
    // The restriction sets: the restriction editor, edit-only.
    ASSERT_EQ(editors.count("actRestrictions"), 1u);
    EXPECT_EQ(editors["actRestrictions"].title, "Edit - [Default] ... Restrictions");
    EXPECT_FALSE(editors["actRestrictions"].actionEnabled);
    // The print-graphics sets in their own dialog, which only edits and stores sets.
    ASSERT_EQ(editors.count("actPrintGraphics"), 1u);
    EXPECT_EQ(editors["actPrintGraphics"].title,
              "Edit - [Default] ... Edit Graphics Settings for Printing / Reporting");
    // The save-as sets and the report definitions in their own dialogs.
    EXPECT_EQ(editors["actSaveDoc"].title, "Edit - [Default] ... Save Document / Report");
    EXPECT_EQ(editors["actReportSettings"].title, "Edit - [Default] ... Report Definition");
    // The editors get the workspace's store, which the report definitions and the search-match
    // sets hand on to the editors they open; the systematic-error dialog wrote the predefined
    // calibration sets into it.
    EXPECT_EQ(editors["actReportSettings"].store, &main.ProgramWorkspace().Store());
    EXPECT_EQ(editors["actSearchMatch"].store, &main.ProgramWorkspace().Store());
    EXPECT_EQ(GetCalibrationSetCount(main.ProgramWorkspace().Store()), kPredefinedCalibrationSets);
    // The search-match sets in their dialog, without Search and OK.
    EXPECT_EQ(editors["actSearchMatch"].title, "Edit - [Default] ... Search-Match");
    EXPECT_TRUE(searchMatchEditOnly);
}

// "Edit Report Definition..." opens the report-definition window on the stored definitions and
// saves what it changed; it and "Edit Parameter Sets..." have the report actions rebuilt even
// when closed without a change.
TEST_F(ActionListTest, ReportDefinitionAndParameterSetEditorsRebuildTheReportActions) {
    TfrmMain main;  // without /Q: the program must not end at its first show
    main.show();
    main.Commands().UpdateAll();
    CommandAction* command = main.Commands().Action("actReportSettings");
    ASSERT_TRUE(command->isEnabled());
    StoreDefinition("Probe0");
    bool shown = false;
    {
        OnShown<TfrmReportSettings> answer([&](TfrmReportSettings& dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), "Report Definition - [Default]");
            EXPECT_EQ(&dialog.ParameterStore, &main.ProgramWorkspace().Store());  // handed on to the editors
            EXPECT_EQ(dialog.Grid().Count(), 5);
            ASSERT_TRUE(dialog.SelectNode("History"));
            dialog.AskBookmark = [](const QString& proposal) -> std::optional<QString> {
                EXPECT_EQ(proposal, "Bookmark6");
                return proposal;
            };
            dialog.cmdAddActionClick();
            dialog.close();
        });
        command->trigger();
    }
    ASSERT_TRUE(shown);
    {
        auto stored = TColPSReportSettings::Create(UserRegistry(), GetUserSettings());
        ASSERT_TRUE(stored->SelectParameterSet("Untitled"));
        ASSERT_EQ(stored->GetReportItemCount(), 6);
        EXPECT_EQ(stored->GetReportItem(1).ActionName, "actReportHistory");
        EXPECT_EQ(stored->GetReportItem(1).BookmarkName, "Bookmark6");
    }
    EXPECT_TRUE(Listed(main, "Probe0"));
    EXPECT_TRUE(Listed(main, "Untitled"));

    // Closed without a change, both editors still have the actions rebuilt.
    for (const char* name : {"actReportSettings", "actEditParameterSets"}) {
        const std::string probe = StoreDefinition(std::string("Probe-") + name);
        main.Commands().UpdateAll();
        ASSERT_FALSE(Listed(main, probe));
        OnShown<QDialog> close([](QDialog& d) { d.reject(); });
        main.Commands().Action(name)->trigger();
        EXPECT_TRUE(Listed(main, probe)) << name;
    }
}

// "Edit User Batches...": the batch editor with the batchable actions and their icons; a
// treatment's sets open in its edit-only dialog from there too.
TEST_F(ActionListTest, EditUserBatchesOpensTheBatchEditor) {
    TfrmMain main;  // without /Q: the program must not end at its first show
    main.show();
    main.Commands().UpdateAll();
    CommandAction* command = main.Commands().Action("actSetUserBatches");
    ASSERT_TRUE(command->isEnabled());
    bool opened = false;
    QString edited;
    OnShown<QDialog> answer([&](QDialog& shown) {
        auto* editor = qobject_cast<TfrmUserBatch*>(&shown);
        if (!editor) {
            edited = shown.windowTitle();
            shown.close();
            return;
        }
        opened = true;
        QTreeWidget* tree = editor->ActionTree();
        EXPECT_GT(tree->topLevelItemCount(), 10);
        const auto found = tree->findItems("Search Peaks...", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        EXPECT_FALSE(found[0]->icon(0).isNull());
        EXPECT_EQ(editor->CurrentBatch()->currentText(), "Default");
        ASSERT_TRUE(editor->SelectSetNode("Search Peaks...", "Default"));
        editor->cmdEditClick();
        editor->cmdOKClick();
    });
    command->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(edited.startsWith("Edit - [Default] ... ")) << edited.toStdString();
}

// "Configure Peak List..." sits in the peak list's popup (and its twins in theirs); it edits the
// live layout, stores the collection whatever the dialog's end and refills the pane.
TEST_F(ActionListTest, ConfigureListFromThePopupEditsTheLiveLayout) {
    TfrmMain main;  // without /Q: the program must not end at its first show
    DocumentWindow* w = ShowWithScan(main);
    ASSERT_NE(w, nullptr);
    const struct {
        ListKind kind;
        const char* caption;
    } lists[] = {{ListKind::Peak, "Configure Peak List..."},          {ListKind::Scan, "Configure Scan List..."},
                 {ListKind::Pattern, "Configure Pattern List..."},    {ListKind::Candidate, "Configure Candidate List..."},
                 {ListKind::Anchor, "Configure Anchor Scan Data..."}};
    QAction* peak = nullptr;
    for (const auto& list : lists) {
        std::unique_ptr<QMenu> popup(w->Panes().CreatePopup(list.kind));
        QAction* configure = nullptr;
        for (QAction* a : popup->actions())
            if (a->text() == list.caption) configure = a;
        ASSERT_NE(configure, nullptr) << list.caption;
        EXPECT_TRUE(configure->isEnabled()) << list.caption;
        if (list.kind == ListKind::Peak) peak = configure;
    }
    TColPSPeakList& live = main.ProgramWorkspace().ListLayouts().PeakList();
    ASSERT_TRUE(live.GetHorzGridLines());
    const int columnsBefore = w->Panes().Grid(ListKind::Peak).ColCount();
    bool opened = false;
    OnShown<ListLayoutDialogBase> answer([&](ListLayoutDialogBase& dialog) {
        opened = true;
        EXPECT_EQ(dialog.FobjParameterSets, &live);
        EXPECT_EQ(dialog.windowTitle(), "Configure Peak List - [Default]");
        dialog.HorzGridLines()->click();  // stored as "Untitled"
        dialog.ColumnList()->item(0)->setCheckState(Qt::Unchecked);  // one column fewer
        dialog.close();
    });
    peak->trigger();
    ASSERT_TRUE(opened);
    EXPECT_EQ(live.GetCurrentName(), "Untitled");
    EXPECT_FALSE(live.GetHorzGridLines());
    EXPECT_EQ(w->Panes().Grid(ListKind::Peak).ColCount(), columnsBefore - 1);  // the pane refilled
    EXPECT_EQ(TColPSPeakList::Create(UserRegistry())->GetNames(), (TDynamicStringarray{"Default", "Untitled"}));  // stored
}

// "Import Parameters...": the functions show their icons, and a set that may be imported looks
// different from one that may not.
TEST_F(ActionListTest, ImportParametersShowsTheActionAndSetIcons) {
    TfrmMain main;  // without /Q: the program must not end at its first show
    main.show();
    bool opened = false;
    OnShown<TfrmImportParameters> answer([&](TfrmImportParameters& dialog) {
        opened = true;
        EXPECT_FALSE(dialog.ImportableImage.isNull());
        EXPECT_NE(dialog.ImportableImage.pixmap(16).toImage(), dialog.NotImportableImage.pixmap(16).toImage());
        const auto roots = dialog.CurrentTree()->findItems("Search Peaks...", Qt::MatchExactly);
        ASSERT_EQ(roots.size(), 1);
        EXPECT_FALSE(roots[0]->icon(0).isNull());
        ASSERT_GT(roots[0]->childCount(), 0);
        // Every set already in the user settings shows as not importable.
        EXPECT_EQ(roots[0]->child(0)->icon(0).pixmap(16).toImage(), dialog.NotImportableImage.pixmap(16).toImage());
        dialog.reject();
    });
    main.Commands().Action("actImportParameters")->trigger();
    EXPECT_TRUE(opened);
}

// "Import Parameters..." with the program's own kinds: a search-match set whose restriction set
// the user already has is refused, one whose restriction set is new brings it along, and the kinds
// keep the sets their user last worked with.
TEST_F(ActionListTest, ImportParametersKeepsASearchMatchSetWithItsRestrictionSet) {
    const std::string restriction = "45000;me;Iron oxides;26,8;;;0;0;0;0;;0;";
    UserRegistry().WriteString("TColPSRestrictions", "R1", restriction);
    UserRegistry().WriteString("TColPSRestrictions", "Last Used", "R1");
    UserRegistry().WriteString("TColPSSearchMatch", "Mine", "45000;me;0;1;2;1;1;;0;;1;0.00000000;0;20;50;0;10;5;0.10000000;");
    UserRegistry().WriteString("TColPSSearchMatch", "Last Used", "Mine");
    const std::string file = config_.Path("lab.ini");
    WriteFileBytes(file, "[TColPSRestrictions]\r\nR1=" + restriction + "\r\nR2=" + restriction +
                             "\r\n[TColPSSearchMatch]\r\n"
                             "SM1=45000;me;0;1;2;1;1;R1;1;;1;0.00000000;0;20;50;0;10;5;0.10000000;\r\n"
                             "SM2=45000;me;0;1;2;1;1;R2;1;;1;0.00000000;0;20;50;0;10;5;0.10000000;\r\n");
    TfrmMain main;
    main.show();
    bool opened = false;
    OnShown<TfrmImportParameters> answer([&](TfrmImportParameters& dialog) {
        opened = true;
        dialog.ChooseFile = [&] { return file; };
        dialog.cmdSelectFileClick();
        ASSERT_TRUE(dialog.SelectImportSet("TColPSSearchMatch", "SM1"));
        EXPECT_EQ(dialog.ImportTree()->currentItem()->icon(0).pixmap(16).toImage(),
                  dialog.NotImportableImage.pixmap(16).toImage());
        notifier_.Clear();
        dialog.cmdAddClick();
        EXPECT_EQ(notifier_.MessageTexts(),
                  std::vector<std::string>{"One of the parameter sets used by SM1 already exists in current user settings."});
        ASSERT_TRUE(dialog.SelectImportSet("TColPSSearchMatch", "SM2"));
        dialog.cmdAddClick();
        const auto roots = dialog.CurrentTree()->findItems("Restrictions...", Qt::MatchExactly);
        ASSERT_EQ(roots.size(), 1);
        QStringList restrictions;
        for (int i = 0; i < roots[0]->childCount(); ++i) restrictions << roots[0]->child(i)->text(0);
        EXPECT_TRUE(restrictions.contains("R2")) << restrictions.join(", ").toStdString();
        dialog.cmdOKClick();
    });
    main.Commands().Action("actImportParameters")->trigger();
    ASSERT_TRUE(opened);
    // Stored as imported sets are, stamped with the importing user.
    EXPECT_NE(UserRegistry().ReadString("TColPSRestrictions", "R2", "").find(";Iron oxides;"), std::string::npos);
    EXPECT_FALSE(UserRegistry().KeyExists("TColPSSearchMatch", "SM1"));
    EXPECT_TRUE(UserRegistry().KeyExists("TColPSSearchMatch", "SM2"));
    EXPECT_EQ(UserRegistry().ReadString("TColPSRestrictions", "Last Used", ""), "R1");
    EXPECT_EQ(UserRegistry().ReadString("TColPSSearchMatch", "Last Used", ""), "Mine");
}

// The default peak-label font is the platform's menu font, read at start-up.
TEST_F(ActionListTest, LabelFontFollowsThePlatformMenuFont) {
    const QFont before = QApplication::font("QMenu");
    QApplication::setFont(QFont("Quorvanta Menu Test"), "QMenu");
    InitialiseProgram();
    EXPECT_EQ(TPSLabelPeaks().Font.Name, "Quorvanta Menu Test");
    QApplication::setFont(before, "QMenu");
    InitialiseProgram();
    EXPECT_EQ(TPSLabelPeaks().Font.Name, before.family().toStdString());
}

// Start-up gives the default peak-label font the name of the menu font, in size 12, window-text
// colour and no style whatever the menu font's size and style: in a set made afterwards, in the
// stored collection's "Default" set and in the copy a document's labelling starts from.
TEST_F(ActionListTest, StartUpTakesTheDefaultLabelFontFromTheMenuFont) {
    struct RestoreMenuFont {
        QFont font = QApplication::font("QMenu");
        std::string name = TLabelFont::SystemMenuFontName;
        ~RestoreMenuFont() {
            QApplication::setFont(font, "QMenu");
            TLabelFont::SystemMenuFontName = name;
        }
    } restore;
    QFont menu(QString::fromUtf8("Quorvanta Menü"));
    menu.setPointSize(9);
    menu.setBold(true);
    menu.setItalic(true);
    QApplication::setFont(menu, "QMenu");
    InitialiseProgram();
    auto main = ShownMainWindow();

    const auto expectDefault = [](const TLabelFont& font, const char* where) {
        EXPECT_EQ(Cp1252ToUtf8(font.Name), "Quorvanta Menü") << where;
        EXPECT_EQ(font.Size(), 12) << where;
        EXPECT_EQ(font.Color, TLabelFont::kWindowText) << where;
        EXPECT_TRUE(font.Style.none()) << where;
    };
    expectDefault(TPSLabelPeaks().Font, "a new set");
    const auto stored = TColPSLabelPeaks::Create(UserRegistry());
    ASSERT_TRUE(stored->SelectParameterSet("Default"));
    expectDefault(stored->GetFont(), "the stored Default set");

    DocumentWindow* w = ShowWithScan(*main);
    ASSERT_NE(w, nullptr);
    main->Commands().Execute("actLabelPeaks");
    ASSERT_NE(w->Controller().Doc().LabelPeaksSet, nullptr);
    expectDefault(w->Controller().Doc().LabelPeaksSet->Font, "the document's copy");
    // A new text label is written in the same face.
    ASSERT_NE(w->Graphics().Main()->Mouse(), nullptr);
    EXPECT_EQ(Cp1252ToUtf8(w->Graphics().Main()->Mouse()->Editor().Font.Name), "Quorvanta Menü");
}

// The MAC calculator: refused with a warning while the system-files folder lacks MUNEW.DAT; made
// once, then shown again with its rows by a second command. The periodic table opens for
// information only, from the system-files folder.
TEST_F(ActionListTest, ToolWindowsOfTheCalculators) {
    TfrmMain main({"/Q"});
    ActionListMain& commands = main.Commands();
    commands.UpdateAll();
    EXPECT_TRUE(Enabled(main, "actMACCalculator"));
    EXPECT_TRUE(Enabled(main, "actPeriodicTable"));

    GetUserSettings().PathToSystemFiles = config_.Folder();
    commands.Execute("actMACCalculator");
    ASSERT_FALSE(notifier_.MessageTexts().empty());
    EXPECT_EQ(notifier_.MessageTexts().back(), "File " + config_.Folder() + "MUNEW.DAT not found");
    EXPECT_EQ(main.findChild<TfrmMACCalculator*>(), nullptr);

    GetUserSettings().PathToSystemFiles = std::string(QV_ELEMENT_DATA_DIR) + "/";
    commands.Execute("actMACCalculator");
    auto* calculator = main.findChild<TfrmMACCalculator*>();
    ASSERT_NE(calculator, nullptr);
    EXPECT_TRUE(calculator->isVisible());
    ASSERT_TRUE(calculator->Rules.AddFormula("SiO2"));
    calculator->close();
    commands.Execute("actMACCalculator");
    EXPECT_EQ(main.findChildren<TfrmMACCalculator*>().size(), 1);
    EXPECT_TRUE(calculator->isVisible());
    EXPECT_EQ(calculator->Rules.Rows().size(), 1u);
    // Once the file is gone the command warns again and leaves the kept window hidden.
    calculator->close();
    GetUserSettings().PathToSystemFiles = config_.Folder();
    const std::size_t messages = notifier_.MessageTexts().size();
    commands.Execute("actMACCalculator");
    EXPECT_EQ(notifier_.MessageTexts().size(), messages + 1);
    EXPECT_FALSE(calculator->isVisible());

    GetUserSettings().PathToSystemFiles = std::string(QV_ELEMENT_DATA_DIR);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* table = qobject_cast<TfrmPeriodicTable*>(QApplication::activeModalWidget());
        ASSERT_NE(table, nullptr);
        shown = true;
        EXPECT_EQ(table->Rules.Mode(), vmInfoOnly);
        EXPECT_EQ(table->Rules.Folder(), std::string(QV_ELEMENT_DATA_DIR) + "/");
        EXPECT_TRUE(table->ElementButton(0)->isEnabled());
        table->reject();
    });
    commands.Execute("actPeriodicTable");
    EXPECT_TRUE(shown);
}

// The calculators open from Tools without a document, made once with the instrument defaults;
// a second command shows the same window with the values it holds.
TEST_F(ActionListTest, CalculatorsAreToolWindowsMadeOnce) {
    GetUserSettings().InstrumentDefaults.KAlpha1Wavelength = 1.78901f;  // Cobalt
    GetUserSettings().InstrumentDefaults.KAlpha2Wavelength = 1.7929f;
    GetUserSettings().InstrumentDefaults.KBetaWavelength = 1.62083f;
    GetUserSettings().InstrumentDefaults.KAlpha2KAlpha1Ratio = 0.5f;
    TfrmMain main({"/Q"});
    main.show();
    ActionListMain& commands = main.Commands();
    commands.UpdateAll();
    for (const char* name : {"actBraggCalculator", "actAlphaBetaCalculator", "actScherrerCalculator"})
        EXPECT_TRUE(Enabled(main, name)) << name;

    commands.Execute("actBraggCalculator");
    const auto bragg = main.findChildren<TfrmBraggCalculator*>();
    ASSERT_EQ(bragg.size(), 1);
    TfrmBraggCalculator* window = bragg.front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->windowTitle(), "Bragg Calculator");
    EXPECT_EQ(window->AnodeCombo()->currentText(), "Cobalt (Co)");
    EXPECT_FLOAT_EQ(window->Bragg().Wavelength, 1.78901f);
    window->Rules().AnodeIndex = 0;
    window->Rules().AnodeChanged();
    window->close();
    EXPECT_FALSE(window->isVisible());
    commands.Execute("actBraggCalculator");
    EXPECT_EQ(main.findChildren<TfrmBraggCalculator*>(), bragg);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->AnodeCombo()->currentText(), "Copper (Cu)");

    commands.Execute("actAlphaBetaCalculator");
    commands.Execute("actAlphaBetaCalculator");
    EXPECT_EQ(main.findChildren<TfrmAlphaBetaCalculator*>().size(), 1);
    commands.Execute("actScherrerCalculator");
    commands.Execute("actScherrerCalculator");
    const auto scherrer = main.findChildren<TfrmScherrerCalc*>();
    ASSERT_EQ(scherrer.size(), 1);
    EXPECT_TRUE(scherrer.front()->isVisible());
    EXPECT_EQ(scherrer.front()->AnodeCombo()->currentText(), "Copper (Cu)");
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

}  // namespace
}  // namespace qv::test
