#pragma once
// The dialogs that change the reference database on a user's request ("Add User Reference
// Pattern" with its "Select Subfiles", "Modify RIR", "Delete Reference Pattern") and the
// "Reference Pattern Peaks" window that lists a pattern's lines. Their rules live in
// refdb/UserPatterns.h and refdb/PatternRetrieval.h.
#include <array>
#include <cstdint>
#include <memory>

#include <QDialog>

#include "core/DocumentRecords.h"
#include "core/PeakTable.h"
#include "refdb/PatternRetrieval.h"
#include "refdb/UserPatterns.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace qv {

class TIntegerEdit;
class TRealEdit;
class TReferenceDatabase;
class TReferencePattern;

// "Reference Pattern Peaks": a tool window on top. The opener sets the pattern (not owned), the
// wavelength and the lines information, then calls ReNewGrid.
class PatternLinesWindow final : public QDialog {
    Q_OBJECT
public:
    explicit PatternLinesWindow(QWidget* Parent = nullptr);

    const TReferencePattern* Pattern = nullptr;
    float Wavelength = 0;
    TPDFLinesInfo LinesInfo;

    void ReNewGrid();
    // The viewer use: OK hidden, Cancel captioned "Close", the grid read-only with row selection.
    void ShowAsViewer();
    // The whole grid on the clipboard, tab-separated, a line feed after each row.
    void cmdCopyClick();
    QTableWidget* Grid() const { return grid_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTableWidget* grid_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// "Modify RIR": the RIR of Pattern (linked to the database) changed on OK.
class ModifyRIRDialog final : public QDialog {
    Q_OBJECT
public:
    ModifyRIRDialog(TReferencePattern& Pattern, QWidget* Parent = nullptr);
    TRealEdit* Edit() const { return edit_; }
    void cmdOKClick();

private:
    TReferencePattern& pattern_;
    TRealEdit* edit_;
};

// "Delete Reference Pattern": a typed code marked as deleted by a user.
class DeleteReferencePatternDialog final : public QDialog {
    Q_OBJECT
public:
    DeleteReferencePatternDialog(TReferenceDatabase& Database, QWidget* Parent = nullptr);
    QLineEdit* Edit() const { return edit_; }
    TfrmDeleteReferencePatternModel& Model() { return model_; }
    void cmdOKClick();

private:
    TReferenceDatabase& database_;
    TfrmDeleteReferencePatternModel model_;
    QLineEdit* edit_;
};

// "Select Subfiles": the 29 default subfiles as a check list over a bit set.
class SelectSubfilesDialog final : public QDialog {
    Q_OBJECT
public:
    SelectSubfilesDialog(std::int32_t Bits, QWidget* Parent = nullptr);
    std::int32_t Bits() const;
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
};

// "Add User Reference Pattern": the document's peaks become a new user pattern. On OK Pattern()
// holds it complete.
class EditReferencePatternDialog final : public QDialog {
    Q_OBJECT
public:
    // The space groups are those of the space-group file in SystemFolder (the "Path to system
    // files" of the caller's settings).
    EditReferencePatternDialog(const TPeakTable& Peaks, float KAlpha1, float KAlpha2, float Ratio,
                               std::string SystemFolder, QWidget* Parent = nullptr);
    ~EditReferencePatternDialog() override;

    TReferencePattern& Pattern() { return *pattern_; }
    UserPatternInput Input() const;

    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* FormulaEdit() const { return formula_; }
    QComboBox* CrystalSystem() const { return system_; }
    QComboBox* SpaceGroup() const { return spaceGroup_; }
    QLineEdit* SpaceGroupNumber() const { return spaceGroupNumber_; }
    TRealEdit* CellEdit(int i) const { return cell_[static_cast<std::size_t>(i)]; }
    TRealEdit* Volume() const { return volume_; }
    QComboBox* UsedPeaksBox() const { return used_; }
    QLineEdit* SubfilesEdit() const { return subfiles_; }

    // The handlers of the form, callable from tests.
    void cmbSpaceGroupExit();
    void cmbCrystalSystemChange();
    void redCellAChange();
    void edtFormulaExit();
    void cmdOKClick();
    void SetSubfiles(std::int32_t Bits);

private:
    TPeakTable peaks_;
    float kAlpha1_, kAlpha2_, ratio_;
    std::string systemFolder_;
    std::unique_ptr<TReferencePattern> pattern_;
    std::int32_t subfileBits_ = 0;
    bool applying_ = false;
    QLineEdit* name_;
    QLineEdit* formula_;
    QLineEdit* mineral_;
    QLineEdit* color_;
    TRealEdit* rir_;
    QComboBox* quality_;
    QLineEdit* subfiles_;
    QComboBox* system_;
    QComboBox* spaceGroup_;
    QLineEdit* spaceGroupNumber_;
    std::array<TRealEdit*, 6> cell_{};
    TRealEdit* volume_;
    TRealEdit* density_;
    TIntegerEdit* z_;
    QPlainTextEdit* comment_;
    QPlainTextEdit* literature_;
    QComboBox* used_;
};

}  // namespace qv
