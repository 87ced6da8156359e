#pragma once
// The image of one of the main window's actions, for the settings dialogs that show actions.
#include <string>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace qv {

// The image of the main window's action Name (none when there is no such action).
inline QIcon ActionIcon(const std::string& Name) {
    if (Name.empty()) return {};
    const QString objectName = QString::fromStdString(Name);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* action = w->findChild<QAction*>(objectName)) return action->icon();
    return {};
}

}  // namespace qv
