// What opening a file through the open-any-file function costs on top of its reader: each real
// instrument file read by its reader directly, and through OpenFile into one staging document
// that is reused as the main window reuses it (template options cached, peak table cleared only
// after a file that used it). The two figures of a file should lie within a few microseconds.
// A GSAS .RAW scan, an x-y .DAT listing, an ICDD .PD3 scan, a JCAMP-DX scan and a .LST listing,
// which the shared test data lack, are written first.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/Notifier.h"
#include "core/DocumentOptions.h"
#include "core/PeakTable.h"
#include "core/UserSettings.h"
#include "engines/CifSource.h"
#include "formats/BinaryScanFile.h"
#include "formats/BrukerAsciiFile.h"
#include "formats/BrukerRawFile.h"
#include "formats/CifImport.h"
#include "formats/GsasRawFile.h"
#include "formats/JcampFile.h"
#include "formats/OpenFile.h"
#include "formats/Pd3File.h"
#include "formats/UdfFile.h"
#include "formats/XmlConverter.h"
#include "formats/XyScanFiles.h"

namespace {

using qv::TMeasurementParameterarray;

using DirectReader = std::function<void(TMeasurementParameterarray&, std::int32_t&)>;

struct RealFile {
    const char* Name;
    std::size_t Points;
    DirectReader Read;
};

qv::TOptional g_options;
qv::TPeakTable g_peaks;

constexpr std::size_t kGeneratedPoints = 876;
constexpr const char* kGeneratedGsas = "generated-gsas.raw";
constexpr const char* kGeneratedListing = "generated-listing.dat";
constexpr const char* kGeneratedPd3 = "generated.pd3";
constexpr const char* kGeneratedJcamp = "generated.jdx";
constexpr const char* kGeneratedLst = "generated.lst";

// The generated files: a GSAS scan of 876 points and the same counts as a listing of position
// and count pairs, as an x-y export writes them, as .PD3 and JCAMP-DX scans of our writers and
// as a .LST listing of four position and count groups a line (its first line begins with the "1"
// by which the opener knows a Bruker listing).
const qv::bench::TempFolder& GeneratedFiles() {
    static const qv::bench::TempFolder folder;
    static const bool written = [] {
        qv::TMeasurementParameter scan;
        scan.STARTPOSITIONORG = 5.0f;
        scan.STEP = 0.04f;
        scan.SAMPLEIDENT = "generated";
        scan.IOBS.resize(kGeneratedPoints);
        for (std::size_t i = 0; i < kGeneratedPoints; ++i) scan.IOBS[i] = 180 + static_cast<int>((i * 7919) % 6700);
        std::int32_t status = 0;
        qv::ExportGSASRAW(folder.File(kGeneratedGsas), scan, qv::TOptional{}, status);
        bool ok = status == 0;
        scan.STARTPOSITION = scan.STARTPOSITIONORG;
        scan.ENDPOSITION = scan.ENDPOSITIONORG = 5.0f + 0.04f * static_cast<float>(kGeneratedPoints - 1);
        qv::ExportPD3(folder.File(kGeneratedPd3), scan, qv::TOptional{}, status);
        ok = ok && status == 0;
        qv::ExportJCAMPScan(folder.File(kGeneratedJcamp), scan, qv::TOptional{}, "bench", status);
        ok = ok && status == 0;
        if (std::FILE* f = std::fopen(folder.File(kGeneratedListing).c_str(), "wb")) {
            for (std::size_t i = 0; i < kGeneratedPoints; ++i)
                std::fprintf(f, "%.2f %d\r\n", 5.0 + 0.04 * static_cast<double>(i), scan.IOBS[i]);
            std::fclose(f);
        }
        if (std::FILE* f = std::fopen(folder.File(kGeneratedLst).c_str(), "wb")) {
            std::fprintf(f, "1 generated\r\n  2-Theta   Counts\r\n----\r\n");
            for (std::size_t i = 0; i < kGeneratedPoints; ++i) {
                std::fprintf(f, "%8.3f  %6d   ", 5.0 + 0.04 * static_cast<double>(i), scan.IOBS[i]);
                if (i % 4 == 3 || i + 1 == kGeneratedPoints) std::fprintf(f, "\r\n");
            }
            std::fclose(f);
        }
        return ok;
    }();
    (void)written;
    return folder;
}

// A file of the shared test data, else a generated one.
std::string PathOf(const char* Name) {
    const std::string shared = qv::bench::SharedScan(Name);
    if (!shared.empty()) return shared;
    const std::string generated = GeneratedFiles().File(Name);
    return std::filesystem::exists(generated) ? generated : std::string();
}

const std::vector<RealFile>& RealFiles() {
    static const std::vector<RealFile> files = {
        {"Sample2.rd", 876, [](auto& s, auto& st) { qv::ImportBinaryScan(s[0], g_options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"CORUNDUM.RD", 7251, [](auto& s, auto& st) { qv::ImportBinaryScan(s[0], g_options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"BT86.raw", 2374, [](auto& s, auto& st) { qv::ImportBrukerRAW(s, g_options, qv::ReaderDefaults{}, st); }},
        {"sample2.raw", 876, [](auto& s, auto& st) { qv::ImportBrukerRAW(s, g_options, qv::ReaderDefaults{}, st); }},
        {"format1.raw", 101, [](auto& s, auto& st) { qv::ImportBrukerRAW(s, g_options, qv::ReaderDefaults{}, st); }},
        {kGeneratedGsas, kGeneratedPoints, [](auto& s, auto& st) { qv::ImportGSASRAW(s[0], st); }},
        {kGeneratedListing, kGeneratedPoints, [](auto& s, auto& st) { qv::ImportXYFile(".DAT", s[0], st); }},
        {kGeneratedPd3, kGeneratedPoints, [](auto& s, auto& st) { qv::ImportPD3(s[0], g_options, qv::ReaderDefaults{}, st); }},
        {kGeneratedJcamp, kGeneratedPoints, [](auto& s, auto& st) { qv::ImportJCAMP(s[0], g_options, st); }},
        {kGeneratedLst, kGeneratedPoints, [](auto& s, auto& st) { qv::ImportLST(s[0], st); }},
        {"BT86_.UXD", 2374, [](auto& s, auto& st) { qv::ImportUXD(s[0], g_options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"sample2.uxd", 876, [](auto& s, auto& st) { qv::ImportUXD(s[0], g_options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"sample2.udf", 876, [](auto& s, auto& st) { qv::ImportUDF(s[0], g_options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"schema15-sample.xrdml", 196, [](auto& s, auto& st) { qv::ImportXML(s, g_options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"XRD-918-16_10.xrdml", 5027, [](auto& s, auto& st) { qv::ImportXML(s, g_options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"1517474.cif", 3296,
         [](auto& s, auto& st) {
             bool peaks = false, profile = false;
             qv::ImportCIF(g_peaks, s[0], st, 2.0f, true, false, peaks, profile, 0);
         }},
        {"ALUMINA.cif", 3300,
         [](auto& s, auto& st) {
             bool peaks = false, profile = false;
             qv::ImportCIF(g_peaks, s[0], st, 2.0f, true, false, peaks, profile, 0);
         }},
    };
    return files;
}

void SetUpSettings(const qv::bench::TempFolder& folder) {
    qv::TUserSettings& settings = qv::GetUserSettings();
    settings.TemplateDirectory = folder.File("");
    settings.InstrumentDefaults.TimePerStep = 1;
}

void BM_DirectReader(benchmark::State& state) {
    const RealFile& file = RealFiles()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(file.Name);
    qv::SilentNotifier quiet;
    const qv::ScopedThreadNotifier scoped(quiet);
    qv::InitOptional(g_options, qv::GetUserSettings());
    qv::InitPeakTable(g_peaks, qv::GetUserSettings());
    qv::bench::TimeScanReader(state, PathOf(file.Name), file.Points, file.Read);
}

void BM_OpenFile(benchmark::State& state) {
    const RealFile& file = RealFiles()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(file.Name);
    qv::SilentNotifier quiet;
    const qv::ScopedThreadNotifier scoped(quiet);
    const qv::bench::TempFolder folder;
    SetUpSettings(folder);
    const std::string path = PathOf(file.Name);
    if (path.empty()) {
        state.SkipWithError("test file not found");
        return;
    }
    qv::StagingDocument doc;
    for (auto _ : state) {
        const std::int32_t status = qv::OpenFile(path, doc, qv::GetUserSettings());
        if (status != 0 || doc.Scans[0].IOBS.size() != file.Points) state.SkipWithError("opening failed");
        benchmark::DoNotOptimize(doc.Scans[0].IOBS.data());
    }
}

void FileArguments(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < RealFiles().size(); ++i) b->Arg(static_cast<std::int64_t>(i));
}

BENCHMARK(BM_DirectReader)->Apply(FileArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFile)->Apply(FileArguments)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The CIF parse alone (file to document), without the lookups of the import.
void BM_CifParseOnly(benchmark::State& state) {
    const char* name = state.range(0) == 0 ? "1517474.cif" : "ALUMINA.cif";
    state.SetLabel(name);
    const std::string path = qv::bench::SharedScan(name);
    const std::unique_ptr<qv::CifSource> source = qv::NewCifSource();
    for (auto _ : state) {
        if (source->ocif_(path) <= 0) state.SkipWithError("parse failed");
        source->purge_();
    }
}
BENCHMARK(BM_CifParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
