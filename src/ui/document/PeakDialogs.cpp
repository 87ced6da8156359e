#include "ui/document/PeakDialogs.h"

#include <climits>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/NumberText.h"
#include "ui/common/QtText.h"
#include "ui/controls/NumEdit.h"
#include "ui/graphics/BgrColour.h"

namespace qv {

namespace {

QString DecimalsFormat(int decimals) { return QStringLiteral("%1.") + QString::number(decimals) + QStringLiteral("f"); }

// "OK" (default, accepts) and "Cancel" at the bottom right.
QHBoxLayout* OkCancel(QDialog* dialog, const std::function<void()>& onOk) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, onOk] {
        // OK pressed without leaving the field: a value typed beyond its limits is clamped in
        // sight first, as leaving would, and the next press takes it.
        auto* typing = qobject_cast<TCommonEdit*>(dialog->focusWidget());
        if (typing && typing->isEnabled() && !typing->isReadOnly() && typing->OutOfRange()) {
            typing->Reformat();
            return;
        }
        onOk();
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

QLineEdit* ShownText(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The status list draws a swatch of the peak colour before its text.
class StatusSwatchDelegate : public QStyledItemDelegate {
public:
    StatusSwatchDelegate(QObject* parent, QColor included, QColor excluded)
        : QStyledItemDelegate(parent), included_(included), excluded_(excluded) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const bool selected = o.state & QStyle::State_Selected;
        p->fillRect(o.rect, selected ? o.palette.highlight() : o.palette.base());
        const QRect swatch(o.rect.left() + 2, o.rect.top() + 2, 18, o.rect.height() - 4);
        p->fillRect(swatch, index.row() == 0 ? included_ : excluded_);
        p->setPen(selected ? o.palette.highlightedText().color() : o.palette.text().color());
        p->drawText(o.rect.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("  ") + o.text + " ");
    }

private:
    QColor included_, excluded_;
};

}  // namespace

// ---- Set Peak Status ---------------------------------------------------------------------------

SetPeakStatusDialog::SetPeakStatusDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set Peak Status"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Set peaks with:"), this);
    property_ = new QComboBox(this);
    for (const std::string& name : TSetPeakStatusRules::PropertyNames()) property_->addItem(Q(name));
    label->setBuddy(property_);
    operator_ = new QComboBox(this);
    value_ = new TRealEdit(this);
    value_->SetMinValue(-1e300L);
    value_->SetMaxValue(1e300L);
    choice_ = new QComboBox(this);
    status_ = new QComboBox(this);
    for (const std::string& name : TSetPeakStatusRules::StatusNames()) status_->addItem(Q(name));
    row->addWidget(label);
    row->addWidget(property_);
    row->addWidget(operator_);
    row->addWidget(value_);
    row->addWidget(choice_);
    row->addWidget(new QLabel(QStringLiteral("to"), this));
    row->addWidget(status_);
    layout->addLayout(row);
    complete_ = new QCheckBox(QStringLiteral("&Complete evaluation"), this);
    layout->addWidget(complete_);
    layout->addLayout(OkCancel(this, [this] {
        ReadControls();
        rules_.Ok();
    }));
    connect(property_, &QComboBox::activated, this, &SetPeakStatusDialog::PropertyChanged);
    ShowRules();
}

void SetPeakStatusDialog::ShowRules() {
    property_->setCurrentIndex(rules_.Property);
    operator_->clear();
    for (const std::string& op : rules_.Operators) operator_->addItem(Q(op));
    operator_->setCurrentIndex(rules_.Operator);
    operator_->setEnabled(rules_.OperatorEnabled);
    choice_->clear();
    for (const std::string& c : rules_.Choices) choice_->addItem(Q(c));
    choice_->setCurrentIndex(rules_.Choice);
    choice_->setVisible(rules_.ChoiceVisible);
    value_->setVisible(!rules_.ChoiceVisible);
    value_->SetFormatString(DecimalsFormat(rules_.ValueDecimals));
    value_->SetValue(rules_.Value);
    status_->setCurrentIndex(rules_.Status);
    complete_->setChecked(rules_.CompleteEvaluation);
    // The value (or the choice) is the third stop of the tab order.
    QWidget* third = rules_.ChoiceVisible ? static_cast<QWidget*>(choice_) : value_;
    setTabOrder(property_, operator_);
    setTabOrder(operator_, third);
    setTabOrder(third, status_);
}

void SetPeakStatusDialog::ReadControls() {
    rules_.Operator = operator_->currentIndex();
    rules_.Value = static_cast<double>(value_->Value());
    rules_.ValueText = R(value_->text());
    rules_.Choice = choice_->currentIndex();
    rules_.Status = status_->currentIndex();
    rules_.CompleteEvaluation = complete_->isChecked();
}

void SetPeakStatusDialog::PropertyChanged(int Index) {
    ReadControls();
    rules_.PropertyChanged(Index);
    ShowRules();
}

// ---- Edit Peak Parameters ------------------------------------------------------------------------

EditPeakParametersDialog::EditPeakParametersDialog(TEditPeakParametersRules& Rules, std::int32_t ExcludedColor,
                                                   std::int32_t IncludedColor, QWidget* parent)
    : QDialog(parent), rules_(Rules) {
    setWindowTitle(QStringLiteral("Edit Peak Parameters"));
    rules_.Show();
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* const formats[fFieldCount] = {"%1.4f", "%1.4f", "%1.4f", "%1.2f", "%1.2f", "%1.2f", "%1.2f", "%1.4f"};
    const QString fixedLabels[fFieldCount] = {{}, {}, {}, {}, QStringLiteral("Height [cts]:"), QStringLiteral("Background [cts]:"),
                                              QStringLiteral("Significance:"), QStringLiteral("Shape parameter:")};
    for (int f = 0; f < fFieldCount; ++f) {
        edits_[f] = new TRealEdit(this);
        edits_[f]->SetFormatString(QString::fromLatin1(formats[f]));
        labels_[f] = new QLabel(fixedLabels[f], this);
        labels_[f]->setBuddy(edits_[f]);
        grid->addWidget(labels_[f], f, 0);
        grid->addWidget(edits_[f], f, 1);
        connect(edits_[f], &QLineEdit::textEdited, this, [this, f] { Edited(static_cast<Field>(f)); });
    }
    labels_[fPosition]->setText(Q(rules_.PositionLabel));
    labels_[fFwhm]->setText(Q(rules_.FwhmLabel));
    labels_[fTipWidth]->setText(Q(rules_.TipWidthLabel));
    labels_[fArea]->setText(Q(rules_.AreaLabel));
    const std::pair<Field, std::pair<float, float>> ranges[] = {
        {fPosition, {rules_.PositionMin, rules_.PositionMax}}, {fFwhm, {rules_.FwhmMin, rules_.FwhmMax}},
        {fTipWidth, {rules_.TipWidthMin, rules_.TipWidthMax}}, {fArea, {0, 1e9f}},
        {fHeight, {0, 1e9f}}, {fBackground, {0, 1e9f}}, {fSignificance, {0, 100}}, {fShape, {0, 1}}};
    for (const auto& [f, r] : ranges) {
        edits_[f]->SetMinValue(r.first);
        edits_[f]->SetMaxValue(r.second);
        // The limits hold: a value typed beyond them is clamped on leaving the field (from a
        // value inside them, so that opening the dialog warns of nothing), and the peak takes
        // the clamped value.
        edits_[f]->SetValue(r.first);
        edits_[f]->SetValidate(true);
        // The clamp tells before it writes the limit into the field.
        connect(edits_[f], &TCommonEdit::Underflow, this,
                [this, f = f] { Edited(f, static_cast<float>(edits_[f]->MinValue())); });
        connect(edits_[f], &TCommonEdit::Overflow, this,
                [this, f = f] { Edited(f, static_cast<float>(edits_[f]->MaxValue())); });
    }
    int row = fFieldCount;
    relative_ = new QLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("Rel. intensity [%]:"), this), row, 0);
    grid->addWidget(relative_, row++, 1);
    sineSquare_ = ShownText(this);
    dSpacing_ = ShownText(this);
    grid->addWidget(new QLabel(QString::fromUtf8("sin\xC2\xB2(Theta):"), this), row, 0);
    grid->addWidget(sineSquare_, row++, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("d-spacing [\xC3\x85]:"), this), row, 0);
    grid->addWidget(dSpacing_, row++, 1);

    status_ = new QComboBox(this);
    status_->addItems({QStringLiteral("Included"), QStringLiteral("Excluded")});
    status_->setItemDelegate(new StatusSwatchDelegate(status_, ToColor(IncludedColor), ToColor(ExcludedColor)));
    grid->addWidget(new QLabel(QStringLiteral("Status:"), this), row, 0);
    grid->addWidget(status_, row++, 1);
    assignment_ = new QComboBox(this);
    if (rules_.AssignmentEnabled)
        for (const std::string& name : TEditPeakParametersRules::KAlphaStatusNames()) assignment_->addItem(Q(name));
    else
        assignment_->addItem(QStringLiteral("None"));
    assignment_->setEnabled(rules_.AssignmentEnabled);
    grid->addWidget(new QLabel(QStringLiteral("Assignment:"), this), row, 0);
    grid->addWidget(assignment_, row++, 1);
    auto* source = new QComboBox(this);
    source->addItem(Q(rules_.SourceName));
    source->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Source:"), this), row, 0);
    grid->addWidget(source, row++, 1);
    auto* matched = new QCheckBox(QStringLiteral("Matched by Reference Pattern(s):"), this);
    matched->setChecked(rules_.Matched);
    matched->setEnabled(false);
    auto* codes = ShownText(this);
    codes->setText(Q(rules_.MatchingRefCodes));
    grid->addWidget(matched, row, 0);
    grid->addWidget(codes, row++, 1);
    layout->addLayout(grid);

    auto* statistics = new QGroupBox(QStringLiteral("Statistics"), this);
    auto* stats = new QFormLayout(statistics);
    const auto sum = [](double x) { return Q(FormatFixed(x, 2)); };
    stats->addRow(Q(rules_.SumNetCtsLabel), new QLabel(sum(rules_.SumNetCts), statistics));
    stats->addRow(Q(rules_.SumNetCpsLabel), new QLabel(sum(rules_.SumNetCps), statistics));
    stats->addRow(Q(rules_.SumBackCtsLabel), new QLabel(sum(rules_.SumBackCts), statistics));
    stats->addRow(Q(rules_.SumBackCpsLabel), new QLabel(sum(rules_.SumBackCps), statistics));
    stats->addRow(Q(rules_.SumTotalCtsLabel), new QLabel(sum(rules_.SumTotalCts), statistics));
    stats->addRow(Q(rules_.SumTotalCpsLabel), new QLabel(sum(rules_.SumTotalCps), statistics));
    stats->addRow(QStringLiteral("Number of peaks:"), new QLabel(QString::number(rules_.PeakCount), statistics));
    layout->addWidget(statistics);
    layout->addLayout(OkCancel(this, [this] { rules_.Ok(); }));

    connect(status_, &QComboBox::activated, this, [this](int i) {
        if (!showing_) rules_.StatusChanged(i == 0);
    });
    connect(assignment_, &QComboBox::activated, this, [this](int i) {
        if (showing_ || !rules_.AssignmentEnabled) return;
        rules_.AssignmentChanged(i);
        ShowValues();
    });
    ShowValues();
}

void EditPeakParametersDialog::ShowValues(int Typing) {
    showing_ = true;
    const float values[fFieldCount] = {rules_.Position, rules_.Fwhm, rules_.TipWidth, rules_.Area,
                                       rules_.Height, rules_.Background, rules_.Significance, rules_.Shape};
    for (int f = 0; f < fFieldCount; ++f)
        if (f != Typing) {
            // The edit shows the value as it is; its limits are the user's concern when typing.
            const long double lo = edits_[f]->MinValue(), hi = edits_[f]->MaxValue();
            edits_[f]->SetMinValue(std::min<long double>(lo, values[f]));
            edits_[f]->SetMaxValue(std::max<long double>(hi, values[f]));
            edits_[f]->SetValue(values[f]);
            edits_[f]->SetMinValue(lo);
            edits_[f]->SetMaxValue(hi);
        }
    relative_->setText(Q(FormatFixed(rules_.RelativeIntensity, 2)));
    sineSquare_->setText(Q(rules_.SineSquareText));
    dSpacing_->setText(Q(rules_.DSpacingText));
    status_->setCurrentIndex(rules_.Included ? 0 : 1);
    if (rules_.AssignmentEnabled) assignment_->setCurrentIndex(rules_.KAlphaStatus);
    showing_ = false;
}

void EditPeakParametersDialog::Edited(Field Which, std::optional<float> Value) {
    if (showing_) return;
    const float v = Value ? *Value : static_cast<float>(edits_[Which]->Value());
    switch (Which) {
        case fPosition: rules_.PositionChanged(v); break;
        case fFwhm: rules_.FwhmChanged(v); break;
        case fTipWidth: rules_.TipWidthChanged(v); break;
        case fArea: rules_.AreaChanged(v); break;
        case fHeight: rules_.HeightChanged(v); break;
        case fBackground: rules_.BackgroundChanged(v); break;
        case fSignificance: rules_.SignificanceChanged(v); break;
        case fShape: rules_.ShapeChanged(v); break;
        case fFieldCount: break;
    }
    ShowValues(Which);
}

// ---- Edit Anchor Scan Data -------------------------------------------------------------------------

namespace {

// A count edit whose text, on leaving it, shows the count that OK writes: an empty or unreadable
// text ("-", "+") counts as 0, not as the edit's lowest value.
class AnchorCountEdit : public TIntegerEdit {
public:
    using TIntegerEdit::TIntegerEdit;
    void Reformat() override {
        bool readable = false;
        (void)text().trimmed().toInt(&readable);
        SetValue(readable ? Value() : 0);
    }
};

}  // namespace

EditAnchorScanDialog::EditAnchorScanDialog(TAnchorScanEditRules& Rules, QWidget* parent) : QDialog(parent), rules_(Rules) {
    setWindowTitle(QStringLiteral("Edit Anchor Scan Data"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Q(rules_.PositionLabel), this), 0, 0);
    position_ = new QLabel(Q(rules_.PositionText), this);
    grid->addWidget(position_, 0, 1);
    const QString captions[3] = {QStringLiteral("Intensity observed [cts]:"), QStringLiteral("Intensity calculated [cts]:"),
                                 QStringLiteral("Intensity background [cts]:")};
    const QString applies[3] = {QStringLiteral("&Apply on selected"), QStringLiteral("A&pply on selected"),
                                QStringLiteral("Appl&y on selected")};
    for (int k = 0; k < 3; ++k) {
        edits_[k] = new AnchorCountEdit(this);
        edits_[k]->SetFormatString(QStringLiteral("%d"));
        edits_[k]->SetMinValue(INT_MIN);
        edits_[k]->SetMaxValue(INT_MAX);
        edits_[k]->setText(Q(rules_.EditText[k]));
        edits_[k]->setEnabled(rules_.EditEnabled[k]);
        if (!rules_.EditEnabled[k]) {
            QPalette palette = edits_[k]->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Button));
            edits_[k]->setPalette(palette);
        }
        apply_[k] = new QCheckBox(applies[k], this);
        apply_[k]->setChecked(rules_.ApplyChecked[k]);
        apply_[k]->setEnabled(rules_.ApplyEnabled[k]);
        auto* label = new QLabel(captions[k], this);
        label->setBuddy(edits_[k]);
        grid->addWidget(label, k + 1, 0);
        grid->addWidget(edits_[k], k + 1, 1);
        grid->addWidget(apply_[k], k + 1, 2);
        const auto which = static_cast<AnchorIntensity>(k);
        connect(edits_[k], &QLineEdit::textEdited, this, [this, which](const QString& text) { rules_.Edited(which, R(text)); });
        connect(apply_[k], &QCheckBox::toggled, this, [this, which](bool on) { rules_.ApplyClicked(which, on); });
    }
    layout->addLayout(grid);
    auto* sums = new QGroupBox(QStringLiteral("Scan"), this);
    auto* form = new QFormLayout(sums);
    form->addRow(QStringLiteral("Number of data points:"), new QLabel(Q(rules_.PointsText), sums));
    form->addRow(QStringLiteral("Sum of background intensities [cts]:"), new QLabel(Q(rules_.BackgroundCtsText), sums));
    form->addRow(QStringLiteral("Sum of background intensities [cps]:"), new QLabel(Q(rules_.BackgroundCpsText), sums));
    form->addRow(QStringLiteral("Sum of observed intensities [cts]:"), new QLabel(Q(rules_.ObservedCtsText), sums));
    form->addRow(QStringLiteral("Sum of observed intensities [cps]:"), new QLabel(Q(rules_.ObservedCpsText), sums));
    form->addRow(QStringLiteral("Sum of net intensities [cts]:"), new QLabel(Q(rules_.NetCtsText), sums));
    form->addRow(QStringLiteral("Sum of net intensities [cps]:"), new QLabel(Q(rules_.NetCpsText), sums));
    layout->addWidget(sums);
    layout->addLayout(OkCancel(this, [] {}));
}

}  // namespace qv
