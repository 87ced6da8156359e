#include "document/DocumentController.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/Errors.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "document/DocumentToolState.h"
#include "document/SaveAsTypes.h"
#include "formats/AscFile.h"
#include "formats/BinaryPeakFile.h"
#include "formats/BinaryScanFile.h"
#include "formats/CifExport.h"
#include "formats/DocumentFile.h"
#include "formats/GsasRawFile.h"
#include "formats/IdfFile.h"
#include "formats/JcampFile.h"
#include "formats/Pd3File.h"
#include "formats/TemplateFile.h"
#include "formats/UdfFile.h"
#include "formats/UdiFile.h"
#include "formats/XmlConverter.h"
#include "formats/XyScanFiles.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "params/SaveDocAsSet.h"
#include "refdb/MainDatabaseResolver.h"
#include "refdb/PatternListUtils.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Subsets.h"
#include "refdb/SearchMatchParameters.h"

namespace qv {

namespace fs = std::filesystem;

void DocumentView::SavePicture(const std::string& FileName, bool Secondary, PictureType Type) {
    (void)FileName, (void)Secondary, (void)Type;
    throw Exception(ResText(Res::DocNoPictureWithoutGraphics));
}

// The accepted patterns and candidates of one snapshot.
struct DocumentController::SnapshotExtras {
    TSearchParameter Patterns;
    TColCandidate Candidates;
};

// Hourglass for the lifetime of the object.
struct DocumentController::WaitCursor {
    explicit WaitCursor(MainWindowServices& services) : services_(services) { services_.SetWaitCursor(true); }
    ~WaitCursor() { services_.SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    MainWindowServices& services_;
};

namespace {

std::string NowText() { return DateTimeToText(GetClock().Now()); }

std::string TemporaryFolder(const TUserSettings& settings) {
    const std::string& folder = settings.TempFolder;
    return folder.empty() ? TempFolder() : folder;
}

// The text before the caption "Modification time", when it holds one.
std::string WithoutStamp(const std::string& text) {
    const std::size_t at = text.find(ResText(Res::ModificationTime));
    return at == std::string::npos ? text : text.substr(0, at);
}

// Move the extras of a stack the way PushUndoStack and PopUndoStack move its slots.
template <class Array>
void PushExtras(Array& extras) {
    for (std::size_t i = extras.size() - 1; i > 0; --i) extras[i] = std::move(extras[i - 1]);
    extras[0] = {};
}

template <class Array>
void PopExtras(Array& extras, int backRedoDepth) {
    const std::size_t depth = static_cast<std::size_t>(backRedoDepth);
    for (std::size_t i = depth; i < extras.size(); ++i) extras[i] = {};
    for (std::size_t i = 0; i + 1 < extras.size(); ++i) extras[i] = std::move(extras[i + 1]);
    extras.back() = {};
}

// Keeps the file about to be replaced as "<name>.BAK" (an older .BAK is replaced). The file
// itself stays in place until its writer replaces it, so a failed save loses nothing. A failure
// is reported and saving goes on.
void KeepBakCopy(const std::string& fileName) {
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) return;
    const std::string bak = ChangeExtension(fileName, ".BAK");
    if (SameText(bak, fileName)) return;
    ClearReadOnlyFlag(bak);
    fs::remove(bak, ec);
    ec.clear();
    fs::copy_file(fileName, bak, fs::copy_options::overwrite_existing, ec);
    if (ec) ShowWarning(ResText(Res::BakFileNotGenerated) + ": " + bak);
}

bool SameExtension(const std::string& ext, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (SameText(ext, e)) return true;
    return false;
}

// The switches of a new document: the six flags and the 2-theta shift of the search-match
// parameter set used last; range tracking starts off.
void TakeCurrentSearchMatchSwitches(TSearchMatchScoreParameters& switches) {
    const auto sets = TColPSSearchMatch::Create();
    const TPSSearchMatch& set = sets->GetCurrentSet();
    switches.ALLOWPATTERNSHIFT = set.AllowPatternShift;
    switches.AUTORESIDUE = set.AutoResidue;
    switches.DATASOURCE = static_cast<std::uint8_t>(set.DataSource);
    switches.DEMOTEUNMATCHEDSTRONG = set.DemoteUnmatchedStrong;
    switches.FOMMULTIPHASE = set.MultiPhase;
    switches.MATCHINTENSITY = set.MatchIntensity;
    switches.TWOTHETASHIFT = set.TwoThetaShift;
    switches.TRACKRANGE = false;
}

bool IsKnownExtension(const std::string& ext) {
    for (const SaveAsFileType& type : SaveAsFileTypes())
        if (SameText(ext, type.Extension)) return true;
    return false;
}

}  // namespace

// ---- Life cycle --------------------------------------------------------------------------------

DocumentController::DocumentController(MainWindowServices& mainWindow, DocumentFileChooser& chooser, DocumentView& view)
    : DocumentController(mainWindow, chooser, view, GetUserSettings()) {}

DocumentController::DocumentController(MainWindowServices& mainWindow, DocumentFileChooser& chooser, DocumentView& view,
                                       TUserSettings& Settings)
    : mainWindow_(mainWindow),
      chooser_(chooser),
      view_(view),
      settings_(Settings),
      doc_(std::make_unique<Document>(mainWindow.NextWindowNumber())),
      undoExtras_(std::make_unique<std::array<SnapshotExtras, kBackRedoStackSize>>()),
      redoExtras_(std::make_unique<std::array<SnapshotExtras, kBackRedoStackSize>>()),
      tools_(std::make_unique<ToolState>()) {
    WaitCursor wait(mainWindow_);
    Document& d = *doc_;
    const std::string now = NowText();
    d.FileInfo.FILEOPENTIME = now;
    d.FileInfo.AUTHOR = GetCurrentUserName();
    d.FileInfo.COMPANY = GetRegisteredOrganization();
    d.Scans[0].FILECREATETIME = now;
    d.Scans[0].FILECREATOR = GetCurrentUserName();
    d.Caption = ResText(Res::DocUntitled) + std::to_string(d.WindowNumber) + ".CAF";
    d.Scans[0].SCANNAME = d.Caption;
    ApplyNormalTemplate(d.Options);
    TakeCurrentSearchMatchSwitches(d.SearchMatchSwitches);
    view_.SetCaption(d.Caption);
}

DocumentController::~DocumentController() {
    mainWindow_.SetUndoAction(ResText(Res::DocCantUndo), false);
    mainWindow_.SetRedoAction(ResText(Res::DocCantRedo), false);
}

void DocumentController::OpenDocument(DocumentContent& Staged, const std::string& Extension) {
    WaitCursor wait(mainWindow_);
    Notifier& notifier = GetNotifier();
    notifier.Status(ResText(Res::DocOpeningDocument));
    Document& d = *doc_;
    const bool isDocument = SameText(Extension, ".CAF");
    try {
        QV_ASSERT(!Staged.Scans.empty(), "OpenDocument: the staged document has no scan");
        *d.PeakTable = *Staged.PeakTable;
        CopyOptional(Staged.Options, d.Options);
        CopyLettering(Staged.Lettering, d.Lettering);
        d.Views = Staged.Views;
        CopyCandidates(Staged.Candidates, d.Candidates);
        CopyPatternList(Staged.SearchParameter, d.SearchParameter);
        d.SearchMatchSwitches = Staged.Switches;
        d.LabelPeaksSet = std::move(Staged.LabelPeaks);
        CopyFileInfo(Staged.FileInfo, d.FileInfo);

        d.Scans.assign(1, TMeasurementParameter{});
        CopyMeasurementParameter(Staged.Scans[0], d.Scans[0]);
        d.Options.MONOCHROM = d.Scans[0].PRIMMONOCHROM || d.Scans[0].KALPHASTRIPPED;
        // Only the further scans the staging really holds are taken.
        const std::int32_t further = std::min<std::int32_t>(d.Scans[0].NOOFADDITIONALSCANS,
                                                            static_cast<std::int32_t>(Staged.Scans.size()) - 1);
        for (std::int32_t k = 1; k <= further; ++k) {
            d.Scans.emplace_back();
            CopyMeasurementParameter(Staged.Scans[static_cast<std::size_t>(k)], d.Scans.back());
        }
        d.Scans[0].NOOFADDITIONALSCANS = static_cast<std::int32_t>(d.Scans.size()) - 1;
        d.Caption = d.Scans[0].SCANNAME;
        view_.SetCaption(d.Caption);

        if (d.HasScanData()) {
            if (!isDocument) {
                CalculateScanStatistics(d.Scans[0]);
                ResetVisibleRange(d.Scans[0]);
            }
            if (d.Scans.size() > 1) d.Rescale3D();
        }
        if (d.HasPeaks() && !isDocument) SortPeakTable(*d.PeakTable, 1, d.PeakTable->NOOFPEAKS);
        SearchMatchDocumentChanged();
        // A document keeps only the codes of its candidates and accepted patterns: their
        // figures are scored again by the driver, as they were shown when it was saved.
        if (searchMatch_ && (d.Candidates.GetNoOfCandidates() > 0 || !d.SearchParameter.Patterns.empty()))
            FillSearchMatchLists(false);
        view_.DocumentChanged();
    } catch (...) {
        if (d.StepNotExecuted) {
            d.StepNotExecuted = false;
            notifier.ShowInfo(ResText(Res::DocAutomaticStepNotExecuted), kInfoPanelSeconds);
        }
        notifier.Status("");
        throw;
    }
    if (d.StepNotExecuted) {
        d.StepNotExecuted = false;
        notifier.ShowInfo(ResText(Res::DocAutomaticStepNotExecuted), kInfoPanelSeconds);
    }
    notifier.Status("");
}

bool DocumentController::NeedsSaveAs() const {
    const std::string& name = doc_->Scans[0].SCANNAME;
    if (!SameText(ExtensionOf(name), ".CAF")) return true;
    const std::string file = FileNameOnly(name);
    return SameText(file.substr(0, 8), ResText(Res::DocUntitled)) && doc_->FileInfo.VERSION < 2;
}

bool DocumentController::CloseQuery() {
    Document& d = *doc_;
    d.Closing = true;
    d.GetDocumentFileName();
    bool canClose = !d.HasClosingBlocker();
    const bool animate = settings_.ShowClosingAnimation;
    if (d.Modified && canClose) {
        if (animate) view_.FadeOut(false);
        const bool saveAs = NeedsSaveAs();
        d.Scans[0].SCANNAME = ChangeExtension(d.Scans[0].SCANNAME, ".CAF");
        Message question;
        question.kind = MsgKind::Warning;
        question.text = ResText(Res::DocSaveChangesQuestion) + " " + d.Scans[0].SCANNAME.str() + "?";
        question.buttons = mbYes | mbNo | mbCancel;
        question.defaultButton = mbYes;
        const MsgButton answer = GetNotifier().Ask(question);
        if (answer == mbCancel) {
            canClose = false;
        } else if (answer == mbYes) {
            // A save that did not happen (cancelled dialog, refused target, failed write) keeps
            // the window open, so the changes are not lost.
            canClose = saveAs ? SaveAs() : SaveDocument();
        }
    }
    if (canClose) {
        const int depth = BackRedoDepth(settings_);
        std::error_code ec;
        for (int n = 1; n <= depth; ++n) {
            fs::remove(UndoFileName(settings_, d.WindowNumber, n), ec);
            fs::remove(RedoFileName(settings_, d.WindowNumber, n), ec);
        }
        if (d.AutoSaveNumber > 0) fs::remove(AutoSaveFileName(settings_, d.AutoSaveNumber), ec);
        if (animate) view_.FadeOut(true);
        GetNotifier().Status("");
    } else if (animate) {
        view_.Redraw();
    }
    return canClose;
}

void DocumentController::ApplyTemplate() {
    TUserSettings& settings = settings_;
    const std::optional<std::string> chosen = chooser_.ChooseTemplateFile(settings.LastDirectory);
    if (!chosen || !SameText(ExtensionOf(*chosen), ".CLT") || !FileExists(*chosen)) return;
    settings.LastDirectory = FolderOf(*chosen);
    Document& d = *doc_;
    // The template is read into a copy, so a template that cannot be read changes nothing.
    TOptional options;
    CopyOptional(d.Options, options);
    std::int32_t status = 0;
    ImportCLT(*chosen, options, status);
    if (status != 0) {
        ShowError(IOErrorMessage(status) + ": " + *chosen);
        return;
    }
    if (d.HasScanData()) CopyRadiationOptions(d.Options, options, true);
    CopyOptional(options, d.Options);
    view_.Redraw();
    d.Modified = true;
}

// ---- History and log ---------------------------------------------------------------------------

void DocumentController::AddHistoryLine(const std::string& Text) {
    std::string line = WithoutStamp(Text);
    if (line.find('"') == std::string::npos) line = QuoteParameterValues(line);
    doc_->FileInfo.PROCESSHISTORY.push_back(AppendModificationStamp(line, true));
}

void DocumentController::AddProcessLogLine(const std::string& Text) {
    doc_->FileInfo.PROCESSLOG.push_back(AppendModificationStamp(WithoutStamp(Text), false));
}

// ---- Undo and redo -----------------------------------------------------------------------------

void DocumentController::WriteDocument(const std::string& FileName, std::int32_t& Status, bool AllowBakFile) {
    Document& d = *doc_;
    ExportCAF(FileName, *d.PeakTable, d.Scans, d.Options, d.Lettering, d.Views, d.SearchParameter,
              d.SearchMatchSwitches, d.Candidates, d.FileInfo, d.LabelPeaksSet.get(), Status,
              AllowBakFile && settings_.GenerateBakFiles);
}

namespace {

// Stamps of the last modification in the working scan.
void StampModification(TMeasurementParameter& scan, const std::string& caption) {
    scan.LASTMODACTION = caption;
    scan.LASTMODDATETIME = NowText();
    scan.LASTEDITOR = GetCurrentUserName();
    scan.LASTCOMPUTER = GetComputerNameText();
}

}  // namespace

void DocumentController::TakeUndoStep(const std::string& Caption,
                                      const std::function<void(const std::string&, std::int32_t&)>& Write) {
    Document& d = *doc_;
    PushUndoStack(settings_, d.UndoStack, d.WindowNumber);
    PushExtras(*undoExtras_);
    d.UndoStack[0] = TBackRedoSet{Caption, UndoFileName(settings_, d.WindowNumber, 1), d.Scans[0].SCANNAME};
    std::int32_t status = 0;
    Write(d.UndoStack[0].FileName, status);
    if (status != 0) {
        // No snapshot, no step: the stack is as it was (the writer has told why).
        PopUndoStack(settings_, d.UndoStack, d.WindowNumber);
        PopExtras(*undoExtras_, BackRedoDepth(settings_));
    } else {
        CopyPatternList(d.SearchParameter, (*undoExtras_)[0].Patterns);
        CopyCandidates(d.Candidates, (*undoExtras_)[0].Candidates);
    }
    ResetRedoSet();
    StampModification(d.Scans[0], text25(Caption).str());
    d.Modified = true;
}

void DocumentController::DoUndoBackUp(const std::string& Caption) {
    WaitCursor wait(mainWindow_);
    GetNotifier().Status(ResText(Res::DocUndoBackupInProgress));
    TakeUndoStep(Caption, [this](const std::string& file, std::int32_t& status) { WriteDocument(file, status, false); });
    NewUndoCaption();
    GetNotifier().Status("");
}

void DocumentController::UndoPeakSearch() {
    Document& d = *doc_;
    TakeUndoStep(ResText(Res::DocPeakSearch), [&d](const std::string& file, std::int32_t& status) {
        ExportCAF(file, *d.PeakTableBackup, d.ScansBackup, d.Options, d.LetteringBackup, d.ViewModesBackup,
                  d.SearchParameter, d.SearchMatchSwitches, d.Candidates, d.FileInfo, d.LabelPeaksSetBackup.get(),
                  status, false);
    });
}

void DocumentController::ResetRedoSet() {
    mainWindow_.SetRedoAction(ResText(Res::DocCantRedo), false);
    for (TBackRedoSet& slot : doc_->RedoStack) slot = TBackRedoSet{};
    for (SnapshotExtras& extras : *redoExtras_) extras = {};
}

void DocumentController::NewUndoCaption() {
    const TBackRedoSet& top = doc_->UndoStack[0];
    if (top.Caption.empty()) mainWindow_.SetUndoAction(ResText(Res::DocCantUndo), false);
    else mainWindow_.SetUndoAction(ResText(Res::DocUndo) + " " + top.Caption.str(), !doc_->Busy);
}

void DocumentController::NewRedoCaption() {
    const TBackRedoSet& top = doc_->RedoStack[0];
    if (top.Caption.empty()) mainWindow_.SetRedoAction(ResText(Res::DocCantRedo), false);
    else mainWindow_.SetRedoAction(ResText(Res::DocRedo) + " " + top.Caption.str(), !doc_->Busy);
}

bool DocumentController::ReadSnapshot(const std::string& FileName, const SnapshotExtras& Extras) {
    Document& d = *doc_;
    DocumentContent read;
    read.Scans[0].SCANNAME = FileName;
    std::int32_t status = 0;
    std::vector<Message> messages;
    {
        // The snapshot's patterns and candidates come from memory; what the reader says about
        // the reference database does not concern the user here.
        RecordingNotifier quiet;
        ScopedNotifier scoped(quiet);
        MainDatabaseResolver resolver;
        ImportCAF(*read.PeakTable, read.Scans, read.Options, read.Lettering, read.Views, read.SearchParameter,
                  read.Switches, read.Candidates, read.FileInfo, read.LabelPeaks, status, resolver);
        for (const RecordingNotifier::Event& event : quiet.Events())
            if (event.kind == RecordingNotifier::Kind::Message) messages.push_back(event.message);
    }
    if (status != 0) {
        // The user learns why the step cannot be taken.
        for (const Message& message : messages) GetNotifier().Ask(message);
        return false;
    }
    *d.PeakTable = *read.PeakTable;
    d.Scans = std::move(read.Scans);
    d.LabelPeaksSet = std::move(read.LabelPeaks);
    CopyFileInfo(read.FileInfo, d.FileInfo);
    CopyPatternList(Extras.Patterns, d.SearchParameter);
    CopyCandidates(Extras.Candidates, d.Candidates);
    d.Views = read.Views;
    CopyLettering(read.Lettering, d.Lettering);
    CopyRadiationOptions(read.Options, d.Options, false);
    return true;
}

bool DocumentController::StepBack(bool undo) {
    Document& d = *doc_;
    BackRedoStack& from = undo ? d.UndoStack : d.RedoStack;
    BackRedoStack& to = undo ? d.RedoStack : d.UndoStack;
    auto& fromExtras = undo ? *undoExtras_ : *redoExtras_;
    auto& toExtras = undo ? *redoExtras_ : *undoExtras_;
    if (from[0].Caption.empty()) return false;

    // The current state goes onto the other stack first.
    if (undo) PushRedoStack(settings_, to, d.WindowNumber);
    else PushUndoStack(settings_, to, d.WindowNumber);
    PushExtras(toExtras);
    const std::string file = undo ? RedoFileName(settings_, d.WindowNumber, 1) : UndoFileName(settings_, d.WindowNumber, 1);
    to[0] = TBackRedoSet{from[0].Caption, file, d.Scans[0].SCANNAME};
    std::int32_t status = 0;
    WriteDocument(file, status, false);
    if (status == 0) {
        CopyPatternList(d.SearchParameter, toExtras[0].Patterns);
        CopyCandidates(d.Candidates, toExtras[0].Candidates);
    }
    if (status != 0 || !ReadSnapshot(from[0].FileName, fromExtras[0])) {
        // The document stays as it is, and so do both stacks.
        if (undo) PopRedoStack(settings_, to, d.WindowNumber);
        else PopUndoStack(settings_, to, d.WindowNumber);
        PopExtras(toExtras, BackRedoDepth(settings_));
        return false;
    }
    d.Scans[0].SCANNAME = from[0].DocumentName;
    if (undo) PopUndoStack(settings_, from, d.WindowNumber);
    else PopRedoStack(settings_, from, d.WindowNumber);
    PopExtras(fromExtras, BackRedoDepth(settings_));
    return true;
}

void DocumentController::RefreshAfterUndo(std::uint8_t previousView) {
    Document& d = *doc_;
    if (d.Views.MainView != previousView && (d.Views.MainView == kViewIsolines || previousView == kViewIsolines))
        view_.SwitchMainView(d.Views.MainView);
    d.Caption = d.Scans[0].SCANNAME;
    view_.SetCaption(d.Caption);
    if (d.Scans.size() > 1) d.Rescale3D();
    SearchMatchDocumentChanged();
    view_.DocumentChanged();
    NewUndoCaption();
    NewRedoCaption();
}

void DocumentController::Steps(bool undo, int Count) {
    auto possible = [this, undo] { return undo ? doc_->CanUndo() : doc_->CanRedo(); };
    if (!possible()) return;
    WaitCursor wait(mainWindow_);
    GetNotifier().Status(ResText(undo ? Res::DocUndo : Res::DocRedo) + " " + ResText(Res::DocInProgress));
    const std::uint8_t previousView = doc_->Views.MainView;
    bool any = false;
    for (int i = 0; i < Count && possible(); ++i) {
        if (!StepBack(undo)) break;
        any = true;
    }
    if (any) RefreshAfterUndo(previousView);
    GetNotifier().Status("");
}

namespace {

std::vector<UndoMenuItem> FillPopup(const BackRedoStack& stack, int depth, const std::string& word,
                                    const std::string& last) {
    std::vector<UndoMenuItem> items;
    int tag = 0;
    for (int slot = 0; slot < depth; ++slot) {
        const std::string caption = stack[static_cast<std::size_t>(slot)].Caption;
        if (caption.empty()) continue;
        items.push_back({caption, ++tag, word + ": " + caption});
    }
    items.push_back({last, 100, ""});
    return items;
}

}  // namespace

std::vector<UndoMenuItem> DocumentController::FillUndoPopup() const {
    return FillPopup(doc_->UndoStack, BackRedoDepth(settings_), ResText(Res::DocUndo), ResText(Res::DocUndoXActions));
}

std::vector<UndoMenuItem> DocumentController::FillRedoPopup() const {
    return FillPopup(doc_->RedoStack, BackRedoDepth(settings_), ResText(Res::DocRedo), ResText(Res::DocRedoXActions));
}

// ---- Autosave ----------------------------------------------------------------------------------

std::string DocumentController::AutoSaveFileName(const TUserSettings& Settings, std::int32_t Number) {
    return TemporaryFolder(Settings) + "CLTempFile#" + std::to_string(Number) + ".CAF";
}

std::string DocumentController::AutoSaveFileName(std::int32_t Number) {
    return AutoSaveFileName(GetUserSettings(), Number);
}

void DocumentController::SaveTempFile(std::int32_t Number) {
    Document& d = *doc_;
    if (!d.Modified) return;
    d.AutoSaveNumber = Number;
    WaitCursor wait(mainWindow_);
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } saving(d.AutoSaving);
    std::int32_t status = 0;
    WriteDocument(AutoSaveFileName(settings_, Number), status, false);
    if (status != 0) return;  // nothing to recover from; the writer has told why
    SettingsStore& store = UserRegistry();
    store.WriteInteger("AutoSave", "Number Temp Files", mainWindow_.DocumentWindowCount());
    store.WriteString("AutoSave", "CLTempFile#" + std::to_string(Number), d.Scans[0].SCANNAME.str());
    // The record must be on disk for a recovery after a crash.
    try {
        SaveUserRegistry();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void DocumentController::AutoSaveDocuments(const std::vector<DocumentController*>& Windows) {
    // The autosaved documents of the last run, kept for the next start, hold the numbers (and
    // the record) this autosave would write over.
    if (!Windows.empty() && Windows.front()->settings_.AutoSaveKept()) return;
    GetNotifier().Status(ResText(Res::DocAutoSaveInProgress));
    std::int32_t number = 0;
    for (DocumentController* window : Windows) window->SaveTempFile(++number);
    GetNotifier().Status("");
}

// ---- Saving ------------------------------------------------------------------------------------

bool DocumentController::SaveDocument() {
    Document& d = *doc_;
    const std::string name = d.GetDocumentFileName();
    const std::string file = FileNameOnly(name);
    if (!SameText(ExtensionOf(name), ".CAF") ||
        (SameText(file.substr(0, 8), ResText(Res::DocUntitled)) && d.FileInfo.VERSION <= 1))
        return SaveAs();
    if (FileExists(name) && IsFileReadOnly(name)) return SaveAs();

    WaitCursor wait(mainWindow_);
    const std::string previousSavedName = d.FileInfo.LASTSAVEDNAME;
    const float previousVersion = d.FileInfo.VERSION;
    d.FileInfo.LASTSAVEDNAME = GetCurrentUserName();
    d.FileInfo.VERSION = previousVersion + 1;
    std::int32_t status = 0;
    WriteDocument(name, status, true);
    if (status != 0) {
        // Not saved: the document keeps the stamps of its file.
        d.FileInfo.LASTSAVEDNAME = previousSavedName;
        d.FileInfo.VERSION = previousVersion;
        return false;
    }
    d.Modified = false;
    if (settings_.PutInRecentFiles == 1) mainWindow_.AddRecentFile(name);
    return true;
}

void DocumentController::WriteAdditionalScans(const std::vector<int>& Scans, const std::string& Folder,
                                              const std::string& Extension, bool SkipPsd, bool SkipAxis,
                                              const std::function<void(const std::string&, int)>& Write) {
    for (int k : Scans) {
        const TMeasurementParameter& scan = doc_->Scans[static_cast<std::size_t>(k)];
        if (SkipPsd && IsPsdScan(scan)) continue;
        if (SkipAxis && IsDocumentOnlyAxis(scan.SCANAXIS)) continue;
        WaitCursor wait(mainWindow_);
        Write(AdditionalScanFileName(Folder, scan.SCANNAME, Extension, k), k);
    }
}

void DocumentController::ApplyDocumentSettings(const TOptional& Options, bool WavelengthChanged) {
    Document& d = *doc_;
    d.Options = Options;
    d.Modified = true;
    if (WavelengthChanged && d.HasScanData() && searchMatch_) {
        searchMatch_->ScanOrPeaksChanged(d.Scans[0]);
        FillSearchMatchLists(false);
    }
}

bool DocumentController::SaveAs() {
    Document& d = *doc_;
    TUserSettings& settings = settings_;
    const std::string docName = d.GetDocumentFileName();
    const std::optional<SaveAsChoice> choice =
        chooser_.ChooseSaveAsFile(ChangeExtension(FileNameOnly(docName), ".CAF"), 1, settings.LastDirectory);
    if (!choice) return false;
    const int filter = choice->FilterIndex;
    std::string fileName = choice->FileName;
    const std::string folder = FolderOf(fileName);

    if (!IsFolderWritable(folder)) {
        ShowWarning(ResText(Res::DocDriveReadOnly));
        return false;
    }
    if (FileExists(fileName) && IsFileReadOnly(fileName)) {
        ShowWarning(ResText(Res::DocCannotSaveFile) + " \"" + FileNameOnly(fileName) + "\". \n" +
                    ResText(Res::DocFileIsReadOnly));
        return false;
    }
    const TMeasurementParameter& working = d.Scans[0];
    if (IsDocumentOnlyAxis(working.SCANAXIS) && !FilterTakesAnyAxis(filter)) {
        ShowWarning(ScanTypeWarning(working.SCANNAME, working.SCANAXIS, SaveAsExtension(filter)));
        return false;
    }
    const bool asciiScanType = filter == 6 || filter == 8 || filter == 9 || filter == 10 || filter == 11 || filter == 13;
    if (asciiScanType && d.HasScanData() && IsPsdScan(working)) {
        ShowWarning(PsdScanWarning(working.SCANNAME));
        return false;
    }
    if (SameText(ExtensionOf(fileName), ".CAF") && filter != 1) fileName = ChangeExtension(fileName, SaveAsExtension(filter));
    const std::string ext = UpperCase(ExtensionOf(fileName));
    // A name no writer takes, or a JCAMP name without a JCAMP type, is refused before anything
    // is written or the document counts as saved.
    if (!IsKnownExtension(ext) || (ext == ".JDX" && filter != 19 && filter != 20)) {
        ShowWarning(ResText(Res::DocUnknownSaveType) + " " + fileName);
        return false;
    }

    // A peak list asks which peaks to write before anything is renamed or the document counts
    // as saved: Cancel leaves the document modified (and a closing window open).
    const bool scanTypeFirst = SameExtension(ext, {".CLT", ".RD", ".PD3", ".UDF", ".RAW", ".RFL", ".PRO", ".LHP", ".CIF"}) ||
                               (ext == ".JDX" && filter == 19);
    const bool peakList = !scanTypeFirst && (ext == ".UDI" || ext == ".DI" || filter == 20);
    std::optional<PeakExportChoice> peaks;
    if (peakList) {
        peaks = chooser_.ChooseExportPeaks();
        if (!peaks) return false;
    }

    if (FileExists(fileName) && settings.GenerateBakFiles) KeepBakCopy(fileName);
    const bool wasModified = d.Modified;
    d.Modified = false;
    settings.LastDirectory = folder;

    std::vector<int> further;
    if (d.Scans.size() > 1 && !SameExtension(ext, {".CLT", ".IDF", ".CAF", ".EMF", ".WMF", ".BMP", ".JPG", ".DI", ".UDI"}) &&
        filter != 20) {
        std::vector<std::string> names;
        for (std::size_t k = 1; k < d.Scans.size(); ++k) names.push_back(d.Scans[k].SCANNAME);
        const auto checked = chooser_.ChooseAdditionalScans(folder, ext + " " + ResText(Res::DocFiles), names);
        if (checked) {
            for (std::size_t i = 0; i < checked->size() && i < names.size(); ++i) {
                if (!(*checked)[i]) continue;
                const TMeasurementParameter& scan = d.Scans[i + 1];
                if (IsPsdScan(scan)) ShowWarning(PsdScanWarning(scan.SCANNAME));
                if (IsDocumentOnlyAxis(scan.SCANAXIS)) ShowWarning(ScanTypeWarning(scan.SCANNAME, scan.SCANAXIS, ext));
                further.push_back(static_cast<int>(i + 1));
            }
        }
    }

    d.FileInfo.LASTSAVEDNAME = GetCurrentUserName();
    d.FileInfo.VERSION = 1;
    std::int32_t status = 0;
    const TOptional& options = d.Options;
    auto scanWriter = [&](auto write, bool skipPsd, bool skipAxis) {
        {
            WaitCursor wait(mainWindow_);
            write(fileName, d.Scans[0], status);
        }
        std::int32_t ignored = 0;
        WriteAdditionalScans(further, folder, ExtensionOf(fileName), skipPsd, skipAxis,
                             [&](const std::string& name, int k) { write(name, d.Scans[static_cast<std::size_t>(k)], ignored); });
    };

    if (ext == ".CLT") {
        WaitCursor wait(mainWindow_);
        ExportCLT(fileName, options, status);
    } else if (ext == ".RD") {
        scanWriter([&](const std::string& f, const TMeasurementParameter& s, std::int32_t& st) { ExportBinaryScan(f, s, options, st); }, true, true);
    } else if (ext == ".JDX" && filter == 19) {
        scanWriter([&](const std::string& f, const TMeasurementParameter& s, std::int32_t& st) { ExportJCAMPScan(f, s, options, st); }, true, true);
    } else if (ext == ".PD3") {
        scanWriter([&](const std::string& f, const TMeasurementParameter& s, std::int32_t& st) { ExportPD3(f, s, options, st); }, true, true);
    } else if (ext == ".UDF") {
        scanWriter([&](const std::string& f, const TMeasurementParameter& s, std::int32_t& st) { ExportUDF(f, s, options, st); }, true, true);
    } else if (ext == ".RAW") {
        scanWriter([&](const std::string& f, const TMeasurementParameter& s, std::int32_t& st) { ExportGSASRAW(f, s, options, st); }, true, true);
    } else if (ext == ".RFL" || ext == ".PRO" || ext == ".LHP") {
        scanWriter([&](const std::string& f, const TMeasurementParameter& s, std::int32_t& st) { ExportRietveldInput(f, ext, s, st); }, true, true);
    } else if (ext == ".CIF") {
        scanWriter([&](const std::string& f, const TMeasurementParameter& s, std::int32_t& st) { ExportCIF(f, *d.PeakTable, s, st, options); }, true, true);
    } else if (peakList) {
        WaitCursor wait(mainWindow_);
        const bool excluded = peaks->ExportExcludedPeaks;
        const bool included = peaks->ExportIncludedPeaks;
        if (ext == ".UDI") ExportUDI(fileName, d.Scans[0], options, status, excluded, included, *d.PeakTable);
        else if (ext == ".DI") ExportBinaryPeaks(fileName, d.Scans[0], options, status, excluded, included, *d.PeakTable);
        else ExportJCAMPPeaks(fileName, d.Scans[0], options, status, excluded, included, *d.PeakTable);
    } else if (ext == ".XRDML") {
        WaitCursor wait(mainWindow_);
        TXMLConverter converter(d.Scans, options);
        converter.ExportToFile(fileName, 0);
        WriteAdditionalScans(further, folder, ExtensionOf(fileName), false, false,
                             [&](const std::string& name, int k) { converter.ExportToFile(name, k); });
    } else if (ext == ".IDF") {
        WaitCursor wait(mainWindow_);
        ExportIDF(fileName, *d.PeakTable, d.Scans[0], options, d.FileInfo, status,
                  {settings_.EtaParameter, settings_.HwbParameter});
        std::uint8_t number = 2;
        for (std::size_t k = 1; status == 0 && k < d.Scans.size(); ++k) {
            const TMeasurementParameter& scan = d.Scans[k];
            const bool overlaps = scan.STARTPOSITIONORG < working.ENDPOSITIONORG && scan.ENDPOSITIONORG > working.STARTPOSITIONORG;
            if (!overlaps) {
                ShowWarning(ResText(Res::DocScan) + ": \"" + scan.SCANNAME.str() + "\" " + ResText(Res::DocNoOverlapWithAnchor) +
                            ", \n" + ResText(Res::DocCannotExportToIdf));
                continue;
            }
            std::int32_t appendStatus = 0;
            AppendIDFScan(fileName, scan, number++, appendStatus);
        }
    } else if (ext == ".CAF") {
        WaitCursor wait(mainWindow_);
        WriteDocument(fileName, status, false);
        if (status == 0) {
            d.Scans[0].SCANNAME = fileName;
            d.Caption = fileName;
            view_.SetCaption(fileName);
            if (settings.PutInRecentFiles == 1) mainWindow_.AddRecentFile(fileName);
        }
    } else if (ext == ".EMF" || ext == ".WMF" || ext == ".BMP" || ext == ".JPG") {
        const PictureType type = ext == ".EMF" ? PictureType::Emf
                                 : ext == ".WMF" ? PictureType::Wmf
                                 : ext == ".BMP" ? PictureType::Bmp
                                                 : PictureType::Jpg;
        std::vector<std::pair<std::string, bool>> pictures;
        if (view_.SecondaryGraphicsVisible()) {
            const std::string base = ChangeExtension(fileName, "");
            pictures.emplace_back(base + "_1" + ExtensionOf(fileName), false);
            pictures.emplace_back(base + "_2" + ExtensionOf(fileName), true);
        } else {
            pictures.emplace_back(fileName, false);
        }
        for (const auto& [name, secondary] : pictures) {
            try {
                WaitCursor wait(mainWindow_);
                view_.SavePicture(name, secondary, type);
            } catch (const std::exception& e) {
                ShowError(e.what());
                status = 5;
            }
        }
    } else if (ext == ".ASC") {
        scanWriter([&](const std::string& f, const TMeasurementParameter& s, std::int32_t& st) { ExportASC(f, s, options, st); }, true, false);
    }
    // A main file that was not written leaves the document as modified as it was.
    if (status != 0) d.Modified = wasModified;
    return status == 0;
}

void DocumentController::BatchSaveDocumentAs(const std::string& SetName, const BatchSaveContext& Batch) {
    Document& d = *doc_;
    QV_ASSERT(Batch.Scans && !Batch.Scans->empty(), "BatchSaveDocumentAs: the batch has no scans");
    TMeasurementParameterarray& scans = *Batch.Scans;
    const TUserSettings& settings = settings_;
    const std::string ext = settings.BatchSaveAsXRDML ? ".XRDML" : ".CAF";
    const auto sets = TColPSSaveDocAs::Create();
    sets->SelectParameterSet(SetName);
    std::string folder = sets->GetUseFileOpenFolder() ? settings.LastDirectory : sets->GetSaveFolder();
    folder = WithTrailingSeparator(folder);

    std::string part;
    switch (sets->GetFileNameSelection()) {
        case fnCopyFromAnchor:
            if (scans[0].SCANNAME.empty()) scans[0].SCANNAME = d.Caption;
            part = FileNameOnly(scans[0].SCANNAME);
            break;
        case fnCopyFromBatch: part = Batch.BatchName; break;
        case fnCustom: part = sets->GetFileName(); break;
    }
    std::string name = ChangeExtension(folder + part, ext);
    if (FileExists(name)) {
        switch (sets->GetOverwriteBehavior()) {
            case obOverwrite: break;
            case obAddSerialNumber: name = SerialNumberFileName(folder, part, ext); break;
            case obDoNotSave: return;
        }
    }
    const std::string saveDocument = ResText(Res::DocSaveDocument);
    std::error_code ec;
    // A save that fails is a step not executed: the batch does not count as a success.
    const auto notSaved = [&](const std::string& reason) {
        AddProcessLogLine(saveDocument + ";" + ResText(Res::TreatmentNotExecuted) + ", " + ResText(Res::DocPath) +
                          " = " + folder + " " + reason + ";");
        MarkStepNotExecuted(saveDocument);
    };
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        notSaved(ResText(Res::DocPathNotFound));
        return;
    }
    d.FileInfo.LASTSAVEDNAME = GetCurrentUserName();
    d.FileInfo.VERSION = 1;
    {
        WaitCursor wait(mainWindow_);
        std::int32_t status = 0;
        std::string error;
        if (ext == ".XRDML") {
            try {
                TXMLConverter converter(scans, d.Options);
                converter.ExportToFile(name, 0);
            } catch (const std::exception& e) {
                error = e.what();
            }
        } else {
            // The reasons of a failed write go to the process log, not to a message box.
            RecordingNotifier quiet;
            ScopedNotifier scoped(quiet);
            ExportCAF(name, *d.PeakTable, scans, d.Options, d.Lettering, d.Views, d.SearchParameter,
                      d.SearchMatchSwitches, d.Candidates, d.FileInfo, d.LabelPeaksSet.get(), status, false);
            if (status != 0) error = IOErrorMessage(status);
        }
        if (!error.empty()) {
            notSaved(error);
            return;
        }
    }
    scans[0].SCANNAME = name;
    d.Caption = name;
    view_.SetCaption(name);
    if (settings.PutInRecentFiles == 1) mainWindow_.AddRecentFile(name);
    view_.DocumentChanged();
    AddProcessLogLine(saveDocument + ";");
}

bool DocumentController::SaveDefectCopy(const std::string& ErrorText) {
    Document& d = *doc_;
    WaitCursor wait(mainWindow_);
    AddProcessLogLine(ErrorText + ";");
    d.Scans[0].SCANNAME = DefectFileName(d.Scans[0].SCANNAME);
    d.FileInfo.LASTSAVEDNAME = GetCurrentUserName();
    std::int32_t status = 0;
    WriteDocument(d.Scans[0].SCANNAME, status, false);
    if (status == 0) d.Modified = false;
    return status == 0;
}

}  // namespace qv
