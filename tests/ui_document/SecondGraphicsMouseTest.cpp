// The mouse in the secondary graphics of a document window, with events sent to the offscreen
// area: picks and their popup, the peak list's click, the overview frame and the read-outs.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "../common/ScanPeaks.h"
#include "core/UserSettings.h"
#include "WidgetHelpers.h"
#include "WindowEnvironment.h"
#include "core/GraphicsCoordinates.h"
#include "formats/OpenFile.h"
#include "graphics/ViewModel.h"
#include "numerics/ScanStatistics.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/SecondGraphicsMouse.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"

namespace qv {
namespace {

// The main window's read-outs as the graphics set them.
struct RecordingMain : MainWindowServices {
    // All texts start empty, so a comparison with "" holds both when a read-out was never set and
    // when it was cleared.
    std::string status, position, position2, intensity;
    void SetStatusText(const std::string& t) override { status = t; }
    void SetPositionText(const std::string& t) override { position = t; }
    void SetPosition2Text(const std::string& t) override { position2 = t; }
    void SetIntensityText(const std::string& t) override { intensity = t; }
};

using test::Send;

// A left-button band from a to b.
void Band(QWidget& w, QPoint a, QPoint b) {
    // In each event the first button is the one that caused it and the second is the state
    // afterwards. A move is caused by no button but has the left one held, and after the release
    // none is held.
    Send(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Send(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// Returns null for an unknown caption; the caption must match exactly, mnemonics and spaces
// included.
QAction* Item(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Each test gets a maximized document window with the corundum scan, marked peaks and a calculated
// profile. The main graphics show the analyze view zoomed to 30 to 70 degrees and the secondary
// graphics show the differences. Mouse events go straight to the views, and the results are read
// from the document, the views, the lists and main_.
class SecondGraphicsMouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        area_.resize(1400, 1100);
        area_.show();
        // main_ takes the place of the environment's main window, so the tests can read what the
        // graphics write to the status and position fields.
        window_ = new DocumentWindow(env_.workspace, main_, env_.chooser);
        sub_ = DocumentWindow::AddToArea(area_, window_);
        sub_->showMaximized();
        Document& doc = Doc();
        StagingDocument staging;
        // A failed ASSERT in SetUp makes the framework skip the test body, so no test runs on an
        // empty document.
        ASSERT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", staging, GetUserSettings()), 0);
        doc.Scans = staging.Scans;
        CalculateScanStatistics(doc.Scans[0]);
        doc.Options = staging.Options;
        test::PeakMarking m;
        m.MaxPeaks = 60, m.MinTop = 12, m.Ratio = 2, m.Fwhm = 0.12f, m.AreaPerHeight = 0.13f;
        test::MarkLocalPeaks(doc.Scans[0], *doc.PeakTable, m);
        // Gives all peaks the same K-alpha1 status, the uniform state from which the K-Alpha2
        // tests depart. Peak indices run from 1 to NOOFPEAKS inclusive.
        for (int i = 1; i <= doc.PeakTable->NOOFPEAKS; ++i) doc.PeakTable->ALPHA2[i] = 1;
        doc.Options.CUTINTENSITY = false;
        GenerateProfile(doc, true, GetUserSettings().EtaParameter, GetUserSettings().InstrumentDefaults);
        // The range leaves room around the bands that the tests draw, and keeps the overview frame
        // narrower than the scan so that it can be dragged.
        test::ZoomScan(doc.Scans[0], 30, 70);
        doc.Views = {kViewAnalyze, kSecondDifferences};
        window_->DocumentChanged();
        QApplication::processEvents();
        // repaint draws immediately instead of queueing, so the view has its picture before the
        // first mouse event.
        Second().repaint();
    }
    void TearDown() override {
        // Cleared before closing, so that the window closes as an unchanged document whatever the
        // test did to it.
        Doc().Modified = false;
        sub_->close();
        QApplication::processEvents();
    }
    Document& Doc() { return window_->Controller().Doc(); }
    SecondGraphicsView& Second() { return *window_->Graphics().Second(); }
    TSortGrid& PeakGrid() { return window_->Panes().Grid(ListKind::Peak); }
    // Converts a scan position to a pixel of the secondary view, whose plot runs from width / 9.1
    // to width / 1.185; a width of 910 gives about 100 to 768. It uses the current visible range,
    // so the same position gives another pixel after a zoom.
    int X(float pos) {
        const TMeasurementParameter& s = Doc().Scans[0];
        return ValueToPixel(pos, s.STARTPOSITION, s.ENDPOSITION, Second().width() / 9.1f, Second().width() / 1.185f);
    }
    // The rows of the peaks inside [a, b].
    std::pair<int, int> RowsIn(float a, float b) {
        // Rows count from 1, so 0 can stand for no peak found. first keeps the earliest hit while
        // last is overwritten by each later one. The pair describes a gapless block only because
        // the peaks are in ascending position.
        int first = 0, last = 0;
        for (int i = 1; i <= Doc().PeakTable->NOOFPEAKS; ++i)
            if (Doc().PeakTable->TWOTHETA[i] >= a && Doc().PeakTable->TWOTHETA[i] <= b) last = i, first = first ? first : i;
        return {first, last};
    }

    // Static because QApplication keeps references to argc and argv. app_ is declared ahead of all
    // widgets, so it is built before them and destroyed after them.
    static inline int argc_ = 1;
    static inline char name_[] = "test";
    static inline char* argv_[] = {name_, nullptr};
    QApplication app_{argc_, argv_};
    test::WindowEnvironment env_;
    RecordingMain main_;
    QMdiArea area_;
    DocumentWindow* window_ = nullptr;
    QMdiSubWindow* sub_ = nullptr;
};

TEST_F(SecondGraphicsMouseTest, SelectBandPicksPeakRowsAndThePopupExcludesThem) {
    // With zoom mode off, a left-button band picks peaks; with it on, the same gesture zooms.
    Doc().ZoomMode = false;
    window_->Graphics().UpdateCursors();
    const auto [first, last] = RowsIn(33, 47);
    // Makes sure that the band covers several peaks, otherwise the range checks below would prove
    // little.
    ASSERT_GE(last - first + 1, 3);
    const int y = Second().height() / 2;
    Band(Second(), {X(33), y}, {X(47), y});
    EXPECT_TRUE(window_->Graphics().Main()->State().PeaksPicked);
    EXPECT_EQ(window_->Panes().SelectedRowRange(ListKind::Peak), std::make_pair(first, last));
    // One mark per picked peak, with both end rows counted, hence the + 1.
    EXPECT_EQ(Second().PickMarks().size(), static_cast<std::size_t>(last - first + 1));
    EXPECT_EQ(main_.status, "");

    // The popup is built from the current pick, so it has to be created after the band.
    std::unique_ptr<QMenu> menu(window_->SecondMouse()->CreatePopup());
    ASSERT_TRUE(Item(*menu, "Delete  Peak"));
    EXPECT_TRUE(Item(*menu, "Delete  Peak")->isEnabled());
    QAction* set = Item(*menu, "Set Peak(s)");
    ASSERT_TRUE(set && set->menu());
    EXPECT_TRUE(set->isEnabled());
    QAction* ka2 = Item(*menu, "K-Alpha2 Peak");
    ASSERT_TRUE(ka2);
    EXPECT_TRUE(ka2->isEnabled());  // all pure K-alpha1
    EXPECT_FALSE(ka2->isChecked());
    Item(*set->menu(), "Excluded")->trigger();
    for (int i = first; i <= last; ++i) EXPECT_FALSE(Doc().PeakTable->INCLUDED[i]) << i;
    // The neighbours on both sides of the band stay included, which shows that the command stopped
    // exactly at its edges.
    EXPECT_TRUE(Doc().PeakTable->INCLUDED[first - 1]);
    EXPECT_TRUE(Doc().PeakTable->INCLUDED[last + 1]);
    EXPECT_EQ(Doc().UndoStack[0].Caption.str(), "Set Peaks Excluded");
}

TEST_F(SecondGraphicsMouseTest, PickWithMixedKAlphaStatusesDisablesKAlpha2Peak) {
    Doc().ZoomMode = false;
    const auto [first, last] = RowsIn(33, 47);
    // One peak becomes pure K-alpha2 while the others stay at 1, so the picked range has no common
    // status for the entry to show.
    Doc().PeakTable->ALPHA2[first] = 2;
    Band(Second(), {X(33), 50}, {X(47), 50});
    std::unique_ptr<QMenu> menu(window_->SecondMouse()->CreatePopup());
    EXPECT_FALSE(Item(*menu, "K-Alpha2 Peak")->isEnabled());
    // Picking the pure K-alpha2 peak alone: enabled and checked; choosing it makes it K-alpha1.
    const float pos = Doc().PeakTable->TWOTHETA[first];
    // The band reaches 0.05 degrees to each side, narrow enough to catch this peak alone. Both
    // ends share one height, as only the horizontal extent matters for a pick.
    Band(Second(), {X(pos - 0.05f), 50}, {X(pos + 0.05f), 50});
    // The first menu reflects the earlier pick, so a new one is needed to see the state for the
    // single peak.
    menu.reset(window_->SecondMouse()->CreatePopup());
    QAction* ka2 = Item(*menu, "K-Alpha2 Peak");
    EXPECT_TRUE(ka2->isEnabled());
    EXPECT_TRUE(ka2->isChecked());
    ka2->trigger();
    EXPECT_EQ(Doc().PeakTable->ALPHA2[first], 1);
    EXPECT_EQ(Doc().UndoStack[0].Caption.str(), "Change K-Alpha2 Status");
    EXPECT_EQ(Doc().PeakTable->ALPHA2[last], 1);
}

TEST_F(SecondGraphicsMouseTest, PeakListClickMarksItsRowAfterAPickInTheGraph) {
    Doc().ZoomMode = false;
    Band(Second(), {X(33), 50}, {X(47), 50});
    ASSERT_TRUE(window_->Graphics().Main()->State().PeaksPicked);
    // A click on one row of the list: the graph marks that peak and the list keeps the row.
    const auto [row, unused] = RowsIn(50, 60);
    // 0 would mean no peak between 50 and 60 degrees, and row - 1 below would then not name a row.
    ASSERT_GT(row, 0);
    // The list page must be in front and the row scrolled into view, because the click goes to the
    // cell's place on the screen.
    window_->Docking().ShowListPage(PaneId::PeakList);
    // Peak rows count from 1 but model rows from 0, hence row - 1.
    const QModelIndex cell = PeakGrid().model()->index(row - 1, 1);
    PeakGrid().scrollTo(cell);
    // Item views receive mouse events on their viewport, and visualRect is given in its
    // coordinates.
    QTest::mouseClick(PeakGrid().viewport(), Qt::LeftButton, {}, PeakGrid().visualRect(cell).center());
    EXPECT_EQ(window_->Panes().SelectedRowRange(ListKind::Peak), std::make_pair(row, row));
    ASSERT_EQ(Second().PickMarks().size(), 1u);
    EXPECT_EQ(Second().PickMarks()[0].X, X(Doc().PeakTable->TWOTHETA[row]));
    EXPECT_EQ(Second().PickMarks()[0].Color, 255);
    // Its popup commands act on that peak alone.
    const int peaks = Doc().PeakTable->NOOFPEAKS;
    // Kept before the deletion, because the following peak then moves up into the same index and
    // its position must differ.
    const float position = Doc().PeakTable->TWOTHETA[row];
    std::unique_ptr<QMenu> menu(window_->SecondMouse()->CreatePopup());
    Item(*menu, "Delete  Peak")->trigger();
    EXPECT_EQ(Doc().PeakTable->NOOFPEAKS, peaks - 1);
    EXPECT_NE(Doc().PeakTable->TWOTHETA[row], position);
    (void)unused;
}

TEST_F(SecondGraphicsMouseTest, ZoomBandInTheDifferencePlotZoomsTheAnalyzeView) {
    Doc().ZoomMode = true;
    // The heights differ, but only the horizontal ends become the new range. In a view 1000 pixels
    // wide the plot has about 734 pixels for 40 degrees, so one pixel is roughly 0.05 degrees and
    // the tolerance of 0.1 covers rounding.
    Band(Second(), {X(40), 40}, {X(50), 60});
    const TMeasurementParameter& s = Doc().Scans[0];
    EXPECT_NEAR(s.STARTPOSITION, 40, 0.1);
    EXPECT_NEAR(s.ENDPOSITION, 50, 0.1);
    EXPECT_FALSE(window_->Graphics().Main()->State().PeaksPicked);
    EXPECT_FALSE(Second().Band());
}

TEST_F(SecondGraphicsMouseTest, OverviewFrameDraggedToTheEndKeepsItsWidth) {
    Doc().Views.SecondaryView = kSecondOverview;
    window_->Graphics().Redraw();
    // Paints the overview right away, so that the frame read next belongs to it and not to the
    // difference plot.
    Second().repaint();
    const TRect f = Second().OverviewFrame();
    ASSERT_LT(f.Left, f.Right);
    const float width = Doc().Scans[0].ENDPOSITION - Doc().Scans[0].STARTPOSITION;
    // The centre of the frame is used because grabbing it there moves the frame as a whole, as the
    // cursor checked below indicates.
    const QPoint middle((f.Left + f.Right) / 2, (f.Top + f.Bottom) / 2);
    Send(Second(), QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Second().cursor().shape(), Qt::SizeAllCursor);
    Send(Second(), QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    // 5000 pixels lie far beyond the view, so the range must stop at the end of the scan. The
    // start has to stop with it: a 40 degree range ending at E begins at E - 40.
    Send(Second(), QEvent::MouseMove, middle + QPoint(5000, 0), Qt::NoButton, Qt::LeftButton);
    // A further move past the limit must leave the range as it is and not squeeze it.
    Send(Second(), QEvent::MouseMove, middle + QPoint(5000, 0), Qt::NoButton, Qt::LeftButton);
    Send(Second(), QEvent::MouseButtonRelease, middle + QPoint(5000, 0), Qt::LeftButton, Qt::NoButton);
    const TMeasurementParameter& s = Doc().Scans[0];
    EXPECT_FLOAT_EQ(s.ENDPOSITION, s.ENDPOSITIONORG);
    EXPECT_NEAR(s.ENDPOSITION - s.STARTPOSITION, width, 1e-3);
    QApplication::processEvents();
    EXPECT_GT(Second().OverviewFrame().Left, f.Left);
}

TEST_F(SecondGraphicsMouseTest, HairlineFollowsTheMouseWithTheReadouts) {
    Doc().Options.CROSS = true;
    // No button is held: the hairline follows plain movement as long as CROSS is set.
    Send(Second(), QEvent::MouseMove, {X(45), 40}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(Second().Hairline());
    EXPECT_EQ(Second().Hairline()->X, X(45));
    EXPECT_NEAR(QString::fromStdString(main_.position).toDouble(), 45, 0.1);
    // The intensity field stays empty while the mouse is over the difference plot.
    EXPECT_EQ(main_.intensity, "");
    // The main graphics show it at the same place, scaled to their width.
    GraphicsView& mainView = *window_->Graphics().Main();
    ASSERT_EQ(mainView.Overlay().Lines.size(), 1u);
    // Both plots span the same share of their widths, so a pixel converts by the ratio of the
    // widths: 300 in a view 600 wide becomes 450 in one 900 wide.
    EXPECT_NEAR(mainView.Overlay().Lines[0].X1, X(45) * double(mainView.width()) / Second().width(), 1.0);
    // Pixel 2 is left of the plot, which begins at width / 9.1, so the hairline and the position
    // text must disappear from both views.
    Send(Second(), QEvent::MouseMove, {2, 40}, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(Second().Hairline());
    EXPECT_EQ(main_.position, "");
    EXPECT_TRUE(mainView.Overlay().Empty());
}

// A redraw asked for just before the mouse moves is not used up by the hairline's quick paint:
// the graph shows the document as it is now.
TEST_F(SecondGraphicsMouseTest, AHairlineRightAfterARedrawShowsTheNewGraph) {
    Doc().Options.CROSS = true;
    // This pixel lies in the corner outside the plot, so it shows nothing but the background
    // colour.
    const QRgb before = Second().SecondBitmap().pixel(3, 3);
    Doc().Options.BACKCOLOR = 0x345678;
    // Only requests the new picture; the mouse move below arrives before the event loop has had a
    // chance to paint it.
    window_->Graphics().Redraw();
    Send(Second(), QEvent::MouseMove, {X(45), 40}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(Second().Hairline());
    QApplication::processEvents();
    EXPECT_NE(Second().SecondBitmap().pixel(3, 3), before);
    // Colours hold red in the lowest byte, so 0x345678 is red 78, green 56 and blue 34.
    EXPECT_EQ(Second().SecondBitmap().pixel(3, 3), qRgb(0x78, 0x56, 0x34));
    EXPECT_TRUE(Second().Hairline());  // the feedback stays over the new picture
}

TEST_F(SecondGraphicsMouseTest, TheMainGraphsHairlineShowsInTheSecondaryGraph) {
    Doc().Options.CROSS = true;
    GraphicsView& mainView = *window_->Graphics().Main();
    const int x = mainView.width() / 2;
    Send(mainView, QEvent::MouseMove, {x, mainView.height() / 2}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(Second().Hairline());
    EXPECT_NEAR(Second().Hairline()->X, double(x) * Second().width() / mainView.width(), 1.0);
    // A second position shows that the line follows the mouse and does not just stay where it
    // first appeared.
    const int x2 = mainView.width() / 3;
    Send(mainView, QEvent::MouseMove, {x2, mainView.height() / 2}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(Second().Hairline());
    EXPECT_NEAR(Second().Hairline()->X, double(x2) * Second().width() / mainView.width(), 1.0);
}

}  // namespace
}  // namespace qv
