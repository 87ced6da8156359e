#include "core/FloatChecks.h"
#include "core/Errors.h"
#include "formats/FormatTable.h"
#include "formats/IdfFile.h"

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/Enums.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/TextLines.h"
#include "core/Product.h"
#include "core/UserSettings.h"
#include "formats/DocumentText.h"
#include "formats/IdfPeakSection.h"
#include "formats/IdfScanSection.h"
#include "formats/IdfText.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using idf::IsTrue;
using idf::KeyMatches;
using idf::LenientSingle;
using idf::TrueFalse;

constexpr std::size_t kIdfValueChars = 300;  // characters taken from a key line

std::string IdfReal(float value) { return FormatFixedWidth(value, 12, 7); }
std::string IdfText(std::string_view value) { return EscapeLineBreaks(value); }
std::string IdfTextValue(std::string_view line, std::size_t column) {
    return UnescapeLineBreaks(DocValue(line, column, kIdfValueChars));
}

// ---- [FILEINFO] ----------------------------------------------------------------------------

struct FileInfoKey {
    std::string_view key;  // as written, with its trailing blank
    std::size_t column;
    text255 TFileInfo::*field;
};

constexpr FileInfoKey kFileInfoTexts[] = {
    {"[TITEL] ", 8, &TFileInfo::TITLE},
    {"[TOPIC] ", 8, &TFileInfo::TOPIC},
    {"[AUTHOR] ", 9, &TFileInfo::AUTHOR},
    {"[MANAGER] ", 10, &TFileInfo::MANAGER},
    {"[COMPANY] ", 10, &TFileInfo::COMPANY},
    {"[CATEGORY] ", 11, &TFileInfo::CATEGORY},
    {"[KEYWORDS] ", 11, &TFileInfo::KEYWORDS},
    {"[COMMENT] ", 10, &TFileInfo::COMMENT},
    {"[PRINTTIME] ", 12, &TFileInfo::PRINTTIME},
    {"[LASTSAVEDNAME] ", 16, &TFileInfo::LASTSAVEDNAME},
};

// The bracketed word of a written key ("[TITEL] " gives "[TITEL]").
std::string_view Bracketed(std::string_view key) { return key.substr(0, key.find(']') + 1); }

void WriteFileInfo(std::ostream& F, const TFileInfo& info) {
    WriteDocLine(F, "[FILEINFO]");
    for (const FileInfoKey& k : kFileInfoTexts) WriteDocLine(F, k.key, IdfText(info.*k.field));
    WriteDocLine(F, "[VERSION] ", IdfReal(info.VERSION));
}

// Stores the keys up to a line that begins with "[OPTIONS]" or "[SEARCHPARAMETER]" (a section of
// older files that is not read), which is returned; an empty text at the end of the file.
std::string ReadFileInfo(std::istream& F, TFileInfo& info) {
    while (!DocAtEnd(F)) {
        std::string line = ReadDocLine(F);
        if (KeyMatches(line, "[OPTIONS]") || KeyMatches(line, "[SEARCHPARAMETER]")) return line;
        if (KeyMatches(line, "[VERSION]")) {
            info.VERSION = LenientSingle(DocValue(line, 10, kIdfValueChars));
            continue;
        }
        for (const FileInfoKey& k : kFileInfoTexts) {
            if (KeyMatches(line, Bracketed(k.key))) {
                info.*k.field = IdfTextValue(line, k.column);
                break;
            }
        }
    }
    return {};
}

// ---- [OPTIONS] and [SWITCHES] --------------------------------------------------------------

// The option lines in file order, one table for the writer and the reader. A line holds an
// option flag ("TRUE"/"FALSE"), an option real, or a value that is only written (the peak display,
// the simulation profile of the user settings): the reader recognises its key and ignores it.
using WrittenValue = std::string (*)(const TOptional&, const IdfSimulationProfile&);
struct OptionLine {
    std::string_view Key;  // without its trailing blank
    std::variant<bool TOptional::*, float TOptional::*, WrittenValue> Field;
};

const std::array<OptionLine, 12> kOptionLines = {{
    {"[CROSS]", &TOptional::CROSS},
    {"[LINE]", &TOptional::LINE},
    {"[SCALE]", &TOptional::SCALE},
    {"[HISTO]", [](const TOptional& o, const IdfSimulationProfile&) { return TrueFalse(o.PEAKDISPLAY == pdInside); }},
    {"[MONOCHROM]", &TOptional::MONOCHROM},
    {"[RADIATION]", &TOptional::RADIATION},
    {"[SIMETA]", [](const TOptional&, const IdfSimulationProfile& p) { return IdfReal(p.EtaParameter); }},
    {"[SIMHWB]", [](const TOptional&, const IdfSimulationProfile& p) { return IdfReal(p.HwbParameter); }},
    {"[CUTINTENSITY]", &TOptional::CUTINTENSITY},
    {"[KALPHA2]", &TOptional::KALPHA2},
    {"[KBETA]", &TOptional::KBETA},
    {"[KA2KA1RATIO]", &TOptional::KA2KA1RATIO},
}};

void WriteOptions(std::ostream& F, const TOptional& o, const IdfSimulationProfile& profile) {
    WriteDocLine(F, "[OPTIONS]");
    for (const OptionLine& line : kOptionLines) {
        const std::string key = std::string(line.Key) + " ";
        if (const auto* flag = std::get_if<bool TOptional::*>(&line.Field)) WriteDocLine(F, key, TrueFalse(o.**flag));
        else if (const auto* real = std::get_if<float TOptional::*>(&line.Field)) WriteDocLine(F, key, IdfReal(o.**real));
        else WriteDocLine(F, key, std::get<WrittenValue>(line.Field)(o, profile));
    }
}

// Stores the keys up to a line that begins with "[SWITCHES]" or the end of the file. The lines
// only written and "[RADIATIONSC]" are recognised and their values ignored; the other options
// keep their values.
void ReadOptions(std::istream& F, TOptional& o) {
    while (!DocAtEnd(F)) {
        const std::string line = ReadDocLine(F);
        if (KeyMatches(line, "[SWITCHES]")) return;
        for (const OptionLine& option : kOptionLines) {
            if (!KeyMatches(line, option.Key)) continue;
            const std::string value = DocValue(line, option.Key.size() + 1, kIdfValueChars);
            if (const auto* flag = std::get_if<bool TOptional::*>(&option.Field)) o.**flag = IsTrue(value);
            else if (const auto* real = std::get_if<float TOptional::*>(&option.Field)) o.**real = LenientSingle(value);
            break;
        }
    }
}

// ---- Reading helpers -----------------------------------------------------------------------

// Reads lines up to and including the first that begins with Key; false at the end of the file.
bool SkipPast(std::istream& F, std::string_view key, std::string& line) {
    while (!DocAtEnd(F)) {
        line = ReadDocLine(F);
        if (KeyMatches(line, key)) return true;
    }
    line.clear();
    return false;
}

void EmptyCountLists(TMeasurementParameter& s) {
    s.IOBS.clear();
    s.ICALC.clear();
    s.IBACKGR.clear();
    s.IOBSESD.clear();
    s.IRESIDUAL.clear();
}

// The last position of the whole scan from its point count, step and first position.
void RecomputeEndPosition(TMeasurementParameter& s) {
    const long double last = static_cast<long double>(static_cast<std::int64_t>(s.NOOFDATAPOINTSORG) - 1) * s.STEP +
                             s.STARTPOSITIONORG;
    s.ENDPOSITIONORG = CheckedSingle(last);
}

}  // namespace

void ExportIDF(const std::string& FileName, const TPeakTable& PeakTable, const TMeasurementParameter& Scan,
               const TOptional& Options, const TFileInfo& FileInfo, std::int32_t& Status,
               const IdfSimulationProfile& Profile) {
    std::ostringstream F;
    WriteDocLine(F, "[FILECREATEDWITH] ", kProductTitleAndVersion);
    WriteFileInfo(F, FileInfo);
    WriteOptions(F, Options, Profile);
    WriteDocLine(F, "[SWITCHES]");
    // The scan section writes ICALC only when it holds a count for every observed count.
    WriteDocLine(F, "[PROFIL] ", TrueFalse(!Scan.ICALC.empty() && Scan.ICALC.size() == Scan.IOBS.size()));
    WriteDocLine(F, "[DRAWINGMODE] ", "1");
    ExportIdfScanSection(F, Scan, 0);
    WriteDocLine(F, "[RIETVELD]");
    WriteDocLine(F, "[LETTERING]");
    ExportIdfPeakSection(F, PeakTable, Options);
    SaveScanFile(FileName, F.str(), Status);
}

namespace {
// The lines that open the sections of a legacy document, by which a refusal names where it
// stopped.
constexpr std::string_view kIdfSectionHeads[] = {"[FILEINFO]", "[OPTIONS]", "[SWITCHES]", "[MEASURING",
                                                 "[RIETVELD]", "[LETTERING]", "[PROFILPARAMETER]"};
constexpr std::span<const std::string_view> kIdfSections(kIdfSectionHeads);
}  // namespace

void ImportIDF(TPeakTable& PeakTable, TMeasurementParameter& Scan, TOptional& Options, std::int32_t& Status,
               TFileInfo& FileInfo) {
    EmptyCountLists(Scan);
    const std::string fileName = Scan.SCANNAME;
    std::ifstream opened;
    if (!OpenTextFile(fileName, opened, Status)) return;
    TextInputStream file(*opened.rdbuf());
    try {
        std::string line;
        if (SkipPast(file, "[FILEINFO]", line)) {
            FileInfo.PROCESSHISTORY.clear();
            line = ReadFileInfo(file, FileInfo);
        }
        if (!KeyMatches(line, "[OPTIONS]")) SkipPast(file, "[OPTIONS]", line);
        ReadOptions(file, Options);
        if (SkipPast(file, "[MEASURING]", line)) {
            Scan.TITEL.clear();
            ImportIdfScanSection(file, Scan, false, "[MEASURING]");
        }
        RecomputeEndPosition(Scan);
        ImportIdfPeakSection(file, PeakTable, Options);
        Scan.STARTPOSITION = Scan.STARTPOSITIONORG;
        Scan.ENDPOSITION = Scan.ENDPOSITIONORG;
    } catch (const DamagedSectionError& e) {
        ReportReadError(fileName, kStatusReadFailed, Status, e.what());
    } catch (const DataError&) {
        ReportReadError(fileName, kStatusReadFailed, Status, DamagedLinePlace(file, kIdfSections));
    }
}

void AppendIDFScan(const std::string& FileName, const TMeasurementParameter& Scan, std::uint8_t Number,
                   std::int32_t& Status) {
    std::ifstream existing;
    if (!OpenTextFile(FileName, existing, Status)) return;
    std::ostringstream F;
    F << std::string(std::istreambuf_iterator<char>(existing), std::istreambuf_iterator<char>());
    existing.close();
    ExportIdfScanSection(F, Scan, Number);
    SaveScanFile(FileName, F.str(), Status);
}

void ImportIDFAdditionalScans(TMeasurementParameter& Scan, std::uint8_t Number, bool& Found, std::int32_t& Status) {
    Found = false;
    EmptyCountLists(Scan);
    const std::string fileName = Scan.SCANNAME;  // the section may name another file
    std::ifstream opened;
    if (!OpenTextFile(fileName, opened, Status)) return;
    TextInputStream file(*opened.rdbuf());
    const std::string header = "[MEASURING" + IntToStr(Number) + "]";
    try {
        while (!DocAtEnd(file)) {
            if (DocHead(ReadDocLine(file), 16) != header) continue;
            Found = true;
            Scan.SCANVISIBLE = true;
            Scan.TITEL.clear();
            ImportIdfScanSection(file, Scan, true, header);
            break;
        }
    } catch (const DamagedSectionError& e) {
        Found = false;
        ReportReadError(fileName, kStatusReadFailed, Status, e.what());
    } catch (const DataError&) {
        Found = false;
        ReportReadError(fileName, kStatusReadFailed, Status, DamagedLinePlace(file, kIdfSections));
    }
    RecomputeEndPosition(Scan);
}

namespace {

// Appended sections are numbered 2 .. 255 (the number is one byte), so a file announces at most
// 254 further scans; a larger count in a damaged file is not searched for.
constexpr std::int32_t kMaxAppendedIdfScans = 254;

// A legacy document keeps the visible range it was saved with; the opener shows the whole scan,
// so that its checks judge the whole scan and keep every count.
void ShowWholeScan(TMeasurementParameter& Scan) {
    Scan.ADDON = 0;
    Scan.STARTPOSITION = Scan.STARTPOSITIONORG;
    Scan.ENDPOSITION = Scan.ENDPOSITIONORG;
    Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(Scan.IOBS.size());
}

// The working scan, then the appended sections "[MEASURING2]" ... that the working scan
// announces. Only sections found become scans, in the order of their numbers.
void ReadLegacyDocument(StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status) {
    ImportIDF(*Doc.PeakTable, Doc.Scans[0], Doc.Options, Status, Doc.FileInfo);
    if (Status != kStatusOK) return;
    ShowWholeScan(Doc.Scans[0]);
    if (!CheckReadScan(Doc.Scans[0], Status, Defaults.Instrument)) return;

    const std::string fileName = Doc.Scans[0].SCANNAME;
    const std::int32_t announced = std::min(Doc.Scans[0].NOOFADDITIONALSCANS, kMaxAppendedIdfScans);
    for (std::int32_t n = 1; n <= announced; ++n) {
        TMeasurementParameter scan;
        InitMeasurementParameter(scan, Defaults.Instrument, Defaults.LineColor);
        scan.SCANNAME = fileName;
        bool found = false;
        ImportIDFAdditionalScans(scan, static_cast<std::uint8_t>(n + 1), found, Status);
        if (Status != kStatusOK) return;
        if (!found) continue;
        ShowWholeScan(scan);
        Doc.Scans.push_back(std::move(scan));
    }
}

// The save-as writer: the working scan with the peaks, then every further scan that overlaps
// the working scan's range, appended under the numbers 2, 3 and so on; a scan without overlap is
// not written, with a warning.
void WriteLegacyDocument(const std::string& FileName, WriteSource& Source, std::size_t, std::int32_t& Status) {
    const TMeasurementParameter& working = Source.Scans[0];
    ExportIDF(FileName, Source.Peaks, working, Source.Options, Source.FileInfo, Status,
              {Source.EtaParameter, Source.HwbParameter});
    std::uint8_t number = 2;
    for (std::size_t k = 1; Status == kStatusOK && k < Source.Scans.size(); ++k) {
        const TMeasurementParameter& scan = Source.Scans[k];
        const bool overlaps =
            scan.STARTPOSITIONORG < working.ENDPOSITIONORG && scan.ENDPOSITIONORG > working.STARTPOSITIONORG;
        if (!overlaps) {
            ShowWarning(ResText(Res::DocScan) + ": \"" + scan.SCANNAME.str() + "\" " +
                        ResText(Res::DocNoOverlapWithAnchor) + ", \n" + ResText(Res::DocCannotExportToIdf));
            continue;
        }
        std::int32_t appendStatus = kStatusOK;  // a scan that cannot be appended has been reported
        AppendIDFScan(FileName, scan, number++, appendStatus);
    }
}

}  // namespace

const FormatDescriptor kIdfFormat{"IDF", "KELVORN Velkor Plus", {".IDF"}, ContentKind::Scans, nullptr,
                                  ReadLegacyDocument,
    {{WriterEntry{"KELVORN Velkor Plus (*.IDF)", ".IDF", WriteKind::WholeFile, 0, WriteLegacyDocument}}}};

}  // namespace qv
