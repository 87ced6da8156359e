// The main window's menus on the bar framework: the main menu bar's links and their popup menus,
// the keys and clicks the bars' routing asks the main window about (which manager a keystroke
// belongs to, the links of each bar, the open menus under the mouse), help on the bars' items,
// the File menu's side band and the window and recent-file lists.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "app/ActionListMain.h"
#include "app/BarHelpEntry.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowBars.h"
#include "bars/BarButtons.h"
#include "bars/BarControlHost.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/BarTypes.h"
#include "bars/Bars.h"
#include "commands/BarModel.h"
#include "commands/CommandBars.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/UserSettings.h"
#include "document/FileOpener.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/BarProcess.h"
#include "ui/bars/SubItemControl.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui/bars/WindowSystemKeyboard.h"
#include "ui/document/DocumentWindow.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// A bar that takes its whole row (the main menu bar) is as long as its site: when a site's length
// changes, its whole-row bars lay out again (the menu entries wrap or unwrap, the system buttons
// of a maximised document stay at the end).
class WholeRowFollower : public QObject {
public:
    WholeRowFollower(TuxBarManager& Manager, QObject* Parent) : QObject(Parent), manager_(Manager) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Laid out once the site widget has taken its new length (after this event). Only a
        // change of the length along the site counts (a top site grows in height as bars come),
        // and only for bars laid out before: the first showing lays them out at the site's
        // length anyway.
        if (Event->type() == QEvent::Resize)
            if (auto* widget = qobject_cast<BarDockSiteWidget*>(Watched)) {
                const auto* resize = static_cast<QResizeEvent*>(Event);
                const bool horizontal = widget->Site().IsHorizontal();
                const QSize old = resize->oldSize();
                const bool lengthChanged = !old.isValid() || (horizontal ? old.width() != resize->size().width()
                                                                          : old.height() != resize->size().height());
                if (lengthChanged && HasLaidOutWholeRowBar(*widget))
                    QTimer::singleShot(0, widget, [this, widget] { Follow(*widget); });
            }
        return false;
    }

    // Whole-row bars in the site of Widget that have their controls already.
    bool HasLaidOutWholeRowBar(BarDockSiteWidget& Widget) const {
        TuxBars& bars = manager_.Bars();
        for (int i = 0; i < bars.Count(); ++i) {
            TuxBar& bar = bars.Items(i);
            TuxBarQtWindow* w = ToolbarWindowOf(bar);
            if (bar.WholeRow() && w != nullptr && w->Control() != nullptr && bar.RealDockControl() == &Widget.Site())
                return true;
        }
        return false;
    }

    void Follow(BarDockSiteWidget& Widget) {
        TuxBars& bars = manager_.Bars();
        bool changed = false;
        for (int i = 0; i < bars.Count(); ++i) {
            TuxBar& bar = bars.Items(i);
            TuxBarQtWindow* w = ToolbarWindowOf(bar);
            if (!bar.WholeRow() || w == nullptr || w->Control() == nullptr || bar.RealDockControl() != &Widget.Site())
                continue;
            w->Control()->Rebuild();
            changed = true;
        }
        if (changed) Widget.Site().UpdateDock();
    }

private:
    TuxBarManager& manager_;
};

}  // namespace

void MainWindowBars::FollowSiteLengths() {
    auto* follower = new WholeRowFollower(*manager_, guard_.get());
    // After the site widget's own handling (which measures its new length).
    for (BarDockSiteWidget* w : sites_)
        if (w != nullptr) w->installEventFilter(follower);
}

// The links of one bar as the routing's shortcut and accelerator dispatch sees them.
class MainWindowBars::BarPort : public BarLinksPort {
public:
    explicit BarPort(TuxBar& Bar) : bar_(&Bar) {}
    bool IsMainMenu() const override { return bar_->IsMainMenu(); }
    bool Visible() const override { return bar_->Visible(); }
    // The framework's own search: available links only, no disabled sub-menu, drop-down menus too.
    bool RunShortCut(int ShortCut) override { return bar_->IsShortCut(ShortCut); }
    int LinkCount() const override { return bar_->ItemLinks().VisibleCount(); }
    const TuxBarItem& LinkItem(int Index) const override { return *Link(Index)->Item(); }
    bool IsSubItemLink(int Index) const override { return Link(Index)->Item()->IsSubItem(); }
    int SelectedLink() const override {
        TCustomuxBarControl* w = ControlOf(*bar_);
        TuxBarItemControl* selected = w != nullptr ? w->SelectedControl() : nullptr;
        for (int i = 0; selected != nullptr && i < LinkCount(); ++i)
            if (Link(i)->Control() == selected) return i;
        return -1;
    }
    void SelectLink(int Index) override {
        TCustomuxBarControl* w = ControlOf(*bar_);
        if (w == nullptr || Link(Index)->Control() == nullptr) return;
        w->SetActive(true);
        w->SelectControl(Link(Index)->Control());
    }
    void ClickLink(int Index, bool SelectFirst) override {
        TCustomuxBarControl* w = ControlOf(*bar_);
        TuxBarItemControl* c = Link(Index)->Control();
        if (w == nullptr || c == nullptr) return;
        if (SelectFirst && IsSubItemLink(Index)) {
            // As Enter does on a selected sub-item: its menu opens with the first entry.
            SelectLink(Index);
            w->KeyToMenu(true, barkey::Return);
            return;
        }
        c->ControlClick(false);
    }

private:
    TuxBarItemLink* Link(int Index) const { return bar_->ItemLinks().VisibleItems(Index); }
    TuxBar* bar_;
};

// ---- Input environment ---------------------------------------------------------------------------

TuxBarManager* MainWindowBars::KeystrokeManager() {
    // The keys of the main window and of its document windows; a dialog's keys are its own.
    // Without a visible main menu bar the keys stay with the actions' shortcuts.
    TuxBar* mainMenu = Bar(kMainMenuBarName);
    if (mainMenu == nullptr || !mainMenu->Visible()) return nullptr;
    QWidget* active = QApplication::activeWindow();
    if (active == &main_) return manager_.get();
    // A popup that closed under its key (a file name's completion list closed by Enter) can
    // leave no active window here while the window system gave the keyboard back to the main
    // window: the window system's word then decides.
    if (active != nullptr && active->isVisible()) return nullptr;
    return KeyboardFocusIn(main_).value_or(false) ? manager_.get() : nullptr;
}

std::vector<BarLinksPort*> MainWindowBars::Bars(TuxBarManager& Manager) {
    std::vector<BarLinksPort*> ports;
    if (&Manager != manager_.get()) return ports;
    TuxBars& bars = manager_->Bars();
    ports_.clear();
    for (int i = 0; i < bars.Count(); ++i) {
        ports_.push_back(std::make_unique<BarPort>(bars.Items(i)));
        ports.push_back(ports_.back().get());
    }
    return ports;
}

BarWindowPort* MainWindowBars::MainMenuWindow(TuxBarManager& Manager) {
    if (&Manager != manager_.get()) return nullptr;
    TuxBar* mainMenu = Bar(kMainMenuBarName);
    return mainMenu != nullptr ? ControlOf(*mainMenu) : nullptr;
}

namespace {

// The windows of the chain the active bar window heads: it, its parents and the menus it opened.
std::vector<TCustomuxBarControl*> OpenChain(BarLibrary& Library) {
    std::vector<TCustomuxBarControl*> chain;
    auto* active = dynamic_cast<TCustomuxBarControl*>(Library.GetActiveBarWindow());
    if (active == nullptr) return chain;
    TCustomuxBarControl* root = active;
    for (int guard = 0; root->ParentBarControl != nullptr && guard < 32; ++guard) root = root->ParentBarControl;
    for (int guard = 0; root != nullptr && guard < 32; ++guard) {
        chain.push_back(root);
        root = root->OpenedSubMenu;
    }
    return chain;
}

}  // namespace

bool MainWindowBars::MenuModeActive() const {
    auto* active = dynamic_cast<TCustomuxBarControl*>(process_->Library().GetActiveBarWindow());
    return active != nullptr && &active->Manager() == manager_.get();
}

std::vector<TCustomuxBarControl*> MainWindowBars::OpenMenuWindows() const { return OpenChain(process_->Library()); }

namespace {

// The link's horizontal centre and bottom on the screen.
BarPoint LinkPointOf(const TuxBarItemControl& Control) {
    const TRect r = Control.ItemRect();
    if (Control.Parent == nullptr) return {};
    return Control.Parent->ClientToScreen({(r.Left + r.Right) / 2, r.Bottom});
}

}  // namespace

std::vector<BarHelpWindows::Target> MainWindowBars::OpenMenuChain() const {
    std::vector<Target> chain;
    const std::vector<TCustomuxBarControl*> windows = OpenMenuWindows();
    if (windows.empty()) return chain;
    // The selected control of the innermost menu, then the control that opened each menu.
    TCustomuxBarControl* innermost = windows.back();
    if (TuxBarItemControl* selected = innermost->SelectedControl())
        chain.push_back({selected->Item(), LinkPointOf(*selected)});
    else
        chain.push_back({});
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (TuxBarItemControl* opener = MenuOpenerOf(**it)) chain.push_back({opener->Item(), LinkPointOf(*opener)});
    return chain;
}

BarHelpWindows::Target MainWindowBars::ItemAt(BarPoint ScreenPoint) const {
    const QPoint at(ScreenPoint.X, ScreenPoint.Y);
    // The innermost menu first (it lies over the others), then the bars.
    std::vector<TCustomuxBarControl*> windows = OpenMenuWindows();
    std::reverse(windows.begin(), windows.end());
    TuxBars& bars = manager_->Bars();
    for (int i = 0; i < bars.Count(); ++i)
        if (TuxBarControl* control = ControlOf(bars.Items(i))) windows.push_back(control);
    for (TCustomuxBarControl* w : windows) {
        if (!w->isVisible()) continue;
        const QPoint local = w->mapFromGlobal(at);
        if (!w->rect().contains(local)) continue;
        // A window lying over the bar, or one with the keyboard, asks for its own help.
        if (!HelpPointOnBar(*w, main_, at)) return {};
        TuxBarItemControl* c = w->ControlAtPos({local.x(), local.y()});
        if (c == nullptr) return {};
        return {c->Item(), LinkPointOf(*c)};
    }
    return {};
}

bool MainWindowBars::OutsideOpenMenus(BarPoint P) const {
    const QPoint at(P.X, P.Y);
    for (TCustomuxBarControl* w : OpenChain(process_->Library()))
        if (w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(at)) return false;
    return true;
}

bool MainWindowBars::OverItemControl(BarPoint P) const {
    const QPoint at(P.X, P.Y);
    for (TCustomuxBarControl* w : OpenChain(process_->Library())) {
        if (!w->isVisible()) continue;
        const QPoint local = w->mapFromGlobal(at);
        if (w->rect().contains(local) && w->ControlAtPos({local.x(), local.y()}) != nullptr) return true;
    }
    return false;
}

bool MainWindowBars::SubMenuOpening() const { return menuWindows_ != nullptr && menuWindows_->Hover().Running(); }

bool MainWindowBars::WindowUnderMouseHidden(BarPoint P) const {
    const QWidget* under = QApplication::widgetAt(QPoint(P.X, P.Y));
    return under != nullptr && !under->isVisible();
}

// ---- The menus ------------------------------------------------------------------------------------

void MainWindowBars::BuildMenus() {
    TuxBarManager& m = *manager_;
    // The File menu's side band: the gradient, and over it the maker mark and the product name
    // written upwards, 5 pixels above the band's bottom edge.
    if (auto* file = dynamic_cast<TCustomuxBarSubItem*>(m.FindItemByName("mniFile"))) {
        file->OnPaintBar = [](TCustomuxBarSubItem&, const TRect& Band) {
            QPainter* p = TuxBarSubMenuControl::BandPainter();
            if (p == nullptr) return;
            const int height = Band.Bottom - Band.Top, width = Band.Right - Band.Left;
            FillGradient(*p, QRect(Band.Left, Band.Top, width, height), kSideBarTop.R, kSideBarBottom.R, kSideBarTop.G,
                         kSideBarBottom.G, kSideBarTop.B, kSideBarBottom.B);
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(18);
            font.setWeight(QFont::ExtraBold);
            p->save();
            p->setFont(font);
            p->translate(Band.Left, Band.Bottom - 5);
            p->rotate(-90);
            const int baseline = width - 4;
            p->setPen(QColor(0, 93, 71));
            const QString mark = QString::fromLatin1(kSideBarMakerMark);
            p->drawText(0, baseline, mark);
            p->setPen(Qt::white);
            p->drawText(QFontMetrics(font).horizontalAdvance(mark), baseline, QString::fromLatin1(kSideBarTitle));
            p->restore();
        };
    }
    // The document windows, the active one checked.
    if (auto* windows = dynamic_cast<TuxBarListItem*>(m.FindItemByName("mniWindowList"))) {
        windows->OnGetData = [this, windows](TuxBarItem&) {
            // The entries are made again from the windows of now; while the active document is
            // busy no other window can be chosen.
            windows->ClearListedItems();
            const DocumentWindow* active = main_.ActiveDocumentWindow();
            windows->SetEnabled(active != nullptr && !active->Doc().Busy());
            windows->Items.clear();
            windows->ItemIndex = -1;
            QMdiSubWindow* current = main_.MdiArea().activeSubWindow();
            for (QMdiSubWindow* sub : main_.MdiArea().subWindowList()) {
                if (sub == current) windows->ItemIndex = static_cast<int>(windows->Items.size());
                // Shown as it is (Q): an "&" of the file name is no accelerator.
                windows->Items.push_back(QuoteAccelerators(sub->windowTitle().toStdString()));
            }
        };
        windows->OnClick = BarHandler{[this, windows](void*) {
                                          const QList<QMdiSubWindow*> list = main_.MdiArea().subWindowList();
                                          if (windows->ItemIndex < 0 || windows->ItemIndex >= list.size()) return;
                                          // A minimized window is shown again, not just its icon.
                                          QMdiSubWindow* chosen = list[windows->ItemIndex];
                                          if (chosen->isMinimized()) chosen->showNormal();
                                          main_.MdiArea().setActiveSubWindow(chosen);
                                      },
                                      nullptr};
    }
    // The files opened (or saved) last.
    if (auto* recent = dynamic_cast<TuxBarListItem*>(m.FindItemByName("mniRecentFiles"))) {
        recent->OnGetData = [this, recent](TuxBarItem&) {
            // The entries are made again from the settings of now; not while the active
            // document is busy.
            recent->ClearListedItems();
            const DocumentWindow* active = main_.ActiveDocumentWindow();
            recent->SetEnabled(active == nullptr || !active->Doc().Busy());
            recent->Items.clear();
            for (const std::string& name : RecentFiles(GetUserSettings())) recent->Items.push_back(QuoteAccelerators(name));
        };
        recent->OnClick = BarHandler{[this, recent](void*) {
                                         if (recent->ItemIndex >= 0) commands_.OpenRecentFileAt(recent->ItemIndex);
                                     },
                                     nullptr};
    }
}

}  // namespace qv
