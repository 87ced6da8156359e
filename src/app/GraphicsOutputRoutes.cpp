// The routes of the graphics output commands: Copy, Print Graphics, Print Preview, the graphics
// page and print setups and Edit Header/Footer.
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "core/Product.h"
#include "ui/document/DocumentGraphicsOutput.h"
#include "ui/document/DocumentWindow.h"
#include "ui/reports/HeaderFooterDialog.h"
#include "ui/reports/PrintPreview.h"

namespace qv {

void ActionListMain::CreateGraphicsOutputRoutes() {
    RouteDocument("actCopy", [](DocumentWindow& w) { w.Output().CopyGraphicsToClipboard(); });
    // The toolbar button prints at once; the menu entry and Ctrl+P ask for the printer first.
    RouteDocument("actPrintGraphics", [this](DocumentWindow& w) { w.Output().PrintGraphics(ClickedOnToolbar("actPrintGraphics")); });
    RouteDocument("actPrintPreview", [](DocumentWindow& w) {
        w.Output().PreviewMetafile();
        TfrmPrintPreview& preview = TfrmPrintPreview::Instance();
        preview.setWindowTitle(QStringLiteral("%1 - [%2]").arg(QString::fromLatin1(kProductTitle), w.windowTitle()));
        preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
        preview.exec();
    });
    Route("actSetupPage", [this] { RunGraphicsPageSetup(&main_); });
    Route("actSetupPrint", [this] { RunGraphicsPrintSetup(&main_); });
    Route("actSetHeaderFooter", [this] {
        TfrmHeaderFooter dialog(&main_);
        dialog.exec();
    });
}

}  // namespace qv
