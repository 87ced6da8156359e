#include "ui/controls/PageSetupDialogs.h"

#include <QDoubleSpinBox>
#include <QPageSetupDialog>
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
    // Qt's dialog keeps the four margin boxes in one group: hide that group.
    if (auto* top = Dialog.findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"))) {
        QWidget* group = top->parentWidget();
        (group && group != &Dialog ? group : top)->hide();
    }
    for (const char* name : {"topMargin", "leftMargin", "rightMargin", "bottomMargin"})
        if (auto* box = Dialog.findChild<QDoubleSpinBox*>(QString::fromLatin1(name))) box->hide();
}

}  // namespace

bool ExecPrinterSetupDialog(QPrinter& Printer, QWidget* Parent) {
    QPageSetupDialog dialog(&Printer, Parent);
    PrepareAsPrinterSetup(dialog);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace qv
