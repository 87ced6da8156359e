// A treatment and a user batch run from the document window on the corundum scan: the treatment's
// dialog, its preview and base points in the graphics, the refused close, the queued end; then the
// Default batch on the window's event loop. With QV_SCREENSHOT_DIR set the window and the dialog
// are written there as PNG files.
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "WindowEnvironment.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "formats/StagingDocument.h"
#include "treatments/CorrectBackground.h"
#include "treatments/TreatmentClasses.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv {
namespace {

// Pixels of the colour 0x00BBGGRR in Image.
int CountBgrColour(const QImage& Image, std::int32_t Colour) {
    const QRgb rgb = qRgb(Colour & 0xFF, (Colour >> 8) & 0xFF, (Colour >> 16) & 0xFF);
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) n += Image.pixel(x, y) == rgb;
    return n;
}

void Shoot(QWidget& Widget, const char* Name) {
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
        Widget.grab().save(QString::fromUtf8(folder) + "/" + Name + ".png");
}

TEST(TreatmentWindow, BackgroundCorrectionAndDefaultBatchRunFromTheWindow) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    TTreatment::FreeTreatmentClassList();
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    RegisterTreatmentDialogs();

    StagingDocument staged;
    ASSERT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", staged, GetUserSettings()), 0);
    QMdiArea area;
    area.resize(1100, 800);
    area.show();
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QPointer<QMdiSubWindow> sub = DocumentWindow::AddToArea(area, window);
    sub->resize(1000, 700);
    sub->show();
    TPeakTable noPeaks;
    window->AdoptPeaksAndScan(noPeaks, staged.Scans[0]);
    DocumentController& controller = window->Controller();
    Document& doc = controller.Doc();
    doc.Options.RADIATION = staged.Options.RADIATION;
    doc.Views.MainView = kViewAnalyze;
    const TDynamicIntegerarray counts = doc.Scans[0].IOBS;

    controller.Processing().StartTreatment("actCorrectBackground");
    auto* background = dynamic_cast<TCorrectBackground*>(controller.Processing().RunningTreatment());
    ASSERT_NE(background, nullptr);
    TfrmTreatment& form = *background->FobjTreatmentForm;
    auto* dialog = dynamic_cast<QDialog*>(form.View.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    form.cmdActionClick();
    ASSERT_EQ(doc.Scans[0].IPREVIEW.size(), counts.size());
    EXPECT_FALSE(background->FudtBasePointIndices.empty());

    // The graphics draw the preview curve and the base points of the running correction.
    QCoreApplication::processEvents();
    window->Graphics().Main()->PaintMainGraphics();
    const QImage& bitmap = window->Graphics().Main()->MainBitmap();
    EXPECT_GT(CountBgrColour(bitmap, GetUserSettings().IPreviewColor), 200);
    EXPECT_GT(CountBgrColour(bitmap, 0x00FF00), 50);
    Shoot(*sub, "treatment-preview");
    Shoot(*dialog, "treatment-dialog");

    EXPECT_FALSE(sub->close()) << "the window refuses to close while the treatment runs";
    doc.Closing = false;

    form.cmdAcceptClick();
    EXPECT_EQ(controller.Processing().RunningTreatment(), background) << "freed only on the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.Processing().RunningTreatment() == nullptr; }, 60000));
    EXPECT_FALSE(doc.Busy());
    EXPECT_TRUE(doc.Scans[0].BACKGROUNDSUBTRACTED);
    EXPECT_NE(doc.Scans[0].IOBS, counts);
    window->Graphics().Main()->PaintMainGraphics();
    EXPECT_LT(CountBgrColour(window->Graphics().Main()->MainBitmap(), 0x00FF00), 5) << "no base points after the run";

    // The Default batch (background, peak search) on the window's event loop.
    controller.ExecuteUndo();
    ASSERT_EQ(doc.Scans[0].IOBS, counts);
    bool ended = false;
    ASSERT_TRUE(controller.Processing().ExecuteUserBatch("Default", [&ended](std::exception_ptr e) {
        EXPECT_FALSE(e);
        ended = true;
    }));
    EXPECT_TRUE(doc.Busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 60000));
    EXPECT_GT(doc.PeakTable->NOOFPEAKS, 5);
    EXPECT_EQ(doc.UndoStack[0].Caption, "Batch Default");
    window->DocumentChanged();
    Shoot(*sub, "batch-default");

    env.notifier.Answer(mbNo);
    EXPECT_TRUE(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TTreatment::FreeTreatmentClassList();
    ClearTreatmentFormFactories();
}

}  // namespace
}  // namespace qv
