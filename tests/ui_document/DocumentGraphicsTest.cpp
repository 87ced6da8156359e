#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../common/ScanPeaks.h"
#include "core/UserSettings.h"
#include "WidgetHelpers.h"
#include "WindowEnvironment.h"
#include "formats/OpenFile.h"
#include "core/GraphicsCoordinates.h"
#include "graphics/ViewModel.h"
#include "graphics/ViewNavigation.h"
#include "numerics/PeakTableSummary.h"
#include "numerics/ScanStatistics.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentGraphicsOutput.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/DockSite.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/ManualRangesDialog.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/PreviewPage.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/graphics/ViewTabBar.h"

namespace qv {
namespace {

using test::Shot;

// The shared scan as the working scan, with peaks at the local maxima that stand well above
// their surroundings (entered by hand, so that they make a profile).
void LoadWithPeaks(Document& doc, const char* file) {
    StagingDocument staging;
    ASSERT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/" + file, staging, GetUserSettings()), 0);
    doc.Scans = staging.Scans;
    CalculateScanStatistics(doc.Scans[0]);
    doc.Options = staging.Options;
    test::PeakMarking m;
    m.MaxPeaks = 60, m.MinTop = 12, m.Ratio = 2, m.Fwhm = 0.12f, m.AreaPerHeight = 0.13f;
    test::MarkLocalPeaks(doc.Scans[0], *doc.PeakTable, m);
    doc.Options.PEAKDISPLAY = 0;
    doc.Options.INTENSCALE = 1;
    doc.Options.ANGLESCALE = 2;
    doc.Options.DIFFSCALE = true;
    doc.Options.DIFFCOLOR = 0x0000FF;
    doc.Options.BACKCOLOR = 0xFFFFFF;
    doc.Options.GRAFBACKCOLOR = 0xFFFFFF;
    doc.Options.CUTINTENSITY = false;
    doc.Scans[0].MPLINECOLOR = 0x800000;
    GenerateProfile(doc, true, GetUserSettings().EtaParameter, GetUserSettings().InstrumentDefaults);
}

void Zoom(Document& doc, float From, float To) { test::ZoomScan(doc.Scans[0], From, To); }

using test::CountColour;

TEST(DocumentGraphics, LabelsSecondaryGraphPeakListAndIntensityZoom) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    for (const char* file : {"CORUNDUM.RD", "schema15-sample.xrdml"}) {
        QMdiArea area;
        area.resize(1400, 1100);
        area.show();
        auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
        QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
        sub->showMaximized();
        Document& doc = window->Controller().Doc();
        LoadWithPeaks(doc, file);
        ASSERT_GT(doc.PeakTable->NOOFPEAKS, 3) << file;
        doc.Views = {kViewAnalyze, kSecondDifferences};
        const bool corundum = std::string(file) == "CORUNDUM.RD";
        if (corundum) Zoom(doc, 36, 150);

        // Without a label set no labels; the document's set labels the peaks.
        doc.LabelPeaksSet.reset();
        window->DocumentChanged();
        QApplication::processEvents();
        EXPECT_EQ(window->CurrentPeakLabels(), nullptr);
        window->Graphics().Main()->PaintMainGraphics();
        const QImage plain = window->Graphics().Main()->MainBitmap().copy();
        doc.LabelPeaksSet = std::make_unique<TPSLabelPeaks>();
        doc.LabelPeaksSet->LabelTypes.reset();
        doc.LabelPeaksSet->LabelTypes.set(1);  // position
        doc.LabelPeaksSet->Font.Color = 0x13579B;
        window->Graphics().Redraw();
        QApplication::processEvents();
        ASSERT_NE(window->CurrentPeakLabels(), nullptr);
        EXPECT_EQ(CountColour(plain, qRgb(0x9B, 0x57, 0x13)), 0) << file;
        EXPECT_GT(CountColour(window->Graphics().Main()->MainBitmap(), qRgb(0x9B, 0x57, 0x13)), 50) << file;

        // The difference plot in the additional graphics, the peak list at the window.
        EXPECT_GT(CountColour(window->Graphics().Second()->SecondBitmap(), qRgb(255, 0, 0)), 50) << file;
        if (corundum) {
            const int top = PeakListTopRow(doc);
            ASSERT_GT(top, 1);
            EXPECT_EQ(window->Panes().PeakListTopRow(), top);
            EXPECT_TRUE(window->Graphics().Panel()->HorizontalBar().isVisible());
        }
        Shot(*sub, corundum ? "corundum-window" : "schema15-window");
        doc.Views.SecondaryView = kSecondOverview;
        window->Graphics().Redraw();
        QApplication::processEvents();
        Shot(*sub, corundum ? "corundum-window-overview" : "schema15-window-overview");

        // Intensity zoom on starts at 0 .. the automatic maximum; off redraws once scaled to the
        // window and keeps the user's SCALE.
        doc.Options.SCALE = false;
        window->Graphics().ToggleCutPeakTops();
        EXPECT_TRUE(doc.Options.CUTINTENSITY);
        EXPECT_EQ(doc.Scans[0].IMINVISIBLE, 0);
        EXPECT_EQ(doc.Scans[0].IMAXVISIBLE, doc.Scans[0].IMAX);
        window->Graphics().ToggleCutPeakTops();
        EXPECT_FALSE(doc.Options.CUTINTENSITY);
        EXPECT_FALSE(doc.Options.SCALE);

        GraphicsMetafiles files;
        window->Output().PaintPreviewPage(0.7f, files);
        EXPECT_GT(files.Main.size(), 0u);
        EXPECT_GT(files.Additional.size(), 0u);
        doc.Modified = false;
        sub->close();
    }
}

TEST(DocumentGraphics, ManualRangesDialogAppliesThroughTheWindow) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    ManualRangesForm form;
    form.InitialStart = 30, form.InitialEnd = 40, form.MaxIntensity = 500;
    form.LowerLimit = 20, form.UpperLimit = 80, form.ScanAxis = 0;
    int applied = 0;
    form.OnApply = [&](ManualRangesForm&) { ++applied; };
    ManualRangesDialog dialog(form);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Manual Ranges"));
    EXPECT_EQ(dialog.LabelText(0), QStringLiteral("&Start pos. [°2Th.]:"));
    EXPECT_EQ(dialog.StartEdit().text(), QStringLiteral("30.0000"));
    EXPECT_EQ(dialog.MaxEdit().text(), QStringLiteral("500.00"));
    EXPECT_FALSE(dialog.LastRangeButton().isEnabled());
    Shot(dialog, "manual-ranges");
    // The end typed before the start: Enter in an edit applies, in order.
    dialog.StartEdit().setText(QStringLiteral("60"));
    dialog.EndEdit().setText(QStringLiteral("50"));
    QTest::keyClick(&dialog.EndEdit(), Qt::Key_Return);
    EXPECT_EQ(applied, 1);
    EXPECT_FLOAT_EQ(form.ResultStart, 50);
    EXPECT_FLOAT_EQ(form.ResultEnd, 60);
    EXPECT_EQ(dialog.StartEdit().text(), QStringLiteral("50.0000"));
    EXPECT_TRUE(dialog.LastRangeButton().isEnabled());
    dialog.LastRangeButton().click();
    EXPECT_EQ(dialog.StartEdit().text(), QStringLiteral("30.0000"));

    // Through the window: the modal dialog's OK applies to the analyze view and zooms the
    // intensity too.
    QMdiArea area;
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
    area.show();
    sub->show();
    Document& doc = window->Controller().Doc();
    LoadWithPeaks(doc, "CORUNDUM.RD");
    doc.Views = {kViewAnalyze, kSecondOverview};
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<ManualRangesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->StartEdit().setText(QStringLiteral("40"));
        d->EndEdit().setText(QStringLiteral("45"));
        d->MinEdit().setText(QStringLiteral("10"));
        d->MaxEdit().setText(QStringLiteral("3000"));
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) b->click();
    });
    window->Graphics().SetManualRanges();
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 40);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 45);
    EXPECT_EQ(doc.Scans[0].IMAXVISIBLE, 3000);
    EXPECT_TRUE(doc.Options.CUTINTENSITY);
    EXPECT_EQ(window->Graphics().Main()->State().LastManualEnd, 45);
    doc.Modified = false;
    sub->close();
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A document window maximised on Area (1400 x 1100, shown) with the shared corundum scan and
// its peaks.
DocumentWindow* ShowCorundum(test::WindowEnvironment& env, QMdiArea& Area) {
    Area.resize(1400, 1100);
    Area.show();
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    DocumentWindow::AddToArea(Area, window)->showMaximized();
    LoadWithPeaks(window->Controller().Doc(), "CORUNDUM.RD");
    window->DocumentChanged();
    return window;
}

TEST(DocumentGraphics, ViewTabsSwitchOnlyToViewsThatCanBeShown) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    DocumentWindow* window = ShowCorundum(env, area);
    Document& doc = window->Controller().Doc();
    ViewTabBar& tabs = *window->Graphics().Tabs();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto click = [&](int tab) { QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(tab).center()); };
    // One scan: the "2D" tab is drawn engraved and a click on it is refused.
    EXPECT_FALSE(tabs.TabEnabled(2));
    click(2);
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
    EXPECT_EQ(tabs.currentIndex(), 4);
    // A second scan: the click switches, with the analyze window carried over.
    Zoom(doc, 30, 40);
    ASSERT_TRUE(window->AppendScan(doc.Scans[0]));
    click(2);
    EXPECT_EQ(doc.Views.MainView, kView2D);
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_FLOAT_EQ(doc.MultiXStart, 30);
    // A double click on the graphics zooms out; the wheel then has nothing to move.
    QTest::mouseDClick(window->Graphics().Main(), Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_FLOAT_EQ(doc.MultiXStart, doc.MultiXFullStart);
    window->Graphics().ApplyNavigation(ZoomPrevious(doc));
    EXPECT_FLOAT_EQ(doc.MultiXStart, 30);
    // The analyze tab brings the scan back in the same window.
    click(4);
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 30);
    // The anchor-scan list follows the window, and the window follows the list.
    window->Graphics().ApplyNavigation(ScrollRight(doc));
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 31);
    EXPECT_EQ(window->Panes().AnchorListTopRow(), doc.Scans[0].ADDON);
    // Filling the lists again (as every change of the document does) leaves the window where it is.
    {
        const TMeasurementParameter before = doc.Scans[0];
        window->DocumentChanged();
        window->DocumentChanged();
        EXPECT_EQ(doc.Scans[0].ADDON, before.ADDON);
        EXPECT_EQ(doc.Scans[0].STARTPOSITION, before.STARTPOSITION);
        EXPECT_EQ(doc.Scans[0].ENDPOSITION, before.ENDPOSITION);
        EXPECT_EQ(window->Panes().AnchorListTopRow(), doc.Scans[0].ADDON);
    }
    window->Panes().SetAnchorListTopRow(1001);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, doc.Scans[0].STARTPOSITIONORG + 1000 * doc.Scans[0].STEP);
    EXPECT_EQ(doc.Scans[0].NOOFDATAPOINTS, 501);
    // Without the isolines view's owner the isolines tab does nothing; with it, the tab asks it.
    const auto isolines = window->Graphics().ShowIsoView;
    window->Graphics().ShowIsoView = nullptr;
    click(0);
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
    bool asked = false;
    window->Graphics().ShowIsoView = [&] {
        asked = true;
        return false;
    };
    click(0);
    EXPECT_TRUE(asked);
    window->Graphics().ShowIsoView = isolines;
    Shot(*window, "view-tabs");
    // A document that stops being busy gets its tabs drawn enabled again at the next idle update,
    // with no other redraw.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    tabs.installEventFilter(&counter);
    doc.Begin(DocumentActivity::Treatment);
    tabs.repaint();
    const int paintsWhileBusy = counter.paints;
    window->Graphics().RefreshViewTabs();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, paintsWhileBusy);  // nothing changed: no repaint
    doc.End(DocumentActivity::Treatment);
    window->Graphics().RefreshViewTabs();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > paintsWhileBusy; }, 60000));
    tabs.removeEventFilter(&counter);
    // The closing animation darkens both pictures one step, or fifteen when the window closes.
    window->Graphics().Main()->repaint();
    const auto red = [&] { return qRed(window->Graphics().Main()->MainBitmap().pixel(3, 3)); };
    const int before = red();
    window->Graphics().FadeOut(false);
    EXPECT_EQ(red(), std::max(before - 12, 0));
    EXPECT_EQ(qRed(window->Graphics().Second()->SecondBitmap().pixel(3, 3)), std::max(before - 12, 0));
    window->Graphics().FadeOut(true);
    EXPECT_EQ(red(), std::max(before - 16 * 12, 0));
}


// The selected view tab is drawn in the document's colours. The 2D view marks the scans selected
// in the scan list with a green stroke right of the plot area, at the bottom of each selected
// scan's strip; pictures carry no mark.
TEST(DocumentGraphics, TwoDViewMarksTheScansSelectedInTheScanList) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    DocumentWindow* window = ShowCorundum(env, area);
    Document& doc = window->Controller().Doc();
    ASSERT_TRUE(window->AppendScan(doc.Scans[0]));
    ASSERT_TRUE(window->AppendScan(doc.Scans[0]));
    for (TMeasurementParameter& s : doc.Scans) s.SCANVISIBLE = true;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ViewTabBar& tabs = *window->Graphics().Tabs();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
    ASSERT_EQ(doc.Views.MainView, kView2D);
    // The selected tab takes the document's graphics colours.
    doc.Options.BACKCOLOR = 0x203040;
    doc.Options.BFONTCOLOR = 0xD0E0F0;
    window->Graphics().Redraw();
    QApplication::processEvents();
    {
        const QImage tabImage = tabs.grab().toImage();
        const QRect r = tabs.tabRect(2);
        EXPECT_EQ(tabImage.pixel(r.right() - 3, r.top() + 3), qRgb(0x40, 0x30, 0x20));
        EXPECT_GT(test::CountColour(tabImage.copy(r), qRgb(0xF0, 0xE0, 0xD0)), 5);
        EXPECT_EQ(test::CountColour(tabImage.copy(tabs.tabRect(4)), qRgb(0x40, 0x30, 0x20)), 0);
    }
    const QRgb green = qRgb(0, 255, 0);
    // The green pixels on the strip bottoms of scans 1..3 (right of the plot area).
    const auto marks = [&] {
        QApplication::processEvents();
        const QImage& image = window->Graphics().Main()->MainBitmap();
        const double W = image.width(), H = image.height();
        std::vector<bool> marked;
        for (int w = 1; w <= 3; ++w) {
            const int y = static_cast<int>(std::nearbyint(H / 1.17) - std::nearbyint((3 - w) * H / 1.33 / 3));
            const int x = static_cast<int>(std::nearbyint(W / 1.049)) + 8;
            marked.push_back(image.pixel(x, y) == green);
        }
        return marked;
    };
    window->Docking().ShowListPage(PaneId::ScanList);
    TSortGrid& grid = window->Panes().Grid(ListKind::Scan);
    ASSERT_TRUE(grid.isVisible());
    // A cell of the name column (a click on the visible column would hide the scan).
    const auto rowPoint = [&](int Row) { return grid.visualRect(grid.model()->index(Row - 1, 3)).center(); };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowPoint(2));
    ASSERT_EQ(CountVisibleScans(doc.Scans), 3);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(3));
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, true}));
    Shot(*window, "view2d-selected-scans");
    // A hidden scan has no strip: the marks follow the visible scans' strips.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowPoint(3));
    doc.Scans[1].SCANVISIBLE = false;
    window->Graphics().Redraw();
    QApplication::processEvents();
    {
        const QImage& image = window->Graphics().Main()->MainBitmap();
        const double W = image.width(), H = image.height();
        const int x = static_cast<int>(std::nearbyint(W / 1.049)) + 8;
        EXPECT_EQ(image.pixel(x, static_cast<int>(std::nearbyint(H / 1.17))), green);  // the lower of two strips
        const int column = test::CountColour(image.copy(x, 0, 1, image.height()), green);
        EXPECT_TRUE(column >= 1 && column <= 3) << column;  // one stroke
    }
    // The picture of the view has no mark.
    QImage picture(800, 600, QImage::Format_RGB32);
    MainGraphicsExtras selected;
    selected.SelectedScanFirst = 1, selected.SelectedScanLast = 3;
    RenderMainGraphics(doc, picture, 800, 600, true, false, selected);
    EXPECT_EQ(test::CountColour(picture.copy(770, 0, 30, 600), green), 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Save As answered with one peak file, all peaks exported.
class ExportPeaksAnswer : public DocumentFileChooser {
public:
    explicit ExportPeaksAnswer(std::string FileName) : fileName_(std::move(FileName)) {}
    std::optional<SaveAsChoice> ChooseSaveAsFile(const std::string&, int, const std::string&, const SaveAsRefusal&) override {
        return SaveAsChoice{fileName_, 1};
    }
    std::optional<PeakExportChoice> ChooseExportPeaks() override { return PeakExportChoiceOf(2); }
    void SetFileName(std::string FileName) { fileName_ = std::move(FileName); }

private:
    std::string fileName_;
};

// The analyze view scaled to what it shows (SCALE, the default) works out the highest peak of a
// zoomed range as it draws: the peak file exported meanwhile is the one of the whole view, its
// strongest peak 100.
TEST(DocumentGraphics, ExportedPeaksDoNotDependOnTheZoom) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ExportPeaksAnswer chooser(env.config.Path("zoomed.UDI"));
    QMdiArea area;
    area.resize(1400, 1100);
    area.show();
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
    sub->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    Document& doc = window->Controller().Doc();
    LoadWithPeaks(doc, "CORUNDUM.RD");
    doc.Views = {kViewAnalyze, kSecondOverview};
    ASSERT_TRUE(doc.Options.SCALE);
    window->DocumentChanged();
    GraphicsView& view = *window->Graphics().Main();
    view.repaint();
    const float highest = MaxPeakHeight(*doc.PeakTable);

    // Drag a zoom box over some 45 to 75 degrees, away from the strongest lines.
    const float fullEnd = doc.Scans[0].ENDPOSITION;
    const int w = view.width(), h = view.height();
    using test::Send;
    Send(view, QEvent::MouseButtonPress, QPoint(w * 35 / 100, h / 5), Qt::LeftButton, Qt::LeftButton);
    Send(view, QEvent::MouseMove, QPoint(w * 52 / 100, h * 4 / 5), Qt::NoButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, QPoint(w * 52 / 100, h * 4 / 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_LT(doc.Scans[0].ENDPOSITION, fullEnd);
    view.repaint();
    ASSERT_GT(doc.PeakTable->PEAKHEIGHTMAX, 0) << "no peak in " << doc.Scans[0].STARTPOSITION << ".."
                                               << doc.Scans[0].ENDPOSITION;
    ASSERT_LT(doc.PeakTable->PEAKHEIGHTMAX, highest) << "the zoomed range holds the strongest peak";
    ASSERT_TRUE(window->Controller().SaveAs());

    window->Graphics().ZoomOut();
    view.repaint();
    EXPECT_FLOAT_EQ(doc.PeakTable->PEAKHEIGHTMAX, highest);
    chooser.SetFileName(env.config.Path("whole.UDI"));
    ASSERT_TRUE(window->Controller().SaveAs());

    const std::string zoomed = test::ReadFileBytes(env.config.Path("zoomed.UDI"));
    const std::string whole = test::ReadFileBytes(env.config.Path("whole.UDI"));
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(zoomed, whole);
    // The strongest peak is written as 100, no peak above it.
    std::istringstream lines(whole.substr(whole.find("Peaks,/")));
    int hundreds = 0, peaks = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 13 || line[0] != ' ') continue;
        const int intensity = std::atoi(line.substr(8).c_str());
        ++peaks;
        hundreds += intensity == 100;
        EXPECT_LE(intensity, 100) << line;
    }
    EXPECT_EQ(peaks, doc.PeakTable->NOOFPEAKS);
    EXPECT_GE(hundreds, 1);
    doc.Modified = false;
    sub->close();
}

}  // namespace
}  // namespace qv
