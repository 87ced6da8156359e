#pragma once
// The number edits of the treatment dialogs that validate their value (the set's fields edited
// in the dialogs): an empty text reads as 0, a text that is no number as the minimum, and a
// value outside the limits becomes the nearer limit. Leaving the edit shows the value read.
#include <string>

#include "treatments/SlitConversionForms.h"

namespace qv {

// The value the text of Edit stands for (see above).
double ValidatedValue(const SlitEdit& Edit);
// Leaving the edit: Value := ValidatedValue and the text shows it.
void LeaveValidated(SlitEdit& Edit);
// An edit with limits and decimals showing Value.
SlitEdit MakeRealEdit(double Minimum, double Maximum, int Decimals, double Value, bool Enabled = true);

}  // namespace qv
