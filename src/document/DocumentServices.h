#pragma once
// The small interfaces through which a document reaches outward: the file choosers of the
// document window, the services of the main window and the views of the window (the window as a
// whole, its graphics, their output, the tools' windows; the list panes' view is in
// document/ListPanes.h). The Qt layer implements them; tests and headless runs use the plain
// versions here or fakes of their own. Every member has a harmless default, so an implementation
// overrides only what it provides.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentReports.h"
#include "core/Rect.h"

namespace qv {

class DocumentController;
class DocumentListsView;
class RValueSeries;
class TfrmAdjustToAnchor;
class TfrmCombineWithAnchor;
class TfrmLabelPeaks;

// What the Save As dialog returns: the chosen name and the 1-based filter index.
struct SaveAsChoice {
    std::string FileName;
    int FilterIndex = 1;
};

// The two answers of the "Export Data" dialog.
struct PeakExportChoice {
    bool ExportIncludedPeaks = true;
    bool ExportExcludedPeaks = true;
};

// The answers of the "Export Data" dialog for its selected entry: 0 "&Included Peaks",
// 1 "&Excluded Peaks", 2 "&All Peaks" (the preselected one).
inline PeakExportChoice PeakExportChoiceOf(int Selection) {
    return PeakExportChoice{Selection == 0 || Selection == 2, Selection == 1 || Selection == 2};
}

class DocumentFileChooser {
public:
    virtual ~DocumentFileChooser() = default;
    // Whether a chosen name can never be taken (another window's file): shows why and answers
    // true. The dialog asks it before anything else, its question whether to replace a file
    // included, and stays open for another name.
    using SaveAsRefusal = std::function<bool(const SaveAsChoice&)>;
    // The Save As dialog, starting with FileName (without folder), the filter FilterIndex and,
    // when not empty, the folder Folder. nullopt: cancelled.
    virtual std::optional<SaveAsChoice> ChooseSaveAsFile(const std::string& FileName, int FilterIndex,
                                                         const std::string& Folder, const SaveAsRefusal& Refused) {
        (void)FileName, (void)FilterIndex, (void)Folder, (void)Refused;
        return std::nullopt;
    }
    // The open dialog of document templates (".CLT"), starting in Folder when not empty.
    virtual std::optional<std::string> ChooseTemplateFile(const std::string& Folder) {
        (void)Folder;
        return std::nullopt;
    }
    // The "Export Additional Scans" dialog: the folder, the format text ("<.EXT> Files") and the
    // file names of scans 2 to n; the answer holds one checked flag per name. nullopt: cancelled.
    virtual std::optional<std::vector<bool>> ChooseAdditionalScans(const std::string& Folder, const std::string& Format,
                                                                   const std::vector<std::string>& ScanNames) {
        (void)Folder, (void)Format, (void)ScanNames;
        return std::nullopt;
    }
    // The "Export Data" dialog. nullopt: cancelled.
    virtual std::optional<PeakExportChoice> ChooseExportPeaks() { return std::nullopt; }
};

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;
    // The main window's count of document windows created so far, incremented: the number of
    // a new window (never reused).
    virtual std::int32_t NextWindowNumber() { return ++windowsCreated_; }
    // Number of document windows open now.
    virtual std::int32_t DocumentWindowCount() const { return 1; }
    virtual void AddRecentFile(const std::string& FileName) { (void)FileName; }
    // Whether a document window other than the one of Asking shows the document file FileName
    // (saving over it would lose that window's changes at its next save, or its own here).
    virtual bool DocumentFileOpenElsewhere(const std::string& FileName, const DocumentController& Asking) const {
        (void)FileName, (void)Asking;
        return false;
    }
    // Caption (also the hint) and enabled state of the Undo and Redo actions.
    virtual void SetUndoAction(const std::string& Caption, bool Enabled) { (void)Caption, (void)Enabled; }
    virtual void SetRedoAction(const std::string& Caption, bool Enabled) { (void)Caption, (void)Enabled; }
    // Hourglass on or off; calls nest.
    virtual void SetWaitCursor(bool On) { (void)On; }
    // The position, second position and intensity read-outs of the status bar emptied (a view
    // without a mouse position, the isolines view).
    virtual void ClearPositionReadouts() {}
    // The captions of the position read-outs follow the active document's scan axis (an undo
    // step or an edited working scan may have changed it).
    virtual void UpdatePositionCaptions() {}
    // The screen rectangle of the menu item (or toolbar button) of the named action, from which a
    // treatment dialog opens with its animation; empty when unknown.
    virtual TRect ActionMenuRect(const std::string& ActionName) const {
        (void)ActionName;
        return {};
    }
    // The text of the first status-bar panel (a user batch puts it back when it ends).
    virtual std::string StatusPanelText() const { return {}; }
    // The status bar's panel 0 text, its hint panel (panel 1) and the position, second position
    // and intensity read-outs, as the mouse over the graphics sets them (an empty text clears).
    virtual void SetStatusText(const std::string& Text) { (void)Text; }
    virtual void SetHintText(const std::string& Text) { (void)Text; }
    // The hint-panel text of Document changed (DocumentController::SetHintText): shown now when its
    // window is the active one; another window shows its own when it becomes the active one.
    virtual void SetDocumentHintText(const DocumentController& Document, const std::string& Text) {
        (void)Document;
        SetHintText(Text);
    }
    virtual void SetPositionText(const std::string& Value) { (void)Value; }
    virtual void SetPosition2Text(const std::string& Value) { (void)Value; }
    virtual void SetIntensityText(const std::string& Value) { (void)Value; }
    // The status-bar texts that follow the mouse over the graphics: panel 0 or 1 (Panel), and the
    // read-outs 0 position, 1 second position, 2 intensity (Which). An empty text clears one.
    virtual void SetMouseStatusText(int Panel, const std::string& Text) { (void)Panel, (void)Text; }
    virtual void SetMouseReadout(int Which, const std::string& Text) { (void)Which, (void)Text; }

private:
    std::int32_t windowsCreated_ = 0;
};

// The main window's hourglass for the lifetime of the object, also when an exception leaves.
class Hourglass {
public:
    explicit Hourglass(MainWindowServices& services) : services_(services) { services_.SetWaitCursor(true); }
    ~Hourglass() { services_.SetWaitCursor(false); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    MainWindowServices& services_;
};

// Picture types of Save As.
enum class PictureType { Svg, Pdf, Bmp, Jpg };

// The small views through which a document reaches its window. Each is implemented by the widget
// that owns what it refreshes: the window itself (caption, the document as a whole), the graphics
// (redraws, the view switch, the cursors), the graphics' output (pictures, reports, the batch's
// print), the list panes (document/ListPanes.h) and the windows of the tools.

// The window as a whole.
class DocumentView {
public:
    virtual ~DocumentView() = default;
    virtual void SetCaption(const std::string& Caption) { (void)Caption; }
    // The document changed as a whole (opened, undone, redone): refill the lists, redraw.
    virtual void DocumentChanged() {}
    // The scans changed (a treatment's save to the scan list, an accepted treatment, a batch
    // step, a clipped range): refill the scan and anchor-scan lists and the peak list, redraw.
    virtual void ScansChanged() { DocumentChanged(); }
};

// The main and the secondary graphics and their view tabs.
class DocumentGraphicsView {
public:
    virtual ~DocumentGraphicsView() = default;
    virtual void Redraw() {}
    // Switch the main view properly (needed when the isolines view is entered or left).
    virtual void SwitchMainView(std::uint8_t Mode) { (void)Mode; }
    // Closing animation: the graphics fade out (closing) or are faded for the save question.
    virtual void FadeOut(bool Closing) { (void)Closing; }
    // Leave the text-writing and eraser cursor modes of the graphics (a treatment starts).
    virtual void LeaveCursorEditModes() {}
    // Repaint the secondary graphics at once (the main graphics are being painted already).
    virtual void RedrawSecondary() { Redraw(); }
    // Repaint the main graphics from their off-screen picture (removes a cursor overlay).
    virtual void RemoveCursorOverlay() {}
    // Repaint the view tabs (their enabled state follows the busy flag).
    virtual void RepaintViewTabs() {}
};

// The graphics drawn outside the screen: picture files, report pictures, the batch's print.
class DocumentPictureView {
public:
    virtual ~DocumentPictureView() = default;
    virtual bool SecondaryGraphicsVisible() const { return false; }
    // Writes the main or the secondary graphics as a picture file; raises on failure. A view
    // without graphics (headless runs) cannot, and says so.
    virtual void SavePicture(const std::string& FileName, bool Secondary, PictureType Type);
    // Both graphics of the named print-graphics set for a report; raises like SavePicture.
    virtual ReportPictures ReportGraphics(const std::string& SetName);
    // The print step of a user batch with the named print-graphics set; false when the view
    // cannot print or the print failed (the step is then logged as not executed, with Reason).
    virtual bool BatchPrintGraphics(const std::string& SetName, std::string& Reason) {
        (void)SetName, (void)Reason;
        return false;
    }
};

// The windows of peak labelling, the anchor tools and profile fitting.
class DocumentToolViews {
public:
    virtual ~DocumentToolViews() = default;
    // The window of a tool's dialog logic, attached just before the dialog is shown (headless
    // runs and tests attach none).
    virtual void AttachLabelPeaksView(TfrmLabelPeaks& Form) { (void)Form; }
    virtual void AttachAdjustToAnchorView(TfrmAdjustToAnchor& Form) { (void)Form; }
    virtual void AttachCombineWithAnchorView(TfrmCombineWithAnchor& Form) { (void)Form; }
    // The "R-values" window of a running profile fit: opened on the first call, repainted on
    // every further one; nullptr closes it.
    virtual void ShowRValues(const RValueSeries* Samples) { (void)Samples; }
};

// The views of one document as its controller and the controller's parts reach them. The window
// is given when the controller is made; the other views are attached by the widgets that
// implement them once they exist. A view not attached (headless runs, tests) does nothing.
class DocumentViews {
public:
    explicit DocumentViews(DocumentView& Window);
    DocumentView& Window() const { return *window_; }
    DocumentGraphicsView& Graphics() const { return *graphics_; }
    DocumentPictureView& Pictures() const { return *pictures_; }
    DocumentListsView& Lists() const { return *lists_; }
    DocumentToolViews& Tools() const { return *tools_; }
    void Attach(DocumentGraphicsView& View) { graphics_ = &View; }
    void Attach(DocumentPictureView& View) { pictures_ = &View; }
    void Attach(DocumentListsView& View) { lists_ = &View; }
    void Attach(DocumentToolViews& View) { tools_ = &View; }

private:
    DocumentView* window_;
    DocumentGraphicsView* graphics_;
    DocumentPictureView* pictures_;
    DocumentListsView* lists_;
    DocumentToolViews* tools_;
};

}  // namespace qv
