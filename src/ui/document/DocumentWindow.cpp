#include "ui/document/DocumentWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "ui/graphics/GraphicsView.h"

namespace qv {

DocumentWindow::DocumentWindow(MainWindowServices& mainWindow, DocumentFileChooser& chooser, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(summary_);
    controller_ = std::make_unique<DocumentController>(mainWindow, chooser, *this);
    graphics_ = new GraphicsView(controller_->Doc(), this);
    layout->addWidget(graphics_, 1);
    DocumentChanged();
}

DocumentWindow::~DocumentWindow() = default;

QMdiSubWindow* DocumentWindow::AddToArea(QMdiArea& Area, DocumentWindow* Window) {
    QMdiSubWindow* sub = Area.addSubWindow(Window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(Window->windowTitle());
    return sub;
}

void DocumentWindow::SetCaption(const std::string& Caption) {
    const QString title = QString::fromStdString(Cp1252ToUtf8(Caption));
    setWindowTitle(title);
    if (QWidget* frame = parentWidget(); frame && qobject_cast<QMdiSubWindow*>(frame)) frame->setWindowTitle(title);
}

QString DocumentWindow::SummaryText() const {
    const Document& d = controller_->Doc();
    return QStringLiteral("%1 scan(s), %2 point(s) in the working scan, %3 peak(s), %4 accepted pattern(s)")
        .arg(d.Scans.size())
        .arg(d.Scans[0].IOBS.size())
        .arg(d.PeakTable->NOOFPEAKS)
        .arg(d.SearchParameter.Patterns.size());
}

void DocumentWindow::DocumentChanged() {
    if (summary_ && controller_) summary_->setText(SummaryText());
    Redraw();
}

void DocumentWindow::Redraw() {
    update();
    if (graphics_) graphics_->update();
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    if (controller_->CloseQuery()) event->accept();
    else event->ignore();
}

}  // namespace qv
