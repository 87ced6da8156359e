#include "reports/WordDocument.h"

namespace qv {

TWordTemplateKind DetectWordTemplate(const std::filesystem::path&) { return TWordTemplateKind::None; }

std::string WordDocumentExtension(TWordTemplateKind Kind) {
    switch (Kind) {
        case TWordTemplateKind::OpenDocument: return ".ODT";
        case TWordTemplateKind::OfficeOpenXml: return ".DOCX";
        case TWordTemplateKind::None: break;
    }
    return {};
}

TWordWriteResult WriteWordDocument(const std::filesystem::path& Template, const TReportSequence&,
                                   const std::filesystem::path&) {
    return {false, "Word-processor documents cannot be written yet: \"" + Template.string() + "\""};
}

}  // namespace qv
