/*
 * Lays out the periodic table as a fixed grid of element buttons, lets the user look up or pick an
 * element, and hands a confirmed pick to the caller. Mouse events reach the form through its event
 * filter, which turns a button's place in buttons_ into the index that Rules works with; Rules
 * holds the selection and tells whether a press opens the information window. Cancelling clears
 * the selection in Rules, and Execute reads the outcome from there once the modal loop has ended.
 * The folder must be set before the form is shown, because showEvent disables the buttons when the
 * element file is missing.
 */
#include "ui/calculators/PeriodicTableDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Paths.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"

namespace qv {

namespace {

constexpr int kButtonSize = 25;
constexpr int kMargin = 8;

// Rows and columns count from 1. Row 7 starts at 8 + 6 * 25 = 158; row 9 starts at 8 + 175 + 8 =
// 191, one margin below the end of row 7, and row 10 at 216. The second formula counts from row 9,
// so a row 8 would overlap row 7.
QPoint ButtonPlace(const TElementButton& b) {
    const int x = kMargin + (b.Column - 1) * kButtonSize;
    // The lanthanides and actinides stand apart below the table.
    const int y = b.Row <= 7 ? kMargin + (b.Row - 1) * kButtonSize : kMargin + 7 * kButtonSize + kMargin + (b.Row - 9) * kButtonSize;
    return {x, y};
}

// Solid leaves the switch and takes the palette's own button text colour, so ordinary captions
// follow the system's colours.
QColor CaptionColour(ElementState state, const QPalette& palette) {
    switch (state) {
    case ElementState::Gas: return Qt::red;
    case ElementState::Liquid: return Qt::blue;
    case ElementState::Synthetic: return Qt::gray;
    case ElementState::Solid: break;
    }
    return palette.color(QPalette::ButtonText);
}

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

// ---- The table ---------------------------------------------------------------------------------

TfrmPeriodicTable::TfrmPeriodicTable(QWidget* Owner, int Mode) : QDialog(Owner), Rules(Mode) {
    setWindowTitle(QStringLiteral("Periodic Table of the Elements "));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setObjectName(QStringLiteral("frmPeriodicTable"));
    const bool select = Rules.Mode() == vmSingleSelect;

    // The group makes the checked button exclusive. In information mode there is no group and the
    // buttons are not checkable, so no element stays marked.
    auto* group = select ? new QButtonGroup(this) : nullptr;
    const auto& elements = PeriodicTableButtons();
    // Buttons are appended in the order of PeriodicTableButtons(), so a position in buttons_ is
    // also the element index passed to Rules. Skipping or reordering an entry here would make a
    // press report the wrong element.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TElementButton& e = elements[i];
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(e.Symbol.data(), static_cast<int>(e.Symbol.size())));
        b->setToolTip(QString::fromLatin1(e.Hint.data(), static_cast<int>(e.Hint.size())));
        b->setGeometry(QRect(ButtonPlace(e), QSize(kButtonSize, kButtonSize)));
        b->setAutoRaise(false);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        // The state colours mark enabled buttons; disabled ones (no element data) show the
        // disabled text colour, so they do not look clickable.
        QPalette p = b->palette();
        // Inside this loop group is the colour group and hides the button group of the same name.
        // The Disabled colours stay untouched.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, QPalette::ButtonText, CaptionColour(e.State, p));
        b->setPalette(p);
        b->setCheckable(select);
        if (group) group->addButton(b);
        b->installEventFilter(this);
        buttons_.push_back(b);
    }

    // The instructions and the buttons fill the gap above the transition metals.
    const int textLeft = kMargin + 3 * kButtonSize + 4;
    auto* click = BoldLabel(QStringLiteral("Click"), this);
    lblLine1_ = new QLabel(select ? QStringLiteral("Left to select") : QStringLiteral("Left or"), this);
    lblLine2_ = new QLabel(QStringLiteral("right for information"), this);
    auto* mouse = BoldLabel(QStringLiteral("mouse button:"), this);
    // One line each, top to bottom: the bold "Click", what each button does, the bold "mouse
    // button:".
    int y = kMargin;
    for (QLabel* l : {click, lblLine1_, lblLine2_, mouse}) {
        l->setGeometry(textLeft, y, 5 * kButtonSize + 10, 17);
        y += 17;
    }
    // OK and Cancel start at column 10, to the right of the instructions. Both buttons exist in
    // either mode, so the accessors return a widget; in information mode OK is hidden and the
    // other button, captioned Close, takes its place at the top.
    const int buttonLeft = kMargin + 9 * kButtonSize;
    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnCancel_ = new QPushButton(select ? QStringLiteral("Cancel") : QStringLiteral("Close"), this);
    btnOK_->setGeometry(buttonLeft, kMargin + 2, 3 * kButtonSize + 5, 25);
    btnCancel_->setGeometry(buttonLeft, select ? kMargin + 32 : kMargin + 2, 3 * kButtonSize + 5, 25);
    btnOK_->setDefault(true);
    btnOK_->setVisible(select);
    connect(btnOK_, &QPushButton::clicked, this, Guarded([this] { OkClicked(); }));
    connect(btnCancel_, &QPushButton::clicked, this, [this] { reject(); });

    // Nine button rows and the gap end at 8 + 225 + 8 = 241, which is where row 10 ends (216 +
    // 25). The error line goes below it, and the fixed window size of 466 by 267 leaves room for
    // that line.
    const int tableBottom = kMargin + 9 * kButtonSize + kMargin;
    lblError_ = new QLabel(this);
    lblError_->setGeometry(kMargin, tableBottom + 4, 18 * kButtonSize, 18);
    QPalette p = lblError_->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lblError_->setPalette(p);
    setFixedSize(2 * kMargin + 18 * kButtonSize, tableBottom + 26);
}

void TfrmPeriodicTable::SetFolder(const std::string& Folder) { Rules.SetFolder(Folder); }

// The file is checked at each show rather than in the constructor, since the folder arrives
// through SetFolder after construction.
void TfrmPeriodicTable::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!Rules.FileMissing()) {
        lblError_->clear();
        return;
    }
    for (QToolButton* b : buttons_) b->setEnabled(false);
    const QFontMetrics metrics(lblError_->font());
    const int width = lblError_->width();
    // The rules word the message but cannot measure it, so they get a test that tells whether a
    // text fits the label's width in its own font.
    lblError_->setText(Q(Rules.MissingFileMessage([&](const std::string& text) { return metrics.horizontalAdvance(Q(text)) <= width; })));
}

// Handles left and right presses itself and returns true, so the tool button never sees them and
// does not toggle on its own; ElementPressed sets the checked state instead. Events of other
// objects and of disabled buttons go to the base class.
bool TfrmPeriodicTable::eventFilter(QObject* watched, QEvent* event) {
    const auto it = std::find(buttons_.begin(), buttons_.end(), watched);
    if (it == buttons_.end() || !(*it)->isEnabled()) return QDialog::eventFilter(watched, event);
    const int index = static_cast<int>(it - buttons_.begin());
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
        RunGuarded([&] { ElementPressed(index, mouse->button() == Qt::RightButton); });
        return true;
    }
    // A left double click arrives after the first press has been handled. It is swallowed in
    // information mode too; otherwise the button would treat it as another press.
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (Rules.Mode() == vmSingleSelect) RunGuarded([&] { ElementDoubleClicked(index); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// In single-select mode a right press checks the button as well, so the marked element is the one
// whose information is shown. The check comes before ShowInformation because that call blocks
// until its window closes.
void TfrmPeriodicTable::ElementPressed(int Index, bool RightButton) {
    const bool information = Rules.ElementPressed(Index, RightButton);
    if (Rules.Mode() == vmSingleSelect) buttons_[static_cast<std::size_t>(Index)]->setChecked(true);
    if (information) ShowInformation();
}

void TfrmPeriodicTable::ElementDoubleClicked(int Index) {
    // The result is dropped on purpose: a double click confirms the element and does not open the
    // information window. The selection must be made before OkClicked, which rejects when there is
    // none.
    Rules.ElementPressed(Index, false);
    buttons_[static_cast<std::size_t>(Index)]->setChecked(true);
    OkClicked();
}

void TfrmPeriodicTable::OkClicked() {
    if (Rules.HasSelection()) accept();
    else reject();
}

// QDialog also sends Escape and the window's close button through reject, so this one override
// covers each of these ways out. OK without a selection ends here too.
void TfrmPeriodicTable::reject() {
    Rules.Cancel();
    QDialog::reject();
}

void TfrmPeriodicTable::ShowInformation() {
    // Uses the record Rules holds as current, so ElementPressed has to run first.
    TElementInformation information(this, Rules.Folder(), Rules.Current());
    information.exec();
}

// ---- The element information ---------------------------------------------------------------------

TElementInformation::TElementInformation(QWidget* Owner, const std::string& Folder, const TElementDataRecord& Record)
    : QDialog(Owner) {
    setWindowTitle(QStringLiteral("Element Info"));
    setObjectName(QStringLiteral("ElementInformation"));
    const TElementInformationTexts texts = ElementInformationOf(Record);

    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(Q(texts.Heading), this);
    QFont f = heading_->font();
    f.setPixelSize(29);
    f.setBold(true);
    heading_->setFont(f);
    heading_->setFrameShape(QFrame::Panel);
    heading_->setFrameShadow(QFrame::Raised);
    layout->addWidget(heading_);

    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // The four texts side by side in pairs, so that the window fits a screen of 768 pixels.
    auto* memos = new QGridLayout;
    layout->addLayout(memos);
    int memoCount = 0;
    for (const auto& [caption, text] : texts.Fields) {
        QWidget* box;
        // The captions are compared letter for letter with those from ElementInformationOf. A
        // spelling changed in one place alone would turn the long text into a one-line field.
        const bool memo = caption == "Discovery:" || caption == "Description:" || caption == "Occurence:" || caption == "Uses:";
        if (memo) {
            auto* edit = new QPlainTextEdit(Q(text), this);
            edit->setReadOnly(true);
            edit->setFixedHeight(48);
            box = edit;
            auto* label = new QLabel(Q(caption), this);
            label->setBuddy(edit);
            // Each memo takes two grid columns, label and box. The memos numbered 0 to 3 land at
            // row and column (0,0), (0,2), (1,0) and (1,2).
            const int row = memoCount / 2, column = 2 * (memoCount % 2);
            memos->addWidget(label, row, column, Qt::AlignLeft | Qt::AlignTop);
            memos->addWidget(edit, row, column + 1);
            ++memoCount;
        } else {
            // The column is chosen by the number of boxes added so far, memos included: boxes at
            // positions 0 to 17 of texts.Fields go left, later ones right.
            auto* edit = new QLineEdit(Q(text), this);
            edit->setReadOnly(true);
            edit->setMinimumWidth(120);
            box = edit;
            (fields_.size() < 18 ? left : right)->addRow(Q(caption), box);
        }
        fields_.emplace_back(caption, box);
    }

    picture_ = new QLabel(this);
    picture_->setFixedSize(140, 110);
    picture_->setScaledContents(true);
    const std::string_view file = CrystalStructurePicture(texts.PictureCode);
    QPixmap pixmap;
    // An unknown lattice gives an empty file name and a missing picture fails to load; in both
    // cases the label is hidden and the window opens without a picture.
    const bool shown = !file.empty() && pixmap.load(Q(WithTrailingSeparator(Folder) + std::string(file)));
    if (shown) picture_->setPixmap(pixmap);
    picture_->setVisible(shown);
    right->addRow(picture_);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

QWidget* TElementInformation::Field(const std::string& Caption) const {
    for (const auto& [caption, box] : fields_)
        if (caption == Caption) return box;
    return nullptr;
}

// An unknown caption gives a null box. Both casts then yield null too, and the result is an empty
// string.
QString TElementInformation::FieldText(const std::string& Caption) const {
    QWidget* box = Field(Caption);
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) return memo->toPlainText();
    return {};
}

// ---- The component -------------------------------------------------------------------------------

bool TPeriodicTableDialog::Execute() {
    TfrmPeriodicTable form(owner_, ViewMode);
    form.SetFolder(PathToSystemFiles);
    const bool ok = form.exec() == QDialog::Accepted;
    if (const auto result = form.Rules.Result(ok)) {
        AtomicNumber = result->AtomicNumber;
        KAlpha1 = result->KAlpha1;
        KAlpha2 = result->KAlpha2;
        KBeta = result->KBeta;
        return true;
    }
    AtomicNumber = -1;
    KAlpha1 = KAlpha2 = KBeta = -1;
    return false;
}

// Turns the component's true or false into an optional, so that callers never see the -1 values of
// a cancelled run.
std::optional<TPickedElement> TPeriodicTablePicker::PickElement(const std::string& SystemFolder) {
    TPeriodicTableDialog dialog(owner_, vmSingleSelect);
    dialog.PathToSystemFiles = SystemFolder;
    if (!dialog.Execute()) return std::nullopt;
    return TPickedElement{dialog.AtomicNumber, dialog.KAlpha1, dialog.KAlpha2, dialog.KBeta};
}

}  // namespace qv
