/*
 * Checks which peaks of the analyze view get a label, what the label says, and where and in which
 * colour and font it is drawn. A fixture holds one flat scan, a table of four peaks and a label
 * set. The tests change the set or the document and then either build the whole view and read back
 * its "peaklabel" items, or call PeakLabelText for a single peak. The view reads the set through a
 * pointer in its request, so a change takes effect at the next build. Expected labels name peaks
 * by their 1-based place in the table.
 */
#include <gtest/gtest.h>

#include "core/UserSettings.h"
#include "GraphicsFixture.h"
#include "graphics/AnalyzeView.h"
#include "graphics/PeakLabels.h"
#include "core/RefCode.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

constexpr int kLabelsW = 1600, kLabelsH = 1000;

// Both included and excluded peaks, coloured by inclusion, written horizontally.
TPSLabelPeaks LabelAllPeaks() {
    // LabelIncludedPeaks is left at its default, which has to be true: with only the excluded flag
    // set, peak 3 alone would be labelled.
    TPSLabelPeaks set;
    set.LabelExcludedPeaks = true;
    set.AutomaticColor = true;
    set.AlignmentAngle = 0;
    // The default text parts are cleared so that each test gets just the bits it sets; with no bit
    // set a label has no text.
    set.LabelTypes.reset();
    set.Font.Name.clear();
    set.Font.Height = -12;
    return set;
}

// Gives each test its own document and label set, so a test may alter peaks, scan or settings
// without affecting the others. Member initialisers run before the constructor body, which
// therefore adds bit 7 to a finished set.
class PeakLabelsTest : public ::testing::Test {
protected:
    PeakLabelsTest() : doc(1, GetUserSettings()) {
        doc.Scans[0] = test::MakeScan(20, 0.02f, 3001, [](float) { return 100; });
        // This has to follow the assignment of the scan, which replaces the whole record. 4100 is
        // the net height 4000 of peak 2 plus its background of 100.
        doc.Scans[0].IMAXORG = 4100;  // the highest peak's top
        test::DrawingOptions(doc.Options);
        doc.Views = {kViewAnalyze, 5};
        settings.LabelTypes.set(7);  // "No. n"
        // Heights 1000, 4000, 2000, 3000 at 30, 40, 50, 60 degrees; peak 3 excluded.
        const float heights[] = {1000, 4000, 2000, 3000};
        for (int k = 1; k <= 4; ++k) {
            // The table is filled from index 1, hence heights[k - 1]: k = 2 gives 40 degrees and a
            // height of 4000.
            TPeakTable& p = *doc.PeakTable;
            p.NOOFPEAKS = k;
            p.TWOTHETA[k] = 20.0f + 10.0f * static_cast<float>(k);
            p.PEAKHEIGHT[k] = heights[k - 1];
            p.PEAKBACKGR[k] = 100;
            p.FWHM[k] = 0.1234f;
            p.INCLUDED[k] = k != 3;
            p.H[k] = 1, p.K[k] = 0, p.L[k] = 4;
            p.ALPHA2[k] = 0;
        }
    }
    // Returns the label texts in the order the view drew them. The strings are copied because the
    // scene, and the items WithRole points to, end with this call.
    std::vector<std::string> Labels() {
        Scene s;
        AnalyzeViewRequest r;
        r.W = kLabelsW, r.H = kLabelsH, r.PeakLabels = &settings;
        BuildAnalyzeView(s, metrics, doc, r);
        std::vector<std::string> out;
        for (const SceneItem* item : s.WithRole("peaklabel")) out.push_back(item->Text);
        return out;
    }
    Document doc;
    TPSLabelPeaks settings = LabelAllPeaks();
    test::FixedMetrics metrics;
};

using TextList = std::vector<std::string>;

TEST_F(PeakLabelsTest, RestrictionsChooseThePeaks) {
    struct Case {
        std::int32_t type, value;
        TextList expected;
    };
    // Type 0 counts peaks from the left, type 1 from the highest down, and -1 lifts the limit in
    // both. Type 2 is a percentage of the highest peak: 60 % of 4000 is 2400, which 4000 and 3000
    // reach but 2000 does not.
    for (const Case& c : {Case{0, -1, {"No. 1", "No. 2", "No. 3", "No. 4"}}, Case{0, 3, {"No. 1", "No. 2", "No. 3"}},
                          Case{1, 2, {"No. 2", "No. 4"}}, Case{1, -1, {"No. 1", "No. 2", "No. 3", "No. 4"}},
                          Case{2, 60, {"No. 2", "No. 4"}}}) {
        settings.RestrictionType = static_cast<TPeakLabelRestriction>(c.type);
        settings.RestrictionValue = c.value;
        EXPECT_EQ(Labels(), c.expected) << c.type << " " << c.value;
    }
    // The first three from the left of the displayed window, wherever it is.
    settings.RestrictionType = lrFirstPeaks, settings.RestrictionValue = 3;
    // The window now starts beyond peak 1 at 30 degrees, so counting begins at peak 2. The labels
    // keep their table numbers and are not renumbered from 1.
    doc.Scans[0].STARTPOSITION = 35;
    EXPECT_EQ(Labels(), (TextList{"No. 2", "No. 3", "No. 4"}));
}

TEST_F(PeakLabelsTest, IncludedAndExcludedFlags) {
    struct Case {
        bool included, excluded;
        TextList expected;
    };
    // With both flags off the peaks are not filtered at all, which gives the same labels as both
    // flags on.
    for (const Case& c : {Case{false, false, {"No. 1", "No. 2", "No. 3", "No. 4"}},
                          Case{true, false, {"No. 1", "No. 2", "No. 4"}}, Case{false, true, {"No. 3"}},
                          Case{true, true, {"No. 1", "No. 2", "No. 3", "No. 4"}}}) {
        settings.LabelIncludedPeaks = c.included;
        settings.LabelExcludedPeaks = c.excluded;
        EXPECT_EQ(Labels(), c.expected) << c.included << c.excluded;
    }
}

TEST_F(PeakLabelsTest, TextPartsInTheirOrder) {
    const TPeakTable& p = *doc.PeakTable;
    const TMeasurementParameter& scan = doc.Scans[0];
    settings.LabelTypes.reset();
    for (int bit : {0, 1, 2, 4, 6, 9, 10}) settings.LabelTypes.set(bit);
    settings.LabelText = "Al2O3";
    // The last argument is the height that counts as 100 %, and peak 2 has just that height. Its
    // d-spacing follows from Bragg's law: about 1.5406 / (2 sin 20 deg) = 2.2522. The width 0.1234
    // is written with three decimals.
    EXPECT_EQ(PeakLabelText(settings, p, 2, doc.Options, scan, 4000),
              "1 0 4; 40.000 [\xB0]; 2.25220 [A]; 4000.0000 [cts]; 100 [%]; 0.123 [\xB0]; Al2O3");
    // A part that has no value is dropped together with its separator, so the text then begins
    // with the position instead of an empty field.
    doc.PeakTable->H[2] = 100;  // no indices
    doc.Scans[0].SCANAXIS = 3;  // not a 2-theta axis: no d-spacing
    EXPECT_EQ(PeakLabelText(settings, p, 2, doc.Options, scan, 4000),
              "40.000 [\xB0]; 4000.0000 [cts]; 100 [%]; 0.123 [\xB0]; Al2O3");
    settings.LabelTypes.reset();
    EXPECT_EQ(PeakLabelText(settings, p, 2, doc.Options, scan, 4000), "");
    // A peak whose text is empty adds no item to the scene, not even a blank one.
    EXPECT_TRUE(Labels().empty());
}

TEST_F(PeakLabelsTest, ReferenceCodesAndNamesComeFromTheExplainingAcceptedPatterns) {
    // Two accepted patterns; peak 2 is explained by both, peak 3 (excluded) and peak 4 by the
    // first, peak 1 by a pattern that is not in the accepted list (its code only).
    const char* codes[] = {"00-046-1212", "01-085-0796"};
    for (int k = 0; k < 2; ++k) {
        TAcceptedPattern item;
        item.Pattern = NewReferencePattern();
        item.Pattern->SetReferenceCode(codes[k]);
        item.Pattern->SetMineralName(k == 0 ? "Corundum" : "Quartz");
        item.Pattern->SetChemicalFormula(k == 0 ? "Al2 O3" : "Si O2");
        doc.SearchParameter.Patterns.push_back(std::move(item));
    }
    const std::int32_t first = RefCodeToPDFNo(codes[0]), second = RefCodeToPDFNo(codes[1]);
    const std::int32_t other = RefCodeToPDFNo("00-005-0586");
    PeakLabelPatterns patterns;
    // This points to the document's list itself, so the list must outlive the calls below.
    patterns.Accepted = &doc.SearchParameter.Patterns;
    patterns.Explaining = [&](std::int32_t peak) {
        return peak == 1 ? std::vector<std::int32_t>{other}
               : peak == 2 ? std::vector<std::int32_t>{first, second}
                           : std::vector<std::int32_t>{first};
    };
    settings.LabelTypes.reset();
    for (int bit : {7, 8, 12, 14, 9}) settings.LabelTypes.set(bit);
    const TPeakTable& p = *doc.PeakTable;
    const TMeasurementParameter& scan = doc.Scans[0];
    // Code, name and formula form one block per explaining pattern, in the order the callback
    // returns them. The blocks stand between the number (bit 7) and the width (bit 9), although
    // bits 12 and 14 are higher than 9.
    EXPECT_EQ(PeakLabelText(settings, p, 2, doc.Options, scan, 4000, patterns),
              "No. 2; 00-046-1212; Corundum; Al2 O3; 01-085-0796; Quartz; Si O2; 0.123 [\xB0]");
    EXPECT_EQ(PeakLabelText(settings, p, 1, doc.Options, scan, 4000, patterns), "No. 1; 00-005-0586; 0.123 [\xB0]");
    // The callback does return a pattern for peak 3, so it is PeakLabelText that leaves it out for
    // an excluded peak.
    EXPECT_EQ(PeakLabelText(settings, p, 3, doc.Options, scan, 4000, patterns), "No. 3; 0.123 [\xB0]");  // excluded
    EXPECT_EQ(PeakLabelText(settings, p, 2, doc.Options, scan, 4000), "No. 2; 0.123 [\xB0]");  // no driver
    // The analyze view draws them with the explaining patterns of its request.
    settings.LabelTypes.reset();
    settings.LabelTypes.set(12);
    Scene s;
    AnalyzeViewRequest r;
    r.W = kLabelsW, r.H = kLabelsH, r.PeakLabels = &settings, r.PeakRefPatterns = patterns.Explaining;
    BuildAnalyzeView(s, metrics, doc, r);
    std::vector<std::string> drawn;
    for (const SceneItem* item : s.WithRole("peaklabel")) drawn.push_back(item->Text);
    // Four peaks give two labels. With names alone requested, peak 1 has no text because its
    // pattern is not in the accepted list, and peak 3 has none because it is excluded. The request
    // carries only the callback; the names come from the document's accepted patterns.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Corundum; Quartz", "Corundum"}));
}

TEST_F(PeakLabelsTest, LabelAboveThePlotTopIsPushedDown) {
    settings.AutomaticColor = true;
    Scene s;
    AnalyzeViewRequest r;
    r.W = kLabelsW, r.H = kLabelsH, r.PeakLabels = &settings;
    BuildAnalyzeView(s, metrics, doc, r);
    const auto labels = s.WithRole("peaklabel");
    // All four peaks must be drawn, since the indices below rely on labels[k - 1] belonging to
    // peak k.
    ASSERT_EQ(labels.size(), 4u);
    // The highest peak reaches the top of the window: its label's upper end is at the frame top.
    EXPECT_EQ(labels[1]->Points[0].Y, std::lround(kLabelsH / 9.6) + 12);
    EXPECT_EQ(labels[1]->Anchor, TextAnchor::BottomCentre);
    EXPECT_EQ(labels[2]->Font.Color, doc.Options.EXPEAKSCOLOR);
    EXPECT_EQ(labels[0]->Font.Color, doc.Options.INPEAKSCOLOR);
    // A low peak's label sits just above its top.
    EXPECT_GT(labels[0]->Points[0].Y, labels[1]->Points[0].Y);
}

TEST_F(PeakLabelsTest, TheDocumentsLabelSetDrivesTheLabels) {
    TPSLabelPeaks set;
    set.LabelIncludedPeaks = false;  // stored as "1": excluded peaks only
    set.LabelExcludedPeaks = true;
    // Peak 3 is the third highest with 2000 and also the only excluded peak, so it alone meets
    // both the restriction and the flags.
    set.RestrictionType = lrMostIntensePeaks;
    set.RestrictionValue = 3;  // heights of at least 2000
    set.LabelTypes.reset();
    set.LabelTypes.set(7);
    set.AlignmentAngle = 45;
    set.Font.Name = "Serif";
    set.Font.Height = -15;
    set.Font.Style.set(fsBold);
    settings = set;
    EXPECT_EQ(Labels(), TextList{"No. 3"});
    // The sign of the stored height does not matter for the pixel height: -15 gives 15 here, and
    // 20 stays 20 below.
    SceneFont font = PeakLabelFont(set.Font);
    EXPECT_EQ(font.PixelHeight, 15);
    EXPECT_EQ(font.Color, 0);  // the system's window-text colour draws black
    EXPECT_TRUE(font.Bold);
    EXPECT_EQ(font.Name, "Serif");
    set.Font.Color = 0x123456;
    set.Font.Height = 20;
    font = PeakLabelFont(set.Font);
    EXPECT_EQ(font.Color, 0x123456);
    EXPECT_EQ(font.PixelHeight, 20);
}

}  // namespace
}  // namespace qv
