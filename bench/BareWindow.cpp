// The yardstick of the start-up benchmark: a bare Qt main window of the program's size, which
// reports its first exposure the way the program does (on the error output, when
// QT_LOGGING_RULES enables "quorvanta.startup.info").
#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QWindow>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "quorvanta.startup", QtWarningMsg)

class FirstExposure : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            qCInfo(lcStartup, "Main window exposed");
            watched->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1024, 768);
    FirstExposure watch;
    window.show();
    if (window.windowHandle()->isExposed()) qCInfo(lcStartup, "Main window exposed");
    else window.windowHandle()->installEventFilter(&watch);
    return QApplication::exec();
}
