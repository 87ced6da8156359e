#pragma once
// "Export Additional Scans": which further scans of a document the save-as command exports
// besides the working scan, in a multi-select check list.
#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QListWidget;

namespace qv {

class TfrmExportAdditionalScans : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExportAdditionalScans(QWidget* owner = nullptr);

    // The caller's texts beside the two captions, and one item per further scan.
    void SetFolder(const QString& Folder);
    void SetFormat(const QString& Format);
    void SetScanNames(const std::vector<std::string>& Names);
    // The indexes (0-based, in item order) of the checked items.
    std::vector<int> CheckedIndexes() const;

    // Inverts the check mark of every selected item.
    void cmdToggleClick();
    QListWidget* ScanList() const { return clbAdditionalScans_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* lblFolder_;
    QLabel* lblFormat_;
    QListWidget* clbAdditionalScans_;
};

}  // namespace qv
