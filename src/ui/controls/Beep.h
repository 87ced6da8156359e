#pragma once
// The system beep of the controls, counted so that tests can see it.

namespace qv {

// QApplication::beep() and one more on the count.
void Beep();
// Beeps since the start of the program.
int BeepCount();

}  // namespace qv
