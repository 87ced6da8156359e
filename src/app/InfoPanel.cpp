#include "app/InfoPanel.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/common/WindowPlacement.h"

namespace qv {

TfrmInfoPanel::TfrmInfoPanel(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), Panel1(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Info Panel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(3);
    QFont font = Panel1->font();
    font.setPointSize(15);
    Panel1->setFont(font);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMargin(16);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TfrmInfoPanel::Timer1Timer);
}

void TfrmInfoPanel::ShowAWhile(const QString& Text, int Seconds) {
    Panel1->setText(Text);
    adjustSize();
    CentreWindow(*this);
    show();
    raise();
    Timer1.start(std::max(Seconds, 0) * 1000);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TfrmInfoPanel::Text() const { return Panel1->text(); }

void TfrmInfoPanel::Timer1Timer() {
    hide();
    Timer1.stop();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace qv
