#pragma once
// How the program shows a context menu. The command the user chooses runs from inside the menu's
// own key or mouse handler, and a command may run an event loop of its own (a dialog, a long
// operation that lets its Cancel button through). A menu that deletes itself when it closes would
// be deleted in that loop while its handler still uses it; Qt's handler then writes into the freed
// menu and drops a reference of the command's action a second time, which later corrupts the heap.
// So a context menu lives until it has returned, and only then goes.
class QMenu;
class QPoint;

namespace qv {

// Shows Menu (which the call takes over) at the screen position Global, waits until it has closed
// and its command has run, and deletes it. A menu deleted meanwhile with its parent is not deleted
// again.
void RunContextMenu(QMenu* Menu, const QPoint& Global);

}  // namespace qv
