// The search phase of our engine against a plain implementation of its rule, written here line
// by line from the rule and with none of the engine's tables, bins or early exits: the candidates
// the engine hands on, and their order, must be exactly those of the plain version, with and
// without a pattern shift, over synthetic strongest-lines records and records made to meet the
// observed lines at shifts all over (and just beyond) the largest shift.
//
// The plain rule: a line inside the judged range weighs √I; it is hit at a shift s when an
// observed line lies within its window of 2θ + s. Unshifted, the hits count as they are; with a
// shift allowed, the shifts that put one of the first two lines in range onto an observed line
// within the largest shift are tried as well, the one with the most hit weight winning (ties
// within 1e-12: the smaller shift), taken when it beats no shift. A record survives with at
// least min(3, lines in range) hits carrying at least half of the weight; survivors rank by hit
// weight fraction, then record number, one per PDF number, at most 1000.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "SyntheticDatabase.h"
#include "engines/SearchMatchEngine.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

constexpr double kPlainLambda = 1.540598;
constexpr double kPlainDeg = 180.0 / std::numbers::pi;

struct PlainRecord {
    std::int32_t pdf = 0;
    std::int32_t count = 0;
    std::array<std::uint16_t, 8> d{}, i{};
};

struct SearchCase {
    const char* name;
    std::vector<std::int64_t> sources;  // the patterns whose strongest lines are the peaks
    double width, lowest, highest, knownShift;
};

struct PlainSearch {
    const SearchCase& setup;
    std::vector<double> all;    // 2θ of every peak handed over
    std::vector<double> peaks;  // those inside the search range: the observed lines, sorted
    bool shift = false;
    double from = 0, to = 0;    // the judged range

    double Window(double t) const {
        const double theta = std::clamp(t, 0.0, 179.0) / 2.0 / kPlainDeg;
        return 0.5 * setup.width + 2.0 * std::tan(theta) * 3e-4 * kPlainDeg;
    }
    double MaxShift() const { return std::min(1.0, std::max(0.15, 3.0 * setup.width)); }
    PlainSearch(const SearchCase& c, const std::vector<double>& x) : setup(c), all(x) {
        for (double v : all)
            if (v >= setup.lowest && v <= setup.highest) peaks.push_back(v);
        std::sort(peaks.begin(), peaks.end());
        // The search range narrowed to the extent of all peaks, each padded by two windows.
        double lo = all.front() - 2.0 * Window(all.front()), hi = all.front() + 2.0 * Window(all.front());
        for (double v : all) {
            lo = std::min(lo, v - 2.0 * Window(v));
            hi = std::max(hi, v + 2.0 * Window(v));
        }
        from = std::max(setup.lowest, lo);
        to = std::min(setup.highest, hi);
    }
    bool Hit(double t, double window, double s) const {
        const double x = t + s;
        for (double o : peaks)
            if ((o >= x ? o - x : x - o) <= window) return true;
        return false;
    }
    // The hit weight fraction of a surviving record, or -1.
    double Fraction(const PlainRecord& r) const {
        std::vector<double> t, w, window;
        for (int k = 0; k < r.count; ++k) {
            const std::uint16_t c = r.d[static_cast<std::size_t>(k)];
            const double q = kPlainLambda * c / (2.0 * 16384.0);
            if (c == 0 || c >= 32768 || q >= 1.0) continue;
            const double at = 2.0 * std::asin(q) * kPlainDeg + setup.knownShift;
            if (at < from || at > to) continue;
            t.push_back(at);
            window.push_back(Window(at));
            w.push_back(std::sqrt(static_cast<double>(r.i[static_cast<std::size_t>(k)])));
        }
        if (t.empty()) return -1;
        struct Try {
            double shift, weight;
            int hits;
        };
        auto evaluate = [&](double s) {
            Try x{s, 0, 0};
            for (std::size_t k = 0; k < t.size(); ++k)
                if (Hit(t[k], window[k], s)) {
                    x.weight += w[k];
                    ++x.hits;
                }
            return x;
        };
        double total = 0;
        for (double v : w) total += v;
        const Try unshifted = evaluate(0);
        Try best = unshifted;
        if (shift)
            for (std::size_t p = 0; p < std::min<std::size_t>(2, t.size()); ++p)
                for (double o : peaks) {
                    if (o < t[p] - MaxShift() || o > t[p] + MaxShift()) continue;
                    const Try x = evaluate(o - t[p]);
                    if (x.weight > best.weight + 1e-12 ||
                        (std::abs(x.weight - best.weight) <= 1e-12 && std::abs(x.shift) < std::abs(best.shift)))
                        best = x;
                }
        const Try taken = best.weight > unshifted.weight ? best : unshifted;
        const int needed = std::min<int>(3, static_cast<int>(t.size()));
        if (taken.hits < needed || taken.weight < 0.5 * total || total <= 0) return -1;
        return taken.weight / total;
    }
};

// 2θ back to the nearest code (16384 / d), as the reference files code it.
std::uint16_t PlainCode(double twoTheta, double knownShift) {
    const double d = kPlainLambda / (2.0 * std::sin((twoTheta - knownShift) / 2.0 / kPlainDeg));
    return static_cast<std::uint16_t>(std::clamp(std::nearbyint(16384.0 / d), 1.0, 32767.0));
}

// The strongest-lines records of the first `count` synthetic patterns.
std::vector<PlainRecord> SyntheticRecords(std::int64_t count) {
    std::vector<PlainRecord> records;
    TReferencePattern p;
    for (std::int64_t n = 1; n <= count; ++n) {
        PlainRecord r;
        synthetic::MakePattern(n, 2026, p);
        const TStrongestLinesRecord s = MakeStrongestLinesRecord(p);
        r.pdf = s.PDFNumber;
        r.count = s.NoOfLines;
        for (int k = 0; k < s.NoOfLines; ++k) {
            r.d[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(s.D[static_cast<std::size_t>(k)]);
            r.i[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(s.Intensity[static_cast<std::size_t>(k)]);
        }
        records.push_back(r);
    }
    return records;
}

// The synthetic records, every few of them cut short or given odd codes and intensities, and
// every third one with lines put near observed lines moved by one shift (within about 1.2 times
// the largest) with a jitter of up to a window, so that many records hinge on the shift search
// and its bounds.
std::vector<PlainRecord> PlainRecords(const PlainSearch& plain, std::vector<PlainRecord> records) {
    std::mt19937 random(89);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    constexpr std::array<std::uint16_t, 6> kOdd = {0, 1, 32767, 32768, 40000, 65535};
    for (std::size_t index = 0; index < records.size(); ++index) {
        PlainRecord& r = records[index];
        const auto n = static_cast<std::int64_t>(index + 1);
        if (n % 3 == 0) {
            const double common = 1.2 * plain.MaxShift() * unit(random);
            const int planted = 2 + static_cast<int>(n % 5);
            for (int k = 0; k < planted; ++k) {
                const double o = plain.peaks[static_cast<std::size_t>(random() % plain.peaks.size())];
                const double jitter = (n % 2 ? 1.0 : 0.999) * plain.Window(o) * unit(random);
                r.d[static_cast<std::size_t>(random() % 8)] = PlainCode(o - common + jitter, plain.setup.knownShift);
            }
        }
        if (n % 7 == 0) r.count = static_cast<int>(n / 7 % 9);
        if (n % 11 == 0) r.d[static_cast<std::size_t>(n % 8)] = kOdd[static_cast<std::size_t>(n / 11 % kOdd.size())];
        if (n % 13 == 0) r.i[static_cast<std::size_t>(n % 3)] = 0;
        if (n % 17 == 0) r.i.fill(0);
        if (n % 19 == 0) r.pdf = 800000001;  // a PDF number met before: only its best record counts
    }
    return records;
}

TEST(SearchPhaseReference, CandidatesAndOrderAreThoseOfThePlainRule) {
    const std::vector<SearchCase> cases = {
        {"forty peaks, width 0.1", {777}, 0.1, 5, 120, 0},
        {"120 peaks, largest shift 1 degree, known shift", {777, 1234, 4321}, 0.4, 10, 100, 0.05},
        {"forty peaks, narrowest shift and windows", {4321}, 0.01, 20, 140, -0.03},
    };
    const std::vector<PlainRecord> synthetic = SyntheticRecords(30000);
    for (const SearchCase& setup : cases) {
        std::vector<double> x, y;
        for (std::int64_t source : setup.sources) {
            TReferencePattern p;
            synthetic::MakePattern(source, 2026, p);
            std::vector<std::pair<std::uint16_t, std::uint16_t>> lines;  // intensity, code
            for (std::int32_t k = 0; k < p.GetNoOfLines(); ++k)
                lines.emplace_back(static_cast<std::uint16_t>(CodeIntensity(p.GetRelativeIntensity(k))),
                                   static_cast<std::uint16_t>(CodeDSpacing(p.GetDValue(k))));
            std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (std::size_t k = 0, taken = 0; k < lines.size() && taken < 40; ++k) {
                const double q = kPlainLambda * lines[k].second / (2.0 * 16384.0);
                if (q >= 1) continue;
                x.push_back(2.0 * std::asin(q) * kPlainDeg + 0.01 * static_cast<double>(source % 7));
                y.push_back(std::max<double>(1, lines[k].first));
                ++taken;
            }
        }
        PlainSearch plain(setup, x);
        const std::vector<PlainRecord> records = PlainRecords(plain, synthetic);
        for (bool shift : {false, true}) {
            SCOPED_TRACE(std::string(setup.name) + (shift ? ", shift" : ", no shift"));
            plain.shift = shift;
            struct Survivor {
                double fraction;
                std::int32_t record, pdf;
            };
            std::vector<Survivor> survivors;
            for (std::size_t n = 0; n < records.size(); ++n) {
                const double fraction = plain.Fraction(records[n]);
                if (fraction >= 0) survivors.push_back({fraction, static_cast<std::int32_t>(n + 1), records[n].pdf});
            }
            std::stable_sort(survivors.begin(), survivors.end(), [](const Survivor& a, const Survivor& b) {
                return a.fraction != b.fraction ? a.fraction > b.fraction : a.record < b.record;
            });
            std::vector<std::string> expected;
            std::vector<std::int32_t> seen;
            for (const Survivor& s : survivors) {
                if (expected.size() == 1000) break;
                if (std::find(seen.begin(), seen.end(), s.pdf) != seen.end()) continue;
                seen.push_back(s.pdf);
                expected.push_back(std::to_string(s.record) + " " + std::to_string(s.pdf));
            }

            // The engine, fed one record per call and in blocks (of one, a few and many records,
            // the last one short): the same candidates, the same scores to the last bit.
            std::vector<std::string> found;
            std::vector<TEngineScores> scores[2];
            for (int blocks = 0; blocks < 2; ++blocks) {
                auto engine = CreateSearchMatchEngine();
                engine->SetWavelengths(kPlainLambda, -1, 0.5);
                engine->SetDataSourceKind(2);
                engine->SetFeatureWidth(setup.width);
                engine->SetRange(setup.lowest, setup.highest);
                engine->SetTwoThetaShift(setup.knownShift);
                engine->SetAllowPatternShift(shift);
                engine->SetPeaks(x, y, static_cast<std::int32_t>(x.size()));
                engine->NewSearch();
                std::vector<TEngineStrongestLines> block;
                const std::size_t sizes[] = {1, 7, 997};
                std::size_t blockCount = 0;
                for (std::size_t n = 0; n < records.size(); ++n) {
                    if (blocks == 0) {
                        engine->AddStrongestLines(records[n].pdf, static_cast<std::int32_t>(n + 1), records[n].d,
                                                  records[n].i, records[n].count);
                        continue;
                    }
                    TEngineStrongestLines& e = block.emplace_back();
                    e.PDFNumber = records[n].pdf;
                    e.RecordNumber = static_cast<std::int32_t>(n + 1);
                    e.LineCount = records[n].count;
                    std::copy(records[n].d.begin(), records[n].d.end(), e.D.begin());
                    std::copy(records[n].i.begin(), records[n].i.end(), e.Intensities.begin());
                    if (block.size() == sizes[blockCount % 3] || n + 1 == records.size()) {
                        engine->AddStrongestLinesBlock(block);
                        block.clear();
                        ++blockCount;
                    }
                }
                engine->EndSearch();
                std::vector<std::string> candidates;
                std::int32_t pdf = 0, record = 0;
                while (engine->GetNextCandidate(pdf, record)) {
                    candidates.push_back(std::to_string(record) + " " + std::to_string(pdf));
                    scores[blocks].push_back(engine->GetCandidateScores(pdf));
                }
                if (blocks == 0)
                    found = candidates;
                else
                    EXPECT_EQ(candidates, found) << "in blocks";
            }
            ASSERT_EQ(scores[0].size(), scores[1].size());
            for (std::size_t k = 0; k < scores[0].size(); ++k) {
                EXPECT_EQ(std::memcmp(&scores[0][k].Score, &scores[1][k].Score, sizeof(double)), 0) << k;
                EXPECT_EQ(scores[0][k].MatchedPeaks, scores[1][k].MatchedPeaks) << k;
                EXPECT_EQ(std::memcmp(&scores[0][k].Shift, &scores[1][k].Shift, sizeof(double)), 0) << k;
            }

            // Enough survivors to rank.
            EXPECT_GT(expected.size(), 50u);
            EXPECT_EQ(found, expected);
        }
    }
}

}  // namespace
}  // namespace qv
