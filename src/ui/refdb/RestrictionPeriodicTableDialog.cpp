/*
 * Builds a clickable periodic table from plain labels and keeps the choices in table_, not in the
 * widgets. The constructor creates the panels, headers, legend and buttons, loads table_ from the
 * caller's sets and paints. After that a mouse press arrives in eventFilter, is handed to table_
 * as an element, group, period or series press, and Paint recolours the whole window from the new
 * states. The three selection buttons take the same path through table_ and Paint. The caller's
 * collection is written only from cmdOKClick.
 */
#include "ui/refdb/RestrictionPeriodicTableDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "calculators/ElementData.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "refdb/Restrictions.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"

namespace qv {

namespace {

// Pitch of the table in pixels: a panel is kCell - 1 = 26 wide and the grid spacing adds the
// remaining 1.
constexpr int kCell = 27;

// Indexed directly by the header number 1..18; the empty entry 0 only shifts the rest into place,
// so the order must follow the header numbers.
constexpr const char* kGroupHints[] = {
    "",
    "Select Group IA",      "Select Group IIA",      "Select Group IIIA",     "Select Group IVA",
    "Select Group VA",      "Select Group VIA",      "Select Group VIIA",     "Select Group VIIIA 1.",
    "Select Group VIIIA 2.", "Select Group VIIIA 3.", "Select Group IB",       "Select Group IIB",
    "Select Group IIIB",    "Select Group IVB",      "Select Group VB",       "Select Group VIB",
    "Select Group VIIB",    "Select Group VIII ",
};

// A raised panel with a centred caption, as the element panels and headers are drawn.
QLabel* NewPanel(QWidget* parent, const QString& caption, const QString& hint) {
    auto* panel = new QLabel(caption, parent);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setFixedSize(kCell - 1, kCell - 1);
    panel->setAutoFillBackground(true);
    panel->setToolTip(hint);
    QFont f = panel->font();
    f.setBold(true);
    panel->setFont(f);
    return panel;
}

// The colour shows only on labels that fill their own background, so each label passed here needs
// setAutoFillBackground(true). Only Window and WindowText are replaced; the Button colour that a
// "possible" panel takes stays intact, and a panel can therefore return to it after being green or
// red.
void SetPanelColor(QLabel* panel, int State) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, RestrictionStateColor(State, panel->palette()));
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
}

}  // namespace

// Only the "possible" colour depends on the palette, so untouched panels blend with the desktop
// theme while the other three look the same everywhere.
QColor RestrictionStateColor(int State, const QPalette& Palette) {
    switch (State) {
    case ersPossible: return Palette.color(QPalette::Button);
    case ersAllOf: return QColor(0, 255, 0);
    case ersAtLeastOneOf: return QColor(0, 255, 255);
    case ersNoneOf: return QColor(255, 0, 0);
    default: throw Exception(ResText(Res::PtPanelColorUnknown));
    }
}

// groups_ and periods_ have one entry more than there are headers (19 and 8), so a header's number
// is its index; entry 0 stays null.
RestrictionPeriodicTableDialog::RestrictionPeriodicTableDialog(QWidget* Owner, TColPSRestrictions& Sets,
                                                               const TUserSettings& Settings)
    : QDialog(Owner), sets_(Sets), settings_(Settings), groups_(19, nullptr), periods_(8, nullptr) {
    setObjectName(QStringLiteral("frmRestrictionPeriodicTable"));
    setWindowTitle(Q(ResText(Res::PtCaption)));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);

    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    outer->addLayout(grid);
    // Row 0 holds the group headers, column 0 the period headers; the lanthanoids and actinoids
    // stand apart below the table (grid rows 9 and 10 after a gap in row 8).
    for (int g = 1; g <= 18; ++g) {
        QLabel* header = NewPanel(this, QString::number(g), QString::fromLatin1(kGroupHints[g]));
        header->setObjectName(QStringLiteral("imgGroup%1").arg(g));
        // NewPanel draws a raised frame; headers drop it again so that they do not look like
        // element panels.
        header->setFrameShadow(QFrame::Plain);
        header->setFrameShape(QFrame::NoFrame);
        header->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so the dialog watches its events and handles the press in
        // eventFilter.
        header->installEventFilter(this);
        groups_[static_cast<std::size_t>(g)] = header;
        grid->addWidget(header, 0, g);
    }
    for (int p = 1; p <= 7; ++p) {
        QLabel* header = NewPanel(this, QString::number(p), QStringLiteral("Select %1. period").arg(p));
        header->setObjectName(QStringLiteral("imgPeriod%1").arg(p));
        header->setFrameShadow(QFrame::Plain);
        header->setFrameShape(QFrame::NoFrame);
        header->setCursor(Qt::PointingHandCursor);
        header->installEventFilter(this);
        periods_[static_cast<std::size_t>(p)] = header;
        grid->addWidget(header, p, 0);
    }
    // Row 8 holds no widget and would collapse without a minimum height; 27 / 2 gives a gap of 13
    // pixels.
    grid->setRowMinimumHeight(8, kCell / 2);

    // The element panels where the calculators' table places them; lanthanum and actinium open
    // their rows, since group 3 shows the panels "L" and "A".
    const auto& buttons = PeriodicTableButtons();
    // The position in the list matters: indexes 0 to 102 use their atomic number as member, while
    // later entries get 108 if the symbol is "D" and 109 otherwise. This gives them keys of their
    // own in panels_.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const TElementButton& b = buttons[i];
        const int member = i < 103 ? b.AtomicNumber : (b.Symbol == "D" ? 108 : 109);
        int row = b.Row, column = b.Column;
        if (member == 57 || member == 89) {
            row = member == 57 ? 9 : 10;
            column = 3;
        }
        QLabel* panel = NewPanel(this, QString::fromLatin1(b.Symbol.data(), static_cast<int>(b.Symbol.size())),
                                 QString::fromLatin1(b.Hint.data(), static_cast<int>(b.Hint.size())));
        panel->setObjectName(QStringLiteral("pnl") + panel->text());
        // Ties the label to its member: eventFilter reads this property back to learn which
        // element was pressed.
        panel->setProperty("qvMember", member);
        panel->installEventFilter(this);
        panels_[member] = panel;
        grid->addWidget(panel, row, column);
    }
    // "L" and "A" stand for whole series, so they carry no member property and are not in panels_.
    // Paint and eventFilter therefore treat them separately, by pointer.
    lanthanoids_ = NewPanel(this, QStringLiteral("L"), QStringLiteral("Lanthanoids"));
    lanthanoids_->setObjectName(QStringLiteral("pnlL1"));
    actinoids_ = NewPanel(this, QStringLiteral("A"), QStringLiteral("Actinoids"));
    actinoids_->setObjectName(QStringLiteral("pnlA1"));
    for (QLabel* panel : {lanthanoids_, actinoids_}) panel->installEventFilter(this);
    grid->addWidget(lanthanoids_, 6, 3);
    grid->addWidget(actinoids_, 7, 3);

    // The legend in the gap above the transition metals.
    auto* legend = new QGridLayout;
    legend->setSpacing(2);
    const std::pair<int, const char*> entries[] = {
        {ersAllOf, "All of"}, {ersAtLeastOneOf, "At least one of"}, {ersNoneOf, "None of"}, {ersPossible, "Possible"}};
    int line = 0;
    for (const auto& [state, caption] : entries) {
        auto* swatch = new QLabel(this);
        swatch->setFixedSize(14, 14);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        SetPanelColor(swatch, state);
        legend->addWidget(swatch, line, 0);
        legend->addWidget(new QLabel(QString::fromLatin1(caption), this), line, 1);
        ++line;
    }
    // Starts at row 1, column 4 and spans 3 rows and 9 columns, that is rows 1 to 3 and columns 4
    // to 12.
    grid->addLayout(legend, 1, 4, 3, 9, Qt::AlignCenter);

    auto* buttonRow = new QHBoxLayout;
    auto button = [this, buttonRow](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so Enter would press whichever has the focus;
        // switching this off leaves Enter to OK.
        b->setAutoDefault(false);
        buttonRow->addWidget(b);
        return b;
    };
    auto* deselect = button(QStringLiteral("&Deselect all"), "cmdDeselectAll");
    auto* common = button(QStringLiteral("&Common"), "cmdCommon");
    auto* selectAll = button(QStringLiteral("&Select all"), "cmdSelectAll");
    buttonRow->addStretch(1);
    ok_ = button(QStringLiteral("OK"), "cmdOK");
    ok_->setDefault(true);
    auto* cancel = button(QStringLiteral("Cancel"), "cmdCancel");
    outer->addLayout(buttonRow);

    connect(deselect, &QPushButton::clicked, this, Guarded([this] {
                table_.cmdDeselectAllClick();
                Paint();
            }));
    connect(common, &QPushButton::clicked, this, Guarded([this] {
                table_.cmdCommonClick();
                Paint();
            }));
    connect(selectAll, &QPushButton::clicked, this, Guarded([this] {
                table_.cmdSelectAllClick();
                Paint();
            }));
    connect(ok_, &QPushButton::clicked, this, Guarded([this] { cmdOKClick(); }));
    // Needs no undo: presses change only table_, so rejecting leaves the collection as it was.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Must come after all panels and ok_ exist, since Paint uses every one of them, and Load must
    // precede Paint so that the first colours show the loaded states.
    table_.Load(sets_);
    Paint();
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* RestrictionPeriodicTableDialog::ElementPanel(int Member) const {
    const auto it = panels_.find(Member);
    return it == panels_.end() ? nullptr : it->second;
}

// Repaints everything rather than the pressed panel, because one press on a header or a button can
// concern many elements. OK is refreshed here too, so each change of table_ has to be followed by
// this call.
void RestrictionPeriodicTableDialog::Paint() {
    for (const auto& [member, panel] : panels_) SetPanelColor(panel, table_.ElementState(member));
    SetPanelColor(lanthanoids_, table_.LanthanoidState());
    SetPanelColor(actinoids_, table_.ActinoidState());
    ok_->setEnabled(table_.OkEnabled());
}

// Handles presses on all watched labels. Any button other than the left one is passed on as left
// == false; other event types go to the base class.
bool RestrictionPeriodicTableDialog::eventFilter(QObject* watched, QEvent* event) {
    // A quick second click arrives as a double click: it moves the state on as well.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    const bool left = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    RunGuarded([&] {
        if (watched == lanthanoids_) {
            table_.LanthanoidPanelMouseDown(left);
        } else if (watched == actinoids_) {
            table_.ActinoidPanelMouseDown(left);
        } else if (const QVariant member = watched->property("qvMember"); member.isValid()) {
            table_.ElementMouseDown(member.toInt(), left);
        } else {
            // Headers have no member property, so they are found by comparing pointers: a press on
            // the fifth group header matches groups_[5] and calls GroupMouseDown(5, left).
            for (int g = 1; g <= 18; ++g)
                if (watched == groups_[static_cast<std::size_t>(g)]) table_.GroupMouseDown(g, left);
            for (int p = 1; p <= 7; ++p)
                if (watched == periods_[static_cast<std::size_t>(p)]) table_.PeriodMouseDown(p, left);
        }
        Paint();
    });
    // The press is used up here and does not reach the label itself.
    return true;
}

// Stores first and closes second: if storing throws, accept() is not reached and the dialog stays
// open with the choices intact.
void RestrictionPeriodicTableDialog::cmdOKClick() {
    table_.AddNewParameterSet(sets_, settings_);
    accept();
}

}  // namespace qv
