#pragma once
// The search-match component: holds a copy of the scan, the peaks, the options, the candidates
// and the accepted patterns of one document, and scores reference patterns against the data.
// `ISM` holds exactly the members its caller (the search-match driver) uses, in the order of the
// component's interface; `SearchMatchEngine` is our implementation behind it. Tests of the driver
// hand in a recording fake instead.
//
// Coded lines. A line's d-spacing d (Å) arrives as round(16384 / d) and its intensity as the
// relative intensity in per mille of the pattern's strongest line (0..1000), 16-bit unsigned.
// A strongest-lines record holds up to 8 lines (strongest first), a full pattern up to 204.
//
// Scoring, deterministic, all scores in 0..1 (negative values are statuses, see below).
//
//  Observed lines. Peak list (data source 2): the peaks handed over. Profile (1): the maxima of
//  the scan, smoothed by a moving average of about half the feature width, each the highest
//  point within half a feature width either side, standing more than three standard deviations
//  (the ESDs when given, else counting statistics) above a rolling-minimum baseline over ten
//  feature widths, at least 0.5 % of the strongest maximum, located by a parabola through its
//  three highest smoothed points; with Kα2 present a maximum where the Kα2 line of a stronger
//  maximum falls is dropped. Profile and peak list (3): the peaks, plus the profile maxima that
//  no peak lies near. Intensities are scaled so that the strongest observed line is 1000, the
//  scale of the coded reference intensities; only lines inside the search range count.
//
//  Window. A reference line at 2θ matches the nearest observed line within
//    δ(2θ) = 0.5 w + 2 tan θ · 3·10⁻⁴ rad
//  (w the feature width): half a peak width plus a constant relative d tolerance, the way the
//  Hanawalt and Fink search manuals widen their d windows with angle (J. D. Hanawalt, H. W. Rinn,
//  L. K. Frevel, Ind. Eng. Chem. Anal. Ed. 10 (1938) 457; L. K. Frevel, Anal. Chem. 37 (1965)
//  471). Reference 2θ comes from d at the Kα1 wavelength plus the known 2θ shift.
//
//  Cell. A sample's cell may stand a few tenths of a per cent off its pattern's (a natural
//  mineral, a solid solution, another temperature): every d-spacing is then (1 + ε) times the
//  pattern's and a line moves by about −2 tan θ · ε, more the higher the angle, which neither the
//  window nor a common shift makes up for. The engine allows |ε| ≤ 0.5 %.
//
//  Search phase (AddStrongestLines, in the Hanawalt/Fink tradition: screen a pattern on its
//  eight strongest lines only). Each line inside the range weighs √I; the pattern survives when
//  at least min(3, lines in range) lines hit an observed line and the hits carry at least half
//  of the weight. With a pattern shift allowed the best common shift within ±max(0.15°, 3w)
//  (at most 1°) is tried from the pairings of the two strongest lines with the observed lines
//  around them, the one with the most hit weight winning (ties: the smaller shift). Without a
//  shift the lines are taken where the pattern puts them: a record whose lines all stand off by
//  a common zero error is no candidate. The lines are counted at the pattern's own cell too: the
//  sample's cell is fitted in the match phase, for the candidates the search hands on (a cell a
//  little off passes the search while enough of the strongest lines stay within their windows,
//  which widen with angle as the cell's offsets do). Survivors are ranked by hit-weight fraction (ties by record
//  number); at most 1000 reach the match phase. The table from coded d to nearest observed line
//  is built once per search, so without a shift a record costs eight look-ups in a byte table
//  (64 KB) and, for a record whose counts pass, its weights; with a shift, eight look-ups in a
//  table of 64-bit words give the shift bins (of the range of shifts) in which its lines could
//  meet observed lines, and only records with a bin holding enough of them, and a shift of one
//  of the two strongest lines, are tried further.
//
//  Match phase (the figure of merit of one full pattern against target intensities y: the
//  observed intensities, or with auto residue what the accepted patterns leave unexplained):
//   - the judged range is the search range narrowed to the measured extent (the scan when it is
//     used, the peaks padded by two windows): lines beyond it cannot be seen;
//   - the pattern's lines in range are matched as above (with a shift: the best common shift as
//     in the search phase, pivoting on the three strongest lines and counted over the twenty
//     strongest, then refined to the weighted mean offset of all matched lines); then the cell ε
//     is chosen the same way (pivots: the three strongest lines, counted over the twenty
//     strongest, refined to the weighted mean ε of the matched lines), taken when it brings a
//     tenth of the weight of those lines more onto observed lines and the pattern then scores
//     higher than at its own cell. The cell decides which observed lines the lines fall on; the
//     position agreement below measures the offsets from the pattern's own positions, so that of
//     two patterns of one structure the one whose cell the sample has ranks first;
//   - scale factor f by least squares of the summed reference intensities P_j of the lines that
//     fall on observed line j against y_j (f = Σ y P / Σ P²); in multi-phase mode the lines whose
//     y_j exceeds 2 f P_j (overlap with another phase) are left out and f is fitted again;
//     when the matched lines are no more than chance coincidences (F below, before clamping,
//     not above 0), the scale reported and used for what the pattern explains is at most the
//     largest at which every unmatched line in range would still be hidden (below the detection
//     limit or in a stronger line's profile, as for considered lines);
//   - considered lines (TotalPeaks): those in range that the data could show at the scale
//     fitted to the observed intensities, f·I ≥ 1.5 × the weakest observed intensity; a weaker
//     line that happens to fall on an observed line proves nothing and is left out. An
//     unmatched line that is not strong is left out too when the data could not show it: below
//     three standard deviations of the scan's counts where it falls (L. A. Currie, Anal. Chem.
//     40 (1968) 586), or within the Lorentzian tail y / (1 + (2d / w)²) of a stronger observed
//     line or of that line's Kα2 component (unresolved, as figures of merit count only lines
//     that could be resolved: Smith and Snyder, below). Matched lines (MatchedPeaks) are the
//     considered ones that hit; strong lines are considered lines with I ≥ 300 ‰ and
//     f·I ≥ 3 × the weakest observed intensity, and always count;
//   - fraction of matched lines F_m = Σ_matched √I / Σ_considered √I, corrected for chance
//     coincidence with the share ρ of the observed range covered by windows:
//     F = (F_m − ρ) / (1 − ρ) (the expected-coincidence correction of the Smith-Snyder and de
//     Wolff figures of merit: G. S. Smith, R. L. Snyder, J. Appl. Cryst. 12 (1979) 60;
//     P. M. de Wolff, J. Appl. Cryst. 1 (1968) 108); like those figures, which are taken over
//     a fixed number of lines, F_m is judged over at least three lines: a pattern with only one
//     or two considered lines counts the missing ones as unmatched, at the mean weight of its
//     considered lines (one matched line of one gives F_m = 1/3, not 1);
//   - evidence of the number n of matched lines: E = 1 − exp(−n / 6) (a few coincidences
//     prove little, however well they agree);
//   - position agreement P = 1 − mean over matched lines of |Δ2θ − Δ̄| / δ, weighted by √I,
//     with Δ̄ the weighted mean offset of the matched lines when there are at least three (the
//     zero error or specimen displacement that all lines share says nothing against the phase:
//     J. I. Langford, D. Louër, Rep. Prog. Phys. 59 (1996) 131), else 0;
//   - intensity agreement (when Match intensity is on) A = exp(−s² / (2 · 0.5²)), s² the mean
//     over the observed lines hit of min(1, ln²(y_j / (f P_j))), weighted by √P_j (the log
//     residuals after the least-squares scale; 0.5 allows the scatter of measured relative
//     intensities through texture, microabsorption and extinction, up to about a factor of two:
//     R. Jenkins, R. L. Snyder, Introduction to X-ray Powder Diffractometry, Wiley 1996); in
//     multi-phase mode an excess (y_j > f P_j, another phase) counts 0.3 of its logarithm, and
//     lines that the accepted patterns mostly explain are not judged;
//   - single phase only: the share of the target intensity in range that the matched lines
//     explain, O = Σ_matched y / Σ y;
//   - the three strongest lines in range (the Hanawalt triple, above): when one of them is
//     unmatched, with no observed line within twice its window, although the data would show it
//     at the scale f (at least 1.5 × the weakest observed intensity, and observable as for
//     considered lines), the pattern is not there:
//     status −4, and its scale is at most the largest at which those lines would be hidden;
//   - FOM = F · E · (0.3 + 0.7 P) · A · O · 0.8^(strong unmatched), the last factor only with
//     Demote unmatched strong; the score reported is √FOM (the same order; a pattern whose
//     factors are each about 0.8 scores about 0.65). A product of a line share, a position
//     agreement and an intensity agreement is the figure of merit that QualX ranks its candidates
//     by as well (A. Altomare et al., J. Appl. Cryst. 41 (2008) 815).
//  Statuses instead of a score: −1 no lines held for the pattern, −2 no line inside the range,
//  −3 no line matched (or data without any observed line), −4 one of the three strongest lines
//  in range missing (above), or with Demote unmatched strong: at least two strong lines
//  unmatched and more than half of them, −5 the pattern is accepted,
//  −7 no data of the chosen kind supplied. (−6, hidden, is the driver's: the engine knows no
//  hidden candidates.)
//
//  Accepted patterns. The first twenty are scored fully, in acceptance order, each against what
//  the accepted patterns before it leave (with auto residue) or the observed intensities; each
//  explains f·P_j of its matched observed lines. Extras (beyond twenty) are scored against what
//  the twenty leave but explain nothing; they count for the explained positions only. A matched
//  line is new, a line of the pattern's own, when the accepted patterns scored before it (for
//  candidates: all twenty) explain less than a tenth of its observed intensity: an observed line
//  that an accepted pattern has a line on is that pattern's, whatever of it the pattern's fitted
//  scale leaves over, so a pattern whose lines all fall on an accepted pattern's has none. AcceptCandidateByNumber
//  or AcceptPattern of a pattern held as an extra, while fewer than twenty are scored fully,
//  moves it up into the twenty (after the last of them).
//
//  Scores are computed when they are read after a change; LockUpdates only records the caller's
//  wish, since nothing is ever rescored eagerly.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace qv {

inline constexpr int kEngineStrongestLines = 8;
inline constexpr int kEngineMaxLines = 204;
// The records the search phase hands over at once (AddStrongestLinesBlock).
inline constexpr std::size_t kEngineStrongestLinesBlock = 4096;
inline constexpr int kEngineMaxFullyAccepted = 20;

// The failure of a component call: what an automation error carries.
class SearchMatchEngineError : public std::runtime_error {
public:
    SearchMatchEngineError(const std::string& Message, std::int32_t Code)
        : std::runtime_error(Message), ErrorCode(Code) {}
    std::int32_t ErrorCode;
};

// The nine values of GetCandidateScores and GetAcceptedScores.
struct TEngineScores {
    double Score = 0;  // 0..1, or a status -1 .. -7
    std::int32_t TotalPeaks = 0;
    std::int32_t MatchedPeaks = 0;
    std::int32_t NewMatchedPeaks = 0;
    std::int32_t StrongUnmatchedPeaks = 0;
    double Shift = 0;  // degrees 2θ, on top of the known shift
    double ScaleFactor = 0;
    std::int32_t Reserved = 0;  // the further value the caller ignores
};

// One record of the search phase as AddStrongestLinesBlock takes it: the arguments of one
// AddStrongestLines call.
struct TEngineStrongestLines {
    std::int32_t PDFNumber = 0;
    std::int32_t RecordNumber = 0;
    std::array<std::uint16_t, kEngineStrongestLines> D{};
    std::array<std::uint16_t, kEngineStrongestLines> Intensities{};
    std::int32_t LineCount = 0;
};

// The members of the search-match component that the system calls, in the component's order.
// Booleans are bool here; a failing member throws SearchMatchEngineError.
class ISM {
public:
    virtual ~ISM() = default;

    // Kα2 wavelength -1: no Kα2 in the data.
    virtual void SetWavelengths(double KAlpha1, double KAlpha2, double Ratio) = 0;
    virtual void SetRange(double Lowest, double Highest) = 0;
    // 1 profile, 2 peak list, 3 profile and peak list.
    virtual void SetDataSourceKind(std::int32_t Kind) = 0;
    // 1 multi-phase figure of merit, 0 single phase.
    virtual void SetFomMultiPhase(std::int32_t MultiPhase) = 0;
    virtual void SetFeatureWidth(double Width) = 0;
    virtual void SetAllowPatternShift(bool Value) = 0;
    virtual void SetMatchIntensity(bool Value) = 0;
    virtual void SetAutoResidue(bool Value) = 0;
    virtual void SetPeaks(std::span<const double> Positions, std::span<const double> Intensities,
                          std::int32_t Count) = 0;
    virtual void Initialize(std::int32_t Value) = 0;
    virtual void NewSearch() = 0;
    virtual void AddStrongestLines(std::int32_t PDFNumber, std::int32_t RecordNumber,
                                   std::span<const std::uint16_t> D, std::span<const std::uint16_t> Intensities,
                                   std::int32_t LineCount) = 0;
    // AddStrongestLines for each record in turn, with the same result as the calls one by one
    // (a refused record raises after the records before it were added), for less per record:
    // the search phase hands the database's records over in blocks.
    virtual void AddStrongestLinesBlock(std::span<const TEngineStrongestLines> Records) {
        for (const TEngineStrongestLines& r : Records)
            AddStrongestLines(r.PDFNumber, r.RecordNumber, r.D, r.Intensities, r.LineCount);
    }
    virtual void MatchPattern(std::int32_t PDFNumber, std::span<const std::uint16_t> D,
                              std::span<const std::uint16_t> Intensities, std::int32_t LineCount) = 0;
    virtual void EndSearch() = 0;
    virtual void EndMatch() = 0;
    virtual std::int32_t GetCandidateCount() = 0;
    virtual std::int32_t GetAcceptedCount() = 0;
    virtual TEngineScores GetCandidateScores(std::int32_t PDFNumber) = 0;
    virtual TEngineScores GetAcceptedScores(std::int32_t PDFNumber) = 0;
    virtual bool AcceptCandidateByNumber(std::int32_t PDFNumber) = 0;
    virtual bool AcceptPattern(std::int32_t PDFNumber, std::span<const std::uint16_t> D,
                               std::span<const std::uint16_t> Intensities, std::int32_t LineCount) = 0;
    virtual bool UnacceptPattern(std::int32_t PDFNumber) = 0;
    virtual void SetScan(double FirstTwoTheta, double Step, std::span<const double> Counts, std::int32_t Points) = 0;
    virtual void SetScanWithESD(double FirstTwoTheta, double Step, std::span<const double> Counts,
                                std::span<const double> ESD, std::int32_t Points, bool BackgroundIncluded,
                                bool KAlpha2Present) = 0;
    virtual void SetTwoThetaShift(double Shift) = 0;
    virtual void UnacceptAll() = 0;
    virtual void RemoveAllCandidates() = 0;
    // The next candidate of the last search; false when there is none left.
    virtual bool GetNextCandidate(std::int32_t& PDFNumber, std::int32_t& RecordNumber) = 0;
    virtual bool AcceptExtra(std::int32_t PDFNumber) = 0;
    virtual bool UnacceptExtra(std::int32_t PDFNumber) = 0;
    virtual void UnacceptAllExtra() = 0;
    virtual void SetDemoteUnmatchedStrong(bool Value) = 0;
    virtual std::int32_t GetLineCount(std::int32_t PDFNumber) = 0;
    // Fills at most Capacity entries of each array (each at least that long) and returns the
    // number of lines the engine holds for the pattern, at most Capacity.
    virtual std::int32_t GetLines(std::int32_t PDFNumber, std::span<std::uint16_t> D,
                                  std::span<std::uint16_t> Intensities, std::span<bool> Matched,
                                  std::int32_t Capacity) = 0;
    // The accepted patterns (fully scored first, then extras, each in acceptance order) with a
    // line within the window of TwoTheta (where its shift and cell put it); at most Capacity of them.
    virtual std::int32_t GetPatternsAtPosition(double TwoTheta, std::span<std::int32_t> PDFNumbers,
                                               std::int32_t Capacity) = 0;
    virtual void LoadCandidate(std::int32_t PDFNumber, std::span<const std::uint16_t> D,
                               std::span<const std::uint16_t> Intensities, std::int32_t LineCount) = 0;
    // The typical peak width estimated from the scan; negative without a scan.
    virtual double GetEngineFeatureWidth() = 0;
    virtual void LockUpdates(bool Lock) = 0;
};

// Our search-match component.
std::unique_ptr<ISM> CreateSearchMatchEngine();

}  // namespace qv
