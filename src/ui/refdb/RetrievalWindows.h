#pragma once
// The stay-on-top windows that fetch reference patterns for a document and find rows in its
// pattern and candidate lists: "Retrieve Patterns by Reference Code", "Retrieve Patterns by Text
// Search" and "Find Text in Candidate/Pattern List". Their rules live in refdb/PatternRetrieval.h;
// the windows only show them and report Load, Save as Subset and their close.
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "refdb/PatternRetrieval.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qv {

class SearchByNumberWindow final : public QDialog {
    Q_OBJECT
public:
    explicit SearchByNumberWindow(QWidget* Parent = nullptr);

    TfrmSearchByNumberModel& Model() { return model_; }
    QTableWidget* Grid() const { return grid_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* SaveButton() const { return save_; }
    // Load and Save as Subset: every row checked; only when all pass the event fires.
    void cmdLoadClick();
    void cmdSaveAsSubsetClick();

signals:
    void LoadRequested(const std::vector<std::string>& Codes);
    void SaveAsSubsetRequested(const std::vector<std::string>& Codes);
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PullCells();
    void PushCells();
    // Every row checked; false (the first bad row current) when one fails.
    bool CheckedCodes();
    void EnableButtons();

    TfrmSearchByNumberModel model_;
    QTableWidget* grid_;
    QPushButton* load_;
    QPushButton* save_;
    bool pushing_ = false;
    bool loadAfterCommit_ = false;  // Enter pressed: Load runs once the typed code is in its cell
};

class FreeTextSearchWindow final : public QDialog {
    Q_OBJECT
public:
    explicit FreeTextSearchWindow(QWidget* Parent = nullptr);

    TfrmFreeTextSearchModel& Model() { return model_; }
    QComboBox* TextBox() const { return text_; }
    QRadioButton* FieldButton(TextField Field) const { return fields_[static_cast<int>(Field)]; }
    QCheckBox* WholeStrings() const { return whole_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* SaveButton() const { return save_; }
    void cmdLoadClick();
    void cmdSaveAsSubsetClick();

signals:
    // The search kind and text are the model's.
    void LoadRequested();
    void SaveAsSubsetRequested();
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Commit();
    void UpdateButtons();

    TfrmFreeTextSearchModel model_;
    QComboBox* text_;
    QRadioButton* fields_[6];
    QCheckBox* whole_;
    QPushButton* load_;
    QPushButton* save_;
};

class FindPatternWindow final : public QDialog {
    Q_OBJECT
public:
    explicit FindPatternWindow(QWidget* Parent = nullptr);

    // The list to search: its cells, its current row and the selection of a hit.
    FindTextModel& Model() { return model_; }
    QComboBox* TextBox() const { return text_; }
    QRadioButton* FromTop() const { return fromTop_; }
    QRadioButton* FromRow() const { return fromRow_; }
    QCheckBox* CaseSensitive() const { return case_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* PreviousButton() const { return previous_; }
    void FindNext();
    void FindPrevious();
    // A click in the searched grid: the search goes on from that row (not while one runs).
    void FindFromCurrentRow();
    void UpdateButtons();

signals:
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Changed();

    FindTextModel model_;
    QComboBox* text_;
    QRadioButton* fromTop_;
    QRadioButton* fromRow_;
    QCheckBox* case_;
    QPushButton* next_;
    QPushButton* previous_;
};

}  // namespace qv
