// The divergence-slit conversions: the factor and its routines, the parameter sets, and both
// treatments through the batch runner.
#include <cmath>

#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "treatments/BatchManager.h"
#include "treatments/SlitConversion.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

// Checks the slit conversion from single formulas up to whole treatments. The first tests call the
// factor, array and dialog-geometry routines with hand-computable numbers, mostly slit 1°, length
// 12 mm and radius 240 mm. The next covers how parameter sets are written as text and read from
// the registry. SlitBatchTest then runs both treatments by action name on a two-point scan and
// checks the log, the converted arrays and the slit fields, which decide whether a further run is
// accepted.
TEST(SlitConversionTest, FactorAtTwentyDegrees) {
    const auto f = SlitConversionFactor(1, 12, 240, 20);
    ASSERT_TRUE(f);
    EXPECT_NEAR(*f, 2.0102, 1e-4);
    // The first point is converted at the start angle itself; multiply and divide are inverse.
    TDynamicIntegerarray counts{1000, 1000};
    // The last two arguments are start angle and step, so the points lie at 20° and 30°. Their
    // factors 2.0102 and about 1.3487 turn 1000 into 2010 and 1349.
    ConvertSlitCounts(true, counts, 1, 12, 240, 20, 10);
    EXPECT_EQ(counts[0], 2010);
    EXPECT_EQ(counts[1], static_cast<int>(std::nearbyint(1000 * *SlitConversionFactor(1, 12, 240, 30))));
    // Dividing restores the input exactly because the results are rounded: 2010 / 2.0102 is about
    // 999.9 and 1349 / 1.3487 about 1000.2.
    ConvertSlitCounts(false, counts, 1, 12, 240, 20, 10);
    EXPECT_EQ(counts, (TDynamicIntegerarray{1000, 1000}));
}

TEST(SlitConversionTest, PointsThatCannotBeConvertedStopTheConversion) {
    // 2θ = 0 has no factor: that point and the rest stay as they are.
    TDynamicIntegerarray counts{100, 100, 100};
    // The points lie at -1°, 0° and 1°. The last has a factor of its own, but it is not reached
    // once the point at zero has stopped the loop.
    ConvertSlitCounts(true, counts, 1, 12, 240, -1, 1);
    EXPECT_NE(counts[0], 100);
    EXPECT_EQ(counts[1], 100);
    EXPECT_EQ(counts[2], 100);
    // A zero length converts nothing; neither does a count that would leave the integer range.
    TDynamicIntegerarray zero{100};
    ConvertSlitCounts(false, zero, 1, 0, 240, 20, 1);
    EXPECT_EQ(zero[0], 100);
    TDynamicIntegerarray huge{2000000000, 5};
    // At 2° the factor is about 20, so the first count would become 4 × 10^10, beyond a 32-bit
    // integer. The 5 at 3° would fit, yet it stays too, since the loop ends at the first failure.
    ConvertSlitCounts(true, huge, 1, 12, 240, 2, 1);
    EXPECT_EQ(huge, (TDynamicIntegerarray{2000000000, 5}));
}

TEST(SlitConversionTest, ValuesKeepTheirFractions) {
    TDynamicSinglearray esd{10};
    ConvertSlitESD(true, esd, 1, 12, 240, 20, 1);
    EXPECT_NEAR(esd[0], 20.102, 1e-3);
    TPeaks peaks{{20, 10, 1, true, 1}, {40, 10, 1, true, 1}};
    // A peak is converted at its own angle, not by a start and step: the factor is 2.0102 at 20°
    // and about 1.0206 at 40°. Height and background share the peak's factor.
    ConvertSlitPeaks(false, peaks, 1, 12, 240);
    EXPECT_NEAR(peaks[0].Height, 10 / 2.0102, 1e-3);
    EXPECT_NEAR(peaks[0].Background, 1 / 2.0102, 1e-4);
    EXPECT_NEAR(peaks[1].Height, 10 / *SlitConversionFactor(1, 12, 240, 40), 1e-4);
}

TEST(SlitConversionTest, DialogGeometry) {
    EXPECT_NEAR(*SlitToMillimetres(1, 100), 1.7455, 1e-4);
    EXPECT_NEAR(*SlitFromMillimetres(*SlitToMillimetres(1, 100), 100), 1.0, 1e-4);  // small-angle round trip
    // The crossover is where both lengths agree: F = 1 there.
    const double c = *CrossoverFromSlit(1, 240, 12);
    // The crossover is a θ value, about 20.43° here, whereas the factor takes 2θ, hence the
    // doubling.
    EXPECT_NEAR(*SlitConversionFactor(1, 12, 240, static_cast<float>(2 * c)), 1.0, 1e-4);
    EXPECT_NEAR(*SlitFromCrossover(c, 240, 12), 1.0, 1e-4);
    EXPECT_NEAR(*LengthFromCrossover(1, 240, c), 12.0, 1e-3);
    // A crossover that cannot be reached shows as 0; undefined results are none.
    EXPECT_EQ(*CrossoverFromSlit(5, 240, 1), 0);
    // These three inputs would each lead to a division by zero: the length, the distance, and the
    // sine of a zero crossover.
    EXPECT_FALSE(CrossoverFromSlit(1, 240, 0));
    EXPECT_FALSE(SlitFromMillimetres(1, 0));
    EXPECT_FALSE(LengthFromCrossover(1, 240, 0));
}

// ---- Parameter sets ------------------------------------------------------------------------

using SlitSetsTest = TreatmentsTest;

TEST_F(SlitSetsTest, ValueAndInfoTextsAndStorage) {
    TPSConvertADSToFDS ads;
    ads.FixedSlitSize = 0.25f;
    // The text ends in a semicolon, so the search starts one character before it. That isolates
    // the last field, the slit with five decimals, without depending on the fields ahead of it.
    EXPECT_EQ(ads.GetParameterValues().substr(ads.GetParameterValues().rfind(';', ads.GetParameterValues().size() - 2)),
              ";0.25000;");
    // The degree sign is the single byte B0, not a UTF-8 sequence, so the comparison depends on
    // that encoding.
    EXPECT_TRUE(ads.GetInfo().starts_with("Fixed Slit Size = \"0.25000 [\xB0]\";Modification time = ")) << ads.GetInfo();
    TPSConvertFDSToADS fds;
    EXPECT_TRUE(fds.GetInfo().starts_with("Irradiated Sample Length = \"10.000 [mm]\";Modification time = ")) << fds.GetInfo();
    EXPECT_EQ(fds.GetParameterValues().substr(fds.GetParameterValues().size() - 8), ";10.000;");

    // The second field is the editor and the third the length; the set's name is passed separately
    // and is not part of the text.
    auto read = TPSConvertFDSToADS::ReadFromString("Mine", "39448.50000000;analyst;7.5;");
    EXPECT_FLOAT_EQ(read->IrradiatedLength, 7.5f);
    EXPECT_EQ(read->ModificationEditor, "analyst");

    // A damaged stored set is reported and skipped; the collection still opens.
    UserRegistry().WriteString("TColPSConvertADSToFDS", "Broken", "39448.5;analyst;abc;");
    // Makes the damaged set the last used one as well, so opening must both skip it and fall back
    // to "Default" with its 1° slit. Both entries are written before Create, which reads them.
    UserRegistry().WriteString("TColPSConvertADSToFDS", "Last Used", "Broken");
    auto sets = TColPSConvertADSToFDS::Create(UserRegistry());
    EXPECT_EQ(sets->GetCurrentName(), "Default");
    EXPECT_FLOAT_EQ(sets->GetFixedSlitSize(), 1.0f);
    EXPECT_FALSE(notifier_.Empty());
}

// ---- Both treatments through the batch runner ------------------------------------------------

class SlitBatchTest : public TreatmentsTest {
protected:
    // The classes are registered and connected to their actions first, so that a batch can find a
    // treatment by action name. SetScanCount must come before the scan is referenced, and the
    // fields are set after the assignment from Scan, which would overwrite them. The slit starts
    // at 0.5 so that a later 1.0 is visibly a change.
    SlitBatchTest() : table_(std::make_unique<TPeakTable>()) {
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        runner_.SetScanCount(1);
        TMeasurementParameter& scan = runner_.FudtScans[0];
        scan = Scan(2, 20, 20);  // 20° and 40°
        scan.IOBS = {1000, 1000};
        scan.IRRADIATEDLENGTH = 12;
        scan.DIVSLIT = 0.5f;
        runner_.FOptions = &options_;
        runner_.FPeakTable = table_.get();
        runner_.FOnAfterTreatment = [this](TBatchManager& b) { log_ = b.FLogText; };
    }
    // Reaches into the runner's own scan, so tests prepare and inspect the very data the
    // treatments change.
    TMeasurementParameter& scan() { return runner_.FudtScans[0]; }

    TBatchManager runner_{test::ProgramContext()};
    TOptional options_;
    std::unique_ptr<TPeakTable> table_;
    std::string log_;
};

TEST_F(SlitBatchTest, RefusalsForSlitTypeAndAxis) {
    struct Case {
        const char* action;
        std::uint8_t slitType, axis;
        std::string status;
    };
    // Slit type 0 is fixed and 1 automatic. A case breaks one condition at a time: where the slit
    // type is wrong the axis is allowed, and where the axis is wrong the slit type fits.
    for (const Case& c : {
             Case{"actConvertADSToFDS", 0, 1, "not executed, Fixed Divergence Slit was used;"},
             Case{"actConvertADSToFDS", 1, 0, "not allowed with scan axis 2Theta only;"},
             Case{"actConvertADSToFDS", 1, 5, "not allowed with scan axis PHI;"},
             Case{"actConvertADSToFDS", 1, 11, "not allowed with scan axis Static PSD;"},
             Case{"actConvertFDSToADS", 1, 1, "not executed, Automatic Divergence Slit was used;"},
             Case{"actConvertFDSToADS", 0, 0, "not allowed with scan axis 2Theta only;"},
         }) {
        scan().DIVSLITTYPE = c.slitType;
        scan().SCANAXIS = c.axis;
        runner_.RunBatchTreatment(c.action, "Default");
        // Drops the log text up to the first semicolon, so just the status is compared.
        EXPECT_EQ(log_.substr(log_.find(';') + 1), c.status) << c.action << " " << int(c.axis);
        // A refusal leaves the counts alone, which also lets the cases share one scan.
        EXPECT_EQ(scan().IOBS, (TDynamicIntegerarray{1000, 1000}));
    }
}

TEST_F(SlitBatchTest, AdsToFdsConvertsEveryArrayAndFixesTheSlit) {
    for (std::uint8_t axis : {1, 2, 3, 4, 12}) {
        // The inputs are set again for each axis because the treatment changes them. Without this
        // reset the second pass would find a fixed slit and be refused.
        scan().DIVSLITTYPE = 1;
        scan().SCANAXIS = axis;
        scan().IOBS = {1000, 1000};
        scan().IOBSESD.clear();
        scan().IBACKGR = {100, 100};
        table_->NOOFPEAKS = 1;
        // Peaks are counted from 1 in this table, so the single peak sits at index 1.
        table_->TWOTHETA[1] = 20;
        table_->PEAKHEIGHT[1] = 1000;
        table_->PEAKBACKGR[1] = 100;
        runner_.RunBatchTreatment("actConvertADSToFDS", "Default");
        EXPECT_EQ(scan().IOBS[0], 2010) << int(axis);
        EXPECT_EQ(scan().IBACKGR[0], 201);
        ASSERT_EQ(scan().IOBSESD.size(), 2u);  // made from the untreated counts
        // The deviation is √1000 × 2.0102, about 63.6. Deriving it from the converted 2010 would
        // give about 44.8, so it must be formed before the counts are overwritten.
        EXPECT_NEAR(scan().IOBSESD[0], std::sqrt(1000.0) * 2.0102, 1e-2);
        EXPECT_NEAR(table_->PEAKHEIGHT[1], 2010.2, 0.1);
        EXPECT_NEAR(table_->PEAKBACKGR[1], 201.02, 0.01);
        // The 1.0 comes from the "Default" set and replaces the scan's 0.5. The factor above uses
        // this new slit too.
        EXPECT_EQ(scan().DIVSLIT, 1.0f);
        EXPECT_EQ(scan().DIVSLITTYPE, 0);
    }
}

TEST_F(SlitBatchTest, FdsToAdsUsesTheScansSlitAndStoresTheSetsLength) {
    auto sets = TColPSConvertFDSToADS::Create(UserRegistry());
    auto set = std::make_unique<TPSConvertFDSToADS>();
    set->Name = "Short";
    set->IrradiatedLength = 12;
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    // The batch is given just the set's name, so the set has to be saved to the registry to be
    // found.
    sets->Save(UserRegistry());

    scan().DIVSLITTYPE = 0;
    scan().DIVSLIT = 1;
    // A zero length in the scan shows that the set's 12 mm is used. The default 10 mm would give
    // about 415 counts instead of 497.
    scan().IRRADIATEDLENGTH = 0;
    runner_.RunBatchTreatment("actConvertFDSToADS", "Short");
    EXPECT_EQ(scan().IOBS[0], 497);  // 1000 / 2.0102
    EXPECT_EQ(scan().DIVSLITTYPE, 1);
    EXPECT_EQ(scan().DIVSLIT, 1.0f);
    EXPECT_EQ(scan().IRRADIATEDLENGTH, 12.0f);
    // Run again: now an automatic-slit scan, refused, and nothing changes.
    runner_.RunBatchTreatment("actConvertFDSToADS", "Short");
    // A second conversion would have divided again, to about 247.
    EXPECT_EQ(scan().IOBS[0], 497);
}

}  // namespace
}  // namespace qv::test
