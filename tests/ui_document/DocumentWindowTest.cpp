#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "WindowEnvironment.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"

namespace qv {
namespace {

// The Save As dialog answered with one name, every other dialog cancelled.
class SaveAsAnswer : public DocumentFileChooser {
public:
    explicit SaveAsAnswer(std::string FileName) : fileName_(std::move(FileName)) {}
    std::optional<SaveAsChoice> ChooseSaveAsFile(const std::string&, int, const std::string&, const SaveAsRefusal&) override {
        return SaveAsChoice{fileName_, 1};
    }

private:
    std::string fileName_;
};

TEST(DocumentWindow, ASaveOnClosingThatFailsByAnErrorKeepsTheWindowAndItsChanges) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    area.show();
    // The XML measurement refuses a scan without a scan mode by an error.
    SaveAsAnswer chooser(env.config.Path("out.XRDML"));
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, chooser);
    QPointer<QMdiSubWindow> sub = DocumentWindow::AddToArea(area, window);
    sub->show();
    {
        Document& doc = window->Controller().Doc();
        TMeasurementParameter& scan = doc.Scans[0];
        scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
        scan.STEP = 0.1f;
        scan.ENDPOSITION = scan.ENDPOSITIONORG = 10.9f;
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 10;
        scan.IOBS.assign(10, 100);
        scan.SCANTYPE = "";
        doc.Modified = true;
    }
    env.notifier.Answer(mbYes);
    EXPECT_FALSE(sub->close());
    ASSERT_FALSE(sub.isNull());
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(window->Doc().Modified);
    EXPECT_EQ(env.notifier.Messages(MsgKind::Error).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(env.config.Path("out.XRDML")));

    env.notifier.Answer(mbNo);
    EXPECT_TRUE(sub->close());
}

TEST(DocumentWindow, ShowsItsDocumentAndClosesOnlyWhenTheControllerAgrees) {
    test::WindowEnvironment env;
    RecordingNotifier& notifier = env.notifier;
    MainWindowServices& mainWindow = env.mainWindow;
    DocumentFileChooser& chooser = env.chooser;  // every dialog cancelled

    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    area.show();

    auto* window = new DocumentWindow(env.workspace, mainWindow, chooser);
    QPointer<QMdiSubWindow> sub = DocumentWindow::AddToArea(area, window);
    sub->show();
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Untitled1.CAF"));
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("1 scan(s), 0 point(s) in the working scan, 0 peak(s), 0 accepted pattern(s)");
    }));
    // The window shows a document the workspace holds.
    EXPECT_EQ(env.workspace.Documents(), std::vector<DocumentController*>{&window->Controller()});

    // The graphics show the working scan once it has data.
    ASSERT_NE(window->Graphics().Main(), nullptr);
    window->Graphics().Main()->resize(400, 300);
    {
        Document& doc = window->Controller().Doc();
        TMeasurementParameter& scan = doc.Scans[0];
        scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
        scan.STEP = 0.1f;
        scan.ENDPOSITION = scan.ENDPOSITIONORG = 19.9f;
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 100;
        for (int i = 0; i < 100; ++i) scan.IOBS.push_back(i % 10 == 0 ? 1000 : 10);
        scan.IMINORG = 10, scan.IMAXORG = 1000;
        doc.Views.MainView = 1;
        doc.Options.INTENSCALE = 1, doc.Options.ANGLESCALE = 2;
        doc.Options.GRAFBACKCOLOR = 0xFFFFFF, doc.Options.BACKCOLOR = 0xFFFFFF;
        scan.MPLINECOLOR = 0x0000FF;
    }
    window->DocumentChanged();
    window->Graphics().Main()->PaintMainGraphics();
    const QImage& bitmap = window->Graphics().Main()->MainBitmap();
    int red = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) red += bitmap.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 100);

    window->Controller().DoUndoBackUp("Edit");
    ASSERT_TRUE(window->Doc().Modified);
    notifier.Answer(mbCancel);
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(notifier.MessageTexts().back(), "Do you want to save the changes you made to Untitled1.CAF?");
    // Yes leads to Save As, which is cancelled: the window stays.
    notifier.Answer(mbYes);
    EXPECT_FALSE(sub->close());

    notifier.Answer(mbNo);
    EXPECT_TRUE(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_TRUE(env.workspace.Documents().empty());
    EXPECT_FALSE(std::filesystem::exists(UndoFileName(GetUserSettings(), 1, 1)));
}

// A maximized document fills the area whatever its panes hold: when the area gets lower than the
// panes would like (a smaller main window, bars moving in or out), the panes shrink and the area
// does not start to scroll.
TEST(DocumentWindow, AMaximizedDocumentFollowsTheAreaWhenItGetsLower) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.resize(900, 800);
    area.show();
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
    sub->showMaximized();
    QApplication::processEvents();
    for (const QSize size : {QSize(900, 300), QSize(400, 250), QSize(900, 800)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        area.resize(size);
        QApplication::processEvents();
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(sub->size(), area.viewport()->size());
        EXPECT_FALSE(area.verticalScrollBar()->isVisible());
        EXPECT_FALSE(area.horizontalScrollBar()->isVisible());
    }
    window->Controller().Doc().Modified = false;
}

// Each graphics draws its picture into its own size, so the size must be what the user sees: in a
// low document (a small main window, tiled documents) the main and the additional graphics shrink
// with their panes instead of keeping a taller size of their own whose lower part (frame, position
// axis) the pane cuts off, and they keep their share of the window.
TEST(DocumentWindow, TheGraphicsShrinkWithTheirPanesInALowDocument) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    area.resize(900, 800);
    area.show();
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
    sub->showMaximized();
    QApplication::processEvents();
    // Every ancestor up to the document window holds the whole widget.
    const auto shownWhole = [window](const QWidget* widget) {
        for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            const QRect rect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
            if (!ancestor->rect().contains(rect)) return false;
            if (ancestor == window) break;
        }
        return true;
    };
    const auto* graphics = window->findChild<GraphicsView*>();
    const auto* second = window->findChild<SecondGraphicsView*>();
    ASSERT_TRUE(graphics && second);
    for (const QSize size : {QSize(900, 800), QSize(720, 420), QSize(900, 300)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        area.resize(size);
        QApplication::processEvents();
        EXPECT_TRUE(shownWhole(graphics)) << graphics->height() << " in " << graphics->parentWidget()->height();
        EXPECT_TRUE(shownWhole(second)) << second->height() << " in " << second->parentWidget()->height();
        // Every pane gives up room: the lists pane does not keep its full height at the cost of
        // the graphics.
        EXPECT_GT(graphics->height(), window->height() / 5) << graphics->height() << " of " << window->height();
        EXPECT_GT(second->height(), window->height() / 15) << second->height() << " of " << window->height();
    }
    window->Controller().Doc().Modified = false;
}

}  // namespace
}  // namespace qv
