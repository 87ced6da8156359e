/*
 * Tests TSearchMatch, which carries scans, peaks, parameter sets and database patterns to a search
 * engine and keeps the candidate and accepted lists. One group runs it on RecordingEngine, which
 * logs calls as text and answers from a script, so that the order and arguments of engine calls
 * can be compared exactly. The other group uses the real engine on the example database and checks
 * the patterns found, the observer's events and the restored state after a cancel. The driver
 * works on tables owned by the fixture or document, which must be connected before an operation
 * runs.
 */
#include "refdb/SearchMatch.h"
#include "core/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/EnginePeaks.h"
#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "SearchMatchDocument.h"
#include "core/Anodes.h"
#include "core/GraphicsCoordinates.h"
#include "core/RefCode.h"
#include "core/UserSettings.h"
#include "formats/BinaryScanFile.h"
#include "refdb/ReferenceDatabase.h"
#include "treatments/BatchManager.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// Records every call with its arguments; answers from a script; fails the member named in
// `failing`.
class RecordingEngine final : public ISM {
public:
    // One entry per call in the form Name(arg,arg), in call order. Arrays appear as their length
    // only; the scan and peak values are kept in separate vectors.
    std::vector<std::string> calls;
    // Holds bare member names without parenthesis or arguments, as Log cuts them from the call
    // text.
    std::set<std::string> failing;
    // Pairs of PDF number and database record. GetCandidateCount reports the size of this list,
    // however many pairs were already delivered.
    std::vector<std::pair<std::int32_t, std::int32_t>> next;  // GetNextCandidate answers
    // Serves both candidates and accepted patterns. Asking for a number without a script entry
    // creates a default one.
    std::map<std::int32_t, TEngineScores> scores;
    // A fixed answer: accepting or taking back a pattern does not change it. A test sets 20 to
    // make the driver believe that the fully scored places are taken.
    std::int32_t acceptedCount = 0;
    // False plays an engine that does not hold the pattern among the fully scored ones; the driver
    // then tries UnacceptExtra.
    bool unacceptResult = true;
    // False plays an engine that does not know the number as a candidate; the driver then hands
    // over the pattern's lines through AcceptPattern.
    bool acceptByNumberResult = true;
    // A negative width means the engine has none to offer, and the driver falls back to 0.1.
    double engineWidth = -1;
    std::vector<std::int32_t> atPosition;
    // With heldAtPosition, GetPatternsAtPosition reports as well the patterns accepted by number
    // and not taken back (held): each explains every position.
    bool heldAtPosition = false;
    // Filled by AcceptCandidateByNumber and emptied one by one by UnacceptPattern. UnacceptAll
    // leaves it alone, so a test that reuses the engine for several runs clears it itself.
    std::set<std::int32_t> held;
    // Copies of what was handed over. The engine receives spans, which are mere views, so the
    // values have to be copied during the call.
    std::vector<double> scanCounts, scanEsd, peakX, peakY;

    // The call is logged before the failure is raised, so a failing call is in the log as well.
    // The code -42 lets a test see whether the driver passes the engine's own code on.
    void Log(const std::string& call) {
        calls.push_back(call);
        const std::string name = call.substr(0, call.find('('));
        if (failing.contains(name)) throw SearchMatchEngineError("engine says no", -42);
    }
    // A stream prints six significant digits by default, so expected log texts carry rounded
    // values: 1.540598 appears as 1.5406 and 1.544426 as 1.54443.
    static std::string Num(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    static std::string Num(std::int32_t v) { return std::to_string(v); }
    static std::string Num(bool v) { return v ? "1" : "0"; }
    // rfind from position 0 can match at the start only, so this is a prefix test. A prefix
    // without its parenthesis also counts longer names: "SetScan" would count SetScanWithESD too.
    std::size_t Count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

    void SetWavelengths(double a, double b, double r) override { Log("SetWavelengths(" + Num(a) + "," + Num(b) + "," + Num(r) + ")"); }
    void SetRange(double a, double b) override { Log("SetRange(" + Num(a) + "," + Num(b) + ")"); }
    void SetDataSourceKind(std::int32_t k) override { Log("SetDataSourceKind(" + Num(k) + ")"); }
    void SetFomMultiPhase(std::int32_t k) override { Log("SetFomMultiPhase(" + Num(k) + ")"); }
    void SetFeatureWidth(double w) override { Log("SetFeatureWidth(" + Num(w) + ")"); }
    void SetAllowPatternShift(bool v) override { Log("SetAllowPatternShift(" + Num(v) + ")"); }
    void SetMatchIntensity(bool v) override { Log("SetMatchIntensity(" + Num(v) + ")"); }
    void SetAutoResidue(bool v) override { Log("SetAutoResidue(" + Num(v) + ")"); }
    // Takes the first n values, so both spans must hold at least n. They are stored before the
    // call is logged and thus remain available even when the call is told to fail.
    void SetPeaks(std::span<const double> x, std::span<const double> y, std::int32_t n) override {
        peakX.assign(x.begin(), x.begin() + n);
        peakY.assign(y.begin(), y.begin() + n);
        Log("SetPeaks(" + Num(n) + ")");
    }
    void Initialize(std::int32_t v) override { Log("Initialize(" + Num(v) + ")"); }
    void NewSearch() override { Log("NewSearch()"); }
    void AddStrongestLines(std::int32_t pdf, std::int32_t record, std::span<const std::uint16_t>,
                           std::span<const std::uint16_t>, std::int32_t n) override {
        Log("AddStrongestLines(" + Num(pdf) + "," + Num(record) + "," + Num(n) + ")");
    }
    void MatchPattern(std::int32_t pdf, std::span<const std::uint16_t>, std::span<const std::uint16_t>,
                      std::int32_t n) override {
        Log("MatchPattern(" + Num(pdf) + "," + Num(n) + ")");
    }
    void EndSearch() override { Log("EndSearch()"); }
    void EndMatch() override { Log("EndMatch()"); }
    std::int32_t GetCandidateCount() override {
        Log("GetCandidateCount()");
        return static_cast<std::int32_t>(next.size());
    }
    std::int32_t GetAcceptedCount() override {
        Log("GetAcceptedCount()");
        return acceptedCount;
    }
    TEngineScores GetCandidateScores(std::int32_t pdf) override {
        Log("GetCandidateScores(" + Num(pdf) + ")");
        return scores[pdf];
    }
    TEngineScores GetAcceptedScores(std::int32_t pdf) override {
        Log("GetAcceptedScores(" + Num(pdf) + ")");
        return scores[pdf];
    }
    bool AcceptCandidateByNumber(std::int32_t pdf) override {
        Log("AcceptCandidateByNumber(" + Num(pdf) + ")");
        if (acceptByNumberResult) held.insert(pdf);
        return acceptByNumberResult;
    }
    bool AcceptPattern(std::int32_t pdf, std::span<const std::uint16_t>, std::span<const std::uint16_t>,
                       std::int32_t n) override {
        Log("AcceptPattern(" + Num(pdf) + "," + Num(n) + ")");
        return true;
    }
    bool UnacceptPattern(std::int32_t pdf) override {
        Log("UnacceptPattern(" + Num(pdf) + ")");
        held.erase(pdf);
        return unacceptResult;
    }
    // Clears the deviations, so values left by an earlier SetScanWithESD cannot pass for those of
    // this scan.
    void SetScan(double first, double step, std::span<const double> c, std::int32_t n) override {
        scanCounts.assign(c.begin(), c.begin() + n);
        scanEsd.clear();
        Log("SetScan(" + Num(first) + "," + Num(step) + "," + Num(n) + ")");
    }
    void SetScanWithESD(double first, double step, std::span<const double> c, std::span<const double> e,
                        std::int32_t n, bool background, bool kAlpha2) override {
        scanCounts.assign(c.begin(), c.begin() + n);
        scanEsd.assign(e.begin(), e.begin() + n);
        Log("SetScanWithESD(" + Num(first) + "," + Num(step) + "," + Num(n) + "," + Num(background) + "," +
            Num(kAlpha2) + ")");
    }
    void SetTwoThetaShift(double s) override { Log("SetTwoThetaShift(" + Num(s) + ")"); }
    void UnacceptAll() override { Log("UnacceptAll()"); }
    void RemoveAllCandidates() override { Log("RemoveAllCandidates()"); }
    // The position runs on for the life of the engine and NewSearch does not reset it, so a script
    // is delivered once. At its end the call returns false and leaves both arguments as they were.
    bool GetNextCandidate(std::int32_t& pdf, std::int32_t& record) override {
        Log("GetNextCandidate()");
        if (delivered_ >= next.size()) return false;
        pdf = next[delivered_].first;
        record = next[delivered_].second;
        ++delivered_;
        return true;
    }
    bool AcceptExtra(std::int32_t pdf) override {
        Log("AcceptExtra(" + Num(pdf) + ")");
        return true;
    }
    bool UnacceptExtra(std::int32_t pdf) override {
        Log("UnacceptExtra(" + Num(pdf) + ")");
        return true;
    }
    void UnacceptAllExtra() override { Log("UnacceptAllExtra()"); }
    void SetDemoteUnmatchedStrong(bool v) override { Log("SetDemoteUnmatchedStrong(" + Num(v) + ")"); }
    std::int32_t GetLineCount(std::int32_t pdf) override {
        Log("GetLineCount(" + Num(pdf) + ")");
        return 0;
    }
    std::int32_t GetLines(std::int32_t pdf, std::span<std::uint16_t>, std::span<std::uint16_t>, std::span<bool>,
                          std::int32_t) override {
        Log("GetLines(" + Num(pdf) + ")");
        return 0;
    }
    // The position is logged but does not affect the answer. Scripted numbers come first, held
    // ones after them, and both stop at the capacity; the result is the count actually written.
    std::int32_t GetPatternsAtPosition(double x, std::span<std::int32_t> numbers, std::int32_t capacity) override {
        Log("GetPatternsAtPosition(" + Num(x) + "," + Num(capacity) + ")");
        std::int32_t n = 0;
        for (std::int32_t v : atPosition)
            if (n < capacity) numbers[static_cast<std::size_t>(n++)] = v;
        if (heldAtPosition)
            for (std::int32_t v : held)
                if (n < capacity) numbers[static_cast<std::size_t>(n++)] = v;
        return n;
    }
    void LoadCandidate(std::int32_t pdf, std::span<const std::uint16_t>, std::span<const std::uint16_t>,
                       std::int32_t n) override {
        Log("LoadCandidate(" + Num(pdf) + "," + Num(n) + ")");
    }
    double GetEngineFeatureWidth() override {
        Log("GetEngineFeatureWidth()");
        return engineWidth;
    }
    void LockUpdates(bool lock) override { Log("LockUpdates(" + Num(lock) + ")"); }

private:
    std::size_t delivered_ = 0;
};

// The ESearchMatch that Call raises (a failed expectation when it raises none).
template <class F>
ESearchMatch RaisedBy(F&& Call) {
    try {
        Call();
    } catch (const ESearchMatch& e) {
        return e;
    }
    // A fatal assertion needs a function returning void, so the failure is recorded without
    // stopping and a dummy error goes back for the caller's checks. Exceptions of other types are
    // not caught here and reach the test.
    ADD_FAILURE() << "no ESearchMatch raised";
    return ESearchMatch("", -1, "", 0);
}

// Connects a driver to a recording engine and to tables the test can edit directly. The driver
// holds pointers to those tables, so a change to peaks or switches takes effect at its next
// operation.
class Driver : public testing::Test {
protected:
    // The raw engine pointer is taken before ownership moves to the driver and is valid as long as
    // the driver lives. The log is cleared at the end because creating the driver already makes
    // engine calls; each test then sees its own calls only.
    Driver() {
        auto fake = std::make_unique<RecordingEngine>();
        engine = fake.get();
        driver = std::make_unique<TSearchMatch>(std::move(fake), test::ProgramContext());
        InitOptional(options, GetUserSettings());
        options.RADIATION = 1.540598f;
        options.KALPHA2 = 1.544426f;
        options.KA2KA1RATIO = 0.5f;
        driver->Options = &options;
        driver->PeakTable = &peaks;
        driver->SearchOptions = &switches;
        driver->PatternList = &accepted;
        engine->calls.clear();
    }
    // The count is raised before it is used as index, so the table is one-based: the first peak
    // added is peak 1.
    void AddPeak(float x, float fwhm, float height, int status, bool included = true) {
        const std::int32_t p = ++peaks.NOOFPEAKS;
        peaks.TWOTHETA[p] = x;
        peaks.FWHM[p] = fwhm;
        peaks.PEAKHEIGHT[p] = height;
        peaks.ALPHA2[p] = status;
        peaks.INCLUDED[p] = included;
    }
    // Every pattern gets exactly one line, which is why the logs show a line count of 1, as in
    // "AcceptPattern(121,1)".
    static ReferencePatternPtr Pattern(const std::string& code, float rir = 1) {
        ReferencePatternPtr p = NewReferencePattern();
        p->SetReferenceCode(code);
        p->SetRIRValue(rir);
        p->AddLine(2.0f, 1000, 1, 0, 0);
        return p;
    }
    // Puts the item straight into the list without any engine call, so the engine knows nothing of
    // it.
    void Accept(const std::string& code, double scale, float rir = 1) {
        TAcceptedPattern item;
        item.Pattern = Pattern(code, rir);
        item.ScaleFactor = scale;
        accepted.Patterns.push_back(std::move(item));
    }

    // Declared first, so it is in place before the constructor body reads the user settings, and
    // it is destroyed last.
    test::TempConfig config;
    RecordingEngine* engine = nullptr;
    std::unique_ptr<TSearchMatch> driver;
    TOptional options;
    TPeakTable peaks;
    TSearchMatchScoreParameters switches;
    TSearchParameter accepted;
};

// The engine is locked before it is initialised, and nothing else is called. When Initialize
// fails, the constructor raises code 2 with a fixed text: the engine's -42 and its message are not
// passed on, unlike in the later operations.
TEST_F(Driver, CreationLocksAndInitialisesTheEngine) {
    auto fake = std::make_unique<RecordingEngine>();
    RecordingEngine* e = fake.get();
    TSearchMatch d(std::move(fake), test::ProgramContext());
    EXPECT_EQ(e->calls, (std::vector<std::string>{"LockUpdates(1)", "Initialize(0)"}));
    auto failing = std::make_unique<RecordingEngine>();
    failing->failing.insert("Initialize");
    try {
        TSearchMatch broken(std::move(failing), test::ProgramContext());
        FAIL();
    } catch (const ESearchMatch& error) {
        EXPECT_EQ(error.Code, 2);
        EXPECT_EQ(error.ErrorCode, 0);
        EXPECT_STREQ(error.what(), "Could not initialize the Search-Match Component.");
    }
}

TEST_F(Driver, ScanHandover) {
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.5f;
    scan.IOBS = {100, 400, 900};
    scan.IBACKGR = {20, 50, 100};
    scan.GONIORADIUS = 240;
    scan.PRIMMONOCHROM = true;
    driver->SetScanParameters(scan);
    EXPECT_EQ(engine->calls[0], "SetWavelengths(1.5406,-1,0.5)");
    // The background is taken off before the handover, so the counts become 100 - 20, 400 - 50 and
    // 900 - 100, and the background flag is 0. The variance is the sum of counts and background:
    // for the second point sqrt(400 + 50). A second wavelength of -1 and the last flag 0 both say
    // that there is no Kα2, here because of the primary monochromator.
    EXPECT_EQ(engine->calls[1], "SetScanWithESD(10,0.5,3,0,0)");
    EXPECT_EQ(engine->scanCounts, (std::vector<double>{80, 350, 800}));
    EXPECT_NEAR(engine->scanEsd[1], std::sqrt(450.0), 1e-9);
    EXPECT_EQ(driver->GoniometerRadius, 240);

    // Stored deviations without a background; Kα2 present.
    engine->calls.clear();
    scan.PRIMMONOCHROM = false;
    scan.IBACKGR.clear();
    scan.IOBSESD = {10, 20, 30};
    driver->SetScanParameters(scan);
    EXPECT_EQ(engine->calls[0], "SetWavelengths(1.5406,1.54443,0.5)");
    EXPECT_EQ(engine->calls[1], "SetScanWithESD(10,0.5,3,1,1)");
    EXPECT_EQ(engine->scanEsd, (std::vector<double>{10, 20, 30}));
    // Neither: plain counts.
    engine->calls.clear();
    scan.IOBSESD.clear();
    scan.KALPHASTRIPPED = true;
    driver->SetScanParameters(scan);
    // Stripped data count as free of Kα2 just as monochromatic data do, so the second wavelength
    // is -1 again although PRIMMONOCHROM is now false.
    EXPECT_EQ(engine->calls[0], "SetWavelengths(1.5406,-1,0.5)");
    EXPECT_EQ(engine->calls[1], "SetScan(10,0.5,3)");
}

TEST_F(Driver, PeakHandoverAndFeatureWidth) {
    AddPeak(20, 0.2f, 500, 1);
    AddPeak(25, 0.9f, 600, 1, false);  // excluded
    AddPeak(30.1f, 0.4f, 300, 2);       // pure Kα2
    AddPeak(0, 0.3f, 100, 1);           // at 0°
    AddPeak(40, 0.3f, 900, 3);          // Kα1 + Kα2
    AddPeak(80, 2.0f, 100, 1);          // above 70°: no part of the width
    driver->SetPeakParameters();
    // The excluded peak at 25, the pure Kα2 peak at 30.1 and the peak at 0 drop out; those at 20,
    // 40 and 80 go to the engine. The 70 degree limit concerns the width alone.
    ASSERT_EQ(engine->peakX.size(), 3u);
    EXPECT_EQ(engine->peakX[0], 20);
    EXPECT_EQ(engine->peakY[1], 600);  // 900 / (0.5 + 1)
    // A Kα1 + Kα2 peak lies at the intensity-weighted mean wavelength, here (0.5 * 1.544426 +
    // 1.540598) / 1.5, about 1.54187. The driver converts its angle to that of Kα1; as that
    // wavelength is shorter, the position moves slightly below 40.
    const float mean = static_cast<float>((0.5 * 1.544426 + 1.540598) / 1.5);
    EXPECT_NEAR(engine->peakX[1], ConvertTwoThetaWavelength(40, mean, 1.540598f), 1e-4);
    EXPECT_LT(engine->peakX[1], 40);
    // Width: status 1 and 3 peaks, included, within 0 .. 70 degrees.
    EXPECT_NEAR(driver->GetFeatureWidth(), 0.25, 1e-6);

    // Peaks 1 and 5 are the two that count: 0.2 and 0.3 gave 0.25 above. With 5 in both places the
    // result would be 5, and the driver caps it at 4.
    peaks.FWHM[1] = 5;
    peaks.FWHM[5] = 5;
    EXPECT_EQ(driver->GetFeatureWidth(), 4);

    // No qualifying peak: the engine's width, 0.1 when it has none.
    peaks.ALPHA2[1] = 0;
    // Status 0 takes the last two peaks out of the width as well, so the driver has to ask the
    // engine.
    peaks.ALPHA2[5] = 0;
    EXPECT_EQ(driver->GetFeatureWidth(), 0.1);
    engine->engineWidth = 0.005;
    // The engine's width has a lower bound: 0.005 is raised to 0.01.
    EXPECT_EQ(driver->GetFeatureWidth(), 0.01);

    // Without peaks the data source becomes profile.
    switches.DATASOURCE = 2;
    // Excluding every peak has the effect of an empty table. SetPeaks is called all the same, with
    // 0, and the data source falls from 2 to 0.
    for (std::int32_t p = 1; p <= peaks.NOOFPEAKS; ++p) peaks.INCLUDED[p] = false;
    driver->SetPeakParameters();
    EXPECT_EQ(switches.DATASOURCE, 0);
    EXPECT_EQ(engine->calls.back(), "SetPeaks(0)");
}

TEST_F(Driver, CurrentSetGoesIntoTheSearchOptionsAndTheEngine) {
    auto set = std::make_unique<TPSSearchMatch>();
    set->Name = "Mine";
    set->AllowPatternShift = true;
    set->TwoThetaShift = 0.05;
    set->MultiPhase = false;
    set->DataSource = dsPeakList;
    auto sets = TColPSSearchMatch::Create(UserRegistry());
    // The set has to be stored, named in LastUsed and saved before the driver is asked, because
    // ApplyCurrentParameterSet here finds the set through the registry and not through an object
    // passed to it.
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    sets->LastUsed = "Mine";
    sets->Save(UserRegistry());
    // TRACKRANGE is no field of the parameter set, so applying a set must leave it as it was; the
    // check below relies on that.
    switches.TRACKRANGE = true;
    driver->ApplyCurrentParameterSet();
    EXPECT_TRUE(switches.ALLOWPATTERNSHIFT);
    EXPECT_EQ(switches.TWOTHETASHIFT, 0.05);
    EXPECT_FALSE(switches.FOMMULTIPHASE);
    EXPECT_EQ(switches.DATASOURCE, 0);  // no peaks: profile
    EXPECT_TRUE(switches.TRACKRANGE);
    AddPeak(20, 0.1f, 100, 1);
    // Applying the same set again with one peak in the table lets its peak list source stand,
    // since the fall back to profile depends on the table at that moment.
    driver->ApplyCurrentParameterSet();
    EXPECT_EQ(switches.DATASOURCE, 1);

    switches.TRACKRANGE = false;
    driver->LoadSMScorePSToCCO();
    // The engine numbers the data source differently from the switches: 1 here goes out as 2, and
    // 0 goes out as 1 in the profile test below. With TRACKRANGE off the range is the full 0 to
    // 180.
    EXPECT_EQ(engine->calls,
              (std::vector<std::string>{"SetTwoThetaShift(0.05)", "SetDataSourceKind(2)", "SetFomMultiPhase(0)",
                                        "SetAllowPatternShift(1)", "SetMatchIntensity(1)",
                                        "SetDemoteUnmatchedStrong(1)", "SetAutoResidue(1)", "SetRange(0,180)"}));
    // The data source cycles 1, 0, 2, 1.
    driver->NextDataSource();
    EXPECT_EQ(switches.DATASOURCE, 0);
    driver->NextDataSource();
    EXPECT_EQ(switches.DATASOURCE, 2);
    driver->NextDataSource();
    EXPECT_EQ(switches.DATASOURCE, 1);
}

TEST_F(Driver, PhiScansAreNotHandedOverNorRun) {
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANAXIS = 5;
    scan.IOBS = {1, 2, 3};
    // Axis 5 is PHI. The handover stops before the first engine call, so neither wavelengths nor
    // counts arrive.
    driver->ScanOrPeaksChanged(scan);
    EXPECT_TRUE(engine->calls.empty());

    // The check asks the driver's own database, whatever the setting says (the setting names
    // the complete example database here).
    GetUserSettings().DatabasePath = std::string(QV_EXAMPLE_DB_DIR) + "/";
    TReferenceDatabase nowhere;
    nowhere.SetDatabaseName(config.Path("nowhere/"));
    // Two databases are in play: the setting names a complete one and the driver is given one
    // whose folder does not exist. The refusal shows that the driver's own decides.
    driver->Database = &nowhere;
    driver->ScanAxis = 0;
    EXPECT_FALSE(driver->CheckPreconditions());
    EXPECT_EQ(driver->InfoText, "not executed, Reference database not found.;");
    EXPECT_FALSE(driver->NotApplicable) << "a missing database is a failure";
    // Without a database the axis makes no step that merely does not apply.
    driver->ScanAxis = 5;
    // The database is checked before the axis. With both wrong the result counts as a failure, so
    // a batch does not pass over the missing database as a step that merely does not apply.
    EXPECT_FALSE(driver->CheckPreconditions());
    EXPECT_FALSE(driver->NotApplicable);
    driver->ScanAxis = 0;
    TReferenceDatabase example;
    example.SetDatabaseName(std::string(QV_EXAMPLE_DB_DIR) + "/");
    driver->Database = &example;
    // InfoText still holds the earlier refusal. It is emptied so that the next check shows that a
    // successful test of the preconditions writes nothing.
    driver->InfoText.clear();
    EXPECT_TRUE(driver->CheckPreconditions());
    EXPECT_EQ(driver->InfoText, "");
    driver->ScanAxis = 5;
    test::RecordingObserver observer;
    driver->Observer = &observer;
    EXPECT_FALSE(driver->CheckPreconditions());
    // "prepare" is sent before the conditions are tested, so an observer can still set values such
    // as ScanAxis in time. The batch test near the end depends on this.
    EXPECT_EQ(observer.events, std::vector<std::string>{"prepare"});
    EXPECT_EQ(driver->InfoText, "not executed, not allowed with scan axis PHI;");
    // The search does not apply to a scan of that axis: no failure of a batch step.
    EXPECT_TRUE(driver->NotApplicable);
    driver->InfoText.clear();
    // The batch entry runs the same check and ends there: the engine log is still empty after it.
    driver->ExecuteBatch("Default");
    EXPECT_EQ(driver->InfoText, "not executed, not allowed with scan axis PHI;");
    EXPECT_TRUE(driver->NotApplicable);
    EXPECT_TRUE(engine->calls.empty());
}

TEST_F(Driver, FailuresCarryTheOperationCode) {
    // Three values travel in the exception: Code is the number of the driver's operation (32 for
    // SetSearchRange), ErrorCode the engine's own -42 and OleMessage the engine's text.
    engine->failing.insert("SetRange");
    try {
        driver->SetSearchRange(10, 20);
        FAIL();
    } catch (const ESearchMatch& e) {
        EXPECT_EQ(e.Code, 32);
        // The engine's reason stays in the text the user sees.
        EXPECT_STREQ(e.what(), "Error in SetSearchRange: engine says no");
        EXPECT_EQ(e.ErrorCode, -42);
        EXPECT_EQ(e.OleMessage, "engine says no");
    }
    // A nested operation's failure passes unchanged.
    try {
        // LoadSMScorePSToCCO calls SetSearchRange as its last step. The error keeps the inner code
        // 32 and is not wrapped a second time, so the code names the operation that really failed.
        driver->LoadSMScorePSToCCO();
        FAIL();
    } catch (const ESearchMatch& e) {
        EXPECT_EQ(e.Code, 32);
    }
    // The full search over a database folder that does not exist: code 13, and the database's
    // reason after the operation's text.
    TReferenceDatabase missing;
    missing.SetDatabaseName(config.Path("nowhere"));
    driver->Database = &missing;
    // The failure comes from the database and not from the engine, so ErrorCode is 0 and
    // OleMessage empty, while the reason still stands in the text. The folder was given without a
    // closing slash and is reported with one.
    const ESearchMatch noDatabase = RaisedBy([&] { driver->FullSearch(); });
    EXPECT_EQ(noDatabase.Code, 13);
    EXPECT_EQ(std::string(noDatabase.what()), "Error in FullSearch. Folder " + config.Path("nowhere/") + " doesn't exist.");
    EXPECT_EQ(noDatabase.ErrorCode, 0);
    EXPECT_EQ(noDatabase.OleMessage, "");
    // A failed consistency check (no database at all) is no search-match failure: it reaches the
    // error handler as what it is, through every nested operation.
    driver->Database = nullptr;
    // The sets are supplied so that the database is the one thing missing. Both the direct call
    // and the one that reaches the search through another operation must let the AssertionFailure
    // pass unwrapped.
    driver->ParameterSets = TColPSSearchMatch::Create(UserRegistry());
    for (const auto& call : std::vector<std::function<void()>>{[&] { driver->FullSearch(); },
                                                               [&] { driver->SearchNewCandidateList(); }}) {
        try {
            call();
            ADD_FAILURE() << "nothing raised";
        } catch (const ESearchMatch& e) {
            ADD_FAILURE() << "wrapped: " << e.what();
        } catch (const AssertionFailure& e) {
            EXPECT_EQ(e.text(), "TSearchMatch: no database assigned");
        }
    }
}

// Restricted searches over the example database hand the engine only the admitted patterns.
TEST_F(Driver, RestrictedSearchesHandOverTheAdmittedPatternsOnly) {
    GetUserSettings().DatabasePath = std::string(QV_EXAMPLE_DB_DIR) + "/";
    TReferenceDatabase database;
    database.SetDatabaseName(GetUserSettings().DatabasePath);
    driver->Database = &database;
    const std::string first = database.GetPatternByRecord(1).GetReferenceCode();
    const std::string third = database.GetPatternByRecord(3).GetReferenceCode();
    // Builds a new collection for each call; the added set is the one the search then uses,
    // without a separate selection. The log is cleared just before the search, so the count
    // belongs to this run, and each run must finish with EndSearch, even one that hands over
    // nothing.
    auto run = [&](EnmRestrictionType type, const std::string& subset) {
        auto set = std::make_unique<TPSSearchMatch>();
        set->Name = "Run";
        set->RestrictionType = type;
        set->SubsetName = subset;
        driver->ParameterSets = TColPSSearchMatch::Create(UserRegistry());
        driver->ParameterSets->AddParameterSet(std::move(set));
        engine->calls.clear();
        driver->SearchNewCandidateList();
        EXPECT_EQ(engine->calls.back(), "EndSearch()");
        return engine->Count("AddStrongestLines");
    };
    // A missing subset file: nothing at all.
    EXPECT_EQ(run(rtSubset, config.Path("missing.sub")), 0u);
    // A subset of two codes (the first line is the description).
    {
        // The inner block closes the file before the search reads it. The third record's code is
        // written first on purpose.
        std::ofstream out(config.Path("two.sub"));
        out << "Description: two\r\n" << third << "\r\n" << first << "\r\n";
    }
    EXPECT_EQ(run(rtSubset, config.Path("two.sub")), 2u);
    // The first call concerns record 1 although its code is last in the file, so the patterns are
    // handed over in database order and not in file order.
    EXPECT_EQ(engine->calls[0].rfind("AddStrongestLines(" + std::to_string(RefCodeToPDFNo(first)) + ",1,", 0), 0u)
        << engine->calls[0];
    // The restriction set "Default" admits every pattern; no restriction at all streams all too.
    EXPECT_EQ(run(rtRestrictionSet, ""), static_cast<std::size_t>(database.GetNoOfPatterns()));
    test::RecordingObserver observer;
    driver->Observer = &observer;
    // Refers to the observer's own vector, so it shows the values that the run below adds. They
    // are percentages: the first already above 0, the last at most 100.
    const std::vector<float>& progress = observer.progress;
    EXPECT_EQ(run(rtNone, ""), static_cast<std::size_t>(database.GetNoOfPatterns()));
    ASSERT_FALSE(progress.empty());
    EXPECT_GT(progress.front(), 0);
    EXPECT_LE(progress.back(), 100);

    // An engine failure in the full search.
    engine->failing.insert("AddStrongestLines");
    // The failure set above stays in force, so the first pattern handed over raises. FullSearch
    // reports its own code 13 with the engine's text and code, in contrast to the missing folder,
    // where ErrorCode was 0.
    const ESearchMatch failed = RaisedBy([&] { driver->FullSearch(); });
    EXPECT_EQ(failed.Code, 13);
    EXPECT_STREQ(failed.what(), "Error in FullSearch. engine says no");
    EXPECT_EQ(failed.ErrorCode, -42);
}

// A subset search reads its file through the subset readers: old numbers, nine-digit codes and
// .SEA files find their patterns as codes written with hyphens do.
TEST_F(Driver, SubsetSearchesReadEveryFormOfCode) {
    const std::string folder = config.Path("subsetdb");
    {
        // The database is written through one object and closed in this block before a second
        // object opens the folder to read it.
        auto db = TReferenceDatabase::CreateNew(folder, "");
        TReferencePattern p;
        for (const char* code : {"00-002-0318", "00-005-0490", "00-046-1045", "01-075-0001"}) {
            p.Clear();
            p.SetReferenceCode(code);
            p.AddLine(3.0f, 100, 0, 0, 0);
            db->AddPattern(p);
        }
        db->Close();
    }
    TReferenceDatabase database;
    database.SetDatabaseName(folder);
    driver->Database = &database;
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    // Writes the file, searches with it as subset and returns the PDF numbers the engine received,
    // in call order. Binary mode keeps each \r\n exactly as given.
    auto handed = [&](const std::string& name, const std::string& text) {
        std::ofstream(config.Path(name), std::ios::binary) << text;
        auto set = std::make_unique<TPSSearchMatch>();
        set->Name = "Run";
        set->RestrictionType = rtSubset;
        set->SubsetName = config.Path(name);
        driver->ParameterSets = TColPSSearchMatch::Create(UserRegistry());
        driver->ParameterSets->AddParameterSet(std::move(set));
        engine->calls.clear();
        driver->SearchNewCandidateList();
        std::vector<std::int32_t> numbers;
        for (const std::string& call : engine->calls)
            if (call.rfind("AddStrongestLines(", 0) == 0) numbers.push_back(std::stoi(call.substr(18)));
        return numbers;
    };
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::int32_t> numbers;
    };
    // A PDF number is the code's digits read as one integer: 00-005-0490 gives 50490 and
    // 01-075-0001 gives 10750001. The old form 75-0001 thus belongs to prefix 01, while 02 and 05
    // belong to 00. The expected numbers ascend because the database sets the order; old.SUB lists
    // 05-0490 first and still yields 20318 first. In the .sea file the first line is the count,
    // and text after a code is ignored.
    for (const Case& c : {
             Case{"old.SUB", "Description: old\r\n05-0490\r\n02-0318\r\n", {20318, 50490}},
             Case{"six.sub", "Description: six\r\n750001\r\n", {10750001}},
             Case{"nine.SUB", "Description: nine\r\n000461045\r\n010750001\r\n", {461045, 10750001}},
             Case{"win.sea", "         3\r\n020318\r\n000461045\r\n05-0490 extra\r\n", {20318, 50490, 461045}},
             Case{"hyphens.SUB", "Description: \r\n00-046-1045\r\n", {461045}},
         }) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(handed(c.file, c.text), c.numbers);
    }
    EXPECT_TRUE(notifier.MessageTexts().empty());
    // A .SEA file the reader refuses is reported and searches nothing; so does a count that is
    // no number.
    EXPECT_TRUE(handed("short.SEA", "5\r\n020318\r\n").empty());
    EXPECT_TRUE(handed("count.SEA", "many\r\n020318\r\n").empty());
    // One message for each of the two refused files: the first announces 5 codes and holds one,
    // the second has a word in place of the count. The search is still closed with EndSearch.
    EXPECT_EQ(notifier.MessageTexts().size(), 2u);
    EXPECT_EQ(engine->calls.back(), "EndSearch()");
}

TEST_F(Driver, WithoutPeaksTheRunScoresTheProfile) {
    GetUserSettings().DatabasePath = std::string(QV_EXAMPLE_DB_DIR) + "/";
    TReferenceDatabase database;
    database.SetDatabaseName(GetUserSettings().DatabasePath);
    driver->Database = &database;
    driver->ParameterSets = TColPSSearchMatch::Create(UserRegistry());
    // The scripted engine proposes record 2 as its single candidate, whatever was streamed to it.
    engine->next = {{RefCodeToPDFNo(database.GetPatternByRecord(2).GetReferenceCode()), 2}};
    driver->SearchMatchNewCandidateList();
    EXPECT_EQ(switches.DATASOURCE, 0);
    // Data source 0, profile, reaches the engine as kind 1. The fall back happens because the peak
    // table is empty.
    EXPECT_EQ(engine->Count("SetDataSourceKind(1)"), 1u);
    EXPECT_EQ(driver->InfoText.rfind("Data source = Profile;Restriction = \"None\";", 0), 0u) << driver->InfoText;
    ASSERT_EQ(driver->Candidates.GetNoOfCandidates(), 1);
    EXPECT_EQ(driver->Candidates.Items(0).Pattern->GetReferenceCode(), database.GetPatternByRecord(2).GetReferenceCode());
    // The search proposes and the match scores: the lines of each proposed candidate are handed
    // over again through MatchPattern, and EndMatch closes the pass.
    EXPECT_EQ(engine->Count("MatchPattern"), 1u);
    EXPECT_EQ(engine->calls.back(), "EndMatch()");
}

TEST_F(Driver, RefCodeListLookup) {
    // The list holds codes in ascending order and is asked by number: 50586 stands for
    // 00-005-0586. The cases below cover the first and last entry, a number before the first, one
    // after the last, and an empty list.
    const TRefCodeList list = {"00-005-0586", "01-071-1167", "99-000-0001"};
    EXPECT_TRUE(RefCodeListContains(list, 50586));
    EXPECT_TRUE(RefCodeListContains(list, 990000001));
    EXPECT_FALSE(RefCodeListContains(list, 20318));  // sorts before the first entry
    EXPECT_FALSE(RefCodeListContains(list, 990000002));
    EXPECT_FALSE(RefCodeListContains({}, 50586));
}

TEST_F(Driver, TwentyAreScoredFullyAndAnExtraMovesUp) {
    // Positions count from 0 and numbers from 101, so position 20 holds PDF number 121.
    for (int n = 1; n <= 21; ++n) {
        auto c = std::make_unique<TCandidate>();
        c->PDFNumber = 100 + n;
        c->Pattern = Pattern(PDFNoToRefCode(100 + n));
        c->Score = 0.5;
        driver->Candidates.Add(std::move(c));
    }
    engine->acceptedCount = 20;
    // The engine reports its 20 fully scored places as taken, so the driver accepts this one as an
    // extra. The accepted item shows a score of 0, not the 0.5 the candidate had.
    driver->AcceptCandidate(20);
    EXPECT_EQ(engine->calls.back(), "AcceptExtra(121)");
    ASSERT_EQ(accepted.Patterns.size(), 1u);
    EXPECT_TRUE(accepted.Patterns[0].VISIBLE);
    EXPECT_EQ(accepted.Patterns[0].LINECOLOR, GetUserSettings().GetWheelColor(0));
    EXPECT_EQ(accepted.Patterns[0].Score, 0);
    engine->acceptedCount = 0;
    driver->AcceptCandidate(0);
    EXPECT_EQ(engine->calls.back(), "AcceptCandidateByNumber(101)");
    // The second item takes the colour that follows the previous item's on the wheel. OrderNumber
    // counts from 0, so the second item has 1.
    EXPECT_EQ(accepted.Patterns[1].LINECOLOR, NextWheelColor(accepted.Patterns[0].LINECOLOR, GetUserSettings()));
    EXPECT_EQ(accepted.Patterns[1].OrderNumber, 1);
    // A position out of range is a failed consistency check, not a search-match failure.
    EXPECT_THROW(driver->AcceptCandidate(21), AssertionFailure);

    // A list of 21: taking back one of the first twenty moves the 21st up.
    accepted.Patterns.clear();
    for (int n = 1; n <= 21; ++n) Accept(PDFNoToRefCode(100 + n), 0.1 * n);
    engine->calls.clear();
    engine->acceptByNumberResult = false;
    // Item 3 is number 104. Once it is gone the 21st, number 121, gets the free place: first by
    // number, and because that is answered with false, with its lines. The log has no
    // GetAcceptedCount, so the length of the driver's own list decides about the move.
    driver->UnacceptAccepted(3);
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"UnacceptPattern(104)", "AcceptCandidateByNumber(121)",
                                                       "AcceptPattern(121,1)"}));
    ASSERT_EQ(accepted.Patterns.size(), 20u);
    EXPECT_EQ(accepted.Patterns[3].Pattern->GetReferenceCode(), "00-000-0105");
    // The items behind the removed one close up: number 105 with scale 0.1 * 5 now stands at
    // position 3.
    EXPECT_DOUBLE_EQ(accepted.Patterns[3].ScaleFactor, 0.5);
    // An extra taken back: only the extra call.
    engine->calls.clear();
    engine->unacceptResult = false;
    // Number 121 is last in the list of 20. UnacceptPattern is tried first, and its false leads to
    // UnacceptExtra. With no item beyond the twenty, nothing moves up.
    driver->UnacceptAccepted(19);
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"UnacceptPattern(121)", "UnacceptExtra(121)"}));
    // The only item.
    accepted.Patterns.resize(1);
    driver->UnacceptAccepted(0);
    EXPECT_TRUE(accepted.Patterns.empty());
}

TEST_F(Driver, SemiQuantitativeShares) {
    Accept("00-000-0001", 2.0, 2.0f);
    Accept("00-000-0002", 1.0, 4.0f);
    // Each share is scale factor divided by RIR, as a percentage of the sum: 2 / 2 = 1 and 1 / 4 =
    // 0.25 add up to 1.25, which gives 80 and 20.
    driver->CalculateSemiQuant();
    EXPECT_EQ(accepted.Patterns[0].SemiQuant, 80);  // 1 / 1.25
    EXPECT_EQ(accepted.Patterns[1].SemiQuant, 20);
    Accept("00-000-0003", 1.0, 0.0f);
    // A pattern with an RIR of 0 has no usable quotient. All shares become 0, since a total
    // without that pattern would overstate the others.
    driver->CalculateSemiQuant();
    for (const auto& item : accepted.Patterns) EXPECT_EQ(item.SemiQuant, 0);
}

TEST_F(Driver, ShiftZeroAsksTheEngineNothing) {
    // With a shift of 0 both results are 0 without a look at the pattern, so number 101 need not
    // be known to the engine.
    EXPECT_EQ(driver->GetDeltaD_D(101, 0), 0);
    EXPECT_EQ(driver->GetMeanDispl(101, 0), 0);
    EXPECT_TRUE(engine->calls.empty());
}

TEST_F(Driver, ExplainedPeaks) {
    AddPeak(20, 0.1f, 100, 1);
    AddPeak(21, 0.1f, 100, 2);
    AddPeak(22, 0.1f, 100, 1, false);
    AddPeak(0, 0.1f, 100, 1);
    // All marks are set beforehand, so a false afterwards proves that MarkExplainedPeaks clears
    // old marks and does not merely add new ones.
    for (std::int32_t p = 1; p <= 4; ++p) peaks.MATCHED[p] = true;
    engine->atPosition = {101, 102};
    driver->MarkExplainedPeaks();
    EXPECT_TRUE(peaks.MATCHED[1]);
    for (std::int32_t p = 2; p <= 4; ++p) EXPECT_FALSE(peaks.MATCHED[p]) << p;
    // Just peak 1 leads to a question. The Kα2 peak, the excluded one and the one at 0 are
    // unmarked without asking, although the scripted engine would have named two patterns for any
    // position.
    EXPECT_EQ(engine->Count("GetPatternsAtPosition"), 1u);
    EXPECT_EQ(driver->GetPeakRefPatterns(1), (std::vector<std::int32_t>{101, 102}));
    EXPECT_THROW(driver->GetPeakRefPatterns(5), AssertionFailure);
    // The peak list's "Matched by" cell reads the same numbers through the driver.
    const TSearchMatchPeakRefs refs(*driver);
    EXPECT_EQ(PeakListCellText(peaks, 1, peMatchedBy, 1, 1.54f, 1.54f, 1.54f, 1, &refs),
              "00-000-0101; 00-000-0102");
    EXPECT_EQ(PeakListCellText(peaks, 3, peMatchedBy, 1, 1.54f, 1.54f, 1.54f, 1, &refs), "");  // excluded
    // Position 0 counts as no position, so the answer is false even though the engine's script
    // explains everything.
    EXPECT_FALSE(driver->GetExplainedDataPoint(0));
    EXPECT_TRUE(driver->GetExplainedDataPoint(20));
}

// Identification over scripted scores: the engine reports the accepted candidate as status -5.
class Identification : public Driver {
protected:
    // Adds a candidate and scripts the engine's scores for it. The three counts are considered
    // lines, matched lines and new lines; the share tested later is matched divided by total.
    void Candidate(std::int32_t pdf, double score, std::int32_t total, std::int32_t matched, std::int32_t fresh,
                   double scale) {
        auto c = std::make_unique<TCandidate>();
        c->PDFNumber = pdf;
        c->Pattern = Pattern(PDFNoToRefCode(pdf));
        driver->Candidates.Add(std::move(c));
        engine->scores[pdf] = {score, total, matched, fresh, 0, 0, scale, 0};
    }
    // Apart from the two arguments the limits are the defaults: score 50, a matched share of 60 %,
    // 5 new lines and scale factor 0.1. Candidates and accepted patterns stay from one call to the
    // next.
    void Run(std::int32_t maxAccepted, std::int32_t depth) {
        auto set = std::make_unique<TPSSearchMatch>();
        set->Name = "Run";
        set->MaxAccepted = maxAccepted;
        set->SearchDepth = depth;
        driver->ParameterSets = TColPSSearchMatch::Create(UserRegistry());
        driver->ParameterSets->AddParameterSet(std::move(set));
        // The engine marks an accepted candidate as accepted.
        driver->Identify();
    }
};

// The sets the dialog changed go back into the store the driver was given (a workspace's own), not
// into the program's settings.
TEST_F(Driver, TheDialogsSetsAreSavedIntoTheStoreTheDriverWasGiven) {
    // This store is handed over through the context and is separate from the one UserRegistry()
    // returns, so the checks at the end can tell which of them was written.
    SettingsStore store;
    TSearchMatch own(std::make_unique<RecordingEngine>(), test::ContextOf(GetUserSettings(), store));
    own.Options = &options;
    own.PeakTable = &peaks;
    own.SearchOptions = &switches;
    own.PatternList = &accepted;
    // Execute opens the dialog session and loads ParameterSets, so it must come before the lines
    // that use the collection. Closing with true then saves it.
    own.Execute();
    own.ParameterSets->StoreParameterSet(own.ParameterSets->CopyCurrentAs("Mine"), GetUserSettings());
    own.ParameterSets->LastUsed = "Mine";
    own.SearchMatchDialogClosed(true);
    EXPECT_EQ(store.ReadString(TColPSSearchMatch::kClassName, "Last Used", ""), "Mine");
    EXPECT_TRUE(store.KeyExists(TColPSSearchMatch::kClassName, "Mine"));
    EXPECT_FALSE(UserRegistry().SectionExists(TColPSSearchMatch::kClassName));
    // Besides the missing section, the program's settings must not even be marked as changed.
    EXPECT_FALSE(UserRegistry().Modified());
}

TEST_F(Identification, LargestScaleAmongThePassingWins) {
    Candidate(1, 0.9, 10, 10, 10, 0.5);
    Candidate(2, 0.8, 10, 10, 10, 0.9);
    Candidate(3, 0.7, 10, 10, 10, 0.9);   // same scale, lower score
    Candidate(4, 0.95, 10, 5, 10, 2.0);   // too few matched lines
    Candidate(5, 0.6, 10, 10, 4, 3.0);    // too few new lines
    Candidate(6, 0.4, 10, 10, 10, 3.0);   // score too low
    Candidate(7, 0.8, 10, 10, 10, 0.05);  // scale too small
    Candidate(8, 0.85, 0, 0, 10, 5.0);    // no considered lines
    // Candidates 1, 2 and 3 pass every limit. Numbers 2 and 3 share the largest scale 0.9, and the
    // better score, 0.8 against 0.7, decides for 2. Candidate 4 fails with 5 of 10 lines, 50 %
    // against 60 %, and candidate 8 has no lines to form a share from, so their larger scales do
    // not help.
    Run(1, 10);
    ASSERT_EQ(accepted.Patterns.size(), 1u);
    EXPECT_EQ(RefCodeToPDFNo(accepted.Patterns[0].Pattern->GetReferenceCode()), 2);
    // Holds positions in the accepted list, not PDF numbers.
    EXPECT_EQ(driver->IdentifiedItems, (std::vector<std::int32_t>{0}));

    // At the limit nothing more is accepted; depth 1 looks at the best-scoring candidate only.
    engine->scores[2].Score = -5;
    // The limit applies to the whole accepted list: one pattern is there from the first run, so a
    // maximum of 1 leaves no room.
    Run(1, 10);
    EXPECT_EQ(accepted.Patterns.size(), 1u);
    // There is room for four more, but depth 1 examines number 4 alone, the best score at 0.95. It
    // fails on its matched share, and candidate 1, which would pass, is not reached.
    Run(5, 1);  // the best now is 4, which fails
    EXPECT_EQ(accepted.Patterns.size(), 1u);
}

// The four limits of the user's set hold for every acceptance: a candidate that fails one of them
// is not accepted, not even where it would explain the scan's strongest peak, which nothing
// accepted explains, at a scale that matches that peak. Each candidate fails one limit of the
// default set (matched share 60 %, 5 new lines, score 50, scale factor 0.1); raised to the
// candidate's figure, the limit lets that candidate in.
TEST_F(Identification, ACandidateFailingOneLimitIsNotAccepted) {
    AddPeak(30, 0.1f, 1000, 1);
    engine->heldAtPosition = true;
    const struct {
        const char* limit;
        double score;
        std::int32_t matched, fresh;
        double scale;
        // Moves one limit to exactly the candidate's figure, for example 50 for 5 matched lines of
        // 10. Acceptance there shows that the limits are inclusive and that the other three did
        // not stand in the way.
        std::function<void(TPSSearchMatch&)> loosen;
    } cases[] = {
        {"matched share", 0.9, 5, 10, 2.0, [](TPSSearchMatch& s) { s.MinNewLinesPerTotal = 50; }},
        {"new lines", 0.9, 10, 2, 2.0, [](TPSSearchMatch& s) { s.MinNewLines = 2; }},
        {"score", 0.4, 10, 10, 2.0, [](TPSSearchMatch& s) { s.MinimumScore = 40; }},
        {"scale factor", 0.9, 10, 10, 0.05, [](TPSSearchMatch& s) { s.MinimumScaleFactor = 0.05; }},
    };
    for (const auto& c : cases) {
        // Strict and loosened runs share one driver and one engine, so candidates, accepted
        // patterns, held numbers and the peak's mark are all reset first; otherwise an acceptance
        // would carry over into the next case.
        for (const bool loosened : {false, true}) {
            driver->Candidates.Clear();
            accepted.Patterns.clear();
            engine->held.clear();
            peaks.MATCHED[1] = false;
            Candidate(11, c.score, 10, c.matched, c.fresh, c.scale);
            auto set = std::make_unique<TPSSearchMatch>();
            set->Name = "Run";
            set->MaxAccepted = 1;
            if (loosened) c.loosen(*set);
            driver->ParameterSets = TColPSSearchMatch::Create(UserRegistry());
            driver->ParameterSets->AddParameterSet(std::move(set));
            driver->Identify();
            EXPECT_EQ(accepted.Patterns.size(), loosened ? 1u : 0u) << c.limit << (loosened ? " loosened" : "");
        }
    }
}

// ---- End to end: our engine and the example database ------------------------------------------------

// Peaks of quartz and, at 60 %, of calcite at their exact line positions; a stored set
// "Identify" with identification on; the example database.
class SearchMatchRun : public testing::Test, protected test::SearchMatchDocument {
protected:
    SearchMatchRun() {
        GetUserSettings().DatabasePath = std::string(QV_EXAMPLE_DB_DIR) + "/";
        database.SetDatabaseName(GetUserSettings().DatabasePath);
        std::vector<std::pair<float, float>> lines;
        for (std::int32_t r = 1; r <= database.GetNoOfPatterns(); ++r) {
            const TReferencePattern& p = database.GetPatternByRecord(r);
            if (p.GetMineralName() == "Corundum") corundum = p.GetReferenceCode();
            // Quartz and calcite supply the peaks, and a scale of 0 skips all other patterns.
            // Corundum's code is noted before that test, because it is needed later as a pattern
            // that is not in the data.
            const double scale = p.GetMineralName() == "Quartz" ? 1.0 : (p.GetMineralName() == "Calcite" ? 0.6 : 0.0);
            if (scale == 0) continue;
            truth.push_back(p.GetReferenceCode());
            for (std::int32_t i = 0; i < p.GetNoOfLines(); ++i) {
                const float x = DToTwoTheta(p.GetDValue(i), options.RADIATION);
                if (x > 5 && x < 100) lines.emplace_back(x, static_cast<float>(scale * p.GetRelativeIntensity(i)));
            }
        }
        std::sort(truth.begin(), truth.end());
        // The order matters for the merge below, which compares each line with the last peak
        // entered only.
        std::sort(lines.begin(), lines.end());
        for (const auto& [x, y] : lines) {
            if (y < 1.0f) continue;
            // Lines closer than 0.05 degrees become one peak: the height is added and the position
            // of the first is kept. Lines below 1 are dropped before this and add nothing.
            if (peaks.NOOFPEAKS > 0 && x - peaks.TWOTHETA[peaks.NOOFPEAKS] < 0.05f) peaks.PEAKHEIGHT[peaks.NOOFPEAKS] += y;
            else AddPeak(x, y);
        }
        test::StoreSearchMatchSet("Identify", [](TPSSearchMatch& set) {
            set.Identify = true;
            set.DataSource = dsPeakList;
        });
        Wire(driver, &database);
        TMeasurementParameter scan;
        InitMeasurementParameter(scan, GetUserSettings());
        driver.ScanOrPeaksChanged(scan);
    }

    test::TempConfig config;
    TReferenceDatabase database;
    std::vector<std::string> truth;
    std::string corundum;
    // With a null engine the driver works with one of its own, which a test can reach through
    // Engine().
    TSearchMatch driver{nullptr, test::ProgramContext()};
};

TEST_F(SearchMatchRun, BatchIdentifiesTheTwoPhasesOfItsPeaks) {
    test::RecordingObserver observer;
    driver.Observer = &observer;
    driver.ExecuteBatch("Identify");
    // Identification rescored after each of its two acceptances and once before.
    const std::vector<std::string> scoring{"start candidates", "end candidates", "start accepted", "end accepted",
                                           "start explained", "end explained"};
    std::vector<std::string> expected{"prepare", "start apply", "start search", "start match"};
    // Three rounds of six events each: the scoring before identification, then one after each of
    // the two acceptances. A further acceptance would show up as another round.
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), scoring.begin(), scoring.end());
    expected.push_back("done");
    EXPECT_EQ(observer.events, expected);
    std::vector<std::string> found = AcceptedCodes();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, truth) << driver.InfoText;
    // A batch run leaves no list of identified items behind, although it accepted two patterns.
    EXPECT_TRUE(driver.IdentifiedItems.empty());
    EXPECT_EQ(driver.InfoText.rfind("Data source = \"Peak list\";", 0), 0u) << driver.InfoText;
    EXPECT_TRUE(switches.AUTORESIDUE);
    // The accepted candidates report "Already Accepted" and left the visible list.
    ASSERT_GE(driver.Candidates.GetNoOfCandidates(), 2);
    for (std::int32_t i = 0; i < driver.Candidates.GetNoOfCandidates(); ++i) {
        const TCandidate& c = driver.Candidates.Items(i);
        const bool isTrue = std::find(truth.begin(), truth.end(), c.Pattern->GetReferenceCode()) != truth.end();
        // Tests both directions: the two true phases must carry -5, and no other candidate may.
        EXPECT_EQ(c.Score == -5, isTrue) << c.Pattern->GetReferenceCode();
    }
    EXPECT_EQ(driver.Candidates.GetNoOfVisibleCandidates(), driver.Candidates.GetNoOfCandidates() - 2);
    EXPECT_GT(accepted.Patterns[0].Score, 0.5);

    // An unknown set changes nothing.
    driver.ExecuteBatch("No such set");
    EXPECT_EQ(driver.InfoText, "not executed, parameter set not found;");
    EXPECT_EQ(accepted.Patterns.size(), 2u);
}

// A run that fails (here on a damaged database) says so, so that its owner ends the progress it
// showed; a run that succeeds does not.
TEST_F(SearchMatchRun, AFailedRunIsAnnouncedAndASuccessfulOneIsNot) {
    test::RecordingObserver observer;
    driver.Observer = &observer;
    // Reduces the events to the start of the search and the two possible endings, so the scoring
    // rounds in between do not matter here.
    const auto runEnds = [&] {
        std::vector<std::string> ends;
        for (const std::string& e : observer.events)
            if (e == "start search" || e == "done" || e == "failed") ends.push_back(e);
        return ends;
    };
    driver.ExecuteBatch("Identify");
    EXPECT_EQ(runEnds(), (std::vector<std::string>{"start search", "done"}));
    observer.events.clear();
    const std::string damagedFolder = config.Path("damaged/");
    std::filesystem::copy(database.GetDatabaseName(), damagedFolder);
    // Cuts the copied pattern file to 5000 bytes. The work is done on a copy because the example
    // database is shared by the other tests.
    std::filesystem::resize_file(damagedFolder + "ReferenceDatabase.PDB", 5000);
    TReferenceDatabase damaged;
    damaged.SetDatabaseName(damagedFolder);
    driver.Database = &damaged;
    // The run has already announced its search when the damage is met, so "failed" has to be sent
    // and the exception still has to reach the caller.
    EXPECT_THROW(driver.ExecuteBatch("Identify"), ESearchMatch);
    EXPECT_EQ(runEnds(), (std::vector<std::string>{"start search", "failed"}));
}

// A subset file that is missing or cannot be read searches nothing. A batch run on it is not
// executed and says why (as the dialog refuses such a search), shows nothing, and leaves the
// candidates and the accepted patterns as they were. An interactive run on it reports the
// refusal and that it found nothing, through the notifier of the driver's context.
TEST_F(SearchMatchRun, ASubsetThatCannotBeReadIsRefusedAndReportedThroughTheContext) {
    // Two receivers are watched: this one, installed for the thread, and the notifier of the
    // driver's context. A message that arrives here alone would have gone past the context.
    RecordingNotifier program;
    const ScopedThreadNotifier installed(program);
    test::ContextNotifier& context = test::TestContextNotifier();
    // The first line promises 3 codes and one follows, so the reader refuses the file.
    std::ofstream(config.Path("short.SEA"), std::ios::binary) << "         3\r\n00-005-0586\r\n";
    const std::string seaRefused = "Number of Reference codes found in SEA file not correct.";
    for (const auto& [name, file] :
         {std::pair{"Missing", config.Path("missing.SUB")}, std::pair{"Short", config.Path("short.SEA")}})
        test::StoreSearchMatchSet(name, [file = file](TPSSearchMatch& set) {
            set.RestrictionType = rtSubset;
            set.SubsetName = file;
        });
    driver.ExecuteBatch("Identify");
    const std::vector<std::string> found = AcceptedCodes();
    const std::int32_t candidates = driver.Candidates.GetNoOfCandidates();
    ASSERT_GT(candidates, 0);
    // Both receivers are emptied after the successful run, so what they hold later comes from the
    // refused runs.
    context.Clear();
    program.Clear();
    driver.ExecuteBatch("Missing");
    EXPECT_EQ(driver.InfoText, "not executed, Subset file does not exist. " + config.Path("missing.SUB") + ";");
    driver.ExecuteBatch("Short");
    EXPECT_EQ(driver.InfoText, "not executed, " + seaRefused + ";");
    EXPECT_EQ(AcceptedCodes(), found);
    EXPECT_EQ(driver.Candidates.GetNoOfCandidates(), candidates);
    EXPECT_TRUE(program.Empty()) << ::testing::PrintToString(test::ReportLines(program));

    driver.Execute();
    ASSERT_TRUE(driver.ParameterSets->SelectParameterSet("Short"));
    driver.SearchMatchDialogSearch();
    // Here an interactive search differs from a batch run: it replaces the candidates, so the list
    // is empty afterwards, whereas the refused batch runs kept theirs.
    EXPECT_EQ(driver.Candidates.GetNoOfCandidates(), 0);
    EXPECT_EQ(context.Seen().MessageTexts(), (std::vector<std::string>{seaRefused, "No candidates found."}));
    EXPECT_TRUE(test::ReportsPastTheContext(program).empty())
        << ::testing::PrintToString(test::ReportsPastTheContext(program));
    driver.SearchMatchDialogClosed(false);
}

TEST_F(SearchMatchRun, CancelAfterAnIdentifyingRunRestoresTheDocument) {
    // The user accepted corundum before.
    TAcceptedPattern item;
    item.Pattern = NewReferencePattern();
    item.Pattern->Assign(database.GetPatternByCode(corundum));
    item.VISIBLE = true;
    accepted.Patterns.push_back(std::move(item));
    // The item was put into the list by hand, so the engine has to be told of it. The engine's
    // count of 1 after the cancel is checked against this state.
    driver.ReacceptAllAccepted();
    switches.TWOTHETASHIFT = 0.01;
    const TSearchMatchScoreParameters before = switches;

    // What the dialog does: Execute when it opens, a search on the set it selected, the close.
    test::RecordingObserver observer;
    // Runs while the dialog closes. The backup taken by Execute still holds the one pattern
    // accepted before, so an observer can compare the old list with the new one.
    observer.Closed = [&](TSearchMatch& d) { EXPECT_EQ(d.PatternListBackup.Patterns.size(), 1u); };
    driver.Observer = &observer;
    driver.Execute();
    EXPECT_TRUE(driver.HasPeaks());
    ASSERT_NE(driver.ParameterSets, nullptr);
    ASSERT_TRUE(driver.ParameterSets->SelectParameterSet("Identify"));
    driver.SearchMatchDialogSearch();
    // Corundum, accepted beforehand, and the two identified phases: the run adds to the list and
    // does not replace it.
    EXPECT_EQ(accepted.Patterns.size(), 3u);
    EXPECT_GT(driver.Candidates.GetNoOfCandidates(), 0);
    EXPECT_NE(switches.TWOTHETASHIFT, before.TWOTHETASHIFT);

    // Closing with false undoes the run: the accepted list and the switches return to their
    // earlier values, the candidates are emptied, and the parameter sets are released, so a
    // pointer into ParameterSets must not be kept beyond this call.
    driver.SearchMatchDialogClosed(false);
    EXPECT_EQ(observer.events.back(), "closed");
    EXPECT_FALSE(driver.DialogAccepted);
    EXPECT_EQ(AcceptedCodes(), std::vector<std::string>{corundum});
    EXPECT_EQ(driver.Candidates.GetNoOfCandidates(), 0);
    EXPECT_EQ(switches.TWOTHETASHIFT, before.TWOTHETASHIFT);
    EXPECT_EQ(switches.AUTORESIDUE, before.AUTORESIDUE);
    EXPECT_EQ(switches.DATASOURCE, before.DATASOURCE);
    EXPECT_TRUE(driver.IdentifiedItems.empty());
    EXPECT_EQ(driver.ParameterSets, nullptr);
    // The engine holds corundum only again.
    EXPECT_EQ(driver.Engine().GetAcceptedCount(), 1);

    // OK keeps the run.
    driver.Execute();
    ASSERT_TRUE(driver.ParameterSets->SelectParameterSet("Identify"));
    driver.SearchMatchDialogSearch();
    driver.SearchMatchDialogClosed(true);
    EXPECT_TRUE(driver.DialogAccepted);
    EXPECT_EQ(accepted.Patterns.size(), 3u);
    EXPECT_TRUE(driver.IdentifiedItems.empty());
}


// A user batch with a search-match step runs without any window on the round-robin corundum scan
// after the peak search, and identifies corundum first.
TEST(SearchMatchBatch, RunsHeadlessOnARealScan) {
    test::TempConfig config;
    GetUserSettings().DatabasePath = std::string(QV_EXAMPLE_DB_DIR) + "/";
    TReferenceDatabase database;
    database.SetDatabaseName(GetUserSettings().DatabasePath);
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    TMeasurementParameter& scan = runner.FudtScans[0];
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANNAME = std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD";
    TOptional options;
    InitOptional(options, GetUserSettings());
    // Starts at -1, so the 0 checked below can only have been set by the import.
    std::int32_t status = -1;
    ImportBinaryScan(scan, options, UserReaderDefaults(GetUserSettings()), status);
    ASSERT_EQ(status, 0);
    options.RADIATION = 1.540598f;
    options.KALPHA2 = 1.544426f;
    options.KA2KA1RATIO = 0.5f;

    test::SearchMatchDocument document;
    // This is a copy, so the wavelengths above must be set before it; later changes to options
    // would not reach the document.
    document.options = options;
    TPeakTable& peaks = document.peaks;
    // As the peak search treatment enters them, with the Kα1 / Kα2 status of every peak.
    test::AddEnginePeaks(scan, options, peaks);
    ASSERT_GT(peaks.NOOFPEAKS, 30);
    test::StoreSearchMatchSet("Shifted", [](TPSSearchMatch& set) {
        set.Identify = true;
        set.AllowPatternShift = true;
    });

    TSearchMatch driver(nullptr, test::ProgramContext());
    document.Wire(driver, &database);
    const TSearchParameter& accepted = document.accepted;
    test::RecordingObserver axis;
    // Runs on the "prepare" event, before the preconditions are tested, so the check for a PHI
    // scan sees the axis of the batch's own scan.
    axis.Prepared = [&](TSearchMatch& d) { d.ScanAxis = runner.FudtScans[0].SCANAXIS; };
    driver.Observer = &axis;
    driver.ScanOrPeaksChanged(scan);
    runner.FOptions = &options;
    runner.FPeakTable = &peaks;
    // The batch manager knows the step by its name and hands over the set's name alone; this
    // callback links it to the driver. Without it the step "actSearchMatch" would not reach the
    // driver created here.
    runner.FOnSearchMatch = [&](const std::string& setName) { driver.ExecuteBatch(setName); };
    TPSUserBatch batch;
    batch.SetItemCount(1);
    batch.SetItem(0, {"actSearchMatch", "Shifted"});
    runner.RunUserBatch(batch);

    EXPECT_EQ(driver.InfoText.rfind("Data source = \"Profile and peak list\";", 0), 0u) << driver.InfoText;
    ASSERT_FALSE(accepted.Patterns.empty());
    EXPECT_EQ(accepted.Patterns[0].Pattern->GetMineralName(), "Corundum");
    EXPECT_LT(accepted.Patterns[0].Displacement, 0);
    // The peaks that corundum explains are marked.
    std::int32_t matched = 0;
    for (std::int32_t p = 1; p <= peaks.NOOFPEAKS; ++p) matched += peaks.MATCHED[p] ? 1 : 0;
    // More than half of the peaks must be marked. Multiplying both sides keeps the comparison in
    // whole numbers: with 40 peaks at least 21 are needed.
    EXPECT_GT(matched * 10, peaks.NOOFPEAKS * 5);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// With our own engine: an extra (the 21st accepted pattern) moves up into the fully scored twenty
// when one of the twenty is taken back, so that later acceptances become extras again and the
// promoted pattern is taken back as one of the twenty.
TEST(SearchMatchTwenty, TheFirstExtraMovesUpInOurEngine) {
    test::TempConfig config;
    TReferenceDatabase database;
    database.SetDatabaseName(std::string(QV_EXAMPLE_DB_DIR) + "/");
    ASSERT_GE(database.GetNoOfPatterns(), 23);
    auto owned = CreateSearchMatchEngine();
    // The reference is taken before the engine moves into the driver, which owns it from then on.
    // Through it the test can question the engine directly.
    ISM& engine = *owned;
    TSearchMatch driver(std::move(owned), test::ProgramContext());
    test::SearchMatchDocument document;
    document.Wire(driver, &database);
    for (std::int32_t r = 1; r <= 23; ++r) {
        auto c = std::make_unique<TCandidate>();
        c->Pattern = NewReferencePattern();
        c->Pattern->Assign(database.GetPatternByRecord(r));
        c->PDFNumber = RefCodeToPDFNo(c->Pattern->GetReferenceCode());
        driver.Candidates.Add(std::move(c));
    }
    // Gives the engine all 23 candidates without a search, so that they can then be accepted by
    // number.
    driver.LoadAllCandidates();
    // Records count from 1 and candidates from 0, so record 22 is candidate 21.
    const auto pdf = [&](std::int32_t record) { return driver.Candidates.Items(record - 1).PDFNumber; };
    // The first twenty fill the engine's fully scored places and record 21 becomes an extra. The
    // driver's list holds 21 while the engine counts 20.
    for (std::int32_t v = 0; v < 21; ++v) driver.AcceptCandidate(v);
    ASSERT_EQ(document.accepted.Patterns.size(), 21u);
    EXPECT_EQ(engine.GetAcceptedCount(), 20);

    driver.UnacceptAccepted(3);  // record 4
    // Record 4 has left and record 21 has taken its place, so the count is still 20 and not 19.
    EXPECT_EQ(engine.GetAcceptedCount(), 20);
    // The 22nd acceptance is an extra again, the promoted 21st is held fully.
    driver.AcceptCandidate(21);
    EXPECT_EQ(engine.GetAcceptedCount(), 20);
    // A refusal here and success as an extra show where record 22 is held. Record 21, once an
    // extra itself, is now taken back as one of the twenty, and that lowers the count to 19.
    EXPECT_FALSE(engine.UnacceptPattern(pdf(22)));
    EXPECT_TRUE(engine.UnacceptExtra(pdf(22)));
    EXPECT_TRUE(engine.UnacceptPattern(pdf(21)));
    EXPECT_EQ(engine.GetAcceptedCount(), 19);
}

}  // namespace
}  // namespace qv
