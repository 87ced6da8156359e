#pragma once
// The two lists of the "Customize" dialog. The toolbar list shows each toolbar with a check
// square that shows and switches its visibility; the command list shows the commands of one
// category the way a menu shows them (glyph cell, caption, drop-down part, sub-menu arrow, a
// sample edit box), 22 pixels a row, and is the source of the command drag.
#include <QListWidget>
#include <QPixmap>
#include <functional>
#include <vector>

namespace qv {

class CustomizingBars;
class TuxBar;
class TuxBarItem;
class TuxBarManager;

class ToolbarListWidget : public QListWidget {
    Q_OBJECT
public:
    ToolbarListWidget(CustomizingBars& Bars, QWidget* Parent = nullptr);
    void SetBars(const std::vector<TuxBar*>& Bars);
    TuxBar* BarAt(int Row) const;
    // The check square of a row, in viewport coordinates: as wide as the row is high, inset by 1.
    QRect CheckSquare(int Row) const;
    // Shows or hides the row's bar; a bar the user may not close beeps instead.
    void Toggle(int Row);
    std::function<void()> OnBeep;

signals:
    void toggled(int Row);

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    friend class ToolbarRowDelegate;
    CustomizingBars* bars_;
};

class CommandListWidget : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 22;
    CommandListWidget(TuxBarManager& Manager, QWidget* Parent = nullptr);
    void SetCommands(const std::vector<TuxBarItem*>& Items);
    TuxBarItem* CommandAt(int Row) const;
    TuxBarItem* SelectedCommand() const;
    // The glyph of a command (null: none).
    std::function<QPixmap(const TuxBarItem&)> GlyphOf;
    // The left button moved the system's drag distance away from its press on a command.
    std::function<void(TuxBarItem&)> OnStartDrag;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;

private:
    friend class CommandRowDelegate;
    TuxBarManager* manager_;
    QPoint pressAt_;
    bool pressed_ = false;
};

}  // namespace qv
