#include "ui/treatments/QtCompletionDispatcher.h"

#include <QMetaObject>

namespace qv {

void QtCompletionDispatcher::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(&context_, [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

}  // namespace qv
