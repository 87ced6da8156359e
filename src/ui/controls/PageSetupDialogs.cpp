#include "ui/controls/PageSetupDialogs.h"

#include <cmath>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QString>

namespace qv {

namespace {

// Qt's dialog lists the standard papers and "Custom" (the entry without a paper of its own). A
// printer on a paper of no standard size (the fixed sheet of a print without a printer) would
// open on the list's first paper, and OK would leave it there: the dialog shows it as Custom, at
// its size, instead.
void ShowCustomPaper(QPageSetupDialog& Dialog, const QPrinter& Printer) {
    const QPageLayout layout = Printer.pageLayout();
    if (layout.pageSize().id() != QPageSize::Custom) return;
    auto* sizes = Dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* units = Dialog.findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* width = Dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = Dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    if (!sizes || !units || !width || !height) return;
    int custom = -1;
    for (int i = 0; i < sizes->count(); ++i)
        if (!sizes->itemData(i).isValid()) custom = i;
    const int millimetres = units->findData(QVariant::fromValue(QPageLayout::Millimeter));
    if (custom < 0 || millimetres < 0) return;
    // Entered in millimetres, the unit of the sheet, which the boxes' two decimals hold exactly,
    // then shown in the unit the dialog chose (it takes a unit when one is chosen from the list).
    const int shown = units->currentIndex();
    const auto chooseUnit = [units](int Index) {
        units->setCurrentIndex(Index);
        emit units->activated(Index);
    };
    chooseUnit(millimetres);
    sizes->setCurrentIndex(custom);
    // Across and down as the page lies.
    const QRectF mm = layout.fullRect(QPageLayout::Millimeter);
    width->setValue(mm.width());
    height->setValue(mm.height());
    chooseUnit(shown);
}

}  // namespace

bool ExecPageSetupDialog(QPrinter& Printer, QWidget* Parent) {
    QPageSetupDialog dialog(&Printer, Parent);
    dialog.setWindowTitle(QStringLiteral("Page Setup"));
    ShowCustomPaper(dialog, Printer);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

void PrepareAsPrinterSetup(QPageSetupDialog& Dialog) {
    Dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // Qt's dialog keeps the four margin boxes in one group: hide that group, and the boxes in any case.
    if (auto* top = Dialog.findChild<QDoubleSpinBox*>(QStringLiteral("topMargin")))
        if (QWidget* group = top->parentWidget(); group && group != &Dialog) group->hide();
    for (const char* name : {"topMargin", "leftMargin", "rightMargin", "bottomMargin"})
        if (auto* box = Dialog.findChild<QDoubleSpinBox*>(QString::fromLatin1(name))) box->hide();
}

}  // namespace

bool ExecPrinterSetupDialog(QPrinter& Printer, QWidget* Parent) {
    QPageSetupDialog dialog(&Printer, Parent);
    PrepareAsPrinterSetup(dialog);
    ShowCustomPaper(dialog, Printer);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

Margins InThousandths(const QPageLayout& Layout) {
    const QMarginsF m = Layout.margins(QPageLayout::Inch);
    const auto t = [](qreal Inches) { return static_cast<std::int32_t>(std::lround(Inches * 1000)); };
    return Margins{t(m.left()), t(m.top()), t(m.right()), t(m.bottom())};
}

}  // namespace

Margins PageMarginsInThousandths(const QPrinter& Printer) { return InThousandths(Printer.pageLayout()); }

Margins MinimumMarginsInThousandths(const QPrinter& Printer) {
    QPageLayout layout = Printer.pageLayout();
    layout.setMargins(layout.minimumMargins());
    return InThousandths(layout);
}

}  // namespace qv
