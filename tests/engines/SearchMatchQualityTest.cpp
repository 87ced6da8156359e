// Search-match quality: peaks made from one, two or three patterns of the example database
// (position noise 0.02°, intensity noise 20 %, a few spurious peaks) among the example patterns
// and 10 000 synthetic decoys rank exactly the true phases first; the round-robin corundum scan,
// after the peak search, finds corundum first.
#include <algorithm>
#include <numbers>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SearchMatchLibrary.h"
#include "core/UserSettings.h"
#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "engines/PeakSearchDLLWrapper.h"
#include "formats/BinaryScanFile.h"

namespace qv {
namespace {

constexpr double kCuKAlpha1 = 1.540598;

struct QualityPeaks {
    std::vector<double> x, y;
};

// Peaks of the phases (record, scale): every line within 5..120° at the Kα1 wavelength, position
// noise 0.02° and intensity noise 20 % (both normal), lines closer than 0.05° merged as a peak
// search would see them, peaks below 1 % of the strongest dropped, then `spurious` peaks of 2 to
// 8 % at random places.
QualityPeaks MakePeaks(const test::Library& library, const std::vector<std::pair<int, double>>& phases, unsigned seed,
                int spurious = 3) {
    std::mt19937 random(seed);
    std::normal_distribution<double> position(0, 0.02), factor(1, 0.2);
    std::vector<std::pair<double, double>> lines;
    for (const auto& [record, scale] : phases) {
        const test::EngineLines& l = library.full[static_cast<std::size_t>(record - 1)];
        for (std::size_t k = 0; k < l.d.size(); ++k) {
            const double q = kCuKAlpha1 * l.d[k] / (2.0 * 16384.0);
            if (q >= 1) continue;
            const double x = 2 * std::asin(q) * 180 / std::numbers::pi + position(random);
            if (x < 5 || x > 120) continue;
            lines.emplace_back(x, scale * l.intensity[k] * std::max(0.05, factor(random)));
        }
    }
    std::sort(lines.begin(), lines.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& line : lines) {
        if (!merged.empty() && line.first - merged.back().first < 0.05) {
            auto& m = merged.back();
            m.first = (m.first * m.second + line.first * line.second) / (m.second + line.second);
            m.second += line.second;
        } else {
            merged.push_back(line);
        }
    }
    double strongest = 0;
    for (const auto& m : merged) strongest = std::max(strongest, m.second);
    std::uniform_real_distribution<double> where(10, 110), height(0.02, 0.08);
    for (int s = 0; s < spurious; ++s) merged.emplace_back(where(random), height(random) * strongest);
    QualityPeaks peaks;
    for (const auto& m : merged)
        if (m.second >= 0.01 * strongest) {
            peaks.x.push_back(m.first);
            peaks.y.push_back(m.second);
        }
    return peaks;
}

std::unique_ptr<ISM> EngineFor(const QualityPeaks& peaks) {
    auto engine = CreateSearchMatchEngine();
    engine->SetWavelengths(kCuKAlpha1, -1, 0.5);
    engine->SetRange(0, 180);
    engine->SetDataSourceKind(2);
    engine->SetFeatureWidth(0.1);
    engine->SetPeaks(peaks.x, peaks.y, static_cast<std::int32_t>(peaks.x.size()));
    return engine;
}

std::string Describe(const test::Library& library, const std::vector<test::Ranked>& ranked, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < std::min(n, ranked.size()); ++i) {
        const auto& r = ranked[i];
        const std::string name = r.record <= 86 ? library.names[static_cast<std::size_t>(r.record - 1)] : "decoy";
        char line[200];
        std::snprintf(line, sizeof line, "  #%d %s (record %d) score %.3f matched %d/%d new %d strong-unmatched %d scale %.2f\n",
                      static_cast<int>(i), name.c_str(), r.record, r.scores.Score, r.scores.MatchedPeaks,
                      r.scores.TotalPeaks, r.scores.NewMatchedPeaks, r.scores.StrongUnmatchedPeaks,
                      r.scores.ScaleFactor);
        text += line;
    }
    return text;
}

// The records of the first `n` candidates, sorted.
std::vector<int> TopRecords(const std::vector<test::Ranked>& ranked, std::size_t n) {
    std::vector<int> records;
    for (std::size_t i = 0; i < std::min(n, ranked.size()); ++i) records.push_back(ranked[i].record);
    std::sort(records.begin(), records.end());
    return records;
}

int RecordOf(const test::Library& library, const std::string& name) {
    for (std::size_t i = 0; i < 86 && i < library.names.size(); ++i)
        if (library.names[i] == name) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no example pattern " << name;
    return 1;
}

class SearchMatchQuality : public testing::Test {
protected:
    const test::Library& library = test::ExampleWithDecoys(10000);
};

TEST_F(SearchMatchQuality, EverySinglePhaseRanksFirst) {
    ASSERT_EQ(library.Records(), 10086);
    for (int record = 1; record <= 86; ++record) {
        const QualityPeaks peaks = MakePeaks(library, {{record, 1.0}}, 100u + static_cast<unsigned>(record));
        auto engine = EngineFor(peaks);
        const auto ranked = test::SearchAndMatch(*engine, library);
        ASSERT_FALSE(ranked.empty()) << library.names[static_cast<std::size_t>(record - 1)];
        EXPECT_EQ(ranked[0].record, record) << library.names[static_cast<std::size_t>(record - 1)] << "\n"
                                            << Describe(library, ranked, 4);
        EXPECT_GT(ranked[0].scores.Score, 0.3);
        EXPECT_LE(ranked[0].scores.Score, 1.0);
    }
}

TEST_F(SearchMatchQuality, MixturesRankTheirPhasesFirst) {
    const std::vector<std::vector<std::pair<std::string, double>>> mixtures = {
        {{"Quartz", 1.0}, {"Calcite", 0.6}},
        {{"Corundum", 1.0}, {"Rutile", 0.5}},
        {{"Halite", 1.0}, {"Sylvite", 0.7}},
        {{"Hematite", 1.0}, {"Magnetite", 0.6}},
        {{"Anatase", 1.0}, {"Rutile", 0.5}},
        {{"Dolomite", 1.0}, {"Gypsum", 0.5}},
        {{"Quartz", 1.0}, {"Albite (low)", 0.6}, {"Muscovite (2M1)", 0.4}},
        {{"Corundum", 1.0}, {"Periclase", 0.6}, {"Spinel", 0.4}},
        {{"Calcite", 1.0}, {"Dolomite", 0.6}, {"Quartz", 0.4}},
        {{"Zincite", 1.0}, {"Cassiterite", 0.6}, {"Fluorite", 0.4}},
        {{"Gold", 1.0}, {"Copper", 0.6}, {"Silicon", 0.4}},
        {{"Anhydrite", 1.0}, {"Gypsum", 0.6}, {"Portlandite", 0.4}},
    };
    unsigned seed = 7;
    for (const auto& mixture : mixtures) {
        std::vector<std::pair<int, double>> phases;
        std::vector<int> truth;
        std::string names;
        for (const auto& [name, scale] : mixture) {
            phases.emplace_back(RecordOf(library, name), scale);
            truth.push_back(phases.back().first);
            names += name + " ";
        }
        std::sort(truth.begin(), truth.end());
        const QualityPeaks peaks = MakePeaks(library, phases, ++seed);
        auto engine = EngineFor(peaks);
        const auto ranked = test::SearchAndMatch(*engine, library);
        std::string where;
        for (std::size_t i = 0; i < ranked.size(); ++i)
            if (std::find(truth.begin(), truth.end(), ranked[i].record) != truth.end())
                where += Describe(library, {ranked[i]}, 1) + " at " + std::to_string(i) + "\n";
        EXPECT_EQ(TopRecords(ranked, truth.size()), truth) << names << "\n" << Describe(library, ranked, 6) << where;
    }
}

// ---- The round-robin corundum scan ---------------------------------------------------------------

TEST_F(SearchMatchQuality, CorundumScanFindsCorundumFirst) {
    TMeasurementParameter m;
    InitMeasurementParameter(m, GetUserSettings());
    m.SCANNAME = std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD";
    TOptional options;
    std::int32_t status = -1;
    ImportBinaryScan(m, options, UserReaderDefaults(GetUserSettings()), status);
    ASSERT_EQ(status, 0);

    // The peak search with its default set determines the background too.
    TPeakSearchDLLWrapper search(CreatePeakSearchComponent());
    search.SetPeakLocationType(1);
    search.StartAngle = m.STARTPOSITION;
    search.EndAngle = m.ENDPOSITION;
    search.StepSize = m.STEP;
    search.MinIntensity = static_cast<float>(*std::min_element(m.IOBS.begin(), m.IOBS.end()));
    search.MaxIntensity = static_cast<float>(*std::max_element(m.IOBS.begin(), m.IOBS.end()));
    search.SetIntensities(m.IOBS);
    search.Execute();
    std::vector<double> x, y;
    double widths = 0;
    int counted = 0;
    for (const TPeaksInfo& p : search.GetPeaks()) {
        x.push_back(p.Position);
        y.push_back(p.Height);
        if (p.Position <= 70) {
            widths += p.TipWidth / 0.85;  // the tip width is about 0.85 FWHM
            ++counted;
        }
    }
    ASSERT_GT(counted, 5);
    std::vector<double> counts(m.IOBS.begin(), m.IOBS.end());

    for (const bool shift : {true, false}) {
        auto engine = CreateSearchMatchEngine();
        engine->SetWavelengths(kCuKAlpha1, 1.544426, 0.5);
        engine->SetRange(0, 180);
        engine->SetDataSourceKind(3);
        engine->SetAllowPatternShift(shift);
        engine->SetFeatureWidth(std::clamp(widths / counted, 0.01, 4.0));
        engine->SetScan(m.STARTPOSITION, m.STEP, counts, static_cast<std::int32_t>(counts.size()));
        engine->SetPeaks(x, y, static_cast<std::int32_t>(x.size()));
        const auto ranked = test::SearchAndMatch(*engine, library);
        ASSERT_FALSE(ranked.empty());
        EXPECT_EQ(ranked[0].record, RecordOf(library, "Corundum")) << Describe(library, ranked, 4);
        std::printf("CORUNDUM.RD, shift %s:\n%s", shift ? "allowed" : "not allowed", Describe(library, ranked, 3).c_str());
        // The instrument's zero error: the lines lie a few hundredths of a degree low.
        if (shift) {
            EXPECT_LT(ranked[0].scores.Shift, 0.0);
        }
    }
}

}  // namespace
}  // namespace qv
