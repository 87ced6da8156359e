#include "engines/SearchMatchEngine.h"

#include <algorithm>
#include <numbers>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr double kLambda = 1.540598;

double TwoTheta(double d) { return 2.0 * std::asin(kLambda / (2.0 * d)) * 180.0 / std::numbers::pi; }

struct Pattern {
    std::int32_t pdf;
    std::vector<std::uint16_t> d, intensity;
};

Pattern Make(std::int32_t pdf, const std::vector<std::pair<double, int>>& lines) {
    Pattern p{pdf, {}, {}};
    for (const auto& [d, i] : lines) {
        p.d.push_back(static_cast<std::uint16_t>(std::nearbyint(16384.0 / d)));
        p.intensity.push_back(static_cast<std::uint16_t>(i));
    }
    return p;
}

// Two phases that share the line at 2.1 Å, and one with no line near either.
const Pattern kA = Make(101, {{3.5, 1000}, {2.1, 800}, {2.8, 600}, {1.6, 450}, {1.9, 300}, {1.4, 200}, {1.25, 150}, {1.1, 100}});
const Pattern kB = Make(202, {{4.2, 1000}, {3.0, 700}, {2.45, 500}, {2.1, 400}, {1.75, 350}, {1.5, 250}, {1.33, 150}, {1.2, 120}});
const Pattern kC = Make(303, {{5.1, 1000}, {3.3, 900}, {2.6, 800}, {2.25, 700}, {1.82, 500}, {1.66, 400}, {1.45, 300}, {1.05, 200}});

struct Peaks {
    std::vector<double> x, y;
    void Add(const Pattern& p, double scale, double shift = 0) {
        for (std::size_t k = 0; k < p.d.size(); ++k) {
            const double x0 = TwoTheta(16384.0 / p.d[k]) + shift;
            auto it = std::find_if(x.begin(), x.end(), [&](double v) { return std::abs(v - x0) < 0.01; });
            if (it != x.end()) y[static_cast<std::size_t>(it - x.begin())] += scale * p.intensity[k];
            else {
                x.push_back(x0);
                y.push_back(scale * p.intensity[k]);
            }
        }
    }
};

// A weak peak far from every line sets the detection limit well below the weakest line.
std::unique_ptr<ISM> Engine(Peaks peaks) {
    if (!peaks.x.empty()) {
        peaks.x.push_back(118);
        peaks.y.push_back(10);
    }
    auto e = CreateSearchMatchEngine();
    e->SetWavelengths(kLambda, -1, 0.5);
    e->SetDataSourceKind(2);
    e->SetFeatureWidth(0.1);
    e->SetPeaks(peaks.x, peaks.y, static_cast<std::int32_t>(peaks.x.size()));
    return e;
}

void RunSearch(ISM& e, const std::vector<const Pattern*>& patterns) {
    e.NewSearch();
    std::int32_t record = 0;
    for (const Pattern* p : patterns)
        e.AddStrongestLines(p->pdf, ++record, std::span(p->d).first(8), std::span(p->intensity).first(8), 8);
    e.EndSearch();
}

void Load(ISM& e, const Pattern& p) {
    e.LoadCandidate(p.pdf, p.d, p.intensity, static_cast<std::int32_t>(p.d.size()));
}

TEST(SearchMatchEngine, SearchKeepsPatternsWhoseStrongestLinesAreObserved) {
    Peaks peaks;
    peaks.Add(kA, 1);
    peaks.Add(kB, 0.5);
    auto e = Engine(peaks);
    RunSearch(*e, {&kC, &kB, &kA});
    EXPECT_EQ(e->GetCandidateCount(), 2);
    std::vector<std::int32_t> delivered;
    std::int32_t pdf = 0, record = 0;
    while (e->GetNextCandidate(pdf, record)) delivered.push_back(pdf * 10 + record);
    // Both hit every line; equal fractions come in record order.
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{2022, 1013}));

    // A new search forgets the old candidates; without observed lines nothing survives.
    auto empty = Engine(Peaks{});
    RunSearch(*empty, {&kA});
    EXPECT_EQ(empty->GetCandidateCount(), 0);
    EXPECT_FALSE(empty->GetNextCandidate(pdf, record));
}

// In a block the records go in as one by one: a refused record raises after the records before
// it were taken, and the records after it are not.
TEST(SearchMatchEngine, ABlockTakesTheRecordsBeforeARefusedOne) {
    Peaks peaks;
    peaks.Add(kA, 1);
    peaks.Add(kB, 0.5);
    auto e = Engine(peaks);
    std::vector<TEngineStrongestLines> block;
    std::int32_t record = 0;
    for (const Pattern* p : {&kB, &kC, &kB, &kA}) {
        TEngineStrongestLines& r = block.emplace_back();
        r.PDFNumber = p->pdf;
        r.RecordNumber = ++record;
        r.LineCount = 8;
        std::copy_n(p->d.begin(), 8, r.D.begin());
        std::copy_n(p->intensity.begin(), 8, r.Intensities.begin());
    }
    block[2].LineCount = 9;
    e->NewSearch();
    EXPECT_THROW(e->AddStrongestLinesBlock(block), SearchMatchEngineError);
    e->EndSearch();
    std::int32_t pdf = 0;
    std::vector<std::int32_t> delivered;
    while (e->GetNextCandidate(pdf, record)) delivered.push_back(pdf * 10 + record);
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{2021}));
}

// A phase is looked up by its three strongest lines in range: one of them missing where the
// peaks would show it rules the pattern out, however well its other lines match, with or without
// Demote unmatched strong, and its scale is no more than the missing line allows. A missing
// strongest line outside the range, or one too weak for the data at the pattern's scale, does not.
TEST(SearchMatchEngine, AMissingStrongestLineRulesThePatternOut) {
    Peaks peaks;
    peaks.Add(kA, 1);
    auto e = Engine(peaks);
    // The lines of kA, and a line between its third and fourth that no peak shows.
    const Pattern secondMissing = Make(707, {{3.5, 1000}, {2.6, 900}, {2.1, 800}, {2.8, 600}, {1.6, 450}, {1.9, 300},
                                             {1.4, 200}, {1.25, 150}, {1.1, 100}});
    const Pattern fourthMissing = Make(708, {{3.5, 1000}, {2.1, 800}, {2.8, 600}, {2.6, 500}, {1.6, 450}, {1.9, 300},
                                             {1.4, 200}, {1.25, 150}, {1.1, 100}});
    Load(*e, secondMissing);
    Load(*e, fourthMissing);
    for (const bool demote : {true, false}) {
        e->SetDemoteUnmatchedStrong(demote);
        const TEngineScores ruledOut = e->GetCandidateScores(707);
        EXPECT_EQ(ruledOut.Score, -4) << demote;
        EXPECT_EQ(ruledOut.MatchedPeaks, 8) << demote;
        // At most where its line of 900 would stand below 1.5 times the weakest peak (10 of 1000).
        EXPECT_LE(ruledOut.ScaleFactor, 1.5 * 10.0 / 900.0 + 1e-9) << demote;
        EXPECT_GT(ruledOut.ScaleFactor, 0) << demote;
        EXPECT_GT(e->GetCandidateScores(708).Score, 0.5) << demote;
    }
    // With the missing line outside the range, the three strongest in range are all there.
    e->SetRange(TwoTheta(2.55), 180);
    EXPECT_GT(e->GetCandidateScores(707).Score, 0.3);
}

TEST(SearchMatchEngine, StatusesInsteadOfScores) {
    Peaks peaks;
    peaks.Add(kA, 1);
    auto e = Engine(peaks);
    Load(*e, kA);
    Load(*e, kC);
    e->LoadCandidate(404, {}, {}, 0);
    const Pattern far = Make(505, {{0.5, 1000}});  // does not reflect at this wavelength
    Load(*e, far);
    const TEngineScores a = e->GetCandidateScores(kA.pdf);
    EXPECT_GT(a.Score, 0.5);
    EXPECT_LE(a.Score, 1.0);
    EXPECT_EQ(a.MatchedPeaks, 8);
    EXPECT_EQ(a.TotalPeaks, 8);
    EXPECT_EQ(a.NewMatchedPeaks, 8);
    EXPECT_NEAR(a.ScaleFactor, 1.0, 1e-6);
    EXPECT_EQ(e->GetCandidateScores(kC.pdf).Score, -3);
    EXPECT_EQ(e->GetCandidateScores(404).Score, -1);
    EXPECT_EQ(e->GetCandidateScores(505).Score, -2);

    // Outside the range nothing is matched, so the pattern has no line in range.
    e->SetRange(100, 120);
    EXPECT_EQ(e->GetCandidateScores(kA.pdf).Score, -2);
    e->SetRange(0, 180);

    // A pattern whose strong lines are missing (but not its three strongest): demoted to a
    // status, or only penalised. (three strong lines matched, four strong ones missing)
    const Pattern strongMissing = Make(606, {{3.5, 1000}, {2.1, 950}, {2.8, 900}, {2.6, 800}, {2.0, 800},
                                             {1.7, 700}, {1.5, 600}, {1.6, 200}});
    Load(*e, strongMissing);
    EXPECT_EQ(e->GetCandidateScores(606).Score, -4);
    EXPECT_EQ(e->GetCandidateScores(606).StrongUnmatchedPeaks, 4);
    e->SetDemoteUnmatchedStrong(false);
    const double penalised = e->GetCandidateScores(606).Score;
    EXPECT_GT(penalised, 0);
    EXPECT_LT(penalised, e->GetCandidateScores(kA.pdf).Score);
    e->SetDemoteUnmatchedStrong(true);

    // No data of the chosen kind: peaks are there, but not a scan.
    e->SetDataSourceKind(1);
    EXPECT_EQ(e->GetCandidateScores(kA.pdf).Score, -7);
    auto none = Engine(Peaks{});
    Load(*none, kA);
    EXPECT_EQ(none->GetCandidateScores(kA.pdf).Score, -7);
    none->SetDataSourceKind(3);
    EXPECT_EQ(none->GetCandidateScores(kA.pdf).Score, -7);
}

TEST(SearchMatchEngine, AcceptedPatternsExplainTheirLines) {
    Peaks peaks;
    peaks.Add(kA, 1);
    peaks.Add(kB, 0.5);
    auto e = Engine(peaks);
    Load(*e, kA);
    Load(*e, kB);
    const TEngineScores before = e->GetCandidateScores(kB.pdf);
    EXPECT_EQ(before.NewMatchedPeaks, 8);
    EXPECT_NEAR(before.ScaleFactor, 0.5, 0.05);

    ASSERT_TRUE(e->AcceptCandidateByNumber(kA.pdf));
    EXPECT_FALSE(e->AcceptCandidateByNumber(kA.pdf));  // already held
    EXPECT_EQ(e->GetAcceptedCount(), 1);
    EXPECT_EQ(e->GetCandidateScores(kA.pdf).Score, -5);
    EXPECT_GT(e->GetAcceptedScores(kA.pdf).Score, 0.5);
    // The shared line at 2.1 Å is explained by A: not new for B.
    const TEngineScores after = e->GetCandidateScores(kB.pdf);
    EXPECT_EQ(after.NewMatchedPeaks, 7);
    EXPECT_EQ(after.MatchedPeaks, 8);

    // Lines and positions.
    std::vector<std::uint16_t> d(8), i(8);
    std::unique_ptr<bool[]> matched(new bool[8]);
    EXPECT_EQ(e->GetLineCount(kA.pdf), 8);
    EXPECT_EQ(e->GetLines(kA.pdf, d, i, std::span(matched.get(), 8), 8), 8);
    EXPECT_EQ(d, kA.d);
    EXPECT_TRUE(std::all_of(matched.get(), matched.get() + 8, [](bool m) { return m; }));
    EXPECT_EQ(e->GetLines(kA.pdf, d, i, std::span(matched.get(), 8), 3), 3);
    EXPECT_EQ(e->GetLineCount(999), 0);
    std::vector<std::int32_t> numbers(4);
    EXPECT_EQ(e->GetPatternsAtPosition(TwoTheta(2.1), numbers, 4), 1);
    EXPECT_EQ(numbers[0], kA.pdf);
    EXPECT_EQ(e->GetPatternsAtPosition(TwoTheta(4.2), numbers, 4), 0);

    // An extra counts for the positions only; UnacceptPattern does not take it back.
    ASSERT_TRUE(e->AcceptExtra(kB.pdf));
    EXPECT_EQ(e->GetAcceptedCount(), 1);
    EXPECT_EQ(e->GetCandidateScores(kB.pdf).Score, -5);
    EXPECT_EQ(e->GetPatternsAtPosition(TwoTheta(2.1), numbers, 4), 2);
    EXPECT_EQ(numbers[1], kB.pdf);
    EXPECT_EQ(e->GetPatternsAtPosition(TwoTheta(2.1), numbers, 1), 1);
    EXPECT_FALSE(e->UnacceptPattern(kB.pdf));
    EXPECT_TRUE(e->UnacceptExtra(kB.pdf));
    EXPECT_TRUE(e->UnacceptPattern(kA.pdf));
    EXPECT_EQ(e->GetCandidateScores(kB.pdf).NewMatchedPeaks, 8);

    // AcceptPattern takes patterns that are no candidates; twenty are scored fully.
    for (std::int32_t n = 1; n <= 20; ++n) EXPECT_TRUE(e->AcceptPattern(1000 + n, kC.d, kC.intensity, 8));
    EXPECT_FALSE(e->AcceptPattern(2000, kC.d, kC.intensity, 8));
    EXPECT_FALSE(e->AcceptCandidateByNumber(kA.pdf));
    EXPECT_TRUE(e->AcceptExtra(kA.pdf));
    EXPECT_EQ(e->GetAcceptedScores(1001).Score, -3);
    e->UnacceptAllExtra();
    e->UnacceptAll();
    EXPECT_EQ(e->GetAcceptedCount(), 0);
    EXPECT_GT(e->GetCandidateScores(kA.pdf).Score, 0);
}

// The third strongest line of a pattern beside an unresolved cluster of two observed lines (35.38°
// and 35.48°, width 0.1°), 0.14° beyond it, where the two lines' profiles together stand higher
// than the line would (and each alone lower): it may lie in the cluster, and does not rule the
// pattern out. 0.27° beyond, where the profiles stand lower, it does.
TEST(SearchMatchEngine, ALineInAnUnresolvedClusterIsNotMissing) {
    auto d = [](double twoTheta) { return kLambda / (2.0 * std::sin(twoTheta / 2.0 * std::numbers::pi / 180.0)); };
    for (const auto& [third, ruledOut] : {std::pair{35.62, false}, std::pair{35.75, true}}) {
        Peaks peaks;
        peaks.x = {26.9, 35.38, 35.48, 40.0};
        peaks.y = {1000, 1000, 1000, 500};
        const Pattern p = Make(606, {{d(26.9), 1000}, {d(40.0), 500}, {d(third), 140}});
        auto e = Engine(peaks);
        Load(*e, p);
        const TEngineScores s = e->GetCandidateScores(p.pdf);
        EXPECT_EQ(s.Score == -4, ruledOut) << third << " score " << s.Score;
    }
}

// A pattern whose lines all fall on lines of an accepted pattern has no line of its own, even where
// the observed lines stand higher than the accepted pattern's fitted scale explains (three of A's
// lines four times as high as A's pattern has them): none of its lines is new. A line of its own,
// where A has none, is.
TEST(SearchMatchEngine, LinesOnAnAcceptedPatternsLinesAreNotNew) {
    Peaks peaks;
    peaks.Add(kA, 1);
    for (std::size_t k = 2; k < 5; ++k) peaks.y[k] *= 4;
    const Pattern under = Make(404, {{2.8, 1000}, {1.6, 750}, {1.9, 500}});
    Pattern own = under;
    own.pdf = 405;
    own.d.push_back(static_cast<std::uint16_t>(std::nearbyint(16384.0 / 2.4)));
    own.intensity.push_back(500);
    Peaks withOwn = peaks;
    withOwn.x.push_back(TwoTheta(2.4));
    withOwn.y.push_back(900);
    for (const Peaks* data : {&peaks, &withOwn}) {
        auto e = Engine(*data);
        Load(*e, kA);
        Load(*e, under);
        Load(*e, own);
        ASSERT_TRUE(e->AcceptCandidateByNumber(kA.pdf));
        const TEngineScores s = e->GetCandidateScores(under.pdf);
        EXPECT_EQ(s.MatchedPeaks, 3);
        EXPECT_EQ(s.NewMatchedPeaks, 0);
        if (data == &withOwn) {
            EXPECT_EQ(e->GetCandidateScores(own.pdf).NewMatchedPeaks, 1);
        }
    }
}

// Lines that all stand 0.2° off (a zero error): without a pattern shift the pattern is no
// candidate; with one it is, at that shift.
TEST(SearchMatchEngine, CommonShiftAndKnownShift) {
    Peaks peaks;
    peaks.Add(kA, 1, 0.2);
    auto e = Engine(peaks);
    RunSearch(*e, {&kA});
    EXPECT_EQ(e->GetCandidateCount(), 0);
    e->SetAllowPatternShift(true);
    RunSearch(*e, {&kA});
    ASSERT_EQ(e->GetCandidateCount(), 1);
    Load(*e, kA);
    TEngineScores s = e->GetCandidateScores(kA.pdf);
    EXPECT_NEAR(s.Shift, 0.2, 0.005);
    EXPECT_EQ(s.MatchedPeaks, 8);

    // A known shift moves the reference lines by itself; the engine's shift is what is left.
    e->SetTwoThetaShift(0.15);
    s = e->GetCandidateScores(kA.pdf);
    EXPECT_NEAR(s.Shift, 0.05, 0.005);
    e->SetAllowPatternShift(false);
    e->SetTwoThetaShift(0.2);
    s = e->GetCandidateScores(kA.pdf);
    EXPECT_EQ(s.Shift, 0);
    EXPECT_EQ(s.MatchedPeaks, 8);
}

// Without a pattern shift, lines that all stand 0.2° off are no candidate, also where a cell a
// few tenths of a per cent off would put them onto the observed lines: a pattern whose strongest
// lines lie between 57° and 78° 2θ, where a cell 0.3 % smaller moves each by 0.18° to 0.27°. With
// a shift, both patterns are candidates.
TEST(SearchMatchEngine, LinesAllOffByAZeroErrorAreNoCandidateWithoutAShift) {
    auto d = [](double twoTheta) { return kLambda / (2.0 * std::sin(twoTheta / 2.0 * std::numbers::pi / 180.0)); };
    const Pattern high = Make(707, {{d(60), 1000}, {d(63), 900}, {d(66), 800}, {d(69), 700}, {d(72), 600},
                                    {d(57), 500}, {d(75), 400}, {d(78), 300}});
    for (const Pattern* p : {&kA, &high}) {
        Peaks peaks;
        peaks.Add(*p, 1, 0.2);
        auto e = Engine(peaks);
        RunSearch(*e, {p});
        EXPECT_EQ(e->GetCandidateCount(), 0) << p->pdf;
        e->SetAllowPatternShift(true);
        RunSearch(*e, {p});
        EXPECT_EQ(e->GetCandidateCount(), 1) << p->pdf;
    }
}

// A sample whose cell is 0.3 % larger than the pattern's shows every line a little lower in 2θ, the
// more the higher the angle (0.08° at 25°, 0.5° at 89°), which no common shift makes up for. The
// search phase counts the lines at the pattern's own cell, where these stand beyond their windows:
// it hands on the pattern of the sample's cell only. The match phase fits the cell: a candidate of
// the other cell (one the document holds) matches every line without a shift, and of the two
// patterns the one whose cell the sample has ranks first.
TEST(SearchMatchEngine, ACellALittleOffThePatternsMatchesAllTheSame) {
    Pattern larger = kA;
    larger.pdf = 102;
    for (auto& c : larger.d) c = static_cast<std::uint16_t>(std::nearbyint(c / 1.003));
    Peaks peaks;
    peaks.Add(larger, 1);
    auto e = Engine(peaks);
    RunSearch(*e, {&kA, &larger});
    std::int32_t pdf = 0, record = 0;
    ASSERT_TRUE(e->GetNextCandidate(pdf, record));
    EXPECT_EQ(pdf, larger.pdf);
    EXPECT_FALSE(e->GetNextCandidate(pdf, record));
    Load(*e, kA);
    Load(*e, larger);
    const TEngineScores s = e->GetCandidateScores(kA.pdf), own = e->GetCandidateScores(larger.pdf);
    EXPECT_EQ(s.Shift, 0);
    EXPECT_EQ(s.MatchedPeaks, 8);
    EXPECT_GT(s.Score, 0.5);
    EXPECT_GT(own.Score, s.Score);
    // What the pattern explains stands where the sample's lines are.
    std::int32_t found[2] = {};
    e->AcceptCandidateByNumber(kA.pdf);
    EXPECT_EQ(e->GetPatternsAtPosition(TwoTheta(1.1 * 1.003), found, 2), 1);
    EXPECT_EQ(found[0], kA.pdf);
}

// A scan of Gaussians of FWHM 0.12° at the lines of A on a flat background.
TEST(SearchMatchEngine, ProfileMaximaServeAsObservedLines) {
    const double start = 10, step = 0.02;
    std::vector<double> counts(5001, 100.0);
    for (std::size_t p = 0; p < counts.size(); ++p) {
        const double x = start + static_cast<double>(p) * step;
        for (std::size_t k = 0; k < kA.d.size(); ++k) {
            const double u = (x - TwoTheta(16384.0 / kA.d[k])) / 0.12;
            counts[p] += 20.0 * kA.intensity[k] * std::exp(-4 * std::log(2.0) * u * u);
        }
    }
    auto e = CreateSearchMatchEngine();
    EXPECT_LT(e->GetEngineFeatureWidth(), 0);
    e->SetWavelengths(kLambda, -1, 0.5);
    e->SetDataSourceKind(1);
    e->SetScan(start, step, counts, static_cast<std::int32_t>(counts.size()));
    EXPECT_NEAR(e->GetEngineFeatureWidth(), 0.12, 0.01);
    RunSearch(*e, {&kC, &kA, &kB});
    ASSERT_EQ(e->GetCandidateCount(), 1);
    Load(*e, kA);
    const TEngineScores s = e->GetCandidateScores(kA.pdf);
    // The weakest lines lie below what the strongest maximum lets the data show.
    EXPECT_EQ(s.TotalPeaks, 6);
    EXPECT_EQ(s.MatchedPeaks, 6);
    EXPECT_NEAR(s.ScaleFactor, 1.0, 0.05);
}

double DOf(double twoTheta) { return kLambda / (2.0 * std::sin(twoTheta / 2.0 * std::numbers::pi / 180.0)); }

// kA with one further line (intensity I) at 2θ of its strongest line plus `offset`.
Pattern WithExtraLine(std::int32_t pdf, double offset, int intensity) {
    Pattern p = kA;
    p.pdf = pdf;
    p.d.push_back(static_cast<std::uint16_t>(std::nearbyint(16384.0 / DOf(TwoTheta(3.5) + offset))));
    p.intensity.push_back(static_cast<std::uint16_t>(intensity));
    return p;
}

// An unmatched weak line counts against a pattern only where the data could show it: not in the
// profile of a much stronger observed line, not below three standard deviations of the counts.
// A strong line always counts.
TEST(SearchMatchEngine, LinesTheDataCannotShowDoNotCount) {
    struct Case {
        const char* what;
        double offset;  // degrees from the observed line of 1000
        int intensity;
        double background;  // counts of a flat scan, 0: peaks only
        std::int32_t total, strongUnmatched;
    };
    const Case cases[] = {
        {"in the tail of a stronger line", 0.12, 100, 0, 8, 0},
        {"clear of it", 0.5, 100, 0, 9, 0},
        {"strong, in the tail", 0.12, 400, 0, 9, 1},
        {"clear, above the noise", 0.5, 100, 100, 9, 0},        // 3 sigma = 30 per mille
        {"clear, below the noise", 0.5, 100, 10000, 8, 0},      // 3 sigma = 300 per mille
    };
    for (const Case& c : cases) {
        Peaks peaks;
        peaks.Add(kA, 1);
        peaks.x.push_back(118);
        peaks.y.push_back(10);
        auto e = CreateSearchMatchEngine();
        e->SetWavelengths(kLambda, -1, 0.5);
        e->SetFeatureWidth(0.1);
        e->SetPeaks(peaks.x, peaks.y, static_cast<std::int32_t>(peaks.x.size()));
        if (c.background > 0) {
            const std::vector<double> flat(6001, c.background);
            e->SetScan(5, 0.02, flat, static_cast<std::int32_t>(flat.size()));
            e->SetDataSourceKind(3);
        } else {
            e->SetDataSourceKind(2);
        }
        const Pattern p = WithExtraLine(606, c.offset, c.intensity);
        Load(*e, p);
        const TEngineScores s = e->GetCandidateScores(p.pdf);
        EXPECT_EQ(s.MatchedPeaks, 8) << c.what;
        EXPECT_EQ(s.TotalPeaks, c.total) << c.what;
        EXPECT_EQ(s.StrongUnmatchedPeaks, c.strongUnmatched) << c.what;
    }
}

// A shift that every line shares (the zero error of the instrument) lowers the score no more than
// a tenth of what the same offsets scattered either way cost.
TEST(SearchMatchEngine, ACommonOffsetIsNoDisagreement) {
    auto scoreOf = [](const std::vector<double>& offsets) {
        Peaks peaks;
        peaks.Add(kA, 1);
        for (std::size_t k = 0; k < peaks.x.size(); ++k) peaks.x[k] += offsets[k % offsets.size()];
        auto e = Engine(peaks);
        Load(*e, kA);
        const TEngineScores s = e->GetCandidateScores(kA.pdf);
        EXPECT_EQ(s.MatchedPeaks, 8);
        return s.Score;
    };
    const double exact = scoreOf({0.0}), common = scoreOf({0.04}), scattered = scoreOf({0.04, -0.04});
    EXPECT_GT(exact - scattered, 0.1);
    EXPECT_LT(exact - common, 0.1 * (exact - scattered));
}

// A pattern whose strongest line falls on a weak observed line gets a scale at which none of its
// other lines could show: its one matched line is its only considered line. One coincidence is
// less evidence than three matched lines among fifteen, and ranks below them.
TEST(SearchMatchEngine, ALoneCoincidenceRanksBelowSeveralMatchedLines) {
    Peaks peaks;
    peaks.Add(kA, 1);
    auto e = Engine(peaks);
    // On kA's line of 100 only; the rest lies where nothing was observed.
    const Pattern lone = Make(707, {{1.1, 1000}, {4.7, 100}, {3.9, 80}, {2.35, 60}});
    // kA's three strongest lines and twelve weaker lines that the data would show but lack.
    const Pattern partial = Make(808, {{3.5, 1000}, {2.1, 800}, {2.8, 600}, {2.45, 200}, {1.65, 200}, {3.2, 200},
                                       {2.6, 200}, {2.35, 200}, {2.0, 200}, {1.75, 200}, {1.5, 200}, {1.33, 200},
                                       {1.18, 200}, {1.05, 200}, {1.0, 200}});
    Load(*e, lone);
    Load(*e, partial);
    const TEngineScores a = e->GetCandidateScores(lone.pdf), b = e->GetCandidateScores(partial.pdf);
    ASSERT_EQ(a.TotalPeaks, 1);
    ASSERT_EQ(a.MatchedPeaks, 1);
    ASSERT_EQ(b.TotalPeaks, 15);
    ASSERT_EQ(b.MatchedPeaks, 3);
    EXPECT_GT(a.Score, 0);
    EXPECT_LT(a.Score, b.Score) << a.Score << " " << b.Score;
}

TEST(SearchMatchEngine, RefusesBadArguments) {
    auto e = CreateSearchMatchEngine();
    const std::vector<double> two(2, 1.0);
    const std::vector<std::uint16_t> lines(205, 100);
    auto refused = [](auto call) {
        try {
            call();
        } catch (const SearchMatchEngineError& error) {
            return error.ErrorCode == static_cast<std::int32_t>(0x80070057u);
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { e->SetRange(30, 30); }));
    EXPECT_TRUE(refused([&] { e->SetWavelengths(0, -1, 0.5); }));
    EXPECT_TRUE(refused([&] { e->SetDataSourceKind(4); }));
    EXPECT_TRUE(refused([&] { e->SetPeaks(two, two, 3); }));
    EXPECT_TRUE(refused([&] { e->SetPeaks(two, two, -1); }));
    EXPECT_TRUE(refused([&] { e->SetScan(0, 0, two, 2); }));
    EXPECT_TRUE(refused([&] { e->AddStrongestLines(1, 1, lines, lines, 9); }));
    EXPECT_TRUE(refused([&] { e->MatchPattern(1, lines, lines, 205); }));
    EXPECT_TRUE(refused([&] { e->GetCandidateScores(12345); }));
    EXPECT_TRUE(refused([&] { e->GetAcceptedScores(12345); }));
    std::vector<std::int32_t> numbers(1);
    EXPECT_TRUE(refused([&] { e->GetPatternsAtPosition(20, numbers, 2); }));
}

}  // namespace
}  // namespace qv
