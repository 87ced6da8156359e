#pragma once
// The widget of a dock site: it keeps the site's screen bounds up to date as the widget and its
// window move or resize, and takes the thickness the site's rows need (the site's AdjustSize).
// Docked toolbar windows are its children.
#include <QWidget>
#include <functional>
#include <vector>

#include "bars/DockSites.h"

namespace qv {

class BarDockSiteWidget : public QWidget {
    Q_OBJECT
public:
    BarDockSiteWidget(TuxDockControl& Site, QWidget* Parent = nullptr);
    ~BarDockSiteWidget() override;
    TuxDockControl& Site() const { return *site_; }
    // The site's Bounds from the widget's place on the screen.
    void UpdateBounds();
    // The site's background: its own colour, the manager's dock colour, or the parent's colour.
    QColor BackgroundColour() const;
    // The colour of the window the site lies in.
    QColor ParentWindowColour() const;
    // The program's answers to a right click (the toolbars popup) and a left double click (the
    // customising dialog) on the free part of a site; Global: the cursor on the screen.
    static inline std::function<void(BarDockSiteWidget&, QPoint Global)> OnRightClick, OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FollowSite();
    void Turn();
    void ScheduleBottomBarCheck();
    void RecalcBottomBarFrames();
    TuxDockControl* site_;
    bool following_ = false;
    bool horizontal_ = true;
    bool checkPending_ = false;
    // The status bars of a bottom site and whether each had its size grip, as last seen.
    struct StatusBarGrip {
        TuxBarWindow* Window = nullptr;
        bool Grip = false;
        bool operator==(const StatusBarGrip&) const = default;
    };
    std::vector<StatusBarGrip> statusBars_;
};

}  // namespace qv
