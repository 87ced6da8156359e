/*
 * Calculates mass absorption coefficients for a table of chemical formulas at one wavelength, with
 * a separate dialog that turns a coefficient into a penetration depth. The data lives in Rules;
 * the window passes input to it and redraws through ShowRules, which ends in ShowTable. An edit
 * laid over the current weight cell writes each keystroke into Rules and the grid alike. The flag
 * filling_ silences the current-cell handler while the table is refilled, and grid row r stands
 * for Rules row r - 1 throughout. After a sort the direction turns round: the rows are read from
 * the grid back into Rules.
 */
#include "ui/calculators/MACCalculator.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/NumberText.h"
#include "core/UserSettings.h"
#include "ui/calculators/CalculatorControls.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"

namespace qv {

namespace {

// The last of the six columns and the one the user can edit; the current cell is moved back to it
// from the others.
constexpr int kWeightColumn = 5;

// The first character of the locale's decimal point, such as ',' in a German locale; an empty one
// falls back to '.'. Rules and the key filters use the same character.
char LocaleSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? '.' : point.at(0).toLatin1();
}

// Formats with a '.' and then swaps in the locale's separator: 12.5 with three decimals becomes
// "12.500", or "12,500" where the separator is a comma.
QString Fixed(double value, int decimals) {
    std::string text = FormatFixed(static_cast<long double>(value), decimals);
    for (char& c : text)
        if (c == '.') c = LocaleSeparator();
    return QString::fromStdString(text);
}

void SetReadOnlyLook(QLineEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    edit->setBackgroundRole(readOnly ? QPalette::Button : QPalette::Base);
    edit->setAutoFillBackground(true);
    QPalette p = edit->palette();
    // The editable colour comes from the application's palette, because the edit's own Base may
    // have been replaced by the button colour in an earlier call.
    p.setColor(QPalette::Base, readOnly ? p.color(QPalette::Button) : QApplication::palette().color(QPalette::Base));
    edit->setPalette(p);
}

// A printable key that a filter may drop: text without Ctrl.
bool IsTypedCharacter(const QKeyEvent* key) {
    // Ctrl combinations such as Ctrl+C and Ctrl+V pass the filters. So do arrows, which carry no
    // text, and Backspace, whose text is not printable.
    if (key->modifiers() & Qt::ControlModifier) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

// ---- Penetration depth -----------------------------------------------------------------------------

TfrmCalculatePenetrationDepth::TfrmCalculatePenetrationDepth(QWidget* Owner) : QDialog(Owner) {
    setWindowTitle(QStringLiteral("Calculate Penetration Depth"));
    setObjectName(QStringLiteral("frmCalculatePenetrationDepth"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Builds one labelled input row. The order of the calls below is also the order of the rows
    // and of the Tab key.
    const auto input = [&](const QString& caption, const char* format, long double lo, long double hi, bool validate) {
        auto* edit = new TRealEdit(this);
        edit->SetFormatString(QString::fromLatin1(format));
        edit->SetMinValue(lo);
        edit->SetMaxValue(hi);
        edit->SetValidate(validate);
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // Values set while the dialog is hidden, by this constructor or by SetMAC, start no
            // calculation; showEvent does one with all the values in place.
            if (isVisible()) Recalculate();
        });
        return edit;
    };
    redDensity = input(QStringLiteral("&Density [g/cm**3]:"), "%1.3f", 0, 1000, true);
    redAngle = input(QString::fromUtf8("Incident &angle [\u00B0Theta]:"), "%1.3f", 0.001L, 180, true);
    redMAC = input(QStringLiteral("&MAC [cm**2/g]:"), "%1.2f", 0, 100000, true);
    redPacking = input(QStringLiteral("&Packing:"), "%1.2f", 0.1L, 1, false);
    redAngle->SetValue(90);
    redPacking->SetValue(1);
    const auto output = [&](const QString& caption) {
        auto* edit = new QLineEdit(this);
        SetReadOnlyLook(edit, true);
        // Tab skips the results, yet a click still gives them the focus so that their text can be
        // selected and copied.
        edit->setFocusPolicy(Qt::ClickFocus);
        form->addRow(caption, edit);
        return edit;
    };
    edtLinearAbsorption = output(QStringLiteral("Linear abs. coef. [1/cm]:"));
    edtPathLength = output(QStringLiteral("Path length [um]:"));
    edtPenetrationDepth = output(QStringLiteral("Penetration depth [um]:"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // As the default button it answers Enter.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);  // also Escape
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // The dialog takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Meant to be called before the dialog is shown, when it only fills the field; on a visible dialog
// the changed text would recalculate at once.
void TfrmCalculatePenetrationDepth::SetMAC(float MAC) { redMAC->SetValue(MAC); }

// Reads the four inputs afresh each time, so there is no stored state to keep in step. All the
// arguments are floats, so a swapped order of MAC, density, packing and angle would compile
// unnoticed.
void TfrmCalculatePenetrationDepth::Recalculate() {
    const TPenetration p = PenetrationDepth(static_cast<float>(redMAC->Value()), static_cast<float>(redDensity->Value()),
                                            static_cast<float>(redPacking->Value()), static_cast<float>(redAngle->Value()));
    edtLinearAbsorption->setText(Fixed(p.LinearAbsorption, 3));
    edtPathLength->setText(Fixed(p.PathLength, 3));
    edtPenetrationDepth->setText(Fixed(p.PenetrationDepth, 3));
}

// Needed each time the dialog opens, since a coefficient set while it was hidden has not reached
// the results yet.
void TfrmCalculatePenetrationDepth::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Recalculate();
}

// ---- The calculator ----------------------------------------------------------------------------------

TfrmMACCalculator::TfrmMACCalculator(QWidget* Owner)
    : QWidget(Owner, Qt::Tool), Rules(GetUserSettings().PathToSystemFiles, LocaleSeparator()) {
    setWindowTitle(QStringLiteral("MAC Calculator"));
    setObjectName(QStringLiteral("frmMACCalculator"));
    auto* layout = new QVBoxLayout(this);

    // Top panel: the wavelength, the formula and the line used.
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* inputs = new QGridLayout;
    top->addLayout(inputs);
    cmbAnodeMaterial = new QComboBox(this);
    for (const char* text : kAnodeComboTexts) cmbAnodeMaterial->addItem(QString::fromLatin1(text));
    btnOpenPeriodicTable = NewPeriodicTableButton(this);
    auto* anodeLabel = new QLabel(QStringLiteral("&Anode material:"), this);
    anodeLabel->setBuddy(cmbAnodeMaterial);
    inputs->addWidget(anodeLabel, 0, 0);
    inputs->addWidget(cmbAnodeMaterial, 0, 1);
    inputs->addWidget(btnOpenPeriodicTable, 0, 2);
    // Has no caption here: ShowRules sets it, since it depends on whether the wavelength can be
    // edited.
    lblKAlpha1 = new QLabel(this);
    redKAlpha1 = new TRealEdit(this);
    redKAlpha1->SetFormatString(QStringLiteral("%1.6f"));
    redKAlpha1->SetMinValue(0.05L);
    redKAlpha1->SetMaxValue(240);
    redKAlpha1->SetValidate(true);
    lblKAlpha1->setBuddy(redKAlpha1);
    inputs->addWidget(lblKAlpha1, 1, 0);
    inputs->addWidget(redKAlpha1, 1, 1);
    edtChemicalFormula = new QLineEdit(this);
    edtChemicalFormula->setMinimumWidth(200);
    auto* formulaLabel = new QLabel(QStringLiteral("Chemical &formula:"), this);
    formulaLabel->setBuddy(edtChemicalFormula);
    inputs->addWidget(formulaLabel, 2, 0);
    inputs->addWidget(edtChemicalFormula, 2, 1, 1, 2);
    grpBestMatch = new QGroupBox(QStringLiteral("Best match used"), this);
    auto* best = new QFormLayout(grpBestMatch);
    edtBestMatchSymbol = new QLineEdit(grpBestMatch);
    edtBestMatchWavelength = new QLineEdit(grpBestMatch);
    for (QLineEdit* e : {edtBestMatchSymbol, edtBestMatchWavelength}) SetReadOnlyLook(e, true);
    best->addRow(QStringLiteral("Element + Shell Symbol:"), edtBestMatchSymbol);
    best->addRow(QString::fromUtf8("Wavelength [\u00C5]:"), edtBestMatchWavelength);
    top->addWidget(grpBestMatch);
    top->addStretch();

    // The table and the buttons beside it.
    auto* middle = new QHBoxLayout;
    layout->addLayout(middle, 1);
    sgdMACResults = new TSortGrid(this);
    sgdMACResults->SetColCount(6);
    // The header row and one data row, the least the table shows even when it is empty.
    sgdMACResults->SetRowCount(2);
    static constexpr int kWidths[] = {42, 118, 118, 68, 68, 68};
    // The widest numbers of the columns: seven significant digits with two decimals, a percentage.
    static constexpr const char* kWidest[] = {"9999", "", "", "99999.99", "99999.99", "100.00"};
    for (int c = 0; c < 6; ++c) {
        sgdMACResults->SetCells(c, 0, QString::fromLatin1(kMACHeaders[c]));
        // The designed widths, wider where the font needs room for the title or the numbers.
        const int fit = ColumnFitWidth(*sgdMACResults, QString::fromLatin1(kMACHeaders[c]), QString::fromLatin1(kWidest[c]));
        // The larger width wins: a column designed for 68 pixels whose title or numbers need 74
        // gets 74. The empty strings in kWidest leave the two text columns to their designed width
        // or their title.
        sgdMACResults->setColumnWidth(c, std::max(kWidths[c], fit));
    }
    sgdMACResults->horizontalHeader()->setSectionsMovable(false);
    // Every column stays in view: the table is as wide as its columns (and a vertical scroll bar),
    // and should the user narrow a column's neighbours, it scrolls by pixels, never by whole columns.
    sgdMACResults->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    {
        // Both frame edges, room for the scroll bar and the six columns; the designed widths alone
        // add up to 482 pixels.
        int width = 2 * sgdMACResults->frameWidth() + sgdMACResults->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < 6; ++c) width += sgdMACResults->columnWidth(c);
        sgdMACResults->setMinimumWidth(width);
    }
    sgdMACResults->SortOptions().SortStyle = ssNumeric;
    // Row 0 is the header, with centred titles. Below it the two text columns are left-aligned and
    // the rest right-aligned, and columns 1 to 4 are shaded to set them off from the weights.
    sgdMACResults->OnGetCellFormat = [](TSortGrid& grid, int col, int row, TFormatOptions& format) {
        if (row == 0) format.AlignmentHorz = Qt::AlignHCenter;
        else format.AlignmentHorz = col == 1 || col == 2 ? Qt::AlignLeft : Qt::AlignRight;
        format.AlignmentVert = Qt::AlignVCenter;
        if (row > 0 && col >= 1 && col <= 4) format.Brush = grid.palette().color(QPalette::Midlight);
    };
    middle->addWidget(sgdMACResults, 1);
    // A child of the viewport, so the cell rectangle from visualRect can be used as its geometry
    // without conversion. It stays hidden until PlaceWeightEditor finds a row to edit.
    edtWeight = new QLineEdit(sgdMACResults->viewport());
    edtWeight->setAlignment(Qt::AlignRight);
    edtWeight->setFrame(false);
    edtWeight->hide();
    edtWeight->installEventFilter(this);
    auto* buttons = new QVBoxLayout;
    middle->addLayout(buttons);
    const auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        buttons->addWidget(b);
        return b;
    };
    cmdCalculateMixture = button(QStringLiteral("Calculate &Mixture MAC"));
    cmdCopy = button(QStringLiteral("&Copy"));
    cmdDeleteRow = button(QStringLiteral("&Delete selected Row"));
    cmdClearTable = button(QStringLiteral("Clear &Table"));
    cmdPenetrationDepth = button(QStringLiteral("Calculate &Penetration Depth..."));
    buttons->addStretch();
    cmdClose = button(QStringLiteral("Close"));

    // Bottom panel.
    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    edtMixtureMAC = new QLineEdit(this);
    SetReadOnlyLook(edtMixtureMAC, true);
    edtMixtureMAC->setMaximumWidth(100);
    bottom->addWidget(new QLabel(QStringLiteral("Mixture MAC [cm**2/g] :"), this));
    bottom->addWidget(edtMixtureMAC);
    bottom->addStretch();
    chkStayOnTop = new QCheckBox(QStringLiteral("Sta&y on Top"), this);
    chkStayOnTop->setChecked(true);
    bottom->addWidget(chkStayOnTop);

    connect(cmbAnodeMaterial, qOverload<int>(&QComboBox::activated), this, Guarded([this] { AnodeChosen(cmbAnodeMaterial->currentIndex()); }));
    connect(btnOpenPeriodicTable, &QToolButton::clicked, this, Guarded([this] { OpenPeriodicTable(); }));
    connect(redKAlpha1, &QLineEdit::editingFinished, this, Guarded([this] { WavelengthLeft(); }));
    // The formula field and the table are watched for focus changes as well as keys; see
    // eventFilter.
    edtChemicalFormula->installEventFilter(this);
    sgdMACResults->installEventFilter(this);
    connect(cmdCalculateMixture, &QPushButton::clicked, this, Guarded([this] { CalculateMixture(); }));
    connect(cmdCopy, &QPushButton::clicked, this, Guarded([this] { CopyToClipboard(); }));
    connect(cmdDeleteRow, &QPushButton::clicked, this, Guarded([this] { DeleteSelectedRow(); }));
    connect(cmdClearTable, &QPushButton::clicked, this, Guarded([this] { ClearTable(); }));
    connect(cmdPenetrationDepth, &QPushButton::clicked, this, Guarded([this] { OpenPenetrationDepth(); }));
    connect(cmdClose, &QPushButton::clicked, this, Guarded([this] { CloseCalculator(); }));
    connect(chkStayOnTop, &QCheckBox::toggled, this, [this] { ApplyStayOnTop(); });
    connect(sgdMACResults->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (filling_) return;
        // Moving the cell raises this signal again, but by then the column matches, so the nested
        // call goes no further than placing the editor.
        if (sgdMACResults->Col() != kWeightColumn) sgdMACResults->MoveToCell(kWeightColumn, sgdMACResults->Row());
        PlaceWeightEditor();
    });
    connect(sgdMACResults, &TSortGrid::OnEndSort, this, [this] {
        // The rows keep the table's new order; "No." counts from the top again.
        std::vector<TMACRow> rows;
        // Counts the rows in Rules and not those of the grid, because an empty table still shows
        // one blank grid row that must not become an entry.
        for (int r = 1; r <= static_cast<int>(Rules.Rows().size()); ++r) {
            TMACRow row;
            std::string* cells[] = {&row.Formula, &row.FormulaSum, &row.MolWeight, &row.MAC, &row.Weight};
            // Grid column c goes into cells[c - 1], so column 4 fills MAC and column 5 Weight.
            // Column 0 is not read, since ShowTable numbers the rows anew. The order of the
            // pointers must match the one in ShowTable.
            for (int c = 1; c <= 5; ++c) *cells[c - 1] = R(sgdMACResults->Cells(c, r));
            rows.push_back(std::move(row));
        }
        Rules.SetRows(std::move(rows));
        ShowTable();
    });

    // Starts with the first anode entry. ShowRules then fills the controls, before the layout is
    // asked for its minimum size below.
    Rules.AnodeChanged(0);
    ShowRules();
    sgdMACResults->MoveToCell(kWeightColumn, 1);
    // An explicit minimum overrides the layout's: it takes in what the controls need side by side.
    const QSize needed = layout->minimumSize();
    setMinimumSize(std::max(560, needed.width()), std::max(2 * sgdMACResults->horizontalHeader()->height() + 200, needed.height()));
    resize(std::max(760, minimumWidth()), std::max(420, minimumHeight()));
    ApplyStayOnTop();
}

TfrmMACCalculator::~TfrmMACCalculator() = default;

char TfrmMACCalculator::Separator() const { return LocaleSeparator(); }

void TfrmMACCalculator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Read again at each showing, so a folder changed in the settings since construction is taken
    // up.
    Rules.SetSystemFolder(GetUserSettings().PathToSystemFiles);
    edtChemicalFormula->setFocus();
}

void TfrmMACCalculator::keyPressEvent(QKeyEvent* event) {
    // Reaches the window when the focused control leaves Escape unhandled, as a line edit does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true swallows the event, so the watched control does not see it; everything else goes
// on to the base class.
bool TfrmMACCalculator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtChemicalFormula) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                RunGuarded([this] { FormulaEntered(); });
                // Swallowed, so the edit does not process Enter a second time.
                return true;
            }
            // A character the formula rules refuse is dropped before it gets into the field.
            if (IsTypedCharacter(key) && !FormulaKeyAllowed(key->text().at(0).unicode(), Separator())) return true;
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field enters the formula just as Enter does. The event itself is not
            // swallowed, so the edit still handles its loss of focus.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A message box or a menu taking the focus is no leaving of the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                RunGuarded([this] { FormulaEntered(); });
        }
    } else if (watched == sgdMACResults && event->type() == QEvent::FocusIn) {
        // A click into the table or Tab into it: what the user types goes into the weight of
        // the current row (the editor follows the click to its row).
        if (!Rules.TableEmpty()) edtWeight->setFocus();
    } else if (watched == edtWeight && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = sgdMACResults->Row();
        const int rows = static_cast<int>(Rules.Rows().size());
        switch (key->key()) {
        // Tab and Shift+Tab wrap round while Down and Up stop at the ends: with three rows, Tab on
        // row 3 goes to row 1, but Down stays on row 3. Returning true also keeps Tab from moving
        // the focus to the next control.
        case Qt::Key_Tab: MoveToRow(row >= rows ? 1 : row + 1); return true;
        case Qt::Key_Backtab: MoveToRow(row <= 1 ? rows : row - 1); return true;
        case Qt::Key_Down: MoveToRow(std::min(row + 1, rows)); return true;
        case Qt::Key_Up: MoveToRow(std::max(row - 1, 1)); return true;
        case Qt::Key_Delete:
            // Delete empties the whole weight, not one character. clear() does not emit
            // textEdited, so the handler set up in PlaceWeightEditor does not run, and Rules and
            // the grid cell have to be emptied here as well.
            edtWeight->clear();
            Rules.SetWeight(static_cast<std::size_t>(row - 1), {});
            sgdMACResults->SetCells(kWeightColumn, row, {});
            return true;
        default: break;
        }
        if (IsTypedCharacter(key) && !WeightKeyAllowed(key->text().at(0).unicode(), Separator())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMACCalculator::FormulaEntered() {
    // Guards against a second entry: if AddFormula or a focus change below makes the field lose
    // the focus, the event filter calls this method again while the first call is still running.
    static bool checking = false;
    if (checking) return;
    checking = true;
    // Clears the flag on every way out, early returns and exceptions included; a flag left set
    // would block all later formulas.
    struct Reset {
        ~Reset() { checking = false; }
    } reset;
    const QString text = edtChemicalFormula->text();
    // A blank field returns before the focus is touched, so the user can move on from it freely.
    if (text.trimmed().isEmpty()) return;
    // An accepted formula empties the field and becomes the current row at the table's end. A
    // refused one stays in the field to be corrected. Either way the focus returns to the field.
    if (Rules.AddFormula(R(text))) {
        edtChemicalFormula->clear();
        ShowTable();
        sgdMACResults->MoveToCell(kWeightColumn, static_cast<int>(Rules.Rows().size()));
    }
    edtChemicalFormula->setFocus();
}

void TfrmMACCalculator::AnodeChosen(int Index) {
    // The wavelength in the field is stored before the anode changes, because ShowRules replaces
    // the field's content afterwards.
    redKAlpha1->Reformat();
    Rules.SetWavelength(static_cast<float>(redKAlpha1->Value()));
    Rules.AnodeChanged(Index);
    ShowRules();
}

void TfrmMACCalculator::WavelengthLeft() {
    // The field can lose the focus while it is read-only, and its value must then not be taken as
    // input.
    if (!Rules.WavelengthEditable()) return;
    // Reformat goes before Value, so the rules take the number the field shows once it has been
    // tidied.
    redKAlpha1->Reformat();
    Rules.SetWavelength(static_cast<float>(redKAlpha1->Value()));
    Rules.WavelengthLeft();
    ShowRules();
}

void TfrmMACCalculator::OpenPeriodicTable() {
    TPeriodicTableDialog dialog(this, vmSingleSelect);
    dialog.PathToSystemFiles = GetUserSettings().PathToSystemFiles;
    // An element without a K-Alpha1 above 0 changes nothing, the same as a cancelled dialog.
    if (dialog.Execute() && dialog.KAlpha1 > 0) {
        Rules.ElementChosen(dialog.AtomicNumber, dialog.KAlpha1);
        ShowRules();
    }
}

void TfrmMACCalculator::CalculateMixture() {
    Rules.CalculateMixture();
    ShowTable();
}

void TfrmMACCalculator::CopyToClipboard() { QApplication::clipboard()->setText(Q(Rules.CopyText())); }

void TfrmMACCalculator::DeleteSelectedRow() {
    // Grid row 1 is index 0 in Rules. ShowTable then limits the current row: after deleting row 3
    // of 3, row 2 is current.
    Rules.DeleteRow(static_cast<std::size_t>(sgdMACResults->Row() - 1));
    ShowTable();
}

void TfrmMACCalculator::ClearTable() {
    Rules.ClearTable();
    ShowTable();
    sgdMACResults->MoveToCell(kWeightColumn, 1);
}

void TfrmMACCalculator::OpenPenetrationDepth() {
    // Made at the first use and then kept, so density, angle and packing are still there at the
    // next opening. The coefficient is replaced each time by that of the current row.
    if (!penetration_) penetration_ = std::make_unique<TfrmCalculatePenetrationDepth>(this);
    penetration_->SetMAC(Rules.PenetrationMAC(static_cast<std::size_t>(sgdMACResults->Row() - 1)));
    penetration_->exec();
}

void TfrmMACCalculator::CloseCalculator() {
    // The Close button also discards the penetration dialog and the values typed in it; Escape
    // merely calls close() and leaves the dialog in place.
    penetration_.reset();
    close();
}

void TfrmMACCalculator::ApplyStayOnTop() {
    // Changing a window flag hides a visible window in Qt, so the state is read beforehand and the
    // window shown again. During construction it is not visible and stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, chkStayOnTop->isChecked());
    if (visible) show();
}

void TfrmMACCalculator::ShowRules() {
    filling_ = true;
    // An editable wavelength gets its own caption and the group with the best match; with a fixed
    // anode line the group is hidden and the field read-only.
    const bool other = Rules.WavelengthEditable();
    cmbAnodeMaterial->setCurrentIndex(Rules.AnodeIndex());
    lblKAlpha1->setText(other ? QString::fromUtf8("&Wavelength [\u00C5]:") : QString::fromUtf8("&K-Alpha1 [\u00C5]:"));
    grpBestMatch->setVisible(other);
    SetReadOnlyLook(redKAlpha1, !other);
    redKAlpha1->SetValue(Rules.Wavelength());
    edtBestMatchSymbol->setText(Q(Rules.BestMatchSymbol()));
    edtBestMatchWavelength->setText(Q(Rules.BestMatchWavelength()));
    // Cleared before ShowTable, which sets and clears the flag itself.
    filling_ = false;
    ShowTable();
}

void TfrmMACCalculator::ShowTable() {
    filling_ = true;
    const auto& rows = Rules.Rows();
    // Remembered before the row count changes, since shrinking the grid can move its current cell.
    const int row = sgdMACResults->Row();
    // One header row plus at least one data row: no formulas give 2 rows, three formulas give 4.
    sgdMACResults->SetRowCount(1 + std::max<int>(1, static_cast<int>(rows.size())));
    // Blanks the first data row, which remains visible when the table has become empty; with
    // formulas present the loop below fills it again.
    for (int c = 0; c < 6; ++c) sgdMACResults->SetCells(c, 1, {});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        sgdMACResults->SetCells(0, r, QString::number(r));
        const std::string* cells[] = {&rows[i].Formula, &rows[i].FormulaSum, &rows[i].MolWeight, &rows[i].MAC, &rows[i].Weight};
        for (int c = 1; c <= 5; ++c) sgdMACResults->SetCells(c, r, Q(*cells[c - 1]));
    }
    edtMixtureMAC->setText(Q(Rules.MixtureText()));
    cmdCopy->setEnabled(Rules.CopyEnabled());
    cmdDeleteRow->setEnabled(Rules.CopyEnabled());
    cmdClearTable->setEnabled(Rules.CopyEnabled());
    cmdCalculateMixture->setEnabled(Rules.MixtureEnabled());
    // Keeps the former row where it still exists: row 5 in a table shrunk to three rows becomes 3,
    // and an empty table gives 1.
    sgdMACResults->MoveToCell(kWeightColumn, std::clamp(row, 1, std::max<int>(1, static_cast<int>(rows.size()))));
    filling_ = false;
    // The current-cell handler was silenced during the refill, so the editor has to be brought to
    // its row here.
    PlaceWeightEditor();
}

void TfrmMACCalculator::MoveToRow(int Row) {
    sgdMACResults->MoveToCell(kWeightColumn, Row);
    // Called explicitly because moving to the row that is already current, as Tab does in a table
    // of one row, raises no signal.
    PlaceWeightEditor();
    edtWeight->setFocus();
}

void TfrmMACCalculator::PlaceWeightEditor() {
    const int row = sgdMACResults->Row();
    // An empty table still has its blank row, but no entry in Rules behind it, so there is nothing
    // to edit.
    if (Rules.TableEmpty() || row < 1) {
        edtWeight->hide();
        return;
    }
    // The editor covers the current "Weight %" cell; what it holds goes into the rules at once.
    disconnect(edtWeight, nullptr, this, nullptr);
    // The handler from the previous placement has just been disconnected, as it holds the old row
    // number and would write new typing there too. The event filter is not a connection and stays
    // installed.
    edtWeight->setText(Q(Rules.Rows()[static_cast<std::size_t>(row - 1)].Weight));
    // textEdited reports typing and not setText, so filling the editor above writes nothing back.
    // The row is captured by value, which is why each placement connects anew.
    connect(edtWeight, &QLineEdit::textEdited, this, [this, row](const QString& text) {
        Rules.SetWeight(static_cast<std::size_t>(row - 1), R(text));
        sgdMACResults->Data().SetCell(kWeightColumn, row, R(text));
    });
    // The model does not count the header, so grid row 1 is model row 0. One pixel is left free on
    // each side to keep the cell's border visible.
    edtWeight->setGeometry(sgdMACResults->visualRect(sgdMACResults->model()->index(row - 1, kWeightColumn)).adjusted(1, 1, -1, -1));
    edtWeight->show();
}

}  // namespace qv
