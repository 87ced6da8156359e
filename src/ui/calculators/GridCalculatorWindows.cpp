/*
 * Puts a tool window over a calculator's rules object: the widgets belong to the window, the rules
 * hold the wavelengths, column layout and current cell, and both work on the grid's data. Most
 * user actions run through Change, which copies the edits into the rules, performs the action and
 * shows the rules again. Because of that copy, code that writes a wavelength straight into the
 * rules has to call ShowRules before the next Change, or the old text in the edit wins. The two
 * calculators at the end pass in a factory for their rules, and the Bragg one adds a combo to the
 * top panel.
 */
#include "ui/calculators/GridCalculatorWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QHideEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/controls/Guarded.h"

namespace qv {

// The grid has to exist before makeRules receives its data, so the header must keep sgdCalculate_
// declared ahead of rules_. On destruction the rules go first and the grid follows with the
// QWidget base, so the rules do not outlive the data they were given.
TfrmCustomCalculator::TfrmCustomCalculator(QWidget* owner, const RulesFactory& makeRules, PeriodicTableFactory periodicTable)
    : QWidget(owner, Qt::Tool), sgdCalculate_(new TCalculatorGrid(this)), rules_(makeRules(sgdCalculate_->Data())),
      periodicTable_(std::move(periodicTable)) {
    // The top panel.
    auto* top = new QWidget(this);
    panel_ = new QGridLayout(top);
    // Passing true asks for the K-Beta edit; StoreEdits and ShowRules use redKBeta_ without a null
    // check and depend on it.
    const TAnodePanel anode = BuildAnodePanel(panel_, top, true);
    cmbAnodeMaterial_ = anode.Anode;
    btnOpenPeriodicTable_ = anode.PeriodicTable;
    redKAlpha1_ = anode.KAlpha1;
    redKAlpha2_ = anode.KAlpha2;
    redKBeta_ = anode.KBeta;
    redKAlpha_ = anode.KAlpha;
    redKA2KA1Ratio_ = anode.Ratio;
    clbVisibleColumns_ = new QListWidget(top);
    panel_->addWidget(new QLabel(tr("Visible columns:"), top), 0, 3);
    // The list spans rows 1 to 6, beside the wavelength and ratio rows and the row 6 that the
    // Bragg calculator fills later.
    panel_->addWidget(clbVisibleColumns_, 1, 3, 6, 1);
    panel_->setColumnStretch(4, 1);

    // The grid.
    SetUpCalculatorGrid(sgdCalculate_);
    FitColumnsToFont();

    // The bottom bar.
    auto* bottom = new QWidget(this);
    auto* bar = new QHBoxLayout(bottom);
    auto* cmdCopy = new QPushButton(tr("&Copy"), bottom);
    auto* cmdClear = new QPushButton(tr("Clear &Table"), bottom);
    auto* cmdDefault = new QPushButton(tr("Columns to &Default"), bottom);
    chkStayOnTop_ = new QCheckBox(tr("Sta&y on Top"), bottom);
    chkStayOnTop_->setChecked(true);
    auto* cmdClose = new QPushButton(tr("Close"), bottom);
    bar->addWidget(cmdCopy);
    bar->addWidget(cmdClear);
    bar->addWidget(cmdDefault);
    bar->addWidget(chkStayOnTop_);
    bar->addStretch(1);
    bar->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(sgdCalculate_, 1);
    layout->addWidget(bottom);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });

    // The anode panel.
    connect(cmbAnodeMaterial_, &QComboBox::activated, this, [this](int index) {
        // QComboBox emits activated for the user's choice and not for setCurrentIndex, so
        // ShowRules can set the index without coming back here.
        Change([&] {
            rules_->AnodeIndex = index;
            rules_->AnodeChanged();
        });
    });
    connect(btnOpenPeriodicTable_, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnOpenPeriodicTableClick(); }); });
    // A value beyond its range is clamped as the field is left: the calculation takes the clamped
    // value the field shows, never the refused one.
    for (TRealEdit* edit : {static_cast<TRealEdit*>(redKAlpha1_), static_cast<TRealEdit*>(redKAlpha2_), redKA2KA1Ratio_})
        connect(edit, &QLineEdit::editingFinished, this, [this] { Change([this] { rules_->WavelengthLeft(false); }); });
    // K-Beta passes true where the other edits pass false, which tells the rules which field was
    // left.
    connect(redKBeta_, &QLineEdit::editingFinished, this, [this] { Change([this] { rules_->WavelengthLeft(true); }); });
    connect(clbVisibleColumns_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = clbVisibleColumns_->row(item);
        const bool checked = item->checkState() == Qt::Checked;
        // itemChanged reports other changes of an item as well as its check mark, so only a state
        // that differs from the rules counts as a click.
        if (i >= 0 && i < static_cast<int>(rules_->VisibleItems.size()) && rules_->VisibleItems[static_cast<std::size_t>(i)] != checked)
            Change([&] { rules_->SetItemVisible(i, checked); });
    });

    // The grid's editing protocol.
    connect(sgdCalculate_, &TCalculatorGrid::CellTextEdited, this,
            [this](const QString& text) {
                // The rules get the new text together with the text from before the edit, which
                // the grid has already overwritten in its cell.
                Change([&] { rules_->CellEdited(R(text), R(sgdCalculate_->TextBeforeEdit())); });
            });
    connect(sgdCalculate_, &TCalculatorGrid::NavigationKeyReleased, this,
            [this](TGridKey key) { Change([&] { rules_->KeyReleased(key); }); });
    connect(sgdCalculate_, &TCalculatorGrid::CellPressed, this, [this](int row) { Change([&] { rules_->MousePressed(row); }); });
    // A press on the header is passed on as row 0, the header's own row number; cell presses carry
    // their own row.
    connect(sgdCalculate_, &TCalculatorGrid::HeaderPressed, this, [this] { Change([&] { rules_->MousePressed(0); }); });
    // Called without Change, so the window is not shown anew while the sort is about to start.
    connect(sgdCalculate_, &TSortGrid::OnBeginSort, this, [this] { rules_->BeforeSort(); });
    connect(sgdCalculate_, &TSortGrid::OnEndSort, this, [this] {
        // The grid places its current cell after the sort; the entry row comes back afterwards.
        if (sortPending_) return;
        // Several end-of-sort signals before the timer fires lead to one AfterSort. The flag is
        // cleared before the call, so a sort started from then on is handled again.
        sortPending_ = true;
        QTimer::singleShot(0, this, [this] {
            sortPending_ = false;
            Change([this] { rules_->AfterSort(); });
        });
    });
    connect(sgdCalculate_, &TSortGrid::OnColumnMoved, this, [this](int from, int to) { Change([&] { rules_->ColumnMoved(from, to); }); });
    // The widths go straight into the rules, so dragging a column border does not refill the
    // window. Both bounds are checked because the grid's column count and the size of ColWidths
    // are kept separately.
    connect(sgdCalculate_, &TSortGrid::OnColumnWidthsChanged, this, [this] {
        for (int c = 0; c < sgdCalculate_->ColCount() && c < static_cast<int>(rules_->ColWidths.size()); ++c)
            rules_->ColWidths[static_cast<std::size_t>(c)] = sgdCalculate_->columnWidth(c);
    });

    // The bottom bar.
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopyToClipBoardClick(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClearTableClick(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdFactoryDefaultClick(); });
    connect(chkStayOnTop_, &QCheckBox::clicked, this, [this](bool checked) { ApplyStayOnTop(this, checked); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // Runs once the widgets and rules exist, because it fills the column list and shows the rules;
    // the sizes below need the ColWidths they hold by then.
    FormCreate();
    const int minHeight = 2 * sgdCalculate_->horizontalHeader()->sizeHint().height() + top->sizeHint().height() +
                          bottom->sizeHint().height() + 50;
    setMinimumSize(std::max(top->sizeHint().width(), bottom->sizeHint().width()) + 25, minHeight);
    // Wide enough for every column of the layout, as far as the screen allows.
    int columns = 2 * sgdCalculate_->frameWidth() + sgdCalculate_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                  layout->contentsMargins().left() + layout->contentsMargins().right();
    for (const int width : rules_->ColWidths) columns += width;
    const QScreen* s = owner ? owner->screen() : screen();
    const int room = s ? s->availableGeometry().width() : columns;
    // The width is at least 760 and grows with the columns up to the screen's room, but the
    // minimum width wins over both. With a smaller minimum, columns needing 900 on a screen with
    // 800 free give 800, and columns needing 500 give 760.
    resize(std::max(minimumWidth(), std::min(std::max(760, columns), room)), minHeight + 180);
    // Set last, so that font and style events arriving during construction are ignored by
    // changeEvent.
    created_ = true;
}

TfrmCustomCalculator::~TfrmCustomCalculator() {
    // A destructor must not throw: a layout that cannot be stored is reported, not lost silently.
    try {
        rules_->SaveColumnLayout();
    } catch (const AssertionFailure& e) {
        ShowError(e.what());  // a destructor: the defect is reported here, it cannot go on
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// Measures each column kind's header and widest text with the grid's current fonts. The position
// in the vector is the kind's number, so no kind may be skipped.
void TfrmCustomCalculator::FitColumnsToFont() {
    std::vector<int> fits;
    for (int kind = 0; kind < rules_->KindCount(); ++kind)
        fits.push_back(ColumnFitWidth(*sgdCalculate_, Q(rules_->KindHeader(kind)), Q(rules_->KindWidestText(kind))));
    rules_->SetFitWidths(std::move(fits));
}

// Refits the rows first, then the column widths in the rules, and lets ShowRules hand the result
// to the grid.
void TfrmCustomCalculator::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (!created_ || (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange)) return;
    FitCalculatorGridRows(sgdCalculate_);
    FitColumnsToFont();
    ShowRules();
}

void TfrmCustomCalculator::FormCreate() {
    rules_->FormCreate();
    {
        const QSignalBlocker block(clbVisibleColumns_);
        clbVisibleColumns_->clear();
        // Kinds 0 and 1 get no check box, so list row i stands for kind i + 2: with seven kinds
        // the list has five rows, and row 0 is kind 2. VisibleItems is indexed by the list row,
        // not by the kind.
        for (int kind = 2; kind < rules_->KindCount(); ++kind) {
            auto* item = new QListWidgetItem(Q(rules_->KindHeader(kind)), clbVisibleColumns_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Setting a check state is what makes the item show a box; the real states come from
            // ShowRules below.
            item->setCheckState(Qt::Unchecked);
        }
    }
    ShowRules();
    ApplyStayOnTop(this, chkStayOnTop_->isChecked());
}

// The edits are stored first because ShowRules at the end overwrites them, and typed values would
// be lost. The current cell is raised to at least column 1 and row 1, which keeps the fixed column
// and the header out of the rules' reach. The template's body is in this source, so a calculator
// written in another source has nothing to instantiate.
template <class F>
void TfrmCustomCalculator::Change(F&& change) {
    StoreEdits();
    rules_->CurCol = std::max(1, sgdCalculate_->Col());
    rules_->CurRow = std::max(1, sgdCalculate_->Row());
    RunGuarded([&] { change(); });
    ShowRules();
}

// K-Alpha is left out: its edit is read-only and shows what the rules hold.
void TfrmCustomCalculator::StoreEdits() {
    rules_->KAlpha1 = redKAlpha1_->Read();
    rules_->KAlpha2 = redKAlpha2_->Read();
    rules_->KBeta = redKBeta_->Read();
    rules_->Ratio = static_cast<float>(redKA2KA1Ratio_->Value());
}

void TfrmCustomCalculator::ShowRules() {
    TGridCalculator& r = *rules_;
    {
        // Blocked signals keep values set by the program from being taken for the user's input.
        const QSignalBlocker b1(cmbAnodeMaterial_), b2(redKAlpha1_), b3(redKAlpha2_), b4(redKBeta_), b5(redKA2KA1Ratio_);
        cmbAnodeMaterial_->setCurrentIndex(r.AnodeIndex);
        redKAlpha1_->Show(r.KAlpha1);
        redKAlpha2_->Show(r.KAlpha2);
        redKBeta_->Show(r.KBeta);
        redKAlpha_->Show(r.KAlpha);
        redKA2KA1Ratio_->SetValue(r.Ratio);
        for (TWavelengthEdit* edit : {redKAlpha1_, redKAlpha2_, redKBeta_}) SetEditReadOnly(edit, r.WavelengthsReadOnly);
    }
    {
        const QSignalBlocker block(clbVisibleColumns_);
        // The smaller of the two counts limits the loop, so a list and a VisibleItems of different
        // lengths do no harm.
        for (int i = 0; i < clbVisibleColumns_->count() && i < static_cast<int>(r.VisibleItems.size()); ++i)
            clbVisibleColumns_->item(i)->setCheckState(r.VisibleItems[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    }
    sgdCalculate_->setEnabled(r.GridEnabled);
    sgdCalculate_->setBackgroundRole(r.GridEnabled ? QPalette::Base : QPalette::Button);
    sgdCalculate_->ShowData(r.CurCol, r.CurRow);
    sgdCalculate_->SetColumnWidths(r.ColWidths);
}

void TfrmCustomCalculator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window; they
    // must not apply the anode again or move the focus.
    if (event->spontaneous()) return;
    if (!placed_) {
        placed_ = true;
        CentreWindow(*this);
    }
    // Change reads the edits first, so defaults given through the setters arrive here by way of
    // the text they left in the edits.
    Change([this] { rules_->AnodeChanged(); });
    sgdCalculate_->setFocus();
}

void TfrmCustomCalculator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;  // minimised: the typing goes on when it comes back
    // Called without Change, which would first copy the unfinished edits into the rules.
    rules_->AbandonEdit();
    ShowRules();
}

// Like the setters below, it shows the rules at once, because the next Change reads the edits back
// and would otherwise restore the former values.
void TfrmCustomCalculator::SetAnodeMaterial(int code) {
    rules_->SetAnodeMaterial(code);
    ShowRules();
}

void TfrmCustomCalculator::SetKAlpha1(float value) {
    rules_->KAlpha1 = {true, value};
    ShowRules();
}

void TfrmCustomCalculator::SetKAlpha2(float value) {
    rules_->KAlpha2 = {true, value};
    ShowRules();
}

void TfrmCustomCalculator::SetKBeta(float value) {
    rules_->KBeta = {true, value};
    ShowRules();
}

void TfrmCustomCalculator::SetKAlpha2KAlpha1Ratio(float value) {
    rules_->Ratio = value;
    ShowRules();
}

void TfrmCustomCalculator::btnOpenPeriodicTableClick() {
    // The picker runs before Change, so the edits and the current cell are read after it has
    // closed. A cancelled pick is reported too, with false and zeros.
    const std::optional<TPickedElement> picked = PickFromPeriodicTable(periodicTable_, this);
    Change([&] {
        if (picked) rules_->PeriodicTablePicked(true, picked->AtomicNumber, picked->KAlpha1, picked->KAlpha2, picked->KBeta);
        else rules_->PeriodicTablePicked(false, 0, 0, 0, 0);
    });
}

void TfrmCustomCalculator::cmdCopyToClipBoardClick() { QApplication::clipboard()->setText(Q(rules_->CopyText())); }

void TfrmCustomCalculator::cmdClearTableClick() {
    Change([this] { rules_->ClearTable(); });
}

void TfrmCustomCalculator::cmdFactoryDefaultClick() {
    Change([this] { rules_->FactoryDefault(); });
}

// ---- The two calculators --------------------------------------------------------------------------------

TfrmBraggCalculator::TfrmBraggCalculator(QWidget* owner, TUserSettings& settings, PeriodicTableFactory periodicTable)
    : TfrmCustomCalculator(
          owner, [&settings](GridData& grid) { return std::make_unique<TBraggCalculator>(grid, settings); },
          std::move(periodicTable)) {
    setWindowTitle(tr("Bragg Calculator"));
    setObjectName(QStringLiteral("frmBraggCalculator"));
    cmbPosBasedOn_ = new QComboBox(this);
    // The handler below casts the combo's index to TCalcLine, so the order of this list has to
    // match the enumerators' values.
    for (const TCalcLine line : {TCalcLine::KAlpha1, TCalcLine::KAlpha2, TCalcLine::KAlpha, TCalcLine::KBeta})
        cmbPosBasedOn_->addItem(Q(CalcLineName(line)));
    // The base constructor has already filled rows 0 to 5 of the panel: anode, three wavelengths,
    // K-Alpha and ratio. Row 6 is the first one free.
    panel_->addWidget(BuddyLabel(tr("&Positions based on:"), cmbPosBasedOn_, this), 6, 0);
    panel_->addWidget(cmbPosBasedOn_, 6, 1);
    connect(cmbPosBasedOn_, &QComboBox::activated, this,
            [this](int index) { Change([&] { Bragg().SetPosBasedOn(static_cast<TCalcLine>(index)); }); });
}

// The base constructor calls the factory while it runs, and the lambda hands the rules a reference
// to settings.
TfrmAlphaBetaCalculator::TfrmAlphaBetaCalculator(QWidget* owner, TUserSettings& settings,
                                                 PeriodicTableFactory periodicTable)
    : TfrmCustomCalculator(
          owner, [&settings](GridData& grid) { return std::make_unique<TAlphaBetaCalculator>(grid, settings); },
          std::move(periodicTable)) {
    setWindowTitle(tr("Alpha / Beta Calculator"));
    setObjectName(QStringLiteral("frmAlphaBetaCalculator"));
}

}  // namespace qv
