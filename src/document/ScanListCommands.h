#pragma once
// DocumentScanList: the commands that change a document's set of scans. Inserting measured scans
// from files (the main window's "&Insert...", the command line's /I and an empty document's
// first scan go through the one path here), removing, duplicating, reordering and showing or
// hiding scans, making another scan the working scan, taking a scan as the working scan's
// background, and turning the working scan's calculated profile, background, difference or peaks
// into new scans. The document controller owns it; the scan list's popup and keys call it.
//
// Rows are grid rows: row 1 is the working scan (element 0 of the scans).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class Document;
class DocumentController;
class DocumentGraphicsView;
class FileOpener;
class MainWindowServices;
class TUserSettings;
class TSearchMatch;
class ScanParametersForm;

// What the insert dialog returns: the chosen files and the 1-based filter index.
struct InsertFileChoice {
    std::vector<std::string> Files;
    int FilterIndex = 1;
};
// The insert dialog "Insert measurements into document": Multiple allows several files;
// FilterIndex and Folder are the start values (Folder empty: the dialog's own). nullopt: cancelled.
using InsertFileChooser =
    std::function<std::optional<InsertFileChoice>(bool Multiple, int FilterIndex, const std::string& Folder)>;

// Which peaks "Simulate Scan from Peaks" takes.
enum class SimulatedPeaks : std::uint8_t { Included, Excluded, All };

class DocumentScanList {
public:
    explicit DocumentScanList(DocumentController& Owner);
    DocumentScanList(const DocumentScanList&) = delete;
    DocumentScanList& operator=(const DocumentScanList&) = delete;

    // --- Inserting -------------------------------------------------------------------------------
    // Appends the scan of FileName (read by Opener without adoption): refused along another scan
    // axis ("Scans have different scan axes, insertion impossible."); a scan of another anode is
    // converted to the document's wavelength first, and refused in plain words when its step or
    // the working scan's cannot make the grid ("Stepsize to small to interpolate."). Its line
    // colour follows the previous scan's in the colour wheel, its fill colour is [D3FILLCOLOR];
    // the lines the reading logged join the document's log. No undo step, no refill: the callers
    // do that. True when appended.
    bool InsertMeasurement(FileOpener& Opener, const std::string& FileName);
    // "&Insert...": into a document without counts SubstituteMeasurement; otherwise the chosen
    // files, last to first, each refused type warned about once, under one undo step "Insert
    // Measurement"; then the 2D view when there are several scans.
    void InsertMeasurements(FileOpener& Opener, const InsertFileChooser& Choose);
    // The document without counts adopts one chosen file with its own accepted patterns,
    // lettering, views and options; undo step "Insert Measurement".
    void SubstituteMeasurement(FileOpener& Opener, const InsertFileChooser& Choose);
    // The command line's /I: appended with an undo step "Insert Measurement" (2D view with
    // several scans), or adopted when the document has no counts. No file-type check. True when
    // the file came in.
    bool InsertOrOpenFile(FileOpener& Opener, const std::string& FileName);

    // --- Removing and reordering -------------------------------------------------------------
    // Removes scan index Index (>= 1): the later ones move down.
    void RemoveMeasurement(std::int32_t Index);
    // "&Remove Scan" on the grid rows Top..Bottom: nothing when Top is 1; otherwise each scan,
    // last first, logged "Remove Scan;Scan name = <name>;", under one undo step.
    void RemoveScans(std::int32_t Top, std::int32_t Bottom);
    // "&Take as Anchor Scan": the scan of Row changes places with the working scan; peaks,
    // candidates and history are dropped (after the user agreed); the document's wavelengths and
    // monochromator follow the new working scan. A wavelength-converted scan is refused.
    void TakeAsAnchorScan(std::int32_t Row);
    // "Reverse &Order": the scan order reversed; peaks, candidates and history dropped as above.
    void ReverseOrder();
    // "Take as &Background": the working scan's background becomes the counts of Row's scan (cut
    // or padded with zeros); refused for another step or start angle.
    void TakeAsBackground(std::int32_t Row);
    // "Duplicate &Scan": a copy of Row's scan appended as "Dupl_" + its name.
    void DuplicateScan(std::int32_t Row);
    // "Toggle visible", Space, Insert: every scan of rows Top..Bottom shown or hidden.
    void ToggleVisible(std::int32_t Top, std::int32_t Bottom);
    // A scan row dragged from row From to row To: row 1 neither moves nor is moved onto.
    void MoveScanRow(std::int32_t From, std::int32_t To);

    // --- New scans from the working scan ------------------------------------------------------
    void ConvertProfileToScan();
    void ConvertBackgroundToScan();
    // Refused with the error "All data points have the value zero." when no difference is positive.
    void ConvertDifferenceToScan();
    // "Simulate Scan from Peaks": a scan on the grid of the user settings "Start 2Theta", "Step
    // 2Theta", "End 2Theta" with a pseudo-Voigt line of each chosen peak, scaled to "Max Counts"
    // above "Background Counts". A grid of fewer than 2 or more points than the pattern
    // simulation allows is refused with its error box.
    void SimulateScanFromPeaks(SimulatedPeaks Which);

    // --- Editing one scan ------------------------------------------------------------------------
    // "Edit Scan Parameters...": Show runs the dialog on the form of scan ScanIndex (0 the working
    // scan) and answers whether it closed with OK. A change of the working scan that would drop
    // the candidates or the peaks is asked about first (Cancel changes nothing); then one undo
    // step, the record written back, the crop and intensity operations applied, and for the working
    // scan the history line, the dropped lists and the options that follow it. Another scan changes
    // alone: no history line, no question, options, other scans and peaks untouched.
    void EditScanParameters(std::int32_t ScanIndex, const std::function<bool(ScanParametersForm&)>& Show);

private:
    // The document's options follow the working scan's monochromator and K-alpha2 stripping.
    void MonochromatorFromWorkingScan();
    // The user answered the question about deleting peaks and candidates.
    bool ClearPeaksAndCandidates();
    void AppendDerivedScan(const std::vector<std::int32_t>& Counts, const std::string& Prefix, std::uint8_t Source,
                           const std::string& LogLine);
    // FillScanList, the view (2D with several scans, else a redraw).
    void ShowInsertedScans();

    DocumentController& owner_;
};

}  // namespace qv
