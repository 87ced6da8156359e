#include "app/BarHelpEntry.h"

#include <QCursor>
#include <QPointer>

#include "app/HelpSystem.h"
#include "app/WhatsThis.h"
#include "bars/BarHelp.h"
#include "bars/BarLibrary.h"

namespace qv {

void ConnectBarHelp(BarLibrary& Library, const BarHelpWindows& Windows, THelpSystem& Help) {
    Library.HelpCommand = [help = QPointer<THelpSystem>(&Help)](int Command, std::int64_t Data) {
        if (help && help->WhatsThis().HelpCommand) help->WhatsThis().HelpCommand(Command, Data);
    };
    Help.WhatsThis().BarsTakeF1 = [library = &Library, windows = &Windows] {
        const QPoint p = QCursor::pos();
        return BarsTakeHelp(*library, *windows, {p.x(), p.y()});
    };
}

void DisconnectBarHelp(THelpSystem& Help) { Help.WhatsThis().BarsTakeF1 = nullptr; }

}  // namespace qv
