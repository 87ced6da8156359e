#pragma once
// The windows of the calendar items: the one-month calendar painted from its model
// (bars/BarCalendar.h), the month list it shows while the mouse is held on its title, the date
// dialog a date combo opens when clicked, and the date combo's drop-down in a drop-down window.
// The locale's names and short date format come from QLocale.
#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "bars/BarCalendar.h"

class QLineEdit;

namespace qv {

class BarDropDownWindow;

// The date texts of a locale (8-bit names; a two-digit year in the short format becomes four
// digits, so every date reads back), and its first day of the week as the system value
// (0 = Monday ... 6 = Sunday).
BarDateLocale BarDateLocaleOf(const QLocale& Locale);
int LocaleFirstDayValue(const QLocale& Locale);

class BarMonthListWidget : public QWidget {
    Q_OBJECT
public:
    BarMonthListWidget(TAMonthListBox& List, const QFont& Font);
    TAMonthListBox& List() const { return *list_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TAMonthListBox* list_;
};

class BarDateNavigatorWidget : public QWidget {
    Q_OBJECT
public:
    // Shows Navigator (not owned; it must outlive the window).
    explicit BarDateNavigatorWidget(TuxBarDateNavigator& Navigator, QWidget* Parent = nullptr);
    ~BarDateNavigatorWidget() override;
    TuxBarDateNavigator& Navigator() const { return *nav_; }
    // Measures the font again and takes the size the calendar wants.
    void FontToNavigator();
    QSize sizeHint() const override;
    BarMonthListWidget* MonthListWidget() const { return monthList_.get(); }
    // The flat style's selection colour (unset: from the palette).
    QColor FlatSelection;
    // A double-click on a date (the dialog ends with OK on it).
    std::function<void()> OnDateDoubleClicked;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void ShowMonthList(TAMonthListBox* List);
    void PaintButton(class QPainter& P, const TRect& R, const QString& Caption, bool Pressed);
    TuxBarDateNavigator* nav_;
    std::unique_ptr<BarMonthListWidget> monthList_;
};

// "Select the date": an edit, the calendar and OK, Cancel, Today and Clear.
class BarDateDialog : public QDialog {
    Q_OBJECT
public:
    BarDateDialog(TuxBarDateCombo& Combo, BarDate Date, const QFont& Font);
    ~BarDateDialog() override;
    BarDateDialogRules& Rules() const { return *rules_; }
    QLineEdit* Edit() const { return edit_; }
    BarDateNavigatorWidget* NavigatorWidget() const { return navWidget_; }

private:
    std::unique_ptr<TuxBarDateNavigator> nav_;
    std::unique_ptr<BarDateDialogRules> rules_;
    QLineEdit* edit_ = nullptr;
    BarDateNavigatorWidget* navWidget_ = nullptr;
};

// The date dialogs of the library: a modal BarDateDialog.
class QtBarDateDialogs : public BarDateDialogs {
public:
    bool ExecuteDateDialog(TuxBarDateCombo& Combo, BarDate& Date) override;
};

// A date combo's drop-down: the combo's calendar in a drop-down window under the editor.
class BarDateDropDown {
public:
    explicit BarDateDropDown(TuxBarDateCombo& Combo);
    ~BarDateDropDown();
    // Prepares the combo's calendar in Font (its date, buttons and handler) and makes the window;
    // answers the window's size.
    QSize Prepare(const QFont& Font);
    // Shows the prepared window with its top-left corner at a screen point; Editor (screen) decides
    // the side of the grip bar a sizable window would carry.
    void ShowAt(const QPoint& TopLeft, const QRect& Editor);
    // Prepares and opens the calendar under Editor (screen), or above it without room below.
    void Open(const QRect& Editor, const QFont& Font);
    // Runs the combo's CloseUp and hides the window.
    void Close();
    // Hides the window only (the combo closed up already).
    void Hide();
    bool IsOpen() const;
    BarDropDownWindow* Window() const { return window_.get(); }
    BarDateNavigatorWidget* NavigatorWidget() const { return widget_; }
    // After the calendar chose a date and the combo took it; unset: the drop-down closes.
    std::function<void()> OnChosen;

private:
    TuxBarDateCombo* combo_;
    std::unique_ptr<BarDropDownWindow> window_;
    BarDateNavigatorWidget* widget_ = nullptr;
};

}  // namespace qv
