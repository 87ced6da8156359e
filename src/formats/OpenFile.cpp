#include "formats/OpenFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Anodes.h"
#include "core/Boundary.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/SimulatedProfile.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/TextLines.h"
#include "formats/FileContentHint.h"
#include "formats/FormatTable.h"
#include "formats/ScanFileConventions.h"
#include "formats/TemplateFile.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// ---- Choosing the reader ------------------------------------------------------------------

// The format that reads the file: the first whose content check accepts Head, else the first
// without a check.
const FormatDescriptor* FormatOfHead(const std::vector<const FormatDescriptor*>& Formats, std::string_view Head) {
    for (const FormatDescriptor* format : Formats)
        if (format->Check == nullptr || format->Check(Head)) return format;
    return nullptr;
}

// What the content checks see of the bytes read: the first kContentProbeSize of them, or more
// where the first two lines reach further (a check of the second line sees it whatever the
// length of the first).
std::string_view ContentProbe(std::string_view Bytes) {
    const std::size_t end = AfterLineEnd(Bytes, LineEndOf(Bytes, AfterLineEnd(Bytes, LineEndOf(Bytes, 0))));
    return Bytes.substr(0, std::max(kContentProbeSize, end));
}

// The largest file the opener holds in memory whole; of a longer one (no scan file is that long)
// only the first bytes are read for the content check, and its reader reads it as it goes.
constexpr std::uint64_t kMaxHeldFile = 256u << 20;

// Whether the opener reads the file before the reader runs: for a content check or a reader
// that parses bytes.
bool ReadsBytesFirst(const std::vector<const FormatDescriptor*>& Formats) {
    return std::any_of(Formats.begin(), Formats.end(), [](const FormatDescriptor* format) {
        return format->Check != nullptr || format->Parse != nullptr;
    });
}

// ---- Words of a refusal --------------------------------------------------------------------

// Holds the plain message boxes (warnings and errors with one OK button) shown while a file is
// read, so that the last one of a refused file can end with the file's name and what the file
// was found to be. Questions, lists, status texts and progress pass on at once (held boxes
// first, so their order stays).
class RefusalWords : public Notifier {
public:
    explicit RefusalWords(Notifier& Next) : next_(Next) {}
    RefusalWords(const RefusalWords&) = delete;
    RefusalWords& operator=(const RefusalWords&) = delete;
    ~RefusalWords() override {
        // An exception is on its way (Flush was not reached): the boxes are shown as they are. An
        // ordinary failure to show them is dropped: the error on its way is the one that counts.
        InDestructor(next_, [this] { Flush(std::string()); });
    }

    MsgButton Ask(const Message& M) override {
        if (M.buttons == mbOK && (M.kind == MsgKind::Warning || M.kind == MsgKind::Error)) {
            held_.push_back(M);
            return mbOK;
        }
        Flush(std::string());
        return next_.Ask(M);
    }
    void ShowWarnings(const std::string& Caption, const std::vector<std::string>& Lines) override {
        Flush(std::string());
        next_.ShowWarnings(Caption, Lines);
    }
    void ShowInfo(const std::string& Text, int Seconds) override { next_.ShowInfo(Text, Seconds); }
    void Status(const std::string& Text) override { next_.Status(Text); }
    void Progress(const std::string& Caption, long Position, long Maximum) override {
        next_.Progress(Caption, Position, Maximum);
    }
    bool CancelRequested() override { return next_.CancelRequested(); }

    // Shows the held boxes, the last one ending with LastLine (unless empty or already said).
    void Flush(const std::string& LastLine) {
        std::vector<Message> held;
        held.swap(held_);
        for (std::size_t i = 0; i < held.size(); ++i) {
            Message& m = held[i];
            if (i + 1 == held.size() && !LastLine.empty() && m.text.find(LastLine) == std::string::npos)
                m.text += kCR + LastLine;
            next_.Ask(m);
        }
    }
    bool Holds() const { return !held_.empty(); }

private:
    Notifier& next_;
    std::vector<Message> held_;
};

// The line that ends the refusal of FileName: its name and what its first bytes look like.
std::string RefusalLine(const std::string& FileName, std::string_view Bytes, const FormatDescriptor* Format) {
    std::string head(Bytes.substr(0, kContentProbeSize));
    if (Bytes.empty()) {
        bool whole = false;
        if (ReadFileBytes(FileName, head, kContentProbeSize, kContentProbeSize, whole) != 0) return FileName;
    }
    return FileContentLine(FileName, head, Format);
}

// ---- After the reader ----------------------------------------------------------------------

void RefuseOpen(Res Text, std::int32_t& Status) {
    ShowWarning(ResText(Text));
    Status = kStatusRefused;
}

// A file that brings peaks and no scan: the document becomes monochromatic with the anode of
// its wavelength, and the working scan is simulated from the peaks.
void ProfileFromPeaks(StagingDocument& Doc, bool FromPeakBackgrounds, const ReaderDefaults& Defaults,
                      std::int32_t& Status) {
    TOptional& options = Doc.Options;
    TMeasurementParameter& scan = Doc.Scans[0];
    options.MONOCHROM = true;
    options.KA2KA1RATIO = 0;
    const std::uint8_t anode = WavelengthToAnodeMaterial(options.RADIATION);
    options.RADIATIONTYPE = anode;
    scan.ANODEMATERIAL = anode;
    scan.PRIMMONOCHROM = true;
    try {
        PeaksToProfile(scan, options, *Doc.PeakTable, FromPeakBackgrounds, Defaults.Simulation);
    } catch (const Exception& e) {
        // "No scan can be simulated from these peaks." (or a float failure of the simulation).
        ShowWarning(e.what());
        Status = kStatusRefused;
        return;
    }
    CheckReadScans(Doc.Scans, Status, Defaults.Instrument);
}

// What a scan or peak file leaves out of the radiation, when the options started from a template
// or document of another radiation:
// - it gives its Kα1 wavelength but not the Kα2 or Kβ line: those of the anode that wavelength
//   names (a Cu scan opened under a Mo template keeps no Mo line);
// - it gives no wavelength, and its reader left the scan with another anode (the user's
//   instrument default): the options take the scan's anode, so that document and scan agree;
// - its scan has a Kα2 line but the options came monochromatic, with a Kα2/Kα1 ratio of 0: the
//   user's ratio, so that the Kα2 line is not taken as absent.
void CompleteRadiation(const TOptional& Before, const TMeasurementParameter& Scan, const TInstrumentDefaults& User,
                       TOptional& Options) {
    if (Options.RADIATION != Before.RADIATION) {
        const std::uint8_t anode = WavelengthToAnodeMaterial(Options.RADIATION);
        if (anode >= 1 && anode <= 9) {
            const TubeWavelengths lines = AnodeWavelengths(anode, User);
            if (Options.KALPHA2 == Before.KALPHA2) Options.KALPHA2 = lines.KAlpha2;
            if (Options.KBETA == Before.KBETA) Options.KBETA = lines.KBeta;
        }
    } else if (const std::uint8_t anode = KnownAnodeOrOther(Scan.ANODEMATERIAL);
               !Scan.IOBS.empty() && anode != WavelengthToAnodeMaterial(Options.RADIATION)) {
        Options.RADIATIONTYPE = anode;
        const TubeWavelengths lines = AnodeWavelengths(anode, User);
        Options.RADIATION = lines.KAlpha1;
        Options.KALPHA2 = lines.KAlpha2;
        Options.KBETA = lines.KBeta;
    }
    if (Before.MONOCHROM && !Scan.IOBS.empty() && !Scan.PRIMMONOCHROM && !Scan.KALPHASTRIPPED) {
        if (Options.KA2KA1RATIO == 0) Options.KA2KA1RATIO = User.KAlpha2KAlpha1Ratio;
        if (Options.STARTA2A1 == 0) Options.STARTA2A1 = User.KAlpha2KAlpha1Ratio;
    }
}

// A wavelength no radiation has (0, negative, not a number: a damaged or hand-edited header or
// document) counts as not given, like one that does not convert: the options keep the wavelength
// they started with, and the scans the anode of that wavelength. Every conversion between angles and
// d-spacings, the Kalpha2 treatments and search-match need a positive wavelength.
void KeepUsableWavelengths(const TOptional& Before, StagingDocument& Doc) {
    const auto usable = [](float lambda) { return std::isfinite(lambda) && lambda > 0; };
    TOptional& o = Doc.Options;
    if (!usable(o.RADIATION)) {
        o.RADIATION = Before.RADIATION;
        o.RADIATIONTYPE = Before.RADIATIONTYPE;
        o.KALPHA2 = Before.KALPHA2;
        o.KBETA = Before.KBETA;
        const std::uint8_t anode = WavelengthToAnodeMaterial(o.RADIATION);
        for (TMeasurementParameter& scan : Doc.Scans)
            if (!scan.IOBS.empty()) scan.ANODEMATERIAL = anode;
    }
    if (!usable(o.KALPHA2)) o.KALPHA2 = Before.KALPHA2;
    if (!usable(o.KBETA)) o.KBETA = Before.KBETA;
}

// What the reader brought must be usable (FormatDescriptor.h, ContentKind).
void CheckContent(ContentKind Gives, StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status) {
    switch (Gives) {
        case ContentKind::Document:
        case ContentKind::Options: return;
        case ContentKind::Scans: CheckReadScans(Doc.Scans, Status, Defaults.Instrument); return;
        case ContentKind::ScansOrPeaks:
            if (!Doc.Scans[0].IOBS.empty()) {
                CheckReadScans(Doc.Scans, Status, Defaults.Instrument);
                return;
            }
            if (Doc.PeakTable->NOOFPEAKS < 1) {
                RefuseOpen(Res::NoScanDataFoundInFile, Status);
                return;
            }
            ProfileFromPeaks(Doc, false, Defaults, Status);
            return;
        case ContentKind::Peaks:
        case ContentKind::PeaksWithBackground:
            // The peak readers have reported an empty file.
            if (Doc.PeakTable->NOOFPEAKS < 1) {
                Status = kStatusRefused;
                return;
            }
            ProfileFromPeaks(Doc, Gives == ContentKind::PeaksWithBackground, Defaults, Status);
            return;
    }
}

// ---- Reset ---------------------------------------------------------------------------------

// The state of the staging document right after the reset.
struct ResetState {
    TMeasurementParameter Scan;
    TOptional Options;
    TLettering Lettering;
};

void ClearPeaks(StagingDocument& Doc, const TUserSettings& Settings) {
    if (!Doc.PeakTable) {
        Doc.PeakTable = std::make_unique<TPeakTable>();
        Doc.PeaksUsed = true;
    }
    if (!Doc.PeaksUsed) return;
    InitPeakTable(*Doc.PeakTable, Settings);
    Doc.PeaksUsed = false;
}

void Restore(const ResetState& Reset, StagingDocument& Doc, const TUserSettings& Settings) {
    Doc.Scans.assign(1, Reset.Scan);
    Doc.Options = Reset.Options;
    ClearPeaks(Doc, Settings);
    InitFileInfo(Doc.FileInfo);
    InitViewModes(Doc.Views);
    InitSearchMatchScoreParameters(Doc.SearchMatchSwitches);
    Doc.Candidates.Clear();
    Doc.LabelPeaksSet.reset();
    CopyLettering(Reset.Lettering, Doc.Lettering);
    Doc.Lettering.Dragging = false;
}

void ResetStaging(StagingDocument& Doc, const TUserSettings& Settings, const TOptional* ActiveOptions,
                  ResetState& Reset) {
    InitMeasurementParameter(Reset.Scan, Settings);
    InitOptional(Doc.Options, Settings);
    if (ActiveOptions) CopyOptional(*ActiveOptions, Doc.Options);
    else ApplyNormalTemplate(Doc.Options, Doc.Template, Settings);
    Reset.Options = Doc.Options;
    // Opened into the active document: its lettering and accepted patterns stay. The accepted
    // patterns change only when a whole document was read, so a failed read leaves them.
    if (ActiveOptions) CopyLettering(Doc.Lettering, Reset.Lettering);
    else ClearPatternList(Doc.SearchParameter);
    Restore(Reset, Doc, Settings);
}

// ---- Reading -------------------------------------------------------------------------------

bool BringsPeaks(ContentKind Gives) { return Gives != ContentKind::Scans && Gives != ContentKind::Options; }

std::int32_t ReadFile(const std::string& FileName, StagingDocument& Doc, const ReaderDefaults& Defaults,
                      ResetState& Reset, std::string& Bytes, const FormatDescriptor*& Format) {
    std::int32_t status = kStatusOK;
    std::string fileName = FileName;
    std::string extension = UpperExtensionOf(fileName);
    if (extension == ".LNK") {
        fileName = ResolveShortcut(fileName);  // reports a link it cannot follow
        if (fileName.empty()) return kStatusRefused;
        extension = UpperExtensionOf(fileName);
    }

    std::error_code ec;
    const fs::path full = fs::absolute(fileName, ec);
    if (!ec) fileName = full.string();
    // SCANNAME holds 255 characters; a longer path cut there would name another file.
    if (fileName.size() > text255::kMaxLength) {
        ReportOpenFailure(WindowsErrorFromErrno(ENAMETOOLONG), fileName, status);
        return status;
    }
    Reset.Scan.SCANNAME = fileName;
    Doc.Scans[0].SCANNAME = fileName;

    const std::vector<const FormatDescriptor*> formats = FormatsOfExtension(extension);
    if (formats.empty()) {
        RefuseOpen(Res::FileFormatNotSupported, status);
        return status;
    }
    // The file is read once, here; the check and the parse take these bytes. A file that cannot
    // be read is left to the reader, which opens it and reports why.
    std::string& bytes = Bytes;
    bool whole = false;
    const bool loaded =
        ReadsBytesFirst(formats) && ReadFileBytes(fileName, bytes, kMaxHeldFile, kContentProbeSize, whole) == 0;
    const FormatDescriptor* format = FormatOfHead(formats, ContentProbe(bytes));
    Format = format;
    if (!format) {
        RefuseOpen(Res::FileFormatNotSupported, status);
        return status;
    }
    // Legacy documents hold a peak table too.
    Doc.PeaksUsed = Doc.PeaksUsed || BringsPeaks(format->Gives) || format == &kIdfFormat;
    const ReaderDefaults& defaults = Defaults;
    if (loaded && whole && format->Parse != nullptr) format->Parse(Doc, defaults, FileBytes{bytes}, status);
    else format->Read(Doc, defaults, status);
    // Documents, templates and legacy documents bring their whole radiation as saved.
    const bool options = format->Gives == ContentKind::Document || format->Gives == ContentKind::Options ||
                         format == &kIdfFormat;
    if (status == kStatusOK) CheckContent(format->Gives, Doc, defaults, status);
    if (status == kStatusOK) KeepUsableWavelengths(Reset.Options, Doc);
    if (status == kStatusOK && !options && !Doc.Scans.empty())
        CompleteRadiation(Reset.Options, Doc.Scans[0], defaults.Instrument, Doc.Options);
    if (status == kStatusOK && !Doc.Scans.empty())
        Doc.Scans[0].NOOFADDITIONALSCANS = static_cast<std::int32_t>(Doc.Scans.size()) - 1;
    return status;
}

}  // namespace

// ---- Opening -------------------------------------------------------------------------------

std::int32_t OpenFile(const std::string& FileName, StagingDocument& Staging, const TUserSettings& Settings,
                      const TOptional* ActiveOptions) {
    ResetState reset;
    ResetStaging(Staging, Settings, ActiveOptions, reset);
    // The defaults of the settings, taken once for the whole open.
    const ReaderDefaults defaults = UserReaderDefaults(Settings);
    std::string bytes;
    const FormatDescriptor* format = nullptr;
    std::int32_t status = kStatusOK;
    {
        RefusalWords words(GetNotifier());
        ScopedThreadNotifier scope(words);
        status = ReadFile(FileName, Staging, defaults, reset, bytes, format);
        // A refused or unreadable content (not a file the system could not open: its message names
        // the file already) ends with the file's name and what it looks like.
        const bool refused = status == kStatusRefused || status == kStatusReadFailed;
        const std::string& name = Staging.Scans.empty() ? FileName : Staging.Scans[0].SCANNAME.str();
        words.Flush(refused && words.Holds() ? RefusalLine(name.empty() ? FileName : name, bytes, format)
                                            : std::string());
    }
    if (status != kStatusOK) Restore(reset, Staging, Settings);
    return status;
}

}  // namespace qv
