// Automatic identification against the example patterns and 10 000 synthetic decoys: peaks made
// from one, two or three example patterns (position noise 0.02°, intensity noise 20 %, a few
// spurious peaks) are identified as exactly those phases with the default thresholds.
#include <algorithm>
#include <cmath>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "core/SettingsStore.h"
#include "SearchMatchDocument.h"
#include "SyntheticDatabase.h"
#include "core/Anodes.h"
#include "core/UserSettings.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/SearchMatch.h"

namespace qv {
namespace {

// Builds one reference database on disk for the whole suite, then runs the batch search once per
// mixture and compares the accepted reference codes with those of the patterns the peaks came
// from. The suite setup adds the example patterns before the decoys and notes their mineral names
// in the same order, so the test can turn a name into a record number. Each mixture gets its own
// document and driver, while the database and the stored search set are shared.
constexpr float kLambda = 1.540598f;

class Identification10k : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = (std::filesystem::temp_directory_path() / ("qv-identify-" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::remove_all(folder_);
        auto db = TReferenceDatabase::CreateNew(folder_, "Example with decoys");
        {
            TReferenceDatabase example;
            example.SetDatabaseName(std::string(QV_EXAMPLE_DB_DIR) + "/");
            TReferencePattern copy;
            for (std::int32_t r = 1; r <= example.GetNoOfPatterns(); ++r) {
                copy.Assign(example.GetPatternByRecord(r));
                copy.SetDatabase(nullptr);
                names_.push_back(copy.GetMineralName());
                db->AddPattern(copy);
            }
        }
        TReferencePattern decoy;
        for (std::int64_t n = 1; n <= 10000; ++n) {
            synthetic::MakePattern(n, 2026, decoy);
            db->AddPattern(decoy);
        }
        // The test opens the same folder through a database object of its own, so writing has to
        // be finished here.
        db->Close();
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    static std::string folder_;
    static std::vector<std::string> names_;
};
std::string Identification10k::folder_;
std::vector<std::string> Identification10k::names_;

TEST_F(Identification10k, AcceptsExactlyTheTruePhases) {
    test::TempConfig config;
    GetUserSettings().DatabasePath = folder_;
    TReferenceDatabase database;
    database.SetDatabaseName(folder_);
    // 10000 decoys plus 86 example patterns; the record lookup below relies on this content, so a
    // different count ends the test.
    ASSERT_EQ(database.GetNoOfPatterns(), 10086);
    test::StoreSearchMatchSet("Identify", [](TPSSearchMatch& set) {
        set.Identify = true;
        set.DataSource = dsPeakList;
    });

    const std::vector<std::vector<std::pair<std::string, double>>> mixtures = {
        {{"Corundum", 1.0}},
        {{"Quartz", 1.0}, {"Calcite", 0.6}},
        {{"Hematite", 1.0}, {"Magnetite", 0.6}},
        {{"Corundum", 1.0}, {"Periclase", 0.6}, {"Spinel", 0.4}},
        {{"Calcite", 1.0}, {"Dolomite", 0.6}, {"Quartz", 0.4}},
    };
    unsigned seed = 40;
    for (const auto& mixture : mixtures) {
        // A fresh generator per mixture, seeded 41 to 45, keeps the noise of one mixture
        // independent of how many numbers the earlier ones drew.
        std::mt19937 random(++seed);
        std::normal_distribution<double> position(0, 0.02), factor(1, 0.2);
        std::vector<std::pair<double, double>> lines;
        std::vector<std::string> truth;
        std::string label;
        for (const auto& [name, scale] : mixture) {
            const auto it = std::find(names_.begin(), names_.end(), name);
            ASSERT_NE(it, names_.end()) << name;
            // Records count from 1 and names_ from 0, so the name at index 0 is record 1.
            const TReferencePattern& p = database.GetPatternByRecord(static_cast<std::int32_t>(it - names_.begin()) + 1);
            truth.push_back(p.GetReferenceCode());
            label += name + " ";
            for (std::int32_t i = 0; i < p.GetNoOfLines(); ++i) {
                const double x = DToTwoTheta(p.GetDValue(i), kLambda) + position(random);
                if (x > 5 && x < 120)
                    lines.emplace_back(x, scale * p.GetRelativeIntensity(i) * std::max(0.05, factor(random)));
            }
        }
        // Merging compares a line only with the last merged peak, so the lines must ascend.
        std::sort(lines.begin(), lines.end());
        std::vector<std::pair<double, double>> merged;
        for (const auto& l : lines) {
            // The distance is taken from the merged position, not from the last line. Heights 100
            // at 30.00 and 50 at 30.03 become 150 at 30.01; a line at 30.07 then starts a new
            // peak.
            if (!merged.empty() && l.first - merged.back().first < 0.05) {
                auto& m = merged.back();
                // The weighted mean needs the old height, so the position is updated before the
                // height.
                m.first = (m.first * m.second + l.first * l.second) / (m.second + l.second);
                m.second += l.second;
            } else {
                merged.push_back(l);
            }
        }
        double strongest = 0;
        for (const auto& m : merged) strongest = std::max(strongest, m.second);
        std::uniform_real_distribution<double> where(10, 110), height(0.02, 0.08);
        // At 2 to 8 % of the strongest peak, the spurious peaks pass the 1 % cut below and never
        // become the strongest.
        for (int s = 0; s < 3; ++s) merged.emplace_back(where(random), height(random) * strongest);
        std::sort(merged.begin(), merged.end());
        test::SearchMatchDocument document;
        for (const auto& [x, y] : merged)
            if (y >= 0.01 * strongest) document.AddPeak(static_cast<float>(x), static_cast<float>(y));
        TSearchMatch driver(nullptr, test::ProgramContext());
        document.Wire(driver, &database);
        TMeasurementParameter scan;
        InitMeasurementParameter(scan, GetUserSettings());
        driver.ScanOrPeaksChanged(scan);
        driver.ExecuteBatch("Identify");
        std::vector<std::string> found = document.AcceptedCodes();
        // Acceptance order does not matter, but a missing, extra or repeated phase still makes the
        // lists differ.
        std::sort(found.begin(), found.end());
        std::sort(truth.begin(), truth.end());
        std::string scores;
        for (std::int32_t i = 0; i < std::min(6, driver.Candidates.GetNoOfCandidates()); ++i) {
            const TCandidate& c = driver.Candidates.Items(i);
            scores += c.Pattern->GetReferenceCode() + " " + c.Pattern->GetMineralName() + " " +
                      std::to_string(c.Score) + " scale " + std::to_string(c.ScalingFactor) + " new " +
                      std::to_string(c.NewMatchedPeaks) + "\n";
        }
        EXPECT_EQ(found, truth) << label << "\n" << scores;
    }
}

}  // namespace
}  // namespace qv
