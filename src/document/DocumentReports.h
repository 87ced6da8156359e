#pragma once
// The hand-over of a document to a report: what the document copies into a report object, the
// report object as the document drives it, and the factory through which the document gets one.
// The report classes themselves (word-processor and rich-text reports built from report
// settings) belong to the report library (reports/ReportRuns.h); the program installs them
// through the workspace, a document without a factory hands out a report that refuses with a
// clear error text, and tests install a recording one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DocumentRecords.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "refdb/Candidates.h"
#include "refdb/PatternListUtils.h"

namespace qv {

class SettingsStore;
class TSearchMatch;

enum class ReportKind { Word, RichText };

// The graphics of a document rendered with a print-graphics set for a report: the main and the
// additional picture as SVG documents of the full layout size (the additional one empty when
// the set's height ratio leaves it no room), and the set's height ratio.
// For the reports' text the same two pictures come as PNG files too: the full layout stretched
// to 525 x 385 pixels and cut to the picture's share of that height (MainPng h / 100 x 385,
// AdditionalPng the rest; empty where the share is 0). A PNG may hold more pixels than that
// size (drawn at a higher resolution); it is shown at that size.
struct ReportPictures {
    std::string MainSvg;
    std::string AdditionalSvg;
    std::int32_t HeightRatio = 100;
    std::vector<unsigned char> MainPng;
    std::vector<unsigned char> AdditionalPng;
};
// Renders the document's graphics with the named print-graphics set; raises when it cannot.
using ReportGraphicsCallback = std::function<ReportPictures(const std::string& SetName)>;

// Everything a report object receives from the document. The scans, the peak table and the
// accepted-pattern list are copies; the history, the candidates and the search-match driver are
// the document's own (not owned, valid while the report runs).
struct ReportInput {
    // Store: the store of the report definitions and of the sets the items name; Settings: the
    // user settings of the document's owner (the definitions' folder for system files). Both the
    // workspace's; not owned, valid while the report runs.
    ReportInput(const SettingsStore& Store, const TUserSettings& Settings) : store_(&Store), settings_(&Settings) {}

    TMeasurementParameterarray Scans;
    std::unique_ptr<TPeakTable> PeakTable;
    TSearchParameter Patterns;
    float KAlpha1 = 0;
    float KAlpha2 = 0;
    float KA2KA1Ratio = 0;
    const TDynamicStringarray* History = nullptr;
    std::string SettingsName;
    ReportGraphicsCallback Graphics;
    const TColCandidate* Candidates = nullptr;
    TSearchMatch* SearchMatch = nullptr;  // may be null
    bool AutoResidue = false;
    bool BatchMode = false;
    std::string BatchName;
    // True once the user asked to stop the run (Escape); the report then throws OperationStopped
    // before it writes, prints or shows anything. None: the run cannot be stopped.
    std::function<bool()> StopRequested;
    const SettingsStore& SetsStore() const { return *store_; }
    const TUserSettings& UserSettings() const { return *settings_; }

private:
    const SettingsStore* store_;
    const TUserSettings* settings_;
};

// One report run: CreateReport builds, prints, saves and shows the report as its settings say;
// what failed on the way comes back as the error flag and the accumulated error text.
class DocumentReport {
public:
    virtual ~DocumentReport() = default;
    virtual void CreateReport(const ReportInput& Input) = 0;
    virtual bool Error() const = 0;
    virtual std::string ErrorText() const = 0;
};

using ReportFactory = std::function<std::unique_ptr<DocumentReport>(ReportKind Kind)>;

// The factory of the program while the report library is not built: every report ends with the
// error "Reports cannot be created yet in this version.", which goes to the process log.
std::unique_ptr<DocumentReport> UnavailableReport(ReportKind Kind);

// A report that records each hand-over (the kind and the input's settings, batch mode and batch
// name, scan and peak counts) and ends with the error text it was given (none: no error).
class RecordingReport : public DocumentReport {
public:
    struct Call {
        ReportKind Kind = ReportKind::Word;
        std::string SettingsName;
        bool BatchMode = false;
        std::string BatchName;
        std::size_t Scans = 0;
        std::int32_t Peaks = 0;
        std::size_t Patterns = 0;
        bool HasGraphics = false;
    };
    RecordingReport(ReportKind Kind, std::vector<Call>& Calls, std::string ErrorText)
        : kind_(Kind), calls_(Calls), errorText_(std::move(ErrorText)) {}
    void CreateReport(const ReportInput& Input) override;
    bool Error() const override { return !errorText_.empty(); }
    std::string ErrorText() const override { return errorText_; }

private:
    ReportKind kind_;
    std::vector<Call>& calls_;
    std::string errorText_;
};

}  // namespace qv
