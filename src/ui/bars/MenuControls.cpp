/*
 * Fills a BarLibrary with the controls menus need by passing it in turn to the register function
 * of each kind.
 */
#include "ui/bars/MenuControls.h"

#include "ui/bars/EditControl.h"
#include "ui/bars/ExtSubItemControls.h"
#include "ui/bars/MdiMergeWatcher.h"
#include "ui/bars/SubItemControl.h"

namespace qv {

void RegisterMenuControls(BarLibrary& Library) {
    RegisterSubItemControls(Library);
    RegisterSystemMenuControl(Library);
    RegisterEditControls(Library);
    RegisterExtSubItemControls(Library);
}

}  // namespace qv
