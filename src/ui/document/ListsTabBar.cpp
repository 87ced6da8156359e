#include "ui/document/ListsTabBar.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>

namespace qv {

ListsTabBar::ListsTabBar(QWidget* Parent) : QTabBar(Parent) {
    // Another current tab may bring another row next to the pages.
    connect(this, &QTabBar::currentChanged, this, [this] {
        if (multiRow_) update();
    });
}

ListsPages::ListsPages(QWidget* Parent) : QTabWidget(Parent), tabs_(new ListsTabBar(this)) { setTabBar(tabs_); }

void ListsTabBar::SetMultiRow(bool Value) {
    if (multiRow_ == Value) return;
    multiRow_ = Value;
    setUsesScrollButtons(!Value);
    updateGeometry();
    update();
}

int ListsTabBar::LayoutWidth() const {
    // The width of the pages the bar heads. Not the bar's own: that follows the rows it asks for
    // (its size hint), so a bar once narrowed would keep its rows when the pages widen again.
    if (const QWidget* pages = parentWidget()) return pages->contentsRect().width();
    return width();
}

std::vector<QRect> ListsTabBar::Wrapped(int Width) const {
    // The rows as the widths allow, in tab order.
    std::vector<std::vector<int>> rows(1);
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) continue;
        const int w = tabSizeHint(i).width();
        if (x > 0 && x + w > Width) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(i);
        x += w;
    }
    // The row of the current tab lies next to the pages (the last row), so that the current tab
    // joins its page as in one row.
    const auto current = std::find_if(rows.begin(), rows.end(), [this](const std::vector<int>& Row) {
        return std::find(Row.begin(), Row.end(), currentIndex()) != Row.end();
    });
    if (current != rows.end()) std::rotate(current, current + 1, rows.end());
    std::vector<QRect> rects(static_cast<std::size_t>(count()));
    int y = 0;
    for (const std::vector<int>& row : rows) {
        int left = 0, height = 0;
        for (int i : row) {
            const QSize s = tabSizeHint(i);
            rects[static_cast<std::size_t>(i)] = QRect(QPoint(left, y), s);
            left += s.width();
            height = std::max(height, s.height());
        }
        y += height;
    }
    return rects;
}

QRect ListsTabBar::TabRect(int Index) const {
    if (!multiRow_) return tabRect(Index);
    if (Index < 0 || Index >= count()) return {};
    return Wrapped(LayoutWidth())[static_cast<std::size_t>(Index)];
}

int ListsTabBar::TabAt(QPoint P) const {
    if (!multiRow_) return tabAt(P);
    const std::vector<QRect> rects = Wrapped(LayoutWidth());
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (!rects[i].isEmpty() && rects[i].contains(P)) return static_cast<int>(i);
    return -1;
}

int ListsTabBar::RowCount() const {
    if (!multiRow_) return count() > 0 ? 1 : 0;
    std::vector<int> tops;
    for (const QRect& r : Wrapped(LayoutWidth()))
        if (!r.isEmpty() && std::find(tops.begin(), tops.end(), r.top()) == tops.end()) tops.push_back(r.top());
    return static_cast<int>(tops.size());
}

QSize ListsTabBar::sizeHint() const {
    if (!multiRow_) return QTabBar::sizeHint();
    int right = 0, bottom = 0;
    for (const QRect& r : Wrapped(LayoutWidth())) {
        if (r.isEmpty()) continue;
        right = std::max(right, r.right() + 1);
        bottom = std::max(bottom, r.bottom() + 1);
    }
    return {right, bottom};
}

QSize ListsTabBar::minimumSizeHint() const {
    if (!multiRow_) return QTabBar::minimumSizeHint();
    // As narrow as the widest tab; as tall as the rows need at the present width.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i)) widest = std::max(widest, tabSizeHint(i).width());
    return {widest, sizeHint().height()};
}

void ListsTabBar::paintEvent(QPaintEvent* Event) {
    if (!multiRow_) {
        QTabBar::paintEvent(Event);
        return;
    }
    QStylePainter painter(this);
    const std::vector<QRect> rects = Wrapped(LayoutWidth());
    // The current tab last, so that it is drawn over its neighbours.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count(); ++i) {
            const QRect& r = rects[static_cast<std::size_t>(i)];
            if (r.isEmpty() || (i == currentIndex()) != (pass == 1)) continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            option.rect = r;
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
}

void ListsTabBar::resizeEvent(QResizeEvent* Event) {
    QTabBar::resizeEvent(Event);
    // Another width may take another count of rows: the pages lay out again.
    if (multiRow_) updateGeometry();
}

void ListsTabBar::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    if (multiRow_) updateGeometry();
}

void ListsTabBar::mousePressEvent(QMouseEvent* Event) {
    if (!multiRow_) {
        QTabBar::mousePressEvent(Event);
        return;
    }
    // The one-row layout of the base class does not match the rows shown: the press picks the
    // tab from the wrapped rectangles.
    if (Event->button() == Qt::LeftButton) {
        const int index = TabAt(Event->position().toPoint());
        if (index >= 0 && isTabEnabled(index)) setCurrentIndex(index);
    }
    Event->accept();
}

void ListsTabBar::mouseMoveEvent(QMouseEvent* Event) {
    if (!multiRow_) QTabBar::mouseMoveEvent(Event);
    else Event->accept();
}

void ListsTabBar::mouseReleaseEvent(QMouseEvent* Event) {
    if (!multiRow_) QTabBar::mouseReleaseEvent(Event);
    else Event->accept();
}

}  // namespace qv
