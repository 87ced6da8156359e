#include "ui/document/DocumentDialogs.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "core/Cp1252.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "formats/FormatTable.h"
#include "ui/common/QtText.h"
#include "ui/document/ExportAdditionalScansDialog.h"

namespace qv {

namespace {

// Scan names are file names: shown as the system names them.
QString ToQt(const std::string& text) { return Q(text); }

// The Save As dialog asks the refusal first when Save is pressed, before its own question
// whether to replace an existing file; a refused name keeps the dialog open. The dialog is
// Qt's own, so that Save always passes through accept().
class SaveAsFileDialog : public QFileDialog {
public:
    SaveAsFileDialog(QWidget* parent, DocumentFileChooser::SaveAsRefusal Refused)
        : QFileDialog(parent, QStringLiteral("Save As")), refused_(std::move(Refused)) {
        setOption(QFileDialog::DontUseNativeDialog);
    }
    // The 1-based number of the chosen file type.
    int FilterIndex() const { return static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (refused_ && !files.isEmpty() && refused_(SaveAsChoice{FileNameOf(files.first()), FilterIndex()})) return;
        QFileDialog::accept();
    }

private:
    DocumentFileChooser::SaveAsRefusal refused_;
};

}  // namespace

std::optional<SaveAsChoice> QtDocumentFileChooser::ChooseSaveAsFile(const std::string& FileName, int FilterIndex,
                                                                    const std::string& Folder,
                                                                    const SaveAsRefusal& Refused) {
    SaveAsFileDialog dialog(parent_, Refused);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without extension takes the one of the chosen type, so that the question
    // whether to replace a file is asked about the file that will be written.
    const auto suffixOf = [](int index) {
        const std::string extension(SaveTypeOfFilter(index).Extension);
        return extension.size() > 1 ? QFileName(extension.substr(1)) : QString();
    };
    dialog.setDefaultSuffix(suffixOf(FilterIndex));
    QStringList filters;
    for (const FilterEntry& entry : SaveFilter()) filters << ToQt(entry.Caption);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(FilterIndex - 1));
    if (!Folder.empty()) dialog.setDirectory(QFileName(Folder));
    dialog.selectFile(QFileName(FileName));
    // Another type gives the name in the box the extension of that type.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters, suffixOf](const QString& filter) {
        const int index = static_cast<int>(filters.indexOf(filter)) + 1;
        dialog.setDefaultSuffix(suffixOf(index));
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return;
        const std::string name = FileNameOnly(FileNameOf(chosen.first()));
        dialog.selectFile(QFileName(ChangeExtension(name, SaveTypeOfFilter(index).Extension)));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return SaveAsChoice{FileNameOf(dialog.selectedFiles().first()), dialog.FilterIndex()};
}

std::optional<std::string> QtDocumentFileChooser::ChooseTemplateFile(const std::string& Folder) {
    const QString filter = ToQt(ResText(Res::DocTemplateFilter)) + QStringLiteral(" (*.CLT)");
    const QString name = QFileDialog::getOpenFileName(parent_, QString(), QFileName(Folder), filter);
    if (name.isEmpty()) return std::nullopt;
    return FileNameOf(name);
}

std::optional<std::vector<bool>> QtDocumentFileChooser::ChooseAdditionalScans(const std::string& Folder,
                                                                              const std::string& Format,
                                                                              const std::vector<std::string>& ScanNames) {
    TfrmExportAdditionalScans dialog(parent_);
    dialog.SetFolder(ToQt(Folder));
    dialog.SetFormat(ToQt(Format));
    dialog.SetScanNames(ScanNames);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<bool> checked(ScanNames.size(), false);
    for (const int i : dialog.CheckedIndexes()) checked[static_cast<std::size_t>(i)] = true;
    return checked;
}

std::optional<PeakExportChoice> QtDocumentFileChooser::ChooseExportPeaks() {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Export Data"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QGroupBox(QStringLiteral(" Export "), &dialog);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(&dialog);
    const char* entries[] = {"&Included Peaks", "&Excluded Peaks", "&All Peaks"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(entries[i]), box);
        group->addButton(button, i);
        boxLayout->addWidget(button);
    }
    group->button(2)->setChecked(true);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Esc closes the dialog as Cancel (QDialog's own behaviour).
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PeakExportChoiceOf(group->checkedId());
}

}  // namespace qv
