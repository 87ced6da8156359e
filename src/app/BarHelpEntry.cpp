#include "app/BarHelpEntry.h"

#include <QPointer>

#include "app/HelpSystem.h"
#include "app/WhatsThis.h"
#include "bars/BarLibrary.h"

namespace qv {

void ConnectBarHelp(BarLibrary& Library, THelpSystem& Help) {
    Library.HelpCommand = [help = QPointer<THelpSystem>(&Help)](int Command, std::int64_t Data) {
        if (help && help->WhatsThis().HelpCommand) help->WhatsThis().HelpCommand(Command, Data);
    };
}

}  // namespace qv
