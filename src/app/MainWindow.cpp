#include "app/MainWindow.h"

#include "core/Product.h"

namespace qv {

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowTitle(QString::fromLatin1(kProductTitle));
    resize(1024, 768);
}

}  // namespace qv
