// Damaged input: every reader reached through the open-file dispatch (and the document and
// template readers) must survive truncated and corrupted files. Each sample - the real instrument
// files of the shared test data and small files written by our own writers - is damaged in a
// fixed pseudo-random way (constant seed), written to a temporary folder and opened. The reader
// must not crash, hang, trip a sanitizer or let an exception escape; it must return 0 or a
// failure status, and what it read with status 0 must be consistent.
//
// Damage that once broke a reader is kept below as explicit byte sequences.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/IdfProfile.h"
#include "../common/TempConfig.h"
#include "../common/TestData.h"
#include "TextScanFixture.h"
#include "core/DocumentRecords.h"
#include "core/Errors.h"
#include "params/LabelPeaksSet.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/AscFile.h"
#include "formats/BinaryPeakFile.h"
#include "formats/CifExport.h"
#include "formats/DocumentFile.h"
#include "formats/GsasRawFile.h"
#include "formats/IdfFile.h"
#include "formats/JcampFile.h"
#include "formats/ListingKind.h"
#include "formats/OpenFile.h"
#include "formats/Pd3File.h"
#include "formats/ScanFileConventions.h"
#include "formats/TemplateFile.h"
#include "formats/UdfFile.h"
#include "formats/UdiFile.h"
#include "formats/XmlConverter.h"
#include "formats/XyScanFiles.h"
#include "core/Candidates.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSeed = 20240611u;
constexpr int kVariantsPerSample = 40;
constexpr int kVariantsPerLargeSample = 12;  // the CIF samples run to 150 kB
constexpr std::size_t kLargeSample = 50000;

struct Sample {
    std::string name;  // file name with the extension that picks the reader
    std::string bytes;
};

// ---- Damage --------------------------------------------------------------------------------

class Damager {
public:
    explicit Damager(std::uint32_t seed) : rng_(seed) {}

    // One damaged copy of Bytes and a short description of what was done.
    std::string Damage(const std::string& bytes, std::string& what) {
        std::string b = bytes;
        if (b.empty()) return b;
        switch (Pick(9)) {
            case 0: {  // truncation, often inside the header
                const std::size_t at = Pick(2) == 0 ? Pick(std::min<std::size_t>(b.size(), 600)) : Pick(b.size());
                b.resize(at);
                what = "truncated at " + std::to_string(at);
                break;
            }
            case 1: {  // a few flipped bytes
                const std::size_t n = 1 + Pick(8);
                what = "flipped";
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t at = Pick(b.size());
                    b[at] = static_cast<char>(b[at] ^ static_cast<char>(1 + Pick(255)));
                    what += " " + std::to_string(at);
                }
                break;
            }
            case 2:
                Overwrite(b, [&](std::size_t) { return static_cast<char>('0' + Pick(10)); }, "digits", what);
                break;
            case 3:
                Overwrite(b, [](std::size_t) { return '-'; }, "minus signs", what);
                break;
            case 4: {  // a huge or odd number in place of some bytes
                static const char* const kNumbers[] = {"999999999999", "-999999999999", "1e39", "-1e39", "nan",
                                                       "4294967295",   "2147483648",    "0",    "-1",    "1e-45"};
                const std::string number = kNumbers[Pick(std::size(kNumbers))];
                const std::size_t at = Pick(b.size());
                b.replace(at, std::min(number.size(), b.size() - at), number);
                what = "number " + number + " at " + std::to_string(at);
                break;
            }
            case 5: {  // binary fields: a 2-, 4- or 8-byte run of 0xFF, 0x7F.. or zeros
                const std::size_t width = std::size_t{2} << Pick(3);
                const std::size_t at = Pick(std::min<std::size_t>(b.size(), 1024));
                const int kind = static_cast<int>(Pick(3));
                for (std::size_t i = 0; i < width && at + i < b.size(); ++i)
                    b[at + i] = kind == 0 ? '\xFF' : kind == 1 ? (i + 1 == width ? '\x7F' : '\xFF') : '\0';
                what = "binary run " + std::to_string(kind) + " at " + std::to_string(at);
                break;
            }
            case 6: {  // a duplicated line
                const auto [start, end] = RandomLine(b);
                b.insert(end, b.substr(start, end - start));
                what = "line at " + std::to_string(start) + " duplicated";
                break;
            }
            case 7: {  // a deleted line
                const auto [start, end] = RandomLine(b);
                b.erase(start, end - start);
                what = "line at " + std::to_string(start) + " deleted";
                break;
            }
            default: {  // everything after a random line cut off, a line end kept
                const auto [start, end] = RandomLine(b);
                b.resize(end);
                b += "\r\n";
                what = "cut after line at " + std::to_string(start);
                break;
            }
        }
        return b;
    }

private:
    std::size_t Pick(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    void Overwrite(std::string& b, const std::function<char(std::size_t)>& byte, const char* name, std::string& what) {
        const std::size_t at = Pick(b.size());
        const std::size_t n = std::min(1 + Pick(16), b.size() - at);
        for (std::size_t i = 0; i < n; ++i) b[at + i] = byte(i);
        what = std::string(name) + " at " + std::to_string(at) + " x" + std::to_string(n);
    }

    // The bounds of a random line, its line end included.
    std::pair<std::size_t, std::size_t> RandomLine(const std::string& b) {
        const std::size_t at = Pick(b.size());
        const std::size_t before = at == 0 ? std::string::npos : b.rfind('\n', at - 1);
        const std::size_t start = before == std::string::npos ? 0 : before + 1;
        const std::size_t lf = b.find('\n', at);
        const std::size_t end = lf == std::string::npos ? b.size() : lf + 1;
        return {start, end};
    }

    std::mt19937 rng_;
};

// ---- Samples written by our own writers ----------------------------------------------------

TMeasurementParameter SampleScan() {
    TMeasurementParameter s;
    InitMeasurementParameter(s, GetUserSettings());
    s.STARTPOSITION = s.STARTPOSITIONORG = 10;
    s.STEP = 0.02f;
    s.NOOFDATAPOINTS = s.NOOFDATAPOINTSORG = 24;
    s.ENDPOSITION = s.ENDPOSITIONORG = 10 + 0.02f * 23;
    for (std::int32_t i = 0; i < 24; ++i) s.IOBS.push_back(100 + 37 * i - (i % 5) * 11);
    s.SCANSTEPTIME = 2;
    s.SCANTYPE = "STEP";
    s.SAMPLEIDENT = "Quartz";
    s.OPERATOR = "Ann";
    s.TITEL = {"first title", "second title"};
    s.NOOFADDITIONALSCANS = 0;
    return s;
}

void SamplePeaks(TPeakTable& p) {
    InitPeakTable(p, GetUserSettings());
    p.NOOFPEAKS = 3;
    const float positions[] = {20.5f, 26.64f, 36.54f};
    for (std::int32_t i = 1; i <= 3; ++i) {
        p.TWOTHETA[i] = positions[i - 1];
        p.PEAKHEIGHT[i] = 1000.0f / static_cast<float>(i);
        p.FWHM[i] = 0.1f * static_cast<float>(i);
        p.TIPWIDTH[i] = 0.08f * static_cast<float>(i);
        p.AREA[i] = p.PEAKHEIGHT[i] * p.FWHM[i];
    }
    p.PEAKHEIGHTMAX = 1000;
}

// ---- The fixture ---------------------------------------------------------------------------

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        TUserSettings& s = GetUserSettings();
        s.TemplateDirectory = config_.Folder();
        s.DatabasePath = config_.Path("no database");
        s.Step2Theta = 0.02f;  // peak files open with a scan simulated from their peaks
        s.EtaParameter = 0.6f;
        s.HwbParameter = 0.1f;
        s.BackgroundCounts = 600;
        InitOptional(options_, GetUserSettings());
        fs::create_directories(config_.Path("in"));
        fs::create_directories(config_.Path("out"));
    }

    std::string In(const std::string& name) const { return config_.Path("in/" + name); }

    // The real instrument files of the shared test data.
    std::vector<Sample> SharedSamples() const {
        std::vector<Sample> samples;
        const fs::path folder = test::SharedScanFolder();
        for (const std::string& name : test::SharedScanNames())
            samples.push_back({name, test::ReadFileBytes((folder / name).string())});
        std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
        return samples;
    }

    // Small files of the formats without a real sample, written by our writers.
    std::vector<Sample> WrittenSamples() {
        const TMeasurementParameter scan = SampleScan();
        TPeakTable peaks;
        SamplePeaks(peaks);
        TFileInfo info;
        InitFileInfo(info);
        info.TITLE = "damage";
        using Writer = std::function<void(const std::string&, std::int32_t&)>;
        const std::vector<std::pair<std::string, Writer>> writers = {
            {"scan.UDF", [&](const std::string& p, std::int32_t& st) { ExportUDF(p, scan, options_, st); }},
            {"peaks.UDI",
             [&](const std::string& p, std::int32_t& st) { ExportUDI(p, scan, options_, st, true, true, peaks); }},
            {"scan.PD3", [&](const std::string& p, std::int32_t& st) { ExportPD3(p, scan, options_, st); }},
            {"scan.JDX", [&](const std::string& p, std::int32_t& st) { ExportJCAMPScan(p, scan, options_, "tester", st); }},
            {"scan.RFL", [&](const std::string& p, std::int32_t& st) { ExportRietveldInput(p, ".RFL", scan, st); }},
            {"scan.DAT", [&](const std::string& p, std::int32_t& st) { ExportRietveldInput(p, ".DAT", scan, st); }},
            {"scan.ASC", [&](const std::string& p, std::int32_t& st) { ExportASC(p, scan, options_, st); }},
            {"peaks.DI",
             [&](const std::string& p, std::int32_t& st) {
                 ExportBinaryPeaks(p, scan, options_, st, true, true, peaks);
             }},
            {"doc.IDF", [&](const std::string& p, std::int32_t& st) { ExportIDF(p, peaks, scan, options_, info, st, test::UserIdfProfile()); }},
            {"scan.XRDML", [&](const std::string& p, std::int32_t& st) { ExportXML(p, scan, options_, "tester", st); }},
            {"profile.CIF", [&](const std::string& p, std::int32_t& st) { ExportCIF(p, peaks, scan, st, options_); }},
            {"gsas.RAW", [&](const std::string& p, std::int32_t& st) { ExportGSASRAW(p, scan, options_, st); }},
            {"doc.CAF", [&](const std::string& p, std::int32_t& st) { WriteDocument(p, scan, peaks, info, st); }},
            {"normal.CLT", [&](const std::string& p, std::int32_t& st) { ExportCLT(p, options_, st); }},
        };
        std::vector<Sample> samples;
        for (const auto& [name, write] : writers) {
            std::int32_t status = -1;
            write(In(name), status);
            EXPECT_EQ(status, 0) << name;
            samples.push_back({name, test::ReadFileBytes(In(name))});
        }
        // Hand-made text samples of a few readers that have no writer.
        // Their counts are 100, 200, ... (HandMadeCounts). The .UXD sample names its total
        // (_STEPCOUNT), which real files need not do (those of testdata/scans do not): only with a
        // total can a short line be told from a file that ends early.
        const std::vector<Sample> handMade = {
            {"scan.MDI", "Quartz\r\n10.00 0.02 1.0 Cu 1.5406 10.10 6\r\n100 200 300\r\n400 500 600\r\n"},
            {"scan.UXD", "_FILEVERSION=1\r\n_STEPSIZE=0.02\r\n_START=10\r\n_STEPCOUNT=6\r\n_COUNTS\r\n100 200 300\r\n400 500 600\r\n"},
            {"scan.DFA", "10\r\n10.1\r\n\r\n0.02\r\n\r\n\r\n\r\n\r\n100\r\n200\r\n300\r\n400\r\n500\r\n600\r\n"},
            {"scan.LIS", " RAW DATA FILE listing\r\n" + test::ListingLabel("Step size", "0.020", 29) + "\r\n" +
                             test::ListingLabel("File angle range", "   10.000    10.220") + "\r\n\r\n    Angle     Counts\r\n" +
                             test::LisDataLine("10.000", {"100", "200", "300", "400", "500"}) + "\r\n" +
                             test::LisDataLine("10.100", {"600", "700", "800", "900", "1000"}) + "\r\n" +
                             test::LisDataLine("10.200", {"1100", "1200"}) + "\r\n"},
            {"scan.LST", "1 Listing\r\n  2-Theta   Counts\r\n----\r\n"
                         "  10.000     100     10.020     200     10.040     300     10.060     400   \r\n"
                         "  10.080     500     10.100     600     10.120     700     10.140     800   \r\n"
                         "  10.160     900     10.180    1000   \r\n"},
            {"seifert.ASC", std::string(kSeifertZeroPageBanner) +
                             "\r\nTitle       : Quartz\r\n\r\nOperator    : Ann\r\nSample      : SiO2\r\n\r\n"
                             "DivSlit     : 1\r\nRecSlit     : 0.3 mm\r\nComment     : none\r\n" +
                             kSeifertPowderDataMarker + "\r\nInterval 1:    10.00 to    10.10 step:     0.02\r\n"
                             "100\r\n200\r\n300\r\n400\r\n500\r\n600\r\n"},
        };
        for (const Sample& s : handMade) {
            test::WriteFileBytes(In(s.name), s.bytes);
            samples.push_back(s);
        }
        return samples;
    }

    void WriteDocument(const std::string& path, const TMeasurementParameter& scan, const TPeakTable& peaks,
                       const TFileInfo& info, std::int32_t& status) {
        TMeasurementParameterarray scans = {scan, scan};
        scans[1].IOBS[3] = 7;
        TLettering lettering;
        ViewModes views;
        InitViewModes(views);
        TSearchParameter search;
        TSearchMatchScoreParameters score;
        InitSearchMatchScoreParameters(score);
        TColCandidate candidates;
        TFileInfo withHistory = info;
        withHistory.PROCESSHISTORY = {"Search Peaks", "Smooth"};
        withHistory.PROCESSLOG = {"log line"};
        ExportCAF(path, peaks, scans, options_, lettering, views, search, score, candidates, withHistory, nullptr, status,
                  false);
    }

    // Opens Bytes as a file named Name through the reader that its extension picks; every
    // finding is a test failure that names What.
    void OpenDamaged(const std::string& name, const std::string& bytes, const std::string& what) {
        SCOPED_TRACE(name + ": " + what);
        if (std::getenv("QV_DAMAGE_VERBOSE")) std::cerr << name << ": " << what << std::endl;
        const std::string ext = fs::path(name).extension().string();
        const std::string path = config_.Path("out/damaged" + ext);
        test::WriteFileBytes(path, bytes);
        notifier_.Clear();
        try {
            if (ext == ".CAF") OpenDocument(path);
            else if (ext == ".CLT") OpenTemplate(path);
            else OpenThroughDispatch(path);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception escaped: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "unknown exception escaped";
        }
    }

    static void ExpectFailureStatus(std::int32_t status) {
        EXPECT_TRUE(status == kStatusOK || status == kStatusRefused || status == kStatusReadFailed) << status;
    }

    // The invariants of a scan record that a reader completed.
    static void ExpectConsistentScan(const TMeasurementParameter& s, std::size_t index) {
        SCOPED_TRACE("scan " + std::to_string(index));
        const auto n = static_cast<std::size_t>(std::max(s.NOOFDATAPOINTSORG, 0));
        EXPECT_GE(s.NOOFDATAPOINTSORG, 0);
        EXPECT_EQ(s.IOBS.size(), n);
        for (std::size_t size : {s.ICALC.size(), s.IBACKGR.size(), s.IOBSESD.size(), s.IRESIDUAL.size()})
            EXPECT_TRUE(size == 0 || size == n) << size << " entries for " << n << " points";
        EXPECT_GE(s.ADDON, 0);
        EXPECT_GE(s.NOOFDATAPOINTS, 0);
        EXPECT_LE(static_cast<std::int64_t>(s.ADDON) + s.NOOFDATAPOINTS, static_cast<std::int64_t>(s.IOBS.size()));
    }

    static void ExpectConsistentPeaks(const TPeakTable& p) {
        EXPECT_GE(p.NOOFPEAKS, 0);
        EXPECT_LE(p.NOOFPEAKS, kMaxPeaks);
    }

    void OpenThroughDispatch(const std::string& path) {
        StagingDocument doc;
        const std::int32_t status = OpenFile(path, doc, GetUserSettings(), &options_);
        ExpectFailureStatus(status);
        ASSERT_FALSE(doc.Scans.empty());
        if (status != kStatusOK) return;
        EXPECT_EQ(doc.Scans[0].NOOFADDITIONALSCANS, static_cast<std::int32_t>(doc.Scans.size()) - 1);
        for (std::size_t i = 0; i < doc.Scans.size(); ++i) ExpectConsistentScan(doc.Scans[i], i);
        ExpectConsistentPeaks(*doc.PeakTable);
    }

    void OpenDocument(const std::string& path) {
        auto peaks = std::make_unique<TPeakTable>();
        InitPeakTable(*peaks, GetUserSettings());
        TMeasurementParameterarray scans(1);
        InitMeasurementParameter(scans[0], GetUserSettings());
        scans[0].SCANNAME = path;
        TOptional options = options_;
        TLettering lettering;
        ViewModes views;
        InitViewModes(views);
        TSearchParameter search;
        TSearchMatchScoreParameters score;
        InitSearchMatchScoreParameters(score);
        TColCandidate candidates;
        TFileInfo info;
        InitFileInfo(info);
        std::unique_ptr<TPSLabelPeaks> labels;
        std::int32_t status = -1;
        NoReferenceDatabase resolver(GetUserSettings().DatabasePath);
        ImportCAF(*peaks, scans, options, lettering, views, search, score, candidates, info, labels, status, resolver);
        ExpectFailureStatus(status);
        ASSERT_FALSE(scans.empty());
        if (status != kStatusOK) return;
        for (std::size_t i = 0; i < scans.size(); ++i) ExpectConsistentScan(scans[i], i);
        ExpectConsistentPeaks(*peaks);
    }

    // The template reader refuses a bad value with the options reader's Exception (its
    // documented way of failing); anything else must not escape.
    void OpenTemplate(const std::string& path) {
        TOptional options = options_;
        std::int32_t status = -1;
        try {
            ImportCLT(path, options, status);
        } catch (const Exception&) {
            return;
        }
        EXPECT_EQ(status, 0);
    }

    void DamageAll(const std::vector<Sample>& samples, std::uint32_t seed) {
        Damager damager(seed);
        for (const Sample& sample : samples) {
            OpenDamaged(sample.name, sample.bytes, "undamaged");
            const int variants = sample.bytes.size() > kLargeSample ? kVariantsPerLargeSample : kVariantsPerSample;
            for (int v = 0; v < variants; ++v) {
                std::string what;
                const std::string damaged = damager.Damage(sample.bytes, what);
                OpenDamaged(sample.name, damaged, "variant " + std::to_string(v) + ", " + what);
                if (HasFatalFailure()) return;
            }
        }
    }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
    TOptional options_;
};

// ---- The sweeps ----------------------------------------------------------------------------

TEST_F(DamagedFiles, RealInstrumentFilesSurviveDamage) {
    const std::vector<Sample> samples = SharedSamples();
    ASSERT_GE(samples.size(), 10u);
    DamageAll(samples, kSeed);
}

TEST_F(DamagedFiles, FilesOfOurWritersSurviveDamage) {
    const std::vector<Sample> samples = WrittenSamples();
    // The undamaged samples open, so the sweep starts from readable files.
    for (const Sample& s : samples) {
        if (s.name.ends_with(".CAF") || s.name.ends_with(".CLT")) continue;
        StagingDocument doc;
        EXPECT_EQ(OpenFile(In(s.name), doc, GetUserSettings(), &options_), 0) << s.name << ::testing::PrintToString(notifier_.MessageTexts());
    }
    DamageAll(samples, kSeed + 1);
}

// ---- A damaged line in a block of counts ---------------------------------------------------

// The counts of a hand-made sample: 100, 200, ...
std::vector<std::int32_t> HandMadeCounts(const std::string& name) {
    const int n = name.ends_with(".LIS") ? 12 : name.ends_with(".LST") ? 10 : 6;
    std::vector<std::int32_t> counts;
    for (int i = 1; i <= n; ++i) counts.push_back(100 * i);
    return counts;
}

// What is done to the line of a block of counts that holds the block's second count. Its line
// never is the block's last.
enum class LineDamage { TextLine, TextStartingWithADigit, CountThatIsText, CountDeleted };

struct LineDamageCase {
    const char* name;
    LineDamage damage;
};

// Every reader of a block of counts, with a line of its block damaged: a line of text put into
// the block after the line of the second count, a count turned into text, or the second count
// deleted from its line. The file is refused with status 999 and the damaged line named (its
// number and text), or, for a line of text where every count keeps its place, read with every
// count where it was and a warning naming the line. Never are the counts after the line moved.
TEST_F(DamagedFiles, ADamagedLineInACountBlockMovesNoCount) {
    const LineDamageCase cases[] = {
        {"a line of text", LineDamage::TextLine},
        {"a line of text that starts with a digit", LineDamage::TextStartingWithADigit},
        {"a count that is text", LineDamage::CountThatIsText},
        {"a count deleted from its line", LineDamage::CountDeleted},
    };
    const TMeasurementParameter original = SampleScan();
    const std::string second = std::to_string(original.IOBS[1]);
    for (const LineDamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        int checked = 0;
        for (const Sample& sample : WrittenSamples()) {
            const std::string ext = fs::path(sample.name).extension().string();
            // Peak files, XML and CIF hold no lines of counts; the documents write each list on one line.
            if (ext == ".UDI" || ext == ".DI" || ext == ".XRDML" || ext == ".CIF" || ext == ".CLT" || ext == ".CAF" ||
                ext == ".IDF")
                continue;
            SCOPED_TRACE(sample.name);
            // The hand-made samples count 100, 200, ...; ours the sample scan's counts.
            const bool handMade = ext == ".MDI" || ext == ".UXD" || ext == ".DFA" || ext == ".LIS" ||
                                  ext == ".LST" || sample.name == "seifert.ASC";
            const std::vector<std::int32_t> counts = handMade ? HandMadeCounts(sample.name) : original.IOBS;
            const std::string key = handMade ? "200" : second;
            // The key count as a whole number (not a digit run inside another number) in the
            // data (the hand-made header lines hold no such number).
            std::size_t at = std::string::npos;
            for (std::size_t from = 0; (from = sample.bytes.find(key, from)) != std::string::npos; ++from) {
                const auto digit = [&](std::size_t i) {
                    return i < sample.bytes.size() && std::isdigit(static_cast<unsigned char>(sample.bytes[i]));
                };
                if ((from == 0 || (!digit(from - 1) && sample.bytes[from - 1] != '.')) && !digit(from + key.size())) {
                    at = from;
                    break;
                }
            }
            ASSERT_NE(at, std::string::npos) << sample.bytes;
            const std::size_t end = sample.bytes.find('\n', at) + 1;
            const int keyLine = static_cast<int>(std::count(sample.bytes.begin(), sample.bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            std::string bytes = sample.bytes;
            int namedLine = keyLine;
            switch (c.damage) {
                case LineDamage::TextLine:
                    bytes.insert(end, "GARBAGE,LINE,HERE\r\n");
                    namedLine = keyLine + 1;
                    break;
                case LineDamage::TextStartingWithADigit:
                    bytes.insert(end, "2nd run\r\n");
                    namedLine = keyLine + 1;
                    break;
                case LineDamage::CountThatIsText:
                    bytes.replace(at, key.size(), std::string(key.size() - 3, ' ') + "2x9");
                    break;
                case LineDamage::CountDeleted: {
                    // The count and what separates it from the next, as an editor's deletion leaves it.
                    std::size_t after = at + key.size();
                    while (after < bytes.size() && (bytes[after] == ',' || bytes[after] == '.')) ++after;
                    bytes.erase(at, after - at);
                    // Lines that begin with their position: the line after, whose position no
                    // longer follows, is named.
                    if (ext == ".PD3" || ext == ".JDX") namedLine = keyLine + 1;
                    break;
                }
            }
            // The named line as it stands after the damage, trimmed.
            std::size_t from = 0;
            for (int l = 1; l < namedLine; ++l) from = bytes.find('\n', from) + 1;
            const std::string named = Trim(bytes.substr(from, bytes.find('\n', from) - from));
            const std::string path = config_.Path("out/damaged" + ext);
            test::WriteFileBytes(path, bytes);
            notifier_.Clear();
            std::int32_t status = -1;
            std::vector<std::int32_t> read;
            {
                StagingDocument doc;
                status = OpenFile(path, doc, GetUserSettings(), &options_);
                if (status == kStatusOK) read = doc.Scans[0].IOBS;
            }
            std::string messages;
            for (const std::string& m : notifier_.MessageTexts()) messages += m + "\n";
            const std::string line = "Line " + std::to_string(namedLine) + " ";
            const std::size_t said = messages.find(line);
            EXPECT_NE(said, std::string::npos) << messages;
            if (said != std::string::npos) {
                const std::size_t lineEnd = messages.find_first_of("\r\n", said);
                EXPECT_TRUE(messages.substr(0, lineEnd).ends_with(": " + named) || (named.empty() && messages.substr(0, lineEnd).ends_with("."))) << messages << "named: " << named;
            }
            // The two-column listing skips every line that holds no position and count, as the
            // heading of a second run: each point carries its own position.
            const bool skippedText = c.damage == LineDamage::TextLine ||
                                     (c.damage == LineDamage::TextStartingWithADigit && ext == ".ASC");
            if (skippedText && status == kStatusOK) {
                EXPECT_EQ(read, counts);
                EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u) << messages;
            } else {
                EXPECT_EQ(status, kStatusReadFailed) << ::testing::PrintToString(read);
                EXPECT_EQ(notifier_.MessageTexts().size(), 1u) << messages;
            }
            ++checked;
        }
        EXPECT_EQ(checked, 13);
    }
}

// ---- What the formats allow --------------------------------------------------------------

// The counts 1..n of a variant: two-digit background with a five-digit peak in the middle, so
// that a writer wrapping at a line width gives lines of different counts.
std::vector<std::int32_t> VariantCounts(int n) {
    std::vector<std::int32_t> counts;
    for (int i = 0; i < n; ++i) counts.push_back(i >= n / 3 && i < n / 2 ? 20000 + 1111 * i : 10 + i);
    return counts;
}

// Counts written as lines of the given lengths, each count through Item, separated by Separator,
// with BetweenLines after each line.
std::string WrappedCounts(const std::vector<std::int32_t>& counts, const std::vector<int>& lines,
                          const std::string& separator = " ", const std::string& betweenLines = "",
                          const std::function<std::string(std::int32_t)>& item = [](std::int32_t c) { return std::to_string(c); }) {
    std::string text;
    std::size_t at = 0;
    for (const int n : lines) {
        for (int i = 0; i < n; ++i) text += (i == 0 ? "" : separator) + item(counts.at(at++));
        text += "\r\n" + betweenLines;
    }
    EXPECT_EQ(at, counts.size());
    return text;
}

struct VariantCase {
    const char* name;
    std::string file;  // its extension picks the reader
    std::string bytes;
    std::vector<std::int32_t> counts;
    std::size_t warnings = 0;
};

// Files that the formats allow, complete and undamaged, open through the opener with every count
// in its place: free-format blocks wrapped at any width or with blank lines between their lines,
// comment lines among points that carry their positions, counts with decimals, words after the
// value of a one-count line, short last lines.
TEST_F(DamagedFiles, LegitimateVariantsOpenWithEveryCount) {
    const std::vector<std::int32_t> c40 = VariantCounts(40), c20 = VariantCounts(20);
    const std::vector<std::int32_t> c17 = VariantCounts(17);
    const auto decimal = [](std::int32_t c) { return std::to_string(c) + ".0"; };
    const auto field = [](std::int32_t c) { return FormatIntWidth(c, 7) + "."; };
    std::string udfCounts = WrappedCounts(c20, {8, 8, 4}, ",", "", [](std::int32_t c) { return FormatIntWidth(c, 6) + ".0"; });
    udfCounts.insert(udfCounts.size() - 2, ",/");
    const std::string mdi40 = "Quartz\r\n10.00 0.02 1.0 Cu 1.5406 10.78 40\r\n";
    const std::string mdi20 = "Quartz\r\n10.00 0.02 1.0 Cu 1.5406 10.38 20\r\n";
    const std::string uxd = "_FILEVERSION=1\r\n_STEPSIZE=0.02\r\n_START=10\r\n";
    const std::string udf = "DataAngleRange,  10.0000,  10.3800,/\r\nScanStepSize,   0.020,/\r\nRawScan\r\n";
    const std::string dfa = "10\r\n10.06\r\n\r\n0.02\r\n\r\n\r\n\r\n\r\n";
    const std::vector<VariantCase> cases = {
        {"MDI wrapped at a line width", "a.MDI", mdi40 + WrappedCounts(c40, {13, 8, 10, 9}), c40},
        {"MDI lines of 8, 7 and 5", "b.MDI", mdi20 + WrappedCounts(c20, {8, 7, 5}), c20},
        {"MDI first line of 4, then 8s", "c.MDI", mdi20 + WrappedCounts(c20, {4, 8, 8}), c20},
        {"MDI decimals, blank lines between lines", "d.MDI", mdi20 + WrappedCounts(c20, {8, 8, 4}, "\t", "\r\n  \r\n", decimal), c20},
        {"MDI the counts announced by a file that holds more", "e.MDI", mdi20 + WrappedCounts(c40, {13, 8, 10, 9}),
         std::vector<std::int32_t>(c40.begin(), c40.begin() + 20)},
        {"UXD wrapped at a line width", "a.UXD", uxd + "_STEPCOUNT=40\r\n_COUNTS\r\n" + WrappedCounts(c40, {13, 8, 10, 9}), c40},
        {"UXD first line of 4, then 8s, blank lines", "b.UXD", uxd + "_COUNTS\r\n" + WrappedCounts(c20, {4, 8, 8}, "  ", "\r\n"), c20},
        {"UXD pairs across lines", "c.UXD", uxd + "_2THETACPS\r\n10.00 11 10.02\r\n12\r\n10.04 13.5 10.06 14\r\n",
         {11, 12, 13, 14}},
        {"UDS lines of 8, 7 and 5", "a.UDS", "title\r\nsecond line\r\n10.00 0.02 10.38 2.5\r\n" + WrappedCounts(c20, {8, 7, 5}), c20},
        {"RFL first line of 4, then 8s, blank lines", "a.RFL", "  10.000   0.020  10.380      30 words\r\n" +
                                                              WrappedCounts(c20, {4, 8, 8}, "  ", "\r\n"), c20},
        {"RFL wrapped at a line width", "b.RFL", "  10.000   0.020  10.780      30\r\n" + WrappedCounts(c40, {13, 8, 10, 9}), c40},
        {"PRO short last line", "a.PRO", "  10.000   0.020\r\n" + WrappedCounts(c17, {10, 7}, "", "", field), c17},
        {"ASC comment line, decimal count, words after a count", "a.ASC",
         "10.00 100\r\n10.02 200.0\r\n# second range follows\r\n10.04 300 cps\r\n10.06\t400\r\n", {100, 200, 300, 400}, 1},
        {"UDF counts with decimals, short last line", "a.UDF", udf + udfCounts, c20},
        {"DFA words after a count", "a.DFA", dfa + "100 cts\r\n200\r\n  300  x\r\n400\r\n", {100, 200, 300, 400}},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = config_.Path("out/" + c.file);
        test::WriteFileBytes(path, c.bytes);
        notifier_.Clear();
        StagingDocument doc;
        EXPECT_EQ(OpenFile(path, doc, GetUserSettings(), &options_), kStatusOK) << ::testing::PrintToString(notifier_.MessageTexts());
        EXPECT_EQ(doc.Scans[0].IOBS, c.counts);
        EXPECT_EQ(notifier_.MessageTexts().size(), c.warnings) << ::testing::PrintToString(notifier_.MessageTexts());
    }
}

// ---- Damage that once broke a reader, and the empty file -----------------------------------

struct KnownCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

class DamagedFilesKnown : public DamagedFiles, public ::testing::WithParamInterface<KnownCase> {};

TEST_P(DamagedFilesKnown, IsRefusedOrReadConsistently) {
    OpenDamaged(GetParam().name, GetParam().bytes, "known case");
}

const KnownCase kKnownCases[] = {
    {"empty.UDF", ""},  // nothing at all: refused, nothing read
    // A profile whose last row is cut off: the counts were padded to the range of the header,
    // the calculated and background lists were not.
    {"cut_profile.cif",
     "data_x\n_pd_meas_2theta_range_min 10\n_pd_meas_2theta_range_max 10.1\n_pd_meas_2theta_range_inc 0.02\n"
     "loop_\n_pd_meas_intensity_total\n_pd_calc_intensity_total\n_pd_proc_intensity_bkg_calc\n"
     "100 90 1\n200 190 1\n300 290 1\n400 390 1\n500 490 1\n"},
};

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedFilesKnown, ::testing::ValuesIn(kKnownCases),
                         [](const ::testing::TestParamInfo<KnownCase>& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

}  // namespace
}  // namespace qv
