// A stored treatment set holds only values its dialog lets the user enter: a value at an end of
// a dialog's range reads, one beyond it is refused as the set is loaded, with the set and the
// field named, and the set is kept unread. A dialog opened on such a set opens on "Default" and
// leaves the stored line as it was.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/SettingsStore.h"
#include "params/ColParameterSet.h"
#include "treatments/BatchManager.h"
#include "treatments/CorrectBackground.h"
#include "treatments/PeakSearch.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

class StoredRangesTest : public TreatmentsTest {
protected:
    StoredRangesTest() { RegisterTreatmentClasses(); }

    // The collection of Section loaded from a store that holds Values as the set "S".
    std::unique_ptr<TColParameterSet> Load(const std::string& Section, const std::string& Values) {
        store_.WriteString(Section, "S", Values);
        return TColParameterSet::FindCollectionClass(Section)->Create(store_, GetUserSettings());
    }

    SettingsStore store_;
};

struct RangeCase {
    const char* section;
    const char* values;  // after the time and the editor
    const char* field;   // the field refused; nullptr: the set reads
};

TEST_F(StoredRangesTest, ValuesBeyondTheDialogsRangesAreRefusedWithSetAndField) {
    const std::vector<RangeCase> cases = {
        // Degree of smoothing 1..50.
        {"TColPSSmoothing", "1;7;1;1;", nullptr},
        {"TColPSSmoothing", "1;7;50;1;", nullptr},
        {"TColPSSmoothing", "0;5;0;1;", "Degree of smoothing 0 "},
        {"TColPSSmoothing", "0;5;-5000;1;", "Degree of smoothing -5000 "},
        {"TColPSSmoothing", "0;5;51;0;", "Degree of smoothing 51 "},
        // Bending factor 0..50; significance 0..100; tip widths 0..0.97 and 0.01..9.99; base 0.02..20.
        {"TColPSCorrectBackground", "0;0;0;0;0.000;0.00;0.01;0.020;1;", nullptr},
        {"TColPSCorrectBackground", "0;0;0;50;100.000;0.97;9.99;20.000;1;", nullptr},
        {"TColPSCorrectBackground", "0;0;0;51;1.000;0.01;1.00;2.000;1;", "Bending factor 51 "},
        {"TColPSCorrectBackground", "0;0;0;-1;1.000;0.01;1.00;2.000;1;", "Bending factor -1 "},
        {"TColPSCorrectBackground", "0;0;2;4;1.000;0.01;1.00;0.010;1;", "Peak base width 0.01 "},
        {"TColPSPeakSearch", "0.00;0.00;0.01;0.02;1;", nullptr},
        {"TColPSPeakSearch", "100.00;0.97;9.99;20.00;0;", nullptr},
        {"TColPSPeakSearch", "-0.01;0.01;1.00;2.00;1;", "Minimum significance -0.01 "},
        {"TColPSPeakSearch", "1.00;0.98;1.00;2.00;1;", "Minimum tip width 0.98 "},
        {"TColPSPeakSearch", "1.00;0.01;10.00;2.00;1;", "Maximum tip width 10 "},
        {"TColPSPeakSearch", "1.00;0.01;1.00;20.01;1;", "Peak base width 20.01 "},
        // Intensity ratio 0.000001..1; correction ±899 ppm, stored as a ratio.
        {"TColPSStripKAlpha2", "1;0.000001;-0.000899;", nullptr},
        {"TColPSStripKAlpha2", "3;1.000000;0.000899;", nullptr},
        {"TColPSStripKAlpha2", "1;0.000000;0.000000;", "Intensity ratio 0 "},
        {"TColPSStripKAlpha2", "1;0.500000;0.000900;", "Wavelength ratio corr. [ppm] 900 "},
        // Sample lengths, slit, step, displacement and epsilon (a tenth of ±50 per mille).
        {"TColPSCorrectBeamOverflow", "1.000;", nullptr},
        {"TColPSCorrectBeamOverflow", "100.000;", nullptr},
        {"TColPSCorrectBeamOverflow", "0.999;", "Sample length 0.999 "},
        {"TColPSInterpolatePSDStepSize", "0.001;0;", nullptr},
        {"TColPSInterpolatePSDStepSize", "0.0009;1;", nullptr},  // derived: the step is not used
        {"TColPSInterpolatePSDStepSize", "0.0009;0;", "Step Size 0.0009 "},
        {"TColPSInterpolatePSDStepSize", "1.5;0;", "Step Size 1.5 "},
        {"TColPSCorrectDisplacement", "-3.000;", nullptr},
        {"TColPSCorrectDisplacement", "3.001;", "Known displacement 3.001 "},
        {"TColPSCorrectTempPress", "5.000;", nullptr},
        {"TColPSCorrectTempPress", "-5.001;", "Known epsilon [/1000] -50.01 "},
        {"TColPSConvertADSToFDS", "0.02000;", nullptr},
        {"TColPSConvertADSToFDS", "5.00001;", "Fixed Slit Size 5.00001 "},
        {"TColPSConvertFDSToADS", "50.000;", nullptr},
        {"TColPSConvertFDSToADS", "0.090;", "Irradiated Sample Length 0.09 "},
    };
    for (const RangeCase& c : cases) {
        const std::string values = std::string("39448.5;tester;") + c.values;
        notifier_.Clear();
        const auto sets = Load(c.section, values);
        const std::vector<std::string> messages = notifier_.MessageTexts();
        if (!c.field) {
            EXPECT_TRUE(messages.empty()) << c.section << " " << values;
            EXPECT_TRUE(sets->SelectParameterSet("S")) << c.section << " " << values;
            continue;
        }
        EXPECT_TRUE(sets->IsUnreadSet("S")) << c.section << " " << values;
        ASSERT_EQ(messages.size(), 1u) << c.section << " " << values;
        EXPECT_NE(messages[0].find(std::string("Parameter set \"S\": ") + c.field + "is outside the range "),
                  std::string::npos)
            << messages[0];
    }
}

TEST_F(StoredRangesTest, TheMessageGivesTheRangeAndWhatBecomesOfTheSet) {
    Load("TColPSSmoothing", "39448.5;tester;0;5;-5000;1;");
    Load("TColPSConvertADSToFDS", "39448.5;tester;0.01000;");
    EXPECT_EQ(notifier_.MessageTexts(),
              (std::vector<std::string>{
                  "Parameter set \"S\": Degree of smoothing -5000 is outside the range 1 .. 50. The set is not used and "
                  "stays stored as it is.",
                  "Parameter set \"S\": Fixed Slit Size 0.01 is outside the range 0.02 .. 5. The set is not used and "
                  "stays stored as it is."}));
}

// The run of a dialog as the document makes it: the stored sets loaded from the user's settings
// file, the dialog shown, left without a change (Close or Accept), the sets stored at the end.
TEST_F(StoredRangesTest, ADialogOpensOnTheStoredSetOrRefusesItAndLeavesTheLineAsItWas) {
    RegisterTreatmentFormFactory(TCorrectBackground::kClassName, [](TTreatment& t) {
        return std::make_unique<TfrmCorrectBackground>(t.UserSettings(), t.Store(), false);
    });
    RegisterTreatmentFormFactory(TPeakSearch::kClassName, [](TTreatment& t) {
        return std::make_unique<TfrmPeakSearch>(t.UserSettings(), t.Store(), false);
    });
    struct DialogCase {
        const char* section;
        const char* values;   // after the time and the editor
        const char* refusal;  // what the message says of the set; nullptr: the dialog opens on it
    };
    const char* const background = TColPSCorrectBackground::kClassName;
    const char* const search = TColPSPeakSearch::kClassName;
    const char* const badMode = "UConversion: Minimum intensity mode invalid!!";
    const std::vector<DialogCase> cases = {
        // Mode; user intensity; method; bending factor; significance; minimum and maximum tip
        // width; peak base width; smoothed input.
        {background, "0;-2147483648;0;0;0.000;0.00;0.01;0.020;0;", nullptr},
        {background, "2;2147483647;2;50;100.000;0.97;9.99;20.000;1;", nullptr},
        {background, "1;0;2;4;1.500;0.05;0.90;1.500;", nullptr},  // a Boolean missing at the end reads "0"
        {background, "-1;0;2;4;1.500;0.05;0.90;1.500;1;", badMode},
        {background, "3;0;2;4;1.500;0.05;0.90;1.500;1;", badMode},
        {background, "0;0;-1;4;1.500;0.05;0.90;1.500;1;", badMode},
        {background, "0;0;3;4;1.500;0.05;0.90;1.500;1;", badMode},
        // Manual base points are no method a set holds.
        {background, "0;0;1;4;1.500;0.05;0.90;1.500;1;",
         "CorrectBackground - CalculateBasePoints: No background correction type selected."},
        {background, "0;0;2;-1;1.500;0.05;0.90;1.500;1;", "Bending factor -1 is outside the range 0 .. 50."},
        {background, "0;0;2;51;1.500;0.05;0.90;1.500;1;", "Bending factor 51 is outside the range 0 .. 50."},
        {background, "0;0;2;4;-0.001;0.05;0.90;1.500;1;",
         "Minimum significance -0.001 is outside the range 0 .. 100."},
        {background, "0;0;2;4;100.001;0.05;0.90;1.500;1;",
         "Minimum significance 100.001 is outside the range 0 .. 100."},
        {background, "0;0;2;4;1.500;-0.01;0.90;1.500;1;", "Minimum tip width -0.01 is outside the range 0 .. 0.97."},
        {background, "0;0;2;4;1.500;0.98;0.99;1.500;1;", "Minimum tip width 0.98 is outside the range 0 .. 0.97."},
        {background, "0;0;2;4;1.500;0.00;0.00;1.500;1;", "Maximum tip width 0 is outside the range 0.01 .. 9.99."},
        {background, "0;0;2;4;1.500;0.05;10.00;11.000;1;",
         "Maximum tip width 10 is outside the range 0.01 .. 9.99."},
        {background, "0;0;2;4;1.500;0.05;0.90;0.015;1;", "Peak base width 0.015 is outside the range 0.02 .. 20."},
        {background, "0;0;2;4;1.500;0.05;0.90;20.001;1;", "Peak base width 20.001 is outside the range 0.02 .. 20."},
        // Significance; minimum and maximum tip width; peak base width; method.
        {search, "0.00;0.00;0.01;0.02;0;", nullptr},
        {search, "100.00;0.97;9.99;20.00;1;", nullptr},
        {search, "1.00;0.05;0.90;0.01;1;", "Peak base width 0.01 is outside the range 0.02 .. 20."},
        {search, "1.00;0.05;0.90;2.00;", "'' is not a valid integer value."},  // the method missing
    };
    const std::string file = UserSettingsFileName();
    for (const DialogCase& c : cases) {
        for (const bool accept : {false, true}) {
            const std::string line = std::string("45000.00000000;me;") + c.values;
            const std::string what = std::string(c.section) + " " + line + (accept ? " Accept" : " Close");
            const std::string stored = "[" + std::string(c.section) + "]\r\nLast Used=Bh\r\nBh=" + line + "\r\n";
            ReleaseUserRegistry();
            WriteFileBytes(file, stored);
            notifier_.Clear();

            std::unique_ptr<TTreatment> t;
            if (std::string(c.section) == background) t = std::make_unique<TCorrectBackground>(ProgramContext());
            else t = std::make_unique<TPeakSearch>(ProgramContext());
            t->LoadParameterSets(UserRegistry());
            FillTreatment(*t, {Scan(200, 10, 0.05f), TOptional{}, TPeakTable{}});
            t->ShowForm();
            TfrmTreatment& form = *t->FobjTreatmentForm;

            const std::vector<std::string> messages = notifier_.MessageTexts();
            if (c.refusal) {
                EXPECT_EQ(messages, (std::vector<std::string>{"Parameter set \"Bh\": " + std::string(c.refusal) +
                                                              " The set is not used and stays stored as it is."}))
                    << what;
                EXPECT_EQ(form.SelectedSetName, "Default") << what;
                EXPECT_EQ(t->FobjColParameterSet->GetNames(), (TDynamicStringarray{"Default"})) << what;
            } else {
                EXPECT_TRUE(messages.empty()) << what;
                EXPECT_EQ(form.SelectedSetName, "Bh") << what;
            }
            if (accept) form.cmdAcceptClick();
            else form.cmdCloseClick();
            EXPECT_EQ(t->FobjColParameterSet->GetCurrentName(), c.refusal ? "Default" : "Bh") << what;
            StoreTreatmentParameterSets(*t, UserRegistry());
            EXPECT_EQ(ReadFileBytes(file), stored) << what;
        }
    }
}

}  // namespace
}  // namespace qv::test
