// The mouse in the main graphics, driven with plain events on a 1185 x 1330 area: the plot then
// runs from x 130.2 over 1000 pixels and from y 1136.75 up over 1000 pixels, so that the working
// scan (10..20 degrees in 0.1 steps, counts window 0..1200) maps 100 pixels to a degree and 1.2
// counts to a pixel.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "../common/ScanPeaks.h"
#include "core/UserSettings.h"
#include "../document/DocumentFixture.h"
#include "GraphicsFixture.h"
#include "core/Anodes.h"
#include "core/GraphicsCoordinates.h"
#include "graphics/MainGraphicsMouse.h"
#include "graphics/ViewModel.h"

namespace qv::test {
namespace {

// Drives a mouse handler through press, move and release, and checks both the feedback it returns
// and what it leaves in the document. The fixture gives its tests a new document with one
// synthetic scan holding a single bump, and a fake takes the place of the base point store. A
// press settles which drag is running, moves carry it on and the release ends it, so the order
// Down, Move, Up matters. Read-outs, lines and hints are taken from the returned feedback;
// windows, labels, peaks, undo steps and log lines are read back from the document. Many expected
// numbers follow from the pixel scale, so a change of size, scan or counts window shifts them in
// many tests at once.
constexpr int kW = 1185, kH = 1330;

// The left button counts as held unless the caller clears it, so tests of plain hovering must set
// LeftHeld to false themselves.
MouseInput At(int x, int y, bool shift = false, bool alt = false, bool ctrl = false) {
    MouseInput in;
    in.X = x, in.Y = y, in.Shift = shift, in.Alt = alt, in.Ctrl = ctrl, in.LeftHeld = true;
    return in;
}

// Searching backwards from position 0 can only match at the very start. Used for log and history
// lines, where more text follows the caption.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Base points kept in two arrays as the background determination keeps them.
class FakeBasePoints : public BasePointTarget {
public:
    std::int32_t EditMode() const override { return mode; }
    std::vector<std::int32_t> Indices() const override { return indices; }
    std::vector<std::int32_t> Intensities() const override { return values; }
    // Add and Delete only record their arguments; indices and values stay as the test set them. A
    // test of adding or deleting therefore looks at added and deleted.
    void Add(std::int32_t Count, std::int32_t Index) override { added.emplace_back(Count, Index); }
    void Delete(std::int32_t Point) override { deleted.push_back(Point); }
    void Move(std::int32_t I, std::int32_t Count, std::int32_t Index) override {
        // The count is written before the throw on purpose: with failMove set, the caller sees an
        // exception and an already changed count, and has to put the old one back through
        // RestoreIntensity.
        values[static_cast<std::size_t>(I)] = Count;  // a failing move may leave the count half-set
        if (failMove) throw std::runtime_error("move failed");
        indices[static_cast<std::size_t>(I)] = Index;
    }
    void RestoreIntensity(std::int32_t I, std::int32_t Count) override { values[static_cast<std::size_t>(I)] = Count; }

    // 0 adds a point on a click, 1 drags an existing one and 2 deletes. Dragging is the default.
    std::int32_t mode = 1;
    std::vector<std::int32_t> indices, values;
    std::vector<std::pair<std::int32_t, std::int32_t>> added;
    std::vector<std::int32_t> deleted;
    bool failMove = false;
};

class MainGraphicsMouseTest : public DocumentTest {
protected:
    MainGraphicsMouseTest() {
        controller_ = NewDocument();
        Document& d = Doc();
        DrawingOptions(d.Options);
        // 101 points from 10 to 20 degrees: a flat 100 counts with a bump of about 1000 more
        // centred on 15, which is index 50. The cast to int cuts fractions off, so tests compare
        // with IOBS[50] rather than with a literal 1100.
        d.Scans[0] = qv::test::MakeScan(10.0f, 0.1f, 101, [](float x) {
            return static_cast<int>(100 + 1000 * std::exp(-((x - 15) / 0.3) * ((x - 15) / 0.3)));
        });
        TMeasurementParameter& s = d.Scans[0];
        s.IMINVISIBLE = 0, s.IMAXVISIBLE = 1200;
        s.AVERAGE = 100;
        MainGraphicsContext context;
        // Fixed text metrics, 6 pixels a character and 12 pixels a line, keep label positions
        // independent of installed fonts: "abc" is 18 x 12 pixels.
        context.Measure = [](const TTextLine& l) { return TTextExtent{static_cast<std::int32_t>(6 * l.Text.size()), 12}; };
        context.LineHeight = [](const LabelFont&) { return 12; };
        // The flag is read at each call, so a test can switch base points on after the mouse
        // object has been built. While it is off the handler gets a null target.
        context.BasePoints = [this]() -> BasePointTarget* { return basePointsOn_ ? &basePoints_ : nullptr; };
        mouse_ = std::make_unique<MainGraphicsMouse>(*controller_, context);
        mouse_->SetSize(kW, kH);
    }

    Document& Doc() { return controller_->Doc(); }
    TMeasurementParameter& Scan() { return Doc().Scans[0]; }
    // Press, move with the left button held, release.
    MouseFeedback Drag(int x1, int y1, int x2, int y2, bool shift = false, bool alt = false) {
        mouse_->Down(At(x1, y1, shift, alt));
        mouse_->Move(At(x2, y2, shift, alt));
        return mouse_->Up(At(x2, y2, shift, alt));
    }
    // Row of a count for the fixed window 0..1200, for example 100 counts: 1136.75 - 100 / 1.2 =
    // 1053. Rows above the plot are clipped to 138.5, so large counts all give 139. The result is
    // wrong for a scan whose intensity window has been changed.
    std::int32_t PixelOfCount(float count) const {
        return IntensityToPixelClipped(1, count, 0, 1200, kH / 9.6f, kH / 1.17f, kH / 1.33f);
    }
    std::vector<std::string> Log() { return Doc().FileInfo.PROCESSLOG; }
    // Index 0 is the newest step: after a copy followed by a move, it reads "Move Lettering".
    std::string UndoCaption(int i) { return Doc().UndoStack[static_cast<std::size_t>(i)].Caption.str(); }

    // Declared before mouse_, so that mouse_, which is built from the controller, is destroyed
    // first.
    std::unique_ptr<DocumentController> controller_;
    std::unique_ptr<MainGraphicsMouse> mouse_;
    FakeBasePoints basePoints_;
    bool basePointsOn_ = false;
};

// ---- Rubber band ---------------------------------------------------------------------------------

struct BandCase {
    const char* name;
    bool cut;
    int x1, y1, x2, y2;
    float start, end;       // expected window
    int iMin, iMax;         // expected intensity window
};

TEST_F(MainGraphicsMouseTest, AnalyzeRubberBandZoomsSnappedToTheStep) {
    // Worked through for the first case: x 330 is 11.998 degrees and 531 is 14.008, which snap to
    // 12.0 and 14.0. Rows 537 and 837 are 719.7 and 359.7 counts, hence 360..720 where the
    // intensity is cut. From 330 to 334 is only 0.04 degrees, less than the step of 0.1, and from
    // row 537 to 538 only 1.2 counts.
    const BandCase cases[] = {
        {"band snapped to the step", false, 330, 537, 531, 837, 12.0f, 14.0f, 0, 1200},
        {"click without moving", true, 330, 537, 330, 537, 10.0f, 20.0f, 0, 1200},
        {"narrower than a step zooms the intensity only", true, 330, 537, 334, 837, 10.0f, 20.0f, 360, 720},
        {"wholly below the plot zooms the position only", true, 330, 1200, 531, 1250, 12.0f, 14.0f, 0, 1200},
        {"an intensity band under 2 counts is undone", true, 330, 537, 531, 538, 12.0f, 14.0f, 0, 1200},
        {"a band beyond the plot is clamped to the scan", false, 50, 537, 1180, 837, 10.0f, 20.0f, 0, 1200},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMeasurementParameter& s = Scan();
        // Each case zooms the same scan, so the full window must be put back first; otherwise the
        // pixels of the next case would stand for other degrees and counts.
        s.STARTPOSITION = 10, s.ENDPOSITION = 20, s.NOOFDATAPOINTS = 101, s.ADDON = 0;
        s.IMINVISIBLE = 0, s.IMAXVISIBLE = 1200;
        Doc().Options.CUTINTENSITY = c.cut;
        const MouseFeedback fb = Drag(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(fb.Redraw);
        EXPECT_FALSE(mouse_->RubberBandActive);
        EXPECT_NEAR(s.STARTPOSITION, c.start, 1e-4);
        EXPECT_NEAR(s.ENDPOSITION, c.end, 1e-4);
        // std::remainder measures the distance to the nearest multiple, on either side. A start a
        // hair below a multiple of 0.1 thus gives nearly 0, where fmod would give nearly 0.1.
        EXPECT_NEAR(std::remainder(s.STARTPOSITION, 0.1), 0.0, 1e-4);
        // The end must be the start plus whole steps, not a separately rounded pixel, so that
        // window, point count and step agree: 12.0 + 20 * 0.1 = 14.0 with 21 points.
        EXPECT_FLOAT_EQ(s.ENDPOSITION, s.STARTPOSITION + static_cast<float>(s.NOOFDATAPOINTS - 1) * s.STEP);
        // ADDON counts the steps cut off before the window: a start of 12.0 in a scan from 10
        // gives 20.
        EXPECT_EQ(s.ADDON, std::lround((s.STARTPOSITION - 10) / 0.1));
        EXPECT_EQ(s.IMINVISIBLE, c.iMin);
        EXPECT_EQ(s.IMAXVISIBLE, c.iMax);
    }
}

TEST_F(MainGraphicsMouseTest, RubberBandFollowsTheHeldButtonAndShowsTheCorner) {
    mouse_->Down(At(330, 537));
    const MouseFeedback moving = mouse_->Move(At(400, 600));
    ASSERT_TRUE(moving.RubberBand.has_value());
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(*moving.RubberBand, (TRect{330, 537, 400, 600}));
    EXPECT_EQ(moving.Status0, "X position: 400;  Y position: 600");
    MouseInput free = At(500, 700);
    free.LeftHeld = false;
    EXPECT_FALSE(mouse_->Move(free).RubberBand.has_value());
}

TEST_F(MainGraphicsMouseTest, PatternViewBandIsWidenedWithinItsLimit) {
    Doc().Views.MainView = kViewPattern;
    TPeakTable& p = *Doc().PeakTable;
    p.NOOFPEAKS = 1, p.TWOTHETA[1] = 40;  // TMAXORG 41
    Doc().SearchParameter.TMIN = 30, Doc().SearchParameter.TMAX = 41;
    // The window 30..41 puts 0.011 degrees on a pixel, so the band is 0.495 degrees wide and just
    // passes the limit of 0.4. Its lower end goes 2 degrees down, from 40.3048 to 38.3048; the
    // upper end would pass 41 and is held there.
    Drag(1067, 500, 1112, 600);  // 40.30 .. 40.80
    EXPECT_FLOAT_EQ(Doc().SearchParameter.TMAXORG, 41);
    EXPECT_FLOAT_EQ(Doc().SearchParameter.TMAX, 41);
    EXPECT_NEAR(Doc().SearchParameter.TMIN, 38.3048, 1e-3);
    // Narrower than 0.4 leaves the window.
    Drag(1067, 500, 1090, 600);
    EXPECT_NEAR(Doc().SearchParameter.TMIN, 38.3048, 1e-3);
}

// ---- Pan and 3D adjust ---------------------------------------------------------------------------

TEST_F(MainGraphicsMouseTest, AltDragPansNarrowsAndCollapsesToEightSteps) {
    TMeasurementParameter& s = Scan();
    s.STARTPOSITION = 12, s.ENDPOSITION = 16, s.ADDON = 20, s.NOOFDATAPOINTS = 41;
    // Down by half the height: the window closes up and becomes eight steps around its start.
    const MouseFeedback fb = Drag(600, 300, 600, 300 + kH / 2, false, true);
    // Both ends lie 0.4 degrees from 14, the middle of the former window 12..16. Eight steps make
    // nine points, and the new start is 36 steps into the scan, which is also the table row
    // reported as the anchor.
    EXPECT_NEAR(s.STARTPOSITION, 13.6, 1e-4);
    EXPECT_NEAR(s.ENDPOSITION, 14.4, 1e-4);
    EXPECT_EQ(s.NOOFDATAPOINTS, 9);
    EXPECT_EQ(s.ADDON, 36);
    EXPECT_EQ(fb.AnchorTopRow, 36);
    // The start from before the pan is kept as the previous zoom.
    EXPECT_FLOAT_EQ(Doc().ZoomPrevXStart, 12);
    EXPECT_FALSE(mouse_->PanActive);
    // Sideways against the scan's start: the window narrows instead of stopping.
    s.STARTPOSITION = 10.5f, s.ENDPOSITION = 12, s.ADDON = 5, s.NOOFDATAPOINTS = 16;
    // Panning scales by the full width, not by the plot: 790 of 1185 pixels times a window of 1.5
    // degrees is 1.0 degree. The end goes from 12 to 11, while the start would go to 9.5 and is
    // held at 10, the first position of the scan.
    Drag(100, 300, 890, 300, false, true);
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 10);
    EXPECT_NEAR(s.ENDPOSITION, 11.0, 1e-4);
    EXPECT_EQ(s.NOOFDATAPOINTS, 11);
}

// Letting go of Alt suspends the pan without ending it: the move changes nothing, and only the
// release clears PanActive. Code that tests the flag must not take it as proof that Alt is still
// down.
TEST_F(MainGraphicsMouseTest, PanStopsWhenAltIsReleasedButStaysActiveUntilTheButton) {
    TMeasurementParameter& s = Scan();
    s.STARTPOSITION = 12, s.ENDPOSITION = 16, s.ADDON = 20, s.NOOFDATAPOINTS = 41;
    mouse_->Down(At(600, 300, false, true));
    mouse_->Move(At(700, 300));  // Alt no longer held
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 12);
    EXPECT_TRUE(mouse_->PanActive);
    mouse_->Up(At(700, 300));
    EXPECT_FALSE(mouse_->PanActive);
}

TEST_F(MainGraphicsMouseTest, ThreeDAdjustKeepsItsOptionsInRange) {
    Doc().Views.MainView = kView3D;
    TOptional& o = Doc().Options;
    o.D3DEPTHCUEING = 1, o.D3BOX = 5, o.D3XV = 5, o.D3YV = 5;
    Doc().Adjust3DMode = Adjust3D::Depth;
    // The huge distances go far past both limits, so the results are the limits themselves, 10 and
    // 0.01. The lower one stays above zero.
    Drag(500, 500, 500, -100000, false, true);  // depth cueing with Alt, far up
    EXPECT_FLOAT_EQ(o.D3DEPTHCUEING, 10);
    Drag(500, 500, 500, 100000, false, true);
    EXPECT_FLOAT_EQ(o.D3DEPTHCUEING, 0.01f);
    Drag(500, 500, 500, 600);  // box depth down by 100
    // Starting from 5, a drag of 100 pixels would go well below zero, so the box depth stops at 0.
    // The Ctrl drag that follows relies on starting from this 0.
    EXPECT_FLOAT_EQ(o.D3BOX, 0);
    mouse_->Down(At(500, 500));
    mouse_->Move(At(510, 490, false, false, true));  // Ctrl: a tenth
    // Checked after the move and before the release, so the option has to follow the mouse during
    // the drag.
    EXPECT_NEAR(o.D3BOX, 1.0, 1e-5);
    mouse_->Up(At(510, 490));
    Doc().Adjust3DMode = Adjust3D::Angle;
    // Left and down by 100 pixels each takes both angles from 5 past their lower limit of 0.
    Drag(500, 500, 400, 600);
    EXPECT_FLOAT_EQ(o.D3XV, 0);
    EXPECT_FLOAT_EQ(o.D3YV, 0);
    EXPECT_FALSE(mouse_->Adjust3DActive);
}

// ---- Read-outs -----------------------------------------------------------------------------------

TEST(AngleDisplayTextTest, EachCodeHasItsUnitAndDecimals) {
    const float lambda = 1.540598f;
    // Bragg's law with theta at half of the 30 degrees: the spacing is lambda / (2 sin 15).
    const double d = lambda / (2 * std::sin(15 * std::numbers::pi / 180));
    struct Case {
        int code;
        float p;
        std::string expected;
    } const cases[] = {
        {1, 30.0f, "15.000"}, {2, 30.0f, "30.000"}, {3, 30.0f, "60.000"}, {4, 30.0f, "0.06699"},
        {5, 30.0f, CellNumberText(d, 4)}, {5, 0.0f, ""}, {5, -3.0f, ""}, {6, 30.0f, ""}, {0, 30.0f, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AngleDisplayText(c.code, c.p, lambda), c.expected) << c.code << " " << c.p;
}

TEST_F(MainGraphicsMouseTest, ReadOutsFollowTheAngleDisplaysAndTheScanAxis) {
    GetUserSettings().AngleDisplay = 1, GetUserSettings().AngleDisplay2 = 4;
    MouseInput in = At(630, 537);  // 14.998 degrees, 720 counts
    in.LeftHeld = false;
    MouseFeedback fb = mouse_->Move(in);
    // Display 1 shows half the position: 14.998 / 2 = 7.499. Row 537 is 719.7 counts, shown
    // rounded.
    EXPECT_EQ(fb.Position, "7.499");
    EXPECT_EQ(fb.Position2, AngleDisplayText(4, 14.998f, Doc().Options.RADIATION));
    EXPECT_EQ(fb.Intensity, "720");
    // Halving an angle or squaring its sine makes sense only on a 2-theta axis; on another one
    // both fields fall back to the bare position whatever displays are chosen.
    Scan().SCANAXIS = 3;  // not a 2-theta axis
    fb = mouse_->Move(in);
    EXPECT_EQ(fb.Position, "14.998");
    EXPECT_EQ(fb.Position2, "14.998");
    // Outside the plot everything is cleared.
    in.X = 20;
    fb = mouse_->Move(in);
    EXPECT_EQ(fb.Position, "");
    EXPECT_EQ(fb.Intensity, "");
}

TEST_F(MainGraphicsMouseTest, HairlineShowsTheCountsOfThePointUnderTheCursor) {
    Doc().Options.CROSS = true;
    MouseInput in = At(630, 900);  // point 50, far below its curve
    in.LeftHeld = false;
    const MouseFeedback fb = mouse_->Move(in);
    // With the cross on, the read-out takes the curve's counts and not the height of the mouse,
    // which at row 900 would be 284.
    EXPECT_EQ(fb.Intensity, std::to_string(Scan().IOBS[50]));
    // Table rows count from 1, so the point with index 50 is row 51.
    EXPECT_EQ(fb.AnchorSelectRow, 51);
    ASSERT_EQ(fb.Lines.size(), 2u);
    EXPECT_EQ(fb.Lines[1].Y1, PixelOfCount(static_cast<float>(Scan().IOBS[50])));
    EXPECT_EQ(mouse_->CrossX, 630);
}

TEST_F(MainGraphicsMouseTest, SpectralLinesShowTheLinesOfTheSameSpacing) {
    Doc().SpectralLinesOn = true;
    MouseInput in = At(1630, 537);
    in.LeftHeld = false;
    mouse_->SetSize(2370, kH);  // 200 pixels a degree, left edge 260.4
    const MouseFeedback fb = mouse_->Move(in);  // 16.848 degrees
    const float p = PixelToValue(1630, 10, 20, 2370 / 9.1f, 2370 / 1.185f);
    // The spacing that would reflect the set wavelength at the mouse position. The expected
    // positions of the other lines come from this one spacing by solving Bragg's law for their
    // wavelengths.
    const double d = Doc().Options.RADIATION / (2 * std::sin(p / 2 * std::numbers::pi / 180));
    const auto at = [&](double lambda) { return 2 * std::asin(lambda / (2 * d)) * 180 / std::numbers::pi; };
    float ka2 = 0, kb = 0;
    GetKAlpha2ForKAlpha1(Doc().Options.RADIATION, GetUserSettings().InstrumentDefaults, ka2, kb);
    // The mean wavelength weighs K-Alpha1 twice as heavily as K-Alpha2.
    const double mean = (Doc().Options.RADIATION + 0.5 * ka2) / 1.5;
    // The literals are split after \xB0 because a hex escape takes in every hex digit that
    // follows, and the 2 of "2Th." would become part of the character code.
    const std::string expected = "K-Beta [\xB0" "2Th.]: " + CellNumberText(at(kb), 3) + ";  K-Alpha1 [\xB0" "2Th.]: " +
                                 CellNumberText(p, 3) + ";  K-AlphaM [\xB0" "2Th.]: " + CellNumberText(at(mean), 3) +
                                 ";  K-Alpha2 [\xB0" "2Th.]: " + CellNumberText(at(ka2), 3);
    EXPECT_EQ(fb.Status1, expected);
    // Expected column of the fixed wavelength 1.4767 at the same spacing: left edge plus 200
    // pixels for each degree above 10. One pixel of slack covers rounding.
    const int fixedX = static_cast<int>(std::lround(2370 / 9.1 + (at(1.4767) - 10) * 200));
    bool dottedBlue = false;
    for (const FeedbackLine& l : fb.Lines)
        if (l.Color == kFeedbackBlue && l.Dotted) dottedBlue = std::abs(l.X1 - fixedX) <= 1;
    EXPECT_TRUE(dottedBlue);
}

TEST_F(MainGraphicsMouseTest, SpectralKAlpha2LineOnTheMouseMovesOnePixelRight) {
    Doc().SpectralLinesOn = true;
    // At 10 pixels a degree the mouse stands near 3 degrees, where the two K-Alpha lines are less
    // than a tenth of a pixel apart. Both would fall on column 150, so the dotted one goes to 151
    // to stay visible.
    Scan().STARTPOSITION = 1, Scan().ENDPOSITION = 101;  // 10 pixels a degree
    MouseInput in = At(150, 500);
    in.LeftHeld = false;
    const MouseFeedback fb = mouse_->Move(in);
    ASSERT_FALSE(fb.Lines.empty());
    EXPECT_TRUE(fb.Lines[0].Dotted);
    EXPECT_EQ(fb.Lines[0].Color, kFeedbackRed);
    EXPECT_EQ(fb.Lines[0].X1, 151);
    EXPECT_EQ(fb.Lines[1].X1, 150);
}

TEST_F(MainGraphicsMouseTest, ReflectionHintNamesThePeakUnderTheMouse) {
    GetUserSettings().ShowReflectionHints = true;
    GetUserSettings().SetPeakHintItems({peAngle, peHeightCTS});
    Doc().Options.PEAKDISPLAY = 1;
    MouseInput in = At(630, 600);
    in.LeftHeld = false;
    EXPECT_FALSE(mouse_->Move(in).Hint.has_value());  // no peaks
    TPeakTable& p = *Doc().PeakTable;
    p.NOOFPEAKS = 1, p.TWOTHETA[1] = 15, p.PEAKHEIGHT[1] = 1000, p.PEAKBACKGR[1] = 100;
    const MouseFeedback fb = mouse_->Move(in);
    ASSERT_TRUE(fb.Hint.has_value());
    // The hint is anchored 3 pixels left of and above the mouse.
    EXPECT_EQ(fb.Hint->X, 627);
    EXPECT_EQ(fb.Hint->Y, 597);
    EXPECT_EQ(fb.Hint->Peak, 1);
    EXPECT_TRUE(StartsWith(fb.Hint->Text, "Pos. [\xB0" "2Th.]: 15.00")) << fb.Hint->Text;
    EXPECT_NE(fb.Hint->Text.find("; Height [cts]: 1000"), std::string::npos) << fb.Hint->Text;
    // The items are joined by "; " and the last one must not leave a separator behind.
    EXPECT_NE(fb.Hint->Text.back(), ';');
    EXPECT_TRUE(fb.FocusPeakList);
    // Beyond the tolerance (0.4 % of the window) there is none.
    in.X = 636;
    EXPECT_FALSE(mouse_->Move(in).Hint.has_value());
}

// ---- Labels --------------------------------------------------------------------------------------

TEST_F(MainGraphicsMouseTest, EditorTextBecomesOneLabelAndOneUndoStepPerLine) {
    Doc().TextCursor = TextTool::Write;
    const MouseFeedback fb = mouse_->Down(At(300, 400));
    ASSERT_TRUE(fb.OpenLabelEditor);
    // 0 stands for a new label; an existing one is given by its position in the list counted from
    // 1.
    EXPECT_EQ(mouse_->Editor().EditedIndex, 0);
    mouse_->ApplyEditedText("a\nbb\nccc", LabelFont{}, false);
    const auto& lines = Doc().Lettering.Lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].Text, "ccc");
    // Label positions are thousandths of the whole area: 300 / 1185 gives 253 and 400 / 1330 gives
    // 301. A line of 12 pixels is 9 thousandths of the height, hence 310 and 319 for the next
    // ones.
    EXPECT_EQ(lines[0].PositionX, 253);
    EXPECT_EQ(lines[0].PositionY, 301);
    EXPECT_EQ(lines[1].PositionY, 310);
    EXPECT_EQ(lines[2].PositionY, 319);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(UndoCaption(i), "Lettering Change");
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_TRUE(StartsWith(Log()[0], "Lettering Change;"));
    // An empty text places one empty label, that is none, but still one step.
    mouse_->Down(At(800, 800));
    mouse_->ApplyEditedText("", LabelFont{}, false);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(Log().size(), 4u);
}

TEST_F(MainGraphicsMouseTest, EditedVerticalLabelKeepsItsTopAndStacksRight) {
    TTextLine label;
    label.Text = "up", label.Angle = 90, label.PositionX = 500, label.PositionY = 500, label.FontHeight = -20;
    Doc().Lettering.Lines.push_back(label);
    Doc().TextCursor = TextTool::Write;
    // The label's position 500, 500 is pixel 592.5, 665. The press lies just right of it and above
    // it, and must still count as on the turned text.
    ASSERT_TRUE(mouse_->Down(At(595, 660)).OpenLabelEditor);
    EXPECT_EQ(mouse_->Editor().EditedIndex, 1);
    EXPECT_TRUE(mouse_->Editor().Vertical);
    EXPECT_EQ(mouse_->Editor().Font.Height, -20);
    mouse_->ApplyEditedText("one\ntwo", mouse_->Editor().Font, true);
    const auto& lines = Doc().Lettering.Lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text, "one");
    EXPECT_EQ(lines[0].PositionX, 500);
    // Lines of vertical text stack sideways, so the line height is scaled by the width: 12 / 1185
    // is 10 thousandths. The vertical position stays the same.
    EXPECT_EQ(lines[1].PositionX, 510);
    EXPECT_EQ(lines[1].PositionY, 500);
    EXPECT_FLOAT_EQ(lines[1].Angle, 90);
}

TEST_F(MainGraphicsMouseTest, ShiftDragCopiesALabelAndPlainDragMovesIt) {
    TTextLine label;
    label.Text = "abc", label.PositionX = 253, label.PositionY = 301;
    Doc().Lettering.Lines.push_back(label);
    Doc().TextCursor = TextTool::Write, Doc().ZoomMode = false;
    mouse_->Down(At(305, 405, true));
    const MouseFeedback moving = mouse_->Move(At(505, 605, true));
    ASSERT_TRUE(moving.Label.has_value());
    // The label's corner is at pixel 300, 400 and the press 5 pixels inside it. That offset is
    // kept during the drag, so the box stands at 500, 600 and not at the mouse.
    EXPECT_EQ(moving.Label->Box.Left, 500);
    EXPECT_EQ(moving.Label->Box.Top, 600);
    // The release comes without Shift and still makes a copy, so the key must not be asked for
    // again here.
    mouse_->Up(At(505, 605));
    const auto& lines = Doc().Lettering.Lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].PositionX, 253);
    // Pixel 500, 600 turned back into thousandths: 500 / 1.185 = 422 and 600 / 1.33 = 451.
    EXPECT_EQ(lines[1].PositionX, 422);
    EXPECT_EQ(lines[1].PositionY, 451);
    EXPECT_EQ(UndoCaption(0), "Copy Lettering");
    EXPECT_FALSE(Doc().Lettering.Dragging);
    // A plain drag of the copy moves it; neither writes a log line.
    Drag(505, 605, 305, 805);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].PositionX, 253);
    EXPECT_EQ(lines[1].PositionY, 602);
    EXPECT_EQ(UndoCaption(0), "Move Lettering");
    EXPECT_TRUE(Log().empty());
    // Undo brings back the state before the move.
    controller_->ExecuteUndo();
    ASSERT_EQ(Doc().Lettering.Lines.size(), 2u);
    EXPECT_EQ(Doc().Lettering.Lines[1].PositionX, 422);
}

TEST_F(MainGraphicsMouseTest, EraserDeletesTheLabelUnderTheMouse) {
    TTextLine label;
    label.Text = "abc", label.PositionX = 253, label.PositionY = 301;
    Doc().Lettering.Lines.push_back(label);
    Doc().TextCursor = TextTool::Erase;
    Doc().Modified = false;
    EXPECT_TRUE(mouse_->Down(At(700, 700)).Redraw);  // no label: only the repaint
    EXPECT_EQ(Doc().Lettering.Lines.size(), 1u);
    EXPECT_FALSE(Doc().Modified);
    // While a treatment runs the eraser must leave the labels alone; the same press works once the
    // treatment has ended.
    Doc().Begin(DocumentActivity::Treatment);
    mouse_->Down(At(305, 405));
    EXPECT_EQ(Doc().Lettering.Lines.size(), 1u);
    Doc().End(DocumentActivity::Treatment);
    mouse_->Down(At(305, 405));
    EXPECT_TRUE(Doc().Lettering.Lines.empty());
    EXPECT_TRUE(Doc().Modified);  // saved with the document: closing must ask
    EXPECT_EQ(UndoCaption(0), "Delete Lettering");
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_TRUE(StartsWith(Log()[0], "Delete Lettering;"));
}

// Switching one mode on has to switch the other off, and toggling a mode that is on leaves both
// off.
TEST(LabelModesTest, WriteAndEraseExcludeEachOther) {
    Document d(1, GetUserSettings());
    ToggleTextMode(d);
    ToggleEraserMode(d);
    EXPECT_TRUE(d.EraserMode());
    EXPECT_FALSE(d.TextMode());
    ToggleTextMode(d);
    EXPECT_FALSE(d.EraserMode());
    ToggleTextMode(d);
    EXPECT_FALSE(d.TextMode());
    EXPECT_FALSE(d.EraserMode());
}

// ---- Data point ----------------------------------------------------------------------------------

TEST_F(MainGraphicsMouseTest, DataPointDraggedStoresTheCountOfTheReleaseHeight) {
    Doc().ZoomMode = false;
    const int y = PixelOfCount(static_cast<float>(Scan().IOBS[50]));
    // Seven pixels off the curve is the farthest press that still picks the point; the end of this
    // test shows that eight is too far.
    mouse_->Down(At(630, y + 7));
    ASSERT_TRUE(mouse_->MoveDataPointActive);
    const MouseFeedback moving = mouse_->Move(At(630, 50));
    ASSERT_FALSE(moving.Circles.empty());
    // Row 50 lies above the plot, so the circle is drawn at the clipped row 139. The stored count
    // uses the unclipped row: (1136.75 - 50) * 1.2 = 1304.
    EXPECT_EQ(moving.Circles[0].Y, 139);  // shown at the top edge
    mouse_->Up(At(630, 50));
    EXPECT_EQ(Scan().IOBS[50], 1304);  // the release height, above the window
    // The scan's maximum has to follow the new count, which is now its highest.
    EXPECT_EQ(Scan().IMAXORG, 1304);
    EXPECT_EQ(UndoCaption(0), "Move Data Point");
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_TRUE(StartsWith(Log()[0], "Move Data Point;"));
    EXPECT_TRUE(StartsWith(Doc().FileInfo.PROCESSHISTORY.back(), "Move Data Point;"));
    // Farther than 8 pixels from the curve nothing is picked.
    mouse_->Down(At(630, PixelOfCount(1304.0f) + 8));
    EXPECT_FALSE(mouse_->MoveDataPointActive);
}

TEST_F(MainGraphicsMouseTest, DataPointClickedWithoutMovingKeepsItsCount) {
    Doc().ZoomMode = false;
    const std::int32_t before = Scan().IOBS[50];
    // Three pixels below the point would be almost 4 counts less if the release height were
    // stored. A click without movement must therefore leave count, undo and log untouched.
    const int y = PixelOfCount(static_cast<float>(before)) + 3;
    mouse_->Down(At(630, y));
    ASSERT_TRUE(mouse_->MoveDataPointActive);
    mouse_->Up(At(630, y));
    EXPECT_FALSE(mouse_->MoveDataPointActive);
    EXPECT_EQ(Scan().IOBS[50], before);
    EXPECT_FALSE(Doc().CanUndo());
    EXPECT_TRUE(Log().empty());
}

TEST_F(MainGraphicsMouseTest, FirstTwoDataPointsDrawNoLineToTheLeft) {
    Doc().ZoomMode = false;
    // k is the index from 0: column 140 is the second point, which gets no line to its left, and
    // column 150 the third, the first that does.
    for (const int k : {1, 2}) {
        SCOPED_TRACE(k);
        const int x = static_cast<int>(std::lround(130.2 + 10.0 * k));
        const MouseFeedback fb = mouse_->Down(At(x, PixelOfCount(static_cast<float>(Scan().IOBS[static_cast<std::size_t>(k)]))));
        ASSERT_TRUE(mouse_->MoveDataPointActive);
        bool leftLine = false;
        for (const FeedbackLine& l : fb.Lines) leftLine = leftLine || l.X1 < x;
        EXPECT_EQ(leftLine, k == 2);
        mouse_->Up(At(x, PixelOfCount(static_cast<float>(Scan().IOBS[static_cast<std::size_t>(k)]))));
    }
}

// ---- Insert peak ---------------------------------------------------------------------------------

TEST_F(MainGraphicsMouseTest, ShiftClickInsertsAPeakWithTheCountsAsHeight) {
    Doc().InsertReflectionMode = true;
    const MouseFeedback fb = mouse_->Down(At(630, 500, true));
    const TPeakTable& p = *Doc().PeakTable;
    ASSERT_EQ(p.NOOFPEAKS, 1);
    EXPECT_FLOAT_EQ(p.FWHM[1], 0.15f);
    // A click at x 630 lies on point 50 (15.0); the peak takes its counts.
    EXPECT_FLOAT_EQ(p.PEAKHEIGHT[1] + p.PEAKBACKGR[1], static_cast<float>(Scan().IOBS[50]));
    EXPECT_EQ(UndoCaption(0), "Insert Peak");
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_TRUE(StartsWith(Log()[0], "Insert Peak;"));
    EXPECT_TRUE(StartsWith(Doc().FileInfo.PROCESSHISTORY.back(), "Insert Peak;Peak position"));
    // Inserting also calculates the profile, so the calculated curve is filled afterwards.
    EXPECT_FALSE(Scan().ICALC.empty());
    EXPECT_TRUE(fb.DocumentChanged);
    EXPECT_EQ(fb.PeakRow, 1);
    EXPECT_FALSE(mouse_->RubberBandActive);
}

// A click inserts its peak at the data point drawn nearest to it, on either side of the point and
// in a zoomed window too (points 10..20 step 0.1 over x 130..1130: 10 pixels a point, 20 in the
// window 12..17).
TEST_F(MainGraphicsMouseTest, AClickedPeakLandsOnTheNearestPoint) {
    // In the full window column 624 is 14.938 degrees, nearest to point 49, and 626 is 14.958,
    // nearest to 50. In 12..17 a pixel is 0.005 degrees: 621 is 14.454 and belongs to point 45,
    // 619 is 14.444 and belongs to 44.
    const struct {
        float from, to;  // the displayed window
        int x;
        int point;  // expected data point
    } cases[] = {
        {10, 20, 630, 50}, {10, 20, 626, 50}, {10, 20, 634, 50}, {10, 20, 624, 49}, {10, 20, 636, 51},
        {10, 20, 140, 1},  {10, 20, 1120, 99}, {12, 17, 630, 45}, {12, 17, 621, 45}, {12, 17, 619, 44},
        {12, 17, 642, 46},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        qv::test::ZoomScan(Scan(), c.from, c.to);
        // The table is emptied for each case, since every click adds a peak and the checks read
        // the first one.
        Doc().PeakTable->NOOFPEAKS = 0;
        // Counts below the scan's average: the peak stands at its point, without a fitted top.
        Scan().AVERAGE = 100000;
        Doc().InsertReflectionMode = true;
        mouse_->Down(At(c.x, 500, true));
        const TPeakTable& p = *Doc().PeakTable;
        ASSERT_EQ(p.NOOFPEAKS, 1);
        EXPECT_NEAR(p.TWOTHETA[1], 10 + 0.1 * c.point, 1e-4);
    }
}

TEST_F(MainGraphicsMouseTest, InsertPeakAtNegativeCountsIsRefused) {
    Doc().InsertReflectionMode = true;
    for (std::int32_t& c : Scan().IOBS) c = -5;
    mouse_->Down(At(630, 500, true));
    EXPECT_EQ(Doc().PeakTable->NOOFPEAKS, 0);
    EXPECT_FALSE(Doc().CanUndo());
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0], "Intensity at chosen position negative, can't insert peak here.");
}

TEST_F(MainGraphicsMouseTest, AFullPeakTableTakesNoInsertedPeakAndLeavesNoUndoStep) {
    Doc().InsertReflectionMode = true;
    Doc().PeakTable->NOOFPEAKS = kMaxPeaks;
    // With the table at its limit the click must be dropped before an undo step is taken, or an
    // undo would restore a state that never changed.
    const MouseFeedback fb = mouse_->Down(At(630, 500, true));
    EXPECT_EQ(Doc().PeakTable->NOOFPEAKS, kMaxPeaks);
    EXPECT_FALSE(Doc().CanUndo());
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(fb.DocumentChanged);
}

TEST_F(MainGraphicsMouseTest, InsertPeakDefectPassesOnToTheErrorHandlerAndChangesNothing) {
    Doc().InsertReflectionMode = true;
    Scan().ICALC.assign(101, 0);
    Scan().IBACKGR.assign(5, 0);  // arrays that do not match: the profile's consistency check fails
    try {
        mouse_->Down(At(630, 500, true));
        // FAIL leaves the test at once, so the checks below run only after the expected exception.
        FAIL();
    } catch (const AssertionFailure& e) {  // a defect, not a refusal: no box of its own here
        EXPECT_NE(e.text().find("GenerateProfile"), std::string::npos);
    }
    // The exception comes from the profile calculation, so peak, undo step and log line must all
    // be absent although the insertion had begun.
    EXPECT_EQ(Doc().PeakTable->NOOFPEAKS, 0);
    EXPECT_FALSE(Doc().CanUndo());
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

// ---- Base points ---------------------------------------------------------------------------------

TEST_F(MainGraphicsMouseTest, BasePointAddSnapsToTheCurveWithTheHairline) {
    basePointsOn_ = true;
    basePoints_.mode = 0;
    Doc().Options.CROSS = true;
    // Row 1100 is only 44 counts, far below the curve. With the cross on, the counts of the curve
    // are added instead of that height.
    Drag(630, 1100, 630, 1100);
    ASSERT_EQ(basePoints_.added.size(), 1u);
    EXPECT_EQ(basePoints_.added[0], std::make_pair(Scan().IOBS[49], 49));
    Doc().Options.CROSS = false;
    Drag(630, 1037, 630, 1037);
    // Without the cross the height of the mouse counts: (1136.75 - 1037) * 1.2 = 120.
    EXPECT_EQ(basePoints_.added[1], std::make_pair(120, 49));
    // The zero-width rubber band of the click changed no window.
    EXPECT_FLOAT_EQ(Scan().STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(Scan().ENDPOSITION, 20);
    basePoints_.mode = 2;
    Drag(630, 1037, 630, 1037);
    // The same column hands 49 to Add but 50 to Delete, so the two calls do not number points
    // alike.
    EXPECT_EQ(basePoints_.deleted, std::vector<std::int32_t>{50});
}

TEST_F(MainGraphicsMouseTest, BasePointsMoveTheEndsOnlyVertically) {
    basePointsOn_ = true;
    basePoints_.indices = {0, 50, 100};
    basePoints_.values = {100, 150, 100};
    // Column of a base point. The conversion counts points from 1 while the stored indices start
    // at 0, hence the added one here and the subtracted one on the way back.
    const auto xOf = [](int index) { return PointIndexToPixel(index + 1, 101, kW / 9.1f, kW / 1.185f); };
    // The first one dragged sideways and up keeps its point.
    Drag(xOf(0), PixelOfCount(100), 300, PixelOfCount(100) - 100);
    EXPECT_EQ(basePoints_.indices[0], 0);
    // 100 counts stand at row 1053, and 100 pixels higher is row 953: (1136.75 - 953) * 1.2 = 221.
    EXPECT_EQ(basePoints_.values[0], 221);
    EXPECT_FALSE(mouse_->MoveBasePointActive);
    // An inner one follows the mouse sideways too.
    Drag(xOf(50), PixelOfCount(150), 330, PixelOfCount(150));
    EXPECT_EQ(basePoints_.indices[1], PixelToPointIndex(330, 101, kW / 9.1f, kW / 1.185f) - 1);
    // A failing move puts the old count back.
    basePoints_.failMove = true;
    // The fake has already written the new count when it throws, so 100 can only come back through
    // RestoreIntensity.
    Drag(xOf(100), PixelOfCount(100), xOf(100), PixelOfCount(100) - 200);
    EXPECT_EQ(basePoints_.values[2], 100);
}

TEST_F(MainGraphicsMouseTest, BasePointDragEndsAtTheReleaseInEveryCursorMode) {
    // The press starts the drag whatever mode is on besides; the release must end it and store the
    // point, or the point would go on following the mouse with no button held.
    basePointsOn_ = true;
    const auto xOf = [](int index) { return PointIndexToPixel(index + 1, 101, kW / 9.1f, kW / 1.185f); };
    const struct {
        const char* name;
        bool insertPeak, text, eraser;
    } cases[] = {{"insert peak", true, false, false}, {"write text", false, true, false}, {"eraser", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, because the drag of the case before may have changed the middle
        // point.
        basePoints_.indices = {0, 50, 100};
        basePoints_.values = {100, 150, 100};
        // Zooming is off, so that only the mode under test competes with the base point drag.
        Doc().ZoomMode = false;
        Doc().InsertReflectionMode = c.insertPeak;
        Doc().TextCursor = c.text ? TextTool::Write : c.eraser ? TextTool::Erase : TextTool::None;
        Drag(xOf(50), PixelOfCount(150), xOf(50), PixelOfCount(150) - 100);
        EXPECT_FALSE(mouse_->MoveBasePointActive);
        // In eraser mode the move shows no drag, and the point is put down where it was.
        if (c.eraser) EXPECT_EQ(basePoints_.values[1], 150);
        else EXPECT_GT(basePoints_.values[1], 150);
        // A later move with no button held drags nothing.
        EXPECT_TRUE(mouse_->Move(At(xOf(50) + 40, PixelOfCount(150))).Circles.empty());
    }
}

}  // namespace
}  // namespace qv::test
