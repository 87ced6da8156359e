#include "ui/bars/PopupDeletion.h"

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace qv {

namespace {

// The bar windows' handlings under way (on the window thread, where the bars live), and what
// waits for their end.
int gHandlings = 0;
std::vector<QPointer<QObject>>& Waiting() {
    static std::vector<QPointer<QObject>> waiting;
    return waiting;
}

}  // namespace

BarEventHandling::BarEventHandling() { ++gHandlings; }

BarEventHandling::~BarEventHandling() {
    if (--gHandlings > 0) return;
    for (QPointer<QObject>& object : std::exchange(Waiting(), {}))
        if (!object.isNull()) object->deleteLater();
}

void DeleteAfterBarEvents(QObject& Object) {
    if (gHandlings > 0) Waiting().emplace_back(&Object);
    else Object.deleteLater();
}

}  // namespace qv
