#include "app/Startup.h"

#include <QLocale>

#include "core/NumberText.h"

namespace qv {

void InitialiseProgram() {
    // Numbers shown to the user follow the user's locale; stored numbers never do.
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80) SetDisplayDecimalSeparator(point.at(0).toLatin1());
}

void FinaliseProgram() {}

}  // namespace qv
