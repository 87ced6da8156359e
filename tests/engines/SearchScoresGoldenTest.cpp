// The search and match scores of our engine on synthetic reference patterns, compared bit for
// bit with the figures recorded in tests/data/engines/synthetic_search_scores.txt: the order of
// the candidates the search phase hands on and every value of their match scores, without and
// with a pattern shift. Speed work on the engine must leave every one of them unchanged.
//
// After a deliberate change of the scoring, record the file again with
//   QV_RECORD_SEARCH_SCORES=<file> quorvanta_engines_tests --gtest_filter='SearchScoresGolden*'
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "SyntheticDatabase.h"
#include "engines/SearchMatchEngine.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

constexpr double kGoldenLambda = 1.540598;
constexpr std::uint32_t kSeed = 2026;
constexpr std::int64_t kRecords = 20000;

struct Coded {
    std::int32_t pdf = 0;
    std::vector<std::uint16_t> d, i;
};

Coded FullLines(std::int64_t n) {
    TReferencePattern p;
    synthetic::MakePattern(n, kSeed, p);
    Coded c;
    c.pdf = p.GetPDFNumber();
    for (std::int32_t k = 0; k < p.GetNoOfLines(); ++k) {
        c.d.push_back(static_cast<std::uint16_t>(CodeDSpacing(p.GetDValue(k))));
        c.i.push_back(static_cast<std::uint16_t>(CodeIntensity(p.GetRelativeIntensity(k))));
    }
    return c;
}

std::string Hex(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::hex);
    return std::string(buffer, r.ptr);
}

// One line per candidate: shift flag, record, PDF number and the nine values of its scores.
std::vector<std::string> Scores(bool shift) {
    // 40 peaks: the strongest lines of pattern 777, which lies among the records.
    const Coded source = FullLines(777);
    std::vector<std::size_t> order(source.d.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return source.i[a] > source.i[b]; });
    std::vector<double> x, y;
    for (std::size_t k = 0; k < order.size() && x.size() < 40; ++k) {
        const double q = kGoldenLambda * source.d[order[k]] / (2.0 * 16384.0);
        if (q >= 1) continue;
        x.push_back(2.0 * std::asin(q) * 180.0 / std::numbers::pi);
        y.push_back(source.i[order[k]]);
    }
    auto engine = CreateSearchMatchEngine();
    engine->SetWavelengths(kGoldenLambda, -1, 0.5);
    engine->SetDataSourceKind(2);
    engine->SetFeatureWidth(0.1);
    engine->SetRange(5, 120);
    engine->SetAllowPatternShift(shift);
    engine->SetPeaks(x, y, static_cast<std::int32_t>(x.size()));

    engine->NewSearch();
    TReferencePattern p;
    for (std::int64_t n = 1; n <= kRecords; ++n) {
        synthetic::MakePattern(n, kSeed, p);
        const TStrongestLinesRecord s = MakeStrongestLinesRecord(p);
        std::uint16_t d[8] = {}, i[8] = {};
        for (int k = 0; k < s.NoOfLines; ++k) {
            d[k] = static_cast<std::uint16_t>(s.D[static_cast<std::size_t>(k)]);
            i[k] = static_cast<std::uint16_t>(s.Intensity[static_cast<std::size_t>(k)]);
        }
        engine->AddStrongestLines(s.PDFNumber, static_cast<std::int32_t>(n), d, i, s.NoOfLines);
    }
    engine->EndSearch();
    std::vector<std::pair<std::int32_t, std::int32_t>> candidates;
    std::int32_t pdf = 0, record = 0;
    while (engine->GetNextCandidate(pdf, record)) candidates.emplace_back(pdf, record);
    for (const auto& [number, rec] : candidates) {
        const Coded c = FullLines(rec);
        engine->MatchPattern(number, c.d, c.i, static_cast<std::int32_t>(c.d.size()));
    }
    engine->EndMatch();

    std::vector<std::string> lines;
    for (const auto& [number, rec] : candidates) {
        const TEngineScores s = engine->GetCandidateScores(number);
        lines.push_back(std::to_string(shift) + " " + std::to_string(rec) + " " + std::to_string(number) + " " +
                        Hex(s.Score) + " " + std::to_string(s.TotalPeaks) + " " + std::to_string(s.MatchedPeaks) + " " +
                        std::to_string(s.NewMatchedPeaks) + " " + std::to_string(s.StrongUnmatchedPeaks) + " " +
                        Hex(s.Shift) + " " + Hex(s.ScaleFactor) + " " + std::to_string(s.Reserved));
    }
    return lines;
}

TEST(SearchScoresGoldenTest, CandidatesAndScoresStayBitForBit) {
    std::vector<std::string> lines = Scores(false);
    const std::vector<std::string> shifted = Scores(true);
    lines.insert(lines.end(), shifted.begin(), shifted.end());

    if (const char* record = std::getenv("QV_RECORD_SEARCH_SCORES")) {
        std::ofstream out(record, std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
        GTEST_SKIP() << "recorded " << lines.size() << " lines into " << record;
    }
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/engines/synthetic_search_scores.txt", std::ios::binary);
    ASSERT_TRUE(in) << "recorded scores missing";
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    // Both searches must hand on candidates, the shifted one more (or others) than the plain one.
    ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](const std::string& l) { return l[0] == '0'; }), 10);
    ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](const std::string& l) { return l[0] == '1'; }), 10);
    for (std::size_t k = 0; k < std::min(lines.size(), expected.size()); ++k)
        ASSERT_EQ(lines[k], expected[k]) << "candidate line " << k;
    EXPECT_EQ(lines.size(), expected.size());
}

// The search phase alone where its shift search has most to do: the peaks of three patterns
// (120 lines, several observed lines near many reference lines), a feature width that allows
// the largest shift of one degree and a known 2θ shift. The candidates and their order are
// compared with tests/data/engines/synthetic_search_dense.txt (recorded the same way as above,
// with QV_RECORD_SEARCH_DENSE).
TEST(SearchScoresGoldenTest, ShiftSearchOverDenseLinesKeepsItsCandidates) {
    std::vector<double> x, y;
    for (std::int64_t source : {777, 1234, 4321}) {
        const Coded c = FullLines(source);
        std::vector<std::size_t> order(c.d.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return c.i[a] > c.i[b]; });
        for (std::size_t k = 0, taken = 0; k < order.size() && taken < 40; ++k) {
            const double q = kGoldenLambda * c.d[order[k]] / (2.0 * 16384.0);
            if (q >= 1) continue;
            x.push_back(2.0 * std::asin(q) * 180.0 / std::numbers::pi + 0.01 * static_cast<double>(source % 7));
            y.push_back(c.i[order[k]]);
            ++taken;
        }
    }
    auto engine = CreateSearchMatchEngine();
    engine->SetWavelengths(kGoldenLambda, -1, 0.5);
    engine->SetDataSourceKind(2);
    engine->SetFeatureWidth(0.4);
    engine->SetRange(10, 100);
    engine->SetTwoThetaShift(0.05);
    engine->SetAllowPatternShift(true);
    engine->SetPeaks(x, y, static_cast<std::int32_t>(x.size()));
    engine->NewSearch();
    TReferencePattern p;
    for (std::int64_t n = 1; n <= kRecords; ++n) {
        synthetic::MakePattern(n, kSeed, p);
        const TStrongestLinesRecord s = MakeStrongestLinesRecord(p);
        std::uint16_t d[8] = {}, i[8] = {};
        for (int k = 0; k < s.NoOfLines; ++k) {
            d[k] = static_cast<std::uint16_t>(s.D[static_cast<std::size_t>(k)]);
            i[k] = static_cast<std::uint16_t>(s.Intensity[static_cast<std::size_t>(k)]);
        }
        engine->AddStrongestLines(s.PDFNumber, static_cast<std::int32_t>(n), d, i, s.NoOfLines);
    }
    engine->EndSearch();
    std::vector<std::string> lines;
    std::int32_t pdf = 0, record = 0;
    while (engine->GetNextCandidate(pdf, record)) lines.push_back(std::to_string(record) + " " + std::to_string(pdf));

    if (const char* path = std::getenv("QV_RECORD_SEARCH_DENSE")) {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
        GTEST_SKIP() << "recorded " << lines.size() << " lines into " << path;
    }
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/engines/synthetic_search_dense.txt", std::ios::binary);
    ASSERT_TRUE(in) << "recorded candidates missing";
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace qv
