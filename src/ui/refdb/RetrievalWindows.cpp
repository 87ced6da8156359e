/*
 * Three dialogs put widgets around models that hold the rules for fetching patterns and finding
 * list rows. The code grid copies its cells into its model, lets the model validate them and
 * copies the result back, and it emits the codes only when all rows pass. The text search commits
 * the typed string to its model before it emits, since its signals carry no data. The find window
 * passes every change of text or option to its model at once and lets the model decide which
 * buttons are enabled. All three emit Closed when they finish.
 */
#include "ui/refdb/RetrievalWindows.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"

namespace qv {

namespace {

// The code cells take digits and "-", at most 11 characters.
class CodeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The limits apply only if the base class supplies a line edit. The validator is a child of
    // that editor and goes away with it; its pattern also accepts an empty text, so a code can be
    // deleted.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setMaxLength(11);
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), line));
        }
        return editor;
    }
};

}  // namespace

// ---- Retrieve by reference code ---------------------------------------------------------------------------

SearchByNumberWindow::SearchByNumberWindow(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Retrieve Patterns by Reference Code"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing only hides the window, so the same object can be shown again; showEvent then gives
    // it a fresh start.
    setAttribute(Qt::WA_DeleteOnClose, false);
    grid_ = new QTableWidget(2, 2, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("PDF-Number")});
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 22);
    grid_->setColumnWidth(1, 80);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setItemDelegateForColumn(1, new CodeDelegate(grid_));
    // A cell opens for editing as soon as it becomes current or a key is pressed, so codes can be
    // typed without a double click. The number cells stay closed because PushCells gives them no
    // editable flag.
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Two filters are needed: key presses go to the table itself, mouse events to its viewport.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    load_ = new QPushButton(QStringLiteral("Load"), this);
    save_ = new QPushButton(QStringLiteral("&Save as Subset"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    load_->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(load_);
    buttons->addWidget(save_);
    buttons->addWidget(close);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    // Wide enough for the whole title in the title bar: the code grid alone would leave it narrower.
    resize(std::max(300, TitleFittingWidth(*this)), 220);
    connect(load_, &QPushButton::clicked, this, &SearchByNumberWindow::cmdLoadClick);
    connect(save_, &QPushButton::clicked, this, &SearchByNumberWindow::cmdSaveAsSubsetClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Close, Escape and the title bar all end in done().
    connect(this, &QDialog::finished, this, [this] { emit Closed(); });
    // Filling the grid from PushCells raises this signal as well; pushing_ keeps that from
    // starting another check, which would push again.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // A commit for Enter: Load checks every row next.
        if (pushing_ || loadAfterCommit_ || item->column() != 1) return;
        // The edit of a code cell is its Tab, Up or Down: the code is checked where it stands.
        EnableButtons();
        // The model counts rows from 1 and the grid from 0: an edit in grid row 2 is model row 3.
        const int row = item->row() + 1;
        PullCells();
        model_.SetCurrentRow(row);
        if (model_.LeaveCurrentCell()) {
            PushCells();
            // Tab leads to the next row's number: the caret goes on to its code cell.
            QTimer::singleShot(0, this, [this] {
                // Runs from a zero timer because the table moves its current cell only after this
                // commit is over; testing the column any earlier would see the old cell.
                if (grid_->currentColumn() == 0) grid_->setCurrentCell(grid_->currentRow(), 1);
            });
        } else {
            // The cells are not pushed back after a failed check, so the user finds the text as
            // typed. Reopening the editor waits for the event loop, as the old editor is still
            // closing at this point.
            QTimer::singleShot(0, this, [this, row] {
                grid_->setCurrentCell(row - 1, 1);
                grid_->editItem(grid_->item(row - 1, 1));
            });
        }
    });
    PushCells();
}

// Brings the model up to date with the grid before any check. A cell without an item counts as
// empty, and the cut at 11 holds for text that did not come through the delegate's editor.
void SearchByNumberWindow::PullCells() {
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* item = grid_->item(r, 1);
        model_.SetCell(r + 1, item ? R(item->text()).substr(0, 11) : std::string());
    }
}

// Makes the grid match the model, including its row count, which has to be set before items can be
// placed in new rows. The number items are replaced each time and the table deletes the old ones;
// existing code items are kept and only get new text.
void SearchByNumberWindow::PushCells() {
    pushing_ = true;
    grid_->setRowCount(model_.RowCount());
    for (int r = 0; r < model_.RowCount(); ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        // Enabled but neither selectable nor editable, so the row number cannot be overwritten.
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, 0, number);
        const QString code = Q(model_.Cell(r + 1));
        if (QTableWidgetItem* item = grid_->item(r, 1)) item->setText(code);
        else grid_->setItem(r, 1, new QTableWidgetItem(code));
    }
    pushing_ = false;
}

// Called on the first key or edit. Nothing here disables the buttons again until the window is
// next shown, so they may be enabled while codes are still invalid; CheckedCodes guards the actual
// request.
void SearchByNumberWindow::EnableButtons() {
    load_->setEnabled(true);
    save_->setEnabled(true);
}

// The order counts: pull so that the model sees the latest text, validate, then push so that the
// grid shows the model's state. The current cell is set last, because the push may change the
// number of rows.
bool SearchByNumberWindow::CheckedCodes() {
    PullCells();
    const bool valid = model_.ValidateAll();
    PushCells();
    if (!valid) grid_->setCurrentCell(model_.CurrentRow() - 1, 1);
    return valid;
}

// A failed check emits nothing and leaves the window open on the row to correct.
void SearchByNumberWindow::cmdLoadClick() {
    if (CheckedCodes()) emit LoadRequested(model_.Codes());
}

void SearchByNumberWindow::cmdSaveAsSubsetClick() {
    if (CheckedCodes()) emit SaveAsSubsetRequested(model_.Codes());
}

// Every showing starts from a reset model with both buttons off, and the caret goes to the first
// code cell. The push must follow the reset, or the grid would still show the previous cells.
void SearchByNumberWindow::showEvent(QShowEvent* event) {
    model_.Reset();
    PushCells();
    load_->setEnabled(false);
    save_->setEnabled(false);
    QDialog::showEvent(event);
    grid_->setFocus();
    grid_->setCurrentCell(0, 1);
}


// Watches keys on the grid and mouse releases on its viewport. Apart from Enter, which is
// consumed, events are looked at and then passed on for normal handling.
bool SearchByNumberWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        EnableButtons();
        // Without a current cell currentRow() is -1, which would give model row 0; the lower bound
        // makes it row 1.
        model_.SetCurrentRow(std::max(grid_->currentRow() + 1, 1));
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter loads what the cells show: a code still being typed counts as typed, as it
            // does for the Load button, which takes the keyboard from the cell first. The cell's
            // editor hands its text to the cell on the event loop's next turn: Load runs after it.
            if (!loadAfterCommit_) {
                // Does two jobs until the queued call runs: a second Enter does not queue another
                // Load, and the itemChanged handler skips its own check of the committed cell.
                loadAfterCommit_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Cleared before loading, so later edits are checked again whatever the
                        // outcome of Load.
                        loadAfterCommit_ = false;
                        cmdLoadClick();
                    },
                    Qt::QueuedConnection);
            }
            // Consumed so that Enter does not travel on to the dialog, whose default button is
            // Load and would start a second one.
            return true;
        }
    }
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A click checks every row; a row is added while fewer than two are empty.
        PullCells();
        // The model is asked for another row only when all present rows pass; the push then makes
        // a new row visible.
        if (model_.ValidateAll()) {
            model_.AppendRowIfNeeded();
            PushCells();
        } else {
            PushCells();
            grid_->setCurrentCell(model_.CurrentRow() - 1, 1);
            grid_->editItem(grid_->item(model_.CurrentRow() - 1, 1));
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Retrieve by text ---------------------------------------------------------------------------------

FreeTextSearchWindow::FreeTextSearchWindow(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Retrieve Patterns by Text Search"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    text_ = new QComboBox(this);
    text_->setEditable(true);
    // Stops the combo box from adding typed text by itself on Enter; Commit alone fills the list.
    text_->setInsertPolicy(QComboBox::NoInsert);
    text_->setMinimumWidth(220);
    auto* label = new QLabel(QStringLiteral("Search for s&tring:"), this);
    label->setBuddy(text_);
    // The index of a caption is cast to TextField below and in FieldButton, so this order must
    // match the enumeration.
    const char* captions[] = {"&Color", "C&ompound Name", "&Mineral Name", "&Formula", "&Author", "&Journal"};
    auto* group = new QGroupBox(this);
    auto* fields = new QGridLayout(group);
    for (int i = 0; i < 6; ++i) {
        fields_[i] = new QRadioButton(QString::fromLatin1(captions[i]), group);
        // Fills two columns of three from top to bottom: i = 4 lands in row 1, column 1.
        fields->addWidget(fields_[i], i % 3, i / 3);
        // clicked is not raised by setChecked, so the initial choice has to be given to the model
        // separately. whole_ is created after this loop, which works because the handler reads it
        // only when a button is clicked.
        connect(fields_[i], &QRadioButton::clicked, this, [this, i] {
            model_.SelectField(static_cast<TextField>(i), whole_->isChecked());
        });
    }
    whole_ = new QCheckBox(QStringLiteral("&Whole strings only"), this);
    fields_[static_cast<int>(TextField::MineralName)]->setChecked(true);
    // false matches the new check box, which starts unchecked.
    model_.SelectField(TextField::MineralName, false);
    connect(whole_, &QCheckBox::toggled, this, [this](bool on) { model_.SetWholeStrings(on); });
    load_ = new QPushButton(QStringLiteral("&Load"), this);
    save_ = new QPushButton(QStringLiteral("&Save as Subset"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    load_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(load_);
    buttons->addWidget(save_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(text_);
    layout->addWidget(group);
    layout->addWidget(whole_);
    layout->addLayout(buttons);
    connect(text_, &QComboBox::editTextChanged, this, [this] {
        UpdateButtons();
        text_->setFocus();
    });
    connect(load_, &QPushButton::clicked, this, &FreeTextSearchWindow::cmdLoadClick);
    connect(save_, &QPushButton::clicked, this, &FreeTextSearchWindow::cmdSaveAsSubsetClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Close, Escape and the title bar all end in done().
    connect(this, &QDialog::finished, this, [this] { emit Closed(); });
    UpdateButtons();
}

// Both buttons depend on the typed text alone, not on the chosen field or the check box.
void FreeTextSearchWindow::UpdateButtons() {
    const bool on = TfrmFreeTextSearchModel::ButtonsEnabled(R(text_->currentText()));
    load_->setEnabled(on);
    save_->setEnabled(on);
}

// Hands the typed text to the model and remembers the model's version of it in the drop-down list.
// The comparison respects case, so "Quartz" and "quartz" become two entries, while repeating
// either adds nothing.
void FreeTextSearchWindow::Commit() {
    model_.Commit(R(text_->currentText()));
    const QString text = Q(model_.SearchText());
    if (!text.isEmpty() && text_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) text_->addItem(text);
}

void FreeTextSearchWindow::cmdLoadClick() {
    // This method is public and can be called without a click, so the button's state is checked
    // again here.
    if (!load_->isEnabled()) return;
    // Has to precede the signal: receivers get no arguments and read the search from the model.
    Commit();
    emit LoadRequested();
}

void FreeTextSearchWindow::cmdSaveAsSubsetClick() {
    if (!save_->isEnabled()) return;
    Commit();
    emit SaveAsSubsetRequested();
}

// The typed text is kept between showings, so the buttons are matched to it again.
void FreeTextSearchWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateButtons();
}


// ---- Find text in a list ---------------------------------------------------------------------------------

FindPatternWindow::FindPatternWindow(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Find Text in Candidate/Pattern List"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    text_ = new QComboBox(this);
    text_->setEditable(true);
    text_->setInsertPolicy(QComboBox::NoInsert);
    text_->setMinimumWidth(200);
    auto* label = new QLabel(QStringLiteral("&Text to find: "), this);
    label->setBuddy(text_);
    auto* origin = new QGroupBox(QStringLiteral("Origin"), this);
    fromTop_ = new QRadioButton(QStringLiteral("&Start from top"), origin);
    fromRow_ = new QRadioButton(QStringLiteral("Start from selected &row"), origin);
    fromTop_->setChecked(true);
    auto* originLayout = new QVBoxLayout(origin);
    originLayout->addWidget(fromTop_);
    originLayout->addWidget(fromRow_);
    case_ = new QCheckBox(QStringLiteral("&Case sensitive"), this);
    next_ = new QPushButton(QStringLiteral("Find Next"), this);
    previous_ = new QPushButton(QStringLiteral("Find Previous"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    next_->setDefault(true);
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(text_);
    left->addWidget(origin);
    left->addWidget(case_);
    auto* right = new QVBoxLayout;
    right->addWidget(next_);
    right->addWidget(previous_);
    right->addWidget(close);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    // The model receives the text with each keystroke, so the find methods need no commit step of
    // their own.
    connect(text_, &QComboBox::editTextChanged, this, [this] {
        model_.SetText(R(text_->currentText()));
        UpdateButtons();
    });
    // One connection covers both choices: the two buttons share a group box and exclude each
    // other, so choosing the selected row switches fromTop_ off and arrives here with on == false.
    connect(fromTop_, &QRadioButton::toggled, this, [this](bool on) {
        model_.SetOrigin(on ? FindTextModel::Origin::FromTop : FindTextModel::Origin::FromSelectedRow);
        UpdateButtons();
    });
    connect(case_, &QCheckBox::toggled, this, [this](bool on) {
        model_.SetCaseSensitive(on);
        UpdateButtons();
    });
    connect(next_, &QPushButton::clicked, this, &FindPatternWindow::FindNext);
    connect(previous_, &QPushButton::clicked, this, &FindPatternWindow::FindPrevious);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Close, Escape and the title bar all end in done().
    connect(this, &QDialog::finished, this, [this] { emit Closed(); });
}

void FindPatternWindow::UpdateButtons() {
    next_->setEnabled(model_.FindNextEnabled());
    previous_->setEnabled(model_.FindPreviousEnabled());
}

// Runs after each search. The text is trimmed only for the drop-down list, so " ab " is remembered
// as "ab" while the model keeps what was typed. The buttons are refreshed because the search may
// have changed what the model allows next.
void FindPatternWindow::Changed() {
    const QString text = text_->currentText().trimmed();
    if (!text.isEmpty() && text_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) text_->addItem(text);
    UpdateButtons();
}

void FindPatternWindow::FindNext() {
    model_.FindNext();
    Changed();
}

void FindPatternWindow::FindPrevious() {
    model_.FindPrevious();
    Changed();
}

// Does nothing while a search is running, so a search in progress keeps its own position.
void FindPatternWindow::FindFromCurrentRow() {
    if (model_.Busy()) return;
    model_.FindFromCurrentRow();
    // The model has already taken its new starting point; the blockers keep the toggle handler
    // from calling SetOrigin on top of that. The handler's button update is blocked too, hence the
    // explicit call at the end.
    const QSignalBlocker block(fromRow_);
    const QSignalBlocker blockTop(fromTop_);
    fromRow_->setChecked(true);
    UpdateButtons();
}

void FindPatternWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The model is told first, since UpdateButtons reads the enabled states from it.
    model_.Shown();
    UpdateButtons();
    text_->setFocus();
}


}  // namespace qv
