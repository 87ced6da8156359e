#pragma once
// The word-processor document writer: a report sequence written into a copy of a template.
// Templates are zip packages of XML, told apart by their content: OpenDocument text (.ott/.odt)
// or Office Open XML (.dotx/.docx). Each item's blocks start in a new paragraph after the
// paragraph holding the item's bookmark; an item whose bookmark the template lacks is skipped
// without a word. The result is a document (not a template) of the template's kind.
#include <filesystem>
#include <string>

#include "reports/ReportSequence.h"

namespace qv {

enum class TWordTemplateKind { None, OpenDocument, OfficeOpenXml };

// The kind of a template file by its content; None for anything else (an old binary template,
// a damaged zip, a missing file).
TWordTemplateKind DetectWordTemplate(const std::filesystem::path& Template);

// The extension a document of that kind is saved with: ".ODT" or ".DOCX" (empty for None).
std::string WordDocumentExtension(TWordTemplateKind Kind);

// A path for the temporary copy that is shown when a report is not saved: a new file name in the
// temporary folder with the extension of Kind; the file is not created.
std::filesystem::path TemporaryWordDocumentPath(TWordTemplateKind Kind);

struct TWordWriteResult {
    bool Ok = false;
    std::string Error;  // what went wrong, naming the file; empty when Ok
};

// Writes the document made from Template and Sequence to Target through a temporary file in
// Target's folder renamed over it, so a failure leaves no partial file and keeps an old one.
TWordWriteResult WriteWordDocument(const std::filesystem::path& Template,
                                   const TReportSequence& Sequence,
                                   const std::filesystem::path& Target);

}  // namespace qv
