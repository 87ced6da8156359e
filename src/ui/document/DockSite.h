#pragma once
// The dock site of a document window: the seven panes (main graphics, additional graphics, the
// lists pane and the four list panes on its tabs) shown as the PaneDocking state says. The main
// site fills the window and shows the zone tree as nested QSplitters; the lists pane is a
// QTabWidget; a floating pane lives in a small tool window of its own.
//
// Every docked pane but the main graphics has the 12-pixel strip above it (DockStrip.h gives its
// shapes): a press in it focuses the pane and, while the panes are unlocked, a drag moves the pane
// with a rectangle showing where it would go; the close glyph hides it; a double click floats it
// (or docks a floating pane back); Escape cancels a drag until the button is released. A list
// pane is dragged off the lists pane by its tab. Each user action asks the docking rules of
// PaneDocking.h, moves the model and shows it again.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "document/ListPanes.h"
#include "document/PaneDocking.h"

#include <QRubberBand>
class QSplitter;
class QTabWidget;

namespace qv {

class ListsPages;
class ListsTabBar;

class DockPaneFrame;
class FloatingPaneWindow;

// The pane that shows a list (the candidates share the pattern list's pane).
PaneId PaneOfList(ListKind kind);

class DockSite : public QWidget {
    Q_OBJECT
public:
    // The contents of the panes; the site takes them over. The lists pane's content is the site's
    // own tab widget.
    struct Contents {
        QWidget* MainGraphics = nullptr;
        QWidget* SecondaryGraphics = nullptr;
        QWidget* PatternList = nullptr;
        QWidget* ScanList = nullptr;
        QWidget* PeakList = nullptr;
        QWidget* AnchorScanData = nullptr;
    };
    DockSite(int windowNumber, const Contents& contents, QWidget* parent = nullptr);
    ~DockSite() override;

    PaneDocking& Model() { return panes_; }
    const PaneDocking& Model() const { return panes_; }

    // --- Injected (the window's screen, the program folder, the accepted-patterns panel) --------
    // The height of the window's screen in pixels (the default layout file); unset: this
    // widget's screen.
    std::function<int()> ScreenHeight;
    // The available rectangles of the screens and the window's screen; unset: the system's.
    std::function<ScreenSet()> Screens;
    // Where the default layout files are ("HighRes.dat", ...); the program folder by default.
    std::string LayoutFolder;
    // The height of the accepted-patterns part of the pattern pane.
    std::function<int()> AcceptedPanelHeight;
    std::function<void(int)> SetAcceptedPanelHeight;
    // The height the pattern list's page needs to show a search's result (its candidates) below
    // the accepted patterns. While the panes keep the default layout, the lists pane gets room
    // for it (the main graphics gives it up, keeping a third of the site), at every size of the
    // site, until the user moves a splitter or a pane.
    std::function<int()> PatternPaneRoom;

    // --- Restoring and storing ------------------------------------------------------------------
    // Creation: the stored places, the stored layout (the default one when there is none or it is
    // refused), the stored lock state, list visibility, active tab and panel height.
    void RestoreAtCreation(const TUserSettings& settings, const SettingsStore& store);
    // Closing: nothing while the main graphics is maximized; else "Lock panes", the layout and
    // the pane records.
    void SaveAtClosing(TUserSettings& settings, SettingsStore& store);
    // Into and from an exported user-settings file (see PaneDocking.h).
    void ExportPaneLayout(TUserSettings& settings, SettingsStore& file);
    bool ImportPaneLayout(const TUserSettings& settings, const SettingsStore& file);

    // --- The pane commands ----------------------------------------------------------------------
    void ToggleLock();
    void SetPanesToDefault();
    void TogglePane(PaneId pane);
    void ToggleMaximizeMainGraph(SettingsStore& store);
    // The active tab becomes that of `pane` when it is on a shown tab.
    void ShowListPage(PaneId pane);

    // --- What the user sees (also for tests) -------------------------------------------------------
    QWidget* Frame(PaneId pane) const;
    // The strip above a pane (null for the main graphics).
    QWidget* Strip(PaneId pane) const;
    QTabWidget* Pages() const;
    // The lists pane's tabs wrap onto several rows (the "Show Multi Line" program setting).
    void SetMultiLineTabs(bool Value);
    ListsTabBar* PagesTabs() const;
    // The window a floating pane lives in; null unless it floats.
    QWidget* FloatingWindow(PaneId pane) const;
    // The rectangle shown while a pane is dragged (null while none is).
    QRubberBand* DragPreview() const { return preview_.data(); }
    // Whether the pane shows on the screen (its own visibility and that of where it is).
    bool PaneShown(PaneId pane) const;

    // Shows the model again: splitters, tabs, floating windows and strips.
    void Rebuild();
    // Takes the sizes the user gave the splitters into the model.
    void SyncFromWidgets();

    // --- Strip and tab mouse handling (called by the strips and the tab bar) ---------------------
    bool CanDrag(PaneId pane) const;
    void BeginDrag(PaneId pane, QPoint grabOffset);
    void DragMove(QPoint globalPos);
    void EndDrag(QPoint globalPos);
    void CancelDrag();
    // The mouse button that started a drag (or that Escape cancelled it under) is up.
    void ButtonReleased() { escaped_ = false; }
    bool DragActive() const { return dragPane_.has_value(); }
    void ClosePane(PaneId pane);
    void StripDoubleClicked(PaneId pane);
    void FloatingWindowMoved(PaneId pane, QRect geometry);
    void FocusPane(PaneId pane);

signals:
    // The panes moved, showed, hid, locked or unlocked.
    void PanesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Drop {
        enum class Kind { None, Float, Site, Pages } Where = Kind::None;
        ZoneSide Side = ZoneSide::None;
        std::optional<PaneId> Target;
        QRect Preview;  // global
    };
    Drop DropAt(QPoint globalPos) const;
    ScreenSet CurrentScreens() const;
    int CurrentScreenHeight() const;
    QWidget* BuildZone(const DockZone& zone, std::vector<std::size_t>& path);
    void SyncZone(QWidget* widget, const DockZone& zone, std::vector<std::size_t>& path);
    bool ZoneShows(const DockZone& zone) const;
    void Changed();
    // The default layout's room for the lists pane (PatternPaneRoom).
    void GiveDefaultRoom();

    PaneDocking panes_;
    bool defaultLayout_ = false;  // the panes show the default layout as it was given
    std::array<DockPaneFrame*, kDockPaneCount> frames_{};
    std::array<QPointer<FloatingPaneWindow>, kDockPaneCount> floating_{};
    ListsPages* pages_ = nullptr;
    QWidget* root_ = nullptr;  // the widget of the top zone
    QPointer<QRubberBand> preview_;
    std::optional<PaneId> dragPane_;
    QPoint grabOffset_;
    bool rebuilding_ = false;
    bool escaped_ = false;
    int tabPressed_ = -1;
    QPoint tabPressPos_;
};

}  // namespace qv
