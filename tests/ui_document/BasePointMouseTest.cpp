// Base points of the background determination edited with the mouse on the main graphics of a
// document window showing CORUNDUM.RD: added, moved and deleted on the manual page, drawn where
// the mouse put them, and kept as the background when the determination is accepted.
#include <algorithm>
#include <cmath>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "WidgetHelpers.h"
#include "core/UserSettings.h"
#include "WindowEnvironment.h"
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

// The pixels of the base-point colour (green) in the 11 x 11 box around At.
int GreenAround(const QImage& Image, QPoint At) {
    int n = 0;
    for (int y = At.y() - 5; y <= At.y() + 5; ++y)
        for (int x = At.x() - 5; x <= At.x() + 5; ++x)
            n += Image.valid(x, y) && Image.pixel(x, y) == qRgb(0, 0xFF, 0);
    return n;
}

// The base point of Indices that Before does not hold, or -1.
std::int32_t NewIndex(const TDynamicIntegerarray& Before, const TDynamicIntegerarray& Indices) {
    for (std::int32_t i : Indices)
        if (std::find(Before.begin(), Before.end(), i) == Before.end()) return i;
    return -1;
}

// A document window with CORUNDUM.RD in the analysis view and the background determination
// running on its manual page, in the edit mode of the radio button Caption.
struct ManualBackground {
    explicit ManualBackground(const char* Caption) {
        TTreatment::FreeTreatmentClassList();
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        RegisterTreatmentDialogs();
        StagingDocument staged;
        EXPECT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", staged, GetUserSettings()), 0);
        area.resize(1100, 800);
        area.show();
        window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
        sub = DocumentWindow::AddToArea(area, window);
        sub->resize(1000, 700);
        sub->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sub));
        TPeakTable noPeaks;
        window->AdoptPeaksAndScan(noPeaks, staged.Scans[0]);
        Doc().Options.RADIATION = staged.Options.RADIATION;
        Doc().Views.MainView = kViewAnalyze;
        window->Controller().Processing().StartTreatment("actCorrectBackground");
        background = dynamic_cast<TCorrectBackground*>(window->Controller().Processing().RunningTreatment());
        if (!background) return;
        dialog = dynamic_cast<QDialog*>(background->FobjTreatmentForm->View.get());
        if (!dialog || !dialog->findChild<QTabWidget*>()) return;
        dialog->findChild<QTabWidget*>()->setCurrentIndex(1);  // "Ma&nual": base points at the minima
        if (QAbstractButton* mode = Radio(Caption)) mode->click();
    }
    ~ManualBackground() {
        if (window->Controller().Processing().RunningTreatment()) background->FobjTreatmentForm->cmdCloseClick();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->Controller().Processing().RunningTreatment() == nullptr; }, 60000));
        env.notifier.Answer(mbNo);
        if (sub) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TTreatment::FreeTreatmentClassList();
        ClearTreatmentFormFactories();
    }
    Document& Doc() { return window->Controller().Doc(); }
    QAbstractButton* Radio(const char* Caption) {
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == QString::fromUtf8(Caption)) return b;
        return nullptr;
    }
    const TDynamicIntegerarray& Indices() const { return background->FudtBasePointIndices; }
    // The pixel column of a point index of the whole scan.
    int PixelOf(std::int32_t Index) {
        const TMeasurementParameter& s = Doc().Scans[0];
        const double position = s.STARTPOSITIONORG + Index * static_cast<double>(s.STEP);
        const int w = window->Graphics().Main()->width();
        return static_cast<int>(
            std::lround((position - s.STARTPOSITION) / (s.ENDPOSITION - s.STARTPOSITION) * (w / 1.185) + w / 9.1));
    }

    test::WindowEnvironment env;
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    QMdiArea area;
    DocumentWindow* window = nullptr;
    QPointer<QMdiSubWindow> sub;
    TCorrectBackground* background = nullptr;
    QDialog* dialog = nullptr;
};

TEST(BasePointMouse, AddedAndMovedWhereTheMouseIsAndKeptOnAccept) {
    ManualBackground f("A&dd base points");
    ASSERT_NE(f.dialog, nullptr);
    ASSERT_EQ(f.background->GetBasePointEditMode(), 0);
    Document& doc = f.Doc();
    const TMeasurementParameter& scan = doc.Scans[0];
    const TDynamicIntegerarray counts = scan.IOBS;
    const float start = scan.STARTPOSITION, end = scan.ENDPOSITION;
    GraphicsView& view = *f.window->Graphics().Main();
    const int w = view.width(), h = view.height();
    const auto positionAt = [&](int x) { return start + (x - w / 9.1) / (w / 1.185) * (end - start); };
    const auto positionOf = [&](std::int32_t index) { return scan.STARTPOSITIONORG + index * static_cast<double>(scan.STEP); };
    const auto countOf = [&](std::int32_t index) {
        const auto at = std::find(f.Indices().begin(), f.Indices().end(), index) - f.Indices().begin();
        return f.background->FudtBasePointValues[static_cast<std::size_t>(at)];
    };
    const auto paint = [&]() -> const QImage& {
        QCoreApplication::processEvents();
        view.PaintMainGraphics();
        return view.MainBitmap();
    };

    // Add: a point high above the background, in the middle of the plot, at the scan position
    // and the height under the mouse; the click neither zooms nor changes the document.
    const QPoint at(w / 2, h / 3);
    ASSERT_EQ(GreenAround(paint(), at), 0);
    const TDynamicIntegerarray before = f.Indices();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(f.Indices().size(), before.size() + 1);
    const std::int32_t added = NewIndex(before, f.Indices());
    ASSERT_GE(added, 0);
    EXPECT_NEAR(positionOf(added), positionAt(at.x()), 1.5 * scan.STEP);
    const std::int32_t addedCount = countOf(added);
    EXPECT_GT(addedCount, *std::max_element(counts.begin(), counts.end()) / 4) << "the height of the mouse, not a count";
    EXPECT_GT(GreenAround(paint(), at), 0) << "drawn under the mouse";
    EXPECT_EQ(scan.STARTPOSITION, start);
    EXPECT_EQ(scan.ENDPOSITION, end);
    EXPECT_EQ(scan.IOBS, counts);

    // Left of the plot's axis nothing is added.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(w / 20, h / 3));
    EXPECT_EQ(f.Indices().size(), before.size() + 1);

    // Move: the point pressed, dragged down and let go takes the new height at its place.
    f.Radio("M&ove base points")->click();
    ASSERT_EQ(f.background->GetBasePointEditMode(), 1);
    const QPoint lower(at.x(), at.y() + h / 6);
    test::Send(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    test::Send(view, QEvent::MouseMove, lower, Qt::NoButton, Qt::LeftButton);
    test::Send(view, QEvent::MouseButtonRelease, lower, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(f.Indices().size(), before.size() + 1);
    const std::int32_t moved = NewIndex(before, f.Indices());
    EXPECT_NEAR(moved, added, 1);
    const std::int32_t movedCount = countOf(moved);
    EXPECT_LT(movedCount, addedCount);
    EXPECT_GT(GreenAround(paint(), lower), 0);
    EXPECT_EQ(scan.ENDPOSITION, end);

    // Accepted without Subtract: the counts stay, the background runs through the moved point.
    f.background->FobjTreatmentForm->cmdAcceptClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->Controller().Processing().RunningTreatment() == nullptr; }, 60000));
    EXPECT_EQ(doc.Scans[0].IOBS, counts);
    ASSERT_EQ(doc.Scans[0].IBACKGR.size(), counts.size());
    EXPECT_EQ(doc.Scans[0].IBACKGR[static_cast<std::size_t>(moved)], movedCount);
}

// Delete: a click over an inner base point removes it; over the first one, nothing.
TEST(BasePointMouse, DeleteRemovesTheInnerPointUnderTheMouse) {
    ManualBackground f("D&elete base points");
    ASSERT_NE(f.dialog, nullptr);
    ASSERT_EQ(f.background->GetBasePointEditMode(), 2);
    GraphicsView& view = *f.window->Graphics().Main();
    const int h = view.height();
    const float end = f.Doc().Scans[0].ENDPOSITION;
    const TDynamicIntegerarray points = f.Indices();
    ASSERT_GT(points.size(), 4u);
    const std::int32_t middle = points[points.size() / 2];
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(f.PixelOf(middle), h / 2));
    EXPECT_EQ(std::count(f.Indices().begin(), f.Indices().end(), middle), 0);
    EXPECT_EQ(f.Indices().front(), points.front());
    EXPECT_EQ(f.Indices().back(), points.back());
    const TDynamicIntegerarray left = f.Indices();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(f.PixelOf(points.front()), h / 2));
    EXPECT_EQ(f.Indices(), left);
    EXPECT_EQ(f.Doc().Scans[0].ENDPOSITION, end) << "a click does not zoom";
}

}  // namespace
}  // namespace qv
