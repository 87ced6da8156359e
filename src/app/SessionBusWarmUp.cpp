#include "app/SessionBusWarmUp.h"

#include <QGuiApplication>
#include <QString>

#ifdef QV_HAVE_QTDBUS
#include <QDBusConnection>
#endif

#include <system_error>

namespace qv {

SessionBusWarmUp::SessionBusWarmUp() {
#ifdef QV_HAVE_QTDBUS
    const QString platform = QGuiApplication::platformName();
    if (platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    try {
        thread_ = std::thread([] { QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt connects when the window is first shown, as before.
    }
#endif
}

SessionBusWarmUp::~SessionBusWarmUp() { Wait(); }

void SessionBusWarmUp::Wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace qv
