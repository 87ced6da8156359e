#include "document/DocumentController.h"
#include "document/ListPanes.h"
#include "document/ViewSwitch.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "core/AtomicFile.h"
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
#include "formats/DocumentFile.h"
#include "formats/FormatTable.h"
#include "formats/StagingDocument.h"
#include "formats/TemplateFile.h"
#include "formats/XmlConverter.h"
#include "numerics/PeakTableSummary.h"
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

namespace {
// The views of a document whose widgets are not (or not yet) there.
DocumentGraphicsView noGraphicsView;
DocumentPictureView noPictureView;
DocumentListsView noListsView;
DocumentToolViews noToolViews;
}  // namespace

DocumentViews::DocumentViews(DocumentView& Window)
    : window_(&Window), graphics_(&noGraphicsView), pictures_(&noPictureView), lists_(&noListsView), tools_(&noToolViews) {}

void DocumentPictureView::SavePicture(const std::string& FileName, bool Secondary, PictureType Type) {
    (void)FileName, (void)Secondary, (void)Type;
    throw Exception(ResText(Res::DocNoPictureWithoutGraphics));
}

ReportPictures DocumentPictureView::ReportGraphics(const std::string& SetName) {
    (void)SetName;
    throw Exception(ResText(Res::DocNoPictureWithoutGraphics));
}

// The accepted patterns and candidates of one snapshot.
struct DocumentController::SnapshotExtras {
    TSearchParameter Patterns;
    TColCandidate Candidates;
};

// Hourglass for the lifetime of the object.
struct DocumentController::WaitCursor : Hourglass {
    using Hourglass::Hourglass;
};

namespace {

std::string NowText() { return DateTimeToText(GetClock().Now()); }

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

// After a push, the entries from the depth on stand for steps whose snapshot file is gone (a
// depth lowered since, or the step pushed out): a depth raised later must not offer them.
void DropStepsBeyondDepth(BackRedoStack& stack, int backRedoDepth) {
    for (std::size_t i = static_cast<std::size_t>(backRedoDepth); i < stack.size(); ++i) stack[i] = TBackRedoSet{};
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
// is reported (through Notify) and saving goes on.
void KeepBakCopy(const std::string& fileName, Notifier& Notify) {
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) return;
    const std::string bak = ChangeExtension(fileName, ".BAK");
    if (SameText(bak, fileName)) return;
    // The older .BAK stays until the new one is complete; no half copy is left on a full disk.
    if (KeepCopyOfFile(fileName, bak) != 0) ShowWarning(Notify, ResText(Res::BakFileNotGenerated) + ": " + bak);
}

// The switches of a new document: the six flags and the 2-theta shift of the search-match
// parameter set used last; range tracking starts off.
void TakeCurrentSearchMatchSwitches(TSearchMatchScoreParameters& switches, const SettingsStore& store) {
    const auto sets = TColPSSearchMatch::Create(store);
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

}  // namespace

// ---- Life cycle --------------------------------------------------------------------------------

DocumentController::DocumentController(MainWindowServices& mainWindow, DocumentFileChooser& chooser, DocumentView& view,
                                       const WorkContext& Context, TGridSettingsContainer& ListLayouts)
    : mainWindow_(mainWindow),
      chooser_(chooser),
      view_(view),
      context_(Context),
      settings_(Context.Settings),
      store_(Context.Store),
      listLayouts_(ListLayouts),
      doc_(std::make_unique<Document>(mainWindow.NextWindowNumber(), Context.Settings)),
      undoExtras_(std::make_unique<std::array<SnapshotExtras, kBackRedoStackSize>>()),
      redoExtras_(std::make_unique<std::array<SnapshotExtras, kBackRedoStackSize>>()),
      tools_(std::make_unique<ToolState>()),
      matching_(std::make_unique<DocumentMatching>(*this)),
      toolbox_(std::make_unique<DocumentToolbox>(*this, tools_)),
      processing_(std::make_unique<DocumentProcessing>(*this)),
      scanList_(NewScanList(*this)) {
    WaitCursor wait(mainWindow_);
    Document& d = *doc_;
    const std::string now = NowText();
    d.FileInfo.FILEOPENTIME = now;
    d.FileInfo.AUTHOR = GetCurrentUserName(settings_);
    d.FileInfo.COMPANY = GetRegisteredOrganization();
    d.Scans[0].FILECREATETIME = now;
    d.Scans[0].FILECREATOR = GetCurrentUserName(settings_);
    d.Caption = ResText(Res::DocUntitled) + std::to_string(d.WindowNumber) + ".CAF";
    d.Scans[0].SCANNAME = d.Caption;
    ApplyNormalTemplate(d.Options, settings_);
    TakeCurrentSearchMatchSwitches(d.SearchMatchSwitches, store_);
    view_.Window().SetCaption(d.Caption);
}

DocumentController::~DocumentController() {
    mainWindow_.SetUndoAction(ResText(Res::DocCantUndo), false);
    mainWindow_.SetRedoAction(ResText(Res::DocCantRedo), false);
}

CompletionDispatcher& DocumentController::Queue() {
    if (dispatcher_) return *dispatcher_;
    return tools_->Own;
}

bool DocumentController::RunQueuedCalls() { return tools_->Own.RunOne(); }

void DocumentController::CheckWorkingScanLengths(const std::string& Caller) const {
    const TMeasurementParameter& scan = doc_->Scans[0];
    const std::size_t points = scan.IOBS.size();
    QV_ASSERT(scan.IOBSESD.empty() || scan.IOBSESD.size() == points,
              Caller + ": Length MP[0].Iobs <> Length MP[0].IobsESD");
    QV_ASSERT(scan.IBACKGR.empty() || scan.IBACKGR.size() == points,
              Caller + ": Length MP[0].Iobs <> Length MP[0].IBackground");
    QV_ASSERT(scan.ICALC.empty() || scan.ICALC.size() == points,
              Caller + ": Length MP[0].Iobs <> Length MP[0].Icalc");
}

void DocumentController::OpenDocument(StagingDocument& Staged, const std::string& Extension) {
    WaitCursor wait(mainWindow_);
    Notifier& notifier = context_.Notify;
    notifier.Status(ResText(Res::DocOpeningDocument));
    Document& d = *doc_;
    const bool isDocument = SameText(Extension, ".CAF");
    try {
        QV_ASSERT(!Staged.Scans.empty(), "OpenDocument: the staged document has no scan");
        // Only the further scans the staging really holds are taken.
        const std::size_t further = static_cast<std::size_t>(std::clamp<std::int32_t>(
            Staged.Scans[0].NOOFADDITIONALSCANS, 0, static_cast<std::int32_t>(Staged.Scans.size()) - 1));
        Staged.Scans.resize(further + 1);
        d.TakeFrom(Staged);  // the staging is a new content again
        d.Views.MainView = PaintableMainView(d.Views.MainView);
        // A measured scan tells whether the radiation is monochromatic. A document without one (a
        // template, or a document saved before any scan came in) keeps the flag it was given.
        if (d.HasScanData()) d.Options.MONOCHROM = d.Scans[0].PRIMMONOCHROM || d.Scans[0].KALPHASTRIPPED;
        d.Scans[0].NOOFADDITIONALSCANS = static_cast<std::int32_t>(d.Scans.size()) - 1;
        d.Caption = d.Scans[0].SCANNAME;
        view_.Window().SetCaption(d.Caption);

        if (d.HasScanData()) {
            if (!isDocument) {
                CalculateScanStatistics(d.Scans[0]);
                ResetVisibleRange(d.Scans[0]);
            }
            if (d.Scans.size() > 1) d.Rescale3D();
        }
        if (d.HasPeaks() && !isDocument) SortPeakTable(*d.PeakTable, 1, d.PeakTable->NOOFPEAKS);
        Matching().SearchMatchDocumentChanged();
        // A document keeps only the codes of its candidates and accepted patterns: their
        // figures are scored again by the driver, as they were shown when it was saved.
        if (searchMatch_ && (d.Candidates.GetNoOfCandidates() > 0 || !d.SearchParameter.Patterns.empty()))
            Matching().FillSearchMatchLists(false);
        view_.Window().DocumentChanged();
        // The isolines chart is not painted with the other views: it is loaded from the scans.
        if (d.Views.MainView == kViewIsolines) view_.Graphics().SwitchMainView(kViewIsolines);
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
    // A running profile fit ends with the window: it writes nothing back.
    Toolbox().StopProfileFittingForClosing();
    d.GetDocumentFileName();
    bool canClose = !d.HasClosingBlocker();
    const bool animate = settings_.ShowClosingAnimation;
    if (d.Modified && canClose) {
        if (animate) view_.Graphics().FadeOut(false);
        const bool saveAs = NeedsSaveAs();
        const std::string ownName = d.Scans[0].SCANNAME;
        d.Scans[0].SCANNAME = ChangeExtension(ownName, ".CAF");
        const std::string askedName = d.Scans[0].SCANNAME;
        Message question;
        question.kind = MsgKind::Warning;
        question.text = ResText(Res::DocSaveChangesQuestion) + " " + d.Scans[0].SCANNAME.str() + "?";
        question.buttons = mbYes | mbNo | mbCancel;
        question.defaultButton = mbYes;
        const MsgButton answer = context_.Notify.Ask(question);
        if (answer == mbCancel) {
            canClose = false;
        } else if (answer == mbYes) {
            // A save that did not happen (cancelled dialog, refused target, failed write) keeps
            // the window open, so the changes are not lost.
            try {
                canClose = saveAs ? SaveAs() : SaveDocument();
            } catch (...) {
                if (d.Scans[0].SCANNAME == askedName) d.Scans[0].SCANNAME = ownName;
                throw;
            }
        }
        // A window that stays open unsaved keeps its own name: the document name offered in the
        // question was never written, and a later Save must not go there without the dialog,
        // over whatever file of that name exists.
        if (!canClose && d.Scans[0].SCANNAME == askedName) d.Scans[0].SCANNAME = ownName;
    }
    if (canClose) {
        // Every possible step: the depth may have been larger while the window was open.
        std::error_code ec;
        for (int n = 1; n <= kBackRedoStackSize; ++n) {
            fs::remove(UndoFileName(settings_, d.WindowNumber, n), ec);
            fs::remove(RedoFileName(settings_, d.WindowNumber, n), ec);
        }
        if (d.AutoSaveNumber > 0) fs::remove(AutoSaveFileName(settings_, d.AutoSaveNumber), ec);
        if (animate) view_.Graphics().FadeOut(true);
        context_.Notify.Status("");
    } else if (animate) {
        view_.Graphics().Redraw();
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
        ShowError(context_.Notify, IOErrorMessage(status) + ": " + *chosen);
        return;
    }
    if (d.HasScanData()) CopyRadiationOptions(d.Options, options, true);
    CopyOptional(options, d.Options);
    if (d.Views.MainView == kViewIsolines) view_.Graphics().SwitchMainView(kViewIsolines);
    else view_.Graphics().Redraw();
    d.Modified = true;
}

// ---- History and log ---------------------------------------------------------------------------

void DocumentController::AddHistoryLine(const std::string& Text) {
    std::string line = WithoutStamp(Text);
    if (line.find('"') == std::string::npos) line = QuoteParameterValues(line);
    doc_->FileInfo.PROCESSHISTORY.push_back(AppendModificationStamp(line, true, settings_));
}

void DocumentController::AddProcessLogLine(const std::string& Text) {
    doc_->FileInfo.PROCESSLOG.push_back(AppendModificationStamp(WithoutStamp(Text), false, settings_));
}

// ---- Hint panel --------------------------------------------------------------------------------

void DocumentController::SetHintText(const std::string& Text) {
    hintText_ = Text;
    mainWindow_.SetDocumentHintText(*this, Text);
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
void StampModification(TMeasurementParameter& scan, const std::string& caption, const TUserSettings& settings) {
    scan.LASTMODACTION = caption;
    scan.LASTMODDATETIME = NowText();
    scan.LASTEDITOR = GetCurrentUserName(settings);
    scan.LASTCOMPUTER = GetComputerNameText();
}

}  // namespace

bool DocumentController::TakeUndoStep(const std::string& Caption,
                                      const std::function<void(const std::string&, std::int32_t&)>& Write) {
    Document& d = *doc_;
    PushUndoStack(settings_, d.UndoStack, d.WindowNumber);
    DropStepsBeyondDepth(d.UndoStack, BackRedoDepth(settings_));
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
    StampModification(d.Scans[0], text25(Caption).str(), settings_);
    d.Modified = true;
    return status == 0;
}

bool DocumentController::DoUndoBackUp(const std::string& Caption) {
    WaitCursor wait(mainWindow_);
    context_.Notify.Status(ResText(Res::DocUndoBackupInProgress));
    const bool taken =
        TakeUndoStep(Caption, [this](const std::string& file, std::int32_t& status) { WriteDocument(file, status, false); });
    NewUndoCaption();
    context_.Notify.Status("");
    return taken;
}

void DocumentController::UndoPeakSearch() {
    Document& d = *doc_;
    TakeUndoStep(ResText(Res::DocPeakSearch), [&d](const std::string& file, std::int32_t& status) {
        ExportCAF(file, *d.PeakTableBackup, d.ScansBackup, d.Options, d.LetteringBackup, d.ViewModesBackup,
                  d.SearchParameter, d.SearchMatchSwitches, d.Candidates, d.FileInfo, d.LabelPeaksSetBackup.get(),
                  status, false);
    });
}

void DocumentController::DropUndoStep() {
    Document& d = *doc_;
    if (d.UndoStack[0].Caption.empty()) return;
    PopUndoStack(settings_, d.UndoStack, d.WindowNumber);
    PopExtras(*undoExtras_, BackRedoDepth(settings_));
    NewUndoCaption();
}

void DocumentController::ResetRedoSet() {
    mainWindow_.SetRedoAction(ResText(Res::DocCantRedo), false);
    for (TBackRedoSet& slot : doc_->RedoStack) slot = TBackRedoSet{};
    for (SnapshotExtras& extras : *redoExtras_) extras = {};
}

void DocumentController::NewUndoCaption() {
    const TBackRedoSet& top = doc_->UndoStack[0];
    if (top.Caption.empty()) mainWindow_.SetUndoAction(ResText(Res::DocCantUndo), false);
    else mainWindow_.SetUndoAction(ResText(Res::DocUndo) + " " + top.Caption.str(), !doc_->Busy());
}

void DocumentController::NewRedoCaption() {
    const TBackRedoSet& top = doc_->RedoStack[0];
    if (top.Caption.empty()) mainWindow_.SetRedoAction(ResText(Res::DocCantRedo), false);
    else mainWindow_.SetRedoAction(ResText(Res::DocRedo) + " " + top.Caption.str(), !doc_->Busy());
}

bool DocumentController::ReadSnapshot(const std::string& FileName, const SnapshotExtras& Extras) {
    Document& d = *doc_;
    StagingDocument read(settings_);
    read.Scans[0].SCANNAME = FileName;
    std::int32_t status = 0;
    std::vector<Message> messages;
    {
        // The snapshot's patterns and candidates come from memory; what the reader says about
        // the reference database does not concern the user here.
        RecordingNotifier quiet;
        ScopedThreadNotifier scoped(quiet);
        MainDatabaseResolver resolver;
        ImportCAF(*read.PeakTable, read.Scans, read.Options, read.Lettering, read.Views, read.SearchParameter,
                  read.SearchMatchSwitches, read.Candidates, read.FileInfo, read.LabelPeaksSet, status, resolver);
        for (const RecordingNotifier::Event& event : quiet.Events())
            if (event.kind == RecordingNotifier::Kind::Message) messages.push_back(event.message);
    }
    if (status != 0) {
        // The user learns why the step cannot be taken.
        for (const Message& message : messages) context_.Notify.Ask(message);
        return false;
    }
    *d.PeakTable = *read.PeakTable;
    d.Scans = std::move(read.Scans);
    d.LabelPeaksSet = std::move(read.LabelPeaksSet);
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
    DropStepsBeyondDepth(to, BackRedoDepth(settings_));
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
    // The isolines chart is loaded from the scans: it is rebuilt for every state brought back in
    // its view, and taken away when the state left it.
    if (d.Views.MainView == kViewIsolines || previousView == kViewIsolines) view_.Graphics().SwitchMainView(d.Views.MainView);
    d.Caption = d.Scans[0].SCANNAME;
    view_.Window().SetCaption(d.Caption);
    if (d.Scans.size() > 1) d.Rescale3D();
    Matching().SearchMatchDocumentChanged();
    // A snapshot may hold the residue and the matched peaks of a later state (a search-match run
    // is stored when its dialog closes): they are scored anew for the lists it brings back.
    if (searchMatch_) Matching().FillSearchMatchLists(false);
    view_.Window().DocumentChanged();
    NewUndoCaption();
    NewRedoCaption();
    // The read-out of a fit (its R-values) describes the state the fit left, which this is not.
    if (!hintText_.empty()) SetHintText({});
}

void DocumentController::Steps(bool undo, int Count) {
    auto possible = [this, undo] { return undo ? doc_->CanUndo() : doc_->CanRedo(); };
    // A running treatment or worker holds its preview in the document and writes its result back
    // into it: a step read in underneath it would be overwritten or mixed with the preview.
    if (doc_->Busy() || !possible()) return;
    WaitCursor wait(mainWindow_);
    context_.Notify.Status(ResText(undo ? Res::DocUndo : Res::DocRedo) + " " + ResText(Res::DocInProgress));
    const std::uint8_t previousView = doc_->Views.MainView;
    bool any = false;
    for (int i = 0; i < Count && possible(); ++i) {
        if (!StepBack(undo)) break;
        any = true;
    }
    if (any) {
        // The document no longer shows what its file holds, even right after a save.
        doc_->Modified = true;
        RefreshAfterUndo(previousView);
    }
    context_.Notify.Status("");
    mainWindow_.UpdatePositionCaptions();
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
    return TempFolderOf(Settings) + "CLTempFile#" + std::to_string(Number) + ".CAF";
}

void DocumentController::SaveTempFile(std::int32_t Number) {
    Document& d = *doc_;
    // A tick that comes while this document's autosave still runs (its failure is on the screen,
    // and the message box runs the event loop) leaves it alone: one message, not one per tick.
    if (d.AutoSaving) return;
    // The document has moved up in the main window's order (a window before it was closed): its
    // file under the old number is out of date, and that number now belongs to the window in
    // its place, which writes it later in this tick when it has anything to save. Keeping the
    // old number would let this window's close delete the other window's autosave.
    if (d.AutoSaveNumber > 0 && d.AutoSaveNumber != Number && !d.Busy()) {
        std::error_code ec;
        fs::remove(AutoSaveFileName(settings_, d.AutoSaveNumber), ec);
        d.AutoSaveNumber = 0;
    }
    if (!d.Modified) return;
    // While a treatment or worker runs, the document holds its preview (a peak search's peaks
    // and background) in place of accepted work: the earlier autosave stays until it has ended.
    if (d.Busy()) return;
    d.AutoSaveNumber = Number;
    WaitCursor wait(mainWindow_);
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } saving(d.AutoSaving);
    std::int32_t status = 0;
    const std::string file = AutoSaveFileName(settings_, Number);
    WriteDocument(file, status, false);
    if (status != 0) return;  // nothing to recover from; the writer has told why
    SettingsStore& store = store_;
    store.WriteInteger("AutoSave", "Number Temp Files", mainWindow_.DocumentWindowCount());
    store.WriteString("AutoSave", "CLTempFile#" + std::to_string(Number), d.Scans[0].SCANNAME.str());
    // A fresh folder that serves this run in place of the usual one is found again only by name.
    store.WriteString("AutoSave", "Temp Folder", FolderOf(file));
    // The record must be on disk for a recovery after a crash.
    try {
        SaveSettingsStore(store);
    } catch (const std::exception& e) {
        ShowError(context_.Notify, e.what());
    }
}

void DocumentController::AutoSaveDocuments(const std::vector<DocumentController*>& Windows) {
    // The autosaved documents of the last run, kept for the next start, hold the numbers (and
    // the record) this autosave would write over.
    if (Windows.empty() || Windows.front()->settings_.AutoSaveKept()) return;
    // The windows share the workspace's context: its notifier shows the one status of them all.
    Notifier& notify = Windows.front()->context_.Notify;
    notify.Status(ResText(Res::DocAutoSaveInProgress));
    std::int32_t number = 0;
    for (DocumentController* window : Windows) window->SaveTempFile(++number);
    notify.Status("");
}

// ---- Saving ------------------------------------------------------------------------------------

bool DocumentController::IsInTemporaryFolder(const std::string& FileName) const {
    const std::string folder = FolderOf(FileName);
    if (folder.empty()) return false;
    // The run's own folder, or the user's folder above it (where an earlier version autosaved).
    for (const std::string& temp : {TempFolderOf(settings_), TempFolder()}) {
        std::error_code ec;
        if (folder == temp || std::filesystem::equivalent(folder, temp, ec)) return true;
    }
    return false;
}

bool DocumentController::SaveDocument() {
    Document& d = *doc_;
    const std::string name = d.GetDocumentFileName();
    const std::string file = FileNameOnly(name);
    if (!SameText(ExtensionOf(name), ".CAF") ||
        (SameText(file.substr(0, 8), ResText(Res::DocUntitled)) && d.FileInfo.VERSION <= 1))
        return SaveAs();
    if (FileExists(name) && IsFileReadOnly(name)) return SaveAs();
    // A recovered autosave or a defect copy lives in the program's temporary folder, which the
    // next recovery and the clean-up at the end empty: the user chooses where it is kept.
    if (IsInTemporaryFolder(name)) return SaveAs();

    WaitCursor wait(mainWindow_);
    const std::string previousSavedName = d.FileInfo.LASTSAVEDNAME;
    const float previousVersion = d.FileInfo.VERSION;
    d.FileInfo.LASTSAVEDNAME = GetCurrentUserName(settings_);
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

void DocumentController::ApplyDocumentSettings(const TOptional& Options, bool WavelengthChanged) {
    Document& d = *doc_;
    d.Options = Options;
    d.Modified = true;
    if (WavelengthChanged && d.HasScanData() && searchMatch_) {
        searchMatch_->ScanOrPeaksChanged(d.Scans[0]);
        Matching().FillSearchMatchLists(false);
    }
    // The isolines chart takes its display switches and colours when it is loaded.
    if (d.Views.MainView == kViewIsolines) view_.Graphics().SwitchMainView(kViewIsolines);
}

std::pair<std::string, const WriterEntry*> DocumentController::SaveAsTarget(const SaveAsChoice& Choice) const {
    const WriterEntry& chosen = SaveTypeOfFilter(Choice.FilterIndex);
    std::string fileName = Choice.FileName;
    // A name the dialog completed with its default extension gets the extension of the type.
    if (SameText(ExtensionOf(fileName), ".CAF") && chosen.Extension != ".CAF")
        fileName = ChangeExtension(fileName, chosen.Extension);
    const WriterEntry* type = SaveTypeOfName(fileName, chosen);
    return {fileName, type};
}

bool DocumentController::RefusedAsFileOfAnotherWindow(const SaveAsChoice& Choice) const {
    // Another window's document file: its next save would go over this one (or this one over
    // its changes) without a word.
    const auto [fileName, type] = SaveAsTarget(Choice);
    if (!type || type->Kind != WriteKind::Document || !mainWindow_.DocumentFileOpenElsewhere(fileName, *this))
        return false;
    ShowWarning(context_.Notify, ResText(Res::DocCannotSaveFile) + " \"" + FileNameOnly(fileName) + "\". \n" +
                ResText(Res::DocFileOpenInOtherWindow));
    return true;
}

bool DocumentController::SaveAs() {
    Document& d = *doc_;
    TUserSettings& settings = settings_;
    const std::string docName = d.GetDocumentFileName();
    // Another window's document file is refused in the dialog, before it asks whether to
    // replace the file: the answer would not matter.
    const std::optional<SaveAsChoice> choice =
        chooser_.ChooseSaveAsFile(ChangeExtension(FileNameOnly(docName), ".CAF"), 1, settings.LastDirectory,
                                  [this](const SaveAsChoice& c) { return RefusedAsFileOfAnotherWindow(c); });
    if (!choice) return false;
    const std::string folder = FolderOf(choice->FileName);

    // The checks refuse before anything is written or renamed.
    if (!IsFolderWritable(folder)) {
        ShowWarning(context_.Notify, ResText(Res::DocDriveReadOnly));
        return false;
    }
    if (FileExists(choice->FileName) && IsFileReadOnly(choice->FileName)) {
        ShowWarning(context_.Notify, ResText(Res::DocCannotSaveFile) + " \"" + FileNameOnly(choice->FileName) + "\". \n" +
                    ResText(Res::DocFileIsReadOnly));
        return false;
    }
    const std::pair<std::string, const WriterEntry*> target = SaveAsTarget(*choice);
    const std::string& fileName = target.first;
    const WriterEntry* type = target.second;
    // A name no type writes, or a JCAMP name with neither JCAMP type chosen, is refused before
    // anything is written or the document counts as saved.
    if (!type) {
        ShowWarning(context_.Notify, ResText(Res::DocUnknownSaveType) + " " + fileName);
        return false;
    }
    // Checked again for a chooser that does not ask.
    if (RefusedAsFileOfAnotherWindow(*choice)) return false;
    // The scan checks hold for the type that writes the file: a name typed with the extension of
    // another type than the one picked in the dialog is written by that other type.
    const TMeasurementParameter& working = d.Scans[0];
    if (IsDocumentOnlyAxis(working.SCANAXIS) && !type->Has(kWriterAnyScanAxis)) {
        ShowWarning(context_.Notify, ScanTypeWarning(working.SCANNAME, working.SCANAXIS, std::string(type->Extension)));
        return false;
    }
    if (type->Has(kWriterTextScan) && d.HasScanData() && IsPsdScan(working)) {
        ShowWarning(context_.Notify, PsdScanWarning(working.SCANNAME));
        return false;
    }
    // A peak list asks which peaks to write before anything is renamed or the document counts
    // as saved: Cancel leaves the document modified (and a closing window open).
    std::optional<PeakExportChoice> peaks;
    if (type->Kind == WriteKind::Peaks) {
        peaks = chooser_.ChooseExportPeaks();
        if (!peaks) return false;
    }

    // The document is known by the name it is saved under, which its record holds to 255
    // characters: a longer name would be cut there and the next Save would go to another file.
    if (type->Kind == WriteKind::Document && fileName.size() > text255::kMaxLength) {
        ShowError(context_.Notify, FileErrorMessage(WindowsErrorFromErrno(ENAMETOOLONG), fileName));
        return false;
    }
    if (FileExists(fileName) && settings.GenerateBakFiles) KeepBakCopy(fileName, context_.Notify);
    // A template holds nothing but the options and a picture nothing but the graphics: the
    // document's scans, peaks and patterns are not saved by them, so the document stays as
    // modified as it was (closing still asks to save it) and keeps the stamps of its own file.
    const bool optionsOnly = type->Extension == ".CLT" || type->Kind == WriteKind::Picture;
    const bool wasModified = d.Modified;
    // Only the document file holds the whole document (peaks, patterns, candidates, lettering,
    // every scan) and becomes its file: any other type is an export, after which the document
    // still counts as unsaved, so that closing it asks instead of dropping what was not written.
    if (type->Kind == WriteKind::Document) d.Modified = false;
    settings.LastDirectory = folder;
    const std::vector<int> further =
        type->Has(kWriterFurtherScans) ? ChooseFurtherScans(folder, *type) : std::vector<int>{};

    const std::string previousSavedName = d.FileInfo.LASTSAVEDNAME;
    const float previousVersion = d.FileInfo.VERSION;
    // Not saved: the document keeps the state and the stamps of its file.
    const auto notSaved = [&] {
        d.Modified = wasModified;
        d.FileInfo.LASTSAVEDNAME = previousSavedName;
        d.FileInfo.VERSION = previousVersion;
    };
    if (!optionsOnly) {
        d.FileInfo.LASTSAVEDNAME = GetCurrentUserName(settings_);
        d.FileInfo.VERSION = 1;
    }
    std::int32_t status = 0;
    try {
        switch (type->Kind) {
            case WriteKind::Document: {
                WaitCursor wait(mainWindow_);
                WriteDocument(fileName, status, false);
                if (status == 0) {
                    // The steps taken under the old name belong to the document now saved
                    // under the new one: undo and redo must not lead Save back to the old file.
                    for (BackRedoStack* stack : {&d.UndoStack, &d.RedoStack})
                        for (TBackRedoSet& step : *stack)
                            if (SameText(step.DocumentName, d.Scans[0].SCANNAME)) step.DocumentName = fileName;
                    d.Scans[0].SCANNAME = fileName;
                    d.Caption = fileName;
                    view_.Window().SetCaption(fileName);
                    if (settings.PutInRecentFiles == 1) mainWindow_.AddRecentFile(fileName);
                }
                break;
            }
            case WriteKind::Picture: SavePictures(fileName, *type, status); break;
            default: WriteWithType(*type, fileName, further, peaks, status); break;
        }
    } catch (...) {
        // A writer that refuses by an exception (the XML measurement) has saved nothing: the
        // document must not count as saved, or closing it would lose the changes unasked.
        notSaved();
        throw;
    }
    // A main file that was not written leaves the document as modified as it was.
    if (status != 0) notSaved();
    return status == 0;
}

std::vector<int> DocumentController::ChooseFurtherScans(const std::string& Folder, const WriterEntry& Type) {
    const Document& d = *doc_;
    std::vector<int> further;
    if (d.Scans.size() < 2) return further;
    std::vector<std::string> names;
    for (std::size_t k = 1; k < d.Scans.size(); ++k) names.push_back(d.Scans[k].SCANNAME);
    const auto checked =
        chooser_.ChooseAdditionalScans(Folder, std::string(Type.Extension) + " " + ResText(Res::DocFiles), names);
    if (!checked) return further;
    for (std::size_t i = 0; i < checked->size() && i < names.size(); ++i) {
        if (!(*checked)[i]) continue;
        // Only told here; the writer passes over what its type does not take.
        const TMeasurementParameter& scan = d.Scans[i + 1];
        if (IsPsdScan(scan)) ShowWarning(context_.Notify, PsdScanWarning(scan.SCANNAME));
        if (IsDocumentOnlyAxis(scan.SCANAXIS))
            ShowWarning(context_.Notify, ScanTypeWarning(scan.SCANNAME, scan.SCANAXIS, std::string(Type.Extension)));
        further.push_back(static_cast<int>(i + 1));
    }
    return further;
}

void DocumentController::WriteWithType(const WriterEntry& Type, const std::string& FileName,
                                       const std::vector<int>& Further, const std::optional<PeakExportChoice>& Peaks,
                                       std::int32_t& Status) {
    Document& d = *doc_;
    WriteSource source{d.Scans, d.Options, *d.PeakTable, d.FileInfo};
    source.EtaParameter = settings_.EtaParameter, source.HwbParameter = settings_.HwbParameter;
    source.Author = GetCurrentUserName(settings_);
    if (Peaks) {
        source.WriteExcludedPeaks = Peaks->ExportExcludedPeaks;
        source.WriteIncludedPeaks = Peaks->ExportIncludedPeaks;
    }
    {
        WaitCursor wait(mainWindow_);
        Type.Write(FileName, source, 0, Status);
    }
    // Further scans go beside the file, each under its own name, never one this save has written
    // already; one that cannot be written is reported (a writer that refuses by an exception
    // included) and neither stops the others nor changes the outcome.
    const std::string folder = FolderOf(FileName);
    const std::string extension = ExtensionOf(FileName);
    std::vector<std::string> written = {FileName};
    for (int k : Further) {
        const TMeasurementParameter& scan = d.Scans[static_cast<std::size_t>(k)];
        if (!Type.Has(kWriterFurtherPsdScans) && IsPsdScan(scan)) continue;
        if (!Type.Has(kWriterFurtherAnyAxis) && IsDocumentOnlyAxis(scan.SCANAXIS)) continue;
        WaitCursor wait(mainWindow_);
        const std::string name = AdditionalScanFileName(folder, scan.SCANNAME, extension, k, written);
        written.push_back(name);
        std::int32_t ignored = 0;
        try {
            Type.Write(name, source, static_cast<std::size_t>(k), ignored);
        } catch (const Exception& e) {
            // The writer's own refusal (a scan its format cannot hold, a file it cannot write).
            ShowError(context_.Notify, e.what());
        }
    }
}

void DocumentController::SavePictures(const std::string& FileName, const WriterEntry& Type, std::int32_t& Status) {
    const PictureType picture = Type.Extension == ".PDF"   ? PictureType::Pdf
                                : Type.Extension == ".SVG" ? PictureType::Svg
                                : Type.Extension == ".BMP" ? PictureType::Bmp
                                                           : PictureType::Jpg;
    std::vector<std::pair<std::string, bool>> pictures;
    if (view_.Pictures().SecondaryGraphicsVisible()) {
        const std::string base = ChangeExtension(FileName, "");
        pictures.emplace_back(base + "_1" + ExtensionOf(FileName), false);
        pictures.emplace_back(base + "_2" + ExtensionOf(FileName), true);
        // The dialog asked about the chosen name only: the two files written instead are not
        // replaced unasked.
        for (const auto& [name, secondary] : pictures) {
            if (!FileExists(name)) continue;
            if (AskQuestion(context_.Notify, name + " " + ResText(Res::GoPictureExists), mbYes | mbNo, mbNo) != mbYes) {
                Status = 99;
                return;
            }
        }
    } else {
        pictures.emplace_back(FileName, false);
    }
    for (const auto& [name, secondary] : pictures) {
        try {
            WaitCursor wait(mainWindow_);
            view_.Pictures().SavePicture(name, secondary, picture);
        } catch (const std::exception& e) {
            ShowError(context_.Notify, e.what());
            Status = 5;
        }
    }
}

namespace {

// What a document file keeps of the working scan's counts (statistics, intensity limits and, in
// the analyze view, the shown range and the largest peak area that the graphics work out as they
// draw) made that of the counts written: the scans of a batch change without being drawn.
void RefreshSavedLimits(TMeasurementParameter& Scan, Document& D) {
    if (Scan.IOBS.empty()) return;
    CalculateScanStatistics(Scan);
    UpdateIntensityLimits(Scan);
    if (ViewTabIndex(D.Views.MainView) != ViewTabIndex(kViewAnalyze)) return;
    UpdateDisplayIntensityRange(D.Options, Scan);
    UpdateVisibleAreaMax(D.Options, *D.PeakTable, Scan);
}

}  // namespace

void DocumentController::BatchSaveDocumentAs(const std::string& SetName, const BatchSaveContext& Batch) {
    Document& d = *doc_;
    QV_ASSERT(Batch.Scans && !Batch.Scans->empty(), "BatchSaveDocumentAs: the batch has no scans");
    TMeasurementParameterarray& scans = *Batch.Scans;
    const TUserSettings& settings = settings_;
    const std::string ext = settings.BatchSaveAsXRDML ? ".XRDML" : ".CAF";
    const auto sets = TColPSSaveDocAs::Create(store_);
    sets->SelectParameterSet(SetName);
    std::string folder = sets->GetUseFileOpenFolder() ? settings.LastDirectory : sets->GetSaveFolder();
    folder = WithTrailingSeparator(folder);

    std::string part;
    switch (sets->GetFileNameSelection()) {
        case fnCopyFromAnchor:
            if (scans[0].SCANNAME.empty()) scans[0].SCANNAME = d.Caption;
            part = FileNameOnly(scans[0].SCANNAME);
            break;
        case fnCopyFromBatch: part = SaveAsNameToFileName(Batch.BatchName); break;
        case fnCustom: part = SaveAsNameToFileName(sets->GetFileName()); break;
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
        Processing().MarkStepNotExecuted(saveDocument, ResText(Res::DocPath) + " = " + folder + " " + reason);
    };
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        notSaved(ResText(Res::DocPathNotFound));
        return;
    }
    d.FileInfo.LASTSAVEDNAME = GetCurrentUserName(settings_);
    d.FileInfo.VERSION = 1;
    RefreshSavedLimits(scans[0], d);
    {
        WaitCursor wait(mainWindow_);
        std::int32_t status = 0;
        std::string error;
        if (ext == ".XRDML") {
            try {
                TXMLConverter converter(scans, d.Options, ReaderDefaults());
                converter.Author = GetCurrentUserName(settings_);
                converter.ExportToFile(name, 0);
            } catch (const std::exception& e) {
                error = e.what();
            }
        } else {
            // The reasons of a failed write go to the process log, not to a message box.
            RecordingNotifier quiet;
            ScopedThreadNotifier scoped(quiet);
            ExportCAF(name, *d.PeakTable, scans, d.Options, d.Lettering, d.Views, d.SearchParameter,
                      d.SearchMatchSwitches, d.Candidates, d.FileInfo, d.LabelPeaksSet.get(), status, false);
            if (status != 0) error = FileErrorMessage(status, name);
        }
        if (!error.empty()) {
            notSaved(error);
            return;
        }
    }
    scans[0].SCANNAME = name;
    d.Caption = name;
    view_.Window().SetCaption(name);
    if (settings.PutInRecentFiles == 1) mainWindow_.AddRecentFile(name);
    view_.Window().DocumentChanged();
    AddProcessLogLine(saveDocument + ";");
}

bool DocumentController::SaveDefectCopy(const std::string& ErrorText) {
    Document& d = *doc_;
    WaitCursor wait(mainWindow_);
    AddProcessLogLine(ErrorText + ";");
    const std::string ownName = d.Scans[0].SCANNAME;
    const std::string savedName = d.FileInfo.LASTSAVEDNAME;
    d.Scans[0].SCANNAME = DefectFileName(settings_, ownName);
    d.FileInfo.LASTSAVEDNAME = GetCurrentUserName(settings_);
    std::int32_t status = 0;
    WriteDocument(d.Scans[0].SCANNAME, status, false);
    if (status == 0) {
        d.Modified = false;
        return true;
    }
    // No copy was written: the document stays what it was, under its own name.
    d.Scans[0].SCANNAME = ownName;
    d.FileInfo.LASTSAVEDNAME = savedName;
    return false;
}

}  // namespace qv
