/*
 * Edits one print-graphics set: two panes, a height ratio, a position range and an intensity
 * range. FillFormControls loads form_ from the current set and ShowForm writes it into the
 * controls; from then on ReadControls carries the controls back into form_ before rules are
 * applied or a set is stored. A user change goes to Changed, or to LeaveRangeEdit for a range
 * edit, and both store "Untitled" and then let EnableDisableControls apply the form's rules. While
 * filling_ is set, signals caused by the dialog's own writes are ignored.
 */
#include "ui/params/PrintGraphicsSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/Conversion.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "ui/common/QtText.h"
#include "ui/params/ActionIcon.h"

namespace qv {

namespace {

QString Number(double value, int decimals) { return Q(FormatFixed(value, decimals)); }

double ValueOf(const QLineEdit* edit) {
    double value = 0;
    TryStrToFloatPoint(R(edit->text()).c_str(), value);
    return value;
}

// The spin edit takes digits only: every other character, Backspace included, is dropped. Keys
// that type nothing (Tab and Shift+Tab to the next field, Enter, Esc) go on as in any field.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Arrow keys have no text and Tab's text is not printable, so both pass this test.
            // toLatin1 gives 0 for a character outside Latin-1, and SpinKeyAccepted is then asked
            // about that 0.
            if (!text.isEmpty() && text.at(0).isPrint() &&
                !PrintGraphicsSettingsForm::SpinKeyAccepted(text.at(0).toLatin1()))
                return true;
            // These need a test by key code: the text they carry is a control character, which
            // isPrint turns down.
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

TfrmPrintGraphicsSettings::TfrmPrintGraphicsSettings(QWidget* owner, bool forEdit, TUserSettings& Settings,
                                                     SettingsStore& Store)
    : TfrmParameterSet(owner, Q(ResText(Res::PgsCaption)), forEdit, Settings, Store) {
    filling_ = true;
    auto* grid = new QGridLayout(MainPanel());
    cbeMainGraphicsPane_ = new QComboBox(MainPanel());
    cbeAdditionalGraphicsPane_ = new QComboBox(MainPanel());
    // The entries follow the enum order, so a combo index is the enum value minus vwAnalyze. An
    // entry put in elsewhere would shift the indexes that form_ keeps.
    for (std::uint8_t v = vwAnalyze; v <= vwCompare; ++v)
        cbeMainGraphicsPane_->addItem(ActionIcon(ViewToActionName(static_cast<EnmView>(v))),
                                      Q(ViewToStr(static_cast<EnmView>(v))));
    for (std::uint8_t g = svDifferencePlot; g <= svPatternView; ++g)
        cbeAdditionalGraphicsPane_->addItem(ActionIcon(SecondaryViewToActionName(static_cast<EnmSecondaryView>(g))),
                                            Q(SecondaryViewToStr(static_cast<EnmSecondaryView>(g))));
    auto* mainLabel = new QLabel(QStringLiteral("Main &graphics pane:"), MainPanel());
    auto* additionalLabel = new QLabel(QStringLiteral("Additional graphics &pane:"), MainPanel());
    mainLabel->setBuddy(cbeMainGraphicsPane_);
    additionalLabel->setBuddy(cbeAdditionalGraphicsPane_);
    grid->addWidget(mainLabel, 0, 0);
    grid->addWidget(cbeMainGraphicsPane_, 0, 1);
    grid->addWidget(additionalLabel, 1, 0);
    grid->addWidget(cbeAdditionalGraphicsPane_, 1, 1);

    auto* ratio = new QGroupBox(QStringLiteral("Height ratio [%]"), MainPanel());
    auto* r = new QGridLayout(ratio);
    speMainGraphics_ = new QSpinBox(ratio);
    // Within 0 to 100 the other share, 100 minus this value, stays in the same range: 70 leaves
    // 30.
    speMainGraphics_->setRange(0, 100);
    speMainGraphics_->installEventFilter(new DigitsOnly(speMainGraphics_));
    cedSecondaryGraphics_ = new QLineEdit(ratio);
    cedSecondaryGraphics_->setEnabled(false);
    auto* mainRatio = new QLabel(QStringLiteral("&Main graphics:"), ratio);
    mainRatio->setBuddy(speMainGraphics_);
    r->addWidget(mainRatio, 0, 0);
    r->addWidget(speMainGraphics_, 0, 1);
    r->addWidget(new QLabel(QStringLiteral("Additional graphics:"), ratio), 1, 0);
    r->addWidget(cedSecondaryGraphics_, 1, 1);
    grid->addWidget(ratio, 2, 0, 1, 2);

    // Builds one range group. The last three parameters are references to member pointers, so the
    // call itself sets cbxPosition_, redStartPosition_ and the others; both calls must come before
    // the connects below.
    const auto rangeBox = [this](const QString& title, const QString& full, const QString& low, const QString& high,
                                 QCheckBox*& check, QLineEdit*& lowEdit, QLineEdit*& highEdit) {
        auto* box = new QGroupBox(title, MainPanel());
        auto* g = new QGridLayout(box);
        check = new QCheckBox(full, box);
        lowEdit = new QLineEdit(box);
        highEdit = new QLineEdit(box);
        auto* lowLabel = new QLabel(low, box);
        auto* highLabel = new QLabel(high, box);
        lowLabel->setBuddy(lowEdit);
        highLabel->setBuddy(highEdit);
        g->addWidget(check, 0, 0, 1, 2);
        g->addWidget(lowLabel, 1, 0);
        g->addWidget(lowEdit, 1, 1);
        g->addWidget(highLabel, 2, 0);
        g->addWidget(highEdit, 2, 1);
        for (QLineEdit* e : {lowEdit, highEdit}) e->installEventFilter(this);
        return box;
    };
    grid->addWidget(rangeBox(QStringLiteral("Position range"), QStringLiteral("&Full"), QStringLiteral("S&tart:"),
                             QStringLiteral("&End:"), cbxPosition_, redStartPosition_, redEndPosition_),
                    3, 0, 1, 2);
    grid->addWidget(rangeBox(QStringLiteral("Intensity range"), QStringLiteral("F&ull"), QStringLiteral("M&inimum:"),
                             QStringLiteral("M&aximum:"), cbxIntensity_, redMinIntensity_, redMaxIntensity_),
                    4, 0, 1, 2);
    // Changes by the user (never by filling) store "Untitled".
    connect(cbeMainGraphicsPane_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(cbeAdditionalGraphicsPane_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    // clicked comes from the user and not from setChecked. The combo and spin signals also fire
    // for values set in code, which is what filling_ holds back.
    connect(cbxPosition_, &QCheckBox::clicked, this, [this] { Changed(); });
    connect(cbxIntensity_, &QCheckBox::clicked, this, [this] { Changed(); });
    connect(speMainGraphics_, &QSpinBox::valueChanged, this, [this] { Changed(); });
    AcceptButton()->hide();
    filling_ = false;
}

void TfrmPrintGraphicsSettings::ReadControls() {
    form_.MainIndex = cbeMainGraphicsPane_->currentIndex();
    form_.AdditionalIndex = cbeAdditionalGraphicsPane_->currentIndex();
    form_.HeightRatio = speMainGraphics_->value();
    form_.FullPosition = cbxPosition_->isChecked();
    form_.FullIntensity = cbxIntensity_->isChecked();
    for (QLineEdit* edit : {redStartPosition_, redEndPosition_, redMinIntensity_, redMaxIntensity_})
        FormValueOf(edit) = RangeValue(edit, FormValueOf(edit));
}

// Returns a reference so that callers can both read and assign the form's number. An edit that is
// none of the first three counts as the maximum, so pass one of the four range edits.
double& TfrmPrintGraphicsSettings::FormValueOf(const QLineEdit* Edit) {
    return Edit == redStartPosition_ ? form_.StartPosition
           : Edit == redEndPosition_ ? form_.EndPosition
           : Edit == redMinIntensity_ ? form_.MinIntensity
                                      : form_.MaxIntensity;
}

// For example, 1.23456 in a position edit is shown with four decimals; while that text stands,
// 1.23456 itself is returned. The comparison is by text, so typing the same text back also keeps
// the full number. Before ShowForm has run, written_ is empty and the text is parsed.
double TfrmPrintGraphicsSettings::RangeValue(const QLineEdit* Edit, double Current) const {
    const auto written = written_.find(Edit);
    if (written != written_.end() && Edit->text() == written->second) return Current;
    return ValueOf(Edit);
}

void TfrmPrintGraphicsSettings::ShowForm() {
    const bool was = filling_;
    filling_ = true;
    cbeMainGraphicsPane_->setCurrentIndex(form_.MainIndex);
    cbeAdditionalGraphicsPane_->setCurrentIndex(form_.AdditionalIndex);
    speMainGraphics_->setValue(form_.HeightRatio);
    cedSecondaryGraphics_->setText(QString::number(form_.SecondaryShare()));
    cbxPosition_->setChecked(form_.FullPosition);
    cbxIntensity_->setChecked(form_.FullIntensity);
    for (QLineEdit* edit : {redStartPosition_, redEndPosition_, redMinIntensity_, redMaxIntensity_}) {
        const int decimals = edit == redStartPosition_ || edit == redEndPosition_ ? 4 : 2;
        // The text is noted as it is set; RangeValue needs the two to be equal to recognise an
        // untouched edit.
        written_[edit] = Number(FormValueOf(edit), decimals);
        edit->setText(written_[edit]);
    }
    filling_ = was;
}

// The cast throws std::bad_cast for a collection of another type. ShowForm has to come before
// EnableDisableControls, which starts by reading the controls and would otherwise overwrite the
// freshly filled form_ with their old content.
void TfrmPrintGraphicsSettings::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSPrintGraphicsSettings&>(*FobjParameterSets);
    form_.Fill(sets.CurrentSettings());
    ShowForm();
    EnableDisableControls();
}

// Applies the form's rules to the values just read. The ratio and its counterpart are written back
// afterwards, so the controls show what form_ holds once the rules have run.
void TfrmPrintGraphicsSettings::EnableDisableControls() {
    ReadControls();
    const PrintGraphicsSettingsForm::Enabled e = form_.EnableDisableControls();
    const bool was = filling_;
    // Without this, setValue could fire valueChanged and enter Changed, which calls this method
    // again.
    filling_ = true;
    cbxIntensity_->setEnabled(e.IntensityCheck);
    redMinIntensity_->setEnabled(e.IntensityEdits);
    redMaxIntensity_->setEnabled(e.IntensityEdits);
    cbxPosition_->setEnabled(e.PositionCheck);
    redStartPosition_->setEnabled(e.PositionEdits);
    redEndPosition_->setEnabled(e.PositionEdits);
    speMainGraphics_->setValue(form_.HeightRatio);
    cedSecondaryGraphics_->setText(QString::number(form_.SecondaryShare()));
    speMainGraphics_->setEnabled(e.HeightRatio);
    filling_ = was;
}

void TfrmPrintGraphicsSettings::Changed() {
    if (filling_) return;
    cedSecondaryGraphics_->setText(QString::number(100 - speMainGraphics_->value()));
    SaveAsUntitled();
    EnableDisableControls();
}

void TfrmPrintGraphicsSettings::SaveFormControls(const std::string& Name) {
    ReadControls();
    FobjParameterSets->StoreParameterSet(form_.Save(Name), MakersSettings());
}

void TfrmPrintGraphicsSettings::LeaveRangeEdit(QLineEdit* Edit) {
    using E = PrintGraphicsSettingsForm::RangeEdit;
    ReadControls();
    const E which = Edit == redStartPosition_ ? E::Start
                    : Edit == redEndPosition_ ? E::End
                    : Edit == redMinIntensity_ ? E::Minimum
                                               : E::Maximum;
    // The form checks the edit just left and is given the number it had on entry. An empty message
    // means there is nothing to report.
    const std::string message = form_.LeaveRangeEdit(which, remembered_);
    if (!message.empty()) {
        // The controls are rewritten from form_ before the message appears, so the edit already
        // shows the form's number while the user reads it.
        ShowForm();
        ShowError(message);
    }
    if (!filling_) SaveAsUntitled();
    EnableDisableControls();
}

bool TfrmPrintGraphicsSettings::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // RangeValue, unlike the plain text, keeps the decimals that the edit does not display. The
    // written_ test limits this to range edits that ShowForm has filled.
    if (edit && written_.count(edit) && event->type() == QEvent::FocusIn) remembered_ = RangeValue(edit, FormValueOf(edit));
    if (edit && event->type() == QEvent::FocusOut && !filling_) LeaveRangeEdit(edit);
    return TfrmParameterSet::eventFilter(watched, event);
}

void RegisterPrintGraphicsSettingsDialog() {
    FormClassRegistry::RegisterFormClass(TColPSPrintGraphicsSettings::kClassName,
                                         DialogClassOf<TfrmPrintGraphicsSettings>());
}

}  // namespace qv
