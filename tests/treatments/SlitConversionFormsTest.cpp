// The logic of the two slit-conversion dialogs: what they show, typing, the "Untitled" set and the
// checked delete.
#include "TreatmentsFixture.h"
#include "core/UserSettings.h"
#include "params/UserBatch.h"
#include "treatments/SlitConversion.h"
#include "treatments/SlitConversionForms.h"

namespace qv::test {
namespace {

// Drives the two slit-conversion dialogs by calling their event methods directly and reading back
// edits, captions, values and the selected set. Open gives a dialog the collection it works on and
// then shows it; tests that supply scan values do so before Open. The fixture owns both
// collections, so a change made through a dialog can be read from the same object afterwards.
// SlitDeleteTest adds a second, selected set and checks when deletion asks first, with the answers
// queued before the click.
class SlitFormsTest : public TreatmentsTest {
protected:
    // The collection must be assigned before FormShow, because the texts and caption read right
    // after Open depend on its current set. The form keeps a plain pointer, so the collection has
    // to outlive its use there.
    void Open(TfrmTreatment& form, TColParameterSet& sets) {
        form.FobjParameterSets = &sets;
        form.FormShow();
    }
    std::unique_ptr<TColPSConvertADSToFDS> adsSets_ = TColPSConvertADSToFDS::Create(UserRegistry());
    std::unique_ptr<TColPSConvertFDSToADS> fdsSets_ = TColPSConvertFDSToADS::Create(UserRegistry());
};

TEST_F(SlitFormsTest, AdsToFdsShowsTheScanAndRecomputesOnlyTheFocusedEdit) {
    TfrmConvertADSToFDS form{GetUserSettings(), UserRegistry()};
    // The arguments are goniometer radius, irradiated length and the distance at which the slit
    // width is taken: 1° at 100 mm gives the 1.75 mm below.
    form.SetScanValues(240, 12, 100);
    Open(form, *adsSets_);
    EXPECT_EQ(form.Caption(), "Convert ADS To FDS - [Default]");
    EXPECT_EQ(form.ActionCaption, "ADS to FDS");
    EXPECT_EQ(form.SampleLength.Text, "12.0");
    EXPECT_EQ(form.GonioRadius.Text, "240.0");
    EXPECT_EQ(form.FixedSlitSize.Text, "1.00");
    EXPECT_EQ(form.FixedSlitSizeMm.Text, "1.75");
    // The sine of the crossover angle is 240 × 0.0174533 / 12 = 0.349, so about 20.4°. Value is
    // compared because Text is rounded to the edit's decimals.
    EXPECT_NEAR(*form.CrossoverPoint.Value, *CrossoverFromSlit(1, 240, 12), 1e-9);

    // Not focused: the text changes, nothing else.
    form.EditTyped(SlitField::SlitSize, "0.5");
    EXPECT_EQ(form.FixedSlitSizeMm.Text, "1.75");
    // Focused: the others follow, from a number beyond the range too (the width from 9°, 15.7 mm,
    // at the end of its range); not a number changes nothing; leaving takes 9 as the range's end.
    form.EnterEdit(SlitField::SlitSize);
    form.EditTyped(SlitField::SlitSize, "0.5");
    EXPECT_EQ(form.FixedSlitSizeMm.Text, "0.87");
    form.EditTyped(SlitField::SlitSize, "9");
    EXPECT_EQ(form.FixedSlitSizeMm.Text, "10.00");
    form.EditTyped(SlitField::SlitSize, "x");
    EXPECT_EQ(form.FixedSlitSizeMm.Text, "10.00");
    form.EditTyped(SlitField::SlitSize, "0.5");
    EXPECT_EQ(form.FixedSlitSizeMm.Text, "0.87");
    form.LeaveEdit(SlitField::SlitSize);
    // Once the edit has been left, the typed 0.5 is in the current set, and that set is named
    // "Untitled" instead of "Default".
    EXPECT_EQ(adsSets_->GetCurrentName(), "Untitled");
    EXPECT_FLOAT_EQ(adsSets_->GetFixedSlitSize(), 0.5f);
    EXPECT_EQ(form.Caption(), "Convert ADS To FDS - [Untitled]");

    form.EnterEdit(SlitField::Crossover);
    form.EditTyped(SlitField::Crossover, "30");
    // The relation is solved for the slit here: 12 × sin 30° / 240 = 0.025 rad, about 1.43°.
    EXPECT_NEAR(*form.FixedSlitSize.Value, *SlitFromCrossover(30, 240, 12), 1e-9);
    form.LeaveEdit(SlitField::Crossover);
    form.EnterEdit(SlitField::SlitWidth);
    form.EditTyped(SlitField::SlitWidth, "1.7455");
    EXPECT_NEAR(*form.FixedSlitSize.Value, 1.0, 1e-3);
}

TEST_F(SlitFormsTest, AdsToFdsUnreachableCrossoverShowsZero) {
    TfrmConvertADSToFDS form{GetUserSettings(), UserRegistry()};
    // With a length of 1 mm the sine would have to be 240 × 0.0174533 / 1 = 4.19. No angle has
    // that sine, so the dialog shows zero.
    form.SetScanValues(240, 1, 100);
    Open(form, *adsSets_);
    EXPECT_EQ(form.CrossoverPoint.Text, "0.0");
}

TEST_F(SlitFormsTest, EditOnlyDialogsShowActual) {
    // The third argument makes the dialog edit-only. No scan values are given, so quantities that
    // belong to a scan read "ACTUAL", while the set's own parameter stays a number.
    TfrmConvertADSToFDS ads(GetUserSettings(), UserRegistry(), true);
    Open(ads, *adsSets_);
    EXPECT_EQ(ads.SampleLength.Text, "ACTUAL");
    EXPECT_EQ(ads.GonioRadius.Text, "ACTUAL");
    EXPECT_EQ(ads.FixedSlitSize.Text, "1.00");
    // A width needs a distance, and a crossover needs both radius and length. Without a scan
    // neither can be computed, so both show a dash and are disabled.
    EXPECT_EQ(ads.FixedSlitSizeMm.Text, "-");
    EXPECT_FALSE(ads.FixedSlitSizeMm.Enabled);
    EXPECT_EQ(ads.CrossoverPoint.Text, "-");
    EXPECT_FALSE(ads.CrossoverPoint.Enabled);
    EXPECT_EQ(ads.Caption(), "Edit - [Default] ... Convert ADS To FDS");

    TfrmConvertFDSToADS fds(GetUserSettings(), UserRegistry(), true);
    Open(fds, *fdsSets_);
    // For this direction the slit belongs to the scan as well, which leaves the irradiated length
    // as the set's parameter.
    for (const SlitEdit* e : {&fds.FixedSlitSize, &fds.FixedSlitSizeMm, &fds.GonioRadius})
        EXPECT_EQ(e->Text, "ACTUAL");
    EXPECT_EQ(fds.SampleLength.Text, "10.0");
    EXPECT_EQ(fds.CrossoverPoint.Text, "-");
    // Typing the length in the edit-only dialog stores it without computing a crossover.
    fds.EnterEdit(SlitField::SampleLength);
    fds.EditTyped(SlitField::SampleLength, "20");
    EXPECT_EQ(fds.CrossoverPoint.Text, "-");
    fds.LeaveEdit(SlitField::SampleLength);
    EXPECT_FLOAT_EQ(fdsSets_->GetIrradiatedLength(), 20);
}

TEST_F(SlitFormsTest, FdsToAdsRecomputesLengthAndCrossover) {
    TfrmConvertFDSToADS form{GetUserSettings(), UserRegistry()};
    // The order differs from the other dialog: radius, distance, then the scan's slit in degrees.
    // The length is not passed, because it comes from the parameter set.
    form.SetScanValues(240, 100, 1);
    Open(form, *fdsSets_);
    EXPECT_EQ(form.FixedSlitSize.Text, "1.00");
    EXPECT_EQ(form.FixedSlitSizeMm.Text, "1.75");
    EXPECT_EQ(form.ActionCaption, "FDS To ADS");
    // The 10 is the default set's length, giving a sine of 0.419 and a crossover near 24.8°.
    EXPECT_NEAR(*form.CrossoverPoint.Value, *CrossoverFromSlit(1, 240, 10), 1e-9);
    form.EnterEdit(SlitField::Crossover);
    form.EditTyped(SlitField::Crossover, "20");
    // With slit and radius fixed, a crossover of 20° gives 240 × 0.0174533 / sin 20°, about 12.25
    // mm.
    EXPECT_NEAR(*form.SampleLength.Value, *LengthFromCrossover(1, 240, 20), 1e-9);
    form.LeaveEdit(SlitField::Crossover);
    form.EnterEdit(SlitField::SampleLength);
    form.EditTyped(SlitField::SampleLength, "12");
    EXPECT_NEAR(*form.CrossoverPoint.Value, *CrossoverFromSlit(1, 240, 12), 1e-9);
}

TEST_F(SlitFormsTest, FdsToAdsLengthThatCannotBeFormedShowsADash) {
    TfrmConvertFDSToADS form{GetUserSettings(), UserRegistry()};
    form.SetScanValues(240, 100, 1);
    Open(form, *fdsSets_);
    form.CrossoverPoint.Minimum = 0;  // let 0 through to reach the undefined length
    form.EnterEdit(SlitField::Crossover);
    form.EditTyped(SlitField::Crossover, "0");
    EXPECT_EQ(form.SampleLength.Text, "-");
    // Text and Value part here: the dash is display only, and the last valid length, the default
    // 10, is kept.
    EXPECT_EQ(*form.SampleLength.Value, 10);  // the value stays
}

class SlitDeleteTest : public SlitFormsTest {
protected:
    // The set is stored before the dialog opens and is then selected, so each test starts with two
    // sets, "Default" and "Narrow", and with the deletable one current.
    void SetUp() override {
        auto set = std::make_unique<TPSConvertADSToFDS>();
        set->Name = "Narrow";
        adsSets_->StoreParameterSet(std::move(set), GetUserSettings());
        form_.SetScanValues(240, 12, 100);
        Open(form_, *adsSets_);
        form_.cmbParameterSetsClick("Narrow");
    }
    // Saves a batch with one step that names the action and its parameter set. Save is needed
    // because the local collection ends with this call, and the registry is what later readers
    // share. A second call reads the first batch back, so both survive.
    static void StoreBatch(const std::string& name, const std::string& set) {
        auto batches = TColPSUserBatch::Create(UserRegistry());
        auto batch = std::make_unique<TPSUserBatch>();
        batch->Name = name;
        batch->SetItemCount(1);
        batch->SetItem(0, {"actConvertADSToFDS", set});
        batches->StoreParameterSet(std::move(batch), GetUserSettings());
        batches->Save(UserRegistry());
    }
    // The settings handed to the dialog: a copy of the program's, which stay as they are.
    TUserSettings settings_ = GetUserSettings();
    // Must stay declared after settings_: members are built in declaration order, and the dialog
    // works on that object, not on a private copy.
    TfrmConvertADSToFDS form_{settings_, UserRegistry()};
};

TEST_F(SlitDeleteTest, UnusedSetIsDeletedWithoutAsking) {
    ASSERT_TRUE(form_.DeleteEnabled);
    form_.btnDeleteClick();
    EXPECT_TRUE(notifier_.Empty());
    EXPECT_EQ(adsSets_->Count(), 1);
    // Selection and last-used name both move to "Default", so neither refers to the deleted set.
    // Delete is then disabled for "Default".
    EXPECT_EQ(form_.SelectedSetName, "Default");
    EXPECT_FALSE(form_.DeleteEnabled);
    EXPECT_EQ(adsSets_->LastUsed, "Default");
}

TEST_F(SlitDeleteTest, SetUsedByBatchesAsksAndNoKeepsIt) {
    // The lower-case name checks that set names match regardless of case. "Night" is stored first,
    // yet the message lists "Day" before it.
    StoreBatch("Night", "narrow");
    StoreBatch("Day", "Narrow");
    notifier_.Answer(mbNo);
    form_.btnDeleteClick();
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.text,
              "The Parameter set is used in user batch(es): Day, Night. Deleting this parameter set will effect "
              "the(se) user batch(es). Continue?");
    EXPECT_EQ(notifier_.Events()[0].message.buttons, mbYes | mbNo);
    EXPECT_EQ(adsSets_->Count(), 2);
    // The same click with the other answer deletes the set, so the earlier refusal left the dialog
    // usable.
    notifier_.Answer(mbYes);
    form_.btnDeleteClick();
    EXPECT_EQ(adsSets_->Count(), 1);
}

TEST_F(SlitDeleteTest, SetOfTheAutomaticProcessingFallsBackToDefault) {
    // The settings handed in are read and changed; the program's stay as they are.
    TUserSettings& settings = settings_;
    settings.DivSlitConversion = dcAutomaticToFixed;
    settings.DivSlitConversionParameterSetName = "Narrow";
    // Sets the program's settings to a different value, so a dialog that read those instead of
    // settings_ would not ask and the test would fail.
    GetUserSettings().DivSlitConversion = dcNone;
    notifier_.Answer(mbNo);
    form_.btnDeleteClick();
    EXPECT_EQ(adsSets_->Count(), 2);
    EXPECT_EQ(settings.DivSlitConversionParameterSetName, "Narrow");
    notifier_.Answer(mbYes);
    form_.btnDeleteClick();
    ASSERT_EQ(notifier_.Events().size(), 2u);
    EXPECT_EQ(notifier_.Events()[1].message.text,
              "The parameter set is used in automatic processing. Deleting this parameter set will restore the "
              "automatic processing divergence slit conversion factory defaults. Continue?");
    EXPECT_EQ(adsSets_->Count(), 1);
    // The automatic conversion stays switched on; just its set name is replaced, so processing no
    // longer points at a deleted set.
    EXPECT_EQ(settings.DivSlitConversion, dcAutomaticToFixed);
    EXPECT_EQ(settings.DivSlitConversionParameterSetName, "Default");

    // The other direction's processing does not concern this dialog.
    settings.DivSlitConversion = dcFixedToAutomatic;
    settings.DivSlitConversionParameterSetName = "Other";
    auto set = std::make_unique<TPSConvertADSToFDS>();
    set->Name = "Other";
    adsSets_->StoreParameterSet(std::move(set), GetUserSettings());
    form_.cmbParameterSetsClick("Other");
    form_.btnDeleteClick();
    // The count still stands at two, so no question was asked, although the settings name a set
    // called "Other". That name refers to the opposite direction's collection and is therefore
    // left alone.
    EXPECT_EQ(notifier_.Events().size(), 2u);
    EXPECT_EQ(settings.DivSlitConversionParameterSetName, "Other");
}

}  // namespace
}  // namespace qv::test
