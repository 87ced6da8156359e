#pragma once
// What every scan and peak file reader and writer shares: the calling convention, the status
// codes, the messages of the common failures, file access that reports the operating system's
// code, two text-reading helpers and the checks the opener runs on a scan after a reader
// returned.
//
// Calling convention (one reader and one writer per format, each in its own file pair):
// - Scan reader `ImportXxx`(Scan, Options, Status): reads the file named by Scan.SCANNAME into
//   the scan record and, where the file gives the radiation, into the options. Readers without
//   radiation data take (Scan, Status) only. The caller has reset the records first, so a field
//   a reader does not set keeps its default. Each reader stores its RAWDATAORG code.
// - Peak reader (Scan, Options, Peaks, Status), all by reference.
// - Scan writer `ExportXxx`(FileName, Scan, Options, Status): scan and options are copies that
//   the writer may change without effect on the document.
// - Peak writer: as the scan writer, plus the two flags "write the excluded peaks" and "write
//   the included peaks" and the peak table (PeakIsWritten).
//
// Status: 0 read or written (also after a warning); an OS code (2 file not found, 5 access
// denied, ...) when opening or creating failed; 99 content refused (unknown header, no point
// count, damaged binary file, the opener's checks); 999 a text reader's parse failed or found
// too few points. Every failure is reported through the Notifier before the reader returns.
//
// Binary files are opened read-only for reading, so read-only files open; nothing process-wide
// changes while a reader runs. Every file is written to a temporary file in the target's folder
// and renamed over the target, so a failed export never leaves half a file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <istream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "core/PeakTable.h"
#include "core/UserSettings.h"
#include "core/SystemUtil.h"  // IOErrorMessage
#include "core/TextLines.h"
#include "numerics/SimulatedProfile.h"

namespace qv {

class TUserSettings;

// ---- Status codes --------------------------------------------------------------------------

// The line end of every text file the system writes.
inline constexpr const char* kLineEnd = "\r\n";

inline constexpr std::int32_t kStatusOK = 0;
inline constexpr std::int32_t kStatusRefused = 99;
inline constexpr std::int32_t kStatusReadFailed = 999;

// ---- Raw-data-origin codes (RAWDATAORG) of the scan and peak file readers ------------------

inline constexpr std::uint8_t kRawDataOrgUDF = 11;
inline constexpr std::uint8_t kRawDataOrgLIS = 12;
inline constexpr std::uint8_t kRawDataOrgRD = 19;
inline constexpr std::uint8_t kRawDataOrgSD = 20;
inline constexpr std::uint8_t kRawDataOrgDI = 21;
inline constexpr std::uint8_t kRawDataOrgUDI = 22;
inline constexpr std::uint8_t kRawDataOrgFP = 23;
inline constexpr std::uint8_t kRawDataOrgBrukerRaw1 = 24;  // by header version: 24, 25, 26
inline constexpr std::uint8_t kRawDataOrgBrukerRaw2 = 25;
inline constexpr std::uint8_t kRawDataOrgBrukerRaw3 = 26;
inline constexpr std::uint8_t kRawDataOrgPD3 = 35;
inline constexpr std::uint8_t kRawDataOrgMDI = 36;

// ---- Defaults of the readers ----------------------------------------------------------------

// What readers fill in where a file gives nothing: the instrument defaults of the settings the
// opening follows and the profile defaults of peaks without one. Readers take them as a
// parameter (their signatures show every input); UserReaderDefaults gives those of a settings
// object. Default-constructed: the factory values.
struct ReaderDefaults {
    TInstrumentDefaults Instrument;
    std::int32_t LineColor = 0;  // wheel colour 0: the line colour of a new scan
    float HwbParameter = 0;  // "HWB Parameter": the FWHM of a peak without one
    float EtaParameter = 0;  // "ETA Parameter": the profile shape of a peak file's peaks
    // How a file of peaks without a scan has its scan simulated.
    ProfileSimulationSettings Simulation;
    // "Database path": named by a document read without a reference database.
    std::string DatabasePath;
};
ReaderDefaults UserReaderDefaults(const TUserSettings& Settings);

// The wavelengths a writer records for a scan of Anode: those of the anode (1..9); for any other
// code the document's own (RADIATION, KALPHA2 and KBETA of Options, which the reader took from the
// file or from the instrument defaults of the settings it followed), the Kalpha2 line being the
// Kalpha1 line where the document has none. A document without a usable Kalpha1 gives the Cu lines.
TubeWavelengths WriterWavelengths(std::uint8_t Anode, const TOptional& Options);

// ---- Signatures ----------------------------------------------------------------------------

using ScanReader = void (*)(TMeasurementParameter& Scan, TOptional& Options, std::int32_t& Status);
using ScanReaderWithoutOptions = void (*)(TMeasurementParameter& Scan, std::int32_t& Status);
using PeakReader = void (*)(TMeasurementParameter& Scan, TOptional& Options, TPeakTable& Peaks,
                            std::int32_t& Status);
using ScanWriter = void (*)(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                            std::int32_t& Status);
using PeakWriter = void (*)(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                            std::int32_t& Status, bool WriteExcluded, bool WriteIncluded,
                            const TPeakTable& Peaks);

// Whether peak writers write peak i: included peaks when WriteIncluded, excluded ones when
// WriteExcluded.
bool PeakIsWritten(const TPeakTable& Peaks, std::int32_t i, bool WriteExcluded, bool WriteIncluded);

// ---- Messages ------------------------------------------------------------------------------

// Open or create failure: Status := Code and an error box with the system's text for it
// (IOErrorMessage, core/SystemUtil.h) and the file it is about: "<system text>: <file name>".
void ReportOpenFailure(std::int32_t Code, const std::string& FileName, std::int32_t& Status);
// Reading failed: an error box "Error, while reading file <name>." and Status := NewStatus
// (999 for text readers, 99 for binary readers). A Reason (what was wrong in the file) follows
// on a line of its own.
void ReportReadError(const std::string& FileName, std::int32_t NewStatus, std::int32_t& Status,
                     const std::string& Reason = std::string());
// A scan reader found too few points: warning "No data points found in the file.", Status 999.
void ReportTooFewPoints(std::int32_t& Status);
// A peak reader found no peak: warning "No peaks found in file." (the status is the reader's).
void ReportNoPeaks();

// ---- File access ---------------------------------------------------------------------------

// The whole content of a file the opener has read already, handed to a reader so that it parses
// these bytes instead of opening the file named by SCANNAME again. A reader given none opens
// the file itself.
struct FileBytes {
    std::string_view Bytes;
};

// Reads FileName into Bytes, in one buffer sized from the file: the whole file when it holds at
// most MaxWhole bytes (Complete true), else only its first HeadBytes. 0, or the OS code as
// BinaryInputFile::Open gives it (a folder 5, anything but a regular file 5). Nothing is
// reported; Bytes is empty on failure.
std::int32_t ReadFileBytes(const std::string& FileName, std::string& Bytes, std::uint64_t MaxWhole,
                           std::uint64_t HeadBytes, bool& Complete);
// The same without a limit.
std::int32_t ReadWholeFile(const std::string& FileName, std::string& Bytes);

// A seekable input stream over bytes held elsewhere (which must outlive it): the text readers
// parse FileBytes through it as they parse a file through an ifstream.
class ByteInputStream : public std::istream {
public:
    explicit ByteInputStream(std::string_view Bytes);

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::string_view Bytes);

    protected:
        pos_type seekoff(off_type Offset, std::ios_base::seekdir Dir, std::ios_base::openmode Which) override;
        pos_type seekpos(pos_type Position, std::ios_base::openmode Which) override;
    };
    Buffer buffer_;
};

// A file opened read-only for random access, or bytes read already (OpenBytes).
class BinaryInputFile {
public:
    BinaryInputFile() = default;
    ~BinaryInputFile();
    BinaryInputFile(const BinaryInputFile&) = delete;
    BinaryInputFile& operator=(const BinaryInputFile&) = delete;

    // 0, or the OS code (a folder gives 5, as on the system the codes come from).
    std::int32_t Open(const std::string& FileName);
    // Reads from Bytes (which must outlive this object) instead of a file.
    void OpenBytes(std::string_view Bytes);
    std::uint64_t Size() const { return size_; }
    // Reads exactly out.size() bytes from Offset; false when the file holds fewer or reading
    // failed.
    bool ReadAt(std::uint64_t Offset, std::span<std::uint8_t> out) const;

private:
    static constexpr std::uint64_t kWholeReadLimit = 1u << 20;  // files read whole on opening
    int fd_ = -1;
    const char* bytes_ = nullptr;
    std::uint64_t size_ = 0;
    std::string owned_;  // the bytes of a small file, read on opening
};

// Opens a text file for reading (binary mode; the readers parse it through a TextInputStream).
// On failure: Status := the OS code, the error box of ReportOpenFailure, false.
bool OpenTextFile(const std::string& FileName, std::ifstream& File, std::int32_t& Status);

// Writes Bytes as the whole new content of FileName (temporary file and rename). Returns 0 or
// the OS code; the target is left as it was on failure. A read-only target is refused (5).
std::int32_t WriteWholeFile(const std::string& FileName, std::span<const std::uint8_t> Bytes);
// WriteWholeFile with the writers' failure handling: Status := 0 or the OS code, with the
// error box of ReportOpenFailure on failure. True when written.
bool SaveScanFile(const std::string& FileName, std::span<const std::uint8_t> Bytes, std::int32_t& Status);
// The same for the text of a text file (its bytes as they stand).
bool SaveScanFile(const std::string& FileName, std::string_view Text, std::int32_t& Status);

// ---- The shared reader road ----------------------------------------------------------------

// RawDataOrg for a reader that stores no code of its own (the reset's value stays).
inline constexpr std::int32_t kNoRawDataOrg = -1;

// The road every text reader takes: Status := 0 and RAWDATAORG := RawDataOrg (unless
// kNoRawDataOrg); opens the file named by SCANNAME (on failure the OS code, with its error box),
// or, given Content, reads those bytes instead; runs Parse(F) on it, through a TextInputStream
// (Parse sees every line end as LF or CR LF and no byte order mark); reports a parse or float
// failure of the content (DataError) as "Error, while reading file <name>." with status 999,
// the failure's own words on the next line;
// and, when Parse left the status at 0, refuses a scan of fewer than MinPoints points with "No
// data points found in the file." (999). MinPoints 0 leaves that check to Parse (peak readers
// count peaks). Parse may refuse with its own message and status and return. Any other
// exception - an assertion failure, a bug - passes through.
template <typename Parse>
void ReadTextFile(TMeasurementParameter& Scan, std::int32_t RawDataOrg, std::int32_t MinPoints, std::int32_t& Status,
                  Parse&& Body, const FileBytes* Content = nullptr) {
    Status = kStatusOK;
    if (RawDataOrg != kNoRawDataOrg) Scan.RAWDATAORG = static_cast<std::uint8_t>(RawDataOrg);
    const std::string fileName = Scan.SCANNAME;
    const auto run = [&](std::istream& Source) {
        try {
            TextInputStream F(*Source.rdbuf());
            Body(F);
        } catch (const DataError& e) {
            ReportReadError(fileName, kStatusReadFailed, Status, e.what());
            return false;
        }
        return true;
    };
    if (Content != nullptr) {
        ByteInputStream F(Content->Bytes);
        if (!run(F)) return;
    } else {
        std::ifstream F;
        if (!OpenTextFile(fileName, F, Status)) return;
        if (!run(F)) return;
    }
    if (Status == kStatusOK && MinPoints > 0 && Scan.NOOFDATAPOINTS < MinPoints) ReportTooFewPoints(Status);
}

// ---- Text helpers --------------------------------------------------------------------------

// Reads characters from the current position up to the delimiter or the end of the line. The
// delimiter is consumed and not kept; the line end is not consumed.
void ReadUntilDelimiter(std::istream& F, char Delimiter, std::string& Text);

// Searches the file from its first line for a line that, trimmed, begins with Key (trimmed,
// case-sensitive); Value := the rest of that line, trimmed, and true. False with an empty
// Value when no line matches. Each call starts at the top again, so keys may be looked up in
// any order. F must be seekable.
bool FindKeyValue(std::istream& F, std::string_view Key, std::string& Value);

// ---- Blocks of counts ----------------------------------------------------------------------

// Whether Text, trimmed, starts with a count: a digit, or a sign and a digit.
bool StartsWithCount(std::string_view Text);
// What is wrong with a damaged line in a block of counts.
enum class CountLineFault {
    FromText,    // NoCounts or NotACount, as TextLineFault tells them from the line
    NoCounts,    // a line of text typed or pasted into the block
    NotACount,   // a value among the counts that is no number ("2x9")
    TooFew,      // fewer counts than the block's lines hold, and not the block's last line
    TooMany,     // more counts than a line of the block holds
    NoPosition,  // a count where the block's layout puts the position it belongs to
    InPositionGap,  // a line skipped where the positions around it miss a point
    TooManyForFormat,  // more counts than a line of the format holds
    NoStep,      // one count on the line whose first two counts give the step
    NoPair,      // one number on a line of a listing of position and count pairs
};
// NoCounts for a line none of whose items (separated by blanks, "," or ";") is a number, else
// NotACount.
CountLineFault TextLineFault(std::string_view Line);
// A damaged line inside a block of counts refuses the file: counting it as counts, or passing
// over it, would move every count after it. Raises the read failure (a ParseError) whose words
// name the line by its number in the file, counted from 1, what is wrong with it and its text.
// Position is where that line starts in F, or where its damaged item starts, or a blank before
// that item; F must be seekable.
[[noreturn]] void RefuseDamagedCountLine(std::istream& F, std::streampos Position,
                                         CountLineFault Fault = CountLineFault::FromText);
// The words of that refusal ("Line 22 holds no counts: ..."); F keeps its position.
std::string DamagedCountLineText(std::istream& F, std::streampos Position,
                                 CountLineFault Fault = CountLineFault::FromText);
// The same words for line Number of a file, whose text is Line: "Line <n> <what is wrong>: <its
// text, trimmed>", or, for an empty line, "Line <n> <what is wrong>." (FromText: as
// TextLineFault tells it from the line).
std::string CountLineText(std::int64_t Number, CountLineFault Fault, std::string_view Line);
// A line or group of a block whose first position does not follow the counts before it (those
// of the line that starts at PreviousLine in F) refuses the file, naming it: "Line <n> begins at
// a position that does not follow line <m>: <its text>", or, where both groups share one line,
// "Line <n> holds a position that does not follow the count before it: <its text>". Line is
// where the line (or its group) starts; F must be seekable.
[[noreturn]] void RefusePositionBreak(std::istream& F, std::streampos Line, std::streampos PreviousLine);
// A line that is no count line (an end label) where a block still owes counts: the block ends
// there after Read of the Count counts its header gives, and the file is refused naming that line
// (which starts at Line in F): "Line <n> ends the counts after <Read> of the header's <Count>:
// <its text>". A shorter last line before it says nothing of lost counts: every block ends with
// one where its file ends early.
[[noreturn]] void RefuseCountsEndedEarly(std::istream& F, std::streampos Line, std::int64_t Read, std::int64_t Count);
// Whether Value, rounded (halves to even), is a count a scan holds: a 32-bit integer. A larger
// value ("1e12", a run of 300 digits) would be clamped to another count without a word. (The
// bounds are those of the rounded value: -2^31 - 0.5 rounds to the even -2^31, 2^31 - 0.5 to
// 2^31; a NaN is none.)
inline bool IsHeldCount(double Value) { return Value >= -2147483648.5 && Value < 2147483647.5; }
// Value rounded as a count; a value that is no held count (IsHeldCount) is damage: refuses the
// file naming the line at Position in F as holding a value that is no count.
inline std::int32_t HeldCountOrRefuse(std::istream& F, std::streampos Position, double Value) {
    if (!IsHeldCount(Value)) RefuseDamagedCountLine(F, Position, CountLineFault::NotACount);
    return static_cast<std::int32_t>(std::nearbyint(Value));
}
// A line of a file as a message quotes it: trimmed, and cut after its first 100 characters with
// "…" (a damaged line may be a megabyte of digits).
std::string QuotedLine(std::string_view Line);
// One count item of a block read by Read(F) (ReadDocInteger, ReadDocReal and the like): an item
// that is no number refuses the file with its line named.
template <typename Read>
auto CountItemOrRefuse(std::istream& F, Read&& ReadItem) {
    const std::streampos at = F.tellg();
    try {
        return ReadItem(F);
    } catch (const ConvertError&) {
        RefuseDamagedCountLine(F, at);
    }
}
// The same for a reader that knows where the item's line begins (Line: where the first item of
// that line starts), so that no position is asked for each item.
template <typename Read>
auto CountItemOrRefuse(std::istream& F, std::streampos Line, Read&& ReadItem) {
    try {
        return ReadItem(F);
    } catch (const ConvertError&) {
        RefuseDamagedCountLine(F, Line);
    }
}

// The lines of a block of counts hold its full set of counts each, except the block's last
// line: a short line anywhere else has lost counts, and every count after it would move. The
// reader reports each line of the block that holds counts, in order; the check refuses the file
// (RefuseDamagedCountLine) when a line follows a short one, or when a line holds more counts than
// a full line.
class CountLineCheck {
public:
    // Full: the counts of a full line where the format fixes them; 0: as many as the block's
    // first line holds.
    explicit CountLineCheck(std::size_t Full = 0) : full_(Full), fixed_(Full != 0) {}
    // The next line of the block, which starts at LineStart in F, holds Counts counts.
    void Line(std::istream& F, std::streampos LineStart, std::size_t Counts);

private:
    std::size_t full_;
    bool fixed_;
    std::size_t lines_ = 0;
    std::streampos first_{};
    std::streampos short_{};
    bool pendingShort_ = false;
};

// ---- The opener's checks -------------------------------------------------------------------

// The most points a scan may have. Positions are singles, which tell neighbouring points
// apart only up to 2^24 of them.
inline constexpr std::int64_t kMaxScanPoints = 16777216;

// Point count of a header range: round((End - Start) / Step) + 1, halves to even; -1 when it
// cannot be computed (zero or invalid step, infinite or NaN values) or lies outside
// 1..kMaxScanPoints.
std::int64_t HeaderPointCount(double Start, double End, double Step);

// What the opener does with a scan a reader returned with status 0. Refuses it with the warning
// "There was no scan data found in the file." and Status 99 (result false) when STEP is below
// 1e-7, NOOFDATAPOINTS below 3, STARTPOSITION not below ENDPOSITION, or the header range
// holds more than kMaxScanPoints points. Otherwise: a SCANSTEPTIME below 1e-7 takes the user's
// default time per step; when the length of IOBS differs from the header count it warns
// "Read number of data points (n) and header information (m ) is inconsistent." + line break +
// "Header information will be used." and resizes IOBS to the header count (zeros appended),
// and with it each of ICALC, IBACKGR, IOBSESD and IRESIDUAL that is not empty;
// last the whole scan is made visible (ResetVisibleRange). Status stays 0; result true.
// The default time per step is the one of Defaults.
bool CheckReadScan(TMeasurementParameter& Scan, std::int32_t& Status, const TInstrumentDefaults& Defaults);

// Whether a scan passes the refusal rules of CheckReadScan (step, points, range), without a
// message.
bool HasScanData(const TMeasurementParameter& Scan);

// CheckReadScan for every scan of a file, in order: any scan without scan data (a two-point
// XML scan, an empty last .RAW range, a cut further .IDF section) refuses the file. On success
// NOOFADDITIONALSCANS of the working scan counts the further scans.
bool CheckReadScans(TMeasurementParameterarray& Scans, std::int32_t& Status, const TInstrumentDefaults& Defaults);

}  // namespace qv
