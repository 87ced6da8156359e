/*
 * Builds the windows for listing a pattern's peaks, changing its RIR, deleting a pattern by code
 * and adding a user pattern, and turns their widget contents into calls on the rule functions.
 * Each constructor creates its controls and connects them, with the button row from a shared
 * helper. In the RIR, delete and add dialogs the OK handler hands the input to a rule function or
 * model, and its result decides whether the dialog closes. The add dialog has the most internal
 * flow: a space group choice sets the crystal system, the system decides which cell fields are
 * locked, and typed cell values update the volume. The peak window reads its public fields anew on
 * each show.
 */
#include "ui/refdb/PatternDialogs.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/ListExport.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferencePattern.h"
#include "ui/common/QtText.h"
#include "ui/controls/NumEdit.h"

namespace qv {

namespace {

// Drops the empty lines at the end but keeps those between texts: "a", "", "b", "" gives "a", "",
// "b". An empty edit splits into one empty string, which is dropped too, so the result is then an
// empty list.
QStringList Lines(const QPlainTextEdit* edit) {
    QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

std::vector<std::string> ToLines(const QPlainTextEdit* edit) {
    std::vector<std::string> out;
    for (const QString& line : Lines(edit)) out.push_back(R(line));
    return out;
}

// The lower limit is fixed at 0, so a field that has to let negative values through, such as the
// one in ModifyRIRDialog, is set up by hand instead.
TRealEdit* RealEdit(QWidget* parent, const char* format, long double max) {
    auto* e = new TRealEdit(parent);
    e->SetFormatString(QString::fromLatin1(format));
    e->SetMinValue(0);
    e->SetMaxValue(max);
    e->SetValidate(true);
    e->SetValue(0);
    return e;
}

// Makes a field read-only and gives it the button colour, or undoes both. The colour comes from
// the application's palette and not from the field's own, which an earlier lock may have changed,
// so repeated calls in either direction end in the right colour.
void SetLocked(QWidget* edit, bool locked) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setReadOnly(locked);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(locked ? QPalette::Button : QPalette::Base));
    edit->setPalette(palette);
}

// "OK" and Cancel at the right of a button row of their own.
struct OkCancelRow {
    // The order of the members matters: callers unpack the row as [ok, cancel, buttons]. Both
    // buttons have the same type, so swapping them here would still compile and would exchange
    // their actions.
    QPushButton* Ok;
    QPushButton* Cancel;
    QHBoxLayout* Layout;
};
// The buttons belong to Owner, but the layout has no parent until the caller adds it to its own
// layout, which each caller must do. No signals are connected here.
OkCancelRow MakeOkCancelRow(QWidget* Owner) {
    OkCancelRow row{new QPushButton(QStringLiteral("OK"), Owner), new QPushButton(Q(ResText(Res::RpdCancel)), Owner),
                    new QHBoxLayout};
    // The stretch comes first and takes the free width, which pushes the buttons to the right. A
    // button added by the caller later, such as "Copy", lands to the right of Cancel.
    row.Layout->addStretch();
    row.Layout->addWidget(row.Ok);
    row.Layout->addWidget(row.Cancel);
    return row;
}

// The design widths of the pattern-lines columns: the least each column gets.
constexpr int kLineColumnWidths[] = {42, 60, 67, 58, 50};

}  // namespace

// ---- Pattern lines ---------------------------------------------------------------------------------------------

PatternLinesWindow::PatternLinesWindow(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Reference Pattern Peaks"));
    // These flags replace the dialog's defaults as a whole, so the title bar and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The two rows are only a start, since ReNewGrid sets the row count. The five columns are
    // final: ReNewGrid's loops and kLineColumnWidths count on exactly this number.
    grid_ = new QTableWidget(2, 5, this);
    grid_->verticalHeader()->hide();
    // Both built-in headers are hidden because row 0 and column 0 of the cells serve as headers.
    // That also lets the copy take the header texts like any other cell.
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->setWordWrap(false);
    for (int c = 0; c < 5; ++c) grid_->setColumnWidth(c, kLineColumnWidths[c]);
    const OkCancelRow row = MakeOkCancelRow(this);
    ok_ = row.Ok;
    cancel_ = row.Cancel;
    auto* copy = new QPushButton(QStringLiteral("&Copy"), this);
    QHBoxLayout* buttons = row.Layout;
    buttons->addWidget(copy);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(330, 380);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, &PatternLinesWindow::cmdCopyClick);
}

// Rebuilds caption, cells and widths from Pattern, Wavelength and LinesInfo, so these must be set
// before the call. Anything typed into the cells is lost.
void PatternLinesWindow::ReNewGrid() {
    setWindowTitle(Q(PatternLinesCaption(Pattern)));
    const ListGrid rows = PatternLinesRows(Pattern, Wavelength, LinesInfo);
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < 5; ++c) {
            // Five cells are read from each row without a check, so PatternLinesRows must deliver
            // at least five per row. The grid takes ownership of the item in setItem.
            auto* item = new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            // The parentheses around the choice are needed, because | binds tighter than ?: and
            // the vertical centring would otherwise apply to the right-aligned case only.
            item->setTextAlignment((r == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
            if (r == 0 || c == 0) {
                item->setBackground(palette().color(QPalette::Button));
                // With only the enabled flag set, header cells can be neither selected nor edited,
                // even while the other cells are editable.
                item->setFlags(Qt::ItemIsEnabled);
            }
            grid_->setItem(r, c, item);
        }
    // The design widths are the least; a column widens to its header in the font in use, and the
    // window to its columns, so no header is cut off.
    int total = 0;
    for (int c = 0; c < 5; ++c) {
        // The item is null when there are no rows; the text width then counts as 0 and the design
        // width or the padding decides.
        const QTableWidgetItem* header = grid_->item(0, c);
        const int text = header ? grid_->fontMetrics().horizontalAdvance(header->text()) : 0;
        // The width of "XX" is padding around the header. With a padding of 16 pixels, a header of
        // 30 needs 46: column 0 grows from 42 to 46, while column 1 keeps its 60.
        grid_->setColumnWidth(c, std::max(kLineColumnWidths[c], text + grid_->fontMetrics().horizontalAdvance(QStringLiteral("XX"))));
        total += grid_->columnWidth(c);
    }
    // Adds up the columns, both frame edges, room for the vertical scroll bar whether it shows or
    // not, and the part of the window outside the grid. With columns of 300, a frame of 1, a
    // scroll bar of 15, a window of 330 and a grid of 308, that is 300 + 2 + 15 + 22 = 339.
    const int needed = total + 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width() +
                       (width() - grid_->width());
    // The window is only ever widened here, so a larger size chosen by the user survives a
    // rebuild.
    if (width() < needed) resize(needed, height());
}

// hideEvent puts the two buttons back to their defaults, so a viewer has to call this again before
// each opening. The grid settings made here stay.
void PatternLinesWindow::ShowAsViewer() {
    ok_->setVisible(false);
    cancel_->setText(Q(ResText(Res::RpdClose)));
    QPalette palette = grid_->palette();
    // The cells take the same colour as the header cells, which marks the whole list as not
    // editable.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    grid_->setPalette(palette);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Reads the cells on display and not the pattern, so the copy matches the screen, edits included.
void PatternLinesWindow::cmdCopyClick() {
    ListGrid cells(static_cast<std::size_t>(grid_->rowCount()));
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) {
            const QTableWidgetItem* item = grid_->item(r, c);
            // A cell without an item is copied as an empty text, which keeps the later columns of
            // its row in place.
            cells[static_cast<std::size_t>(r)].push_back(item ? R(item->text()) : std::string());
        }
    QApplication::clipboard()->setText(Q(GridToText(cells, "\t")));
}

// The grid is filled before the base class handles the event, so the window appears with current
// rows. The fields must therefore be set before the window is shown, even if the opener does not
// call ReNewGrid itself.
void PatternLinesWindow::showEvent(QShowEvent* event) {
    ReNewGrid();
    QDialog::showEvent(event);
}

void PatternLinesWindow::hideEvent(QHideEvent* event) {
    // The next opener finds the default buttons.
    ok_->setVisible(true);
    cancel_->setText(Q(ResText(Res::RpdCancel)));
    QDialog::hideEvent(event);
}

// ---- Modify RIR --------------------------------------------------------------------------------------------------

ModifyRIRDialog::ModifyRIRDialog(TReferencePattern& Pattern, QWidget* Parent) : QDialog(Parent), pattern_(Pattern) {
    setWindowTitle(QStringLiteral("Modify RIR"));
    auto* label = new QLabel(Q(ModifyRIRLabel(Pattern)), this);
    edit_ = new TRealEdit(this);
    edit_->SetFormatString(QStringLiteral("%1.2f"));
    // At most the largest RIR: a larger value is cut to it when the field is left (with the
    // beep and the warning colour). A negative value reaches the OK, which refuses it.
    edit_->SetMinValue(-100);
    edit_->SetMaxValue(kMaxRIR);
    edit_->SetValidate(true);
    edit_->SetValue(Pattern.GetRIR());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&RIR value:"), edit_);
    const auto [ok, cancel, buttons] = MakeOkCancelRow(this);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &ModifyRIRDialog::cmdOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ModifyRIRDialog::cmdOKClick() {
    // The value as leaving the field makes it, also when OK is reached without that.
    edit_->Reformat();
    // A false result leaves the dialog open with the typed value, ready to be corrected.
    if (ModifyRIR(pattern_, static_cast<float>(edit_->Value()))) accept();
}

// ---- Delete a pattern ------------------------------------------------------------------------------------------------

DeleteReferencePatternDialog::DeleteReferencePatternDialog(TReferenceDatabase& Database, QWidget* Parent)
    : QDialog(Parent), database_(Database) {
    setWindowTitle(QStringLiteral("Delete Reference Pattern"));
    edit_ = new QLineEdit(this);
    // Only the kind of character is checked, not the form of a code: an empty text or "--" passes
    // as well and reaches the model on OK.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), edit_));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Reference &code:"), edit_);
    const auto [ok, cancel, buttons] = MakeOkCancelRow(this);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &DeleteReferencePatternDialog::cmdOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    edit_->setFocus();
}

void DeleteReferencePatternDialog::cmdOKClick() {
    // Override cursors form a stack, so this call needs exactly one matching restore. The restore
    // comes before the outcome is handled, so the dialog is usable again with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto outcome = model_.Delete(database_, R(edit_->text()));
    QApplication::restoreOverrideCursor();
    // Cancelled and Closed both end the dialog but give the opener different results, Rejected and
    // Accepted. StayOpen returns the focus to the code for another try.
    switch (outcome) {
        case TfrmDeleteReferencePatternModel::Outcome::StayOpen: edit_->setFocus(); break;
        case TfrmDeleteReferencePatternModel::Outcome::Cancelled: reject(); break;
        case TfrmDeleteReferencePatternModel::Outcome::Closed: accept(); break;
    }
}

// ---- Subfiles ------------------------------------------------------------------------------------------------------

SelectSubfilesDialog::SelectSubfilesDialog(std::int32_t Bits, QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Select Subfiles"));
    list_ = new QListWidget(this);
    // Row i stands for bit i, here and in Bits(). The list must therefore stay unsorted, and there
    // can be at most 32 names.
    const std::vector<std::string> names = SubfileDescriptions();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(Q(names[i]), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The cast to unsigned makes the shift well defined in the top bit too. Bits = 5 (binary
        // 101) checks rows 0 and 2.
        item->setCheckState(((static_cast<std::uint32_t>(Bits) >> i) & 1u) ? Qt::Checked : Qt::Unchecked);
    }
    const auto [ok, cancel, buttons] = MakeOkCancelRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 420);
}

// Rebuilds the set from the check marks alone: rows 0 and 3 give 1 + 8 = 9. A bit passed to the
// constructor that has no row is not returned.
std::int32_t SelectSubfilesDialog::Bits() const {
    std::uint32_t bits = 0;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked) bits |= 1u << i;
    return static_cast<std::int32_t>(bits);
}

// ---- Add a user pattern ------------------------------------------------------------------------------------------------

EditReferencePatternDialog::EditReferencePatternDialog(const TPeakTable& Peaks, float KAlpha1, float KAlpha2,
                                                       float Ratio, std::string SystemFolder, QWidget* Parent)
    : QDialog(Parent), peaks_(Peaks), kAlpha1_(KAlpha1), kAlpha2_(KAlpha2), ratio_(Ratio),
      systemFolder_(std::move(SystemFolder)), pattern_(std::make_unique<TReferencePattern>()) {
    setWindowTitle(QStringLiteral("Add User Reference Pattern"));
    name_ = new QLineEdit(this);
    formula_ = new QLineEdit(this);
    mineral_ = new QLineEdit(this);
    color_ = new QLineEdit(this);
    rir_ = RealEdit(this, "%1.2f", 100);
    quality_ = new QComboBox(this);
    // Input() stores the index of the entry as the quality mark, so the entries must be added in
    // the order of the marks.
    for (int q = 0; q < kQualityMarkCount; ++q) quality_->addItem(Q(QualityMarkName(q)));
    subfiles_ = new QLineEdit(this);
    subfiles_->setReadOnly(true);
    auto* subfilesButton = new QPushButton(QStringLiteral("&Subfiles..."), this);
    system_ = new QComboBox(this);
    // The position in the list is the system's number for ApplyCrystalSystemRule, ChooseSpaceGroup
    // and Input(), so the order must not change.
    for (int s = 0; s < 8; ++s) system_->addItem(Q(CrystalSystemName(s)));
    spaceGroup_ = new QComboBox(this);
    spaceGroup_->setEditable(true);
    // A typed symbol is looked up in cmbSpaceGroupExit and must not become a new entry of the
    // list.
    spaceGroup_->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& symbol : SpaceGroupSymbols(systemFolder_)) spaceGroup_->addItem(Q(symbol));
    // Filling an empty combo box selects its first entry. Index and text are reset so that the
    // dialog opens without a space group.
    spaceGroup_->setCurrentIndex(-1);
    spaceGroup_->setEditText(QString());
    spaceGroupNumber_ = new QLineEdit(QStringLiteral("0"), this);
    spaceGroupNumber_->setReadOnly(true);
    // The order a, b, c, alpha, beta, gamma is that of cell_, and the cell rule, the volume and
    // Input() all address the values by this position.
    const char* cellCaptions[] = {"&a [\u00C5]:", "&b [\u00C5]:", "&c [\u00C5]:",
                                  "alp&ha [\u00B0]:", "be&ta [\u00B0]:", "&gamma [\u00B0]:"};
    // The first three fields are lengths with a limit of 200, the last three are angles with a
    // limit of 180.
    for (int i = 0; i < 6; ++i) cell_[static_cast<std::size_t>(i)] = RealEdit(this, "%1.5f", i < 3 ? 200 : 180);
    volume_ = RealEdit(this, "%1.2f", 1e9);
    volume_->setReadOnly(true);
    density_ = RealEdit(this, "%1.2f", 2000);
    z_ = new TIntegerEdit(this);
    z_->SetMinValue(0);
    z_->SetMaxValue(200);
    z_->SetValidate(true);
    z_->SetValue(0);
    comment_ = new QPlainTextEdit(this);
    literature_ = new QPlainTextEdit(this);
    used_ = new QComboBox(this);
    // Input() casts the index to UsedPeaks, so the entries must follow the values of that
    // enumeration.
    used_->addItems({QStringLiteral("Included Peaks"), QStringLiteral("Excluded Peaks"), QStringLiteral("All Peaks")});
    used_->setCurrentIndex(2);

    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Common &name:"), name_);
    left->addRow(QStringLiteral("Chemical &formula:"), formula_);
    left->addRow(QStringLiteral("&Mineral name:"), mineral_);
    left->addRow(QStringLiteral("C&ompound color:"), color_);
    left->addRow(QStringLiteral("&Ref. Int. Ratio [I/Ic]:"), rir_);
    left->addRow(QStringLiteral("&Quality mark:"), quality_);
    auto* subfileRow = new QHBoxLayout;
    subfileRow->addWidget(subfilesButton);
    subfileRow->addWidget(subfiles_);
    left->addRow(subfileRow);
    left->addRow(QStringLiteral("Comm&ent:"), comment_);
    left->addRow(QStringLiteral("&Literature:"), literature_);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Cr&ystal system:"), system_);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(spaceGroup_, 1);
    groupRow->addWidget(new QLabel(QStringLiteral("No.:"), this));
    groupRow->addWidget(spaceGroupNumber_);
    spaceGroupNumber_->setMaximumWidth(50);
    auto* groupLabel = new QLabel(QStringLiteral("S&pace group:"), this);
    groupLabel->setBuddy(spaceGroup_);
    right->addRow(groupLabel, groupRow);
    for (int i = 0; i < 6; ++i) right->addRow(QString::fromUtf8(cellCaptions[i]), cell_[static_cast<std::size_t>(i)]);
    right->addRow(QStringLiteral("Cell volume [\u00C5**3]:"), volume_);
    right->addRow(QStringLiteral("&Density [g/cm**3]:"), density_);
    right->addRow(QStringLiteral("&Z:"), z_);
    right->addRow(QStringLiteral("&Use:"), used_);
    const auto [ok, cancel, buttons] = MakeOkCancelRow(this);
    ok->setDefault(true);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(subfilesButton, &QPushButton::clicked, this, [this] {
        // The selection starts from the current bits, and these change only after OK.
        SelectSubfilesDialog select(subfileBits_, this);
        if (select.exec() == QDialog::Accepted) SetSubfiles(select.Bits());
    });
    connect(spaceGroup_->lineEdit(), &QLineEdit::editingFinished, this, &EditReferencePatternDialog::cmbSpaceGroupExit);
    // activated comes only from a choice by the user, so the texts set in cmbSpaceGroupExit do not
    // call it again.
    connect(spaceGroup_, &QComboBox::activated, this, [this] { cmbSpaceGroupExit(); });
    // This signal also fires when code sets the index. applying_ holds it back while
    // cmbSpaceGroupExit is still changing the system box.
    connect(system_, &QComboBox::currentIndexChanged, this, [this] {
        if (!applying_) cmbCrystalSystemChange();
    });
    for (TRealEdit* e : cell_)
        connect(e, &QLineEdit::textEdited, this, [this] { redCellAChange(); });
    connect(formula_, &QLineEdit::editingFinished, this, &EditReferencePatternDialog::edtFormulaExit);
    connect(ok, &QPushButton::clicked, this, &EditReferencePatternDialog::cmdOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only declares TReferencePattern, and the unique_ptr needs the
// complete type to delete it.
EditReferencePatternDialog::~EditReferencePatternDialog() = default;

// The field shows just a summary; Input() takes the bits. Changing both here keeps them in step.
void EditReferencePatternDialog::SetSubfiles(std::int32_t Bits) {
    subfileBits_ = Bits;
    subfiles_->setText(Q(SubfilesSummary(Bits)));
}

// Looks up the typed or chosen symbol and carries the result on to number, crystal system and cell
// fields. A symbol that is found is replaced by the spelling of the lookup; one that is not keeps
// its text and gets the number 0.
void EditReferencePatternDialog::cmbSpaceGroupExit() {
    const SpaceGroupChoice choice = ChooseSpaceGroup(R(spaceGroup_->currentText()), systemFolder_);
    applying_ = true;
    if (choice.Found) {
        spaceGroup_->setEditText(Q(choice.Symbol));
        spaceGroupNumber_->setText(QString::number(choice.Number));
    } else {
        spaceGroupNumber_->setText(QStringLiteral("0"));
    }
    system_->setCurrentIndex(choice.SystemIndex);
    system_->setEnabled(choice.SystemChoosable);
    QPalette palette = system_->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(choice.SystemChoosable ? QPalette::Base : QPalette::Button));
    system_->setPalette(palette);
    applying_ = false;
    // Called directly, because the signal was held back and would not fire at all if the index
    // stayed the same. The cell rule thus runs exactly once per lookup.
    cmbCrystalSystemChange();
}

// Passes all six values through the rule, which changes them in place and reports which are
// locked.
void EditReferencePatternDialog::cmbCrystalSystemChange() {
    CellValues cell{};
    for (std::size_t i = 0; i < 6; ++i) cell[i] = static_cast<double>(cell_[i]->Value());
    const CellLocks locks = ApplyCrystalSystemRule(system_->currentIndex(), cell);
    for (std::size_t i = 0; i < 6; ++i) {
        SetLocked(cell_[i], locks[i]);
        // Only locked fields are written back, so a field the user is typing in is not reformatted
        // under the cursor.
        if (locks[i]) cell_[i]->SetValue(cell[i]);
    }
}

// The rule runs first because it may change locked fields, and the volume has to be computed from
// the values after that.
void EditReferencePatternDialog::redCellAChange() {
    cmbCrystalSystemChange();
    volume_->SetValue(CellVolume(static_cast<float>(cell_[0]->Value()), static_cast<float>(cell_[1]->Value()),
                                 static_cast<float>(cell_[2]->Value()), static_cast<float>(cell_[3]->Value()),
                                 static_cast<float>(cell_[4]->Value()), static_cast<float>(cell_[5]->Value())));
}

// The result appears only as the tooltip; the formula text is left as typed.
void EditReferencePatternDialog::edtFormulaExit() {
    bool error = false;
    formula_->setToolTip(Q(FormulaHint(R(formula_->text()), error)));
}

// Collects the entries without checking them, which is left to AcceptUserPattern. The computed
// volume is not passed on.
UserPatternInput EditReferencePatternDialog::Input() const {
    UserPatternInput in;
    in.CommonName = R(name_->text());
    in.Formula = R(formula_->text());
    in.MineralName = R(mineral_->text());
    in.Color = R(color_->text());
    in.RIR = static_cast<float>(rir_->Value());
    in.QualityMark = quality_->currentIndex();
    in.Subfiles = subfileBits_;
    in.CrystalSystem = system_->currentIndex();
    in.SpaceGroup = R(spaceGroup_->currentText());
    in.SpaceGroupNumber = spaceGroupNumber_->text().toInt();
    for (std::size_t i = 0; i < 6; ++i) in.Cell[i] = static_cast<double>(cell_[i]->Value());
    in.Density = static_cast<float>(density_->Value());
    in.Z = static_cast<float>(z_->Value());
    in.Comment = ToLines(comment_);
    in.Literature = ToLines(literature_);
    // A combo box without a selection has index -1, which the maximum turns into 0, the first
    // entry.
    in.Use = static_cast<UsedPeaks>(std::max(used_->currentIndex(), 0));
    return in;
}

void EditReferencePatternDialog::cmdOKClick() {
    // Brings the hint up to date even when OK is triggered by Enter while the formula field still
    // has the focus.
    edtFormulaExit();
    // On success the pattern behind Pattern() is filled before the dialog closes. On failure the
    // dialog stays open with all entries kept.
    if (AcceptUserPattern(Input(), {&peaks_, kAlpha1_, kAlpha2_, ratio_}, *pattern_)) accept();
}

}  // namespace qv
