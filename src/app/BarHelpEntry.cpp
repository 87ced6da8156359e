/*
 * Wires two callbacks between the bars and the help system, one in each direction, and decides
 * from window activation and stacking whether F1 belongs to a given bar.
 */
#include "app/BarHelpEntry.h"

#include <QApplication>
#include <QCursor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "app/HelpSystem.h"
#include "app/WhatsThis.h"
#include "bars/BarHelp.h"
#include "bars/BarLibrary.h"

namespace qv {

void ConnectBarHelp(BarLibrary& Library, const BarHelpWindows& Windows, THelpSystem& Help) {
    Library.HelpCommand = [help = QPointer<THelpSystem>(&Help)](int Command, std::int64_t Data) {
        if (help && help->WhatsThis().HelpCommand) help->WhatsThis().HelpCommand(Command, Data);
    };
    // Unlike the guarded help pointer above, these are bare pointers that nothing clears, so the
    // callback must be removed before either object is destroyed.
    Help.WhatsThis().BarsTakeF1 = [library = &Library, windows = &Windows] {
        const QPoint p = QCursor::pos();
        return BarsTakeHelp(*library, *windows, {p.x(), p.y()});
    };
}

void DisconnectBarHelp(THelpSystem& Help) { Help.WhatsThis().BarsTakeF1 = nullptr; }

bool HelpPointOnBar(const QWidget& Bar, const QWidget& Owner, const QPoint& At) {
    const QWidget* barWindow = Bar.window();
    const QWidget* active = QApplication::activeWindow();
    // A null active window passes this test, so when no window of the program has the keyboard,
    // the point alone decides.
    if (active != nullptr && active != &Owner && active != barWindow) return false;
    // The window the screen shows at the point, in the stacking order of the window system.
    return QApplication::topLevelAt(At) == barWindow;
}

}  // namespace qv
