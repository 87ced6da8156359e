#pragma once
// The Qt dialogs behind the document's file choosers: Save As with its 21 file types, the
// template dialog, the "Export Additional Scans" list and the "Export Data" peak choice.
#include <QWidget>

#include "document/DocumentServices.h"

namespace qv {

class QtDocumentFileChooser : public DocumentFileChooser {
public:
    explicit QtDocumentFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<SaveAsChoice> ChooseSaveAsFile(const std::string& FileName, int FilterIndex,
                                                 const std::string& Folder, const SaveAsRefusal& Refused) override;
    std::optional<std::string> ChooseTemplateFile(const std::string& Folder) override;
    std::optional<std::vector<bool>> ChooseAdditionalScans(const std::string& Folder, const std::string& Format,
                                                           const std::vector<std::string>& ScanNames) override;
    std::optional<PeakExportChoice> ChooseExportPeaks() override;

private:
    QWidget* parent_;
};

}  // namespace qv
