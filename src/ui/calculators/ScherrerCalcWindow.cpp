/*
 * Runs the Scherrer calculator window, which works out crystallite sizes or lattice strains from
 * rows typed in a grid and the settings of the top panel. The calculation lies in rules_, which
 * works on the grid's data; the window moves values between it and the controls. Actions that
 * alter the calculation go through Change, which stores the edits and the current cell in rules_,
 * runs one step and shows the outcome. Move keys, Enter, a press in the grid or entering a
 * top-panel control evaluate the current row this way. After a range error, timRangeError_ returns
 * the focus to the cell noted in ReturnCol and ReturnRow.
 */
#include "ui/calculators/ScherrerCalcWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"

namespace qv {

namespace {

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool IsMoveKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
           key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

// rules_ is built from the grid's Data(), so the grid must be declared before rules_ in the class:
// members are initialised in the order of declaration, whatever the order of this list.
TfrmScherrerCalc::TfrmScherrerCalc(QWidget* owner, PeriodicTableFactory periodicTable)
    : QWidget(owner, Qt::Tool), sgdScherrerCalcResults_(new TCalculatorGrid(this)), rules_(sgdScherrerCalcResults_->Data()),
      periodicTable_(std::move(periodicTable)) {
    setWindowTitle(tr("Scherrer Calculator"));
    setObjectName(QStringLiteral("frmScherrerCalc"));

    // The top panel.
    auto* top = new QWidget(this);
    auto* panel = new QGridLayout(top);
    const TAnodePanel anode = BuildAnodePanel(panel, top, false);
    cmbAnodeMaterial_ = anode.Anode;
    btnOpenPeriodicTable_ = anode.PeriodicTable;
    redKAlpha1_ = anode.KAlpha1;
    redKAlpha2_ = anode.KAlpha2;
    redKAlpha_ = anode.KAlpha;
    redKA2KA1Ratio_ = anode.Ratio;
    redShapeFactorK_ = new TRealEdit(top);
    redShapeFactorK_->SetMinValue(0.5L);
    redShapeFactorK_->SetMaxValue(1.5L);
    redShapeFactorK_->SetValidate(true);
    redShapeFactorK_->SetFormatString(QStringLiteral("%1.6f"));
    cmbCalcBasedOn_ = new QComboBox(top);
    // The handler of this box casts the item index to TCalcLine and ShowRules casts it back, so
    // the items must stand in the order of the enum values.
    for (const TCalcLine line : {TCalcLine::KAlpha1, TCalcLine::KAlpha2, TCalcLine::KAlpha}) cmbCalcBasedOn_->addItem(Q(CalcLineName(line)));
    auto* grbCalculate = new QGroupBox(tr("&Mode"), top);
    auto* modeLayout = new QVBoxLayout(grbCalculate);
    rbSize_ = new QRadioButton(tr("Crystallite si&ze"), grbCalculate);
    rbStrain_ = new QRadioButton(tr("&Lattice strain"), grbCalculate);
    rbSize_->setChecked(true);
    modeLayout->addWidget(rbSize_);
    modeLayout->addWidget(rbStrain_);
    auto* modes = new QButtonGroup(this);
    // The ids are the numeric values of TScherrerMode; the idClicked handler casts them straight
    // to the mode.
    modes->addButton(rbSize_, 0);
    modes->addButton(rbStrain_, 1);

    // These controls share the grid layout that BuildAnodePanel filled: labels in column 3, fields
    // in column 4, and the mode box across both in rows 2 to 4. The empty column 5 takes the spare
    // width, so the fields stay together on the left.
    panel->addWidget(BuddyLabel(tr("&Shape factor K:"), redShapeFactorK_, top), 0, 3);
    panel->addWidget(redShapeFactorK_, 0, 4);
    panel->addWidget(BuddyLabel(tr("Calculation &based on:"), cmbCalcBasedOn_, top), 1, 3);
    panel->addWidget(cmbCalcBasedOn_, 1, 4);
    panel->addWidget(grbCalculate, 2, 3, 3, 2);
    panel->setColumnStretch(5, 1);

    // The grid.
    TCalculatorGrid* grid = sgdScherrerCalcResults_;
    SetUpCalculatorGrid(grid);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->BeforeKey = [this](QKeyEvent* event) { return GridKey(event); };
    // Passes on the text from before the edit as well, since the cell itself already holds the new
    // one.
    connect(grid, &TCalculatorGrid::CellTextEdited, this, [this] {
        rules_.CellEdited(sgdScherrerCalcResults_->Col(), sgdScherrerCalcResults_->Row(),
                          R(sgdScherrerCalcResults_->TextBeforeEdit()));
    });
    // Evaluates the row being left while the grid still reports its cell as current. With a return
    // to a cell pending, or rules_ busy, a second evaluation would run into the first.
    grid->BeforeCellPress = [this] {
        if (timRangeError_->isActive() || rules_.Busy) return;
        AssignCase();
    };

    // The bottom bar.
    auto* bottom = new QWidget(this);
    auto* bar = new QHBoxLayout(bottom);
    auto* cmdCopy = new QPushButton(tr("&Copy"), bottom);
    auto* cmdClear = new QPushButton(tr("Clear &Table"), bottom);
    chkStayOnTop_ = new QCheckBox(tr("Sta&y on Top"), bottom);
    chkStayOnTop_->setChecked(true);
    auto* cmdClose = new QPushButton(tr("Close"), bottom);
    cmdClose->setDefault(true);
    bar->addWidget(cmdCopy);
    bar->addWidget(cmdClear);
    bar->addWidget(chkStayOnTop_);
    bar->addStretch(1);
    bar->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(grid, 1);
    layout->addWidget(bottom);
    // A plain QWidget does not close on Escape as a QDialog does, hence the shortcut. Closing
    // hides the window, and hideEvent then drops the unfinished edits.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });

    // The timeout is delivered from the event loop, after the key or focus event that led to the
    // error has been handled. Moving the focus back at once would be undone by the rest of that
    // event.
    timRangeError_ = new QTimer(this);
    timRangeError_->setInterval(10);
    timRangeError_->setSingleShot(true);
    connect(timRangeError_, &QTimer::timeout, this, [this] {
        rules_.RangeTimerFired();
        sgdScherrerCalcResults_->setFocus();
        sgdScherrerCalcResults_->GoToCell(rules_.ReturnCol, rules_.ReturnRow);
    });

    // Entering a top-panel control, Copy or the stay-on-top box evaluates the current row.
    for (QWidget* w : std::initializer_list<QWidget*>{cmbAnodeMaterial_, btnOpenPeriodicTable_, redKAlpha1_, redKAlpha2_,
                                                      redKA2KA1Ratio_, redShapeFactorK_, cmbCalcBasedOn_, rbSize_, rbStrain_,
                                                      cmdCopy, chkStayOnTop_})
        w->installEventFilter(this);

    // activated is sent for a choice by the user and not for setCurrentIndex, so filling the box
    // from ShowRules does not start another calculation.
    connect(cmbAnodeMaterial_, &QComboBox::activated, this, [this](int index) {
        Change([&] {
            rules_.AnodeIndex = index;
            rules_.AnodeChanged();
        });
    });
    connect(cmbCalcBasedOn_, &QComboBox::activated, this, [this](int index) {
        Change([&] {
            rules_.CalcBasedOn = static_cast<TCalcLine>(index);
            rules_.AnodeChanged();
        });
    });
    // A value beyond its range is clamped as the field is left: the calculation takes the clamped
    // value the field shows, never the refused one.
    connect(redKA2KA1Ratio_, &QLineEdit::editingFinished, this, [this] { Change([this] { rules_.AnodeChanged(); }); });
    for (TWavelengthEdit* edit : {redKAlpha1_, redKAlpha2_})
        connect(edit, &QLineEdit::editingFinished, this, [this] { Change([this] { rules_.WavelengthLeft(); }); });
    connect(redShapeFactorK_, &QLineEdit::editingFinished, this, [this] { Change([this] { rules_.RecalculateAllRows(); }); });
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
        // A click on the mode already chosen also reports its id; it must not count as a change of
        // mode.
        if (static_cast<int>(rules_.Mode) == id) return;
        Change([&] { rules_.ModeChanged(static_cast<TScherrerMode>(id)); });
    });
    connect(btnOpenPeriodicTable_, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnOpenPeriodicTableClick(); }); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopyClick(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClearTableClick(); });
    connect(chkStayOnTop_, &QCheckBox::clicked, this, [this](bool checked) { ApplyStayOnTop(this, checked); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // Creation: Copper, K-Alpha1, ratio 0.5, K 0.9.
    redKA2KA1Ratio_->SetValue(0.5L);
    // ShowRules writes neither the ratio nor the shape factor. These two edits hold the values
    // themselves, and StoreEdits carries them into rules_ at the next Change.
    redShapeFactorK_->SetValue(0.9L);
    RunGuarded([this] { rules_.FormCreate(); });
    ShowRules();
    // The columns are measured after FormCreate and ShowRules, when the header texts are in place;
    // the window width below is in turn summed from these columns.
    FitColumns(false);
    ApplyStayOnTop(this, true);
    const int minHeight = 2 * grid->horizontalHeader()->sizeHint().height() + top->sizeHint().height() +
                          bottom->sizeHint().height() + 50;
    setMinimumSize(top->sizeHint().width() + 20, minHeight);
    // Wide enough for every column, as far as the screen allows.
    int columns = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                  layout->contentsMargins().left() + layout->contentsMargins().right();
    for (int c = 0; c < grid->ColCount(); ++c) columns += grid->columnWidth(c);
    const QScreen* s = owner ? owner->screen() : screen();
    const int room = s ? s->availableGeometry().width() : columns;
    // The wanted width is the largest of 560, the top panel plus 20 and the columns. It is cut to
    // the screen but never below the minimum: with columns of 620 and a narrower panel, a screen
    // of 1366 gives 620, and one of 600 gives 600 if the minimum allows.
    resize(std::max(minimumWidth(), std::min(std::max({560, top->sizeHint().width() + 20, columns}), room)), minHeight + 160);
    // changeEvent can arrive while the constructor is still running; until this flag is set it
    // must not measure a half-built grid.
    created_ = true;
}

// keepWider is false at creation and true after a font or style change. In the second case a
// column never shrinks, so a width the user has dragged wider survives: a column needing 97 that
// stands at 120 stays at 120.
void TfrmScherrerCalc::FitColumns(bool keepWider) {
    // The designed widths, wider where a header (the result column's in either mode) or the
    // widest cell text needs room in the grid's fonts.
    static constexpr int kWidths[] = {42, 90, 90, 95, 90, 95};
    TCalculatorGrid* grid = sgdScherrerCalcResults_;
    FitCalculatorGridRows(grid);
    const QString unable = Q(ResText(Res::ScherrerUnableToCalculate));
    std::vector<int> widths;
    // The second limit guards kWidths, which has six entries; a further grid column would need a
    // width of its own there.
    for (int c = 0; c < grid->ColCount() && c < 6; ++c) {
        int width = kWidths[c];
        if (c < 5) {
            width = std::max(width, ColumnFitWidth(*grid, grid->Cells(c, 0), c == 0 ? QStringLiteral("9999") : unable));
        } else {
            // Both captions of the result column are measured, whichever mode is on, so switching
            // the mode needs no new fit.
            for (const Res caption : {Res::ScherrerCrystalliteSize, Res::ScherrerLatticeStrain}) {
                const Res unit = caption == Res::ScherrerCrystalliteSize ? Res::ScherrerUnitSize : Res::ScherrerUnitStrain;
                width = std::max(width, ColumnFitWidth(*grid, Q(ResText(caption) + " " + ResText(unit)), unable));
            }
        }
        widths.push_back(keepWider ? std::max(width, grid->columnWidth(c)) : width);
    }
    grid->SetColumnWidths(widths);
}

void TfrmScherrerCalc::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (created_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) FitColumns(true);
}

// Row 0 holds the headers and column 0 is not for typing, so a position there, or none at all, is
// taken as 1.
void TfrmScherrerCalc::TakeCell() {
    rules_.CurCol = std::max(1, sgdScherrerCalcResults_->Col());
    rules_.CurRow = std::max(1, sgdScherrerCalcResults_->Row());
}

// Copies the four typed values. K-alpha is left out because the window only displays it.
void TfrmScherrerCalc::StoreEdits() {
    rules_.KAlpha1 = redKAlpha1_->Read();
    rules_.KAlpha2 = redKAlpha2_->Read();
    rules_.Ratio = static_cast<float>(redKA2KA1Ratio_->Value());
    rules_.ShapeFactorK = static_cast<float>(redShapeFactorK_->Value());
}

// The order matters: the step must see what the edits hold now and which cell is current, and
// ShowRules comes last because it overwrites the wavelength edits and moves the grid to the rules'
// cell. A step run without StoreEdits would work with old values, and ShowRules would then replace
// what was typed.
template <class F>
void TfrmScherrerCalc::Change(F&& change) {
    StoreEdits();
    TakeCell();
    RunGuarded([&] { change(); });
    ShowRules();
}

void TfrmScherrerCalc::ShowRules() {
    TScherrerCalculator& r = rules_;
    {
        // Blocks the signals of these controls while they are filled, so showing the rules cannot
        // start a new Change. The blockers end with the inner scope, before the grid is shown.
        const QSignalBlocker b1(cmbAnodeMaterial_), b2(cmbCalcBasedOn_), b3(redKAlpha1_), b4(redKAlpha2_);
        cmbAnodeMaterial_->setCurrentIndex(r.AnodeIndex);
        cmbCalcBasedOn_->setCurrentIndex(static_cast<int>(r.CalcBasedOn));
        redKAlpha1_->Show(r.KAlpha1);
        redKAlpha2_->Show(r.KAlpha2);
        // The first value tells whether there is a wavelength to show; a K-alpha of 0 or less
        // counts as none.
        redKAlpha_->Show({r.KAlpha > 0, r.KAlpha});
        for (TWavelengthEdit* edit : {redKAlpha1_, redKAlpha2_}) SetEditReadOnly(edit, r.WavelengthsReadOnly);
    }
    sgdScherrerCalcResults_->ShowData(r.CurCol, r.CurRow);
    // Starts the timer once for each pending error. Starting it again while it runs would begin
    // the 10 ms anew.
    if (r.RangeTimerActive && !timRangeError_->isActive()) timRangeError_->start();
}

void TfrmScherrerCalc::AssignCase() {
    Change([this] { rules_.AssignCase(); });
}

// Runs before the grid handles a key. Enter gives true once the row has been evaluated. A move key
// gives false, except when the evaluation leaves a range error pending: Down from a good row
// returns false, Down from a row out of range returns true.
bool TfrmScherrerCalc::GridKey(QKeyEvent* event) {
    // The cell to return to is noted only while no error is pending; otherwise a key pressed
    // before the timer fires would replace the cell at fault.
    if (!rules_.RangeTimerActive) {
        rules_.ReturnRow = sgdScherrerCalcResults_->Row();
        rules_.ReturnCol = std::max(1, sgdScherrerCalcResults_->Col());
    }
    // Tab and Shift+Tab go to the next (previous) cell as in any grid; the row is worked out by
    // Enter, by a move to another row and by leaving the grid.
    const int key = event->key();
    if (!IsEnter(key) && !IsMoveKey(key)) return false;
    // While the return to a cell is pending or rules_ is busy, the row is not evaluated a second
    // time.
    if (timRangeError_->isActive() || rules_.Busy) return false;
    Change([&] { rules_.AssignCase(); });
    if (rules_.RangeTimerActive) return true;
    return IsEnter(key);
}

// Evaluates the current row when a watched control gets the focus, then passes the event on so
// that the control still receives it. Clear Table and Close are not watched. The visibility test
// keeps focus changes of a hidden window from starting a calculation.
bool TfrmScherrerCalc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched != sgdScherrerCalcResults_ && isVisible()) AssignCase();
    return QWidget::eventFilter(watched, event);
}

void TfrmScherrerCalc::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sgdScherrerCalcResults_->setFocus();
}

void TfrmScherrerCalc::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;  // minimised: the typing goes on when it comes back
    // Runs outside Change on purpose: StoreEdits would take over the typing that is to be dropped.
    // ShowRules then puts the rules' own values back into the wavelength edits and the grid.
    rules_.AbandonEdits();
    ShowRules();
}

// The table is run first and Change only after a pick, so a cancelled table leaves the rules as
// they are. The K-beta of the picked element is not used here.
void TfrmScherrerCalc::btnOpenPeriodicTableClick() {
    const std::optional<TPickedElement> picked = PickFromPeriodicTable(periodicTable_, this);
    if (!picked) return;
    Change([&] { rules_.PeriodicTablePicked(true, picked->AtomicNumber, picked->KAlpha1, picked->KAlpha2); });
}

// Reads from rules_ without a Change of its own: when Copy takes the focus, the event filter has
// already evaluated the row being typed.
void TfrmScherrerCalc::cmdCopyClick() { QApplication::clipboard()->setText(Q(rules_.CopyText())); }

// Goes through Change so that the emptied table and the new current cell are shown at once.
void TfrmScherrerCalc::cmdClearTableClick() {
    Change([this] { rules_.ClearTable(); });
}

}  // namespace qv
