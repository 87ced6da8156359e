// What a treatment dialog allows at the ends of its ranges holds everywhere after it: the set it
// stores there loads again without an error, and the treatment runs with it. Computed fields are
// driven to their extremes too (a slit computed from a width, a length from a crossover).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/TestData.h"
#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/NumberText.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "params/ColParameterSet.h"
#include "params/LabelPeaksSet.h"
#include "treatments/BatchManager.h"
#include "treatments/CorrectBackground.h"
#include "treatments/CorrectBeamOverflow.h"
#include "treatments/CorrectOutliers.h"
#include "treatments/GridShiftTreatments.h"
#include "treatments/LabelPeaks.h"
#include "treatments/PeakSearch.h"
#include "treatments/SlitConversionForms.h"
#include "treatments/SmoothingTreatment.h"
#include "treatments/StripKAlpha2.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

// Puts the message texts into one string for the failure output, with a line break after each;
// with no messages the result is empty.
std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += text + "\n";
    return all;
}

// One way of driving a dialog's field to an end (or beyond it, where the dialog clamps).
struct Drive {
    // Names the step in failure output. One loop runs the whole list, so without this text a
    // failure would not tell which value caused it.
    std::string what;
    // Runs later than it is built, inside DriveAndReload. The actions hold their dialog by
    // reference, so that dialog has to exist until the list has been run.
    std::function<void()> act;
};

// Drives dialogs to the ends of their ranges and follows the stored result through saving, loading
// and running. The registered classes are what tie these steps together, as sets and treatments
// are looked up by name.
class RangeEndsTest : public TreatmentsTest {
protected:
    RangeEndsTest() {
        RegisterTreatmentClasses();
        // DriveAndReload looks collections up by class name, and the peak-label sets need this
        // registration of their own to be found. Without it the lookup for them would give a null
        // pointer and stop their part of the test.
        TColParameterSet::RegisterCollectionClass(TColPSLabelPeaks::kClassName, CollectionClassOf<TColPSLabelPeaks>());
    }

    // Opens Form on Sets, then for each drive: the drive, the controls stored as "Untitled", the
    // kind saved and loaded again from the store: no message, and "Untitled" reads back as it
    // was stored.
    void DriveAndReload(TfrmTreatment& Form, TColParameterSet& Sets, const std::vector<Drive>& Drives) {
        // The form keeps a bare pointer to the collection and reads it when it is shown, so the
        // pointer has to be set first.
        Form.FobjParameterSets = &Sets;
        Form.FormShow();
        // The drives build on one another: the form and its sets are not reset in between, so each
        // one starts from the values the last one left. The order within a list is therefore part
        // of what is tested.
        for (const Drive& drive : Drives) {
            const std::string what = Sets.ClassName() + ": " + drive.what;
            drive.act();
            Form.SaveAsUntitled();
            // A failed ASSERT leaves this helper and not the calling test. The remaining drives of
            // this dialog are skipped, while the dialogs after it are still driven.
            ASSERT_EQ(Sets.GetCurrentName(), "Untitled") << what;
            // The parameter text is taken through a copy with the same name here and after
            // loading. Comparing texts covers all the values a set writes, so the helper needs no
            // knowledge of the fields of any kind.
            const std::string stored = Sets.CopyCurrentAs("x")->GetParameterValues();
            // The loaded collection opens with the set named here. Without this line a different
            // set could be current after loading, and the comparison would look at the wrong one.
            Sets.LastUsed = "Untitled";
            Sets.Save(UserRegistry());
            // Emptied just before loading, so that a message found afterwards comes from reading
            // the stored text and not from a clamped entry in the dialog.
            notifier_.Clear();
            // Loading goes through the registered class, so it reads the saved text into a new
            // collection. Asking the old collection again would compare its memory with itself.
            const ColParameterSetClass* kind = TColParameterSet::FindCollectionClass(Sets.ClassName());
            ASSERT_NE(kind, nullptr) << what;
            const auto again = kind->Create(UserRegistry(), GetUserSettings());
            EXPECT_TRUE(notifier_.Empty()) << what << ": " << Joined(notifier_.MessageTexts());
            ASSERT_EQ(again->GetCurrentName(), "Untitled") << what << ": " << stored;
            EXPECT_EQ(again->CopyCurrentAs("x")->GetParameterValues(), stored) << what;
        }
    }

    // Form shown on the sets of its kind as the store holds them (which it keeps using).
    template <class Sets>
    std::unique_ptr<Sets> ShownOn(TfrmTreatment& Form) {
        auto sets = Sets::Create(UserRegistry());
        Form.FobjParameterSets = sets.get();
        Form.FormShow();
        return sets;
    }

    // Typing Text into a slit-conversion edit that has the focus, and leaving it.
    static Drive Typed(TfrmSlitConversion& form, SlitField field, const std::string& text, const std::string& what) {
        // The field and the text are captured by value, because the action runs after this
        // function has returned. The form is captured by reference and has to live on. Entering
        // comes before typing, as the form follows the edit that has the focus, and leaving is
        // what brings the value into its range.
        return {what, [&form, field, text] {
                    form.EnterEdit(field);
                    form.EditTyped(field, text);
                    form.LeaveEdit(field);
                }};
    }
};

TEST_F(RangeEndsTest, EveryTreatmentDialogStoresSetsThatLoadAgainAtItsRangeEnds) {
    {
        TfrmPeakSearch form(GetUserSettings(), UserRegistry());
        auto sets = TColPSPeakSearch::Create(UserRegistry());
        std::vector<Drive> drives;
        // Each edit at both ends and beyond them; the widths keep their order at the ends.
        const char* ends[4][4] = {{"0", "100", "-1", "101"},
                                  {"0", "0.97", "-1", "0.98"},
                                  {"0.01", "9.99", "0", "10"},
                                  {"0.02", "20", "0", "21"}};
        for (int f = 0; f < 4; ++f)
            for (const char* text : ends[f]) {
                // The rows of the table above follow the order of the enumeration: significance,
                // minimum tip width, maximum tip width and base width. A new field in between
                // would pair the ranges with the wrong edits without a compile error.
                const auto field = static_cast<TfrmPeakSearchValues::Field>(f);
                // The loop variables are captured by value. By reference they would be gone, or
                // hold something else, when the drive runs later on.
                drives.push_back({"field " + std::to_string(f) + " " + text, [&form, field, text] {
                                      form.EditTyped(field, text);
                                      form.EditLeft(field);
                                  }});
            }
        for (int method : {0, 1}) drives.push_back({"method", [&form, method] { form.cmbPSMethodClick(method); }});
        DriveAndReload(form, *sets, drives);
    }
    {
        TfrmCorrectBackground form(GetUserSettings(), UserRegistry());
        auto sets = TColPSCorrectBackground::Create(UserRegistry());
        std::vector<Drive> drives;
        // The bar runs from 0 to 50; -1 and 51 lie one step beyond. Such positions have to end up
        // as something the reader accepts.
        for (int position : {0, 50, -1, 51})
            drives.push_back({"track bar " + std::to_string(position), [&form, position] {
                                  form.TrackBarFocus(true);
                                  form.trbBendingfactorChange(position);
                                  form.TrackBarFocus(false);
                              }});
        // These four edits come from the same base as those of the search dialog and have the same
        // ranges, so just the ends are repeated here and not the values beyond them.
        const char* ends[4][2] = {{"0", "100"}, {"0", "0.97"}, {"0.01", "9.99"}, {"0.02", "20"}};
        for (int f = 0; f < 4; ++f)
            for (const char* text : ends[f]) {
                const auto field = static_cast<TfrmPeakSearchValues::Field>(f);
                drives.push_back({"field " + std::to_string(f) + " " + text, [&form, field, text] {
                                      form.EditTyped(field, text);
                                      form.EditLeft(field);
                                  }});
            }
        // The two large numbers are the limits of a 32-bit signed integer. They have to pass
        // through text and back without overflowing.
        for (const char* intensity : {"0", "2147483647", "-2147483648"})
            drives.push_back({std::string("user intensity ") + intensity, [&form, intensity] {
                                  // The mode with a user intensity has to be chosen first, so that
                                  // the number typed after it belongs to the mode in force. The
                                  // drives for modes 0 and 1 come later and leave this mode again.
                                  form.cmbMinIntensityModeClick(2);
                                  form.iedMinIntensityTyped(intensity);
                                  form.iedMinIntensityExit();
                              }});
        for (int mode : {0, 1}) drives.push_back({"mode", [&form, mode] { form.cmbMinIntensityModeClick(mode); }});
        DriveAndReload(form, *sets, drives);
    }
    {
        TfrmStripKAlpha2 form(GetUserSettings(), UserRegistry());
        // The scan's wavelengths are handed over before the form is shown in DriveAndReload, so
        // the dialog already has them when it fills its controls.
        form.SetScanValues(1.540598f, 1.544426f, 1);
        auto sets = TColPSStripKAlpha2::Create(UserRegistry());
        std::vector<Drive> drives;
        // The ends of the range are 0.000001 and 1. The values 0 and 2 lie outside and must not
        // reach the stored set as they are, since the reader would object to them.
        for (const char* ratio : {"0.000001", "1", "0", "2"})
            drives.push_back({std::string("ratio ") + ratio, [&form, ratio] {
                                  form.RatioTyped(ratio);
                                  form.ControlsChanged();
                              }});
        // The dialog works in ppm while the set holds a plain ratio: 899 typed here is 0.000899 in
        // the stored text. The rounding in this conversion must not push the end value out of its
        // range.
        for (const char* ppm : {"-899", "899"})
            drives.push_back({std::string("correction ") + ppm, [&form, ppm] {
                                  form.CorrectionTyped(ppm);
                                  form.ControlsChanged();
                              }});
        for (int method : {0, 1})
            drives.push_back({"method", [&form, method] {
                                  // Setting the index does not by itself tell the form anything,
                                  // so ControlsChanged has to follow for the new method to be
                                  // taken over.
                                  form.MethodIndex = method;
                                  form.ControlsChanged();
                              }});
        DriveAndReload(form, *sets, drives);
    }
    {
        // R 240 mm, L 12 mm, d 100 mm: a width of 10 mm is a slit of 5.72°, beyond the slit's 5.
        TfrmConvertADSToFDS form(GetUserSettings(), UserRegistry());
        form.SetScanValues(240, 12, 100);
        auto sets = TColPSConvertADSToFDS::Create(UserRegistry());
        std::vector<Drive> drives;
        for (const char* slit : {"0.02", "5", "0", "9"}) drives.push_back(Typed(form, SlitField::SlitSize, slit, slit));
        // The width is converted into a slit in degrees, so a width inside its own range can still
        // give a slit beyond 5. These drives test the computed field more than the one typed in.
        for (const char* width : {"0.02", "10", "11"})
            drives.push_back(Typed(form, SlitField::SlitWidth, width, std::string("width ") + width));
        // The range is 1 to 178, with 0 and 179 just outside. Typing a crossover makes the dialog
        // compute the slit, so both ends also push the computed value to its limits.
        for (const char* crossover : {"1", "178", "90", "0", "179"})
            drives.push_back(Typed(form, SlitField::Crossover, crossover, std::string("crossover ") + crossover));
        DriveAndReload(form, *sets, drives);
    }
    {
        // R 240 mm, d 100 mm, α 1°: a crossover of 2° is a length of 120 mm, beyond the edit's 50.
        TfrmConvertFDSToADS form(GetUserSettings(), UserRegistry());
        form.SetScanValues(240, 100, 1);
        auto sets = TColPSConvertFDSToADS::Create(UserRegistry());
        std::vector<Drive> drives;
        // The edit takes 0.1 to 50, and the values 0 and 51 lie beyond. Here the length is typed
        // directly, whereas the crossovers below reach the same field by calculation.
        for (const char* length : {"0.1", "50", "0", "51"})
            drives.push_back(Typed(form, SlitField::SampleLength, length, std::string("length ") + length));
        for (const char* crossover : {"1", "2", "178", "90", "0", "179"})
            drives.push_back(Typed(form, SlitField::Crossover, crossover, std::string("crossover ") + crossover));
        DriveAndReload(form, *sets, drives);
        // The widest and the narrowest slit of a scan: the computed lengths at their extremes.
        for (float slit : {0.02f, 5.0f}) {
            // A new form is used for each slit, on the collection that the drives above have
            // already changed. It opens on the "Untitled" left there, so the slit of the scan has
            // to be respected for values stored under a different one.
            TfrmConvertFDSToADS other(GetUserSettings(), UserRegistry());
            other.SetScanValues(240, 100, slit);
            DriveAndReload(other, *sets,
                           {Typed(other, SlitField::Crossover, "1", "crossover 1, slit " + std::to_string(slit)),
                            Typed(other, SlitField::Crossover, "178", "crossover 178, slit " + std::to_string(slit))});
        }
    }
    {
        TfrmSmoothing form(GetUserSettings(), UserRegistry());
        auto sets = TColPSSmoothing::Create(UserRegistry());
        std::vector<Drive> drives;
        // The bar has the positions 0 to 49 for the degrees 1 to 50, so the position is one less
        // than the degree. The values -1 and 50 are the first ones outside.
        for (int position : {0, 49, -1, 50})
            drives.push_back({"degree track bar " + std::to_string(position), [&form, position] {
                                  // The page decides which kind of smoothing is stored. It has to
                                  // be switched before the bar is moved, or the degree would be
                                  // changed while the polynomial page is in front.
                                  form.PageChange(1);
                                  form.TrackBarFocus(true);
                                  form.TrackBarChange(position);
                                  form.TrackBarFocus(false);
                              }});
        for (int type : {0, 1, 2})
            drives.push_back({"polynomial type " + std::to_string(type), [&form, type] {
                                  form.PageChange(0);
                                  form.TypeFocus(true);
                                  form.TypeClick(type);
                                  form.TypeFocus(false);
                                  // Chosen after the type, because the list of windows depends on
                                  // it. Index 0 is then the narrowest window of that type; picked
                                  // before, it would belong to the previous type.
                                  form.RangeChange(0);
                              }});
        // The number of items is read when the drive runs and not when the list is built. By then
        // the form has been shown and the type drives have filled the list, so the last item is
        // the widest window of the type chosen last.
        drives.push_back({"widest range", [&form] { form.RangeChange(static_cast<int>(form.RangeItems.size()) - 1); }});
        DriveAndReload(form, *sets, drives);
    }
    {
        TfrmCorrectOutliers form(GetUserSettings(), UserRegistry());
        auto sets = TColPSCorrectOutliers::Create(UserRegistry());
        std::vector<Drive> drives;
        for (int mode : {0, 1})
            drives.push_back({"mode " + std::to_string(mode), [&form, mode] {
                                  form.RadioFocus(true);
                                  form.ModeClick(mode);
                                  form.RadioFocus(false);
                                  // The windows on offer differ between the modes, so the
                                  // narrowest one is picked after the mode is set. The widest one
                                  // below then belongs to mode 1, the last mode driven.
                                  form.RangeChange(0);
                              }});
        drives.push_back({"widest range", [&form] { form.RangeChange(static_cast<int>(form.RangeItems.size()) - 1); }});
        DriveAndReload(form, *sets, drives);
    }
    {
        TfrmInterpolatePSDStepSize form(GetUserSettings(), UserRegistry());
        form.SetScanValues(0.01f);
        auto sets = TColPSInterpolatePSDStepSize::Create(UserRegistry());
        std::vector<Drive> drives;
        for (const char* step : {"0.001", "1", "0", "2"})
            drives.push_back({std::string("step ") + step, [&form, step] {
                                  // Switches off the derived step first. Otherwise the typed
                                  // number would not be the one in force, and the ends 0.001 and 1
                                  // would go untested.
                                  form.DerivedClick(false, true);
                                  form.StepTyped(step, true);
                                  form.StepLeft();
                              }});
        // Runs last, with a typed step still in the form from the drives before. The stored set
        // must load again with the derived choice on top of that leftover.
        drives.push_back({"derived", [&form] { form.DerivedClick(true, true); }});
        DriveAndReload(form, *sets, drives);
    }
    {
        TfrmCorrectDisplacement form(GetUserSettings(), UserRegistry());
        form.SetScanValues(240);
        auto sets = TColPSCorrectDisplacement::Create(UserRegistry());
        std::vector<Drive> drives;
        // The range is -3 to 3, and -4 and 4 lie beyond on either side. The value is taken over on
        // leaving the edit, which is why typing alone would not do.
        for (const char* displacement : {"-3", "3", "-4", "4"})
            drives.push_back({std::string("displacement ") + displacement, [&form, displacement] {
                                  form.DisplacementTyped(displacement);
                                  form.DisplacementLeft();
                              }});
        DriveAndReload(form, *sets, drives);
    }
    {
        TfrmCorrectTempPress form(GetUserSettings(), UserRegistry());
        auto sets = TColPSCorrectTempPress::Create(UserRegistry());
        std::vector<Drive> drives;
        // The order goes from one end to the other and then beyond both. A value outside thus
        // follows one that was valid, and the stored text has to be readable in each case.
        for (const char* epsilon : {"-50", "50", "-51", "51"})
            drives.push_back({std::string("epsilon ") + epsilon, [&form, epsilon] {
                                  form.EpsilonTyped(epsilon);
                                  form.EpsilonLeft();
                              }});
        DriveAndReload(form, *sets, drives);
    }
    {
        TfrmCorrectBeamOverflow form(GetUserSettings(), UserRegistry());
        form.SetScanValues(100, 240, 1);
        auto sets = TColPSCorrectBeamOverflow::Create(UserRegistry());
        std::vector<Drive> drives;
        // Lengths of 1 and 100 are the ends; 0 and 101 are outside. The typed text alone is not
        // the final value, as leaving the edit still brings it into the range.
        for (const char* length : {"1", "100", "0", "101"})
            drives.push_back({std::string("sample length ") + length, [&form, length] {
                                  form.LengthTyped(length);
                                  form.LengthLeft();
                              }});
        DriveAndReload(form, *sets, drives);
    }
    {
        TfrmLabelPeaks form(GetUserSettings(), UserRegistry());
        auto sets = TColPSLabelPeaks::Create(UserRegistry());
        std::vector<Drive> drives;
        for (int alignment : {0, 1, 2})
            for (int position : {-1000, 1000})
                drives.push_back({"alignment " + std::to_string(alignment) + " at " + std::to_string(position),
                                  [&form, alignment, position] {
                                      // The alignment comes first because it gives the track bar
                                      // its limits. The positions -1000 and 1000 are far outside
                                      // the limits of any of the three, so one pair of numbers
                                      // serves them all.
                                      form.AlignmentChange(alignment);
                                      // The bar needs the focus, since a change without it counts
                                      // as filling the control and stores nothing.
                                      form.Focus(TfrmLabelPeaks::ctTrackBar, true);
                                      form.TrackBarChange(position);
                                      form.Focus(TfrmLabelPeaks::ctTrackBar, false);
                                  }});
        // -1 is the number that stands for all peaks in the stored restriction, and 0 lies just
        // below the first real count. All four numbers go through the three edits, so a special
        // value in one restriction is also tried in the others.
        for (int value : {-1, 0, 1, 1000000}) {
            drives.push_back({"first peaks " + std::to_string(value), [&form, value] { form.FirstPeaksChange(value); }});
            drives.push_back(
                {"strongest peaks " + std::to_string(value), [&form, value] { form.StrongestPeaksChange(value); }});
            drives.push_back(
                {"intensity limit " + std::to_string(value), [&form, value] { form.IntensityLimitChange(value); }});
        }
        for (int restriction : {0, 1, 2})
            drives.push_back({"restriction", [&form, restriction] { form.RestrictionClick(restriction); }});
        for (int select : {0, 1, 2})
            drives.push_back({"select peaks", [&form, select] { form.SelectPeaksChange(select); }});
        DriveAndReload(form, *sets, drives);
    }
}

// The computed fields of the slit conversions are clamped into their edits' ranges and shown so:
// the cases that once stored what the sets' reader refuses.
TEST_F(RangeEndsTest, SlitConversionsClampComputedFieldsIntoTheirEdits) {
    TfrmConvertFDSToADS fds(GetUserSettings(), UserRegistry());
    fds.SetScanValues(240, 100, 1);
    auto fdsSets = ShownOn<TColPSConvertFDSToADS>(fds);
    fds.EnterEdit(SlitField::Crossover);
    fds.EditTyped(SlitField::Crossover, "2");
    // The computed length is 120 mm and the edit ends at 50, so the text shows the end and the
    // Clamped flag tells the user that it is not the computed number.
    EXPECT_EQ(fds.SampleLength.Text, "50.0");
    EXPECT_TRUE(fds.SampleLength.Clamped);
    fds.LeaveEdit(SlitField::Crossover);
    // The set must hold the 50 that is shown. Had it kept the computed 120, the reader would
    // refuse the set the next time it is loaded.
    EXPECT_FLOAT_EQ(fdsSets->GetIrradiatedLength(), 50);
    // Typing in the length takes its warning colour away; a computed length in range has none.
    fds.EnterEdit(SlitField::SampleLength);
    EXPECT_FALSE(fds.SampleLength.Clamped);
    fds.LeaveEdit(SlitField::SampleLength);
    fds.EnterEdit(SlitField::Crossover);
    fds.EditTyped(SlitField::Crossover, "20");
    EXPECT_FALSE(fds.SampleLength.Clamped);
    // The computed length now fits the range and is kept as it is. Being below 50 shows that the
    // value was calculated afresh and does not remain at the former end.
    EXPECT_LT(*fds.SampleLength.Value, 50);

    TfrmConvertADSToFDS ads(GetUserSettings(), UserRegistry());
    ads.SetScanValues(240, 12, 100);
    auto adsSets = ShownOn<TColPSConvertADSToFDS>(ads);
    ads.EnterEdit(SlitField::SlitWidth);
    // 10 mm at a distance of 100 mm is an angle of 2 * atan(0.05), or 5.72 degrees. It is cut to
    // 5.00 in both the edit and the set.
    ads.EditTyped(SlitField::SlitWidth, "10");
    EXPECT_EQ(ads.FixedSlitSize.Text, "5.00");
    EXPECT_TRUE(ads.FixedSlitSize.Clamped);
    ads.LeaveEdit(SlitField::SlitWidth);
    EXPECT_FLOAT_EQ(adsSets->GetFixedSlitSize(), 5);
    // A slit typed beyond its range is taken as its end as the edit is left, and the width and
    // crossover follow it.
    ads.EnterEdit(SlitField::SlitSize);
    ads.EditTyped(SlitField::SlitSize, "0.01");
    ads.LeaveEdit(SlitField::SlitSize);
    EXPECT_EQ(ads.FixedSlitSize.Text, "0.02");
    EXPECT_TRUE(ads.FixedSlitSize.Clamped);
    // The width follows the corrected slit and not the typed one: 100 mm times 0.02 degrees in
    // radians is 0.035 mm, shown as 0.03. The typed 0.01 would have given 0.017 mm, shown as 0.02.
    EXPECT_EQ(ads.FixedSlitSizeMm.Text, "0.03");
    EXPECT_FLOAT_EQ(adsSets->GetFixedSlitSize(), 0.02f);
}

// A number typed with more decimals than its edit shows is read, as the edit is left, as the text it
// then shows: the set holds what the user sees (2.005 shows 2.00 and is stored 2.00, not 2.01).
TEST_F(RangeEndsTest, ANumberTypedWithMoreDecimalsThanShownIsStoredAsShown) {
    TfrmPeakSearch search(GetUserSettings(), UserRegistry());
    auto searchSets = ShownOn<TColPSPeakSearch>(search);
    TfrmCorrectBackground background(GetUserSettings(), UserRegistry());
    auto backgroundSets = ShownOn<TColPSCorrectBackground>(background);
    using Field = TfrmPeakSearchValues::Field;
    // Both dialogs share the base class of the four edits, so one loop can serve them. The stored
    // value is a function because it has to be read after the edit was left; a plain number would
    // be the one from before the typing.
    struct Case {
        TfrmPeakSearchValues& form;
        Field field;
        const char* typed;
        const char* shown;
        std::function<float()> stored;
    };
    // None of these four decimals is exact in binary. As doubles 2.005 and 0.705 lie just below
    // the half and 0.055 and 0.905 just above, hence 2.00, 0.70, 0.06 and 0.91. As floats 2.005
    // lies above while 0.055 and 0.905 lie below, so rounding the stored float would show a
    // different last digit in three of the cases.
    const Case cases[] = {
        {search, Field::PeakBaseWidth, "2.005", "2.00", [&] { return searchSets->GetPeakBaseWidth(); }},
        {search, Field::MinSignificance, "0.705", "0.70", [&] { return searchSets->GetMinSignificance(); }},
        {background, Field::MinTipWidth, "0.055", "0.06", [&] { return backgroundSets->GetMinTipWidth(); }},
        {background, Field::MaxTipWidth, "0.905", "0.91", [&] { return backgroundSets->GetMaxTipWidth(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.form.EditTyped(c.field, c.typed);
        c.form.EditLeft(c.field);
        EXPECT_EQ(c.form.EditOf(c.field).Text, c.shown);
        // Compares the set with the text and not with the typed number, since the text is what the
        // user saw when leaving the edit.
        EXPECT_EQ(FormatFixed(c.stored(), 2), c.shown);
    }

    // The slit conversions read a typed slit the same way, and the others follow the slit shown.
    TfrmConvertADSToFDS ads(GetUserSettings(), UserRegistry());
    ads.SetScanValues(240, 12, 100);
    auto adsSets = ShownOn<TColPSConvertADSToFDS>(ads);
    ads.EnterEdit(SlitField::SlitSize);
    // 0.125 is exact in binary, so with two decimals it is a true tie. The checks below do not fix
    // which way it goes; they ask that the edit and the set agree on the result.
    ads.EditTyped(SlitField::SlitSize, "0.125");
    ads.LeaveEdit(SlitField::SlitSize);
    EXPECT_EQ(ads.FixedSlitSize.Text, FormatFixed(adsSets->GetFixedSlitSize(), ads.FixedSlitSize.Decimals));
    EXPECT_FLOAT_EQ(adsSets->GetFixedSlitSize(), std::stof(ads.FixedSlitSize.Text));

    // The beam-overflow sample length likewise; a length left untouched keeps all its decimals.
    TfrmCorrectBeamOverflow beam(GetUserSettings(), UserRegistry());
    beam.SetScanValues(100, 240, 0.25f);
    auto beamSets = ShownOn<TColPSCorrectBeamOverflow>(beam);
    beam.LengthTyped("12.345");
    beam.LengthLeft();
    EXPECT_EQ(beam.SampleLength.Text, "12.3");
    EXPECT_FLOAT_EQ(beamSets->GetSampleLength(), 12.3f);
    // Typed a second time, so that the form has just been through an entry when the new set
    // arrives. Nothing of that entry may carry over to the set stored next.
    beam.LengthTyped("12.345");
    beam.LengthLeft();
    // The set is built from text and so brings three decimals that the dialog, with its single
    // decimal, could not have produced.
    beamSets->StoreParameterSet(TPSCorrectBeamOverflow::CreateFromString("Fine", "0;;12.345;"), GetUserSettings());
    beam.FillFormControls();
    // The edit is left with nothing typed. Reading the shown "12.3" back at this point would cut
    // the stored 12.345 and turn "Fine" into "Untitled", so the form has to tell a typed text from
    // one it filled in itself.
    beam.LengthLeft();
    EXPECT_EQ(beam.SampleLength.Text, "12.3");
    EXPECT_FLOAT_EQ(beamSets->GetSampleLength(), 12.345f);
    EXPECT_EQ(beamSets->GetCurrentName(), "Fine");
}

// A correction the set could not have read (one made in code) is refused in the dialog's unit.
TEST_F(RangeEndsTest, StrippingRefusesACorrectionBeyondItsRangeInPpm) {
    // The first value is the last one allowed, 899 ppm, and the second is 900 ppm. The comparison
    // further down uses the same float literal, so 0.0009f is not below itself and takes the
    // branch for the refusal.
    for (float correction : {0.000899f, 0.0009f}) {
        TStripKAlpha2 t{test::ProgramContext()};
        auto set = std::make_unique<TPSStripKAlpha2>();
        set->Name = "S";
        set->DeltaWavelengthRatio = correction;
        // The set is added as an object and never passes through the text reader or the dialog, so
        // the treatment itself has to check the range.
        t.FobjColParameterSet->AddParameterSet(std::move(set));
        t.FKAlpha1 = 1.540598f;
        t.FKAlpha2 = 1.544426f;
        t.FAnodeType = 1;
        t.FScanAxis = 1;
        t.FStartPosition = 30;
        t.FStep = 0.01f;
        // 100 points in steps of 0.01 starting at 30 end at 30.99, hence the factor 99. Start,
        // step, end and the number of intensities have to agree.
        t.FEndPosition = 30 + 0.01f * 99;
        t.FudtIntensities.assign(100, 400);
        t.ExecuteBatch("S");
        if (correction < 0.0009f) {
            EXPECT_TRUE(t.FExecuted) << t.FStatus;
        } else {
            // The refusal is reported through the status, in the ppm the dialog uses: the stored
            // 0.0009 appears as 900, next to the limits -899 and 899.
            EXPECT_FALSE(t.FExecuted);
            EXPECT_NE(t.FStatus.find("Wavelength ratio corr. [ppm] 900 is outside the range -899 .. 899."),
                      std::string::npos)
                << t.FStatus;
        }
    }
}

// Every treatment runs as a batch step on a real scan with each field of its set at both ends of
// the range its dialog allows.
TEST_F(RangeEndsTest, EveryTreatmentRunsWithEachFieldAtBothEnds) {
    StagingDocument doc;
    // Stops here if the scan cannot be read, because doc.Scans[0] and the peak table are used for
    // every row below.
    ASSERT_EQ(OpenFile(test::SharedScan("BT86.raw"), doc, GetUserSettings()), 0);
    // Links the treatment classes to their actions. The batch runner is given an action by name
    // and needs this link to find the class that carries it out.
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());

    struct Row {
        const char* action;
        // The name of the set's collection, used as the section in the registry under which the
        // batch step finds its set.
        const char* section;
        const char* values;  // after the time and the editor
        // The two slit conversions start from opposite kinds of scan: the one to fixed slits gets
        // an automatic slit, and the one to automatic slits gets a fixed one.
        int slitType;        // of the scan: 1 automatic, 0 fixed
    };
    // The search rows keep the widths strictly rising even at their ends, as in 0.00 < 0.01 < 0.02
    // and 0.97 < 9.99 < 20. A row that broke this order would be refused for the widths and would
    // tell nothing about the range.
    const Row rows[] = {
        // Significance 0..100, tip widths 0..0.97 and 0.01..9.99, base width 0.02..20.
        {"actSearchPeaks", "TColPSPeakSearch", "0.00;0.00;0.01;0.02;1;", 0},
        {"actSearchPeaks", "TColPSPeakSearch", "100.00;0.97;9.99;20.00;0;", 0},
        {"actSearchPeaks", "TColPSPeakSearch", "1.00;0.01;0.02;20.00;1;", 0},
        // Bending factor 0..50 and the by-peak-search values at their ends.
        {"actCorrectBackground", "TColPSCorrectBackground", "0;0;0;0;1.000;0.01;1.00;2.000;1;", 0},
        {"actCorrectBackground", "TColPSCorrectBackground", "0;0;0;50;1.000;0.01;1.00;2.000;0;", 0},
        {"actCorrectBackground", "TColPSCorrectBackground", "0;0;2;4;0.000;0.00;0.01;0.020;1;", 0},
        {"actCorrectBackground", "TColPSCorrectBackground", "0;0;2;4;100.000;0.97;9.99;20.000;1;", 0},
        {"actSubtractBackground", "TColPSCorrectBackground", "1;0;2;4;0.000;0.00;0.01;0.020;1;", 0},
        {"actSubtractBackground", "TColPSCorrectBackground", "2;2147483647;0;50;1.000;0.01;1.00;2.000;1;", 0},
        {"actSubtractBackground", "TColPSCorrectBackground", "2;-2147483648;0;0;1.000;0.01;1.00;2.000;1;", 0},
        // Intensity ratio 0.000001..1, correction ±899 ppm.
        {"actStripKAlpha2", "TColPSStripKAlpha2", "1;0.000001;-0.000899;", 0},
        {"actStripKAlpha2", "TColPSStripKAlpha2", "3;1.000000;0.000899;", 0},
        // Degree 1..50, the smallest and widest polynomial windows, the low pass.
        {"actSmoothing", "TColPSSmoothing", "0;5;1;1;", 0},
        {"actSmoothing", "TColPSSmoothing", "0;5;50;1;", 0},
        {"actSmoothing", "TColPSSmoothing", "0;5;1;0;", 0},
        {"actSmoothing", "TColPSSmoothing", "0;25;1;0;", 0},
        {"actSmoothing", "TColPSSmoothing", "1;7;1;0;", 0},
        {"actSmoothing", "TColPSSmoothing", "1;25;1;0;", 0},
        {"actSmoothing", "TColPSSmoothing", "2;13;1;0;", 0},
        // Windows of 4..12 points without groups, 4..10 with them.
        {"actCorrectOutliers", "TColPSCorrectOutliers", "0;4;", 0},
        {"actCorrectOutliers", "TColPSCorrectOutliers", "0;12;", 0},
        {"actCorrectOutliers", "TColPSCorrectOutliers", "1;4;", 0},
        {"actCorrectOutliers", "TColPSCorrectOutliers", "1;10;", 0},
        {"actInterpolatePSDStepSize", "TColPSInterpolatePSDStepSize", "0.001;0;", 0},
        {"actInterpolatePSDStepSize", "TColPSInterpolatePSDStepSize", "1.000;0;", 0},
        {"actCorrectDisplacement", "TColPSCorrectDisplacement", "-3.000;", 0},
        {"actCorrectDisplacement", "TColPSCorrectDisplacement", "3.000;", 0},
        {"actCorrectTempPress", "TColPSCorrectTempPress", "-5.000;", 0},
        {"actCorrectTempPress", "TColPSCorrectTempPress", "5.000;", 0},
        {"actCorrectBeamOverflow", "TColPSCorrectBeamOverflow", "1.000;", 0},
        {"actCorrectBeamOverflow", "TColPSCorrectBeamOverflow", "100.000;", 0},
        {"actConvertADSToFDS", "TColPSConvertADSToFDS", "0.02000;", 1},
        {"actConvertADSToFDS", "TColPSConvertADSToFDS", "5.00000;", 1},
        {"actConvertFDSToADS", "TColPSConvertFDSToADS", "0.100;", 0},
        {"actConvertFDSToADS", "TColPSConvertFDSToADS", "50.000;", 0},
    };
    for (const Row& row : rows) {
        const std::string what = std::string(row.action) + " " + row.values;
        // The text is written to the registry directly, so the step has to read it as it would a
        // saved set. The name "S" is used again for each row; a later row of the same section
        // overwrites the one before.
        UserRegistry().WriteString(row.section, "S", std::string("39448.5;tester;") + row.values);
        // Scan, options and peak table are copied for each row. Otherwise a treatment would work
        // on the result of the previous one, and a failure would depend on the order of the rows.
        TMeasurementParameter scan = doc.Scans[0];
        scan.DIVSLITTYPE = static_cast<std::uint8_t>(row.slitType);
        // Slit, axis, irradiated length, radius and distance get fixed values here, so that the
        // geometry the slit, displacement and overflow corrections rely on does not depend on what
        // the scan file holds.
        scan.DIVSLIT = 1;
        scan.SCANAXIS = 1;
        scan.IRRADIATEDLENGTH = 12;
        scan.GONIORADIUS = 240;
        scan.DISTFOCDIVSLIT = 100;
        TOptional options = doc.Options;
        // The runner keeps bare pointers to this table and to the options. Both are declared
        // before it and are therefore destroyed after it; moving them below the runner would turn
        // that round.
        const auto table = std::make_unique<TPeakTable>(*doc.PeakTable);
        TBatchManager runner{test::ProgramContext()};
        // The scan slot has to exist before the copy into FudtScans[0] below.
        runner.SetScanCount(1);
        CopyMeasurementParameter(scan, runner.FudtScans[0]);
        runner.FOptions = &options;
        runner.FPeakTable = table.get();
        notifier_.Clear();
        runner.RunBatchTreatment(row.action, "S");
        // A step can fail in three ways that do not imply one another: the flag can stay unset,
        // the log can carry a status of not executed, or a message can appear. The row text in the
        // output tells which set was running.
        EXPECT_TRUE(runner.FStepExecuted) << what << ": " << runner.FLogText;
        EXPECT_FALSE(StatusNotExecuted(runner.FLogText)) << what << ": " << runner.FLogText;
        EXPECT_TRUE(notifier_.MessageTexts().empty()) << what << ": " << Joined(notifier_.MessageTexts());
    }
}

}  // namespace
}  // namespace qv::test
