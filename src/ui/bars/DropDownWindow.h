#pragma once
// The window a custom combo opens under its edit: a frameless top-level window that never takes
// the activation or the keyboard focus (keys reach it through the bar manager), framed by one
// pixel. A sizable one carries the grip bar of bars/DropDownGrip.h along the edge away from its
// editor: the size grip in the corner drags the window larger or smaller, the close button
// closes it.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "bars/DropDownGrip.h"

namespace qv {

class BarDropDownWindow : public QWidget {
    Q_OBJECT
public:
    explicit BarDropDownWindow(QWidget* Parent = nullptr);

    // The content shown in the client area (owned by the window from now on).
    void SetContent(QWidget* Content);
    QWidget* Content() const { return content_; }

    bool Sizable() const { return sizable_; }
    void SetSizable(bool Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    TGripCorner Corner() const { return corner_; }
    // The system sizes the bar is made of (from the style unless set).
    DropDownMetrics Metrics() const { return metrics_; }
    void SetMetrics(const DropDownMetrics& Value);
    // A sunken one-pixel edge in place of the frame line (not in the flat style).
    bool SunkenBorder = false;
    // The content's scroll bars meet in the bottom-right corner of the client area.
    bool HasHScroll = false, HasVScroll = false;

    // Opens the window for an editor (screen rectangle): below it when there is room on its
    // screen, else above, with the content's size; the corner follows the side it opened on.
    void DropDownUnder(const QRect& Editor, const QSize& ContentSize);
    // The frame rectangles for the current size (window coordinates, screen for the rectangles
    // hit-testing uses).
    DropDownFrameLayout FrameLayout() const;
    // The sizing code under a screen point (htTopLeft ... htBottomRight over the grip), 0 else.
    int HitTest(const QPoint& Global) const;
    bool CloseButtonPressed() const { return closePressed_; }
    bool MouseAboveCloseButton() const { return mouseAboveClose_; }

    // A screen point lies on an open drop-down window (a press there is not outside the menus).
    static bool IsOpenAt(const QPoint& Global);

    // The window closed by its close button.
    std::function<void()> OnCloseButton;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void Relayout();
    void PaintSizeGrip(class QPainter& P, const SizeGripLayout& G);
    void PaintCloseButton(class QPainter& P, const DropDownCloseButtonLayout& B, bool Highlighted, bool Pressed);
    QPointer<QWidget> content_;
    bool sizable_ = false;
    bool flat_ = false;
    bool hasEditor_ = false;
    QRect editor_;
    TGripCorner corner_ = gcBottomRight;
    DropDownMetrics metrics_;
    bool closePressed_ = false, mouseAboveClose_ = false;
    bool sizing_ = false;
    QPoint sizeStart_;
    QRect geometryStart_;
};

}  // namespace qv
