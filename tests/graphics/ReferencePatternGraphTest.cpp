// The stick graph of the pattern-card viewer, checked as numbers: its 2-theta range, which lines
// become sticks and how high, the ticks of the five angle and three intensity scales, and the
// graph of a pattern with nothing to draw.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "core/Anodes.h"
#include "core/GraphicsCoordinates.h"
#include "core/SettingsStore.h"
#include "graphics/ReferencePatternGraph.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// Used both to turn angles into spacings and to draw, so a line made for 30 degrees is drawn at 30
// degrees again.
constexpr float kCu = 1.540598f;

// A pattern of lines (d, intensity).
std::unique_ptr<TReferencePattern> MakePattern(const std::vector<std::pair<float, std::int16_t>>& lines) {
    auto p = std::make_unique<TReferencePattern>();
    p->SetReferenceCode("00-046-1212");
    // The trailing blank is deliberate: the title must show the name without it, directly followed
    // by the comma.
    p->SetCommonName("Corundum ");
    for (const auto& [d, i] : lines) p->AddLine(d, i, 1, 0, 0);
    // Stick heights are relative to the strongest line, so the maximum is brought up to date once
    // all lines are in.
    p->UpdateMaxIntensity();
    return p;
}

// d of a line seen at 2-theta t with Cu K-alpha1.
float DAt(double t) { return TwoThetaToD(static_cast<float>(t), kCu); }

// Draws on the canvas of a 1024 x 768 screen, which is 1050 x 770. Tests read Width and Height
// from the returned scene instead of repeating those numbers.
Scene Build(const TReferencePattern& p, std::uint8_t angle = 2, std::uint8_t intensity = 1, float wavelength = kCu) {
    StickGraphRequest r = StickGraphCanvas(1024, 768, false);
    r.AngleScale = angle;
    r.IntensityScale = intensity;
    r.Wavelength = wavelength;
    Scene s;
    BuildReferencePatternGraph(s, test::FixedMetrics(), p, r);
    return s;
}

TEST(ReferencePatternGraph, RangeFollowsTheLinesWithinOneAnd178Degrees) {
    struct Case {
        std::vector<double> twoThetas;
        double low, high;
    };
    // The range runs from one degree below the first line to one above the last, then is limited:
    // 1.5 - 1 = 0.5 becomes 1, and 177.8 + 1 = 178.8 becomes 178. Lines at 110 and 150 would start
    // at 109 but get 99.
    const Case cases[] = {
        {{20, 40}, 19, 41},
        {{110, 150}, 99, 151},    // all above 100 degrees: the axis starts at 99
        {{1.5, 60}, 1, 61},       // never below 1
        {{30, 177.8}, 29, 178},   // never above 178
    };
    for (const Case& c : cases) {
        std::vector<std::pair<float, std::int16_t>> lines;
        for (double t : c.twoThetas) lines.emplace_back(DAt(t), 100);
        const StickGraphRange r = StickGraphAngleRange(*MakePattern(lines), kCu);
        // The angles pass through d and back in single precision, so exact equality cannot be
        // expected.
        EXPECT_NEAR(r.Low, c.low, 0.01) << c.twoThetas.front();
        EXPECT_NEAR(r.High, c.high, 0.01) << c.twoThetas.front();
        EXPECT_TRUE(r.Drawable);
    }
}

TEST(ReferencePatternGraph, SticksSkipTinySpacingsAndLinesOnTheLimitsAndShowZeroAtOnePercent) {
    // 30 and 60 degrees are drawn; d = 0.05 and the line beyond 178 degrees are not.
    const auto pp = MakePattern({{DAt(30), 200}, {DAt(60), 0}, {0.05f, 50}, {DAt(178.6), 80}});
    const TReferencePattern& p = *pp;
    const Scene s = Build(p);
    const auto sticks = s.WithRole("stick");
    ASSERT_EQ(sticks.size(), 2u);
    const StickGraphRange range = StickGraphAngleRange(p, kCu);
    // The line at 178.6 still stretches the range to its upper limit although it gets no stick
    // itself.
    EXPECT_DOUBLE_EQ(range.High, 178);
    // B is the base line and S the full scale height, both measured in pixels from the canvas
    // height; a stick of relative height f ends at B - f * S.
    const double W = s.Width, H = s.Height, B = H / 1.17, S = H / 1.33;
    for (const SceneItem* stick : sticks) {
        EXPECT_EQ(stick->Pen.Color, 0xFF0000);
        EXPECT_EQ(stick->Points[0].Y, std::lround(B));
    }
    EXPECT_EQ(sticks[0]->Points[0].X, ValueToPixel(30, range.Low, range.High, W / 9.1, W / 1.185));
    // The maximum is 200, so the first line is at 100 % and spans the whole scale. The zero line
    // would have no height at all; at 1 % it keeps about 579 / 100 = 6 pixels and stays visible.
    EXPECT_EQ(sticks[0]->Points[1].Y, std::lround(B - S));            // the strongest line at the top
    EXPECT_NEAR(sticks[1]->Points[1].Y, B - S / 100, 1.0);             // intensity 0 at 1 %
}

// Each labelled tick lies where its value, taken back to 2-theta, belongs on the plot.
TEST(ReferencePatternGraph, AngleLabelsSitAtTheirPositionsOnEveryScale) {
    const auto pp = MakePattern({{DAt(20), 100}, {DAt(80), 50}});
    const TReferencePattern& p = *pp;
    const StickGraphRange range = StickGraphAngleRange(p, kCu);
    // Inverse of the axis conversion, so a label is judged by the angle its text stands for:
    // 4-theta 80 gives 40, and sin^2 0.25 gives 60. The d-spacing case needs the wavelength the
    // graph was drawn with.
    const auto toTwoTheta = [](std::uint8_t scale, double v) {
        switch (scale) {
            case 1: return 2 * v;
            case 3: return v / 2;
            case 4: return 2 * std::asin(std::sqrt(v)) * 180 / 3.14159265358979323846;
            case 5: return static_cast<double>(DToTwoTheta(static_cast<float>(v), kCu));
            default: return v;
        }
    };
    // Indexed by scale - 1. Two captions are split after the escape because a following digit
    // would be read as part of the hex code.
    const char* captions[] = {"Position [\xBATheta]", "Position [\xBA" "2Theta]", "Position [\xBA" "4Theta]",
                              "Position [Sin**2(\xBATheta)]", "d-spacing [\xC5]"};
    for (std::uint8_t scale = 1; scale <= 5; ++scale) {
        const Scene s = Build(p, scale);
        EXPECT_EQ(s.WithRole("xcaption").at(0)->Text, captions[scale - 1]);
        const auto labels = s.WithRole("xlabel");
        ASSERT_GE(labels.size(), 3u) << int(scale);
        const double W = s.Width;
        for (const SceneItem* label : labels) {
            const double t = toTwoTheta(scale, std::stod(label->Text));
            EXPECT_GT(t, range.Low - 0.01) << int(scale) << " " << label->Text;
            EXPECT_LT(t, range.High + 0.01) << int(scale) << " " << label->Text;
            EXPECT_NEAR(label->Points[0].X, ValueToPixel(static_cast<float>(t), range.Low, range.High, W / 9.1, W / 1.185),
                        1.0)
                << int(scale) << " " << label->Text;
        }
        // Labels never overlap (6 pixels a character).
        for (std::size_t k = 1; k < labels.size(); ++k)
            EXPECT_GE(std::abs(labels[k]->Points[0].X - labels[k - 1]->Points[0].X),
                      3 * static_cast<int>(labels[k]->Text.size() + labels[k - 1]->Text.size()));
    }
    EXPECT_EQ(Build(p, 4).WithRole("xlabel").at(0)->Text.find('.'), 1u);  // three decimals of sin^2
}

// On a small viewer the label step grows (1-2-5) until neighbouring labels keep at least a
// digit's width between them; the labels stay evenly stepped.
TEST(ReferencePatternGraph, AngleLabelsKeepAGapAndAnEvenStepOnSmallCanvases) {
    const auto pp = MakePattern({{DAt(20), 100}, {DAt(80), 50}});
    struct Case {
        std::int32_t w, h;
        std::uint8_t scale;
    };
    // For 4-theta at 320 the canvas is 328 wide and the plot 277, for a range of 38 to 162. A step
    // of 10 is 22 pixels and leaves only 4 between three-digit labels, so the step must grow to
    // 20.
    for (const Case& c : {Case{320, 240, 3}, Case{1024, 768, 3}, Case{250, 200, 2}, Case{200, 150, 1}, Case{300, 200, 4}}) {
        SCOPED_TRACE(std::to_string(c.w) + " scale " + std::to_string(c.scale));
        StickGraphRequest r = StickGraphCanvas(c.w, c.h, false);
        r.AngleScale = c.scale;
        Scene s;
        BuildReferencePatternGraph(s, test::FixedMetrics(), *pp, r);
        const auto labels = s.WithRole("xlabel");
        ASSERT_GE(labels.size(), 2u);
        const double step = std::stod(labels[1]->Text) - std::stod(labels[0]->Text);
        for (std::size_t k = 1; k < labels.size(); ++k) {
            const int gap = (labels[k]->Points[0].X - 3 * static_cast<int>(labels[k]->Text.size())) -
                            (labels[k - 1]->Points[0].X + 3 * static_cast<int>(labels[k - 1]->Text.size()));
            EXPECT_GE(gap, 6) << labels[k - 1]->Text << " " << labels[k]->Text;
            EXPECT_NEAR(std::stod(labels[k]->Text) - std::stod(labels[k - 1]->Text), step, 1e-9) << labels[k]->Text;
        }
        // Every labelled tick has its label.
        EXPECT_EQ(s.WithRole("xmajor").size(), labels.size());
    }
}

TEST(ReferencePatternGraph, IntensityScalesLabelPercentages) {
    const auto pp = MakePattern({{DAt(30), 100}});
    const TReferencePattern& p = *pp;
    struct Case {
        std::uint8_t scale;
        std::vector<std::string> labels;
    };
    // On the square-root scale the maximum 100 has the root 10, so roots 0, 5 and 10 are labelled
    // 0, 25 and 100. The logarithmic scale cannot show 0 as a decade and starts its labels at 1.
    const Case cases[] = {{1, {"0", "50", "100"}},
                          {2, {"0", "25", "100"}},  // square-root steps of 5, shown squared
                          {3, {"1", "10", "100"}}};
    for (const Case& c : cases) {
        const Scene s = Build(p, 2, c.scale);
        std::vector<std::string> labels;
        for (const SceneItem* l : s.WithRole("ylabel")) labels.push_back(l->Text);
        EXPECT_EQ(labels, c.labels) << int(c.scale);
        const double H = s.Height, B = H / 1.17, S = H / 1.33;
        // The top label sits at the top of the scale, the sticks reach it.
        EXPECT_NEAR(s.WithRole("ylabel").back()->Points[0].Y, B - S, 1.0);
        // The pattern's single line is its own maximum, so its stick is at 100 % and must end
        // where the top label stands on each scale.
        EXPECT_NEAR(s.WithRole("stick").at(0)->Points[1].Y, B - S, 1.0);
    }
    // Logarithmic: 1..9, 10..100 and 0, never below B - 2.
    const Scene log = Build(p, 2, 3);
    // The two roles are added up, so the check does not depend on how the ticks are divided
    // between them.
    EXPECT_EQ(log.WithRole("ytick").size() + log.WithRole("ymajor").size(), 20u);
    for (const SceneItem* t : log.WithRole("ytick")) EXPECT_LE(t->Points[0].Y, std::lround(log.Height / 1.17) - 2);
}

TEST(ReferencePatternGraph, NothingToDrawShowsFrameCaptionsAndTitleOnly) {
    // The patterns are held here because the cases below keep only raw pointers to them.
    const auto noLines = MakePattern({});
    const auto tiny = MakePattern({{0.08f, 100}, {0.05f, 10}});
    const auto normal = MakePattern({{3.4f, 100}, {2.1f, 40}});
    struct Case {
        const TReferencePattern* pattern;
        float wavelength;
    };
    // The three ways to have nothing to draw are no lines, spacings too small, and a wavelength no
    // line can diffract: at 250 even d = 3.4 needs a sine of 250 / 6.8 = 36.8, which no angle has.
    for (const Case& c : {Case{noLines.get(), kCu}, Case{tiny.get(), kCu}, Case{normal.get(), 250.0f}}) {
        const Scene s = Build(*c.pattern, 2, 1, c.wavelength);
        EXPECT_FALSE(StickGraphAngleRange(*c.pattern, c.wavelength).Drawable);
        EXPECT_EQ(s.WithRole("frame").size(), 1u);
        EXPECT_EQ(s.WithRole("xcaption").size(), 1u);
        EXPECT_EQ(s.WithRole("ycaption").size(), 1u);
        EXPECT_TRUE(s.WithRole("stick").empty());
        EXPECT_TRUE(s.WithRole("xminor").empty() && s.WithRole("xmajor").empty() && s.WithRole("ymajor").empty());
        EXPECT_EQ(s.WithRole("title").at(0)->Text, " Ref. Pattern: Corundum, 00-046-1212");
    }
}

TEST(ReferencePatternGraph, CanvasAndFontFollowScreenAndPrinting) {
    const StickGraphRequest screen = StickGraphCanvas(1600, 1000, false);
    // The canvas scales with the screen by 1050 / 1024 and 770 / 768: 1600 gives 1640.6, rounded
    // to 1641, and 1000 gives 1002.6, rounded to 1003.
    EXPECT_EQ(screen.W, 1641);
    EXPECT_EQ(screen.H, 1003);
    const auto pp = MakePattern({{3.4f, 100}});
    const TReferencePattern& p = *pp;
    Scene a, b;
    BuildReferencePatternGraph(a, test::FixedMetrics(), p, screen);
    BuildReferencePatternGraph(b, test::FixedMetrics(), p, StickGraphCanvas(1600, 1000, true));
    // Points become pixels at 96 to the inch: 18 * 96 / 72 = 24, and 12 * 96 / 72 = 16 when
    // printing.
    EXPECT_EQ(a.WithRole("title").at(0)->Font.PixelHeight, 24);  // 18 points
    EXPECT_EQ(b.WithRole("title").at(0)->Font.PixelHeight, 16);  // 12 points
    EXPECT_EQ(a.WithRole("title").at(0)->Font.Name, "Arial");
    EXPECT_EQ(a.WithRole("frame").at(0)->Pen.Width, 2);
}

TEST(ShowPatternChoices, DefaultsStoreAndCycles) {
    SettingsStore store;
    // An empty store must yield a complete set of usable choices, since nothing has been written
    // yet.
    const ShowPatternChoices d = ShowPatternChoices::Load(store);
    EXPECT_EQ(d.AngleScale, 2);
    EXPECT_EQ(d.IntensityScale, 1);
    EXPECT_TRUE(d.ShowPeaks);
    EXPECT_TRUE(d.WavelengthFromDocument);
    EXPECT_FLOAT_EQ(d.OtherWavelength, 1.540598f);

    // Each value differs from its default, so a field that Store or Load passed over would show up
    // in the comparison below.
    ShowPatternChoices c{5, 3, false, false, 0.70932f};
    c.Store(store);
    // The wavelength is kept as text with eight decimals, so the test also pins the stored form,
    // not just the round trip.
    EXPECT_EQ(store.ReadString("Show Pattern", "Wavelength", ""), "0.70932000");
    const ShowPatternChoices back = ShowPatternChoices::Load(store);
    EXPECT_EQ(back.AngleScale, 5);
    EXPECT_EQ(back.IntensityScale, 3);
    EXPECT_FALSE(back.ShowPeaks);
    EXPECT_FALSE(back.WavelengthFromDocument);
    EXPECT_FLOAT_EQ(back.OtherWavelength, 0.70932f);

    // Stored values out of range fall back to the defaults.
    store.WriteInteger("Show Pattern", "Angle Scale", 9);
    store.WriteInteger("Show Pattern", "Intensity Scale", 0);
    store.WriteString("Show Pattern", "Wavelength", "0");
    const ShowPatternChoices bad = ShowPatternChoices::Load(store);
    EXPECT_EQ(bad.AngleScale, 2);
    EXPECT_EQ(bad.IntensityScale, 1);
    EXPECT_FLOAT_EQ(bad.OtherWavelength, 1.540598f);

    std::vector<int> angles{1}, intensities{1};
    // Each call is fed the previous result, so the last element proves the wrap: five steps lead
    // from 1 through 5 back to 1, and three steps do the same for the intensity scales.
    for (int k = 0; k < 5; ++k) angles.push_back(NextAngleScale(static_cast<std::uint8_t>(angles.back())));
    for (int k = 0; k < 3; ++k) intensities.push_back(NextIntensityScale(static_cast<std::uint8_t>(intensities.back())));
    EXPECT_EQ(angles, (std::vector<int>{1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(intensities, (std::vector<int>{1, 2, 3, 1}));
}

}  // namespace
}  // namespace qv
