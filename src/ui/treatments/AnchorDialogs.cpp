#include "ui/treatments/AnchorDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <charconv>
#include <system_error>
#include <type_traits>

#include "ui/common/QtText.h"
#include "core/Cp1252.h"
#include "core/UserSettings.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"

namespace qv {

namespace {

void FillCombo(QComboBox* combo, const std::vector<std::string>& items) {
    for (const std::string& item : items) combo->addItem(Q(item));
}

TRealEdit* RealEdit(QWidget* parent, const char* format, double lo, double hi) {
    auto* edit = new TRealEdit(parent);
    edit->SetFormatString(QString::fromLatin1(format));
    edit->SetMinValue(lo);
    edit->SetMaxValue(hi);
    edit->SetValidate(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QLabel* Buddy(const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setBuddy(buddy);
    return label;
}

void SetIndex(QComboBox* combo, int index) {
    if (combo->currentIndex() != index) combo->setCurrentIndex(index);
}

// Places a dialog at the stored "Treatment Form" position, moved inside the screen.
void PlaceInsideScreen(QWidget& dialog) {
    const TUserSettings& settings = GetUserSettings();
    QPoint at(settings.TreatmentFormLeft, settings.TreatmentFormTop);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = dialog.frameSize();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - size.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - size.height())));
    }
    dialog.move(at);
}

// The decimal a single-precision value stands for (4.98f shows as 4.98, not as the
// 4.98000001907349 of its double widening): the shortest text that reads back as the same float.
double AsDecimal(float value) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    double decimal = value;
    if (written.ec == std::errc()) std::from_chars(text.data(), written.ptr, decimal);
    return decimal;
}

void StorePosition(const QWidget& dialog) {
    TUserSettings& settings = GetUserSettings();
    settings.TreatmentFormLeft = dialog.x();
    settings.TreatmentFormTop = dialog.y();
}

}  // namespace

// ---- Adjust to anchor --------------------------------------------------------------------------

AdjustToAnchorDialog::AdjustToAnchorDialog(TfrmAdjustToAnchor& Form) : form_(Form) {
    setWindowTitle(QStringLiteral("Adjust to Anchor Scan"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    adjustTo_ = new QComboBox(this);
    top->addWidget(Buddy("A&djust:", adjustTo_), 0, 0);
    top->addWidget(adjustTo_, 0, 1, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Fit range:")), 1, 0);
    fitStart_ = RealEdit(this, "%g", -1e9, 1e9);
    fitEnd_ = RealEdit(this, "%g", -1e9, 1e9);
    fitStart_->setReadOnly(true);
    fitEnd_->setReadOnly(true);
    fitStart_->setFrame(false);
    fitEnd_->setFrame(false);
    fitUnit_ = new QLabel(this);
    top->addWidget(fitStart_, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("to:")), 1, 2);
    top->addWidget(fitEnd_, 1, 3);
    top->addWidget(fitUnit_, 1, 4);
    layout->addLayout(top);

    positionGroup_ = new QGroupBox(QStringLiteral("Position Shift "), this);
    auto* position = new QGridLayout(positionGroup_);
    angleMethod_ = new QComboBox(this);
    position->addWidget(Buddy("&Method:", angleMethod_), 0, 0);
    FillCombo(angleMethod_, TfrmAdjustToAnchor::AngleMethodItems());
    position->addWidget(angleMethod_, 0, 1, 1, 2);
    peakWindow_ = RealEdit(this, "%1.3f", TfrmAdjustToAnchor::kPeakWindowMin, TfrmAdjustToAnchor::kPeakWindowMax);
    position->addWidget(Buddy("&Peak window:", peakWindow_), 1, 0);
    windowUnit_ = new QLabel(this);
    position->addWidget(peakWindow_, 1, 1);
    position->addWidget(windowUnit_, 1, 2);
    angleShift_ = RealEdit(this, "%1.3f", TfrmAdjustToAnchor::kAngleShiftMin, TfrmAdjustToAnchor::kAngleShiftMax);
    position->addWidget(Buddy("&Shift:", angleShift_), 2, 0);
    shiftUnit_ = new QLabel(this);
    position->addWidget(angleShift_, 2, 1);
    position->addWidget(shiftUnit_, 2, 2);
    layout->addWidget(positionGroup_);

    pages_ = new QTabWidget(this);
    auto* scalePage = new QWidget;
    auto* scale = new QGridLayout(scalePage);
    scaleMethod_ = new QComboBox(scalePage);
    scale->addWidget(Buddy("Met&hod:", scaleMethod_), 0, 0);
    FillCombo(scaleMethod_, TfrmAdjustToAnchor::ScaleMethodItems());
    scale->addWidget(scaleMethod_, 0, 1, 1, 2);
    scaleFactor_ = RealEdit(scalePage, "%1.3f", TfrmAdjustToAnchor::kScaleFactorMin, TfrmAdjustToAnchor::kScaleFactorMax);
    scale->addWidget(Buddy("&Factor:", scaleFactor_), 1, 0);
    scale->addWidget(scaleFactor_, 1, 1);
    scale->addWidget(new QLabel(QStringLiteral("[X]")), 1, 2);
    pages_->addTab(scalePage, QStringLiteral("S&cale Factor"));
    auto* shiftPage = new QWidget;
    auto* shift = new QGridLayout(shiftPage);
    verticalMethod_ = new QComboBox(shiftPage);
    shift->addWidget(Buddy("Met&hod:", verticalMethod_), 0, 0);
    FillCombo(verticalMethod_, TfrmAdjustToAnchor::VerticalMethodItems());
    shift->addWidget(verticalMethod_, 0, 1, 1, 2);
    verticalShift_ = new TIntegerEdit(shiftPage);
    shift->addWidget(Buddy("C&onstant:", verticalShift_), 1, 0);
    verticalShift_->SetMinValue(TfrmAdjustToAnchor::kVerticalShiftMin);
    verticalShift_->SetMaxValue(TfrmAdjustToAnchor::kVerticalShiftMax);
    verticalShift_->SetValidate(true);
    verticalShift_->setAlignment(Qt::AlignRight);
    shift->addWidget(verticalShift_, 1, 1);
    shift->addWidget(new QLabel(QStringLiteral("[Cts]")), 1, 2);
    pages_->addTab(shiftPage, QStringLiteral("&Vertical Shift"));
    layout->addWidget(pages_);

    auto* buttons = new QHBoxLayout;
    preview_ = new QPushButton(QStringLiteral("Adjust"), this);
    preview_->setDefault(true);
    accept_ = new QPushButton(QStringLiteral("&Accept"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(preview_);
    buttons->addWidget(accept_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    const auto guarded = [this](auto f) {
        return [this, f](auto&&... args) {
            if (refreshing_) return;
            RunGuarded([&] {
                if constexpr (std::is_invocable_v<decltype(f), decltype(args)...>) f(args...);
                else f();
            });
        };
    };
    connect(adjustTo_, &QComboBox::activated, this, guarded([this](int i) { form_.cmbAdjustToClick(i); }));
    connect(angleMethod_, &QComboBox::activated, this, guarded([this](int i) { form_.cmbAngleShiftClick(i); }));
    connect(scaleMethod_, &QComboBox::activated, this, guarded([this](int i) { form_.cmbScaleFactorClick(i); }));
    connect(verticalMethod_, &QComboBox::activated, this, guarded([this](int i) { form_.cmbVerticalShiftClick(i); }));
    connect(pages_, &QTabWidget::currentChanged, this, guarded([this](int i) { form_.pctOtherShiftChange(i); }));
    connect(peakWindow_, &QLineEdit::editingFinished, this,
            guarded([this] { form_.redPeakWindowExit(static_cast<float>(peakWindow_->Value())); }));
    connect(angleShift_, &QLineEdit::editingFinished, this,
            guarded([this] { form_.redAngleShiftExit(static_cast<float>(angleShift_->Value())); }));
    connect(scaleFactor_, &QLineEdit::editingFinished, this,
            guarded([this] { form_.redScaleFactorExit(static_cast<float>(scaleFactor_->Value())); }));
    connect(verticalShift_, &QLineEdit::editingFinished, this,
            guarded([this] { form_.iedVerticalShiftExit(verticalShift_->Value()); }));
    // Values typed but not yet left count, for "Adjust" and for "Accept" alike.
    const auto takeTyped = [this] {
        form_.redAngleShiftExit(static_cast<float>(angleShift_->Value()));
        form_.redScaleFactorExit(static_cast<float>(scaleFactor_->Value()));
        form_.iedVerticalShiftExit(verticalShift_->Value());
    };
    connect(preview_, &QPushButton::clicked, this, guarded([this, takeTyped] {
                takeTyped();
                form_.cmdPreviewClick();
            }));
    connect(accept_, &QPushButton::clicked, this, guarded([this, takeTyped] {
                takeTyped();
                form_.cmdAcceptClick();
            }));
    connect(close_, &QPushButton::clicked, this, guarded([this] { form_.cmdCloseClick(); }));
}

void AdjustToAnchorDialog::ShowForm() {
    Refresh();
    adjustSize();
    PlaceInsideScreen(*this);
    show();
    // Opened by the user: it takes the keyboard at once (see TreatmentDialog::ShowForm).
    raise();
    activateWindow();
}

void AdjustToAnchorDialog::HideForm() {
    StorePosition(*this);
    hide();
}

void AdjustToAnchorDialog::Refresh() {
    refreshing_ = true;
    if (adjustTo_->count() != static_cast<int>(form_.FileNames.size())) {
        adjustTo_->clear();
        for (const std::string& name : form_.FileNames) adjustTo_->addItem(Q(name));
    }
    SetIndex(adjustTo_, form_.SelectedScan);
    fitStart_->SetValue(AsDecimal(form_.FitRangeStart));
    fitEnd_->SetValue(AsDecimal(form_.FitRangeEnd));
    const QString unit = Q(form_.UnitText);
    fitUnit_->setText(unit);
    windowUnit_->setText(unit);
    shiftUnit_->setText(unit);
    positionGroup_->setEnabled(form_.ShiftControlsEnabled);
    pages_->setEnabled(form_.ShiftControlsEnabled);
    preview_->setEnabled(form_.ShiftControlsEnabled);
    accept_->setEnabled(form_.AcceptEnabled);
    SetIndex(angleMethod_, form_.AngleMethod);
    SetIndex(scaleMethod_, form_.ScaleMethod);
    SetIndex(verticalMethod_, form_.VerticalMethod);
    if (pages_->currentIndex() != form_.PageIndex) pages_->setCurrentIndex(form_.PageIndex);
    peakWindow_->SetValue(form_.PeakWindow);
    angleShift_->SetValue(form_.AngleShift);
    angleShift_->setReadOnly(form_.AngleReadOnly);
    scaleFactor_->SetValue(form_.ScaleFactor);
    scaleFactor_->setReadOnly(form_.ScaleReadOnly);
    verticalShift_->SetValue(form_.VerticalShift);
    verticalShift_->setReadOnly(form_.VerticalReadOnly);
    refreshing_ = false;
}

void AdjustToAnchorDialog::SetBusy(bool busy) {
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void AdjustToAnchorDialog::FocusScaleFactor() { scaleFactor_->setFocus(); }
void AdjustToAnchorDialog::FocusVerticalShift() { verticalShift_->setFocus(); }
void AdjustToAnchorDialog::FocusAngleShift() { angleShift_->setFocus(); }

void AdjustToAnchorDialog::reject() {
    RunGuarded([this] { form_.cmdCloseClick(); });
}

void AdjustToAnchorDialog::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) RunGuarded([this] { form_.FormKeyUp(27); });
    else QDialog::keyReleaseEvent(event);
}

// ---- Combine with anchor -----------------------------------------------------------------------

CombineWithAnchorDialog::CombineWithAnchorDialog(TfrmCombineWithAnchor& Form) : form_(Form) {
    setWindowTitle(QStringLiteral("Combine with Anchor Scan"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);

    auto* select = new QGroupBox(QStringLiteral("Select scans"), this);
    auto* grid = new QGridLayout(select);
    scans_ = new QComboBox(select);
    grid->addWidget(Buddy("&Scan:", scans_), 0, 0);
    grid->addWidget(scans_, 0, 1, 1, 3);
    action_ = new QComboBox(select);
    grid->addWidget(Buddy("A&ction:", action_), 1, 0);
    FillCombo(action_, TfrmCombineWithAnchor::ActionItems());
    grid->addWidget(action_, 1, 1);
    scaleFactor_ = RealEdit(select, "%1.4f", TfrmCombineWithAnchor::kScaleFactorMin, TfrmCombineWithAnchor::kScaleFactorMax);
    grid->addWidget(Buddy("Scale &factor:", scaleFactor_), 1, 2);
    scaleFactor_->setMaxLength(9);
    scaleFactor_->setValidator(nullptr);
    scaleFactor_->SetValue(1);
    grid->addWidget(scaleFactor_, 1, 3);
    auto* listButtons = new QHBoxLayout;
    use_ = new QPushButton(QStringLiteral("&Use"), select);
    useAll_ = new QPushButton(QStringLiteral("Use A&ll"), select);
    delete_ = new QPushButton(QStringLiteral("D&elete"), select);
    listButtons->addWidget(use_);
    listButtons->addWidget(useAll_);
    listButtons->addWidget(delete_);
    listButtons->addStretch();
    grid->addLayout(listButtons, 2, 0, 1, 4);
    grid_ = new TSortGrid(select);
    grid_->MultiSelect = true;
    grid_->SetColCount(TfrmCombineWithAnchor::kColumns);
    // The designed widths are for a font of 5 pixels average character width; larger fonts widen
    // the columns in proportion.
    // A column is never narrower than its title: the grid shortens a title that does not fit
    // (and keeps room for the sort arrow in the sort column).
    const double widen = std::max(1.0, grid_->fontMetrics().averageCharWidth() / 5.0);
    const QFontMetrics titleMetrics(grid_->horizontalHeader()->font());
    const std::vector<std::string> titles = TfrmCombineWithAnchor::ColumnTitles();
    for (int c = 0; c < TfrmCombineWithAnchor::kColumns; ++c) {
        const auto k = static_cast<std::size_t>(c);
        const int arrow = c == grid_->SortOptions().SortCol ? 20 : 0;
        const int title = titleMetrics.horizontalAdvance(Q(titles[k])) + 1 + arrow + 8;
        grid_->setColumnWidth(c, std::max(static_cast<int>(TfrmCombineWithAnchor::ColumnWidths()[k] * widen), title));
    }
    grid_->verticalHeader()->setDefaultSectionSize(18);
    grid_->setWordWrap(false);
    // Wide enough for every column: the list never scrolls its row numbers out of sight.
    int columns = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < TfrmCombineWithAnchor::kColumns; ++c) columns += grid_->columnWidth(c);
    if (grid_->verticalHeader()->isVisible()) columns += grid_->verticalHeader()->sizeHint().width();
    grid_->setMinimumSize(std::max(380, columns), 160);
    grid->addWidget(grid_, 3, 0, 1, 4);
    layout->addWidget(select);

    auto* execution = new QGroupBox(QStringLiteral("Execution"), this);
    auto* buttons = new QHBoxLayout(execution);
    combine_ = new QPushButton(QStringLiteral("Combine"), execution);
    combine_->setDefault(true);
    accept_ = new QPushButton(QStringLiteral("&Accept"), execution);
    close_ = new QPushButton(QStringLiteral("Close"), execution);
    buttons->addWidget(combine_);
    buttons->addWidget(accept_);
    buttons->addStretch();
    buttons->addWidget(close_);
    layout->addWidget(execution);

    const auto takeControls = [this] {
        form_.ScanIndex = scans_->currentIndex();
        form_.ActionIndex = action_->currentIndex();
        form_.ScaleFactor = static_cast<float>(scaleFactor_->Value());
    };
    connect(scaleFactor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A typed "-" is swallowed: the factors are positive, the action subtracts.
        if (text.contains(QLatin1Char('-'))) {
            QString cleaned = text;
            cleaned.remove(QLatin1Char('-'));
            scaleFactor_->setText(cleaned);
        }
    });
    connect(use_, &QPushButton::clicked, this, [this, takeControls] {
        RunGuarded([&] {
            takeControls();
            form_.cmdAddToListClick();
        });
    });
    connect(useAll_, &QPushButton::clicked, this, [this, takeControls] {
        RunGuarded([&] {
            takeControls();
            form_.cmdAddAllClick();
        });
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        RunGuarded([&] {
            TakeMarks();
            form_.cmdDeleteClick();
        });
    });
    connect(combine_, &QPushButton::clicked, this, [this] { RunGuarded([&] { form_.cmdCombineClick(); }); });
    connect(accept_, &QPushButton::clicked, this, [this] { RunGuarded([&] { form_.cmdAcceptClick(); }); });
    connect(close_, &QPushButton::clicked, this, [this] { RunGuarded([&] { form_.cmdCloseClick(); }); });
}

void CombineWithAnchorDialog::TakeMarks() {
    form_.MarkedRows.clear();
    for (int row = 1; row < grid_->RowCount(); ++row)
        if (grid_->GetRowSelected(row)) form_.MarkedRows.insert(row);
    form_.SelectedRow = grid_->Row() >= 1 ? grid_->Row() : form_.SelectedRow;
}

void CombineWithAnchorDialog::ShowForm() {
    refreshing_ = true;
    scans_->clear();
    for (const std::string& name : form_.FileNames) scans_->addItem(Q(name));
    scans_->setCurrentIndex(form_.FileNames.empty() ? -1 : 0);
    action_->setCurrentIndex(0);
    refreshing_ = false;
    Refresh();
    adjustSize();
    PlaceInsideScreen(*this);
    show();
    // Opened by the user: it takes the keyboard at once (see TreatmentDialog::ShowForm).
    raise();
    activateWindow();
}

void CombineWithAnchorDialog::HideForm() {
    StorePosition(*this);
    hide();
}

void CombineWithAnchorDialog::Refresh() {
    refreshing_ = true;
    const int rows = static_cast<int>(form_.Cells.size());
    grid_->SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < TfrmCombineWithAnchor::kColumns; ++c)
            grid_->SetCells(c, r, Q(form_.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
    for (int r = 1; r < rows; ++r) grid_->SetRowSelected(r, false);
    if (rows > 1) grid_->MoveToCell(1, form_.SelectedRow);
    delete_->setEnabled(form_.DeleteEnabled);
    combine_->setEnabled(form_.CombineEnabled);
    accept_->setEnabled(form_.AcceptEnabled);
    refreshing_ = false;
}

void CombineWithAnchorDialog::reject() {
    RunGuarded([this] { form_.cmdCloseClick(); });
}

void CombineWithAnchorDialog::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) RunGuarded([this] { form_.FormKeyUp(27); });
    else QDialog::keyReleaseEvent(event);
}

}  // namespace qv
