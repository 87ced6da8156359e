#pragma once
// The controls the calculator windows share: the calculator grid (a sortable grid whose current
// cell always shows its editor), the wavelength edit that may show "-", and small helpers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QComboBox>

#include "calculators/GridCalculator.h"
#include "formats/DocumentSettings.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

// The periodic table the "..." buttons open, made for the window that asks.
using PeriodicTableFactory = std::function<std::unique_ptr<IPeriodicTablePicker>(QWidget* owner)>;

// A sortable grid with an editor over its current cell, always shown (column 0 is fixed). The
// editor's text goes into the grid's cell as it is typed. Keys: a character passes only when
// KeyPasses allows it (the clipboard keys always); Tab and Shift+Tab move along the row, Up,
// Down, Page Up and Page Down along the column, Home and End to the first and last column, Left
// and Right to the next cell once the caret stands at the text's end. BeforeKey sees every
// key first and may consume it.
class TCalculatorGrid : public TSortGrid {
    Q_OBJECT
public:
    explicit TCalculatorGrid(QWidget* parent = nullptr);

    QLineEdit* Editor() const { return editor_; }
    std::function<bool(QChar key, const QString& text, const QString& selected)> KeyPasses;
    std::function<bool(QKeyEvent* event)> BeforeKey;
    // Runs before a mouse press moves the current cell.
    std::function<void()> BeforeCellPress;

    // The grid shows its data anew (after the rules changed it) with the current cell (col, row).
    void ShowData(int col, int row);
    void SetColumnWidths(const std::vector<int>& widths);
    void GoToCell(int col, int row);
    // The text the cell held before the last edit of CellTextEdited.
    const QString& TextBeforeEdit() const { return textBeforeEdit_; }

signals:
    void CellTextEdited(const QString& text);
    void NavigationKeyReleased(qv::TGridKey key);
    void CellPressed(int row);
    void HeaderPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool EditorKeyPress(QKeyEvent* event);
    void PlaceEditor();

    QLineEdit* editor_;
    QString textBeforeEdit_;
};

// A wavelength edit ("%1.6f", 0.05 .. 240) that may show "-": a wavelength that is not available.
class TWavelengthEdit : public TRealEdit {
    Q_OBJECT
public:
    explicit TWavelengthEdit(QWidget* parent = nullptr);
    void Reformat() override;
    void Show(const TWavelength& value);
    TWavelength Read() const;
};

// Read-only edits show the button face, editable ones the window colour.
void SetEditReadOnly(QLineEdit* edit, bool readOnly);
// The ten anode entries.
void FillAnodeCombo(QComboBox* combo);
// The element picked in the periodic table that the factory makes for owner (none without a factory
// or a pick).
std::optional<TPickedElement> PickFromPeriodicTable(const PeriodicTableFactory& periodicTable, QWidget* owner);
// A label whose mnemonic moves the focus to buddy.
QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent);
// The bold "..." button that opens the periodic table, with its hint.
QToolButton* NewPeriodicTableButton(QWidget* parent);

// The anode panel of the grid and Scherrer calculators: the anode combo with its "..." button, the
// wavelength edits (K-Beta only where asked for), the read-only K-Alpha edit and the ratio edit, each
// in a labelled row of the panel from row 0 down.
struct TAnodePanel {
    QComboBox* Anode;
    QToolButton* PeriodicTable;
    TWavelengthEdit* KAlpha1;
    TWavelengthEdit* KAlpha2;
    TWavelengthEdit* KBeta;  // null without K-Beta
    TWavelengthEdit* KAlpha;
    TRealEdit* Ratio;
};
TAnodePanel BuildAnodePanel(QGridLayout* panel, QWidget* parent, bool withKBeta);

// The calculator grid's set-up: row height from its font, right-aligned cells, centred headers,
// and the calculator's key filter.
void SetUpCalculatorGrid(TCalculatorGrid* grid);
// The row height for the grid's font (at least 18 pixels).
void FitCalculatorGridRows(TCalculatorGrid* grid);
// The width a grid column needs to show Caption whole in its header, also as the sort column
// (the grid shortens titles that do not fit), and Widest whole in its cells and in the editor.
int ColumnFitWidth(const TSortGrid& grid, const QString& caption, const QString& widest);

// "Sta&y on Top": the window flag, applied to a shown window at once.
void ApplyStayOnTop(QWidget* window, bool onTop);

}  // namespace qv
