#pragma once
// The pane fields of the command state from the active document window's dock site.
#include "commands/Commands.h"

namespace qv {

class DocumentWindow;

void FillPaneState(DocumentCommandState& State, const DocumentWindow& Window);

}  // namespace qv
