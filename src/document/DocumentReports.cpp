/*
 * Supplies two report objects that produce no output: one refuses with a fixed error text, the
 * other appends a summary of each input to its creator's list, which must outlive it.
 */
#include "document/DocumentReports.h"

#include "core/Errors.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

class Unavailable final : public DocumentReport {
public:
    // Nothing to do here: the error flag is set whether or not a run took place.
    void CreateReport(const ReportInput&) override {}
    bool Error() const override { return true; }
    std::string ErrorText() const override { return ResText(Res::DocReportsNotAvailable); }
};

}  // namespace

std::unique_ptr<DocumentReport> UnavailableReport(ReportKind) { return std::make_unique<Unavailable>(); }

void RecordingReport::CreateReport(const ReportInput& Input) {
    Call call;
    call.Kind = kind_;
    call.SettingsName = Input.SettingsName;
    call.BatchMode = Input.BatchMode;
    call.BatchName = Input.BatchName;
    call.Scans = Input.Scans.size();
    // -1 means no peak table was handed over, as distinct from an empty one with 0 peaks.
    call.Peaks = Input.PeakTable ? Input.PeakTable->NOOFPEAKS : -1;
    call.Patterns = Input.Patterns.Patterns.size();
    call.HasGraphics = static_cast<bool>(Input.Graphics);
    calls_.push_back(call);
}

}  // namespace qv
