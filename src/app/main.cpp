#include <QApplication>

#include <exception>
#include <string>
#include <vector>

#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "commands/Commands.h"
#include "core/Notifier.h"
#include "core/Product.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(qv::kCompanyFolder));
    QApplication::setApplicationName(QString::fromLatin1(qv::kProductFolder));
    QApplication::setApplicationDisplayName(QString::fromLatin1(qv::kProductTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorvanta/quorvanta.svg")));

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    // Messages of start-up and finalisation (a damaged settings file, a failed save) show as
    // windows too, so the notifier is installed around both.
    qv::QtNotifier notifier;
    qv::ScopedNotifier installNotifier(notifier);
    qv::InitialiseProgram();

    // As the last step before any window: a second start hands its arguments to the running
    // copy and ends at once, without the finalisation, which would write the settings and clear
    // the autosave list of the running copy.
    qv::SingleInstance instance;
    if (instance.HandOverToRunningInstance(arguments)) return 0;

    int result = 0;
    {
        qv::TfrmMain mainWindow(arguments);
        notifier.SetOwner(&mainWindow);
        // The registries of collections, dialogs and treatments are bound to the actions, in
        // this order; an action whose class is missing stops start-up.
        try {
            qv::ConnectSubClassesToActions(mainWindow.Commands().Descriptors());
        } catch (const std::exception& e) {
            qv::ShowError(e.what());
            notifier.SetOwner(nullptr);
            qv::FinaliseProgram();
            return 1;
        }
        instance.OnReceived = [&mainWindow](const std::string& text, const std::string& folder) {
            mainWindow.ReceiveForwardedText(text, folder);
        };
        mainWindow.show();
        result = QApplication::exec();
        instance.OnReceived = nullptr;
        notifier.SetOwner(nullptr);
    }
    qv::FinaliseProgram();
    return result;
}
