#include "ui/controls/Beep.h"

#include <QApplication>

namespace qv {

namespace {
int beeps = 0;
}

void Beep() {
    ++beeps;
    QApplication::beep();
}

int BeepCount() { return beeps; }

}  // namespace qv
