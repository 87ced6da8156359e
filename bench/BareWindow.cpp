// The yardstick of the start-up benchmark: a bare Qt main window of the program's size, which
// reports its first exposure the way the program does (on the error output, when
// QT_LOGGING_RULES enables "quorvanta.startup.info").
#include <QApplication>
#include <QMainWindow>

#include "FirstExposure.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1024, 768);
    qv::bench::FirstExposure watch;
    window.show();
    watch.Watch(window);
    return QApplication::exec();
}
