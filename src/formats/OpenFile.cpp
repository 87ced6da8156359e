#include "formats/OpenFile.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "formats/AscFile.h"
#include "formats/BinaryPeakFile.h"
#include "formats/BinaryScanFile.h"
#include "formats/BrukerAsciiFile.h"
#include "formats/BrukerRawFile.h"
#include "formats/CifImport.h"
#include "formats/DfaFile.h"
#include "formats/GsasRawFile.h"
#include "formats/IdfFile.h"
#include "formats/JcampFile.h"
#include "formats/LisFile.h"
#include "formats/ListingKind.h"
#include "formats/MdiFile.h"
#include "formats/Pd3File.h"
#include "formats/ScanFileConventions.h"
#include "formats/TemplateFile.h"
#include "formats/UdfFile.h"
#include "formats/UdiFile.h"
#include "formats/XmlConverter.h"
#include "formats/XyScanFiles.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Appended .IDF sections are numbered 2 .. 255 (the number is one byte), so a file announces at
// most 254 further scans; a larger count in a damaged file is not searched for.
constexpr std::int32_t kMaxAppendedIdfScans = 254;

// What a file of a row brings, and so what the opener checks after its reader returned 0.
enum class Content {
    Scans,         // every scan read must pass CheckReadScan
    Peaks,         // the peak table must hold a peak
    ScansOrPeaks,  // a profile (checked as Scans) or else at least a peak
};

// A reader as the table calls it: the staging document, the upper-cased extension (with its
// dot) and the status.
using RowReader = void (*)(StagingDocument& Doc, const std::string& Extension, std::int32_t& Status);

struct ReaderRow {
    std::string_view Extension;
    RowReader Read;
    Content Gives;
};

// ---- Adapters of the common reader signatures (ScanFileConventions.h) ----------------------

template <ScanReader Reader>
void WithOptions(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    Reader(Doc.Scans[0], Doc.Options, Status);
}

template <ScanReaderWithoutOptions Reader>
void WithoutOptions(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    Reader(Doc.Scans[0], Status);
}

template <PeakReader Reader>
void WithPeaks(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    Reader(Doc.Scans[0], Doc.Options, *Doc.Peaks, Status);
}

// ---- Readers that test the file first ------------------------------------------------------

void Refuse(Res Text, std::int32_t& Status) {
    ShowWarning(ResText(Text));
    Status = kStatusRefused;
}

// The listing kind of the staged file. A file that cannot be opened is reported with its OS code
// (not as an unknown format) and gives false.
bool ListingKindOf(const StagingDocument& Doc, std::int32_t& Kind, std::int32_t& Status) {
    const std::string& fileName = Doc.Scans[0].SCANNAME;
    {
        std::ifstream probe;
        if (!OpenTextFile(fileName, probe, Status)) return false;
    }
    DetectListingKind(fileName, Kind);
    return true;
}

// Kinds other than those named read nothing; the scan checks then refuse the empty scan.
void ReadListing(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    std::int32_t kind = kListingKindUnknown;
    if (!ListingKindOf(Doc, kind, Status)) return;
    if (kind == kListingKindRawDataListing) ImportLIS(Doc.Scans[0], Status);
    else if (kind == kListingKindUnknown) Refuse(Res::UnknownFileFormat, Status);
}

void ReadBrukerListing(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    std::int32_t kind = kListingKindUnknown;
    if (!ListingKindOf(Doc, kind, Status)) return;
    if (kind == kListingKindBrukerLST) ImportLST(Doc.Scans[0], Status);
    else if (kind == kListingKindRietveld || kind == kListingKindUnknown) Refuse(Res::UnknownFileFormat, Status);
}

void ReadAscii(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    std::int32_t kind = kListingKindUnknown;
    if (!ListingKindOf(Doc, kind, Status)) return;
    if (kind == kListingKindSeifertASC) {
        ImportSeifertASC(Doc.Scans[0], Status);
        return;
    }
    if (!HasConstantStepSize(Doc.Scans[0].SCANNAME)) ShowWarning(ResText(Res::DifferentStepSizes));
    ImportASC(Doc.Scans[0], Status);
    Doc.Scans[0].NOOFADDITIONALSCANS = 0;
}

void ReadXy(StagingDocument& Doc, const std::string& Extension, std::int32_t& Status) {
    std::int32_t kind = kListingKindUnknown;
    if (!ListingKindOf(Doc, kind, Status)) return;
    if (kind == kListingKindBrukerLST || kind == kListingKindConditions || kind == kListingKindQuestionMark)
        Refuse(Res::FileFormatNotSupported, Status);
    else
        ImportXYFile(Extension, Doc.Scans[0], Status);
}

void ReadRaw(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    if (IsGSASRawFile(Doc.Scans[0].SCANNAME) == 1) ImportGSASRAW(Doc.Scans[0], Status);
    else ImportBrukerRAW(Doc.Scans, Doc.Options, Status);
}

// ---- Readers with more to do ---------------------------------------------------------------

// The document's radiation follows the anode and monochromator of the working scan.
void TakeRadiationFromScan(const TMeasurementParameter& Scan, TOptional& Options) {
    Options.RADIATIONTYPE = Scan.ANODEMATERIAL;
    GetAnodeWavelengths(Scan.ANODEMATERIAL, Options.RADIATION, Options.KALPHA2, Options.KBETA);
    Options.MONOCHROM = Scan.PRIMMONOCHROM;
    Options.KA2KA1RATIO = Scan.PRIMMONOCHROM ? 0.0f : GetUserSettings().InstrumentDefaults.KAlpha2KAlpha1Ratio;
    Options.STARTA2A1 = Options.KA2KA1RATIO;
}

void ReadXml(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    ImportXML(Doc.Scans, Doc.Options, Status);
    if (Status == kStatusOK) TakeRadiationFromScan(Doc.Scans[0], Doc.Options);
}

// No dialog: the first seven data blocks are taken. A file may bring a profile, peaks or both.
void ReadCif(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    bool peaksFound = false;
    bool profileFound = false;
    ImportCIF(*Doc.Peaks, Doc.Scans[0], Status, Doc.Options.TIPWIDTHTOFWHM, /*NoDialog=*/true, /*SkipData=*/false,
              peaksFound, profileFound, /*Taken=*/0);
}

// A document file keeps the visible range it was saved with; the opener shows the whole scan,
// so that its checks judge the whole scan and keep every count.
void ShowWholeScan(TMeasurementParameter& Scan) {
    Scan.ADDON = 0;
    Scan.STARTPOSITION = Scan.STARTPOSITIONORG;
    Scan.ENDPOSITION = Scan.ENDPOSITIONORG;
    Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(Scan.IOBS.size());
}

// The working scan, then the appended sections "[MEASURING2]" ... that the working scan
// announces. Only sections found become scans, in the order of their numbers.
void ReadLegacyDocument(StagingDocument& Doc, const std::string&, std::int32_t& Status) {
    ImportIDF(*Doc.Peaks, Doc.Scans[0], Doc.Options, Status, Doc.FileInfo);
    if (Status != kStatusOK) return;
    ShowWholeScan(Doc.Scans[0]);
    if (!CheckReadScan(Doc.Scans[0], Status)) return;

    const std::string fileName = Doc.Scans[0].SCANNAME;
    const std::int32_t announced = std::min(Doc.Scans[0].NOOFADDITIONALSCANS, kMaxAppendedIdfScans);
    for (std::int32_t n = 1; n <= announced; ++n) {
        TMeasurementParameter scan;
        InitMeasurementParameter(scan);
        scan.SCANNAME = fileName;
        bool found = false;
        ImportIDFAdditionalScans(scan, static_cast<std::uint8_t>(n + 1), found, Status);
        if (Status != kStatusOK) return;
        if (!found) continue;
        ShowWholeScan(scan);
        Doc.Scans.push_back(std::move(scan));
    }
}

// ---- The table: one row per extension ------------------------------------------------------

constexpr ReaderRow kReaders[] = {
    {".RD", WithOptions<ImportBinaryScan>, Content::Scans},
    {".SD", WithOptions<ImportBinaryScan>, Content::Scans},
    {".FP", WithOptions<ImportBinaryScan>, Content::Scans},
    {".DI", WithPeaks<ImportBinaryPeaks>, Content::Peaks},
    {".UDF", WithOptions<ImportUDF>, Content::Scans},
    {".UDI", WithPeaks<ImportUDI>, Content::Peaks},
    {".LIS", ReadListing, Content::Scans},
    {".PD3", WithOptions<ImportPD3>, Content::Scans},
    {".MDI", WithOptions<ImportMDI>, Content::Scans},
    {".RAW", ReadRaw, Content::Scans},
    {".LST", ReadBrukerListing, Content::Scans},
    {".UXD", WithOptions<ImportUXD>, Content::Scans},
    {".ASC", ReadAscii, Content::Scans},
    {".DFA", WithoutOptions<ImportDFA>, Content::Scans},
    {".UDS", ReadXy, Content::Scans},
    {".DAT", ReadXy, Content::Scans},
    {".LHP", ReadXy, Content::Scans},
    {".RFL", ReadXy, Content::Scans},
    {".PRO", ReadXy, Content::Scans},
    {".JDX", WithOptions<ImportJCAMP>, Content::Scans},
    {".JCP", WithOptions<ImportJCAMP>, Content::Scans},
    {".XRDML", ReadXml, Content::Scans},
    {".XRD", ReadXml, Content::Scans},
    {".CIF", ReadCif, Content::ScansOrPeaks},
    {".IDF", ReadLegacyDocument, Content::Scans},
};

const ReaderRow* FindReader(std::string_view Extension) {
    for (const ReaderRow& row : kReaders)
        if (row.Extension == Extension) return &row;
    return nullptr;
}

// ---- Opening -------------------------------------------------------------------------------

std::string UpperExtension(const std::string& FileName) {
    return UpperCase(std::string_view(FileName).substr(RemoveFileExt(FileName).size()));
}

// What the reader brought must be usable: the scans pass the opener's checks, a peak file gives
// peaks (the binary peak reader has already warned about an empty file).
void CheckContent(Content Gives, StagingDocument& Doc, std::int32_t& Status) {
    if (Gives == Content::ScansOrPeaks && Doc.Scans[0].IOBS.empty()) {
        if (Doc.Peaks->NOOFPEAKS < 1) Refuse(Res::NoScanDataFoundInFile, Status);
        return;
    }
    if (Gives == Content::Peaks) {
        if (Doc.Peaks->NOOFPEAKS < 1) Status = kStatusRefused;
        return;
    }
    for (TMeasurementParameter& scan : Doc.Scans)
        if (!CheckReadScan(scan, Status)) return;
}

// The state of the staging document right after the reset.
struct ResetState {
    TMeasurementParameter Scan;
    TOptional Options;
};

void Restore(const ResetState& Reset, StagingDocument& Doc) {
    Doc.Scans.assign(1, Reset.Scan);
    Doc.Options = Reset.Options;
    InitPeakTable(*Doc.Peaks);
    InitFileInfo(Doc.FileInfo);
}

void ResetStaging(StagingDocument& Doc, const TOptional* ActiveOptions, ResetState& Reset) {
    InitMeasurementParameter(Reset.Scan);
    InitOptional(Doc.Options);
    if (ActiveOptions) CopyOptional(*ActiveOptions, Doc.Options);
    else ApplyNormalTemplate(Doc.Options);
    Reset.Options = Doc.Options;
    Restore(Reset, Doc);
}

std::int32_t ReadFile(const std::string& FileName, StagingDocument& Doc, ResetState& Reset) {
    std::int32_t status = kStatusOK;
    std::string fileName = FileName;
    std::string extension = UpperExtension(fileName);
    if (extension == ".LNK") {
        fileName = ResolveShortcut(fileName);  // reports a link it cannot follow
        if (fileName.empty()) return kStatusRefused;
        extension = UpperExtension(fileName);
    }

    std::error_code ec;
    const fs::path full = fs::absolute(fileName, ec);
    if (!ec) fileName = full.string();
    // SCANNAME holds 255 characters; a longer path cut there would name another file.
    if (fileName.size() > text255::kMaxLength) {
        ReportOpenFailure(WindowsErrorFromErrno(ENAMETOOLONG), status);
        return status;
    }
    Reset.Scan.SCANNAME = fileName;
    Doc.Scans[0].SCANNAME = fileName;

    const ReaderRow* row = FindReader(extension);
    if (!row) {
        Refuse(Res::FileFormatNotSupported, status);
        return status;
    }
    row->Read(Doc, extension, status);
    if (status == kStatusOK) CheckContent(row->Gives, Doc, status);
    if (status == kStatusOK) Doc.Scans[0].NOOFADDITIONALSCANS = static_cast<std::int32_t>(Doc.Scans.size()) - 1;
    return status;
}

}  // namespace

StagingDocument::StagingDocument() : Scans(1), Peaks(std::make_unique<TPeakTable>()) {
    InitMeasurementParameter(Scans[0]);
    InitOptional(Options);
    InitPeakTable(*Peaks);
    InitFileInfo(FileInfo);
}

std::int32_t OpenFile(const std::string& FileName, StagingDocument& Staging, const TOptional* ActiveOptions) {
    ResetState reset;
    ResetStaging(Staging, ActiveOptions, reset);
    std::int32_t status = kStatusOK;
    try {
        status = ReadFile(FileName, Staging, reset);
    } catch (const std::exception& e) {
        // A reader that fails in a way of its own would leave a half-read document: report it
        // like a failed read and go back to the reset state.
        ShowError(e.what());
        status = kStatusReadFailed;
    }
    if (status != kStatusOK) Restore(reset, Staging);
    return status;
}

}  // namespace qv
