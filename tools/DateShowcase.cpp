// The calendar items and sizable drop-down windows on a test window, for looking at them: date
// combos on a toolbar whose button drops the month calendar down under them (standard and flat
// style), the "Select the date" dialog, and two sizable drop-down lists with their grip bars, one opened
// below its editor and one above. Writes them side by side to a PNG; with --show the test window
// stays open for use.
//   quorvanta_date_showcase <out.png> [--show]
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bars/BarCalendar.h"
#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/ButtonControl.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/DateComboControl.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/DateNavigatorWidget.h"
#include "ui/bars/DropDownWindow.h"
#include "ui/common/QtText.h"

namespace {

using namespace qv;

// A toolbar of one date combo, in its manager's style.
PlainBarControl* DateToolbar(TuxBarManager& Manager, TuxBarDateCombo& Combo, QWidget* Parent) {
    TuxBar& bar = Manager.AddBar(Combo.Name);
    Combo.SetCaption("Date");
    Combo.SetShowCaption(true);
    Combo.SetWidth(170);
    bar.ItemLinks().Add().SetItem(&Combo);
    auto* w = new PlainBarControl(Manager, bar.ItemLinks(), Parent);
    w->DockingStyle = BarDock::Top;
    w->AdjustBarSize();
    w->setFixedSize(w->size());
    return w;
}

// Opens a combo's editor and its calendar, as a click and F4 do.
void DropDown(PlainBarControl& Bar, TuxBarDateCombo& Combo) {
    const TRect r = Combo.Links(0)->ItemRect;
    QTest::mouseClick(&Bar, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    if (auto* c = dynamic_cast<TuxBarDateComboControl*>(Combo.Links(0)->Control()); c != nullptr && c->EditWindow())
        QTest::keyClick(c->EditWindow(), Qt::Key_F4);
}

QListWidget* ListOfMonths(const BarDateLocale& Locale) {
    auto* list = new QListWidget;
    for (const std::string& m : Locale.LongMonthNames) list->addItem(Q(m));
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvanta_date_showcase <out.png> [--show]\n");
        return 2;
    }
    const bool show = argc > 2 && std::strcmp(argv[2], "--show") == 0;

    const char standardForm = 0, flatForm = 0;
    BarLibrary library;
    TuxBarManager standard(library, &standardForm), flat(library, &flatForm);
    flat.SetStyle(bmsFlat);
    BarExtItemsUnit ext(library);
    ext.Start();
    BarCalendarUnit calendar(library);
    calendar.Start(BarDateLocaleOf(QLocale()), LocaleFirstDayValue(QLocale()));
    BarTimers timers;
    calendar.Timers = &timers;
    QtBarDateDialogs dialogs;
    calendar.Dialogs = &dialogs;

    RegisterItemControls(library);
    RegisterEditControls(library);
    RegisterCalendarControls(library);
    auto& standardDate = standard.Add<TuxBarDateCombo>("Standard", 0);
    auto& flatDate = flat.Add<TuxBarDateCombo>("Flat", 0);
    flatDate.ShowClearButton = false;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Calendar items"));
    auto* v = new QVBoxLayout(&window);
    PlainBarControl* standardBar = DateToolbar(standard, standardDate, &window);
    PlainBarControl* flatBar = DateToolbar(flat, flatDate, &window);
    v->addWidget(standardBar);
    v->addWidget(flatBar);
    standardBar->show();
    flatBar->show();
    auto* dialogButton = new QPushButton(QStringLiteral("Select the date..."), &window);
    QObject::connect(dialogButton, &QPushButton::clicked, &window, [&] { standardDate.DoClick(); });
    v->addWidget(dialogButton);
    auto* listEdit = new QLineEdit(QStringLiteral("sizable drop-down"), &window);
    v->addWidget(listEdit);
    v->addStretch();
    window.move(40, 40);
    window.resize(300, 220);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;

    // Two sizable drop-downs: below an editor (grip bottom right) and above one (grip top right).
    BarDropDownWindow below, above;
    for (BarDropDownWindow* w : {&below, &above}) {
        w->SetSizable(true);
        w->SetContent(ListOfMonths(calendar.Locale()));
        w->HasHScroll = w->HasVScroll = false;
    }
    const QRect editor(listEdit->mapToGlobal(QPoint(0, 0)), listEdit->size());
    below.DropDownUnder(editor, QSize(160, 120));
    below.show();
    // An editor at the foot of the screen: its list opens above it.
    const QRect screen = window.screen()->availableGeometry();
    above.DropDownUnder(QRect(editor.left() + 400, screen.bottom() - 30, editor.width(), editor.height()), QSize(160, 120));

    DropDown(*standardBar, standardDate);
    BarDateDropDown* standardDropDown = dynamic_cast<TuxBarDateComboControl*>(standardDate.Links(0)->Control())->DropDown();
    const QPixmap standardCalendar = standardDropDown->Window()->grab();
    const QPixmap windowWithCalendar = window.grab();
    // Escape closes the calendar, and again the editor.
    if (auto* c = dynamic_cast<TuxBarDateComboControl*>(standardDate.Links(0)->Control()); c && c->EditWindow()) {
        QTest::keyClick(c->EditWindow(), Qt::Key_Escape);
        if (c->EditWindow()) QTest::keyClick(c->EditWindow(), Qt::Key_Escape);
    }
    DropDown(*flatBar, flatDate);
    BarDateDropDown* flatDropDown = dynamic_cast<TuxBarDateComboControl*>(flatDate.Links(0)->Control())->DropDown();

    BarDateDialog dialog(standardDate, standardDate.Date(), QApplication::font());
    QApplication::processEvents();

    // The sheet: the test window, both calendars, the dialog and the two sizable lists.
    const QPixmap parts[] = {windowWithCalendar, standardCalendar, flatDropDown->Window()->grab(), dialog.grab(),
                             below.grab(), above.grab()};
    int w = 10, h = 0;
    for (const QPixmap& p : parts) {
        w += p.width() + 10;
        h = std::max(h, p.height());
    }
    QImage sheet(w, h + 20, QImage::Format_RGB32);
    sheet.fill(QColor(0x70, 0x80, 0x90));
    QPainter painter(&sheet);
    int x = 10;
    for (const QPixmap& p : parts) {
        painter.drawPixmap(x, 10, p);
        x += p.width() + 10;
    }
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (!show) return 0;
    above.show();
    return app.exec();
}
