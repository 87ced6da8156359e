/*
 * Converts between .DI peak files and the peak table in memory. Reading decodes the shared scan
 * header into the scan and the options, then turns each record into a table entry, filling what
 * the record lacks from the options and the reader defaults. Writing first selects and checks the
 * peaks, then builds header and records in one buffer and saves it in a single call. Heights and
 * backgrounds are stored as square roots, so both directions must keep the same scale factors. The
 * descriptor at the end ties both functions to the extension.
 */
#include "formats/BinaryPeakFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "formats/FormatTable.h"
#include "formats/BinaryScanFile.h"
#include "formats/LittleEndian.h"
#include "formats/ScanFileConventions.h"

namespace qv {

namespace {

constexpr std::uint16_t kUnreadWord = 9;
constexpr std::uint8_t kPeakOriginDIFile = 8;
// Stored in H, K and L of each peak read, since the records carry no indices.
constexpr std::int32_t kNoIndex = 100;
constexpr std::int32_t kKAlphaUndefined = 0;
constexpr std::int32_t kKAlphaPure1 = 1;

// Rounded (halves to even) into a word; values outside 0..65535 are held at the nearer end.
std::uint16_t ToWord(double x) {
    // NaN fails both range tests below and would reach the cast, whose result is then undefined.
    if (std::isnan(x)) return 0;
    const double r = std::nearbyint(x);
    if (r <= 0) return 0;
    if (r >= 65535) return 65535;
    return static_cast<std::uint16_t>(r);
}

double Squared(double x) { return x * x; }

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

static_assert(std::is_same_v<decltype(&ExportBinaryPeaks), PeakWriter>);


void ImportBinaryPeaks(TMeasurementParameter& Scan, TOptional& Options, TPeakTable& Peaks, const ReaderDefaults& Defaults,
                       std::int32_t& Status) {
    Status = kStatusOK;
    const std::string fileName = Scan.SCANNAME;
    BinaryInputFile file;
    TBinaryScanHeader h;
    binaryscan::BlankHeaderFields blanks;
    // The last argument makes the message for a header cut short say how many bytes the file
    // holds. On failure the scan, options and peaks are still unchanged.
    if (!binaryscan::OpenAndReadHeader(fileName, file, h, blanks, Status, true)) return;

    Scan.DIFFRNUMBER = 1;
    Scan.RAWDATAORG = kRawDataOrgDI;
    binaryscan::ReadCommonHeaderFields(h, blanks, true, Defaults.Instrument, Scan, Options);
    // Converting a double beyond the float range is undefined, so such a ratio, an infinity or a
    // NaN leaves both options as they were.
    if (std::isfinite(h.KAlpha2Ratio) && std::fabs(h.KAlpha2Ratio) <= std::numeric_limits<float>::max()) {
        Options.KA2KA1RATIO = static_cast<float>(h.KAlpha2Ratio);
        Options.STARTA2A1 = static_cast<float>(h.KAlpha2Ratio);
    }

    // Records from byte 250 whatever the version; a record cut short damages the file.
    const std::uint64_t dataBytes = file.Size() - kBinaryScanHeaderSize;
    // The subtraction above cannot wrap, because the header read needed all 250 bytes. A file of
    // 280 bytes leaves 30 data bytes: two full records and 6 bytes of a third.
    const std::uint64_t fullRecords = dataBytes / kBinaryPeakRecordSize;
    const bool cut = dataBytes % kBinaryPeakRecordSize != 0;
    const auto records = static_cast<std::int32_t>(std::min<std::uint64_t>(fullRecords, kMaxPeaks));
    // A cut record behind the first kMaxPeaks full ones is tolerated, as it would not be read
    // anyway.
    if (cut && fullRecords < static_cast<std::uint64_t>(kMaxPeaks)) {
        // Named: the record that the end of the file cuts.
        ReportReadError(fileName, kStatusRefused, Status,
                        ResText(Res::BinRecord) + " " + IntToStr(static_cast<std::int64_t>(fullRecords + 1)) + " " +
                            ResText(Res::BinRecordEndsAfter) + " " +
                            IntToStr(static_cast<std::int64_t>(dataBytes % kBinaryPeakRecordSize)) + " " +
                            ResText(Res::BinOfIts) + " " + IntToStr(static_cast<std::int64_t>(kBinaryPeakRecordSize)) +
                            " " + ResText(Res::BinBytes));
        return;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(records) * kBinaryPeakRecordSize);
    if (!file.ReadAt(kBinaryScanHeaderSize, data)) {
        ReportReadError(fileName, kStatusRefused, Status);
        return;
    }

    // The peak table is first touched here, after the last refusal, so a refused file leaves the
    // previous peaks in place.
    Scan.NOOFDATAPOINTS = 0;
    Peaks.NOOFPEAKS = 0;
    Peaks.PEAKHEIGHTMAX = 0;
    LittleEndianReader r(data);
    // Table entries count from 1, here and in the writer.
    for (std::int32_t i = 1; i <= records; ++i) {
        const std::uint16_t position = r.U16();
        const std::uint16_t tipWidth = r.U16();
        const std::uint16_t height = r.U16();
        const std::uint16_t background = r.U16();
        const std::uint16_t significance = r.U16();
        // Must still be consumed, or the following records would be read two bytes out of step.
        r.U16();  // not used
        Peaks.NOOFPEAKS = i;
        Peaks.TWOTHETA[i] = static_cast<float>(position / 200.0);
        Peaks.TIPWIDTH[i] = static_cast<float>(tipWidth / 200.0);
        Peaks.FWHM[i] = static_cast<float>(tipWidth / 200.0 * Options.TIPWIDTHTOFWHM);
        // Has to come before the area, which is computed from the width finally kept.
        if (Peaks.FWHM[i] > 2) Peaks.FWHM[i] = Defaults.HwbParameter;
        // Undoes the square root coding: the word 1000 gives (1000 * 0.1)^2 = 10000.
        Peaks.PEAKHEIGHT[i] = static_cast<float>(Squared(height * 0.1));
        Peaks.AREA[i] = Peaks.PEAKHEIGHT[i] * Peaks.FWHM[i];
        Peaks.PEAKBACKGR[i] = static_cast<float>(Squared(background * 0.1));
        Peaks.SIGNIFICANCE[i] = static_cast<float>(significance * 0.1);
        Peaks.PEAKHEIGHTMAX = std::max(Peaks.PEAKHEIGHTMAX, Peaks.PEAKHEIGHT[i]);
        Peaks.PROFILEETA[i] = Defaults.EtaParameter;
        Peaks.SOURCE[i] = kPeakOriginDIFile;
        Peaks.INCLUDED[i] = true;
        // The header fields read above do not set MONOCHROM, so this follows the options as the
        // caller passed them.
        Peaks.ALPHA2[i] = Options.MONOCHROM ? kKAlphaPure1 : kKAlphaUndefined;
        Peaks.H[i] = kNoIndex;
        Peaks.K[i] = kNoIndex;
        Peaks.L[i] = kNoIndex;
    }
    Scan.NOOFDATAPOINTSORG = Scan.NOOFDATAPOINTS;
    if (Peaks.NOOFPEAKS == 0) ReportNoPeaks();
}

// ---- Writing -------------------------------------------------------------------------------

void ExportBinaryPeaks(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                       std::int32_t& Status, bool WriteExcluded, bool WriteIncluded, const TPeakTable& Peaks) {
    Status = kStatusOK;
    // Keeps the loop within the table even if the stored count is negative or too large.
    const std::int32_t last = std::clamp(Peaks.NOOFPEAKS, 0, kMaxPeaks);
    std::vector<std::int32_t> written;
    for (std::int32_t i = 1; i <= last; ++i) {
        if (!PeakIsWritten(Peaks, i, WriteExcluded, WriteIncluded)) continue;
        // Compared exactly: the limit itself is not a float value.
        if (double{Peaks.PEAKHEIGHT[i]} > kMaxBinaryScanCount || double{Peaks.PEAKBACKGR[i]} > kMaxBinaryScanCount) {
            Status = kStatusRefused;
            ShowError(ResText(Res::CountsTooLargeForFile));
            return;
        }
        written.push_back(i);
    }

    TBinaryScanHeader h;
    InitBinaryScanHeader(h);
    // Must follow the initialisation, because fields without a usable value in Scan or Options
    // keep their preset. The assignments below then replace presets meant for a scan, such as the
    // kind "RD".
    binaryscan::WriteCommonHeaderFields(FileName, Scan, Options, h, true);
    h.Kind = {'D', 'I'};
    h.KAlpha1 = SingleAsDouble(Options.RADIATION);
    h.KAlpha2 = SingleAsDouble(Options.KALPHA2);
    h.KAlpha2Ratio = Options.KA2KA1RATIO;
    h.Reserved127 = 70;
    // Fits the word, as at most kMaxPeaks indices were collected.
    h.PeakCount = static_cast<std::uint16_t>(written.size());
    h.MaxCount = 0;

    std::vector<std::uint8_t> bytes(kBinaryScanHeaderSize + kBinaryPeakRecordSize * written.size());
    LittleEndianWriter w(bytes, kBinaryScanHeaderSize);
    for (const std::int32_t i : written) {
        std::uint16_t height = EncodeBinaryCount(Peaks.PEAKHEIGHT[i]);
        // A very low peak would encode as 0; it is raised to 1, which reads back as a height of
        // 0.01.
        if (height == 0) height = 1;
        h.MaxCount = std::max(h.MaxCount, EncodeBinaryCount(Peaks.PEAKHEIGHT[i]));
        // An angle of 28.44 is stored as 5688, so positions keep steps of 0.005.
        w.U16(ToWord(Peaks.TWOTHETA[i] * 200.0));
        w.U16(ToWord(Peaks.TIPWIDTH[i] * 200.0));
        w.U16(height);
        w.U16(EncodeBinaryCount(Peaks.PEAKBACKGR[i]));
        w.U16(ToWord(Peaks.SIGNIFICANCE[i] * 10.0));
        w.U16(kUnreadWord);
    }
    // Encoded only after the loop, which collects MaxCount; the records were placed behind the
    // space left for the header.
    const BinaryScanHeaderBytes header = EncodeBinaryScanHeader(h);
    std::copy(header.begin(), header.end(), bytes.begin());
    SaveScanFile(FileName, bytes, Status);
}

const FormatDescriptor kDiFormat{"DI", "KELVORN binary peaks", {".DI"}, ContentKind::PeaksWithBackground, nullptr,
                                 ReadPeaksWithDefaults<ImportBinaryPeaks>,
    {{WriterEntry{"KELVORN binary peaks (*.DI)", ".DI", WriteKind::Peaks,
                  0, WritePeaksWithOptions<ExportBinaryPeaks>}}}};

}  // namespace qv
