#include "ui/controls/PageSetupDialogs.h"

#include <cmath>

#include <QDoubleSpinBox>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QString>

namespace qv {

bool ExecPageSetupDialog(QPrinter& Printer, QWidget* Parent) {
    QPageSetupDialog dialog(&Printer, Parent);
    dialog.setWindowTitle(QStringLiteral("Page Setup"));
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
    return dialog.exec() == QDialog::Accepted;
}

Margins PageMarginsInThousandths(const QPrinter& Printer) {
    const QMarginsF m = Printer.pageLayout().margins(QPageLayout::Inch);
    const auto t = [](qreal Inches) { return static_cast<std::int32_t>(std::lround(Inches * 1000)); };
    return Margins{t(m.left()), t(m.top()), t(m.right()), t(m.bottom())};
}

}  // namespace qv
