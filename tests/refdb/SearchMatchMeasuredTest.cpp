// Automatic identification on measured scans against the example database, the way a user batch
// runs it: background determination, peak search (default sets), then search-match with the
// default set and Identify on. Mixtures are made from measured single-phase scans (counts of two
// scans added, the second resampled and scaled) and from a measured scan plus a phase of the
// example database drawn as a measured profile would show it; every mixture is a scan of its own,
// made from two different files, and judged against the phases of both.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "core/SettingsStore.h"
#include "SearchMatchDocument.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/PatternListUtils.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Restrictions.h"
#include "refdb/SearchMatch.h"
#include "treatments/BatchManager.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"

namespace qv {
namespace {

struct Measured {
    TMeasurementParameter scan;
    TOptional options;
};

struct Outcome {
    std::vector<std::string> accepted;  // mineral (or chemical) names, in acceptance order
    std::string candidates;             // the best candidates with their figures, for messages
    std::string figures;                // the accepted ones with score and scale factor
    std::vector<TElementSet> candidateElements;  // of every candidate of the last run
};

std::string NameOf(const TReferencePattern& p) {
    return p.GetMineralName().empty() ? p.GetChemicalName() : p.GetMineralName();
}

class MeasuredIdentification : public testing::Test {
protected:
    MeasuredIdentification() : quiet_(log_), scoped_(quiet_) {
        static const bool registered = [] {
            RegisterTreatmentClasses();
            TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
            return true;
        }();
        (void)registered;
        GetUserSettings().DatabasePath = std::string(QV_EXAMPLE_DB_DIR) + "/";
        GetUserSettings().TemplateDirectory = config_.Folder();
        database_.SetDatabaseName(GetUserSettings().DatabasePath);
        test::StoreSearchMatchSet("Identify", [](TPSSearchMatch& set) { set.Identify = true; });
        test::StoreSearchMatchSet("Identify weak", [](TPSSearchMatch& set) {
            set.Identify = true;
            set.MinimumScaleFactor = 0.02;
        });
        test::StoreSearchMatchSet("Identify minor", [](TPSSearchMatch& set) {
            set.Identify = true;
            set.MinimumScaleFactor = 0.01;
        });
        test::StoreSearchMatchSet("Identify minor, three new lines", [](TPSSearchMatch& set) {
            set.Identify = true;
            set.MinimumScaleFactor = 0.01;
            set.MinNewLines = 3;
        });
        test::StoreSearchMatchSet("Identify, 100 new lines", [](TPSSearchMatch& set) {
            set.Identify = true;
            set.MinNewLines = 100;
        });
        test::StoreSearchMatchSet("Identify minor, 0.005", [](TPSSearchMatch& set) {
            set.Identify = true;
            set.MinimumScaleFactor = 0.005;
        });
        test::StoreSearchMatchSet("Identify minor, three new lines, 0.005", [](TPSSearchMatch& set) {
            set.Identify = true;
            set.MinimumScaleFactor = 0.005;
            set.MinNewLines = 3;
        });
    }

    Measured Load(const std::string& file) {
        StagingDocument staging;
        const std::int32_t status = OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/" + file, staging, GetUserSettings());
        EXPECT_EQ(status, 0) << file;
        Measured m;
        CopyMeasurementParameter(staging.Scans[0], m.scan);
        m.options = staging.Options;
        // A file that names no wavelength is taken as measured with copper radiation.
        if (!(m.options.RADIATION > 0)) {
            m.options.RADIATION = 1.540598f;
            m.options.KALPHA2 = 1.544426f;
            m.options.KA2KA1RATIO = 0.5f;
        }
        if (file == "ALUMINA.cif") {
            // Neutron diffraction at the single wavelength of 1.5402 Å the file states.
            EXPECT_FLOAT_EQ(m.options.RADIATION, 1.5402f);
            m.scan.PRIMMONOCHROM = true;
        }
        return m;
    }

    const TReferencePattern& Phase(const std::string& name) {
        for (std::int32_t r = 1; r <= database_.GetNoOfPatterns(); ++r)
            if (NameOf(database_.GetPatternByRecord(r)) == name) return database_.GetPatternByRecord(r);
        throw std::runtime_error("no " + name);
    }

    // Background, peak search and search-match with identification, as a user batch runs them.
    Outcome Identify(const Measured& m, const std::string& SetName = "Identify") {
        return IdentifyEach(m, {SetName})[0];
    }

    // The same batch, its search-match step run once with each of SetNames on the scan and peaks
    // the first two steps left: one outcome per set, each from a document of its own.
    std::vector<Outcome> IdentifyEach(const Measured& m, const std::vector<std::string>& SetNames) {
        TBatchManager runner{test::ProgramContext()};
        runner.SetScanCount(1);
        CopyMeasurementParameter(m.scan, runner.FudtScans[0]);
        TOptional options = m.options;
        TPeakTable peaks;
        runner.FOptions = &options;
        runner.FPeakTable = &peaks;
        std::string log;
        runner.FOnAfterTreatment = [&](TBatchManager& r) { log += r.FLogText + "\n"; };
        TPSUserBatch batch;
        batch.SetItemCount(2);
        batch.SetItem(0, {"actCorrectBackground", "Default"});
        batch.SetItem(1, {"actSearchPeaks", "Default"});
        runner.RunUserBatch(batch);
        std::vector<Outcome> outcomes;
        for (const std::string& set : SetNames) {
            test::SearchMatchDocument document;
            document.options = options;
            document.peaks = peaks;
            runner.FOptions = &document.options;
            runner.FPeakTable = &document.peaks;
            TSearchMatch driver(nullptr, test::ProgramContext());
            document.Wire(driver, &database_);
            test::RecordingObserver axis;
            axis.Prepared = [&](TSearchMatch& d) { d.ScanAxis = runner.FudtScans[0].SCANAXIS; };
            driver.Observer = &axis;
            runner.FOnSearchMatch = [&](const std::string& name) {
                try {
                    driver.ScanOrPeaksChanged(runner.FudtScans[0]);
                    driver.ExecuteBatch(name);
                } catch (const ESearchMatch& e) {
                    ADD_FAILURE() << e.what() << " " << e.OleMessage;
                }
            };
            TPSUserBatch step;
            step.SetItemCount(1);
            step.SetItem(0, {"actSearchMatch", set});
            runner.RunUserBatch(step);
            driver.RetrieveNewScores();
            Outcome out;
            for (const auto& item : document.accepted.Patterns) out.accepted.push_back(NameOf(*item.Pattern));
            for (std::int32_t i = 0; i < driver.Candidates.GetNoOfCandidates(); ++i)
                out.candidateElements.push_back(driver.Candidates.Items(i).Pattern->GetElements());
            std::ostringstream text;
            text << log << set << ": " << document.peaks.NOOFPEAKS << " peaks\n";
            for (std::int32_t i = 0; i < std::min(8, driver.Candidates.GetNoOfCandidates()); ++i) {
                const TCandidate& c = driver.Candidates.Items(i);
                char line[200];
                std::snprintf(line, sizeof line,
                              "  %-22s score %6.3f lines %3d/%3d new %3d strong-unmatched %d scale %.4f\n",
                              NameOf(*c.Pattern).c_str(), c.Score, c.MatchedPeaks, c.TotalPeaks, c.NewMatchedPeaks,
                              c.StrongUnmatchedPeaks, c.ScalingFactor);
                text << line;
            }
            for (const auto& item : document.accepted.Patterns) {
                char figure[100];
                std::snprintf(figure, sizeof figure, "%s%s %.2f/%.3f", out.figures.empty() ? "" : ", ",
                              NameOf(*item.Pattern).c_str(), item.Score, item.ScaleFactor);
                out.figures += figure;
                char line[200];
                std::snprintf(line, sizeof line, "  accepted %-22s score %6.3f lines %3d/%3d new %3d scale %.4f\n",
                              NameOf(*item.Pattern).c_str(), item.Score, item.MatchedLines, item.TotalLines,
                              item.NewMatchedLines, item.ScaleFactor);
                text << line;
            }
            out.candidates = text.str();
            outcomes.push_back(std::move(out));
        }
        return outcomes;
    }

    // Background and peak search as a user batch runs them, then the patterns of Names loaded
    // into the pattern list and scored, the way the pattern-list loading commands do.
    struct Loaded {
        std::string name;
        double score = 0, scale = 0;
        std::int32_t matched = 0, total = 0;
    };
    std::vector<Loaded> LoadPatterns(const Measured& m, const std::vector<std::string>& names) {
        TBatchManager runner{test::ProgramContext()};
        runner.SetScanCount(1);
        CopyMeasurementParameter(m.scan, runner.FudtScans[0]);
        test::SearchMatchDocument document;
        document.options = m.options;
        runner.FOptions = &document.options;
        runner.FPeakTable = &document.peaks;
        TPSUserBatch batch;
        batch.SetItemCount(2);
        batch.SetItem(0, {"actCorrectBackground", "Default"});
        batch.SetItem(1, {"actSearchPeaks", "Default"});
        runner.RunUserBatch(batch);
        TSearchMatch driver(nullptr, test::ProgramContext());
        document.Wire(driver, &database_);
        test::RecordingObserver axis;
        axis.Prepared = [&](TSearchMatch& d) { d.ScanAxis = runner.FudtScans[0].SCANAXIS; };
        driver.Observer = &axis;
        driver.ScanOrPeaksChanged(runner.FudtScans[0]);
        TRefCodeList codes;
        for (const std::string& name : names) codes.push_back(Phase(name).GetReferenceCode());
        std::sort(codes.begin(), codes.end());
        LoadPatternsIntoPatternList(database_, codes, document.accepted, m.options.RADIATION, GetUserSettings());
        driver.ReacceptAllAccepted();
        driver.RetrieveNewScores();
        std::vector<Loaded> items;
        for (const auto& item : document.accepted.Patterns)
            items.push_back({NameOf(*item.Pattern), item.Score, item.ScaleFactor, item.MatchedLines, item.TotalLines});
        return items;
    }

    std::string MajorPhaseRows(unsigned& seed);

    test::TempConfig config_;
    std::ostringstream log_;
    LoggingNotifier quiet_;
    ScopedThreadNotifier scoped_;
    TReferenceDatabase database_;
};

// The counts of `add` at the positions of `base`, linearly interpolated, times factor, added.
void AddScan(Measured& base, const Measured& add, double factor) {
    const TMeasurementParameter& a = add.scan;
    for (std::size_t i = 0; i < base.scan.IOBS.size(); ++i) {
        const double x = base.scan.STARTPOSITION + static_cast<double>(i) * base.scan.STEP;
        const double u = (x - a.STARTPOSITION) / a.STEP;
        if (u < 0 || u > static_cast<double>(a.IOBS.size() - 1)) continue;
        const auto k = std::min(static_cast<std::size_t>(u), a.IOBS.size() - 2);
        const double y = a.IOBS[k] + (u - static_cast<double>(k)) * (a.IOBS[k + 1] - a.IOBS[k]);
        base.scan.IOBS[i] += static_cast<std::int32_t>(std::nearbyint(factor * y));
    }
    base.scan.IMAXORG = *std::max_element(base.scan.IOBS.begin(), base.scan.IOBS.end());
}

// A phase of the example database drawn into the scan as measured lines look: Kα1 and Kα2
// pseudo-Voigt lines of the given width, the strongest line `height` counts high, shifted like the
// scan's own lines, with Poisson noise on what is added.
// A line index `omit` leaves that line out; `cellScale` stretches every d-spacing, as a sample
// whose cell is a little larger than the pattern's shows its lines a little off.
void AddPhase(Measured& base, const TReferencePattern& p, double height, double fwhm, double shift, unsigned seed,
              std::int32_t omit = -1, double cellScale = 1.0) {
    std::mt19937 random(seed);
    const double l1 = base.options.RADIATION, l2 = base.options.KALPHA2, ratio = base.options.KA2KA1RATIO;
    std::vector<double> add(base.scan.IOBS.size(), 0.0);
    for (std::int32_t k = 0; k < p.GetNoOfLines(); ++k) {
        if (k == omit) continue;
        const double h = height * p.GetRelativeIntensity(k) / 100.0;
        for (const auto& [lambda, weight] : {std::pair{l1, 1.0}, std::pair{l2, ratio}}) {
            const double s = lambda / (2.0 * cellScale * p.GetDValue(k));
            if (s >= 1 || !(lambda > 0)) continue;
            const double t = 2.0 * std::asin(s) * 180.0 / 3.14159265358979323846 + shift;
            for (std::size_t i = 0; i < add.size(); ++i) {
                const double x = base.scan.STARTPOSITION + static_cast<double>(i) * base.scan.STEP;
                const double z = (x - t) / (fwhm / 2.0);
                if (std::abs(z) > 40) continue;
                add[i] += weight * h * (0.5 / (1.0 + z * z) + 0.5 * std::exp(-0.6931471805599453 * z * z));
            }
        }
    }
    for (std::size_t i = 0; i < add.size(); ++i) {
        std::poisson_distribution<int> noise(std::max(add[i], 1e-9));
        base.scan.IOBS[i] += add[i] > 0 ? noise(random) : 0;
    }
    base.scan.IMAXORG = *std::max_element(base.scan.IOBS.begin(), base.scan.IOBS.end());
}

using Names = std::vector<std::string>;

Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The names of `names` that `among` does not hold.
Names NotAmong(const Names& names, const Names& among) {
    Names out;
    for (const std::string& n : names)
        if (std::find(among.begin(), among.end(), n) == among.end()) out.push_back(n);
    return out;
}

// Names joined by ", ", "-" for none.
std::string Joined(const Names& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text.empty() ? std::string("-") : text;
}

// Each scan gives exactly the phases of the example database that it contains: corundum in the
// round-robin scan and in the neutron pattern of alumina, quartz in the XML scan; the organic and
// zinc compounds of the other scans are no example patterns, so nothing is accepted there.
TEST_F(MeasuredIdentification, MeasuredScansGiveTheirPhasesOnly) {
    const std::vector<std::pair<std::string, Names>> cases = {
        {"CORUNDUM.RD", {"Corundum"}},
        {"ALUMINA.cif", {"Corundum"}},
        {"XRD-918-16_10.xrdml", {"Quartz"}},
        {"BT86.raw", {}},
        {"sample2.raw", {}},
        {"1517474.cif", {}},
    };
    for (const auto& [file, present] : cases) {
        const Outcome out = Identify(Load(file));
        EXPECT_EQ(Sorted(out.accepted), Sorted(present)) << file << "\n" << out.candidates;
    }
}

// Two measured scans added: the minor scan's counts scaled so that its strongest line stands at
// `share` of the main scan's highest count.
TEST_F(MeasuredIdentification, MixturesOfMeasuredScans) {
    struct Case {
        const char* main;
        const char* minor;
        double share;
        Names present;
    };
    const Case cases[] = {
        {"XRD-918-16_10.xrdml", "CORUNDUM.RD", 0.12, {"Quartz", "Corundum"}},
        {"1517474.cif", "CORUNDUM.RD", 0.12, {"Corundum"}},
        {"CORUNDUM.RD", "XRD-918-16_10.xrdml", 0.2, {"Corundum", "Quartz"}},
        {"1517474.cif", "XRD-918-16_10.xrdml", 0.3, {"Quartz"}},
    };
    for (const Case& c : cases) {
        Measured m = Load(c.main);
        const Measured minor = Load(c.minor);
        const double top = *std::max_element(m.scan.IOBS.begin(), m.scan.IOBS.end());
        const double minorTop = *std::max_element(minor.scan.IOBS.begin(), minor.scan.IOBS.end());
        AddScan(m, minor, c.share * top / minorTop);
        // The lines added are of the minor scan's radiation: a main scan of another one (the
        // neutron pattern) stands in for a crowded matrix measured with it.
        if (m.options.RADIATION != minor.options.RADIATION) {
            m.options.RADIATION = minor.options.RADIATION;
            m.options.KALPHA2 = minor.options.KALPHA2;
            m.options.KA2KA1RATIO = minor.options.KA2KA1RATIO;
            m.options.MONOCHROM = minor.options.MONOCHROM;
            m.options.RADIATIONTYPE = minor.options.RADIATIONTYPE;
            m.scan.ANODEMATERIAL = minor.scan.ANODEMATERIAL;
        }
        const Outcome out = Identify(m);
        EXPECT_EQ(Sorted(out.accepted), Sorted(c.present)) << c.main << " + " << c.minor << "\n" << out.candidates;
    }
}

// A search restricted by a restriction set finds only what the set admits: corundum with quartz,
// searched without aluminium, with silicon required, or for two-element phases with at least one
// of Al and Si; every candidate of the run satisfies the set.
TEST_F(MeasuredIdentification, RestrictionSetsDecideWhatAMixtureCanGive) {
    Measured m = Load("CORUNDUM.RD");
    const Measured minor = Load("XRD-918-16_10.xrdml");
    const double top = *std::max_element(m.scan.IOBS.begin(), m.scan.IOBS.end());
    const double minorTop = *std::max_element(minor.scan.IOBS.begin(), minor.scan.IOBS.end());
    AddScan(m, minor, 0.2 * top / minorTop);

    auto restrictions = TColPSRestrictions::Create(UserRegistry());
    auto add = [&](const std::string& name, const std::function<void(TPSRestrictions&)>& configure) {
        auto set = std::make_unique<TPSRestrictions>();
        set->Name = name;
        configure(*set);
        restrictions->StoreParameterSet(std::move(set), GetUserSettings());
        test::StoreSearchMatchSet("Identify " + name, [&](TPSSearchMatch& s) {
            s.Identify = true;
            s.RestrictionType = rtRestrictionSet;
            s.RestrictionSetName = name;
        });
    };
    add("no Al", [](TPSRestrictions& s) { s.NoneOfElements.set(13); });
    add("with Si", [](TPSRestrictions& s) { s.AllOfElements.set(14); });
    add("binary Al or Si", [](TPSRestrictions& s) {
        s.AtLeastOneOfElements.set(13);
        s.AtLeastOneOfElements.set(14);
        s.PreciseNoOfElements = true;
        s.NoOfElements = 2;
    });
    add("no O", [](TPSRestrictions& s) { s.NoneOfElements.set(8); });
    restrictions->Save(UserRegistry());

    struct Case {
        const char* set;
        Names present;
        std::function<bool(const TElementSet&)> admits;
    };
    const Case cases[] = {
        {"no Al", {"Quartz"}, [](const TElementSet& e) { return !e.test(13); }},
        {"with Si", {"Quartz"}, [](const TElementSet& e) { return e.test(14); }},
        {"binary Al or Si", {"Corundum", "Quartz"},
         [](const TElementSet& e) { return (e.test(13) || e.test(14)) && e.count() == 2; }},
        {"no O", {}, [](const TElementSet& e) { return !e.test(8); }},
    };
    for (const Case& c : cases) {
        const Outcome out = Identify(m, std::string("Identify ") + c.set);
        EXPECT_EQ(Sorted(out.accepted), Sorted(c.present)) << c.set << "\n" << out.candidates;
        EXPECT_EQ(out.candidateElements.empty(), c.present.empty()) << c.set << "\n" << out.candidates;
        for (const TElementSet& e : out.candidateElements) EXPECT_TRUE(c.admits(e)) << c.set << ": " << ElementSetToStr(e);
    }
    // Unrestricted, the same scan gives both phases.
    EXPECT_EQ(Sorted(Identify(m).accepted), Sorted({"Corundum", "Quartz"}));
}

// The set's minimum scale factor is where a minor phase stops being accepted: with 0.02 instead of
// 0.1, phases whose strongest line stands at 4 % of the corundum scan's highest count are accepted,
// and the measured scans still give their own phases only.
TEST_F(MeasuredIdentification, WithALowerMinimumScaleFactorWeakerPhases) {
    unsigned seed = 21;
    for (const char* phase : {"Gypsum", "Muscovite (2M1)", "Rutile", "Hematite", "Kaolinite"}) {
        Measured m = Load("CORUNDUM.RD");
        const double top = *std::max_element(m.scan.IOBS.begin(), m.scan.IOBS.end());
        AddPhase(m, Phase(phase), 0.04 * top, 0.1, -0.03, ++seed);
        const Outcome out = Identify(m, "Identify weak");
        EXPECT_EQ(Sorted(out.accepted), Sorted({"Corundum", phase})) << phase << "\n" << out.candidates;
    }
    const std::vector<std::pair<std::string, Names>> cases = {
        {"CORUNDUM.RD", {"Corundum"}}, {"XRD-918-16_10.xrdml", {"Quartz"}}, {"BT86.raw", {}},
        {"sample2.raw", {}},           {"1517474.cif", {}},
    };
    for (const auto& [file, present] : cases) {
        const Outcome out = Identify(Load(file), "Identify weak");
        EXPECT_EQ(Sorted(out.accepted), Sorted(present)) << file << "\n" << out.candidates;
    }
}

// The corundum scan with a minor phase of the example database whose strongest line stands at a
// fifth of the scan's highest count: many weak lines of the minor phase hide in the profiles of
// corundum's lines or in the noise, and the minor phase is accepted all the same.
TEST_F(MeasuredIdentification, CorundumWithAMinorPhase) {
    unsigned seed = 11;
    for (const char* phase : {"Gypsum", "Muscovite (2M1)", "Quartz", "Rutile", "Hematite", "Kaolinite"}) {
        Measured m = Load("CORUNDUM.RD");
        const double top = *std::max_element(m.scan.IOBS.begin(), m.scan.IOBS.end());
        AddPhase(m, Phase(phase), 0.2 * top, 0.1, -0.03, ++seed);
        const Outcome out = Identify(m);
        EXPECT_EQ(Sorted(out.accepted), Sorted({"Corundum", phase})) << phase << "\n" << out.candidates;
    }
}

// ---- Minor phases: the table of mixtures ----------------------------------------------------------

// Reference intensity ratios I/I(corundum) of the phases the mixtures are made of, rounded values
// of the order quoted in the literature (C. R. Hubbard, R. L. Snyder, Powder Diffr. 3 (1988) 74;
// F. H. Chung, J. Appl. Cryst. 7 (1974) 519). They turn weight shares into line heights: the
// strongest line of a phase at weight share w stands w · RIR / (w_B · RIR_B) times as high as the
// strongest line of a phase B at w_B (Chung's matrix-flushing relation).
double ApproximateRIR(const std::string& name) {
    static const std::vector<std::pair<std::string, double>> table = {
        {"Corundum", 1.0}, {"Quartz", 3.4},    {"Calcite", 3.2},  {"Rutile", 3.4},
        {"Hematite", 2.4}, {"Magnetite", 4.9}, {"Zircon", 4.4},   {"Zincite", 5.3},
        {"Gypsum", 1.8},   {"Kaolinite", 1.0}, {"Dolomite", 2.5}, {"Albite (low)", 2.1},
        {"Anatase", 3.3},
    };
    for (const auto& [n, rir] : table)
        if (n == name) return rir;
    throw std::runtime_error("no RIR for " + name);
}

// The net height of the strongest line of a scan: its highest count above the scan's lower decile
// (the background of a scan whose lines cover little of it).
double NetTop(const TMeasurementParameter& scan) {
    std::vector<std::int32_t> counts(scan.IOBS.begin(), scan.IOBS.end());
    const double top = *std::max_element(counts.begin(), counts.end());
    std::nth_element(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(counts.size() / 10), counts.end());
    return top - counts[counts.size() / 10];
}

// The full width at half maximum of the scan's strongest line (degrees), above the lower decile.
double TopWidth(const TMeasurementParameter& scan) {
    const auto& y = scan.IOBS;
    const auto top = static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin());
    const double half = y[top] - NetTop(scan) / 2.0;
    std::size_t l = top, r = top;
    while (l > 0 && y[l] > half) --l;
    while (r + 1 < y.size() && y[r] > half) ++r;
    return std::max(1.0, static_cast<double>(r - l - 1)) * scan.STEP;
}

// How the lines of p within the scan's range, drawn with its strongest line `height` counts high,
// would stand in the scan: a line is clear when it stands at least three standard deviations of
// the counts above the scan and above what the scan already shows there (net of its lower decile),
// that is clear of the noise and not hidden under another phase's line.
struct LinesInView {
    bool strongestClear = false;  // the three strongest in range are clear
    int clearLines = 0;
};
LinesInView ClearLines(const Measured& m, const TReferencePattern& p, double height, double shift) {
    const TMeasurementParameter& s = m.scan;
    const double background = s.IOBS.empty() ? 0 : *std::max_element(s.IOBS.begin(), s.IOBS.end()) - NetTop(s);
    std::vector<std::pair<double, double>> lines;  // intensity, 2θ
    for (std::int32_t k = 0; k < p.GetNoOfLines(); ++k) {
        const double q = m.options.RADIATION / (2.0 * p.GetDValue(k));
        if (q >= 1) continue;
        const double t = 2.0 * std::asin(q) * 180.0 / 3.14159265358979323846 + shift;
        if (t >= s.STARTPOSITION && t <= s.STARTPOSITION + static_cast<double>(s.IOBS.size() - 1) * s.STEP)
            lines.emplace_back(p.GetRelativeIntensity(k), t);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    LinesInView view;
    view.strongestClear = !lines.empty();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto [intensity, t] = lines[k];
        const auto i = static_cast<std::size_t>(std::nearbyint((t - s.STARTPOSITION) / s.STEP));
        const double counts = s.IOBS[std::min(i, s.IOBS.size() - 1)];
        const double h = height * intensity / 100.0;
        const bool clear = h >= 3.0 * std::sqrt(std::max(counts, 1.0)) && h >= counts - background;
        if (clear) ++view.clearLines;
        else if (k < 3) view.strongestClear = false;
    }
    return view;
}

// Major phases drawn from the example database onto the background of the corundum scan (its range,
// step and counting statistics, Cu Kα1 and Kα2 lines of its width and zero error): corundum,
// magnetite and zircon at 50, 20 and 30 %, with zircon's cell 0.15 % larger than the pattern's, as
// a natural zircon's lines stand a little off the calculated ones (the search phase, which counts
// the lines at the pattern's own cell, still finds it there; the match phase fits the cell), and
// magnetite alone beside it. Each scan is identified at the default minimum scale factor 0.1 and at
// 0.01, and gives exactly its phases: zircon, whose strongest line is the scan's strongest and
// whose third line lies in the unresolved cluster of corundum 104 and magnetite 311, is accepted;
// galena, whose lines of even indices all fall on magnetite's, is not, also with "Minimum new
// lines" 3. With "Minimum new lines" 100, which no phase passes, nothing is accepted: the limits of
// the user's set hold, also while the scan's strongest line is unexplained. The rows of the table,
// one per scan, show the accepted phases with their score and scale factor.
std::string MeasuredIdentification::MajorPhaseRows(unsigned& seed) {
    struct Share {
        const char* phase;
        double percent;
        double cellScale;
    };
    const std::vector<std::pair<std::string, std::vector<Share>>> scans = {
        {"Corundum + Magnetite + Zircon 50/20/30, zircon's cell +0.15 %",
         {{"Corundum", 50, 1.0}, {"Magnetite", 20, 1.0}, {"Zircon", 30, 1.0015}}},
        {"Magnetite", {{"Magnetite", 100, 1.0}}},
    };
    std::string rows =
        "major phases | at 0.1: accepted (score/scale) | missed | false | at 0.01: accepted | missed | false | at 0.01 "
        "with 3 new lines: accepted | missed | false | at 0.1 with 100 new lines: accepted | missed | false\n";
    const Measured corundum = Load("CORUNDUM.RD");
    const double top = NetTop(corundum.scan), width = TopWidth(corundum.scan);
    const double background = *std::max_element(corundum.scan.IOBS.begin(), corundum.scan.IOBS.end()) - top;
    for (const auto& [name, shares] : scans) {
        Measured m = corundum;
        std::mt19937 random(++seed);
        std::poisson_distribution<int> noise(background);
        for (auto& y : m.scan.IOBS) y = noise(random);
        // The strongest line of the scan as high as the corundum scan's, the others by Chung's
        // relation.
        double strongest = 0;
        for (const Share& s : shares) strongest = std::max(strongest, s.percent * ApproximateRIR(s.phase));
        Names present;
        for (const Share& s : shares) {
            AddPhase(m, Phase(s.phase), top * s.percent * ApproximateRIR(s.phase) / strongest, width, 0.0, ++seed,
                     -1, s.cellScale);
            present.push_back(s.phase);
        }
        rows += name;
        const std::vector<std::string> sets = {"Identify", "Identify minor", "Identify minor, three new lines",
                                               "Identify, 100 new lines"};
        const std::vector<Outcome> outcomes = IdentifyEach(m, sets);
        for (std::size_t r = 0; r < outcomes.size(); ++r) {
            const Outcome& out = outcomes[r];
            const bool strict = sets[r] == "Identify, 100 new lines";
            EXPECT_EQ(Sorted(out.accepted), strict ? Names{} : Sorted(present)) << name << " [" << sets[r] << "]\n"
                                                                                  << out.candidates;
            const Names expected = strict ? Names{} : present;
            rows += " | " + (out.figures.empty() ? std::string("-") : out.figures) + " | " +
                    Joined(NotAmong(expected, out.accepted)) + " | " + Joined(NotAmong(out.accepted, expected));
        }
        rows += "\n";
    }
    return rows;
}

// Measured single-phase scans with the phases of the example database added by weight share, each
// minor phase at 1, 2, 5 and 10 %, identified with the minimum scale factor 0.01 and again with
// 0.005. Every phase at 2 % or more is accepted at the minimum its strongest line calls for: at
// 0.01 where that line stands at 1 % of the scan's strongest line or higher (its scale factor),
// at 0.005 where it stands lower (a phase of a low RIR beside phases of high ones). No phase that
// is not in a mixture is accepted at either minimum, so the lower one brings no chance match. At
// 1 % a minor phase whose three strongest lines stand at least three standard deviations of the
// counts above the scan and clear of the other phases' lines is accepted too, when its scale
// reaches the minimum and it shows as many lines of its own as the set's "Minimum new lines" asks
// for (5 by default; the 1 % mixtures are identified with 3 as well). The measured scans alone give
// their own phases only at either minimum. The table printed is the closing figure of this
// behaviour.
TEST_F(MeasuredIdentification, MinorPhasesTable) {
    struct Mixture {
        const char* scan;        // measured single-phase scan
        const char* scanPhase;   // its phase
        double shift;            // the zero error of its lines, given to what is added
        const char* second;      // a second phase of the example database at 30 %, or nullptr
        const char* secondScan;  // or a second measured scan at 30 % (of the phase `second`), or nullptr
        const char* minor;
    };
    const Mixture mixtures[] = {
        {"CORUNDUM.RD", "Corundum", -0.03, nullptr, nullptr, "Quartz"},
        {"CORUNDUM.RD", "Corundum", -0.03, nullptr, nullptr, "Rutile"},
        {"CORUNDUM.RD", "Corundum", -0.03, nullptr, nullptr, "Hematite"},
        {"CORUNDUM.RD", "Corundum", -0.03, nullptr, nullptr, "Zircon"},
        {"XRD-918-16_10.xrdml", "Quartz", 0.0, nullptr, nullptr, "Calcite"},
        {"XRD-918-16_10.xrdml", "Quartz", 0.0, nullptr, nullptr, "Zincite"},
        {"CORUNDUM.RD", "Corundum", -0.03, "Magnetite", nullptr, "Zircon"},
        {"XRD-918-16_10.xrdml", "Quartz", 0.0, "Corundum", "CORUNDUM.RD", "Calcite"},
        {"XRD-918-16_10.xrdml", "Quartz", 0.0, "Calcite", nullptr, "Hematite"},
        {"CORUNDUM.RD", "Corundum", -0.03, nullptr, nullptr, "Gypsum"},
        {"CORUNDUM.RD", "Corundum", -0.03, nullptr, nullptr, "Kaolinite"},
        {"XRD-918-16_10.xrdml", "Quartz", 0.0, nullptr, nullptr, "Dolomite"},
        {"XRD-918-16_10.xrdml", "Quartz", 0.0, nullptr, nullptr, "Albite (low)"},
        {"CORUNDUM.RD", "Corundum", -0.03, "Rutile", nullptr, "Anatase"},
        {"XRD-918-16_10.xrdml", "Quartz", 0.0, "Calcite", nullptr, "Dolomite"},
        {"CORUNDUM.RD", "Corundum", -0.03, "Magnetite", nullptr, "Hematite"},
        {"XRD-918-16_10.xrdml", "Quartz", 0.0, "Albite (low)", nullptr, "Kaolinite"},
    };
    // One identification of a mixture: the set and the minimum scale factor it holds.
    struct Identification {
        const char* set;
        double minimum;
    };
    std::string table =
        "mixture | minor % | minor's line height | at 0.01: accepted | missed | false | at 0.005: accepted | missed | "
        "false\n";
    unsigned seed = 83;
    for (const Mixture& mix : mixtures) {
        const Measured base = Load(mix.scan);
        const double baseTop = NetTop(base.scan), width = TopWidth(base.scan);
        const double baseRIR = ApproximateRIR(mix.scanPhase);
        const char* secondName = mix.second;
        for (const double percent : {1.0, 2.0, 5.0, 10.0}) {
            Measured m = base;
            const double secondShare = secondName ? 30.0 : 0.0;
            const double baseShare = 100.0 - secondShare - percent;
            // Line height of a phase at `share` per cent, from the scan's own strongest line.
            auto height = [&](const std::string& name, double share) {
                return baseTop * share / baseShare * ApproximateRIR(name) / baseRIR;
            };
            if (mix.secondScan) {
                const Measured other = Load(mix.secondScan);
                AddScan(m, other, height(mix.second, secondShare) / NetTop(other.scan));
            } else if (mix.second) {
                AddPhase(m, Phase(mix.second), height(mix.second, secondShare), width, mix.shift, ++seed);
            }
            const double minorHeight = height(mix.minor, percent);
            const LinesInView view = ClearLines(m, Phase(mix.minor), minorHeight, mix.shift);
            // The scale factor is the height of a phase's strongest line over the scan's strongest
            // line: a minor phase of a much lower RIR than the main phase's stands below 0.01 even at
            // 2 % (kaolinite beside quartz and albite), and only a lower minimum lets it in.
            const double strongest = std::max(baseTop, secondName ? height(secondName, secondShare) : 0.0);
            const double scale = minorHeight / strongest;
            AddPhase(m, Phase(mix.minor), minorHeight, width, mix.shift, ++seed);

            Names present = {mix.scanPhase, mix.minor};
            if (secondName) present.push_back(secondName);
            // At 1 % also with "Minimum new lines" 3, the three lines a Hanawalt search looks a
            // phase up by: a phase with fewer than five lines of its own in view needs it.
            for (const bool threeLines : {false, true}) {
                if (threeLines && percent > 1.0) break;
                const std::vector<Identification> runs =
                    threeLines ? std::vector<Identification>{{"Identify minor, three new lines", 0.01},
                                                             {"Identify minor, three new lines, 0.005", 0.005}}
                               : std::vector<Identification>{{"Identify minor", 0.01}, {"Identify minor, 0.005", 0.005}};
                std::vector<std::string> setNames;
                for (const Identification& run : runs) setNames.push_back(run.set);
                const std::vector<Outcome> outcomes = IdentifyEach(m, setNames);
                char row[400];
                int used = std::snprintf(row, sizeof row, "%s + %s%s%s | %.0f%s | %.4f", mix.scanPhase,
                                         secondName ? secondName : "", secondName ? " + " : "", mix.minor, percent,
                                         threeLines ? " (3 new lines)" : "", scale);
                for (std::size_t r = 0; r < runs.size(); ++r) {
                    const Outcome& out = outcomes[r];
                    const Names missed = NotAmong(present, out.accepted);
                    const Names falsePhases = NotAmong(out.accepted, present);
                    used += std::snprintf(row + used, sizeof row - static_cast<std::size_t>(used), " | %s | %s | %s",
                                          Joined(Sorted(out.accepted)).c_str(), Joined(missed).c_str(),
                                          Joined(falsePhases).c_str());
                    const std::string what =
                        std::string(row) + " [set \"" + runs[r].set + "\"]\n" + out.candidates;
                    EXPECT_TRUE(falsePhases.empty()) << what;
                    // A margin of a tenth on the minimum allows for the noise on the heights.
                    const bool scaleAbove = scale >= 1.1 * runs[r].minimum;
                    if (percent >= 2.0 && scaleAbove) {
                        EXPECT_TRUE(missed.empty()) << what;
                    } else {
                        // Otherwise the other phases are always found, and at 1 % the minor one when
                        // its strongest lines stand clear of the noise and of the other lines and it
                        // shows as many lines of its own as the set asks for.
                        const bool shows = view.strongestClear && view.clearLines >= (threeLines ? 3 : 5);
                        for (const std::string& p : missed)
                            EXPECT_TRUE(p == mix.minor && !(percent < 2.0 && shows && scaleAbove))
                                << p << (shows ? " (lines clear) " : " ") << what;
                    }
                }
                table += std::string(row) + "\n";
            }
        }
    }
    table += MajorPhaseRows(seed);
    for (const auto& [file, phase] : std::vector<std::pair<std::string, Names>>{
             {"CORUNDUM.RD", {"Corundum"}}, {"ALUMINA.cif", {"Corundum"}}, {"XRD-918-16_10.xrdml", {"Quartz"}},
             {"BT86.raw", {}}, {"sample2.raw", {}}, {"1517474.cif", {}}}) {
        table += file + " | - | -";
        for (const Outcome& out : IdentifyEach(Load(file), {"Identify minor", "Identify minor, 0.005"})) {
            EXPECT_EQ(Sorted(out.accepted), Sorted(phase)) << file << "\n" << out.candidates;
            const Names accepted = Sorted(out.accepted);
            Names falsePhases;
            for (const std::string& a : accepted)
                if (std::find(phase.begin(), phase.end(), a) == phase.end()) falsePhases.push_back(a);
            table += std::string(" | ") + (accepted.empty() ? "-" : accepted[0]) + (accepted.size() > 1 ? " …" : "") +
                     " | - | " + (falsePhases.empty() ? "-" : falsePhases[0]);
        }
        table += "\n";
    }
    std::printf("%s", table.c_str());
}

// Something that shows every line of a phase of the example database but one of its three
// strongest is not that phase: drawn into the corundum scan at 10 % of its highest count without
// its strongest, second or third line, the phase is never accepted (nor anything else for its
// lines), while the whole phase is.
TEST_F(MeasuredIdentification, APhaseMissingOneOfItsStrongestLinesIsNotAccepted) {
    unsigned seed = 31;
    for (const char* phase : {"Quartz", "Rutile", "Calcite"}) {
        // A copy: the database's pattern is read over by the search-match runs.
        TReferencePattern p;
        p.Assign(Phase(phase));
        std::vector<std::int32_t> strongest(static_cast<std::size_t>(p.GetNoOfLines()));
        std::iota(strongest.begin(), strongest.end(), 0);
        std::stable_sort(strongest.begin(), strongest.end(), [&](std::int32_t a, std::int32_t b) {
            return p.GetRelativeIntensity(a) > p.GetRelativeIntensity(b);
        });
        for (const std::int32_t omit : {-1, strongest[0], strongest[1], strongest[2]}) {
            Measured m = Load("CORUNDUM.RD");
            AddPhase(m, p, 0.1 * NetTop(m.scan), 0.1, -0.03, ++seed, omit);
            const Outcome out = Identify(m, "Identify minor");
            const auto has = [&](const std::string& name) {
                return std::find(out.accepted.begin(), out.accepted.end(), name) != out.accepted.end();
            };
            EXPECT_TRUE(has("Corundum")) << phase << " without line " << omit << "\n" << out.candidates;
            EXPECT_EQ(has(phase), omit < 0) << phase << " without line " << omit << "\n" << out.candidates;
            EXPECT_EQ(out.accepted.size(), omit < 0 ? 2u : 1u) << phase << " without line " << omit << "\n"
                                                            << out.candidates;
        }
    }
}

// A pattern loaded into the pattern list of a scan that does not show it: its few lines that
// fall on lines of the scan's own phase are chance coincidences, and its scale is what the data
// allow (its strongest line would stand below the noise), not a scale fitted to the coincidences.
// The phase the scan does show keeps its fitted scale.
TEST_F(MeasuredIdentification, LoadedPatternScalesNeedEvidence) {
    const Measured corundum = Load("CORUNDUM.RD");
    const Measured quartz = Load("XRD-918-16_10.xrdml");
    struct Case {
        const Measured* scan;
        Names loaded;
        const char* absent;
    };
    const Case cases[] = {
        {&corundum, {"Quartz"}, "Quartz"},
        {&corundum, {"Corundum", "Quartz"}, "Quartz"},
        {&quartz, {"Corundum", "Quartz"}, "Corundum"},
    };
    for (const Case& c : cases) {
        std::string text;
        const auto items = LoadPatterns(*c.scan, c.loaded);
        for (const auto& item : items) {
            char line[200];
            std::snprintf(line, sizeof line, "%s score %.3f scale %.4f lines %d/%d\n", item.name.c_str(), item.score,
                          item.scale, item.matched, item.total);
            text += line;
        }
        SCOPED_TRACE(text);
        ASSERT_EQ(items.size(), c.loaded.size());
        for (const auto& item : items) {
            if (item.name == c.absent) {
                EXPECT_LT(item.score, 0.05);
                EXPECT_GE(item.scale, 0.0);
                EXPECT_LT(item.scale, 0.05);
            } else {
                EXPECT_GT(item.score, 0.5);
                EXPECT_GT(item.scale, 0.5);
                EXPECT_LT(item.scale, 2.0);
            }
        }
    }
}

}  // namespace
}  // namespace qv
