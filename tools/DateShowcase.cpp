// The calendar items and sizable drop-down windows on a test window, for looking at them: a date
// field whose button drops the month calendar down under it (standard and flat style), its
// "Select the date" dialog, and two sizable drop-down lists with their grip bars, one opened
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
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bars/BarCalendar.h"
#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/DateNavigatorWidget.h"
#include "ui/bars/DropDownWindow.h"
#include "ui/common/QtText.h"

namespace {

using namespace qv;

// One date field: the combo's text in an edit and a button that drops the calendar down.
struct DateField {
    TuxBarDateCombo* Combo = nullptr;
    QLineEdit* Edit = nullptr;
    std::unique_ptr<BarDateDropDown> DropDown;

    QWidget* Make(TuxBarDateCombo& C, QWidget* Parent) {
        Combo = &C;
        auto* row = new QWidget(Parent);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        Edit = new QLineEdit(Q(C.Text()), row);
        Edit->setMinimumWidth(160);
        auto* button = new QToolButton(row);
        button->setArrowType(Qt::DownArrow);
        h->addWidget(Edit);
        h->addWidget(button);
        DropDown = std::make_unique<BarDateDropDown>(C);
        C.OnChange = [this](TuxBarItem&) { Edit->setText(Q(Combo->Text())); };
        QObject::connect(Edit, &QLineEdit::editingFinished, row, [this] { Combo->SetText(R(Edit->text())); });
        QObject::connect(button, &QToolButton::clicked, row, [this] { Open(); });
        return row;
    }
    void Open() {
        if (DropDown->IsOpen()) {
            DropDown->Close();
            return;
        }
        Combo->SetText(R(Edit->text()));
        const QRect editor(Edit->mapToGlobal(QPoint(0, 0)), Edit->size());
        DropDown->Open(editor, Edit->font());
    }
};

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

    auto& standardDate = standard.Add<TuxBarDateCombo>("standardDate", 0);
    auto& flatDate = flat.Add<TuxBarDateCombo>("flatDate", 0);
    flatDate.ShowClearButton = false;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Calendar items"));
    auto* v = new QVBoxLayout(&window);
    DateField standardField, flatField;
    v->addWidget(standardField.Make(standardDate, &window));
    v->addWidget(flatField.Make(flatDate, &window));
    auto* dialogButton = new QPushButton(QStringLiteral("Select the date..."), &window);
    QObject::connect(dialogButton, &QPushButton::clicked, &window, [&] {
        standardDate.DoClick();
        standardField.Edit->setText(Q(standardDate.Text()));
    });
    v->addWidget(dialogButton);
    auto* listEdit = new QLineEdit(QStringLiteral("sizable drop-down"), &window);
    v->addWidget(listEdit);
    v->addStretch();
    window.move(40, 40);
    window.resize(260, 200);
    window.show();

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

    standardField.Open();
    flatField.DropDown->Open(QRect(flatField.Edit->mapToGlobal(QPoint(0, 0)) + QPoint(300, 0), flatField.Edit->size()),
                             flatField.Edit->font());

    BarDateDialog dialog(standardDate, standardDate.Date(), QApplication::font());
    QApplication::processEvents();

    // The sheet: the test window, both calendars, the dialog and the two sizable lists.
    const QPixmap parts[] = {window.grab(), standardField.DropDown->Window()->grab(),
                             flatField.DropDown->Window()->grab(), dialog.grab(), below.grab(), above.grab()};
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
