#pragma once
// The periodic table: the window TfrmPeriodicTable with its 105 element buttons, the element
// information window TElementInformation, the dialog component TPeriodicTableDialog that runs
// the table for a caller, and TPeriodicTablePicker, the table as the document settings and the
// anode panels pick an anode element through it.
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "calculators/ElementData.h"
#include "formats/DocumentSettings.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace qv {

class TfrmPeriodicTable : public QDialog {
    Q_OBJECT
public:
    // Raises Exception "View mode not supported." for a mode other than vmInfoOnly and
    // vmSingleSelect.
    TfrmPeriodicTable(QWidget* Owner, int Mode);

    TPeriodicTableRules Rules;
    // The folder of "Elements.dat" and of the lattice pictures.
    void SetFolder(const std::string& Folder);

    // The button of an element: index 0..102 hydrogen to lawrencium, 103 D, 104 T.
    QToolButton* ElementButton(int Index) const { return buttons_[static_cast<std::size_t>(Index)]; }
    QPushButton* OkButton() const { return btnOK_; }
    QPushButton* CancelButton() const { return btnCancel_; }
    QLabel* ErrorLabel() const { return lblError_; }
    QLabel* InstructionLine(int Line) const { return Line == 0 ? lblLine1_ : lblLine2_; }

    // A mouse press on an element button (as the buttons report it).
    void ElementPressed(int Index, bool RightButton);
    void ElementDoubleClicked(int Index);
    // Cancel and Escape: nothing is selected any more.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OkClicked();
    void ShowInformation();

    std::vector<QToolButton*> buttons_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
    QLabel* lblLine1_;
    QLabel* lblLine2_;
    QLabel* lblError_;
};

// The window with one element's data: the fields in read-only boxes, the name as heading and
// the picture of its crystal lattice.
class TElementInformation : public QDialog {
    Q_OBJECT
public:
    TElementInformation(QWidget* Owner, const std::string& Folder, const TElementDataRecord& Record);

    // The box showing the text under a caption; nullptr for an unknown caption.
    QWidget* Field(const std::string& Caption) const;
    QString FieldText(const std::string& Caption) const;
    QLabel* Heading() const { return heading_; }
    QLabel* Picture() const { return picture_; }

private:
    std::vector<std::pair<std::string, QWidget*>> fields_;
    QLabel* heading_;
    QLabel* picture_;
};

// The component the callers place on their windows: set the folder and the mode, run Execute,
// and read the result.
class TPeriodicTableDialog {
public:
    explicit TPeriodicTableDialog(QWidget* Owner, TViewMode Mode = vmSingleSelect) : ViewMode(Mode), owner_(Owner) {}

    std::string PathToSystemFiles;
    TViewMode ViewMode;
    // The result of the last run: -1 each until an element is confirmed.
    std::int32_t AtomicNumber = -1;
    float KAlpha1 = -1, KAlpha2 = -1, KBeta = -1;

    // Shows the table modally. True when it closed with OK on an element: the results are then
    // its atomic number and K-alpha1, K-alpha2 and K-beta1 wavelengths in angstrom.
    bool Execute();

private:
    QWidget* owner_;
};

// The periodic table in single-select mode behind the pick interface of the anode panels.
class TPeriodicTablePicker final : public IPeriodicTablePicker {
public:
    explicit TPeriodicTablePicker(QWidget* Owner) : owner_(Owner) {}
    std::optional<TPickedElement> PickElement(const std::string& SystemFolder) override;

private:
    QWidget* owner_;
};

}  // namespace qv
