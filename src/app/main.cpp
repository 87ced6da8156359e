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

    qv::InitialiseProgram();
    int result = 0;
    {
        qv::TfrmMain mainWindow;
        qv::QtNotifier notifier(&mainWindow);
        qv::ScopedNotifier installNotifier(notifier);
        mainWindow.show();
        result = QApplication::exec();
    }
    qv::FinaliseProgram();
    return result;
}
