#include "engines/SearchMatchEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace qv {
namespace {

// E_INVALIDARG: what an automation call reports for an argument it refuses.
constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057u);
constexpr int kCodeCount = 32768;              // coded d values 0..32767
constexpr double kCodeScale = 16384.0;          // code = 16384 / d
constexpr double kRelativeDTolerance = 3e-4;    // of the window, see the header
// The relative difference of d-spacings that a sample's cell may show against its pattern's: the
// cell of a natural mineral or a solid solution, or one measured at another temperature, stands a
// few tenths of a per cent off the calculated one (see the header).
constexpr double kCellTolerance = 5e-3;
constexpr double kDefaultFeatureWidth = 0.1;    // degrees, when nothing better is known
constexpr std::size_t kMaxSurvivors = 1000;     // candidates handed to the match phase
constexpr std::size_t kMaxProfileMaxima = 400;  // strongest profile maxima kept
constexpr std::size_t kMaxInput = 10'000'000;   // peaks or scan points accepted at most
constexpr double kStrongLine = 300;             // per mille of the pattern's strongest line
constexpr std::int32_t kFewestJudgedLines = 3;  // the matched share is judged over at least these
// A matched line is new when the accepted patterns explain less than this share of it.
constexpr double kOwnLine = 0.1;
// The scatter of ln(measured / reference relative intensity) that a true phase shows: texture,
// microabsorption and extinction move measured relative intensities of one phase by factors up
// to about two (R. Jenkins, R. L. Snyder, Introduction to X-ray Powder Diffractometry, Wiley
// 1996, ch. 13), and patterns measured with another radiation (neutrons) differ as much.
constexpr double kIntensityTolerance = 0.5;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;

// √I of every coded intensity (16-bit), the weight of a line: looked up instead of computed
// again for every line of every record. std::sqrt is correctly rounded, so the table holds
// exactly the values it would give.
const std::array<double, 65536>& SquareRootsOfIntensities() {
    static const auto table = [] {
        auto t = std::make_unique<std::array<double, 65536>>();
        for (std::size_t i = 0; i < t->size(); ++i) (*t)[i] = std::sqrt(static_cast<double>(i));
        return t;
    }();
    return *table;
}

[[noreturn]] void Refuse(const std::string& member, const std::string& what) {
    throw SearchMatchEngineError("SearchMatchEngine." + member + ": " + what, kInvalidArgument);
}

void CheckCount(const char* member, std::int32_t count, std::size_t capacity, std::size_t limit) {
    if (count < 0 || static_cast<std::size_t>(count) > limit) Refuse(member, "count out of range");
    if (static_cast<std::size_t>(count) > capacity) Refuse(member, "count larger than the arrays");
}

struct Lines {
    std::vector<std::uint16_t> d;
    std::vector<std::uint16_t> intensity;
};

Lines CopyLines(const char* member, std::span<const std::uint16_t> d, std::span<const std::uint16_t> intensity,
                std::int32_t count, int limit) {
    CheckCount(member, count, std::min(d.size(), intensity.size()), static_cast<std::size_t>(limit));
    Lines lines;
    lines.d.assign(d.begin(), d.begin() + count);
    lines.intensity.assign(intensity.begin(), intensity.begin() + count);
    return lines;
}

// The figures of one pattern, with the line flags GetLines reports.
struct Result {
    TEngineScores scores;
    double cell = 0;              // relative d offset of the sample's cell (WithCell)
    std::vector<bool> matched;    // per line
    std::vector<int> observed;    // per line: the observed line it fell on, -1 for none
    std::vector<double> explains; // per observed line: intensity this pattern explains
};

struct Entry {
    std::int32_t pdf = 0;
    std::int32_t record = 0;
    bool hasLines = false;
    Lines lines;
    Result result;
};

struct Survivor {
    double fraction;
    std::int32_t pdf;
    std::int32_t record;
};

class Engine final : public ISM {
public:
    // ---- Options and data ------------------------------------------------------------------
    void SetWavelengths(double KAlpha1, double KAlpha2, double Ratio) override {
        if (!(KAlpha1 > 0) || !std::isfinite(KAlpha1)) Refuse("SetWavelengths", "Kα1 wavelength not positive");
        if (!std::isfinite(KAlpha2) || !std::isfinite(Ratio)) Refuse("SetWavelengths", "invalid value");
        if (KAlpha1 == lambda1_ && KAlpha2 == lambda2_ && Ratio == ratio_) return;
        lambda1_ = KAlpha1;
        lambda2_ = KAlpha2;
        ratio_ = Ratio;
        Changed();
    }
    void SetRange(double Lowest, double Highest) override {
        if (!std::isfinite(Lowest) || !std::isfinite(Highest) || Lowest >= Highest)
            Refuse("SetRange", "lowest not below highest");
        if (Lowest == lo_ && Highest == hi_) return;
        lo_ = Lowest;
        hi_ = Highest;
        Changed();
    }
    void SetDataSourceKind(std::int32_t Kind) override {
        if (Kind < 1 || Kind > 3) Refuse("SetDataSourceKind", "kind not 1, 2 or 3");
        if (Kind == dataSource_) return;
        dataSource_ = Kind;
        Changed();
    }
    void SetFomMultiPhase(std::int32_t MultiPhase) override { SetScoreOption(multiPhase_, MultiPhase != 0); }
    void SetFeatureWidth(double Width) override {
        if (!std::isfinite(Width) || Width < 0) Refuse("SetFeatureWidth", "width negative");
        if (Width == featureWidth_) return;
        featureWidth_ = Width;
        Changed();
    }
    void SetAllowPatternShift(bool Value) override {
        SetScoreOption(allowShift_, Value);
        UpdateSearchPath();
    }
    void SetMatchIntensity(bool Value) override { SetScoreOption(matchIntensity_, Value); }
    void SetAutoResidue(bool Value) override { SetScoreOption(autoResidue_, Value); }
    void SetPeaks(std::span<const double> Positions, std::span<const double> Intensities,
                  std::int32_t Count) override {
        CheckCount("SetPeaks", Count, std::min(Positions.size(), Intensities.size()), kMaxInput);
        peakX_.assign(Positions.begin(), Positions.begin() + Count);
        peakY_.assign(Intensities.begin(), Intensities.begin() + Count);
        Changed();
    }
    void Initialize(std::int32_t) override {}

    // ---- Search ------------------------------------------------------------------------------
    void NewSearch() override {
        survivors_.clear();
        candidates_.clear();
        index_.clear();
        next_ = 0;
        searching_ = true;
        scoresDirty_ = true;
    }
    void AddStrongestLines(std::int32_t PDFNumber, std::int32_t RecordNumber, std::span<const std::uint16_t> D,
                           std::span<const std::uint16_t> Intensities, std::int32_t LineCount) override {
        // Every call ends in a tail call or a return, so that the many records that fail on the
        // counts below cost no more than the counting.
        if (static_cast<std::uint32_t>(LineCount) > static_cast<std::uint32_t>(kEngineStrongestLines) ||
            static_cast<std::size_t>(LineCount) > D.size() || static_cast<std::size_t>(LineCount) > Intensities.size() ||
            searchPath_ > kShiftSearch) [[unlikely]]
            return AddAfterChecks(PDFNumber, RecordNumber, D, Intensities, LineCount);
        // First what the lines meet (integers only): most records fail on the count of lines
        // hit (or, with a shift, of lines that could be hit) and need no weights at all. Without
        // observed lines no line is hit nor reachable, and every record fails.
        const std::uint16_t* const d = D.data();
        if (searchPath_ != kPlainSearch) return AddWithShift(PDFNumber, RecordNumber, d, Intensities.data(), LineCount);
        // Without a shift only the lines in range and hit count, from a byte table that stays
        // close in the cache.
        const std::uint8_t* const hitClass = hitClassOfCode_.data();
        std::uint32_t counts = 0;  // lines in range in the low four bits, hit in the next four
        if (LineCount == kEngineStrongestLines) {
            counts = PlainCountsOfEight(hitClass, d);
        } else {
            for (int k = 0; k < LineCount; ++k) counts += hitClass[d[k]];
        }
        if (!kPlainCountsPass[counts]) return;
        return ScoreRecord(PDFNumber, RecordNumber, d, Intensities.data(), LineCount, counts, false);
    }
    // One call for many records: each goes the way of AddStrongestLines above, without a call
    // through the interface per record.
    void AddStrongestLinesBlock(std::span<const TEngineStrongestLines> Records) override {
        // The records are read ahead by software: the hardware's prefetch stops at page
        // boundaries, and a search over a block resident in memory then waits on every new page.
        constexpr std::size_t kAhead = 4096 / sizeof(TEngineStrongestLines);
        const std::size_t count = Records.size();
        const TEngineStrongestLines* const records = Records.data();
        if (searchPath_ == kPlainSearch) {
            // Without a shift, a record of eight lines goes the way AddStrongestLines takes it,
            // with the table in a register for the whole block.
            const std::uint8_t* const hitClass = hitClassOfCode_.data();
            for (std::size_t n = 0; n < count; ++n) {
                if (n + kAhead < count) __builtin_prefetch(records + n + kAhead);
                const TEngineStrongestLines& r = records[n];
                if (r.LineCount != kEngineStrongestLines) [[unlikely]] {
                    Engine::AddStrongestLines(r.PDFNumber, r.RecordNumber, r.D, r.Intensities, r.LineCount);
                    continue;
                }
                const std::uint16_t* const d = r.D.data();
                const std::uint32_t counts = PlainCountsOfEight(hitClass, d);
                if (kPlainCountsPass[counts])
                    ScoreRecord(r.PDFNumber, r.RecordNumber, d, r.Intensities.data(), r.LineCount, counts, false);
            }
            return;
        }
        for (std::size_t n = 0; n < count; ++n) {
            if (n + kAhead < count) __builtin_prefetch(records + n + kAhead);
            const TEngineStrongestLines& r = records[n];
            Engine::AddStrongestLines(r.PDFNumber, r.RecordNumber, r.D, r.Intensities, r.LineCount);
        }
    }
    // AddStrongestLines with a shift, after the checks: out of line, so that the search without
    // a shift needs no more registers than its counting (and saves none).
    [[gnu::noinline]] void AddWithShift(std::int32_t PDFNumber, std::int32_t RecordNumber, const std::uint16_t* d,
                                        const std::uint16_t* intensities, std::int32_t LineCount) {
        // With a shift: the lines in range and hit, and for each shift bin the lines that a
        // shift in the bin could put onto an observed line, counted side by side (shiftCountsOfCode_).
        const std::uint64_t* const shiftCounts = shiftCountsOfCode_.data();
        std::uint64_t sum = 0;
        if (LineCount == kEngineStrongestLines) {
            sum = (shiftCounts[d[0]] + shiftCounts[d[1]]) + (shiftCounts[d[2]] + shiftCounts[d[3]]) +
                  ((shiftCounts[d[4]] + shiftCounts[d[5]]) + (shiftCounts[d[6]] + shiftCounts[d[7]]));
        } else {
            for (int k = 0; k < LineCount; ++k) sum += shiftCounts[d[k]];
        }
        const auto counts = static_cast<std::uint32_t>(sum & 0xFFu);  // as lineClassOfCode_ sums them
        const int inRange = static_cast<int>(counts & 15u);
        const int hits = static_cast<int>(counts >> kHitShift);
        if (inRange == 0) return;
        const int needed = std::min(3, inRange);
        const bool tryShift = hits < inRange;
        if (hits < needed) {
            // Only a shift can save the record: it needs a bin with at least `needed` lines (a
            // count of at least `needed` sets the count's top bit when 8 - needed is added), and
            // the shifts tried are those of the first two lines in range (pivots) onto the
            // observed lines near them.
            std::uint64_t bins = (sum + static_cast<std::uint64_t>(8 - needed) * kEveryCount) & kBinTopBits;
            if (LineCount >= 2 && (shiftCounts[d[0]] & shiftCounts[d[1]] & kInRange))
                bins &= pivotBinsOfCode_[d[0]] | pivotBinsOfCode_[d[1]];
            if (bins == 0) return;
        }
        return ScoreRecord(PDFNumber, RecordNumber, d, intensities, LineCount, counts, tryShift);
    }
    // AddStrongestLines with the checks of its arguments and the tables built first.
    [[gnu::noinline]] void AddAfterChecks(std::int32_t PDFNumber, std::int32_t RecordNumber, std::span<const std::uint16_t> D,
                                          std::span<const std::uint16_t> Intensities, std::int32_t LineCount) {
        CheckCount("AddStrongestLines", LineCount, std::min(D.size(), Intensities.size()), kEngineStrongestLines);
        EnsureGeometry();
        UpdateSearchPath();
        Engine::AddStrongestLines(PDFNumber, RecordNumber, D, Intensities, LineCount);
    }
    // The rest of AddStrongestLines for the few records that pass the counts: kept out of line,
    // so that the many that do not pay nothing for it. `counts` holds the lines in range and
    // hit (the low eight bits of summed hitClassOfCode_ or shiftCountsOfCode_ entries).
    [[gnu::noinline]] void ScoreRecord(std::int32_t PDFNumber, std::int32_t RecordNumber, const std::uint16_t* d,
                                       const std::uint16_t* intensities, std::int32_t LineCount, std::uint32_t counts,
                                       bool tryShift) {
        const int inRange = static_cast<int>(counts & 15u);
        int hits = static_cast<int>((counts >> kHitShift) & 15u);
        const int needed = std::min(3, inRange);
        const std::uint16_t* const lineClass = lineClassOfCode_.data();
        const std::array<double, 65536>& roots = SquareRootsOfIntensities();
        // A shift is tried from the observed lines around the two strongest lines in range;
        // without any there, the shift search would find only no shift.
        bool pivots = false;
        if (tryShift) {
            unsigned pivot = 0, seen = 0;
            for (int k = 0; k < LineCount; ++k) {
                const unsigned kind = lineClass[d[k]];
                pivot |= static_cast<unsigned>(seen < 2) & (kind >> kPivotShift);
                seen += kind & kInRange;
            }
            pivots = (pivot & 1u) != 0;
            if (!pivots && hits < needed) return;
        }

        // Each line inside the range weighs √I, summed in line order. The sums take +0 for the
        // lines that do not count, which leaves them exactly as they are, without branches. Only
        // a pattern whose lines that could be hit within the largest shift weigh half of all is
        // worth a shift search.
        double weights[kEngineStrongestLines];
        double total = 0, hitWeight = 0, reachable = 0;
        for (int k = 0; k < LineCount; ++k) {
            const std::uint16_t kind = lineClass[d[k]];
            const double root = roots[intensities[k]];
            // Times 1 or 0 (the flag as a number): the same values as a choice, which the
            // compiler would make a branch on flags no branch predictor can guess.
            weights[k] = root * static_cast<double>(kind & kInRange);
            total += weights[k];
            hitWeight += root * static_cast<double>((kind >> kHitShift) & 1u);
            reachable += root * static_cast<double>((kind >> kReachableShift) & 1u);
        }
        if (tryShift && reachable < 0.5 * total) return;
        if (pivots) {
            // The first two lines in range, which the shifts are tried from, and the lines in
            // range with observed lines near them, the only ones a shift can put onto one: a
            // line without leaves every sum of the shift search as it is.
            const SearchCode* const codes = searchCodes_.data();
            SearchCode pivotLines[3];               // NOLINT: filled below
            SearchCode lines[kEngineStrongestLines];  // NOLINT: filled below
            int pivotCount = 0, n = 0;
            for (int k = 0; k < LineCount; ++k) {
                const SearchCode& code = codes[d[k] & (kCodeCount - 1)];  // codes of 32768 on are outside
                const int inside = lineClass[d[k]] & kInRange;
                pivotLines[std::min(pivotCount, 2)] = code;
                pivotCount += inside;
                lines[n] = code;
                weights[n] = weights[k];
                n += inside & static_cast<int>(code.count != 0);
            }
            const Shifted best =
                BestRecordShift(pivotLines, std::min(pivotCount, 2), lines, weights, n, Shifted{0, hitWeight, hits});
            if (best.weight > hitWeight) {
                hitWeight = best.weight;
                hits = best.hits;
            }
        }
        if (hits < std::min(3, inRange) || hitWeight < 0.5 * total || total <= 0) return;
        survivors_.push_back({hitWeight / total, PDFNumber, RecordNumber});
    }
    void MatchPattern(std::int32_t PDFNumber, std::span<const std::uint16_t> D,
                      std::span<const std::uint16_t> Intensities, std::int32_t LineCount) override {
        SetCandidateLines(CopyLines("MatchPattern", D, Intensities, LineCount, kEngineMaxLines), PDFNumber);
    }
    void EndSearch() override {
        searching_ = false;
        std::stable_sort(survivors_.begin(), survivors_.end(), [](const Survivor& a, const Survivor& b) {
            if (a.fraction != b.fraction) return a.fraction > b.fraction;
            return a.record < b.record;
        });
        for (const Survivor& s : survivors_) {
            if (candidates_.size() >= kMaxSurvivors) break;
            if (index_.contains(s.pdf)) continue;
            index_.emplace(s.pdf, candidates_.size());
            Entry e;
            e.pdf = s.pdf;
            e.record = s.record;
            candidates_.push_back(std::move(e));
        }
        survivors_.clear();
        survivors_.shrink_to_fit();
        next_ = 0;
        scoresDirty_ = true;
    }
    void EndMatch() override { scoresDirty_ = true; }
    std::int32_t GetCandidateCount() override { return static_cast<std::int32_t>(candidates_.size()); }
    std::int32_t GetAcceptedCount() override { return static_cast<std::int32_t>(accepted_.size()); }

    // ---- Scores -------------------------------------------------------------------------------
    TEngineScores GetCandidateScores(std::int32_t PDFNumber) override {
        auto it = index_.find(PDFNumber);
        if (it == index_.end()) Refuse("GetCandidateScores", "no candidate " + std::to_string(PDFNumber));
        Rescore();
        return candidates_[it->second].result.scores;
    }
    TEngineScores GetAcceptedScores(std::int32_t PDFNumber) override {
        Entry* e = FindAccepted(PDFNumber);
        if (!e) Refuse("GetAcceptedScores", "no accepted pattern " + std::to_string(PDFNumber));
        Rescore();
        return e->result.scores;
    }

    // ---- Acceptance ---------------------------------------------------------------------------
    bool AcceptCandidateByNumber(std::int32_t PDFNumber) override {
        if (accepted_.size() >= kEngineMaxFullyAccepted) return false;
        if (Promote(PDFNumber, nullptr)) return true;
        if (FindAccepted(PDFNumber)) return false;
        auto it = index_.find(PDFNumber);
        if (it == index_.end() || !candidates_[it->second].hasLines) return false;
        Entry e = candidates_[it->second];
        e.result = Result{};
        accepted_.push_back(std::move(e));
        scoresDirty_ = true;
        return true;
    }
    bool AcceptPattern(std::int32_t PDFNumber, std::span<const std::uint16_t> D,
                       std::span<const std::uint16_t> Intensities, std::int32_t LineCount) override {
        Lines lines = CopyLines("AcceptPattern", D, Intensities, LineCount, kEngineMaxLines);
        if (accepted_.size() >= kEngineMaxFullyAccepted) return false;
        if (Promote(PDFNumber, &lines)) return true;
        if (FindAccepted(PDFNumber)) return false;
        Entry e;
        e.pdf = PDFNumber;
        e.hasLines = true;
        e.lines = std::move(lines);
        accepted_.push_back(std::move(e));
        scoresDirty_ = true;
        return true;
    }
    bool UnacceptPattern(std::int32_t PDFNumber) override { return Remove(accepted_, PDFNumber); }

    void SetScan(double FirstTwoTheta, double Step, std::span<const double> Counts, std::int32_t Points) override {
        StoreScan("SetScan", FirstTwoTheta, Step, Counts, {}, Points, true, lambda2_ > 0);
    }
    void SetScanWithESD(double FirstTwoTheta, double Step, std::span<const double> Counts,
                        std::span<const double> ESD, std::int32_t Points, bool BackgroundIncluded,
                        bool KAlpha2Present) override {
        if (ESD.size() < static_cast<std::size_t>(std::max(Points, 0))) Refuse("SetScanWithESD", "ESD array too short");
        StoreScan("SetScanWithESD", FirstTwoTheta, Step, Counts, ESD, Points, BackgroundIncluded, KAlpha2Present);
    }
    void SetTwoThetaShift(double Shift) override {
        if (!std::isfinite(Shift)) Refuse("SetTwoThetaShift", "invalid shift");
        if (Shift == knownShift_) return;
        knownShift_ = Shift;
        Changed();
    }
    void UnacceptAll() override {
        accepted_.clear();
        scoresDirty_ = true;
    }
    void RemoveAllCandidates() override {
        candidates_.clear();
        index_.clear();
        next_ = 0;
        scoresDirty_ = true;
    }
    bool GetNextCandidate(std::int32_t& PDFNumber, std::int32_t& RecordNumber) override {
        if (searching_ || next_ >= candidates_.size()) return false;
        PDFNumber = candidates_[next_].pdf;
        RecordNumber = candidates_[next_].record;
        ++next_;
        return true;
    }
    bool AcceptExtra(std::int32_t PDFNumber) override {
        if (FindAccepted(PDFNumber)) return false;
        auto it = index_.find(PDFNumber);
        if (it == index_.end() || !candidates_[it->second].hasLines) return false;
        Entry e = candidates_[it->second];
        e.result = Result{};
        extras_.push_back(std::move(e));
        scoresDirty_ = true;
        return true;
    }
    bool UnacceptExtra(std::int32_t PDFNumber) override { return Remove(extras_, PDFNumber); }
    void UnacceptAllExtra() override {
        extras_.clear();
        scoresDirty_ = true;
    }
    void SetDemoteUnmatchedStrong(bool Value) override { SetScoreOption(demote_, Value); }

    // ---- Lines and positions --------------------------------------------------------------------
    std::int32_t GetLineCount(std::int32_t PDFNumber) override {
        const Entry* e = FindAny(PDFNumber);
        return e && e->hasLines ? static_cast<std::int32_t>(e->lines.d.size()) : 0;
    }
    std::int32_t GetLines(std::int32_t PDFNumber, std::span<std::uint16_t> D, std::span<std::uint16_t> Intensities,
                          std::span<bool> Matched, std::int32_t Capacity) override {
        if (Capacity < 0 || static_cast<std::size_t>(Capacity) > std::min({D.size(), Intensities.size(), Matched.size()}))
            Refuse("GetLines", "capacity larger than the arrays");
        Rescore();
        const Entry* e = FindAny(PDFNumber);
        if (!e || !e->hasLines) return 0;
        const auto n = std::min(static_cast<std::size_t>(Capacity), e->lines.d.size());
        for (std::size_t k = 0; k < n; ++k) {
            D[k] = e->lines.d[k];
            Intensities[k] = e->lines.intensity[k];
            Matched[k] = k < e->result.matched.size() && e->result.matched[k];
        }
        return static_cast<std::int32_t>(n);
    }
    std::int32_t GetPatternsAtPosition(double TwoTheta, std::span<std::int32_t> PDFNumbers,
                                       std::int32_t Capacity) override {
        if (Capacity < 0 || static_cast<std::size_t>(Capacity) > PDFNumbers.size())
            Refuse("GetPatternsAtPosition", "capacity larger than the array");
        Rescore();
        std::int32_t n = 0;
        const double window = Window(TwoTheta);
        auto visit = [&](const std::vector<Entry>& list) {
            for (const Entry& e : list) {
                if (n >= Capacity) return;
                const bool scored = e.result.scores.Score >= 0;
                const double shift = scored ? e.result.scores.Shift : 0, cell = scored ? e.result.cell : 0;
                for (std::uint16_t c : e.lines.d) {
                    const double t = WithCell(TwoThetaOfCode(c), cell) + shift;
                    if (std::isfinite(t) && std::abs(t - TwoTheta) <= window) {
                        PDFNumbers[static_cast<std::size_t>(n++)] = e.pdf;
                        break;
                    }
                }
            }
        };
        visit(accepted_);
        visit(extras_);
        return n;
    }
    void LoadCandidate(std::int32_t PDFNumber, std::span<const std::uint16_t> D,
                       std::span<const std::uint16_t> Intensities, std::int32_t LineCount) override {
        SetCandidateLines(CopyLines("LoadCandidate", D, Intensities, LineCount, kEngineMaxLines), PDFNumber);
    }
    double GetEngineFeatureWidth() override { return EstimatedWidth(); }
    void LockUpdates(bool) override {}

private:
    static constexpr int kOutside = -2;  // code outside the range (or not reflecting)
    static constexpr int kNoHit = -1;
    // What a coded line meets in the search phase (lineClassOfCode_): flags in three 4-bit
    // fields, so that adding the entries of a record's lines (at most 8) counts its lines in
    // range, hit and reachable at once.
    static constexpr unsigned kHitShift = 4, kReachableShift = 8, kPivotShift = 12;
    static constexpr std::uint16_t kInRange = 1;                        // inside the range
    static constexpr std::uint16_t kHit = 1u << kHitShift;              // an observed line in its window
    static constexpr std::uint16_t kReachable = 1u << kReachableShift;  // one within the largest shift
    static constexpr std::uint16_t kPivot = 1u << kPivotShift;          // one within the largest shift alone

    struct Shifted {
        double shift = 0;
        double weight = 0;
        int hits = 0;
    };
    // A code of the range as the shift search of the search phase needs it: its 2θ, its window
    // and the observed lines (first, count) within the largest shift and the window of it.
    static constexpr std::uint32_t kNearLines = 2;
    struct SearchCode {
        double t;
        double window;
        std::uint32_t first;
        std::uint32_t count;
    };

    // What the search with a shift counts of a line (shiftCountsOfCode_), in sixteen four-bit
    // counts that the entries of a record's lines (at most 8) add up without carry: the first
    // two are kInRange and kHit as in lineClassOfCode_, the others the kShiftBins shift bins,
    // 1 where a shift in the bin puts the line within its window of an observed line. As pivot
    // bins (pivotBinsOfCode_), the top bit of a bin's count marks a bin holding a shift that
    // puts the line onto an observed line.
    static constexpr int kShiftBins = 14;
    static constexpr std::uint64_t kEveryCount = 0x1111111111111111u, kBinTopBits = 0x8888888888888800u;

    // What AddStrongestLines does with a record: count its lines for the search without or with
    // a shift, or build the tables first.
    static constexpr std::uint8_t kPlainSearch = 0, kShiftSearch = 1, kTablesFirst = 2;
    // The shift bins are built for the first search with a shift after the tables changed; a
    // failure leaves the path at kTablesFirst, never at a search without its tables.
    void UpdateSearchPath() {
        const std::uint8_t path = geometryDirty_ ? kTablesFirst : allowShift_ ? kShiftSearch : kPlainSearch;
        searchPath_ = kTablesFirst;
        if (path == kShiftSearch && !shiftBinsBuilt_) BuildShiftBins();
        searchPath_ = path;
    }
    // The hitClassOfCode_ entries of eight lines, summed.
    static std::uint32_t PlainCountsOfEight(const std::uint8_t* hitClass, const std::uint16_t* d) {
        return (std::uint32_t{hitClass[d[0]]} + hitClass[d[1]]) + (std::uint32_t{hitClass[d[2]]} + hitClass[d[3]]) +
               ((std::uint32_t{hitClass[d[4]]} + hitClass[d[5]]) + (std::uint32_t{hitClass[d[6]]} + hitClass[d[7]]));
    }
    // Whether a record whose summed hitClassOfCode_ entries are the index passes the counts:
    // lines in range (low four bits), hits (high four) at least min(3, lines in range).
    static constexpr std::array<bool, 256> kPlainCountsPass = [] {
        std::array<bool, 256> pass{};
        for (int counts = 0; counts < 256; ++counts) {
            const int inRange = counts & 15, hits = counts >> 4;
            pass[static_cast<std::size_t>(counts)] = inRange > 0 && hits >= std::min(3, inRange);
        }
        return pass;
    }();

    void Changed() {
        geometryDirty_ = true;
        searchPath_ = kTablesFirst;
        scoresDirty_ = true;
    }
    // An option that only the scores depend on; an unchanged value changes nothing.
    void SetScoreOption(bool& option, bool value) {
        if (option == value) return;
        option = value;
        scoresDirty_ = true;
    }


    void StoreScan(const char* member, double first, double step, std::span<const double> counts,
                   std::span<const double> esd, std::int32_t points, bool backgroundIncluded, bool kAlpha2) {
        CheckCount(member, points, counts.size(), kMaxInput);
        if (points > 0 && (!std::isfinite(first) || !std::isfinite(step) || step <= 0))
            Refuse(member, "step not positive");
        scanFirst_ = first;
        scanStep_ = step;
        scanCounts_.assign(counts.begin(), counts.begin() + points);
        if (esd.empty()) scanEsd_.clear();
        else scanEsd_.assign(esd.begin(), esd.begin() + points);
        backgroundIncluded_ = backgroundIncluded;
        scanKAlpha2_ = kAlpha2;
        widthKnown_ = false;
        Changed();
    }

    // The width estimated from the scan alone, once per scan: asked for on every change of a
    // document, it must not build the observed lines as well.
    double EstimatedWidth() {
        if (!widthKnown_) {
            estimatedWidth_ = EstimateWidth();
            widthKnown_ = true;
        }
        return estimatedWidth_;
    }

    double Width() const { return featureWidth_ > 0 ? featureWidth_ : (estimatedWidth_ > 0 ? estimatedWidth_ : kDefaultFeatureWidth); }

    // The matching window at a 2θ (degrees).
    double Window(double twoTheta) const {
        const double theta = std::clamp(twoTheta, 0.0, 179.0) / 2.0 / kDeg;
        return 0.5 * Width() + 2.0 * std::tan(theta) * kRelativeDTolerance * kDeg;
    }

    // How far (degrees) a cell kCellTolerance off the pattern's may move a line at a 2θ: a
    // relative change ε of d moves it by about 2 tan θ · ε radians, with room for the curvature.
    double CellReach(double twoTheta) const {
        const double theta = std::clamp(twoTheta - knownShift_, 0.0, 179.0) / 2.0 / kDeg;
        return 1.5 * 2.0 * std::tan(theta) * kCellTolerance * kDeg;
    }
    // The 2θ of a line at t (degrees, the known shift included) when the sample's d-spacings are
    // (1 + cell) times the pattern's.
    double WithCell(double t, double cell) const {
        if (cell == 0 || !std::isfinite(t)) return t;
        const double s = std::sin((t - knownShift_) / 2.0 / kDeg) / (1.0 + cell);
        // Beyond 180°: past every range.
        return std::abs(s) < 1.0 ? 2.0 * std::asin(s) * kDeg + knownShift_ : std::numeric_limits<double>::infinity();
    }
    // The relative d offset that puts a line at t onto an observed line at x.
    double CellOnto(double t, double x) const {
        const double sx = std::sin((x - knownShift_) / 2.0 / kDeg);
        return sx > 0 ? std::sin((t - knownShift_) / 2.0 / kDeg) / sx - 1.0 : std::numeric_limits<double>::infinity();
    }

    double TwoThetaOfCode(std::uint16_t c) {
        EnsureGeometry();
        return c < kCodeCount ? twoThetaOfCode_[c] : std::numeric_limits<double>::quiet_NaN();
    }

    // Rebuilds the observed lines and the code tables when the data or options changed.
    void EnsureGeometry() {
        if (geometryDirty_) [[unlikely]] RebuildGeometry();
    }
    // Rebuilds every table; the tables count as built only when all of them are.
    void RebuildGeometry() {
        estimatedWidth_ = EstimatedWidth();
        BuildObserved();
        // Lines beyond the measured extent cannot be judged: the range shrinks to the scan (when
        // it is used) and the peaks.
        double from = lo_, to = hi_;
        bool extent = false;
        double extentLo = 0, extentHi = 0;
        auto include = [&](double a, double b) {
            extentLo = extent ? std::min(extentLo, a) : a;
            extentHi = extent ? std::max(extentHi, b) : b;
            extent = true;
        };
        if (dataSource_ != 2 && !scanCounts_.empty())
            include(scanFirst_, scanFirst_ + static_cast<double>(scanCounts_.size() - 1) * scanStep_);
        if (dataSource_ != 1)
            for (double x : peakX_)
                if (std::isfinite(x)) include(x - 2.0 * Window(x), x + 2.0 * Window(x));
        if (extent) {
            from = std::max(from, extentLo);
            to = std::min(to, extentHi);
        }
        from_ = from;
        to_ = to;
        // Sized for every 16-bit code, so that the search phase may read any code's entries.
        twoThetaOfCode_.assign(65536, std::numeric_limits<double>::quiet_NaN());
        nearestOfCode_.assign(kCodeCount, kOutside);
        lineClassOfCode_.assign(65536, 0);  // every 16-bit code; those of 32768 and above are outside
        windowOfCode_.assign(65536, 0.0);
        for (int c = 1; c < kCodeCount; ++c) {
            const double q = lambda1_ * c / (2.0 * kCodeScale);
            if (q >= 1.0) break;
            const double t = 2.0 * std::asin(q) * kDeg + knownShift_;
            twoThetaOfCode_[static_cast<std::size_t>(c)] = t;
            if (t < from || t > to) continue;
            const double window = Window(t);
            const int nearest = NearestWithin(t, window);
            nearestOfCode_[static_cast<std::size_t>(c)] = nearest;
            lineClassOfCode_[static_cast<std::size_t>(c)] = nearest >= 0 ? kInRange | kHit : kInRange;
            windowOfCode_[static_cast<std::size_t>(c)] = window;
            auto it = std::lower_bound(observedX_.begin(), observedX_.end(), t - MaxShift() - window);
            if (it != observedX_.end() && *it <= t + MaxShift() + window)
                lineClassOfCode_[static_cast<std::size_t>(c)] |= kReachable;
            // The test of BestShift for the shifts a pivot line offers, with the same values.
            const double maxShift = MaxShift();
            it = std::lower_bound(observedX_.begin(), observedX_.end(), t - maxShift);
            if (it != observedX_.end() && *it <= t + maxShift) lineClassOfCode_[static_cast<std::size_t>(c)] |= kPivot;
        }
        shiftBinsBuilt_ = false;
        hitClassOfCode_.assign(65536, 0);
        for (std::size_t c = 0; c < hitClassOfCode_.size(); ++c)
            hitClassOfCode_[c] = static_cast<std::uint8_t>((lineClassOfCode_[c] & kInRange) | ((lineClassOfCode_[c] & kHit) ? 16u : 0u));
        BuildSearchCodes();
        geometryDirty_ = false;
        UpdateSearchPath();
    }

    // The shift bins of the search phase (shiftCountsOfCode_, pivotBinsOfCode_). The shifts a
    // record may be tried at, |s| <= MaxShift(), fall into kShiftBins bins of equal width (with
    // room for rounding); a code's hit bins are those holding a shift that puts it within its
    // window of an observed line, its pivot bins those holding a shift that puts it onto one.
    // Both are wider than needed by the rounding room, never narrower, so that a record none
    // of whose bins has enough lines can be passed over without changing any result.
    void BuildShiftBins() {
        constexpr double room = 1e-6;  // degrees; far beyond the rounding of t + s
        const double maxShift = MaxShift(), reach = maxShift + room, binWidth = 2.0 * reach / kShiftBins;
        auto bin = [&](double s) {
            return static_cast<int>(std::clamp(std::floor((s + reach) / binWidth), 0.0, double{kShiftBins - 1}));
        };
        // The counts of the bins from the one of lo to the one of hi, each set to `value`.
        auto mark = [&](double lo, double hi, std::uint64_t value) {
            std::uint64_t counts = 0;
            if (hi < -reach || lo > reach) return counts;
            for (int b = bin(lo), last = bin(hi); b <= last; ++b) counts |= value << (4 * (b + 2));  // after kInRange, kHit
            return counts;
        };
        shiftCountsOfCode_.assign(65536, 0);
        pivotBinsOfCode_.assign(kCodeCount, 0);
        for (std::size_t c = 0; c < kCodeCount; ++c) {
            const std::uint16_t kind = lineClassOfCode_[c];
            if (!(kind & kInRange)) continue;
            std::uint64_t counts = kind & (kInRange | kHit), pivots = 0;
            const double t = twoThetaOfCode_[c], window = windowOfCode_[c];
            auto it = std::lower_bound(observedX_.begin(), observedX_.end(), t - reach - window);
            for (; it != observedX_.end() && *it <= t + reach + window; ++it) {
                const double s = *it - t;
                counts |= mark(s - window - room, s + window + room, 1);
                if (std::abs(s) <= reach) pivots |= mark(s - room, s + room, 8);
            }
            shiftCountsOfCode_[c] = counts;
            pivotBinsOfCode_[c] = pivots;
        }
        shiftBinsBuilt_ = true;
    }

    // The codes as the shift search of the search phase needs them (SearchCode).
    void BuildSearchCodes() {
        paddedObservedX_ = observedX_;
        paddedObservedX_.resize(observedX_.size() + kNearLines, std::numeric_limits<double>::quiet_NaN());
        searchCodes_.assign(kCodeCount, SearchCode{});
        const double maxShift = MaxShift();
        for (std::size_t c = 0; c < searchCodes_.size(); ++c) {
            if (!(lineClassOfCode_[c] & kInRange)) continue;
            SearchCode& code = searchCodes_[c];
            code.t = twoThetaOfCode_[c];
            code.window = windowOfCode_[c];
            // With room for the rounding of t + shift: the exact tests are made on the lines.
            const double reach = maxShift + code.window + 1e-6;
            const auto lo = std::lower_bound(observedX_.begin(), observedX_.end(), code.t - reach);
            const auto hi = std::upper_bound(lo, observedX_.end(), code.t + reach);
            code.first = static_cast<std::uint32_t>(lo - observedX_.begin());
            code.count = static_cast<std::uint32_t>(hi - lo);
        }
    }

    bool HasData() const {
        const bool peaks = !peakX_.empty();
        const bool scan = !scanCounts_.empty();
        switch (dataSource_) {
            case 1: return scan;
            case 2: return peaks;
            default: return scan || peaks;
        }
    }

    void BuildObserved() {
        std::vector<std::pair<double, double>> lines;
        if (dataSource_ != 1)
            for (std::size_t i = 0; i < peakX_.size(); ++i)
                if (std::isfinite(peakX_[i]) && std::isfinite(peakY_[i]) && peakY_[i] > 0 && peakX_[i] >= lo_ &&
                    peakX_[i] <= hi_)
                    lines.emplace_back(peakX_[i], peakY_[i]);
        if (dataSource_ != 2) {
            const std::size_t fromPeaks = lines.size();
            std::vector<double> peakPositions;
            for (std::size_t i = 0; i < fromPeaks; ++i) peakPositions.push_back(lines[i].first);
            std::sort(peakPositions.begin(), peakPositions.end());
            for (const auto& [x, y] : ProfileMaxima()) {
                if (x < lo_ || x > hi_) continue;
                auto it = std::lower_bound(peakPositions.begin(), peakPositions.end(), x - Window(x));
                if (it != peakPositions.end() && *it <= x + Window(x)) continue;  // a peak stands there
                lines.emplace_back(x, y);
            }
        }
        std::sort(lines.begin(), lines.end());
        observedX_.clear();
        observedY_.clear();
        double maxY = 0;
        for (const auto& l : lines) maxY = std::max(maxY, l.second);
        minObserved_ = 1000;
        observedScale_ = 0;
        for (const auto& [x, y] : lines) {
            observedX_.push_back(x);
            observedY_.push_back(y * 1000.0 / maxY);
            observedScale_ = 1000.0 / maxY;
            minObserved_ = std::min(minObserved_, y * 1000.0 / maxY);
        }
        // Share of the observed range that the windows cover: the chance of a coincidence.
        coincidence_ = 0;
        if (!observedX_.empty()) {
            double covered = 0;
            for (double x : observedX_) covered += 2.0 * Window(x);
            const double span = std::max(observedX_.back() - observedX_.front(), 20.0);
            coincidence_ = std::clamp(covered / span, 0.0, 0.9);
        }
        BuildGrid();
    }

    // Whether a line of the given intensity (per mille of the strongest observed line) at t would
    // show in the data. Not when it lies below the detection limit of the scan there, three
    // standard deviations of the counts (L. A. Currie, Anal. Chem. 40 (1968) 586), nor when it
    // lies in the profile of a stronger observed line (or of that line's Kα2 component): the
    // Lorentzian tail of that line, y / (1 + (2d / w)²) at the distance d with w the feature
    // width, is at least as high as the line itself. Such a line is unresolved and cannot count
    // against a phase, the way figures of merit count only the lines that could be resolved
    // (G. S. Smith, R. L. Snyder, J. Appl. Cryst. 12 (1979) 60).
    bool Observable(double t, double intensity) const {
        if (intensity < DetectionLimit(t)) return false;
        return !AnyProfileAt(t, intensity, [intensity](double height) { return height >= intensity; });
    }

    // Whether a line of the given intensity at t lies within the profile of an unresolved cluster
    // of observed lines: their Lorentzian profiles (and those of their Kα2 components, as in
    // Observable) summed at t stand at least as high as the line. The peak search resolves no line
    // there, whatever lies under the cluster: its lines may be shifted into one maximum or stand
    // as a shoulder that no maximum marks.
    bool InClusterProfile(double t, double intensity) const {
        double sum = 0;
        AnyProfileAt(t, -std::numeric_limits<double>::infinity(), [&](double height) {
            sum += height;
            return sum >= intensity;
        });
        return sum >= intensity;
    }

    // The largest intensity (per mille of the strongest observed line) that a line at t could have
    // and still not show in the data, by the rules of Observable: the detection limit there, the
    // profiles of stronger observed lines, and at least `floor`.
    double HiddenIntensity(double t, double floor) const {
        double hidden = std::max(floor, DetectionLimit(t));
        AnyProfileAt(t, -std::numeric_limits<double>::infinity(), [&hidden](double height) {
            hidden = std::max(hidden, height);
            return false;
        });
        return hidden;
    }

    // The detection limit of the scan at t (per mille of the strongest observed line), three
    // standard deviations of the counts there; minus infinity where the scan gives none.
    double DetectionLimit(double t) const {
        if (dataSource_ != 2 && !scanCounts_.empty() && observedScale_ > 0) {
            const double u = std::nearbyint((t - scanFirst_) / scanStep_);
            if (u >= 0 && u < static_cast<double>(scanCounts_.size())) {
                const auto i = static_cast<std::size_t>(u);
                const double sigma = scanEsd_.empty() ? std::sqrt(std::max(scanCounts_[i], 1.0)) : scanEsd_[i];
                return 3.0 * sigma * observedScale_;
            }
        }
        return -std::numeric_limits<double>::infinity();
    }

    // Calls Visit with the height at t of the Lorentzian profile of each observed line within
    // reach that is stronger than `above`, then of that line's Kα2 component; true as soon as
    // Visit returns true.
    template <class Visit>
    bool AnyProfileAt(double t, double above, Visit visit) const {
        const double w = Width();
        const double reach = 10.0 * w;
        const bool alpha2 = scanKAlpha2_ && lambda2_ > 0 && dataSource_ != 2;
        auto tail = [&](double x, double y) {
            const double d = 2.0 * (t - x) / w;
            return y / (1.0 + d * d);
        };
        auto it = std::lower_bound(observedX_.begin(), observedX_.end(), t - reach);
        for (; it != observedX_.end() && *it <= t + reach; ++it) {
            const double y = observedY_[static_cast<std::size_t>(it - observedX_.begin())];
            if (y <= above) continue;
            if (visit(tail(*it, y))) return true;
            if (alpha2) {
                const double s = lambda2_ / lambda1_ * std::sin(*it / 2.0 / kDeg);
                if (s < 1.0 && visit(tail(2.0 * std::asin(s) * kDeg, ratio_ * y))) return true;
            }
        }
        return false;
    }

    // The index of the observed line nearest to t within the window, else kNoHit.
    int NearestWithin(double t, double window) const {
        auto it = observedX_.begin() + static_cast<std::ptrdiff_t>(LowerBound(t));
        int best = kNoHit;
        double bestDistance = window;
        if (it != observedX_.end() && *it - t <= bestDistance) {
            best = static_cast<int>(it - observedX_.begin());
            bestDistance = *it - t;
        }
        if (it != observedX_.begin() && t - *(it - 1) <= bestDistance) best = static_cast<int>(it - observedX_.begin()) - 1;
        return best;
    }

    // Whether an observed line lies within the window of t: NearestWithin(t, window) >= 0.
    bool HitWithin(double t, double window) const {
        const std::size_t i = LowerBound(t);
        if (i < observedX_.size() && observedX_[i] - t <= window) return true;
        return i > 0 && t - observedX_[i - 1] <= window;
    }

    // The index of the first observed line at or after t: std::lower_bound, started from a grid
    // over the observed range (gridFirst_) instead of a binary search.
    std::size_t LowerBound(double t) const {
        const std::size_t size = observedX_.size();
        if (size == 0 || !(t > observedX_.front())) return std::lower_bound(observedX_.begin(), observedX_.end(), t) - observedX_.begin();
        if (t > observedX_.back()) return size;
        const double cell = (t - observedX_.front()) * gridScale_;
        std::size_t i = gridFirst_[std::min(gridFirst_.size() - 1, static_cast<std::size_t>(cell))];
        while (i > 0 && !(observedX_[i - 1] < t)) --i;
        while (i < size && observedX_[i] < t) ++i;
        return i;
    }
    // The grid of LowerBound, made with the observed lines.
    void BuildGrid() {
        gridFirst_.clear();
        gridScale_ = 0;
        if (observedX_.empty()) return;
        const std::size_t cells = std::clamp<std::size_t>(4 * observedX_.size(), 16, 65536);
        const double span = observedX_.back() - observedX_.front();
        gridScale_ = span > 0 ? static_cast<double>(cells) / span : 0;
        gridFirst_.resize(cells);
        for (std::size_t c = 0; c < cells; ++c) {
            const double at = observedX_.front() + static_cast<double>(c) * (span / static_cast<double>(cells));
            gridFirst_[c] = static_cast<std::size_t>(std::lower_bound(observedX_.begin(), observedX_.end(), at) - observedX_.begin());
        }
    }

    double MaxShift() const { return std::min(1.0, std::max(0.15, 3.0 * Width())); }

    // The sample's cell (a relative d offset within ±kCellTolerance) with the most hit weight among
    // those that put one of the first `pivots` lines onto an observed line; the pattern's own cell
    // (0) unless another brings a tenth of the lines' weight more onto observed lines (a pattern of
    // many lines meets a few more by chance at almost any cell). Another cell is refined to the
    // weighted mean of the cells that put each matched line onto its observed line where that keeps
    // the hit weight.
    // t holds the lines' 2θ, w their weights, win their windows.
    double BestCell(const std::vector<double>& t, const std::vector<double>& w, const std::vector<double>& win,
                    std::size_t n, std::size_t pivots) const {
        const Shifted own = CellTried(t, w, win, n, 0);
        const Shifted best = BestCellTried(t, w, win, n, pivots);
        double all = 0;
        for (std::size_t k = 0; k < n; ++k) all += w[k];
        if (best.shift == 0 || best.weight < own.weight + 0.1 * all) return 0;
        double sum = 0, weight = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const int j = NearestWithin(WithCell(t[k], best.shift), win[k]);
            const double cell = j < 0 ? 0.0 : CellOnto(t[k], observedX_[static_cast<std::size_t>(j)]);
            if (j < 0 || !std::isfinite(cell)) continue;
            sum += w[k] * cell;
            weight += w[k];
        }
        if (weight > 0) {
            const double refined = std::clamp(sum / weight, -kCellTolerance, kCellTolerance);
            if (CellTried(t, w, win, n, refined).weight >= best.weight - 1e-12) return refined;
        }
        return best.shift;
    }
    // The hit weight and hits of the first n lines at a cell (in the field shift).
    Shifted CellTried(const std::vector<double>& t, const std::vector<double>& w, const std::vector<double>& win,
                      std::size_t n, double cell) const {
        Shifted r{cell, 0, 0};
        for (std::size_t k = 0; k < n; ++k)
            if (HitWithin(WithCell(t[k], cell), win[k])) {
                r.weight += w[k];
                ++r.hits;
            }
        return r;
    }
    // The cell with the most hit weight among the pattern's own and those that put one of the first
    // `pivots` lines onto an observed line within ±kCellTolerance (ties: the smaller cell).
    Shifted BestCellTried(const std::vector<double>& t, const std::vector<double>& w, const std::vector<double>& win,
                          std::size_t n, std::size_t pivots) const {
        auto evaluate = [&](double cell) { return CellTried(t, w, win, n, cell); };
        Shifted best = evaluate(0);
        for (std::size_t p = 0; p < std::min(n, pivots); ++p) {
            const double reach = CellReach(t[p]);
            auto it = observedX_.begin() + static_cast<std::ptrdiff_t>(LowerBound(t[p] - reach));
            for (; it != observedX_.end() && *it <= t[p] + reach; ++it) {
                const double cell = CellOnto(t[p], *it);
                if (!(std::abs(cell) <= kCellTolerance)) continue;
                const Shifted r = evaluate(cell);
                if (r.weight > best.weight + 1e-12 ||
                    (std::abs(r.weight - best.weight) <= 1e-12 && std::abs(r.shift) < std::abs(best.shift)))
                    best = r;
            }
        }
        return best;
    }

    // The common shift with the most hit weight among those that put one of the first `pivots`
    // lines onto an observed line (and no shift at all).
    // win holds the window of each line.
    // Unshifted, when given, is what evaluating no shift gives (the caller knows it already).
    Shifted BestShift(const double* t, const double* w, const double* win, int n, int pivots,
                      const Shifted* unshifted = nullptr) const {
        auto evaluate = [&](double s) {
            Shifted r{s, 0, 0};
            for (int k = 0; k < n; ++k)
                if (HitWithin(t[k] + s, win[k])) {
                    r.weight += w[k];
                    ++r.hits;
                }
            return r;
        };
        Shifted best = unshifted ? *unshifted : evaluate(0);
        const double maxShift = MaxShift();
        for (int p = 0; p < std::min(n, pivots); ++p) {
            auto it = observedX_.begin() + static_cast<std::ptrdiff_t>(LowerBound(t[p] - maxShift));
            for (; it != observedX_.end() && *it <= t[p] + maxShift; ++it) {
                const Shifted r = evaluate(*it - t[p]);
                if (r.weight > best.weight + 1e-12 ||
                    (std::abs(r.weight - best.weight) <= 1e-12 && std::abs(r.shift) < std::abs(best.shift)))
                    best = r;
            }
        }
        return best;
    }

    // BestShift(t, w, win, n, 2, &unshifted) for the lines of a strongest-lines record, with the
    // same shifts tried in the same order and the same sums: the shifts come from the first two
    // lines in range (pivots), the sums from the lines in range that have observed lines near
    // them (lines, with their weights w). Whether a line is hit is decided
    // from the observed lines near it (SearchCode) rather than by a search: for x = t + s, the
    // nearest observed lines on either side are those HitWithin looks at, and since rounding is
    // monotonic, |obs - x| <= window holds for some observed line exactly when it holds for one
    // of those two.
    Shifted BestRecordShift(const SearchCode* pivots, int pivotCount, const SearchCode* lines, const double* w, int n,
                            Shifted best) const {
        const double* const obs = observedX_.data();
        const double* const padded = paddedObservedX_.data();
        auto evaluate = [&](double s) {
            Shifted r{s, 0, 0};
            for (int k = 0; k < n; ++k) {
                const double x = lines[k].t + s, window = lines[k].window;
                bool hit = false;
                // At least kNearLines lines, so that the loop mostly runs the same number of times:
                // any more observed lines may be tested, and those past the end are NaN (no hit).
                const std::uint32_t first = lines[k].first, end = first + std::max(lines[k].count, kNearLines);
                for (std::uint32_t j = first; j < end; ++j) {
                    const double o = padded[j];
                    hit |= ((o >= x) & (o - x <= window)) | ((o < x) & (x - o <= window));
                }
                // Times 1 or 0, which leaves the sum as it is without a branch on the hit.
                r.weight += w[k] * static_cast<double>(hit);
                r.hits += hit;
            }
            return r;
        };
        const double maxShift = MaxShift();
        for (int p = 0; p < pivotCount; ++p) {
            const double t = pivots[p].t, lo = t - maxShift, hi = t + maxShift;
            for (std::uint32_t j = pivots[p].first, end = j + pivots[p].count; j < end; ++j) {
                if (obs[j] < lo) continue;
                if (obs[j] > hi) break;
                const Shifted r = evaluate(obs[j] - t);
                if (r.weight > best.weight + 1e-12 ||
                    (std::abs(r.weight - best.weight) <= 1e-12 && std::abs(r.shift) < std::abs(best.shift)))
                    best = r;
            }
        }
        return best;
    }

    // ---- Profile ---------------------------------------------------------------------------------
    // The rolling minimum of v over ±half points (monotonic queue).
    static std::vector<double> RollingMinimum(const std::vector<double>& v, std::size_t half) {
        const std::size_t n = v.size();
        std::vector<double> out(n);
        std::deque<std::size_t> q;
        std::size_t right = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t hiIndex = std::min(n - 1, i + half);
            for (; right <= hiIndex; ++right) {
                while (!q.empty() && v[q.back()] >= v[right]) q.pop_back();
                q.push_back(right);
            }
            while (q.front() + half < i) q.pop_front();
            out[i] = v[q.front()];
        }
        return out;
    }

    static std::vector<double> MovingAverage(const std::vector<double>& v, std::size_t half) {
        const std::size_t n = v.size();
        std::vector<double> prefix(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + v[i];
        std::vector<double> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t a = i >= half ? i - half : 0, b = std::min(n - 1, i + half);
            out[i] = (prefix[b + 1] - prefix[a]) / static_cast<double>(b - a + 1);
        }
        return out;
    }

    std::size_t Points(double degrees) const {
        return static_cast<std::size_t>(std::max(1.0, std::nearbyint(degrees / scanStep_)));
    }

    // Full width at half maximum of the strongest feature above a rolling-minimum baseline.
    double EstimateWidth() const {
        if (scanCounts_.size() < 5) return -1;
        const std::vector<double> base = RollingMinimum(scanCounts_, Points(2.0));
        std::size_t top = 0;
        for (std::size_t i = 0; i < scanCounts_.size(); ++i)
            if (scanCounts_[i] - base[i] > scanCounts_[top] - base[top]) top = i;
        const double half = (scanCounts_[top] - base[top]) / 2.0;
        if (!(half > 0)) return -1;
        auto net = [&](std::size_t i) { return scanCounts_[i] - base[i]; };
        std::size_t l = top, r = top;
        while (l > 0 && net(l) > half) --l;
        while (r + 1 < scanCounts_.size() && net(r) > half) ++r;
        if (net(l) > half || net(r) > half) return -1;
        auto cross = [&](std::size_t inside, std::size_t outside) {
            const double a = net(inside), b = net(outside);
            return static_cast<double>(outside) + (a - half) / (a - b) * (static_cast<double>(inside) - static_cast<double>(outside));
        };
        const double width = (cross(r - 1, r) - cross(l + 1, l)) * scanStep_;
        return width > 0 ? width : -1;
    }

    std::vector<std::pair<double, double>> ProfileMaxima() const {
        std::vector<std::pair<double, double>> maxima;
        const std::size_t n = scanCounts_.size();
        if (n < 5) return maxima;
        const double w = Width();
        const std::vector<double> smooth = MovingAverage(scanCounts_, Points(0.25 * w));
        // Net counts (background removed before) need no baseline of their own.
        const std::vector<double> base =
            backgroundIncluded_ ? RollingMinimum(smooth, Points(5.0 * w)) : std::vector<double>(n, 0.0);
        const std::size_t reach = Points(0.5 * w);
        const double averaged = static_cast<double>(2 * Points(0.25 * w) + 1);
        std::vector<std::pair<double, double>> found;  // position, net height
        double strongest = 0;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double net = smooth[i] - base[i];
            if (!(net > 0)) continue;
            const std::size_t a = i >= reach ? i - reach : 0, b = std::min(n - 1, i + reach);
            bool top = true;
            for (std::size_t j = a; j <= b && top; ++j)
                if (smooth[j] > smooth[i] || (smooth[j] == smooth[i] && j < i)) top = false;
            if (!top) continue;
            const double sigma = scanEsd_.empty() ? std::sqrt(std::max(scanCounts_[i], 1.0) / averaged)
                                                  : std::max(scanEsd_[i], 1e-9) / std::sqrt(averaged);
            if (net <= 3.0 * sigma) continue;
            const double y0 = smooth[i - 1], y1 = smooth[i], y2 = smooth[i + 1];
            const double curvature = y0 - 2 * y1 + y2;
            const double offset = curvature < 0 ? std::clamp(0.5 * (y0 - y2) / curvature, -0.5, 0.5) : 0.0;
            found.emplace_back(scanFirst_ + (static_cast<double>(i) + offset) * scanStep_, net);
            strongest = std::max(strongest, net);
        }
        std::vector<std::pair<double, double>> kept;
        for (const auto& f : found)
            if (f.second >= 0.005 * strongest) kept.push_back(f);
        // The Kα2 line of a stronger maximum is no line of its own.
        if (scanKAlpha2_ && lambda2_ > 0) {
            std::vector<std::pair<double, double>> single;
            for (const auto& f : kept) {
                bool alpha2 = false;
                for (const auto& g : kept) {
                    if (g.second <= f.second) continue;
                    const double s = lambda2_ / lambda1_ * std::sin(g.first / 2.0 / kDeg);
                    if (s >= 1.0) continue;
                    if (std::abs(2.0 * std::asin(s) * kDeg - f.first) <= Window(f.first)) {
                        alpha2 = true;
                        break;
                    }
                }
                if (!alpha2) single.push_back(f);
            }
            kept.swap(single);
        }
        if (kept.size() > kMaxProfileMaxima) {
            std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
            kept.resize(kMaxProfileMaxima);
        }
        for (const auto& k : kept) maxima.push_back(k);
        return maxima;
    }

    // ---- Candidates and acceptance ---------------------------------------------------------------
    void SetCandidateLines(Lines lines, std::int32_t pdf) {
        auto it = index_.find(pdf);
        if (it == index_.end()) {
            it = index_.emplace(pdf, candidates_.size()).first;
            Entry e;
            e.pdf = pdf;
            candidates_.push_back(std::move(e));
        }
        Entry& e = candidates_[it->second];
        e.lines = std::move(lines);
        e.hasLines = true;
        scoresDirty_ = true;
    }

    // An extra accepted again while the twenty have room moves up into them, after the last of
    // them (the caller takes one of the twenty back and then accepts the first extra); with
    // `lines`, the pattern's lines are replaced by those.
    bool Promote(std::int32_t pdf, Lines* lines) {
        auto it = std::find_if(extras_.begin(), extras_.end(), [&](const Entry& e) { return e.pdf == pdf; });
        if (it == extras_.end()) return false;
        Entry e = std::move(*it);
        extras_.erase(it);
        if (lines) {
            e.lines = std::move(*lines);
            e.hasLines = true;
        }
        e.result = Result{};
        accepted_.push_back(std::move(e));
        scoresDirty_ = true;
        return true;
    }

    Entry* FindAccepted(std::int32_t pdf) {
        for (auto* list : {&accepted_, &extras_})
            for (Entry& e : *list)
                if (e.pdf == pdf) return &e;
        return nullptr;
    }
    const Entry* FindAny(std::int32_t pdf) {
        if (const Entry* e = FindAccepted(pdf)) return e;
        auto it = index_.find(pdf);
        return it == index_.end() ? nullptr : &candidates_[it->second];
    }
    bool Remove(std::vector<Entry>& list, std::int32_t pdf) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.pdf == pdf; });
        if (it == list.end()) return false;
        list.erase(it);
        scoresDirty_ = true;
        return true;
    }

    // ---- Scoring ----------------------------------------------------------------------------------
    static Result Status(double status, std::size_t lines) {
        Result r;
        r.scores.Score = status;
        r.matched.assign(lines, false);
        r.observed.assign(lines, -1);
        return r;
    }

    // Figures of one pattern against the target intensities; `explained` is what the accepted
    // patterns scored before it explain of each observed line. A cell other than the pattern's
    // own is taken only when it scores better than the pattern's own.
    Result ScorePattern(const Entry& e, const std::vector<double>& target, const std::vector<double>& explained) {
        Result r = ScoreAtCell(e, target, explained, true);
        if (r.cell == 0) return r;
        Result own = ScoreAtCell(e, target, explained, false);
        return own.scores.Score >= r.scores.Score ? own : r;
    }

    // ScorePattern, with the sample's cell fitted (fitCell) or the pattern's own.
    Result ScoreAtCell(const Entry& e, const std::vector<double>& target, const std::vector<double>& explained,
                       bool fitCell) {
        const std::size_t n = e.lines.d.size();
        if (!HasData()) return Status(-7, n);
        if (!e.hasLines || n == 0) return Status(-1, n);
        // Line indices, strongest first, of the lines inside the range (widened by the largest
        // shift when one is allowed; the shifted lines are checked again below).
        std::vector<int> inRange;
        const double margin = allowShift_ ? MaxShift() : 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint16_t c = e.lines.d[k];
            if (c >= kCodeCount) continue;
            const double t0 = twoThetaOfCode_[c];
            if (std::isfinite(t0) && t0 >= from_ - margin && t0 <= to_ + margin) inRange.push_back(static_cast<int>(k));
        }
        if (inRange.empty()) return Status(-2, n);
        if (observedX_.empty()) return Status(-3, n);
        std::stable_sort(inRange.begin(), inRange.end(),
                         [&](int a, int b) { return e.lines.intensity[a] > e.lines.intensity[b]; });
        const std::size_t m = inRange.size();
        std::vector<double> t(m), w(m), I(m), win(m);
        for (std::size_t q = 0; q < m; ++q) {
            const auto k = static_cast<std::size_t>(inRange[q]);
            t[q] = twoThetaOfCode_[e.lines.d[k]];
            I[q] = e.lines.intensity[k];
            w[q] = std::sqrt(I[q]);
            win[q] = Window(t[q]);
        }
        // Shift, cell and matching.
        double shift = 0;
        if (allowShift_) {
            // The shift is chosen on the twenty strongest lines and refined on all of them.
            shift = BestShift(t.data(), w.data(), win.data(), static_cast<int>(std::min<std::size_t>(m, 20)), 3).shift;
            double sum = 0, weight = 0;
            for (std::size_t q = 0; q < m; ++q) {
                const int j = NearestWithin(t[q] + shift, win[q]);
                if (j < 0) continue;
                sum += w[q] * (observedX_[static_cast<std::size_t>(j)] - t[q]);
                weight += w[q];
            }
            if (weight > 0) {
                const double refined = sum / weight;
                auto hitWeight = [&](double s) {
                    double h = 0;
                    for (std::size_t q = 0; q < m; ++q)
                        if (NearestWithin(t[q] + s, win[q]) >= 0) h += w[q];
                    return h;
                };
                if (hitWeight(refined) >= hitWeight(shift) - 1e-12) shift = refined;
            }
        }
        // The sample's cell, chosen on the twenty strongest lines pivoting on the three strongest,
        // as the shift is: the lines of a sample whose cell stands a little off the pattern's stand
        // off by an amount that grows with tan θ, which no common shift makes up for. The cell
        // decides which observed lines the pattern's lines fall on; their positions are judged
        // below against the pattern's own, so that of two patterns of one structure whose cells
        // differ a little, the one whose cell the sample has ranks first.
        const std::vector<double> own = t;
        std::vector<double> shifted(m);
        for (std::size_t q = 0; q < m; ++q) shifted[q] = t[q] + shift;
        const double cell = fitCell ? BestCell(shifted, w, win, std::min<std::size_t>(m, 20), 3) : 0.0;
        if (cell != 0)
            for (std::size_t q = 0; q < m; ++q) t[q] = WithCell(shifted[q], cell) - shift;
        std::vector<int> on(m);
        std::size_t matchedCount = 0;
        for (std::size_t q = 0; q < m; ++q) {
            on[q] = NearestWithin(t[q] + shift, win[q]);
            if (on[q] >= 0) ++matchedCount;
        }
        if (matchedCount == 0) return Status(-3, n);

        // Summed reference intensity per observed line, and the scales.
        std::unordered_map<int, double> P;
        for (std::size_t q = 0; q < m; ++q)
            if (on[q] >= 0) P[on[q]] += I[q];
        std::vector<std::pair<int, double>> byLine(P.begin(), P.end());
        std::sort(byLine.begin(), byLine.end());
        auto fit = [&](const std::vector<double>& y) {
            double num = 0, den = 0;
            for (const auto& [j, p] : byLine) {
                num += y[static_cast<std::size_t>(j)] * p;
                den += p * p;
            }
            double f = den > 0 ? num / den : 0;
            if (multiPhase_ && f > 0) {
                double num2 = 0, den2 = 0;
                int kept = 0;
                for (const auto& [j, p] : byLine) {
                    if (y[static_cast<std::size_t>(j)] > 2.0 * f * p) continue;
                    num2 += y[static_cast<std::size_t>(j)] * p;
                    den2 += p * p;
                    ++kept;
                }
                if (kept >= 2 && den2 > 0) f = num2 / den2;
            }
            return std::max(f, 0.0);
        };
        const double fObserved = fit(observedY_);
        const double f = &target == &observedY_ ? fObserved : fit(target);

        // Considered lines: those the data could show at this scale. A weak line that happens to
        // fall on an observed line proves nothing and is left out, and so is an unmatched weak line
        // that the data could not show: below the detection limit where it falls, or hidden in the
        // profile of a stronger observed line (see Observable).
        const double limit = 1.5 * minObserved_;
        double consideredWeight = 0, matchedWeight = 0;
        std::int32_t total = 0, matched = 0, strongUnmatched = 0, strong = 0, newMatched = 0;
        std::vector<bool> counts(m, false);
        std::vector<double> offsets;  // observed minus reference position of each matched line
        for (std::size_t q = 0; q < m; ++q) {
            const double at = t[q] + shift, predicted = fObserved * I[q];
            if (predicted < limit || at < from_ || at > to_) continue;
            const bool isStrong = I[q] >= kStrongLine && predicted >= 3.0 * minObserved_;
            if (on[q] < 0 && !isStrong && !Observable(at, predicted)) continue;
            counts[q] = true;
            ++total;
            consideredWeight += w[q];
            if (isStrong) ++strong;
            if (on[q] < 0) {
                if (isStrong) ++strongUnmatched;
                continue;
            }
            ++matched;
            matchedWeight += w[q];
            const auto j = static_cast<std::size_t>(on[q]);
            offsets.push_back(observedX_[j] - (own[q] + shift));
            // A line of its own: one that the accepted patterns leave (next to) unexplained. An
            // observed line that an accepted pattern has a line on is that pattern's, whatever of it
            // the pattern's fitted scale leaves over: a pattern whose lines all fall on an accepted
            // pattern's lines has no evidence of its own.
            if (explained[j] < kOwnLine * observedY_[j]) ++newMatched;
        }
        if (matched == 0) return Status(-3, n);
        // Position agreement about the common offset of the matched lines: an offset that all
        // lines share is the instrument's zero error or the specimen displacement, which a
        // diffractometer pattern shows whatever its phase (J. I. Langford, D. Louër, Rep. Prog.
        // Phys. 59 (1996) 131), and says nothing against the phase. Coincidences of a wrong
        // phase scatter about no common offset, so their agreement stays as poor as their
        // scatter. From three matched lines on; with fewer the offsets are judged as they are.
        double common = 0;
        if (offsets.size() >= 3) {
            double sum = 0, weight = 0;
            for (std::size_t q = 0, k = 0; q < m; ++q)
                if (counts[q] && on[q] >= 0) {
                    sum += w[q] * offsets[k++];
                    weight += w[q];
                }
            common = weight > 0 ? sum / weight : 0;
        }
        double positionSum = 0;
        for (std::size_t q = 0, k = 0; q < m; ++q)
            if (counts[q] && on[q] >= 0)
                positionSum += w[q] * std::min(1.0, std::abs(offsets[k++] - common) / win[q]);
        Result r;
        r.scores.TotalPeaks = total;
        r.scores.MatchedPeaks = matched;
        r.scores.NewMatchedPeaks = newMatched;
        r.scores.StrongUnmatchedPeaks = strongUnmatched;
        r.scores.Shift = shift;
        r.scores.ScaleFactor = f;
        r.cell = cell;
        r.matched.assign(n, false);
        r.observed.assign(n, -1);
        r.explains.assign(observedX_.size(), 0);
        for (std::size_t q = 0; q < m; ++q)
            if (on[q] >= 0 && counts[q]) {
                r.matched[static_cast<std::size_t>(inRange[q])] = true;
                r.observed[static_cast<std::size_t>(inRange[q])] = on[q];
            }
        // The figure of merit starts from the share of matched lines beyond chance. When the
        // matched lines are no more than chance coincidences, the data hold no evidence of the
        // pattern, and a scale fitted to the observed lines it happens to fall on means nothing
        // (a weak line on a strong line of another phase gives any scale): the scale is then the
        // largest the data allow, at which every line of the pattern in range that no observed
        // line shows would still be hidden, and never more than the fitted one. Then the pattern
        // explains next to nothing, and takes no share of a semi-quantitative analysis.
        //
        // The share is judged over at least three lines, the least a search phase asks of a
        // pattern (the three strongest lines of the Hanawalt search). Over one or two considered
        // lines a share is all or nothing: a scale fitted to a single coincidence (a strong
        // reference line on a weak observed one) leaves every other line below what the data
        // could show, and the lone matched line would make the share complete. The lines a
        // pattern lacks for three count as unmatched, at the mean weight of its considered
        // lines, so such a pattern ranks by the evidence it has.
        double judgedWeight = consideredWeight;
        if (total > 0 && total < kFewestJudgedLines)
            judgedWeight += (kFewestJudgedLines - total) * consideredWeight / total;
        const double fraction = judgedWeight > 0 ? matchedWeight / judgedWeight : 0;
        const double chanceCorrected = std::max(0.0, (fraction - coincidence_) / (1.0 - coincidence_));
        double scale = f;
        if (!(chanceCorrected > 0)) {
            for (std::size_t q = 0; q < m; ++q) {
                const double at = t[q] + shift;
                if (on[q] >= 0 || !(I[q] > 0) || at < from_ || at > to_) continue;
                scale = std::min(scale, HiddenIntensity(at, limit) / I[q]);
            }
            r.scores.ScaleFactor = scale;
        }
        // The three strongest lines in range identify a phase: the Hanawalt search looks a phase up
        // by its three strongest lines and takes it as absent when one of them is missing (J. D.
        // Hanawalt, H. W. Rinn, L. K. Frevel, Ind. Eng. Chem. Anal. Ed. 10 (1938) 457). One of them
        // that no observed line explains, although the data would show it at the pattern's scale (above the detection
        // limit and not hidden in a stronger line's profile), rules the pattern out whatever its
        // other lines match; and the scale it reports is at most the one at which those lines
        // would still be hidden: its matched lines alone do not support more. A weak line's peak is
        // located less well than a strong one's (a few counts above the noise move its maximum by a
        // good part of the width), so for this test an observed line within twice the window
        // explains it; so does the profile of an unresolved cluster of observed lines that stands
        // at least as high as the line there (InClusterProfile).
        bool strongestMissing = false;
        for (std::size_t q = 0, seen = 0; q < m && seen < 3; ++q) {
            const double at = t[q] + shift;
            if (at < from_ || at > to_) continue;
            ++seen;
            const double predicted = f * I[q];
            if (on[q] >= 0 || HitWithin(at, 2.0 * win[q]) || predicted < limit || !Observable(at, predicted) ||
                InClusterProfile(at, predicted))
                continue;
            strongestMissing = true;
            scale = std::min(scale, HiddenIntensity(at, limit) / I[q]);
        }
        if (strongestMissing) r.scores.ScaleFactor = scale;
        for (const auto& [j, p] : byLine)
            r.explains[static_cast<std::size_t>(j)] = std::min(scale * p, target[static_cast<std::size_t>(j)]);
        if (strongestMissing || (demote_ && strongUnmatched >= 2 && 2 * strongUnmatched > strong)) {
            r.scores.Score = -4;
            return r;
        }
        const double evidence = 1.0 - std::exp(-static_cast<double>(matched) / 6.0);
        const double position = matchedWeight > 0 ? 1.0 - positionSum / matchedWeight : 0;
        double fom = chanceCorrected * evidence * (0.3 + 0.7 * position);
        if (matchIntensity_) fom *= IntensityAgreement(byLine, target, explained, f, on, counts);
        if (!multiPhase_) {
            double all = 0, hit = 0;
            for (std::size_t j = 0; j < target.size(); ++j) all += target[j];
            for (const auto& [j, p] : byLine) hit += target[static_cast<std::size_t>(j)];
            fom *= all > 0 ? hit / all : 0;
        }
        if (demote_) fom *= std::pow(0.8, strongUnmatched);
        // The score is the square root of the product, so that a pattern whose factors are each
        // about 0.8 scores about 0.65; the order of the candidates is that of the product.
        r.scores.Score = std::sqrt(std::clamp(fom, 0.0, 1.0));
        return r;
    }

    // exp(-s^2 / (2 * kIntensityTolerance^2)) with s the RMS of ln(y / (f P)) over the observed
    // lines that considered lines fall on, weighted by sqrt(P). In multi-phase mode an observed
    // line may hold more than this pattern (another phase), so excess counts only 0.3, and lines
    // mostly explained by accepted patterns are not judged.
    double IntensityAgreement(const std::vector<std::pair<int, double>>& byLine, const std::vector<double>& target,
                              const std::vector<double>& explained, double f, const std::vector<int>& on,
                              const std::vector<bool>& counts) const {
        if (!(f > 0)) return 0;
        std::vector<bool> judged(observedX_.size(), false);
        for (std::size_t q = 0; q < on.size(); ++q)
            if (on[q] >= 0 && counts[q]) judged[static_cast<std::size_t>(on[q])] = true;
        double sum = 0, weight = 0;
        for (const auto& [jj, p] : byLine) {
            const auto j = static_cast<std::size_t>(jj);
            if (!judged[j]) continue;
            if (multiPhase_ && explained[j] >= 0.5 * observedY_[j]) continue;
            const double predicted = f * p;
            double deviation = std::clamp(std::log(std::max(target[j], 0.01 * predicted) / predicted), -1.0, 1.0);
            if (multiPhase_ && deviation > 0) deviation *= 0.3;
            sum += std::sqrt(p) * deviation * deviation;
            weight += std::sqrt(p);
        }
        if (weight <= 0) return 1;
        const double s2 = sum / weight;
        return std::exp(-s2 / (2.0 * kIntensityTolerance * kIntensityTolerance));
    }

    void Rescore() {
        // Nothing to score: the observed lines of a changed scan are built when a pattern needs
        // them, not on every change of a document that has none.
        if (accepted_.empty() && extras_.empty() && candidates_.empty()) return;
        EnsureGeometry();
        if (!scoresDirty_) return;
        scoresDirty_ = false;
        const std::size_t nObs = observedX_.size();
        std::vector<double> explained(nObs, 0), residue(nObs);
        auto targetNow = [&]() -> const std::vector<double>& {
            if (!autoResidue_) return observedY_;
            for (std::size_t j = 0; j < nObs; ++j) residue[j] = std::max(0.0, observedY_[j] - explained[j]);
            return residue;
        };
        for (Entry& a : accepted_) {
            a.result = ScorePattern(a, targetNow(), explained);
            if (a.result.scores.Score >= 0 || a.result.scores.Score == -4)
                for (std::size_t j = 0; j < a.result.explains.size(); ++j) explained[j] += a.result.explains[j];
        }
        const std::vector<double>& target = targetNow();
        for (Entry& x : extras_) x.result = ScorePattern(x, target, explained);
        for (Entry& c : candidates_) {
            if (FindAccepted(c.pdf)) {
                c.result = Status(-5, c.lines.d.size());
                continue;
            }
            c.result = ScorePattern(c, target, explained);
        }
    }

    // Options
    double lambda1_ = 1.540598, lambda2_ = 1.544426, ratio_ = 0.5;
    double lo_ = 0, hi_ = 180;
    std::int32_t dataSource_ = 3;
    bool multiPhase_ = true, allowShift_ = false, matchIntensity_ = true, autoResidue_ = true, demote_ = true;
    double featureWidth_ = 0, knownShift_ = 0;
    // Data
    std::vector<double> peakX_, peakY_;
    double scanFirst_ = 0, scanStep_ = 0;
    std::vector<double> scanCounts_, scanEsd_;
    bool backgroundIncluded_ = true, scanKAlpha2_ = false;
    // Derived
    bool geometryDirty_ = true, scoresDirty_ = true;
    std::uint8_t searchPath_ = kTablesFirst;  // UpdateSearchPath
    double estimatedWidth_ = -1;
    bool widthKnown_ = false;
    std::vector<double> observedX_, observedY_;
    std::vector<std::size_t> gridFirst_;  // LowerBound's grid: the first line at or after each cell's start
    double gridScale_ = 0;                // cells per degree
    double minObserved_ = 1000, coincidence_ = 0;
    double observedScale_ = 0;  // per mille of the strongest observed line per count
    double from_ = 0, to_ = 180;  // the range the lines are judged in
    std::vector<double> twoThetaOfCode_;
    std::vector<int> nearestOfCode_;
    std::vector<std::uint8_t> hitClassOfCode_;    // kInRange and kHit of every 16-bit code, in a byte
    std::vector<std::uint16_t> lineClassOfCode_;  // kInRange, kHit, kReachable of every 16-bit code
    std::vector<std::uint64_t> shiftCountsOfCode_;  // what the search with a shift counts of every 16-bit code
    std::vector<std::uint64_t> pivotBinsOfCode_;    // the pivot bins of every code below 32768
    bool shiftBinsBuilt_ = false;                    // the two above stand for the tables
    std::vector<double> windowOfCode_;           // the window at the code's 2θ (in range only)
    std::vector<SearchCode> searchCodes_;        // the shift search's view of each code below 32768
    std::vector<double> paddedObservedX_;        // observedX_ and kNearLines NaN
    // Patterns
    bool searching_ = false;
    std::vector<Survivor> survivors_;
    std::vector<Entry> candidates_;
    std::unordered_map<std::int32_t, std::size_t> index_;
    std::size_t next_ = 0;
    std::vector<Entry> accepted_, extras_;
};

}  // namespace

std::unique_ptr<ISM> CreateSearchMatchEngine() { return std::make_unique<Engine>(); }

}  // namespace qv
