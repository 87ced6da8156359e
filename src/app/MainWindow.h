#pragma once
#include <QMainWindow>

namespace qv {

// The main window of the application; its menus, panes and document windows come later.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
};

}  // namespace qv
