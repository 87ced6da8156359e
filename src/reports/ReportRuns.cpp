#include "reports/ReportRuns.h"

#include <system_error>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "params/ReportSettingsSet.h"
#include "reports/ReportContents.h"
#include "reports/ReportNaming.h"

namespace qv {

namespace {

// The stored definition named by the input; nullptr, the failure logged and (outside batches)
// a warning shown when it is not stored.
std::unique_ptr<TPSReportSettings> FindDefinition(const ReportInput& Input, ReportLog& Log) {
    const auto definitions = TColPSReportSettings::Create(Input.SetsStore(), Input.UserSettings());
    if (definitions->SelectParameterSet(Input.SettingsName)) return definitions->CopyCurrentAs(Input.SettingsName);
    const std::string text = Input.SettingsName + " " + ResText(Res::TreatmentSetNotFound);
    Log.Fail(text);
    if (!Input.BatchMode) ShowWarning(text);
    return nullptr;
}

ReportSaveContext SaveContext(const ReportInput& Input, const std::string& LastDirectory) {
    ReportSaveContext c;
    if (!Input.Scans.empty()) c.ScanFileName = Input.Scans[0].SCANNAME.str();
    c.BatchMode = Input.BatchMode;
    c.BatchName = Input.BatchName;
    c.ReportName = Input.SettingsName;
    c.LastDirectory = LastDirectory;
    return c;
}

// The lines logged since From, without the closing ";" of the last; empty when none.
std::string LoggedSince(const ReportLog& Log, std::size_t From) {
    if (Log.Text.size() <= From) return {};
    std::string text = Log.Text.substr(From);
    if (text.back() == ';') text.pop_back();
    return text;
}

// Outside batches a report that could not be saved says so at once: the report is still shown,
// and without the box the user would take it for saved. The box holds the lines logged since From.
void ShowSaveFailure(const ReportLog& Log, std::size_t From, bool BatchMode) {
    if (BatchMode) return;
    if (const std::string text = LoggedSince(Log, From); !text.empty()) ShowError(text);
}

// The contents of a report; outside batches, items left out (an action the reports do not know,
// a layout or print-graphics set that is not stored) are named in a warning before the report is
// printed, saved or shown, so an incomplete report is not taken for the whole one.
TReportSequence BuildContents(const TPSReportSettings& Definition, const ReportInput& Input,
                              const ReportBuildOptions& Options, ReportLog& Log) {
    const std::size_t logged = Log.Text.size();
    TReportSequence sequence = BuildReportSequence(Definition, Input, Options, Log);
    if (!Input.BatchMode)
        if (const std::string text = LoggedSince(Log, logged); !text.empty()) ShowWarning(text);
    return sequence;
}

}  // namespace

// ---- Rich text ----------------------------------------------------------------------------------

TRichTextReport::TRichTextReport(WriterFactory Writer, std::string LastDirectory)
    : writer_(std::move(Writer)), lastDirectory_(std::move(LastDirectory)) {}

void TRichTextReport::CreateReport(const ReportInput& Input) {
    log_ = {};
    const auto definition = FindDefinition(Input, log_);
    if (!definition) return;
    std::unique_ptr<RichTextReportWriter> writer = writer_();
    ReportBuildOptions options;
    options.Form = ReportForm::RichText;
    options.HeaderSeparator = writer->Charset() == 128 ? "      " : "  ";
    const TReportSequence sequence = BuildContents(*definition, Input, options, log_);
    const std::string scanName = Input.Scans.empty() ? std::string() : Input.Scans[0].SCANNAME.str();
    writer->Write(sequence, ReportFileNamePart(scanName));
    if (definition->Print) {
        const std::string reason = writer->Print();
        if (!reason.empty()) {
            log_.Fail(Input.SettingsName + " " + reason);
            if (!Input.BatchMode) ShowError(reason);
        }
    }
    if (definition->Save) {
        const std::size_t logged = log_.Text.size();
        const ReportTarget target =
            ChooseReportTarget(definition->SaveAsSetName, SaveContext(Input, lastDirectory_), ".RTF",
                               Input.SetsStore(), log_);
        if (target.Result == ReportTarget::Outcome::Save) WriteReportFile(target.Path, writer->Rtf(), log_);
        ShowSaveFailure(log_, logged, Input.BatchMode);
    }
    if (definition->Show && !Input.BatchMode) writer->Show();
}

// ---- Word processor -------------------------------------------------------------------------------

TWordReport::TWordReport(WordReportServices Services) : services_(std::move(Services)) {}

void TWordReport::CreateReport(const ReportInput& Input) {
    log_ = {};
    const auto definition = FindDefinition(Input, log_);
    if (!definition) return;
    const std::string& templ = definition->Template;
    auto refuse = [&](const std::string& Line, const std::string& Box) {
        log_.Fail(Line);
        if (!Input.BatchMode) ShowWarning(Box);
    };
    std::error_code ec;
    if (Trim(templ).empty()) {
        refuse(ResText(Res::RptNoWordTemplate), ResText(Res::RptNoWordTemplate));
        return;
    }
    const std::string templateName = ResText(Res::RptWordTemplate) + ": ";
    if (!std::filesystem::is_regular_file(std::filesystem::path(templ), ec)) {
        refuse(templateName + "\"" + templ + "\" " + ResText(Res::RptNotFound),
               templateName + templ + " " + ResText(Res::RptNotFound));
        return;
    }
    const TWordTemplateKind kind = services_.Detect(templ);
    if (kind == TWordTemplateKind::None) {
        refuse(templateName + "\"" + templ + "\" " + ResText(Res::RptTemplateKindUnknown),
               templateName + templ + " " + ResText(Res::RptTemplateKindUnknown));
        return;
    }
    ReportBuildOptions options;
    options.Form = ReportForm::Word;
    const TReportSequence sequence = BuildContents(*definition, Input, options, log_);
    const std::string extension = WordDocumentExtension(kind);
    // There is no word processor behind the document to print it through; a user who asked for
    // a printout hears so at once (the rich-text report says "No printer installed." the same way).
    if (definition->Print) {
        log_.Fail(ResText(Res::RptWordNotPrinted));
        if (!Input.BatchMode) ShowWarning(ResText(Res::RptWordNotPrinted));
    }
    auto write = [&](const std::filesystem::path& Target) {
        const TWordWriteResult result = services_.Write(templ, sequence, Target);
        if (!result.Ok) log_.Fail(ReportWriteFailedLine(Target.string(), result.Error));
        return result.Ok;
    };
    std::filesystem::path written;
    if (definition->Save) {
        const std::size_t logged = log_.Text.size();
        const ReportTarget target =
            ChooseReportTarget(definition->SaveAsSetName, SaveContext(Input, services_.LastDirectory), extension,
                               Input.SetsStore(), log_);
        if (target.Result == ReportTarget::Outcome::Save && write(target.Path)) written = target.Path;
        ShowSaveFailure(log_, logged, Input.BatchMode);
    }
    if (!definition->Show || Input.BatchMode) return;
    if (written.empty()) {
        // Not saved: a copy in the temporary folder is what the desktop opens.
        const std::string scanName = Input.Scans.empty() ? std::string() : Input.Scans[0].SCANNAME.str();
        const std::string name = Trim(scanName).empty() ? ResText(Res::DocUntitled) : ReportFileNamePart(scanName);
        const std::filesystem::path copy = services_.TemporaryFolder / ReplaceReportExtension(name, extension);
        if (!write(copy)) return;
        written = copy;
    }
    std::string error;
    if (services_.OpenWithDesktop && !services_.OpenWithDesktop(written, &error)) {
        // The user asked to see the report: say at once that it cannot be shown, and where it is.
        log_.Fail(error);
        ShowWarning(error);
    }
}

}  // namespace qv
