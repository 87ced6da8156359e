#include "core/Boundary.h"

namespace qv {

void ShowDefectNoThrow(Notifier& N, const AssertionFailure& Defect) noexcept {
    try {
        ShowError(N, Defect.what());
    } catch (...) {  // boundary: the box that shows a defect failed in a destructor; nothing is left to tell
    }
}

}  // namespace qv
