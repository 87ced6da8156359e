#pragma once
// The document window: one Document shown in a QMdiSubWindow. The window keeps only widget code;
// every operation goes to its DocumentController, and the controller reaches the window back
// through the DocumentView interface. The client area shows the main graphics under a one-line
// summary of the document; the panes are added by their own views.
#include <memory>

#include <QWidget>

#include "document/DocumentController.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace qv {

class GraphicsView;

class DocumentWindow : public QWidget, public DocumentView {
    Q_OBJECT
public:
    DocumentWindow(MainWindowServices& mainWindow, DocumentFileChooser& chooser, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    DocumentController& Controller() { return *controller_; }
    const Document& Doc() const { return controller_->Doc(); }

    // A new sub-window of Area holding Window (which it owns and deletes when it closes).
    static QMdiSubWindow* AddToArea(QMdiArea& Area, DocumentWindow* Window);

    // --- DocumentView -------------------------------------------------------------------------
    void SetCaption(const std::string& Caption) override;
    void DocumentChanged() override;
    void Redraw() override;

    // The summary text shown in the client area.
    QString SummaryText() const;
    // The main graphics.
    GraphicsView* Graphics() const { return graphics_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* summary_ = nullptr;
    GraphicsView* graphics_ = nullptr;
    std::unique_ptr<DocumentController> controller_;
};

}  // namespace qv
