#include "core/FloatChecks.h"
#include "core/Errors.h"
#include "formats/FormatTable.h"
#include "formats/GsasRawFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/TextLines.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"
#include "numerics/ScanOperations.h"

namespace qv {

namespace {

constexpr std::size_t kRecordLength = 80;
constexpr std::size_t kGsasFieldWidth = 8;
constexpr std::size_t kFieldsPerRecord = 10;
constexpr std::size_t kTitleLength = 79;
// The smallest count an 8-character field holds.
constexpr std::int32_t kMinGSASCount = -9999999;

std::string Head(const std::string& line, std::size_t length) { return line.substr(0, length); }

// The last blank-separated word of the bank header: its data type ("STD", "ESD", ...).
std::string BankType(const std::string& bank) {
    const std::string trimmed = TrimRight(bank);
    const std::size_t blank = trimmed.find_last_of(' ');
    return blank == std::string::npos ? trimmed : trimmed.substr(blank + 1);
}

}  // namespace

static_assert(std::is_same_v<decltype(&ImportGSASRAW), ScanReaderWithoutOptions>);
static_assert(std::is_same_v<decltype(&ExportGSASRAW), ScanWriter>);

std::int32_t IsGSASRawFile(const std::string& FileName) {
    // Only a regular file can be a scan; a pipe could block the read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return -999;
    std::ifstream file(FileName, std::ios::in | std::ios::binary);
    if (!file.is_open()) return -999;
    TextInputStream F(*file.rdbuf());
    SkipDocLine(F);
    if (DocAtEnd(F)) return -1;
    return Head(ReadDocLine(F), kRecordLength).find("BANK") != std::string::npos ? 1 : -1;
}

namespace {

// Content: the file's bytes, read by the opener; null: the file named by SCANNAME.
void ReadGsasRaw(TMeasurementParameter& Scan, std::int32_t& Status, const FileBytes* Content) {
    const std::string fileName = Scan.SCANNAME;
    ReadTextFile(Scan, kRawDataOrgGSAS, 2, Status, [&](std::istream& F) {
        Scan.SAMPLEIDENT = TrimRight(Head(ReadDocLine(F), kTitleLength));

        const std::string bank = Head(ReadDocLine(F), kRecordLength);
        if (bank.find("CONST") == std::string::npos) {
            Status = kStatusReadFailed;
            ShowWarning(ResText(Res::GsasNoConstantStepSize));
            return;
        }
        std::int32_t channels = 0, records = 0;
        double coef1 = 0, coef2 = 0;
        if (!TryStrToInt(DocValue(bank, 13, 8), channels) || !TryStrToInt(DocValue(bank, 21, 8), records) ||
            !TryStrToFloatPoint(DocValue(bank, 37, 8), coef1) || !TryStrToFloatPoint(DocValue(bank, 45, 8), coef2)) {
            Status = kStatusReadFailed;
            ShowError(ResText(Res::GsasUnableToReadHeader));
            return;
        }
        if (channels < 1 || records < 1) {
            ReportReadError(fileName, kStatusReadFailed, Status);
            return;
        }
        const float start = ToSingle(coef1 / 100);
        const float step = ToSingle(coef2 / 100);

        // Ten counts per record, or value / deviation pairs of which only the values count.
        const std::string type = BankType(bank);
        const bool tenCounts = type == "STD"   ? true
                               : type == "ESD" ? false
                                               : RoundHalfEven(static_cast<double>(channels) / records) == 10;

        Scan.IOBS.clear();
        const auto stated = static_cast<std::size_t>(channels);
        // Every record but the last holds its full set of counts; a blank field ends the last
        // one. Text, or a count missing from a record that others follow, would move every later
        // count.
        CountLineCheck lines(tenCounts ? kFieldsPerRecord : kFieldsPerRecord / 2);
        while (Scan.IOBS.size() < stated && !DocAtEnd(F)) {
            const std::streampos recordStart = F.tellg();
            const std::string line = ReadDocLine(F);
            // A record is 80 characters, and what stands beyond them is not read: a note there
            // passes. A number there is a count too many, which moved the counts of the record (a
            // fixed layout tells no other reading).
            if (line.size() > kRecordLength && StartsWithCount(std::string_view(line).substr(kRecordLength)))
                RefuseDamagedCountLine(F, recordStart, CountLineFault::TooMany);
            const std::string record = Head(line, kRecordLength);
            std::size_t counts = 0;
            bool blank = false;
            for (std::size_t b = 0; b < kFieldsPerRecord && Scan.IOBS.size() < stated; ++b) {
                if (!tenCounts && b % 2 != 0) continue;
                const std::string field = DocValue(record, kGsasFieldWidth * b + 1, kGsasFieldWidth);
                double value = 0;
                if (field.empty()) {
                    blank = true;
                } else if (!TryStrToFloatPoint(field, value)) {
                    RefuseDamagedCountLine(F, recordStart);
                } else if (blank) {
                    RefuseDamagedCountLine(F, recordStart, CountLineFault::TooFew);
                } else {
                    Scan.IOBS.push_back(RoundToInt32(value));
                    ++counts;
                }
            }
            if (counts > 0) lines.Line(F, recordStart, counts);
        }

        const auto n = static_cast<std::int32_t>(Scan.IOBS.size());
        Scan.STEP = step;
        Scan.STARTPOSITIONORG = start;
        Scan.STARTPOSITION = start;
        Scan.ENDPOSITIONORG = CheckedSingle((n - 1) * static_cast<long double>(step) + start);
        Scan.ENDPOSITION = Scan.ENDPOSITIONORG;
        Scan.NOOFDATAPOINTS = n;
        Scan.NOOFDATAPOINTSORG = n;
    }, Content);
}

void ParseGsasRawFile(StagingDocument& Doc, const ReaderDefaults& /*Defaults*/, const FileBytes& Content,
                      std::int32_t& Status) {
    ReadGsasRaw(Doc.Scans[0], Status, &Content);
}

}  // namespace

void ImportGSASRAW(TMeasurementParameter& Scan, std::int32_t& Status) { ReadGsasRaw(Scan, Status, nullptr); }

void ExportGSASRAW(const std::string& FileName, TMeasurementParameter Scan, TOptional /*Options*/,
                   std::int32_t& Status) {
    Status = kStatusOK;
    TDynamicIntegerarray& counts = Scan.IOBS;
    const double largest = std::max<double>(Scan.IMAXORG, MaxOfCounts(counts));
    const bool scaled = largest > kMaxGSASCount;
    if (scaled)
        for (std::int32_t& count : counts) count = RoundToInt32(count / largest * kMaxGSASCount);
    if (!CountsFitField(counts, kMinGSASCount, kMaxGSASCount, Status)) return;
    if (scaled)
        GetNotifier().ShowInfo(ResText(Res::IntensitiesScaledDownTo) + " " + IntToStr(kMaxGSASCount) +
                               ResText(Res::IntensitiesScaledDownUnit));

    const std::size_t channels = counts.size();
    const std::size_t records = (channels + kFieldsPerRecord - 1) / kFieldsPerRecord;
    std::string text = Scan.SAMPLEIDENT.str();
    text.resize(std::max(text.size(), kRecordLength), ' ');
    text += "\r\n";
    text += "BANK       1";
    text += FormatIntWidth(static_cast<std::int64_t>(channels), 8);
    text += FormatIntWidth(static_cast<std::int64_t>(records), 8);
    text += "   CONST";
    // Start and step take the decimals they need, so that the points keep their positions.
    text += FixedWidthKeepingValue(static_cast<double>(Scan.STARTPOSITIONORG) * 100, 8, 1);
    text += FixedWidthKeepingValue(static_cast<double>(Scan.STEP) * 100, 8, 1);
    text += FormatFixedWidth(0, 8, 1);
    text += FormatFixedWidth(0, 8, 1);
    text += "         STD\r\n";
    text.reserve(text.size() + channels * kGsasFieldWidth + records * 2 + kRecordLength);
    for (std::size_t i = 0; i < channels; ++i) {
        text += FormatIntWidth(counts[i], 8);
        if ((i + 1) % kFieldsPerRecord == 0) text += "\r\n";
    }
    if (const std::size_t rest = channels % kFieldsPerRecord; rest != 0)
        text.append((kFieldsPerRecord - rest) * kGsasFieldWidth, ' ');
    SaveScanFile(FileName, text, Status);
}

bool IsGSASRawHeader(std::string_view Head) {
    // The second line (the bank record) names "BANK" within its first record length.
    const std::size_t firstEnd = LineEndOf(Head, 0);
    if (firstEnd == Head.size()) return false;
    const std::size_t secondStart = AfterLineEnd(Head, firstEnd);
    const std::string_view second = Head.substr(secondStart, LineEndOf(Head, secondStart) - secondStart);
    return second.substr(0, kRecordLength).find("BANK") != std::string_view::npos;
}

const FormatDescriptor kGsasRawFormat{"GSAS", "GSAS ASCII scan", {".RAW"}, ContentKind::Scans, IsGSASRawHeader,
                                      ReadWithoutOptions<ImportGSASRAW>,
    {{WriterEntry{"GSAS ASCII scan (*.RAW)", ".RAW", WriteKind::Scan,
                  kWriterFurtherScans, WriteScanWithOptions<ExportGSASRAW>}}},
                                      ParseGsasRawFile};

}  // namespace qv
