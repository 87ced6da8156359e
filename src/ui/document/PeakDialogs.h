#pragma once
// The dialogs of the peak list: "Set Peak Status", "Edit Peak Parameters" and "Edit Anchor Scan
// Data". Each shows a rules object of document/ and hands the user's edits to it; the commands
// that take their results are PeakListCommands.
#include <array>
#include <optional>

#include <QDialog>

#include "document/AnchorScanEdit.h"
#include "document/PeakDialogRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qv {

class TRealEdit;
class TIntegerEdit;

class SetPeakStatusDialog : public QDialog {
    Q_OBJECT
public:
    // The document window keeps the dialog (and with it the last choices) for its lifetime.
    explicit SetPeakStatusDialog(QWidget* parent = nullptr);
    TSetPeakStatusRules Rules;
    // The controls show the rules' current choices (called before each showing).
    void ShowRules();

    QComboBox* PropertyList() const { return property_; }
    QComboBox* OperatorList() const { return operator_; }
    QComboBox* ChoiceList() const { return choice_; }
    QComboBox* StatusList() const { return status_; }
    TRealEdit* ValueEdit() const { return value_; }
    QCheckBox* CompleteEvaluation() const { return complete_; }

private:
    void PropertyChanged(int Index);
    void ReadControls();
    TSetPeakStatusRules& rules_ = Rules;
    QComboBox* property_ = nullptr;
    QComboBox* operator_ = nullptr;
    TRealEdit* value_ = nullptr;
    QComboBox* choice_ = nullptr;
    QComboBox* status_ = nullptr;
    QCheckBox* complete_ = nullptr;
};

class EditPeakParametersDialog : public QDialog {
    Q_OBJECT
public:
    // Rules must be filled; the dialog shows them at once. Colours: 0x00BBGGRR of excluded and
    // included peaks (the status list's swatches).
    EditPeakParametersDialog(TEditPeakParametersRules& Rules, std::int32_t ExcludedColor, std::int32_t IncludedColor,
                             QWidget* parent = nullptr);

    enum Field { fPosition, fFwhm, fTipWidth, fArea, fHeight, fBackground, fSignificance, fShape, fFieldCount };
    TRealEdit* Edit(Field Which) const { return edits_[Which]; }
    QComboBox* AssignmentList() const { return assignment_; }
    QComboBox* StatusList() const { return status_; }
    QLabel* RelativeIntensity() const { return relative_; }
    QLineEdit* DSpacing() const { return dSpacing_; }

private:
    // Every control from the rules except the edit Typing, which the user is typing into.
    void ShowValues(int Typing = -1);
    // The field's new value: the one it shows, or Value (a limit it is being clamped to).
    void Edited(Field Which, std::optional<float> Value = std::nullopt);
    TEditPeakParametersRules& rules_;
    std::array<TRealEdit*, fFieldCount> edits_{};
    std::array<QLabel*, fFieldCount> labels_{};
    QComboBox* assignment_ = nullptr;
    QComboBox* status_ = nullptr;
    QLabel* relative_ = nullptr;
    QLineEdit* sineSquare_ = nullptr;
    QLineEdit* dSpacing_ = nullptr;
    bool showing_ = false;
};

class EditAnchorScanDialog : public QDialog {
    Q_OBJECT
public:
    // Rules must be filled (TAnchorScanEditRules::Fill).
    EditAnchorScanDialog(TAnchorScanEditRules& Rules, QWidget* parent = nullptr);

    TIntegerEdit* Edit(AnchorIntensity Which) const { return edits_[Which]; }
    QCheckBox* Apply(AnchorIntensity Which) const { return apply_[Which]; }
    QLabel* PositionText() const { return position_; }

private:
    TAnchorScanEditRules& rules_;
    std::array<TIntegerEdit*, 3> edits_{};
    std::array<QCheckBox*, 3> apply_{};
    QLabel* position_ = nullptr;
};

}  // namespace qv
