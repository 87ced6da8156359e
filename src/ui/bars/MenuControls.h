#pragma once
// The controls of the entries that popup menus and bars show beside plain buttons: sub-items and
// containers, a maximised document's system menu, edits and combos, the toolbars list and the
// in-place sub-item. Whoever makes the popup-menu windows of a library (BarMenuWindows) registers
// them first.
namespace qv {

class BarLibrary;

void RegisterMenuControls(BarLibrary& Library);

}  // namespace qv
