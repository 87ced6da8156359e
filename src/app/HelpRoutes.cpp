// The routes of the Help commands: the help pages through the help router, the release notes
// and the maker's web pages on the desktop. About is routed with the main window's commands.
#include <QUrl>

#include "app/ActionListMain.h"
#include "app/HelpSystem.h"
#include "app/MainWindow.h"

namespace qv {

void ActionListMain::CreateHelpRoutes() {
    auto* help = new THelpSystem(main_);
    help_ = help;
    Route("actShowHelp", [help] { help->ShowTopic(kShowHelpTopic); });
    Route("actUsingHelp", [help] { help->ShowTopic(kUsingHelpTopic); });
    Route("actReleaseNotes", [help] { help->OpenReleaseNotes(); });
    Route("actVudWeb", [] { THelpSystem::OpenUrl(QUrl(QString::fromLatin1(kMakerHomePage))); });
    Route("actSendFeedback", [] { THelpSystem::OpenUrl(QUrl(QString::fromLatin1(kMakerContactPage))); });
    // Context help on a menu entry or toolbar button asks its command's page: the command
    // actions carry their help contexts themselves (BarActionValues).
}

}  // namespace qv
