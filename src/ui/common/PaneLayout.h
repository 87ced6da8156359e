#pragma once
// The stored layout of a dockable pane: where it is, whether it floats in a window of its own and
// whether it is shown.
#include "core/UserSettings.h"

class QWidget;

namespace qv {

// The pane's left, top, width and height, whether it floats and whether it is visible. A
// floating pane (a floating dock widget, or any pane that is a window of its own) gives the
// position of its floating window; a docked one its position in its parent.
void GetPaneLayout(const QWidget& Pane, TPaneLayout& Layout);
// A layout that floats: the pane floats in a window at (Left, Top) with the stored width and
// height and takes the stored visibility. A docked layout changes nothing.
void ApplyPaneLayout(QWidget& Pane, const TPaneLayout& Layout);

}  // namespace qv
