#pragma once
// The tab bar of the lists pane. With several rows on (the "Show Multi Line" program setting) the
// tabs that do not fit the width wrap onto further rows, so every tab stays in sight, and the row
// of the current tab lies next to the pages; otherwise it is the ordinary one-row bar with scroll
// arrows.
#include <QTabBar>
#include <QTabWidget>
#include <vector>

namespace qv {

class ListsTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit ListsTabBar(QWidget* Parent = nullptr);

    bool MultiRow() const { return multiRow_; }
    void SetMultiRow(bool Value);
    // The tab at a point of the bar (-1: none), in either mode.
    int TabAt(QPoint P) const;
    // The rectangle of a tab in either mode (empty for a hidden tab).
    QRect TabRect(int Index) const;
    // The rows the tabs take now.
    int RowCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void tabLayoutChange() override;

private:
    // The tab rectangles wrapped into Width (hidden tabs empty).
    std::vector<QRect> Wrapped(int Width) const;
    int LayoutWidth() const;

    bool multiRow_ = false;
};

// The lists pane's pages headed by a ListsTabBar.
class ListsPages : public QTabWidget {
    Q_OBJECT
public:
    explicit ListsPages(QWidget* Parent = nullptr);
    ListsTabBar* Tabs() const { return tabs_; }

private:
    ListsTabBar* tabs_;
};

}  // namespace qv
