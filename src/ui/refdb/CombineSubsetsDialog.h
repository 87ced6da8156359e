#pragma once
// The "Combine Subsets" window: four choices (add, intersect, subtract, replace) with the size
// of each result, OK and Cancel. Its rules live in TCombineSubsetsModel (refdb/Subsets.h);
// QtSubsetUi shows it and the file and description boxes of the subset routines.
#include <QDialog>
#include <QString>

#include <array>
#include <optional>

#include "refdb/Subsets.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv {

class CombineSubsetsDialog : public QDialog {
    Q_OBJECT
public:
    CombineSubsetsDialog(TCombineSubsetsModel& Model, QWidget* Parent = nullptr);

    QRadioButton* Choice(TCombineOperator Op) const { return choices_[static_cast<std::size_t>(Op)]; }
    QLineEdit* Count(TCombineOperator Op) const { return counts_[static_cast<std::size_t>(Op)]; }
    QDialogButtonBox* Buttons() const { return buttons_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Refresh();

    TCombineSubsetsModel& model_;
    std::array<QRadioButton*, 4> choices_{};
    std::array<QLineEdit*, 4> counts_{};
    std::array<QLabel*, 8> labels_{};
    QDialogButtonBox* buttons_ = nullptr;
};

// The subset windows of the Qt program: file dialogs, the description box and the combine window.
class QtSubsetUi : public SubsetUi {
public:
    explicit QtSubsetUi(QWidget* Owner) : owner_(Owner) {}
    std::optional<std::string> SaveFileName(const std::string& Filter, const std::string& FileName,
                                            const std::string& Folder) override;
    std::optional<std::string> OpenFileName(const std::string& Filter, const std::string& Folder) override;
    std::optional<std::string> InputText(const std::string& Caption, const std::string& Prompt,
                                         const std::string& Proposal) override;
    std::optional<TCombineOperator> CombineSubsets(TCombineSubsetsModel& Model) override;

    // "Caption (*.SUB)|*.SUB|All files (*.*)|*.*" as a Qt filter ("Caption (*.SUB);;All files (*.*)").
    static QString QtFilter(const std::string& Filter);

private:
    QWidget* owner_;
};

}  // namespace qv
