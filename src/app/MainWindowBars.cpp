#include "app/MainWindowBars.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ActionListMain.h"
#include "app/BarHelpEntry.h"
#include "app/ErrorHandler.h"
#include "app/FloatingBarsOwner.h"
#include "app/HelpSystem.h"
#include "app/MainWindowHost.h"
#include "app/QtNotifier.h"
#include "app/UndoListMenu.h"
#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLayoutStore.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/ButtonControl.h"
#include "bars/DockSites.h"
#include "commands/BarModel.h"
#include "commands/BarStartup.h"
#include "commands/Commands.h"
#include "commands/RunTimeMenus.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/ScanTransfer.h"
#include "document/ShellRules.h"
#include "ui/document/DocumentWindow.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarProcess.h"
#include "ui/bars/MdiMergeWatcher.h"
#include "ui/bars/MenuControls.h"
#include "ui/bars/QtBarAction.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/TextWidths.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv {

namespace {

// Hands the error of a bar's command to the error handler, naming the main window as its sender.
void ReportBarCommandError(QObject& Sender, std::exception_ptr Error) {
    QuorvantaApplication::HandleException(&Sender, Error);
}

constexpr std::string_view kDisplayToolbar = "Display Toolbar";
// The read-outs: static cells of a fixed width, each caption + ": " + value.
struct ReadoutCell {
    const char* Name;
    int Width;
};
constexpr ReadoutCell kReadouts[3] = {
    {"uxBarStaticPosition", 160}, {"uxBarStaticPosition2", 160}, {"uxBarStaticIntensity", 130}};
constexpr int kReadoutCategory = 18;

// The width of a read-out cell that holds its longest text (the longest caption, ": " and the
// widest value) in Font inside its border and margins, and never less than Least, so that a
// value never runs into the next cell and the cells do not move while the mouse moves.
int ReadoutCellWidth(int Least, const std::vector<std::string>& Captions, const char* WidestValue, const QFont& Font) {
    int text = 0;
    for (const std::string& caption : Captions)
        text = std::max(text, MeasuredTextWidth(Font, ReadoutText(caption, WidestValue)));
    const int margins = QFontMetrics(Font).height() / 2 + 2 * StaticBorderWidth(sbsBump) + 4;
    return std::max(Least, text + margins);
}

}  // namespace

MainWindowBars::MainWindowBars(MainWindowHost& Main, ActionListMain& Commands, QWidget& Centre)
    : main_(Main), commands_(Commands), process_(std::make_unique<BarProcess>(*this, *this)) {
    // Each command's button shows the picture of its image key: the actions carry their index
    // into the key list, which every toolbar window gets.
    const std::vector<CommandAction*>& actions = commands_.Actions();
    images_.reserve(actions.size());
    for (CommandAction* a : actions) {
        const std::string key(ImageKeyOf(a->Cmd()));
        a->SetBarImageIndex(key.empty() ? -1 : static_cast<std::int32_t>(images_.size()));
        images_.push_back(key);
    }
    RegisterMenuControls(process_->Library());
    menuWindows_ = std::make_unique<BarMenuWindows>(process_->Library(), menuTimers_);
    manager_ = std::make_unique<TuxBarManager>(process_->Library(), &main_);
    TuxBarManager& m = *manager_;
    m.Name = "uxBarManager";
    m.StoreInRegistry = true;
    m.RegistryPath = std::string(kMainBarRegistryPath);
    // An error of a command clicked on a bar or run by its shortcut reaches the program's error
    // handler (its message; for a defect, the defect copy), as an error of any event does.
    m.OnClickError = [this](std::exception_ptr Error) { ReportBarCommandError(main_, Error); };
    BuildBarModel(m, [this](std::string_view Name) -> TuxBarAction* {
        CommandAction* a = commands_.Action(Name);
        return a != nullptr ? &AdapterOf(*a) : nullptr;
    });
    // The report sub-menus show the pictures of their commands.
    for (auto [item, list] : {std::pair{"mniCreateRTFReport", "RTFReports"}, std::pair{"mniCreateWordReport", "WordReports"}})
        if (TuxBarItem* sub = m.FindItemByName(item)) {
            sub->SetImageIndex(static_cast<std::int32_t>(images_.size()));
            images_.emplace_back(HandedOverImageKey(SubmenuOfList(list)));
        }
    BuildReadouts();
    BuildMenus();
    BuildSites(Centre);
    FollowSiteLengths();
    // The drop-down buttons open their popup menus.
    for (int i = 0; i < m.ItemCount(); ++i)
        if (auto* b = dynamic_cast<TuxBarButton*>(&m.Item(i));
            b != nullptr && b->ButtonStyle() == bsDropDown && dynamic_cast<TuxStandardPopupMenuBarButton*>(b) == nullptr)
            menuWindows_->ConnectDropDown(*b);
    // The arrows of Undo and Redo post their request to this window, which shows the list.
    for (auto [name, menu] : {std::pair{"uxUndo", &pomUndo_}, std::pair{"uxRedo", &pomRedo_}}) {
        auto* button = dynamic_cast<TuxStandardPopupMenuBarButton*>(m.FindItemByName(name));
        if (button == nullptr) continue;
        button->SetStandardDropDownMenu(menu);
        button->PostToOwner = [this](const StandardPopupRequest& Request) {
            QTimer::singleShot(0, guard_.get(), [this, Request] { UndoRedoDropDown(Request); });
        };
    }
}

void MainWindowBars::UndoRedoDropDown(const StandardPopupRequest& Request) {
    const UndoListKind kind = UndoListOfTag(Request.Tag);
    const char* name = kind == UndoListKind::Undo ? "uxUndo" : "uxRedo";
    auto* button = dynamic_cast<TuxBarButton*>(manager_->FindItemByName(name));
    std::vector<UndoMenuItem>& entries = kind == UndoListKind::Undo ? undoEntries_ : redoEntries_;
    const QPointer<DocumentWindow> window = main_.ActiveDocumentWindow();
    if (window) entries = FillUndoList(window->Controller(), kind);
    {
        UndoListMenu list(kind, entries, &main_);
        undoList_ = &list;
        const int tag = UndoListMenu::TagOf(list.exec(QPoint(Request.At.X, Request.At.Y)));
        // The document may have gone or changed while the list was open.
        if (window && window == main_.ActiveDocumentWindow()) {
            commands_.RunCommandWork([&] { ChooseUndoEntry(window->Controller(), kind, tag); });
        }
    }
    if (button != nullptr) ReleaseStandardDropDown(*button);
}

void MainWindowBars::ShowWindows() {
    if (windowsShown_) return;
    windowsShown_ = true;
    InstallWindowMaker();
    // F1 in an open menu or over a bar item asks for that item's help, through the program's
    // help.
    process_->SetHelpWindows(this);
    if (auto* help = main_.findChild<THelpSystem*>()) ConnectBarHelp(process_->Library(), *this, *help);
    // The model was built and read without windows: each visible bar gets its window now, in
    // collection order.
    TuxBars& bars = manager_->Bars();
    // The window is not on the screen yet: floating bars wait for it (the owner's watch below
    // shows them).
    bars.OwnerFormVisible = false;
    {
        // As while loading: docked bars keep the rows the model gives them.
        BarsLoadingScope loading(bars);
        for (int i = 0; i < bars.Count(); ++i)
            if (TuxBar* bar = &bars.Items(i); bar->Visible()) {
                bar->SetVisible(false);
                bar->SetVisible(true);
            }
    }
    for (TuxBarDockingStyle side : {dsLeft, dsTop, dsRight, dsBottom}) {
        TuxDockControl& site = bars.EdgeSite(side);
        site.DropEmptyRows();
        site.UpdateDock();
    }
    // A maximised document shows no title bar of its own: its system-menu item and its buttons
    // go onto the main menu bar, which follows the active document and its state.
    if (TuxBar* mainMenu = Bar(kMainMenuBarName)) {
        mergePort_ = std::make_unique<TuxBarMergePort>(*mainMenu);
        mergeWatcher_ = new MdiMergeWatcher(main_.MdiArea(), *manager_, [this](TuxBarManager& M) -> MergeMenuBarPort* {
            return &M == manager_.get() ? mergePort_.get() : nullptr;
        });
        mergeWatcher_->Merger().CheckMDIMerging();
    }
    floatingOwner_ = std::make_unique<FloatingBarsOwner>(main_, *manager_);
}

MainWindowBars::~MainWindowBars() {
    process_->SetHelpWindows(nullptr);
    if (auto* help = main_.findChild<THelpSystem*>()) DisconnectBarHelp(*help);
    // The owner's watch and the merging go first: they reach the bars.
    floatingOwner_.reset();
    delete mergeWatcher_.data();
    mergePort_.reset();
    // The widgets of the dock sites go before the manager's sites, the docked windows with them;
    // then the manager with the floating windows, then the adapters.
    for (BarDockSiteWidget*& w : sites_) {
        delete w;
        w = nullptr;
    }
    manager_.reset();
    ports_.clear();
    menuWindows_.reset();
    batchButtons_.clear();
    reportButtons_.clear();
    batchAdapters_.clear();
    reportAdapters_.clear();
    adapters_.clear();
}

QtBarAction& MainWindowBars::AdapterOf(QAction& Action) {
    adapters_.push_back(std::make_unique<QtBarAction>(Action));
    return *adapters_.back();
}

void MainWindowBars::BuildSites(QWidget& Centre) {
    TuxBars& bars = manager_->Bars();
    frame_ = new QWidget(&main_);
    frame_->setObjectName(QStringLiteral("BarFrame"));
    auto* grid = new QGridLayout(frame_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (TuxBarDockingStyle side : {dsTop, dsLeft, dsRight, dsBottom}) {
        auto* site = new BarDockSiteWidget(bars.EdgeSite(side), frame_);
        site->setObjectName(QString::fromLatin1(side == dsTop    ? "TopDockSite"
                                                : side == dsLeft  ? "LeftDockSite"
                                                : side == dsRight ? "RightDockSite"
                                                                  : "BottomDockSite"));
        sites_[side] = site;
    }
    grid->addWidget(sites_[dsTop], 0, 0, 1, 3);
    grid->addWidget(sites_[dsLeft], 1, 0);
    grid->addWidget(&Centre, 1, 1);
    grid->addWidget(sites_[dsRight], 1, 2);
    grid->addWidget(sites_[dsBottom], 2, 0, 1, 3);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

void MainWindowBars::InstallWindowMaker() {
    TuxBars& bars = manager_->Bars();
    InstallToolbarWindows(
        *manager_,
        [this](TuxDockControl* Site) -> QWidget* {
            for (BarDockSiteWidget* w : sites_)
                if (w != nullptr && &w->Site() == Site) return w;
            return nullptr;
        },
        &main_);
    auto maker = bars.WindowMaker;
    bars.WindowMaker = [this, maker](TuxBar& Bar) {
        std::unique_ptr<TuxBarWindow> w = maker(Bar);
        if (auto* q = dynamic_cast<TuxBarQtWindow*>(w.get()); q != nullptr && q->Control() != nullptr) {
            q->Control()->Images = images_;
            // A maximised document's system menu and buttons show on the main menu bar.
            if (Bar.IsMainMenu()) q->Control()->MdiArea = &main_.MdiArea();
        }
        return w;
    };
}

void MainWindowBars::BuildReadouts() {
    // The read-outs are static cells that are never clicked nor selected by the keys.
    const QFont font = QApplication::font();
    const std::vector<std::string> positionCaptions = PositionReadoutCaptions();
    const int widths[3] = {ReadoutCellWidth(kReadouts[0].Width, positionCaptions, kWidestPositionValue, font),
                           ReadoutCellWidth(kReadouts[1].Width, positionCaptions, kWidestPositionValue, font),
                           ReadoutCellWidth(kReadouts[2].Width, {ResText(Res::MainCounts)}, kWidestIntensityValue, font)};
    for (int i = 0; i < 3; ++i) {
        const ReadoutCell& r = kReadouts[i];
        auto& item = manager_->Add<TuxBarStatic>(r.Name, kReadoutCategory);
        item.SetAlignment(taLeftJustify);
        item.SetBorderStyle(sbsBump);
        item.SetWidth(widths[i]);
        item.SetVisible(ivAlways);
        readouts_[static_cast<std::size_t>(i)] = &item;
    }
    readoutCaptions_ = {"Position", "Position", ResText(Res::MainCounts)};
    ShowReadouts();
    LinkReadouts();
    // The designed definition has no read-outs: a reset of their bar puts them back.
    manager_->Bars().OnBarAfterReset = [this](TuxBar& Reset) {
        if (Reset.Name == kDisplayToolbar) LinkReadouts();
    };
}

void MainWindowBars::LinkReadouts() {
    TuxBar* display = Bar(kDisplayToolbar);
    if (display == nullptr) return;
    for (TuxBarStatic* item : readouts_) {
        bool linked = false;
        for (int i = 0; i < display->ItemLinks().Count() && !linked; ++i)
            linked = display->ItemLinks()[i]->Item() == item;
        if (!linked) display->ItemLinks().Add().SetItem(item);
    }
}

TuxBarControl* MainWindowBars::ControlOf(const TuxBar& Bar) {
    TuxBarQtWindow* w = ToolbarWindowOf(Bar);
    return w != nullptr ? w->Control() : nullptr;
}

BarDockSiteWidget* MainWindowBars::Site(TuxBarDockingStyle Side) const {
    return static_cast<std::size_t>(Side) < sites_.size() ? sites_[Side] : nullptr;
}

TuxBar* MainWindowBars::Bar(std::string_view Name) const { return manager_->FindBar(Name); }

std::vector<TuxBar*> MainWindowBars::Toolbars() const {
    std::vector<TuxBar*> list;
    TuxBars& bars = manager_->Bars();
    for (int i = 0; i < bars.Count(); ++i)
        if (!bars.Items(i).IsMainMenu()) list.push_back(&bars.Items(i));
    return list;
}

void MainWindowBars::LoadLayout(const SettingsStore& Store) {
    if (!manager_->StoreInRegistry) return;
    layoutStored_ = Store.SectionExists(BarRegistrySection(manager_->RegistryPath));
    LoadFromRegistry(*manager_, Store, manager_->RegistryPath);
}

void MainWindowBars::LoadLayoutFromIniFile(const std::string& FileName) {
    LoadFromIniFile(*manager_, FileName);
    if (mergeWatcher_) mergeWatcher_->Merger().MenuBarRebuilt();
}

void MainWindowBars::SaveLayout(SettingsStore& Store) {
    if (manager_->StoreInRegistry) SaveToRegistry(*manager_, Store, manager_->RegistryPath);
}

void MainWindowBars::ApplySettings() {
    const TUserSettings& settings = GetUserSettings();
    ApplyBarSettings(*manager_, settings.ToolbarDrawStyle, settings.Version, layoutStored_);
}

void MainWindowBars::ApplyDrawStyle() { ApplyBarStyle(*manager_, GetUserSettings().ToolbarDrawStyle); }

void MainWindowBars::SetBatchButtons(const std::vector<QAction*>& Actions) {
    for (TuxBarButton* b : batchButtons_) manager_->DeleteItem(*b);
    batchButtons_.clear();
    batchAdapters_.clear();
    TuxBar* bar = Bar(kBatchesToolbar);
    auto* tools = dynamic_cast<TCustomuxBarSubItem*>(manager_->FindItemByName("mniTools"));
    if (bar == nullptr) return;
    // The links go in while the bar does not redraw; it is laid out once at the end.
    bar->SetLockUpdate(true);
    struct Unlock {
        TuxBar* bar;
        ~Unlock() { bar->SetLockUpdate(false); }
    } unlock{bar};
    for (QAction* a : Actions) {
        auto& b = manager_->Add<TuxBarButton>(a->objectName().toStdString(), 0);
        batchAdapters_.push_back(std::make_unique<QtBarAction>(*a));
        b.SetAction(batchAdapters_.back().get());
        b.SetPaintStyle(psCaptionGlyph);
        // The batches lead the bar, in the order of their names; what the user added stays after them.
        TuxBarItemLink& barLink = bar->ItemLinks().Add();
        barLink.SetItem(&b);
        barLink.SetIndex(static_cast<int>(batchButtons_.size()));
        // After the Tools menu's own entries, the first batch opening a group.
        if (tools != nullptr) {
            TuxBarItemLink& link = tools->ItemLinks().Add();
            link.SetItem(&b);
            link.SetBeginGroup(batchButtons_.empty());
        }
        batchButtons_.push_back(&b);
    }
}

void MainWindowBars::SetReportButtons(const std::vector<QAction*>& Actions) {
    for (TuxBarButton* b : reportButtons_) manager_->DeleteItem(*b);
    reportButtons_.clear();
    reportAdapters_.clear();
    auto* rtf = dynamic_cast<TCustomuxBarSubItem*>(manager_->FindItemByName("mniCreateRTFReport"));
    auto* word = dynamic_cast<TCustomuxBarSubItem*>(manager_->FindItemByName("mniCreateWordReport"));
    for (QAction* a : Actions) {
        const std::string name = a->objectName().toStdString();
        TCustomuxBarSubItem* menu = name.rfind("actRTFReport", 0) == 0 ? rtf : word;
        auto& b = manager_->Add<TuxBarButton>(name, 0);
        reportAdapters_.push_back(std::make_unique<QtBarAction>(*a));
        b.SetAction(reportAdapters_.back().get());
        if (menu != nullptr) menu->ItemLinks().Add().SetItem(&b);
        reportButtons_.push_back(&b);
    }
}

void MainWindowBars::SetReadout(Readout Which, const std::string& Value) {
    readoutValues_[static_cast<std::size_t>(Which)] = Value;
    ShowReadouts();
}

void MainWindowBars::SetReadoutCaption(Readout Which, const std::string& Caption) {
    readoutCaptions_[static_cast<std::size_t>(Which)] = Caption;
    ShowReadouts();
}

QString MainWindowBars::ShownReadout(Readout Which) const {
    const auto i = static_cast<std::size_t>(Which);
    return FromRecordText(ReadoutText(readoutCaptions_[i], readoutValues_[i]));
}

void MainWindowBars::ShowReadouts() {
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string text = ReadoutText(readoutCaptions_[i], readoutValues_[i]);
        if (readouts_[i] != nullptr && readouts_[i]->Caption() != text) readouts_[i]->SetCaption(text);
    }
}

bool MainWindowBars::ButtonScreenRect(const QAction& Action, QRect& Rect) const {
    // The open menus first (an item chosen in a menu is found there, not on a toolbar), then
    // the bar windows on the screen.
    std::vector<TCustomuxBarControl*> windows = OpenMenuWindows();
    TuxBars& bars = manager_->Bars();
    for (int i = 0; i < bars.Count(); ++i)
        if (TuxBarControl* control = ControlOf(bars.Items(i))) windows.push_back(control);
    for (TCustomuxBarControl* control : windows) {
        if (control == nullptr || !control->isVisible()) continue;
        TuxBarItemLinks& links = control->ItemLinks();
        for (int i = 0; i < links.VisibleCount(); ++i) {
            TuxBarItemLink* l = links.VisibleItems(i);
            TuxBarItem* item = l->Item();
            auto* adapter = item != nullptr ? dynamic_cast<QtBarAction*>(item->Action()) : nullptr;
            if (adapter == nullptr || adapter->Target() != &Action || l->Control() == nullptr) continue;
            const TRect r = l->ItemRect;
            Rect = QRect(control->mapToGlobal(QPoint(r.Left, r.Top)), QSize(20, 20));
            return true;
        }
    }
    return false;
}

bool MainWindowBars::ClickedOnToolbar(const QAction& Action) const {
    for (int i = 0; i < manager_->ItemCount(); ++i) {
        const TuxBarItem& item = manager_->Item(i);
        const auto* adapter = dynamic_cast<const QtBarAction*>(item.Action());
        if (adapter == nullptr || adapter->Target() != &Action || item.ClickItemLink == nullptr) continue;
        const TuxBarItemLinks& links = item.ClickItemLink->Collection();
        const TuxBar* bar = links.OwnerKind() == TuxBarLinksOwner::Bar ? links.OwnerBar() : nullptr;
        return bar != nullptr && !bar->IsMainMenu();
    }
    return false;
}

BarHintEnvironment::Selected MainWindowBars::SelectedItemControl(const TuxBarManager& Manager) const {
    if (&Manager != manager_.get()) return {};
    for (TuxBar* bar : Toolbars()) {
        TuxBarControl* control = ControlOf(*bar);
        if (control == nullptr || control->SelectedControl() == nullptr) continue;
        TuxBarItemControl* selected = control->SelectedControl();
        const QPoint at = control->mapFromGlobal(QCursor::pos());
        return {selected->Item(), control->Active(), control->ControlAtPos({at.x(), at.y()}) == selected};
    }
    return {};
}

BarPoint MainWindowBars::CursorPos() const {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

}  // namespace qv
