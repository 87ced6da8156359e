// The second yardstick of the start-up benchmark: what the program's first paint shows, made of
// Qt's stock widgets the plain way (everything on the main thread, nothing deferred): a menu bar
// of 11 menus holding 174 actions with texts, tips and 13 shortcuts, three toolbars of picture
// buttons (14, 20 and 12), a bar of three read-out cells, a bar with a combo box, a status bar of
// two cells and an MDI work area. Unlike the bare window it draws text, so it loads the font
// configuration and a font before its first paint, as any window with a menu must. It reports
// its first exposure the way the program does.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

#include <vector>

#include "FirstExposure.h"

namespace {
// A simple picture of its own for each command (the program's are drawn from vector images).
QIcon Icon(int i) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor::fromHsv((i * 37) % 360, 200, 160));
    g.drawRect(2, 2, 11, 11);
    g.drawLine(2, 13 - i % 10, 13, 2 + i % 7);
    return QIcon(p);
}
}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Equivalent window"));
    window.resize(1024, 768);
    const char* menus[] = {"&File", "&Edit", "&View", "Treat&ment", "&Reference Patterns", "&Analysis",
                           "Re&ports", "&Tools", "&Customize", "&Window", "&Help"};
    const char* keys[] = {"Ctrl+N", "Ctrl+O", "Ctrl+I", "Ctrl+S", "Ctrl+P", "Ctrl+Z", "Ctrl+Y",
                          "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+A", "Ctrl+F", "F1"};
    std::vector<QAction*> actions;
    for (int m = 0; m < 11; ++m) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(menus[m]));
        for (int i = 0; i < 16 && actions.size() < 174; ++i) {
            const int n = static_cast<int>(actions.size());
            QAction* a = menu->addAction(QStringLiteral("Command number %1...").arg(n));
            a->setStatusTip(QStringLiteral("Does what command %1 does").arg(n));
            a->setToolTip(a->statusTip());
            a->setWhatsThis(QString::number(1000 + n));
            if (n < 13) a->setShortcut(QKeySequence(QString::fromLatin1(keys[n])));
            a->setIcon(Icon(n));
            actions.push_back(a);
        }
    }
    int next = 0;
    for (int count : {14, 20, 12}) {
        QToolBar* bar = new QToolBar(&window);
        bar->setIconSize(QSize(16, 16));
        for (int i = 0; i < count; ++i) bar->addAction(actions[next++]);
        window.addToolBar(count == 20 ? Qt::LeftToolBarArea : count == 12 ? Qt::BottomToolBarArea : Qt::TopToolBarArea, bar);
        if (count == 14) {
            window.addToolBarBreak();
            QToolBar* readouts = new QToolBar(&window);
            for (const char* t : {"Pos. [\xc2\xb0" "2Th.]:", "Pos. [Sin2(\xc2\xbaTh.)]:", "Counts:"}) {
                auto* l = new QLabel(QString::fromUtf8(t));
                l->setFrameShape(QFrame::StyledPanel);
                l->setFixedWidth(140);
                readouts->addWidget(l);
            }
            window.addToolBar(readouts);
        }
    }
    QToolBar* combo = new QToolBar(&window);
    auto* box = new QComboBox;
    box->addItem(QStringLiteral("Default"));
    combo->addWidget(box);
    window.addToolBar(Qt::BottomToolBarArea, combo);
    window.setCentralWidget(new QMdiArea);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")));
    window.statusBar()->addWidget(new QLabel, 1);
    qv::bench::FirstExposure watch;
    window.show();
    watch.Watch(window);
    return QApplication::exec();
}
