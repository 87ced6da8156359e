#pragma once
// The two report generators as the document drives them: TRichTextReport (the text goes into the
// results window, is printed, saved as ".RTF" and shown) and TWordReport (a document made from
// the definition's word-processor template, saved as ".ODT" or ".DOCX" and opened in the
// desktop's application). Both run one report definition over the document's report inputs and
// answer with the error flag and the log text (one line per failure, each closed by ";"). Message
// boxes appear only outside user batches; nothing is shown in a batch.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "document/DocumentReports.h"
#include "reports/ReportSequence.h"
#include "reports/ReportText.h"
#include "reports/WordDocument.h"

namespace qv {

class TPSReportSettings;

// What the rich-text report writes into: the Qt layer's results window (tests record).
class RichTextReportWriter {
public:
    virtual ~RichTextReportWriter() = default;
    // The character set of the editor's font (128: Shift-JIS).
    virtual int Charset() const = 0;
    // Puts the sequence into the text; FileName is the working scan's file name without folder
    // (the "&[File]" of header and footer).
    virtual void Write(const TReportSequence& Sequence, const std::string& FileName) = 0;
    // Prints the text; the reason when it could not be printed, else empty.
    virtual std::string Print() = 0;
    // The text as an RTF file.
    virtual std::string Rtf() const = 0;
    // Shows the text for editing (modal).
    virtual void Show() = 0;
};

class TRichTextReport : public DocumentReport {
public:
    using WriterFactory = std::function<std::unique_ptr<RichTextReportWriter>()>;
    // LastDirectory: the folder of the last file-open dialog (save-as sets that use it).
    TRichTextReport(WriterFactory Writer, std::string LastDirectory);

    void CreateReport(const ReportInput& Input) override;
    bool Error() const override { return log_.Error; }
    std::string ErrorText() const override { return log_.Text; }

private:
    WriterFactory writer_;
    std::string lastDirectory_;
    ReportLog log_;
};

// The outside services of the word-processor report, replaceable in tests.
struct WordReportServices {
    std::function<TWordTemplateKind(const std::filesystem::path&)> Detect = DetectWordTemplate;
    std::function<TWordWriteResult(const std::filesystem::path&, const TReportSequence&, const std::filesystem::path&)>
        Write = WriteWordDocument;
    // Opens a written document with the desktop's application; false with the reason when it
    // cannot. Empty: the show step writes the document but opens nothing.
    std::function<bool(const std::filesystem::path&, std::string* Error)> OpenWithDesktop;
    // Where the copy of an unsaved document that is shown goes (the temporary folder).
    std::filesystem::path TemporaryFolder;
    std::string LastDirectory;
};

class TWordReport : public DocumentReport {
public:
    explicit TWordReport(WordReportServices Services);

    void CreateReport(const ReportInput& Input) override;
    bool Error() const override { return log_.Error; }
    std::string ErrorText() const override { return log_.Text; }

private:
    WordReportServices services_;
    ReportLog log_;
};

}  // namespace qv
