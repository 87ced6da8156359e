#include "formats/ScanFileConventions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <istream>
#include <limits>
#include <string>

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "numerics/ScanOperations.h"

namespace qv {

namespace fs = std::filesystem;

bool PeakIsWritten(const TPeakTable& Peaks, std::int32_t i, bool WriteExcluded, bool WriteIncluded) {
    return Peaks.INCLUDED[i] ? WriteIncluded : WriteExcluded;
}

// ---- Messages ------------------------------------------------------------------------------

void ReportOpenFailure(std::int32_t Code, const std::string& FileName, std::int32_t& Status) {
    Status = Code;
    ShowError(FileErrorMessage(Code, FileName));
}

void ReportReadError(const std::string& FileName, std::int32_t NewStatus, std::int32_t& Status,
                     const std::string& Reason) {
    Status = NewStatus;
    std::string text = ResText(Res::ErrorWhileReadingFile) + " " + FileName + ".";
    if (!Reason.empty()) text += kCR + Reason;
    ShowError(text);
}

void ReportTooFewPoints(std::int32_t& Status) {
    Status = kStatusReadFailed;
    ShowWarning(ResText(Res::NoDataPointsFoundInFile));
}

void ReportNoPeaks() { ShowWarning(ResText(Res::NoPeaksFoundInFile)); }

// ---- File access ---------------------------------------------------------------------------

BinaryInputFile::~BinaryInputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int32_t BinaryInputFile::Open(const std::string& FileName) {
    if (fd_ >= 0) ::close(fd_);
    bytes_ = nullptr;
    owned_.clear();
    // Non-blocking, so that a pipe or device named like a scan file cannot stall the open.
    fd_ = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return WindowsErrorFromErrno(errno);
    struct stat st {};
    int err = 0;
    if (::fstat(fd_, &st) != 0) err = errno;
    else if (S_ISDIR(st.st_mode)) err = EISDIR;
    else if (!S_ISREG(st.st_mode)) err = EACCES;
    if (err != 0) {
        ::close(fd_);
        fd_ = -1;
        return WindowsErrorFromErrno(err);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    // A small file (every binary scan file is one) is read whole at once and closed: one read
    // instead of one per header and data block.
    if (size_ <= kWholeReadLimit) {
        owned_.resize(static_cast<std::size_t>(size_));
        std::size_t done = 0;
        while (done < owned_.size()) {
            const ssize_t n = ::read(fd_, owned_.data() + done, owned_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return 0;  // left to ReadAt, which reads at the offsets it is asked for
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd_);
        fd_ = -1;
        owned_.resize(done);  // a file that shrank meanwhile ends where its bytes end
        bytes_ = owned_.data();
        size_ = done;
    }
    return 0;
}

void BinaryInputFile::OpenBytes(std::string_view Bytes) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    owned_.clear();
    bytes_ = Bytes.data();
    size_ = Bytes.size();
}

bool BinaryInputFile::ReadAt(std::uint64_t Offset, std::span<std::uint8_t> out) const {
    if (Offset > size_ || out.size() > size_ - Offset) return false;
    if (bytes_ != nullptr) {
        if (!out.empty()) std::memcpy(out.data(), bytes_ + Offset, out.size());
        return true;
    }
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(Offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::int32_t ReadWholeFile(const std::string& FileName, std::string& Bytes) {
    bool complete = false;
    return ReadFileBytes(FileName, Bytes, std::numeric_limits<std::uint64_t>::max(), 0, complete);
}

std::int32_t ReadFileBytes(const std::string& FileName, std::string& Bytes, std::uint64_t MaxWhole,
                           std::uint64_t HeadBytes, bool& Complete) {
    Bytes.clear();
    Complete = false;
    // Non-blocking, so that a pipe or device named like a scan file cannot stall the open.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return WindowsErrorFromErrno(errno);
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (S_ISDIR(st.st_mode)) err = EISDIR;
    else if (!S_ISREG(st.st_mode)) err = EACCES;
    if (err == 0) {
        // One buffer of the file's size; a file that shrank meanwhile ends where reading ended.
        const auto size = static_cast<std::uint64_t>(st.st_size);
        Complete = size <= MaxWhole;
        Bytes.resize(static_cast<std::size_t>(Complete ? size : std::min(size, HeadBytes)));
        std::size_t done = 0;
        while (done < Bytes.size()) {
            const ssize_t n = ::read(fd, Bytes.data() + done, Bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                err = errno;
                break;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        Bytes.resize(done);
    }
    ::close(fd);
    if (err != 0) {
        Bytes.clear();
        Complete = false;
        return WindowsErrorFromErrno(err);
    }
    return 0;
}

ByteInputStream::Buffer::Buffer(std::string_view Bytes) {
    char* begin = const_cast<char*>(Bytes.data());  // read only: the get area is never written
    setg(begin, begin, begin + Bytes.size());
}

ByteInputStream::Buffer::pos_type ByteInputStream::Buffer::seekoff(off_type Offset, std::ios_base::seekdir Dir,
                                                                   std::ios_base::openmode Which) {
    const pos_type failed(off_type(-1));
    if ((Which & std::ios_base::in) == 0) return failed;
    const off_type size = egptr() - eback();
    const off_type base = Dir == std::ios_base::beg ? 0 : Dir == std::ios_base::cur ? gptr() - eback() : size;
    if (Offset < -base || Offset > size - base) return failed;
    setg(eback(), eback() + base + Offset, egptr());
    return pos_type(base + Offset);
}

ByteInputStream::Buffer::pos_type ByteInputStream::Buffer::seekpos(pos_type Position, std::ios_base::openmode Which) {
    return seekoff(off_type(Position), std::ios_base::beg, Which);
}

ByteInputStream::ByteInputStream(std::string_view Bytes) : std::istream(nullptr), buffer_(Bytes) { rdbuf(&buffer_); }

bool OpenTextFile(const std::string& FileName, std::ifstream& File, std::int32_t& Status) {
    std::error_code ec;
    const fs::file_status st = fs::status(FileName, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        ReportOpenFailure(WindowsErrorFromErrno(fs::is_directory(st) ? EISDIR : EACCES), FileName, Status);
        return false;
    }
    errno = 0;
    File.open(FileName, std::ios::in | std::ios::binary);
    if (!File.is_open()) {
        ReportOpenFailure(WindowsErrorFromErrno(errno != 0 ? errno : ENOENT), FileName, Status);
        return false;
    }
    Status = kStatusOK;
    return true;
}

std::int32_t WriteWholeFile(const std::string& FileName, std::span<const std::uint8_t> Bytes) {
    if (FileName.empty()) return WindowsErrorFromErrno(ENOENT);
    fs::path target(FileName);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    if (fs::is_directory(target, ec)) return WindowsErrorFromErrno(EISDIR);
    // A read-only file stays as it is, as the system the status codes come from would keep it. The
    // file's mode bits decide, so that a file marked read-only is kept even for the superuser.
    if (fs::exists(target, ec) && IsFileReadOnly(target.string())) return WindowsErrorFromErrno(EACCES);

    const int err = ReplaceFileContents(
        target.string(), std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    return err == 0 ? 0 : WindowsErrorFromErrno(err);
}

bool SaveScanFile(const std::string& FileName, std::span<const std::uint8_t> Bytes, std::int32_t& Status) {
    const std::int32_t code = WriteWholeFile(FileName, Bytes);
    if (code != 0) {
        ReportOpenFailure(code, FileName, Status);
        return false;
    }
    Status = kStatusOK;
    return true;
}

bool SaveScanFile(const std::string& FileName, std::string_view Text, std::int32_t& Status) {
    return SaveScanFile(
        FileName, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()),
        Status);
}

// ---- Text helpers --------------------------------------------------------------------------

void ReadUntilDelimiter(std::istream& F, char Delimiter, std::string& Text) {
    Text.clear();
    using Traits = std::istream::traits_type;
    // Through the stream's buffer, with the state that peek and get leave: a stream that is not
    // good reads nothing and fails, the end of the file sets eofbit.
    if (!F.good()) {
        F.setstate(std::ios::failbit);
        return;
    }
    std::streambuf& buffer = *F.rdbuf();
    for (;;) {
        const auto next = buffer.sgetc();
        if (next == Traits::eof()) {
            F.setstate(std::ios::eofbit);
            return;
        }
        if (next == '\r' || next == '\n') return;
        buffer.sbumpc();
        const char c = Traits::to_char_type(next);
        if (c == Delimiter) return;
        Text.push_back(c);
    }
}

bool StartsWithCount(std::string_view Text) {
    const std::string text = Trim(Text);
    const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    return digit(0) || ((text.starts_with('-') || text.starts_with('+')) && digit(1));
}

CountLineFault TextLineFault(std::string_view Line) {
    std::size_t at = 0;
    while (at < Line.size()) {
        const std::size_t start = Line.find_first_not_of(" \t\r\n,;", at);
        if (start == std::string_view::npos) break;
        std::size_t end = Line.find_first_of(" \t\r\n,;", start);
        if (end == std::string_view::npos) end = Line.size();
        double value = 0;
        if (TryStrToFloatPoint(Line.substr(start, end - start), value)) return CountLineFault::NotACount;
        at = end;
    }
    return CountLineFault::NoCounts;
}

namespace {

// The number (counted from 1) and text of the line of F that holds the first character at or
// after Position that is no blank (also no line end, unless AtLineStart: then an empty line is
// its own). F keeps its position.
std::int64_t LineOfPosition(std::istream& F, std::streampos Position, bool AtLineStart, std::string& Line) {
    F.clear();
    const std::streampos here = F.tellg();
    F.seekg(Position);
    for (int c = F.peek(); c == ' ' || c == '\t' || (!AtLineStart && (c == '\r' || c == '\n')); c = F.peek()) F.get();
    F.clear();
    std::streampos item = F.tellg();
    if (item == std::streampos(-1)) item = Position;
    // Its line: the first line that ends after it.
    F.clear();
    F.seekg(0);
    std::int64_t number = 0;
    Line.clear();
    for (;;) {
        ++number;
        if (!std::getline(F, Line)) break;
        const std::streampos after = F.tellg();
        if (after == std::streampos(-1) || after > item) break;
    }
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    F.clear();
    if (here != std::streampos(-1)) F.seekg(here);
    return number;
}

// About a line of a screen's width: enough to recognise the line by, and the whole of the
// formats' own lines (an 80-column record with a count too many, ten counts of 8 characters).
constexpr std::size_t kQuotedCharacters = 100;

}  // namespace

std::string QuotedLine(std::string_view Line) {
    const std::string_view text = TrimView(Line);
    if (text.size() <= kQuotedCharacters) return std::string(text);
    // Cut at a character's start, not inside a UTF-8 sequence.
    std::size_t cut = kQuotedCharacters;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(TrimView(text.substr(0, cut))) + "\u2026";
}

std::string DamagedCountLineText(std::istream& F, std::streampos Position, CountLineFault Fault) {
    // A line short of counts is named where it starts, also when it holds none.
    const bool lineStart = Fault == CountLineFault::TooFew || Fault == CountLineFault::TooMany ||
                           Fault == CountLineFault::NoPosition || Fault == CountLineFault::InPositionGap ||
                           Fault == CountLineFault::TooManyForFormat || Fault == CountLineFault::NoStep ||
                           Fault == CountLineFault::NoPair;
    std::string line;
    const std::int64_t number = LineOfPosition(F, Position, lineStart, line);
    return CountLineText(number, Fault, line);
}

std::string CountLineText(std::int64_t Number, CountLineFault Fault, std::string_view Line) {
    if (Fault == CountLineFault::FromText) Fault = TextLineFault(Line);
    const Res words = Fault == CountLineFault::NotACount    ? Res::CountLineValueNoCount
                      : Fault == CountLineFault::TooFew     ? Res::CountLineTooFewCounts
                      : Fault == CountLineFault::TooMany    ? Res::CountLineTooManyCounts
                      : Fault == CountLineFault::NoPosition ? Res::CountLineCountWithoutPosition
                      : Fault == CountLineFault::InPositionGap ? Res::CountLineInPositionGap
                      : Fault == CountLineFault::TooManyForFormat ? Res::CountLineTooManyForFormat
                      : Fault == CountLineFault::NoStep ? Res::CountLineNoStep
                      : Fault == CountLineFault::NoPair ? Res::CountLineNoPair
                                                            : Res::CountLineHoldsNoCounts;
    const std::string text = QuotedLine(Line);
    std::string said = ResText(Res::CountLine) + " " + std::to_string(Number) + " " + ResText(words);
    // An empty line has no text to follow the colon: the words end the sentence.
    if (text.empty()) {
        if (said.ends_with(':')) said.pop_back();
        return said + ".";
    }
    return said + " " + text;
}

void RefuseDamagedCountLine(std::istream& F, std::streampos Position, CountLineFault Fault) {
    throw ParseError(DamagedCountLineText(F, Position, Fault));
}

void RefusePositionBreak(std::istream& F, std::streampos Line, std::streampos PreviousLine) {
    std::string line, previous;
    const std::int64_t number = LineOfPosition(F, Line, true, line);
    const std::int64_t previousNumber = LineOfPosition(F, PreviousLine, true, previous);
    std::string said = ResText(Res::CountLine) + " " + std::to_string(number) + " ";
    if (previousNumber == number)
        said += ResText(Res::CountLinePositionBreaksLine);
    else
        said += ResText(Res::CountLinePositionBreaks) + " " + std::to_string(previousNumber) + ":";
    throw ParseError(said + " " + QuotedLine(line));
}

void RefuseCountsEndedEarly(std::istream& F, std::streampos Line, std::int64_t Read, std::int64_t Count) {
    std::string line;
    const std::int64_t number = LineOfPosition(F, Line, true, line);
    throw ParseError(ResText(Res::CountLine) + " " + std::to_string(number) + " " + ResText(Res::CountLineEndsCounts) +
                     " " + std::to_string(Read) + " " + ResText(Res::CountLineEndsCountsOf) + " " +
                     std::to_string(Count) + ": " + QuotedLine(line));
}

void CountLineCheck::Line(std::istream& F, std::streampos LineStart, std::size_t Counts) {
    if (pendingShort_) RefuseDamagedCountLine(F, short_, CountLineFault::TooFew);
    if (++lines_ == 1) first_ = LineStart;
    if (full_ == 0) {
        full_ = Counts;
        return;
    }
    if (Counts > full_) {
        // A second line longer than the first shows the first one short.
        if (lines_ == 2 && !fixed_) RefuseDamagedCountLine(F, first_, CountLineFault::TooFew);
        RefuseDamagedCountLine(F, LineStart, CountLineFault::TooMany);
    }
    if (Counts < full_) {
        pendingShort_ = true;
        short_ = LineStart;
    }
}

bool FindKeyValue(std::istream& F, std::string_view Key, std::string& Value) {
    Value.clear();
    F.clear();
    F.seekg(0);
    const std::string_view key = TrimView(Key);
    std::string line;
    while (std::getline(F, line)) {
        const std::string_view trimmed = TrimView(line);
        if (trimmed.starts_with(key)) {
            Value = Trim(trimmed.substr(key.size()));
            return true;
        }
    }
    return false;
}

// ---- The opener's checks -------------------------------------------------------------------

std::int64_t HeaderPointCount(double Start, double End, double Step) {
    const double intervals = (End - Start) / Step;
    if (!std::isfinite(intervals)) return -1;
    const double count = RoundHalfEven(intervals) + 1;
    if (count < 1 || count > static_cast<double>(kMaxScanPoints)) return -1;
    return static_cast<std::int64_t>(count);
}

bool HasScanData(const TMeasurementParameter& Scan) {
    return Scan.STEP >= 1e-7f && Scan.NOOFDATAPOINTS >= 3 && Scan.STARTPOSITION < Scan.ENDPOSITION &&
           HeaderPointCount(Scan.STARTPOSITION, Scan.ENDPOSITION, Scan.STEP) >= 0;
}

ReaderDefaults UserReaderDefaults(const TUserSettings& Settings) {
    return {Settings.InstrumentDefaults, Settings.GetWheelColor(0), Settings.HwbParameter, Settings.EtaParameter,
            ProfileSimulationSettings::Of(Settings), Settings.DatabasePath};
}

TubeWavelengths WriterWavelengths(std::uint8_t Anode, const TOptional& Options) {
    if (const AnodeLines* row = FindAnodeLines(Anode)) return {row->KAlpha1, row->KAlpha2, row->KBeta};
    const auto usable = [](float lambda) { return std::isfinite(lambda) && lambda > 0; };
    if (!usable(Options.RADIATION)) return WriterWavelengths(1, Options);
    return {Options.RADIATION, usable(Options.KALPHA2) ? Options.KALPHA2 : Options.RADIATION,
            usable(Options.KBETA) ? Options.KBETA : 0.0f};
}

bool CheckReadScans(TMeasurementParameterarray& Scans, std::int32_t& Status, const TInstrumentDefaults& Defaults) {
    // Every scan read is checked: a further scan (range) without usable data refuses the file as
    // the working scan does, rather than being left out without a word.
    if (Scans.empty()) return false;
    for (TMeasurementParameter& scan : Scans)
        if (!CheckReadScan(scan, Status, Defaults)) return false;
    Scans[0].NOOFADDITIONALSCANS = static_cast<std::int32_t>(Scans.size()) - 1;
    return true;
}


bool CheckReadScan(TMeasurementParameter& Scan, std::int32_t& Status, const TInstrumentDefaults& Defaults) {
    const std::int64_t headerCount = HeaderPointCount(Scan.STARTPOSITION, Scan.ENDPOSITION, Scan.STEP);
    if (!HasScanData(Scan)) {
        Status = kStatusRefused;
        ShowWarning(ResText(Res::NoScanDataFoundInFile));
        return false;
    }
    if (!(Scan.SCANSTEPTIME >= 1e-7f)) Scan.SCANSTEPTIME = Defaults.TimePerStep;
    Scan.NOOFDATAPOINTSORG = Scan.NOOFDATAPOINTS;
    const auto readCount = static_cast<std::int64_t>(Scan.IOBS.size());
    if (readCount != headerCount) {
        ShowWarning(ResText(Res::ReadNumberOfDataPoints) + " (" + IntToStr(readCount) + ") " +
                    ResText(Res::AndHeaderInformation) + " (" + IntToStr(headerCount) + " ) " +
                    ResText(Res::IsInconsistent) + "\n" + ResText(Res::HeaderInformationWillBeUsed));
        const auto count = static_cast<std::size_t>(headerCount);
        Scan.IOBS.resize(count, 0);
        // The calculated, background, deviation and residual lists that a reader filled follow,
        // so every list of the scan keeps one entry per point.
        for (TDynamicIntegerarray* list : {&Scan.ICALC, &Scan.IBACKGR, &Scan.IRESIDUAL})
            if (!list->empty()) list->resize(count, 0);
        if (!Scan.IOBSESD.empty()) Scan.IOBSESD.resize(count, 0);
    }
    ResetVisibleRange(Scan);
    return true;
}

}  // namespace qv
