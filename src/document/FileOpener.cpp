/*
 * Carries a file through the stages of an open: OpenFile first looks for a window already showing
 * it, then OpenWaiting resets the staging document, reads, checks and processes the scans, and
 * Finish hands the result to a window. The stages share Staged, and each failure is told by
 * StagedStatus, so a stage runs only if the one before it succeeded. Lines for the process history
 * gather in historyLines_ during the open and reach the document only in Finish, while log lines
 * go straight into the staged file information. The rest keeps the recent-file list and sends
 * scans or peaks to other document windows.
 */
#include "document/FileOpener.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/GraphicsCoordinates.h"
#include "core/InstalledNotifier.h"
#include "core/LongOperation.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "document/SaveAsTypes.h"
#include "document/ScanTransfer.h"
#include "formats/OpenFile.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "numerics/SimulatedProfile.h"
#include "refdb/PatternListUtils.h"
#include "params/UserBatch.h"
#include "treatments/BatchManager.h"

namespace qv {
namespace {

// Refusals of the opener itself carry this status, as the readers' refusals do.
constexpr std::int32_t kRefused = 99;

// Scan axes other than the angle axes: a scan on one of them cannot join accepted patterns.
bool IsNonAngleAxis(std::uint8_t Axis) { return Axis >= 3 && Axis <= 10; }

// Text up to the stamp a runner or an earlier step may have appended.
std::string CutBeforeStamp(const std::string& Text) {
    // The first stamp found ends the text, so a line stamped more than once loses all its stamps
    // in one cut.
    const std::size_t at = Text.find(ResText(Res::ModificationTime));
    return at == std::string::npos ? Text : Text.substr(0, at);
}

// The comparison is exact, so the extension must come upper-cased and with its dot, as
// UpperExtensionOf supplies it.
bool IsPeakFile(const std::string& Extension) { return Extension == ".DI" || Extension == ".UDI"; }

}  // namespace

// ---- Recent files and status texts ---------------------------------------------------------

void AddRecentFile(TUserSettings& Settings, const std::string& FileName) {
    // The list is rebuilt as a whole: the old names without FileName are collected, FileName goes
    // in front, and the slots are then written back from the top.
    std::vector<std::string> entries;
    for (int k = 1; k <= kMaxRecentFiles; ++k) {
        std::string entry = Settings.GetRecentFile(k);
        // Slots past RecentFileCount are read but not taken, so a leftover name there cannot come
        // back into the list.
        if (k <= Settings.RecentFileCount && !SameText(entry, FileName)) entries.push_back(std::move(entry));
    }
    entries.insert(entries.begin(), FileName);
    const std::int32_t maximum = std::min<std::int32_t>(Settings.NumberOfRecentFiles, kMaxRecentFiles);
    // Removing a duplicate shortens the list, so a full list loses its last entry only when
    // the name was new to it.
    const std::int32_t kept = static_cast<std::int32_t>(entries.size()) - 1;
    // With a maximum of 5 and five stored names, a new name gives kept = 5 and the count stays 5,
    // dropping the oldest. A name already among them gives kept = 4 and a count of 5, so nothing
    // is lost. Three stored names and a new one give 4.
    const std::int32_t count = std::min(kept < maximum ? kept + 1 : maximum, maximum);
    // The slots beyond the new count are blanked, so names pushed out of the list do not stay in
    // the settings.
    for (int k = 1; k <= kMaxRecentFiles; ++k)
        Settings.SetRecentFile(k, k <= count ? entries[static_cast<std::size_t>(k - 1)] : std::string());
    Settings.RecentFileCount = count;
}

std::vector<std::string> RecentFiles(const TUserSettings& Settings) {
    std::vector<std::string> files;
    // The stored count and the user's limit are both plain settings, so the smaller one is also
    // held within 0 and the number of slots before it serves as a loop bound.
    const int count = std::clamp<int>(std::min<int>(Settings.RecentFileCount, Settings.NumberOfRecentFiles), 0,
                                      kMaxRecentFiles);
    for (int k = 1; k <= count; ++k) files.push_back(Settings.GetRecentFile(k));
    return files;
}

std::string ImportStatusText(const std::string& FileName) {
    return ResText(Res::MainImportOf) + " " + FileNameOnly(FileName) + " " + ResText(Res::DocInProgress);
}

// ---- Opening -------------------------------------------------------------------------------

// The hourglass while the opener works, and at its end a cleared status bar, through the
// notifier the opener's status texts go to.
struct FileOpener::WaitState {
    OpenFileHost& Host;
    Notifier& Notify;
    WaitState(OpenFileHost& host, Notifier& notify) : Host(host), Notify(notify) { Host.SetWaitCursor(true); }
    // As a destructor this runs on each way out of the scope, early returns and exceptions
    // included, so the hourglass cannot stay on after a failed open.
    ~WaitState() {
        Host.SetWaitCursor(false);
        Notify.Status("");
    }
};

// Staged is declared first and therefore built first, so it takes Context.Settings directly:
// settings_ is not yet bound at that point. The order of the members in the class matters here.
FileOpener::FileOpener(OpenFileHost& Host, ReferenceResolver& Resolver, const WorkContext& Context)
    : Staged(Context.Settings),
      host_(Host),
      resolver_(Resolver),
      context_(Context),
      settings_(Context.Settings),
      store_(Context.Store) {}

void FileOpener::ResetStaging(bool KeepView) {
    // The open-file dispatch resets the rest (the peak table only when a read used it).
    InitFileInfo(Staged.FileInfo);
    InitOptional(Staged.Options, settings_);
    // The code after a read addresses Scans[0] without a check, so at least one scan must exist
    // even before anything has been read.
    if (Staged.Scans.empty()) Staged.Scans.resize(1);
    InitMeasurementParameter(Staged.Scans[0], settings_);
    Staged.Scans[0].NOOFADDITIONALSCANS = 0;
    InitViewModes(Staged.Views);
    InitSearchMatchScoreParameters(Staged.SearchMatchSwitches);
    Staged.Lettering.Dragging = false;
    // Lettering, main view and accepted patterns belong to the window in the IntoActive mode.
    // Clearing them there would lose what the caller has just put in place.
    if (!KeepView) {
        Staged.Lettering.Lines.clear();
        Staged.Views.MainView = 1;
        Staged.SearchParameter.Patterns.clear();
    }
}

// Must run before the first log line of the open, because the process log is part of the same
// FileInfo that is initialised here.
void FileOpener::StampFileInfo() {
    InitFileInfo(Staged.FileInfo);
    Staged.FileInfo.FILEOPENTIME = DateTimeToText(GetClock().Now());
    Staged.FileInfo.AUTHOR = GetCurrentUserName(settings_);
    Staged.FileInfo.COMPANY = GetRegisteredOrganization();
}

void FileOpener::AddLogLine(const std::string& Text) {
    Staged.FileInfo.PROCESSLOG.push_back(AppendModificationStamp(CutBeforeStamp(Text), false, settings_));
}

void FileOpener::AddHistoryLine(const std::string& Text) {
    // The list is created with its first line. Finish tells an absent list from a present one:
    // without it the history that came with the file is left alone, with it that history is
    // replaced.
    if (!historyLines_) historyLines_.emplace();
    historyLines_->push_back(AppendModificationStamp(Text, true, settings_));
}

// Called back by the batch runner after a treatment. An executed step goes into both records, in
// full into the history and shortened into the log; a step that did not run is only logged and
// raises AutoStepNotExecuted, which Finish passes to the new window.
void FileOpener::AutoProcessingStepDone(TBatchManager& Sender) {
    const std::string text = CutBeforeStamp(Sender.FLogText);
    // Whether the step ran is the treatment's own word: a refusal need not say "not executed".
    if (!Sender.FStepExecuted) {
        AddLogLine(text);
        AutoStepNotExecuted = true;
        return;
    }
    if (!historyLines_) historyLines_.emplace();
    historyLines_->push_back(AppendModificationStamp(text, true, settings_));
    // The log keeps the text up to and including the first semicolon: "Step;Width = 3;" is logged
    // as "Step;", and a text without a semicolon is logged whole.
    const std::size_t semicolon = text.find(';');
    AddLogLine(semicolon == std::string::npos ? text : text.substr(0, semicolon + 1));
}

// Only reports and sets the status; the caller still has to return false itself to end the open.
void FileOpener::Refuse(const std::string& Text) {
    ShowWarning(context_.Notify, Text);
    StagedStatus = kRefused;
}

// Both lines name the scan by its SCANNAME, so this must follow a successful read. The history
// line puts the name in quotes, the log line does not.
void FileOpener::AddFileLines(bool Peaks) {
    const std::string name = FileNameOnly(Staged.Scans[0].SCANNAME);
    const std::string what = ResText(Peaks ? Res::MainInsertPeaklist : Res::InsertMeasurement);
    const std::string field = ResText(Peaks ? Res::MainPeakName : Res::ScanNameKey);
    AddLogLine(what + ";" + field + " = " + name + ";");
    AddHistoryLine(what + ";" + field + " = \"" + name + "\";");
}

bool FileOpener::ReadByExtension(const std::string& FileName, const std::string& Extension, OpenMode Mode) {
    // The dispatch resets its staging document as the mode asks and reads every kind of file:
    // scans, peak lists (simulated into a scan), documents and templates.
    TOptional defaults;
    // These defaults must live until the read has ended, since start may point at them. They serve
    // an insert, and an IntoActive open when no document window is active.
    InitOptional(defaults, settings_);
    const TOptional* start = nullptr;  // the template "Normal.CLT"
    if (Mode == OpenMode::IntoActive) {
        // The caller has put the window's accepted patterns and lettering in place.
        DocumentController* active = host_.ActiveDocument();
        start = active ? &active->Doc().Options : &defaults;
    } else if (Mode == OpenMode::Insert) {
        start = &defaults;
    }
    Staged.Resolver = &resolver_;
    {
        // The readers report through the installed notifier: here, through the opener's.
        const ScopedContextNotifier readers(context_.Notify);
        StagedStatus = qv::OpenFile(FileName, Staged, settings_, start);
    }
    // A document brings its file information; any other file starts a new one.
    const bool document = Extension == ".CAF" || Extension == ".IDF";
    if (!document) StampFileInfo();
    // The readers' own status is kept as it is, so the caller can tell their result from a refusal
    // made here.
    if (StagedStatus != 0) return false;

    // Only patterns present beside the scan make its axis matter. Axis values 3 to 10 are refused
    // then; without patterns a scan on such an axis opens normally.
    if (!Staged.SearchParameter.Patterns.empty() && IsNonAngleAxis(Staged.Scans[0].SCANAXIS)) {
        Refuse(ResText(Res::ScanAxesDiffer));
        return false;
    }
    if (Extension != ".CAF" && Extension != ".CLT") AddFileLines(IsPeakFile(Extension));
    return true;
}

// Builds a batch of one or two steps from the user settings and runs it on one scan. The runner
// reports each step through AutoProcessingStepDone, and the treated scan is copied back over the
// staged one afterwards.
void FileOpener::RunAutomaticProcessing(std::size_t Index) {
    const TUserSettings& settings = settings_;
    TMeasurementParameter& scan = Staged.Scans[Index];
    // With the PSD-only setting on, the step size decides: 0.01313 has five decimals and is
    // interpolated, 0.02 is not. With it off, every scan is interpolated.
    const bool interpolate = settings.StepSizeInterpolation &&
                             (!settings.StepSizeInterpolationOnlyPSD || HasMoreThanFourDecimals(scan.STEP));
    const bool convert = settings.DivSlitConversion != dcNone;
    // Leaving before the start line is logged keeps scans that need no treatment from adding an
    // empty start and end pair to the process log.
    if (!interpolate && !convert) return;

    Staged.FileInfo.PROCESSLOG.push_back(ResText(Res::MainStartAutomaticProcessing) + ";");
    TPSUserBatch batch;
    batch.Name = ResText(Res::MainTempBatchName);
    batch.ModificationTime = GetClock().Now();
    batch.ModificationEditor = GetCurrentUserName(settings_);
    batch.Description = ResText(Res::MainTempBatchDescription);
    std::vector<TBatchItem> steps;
    if (interpolate) steps.push_back({"actInterpolatePSDStepSize", settings.StepSizeInterpolationParameterSetName});
    // Interpolation, when asked for, is already in the list, so the slit conversion works on the
    // interpolated points. Any conversion setting other than none and automatic-to-fixed leads to
    // the fixed-to-automatic step.
    if (settings.DivSlitConversion == dcAutomaticToFixed)
        steps.push_back({"actConvertADSToFDS", settings.DivSlitConversionParameterSetName});
    else if (convert)
        steps.push_back({"actConvertFDSToADS", settings.DivSlitConversionParameterSetName});
    batch.SetItemCount(static_cast<int>(steps.size()));
    for (std::size_t k = 0; k < steps.size(); ++k) batch.SetItem(static_cast<int>(k), steps[k]);
    lastBatch_ = steps;

    if (!historyLines_) historyLines_.emplace();
    // Taken before the scan is copied to the runner, so these two hold the range as it was before
    // any treatment.
    scan.STARTPOSITIONORG = scan.STARTPOSITION;
    scan.ENDPOSITIONORG = scan.ENDPOSITION;
    TBatchManager runner(context_);
    runner.SetScanCount(1);
    // The runner treats its own copy of the scan, but the peak table and the options below are the
    // staged ones, reached by pointer. An exception in the batch therefore leaves the staged scan
    // as it was, though not necessarily the table or the options.
    CopyMeasurementParameter(scan, runner.FudtScans[0]);
    runner.FPeakTable = Staged.PeakTable.get();
    Staged.PeaksUsed = true;  // the batch may change the table
    runner.FOptions = &Staged.Options;
    runner.FProfileShape = settings.EtaParameter;
    runner.FOnAfterTreatment = [this](TBatchManager& sender) { AutoProcessingStepDone(sender); };
    runner.RunUserBatch(batch);
    // The old point count has to be read before the copy back overwrites the scan; the note
    // compares the two.
    const std::size_t before = scan.IOBS.size();
    CopyMeasurementParameter(runner.FudtScans[0], scan);
    if (interpolate && scan.IOBS.size() != before) {
        // The note grows over all scans of the open, one sentence for each scan whose count
        // changed, for example from 2001 to 4001. OpenFile clears it beforehand and shows it at
        // the end.
        if (!pointCountNote_.empty()) pointCountNote_ += " ";
        pointCountNote_ += ResText(Res::StepInterpolationChangedPoints) + " " + FileNameOnly(scan.SCANNAME) + " " +
                           ResText(Res::PointsChangedFrom) + " " + IntToStr(static_cast<std::int64_t>(before)) + " " +
                           ResText(Res::CountsRangeTo) + " " + IntToStr(static_cast<std::int64_t>(scan.IOBS.size())) +
                           ".";
    }
    Staged.FileInfo.PROCESSLOG.push_back(ResText(Res::MainEndAutomaticProcessing) + ";");
}

void FileOpener::CheckScans(const std::string& Extension) {
    (void)Extension;
    const TUserSettings& settings = settings_;
    for (std::size_t i = 0; i < Staged.Scans.size(); ++i) {
        TMeasurementParameter& scan = Staged.Scans[i];
        // Scaling comes before the automatic processing, so the treatments already work on
        // intensities within the instrument's maximum.
        if (ScaleDownToMaximumCounts(scan, settings.InstrumentDefaults.MaximumCounts, context_.Notify)) {
            const std::string maximum = IntToStr(settings.InstrumentDefaults.MaximumCounts);
            AddLogLine(ResText(Res::IntensitiesScaledDownTo) + " " + maximum + ";");
            AddHistoryLine(ResText(Res::IntensitiesScaledDownTo) + " " + maximum + " " + ResText(Res::ScanInfoCts) +
                           ";");
        }
        RunAutomaticProcessing(i);
        // Each further scan takes the wheel colour after that of its predecessor, so the scans
        // must be handled in ascending order.
        scan.MPLINECOLOR =
            i == 0 ? settings.GetWheelColor(0) : NextWheelColor(Staged.Scans[i - 1].MPLINECOLOR, settings);
        scan.FILLCOLOR = Staged.Options.D3FILLCOLOR;
        // Statistics and visible range come last because the processing may have changed the
        // points and the range they are derived from.
        CalculateScanStatistics(scan);
        ResetVisibleRange(scan);
    }
}

void FileOpener::Finish(const std::string& FileName, const std::string& Extension, OpenMode Mode) {
    // An inserted scan joins a document with a history of its own, so the staged history is left
    // untouched in that mode and the collected lines are dropped below.
    if (Mode != OpenMode::Insert && historyLines_)
        Staged.FileInfo.PROCESSHISTORY.assign(historyLines_->begin(), historyLines_->end());
    DocumentController* window = nullptr;
    TUserSettings& settings = settings_;
    if (Mode == OpenMode::NewWindow) {
        // A stored value of 0 means that opened files are listed; any other value keeps them out.
        if (settings.PutInRecentFiles == 0) {
            AddRecentFile(settings, FileName);
            host_.RecentFilesChanged();
        }
        window = host_.NewDocumentWindow();
        // The flag moves to the new document and is then cleared here, so that it describes one
        // open only.
        if (window) window->Doc().StepNotExecuted = AutoStepNotExecuted;
        AutoStepNotExecuted = false;
    } else if (Mode == OpenMode::IntoActive) {
        window = host_.ActiveDocument();
    }
    historyLines_.reset();
    settings.LastDirectory = FolderOf(FileName);
    if (Extension != ".CAF") Staged.Scans[0].FILECREATOR = GetCurrentUserName(settings_).substr(0, 79);
    // The window stays null for an insert, and also when the host has none to give; the file then
    // remains in Staged.
    if (window) window->OpenDocument(Staged, Extension);
}

TMeasurementParameter ScanSimulatedFromPeaks(TPeakTable& Peaks, const TMeasurementParameter& Scan,
                                             const std::string& Name, const TUserSettings& Settings) {
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, Settings);
    scan.NOOFADDITIONALSCANS = 0;
    TOptional options;
    InitOptional(options, Settings);
    // The simulation is always monochromatic, whatever Scan says. Scan's own PRIMMONOCHROM is put
    // back only after PeaksToProfile has run.
    options.MONOCHROM = true;
    options.KA2KA1RATIO = 0;
    options.RADIATIONTYPE = Scan.ANODEMATERIAL;
    scan.ANODEMATERIAL = Scan.ANODEMATERIAL;
    scan.PRIMMONOCHROM = true;
    PeaksToProfile(scan, options, Peaks, true, ProfileSimulationSettings::Of(Settings));
    scan.DATETIME = DateTimeToText(GetClock().Now()).substr(0, 79);
    scan.SCANNAME = Name;
    scan.RAWDATAORG = 30;  // calculated from a peak list
    // The instrument values are set after the simulation, so they hold whatever PeaksToProfile may
    // have written into these fields.
    scan.ANODEMATERIAL = Scan.ANODEMATERIAL;
    scan.KALPHASTRIPPED = Scan.KALPHASTRIPPED;
    scan.PRIMMONOCHROM = Scan.PRIMMONOCHROM;
    scan.SCANAXIS = Scan.SCANAXIS;
    scan.IRRADIATEDLENGTH = Scan.IRRADIATEDLENGTH;
    scan.DIVSLIT = Scan.DIVSLIT;
    scan.DIVSLITTYPE = Scan.DIVSLITTYPE;
    scan.GONIORADIUS = Scan.GONIORADIUS;
    scan.SAMPLELENGTH = Scan.SAMPLELENGTH;
    return scan;
}

void FileOpener::CopyPeaksToNewDocument(const std::string& Target, TPeakTable& Peaks,
                                        const TMeasurementParameter& Scan) {
    // Any other target is ignored without a message. The target text also becomes the name of the
    // simulated scan.
    if (Target != ResText(Res::NewDocument)) return;
    TMeasurementParameter scan;
    {
        // The inner block ends the hourglass before the new window is created.
        WaitState wait(host_, context_.Notify);
        scan = ScanSimulatedFromPeaks(Peaks, Scan, Target, settings_);
    }
    if (DocumentController* window = host_.NewDocumentWindow()) AdoptPeaksAndScan(*window, Peaks, scan);
}

void FileOpener::SendScanToDocument(const std::string& Target, const TMeasurementParameter& Scan) {
    if (Target == ResText(Res::NewDocument)) {
        if (DocumentController* window = host_.NewDocumentWindow()) AppendScan(*window, Scan);
        return;
    }
    // Captions need not be unique: each window with this caption gets the scan, and with no match
    // nothing happens.
    for (const auto& [caption, window] : host_.DocumentWindowList())
        if (caption == Target && window) AppendScan(*window, Scan);
}

bool ShowsDocumentFile(DocumentController& Window, const std::string& Caption, const std::string& FileName) {
    if (UpperExtensionOf(FileName) != ".CAF") return false;
    const Document& d = Window.Doc();
    // The name of the working scan serves as the document's path; the window caption stands in
    // when there is no scan or its name is empty.
    const std::string shown = d.Scans.empty() || d.Scans[0].SCANNAME.empty() ? Caption : d.Scans[0].SCANNAME.str();
    // A document not yet saved ("Untitled1.CAF") has no file, whatever file of that name lies in
    // the current folder.
    if (!std::filesystem::path(shown).is_absolute()) return false;
    // The same file under another spelling of its path (relative, through a link) too.
    std::error_code ec;
    // Equal text counts even if the file no longer exists. The form of equivalent that takes an
    // error code returns false for a missing file instead of throwing.
    return shown == FileName || std::filesystem::equivalent(shown, FileName, ec);
}

DocumentController* FileOpener::WindowOfDocumentFile(const std::string& FileName) {
    for (const auto& [caption, window] : host_.DocumentWindowList())
        if (window && ShowsDocumentFile(*window, caption, FileName)) return window;
    return nullptr;
}

void FileOpener::OpenFile(const std::string& FileName, OpenMode Mode) {
    if (Mode == OpenMode::NewWindow) {
        if (DocumentController* shown = WindowOfDocumentFile(FileName)) {
            // Showing the window counts as a successful open, although nothing is read and the
            // staging document keeps its earlier content.
            StagedStatus = 0;
            if (settings_.PutInRecentFiles == 0) {
                AddRecentFile(settings_, FileName);
                host_.RecentFilesChanged();
            }
            host_.ActivateDocument(*shown);
            return;
        }
    }
    pointCountNote_.clear();
    OpenWaiting(FileName, Mode);
    // After the wait state has cleared the status bar: the note stays there.
    if (StagedStatus == 0 && !pointCountNote_.empty()) context_.Notify.Status(pointCountNote_);
}

void FileOpener::OpenWaiting(const std::string& FileName, OpenMode Mode) {
    WaitState wait(host_, context_.Notify);
    context_.Notify.Status(ImportStatusText(FileName));
    // Escape stops the open between its stages: nothing read reaches a document.
    LongOperation operation(ImportStatusText(FileName), 0, context_.Notify);
    // Asked once after the read and once after the checks; from Finish on the open can no longer
    // be stopped. A cancelled open ends with the same status as a refusal.
    const auto cancelled = [&] {
        if (!operation.Cancelled()) return false;
        historyLines_.reset();
        StagedStatus = kRefused;
        context_.Notify.ShowInfo(ResText(Res::OperationCancelled), kInfoPanelSeconds);
        return true;
    };
    historyLines_.reset();
    lastBatch_.clear();
    ResetStaging(Mode == OpenMode::IntoActive);
    StagedStatus = 0;
    AutoStepNotExecuted = false;
    // Cleared in every mode, unlike the accepted patterns, which an IntoActive open keeps.
    Staged.Candidates.Clear();

    std::string extension = UpperExtensionOf(FileName);
    try {
        if (!ReadByExtension(FileName, extension, Mode)) {
            // A guard: a failed read must not leave the status at 0, which callers take as opened.
            if (StagedStatus == 0) StagedStatus = kRefused;
            historyLines_.reset();
            return;
        }
        // A shortcut has been followed by the dispatch: the document is named after its target.
        std::string name = FileName;
        if (extension == ".LNK") {
            // Extension and name are both renewed, because they decide below whether the scans are
            // checked and which file and folder the settings remember.
            name = Staged.Scans[0].SCANNAME;
            extension = UpperExtensionOf(name);
        }
        if (cancelled()) return;
        // A ".CAF" or ".CLT" goes on as it was read, without scaling, automatic processing or new
        // colours.
        if (extension != ".CAF" && extension != ".CLT") CheckScans(extension);
        if (cancelled()) return;
        Finish(name, extension, Mode);
    } catch (const Exception& e) {
        // A failure past the readers (a treatment of the automatic processing, the adoption)
        // ends the open like a refusal instead of leaving a half-made document. A defect is no
        // refusal of the file: it goes on to the error handler.
        historyLines_.reset();
        ShowError(context_.Notify, e.what());
        StagedStatus = kRefused;
    }
}

}  // namespace qv
