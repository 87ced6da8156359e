// The main window's side of the database conversions: the status-bar panels of a run, and the
// warning about a database of the older format at the first show.
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

#include "app/MainWindow.h"
#include "core/Paths.h"
#include "document/Workspace.h"
#include "engines/ProductRegistry.h"
#include "refdb/ConversionDriver.h"
#include "refdb/ReferenceDatabase.h"
#include "ui/refdb/ConversionPanel.h"
#include "ui/refdb/ConversionWindows.h"

namespace qv {

void TfrmMain::SetConversionStatus(const ConversionStatus& Status) {
    if (Status.Panel0) SetStatusText(*Status.Panel0);
    if (Status.Panel1) panel1_->setText(QString::fromStdString(*Status.Panel1));
    if (Status.Repaint) statusBar()->repaint();
}

struct TfrmMain::ConversionParts {
    explicit ConversionParts(TfrmMain& Main)
        : registry(UserConfigFolder()),
          services{Main.workspace_->Database(), registry,
                   [&Main](const ConversionStatus& s) { Main.SetConversionStatus(s); }} {}
    ProductRegistry registry;
    ConversionServices services;
};

ConversionServices& TfrmMain::DatabaseConversionServices() {
    if (!conversion_) conversion_ = std::make_shared<ConversionParts>(*this);
    return conversion_->services;
}

void TfrmMain::CheckOlderDatabase(bool Quiet) {
    const std::string folder = workspace_->Database().GetDatabaseName();
    if (!IsOlderDatabase(folder)) return;
    // Nobody answers a quiet or display-less run: the warning counts as cancelled, unseen.
    const QString platform = QGuiApplication::platformName();
    Quiet = Quiet || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    ConversionServices& services = DatabaseConversionServices();
    ShowOldDbWarning(
        this, services, folder, Quiet,
        [this, &services] {
            ConversionDialog dialog(this, services);
            dialog.exec();
        },
        [this] {
            if (auto* notes = findChild<QAction*>(QStringLiteral("actReleaseNotes"))) notes->trigger();
        });
}

}  // namespace qv
