#pragma once
// "Warning": items that were not taken over, under an explanation, in a read-only list.
#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace qv {

class TfrmWarningsList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWarningsList(QWidget* owner = nullptr);

    // Set by the caller before showing.
    std::string Explanation;
    std::vector<std::string> Items;

    // Shows Explanation and Items (run when the dialog is shown).
    void FormShow();
    QString ExplanationText() const;
    QString ItemsText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lblExplanation_;
    QPlainTextEdit* memWarnings_;
};

}  // namespace qv
