#include "ui/treatments/LabelPeaksDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "ui/common/QtText.h"
#include "core/Cp1252.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/SpinEdit.h"

namespace qv {

namespace {

QLabel* LabelBuddy(const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setBuddy(buddy);
    return label;
}

TIntegerSpinEdit* Spin(int lo, int hi) {
    auto* edit = new TIntegerSpinEdit;
    edit->SetMinValue(lo);
    edit->SetMaxValue(hi);
    // Starts inside its limits: turning the check on must not flag (and beep at) the empty field.
    edit->SetValue(lo);
    edit->SetValidate(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

}  // namespace

LabelPeaksDialog::LabelPeaksDialog(TfrmLabelPeaks& Form) : TreatmentDialog(Form), form_(Form) {
    auto* grid = new QGridLayout;
    types_ = new QListWidget(this);
    for (const std::string& item : TfrmLabelPeaks::LabelTypeItems()) {
        auto* row = new QListWidgetItem(Q(item), types_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    grid->addWidget(LabelBuddy("La&bels:", types_), 0, 0);
    grid->addWidget(types_, 1, 0, 6, 1);

    selectPeaks_ = new QComboBox(this);
    for (const std::string& item : TfrmLabelPeaks::SelectPeaksItems()) selectPeaks_->addItem(Q(item));
    grid->addWidget(LabelBuddy("Sele&ct Peaks:", selectPeaks_), 0, 1);
    grid->addWidget(selectPeaks_, 0, 2);
    text_ = new QLineEdit(this);
    grid->addWidget(LabelBuddy("Te&xt:", text_), 1, 1);
    grid->addWidget(text_, 1, 2);
    alignment_ = new QComboBox(this);
    for (const std::string& item : TfrmLabelPeaks::AlignmentItems()) alignment_->addItem(Q(item));
    grid->addWidget(LabelBuddy("Align lab&els", alignment_), 2, 1);
    grid->addWidget(alignment_, 2, 2);
    track_ = new QSlider(Qt::Horizontal, this);
    track_->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(track_, 3, 1, 1, 2);

    auto* select = new QGroupBox(QStringLiteral(" Select "), this);
    auto* selectGrid = new QGridLayout(select);
    for (int i = 0; i < 3; ++i) {
        restriction_[i] = new QRadioButton(Q(TfrmLabelPeaks::RestrictionItems()[static_cast<std::size_t>(i)]), select);
        selectGrid->addWidget(restriction_[i], i, 0);
    }
    allPeaks_ = new QCheckBox(QStringLiteral("&All"), select);
    firstPeaks_ = Spin(TfrmLabelPeaks::kFirstPeaksMin, TfrmLabelPeaks::kFirstPeaksMax);
    strongest_ = Spin(TfrmLabelPeaks::kStrongestMin, TfrmLabelPeaks::kStrongestMax);
    intensity_ = Spin(TfrmLabelPeaks::kIntensityMin, TfrmLabelPeaks::kIntensityMax);
    selectGrid->addWidget(allPeaks_, 0, 1);
    selectGrid->addWidget(firstPeaks_, 0, 2);
    selectGrid->addWidget(strongest_, 1, 2);
    selectGrid->addWidget(intensity_, 2, 2);
    grid->addWidget(select, 4, 1, 1, 2);

    autoColor_ = new QCheckBox(QStringLiteral("A&utomatic color"), this);
    auto* font = new QPushButton(QStringLiteral("&Font..."), this);
    grid->addWidget(autoColor_, 5, 1);
    grid->addWidget(font, 5, 2);
    MainLayout()->addLayout(grid);

    // Focus flags: a change stores "Untitled" only while its control has the focus.
    const std::pair<QWidget*, TfrmLabelPeaks::Control> focused[] = {
        {track_, TfrmLabelPeaks::ctTrackBar},        {firstPeaks_, TfrmLabelPeaks::ctFirstPeaks},
        {strongest_, TfrmLabelPeaks::ctStrongestPeaks}, {intensity_, TfrmLabelPeaks::ctIntensityLimit},
        {autoColor_, TfrmLabelPeaks::ctAutoColor},    {text_, TfrmLabelPeaks::ctLabelText},
        {restriction_[0], TfrmLabelPeaks::ctRestriction}, {restriction_[1], TfrmLabelPeaks::ctRestriction},
        {restriction_[2], TfrmLabelPeaks::ctRestriction}, {allPeaks_, TfrmLabelPeaks::ctAllPeaks}};
    for (const auto& [widget, control] : focused) {
        widget->setProperty("qvControl", static_cast<int>(control));
        widget->installEventFilter(this);
        for (QWidget* part : widget->findChildren<QWidget*>()) part->installEventFilter(this);  // spin buttons
    }

    const auto run = [this](auto f) {
        return [this, f](auto&&... args) {
            if (refreshing_) return;
            RunGuarded([&] { f(args...); });
        };
    };
    connect(types_, &QListWidget::itemChanged, this, run([this](QListWidgetItem* item) {
                form_.LabelTypeClick(types_->row(item), item->checkState() == Qt::Checked);
            }));
    connect(selectPeaks_, &QComboBox::activated, this, run([this](int i) { form_.SelectPeaksChange(i); }));
    connect(alignment_, &QComboBox::activated, this, run([this](int i) { form_.AlignmentChange(i); }));
    connect(track_, &QSlider::valueChanged, this, run([this](int v) { form_.TrackBarChange(v); }));
    connect(text_, &QLineEdit::textEdited, this, run([this](const QString& t) {
                int caret = text_->cursorPosition();
                form_.LabelTextChange(Utf8ToCp1252(t.toStdString()), caret);
                if (text_->text() != Q(form_.LabelText)) {
                    text_->setText(Q(form_.LabelText));
                    text_->setCursorPosition(caret);
                }
            }));
    for (int i = 0; i < 3; ++i)
        connect(restriction_[i], &QRadioButton::toggled, this, run([this, i](bool on) {
                    if (on) form_.RestrictionClick(i);
                }));
    connect(allPeaks_, &QCheckBox::toggled, this, run([this](bool on) { form_.AllPeaksClick(on); }));
    connect(autoColor_, &QCheckBox::toggled, this, run([this](bool on) { form_.AutoColorClick(on); }));
    connect(firstPeaks_, &QLineEdit::textChanged, this, run([this](const QString&) { form_.FirstPeaksChange(firstPeaks_->Value()); }));
    connect(strongest_, &QLineEdit::textChanged, this, run([this](const QString&) { form_.StrongestPeaksChange(strongest_->Value()); }));
    connect(intensity_, &QLineEdit::textChanged, this, run([this](const QString&) { form_.IntensityLimitChange(intensity_->Value()); }));
    connect(font, &QPushButton::clicked, this, [this] { RunGuarded([this] { ChooseFont(); }); });
}

bool LabelPeaksDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        const QVariant control = watched->property("qvControl");
        if (control.isValid()) form_.Focus(static_cast<TfrmLabelPeaks::Control>(control.toInt()), type == QEvent::FocusIn);
    } else if (type == QEvent::MouseButtonPress) {
        // A press on the control or a part of it (the buttons of a spin edit) is the user taking
        // it: it counts as focused at once, also in a window that is not active yet, where the
        // focus itself only follows once the window is.
        for (QObject* o = watched; o && o != this; o = o->parent()) {
            const QVariant control = o->property("qvControl");
            if (!control.isValid()) continue;
            form_.Focus(static_cast<TfrmLabelPeaks::Control>(control.toInt()), true);
            break;
        }
    }
    return TreatmentDialog::eventFilter(watched, event);
}

void LabelPeaksDialog::ChooseFont() {
    QFont current(Q(form_.Font.Name));
    current.setPointSize(form_.Font.Size());
    current.setBold(form_.Font.Style.test(fsBold));
    current.setItalic(form_.Font.Style.test(fsItalic));
    current.setUnderline(form_.Font.Style.test(fsUnderline));
    current.setStrikeOut(form_.Font.Style.test(fsStrikeOut));
    // The font dialog comes in front of this stay-on-top window while it is open.
    const Qt::WindowFlags flags = windowFlags();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, this);
    setWindowFlags(flags);
    show();
    if (!ok) return;
    TLabelFont font = form_.Font;
    font.Name = Utf8ToCp1252(chosen.family().toStdString());
    font.SetSize(chosen.pointSize());
    font.Style.reset();
    font.Style.set(fsBold, chosen.bold()).set(fsItalic, chosen.italic());
    font.Style.set(fsUnderline, chosen.underline()).set(fsStrikeOut, chosen.strikeOut());
    form_.FontChosen(font);
}

void LabelPeaksDialog::RefreshControls() {
    refreshing_ = true;
    for (int i = 0; i < TfrmLabelPeaks::kLabelTypeItems; ++i)
        types_->item(i)->setCheckState(form_.LabelChecked[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    selectPeaks_->setCurrentIndex(form_.SelectPeaksIndex);
    alignment_->setCurrentIndex(form_.AlignmentIndex);
    track_->setRange(form_.TrackMin, form_.TrackMax);
    track_->setTickInterval(form_.TrackFrequency);
    track_->setValue(form_.TrackPosition);
    if (text_->text() != Q(form_.LabelText)) text_->setText(Q(form_.LabelText));
    restriction_[std::clamp(form_.RestrictionIndex, 0, 2)]->setChecked(true);
    allPeaks_->setChecked(form_.AllPeaks);
    allPeaks_->setEnabled(form_.AllPeaksEnabled);
    if (firstPeaks_->Value() != form_.FirstPeaks) firstPeaks_->SetValue(form_.FirstPeaks);
    firstPeaks_->setEnabled(form_.FirstPeaksEnabled);
    if (strongest_->Value() != form_.StrongestPeaks) strongest_->SetValue(form_.StrongestPeaks);
    strongest_->setEnabled(form_.StrongestPeaksEnabled);
    if (intensity_->Value() != form_.IntensityLimit) intensity_->SetValue(form_.IntensityLimit);
    intensity_->setEnabled(form_.IntensityLimitEnabled);
    autoColor_->setChecked(form_.AutoColor);
    refreshing_ = false;
}

void AttachLabelPeaksDialog(TfrmLabelPeaks& Form) { Form.View = std::make_unique<LabelPeaksDialog>(Form); }

}  // namespace qv
