/*
 * Edits a document's settings in a tabbed dialog that is built wholly in code. While the pages are
 * built, controls bound to the settings record leave a closure in loaders_ and mostly one in
 * storers_; ShowAll runs the first list to fill the controls, StoreAll the second to write them
 * back. The radiation values travel separately through ShowRadiation and StoreRadiation, because
 * the rules recompute them while the user edits. Handlers usually store the screen into Rules, let
 * Rules do the work and then show the result, so that entries not yet applied are not overwritten.
 * The flag filling_ keeps change handlers quiet while the code itself fills the controls.
 */
#include "ui/document/DocumentSettingsDialog.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/UserSettings.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SpinEdit.h"

namespace qv {

namespace {

// The hourglass while a block runs.
struct WaitCursor {
    // Override cursors form a stack, so each one set needs exactly one restore; the destructor
    // sees to it even when the block is left by an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The position in this list is the number kept in the record: 0 is Solid, 2 is Dot.
const QStringList kLineStyles = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};

// Wavelengths in angstrom with the six decimals of the line tables ("1.540598"); the other values
// with up to six significant digits ("0.45", "0.497", "10000"), so that neither shows the noise
// of a single-precision field.
const QString kWavelengthFormat = QStringLiteral("%1.6f");
const QString kValueFormat = QStringLiteral("%.6g");

// With validation on, a number outside lo to hi is clamped when the user leaves the field; while
// he is still typing, the text can lie outside.
TRealEdit* NewRealEdit(QWidget* parent, double lo, double hi, const QString& format) {
    auto* edit = new TRealEdit(parent);
    edit->SetMinValue(lo);
    edit->SetMaxValue(hi);
    edit->SetFormatString(format);
    edit->SetValidate(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// An edit the user cannot change shows the button face, one he can the window colour: an edit
// paints its field with the Base colour, whatever its background role.
void SetReadOnly(TRealEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    QPalette p = edit->palette();
    // The colour is taken from the application's palette and not from the edit's own, which may
    // already have been changed here; so switching back finds the normal window colour again.
    p.setColor(QPalette::Base, QApplication::palette().color(readOnly ? QPalette::Button : QPalette::Base));
    edit->setPalette(p);
}

}  // namespace

// Only builds and connects the controls. They get their values in FormShow, when the dialog is
// shown.
TfrmDocumentSettings::TfrmDocumentSettings(QWidget* owner, IPeriodicTablePicker& Picker,
                                           const TUserSettings& Settings)
    : QDialog(owner), Rules(Settings), picker_(Picker) {
    setWindowTitle(tr("Document Settings"));
    // The closures below keep references to fields of this record, so Rules may change its
    // contents but the record itself must stay in place as long as the dialog lives.
    TOptional& c = Rules.Controls;
    pages_ = new QTabWidget(this);
    // Every page's tab in sight: without scroll buttons the tabs set the dialog's least width.
    pages_->tabBar()->setUsesScrollButtons(false);

    // Page builders: each control is bound to its field of the controls record.
    QFormLayout* form = nullptr;
    // The builders below put their controls on the page and form set last, so the order of the
    // calls decides where a control lands.
    QWidget* page = nullptr;
    const auto newPage = [&](const QString& caption) {
        page = new QWidget(pages_);
        form = new QFormLayout(page);
        pages_->addTab(page, caption);
    };
    // The long pages in two columns, so that the dialog fits a screen of 768 pixels: the rows go
    // into the left form until nextColumn() moves on to the right one.
    QFormLayout* rightColumn = nullptr;
    const auto newTwoColumnPage = [&](const QString& caption) {
        page = new QWidget(pages_);
        auto* columns = new QHBoxLayout(page);
        form = new QFormLayout;
        rightColumn = new QFormLayout;
        columns->addLayout(form);
        columns->addSpacing(16);
        columns->addLayout(rightColumn);
        pages_->addTab(page, caption);
    };
    // Valid only after newTwoColumnPage: on a page made by newPage the pointer is null or belongs
    // to an earlier page.
    const auto nextColumn = [&] { form = rightColumn; };
    // The offset is the record's value for the first item. The intensity scale uses 1: a stored 2
    // shows index 1, "Square root", and choosing index 1 stores 2.
    const auto combo = [&](const QString& label, const QStringList& items, auto& field, int offset) {
        auto* box = new QComboBox(page);
        box->addItems(items);
        form->addRow(label, box);
        using T = std::remove_reference_t<decltype(field)>;
        // A value one below the offset gives index -1, an empty box, and is stored back unchanged:
        // 0 with offset 1 becomes -1 and then 0 again.
        loaders_.push_back([box, &field, offset] { box->setCurrentIndex(static_cast<int>(field) - offset); });
        storers_.push_back([box, &field, offset] { field = static_cast<T>(box->currentIndex() + offset); });
        return box;
    };
    // With inverted set, the box shows the opposite of its field. "Show calculated profile" is
    // bound to HIDEPROF: true there leaves the box unchecked, and checking it stores false.
    const auto check = [&](const QString& label, bool& field, bool inverted = false) {
        auto* box = new QCheckBox(label, page);
        form->addRow(box);
        loaders_.push_back([box, &field, inverted] { box->setChecked(field != inverted); });
        storers_.push_back([box, &field, inverted] { field = box->isChecked() != inverted; });
        return box;
    };
    const auto spin = [&](const QString& label, auto& field, int lo, int hi) {
        auto* box = new TIntegerSpinEdit(page);
        box->SetMinValue(lo);
        box->SetMaxValue(hi);
        box->SetValidate(true);
        box->setAlignment(Qt::AlignRight);
        form->addRow(label, box);
        using T = std::remove_reference_t<decltype(field)>;
        loaders_.push_back([box, &field] { box->SetValue(static_cast<std::int32_t>(field)); });
        // Clamped again on storing, because a typed number may not have been validated yet: 9 in a
        // field of 1 to 5 is stored as 5. The clamp comes before the cast, so a narrow field
        // cannot wrap round.
        storers_.push_back([box, &field, lo, hi] { field = static_cast<T>(std::clamp(box->Value(), lo, hi)); });
    };
    // Goes through ShowReal and ReadReal, so that an untouched value comes back exactly and not
    // rounded to its displayed digits. The lower limit is 0 for the edits made here.
    const auto real = [&](const QString& label, float& field, double hi) {
        auto* edit = NewRealEdit(page, 0, hi, kValueFormat);
        form->addRow(label, edit);
        loaders_.push_back([this, edit, &field] { ShowReal(edit, field); });
        storers_.push_back([this, edit, &field] { field = ReadReal(edit); });
        return edit;
    };
    const auto colour = [&](const QString& label, std::int32_t& field) {
        auto* button = new TColorButton(page);
        form->addRow(label, button);
        loaders_.push_back([button, &field] { button->SetColor(static_cast<TColor>(field)); });
        storers_.push_back([button, &field] { field = static_cast<std::int32_t>(button->Color()); });
    };

    newTwoColumnPage(tr("Graphics Display"));
    combo(tr("I&ntensity scale:"), {"Linear", "Square root", "Logarithmic"}, c.INTENSCALE, 1);
    combo(tr("Intensity &units:"), {"Counts", "Counts/s"}, c.INTENUNITS, 0);
    combo(tr("P&osition scale:"),
          {QString::fromUtf8("\u00B0Theta"), QString::fromUtf8("\u00B02Theta"), QString::fromUtf8("\u00B04Theta"),
           QString::fromUtf8("Sin**2(\u00B0Theta)"), QString::fromUtf8("d-spacing [\u00C5]")},
          c.ANGLESCALE, 1);
    spin(tr("&Line width:"), c.SCANLINEWIDTH, 1, 5);
    spin(tr("&Border width:"), c.BORDERWIDTH, 1, 5);
    spin(tr("&Tick width:"), c.TICKWIDTH, 1, 5);
    spin(tr("Peaks line widt&h:"), c.HISTOWIDTH, 1, 5);
    spin(tr("&Pattern line width:"), c.MATCHWIDTH, 1, 5);
    combo(tr("Peak &display:"), {"Show Inside and Outside", "Show Inside", "Show Outside", "Hide Peaks"},
          c.PEAKDISPLAY, 0);
    combo(tr("Residue displa&y:"), {"None", "Analyze View", "Additional Graphics", "Both"}, c.RESIDUEDISPLAY, 0);
    spin(tr("&3D View Box width [%]:"), c.D3VIEWBOXWIDTH, 20, 100);
    nextColumn();
    check(tr("Show &calculated profile"), c.HIDEPROF, true);
    check(tr("Show pea&ks as FWHM bars"), c.STICKSBARS);
    check(tr("Sho&w reference patterns"), c.SHOWMATCHES);
    check(tr("Show filled areas in 3D &view"), c.D3SOLID);
    check(tr("Show scan as lin&e"), c.LINE);
    check(tr("Scale to relative ma&ximum"), c.SCALE);
    check(tr("&Zoom y-Axis too"), c.CUTINTENSITY);
    check(tr("Show back&ground"), c.HIDEBACKGROUND, true);
    check(tr("Show explained &features"), c.FILLMATCHEDSCAN);
    check(tr("Show selected cand&idate"), c.SHOWSELCANDIDATE);

    // Left the scan views' colours, right those of the 3-D and isolines views.
    newTwoColumnPage(tr("Graphics Colors"));
    colour(tr("&Calc. profile:"), c.ICALCCOLOR);
    combo(tr("Line st&yle:"), kLineStyles, c.ICALCLINESTYLE, 0);
    colour(tr("Bac&kground:"), c.IBACKCOLOR);
    combo(tr("Line st&yle:"), kLineStyles, c.IBACKLINESTYLE, 0);
    colour(tr("&Difference plot:"), c.DIFFCOLOR);
    combo(tr("Line st&yle:"), kLineStyles, c.IDIFFLINESTYLE, 0);
    colour(tr("Resid&ue:"), c.RESIDUALCOLOR);
    combo(tr("Line st&yle:"), kLineStyles, c.IRESIDLINESTYLE, 0);
    colour(tr("Gr. Back&ground:"), c.GRAFBACKCOLOR);
    colour(tr("Gr. &Frame:"), c.BORDERCOLOR);
    colour(tr("Gr. Can&vas:"), c.BACKCOLOR);
    colour(tr("E&xcluded peaks:"), c.EXPEAKSCOLOR);
    colour(tr("&Included peaks:"), c.INPEAKSCOLOR);
    colour(tr("Explained sca&n:"), c.MATCHEDSCANCOLOR);
    nextColumn();
    combo(tr("Fill co&lor:"), {"Scheme color", "- Lighten", "- Darken", "3D fill color", "Color cycling"},
          c.D3FILLCOLORCHANGE, 0);
    combo(tr("Lin&e color:"), {"Scan color", "Fill color"}, c.D3LINECOLOR, 0);
    colour(tr("Botto&m:"), c.D3BOTTCOLOR);
    colour(tr("&Wall:"), c.D3WALLCOLOR);
    colour(tr("Sc&heme:"), c.D3FILLCOLOR);
    colour(tr("Mesh &top:"), c.ISOMESHTOPCOLOR);
    colour(tr("Mesh &bottom:"), c.ISOMESHBOTCOLOR);
    check(tr("Meshed display"), c.ISOMESHED);
    check(tr("Shaded display"), c.ISOSHADED);
    check(tr("Zoned display"), c.ISOZONED);
    check(tr("Contoured display"), c.ISOCONTOUR);
    check(tr("Contour lines in color"), c.CONTOURINCOLOR);

    newPage(tr("Profile Fitting"));
    // This edit and the refine box below are kept as members because ShowRadiation enables or
    // disables them together with the ratio on the wavelength page.
    redStartRatio_ = real(tr("Start &K-A2 / K-A1 ratio:"), c.STARTA2A1, 1);
    real(tr("Start shape &parameter:"), c.STARTSHAPE, 1);
    real(tr("&Damping factor:"), c.DAMPEN, 10000);
    real(tr("&Conv. factorTip Width to FWHM:"), c.TIPWIDTHTOFWHM, 2);
    form->addRow(new QLabel(tr("Refine"), page));
    chkRefineRatio_ = check(tr("K-A&2 / K-A1 ratio"), c.REFA2A1RATIO);
    check(tr("S&hape parameter"), c.REFSHAPE);
    check(tr("&Use available background (do not refine)"), c.USEAVAILBACK);
    {
        auto* group = new QGroupBox(tr("Weighting"), page);
        auto* layout = new QVBoxLayout(group);
        auto* buttons = new QButtonGroup(group);
        // The ids follow the order of the captions and are the stored numbers: 0 for unit weights,
        // 1 for reciprocal variances.
        int id = 0;
        for (const QString& text : {tr("Unit &weigths"), tr("Reciprocal &variances")}) {
            auto* radio = new QRadioButton(text, group);
            buttons->addButton(radio, id++);
            layout->addWidget(radio);
        }
        form->addRow(group);
        // A stored value other than 1 is shown as unit weights and becomes 0 with the next store.
        loaders_.push_back([buttons, &c] { buttons->button(c.WEIGTSCEME == 1 ? 1 : 0)->setChecked(true); });
        storers_.push_back([buttons, &c] { c.WEIGTSCEME = static_cast<std::uint8_t>(buttons->checkedId() == 1); });
    }
    spin(tr("C&ycles:"), c.MAXCYCLES, 1, 200);
    spin(tr("&Graphics refresh (cycles):"), c.SHOWCYCLES, 1, 10);
    auto* resetFit = new QPushButton(tr("Reset &to Default"), page);
    form->addRow(resetFit);
    connect(resetFit, &QPushButton::clicked, this, Guarded([this] {
                // Stored first because ShowAll reloads the bound controls of the other pages too;
                // changes made there would otherwise be lost with the reset.
                StoreAll();
                Rules.ResetProfileFit();
                ShowAll();
            }));

    newPage(tr("Document Wavelength"));
    {
        cmbAnode_ = new QComboBox(page);
        // The position in the box is the anode index that Rules works with, so the texts must keep
        // the order Rules expects.
        for (const char* text : kAnodeComboTexts) cmbAnode_->addItem(QString::fromLatin1(text));
        btnPeriodic_ = new QToolButton(page);
        btnPeriodic_->setText("...");
        btnPeriodic_->setToolTip(tr("Open Periodic Table"));
        QFont bold = btnPeriodic_->font();
        bold.setBold(true);
        btnPeriodic_->setFont(bold);
        auto* row = new QHBoxLayout;
        row->addWidget(cmbAnode_, 1);
        row->addWidget(btnPeriodic_);
        auto* anodeLabel = new QLabel(tr("Anode &material:"), page);
        // The field of this row is a layout and not a widget, so the label's accelerator gets its
        // target by hand.
        anodeLabel->setBuddy(cmbAnode_);
        form->addRow(anodeLabel, row);
        // These edits have no loader or storer; ShowRadiation and StoreRadiation serve them, since
        // Rules keeps the wavelengths outside the controls record.
        const auto wave = [&](const QString& label) {
            auto* edit = NewRealEdit(page, 0.05, 240, kWavelengthFormat);
            form->addRow(label, edit);
            return edit;
        };
        redKAlpha1_ = wave(QString::fromUtf8("K-Alpha&1 [\u00C5]:"));
        redKAlpha2_ = wave(QString::fromUtf8("K-Alpha&2 [\u00C5]:"));
        redKAlpha_ = wave(QString::fromUtf8("&K-Alpha [\u00C5]:"));
        redKBeta_ = wave(QString::fromUtf8("K-&Beta [\u00C5]:"));
        redRatio_ = NewRealEdit(page, 0, 1, kValueFormat);
        form->addRow(tr("K-A2 / K-A1 rati&o: "), redRatio_);
        chkMonochrom_ = new QCheckBox(tr("Mo&nochromatic radiation"), page);
        form->addRow(chkMonochrom_);

        // The signal activated comes only from a choice by the user, so setting the index in
        // ShowRadiation does not start this handler again.
        connect(cmbAnode_, &QComboBox::activated, this, Guarded([this] {
                    StoreRadiation();
                    Rules.AnodeChanged(cmbAnode_->currentIndex());
                    ShowRadiation();
                }));
        // Every change, the clamp of a value beyond its range on leaving the field too.
        for (TRealEdit* edit : {redKAlpha1_, redKAlpha2_, redRatio_})
            connect(edit, &QLineEdit::textChanged, this, Guarded([this] {
                        // textChanged also fires when the code sets a value. Without this guard,
                        // filling the first wavelength in ShowRadiation would store the old second
                        // one, still on the screen, over the new one in Rules.
                        if (filling_) return;
                        // Only the computed edit changes while the user types.
                        StoreRadiation();
                        Rules.WavelengthEdited();
                        ShowReal(redKAlpha_, Rules.KAlpha);
                    }));
        connect(chkMonochrom_, &QCheckBox::clicked, this, Guarded([this] {
                    if (filling_) return;
                    // Both stores are needed: ShowAll afterwards rewrites the bound controls as
                    // well as the radiation fields, and entries not yet stored would be lost.
                    StoreAll();
                    StoreRadiation();
                    Rules.MonochromatorClicked(chkMonochrom_->isChecked());
                    ShowAll();
                }));
        connect(btnPeriodic_, &QToolButton::clicked, this, Guarded([this] { btnOpenPeriodicTableClick(); }));
    }

    newPage(tr("Legends && Grids  "));
    cmbZAxis_ = new QComboBox(page);
    cmbZAxis_->addItems({"None", "Temperature", "Humidity", "Measurement step axis", "Offset"});
    form->addRow(tr("Show Z-axis labels in &3D view:"), cmbZAxis_);
    // Loaded here but without a storer: a new choice goes to Rules at once through ZAxisChanged.
    loaders_.push_back([this, &c] { cmbZAxis_->setCurrentIndex(c.SHOWTEMPLABEL); });
    connect(cmbZAxis_, &QComboBox::activated, this, Guarded([this] {
                // Rules has the last word: the box shows the index that ZAxisChanged returns,
                // which need not be the one chosen.
                cmbZAxis_->setCurrentIndex(Rules.ZAxisChanged(cmbZAxis_->currentIndex()));
            }));
    auto* patternLegend = new QPushButton(tr("&Pattern View Legend..."), page);
    patternLegend->setObjectName("cmdPatternViewTexts");
    auto* scanLegend = new QPushButton(tr("Scan &Views Legend..."), page);
    scanLegend->setObjectName("cmdScanViewTexts");
    // Each legend's "in line color" box sits beside its own button: the two boxes share a caption.
    const auto legendRow = [&](QPushButton* button, const QString& caption, bool& field, const char* name) {
        auto* box = new QCheckBox(caption, page);
        box->setObjectName(QString::fromLatin1(name));
        auto* line = new QHBoxLayout;
        line->addWidget(button, 1);
        line->addWidget(box);
        form->addRow(line);
        loaders_.push_back([box, &field] { box->setChecked(field); });
        storers_.push_back([box, &field] { field = box->isChecked(); });
    };
    legendRow(patternLegend, tr("&Legend in line color"), c.PATVIEWTEXTLINECOL, "chkPatternViewTextsInLineColor");
    legendRow(scanLegend, tr("L&egend in line color"), c.SCANVIEWTEXTLINECOL, "chkScanViewTextsInLineColor");
    // True edits the legend of the pattern view, false that of the scan views.
    connect(patternLegend, &QPushButton::clicked, this, Guarded([this] { Rules.EditLegendItems(true); }));
    connect(scanLegend, &QPushButton::clicked, this, Guarded([this] { Rules.EditLegendItems(false); }));
    // Asked anew at each ShowAll, so a legend editor set after construction still enables the
    // buttons.
    loaders_.push_back([this, patternLegend, scanLegend] {
        patternLegend->setEnabled(static_cast<bool>(Rules.LegendEditor));
        scanLegend->setEnabled(static_cast<bool>(Rules.LegendEditor));
    });
    auto* axesFont = new QPushButton(tr("A&xes / Legend Font..."), page);
    form->addRow(axesFont);
    connect(axesFont, &QPushButton::clicked, this, Guarded([this] {
                // The font is kept in Rules.Options and not in the controls record, so an accepted
                // choice is written straight away and needs no storer.
                TOptional& o = Rules.Options;
                QFont font(QString::fromStdString(o.BFONTNAME), o.BFONTSIZE);
                font.setBold(o.BFONTSTYLE[fsBold]);
                font.setItalic(o.BFONTSTYLE[fsItalic]);
                font.setUnderline(o.BFONTSTYLE[fsUnderline]);
                font.setStrikeOut(o.BFONTSTYLE[fsStrikeOut]);
                bool ok = false;
                const QFont chosen = QFontDialog::getFont(&ok, font, this);
                if (!ok) return;
                o.BFONTNAME = chosen.family().toStdString();
                o.BFONTSIZE = chosen.pointSize();
                o.BFONTHEIGHT = -chosen.pixelSize();
                // A font sized in points has a pixelSize of -1, which the line above turns into 1.
                // The height then comes from the points at 96 dpi, the 36 rounding to the nearest
                // pixel: 11 points give (1056 + 36) / 72 = 15, stored as -15.
                if (o.BFONTHEIGHT == 1) o.BFONTHEIGHT = -(chosen.pointSize() * 96 + 36) / 72;
                o.BFONTSTYLE[fsBold] = chosen.bold();
                o.BFONTSTYLE[fsItalic] = chosen.italic();
                o.BFONTSTYLE[fsUnderline] = chosen.underline();
                o.BFONTSTYLE[fsStrikeOut] = chosen.strikeOut();
            }));
    check(tr("Show i&ntensity scale on difference plot"), c.DIFFSCALE);
    check(tr("Sh&ow legend in all scan views"), c.SHOWLEGEND);
    check(tr("S&how legend in all pattern views"), c.SHOWCARDNR);
    check(tr("Label pattern lines &with pattern view legend"), c.SHOWPATTERNSTICKLEGEND);
    // The group's caption carries an accelerator: it leads to the first box of the group.
    auto* gridCaption = new QLabel(tr("&Grid options"), page);
    gridCaption->setObjectName("lblGridOptions");
    form->addRow(gridCaption);
    gridCaption->setBuddy(check(tr("&Main graphics"), c.HELPGRID));
    check(tr("A&dditional graphics"), c.DIFFGRID);
    combo(tr("Grid line st&yle:"), {"Solid", "Dashed", "Dotted", "Dash Dot", "Dash Dot Dot"}, c.GRIDSTYLE, 0);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* apply = new QPushButton(tr("&Apply"), this);
    auto* resetAll = new QPushButton(tr("&Reset All to Default"), this);
    auto* normal = new QPushButton(tr("&Save to Normal Template"), this);
    for (QPushButton* b : {ok, cancel, apply, resetAll, normal}) buttons->addWidget(b);
    // A number typed beyond its field's limits and not yet left (a button pressed by its key) is
    // first clamped in the field, in the warning colour, and the dialog stays open: nothing is
    // stored unseen.
    connect(ok, &QPushButton::clicked, this, Guarded([this] {
                if (ClampOutOfRangeFields(*this)) return;
                // Applied before the dialog closes; an exception on the way skips accept, so the
                // dialog stays open.
                cmdApplyClick();
                accept();
            }));
    // Leaves without storing the controls or calling Rules.Apply.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, Guarded([this] {
                if (ClampOutOfRangeFields(*this)) return;
                cmdApplyClick();
            }));
    connect(resetAll, &QPushButton::clicked, this, Guarded([this] { cmdResetAllClick(); }));
    connect(normal, &QPushButton::clicked, this, Guarded([this] { cmdSaveToNormalTemplateClick(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
}

// Fills the controls from Rules, the bound ones first and the radiation fields after them. A
// change on the screen that has not been stored before is overwritten.
void TfrmDocumentSettings::ShowAll() {
    filling_ = true;
    for (const auto& load : loaders_) load();
    ShowRadiation();
    filling_ = false;
}

// Writes the bound controls into the record only. The wavelengths, the ratio and the monochromator
// need StoreRadiation as well, and nothing is applied yet.
void TfrmDocumentSettings::StoreAll() {
    for (const auto& store : storers_) store();
}

void TfrmDocumentSettings::ShowRadiation() {
    // ShowAll calls this with filling_ already true. Putting the former state back, and not plain
    // false, keeps the guard up for the caller until it ends it itself.
    const bool wasFilling = filling_;
    filling_ = true;
    cmbAnode_->setCurrentIndex(Rules.AnodeIndex);
    ShowReal(redKAlpha1_, Rules.KAlpha1);
    ShowReal(redKAlpha2_, Rules.KAlpha2);
    ShowReal(redKAlpha_, Rules.KAlpha);
    ShowReal(redKBeta_, Rules.KBeta);
    ShowReal(redRatio_, Rules.Ratio);
    chkMonochrom_->setChecked(Rules.Monochrom);
    for (TRealEdit* edit : {redKAlpha1_, redKAlpha2_, redKBeta_}) SetReadOnly(edit, Rules.WavelengthsReadOnly);
    // K-Alpha is computed from the other values, so it stays read-only even when the wavelengths
    // can be edited.
    SetReadOnly(redKAlpha_, true);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbAnode_, btnPeriodic_, chkMonochrom_})
        w->setEnabled(Rules.RadiationControlsEnabled);
    // The last two controls stand on the profile fitting page: the ratio's availability is decided
    // in one place for both pages.
    for (QWidget* w : std::initializer_list<QWidget*>{redRatio_, chkRefineRatio_, redStartRatio_})
        w->setEnabled(Rules.RatioControlsEnabled);
    filling_ = wasFilling;
}

// Remembers the text as displayed along with the exact value behind it, for ReadReal to compare.
// Writing to an edit without this method would leave a stale pair.
void TfrmDocumentSettings::ShowReal(TRealEdit* Edit, float Value) {
    Edit->SetValue(Value);
    shown_[Edit] = {Edit->text(), Value};
}

// An edit whose text is still the one displayed returns the remembered value. A field of
// 0.12345678 shows "0.123457" and, left alone, is read as 0.12345678; only a changed text is
// converted to a number.
float TfrmDocumentSettings::ReadReal(const TRealEdit* Edit) const {
    const auto it = shown_.find(Edit);
    if (it != shown_.end() && it->second.first == Edit->text()) return it->second.second;
    return static_cast<float>(Edit->Value());
}

// Leaves out K-Alpha, which Rules computes, and the anode, which reaches Rules through
// AnodeChanged or the periodic table.
void TfrmDocumentSettings::StoreRadiation() {
    Rules.KAlpha1 = ReadReal(redKAlpha1_);
    Rules.KAlpha2 = ReadReal(redKAlpha2_);
    Rules.KBeta = ReadReal(redKBeta_);
    Rules.Ratio = ReadReal(redRatio_);
    Rules.Monochrom = chkMonochrom_->isChecked();
}

void TfrmDocumentSettings::FormShow() {
    // Comes first, since ShowAll displays what Rules holds by then.
    Rules.Show();
    ShowAll();
    // Opens the page the caller asked for or the one remembered by done; an index outside the
    // pages keeps the current tab.
    if (PageIndex >= 0 && PageIndex < pages_->count()) pages_->setCurrentIndex(PageIndex);
}

void TfrmDocumentSettings::showEvent(QShowEvent* event) {
    // The controls are filled before the base class handles the event, so the dialog does not
    // appear with empty fields.
    FormShow();
    QDialog::showEvent(event);
}

// Both accept and reject end here, so the open page is remembered for the next showing whichever
// way the dialog closes.
void TfrmDocumentSettings::done(int result) {
    PageIndex = pages_->currentIndex();
    QDialog::done(result);
}

// Takes the bound controls and the radiation fields into Rules before applying them; leaving out
// either store would apply old values for that part. Callers clamp fields beyond their range
// first.
void TfrmDocumentSettings::cmdApplyClick() {
    WaitCursor wait;
    StoreAll();
    StoreRadiation();
    Rules.Apply();
}

void TfrmDocumentSettings::cmdResetAllClick() {
    // Stored before the reset, so that a setting ResetAll leaves alone keeps what the user entered
    // when ShowAll reloads the controls.
    StoreAll();
    StoreRadiation();
    Rules.ResetAll();
    ShowAll();
}

// Saves what the dialog shows at this moment, applied or not: the screen is stored into Rules
// first, and Rules.Apply is not called here.
void TfrmDocumentSettings::cmdSaveToNormalTemplateClick() {
    StoreAll();
    StoreRadiation();
    WaitCursor wait;
    Rules.SaveToNormalTemplate();
}

void TfrmDocumentSettings::btnOpenPeriodicTableClick() {
    // Typed wavelengths go to Rules before the table opens, since ShowRadiation rewrites their
    // fields afterwards. The bound controls of the other pages are not reloaded, so they need no
    // store.
    StoreRadiation();
    Rules.OpenPeriodicTable(picker_, GetUserSettings().PathToSystemFiles);
    ShowRadiation();
}

}  // namespace qv
