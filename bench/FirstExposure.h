#pragma once
// The start-up benchmark's yardstick windows report their first exposure the way the program
// does: one line on the error output when QT_LOGGING_RULES enables "quorvanta.startup.info".
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>

namespace qv::bench {

inline const QLoggingCategory& StartupCategory() {
    static const QLoggingCategory category("quorvanta.startup", QtWarningMsg);
    return category;
}

inline void ReportExposure() { qCInfo(StartupCategory, "Main window exposed"); }

// Reports the first exposure of a shown window, at once when it is exposed already.
class FirstExposure : public QObject {
public:
    void Watch(QWidget& Window) {
        QWindow* handle = Window.windowHandle();
        if (!handle || handle->isExposed()) ReportExposure();
        else handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            ReportExposure();
            watched->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace qv::bench
