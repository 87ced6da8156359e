/*
 * Edits a calculator grid through one line edit laid over the current cell, and supplies the
 * wavelength edits, anode panel and sizing helpers used beside it. Typed text goes straight into
 * the grid's data, while PlaceEditor brings the cell's text back to the editor after moves,
 * resizes and scrolling. The editor takes the focus for the grid, so keys arrive in eventFilter,
 * and EditorKeyPress decides whether they move the cell, are swallowed or reach the editor. Column
 * 0 and row 0 are kept out of editing.
 */
#include "ui/calculators/CalculatorControls.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolButton>

#include "calculators/GridCalculator.h"
#include "core/NumberText.h"
#include "core/UserSettings.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// Tab and Backtab give the same value, so a listener cannot tell the direction from it.
std::optional<TGridKey> NavigationKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return TGridKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TGridKey::Enter;
    case Qt::Key_PageUp: return TGridKey::PageUp;
    case Qt::Key_PageDown: return TGridKey::PageDown;
    case Qt::Key_End: return TGridKey::End;
    case Qt::Key_Home: return TGridKey::Home;
    case Qt::Key_Left: return TGridKey::Left;
    case Qt::Key_Right: return TGridKey::Right;
    case Qt::Key_Up: return TGridKey::Up;
    case Qt::Key_Down: return TGridKey::Down;
    default: return std::nullopt;
    }
}

}  // namespace

// The editor is a child of the viewport, so rectangles from visualRect fit it without conversion.
// The table's own Tab navigation is off because EditorKeyPress moves between cells.
TCalculatorGrid::TCalculatorGrid(QWidget* parent) : TSortGrid(parent), editor_(new QLineEdit(viewport())) {
    editor_->setFrame(false);
    editor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor_->installEventFilter(this);
    editor_->hide();
    setFocusProxy(editor_);
    horizontalHeader()->viewport()->installEventFilter(this);
    setTabKeyNavigation(false);
    // textEdited fires for the user's changes but not for setText, so PlaceEditor does not write
    // back into the data. The old text is saved before the cell is overwritten.
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (Row() < 1 || Col() < 1) return;
        textBeforeEdit_ = Q(Data().Cell(Col(), Row()));
        Data().SetCell(Col(), Row(), R(text));
        emit CellTextEdited(text);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditor(); });
    connect(this, &TSortGrid::OnSizeChanged, this, [this] { PlaceEditor(); });
}

void TCalculatorGrid::GoToCell(int col, int row) {
    MoveToCell(std::max(col, 1), row);
    PlaceEditor();
}

// The model is refreshed first; GoToCell then rereads the cell, so the editor shows the new data
// even if the cell stays the same.
void TCalculatorGrid::ShowData(int col, int row) {
    if (auto* m = qobject_cast<SortGridModel*>(model())) m->Refresh();
    GoToCell(col, row);
}

// Surplus widths are ignored: with five widths and three columns the last two are dropped.
void TCalculatorGrid::SetColumnWidths(const std::vector<int>& widths) {
    const QSignalBlocker block(this);
    for (std::size_t c = 0; c < widths.size() && static_cast<int>(c) < ColCount(); ++c)
        setColumnWidth(static_cast<int>(c), widths[c]);
    PlaceEditor();
}

// Index rows start below the title row, which Cells counts as row 0: index row 2 is Cells row 3.
// The editor is hidden when there is no current cell, in column 0 and while the grid is disabled.
void TCalculatorGrid::PlaceEditor() {
    const QModelIndex index = currentIndex();
    if (!index.isValid() || index.column() < 1 || !isEnabled()) {
        editor_->hide();
        return;
    }
    editor_->setGeometry(visualRect(index).adjusted(1, 1, -1, -1));
    const QString text = Cells(index.column(), index.row() + 1);
    // Setting an equal text again would move the cursor to the end and drop the selection in the
    // middle of typing.
    if (editor_->text() != text) editor_->setText(text);
    editor_->show();
}

void TCalculatorGrid::resizeEvent(QResizeEvent* event) {
    TSortGrid::resizeEvent(event);
    PlaceEditor();
}

void TCalculatorGrid::scrollContentsBy(int dx, int dy) {
    TSortGrid::scrollContentsBy(dx, dy);
    PlaceEditor();
}

void TCalculatorGrid::focusInEvent(QFocusEvent* event) {
    TSortGrid::focusInEvent(event);
    editor_->setFocus();
}

void TCalculatorGrid::mousePressEvent(QMouseEvent* event) {
    // Runs while the previous cell is still current, so the hook can still deal with it.
    if (BeforeCellPress) BeforeCellPress();
    TSortGrid::mousePressEvent(event);
    // A press in column 0 lands in column 1 of the same row.
    if (Col() < 1) MoveToCell(1, Row());
    PlaceEditor();
    editor_->setFocus();
    editor_->selectAll();
    emit CellPressed(Row());
}

bool TCalculatorGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) return EditorKeyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease) {
            const auto* e = static_cast<QKeyEvent*>(event);
            // Auto-repeat releases are skipped, so a held key is reported once, when it is let go.
            if (!e->isAutoRepeat())
                if (const auto key = NavigationKey(e->key())) emit NavigationKeyReleased(*key);
        }
        return false;
    }
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) emit HeaderPressed();
    return TSortGrid::eventFilter(watched, event);
}

// Returns true when the key is used up here and false when the line edit should handle it.
// BeforeKey comes first and can take any key; then clipboard keys pass, navigation keys move the
// cell, and what remains is checked as typed text.
bool TCalculatorGrid::EditorKeyPress(QKeyEvent* event) {
    if (BeforeKey && BeforeKey(event)) return true;
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X)) return false;
    const int col = Col(), row = Row();
    const int lastRow = RowCount() - 1, lastCol = ColCount() - 1;
    // A page keeps one row of overlap: 200 pixels with rows of 20 give 200 / 20 - 1 = 9. The inner
    // max prevents a division by zero, the outer one makes a page at least one row.
    const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
    const auto moveTo = [&](int c, int r) {
        GoToCell(std::clamp(c, 1, lastCol), std::clamp(r, 1, lastRow));
        editor_->selectAll();
        return true;
    };
    switch (key) {
    case Qt::Key_Tab:
        // From column 1 of row 3 this goes to the last column of row 2. In the first cell the key
        // is swallowed, so the focus stays in the grid.
        if (event->modifiers() & Qt::ShiftModifier) return col > 1 ? moveTo(col - 1, row) : row > 1 ? moveTo(lastCol, row - 1) : true;
        return col < lastCol ? moveTo(col + 1, row) : row < lastRow ? moveTo(1, row + 1) : true;
    case Qt::Key_Backtab: return col > 1 ? moveTo(col - 1, row) : row > 1 ? moveTo(lastCol, row - 1) : true;
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    case Qt::Key_Up: return moveTo(col, row - 1);
    case Qt::Key_Down: return moveTo(col, row + 1);
    case Qt::Key_PageUp: return moveTo(col, row - page);
    case Qt::Key_PageDown: return moveTo(col, row + page);
    case Qt::Key_Home: return moveTo(1, row);
    case Qt::Key_End: return moveTo(lastCol, row);
    case Qt::Key_Left:
        // The arrow leaves the cell only from the start of the text with nothing selected;
        // otherwise it moves the cursor inside the editor.
        if (editor_->hasSelectedText() || editor_->cursorPosition() > 0) return false;
        return col > 1 ? moveTo(col - 1, row) : true;
    case Qt::Key_Right:
        if (editor_->hasSelectedText() || editor_->cursorPosition() < editor_->text().size()) return false;
        return col < lastCol ? moveTo(col + 1, row) : true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return false;
    default: break;
    }
    const QString text = event->text();
    // Ctrl combinations that get this far, such as Ctrl+A, are swallowed before the character
    // check.
    if (ctrl) return true;
    if (text.isEmpty()) return false;
    const QChar c = text.at(0);
    if (KeyPasses && !KeyPasses(c, editor_->text(), editor_->selectedText())) return true;
    return false;
}

// ---- Wavelength edits ---------------------------------------------------------------------------------

TWavelengthEdit::TWavelengthEdit(QWidget* parent) : TRealEdit(parent) {
    SetMinValue(kMinWavelength);
    SetMaxValue(kMaxWavelength);
    SetValidate(true);
    SetFormatString(QStringLiteral("%1.6f"));
}

// A lone dash stands for a wavelength that is not available; the number formatting must not touch
// it.
void TWavelengthEdit::Reformat() {
    if (text().trimmed() == QLatin1String("-")) return;
    TRealEdit::Reformat();
}

void TWavelengthEdit::Show(const TWavelength& value) {
    if (value.Available) SetValue(value.Value);
    else setText(QStringLiteral("-"));
}

// Reverses Show: a dash gives an unavailable wavelength with value 0, anything else the edit's
// value narrowed to float.
TWavelength TWavelengthEdit::Read() const {
    if (text().trimmed() == QLatin1String("-")) return {false, 0};
    return {true, static_cast<float>(Value())};
}

// The colour comes from the application's palette, not the edit's own, so switching back to
// writable restores the normal background.
void SetEditReadOnly(QLineEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(readOnly ? QPalette::Button : QPalette::Base));
    edit->setPalette(p);
}

void FillAnodeCombo(QComboBox* combo) {
    for (int i = 0; i < kCalcAnodeCount; ++i) combo->addItem(Q(CalcAnodeText(i)));
}

QToolButton* NewPeriodicTableButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    button->setToolTip(QStringLiteral("Open Periodic Table"));
    return button;
}

// An empty factory and a factory that returns no picker both give nullopt, the same as no choice.
// The picker is destroyed on return.
std::optional<TPickedElement> PickFromPeriodicTable(const PeriodicTableFactory& periodicTable, QWidget* owner) {
    if (!periodicTable) return std::nullopt;
    const std::unique_ptr<IPeriodicTablePicker> table = periodicTable(owner);
    if (!table) return std::nullopt;
    return table->PickElement(GetUserSettings().PathToSystemFiles);
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// KBeta stays null without withKBeta, so callers must check it. Rows are numbered as they are
// added, which leaves no gap: K-Alpha is in row 4 with K-Beta and in row 3 without. K-Alpha is for
// display, hence read-only, unvalidated and out of the focus order.
TAnodePanel BuildAnodePanel(QGridLayout* panel, QWidget* parent, bool withKBeta) {
    TAnodePanel p{};
    p.Anode = new QComboBox(parent);
    FillAnodeCombo(p.Anode);
    p.PeriodicTable = NewPeriodicTableButton(parent);
    p.KAlpha1 = new TWavelengthEdit(parent);
    p.KAlpha2 = new TWavelengthEdit(parent);
    if (withKBeta) p.KBeta = new TWavelengthEdit(parent);
    p.KAlpha = new TWavelengthEdit(parent);
    p.KAlpha->setFrame(false);
    p.KAlpha->setFocusPolicy(Qt::NoFocus);
    p.KAlpha->SetValidate(false);
    SetEditReadOnly(p.KAlpha, true);
    p.Ratio = new TRealEdit(parent);
    p.Ratio->SetMinValue(0);
    p.Ratio->SetMaxValue(1);
    p.Ratio->SetValidate(true);
    p.Ratio->SetFormatString(QStringLiteral("%1.6f"));

    const QString angstrom = QStringLiteral(" [\u00C5]:");
    int row = 0;
    panel->addWidget(BuddyLabel(QStringLiteral("&Anode material:"), p.Anode, parent), row, 0);
    panel->addWidget(p.Anode, row, 1);
    panel->addWidget(p.PeriodicTable, row, 2);
    const auto addRow = [&](const QString& text, QWidget* edit) {
        ++row;
        panel->addWidget(BuddyLabel(text, edit, parent), row, 0);
        panel->addWidget(edit, row, 1);
    };
    addRow(QStringLiteral("K-Alpha&1") + angstrom, p.KAlpha1);
    addRow(QStringLiteral("K-Alpha&2") + angstrom, p.KAlpha2);
    if (p.KBeta) addRow(QStringLiteral("K-&Beta") + angstrom, p.KBeta);
    addRow(QStringLiteral("K-Alpha") + angstrom, p.KAlpha);
    addRow(QStringLiteral("K-A.2 / K-A.1 &ratio: "), p.Ratio);
    return p;
}

// The font height plus 4, but at least 18 pixels: a height of 12 gives 18, a height of 17 gives
// 21.
void FitCalculatorGridRows(TCalculatorGrid* grid) {
    grid->verticalHeader()->setDefaultSectionSize(std::max(18, grid->fontMetrics().height() + 4));
}

// Takes the widest of three needs: the styled header with a sort arrow, the grid's title rule and
// the cell text. For a text of 50 pixels and a cellMargin of 3, the last is 50 + max(6, 7) + 4 =
// 61.
int ColumnFitWidth(const TSortGrid& grid, const QString& caption, const QString& widest) {
    const QHeaderView* header = grid.horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.text = caption;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    const int styled = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    // The grid's own title rule: the sort column keeps 21 pixels besides the title.
    const int titled = header->fontMetrics().horizontalAdvance(caption) + 21;
    // Cell text between the item margins and the editor's (frameless, one pixel inside the cell).
    const int cellMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int cell = grid.fontMetrics().horizontalAdvance(widest) + std::max(2 * cellMargin, 7) + 4;
    return std::max({styled + 2, titled, cell});
}

void SetUpCalculatorGrid(TCalculatorGrid* grid) {
    FitCalculatorGridRows(grid);
    grid->AlignmentHorz = Qt::AlignRight;
    grid->AlignmentVert = Qt::AlignVCenter;
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->KeyPasses = [](QChar key, const QString& text, const QString& selected) {
        // The range test must come first, since the key is then narrowed to char; characters from
        // 256 up are refused.
        return key.unicode() < 256 &&
               CalculatorKeyPasses(static_cast<char>(key.unicode()), R(text), R(selected), DisplayDecimalSeparator());
    };
}

// Changing a window flag makes Qt hide the window, so visibility is read beforehand and the window
// shown again. Without a change it returns early, which spares a visible window the flicker.
void ApplyStayOnTop(QWidget* window, bool onTop) {
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) window->show();
}

}  // namespace qv
