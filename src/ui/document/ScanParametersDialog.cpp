/*
 * Lets the user view and edit the parameters of one scan, draws how its counts are distributed,
 * and shows a creation-parameter text as a title with bullets. The page builders fill the controls
 * from the form's Values and Edits and note in reals_ and texts_ which field an edit belongs to.
 * User input marks a ScanChange, while most values travel back together in ReadControls, which
 * runs when the first page is left, when an operation box is clicked and on OK. The Show methods
 * go the other way, from form to controls, so ReadControls has to come before ShowOperations or
 * typed numbers are lost. The pages must be built before the Show methods run, since these use the
 * controls without a null check.
 */
#include "ui/document/ScanParametersDialog.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

#include "core/EnumTables.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "ui/common/QtText.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/NumEdit.h"

namespace qv {

namespace {

// The measurement temperature: a scan without one (the user emptied the field before) shows an
// empty field, and a field left or made empty keeps the scan without one; a number typed in is
// checked and shown like the other values.
class TemperatureEdit final : public TRealEdit {
public:
    using TRealEdit::TRealEdit;
    // Blanks count as empty too, so a field holding two spaces means no temperature.
    bool Empty() const { return text().trimmed().isEmpty(); }
    // clear() also removes stray blanks. Without this branch an empty field would be handed to the
    // number formatting of the base class.
    void Reformat() override {
        if (Empty()) clear();
        else TRealEdit::Reformat();
    }
    // An empty field has no number to check, so it is never reported as out of range. This keeps
    // "no temperature" acceptable although the limits are -273 to 5000.
    bool OutOfRange() const override { return !Empty() && TRealEdit::OutOfRange(); }
};

// The lowest byte is red and the third byte is blue, the reverse of Qt's own 0xRRGGBB order. For
// example 0xFF8000 gives red 0, green 128, blue 255.
QColor Bgr(std::uint32_t c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

// The position in the list is the axis number, so a combo box filled from it can store its index
// as the axis directly. With WithNone the list gains one more entry, number 12, at its end.
std::vector<std::string> AxisNames(bool WithNone) {
    std::vector<std::string> names;
    for (int a = 0; a < (WithNone ? 13 : 12); ++a) names.push_back(ScanAxisName(a));
    return names;
}

}  // namespace

// ---- The distribution chart -------------------------------------------------------------------------

CountingStatisticsView::CountingStatisticsView(const ScanParametersForm& Form, QLabel& CountRate, QLabel& Population,
                                               QWidget* parent)
    : QWidget(parent), form_(Form), countRate_(CountRate), population_(Population) {
    setObjectName(QStringLiteral("pboCountingStatistics"));
    // Without tracking, Qt sends move events only while a button is held, and the read-outs would
    // not follow the plain pointer.
    setMouseTracking(true);
    setMinimumSize(420, 260);
    // The counts are binned once, from the scan record and not from the edited Values, so nothing
    // typed in the dialog changes the chart. Only the divisor and the widget size do.
    bins_ = CountingStatistics(Form.FScanRecord.IOBS, Form.FScanRecord.IMAXORG);
    countRate_.setText(Q(ResText(Res::SpCountRate)) + QStringLiteral(": "));
    population_.setText(Q(ResText(Res::SpPopulation)) + QStringLiteral(": "));
}

// The new divisor changes the scales and the mark positions, so the layout is computed again
// before the repaint is requested.
void CountingStatisticsView::SetDivisor(int Divisor) {
    divisor_ = Divisor;
    Layout();
    update();
}

void CountingStatisticsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// chart_ is what both painting and the mouse read-outs work from. It depends on the widget size
// and the divisor, so this has to run after either changes.
void CountingStatisticsView::Layout() {
    chart_ = CountingChartLayout(width(), height(), bins_, form_.FScanRecord.IMAXORG, divisor_);
}

void CountingStatisticsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRect(QPoint(chart_.Left, chart_.Top), QPoint(chart_.Right, chart_.Bottom)));
    QFont font(QStringLiteral("Arial"), 10);
    p.setFont(font);
    const QFontMetrics metrics(font);
    for (const CountingChart::Tick& t : chart_.CountTicks) {
        p.drawLine(t.Pos, chart_.Bottom, t.Pos, chart_.Bottom + t.Length);
        const QString label = QString::fromStdString(t.Label);
        // Half the text width is taken off to centre the label under its tick. drawText expects
        // the baseline, so the ascent is added to put the top of the text 8 pixels below the
        // frame.
        p.drawText(t.Pos - metrics.horizontalAdvance(label) / 2, chart_.Bottom + 8 + metrics.ascent(), label);
    }
    for (const CountingChart::Tick& t : chart_.PopulationTicks) {
        p.drawLine(chart_.Left - t.Length, t.Pos, chart_.Left, t.Pos);
        // A population tick may come without a label; its line is drawn all the same.
        if (t.Label.empty()) continue;
        const QString label = QString::fromStdString(t.Label);
        // Right-aligned: the text ends 2 pixels before the outer end of the tick. Half the ascent
        // moves the baseline down so that the digits sit about level with the tick.
        p.drawText(chart_.Left - t.Length - 2 - metrics.horizontalAdvance(label), t.Pos + metrics.ascent() / 2, label);
    }
    const QColor mark = Bgr(static_cast<std::uint32_t>(GetUserSettings().GetWheelColor(0)));
    // Each mark is a 2 by 2 pixel square covering the rows m.Y - 1 and m.Y.
    for (const CountingChart::Mark& m : chart_.Marks) p.fillRect(m.X, m.Y - 1, 2, 2, mark);
}

void CountingStatisticsView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QString rate = Q(ResText(Res::SpCountRate)) + QStringLiteral(": ");
    const QString population = Q(ResText(Res::SpPopulation)) + QStringLiteral(": ");
    const double w = width(), h = height();
    // The frame itself belongs to the plot. Outside it the numbers are removed and just the
    // captions stay, so no old reading is left standing.
    if (pos.x() >= chart_.Left && pos.x() <= chart_.Right && pos.y() >= chart_.Top && pos.y() <= chart_.Bottom) {
        const auto e = static_cast<double>(chart_.CountMaximum), p = static_cast<double>(chart_.PopulationMaximum);
        // Turns a pixel back into a count: the axis is taken to start at w / 9.1 and to be w /
        // 1.185 long. With w = 910 it starts at 100 and is about 768 long, so x = 484 with a
        // maximum of 1000 reads 500. The fractions must match those of CountingChartLayout, or the
        // read-out disagrees with the ticks.
        countRate_.setText(rate + QString::number(std::nearbyint((pos.x() - w / 9.1) / (w / 1.185) * e)));
        // Pixel rows grow downwards, so the row is subtracted from the base line at h / 1.17. With
        // h = 1170 the base is 1000 and the height about 880, so y = 560 with a maximum of 100
        // reads 50.
        population_.setText(population + QString::number(std::nearbyint((h / 1.17 - pos.y()) / (h / 1.33) * p)));
    } else {
        countRate_.setText(rate);
        population_.setText(population);
    }
}

// ---- The dialog --------------------------------------------------------------------------------------

TfrmEditScanParameters::TfrmEditScanParameters(ScanParametersForm& Form, QWidget* parent)
    : QDialog(parent), form_(Form) {
    setObjectName(QStringLiteral("TfrmEditScanParameters"));
    setWindowTitle(Q(ResText(Res::SpCaption)));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pctScanParameters"));
    // The tabs are added before currentChanged is connected below, so the signal sent for the
    // first tab does not reach the handler while controls are still missing.
    pages_->addTab(GeneralPage(), QStringLiteral("General Data"));
    pages_->addTab(SpecialPage(), QStringLiteral("Special Data"));
    pages_->addTab(DistributionPage(), QStringLiteral("Intensity Distribution"));
    layout->addWidget(pages_);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Line style:"), this));
    // A stored style above 4 is shown as entry 4 at most, and ReadControls later writes back the
    // index shown.
    lineStyle_ = Combo("cmbLineStyle", LineStyleNames(), std::min<int>(form_.Values.LINESTYLE, 4), ScanChange::LineStyle);
    bottom->addWidget(lineStyle_);
    bottom->addWidget(new QLabel(QStringLiteral("Line color:"), this));
    lineColor_ = new TColorButton(this);
    lineColor_->setObjectName(QStringLiteral("cpbLineColor"));
    lineColor_->SetColor(static_cast<TColor>(form_.Values.MPLINECOLOR));
    bottom->addWidget(lineColor_);
    bottom->addWidget(new QLabel(QStringLiteral("Fill color:"), this));
    fillColor_ = new TColorButton(this);
    fillColor_->setObjectName(QStringLiteral("cpbFillColor"));
    fillColor_->SetColor(static_cast<TColor>(form_.Values.FILLCOLOR));
    bottom->addWidget(fillColor_);
    bottom->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    // The colour buttons just flag the change here; the colours themselves are fetched in
    // ReadControls.
    connect(lineColor_, &TColorButton::OnColorChange, this, [this] { form_.SetChanged(ScanChange::LineColor); });
    connect(fillColor_, &TColorButton::OnColorChange, this, [this] { form_.SetChanged(ScanChange::FillColor); });
    connect(ok, &QPushButton::clicked, this, &TfrmEditScanParameters::cmdOKClick);
    // Cancel does not read the controls, but it does not roll form_ back either: values written by
    // an earlier page switch or operation click remain in it.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal carries only the new page, so currentPage_ keeps the one being left. It is
    // updated at the end of the handler, and a refused switch returns before that and leaves it at
    // 0.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        // Leaving the first page is refused while the end is not beyond the start.
        if (currentPage_ == 0 && page != 0) {
            // EndBeforeStart judges the form's values, so the numbers just typed have to be stored
            // first.
            ReadControls();
            if (form_.EndBeforeStart()) {
                ShowWarning(form_.EndBeforeStartWarning());
                // Going back to the first page would send currentChanged again and re-enter this
                // handler; the blocker prevents that until it goes out of scope.
                const QSignalBlocker block(pages_);
                pages_->setCurrentIndex(0);
                start_->setFocus();
                return;
            }
        }
        currentPage_ = page;
    });

    // Several labels were created without text, because their captions depend on the chosen axis.
    // These three calls bring labels, editable states and check boxes in line with the form.
    ShowAxisLabels();
    ShowSlitAndPsd();
    ShowOperations();
    pages_->setCurrentIndex(0);
    // Only what the user changes from here on counts.
    form_.ClearChanges();
}

// The edit is kept out of reals_ on purpose: the plain loop in ReadControls would store a number
// even for an empty field. temperature_ must point to a TemperatureEdit, because ReadControls
// casts it to that type.
TRealEdit* TfrmEditScanParameters::TemperatureField() {
    auto* edit = new TemperatureEdit(this);
    edit->setObjectName(QStringLiteral("redMeasTemperature"));
    edit->SetFormatString(QStringLiteral("%1.3f"));
    edit->SetMinValue(-273);
    edit->SetMaxValue(5000);
    // The edit starts with a formatted 0, which is a temperature: no temperature is an empty field.
    if (TemperatureGiven(form_.Values.TEMPERATURE)) edit->SetValue(form_.Values.TEMPERATURE);
    else edit->clear();
    edit->SetValidate(true);
    // textEdited is sent for typing but not for setText or clear, so filling the field from code
    // does not count as a user change.
    connect(edit, &QLineEdit::textEdited, this, [this] { form_.SetChanged(ScanChange::Temperature); });
    temperature_ = edit;
    return edit;
}

// Creates a number field and ties it to Field, which ReadControls later writes through the stored
// pointer. Field must therefore live as long as the dialog, as members of form_.Values and
// form_.Edits do. Passing ScanChange::Count_ means that typing flags nothing, which is used for
// read-only values and for the operation amounts.
TRealEdit* TfrmEditScanParameters::Real(const char* Name, const char* Format, double Min, double Max, float& Field,
                                        ScanChange Change) {
    auto* edit = new TRealEdit(this);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->SetFormatString(QString::fromLatin1(Format));
    edit->SetMinValue(Min);
    edit->SetMaxValue(Max);
    edit->SetValue(Field);
    edit->SetValidate(true);
    reals_.emplace_back(edit, &Field);
    if (Change != ScanChange::Count_)
        connect(edit, &QLineEdit::textEdited, this, [this, Change] { form_.SetChanged(Change); });
    return edit;
}

// Only fills the field and flags typing. A caller that wants the text stored has to add the edit
// to texts_ itself.
QLineEdit* TfrmEditScanParameters::Text(const char* Name, const std::string& Value, ScanChange Change) {
    auto* edit = new QLineEdit(Q(Value), this);
    edit->setObjectName(QString::fromLatin1(Name));
    connect(edit, &QLineEdit::textEdited, this, [this, Change] { form_.SetChanged(Change); });
    return edit;
}

// Items must hold at least one entry, as std::clamp needs an upper bound not below the lower one.
// An index outside the list is moved to the nearest end, so -1 selects the first entry. The
// activated signal comes from the user's choice and not from setCurrentIndex.
QComboBox* TfrmEditScanParameters::Combo(const char* Name, const std::vector<std::string>& Items, int Index,
                                         ScanChange Change) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(Name));
    for (const std::string& item : Items) combo->addItem(Q(item));
    combo->setCurrentIndex(std::clamp(Index, 0, static_cast<int>(Items.size()) - 1));
    if (Change != ScanChange::Count_)
        connect(combo, &QComboBox::activated, this, [this, Change] { form_.SetChanged(Change); });
    return combo;
}

QCheckBox* TfrmEditScanParameters::Check(const char* Name, const char* Caption, bool Value, ScanChange Change) {
    auto* box = new QCheckBox(QString::fromLatin1(Caption), this);
    box->setObjectName(QString::fromLatin1(Name));
    box->setChecked(Value);
    // clicked is not sent by setChecked, so setting the box from code flags no change.
    connect(box, &QCheckBox::clicked, this, [this, Change] { form_.SetChanged(Change); });
    return box;
}

void TfrmEditScanParameters::SetEditable(QLineEdit& Edit, bool On) {
    Edit.setReadOnly(!On);
    // NoFocus keeps a read-only field from being reached by Tab or by a mouse click.
    Edit.setFocusPolicy(On ? Qt::StrongFocus : Qt::NoFocus);
    QPalette palette = Edit.palette();
    palette.setColor(QPalette::Base, palette.color(On ? QPalette::Base : QPalette::Button));
    Edit.setPalette(palette);
}

// Builds the page row by row; the lambdas share row by reference, so the order of the statements
// is the order on screen. Edits made with Real write back through reals_, while the integer edits,
// combo boxes and check boxes are read one by one in ReadControls.
QWidget* TfrmEditScanParameters::GeneralPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    TMeasurementParameter& v = form_.Values;
    ScanParameterEdits& e = form_.Edits;
    int row = 0;
    // Places a label and its field side by side without moving to the next row, so a second pair
    // can follow at column 2; the caller advances row. The buddy link lets an "&" letter in the
    // label jump to the field.
    const auto put = [&](QLabel* label, QWidget* w, int column = 0) {
        grid->addWidget(label, row, column);
        grid->addWidget(w, row, column + 1);
        if (label) label->setBuddy(w);
    };
    auto* fileName = new QLineEdit(Q(form_.FScanRecord.SCANNAME.str()), page);
    fileName->setObjectName(QStringLiteral("edtFileName"));
    fileName->setReadOnly(true);
    put(new QLabel(QStringLiteral("File name:"), page), fileName);
    // The field is placed again to stretch over three columns; the grid takes it out of its first
    // cell.
    grid->addWidget(fileName, row++, 1, 1, 3);

    lblStart_ = new QLabel(page);
    lblStart_->setObjectName(QStringLiteral("lblStart2Th"));
    // Start and end share the limits of the original scan, widened by 0.00001 so that rounding
    // does not push a value equal to a limit outside. A scan from 10 to 80 takes 9.99999 to
    // 80.00001. The limits do not keep the end beyond the start; that is checked through the form
    // when the page is left.
    start_ = Real("redStart2Th", "%4.4f", form_.FScanRecord.STARTPOSITIONORG - 0.00001, form_.FScanRecord.ENDPOSITIONORG + 0.00001,
                  e.Start2Theta, ScanChange::Start);
    put(lblStart_, start_);
    lblEnd_ = new QLabel(page);
    end_ = Real("redEnd2Th", "%4.4f", form_.FScanRecord.STARTPOSITIONORG - 0.00001, form_.FScanRecord.ENDPOSITIONORG + 0.00001,
                e.End2Theta, ScanChange::End);
    put(lblEnd_, end_, 2);
    ++row;
    lblStep_ = new QLabel(page);
    // The step size can be seen but not edited, so it carries no change flag. The mean and sigma
    // intensities below are handled the same way.
    auto* step = Real("redStepSize", "%5.5f", -1e9, 1e9, v.STEP, ScanChange::Count_);
    SetEditable(*step, false);
    put(lblStep_, step);
    auto* timePerStep = Real("redMeasTimePerStep", "%1.3f", 0.001, 1000000, v.SCANSTEPTIME, ScanChange::TimePerStep);
    put(new QLabel(QStringLiteral("Time per step [s]:"), page), timePerStep, 2);
    ++row;
    auto* mean = Real("redMeanIntensity", "%4.4f", -1e12, 1e12, v.AVERAGE, ScanChange::Count_);
    auto* sigma = Real("redSigmaIntensity", "%4.4f", -1e12, 1e12, v.SIGMA, ScanChange::Count_);
    SetEditable(*mean, false);
    SetEditable(*sigma, false);
    put(new QLabel(QStringLiteral("Mean intensity:"), page), mean);
    put(new QLabel(QStringLiteral("Sigma intensity:"), page), sigma, 2);
    ++row;
    scanAxis_ = Combo("cmbScanAxis", AxisNames(false), v.SCANAXIS, ScanChange::ScanAxis);
    stepAxis_ = Combo("cmbSecondScanAxis", AxisNames(true), v.SECONDSCANAXIS, ScanChange::StepAxis);
    put(new QLabel(QStringLiteral("Scan axis:"), page), scanAxis_);
    put(new QLabel(QStringLiteral("Step axis:"), page), stepAxis_, 2);
    ++row;
    lblStepAxisValue_ = new QLabel(page);
    stepAxisValue_ = Real("redStepAxisValue", "%1.3f", -1000000, 1000000, v.STEPAXISVALUE, ScanChange::StepAxisValue);
    put(lblStepAxisValue_, stepAxisValue_);
    // ANODEMATERIAL counts from 1 and the list from 0, so 1 is taken off here and added again in
    // ReadControls. A stored 0 becomes -1, is clamped to the first entry and is read back as 1.
    anode_ = Combo("cmbAnodeMaterial", AnodeListNames(), v.ANODEMATERIAL - 1, ScanChange::Anode);
    put(new QLabel(QStringLiteral("Anode material:"), page), anode_, 2);
    ++row;
    psdMode_ = Combo("cmbPSDMode", {PSDModeText(0), PSDModeText(1), PSDModeText(2)}, v.PSDMODE, ScanChange::PsdMode);
    put(new QLabel(QStringLiteral("PSD mode:"), page), psdMode_);
    lblPsd_ = new QLabel(page);
    psdLength_ = Real("redPSDLength", "%4.4f", 0, 180, v.PSDLENGTH, ScanChange::PsdLength);
    put(lblPsd_, psdLength_, 2);
    ++row;
    mono_ = Check("chkPrimaryMonochromator", "Incident beam monoch&romator", v.PRIMMONOCHROM, ScanChange::Monochromator);
    spinning_ = Check("chkSpinning", "Spinnin&g", v.SPINNING, ScanChange::Spinning);
    grid->addWidget(mono_, row, 0, 1, 2);
    grid->addWidget(spinning_, row++, 2, 1, 2);
    stripped_ = Check("chkKAlpha2Stripped", "K-Alpha2 stripped", v.KALPHASTRIPPED, ScanChange::KAlpha2Stripped);
    subtracted_ = Check("chkBackgroundSubtracted", "Background subtracted", v.BACKGROUNDSUBTRACTED,
                        ScanChange::BackgroundSubtracted);
    grid->addWidget(stripped_, row, 0, 1, 2);
    grid->addWidget(subtracted_, row++, 2, 1, 2);

    // The operations: a check box and its edit each.
    chkShift_ = new QCheckBox(page);
    chkShift_->setObjectName(QStringLiteral("chkShiftPosition"));
    shift_ = Real("redAngleShift", "%3.4f", -10, 10, e.AngleShift, ScanChange::Count_);
    grid->addWidget(chkShift_, row, 0);
    // The caption of the shift box is a label of its own, because ShowAxisLabels rewrites it when
    // the axis changes.
    lblShift_ = new QLabel(page);
    lblShift_->setBuddy(shift_);
    grid->addWidget(lblShift_, row, 1);
    grid->addWidget(shift_, row++, 2);
    // These edits do not enter reals_, which holds float fields, so ReadControls has to name each
    // of them. The limits are symmetric and leave out the smallest 32-bit number.
    const auto intEdit = [&](const char* name, std::int32_t value) {
        auto* edit = new TIntegerEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->SetMinValue(-2147483647);
        edit->SetMaxValue(2147483647);
        edit->SetValue(value);
        return edit;
    };
    // Takes the box by reference because it creates the check box and stores it in the member
    // passed in. The edit must already exist.
    const auto opRow = [&](QCheckBox*& box, const char* name, const char* caption, QWidget* edit) {
        box = new QCheckBox(QString::fromLatin1(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        grid->addWidget(box, row, 0, 1, 2);
        grid->addWidget(edit, row++, 2);
    };
    minimum_ = intEdit("iedMinimumIntensity", e.MinimumIntensity);
    maximum_ = intEdit("iedSetMaximum", e.MaximumCounts);
    add_ = intEdit("iedAddCounts", e.AddCounts);
    scale_ = Real("redScaleIntensity", "%4.4f", 0.0001, 1000000, e.IntensityScaleFactor, ScanChange::Count_);
    noise_ = Real("redNoiseLevel", "%3.3f", -1000000, 1000000, e.NoiseLevel, ScanChange::Count_);
    opRow(chkMinimum_, "chkSetMinimum", "Set mi&nimum intensity to [cts]:", minimum_);
    opRow(chkMaximum_, "chkSetMaximum", "Set ma&ximum intensity to [cts]:", maximum_);
    opRow(chkAdd_, "chkAddCounts", "&Add counts:", add_);
    opRow(chkScale_, "chkScaleIntensity", "S&cale intensity by:", scale_);
    opRow(chkNoise_, "chkAddPoissonNoise", "Add Poisson &noise, level [ESD]:", noise_);
    // Typed numbers are stored before the form switches the operation, because ShowOperations then
    // refills all operation edits from the form and would overwrite them. The number passed as
    // which selects the form method, so the calls below must keep to the order of the cases.
    const auto onCheck = [this](QCheckBox* box, int which, QLineEdit* edit) {
        connect(box, &QCheckBox::clicked, this, [this, which, edit](bool on) {
            ReadControls();
            switch (which) {
                case 0: form_.CheckShift(on); break;
                case 1: form_.CheckMinimum(on); break;
                case 2: form_.CheckMaximum(on); break;
                case 3: form_.CheckAddCounts(on); break;
                case 4: form_.CheckScale(on); break;
                default: form_.CheckNoise(on); break;
            }
            // The boxes are set from the form's state after the switch rather than from the click
            // alone, so the display follows what the form decided.
            ShowOperations();
            if (on) edit->setFocus();
        });
    };
    onCheck(chkShift_, 0, shift_);
    onCheck(chkMinimum_, 1, minimum_);
    onCheck(chkMaximum_, 2, maximum_);
    onCheck(chkAdd_, 3, add_);
    onCheck(chkScale_, 4, scale_);
    onCheck(chkNoise_, 5, noise_);

    // Runs in addition to the flagging set up in Combo. The axis is written to the form first,
    // since the captions are asked from the form; otherwise the labels would still describe the
    // previous axis.
    connect(scanAxis_, &QComboBox::activated, this, [this] {
        form_.Values.SCANAXIS = static_cast<std::uint8_t>(scanAxis_->currentIndex());
        ShowAxisLabels();
    });
    connect(stepAxis_, &QComboBox::activated, this, [this] {
        form_.Values.SECONDSCANAXIS = static_cast<std::uint8_t>(stepAxis_->currentIndex());
        ShowAxisLabels();
    });
    connect(psdMode_, &QComboBox::activated, this, [this] {
        form_.Values.PSDMODE = static_cast<std::uint8_t>(psdMode_->currentIndex());
        ShowSlitAndPsd();
    });
    // Axes and anode belong to the working scan; another scan shows them only.
    for (QComboBox* c : {scanAxis_, stepAxis_, anode_}) c->setEnabled(form_.FIsWorkingScan);
    return page;
}

QWidget* TfrmEditScanParameters::SpecialPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    TMeasurementParameter& v = form_.Values;
    // Adds a row and remembers the pair of edit and field, so a text line added through this
    // lambda is stored by ReadControls without further code.
    const auto text = [&](const char* name, const char* caption, ShortText<79>& field, ScanChange change) {
        QLineEdit* edit = Text(name, field.str(), change);
        texts_.emplace_back(edit, &field);
        form->addRow(QString::fromLatin1(caption), edit);
    };
    text("edtOperator", "Operator:", v.OPERATOR, ScanChange::Operator);
    text("edtSampleIdent", "Sample identification:", v.SAMPLEIDENT, ScanChange::SampleIdent);
    text("edtMeasDateTime", "Date / Time:", v.DATETIME, ScanChange::DateTime);
    text("edtGeneratorSettings", "Generator settings:", v.GENERATORSET, ScanChange::Generator);
    text("edtDiffractometer", "Diffractometer:", v.DIFFRTYPE, ScanChange::Diffractometer);
    text("edtScanType", "Scan type:", v.SCANTYPE, ScanChange::ScanType);
    comment_ = new QPlainTextEdit(page);
    comment_->setObjectName(QStringLiteral("mmoComment"));
    QStringList lines;
    for (const std::string& line : v.TITEL) lines << Q(line);
    comment_->setPlainText(lines.join(QLatin1Char('\n')));
    comment_->setMaximumHeight(70);
    // textChanged is also sent when code sets the text, so having the focus is taken as the sign
    // that the user is typing.
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        if (comment_->hasFocus()) form_.SetChanged(ScanChange::Comment);
    });
    form->addRow(QStringLiteral("Comment:"), comment_);
    // For display only: a disabled list with a single entry, which ReadControls does not read.
    auto* origin = Combo("cmbRawDataOrigin", {RawDataOriginText(v.RAWDATAORG)}, 0, ScanChange::Count_);
    origin->setEnabled(false);
    form->addRow(QStringLiteral("Raw data origin:"), origin);
    auto* creation = new QHBoxLayout;
    auto* creationText = new QLineEdit(page);
    creationText->setObjectName(QStringLiteral("edtCreationParameters"));
    creationText->setReadOnly(true);
    auto* parameters = new QPushButton(QStringLiteral("&Parameters..."), page);
    parameters->setObjectName(QStringLiteral("cmdParameters"));
    const std::string params = Trim(v.CREATEPARAMS);
    // Shows the part before the first ';', so "Smooth;5;2" gives "Smooth". Without a ';' find
    // returns npos and substr yields the whole text. If nothing is left after trimming, the field
    // stays empty and the button is disabled.
    creationText->setText(params.empty() ? QString() : Q(params.substr(0, params.find(';'))));
    parameters->setEnabled(!params.empty());
    connect(parameters, &QPushButton::clicked, this, [this] {
        TfrmShowParameters show(form_.FScanRecord.CREATEPARAMS, this);
        show.exec();
    });
    creation->addWidget(creationText);
    creation->addWidget(parameters);
    form->addRow(QStringLiteral("Creation parameters:"), creation);
    // Index 0 is the fixed slit and 1 the automatic one, the numbers ShowSlitAndPsd tests. Both
    // size fields below stay visible, and just the one that fits the type can be edited.
    slitType_ = Combo("cmbDivSlitType", {"Fixed", "Automatic"}, v.DIVSLITTYPE, ScanChange::SlitType);
    form->addRow(QStringLiteral("Divergence slit type:"), slitType_);
    fds_ = Real("redFixedDivSlitSize", "%1.3f", 0.01, 10, v.DIVSLIT, ScanChange::FdsSize);
    form->addRow(QStringLiteral("Fixed divergence slit size [\u00B0]:"), fds_);
    ads_ = Real("redADSIrradLength", "%1.3f", 0, 180, v.IRRADIATEDLENGTH, ScanChange::AdsLength);
    form->addRow(QStringLiteral("ADS irradiated length [mm]:"), ads_);
    recSlit_ = Real("redRecSlitSize", "%1.3f", 0, 180, v.RECSLIT, ScanChange::ReceivingSlit);
    form->addRow(QStringLiteral("Receiving slit size [mm]:"), recSlit_);
    form->addRow(QStringLiteral("Goniometer radius [mm]:"),
                 Real("redGonioRadius", "%1.3f", 100, 999, v.GONIORADIUS, ScanChange::GonioRadius));
    form->addRow(QStringLiteral("Distance focus - div. slit [mm]:"),
                 Real("redDistFocDivSlit", "%1.3f", 10, 300, v.DISTFOCDIVSLIT, ScanChange::FocusDistance));
    form->addRow(QStringLiteral("Measurement temperature [\u00B0C]:"), TemperatureField());
    form->addRow(QStringLiteral("Sample length [mm]:"),
                 Real("redSampleLength", "%1.3f", 0, 100, v.SAMPLELENGTH, ScanChange::SampleLength));
    form->addRow(QStringLiteral("Offset:"), Real("redOffset", "%1.3f", -178, 178, v.OFFSET, ScanChange::Offset));
    connect(slitType_, &QComboBox::activated, this, [this] {
        form_.Values.DIVSLITTYPE = static_cast<std::uint8_t>(slitType_->currentIndex());
        ShowSlitAndPsd();
    });
    return page;
}

QWidget* TfrmEditScanParameters::DistributionPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    range_ = Combo("cmbRange", {"Complete", "Half", "Quarter", "Eigth"}, 0, ScanChange::Count_);
    auto* rate = new QLabel(page);
    auto* population = new QLabel(page);
    top->addWidget(new QLabel(QStringLiteral("Range:"), page));
    top->addWidget(range_);
    top->addStretch();
    top->addWidget(rate);
    top->addWidget(population);
    layout->addLayout(top);
    // The view keeps references to both labels and writes to them in its constructor, so they have
    // to be created before it.
    chart_ = new CountingStatisticsView(form_, *rate, *population, page);
    layout->addWidget(chart_, 1);
    // The index becomes a power of two: Complete 1, Half 2, Quarter 4 and the last entry 8. The
    // clamp covers -1, which Qt sends when nothing is selected.
    connect(range_, &QComboBox::currentIndexChanged, this, [this](int index) { chart_->SetDivisor(1 << std::clamp(index, 0, 3)); });
    return page;
}

// The form derives the captions from its current axes, so Values must be up to date before the
// call. The "&" put in front makes the first letter of the start and end captions a shortcut to
// the field; the step caption has none, as its field takes no focus.
void TfrmEditScanParameters::ShowAxisLabels() {
    const auto label = [](QLabel* l, const std::string& text) { l->setText(Q(text)); };
    label(lblStart_, "&" + form_.StartCaption() + ":");
    label(lblEnd_, "&" + form_.EndCaption() + ":");
    label(lblStep_, form_.StepCaption() + ":");
    label(lblShift_, form_.ShiftCaption());
    label(lblPsd_, form_.PsdLengthCaption());
    label(lblStepAxisValue_, form_.StepAxisValueCaption());
    stepAxisValue_->setEnabled(form_.StepAxisValueEnabled());
}

// Any slit type other than 0 is treated as automatic. PSD mode 2 stands for no PSD: then the
// receiving slit applies and the PSD length is disabled, otherwise the reverse. A field that is
// switched off keeps its number, and ReadControls still stores it.
void TfrmEditScanParameters::ShowSlitAndPsd() {
    const bool fixed = form_.Values.DIVSLITTYPE == 0;
    SetEditable(*fds_, fixed);
    SetEditable(*ads_, !fixed);
    const bool noPsd = form_.Values.PSDMODE == 2;
    psdLength_->setEnabled(!noPsd);
    recSlit_->setEnabled(noPsd);
}

// Copies the state of the six operations from the form to the controls and replaces whatever the
// edits hold. setChecked does not send clicked, so the handlers from GeneralPage are not started
// again.
void TfrmEditScanParameters::ShowOperations() {
    const ScanParameterEdits& e = form_.Edits;
    const auto show = [this](QCheckBox* box, bool on, QLineEdit* edit) {
        box->setChecked(on);
        SetEditable(*edit, on);
    };
    show(chkShift_, e.ShiftPositionChecked, shift_);
    show(chkMinimum_, e.SetMinimumChecked, minimum_);
    show(chkMaximum_, e.SetMaximumChecked, maximum_);
    show(chkAdd_, e.AddCountsChecked, add_);
    show(chkScale_, e.ScaleIntensityChecked, scale_);
    show(chkNoise_, e.AddPoissonNoiseChecked, noise_);
    shift_->SetValue(e.AngleShift);
    minimum_->SetValue(e.MinimumIntensity);
    maximum_->SetValue(e.MaximumCounts);
    add_->SetValue(e.AddCounts);
    scale_->SetValue(e.IntensityScaleFactor);
    noise_->SetValue(e.NoiseLevel);
}

// Stores all editable values, whether they were changed or not; what counts as changed is kept
// apart, through SetChanged. It does not check limits, so cmdOKClick clamps the fields first.
void TfrmEditScanParameters::ReadControls() {
    for (auto& [edit, field] : reals_) *field = static_cast<float>(edit->Value());
    // An empty field is stored as kTemperatureNotGiven, the counterpart of the TemperatureGiven
    // test in TemperatureField. A typed 0 stays a real temperature.
    form_.Values.TEMPERATURE = static_cast<const TemperatureEdit*>(temperature_)->Empty()
                                   ? kTemperatureNotGiven
                                   : static_cast<float>(temperature_->Value());
    ScanParameterEdits& e = form_.Edits;
    e.MinimumIntensity = minimum_->Value();
    e.MaximumCounts = maximum_->Value();
    e.AddCounts = add_->Value();
    TMeasurementParameter& v = form_.Values;
    for (auto& [edit, field] : texts_) *field = R(edit->text());
    // The comment lines are rebuilt from scratch. Splitting an empty text would yield one empty
    // line, so an empty comment is skipped and leaves TITEL without lines.
    v.TITEL.clear();
    const QString comment = comment_->toPlainText();
    if (!comment.isEmpty())
        for (const QString& line : comment.split(QLatin1Char('\n'))) v.TITEL.push_back(R(line));
    // The combo boxes are filled with at least one entry and start with a valid index, so the
    // narrow casts here do not meet -1. Scan and step axis, PSD mode and slit type were also
    // written when chosen; reading them again does no harm.
    v.SCANAXIS = static_cast<std::uint8_t>(scanAxis_->currentIndex());
    v.SECONDSCANAXIS = static_cast<std::uint8_t>(stepAxis_->currentIndex());
    v.PSDMODE = static_cast<std::uint8_t>(psdMode_->currentIndex());
    v.DIVSLITTYPE = static_cast<std::uint8_t>(slitType_->currentIndex());
    v.ANODEMATERIAL = static_cast<std::uint8_t>(anode_->currentIndex() + 1);
    v.LINESTYLE = static_cast<std::uint8_t>(lineStyle_->currentIndex());
    v.PRIMMONOCHROM = mono_->isChecked();
    v.SPINNING = spinning_->isChecked();
    v.KALPHASTRIPPED = stripped_->isChecked();
    v.BACKGROUNDSUBTRACTED = subtracted_->isChecked();
    v.MPLINECOLOR = static_cast<std::int32_t>(lineColor_->Color());
    v.FILLCOLOR = static_cast<std::int32_t>(fillColor_->Color());
}

void TfrmEditScanParameters::cmdOKClick() {
    // A button pressed by its key does not take the focus from the field: a number typed beyond
    // its limits (a time per step of 0, say) is first clamped in sight, as leaving would, and the
    // dialog stays open.
    if (ClampOutOfRangeFields(*this)) return;
    // Read after the clamping, so that Accept judges the numbers the user sees.
    ReadControls();
    if (!form_.Accept()) {
        // When the form refuses, the dialog stays open with the start field in view. The page
        // handler lets this jump through, because it checks only when page 0 is being left.
        pages_->setCurrentIndex(0);
        start_->setFocus();
        return;
    }
    accept();
}

// ---- Creation parameters ------------------------------------------------------------------------------

TfrmShowParameters::TfrmShowParameters(const std::string& ParameterText, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmShowParameters"));
    setWindowTitle(Q(ResText(Res::SpCreationParameters)));
    auto* layout = new QVBoxLayout(this);
    rieParameters_ = new QTextEdit(this);
    rieParameters_->setObjectName(QStringLiteral("rieParameters"));
    rieParameters_->setReadOnly(true);
    layout->addWidget(rieParameters_);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The first part is the title and the others become bullets. A text that yields no parts
    // leaves the box empty, and a single part gives a title without a list.
    const std::vector<std::string> parts = SplitParameterText(ParameterText);
    QTextCursor cursor(rieParameters_->document());
    if (!parts.empty()) cursor.insertText(Q(parts[0]));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        cursor.insertBlock();
        // The list is created once, at the first item; each later insertBlock copies the format of
        // the block before it and so continues the same list. With the parts "T", "a" and "b" the
        // result is the line T and one list of two bullets.
        if (i == 1) cursor.createList(bullets);
        cursor.insertText(Q(parts[i]));
    }
    rieParameters_->setFocus();
}

}  // namespace qv
