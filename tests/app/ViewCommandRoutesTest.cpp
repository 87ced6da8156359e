// The view and display commands run from the main window on the active document.
#include <QApplication>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <functional>

#include "MenuProbe.h"
#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"

namespace qv::test {
namespace {

class ViewCommandRoutesTest : public ShellFixture {
protected:
    // The main window shown with CORUNDUM.RD open.
    Document& Open() {
        main_.show();
        main_.OpenFile(Scan("CORUNDUM.RD"));
        main_.Commands().UpdateAll();
        return main_.ActiveDocumentWindow()->Controller().Doc();
    }
    void Run(std::string_view name) { main_.Commands().Execute(name); }
    bool Checked(std::string_view name) { return main_.Commands().Action(name)->isChecked(); }

    TfrmMain main_{{"/Q"}};
};

// Every view and display command of the View menu but the pane commands (which the pane
// docking routes) runs something, and so does "&Spectral Lines".
TEST_F(ViewCommandRoutesTest, EveryViewAndDisplayCommandIsRouted) {
    for (const char* name :
         {"actSetManualRanges", "actZoomPrevious", "actZoomOut", "actNoResidueDisplay", "actResidueInMainGraphics",
          "actResidueInSecondGraphics", "actResidueInBothGraphics", "actViewTabset", "actSetAnalyzeView",
          "actSetCompareView", "actSetPatternView", "actSet2DView", "actSet3DView", "actSetIsoView",
          "actSetSecondGraphDifferences", "actSetSecondGraphFWHM", "actSetSecondGraphSeparate", "actSetSecondGraphAllInOne",
          "actSetSecondGraphCompare", "actSetSecondGraphOverview", "actSetSecondGraphPattern", "actSetZoomMode",
          "actSetSelectMode", "actSetTextMode", "actSetEraserMode", "actSet3DMoveXY", "actSet3DMoveZ", "actSetIsoMoveMode",
          "actSetIsoRotateMode", "actSetIsoScaleMode", "actSetIsoZoomMode", "actSetIsoRotateZMode", "actSetXAxis",
          "actSetThetaXAxis", "actSet2ThetaXAxis", "actSet4ThetaXAxis", "actSetSinSqThetaXAxis", "actSetDSpacingXAxis",
          "actSetYAxis", "actSetLinearYAxis", "actSetSquareRootYAxis", "actSetLogYAxis", "actSetCPS", "actSetMaximumScale",
          "actSetCutPeakTops", "actSetShowPeaks", "actShowPeaksInsideAndOutside", "actShowPeaksInside",
          "actShowPeaksOutside", "actHidePeaks", "actSetLineType", "actSetShowCross", "actSet3DTransparent",
          "actShowResidual", "actShowCalcProfile", "actShowMatchedScan", "actShowRefPatterns", "actShowSelectedCandidate",
          "actSpectralLines"})
        EXPECT_TRUE(main_.Commands().Action(name)->Routed()) << name;
}

TEST_F(ViewCommandRoutesTest, PeakAndResidueDisplaysCycleAndOutOfRangeGoesToZero) {
    Document& doc = Open();
    for (const auto& [command, field] :
         {std::pair<const char*, std::uint8_t TOptional::*>{"actSetShowPeaks", &TOptional::PEAKDISPLAY},
          std::pair<const char*, std::uint8_t TOptional::*>{"actShowResidual", &TOptional::RESIDUEDISPLAY}}) {
        doc.Options.*field = 0;
        for (int expected : {1, 2, 3, 0}) {
            Run(command);
            EXPECT_EQ(doc.Options.*field, expected) << command;
        }
        doc.Options.*field = 7;
        Run(command);
        EXPECT_EQ(doc.Options.*field, 0) << command;
    }
    // The choices set the value, and the idle update checks the one chosen.
    Run("actShowPeaksOutside");
    Run("actResidueInBothGraphics");
    main_.Commands().UpdateAll();
    EXPECT_EQ(doc.Options.PEAKDISPLAY, 2);
    EXPECT_EQ(doc.Options.RESIDUEDISPLAY, 3);
    EXPECT_TRUE(Checked("actShowPeaksOutside"));
    EXPECT_FALSE(Checked("actHidePeaks"));
    EXPECT_TRUE(Checked("actResidueInBothGraphics"));
}

TEST_F(ViewCommandRoutesTest, CursorModesAxisUnitsAndSwitches) {
    Document& doc = Open();
    ActionListMain& commands = main_.Commands();
    // Zoom and select: each only switches into its own mode; select mode ends Insert Peak.
    doc.InsertReflectionMode = true;
    Run("actSetSelectMode");
    Run("actSetSelectMode");
    EXPECT_FALSE(doc.ZoomMode);
    EXPECT_FALSE(doc.InsertReflectionMode);
    commands.UpdateAll();
    EXPECT_TRUE(Checked("actSetSelectMode"));
    EXPECT_FALSE(Checked("actSetZoomMode"));
    Run("actSetZoomMode");
    EXPECT_TRUE(doc.ZoomMode);
    // Text and eraser exclude each other; the main graphics take the mode's cursor.
    Run("actSetTextMode");
    Run("actSetEraserMode");
    EXPECT_FALSE(doc.TextMode());
    EXPECT_TRUE(doc.EraserMode());
    Run("actSetEraserMode");
    // The 3D modes: one excludes the other and zoom mode; both checked states follow.
    Run("actSet3DMoveXY");
    Run("actSet3DMoveZ");
    commands.UpdateAll();
    EXPECT_FALSE(doc.Adjust3DAngle());
    EXPECT_TRUE(doc.Adjust3DDepth());
    EXPECT_FALSE(doc.ZoomMode);
    EXPECT_TRUE(Checked("actSet3DMoveZ"));
    EXPECT_FALSE(Checked("actSet3DMoveXY"));
    Run("actSet3DMoveZ");
    EXPECT_TRUE(doc.ZoomMode);
    // Axis units, counts per second, the hairline.
    doc.Options.ANGLESCALE = 5;
    Run("actSetXAxis");
    EXPECT_EQ(doc.Options.ANGLESCALE, 1);
    Run("actSetDSpacingXAxis");
    EXPECT_EQ(doc.Options.ANGLESCALE, 5);
    const bool cps = doc.Options.INTENUNITS;
    Run("actSetCPS");
    EXPECT_NE(doc.Options.INTENUNITS, cps);
    const bool cross = doc.Options.CROSS;
    Run("actSetShowCross");
    EXPECT_NE(doc.Options.CROSS, cross);
    // Spectral lines: switched off, the hint panel's line positions go.
    Run("actSpectralLines");
    EXPECT_TRUE(doc.SpectralLinesOn);
    main_.SetHintText("K-Beta [°2Th.]: 30.000");
    Run("actSpectralLines");
    EXPECT_FALSE(doc.SpectralLinesOn);
    EXPECT_EQ(main_.Status().HintText(), "");
}

// View > Additional Graphics, clicked as the user clicks it: "Zoom Overview" brings the zoom
// overview back after each of the other graphs, again and again, and the menu marks the graph
// shown; the overview paints its frame again.
TEST_F(ViewCommandRoutesTest, ZoomOverviewComesBackFromTheMenuAfterEveryOtherGraph) {
    Document& doc = Open();
    // A peak and a calculated profile: the difference plot and the FWHM statistics can be chosen.
    doc.PeakTable->NOOFPEAKS = 1;
    doc.PeakTable->TWOTHETA[1] = 35.15f;
    doc.PeakTable->FWHM[1] = 0.1f;
    doc.PeakTable->PEAKHEIGHT[1] = 6000;
    doc.Scans[0].ICALC = doc.Scans[0].IOBS;
    SecondGraphicsView& second = *main_.ActiveDocumentWindow()->Graphics().Second();
    const auto choose = [this](const char* Entry) {
        main_.Commands().UpdateAll();  // as the idle update after every change
        CloseMenus(main_);
        TuxBarSubMenuControl* menu = OpenMenu(main_, {"&View", "A&dditional Graphics"});
        TuxBarItemLink* link = menu != nullptr ? Row(*menu, Entry) : nullptr;
        if (link == nullptr) return false;
        ClickLink(*menu, *link);
        CloseMenus(main_);
        main_.Commands().UpdateAll();
        return true;
    };
    struct Graph {
        const char* Entry;
        const char* Command;
        std::uint8_t Style;
    };
    for (int round = 0; round < 2; ++round)
        for (const Graph& g : {Graph{"Difference Plot", "actSetSecondGraphDifferences", kSecondDifferences},
                               Graph{"FWHM Statistics", "actSetSecondGraphFWHM", kSecondFWHM}}) {
            SCOPED_TRACE(g.Entry);
            ASSERT_TRUE(choose(g.Entry));
            EXPECT_EQ(doc.Views.SecondaryView, g.Style);
            EXPECT_TRUE(Checked(g.Command));
            EXPECT_FALSE(Checked("actSetSecondGraphOverview"));
            second.PaintSecondGraphics();
            EXPECT_EQ(second.OverviewFrame(), TRect{});
            ASSERT_TRUE(choose("Zoom Overview"));
            EXPECT_EQ(doc.Views.SecondaryView, kSecondOverview);
            EXPECT_TRUE(Checked("actSetSecondGraphOverview"));
            EXPECT_FALSE(Checked(g.Command));
            second.PaintSecondGraphics();
            EXPECT_NE(second.OverviewFrame(), TRect{});
        }
    doc.Modified = false;
}

}  // namespace
}  // namespace qv::test
