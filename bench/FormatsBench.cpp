// Reading a binary scan file is what opening a measurement costs before any treatment runs.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "formats/AscFile.h"
#include "formats/BinaryScanFile.h"
#include "formats/BrukerAsciiFile.h"
#include "formats/DfaFile.h"
#include "formats/GsasRawFile.h"
#include "formats/JcampFile.h"
#include "formats/MdiFile.h"
#include "formats/Pd3File.h"
#include "formats/UdfFile.h"
#include "formats/XyScanFiles.h"

namespace {

// A 7251-point scan (5 to 150 degrees in steps of 0.02) written with the .RD writer.
std::string WriteRdFile(const qv::bench::TempFolder& folder) {
    return qv::bench::WriteRdScan(folder.File("corundum.rd"), 5, 0.02f, 7251);
}

void BM_ImportBinaryScan7251(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    const std::string path = folder.Ok() ? WriteRdFile(folder) : std::string();
    qv::TOptional options;
    qv::bench::TimeScanReader(state, path, 7251, [&](qv::TMeasurementParameterarray& scans, std::int32_t& status) {
        qv::ImportBinaryScan(scans[0], options, qv::UserReaderDefaults(qv::GetUserSettings()), status);
    });
}
BENCHMARK(BM_ImportBinaryScan7251)->Unit(benchmark::kMicrosecond);

}  // namespace

// The text readers of count blocks on a generated scan of 5000 points (10 to 109.98 in steps of
// 0.02) in each reader's layout: free-format blocks (MDI, UXD, UDS, RFL), ten 8-character fields
// to a line (PRO), one point or count to a line (ASC, DFA), the eight-to-a-line UDF block, the
// ten-to-a-record GSAS block and the blocks whose lines or groups begin with their position (PD3,
// JCAMP-DX, LST).
namespace {

constexpr int kTextPoints = 5000;

std::int32_t TextCount(int i) { return 100 + (i * 37) % 20000; }

// The counts, PerLine to a line, each item written by Item, separated by Separator.
std::string TextCountLines(int perLine, const std::string& separator, const std::function<std::string(int)>& item) {
    std::string text;
    for (int i = 0; i < kTextPoints; ++i) {
        text += item(i);
        text += (i + 1) % perLine == 0 || i + 1 == kTextPoints ? "\r\n" : separator;
    }
    return text;
}

struct TextReaderCase {
    const char* Name;
    std::function<std::string()> Text;
    std::function<void(qv::TMeasurementParameterarray&, std::int32_t&)> Read;
};

const std::vector<TextReaderCase>& TextReaderCases() {
    static qv::TOptional options;
    static const auto count = [](int i) { return std::to_string(TextCount(i)); };
    static const std::vector<TextReaderCase> cases = {
        {"scan.MDI", [] { return "Quartz\r\n10.00 0.02 1.0 Cu 1.5406 109.98 5000\r\n" + TextCountLines(10, " ", count); },
         [](auto& s, auto& st) { qv::ImportMDI(s[0], options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"scan.UXD", [] { return "_STEPSIZE=0.02\r\n_START=10\r\n_STEPCOUNT=5000\r\n_COUNTS\r\n" + TextCountLines(8, "  ", count); },
         [](auto& s, auto& st) { qv::ImportUXD(s[0], options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"scan.UDS", [] { return "title\r\nline\r\n10.00 0.02 109.98 1.0\r\n" + TextCountLines(10, " ", count); },
         [](auto& s, auto& st) { qv::ImportXYFile(".UDS", s[0], st); }},
        {"scan.RFL", [] { return "  10.000   0.020 109.980      30\r\n" + TextCountLines(8, "", [](int i) { return qv::FormatIntWidth(TextCount(i), 8); }); },
         [](auto& s, auto& st) { qv::ImportXYFile(".RFL", s[0], st); }},
        {"scan.PRO", [] { return "  10.000   0.020\r\n" + TextCountLines(10, "", [](int i) { return qv::FormatIntWidth(TextCount(i), 7) + "."; }); },
         [](auto& s, auto& st) { qv::ImportXYFile(".PRO", s[0], st); }},
        {"scan.ASC", [] { return TextCountLines(1, "", [](int i) { return qv::FormatFixedWidth(10 + 0.02L * i, 7, 3) + qv::FormatIntWidth(TextCount(i), 9); }); },
         [](auto& s, auto& st) { qv::ImportASC(s[0], st); }},
        {"scan.DFA", [] { return "10\r\n109.98\r\n\r\n0.02\r\n\r\n\r\n\r\n\r\n" + TextCountLines(1, "", count); },
         [](auto& s, auto& st) { qv::ImportDFA(s[0], st); }},
        {"scan.UDF", [] {
             std::string counts = TextCountLines(8, ",", [](int i) { return qv::FormatIntWidth(TextCount(i), 8); });
             counts.insert(counts.size() - 2, ",/");
             return "DataAngleRange,  10.0000, 109.9800,/\r\nScanStepSize,   0.020,/\r\nRawScan\r\n" + counts;
         },
         [](auto& s, auto& st) { qv::ImportUDF(s[0], options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"scan.RAW", [] {
             std::string text = std::string(80, ' ') + "\r\nBANK       1    5000     500   CONST  1000.0     2.0     0.0     0.0         STD\r\n";
             return text + TextCountLines(10, "", [](int i) { return qv::FormatIntWidth(TextCount(i), 8); });
         },
         [](auto& s, auto& st) { qv::ImportGSASRAW(s[0], st); }},
        {"scan.PD3", [] {
             std::string text = "&STEP SIZE=0.0200\r\n&FIRSTX=10.000\r\n&LASTX=109.980\r\n&NPOINTS=5000\r\n&XYDATA=(X++(Y..Y))\r\n";
             for (int i = 0; i < kTextPoints; ++i) {
                 if (i % 8 == 0) text += qv::FormatFixedWidth(10 + 0.02L * i, 7, 3);
                 text += qv::FormatIntWidth(TextCount(i), 7) + ".";
                 if (i % 8 == 7 || i + 1 == kTextPoints) text += "\r\n";
             }
             return text + "&END=\r\n";
         },
         [](auto& s, auto& st) { qv::ImportPD3(s[0], options, qv::UserReaderDefaults(qv::GetUserSettings()), st); }},
        {"scan.JDX", [] {
             std::string text = "##XUNITS= 2Theta\r\n##YUNITS= Counts\r\n##FIRSTX= 10.0000\r\n##LASTX= 109.9800\r\n"
                                "##NPOINTS= 5000\r\n##XYDATA= (X++(Y..Y))\r\n";
             for (int i = 0; i < kTextPoints; ++i) {
                 if (i % 5 == 0) text += qv::FormatFixedWidth(10 + 0.02L * i, 6, 3);
                 text += " " + std::to_string(TextCount(i));
                 if (i % 5 == 4 || i + 1 == kTextPoints) text += "\r\n";
             }
             return text + "##END=\r\n";
         },
         [](auto& s, auto& st) { qv::ImportJCAMP(s[0], options, st); }},
        {"scan.LST", [] {
             std::string text = "listing\r\n\r\n   2Theta     Counts\r\n";
             for (int i = 0; i < kTextPoints; ++i) {
                 text += qv::FormatFixedWidth(10 + 0.02L * i, 8, 3) + "  " + qv::FormatIntWidth(TextCount(i), 6) + "   ";
                 if (i % 4 == 3 || i + 1 == kTextPoints) text += "\r\n";
             }
             return text;
         },
         [](auto& s, auto& st) { qv::ImportLST(s[0], st); }},
    };
    return cases;
}

void BM_TextCountBlockReader(benchmark::State& state) {
    const TextReaderCase& c = TextReaderCases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(c.Name);
    const qv::bench::TempFolder folder;
    const std::string path = folder.Ok() ? folder.File(c.Name) : std::string();
    if (!path.empty()) std::ofstream(path, std::ios::binary) << c.Text();
    qv::SilentNotifier quiet;
    const qv::ScopedThreadNotifier scoped(quiet);
    qv::bench::TimeScanReader(state, path, kTextPoints, c.Read);
}
BENCHMARK(BM_TextCountBlockReader)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

}  // namespace
