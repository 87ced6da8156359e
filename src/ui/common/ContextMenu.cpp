/*
 * Runs a popup menu to its end, then deletes it through a guarded pointer that reads null if it
 * died meanwhile.
 */
#include "ui/common/ContextMenu.h"

#include <QMenu>
#include <QPoint>
#include <QPointer>

namespace qv {

void RunContextMenu(QMenu* Menu, const QPoint& Global) {
    if (Menu == nullptr) return;
    Menu->setAttribute(Qt::WA_DeleteOnClose, false);
    const QPointer<QMenu> menu(Menu);
    Menu->exec(Global);
    delete menu.data();
}

}  // namespace qv
