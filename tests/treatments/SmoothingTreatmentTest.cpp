// The smoothing treatment: the set, both methods, the ESD and the peaks, and the dialog rules.
#include <cmath>

#include "../common/ExpectRaises.h"
#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/UserSettings.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "numerics/FftSmoothing.h"
#include "numerics/Smoothing.h"
#include "treatments/SmoothingTreatment.h"

namespace qv::test {
namespace {

// Checks polynomial and Fourier smoothing at three levels: the parameter set and its stored text,
// the treatment that changes counts, ESD and peaks, and the dialog that edits a set. Use stores a
// set named "Test" and Fill builds a scan in the shared t_; the batch step then asks for the set
// by that name, so both calls come before ExecuteBatch. A refusal takes one of two paths: a batch
// step records the reason in FStatus, while Preview and TreatPeaks raise it. The dialog tests work
// on a collection of their own, which the form changes in place through FobjParameterSets.
class SmoothingTest : public TreatmentsTest {
protected:
    // The range is an enumerator index, not a width: index 0 is 5 points and each step adds 2, so
    // 1 is 7 points, 4 is 13 and 10 is 25. The name is fixed, so a second call has to put the new
    // set in place of the first; the loop over both methods relies on that.
    void Use(EnmPolynomialType type, int rangeIndex, bool fft, int degree = 1) {
        auto set = std::make_unique<TPSSmoothing>();
        set->Name = "Test";
        set->PolynomialType = type;
        set->ConvolutionRange = static_cast<EnmSmoothConvolutionRange>(rangeIndex);
        set->UseFFT = fft;
        set->Degree = degree;
        t_.FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());
    }
    // Builds a bell of height 1000 around index n / 2 on a background of 200, with 30 added at odd
    // indices and taken off at even ones, so that smoothing has something to remove. For n = 101
    // the centre is index 50 at position 10 + 50 * 0.1 = 15, with the count 200 + 1000 - 30 =
    // 1170.
    void Fill(int n) {
        t_.FStartPosition = 10;
        t_.FStep = 0.1f;
        // n points span n - 1 steps: 20 points end at 11.9 and 101 points at 20.
        t_.FEndPosition = 10 + 0.1f * static_cast<float>(n - 1);
        t_.FudtIntensities.clear();
        for (int i = 0; i < n; ++i)
            t_.FudtIntensities.push_back(static_cast<std::int32_t>(200 + 1000 * std::exp(-std::pow((i - n / 2) / 3.0, 2)) +
                                                                   (i % 2 ? 30 : -30)));
    }
    TSmoothing t_{test::ProgramContext()};
};

TEST_F(SmoothingTest, SetTexts) {
    TPSSmoothing set;
    // The last four fields are polynomial type, width, degree and the Fourier flag. The width is
    // written in points and not as the enumerator index, which would be 1 here.
    EXPECT_TRUE(set.GetParameterValues().ends_with(";1;7;1;0;"));
    EXPECT_TRUE(set.GetInfo().starts_with(
        "Type of smoothing = \"Polynomial\";Polynomial type = \"Quintic\";Convolution range = \"7\";"));
    set.UseFFT = true;
    set.Degree = 12;
    EXPECT_TRUE(set.GetInfo().starts_with("Type of smoothing = \"Fast Fourier\";Degree of smoothing = \"12\";"));
    // After the time and the editor, type 2, width 25 and degree 50 are accepted. The two lines
    // below show that an unknown type (3) and an even width (8) raise while the text is read.
    EXPECT_EQ(TPSSmoothing::CreateFromString("x", "1;a;2;25;50;1;")->Degree, 50);
    EXPECT_THROW(TPSSmoothing::CreateFromString("x", "1;a;3;7;1;0;"), Exception);
    EXPECT_THROW(TPSSmoothing::CreateFromString("x", "1;a;0;8;1;0;"), Exception);
}

TEST_F(SmoothingTest, TooFewPointsForTheWindowChangesNothing) {
    Use(ptCubic, 10, false);  // 25 points
    Fill(20);
    // Smoothing replaces the ESD wherever it changes a count, so an array still full of fives
    // shows that the refusal came before any write.
    t_.FudtESD.assign(20, 5);
    const TDynamicIntegerarray before = t_.FudtIntensities;
    // A batch step is not executed and shows nothing.
    t_.ExecuteBatch("Test");
    EXPECT_FALSE(t_.FExecuted);
    EXPECT_EQ(t_.FStatus, "not executed, Convolution range > Number of data points.;");
    EXPECT_EQ(t_.FudtIntensities, before);
    EXPECT_EQ(t_.FudtESD, TDynamicSinglearray(20, 5));
    EXPECT_TRUE(notifier_.Events().empty());
    // The dialog's preview is refused with the message (its guard shows it) and keeps the counts;
    // so are the peaks that Replace would treat after it.
    test::ExpectRaises([this] { t_.Preview(); }, "Convolution range > Number of data points.");
    EXPECT_EQ(t_.FudtIntensities, before);
    // The peak at 10.5 lies inside the scan, which runs from 10 to 11.9, so its height stays 77
    // because of the refusal and not because it is out of range.
    t_.FudtPeaks = {{10.5f, 77, 20, true, 1}};
    test::ExpectRaises([this] { t_.TreatPeaks(); }, "Convolution range > Number of data points.");
    EXPECT_EQ(t_.FudtPeaks[0].Height, 77);
}

TEST_F(SmoothingTest, FilterCombinationsWithoutCoefficientsAreNotExecuted) {
    struct Case {
        EnmPolynomialType type;
        int range;
        bool executed;
        const char* reason;
    };
    // Quintic needs 7 points or more; the low-pass filter exists for 13 points only.
    for (const Case& c :
         {Case{ptQuintic, 0, false, "CalcNewIntensities: Combination: Polynomial = Quintic and Convolutionrange = 5 not possible!!"},
          Case{ptLowPass, 1, false, "Low pass smoothing works with a convolution range of 13 points only."},
          Case{ptLowPass, 4, true, ""}}) {
        // A new treatment for each case keeps the status and counts of one case from reaching the
        // next.
        TSmoothing t{test::ProgramContext()};
        auto set = std::make_unique<TPSSmoothing>();
        set->Name = "Test";
        set->PolynomialType = c.type;
        set->ConvolutionRange = static_cast<EnmSmoothConvolutionRange>(c.range);
        t.FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());
        t.FStartPosition = 10;
        t.FStep = 0.1f;
        t.FEndPosition = 14.9f;
        t.FudtIntensities.assign(50, 100);
        // A spike on a flat scan gives the filter something to change. With 50 points against
        // windows of 5, 7 and 13, the refusal for too few points cannot hide the one under test.
        t.FudtIntensities[25] = 900;
        t.ExecuteBatch("Test");
        EXPECT_EQ(t.FExecuted, c.executed) << int(c.type) << " " << c.range;
        if (!c.executed) {
            EXPECT_EQ(t.FStatus, std::string("not executed, ") + c.reason + ";");
        }
    }
}

TEST_F(SmoothingTest, AStoredWindowWithoutAFilterIsRefusedInPlainWords) {
    // What the user sees names the set's fault, not a source file.
    struct Case {
        EnmPolynomialType type;
        int range;
        const char* message;
    };
    for (const Case& c :
         {Case{ptLowPass, 1, "Low pass smoothing works with a convolution range of 13 points only."},
          Case{ptQuintic, 0,
               "CalcNewIntensities: Combination: Polynomial = Quintic and Convolutionrange = 5 not possible!!"}}) {
        TSmoothing t{test::ProgramContext()};
        auto set = std::make_unique<TPSSmoothing>();
        set->Name = "Test";
        set->PolynomialType = c.type;
        set->ConvolutionRange = static_cast<EnmSmoothConvolutionRange>(c.range);
        // Preview takes no set name, so the test depends on the set just stored being the current
        // one. The default set, quintic with 7 points, would not raise.
        t.FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());
        t.FStep = 0.1f;
        t.FEndPosition = 4.9f;
        t.FudtIntensities.assign(50, 100);
        t.BackupData();
        try {
            t.Preview();
            FAIL() << c.message;
        } catch (const AssertionFailure& e) {
            // Handlers are tried in order, so an assertion failure ends the test here and cannot
            // reach the comparison of texts below, even if its type derives from Exception.
            FAIL() << e.what();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(t.FudtIntensities, TDynamicIntegerarray(50, 100));
    }
}

TEST_F(SmoothingTest, BothMethodsSmoothCountsEsdAndPeakHeights) {
    for (bool fft : {false, true}) {
        // The set carries both the 7-point window and degree 5; the flag decides which of them has
        // an effect.
        Use(ptCubic, 1, fft, 5);
        Fill(101);
        t_.FudtESD.assign(101, 1.0f);
        // The first peak starts with height 0, so a correct height afterwards must have been
        // computed from the counts. Its third value, 200, is the background.
        t_.FudtPeaks = {{15, 0, 200, true, 1}, {99, 7, 0, true, 1}};  // the second lies outside
        const TDynamicIntegerarray before = t_.FudtIntensities;
        t_.ExecuteBatch("Test");
        ASSERT_TRUE(t_.FExecuted) << fft;
        // The expected counts come from the numeric functions called directly, so this checks that
        // the treatment hands on its settings, not the filter values themselves.
        TDynamicIntegerarray expected = before;
        if (fft) SmoothFFT(expected, 5);
        else SmoothCounts(expected, ptCubic, t_.FStartPosition, t_.FStep, t_.FEndPosition, 1);
        EXPECT_EQ(t_.FudtIntensities, expected) << fft;
        EXPECT_NE(t_.FudtIntensities, before) << fft;
        // Position 15 is index (15 - 10) / 0.1 = 50. The new height is the smoothed count there
        // less the peak's own background.
        EXPECT_EQ(t_.FudtPeaks[0].Height, static_cast<float>(t_.FudtIntensities[50] - 200)) << fft;
        EXPECT_EQ(t_.FudtPeaks[1].Height, 7) << fft;
        // A changed count gets the square root of its new value as ESD, for example 20 for 400; a
        // count that smoothing left equal keeps the old ESD of 1.
        for (std::size_t i = 0; i < before.size(); ++i) {
            const float expectedEsd =
                t_.FudtIntensities[i] != before[i] ? std::sqrt(static_cast<float>(t_.FudtIntensities[i])) : 1.0f;
            EXPECT_FLOAT_EQ(t_.FudtESD[i], expectedEsd) << fft << " " << i;
        }
    }
}

TEST_F(SmoothingTest, DialogRules) {
    auto sets = TColPSSmoothing::Create(UserRegistry());
    auto set = std::make_unique<TPSSmoothing>();
    set->Name = "Odd";
    set->PolynomialType = ptQuintic;
    set->ConvolutionRange = static_cast<EnmSmoothConvolutionRange>(0);  // 5 points
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    TfrmSmoothing form{GetUserSettings(), UserRegistry()};
    // The collection must be set before FormShow, which reads the current set and may write a
    // corrected one back.
    form.FobjParameterSets = sets.get();
    form.FormShow();
    // A quintic set with 5 points shows 7 and is stored so at once.
    EXPECT_EQ(form.RangeItems.front(), 7);
    EXPECT_EQ(form.RangeItems[static_cast<std::size_t>(form.RangeIndex)], 7);
    // The correction is held under "Untitled", so "Odd" is no longer the current set.
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    EXPECT_EQ(SmoothConvolutionRangeToInt(sets->GetConvolutionRange()), 7);
    form.TypeClick(0);  // cubic, not focused
    EXPECT_EQ(form.RangeItems.front(), 5);
    // Without the focus, a click changes the list that the form shows but not the set.
    EXPECT_EQ(sets->GetPolynomialType(), ptQuintic);
    // The track bar runs against the degree, degree = 50 - position: 30 gives 20, and 45 below
    // gives 5.
    form.TrackBarChange(30);
    EXPECT_EQ(form.Degree, 20);
    EXPECT_EQ(sets->GetDegree(), 1);
    form.TrackBarFocus(true);
    form.TrackBarChange(45);
    EXPECT_EQ(sets->GetDegree(), 5);
    // The focused change writes more than the degree: the cubic type clicked earlier without the
    // focus reaches the set now as well.
    EXPECT_EQ(sets->GetPolynomialType(), ptCubic);
    form.PageChange(1);
    EXPECT_TRUE(sets->GetUseFFT());
}

TEST_F(SmoothingTest, LowPassOffersOnlyItsThirteenPoints) {
    auto sets = TColPSSmoothing::Create(UserRegistry());
    TfrmSmoothing form{GetUserSettings(), UserRegistry()};
    form.FobjParameterSets = sets.get();
    form.FormShow();  // the default set: quintic, 7 points
    // With the focus set, the clicks that follow are written to the set.
    form.TypeFocus(true);
    form.TypeClick(2);
    EXPECT_EQ(form.RangeItems, std::vector<int>{13});
    EXPECT_EQ(form.RangeIndex, 0);
    EXPECT_EQ(sets->GetPolynomialType(), ptLowPass);
    EXPECT_EQ(SmoothConvolutionRangeToInt(sets->GetConvolutionRange()), 13);
    form.TypeClick(0);
    // Widths 5 to 25 in steps of 2 make 11 entries. The width 13 moves from index 0 of the
    // one-entry list to index 4, so the form has to find it by value and not keep the index.
    EXPECT_EQ(form.RangeItems.size(), 11u);
    EXPECT_EQ(form.RangeItems[static_cast<std::size_t>(form.RangeIndex)], 13);  // the width stays
    // A stored low-pass set of another width shows 13 and is stored so at once.
    auto odd = std::make_unique<TPSSmoothing>();
    odd->Name = "Odd";
    odd->PolynomialType = ptLowPass;
    odd->ConvolutionRange = static_cast<EnmSmoothConvolutionRange>(2);  // 9 points
    sets->StoreParameterSet(std::move(odd), GetUserSettings());
    // Choosing a set from the list applies the same correction as FormShow: 9 points become 13 and
    // the result is held as "Untitled".
    form.cmbParameterSetsClick("Odd");
    EXPECT_EQ(form.RangeItems, std::vector<int>{13});
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    EXPECT_EQ(SmoothConvolutionRangeToInt(sets->GetConvolutionRange()), 13);
}

}  // namespace
}  // namespace qv::test
