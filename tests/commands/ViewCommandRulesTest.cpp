// The enable and check rules of the view and display commands as one table: each command's
// enabled state in ten application states, and the state each check mark shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "commands/Commands.h"

namespace qv {
namespace {

// The states of the columns, in order.
enum Column { NoDocument, Scan, Busy, Isolines, Fitting, PatternView, View3D, NonAngleAxis, Empty, CutIntensity, kColumns };

CommandState StateOf(Column c) {
    CommandState s;
    s.DocumentWindows = 1;
    s.Database = s.Printer = true;
    if (c == NoDocument) return s;
    DocumentCommandState d;
    d.HasScanData = true;
    d.MainView = 1;
    d.ScanAxis = 1;
    d.Zoomed = d.CanZoomPrevious = true;
    switch (c) {
        case Busy: d.Busy = true; break;
        case Isolines: d.MainView = 5; break;
        case Fitting: d.Fitting = d.Busy = true; break;
        case PatternView:  // accepted patterns, none of them visible, no scan
            d.HasScanData = false, d.MainView = 4, d.HasPatterns = true;
            break;
        case View3D: d.MainView = 3; break;
        case NonAngleAxis: d.ScanAxis = 5; break;
        case Empty: d.HasScanData = false; break;
        case CutIntensity: d.Options.CUTINTENSITY = true; break;
        default: break;
    }
    s.Active = d;
    return s;
}

struct Row {
    const char* name;
    // One character per column: '1' enabled, '0' disabled.
    const char* enabled;
};

//                                        none scan busy iso  fit  pat  3D   axis empty cut
const Row kRows[] = {
    {"actSetManualRanges", /*            */ "0110" "0011" "01"},
    {"actZoomPrevious", /*               */ "0110" "0111" "01"},
    {"actZoomOut", /*                    */ "0111" "0111" "01"},
    {"actNoResidueDisplay", /*           */ "0111" "1111" "11"},
    {"actResidueInMainGraphics", /*      */ "0111" "1111" "11"},
    {"actResidueInSecondGraphics", /*    */ "0111" "1111" "11"},
    {"actResidueInBothGraphics", /*      */ "0111" "1111" "11"},
    {"actShowResidual", /*               */ "0111" "1111" "11"},
    {"actViewTabset", /*                 */ "0111" "1111" "11"},
    {"actSetZoomMode", /*                */ "0110" "1111" "11"},
    {"actSetSelectMode", /*              */ "0100" "0111" "11"},
    {"actSetTextMode", /*                */ "0100" "0111" "01"},
    {"actSetEraserMode", /*              */ "0100" "0111" "01"},
    {"actSet3DMoveXY", /*                */ "0000" "0010" "00"},
    {"actSet3DMoveZ", /*                 */ "0000" "0010" "00"},
    {"actSet3DTransparent", /*           */ "0000" "0010" "00"},
    {"actSetIsoZoomMode", /*             */ "0001" "0000" "00"},
    {"actSetIsoMoveMode", /*             */ "0000" "0000" "00"},  // the chart is neither meshed nor shaded
    {"actSetXAxis", /*                   */ "0110" "1110" "01"},
    {"actSetThetaXAxis", /*              */ "0111" "1111" "01"},
    {"actSet2ThetaXAxis", /*             */ "0111" "1111" "01"},
    {"actSet4ThetaXAxis", /*             */ "0111" "1111" "01"},
    {"actSetSinSqThetaXAxis", /*         */ "0111" "1111" "01"},
    {"actSetDSpacingXAxis", /*           */ "0111" "1111" "01"},
    {"actSetYAxis", /*                   */ "0111" "1111" "01"},
    {"actSetLinearYAxis", /*             */ "0111" "1111" "01"},
    {"actSetSquareRootYAxis", /*         */ "0111" "1111" "01"},
    {"actSetLogYAxis", /*                */ "0111" "1111" "01"},
    {"actSetCPS", /*                     */ "0110" "1011" "01"},
    {"actSetMaximumScale", /*            */ "0111" "1111" "10"},
    {"actSetCutPeakTops", /*             */ "0111" "1111" "11"},
    {"actSetShowPeaks", /*               */ "0111" "1111" "11"},
    {"actShowPeaksInsideAndOutside", /*  */ "0111" "1111" "11"},
    {"actShowPeaksInside", /*            */ "0111" "1111" "11"},
    {"actShowPeaksOutside", /*           */ "0111" "1111" "11"},
    {"actHidePeaks", /*                  */ "0111" "1111" "11"},
    {"actSetLineType", /*                */ "0111" "1111" "11"},
    {"actSetShowCross", /*               */ "0111" "1111" "01"},
    {"actShowCalcProfile", /*            */ "0111" "1111" "11"},
    {"actShowMatchedScan", /*            */ "0111" "1111" "11"},
    {"actShowRefPatterns", /*            */ "0111" "1111" "11"},
    {"actShowSelectedCandidate", /*      */ "0111" "1111" "11"},
    {"actSpectralLines", /*              */ "0110" "1000" "01"},
};

TEST(ViewCommandRules, EnabledStatesTable) {
    for (const Row& row : kRows) {
        const Command* cmd = FindCommand(row.name);
        ASSERT_NE(cmd, nullptr) << row.name;
        ASSERT_EQ(std::string(row.enabled).size(), static_cast<std::size_t>(kColumns)) << row.name;
        for (int c = 0; c < kColumns; ++c) {
            const bool enabled = EvaluateCommand(*cmd, StateOf(static_cast<Column>(c))).Enabled.value_or(cmd->InitiallyEnabled);
            EXPECT_EQ(enabled, row.enabled[c] == '1') << row.name << " in column " << c;
        }
    }
}

// Each toggle or choice is checked exactly by its own field or value.
TEST(ViewCommandRules, CheckMarksFollowTheirOwnState) {
    using Set = std::function<void(DocumentCommandState&)>;
    const std::pair<const char*, Set> rows[] = {
        {"actSetZoomMode", [](auto& d) { d.ZoomMode = true; }},
        {"actSetSelectMode", [](auto& d) { d.ZoomMode = false; }},
        {"actSetTextMode", [](auto& d) { d.TextMode = true; }},
        {"actSetEraserMode", [](auto& d) { d.EraserMode = true; }},
        {"actSet3DMoveXY", [](auto& d) { d.Move3DXYMode = true; }},
        {"actSet3DMoveZ", [](auto& d) { d.Move3DZMode = true; }},
        {"actSpectralLines", [](auto& d) { d.SpectralLinesMode = true; }},
        {"actSetShowCross", [](auto& d) { d.Options.CROSS = true; }},
        {"actSetCPS", [](auto& d) { d.Options.INTENUNITS = true; }},
        {"actSetThetaXAxis", [](auto& d) { d.Options.ANGLESCALE = 1; }},
        {"actSet2ThetaXAxis", [](auto& d) { d.Options.ANGLESCALE = 2; }},
        {"actSet4ThetaXAxis", [](auto& d) { d.Options.ANGLESCALE = 3; }},
        {"actSetSinSqThetaXAxis", [](auto& d) { d.Options.ANGLESCALE = 4; }},
        {"actSetDSpacingXAxis", [](auto& d) { d.Options.ANGLESCALE = 5; }},
        {"actShowPeaksInsideAndOutside", [](auto& d) { d.Options.PEAKDISPLAY = 0; }},
        {"actShowPeaksInside", [](auto& d) { d.Options.PEAKDISPLAY = 1; }},
        {"actShowPeaksOutside", [](auto& d) { d.Options.PEAKDISPLAY = 2; }},
        {"actHidePeaks", [](auto& d) { d.Options.PEAKDISPLAY = 3; }},
        {"actNoResidueDisplay", [](auto& d) { d.Options.RESIDUEDISPLAY = 0; }},
        {"actResidueInMainGraphics", [](auto& d) { d.Options.RESIDUEDISPLAY = 1; }},
        {"actResidueInSecondGraphics", [](auto& d) { d.Options.RESIDUEDISPLAY = 2; }},
        {"actResidueInBothGraphics", [](auto& d) { d.Options.RESIDUEDISPLAY = 3; }},
        {"actShowResidual", [](auto& d) { d.Options.SHOWRESIDUAL = true; }},
    };
    // A base in which none of them holds.
    DocumentCommandState base;
    base.HasScanData = true;
    base.ZoomMode = true;
    base.Options.ANGLESCALE = 0, base.Options.PEAKDISPLAY = 9, base.Options.RESIDUEDISPLAY = 9;
    for (const auto& [name, set] : rows) {
        const Command* cmd = FindCommand(name);
        ASSERT_NE(cmd, nullptr) << name;
        ASSERT_NE(cmd->Checked, nullptr) << name;
        DocumentCommandState d = base;
        if (std::string(name) == "actSetZoomMode") d.ZoomMode = false;
        EXPECT_FALSE(cmd->Checked(d)) << name;
        set(d);
        EXPECT_TRUE(cmd->Checked(d)) << name;
    }
}

// The zoom/select pair and the isolines modes sit side by side on the Cursor Mode bar: in every
// view exactly the mode the mouse works in is marked, whatever mode the chart kept from an earlier
// visit to the isolines view.
TEST(ViewCommandRules, ExactlyTheActiveCursorModeIsMarked) {
    const char* const modes[] = {"actSetZoomMode", "actSetSelectMode", "actSetIsoZoomMode", "actSetIsoMoveMode",
                                 "actSetIsoRotateMode", "actSetIsoScaleMode"};
    struct Case {
        int view;
        bool zoom;
        std::int32_t isoMode;
        const char* marked;
    };
    const Case cases[] = {
        {1, true, kIsoZoom, "actSetZoomMode"},     {1, false, kIsoZoom, "actSetSelectMode"},
        {3, true, kIsoRotate, "actSetZoomMode"},   {4, false, kIsoScale, "actSetSelectMode"},
        {5, true, kIsoZoom, "actSetIsoZoomMode"},  {5, false, kIsoMove, "actSetIsoMoveMode"},
        {5, true, kIsoRotate, "actSetIsoRotateMode"}, {5, true, kIsoScale, "actSetIsoScaleMode"},
    };
    for (const Case& c : cases) {
        DocumentCommandState d;
        d.HasScanData = true;
        d.MainView = c.view;
        d.ZoomMode = c.zoom;
        d.IsoMouseMode = c.isoMode;
        for (const char* name : modes) {
            const Command* cmd = FindCommand(name);
            ASSERT_NE(cmd, nullptr) << name;
            EXPECT_EQ(cmd->Checked(d), std::string(name) == c.marked)
                << name << " in view " << c.view << " (zoom " << c.zoom << ", chart mode " << c.isoMode << ")";
        }
    }
}

}  // namespace
}  // namespace qv
