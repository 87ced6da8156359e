#include <QApplication>

#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "app/Startup.h"
#include "core/Product.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(qv::kCompanyFolder));
    QApplication::setApplicationName(QString::fromLatin1(qv::kProductFolder));
    QApplication::setApplicationDisplayName(QString::fromLatin1(qv::kProductTitle));

    // Messages of start-up and finalisation (a damaged settings file, a failed save) show as
    // windows too, so the notifier is installed around both.
    qv::QtNotifier notifier;
    qv::ScopedNotifier installNotifier(notifier);
    qv::InitialiseProgram();
    int result = 0;
    {
        qv::TfrmMain mainWindow;
        notifier.SetOwner(&mainWindow);
        mainWindow.show();
        result = QApplication::exec();
        notifier.SetOwner(nullptr);
    }
    qv::FinaliseProgram();
    return result;
}
