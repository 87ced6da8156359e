#include "ui/treatments/SystematicErrorDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/treatments/SlitEditView.h"

namespace qv {

namespace {

QColor Rgb(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const std::string& item : items) combo->addItem(Q(item));
    return combo;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Column 1 of the data rows drawn as a check box (ticked for " * ") while the grid takes toggles.
class UsedColumnDelegate final : public QStyledItemDelegate {
public:
    UsedColumnDelegate(TfrmCorrectSystematicError& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!form_.GridHasCheckBoxes()) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionButton box;
        box.rect = option.rect.adjusted(option.rect.width() / 2 - 7, 0, 0, 0);
        box.rect.setWidth(16);
        box.state = QStyle::State_Enabled |
                    (index.data().toString().contains('*') ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
    }

private:
    TfrmCorrectSystematicError& form_;
};

// The match number shown in row Row of the grid (the grid may have been sorted by a title).
int MatchNumber(const TSortGrid& grid, int row) { return row >= 1 ? grid.Cells(0, row).toInt() : 0; }

}  // namespace

// ---- The plot ------------------------------------------------------------------------------------

void PaintDeviationPlot(QPainter& p, const DeviationPlot& plot) {
    p.save();
    p.fillRect(QRectF(0, 0, plot.W, plot.H), Qt::white);
    if (plot.Cleared) {
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const PlotSegment& s : plot.Segments) {
        QPen pen(Rgb(s.Color));
        pen.setStyle(s.Dotted ? Qt::DotLine : Qt::SolidLine);
        p.setPen(pen);
        p.drawLine(QPointF(s.X1, s.Y1), QPointF(s.X2, s.Y2));
    }
    for (const PlotCurve& c : plot.Curves) {
        p.setPen(Rgb(c.Color));
        for (std::size_t i = 1; i < c.Points.size(); ++i)
            p.drawLine(QPointF(c.Points[i - 1][0], c.Points[i - 1][1]), QPointF(c.Points[i][0], c.Points[i][1]));
    }
    p.setPen(Rgb(kPlotRed));
    p.setBrush(Qt::NoBrush);
    for (const PlotMarker& m : plot.Markers) {
        p.drawEllipse(QPointF(m.X, m.Y), 3, 3);
        if (m.Used) p.drawRect(QRectF(m.X - 5, m.Y - 5, 10, 10));
    }
    for (const PlotLabel& l : plot.Labels) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(l.FontSize);
        p.setFont(font);
        p.setPen(Rgb(l.Color));
        const QString text = Q(l.Text);
        const QFontMetrics metrics(font);
        const double x = l.CenterX ? l.X - metrics.horizontalAdvance(text) / 2.0 : l.X;
        p.drawText(QPointF(x, l.Y + metrics.ascent()), text);
    }
    p.restore();
}

QImage DeviationPlotImage(const TfrmCorrectSystematicError& Form, int W, int H) {
    QImage image(W, H, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintDeviationPlot(painter, Form.BuildPlot(W, H));
    return image;
}

DeviationPlotView::DeviationPlotView(TfrmCorrectSystematicError& Form, QWidget* parent)
    : QWidget(parent), form_(Form) {
    setObjectName("PaintBox1");
    setCursor(Qt::CrossCursor);
    setMinimumSize(300, 180);
}

void DeviationPlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintDeviationPlot(painter, form_.BuildPlot(width(), height()));
}

void DeviationPlotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    RunGuarded([&] { form_.PlotClick(at.x(), at.y(), width(), height()); });
}

// ---- The dialog ----------------------------------------------------------------------------------

CorrectSystematicErrorDialog::CorrectSystematicErrorDialog(TfrmCorrectSystematicError& Form)
    : TreatmentDialog(Form), form_(Form) {
    auto* group = new QGroupBox(QStringLiteral("New correction polynomials"), this);
    auto* groupRows = new QFormLayout(group);
    standards_ = Combo(group, "cmbSelectStandard", {});
    delStandard_ = Button(group, "cmdDelStandard", "&Delete Standard");
    auto* standardRow = new QHBoxLayout;
    standardRow->addWidget(standards_, 1);
    standardRow->addWidget(delStandard_);
    auto* standardLabel = new QLabel(QStringLiteral("&Select standard:"), group);
    standardLabel->setBuddy(standards_);
    groupRows->addRow(standardLabel, standardRow);
    use_ = Combo(group, "cmbTakeReflFrom", form_.UseItems);
    auto* useLabel = new QLabel(QStringLiteral("&Use:"), group);
    useLabel->setBuddy(use_);
    groupRows->addRow(useLabel, use_);
    errorWindow_ = Combo(group, "cmbErrorWindow", form_.ErrorWindowItems);
    errorWindow_->setEditable(true);
    errorWindow_->setInsertPolicy(QComboBox::NoInsert);
    errorWindow_->lineEdit()->installEventFilter(this);
    errorWindowLabel_ = new QLabel(group);
    errorWindowLabel_->setBuddy(errorWindow_);
    groupRows->addRow(errorWindowLabel_, errorWindow_);
    acceptNew_ = Button(group, "cmdAcceptNewPolynom", "Accept &New Polynomials");
    groupRows->addRow(acceptNew_);
    MainLayout()->addWidget(group);

    auto* row = new QHBoxLayout;
    recall_ = Button(this, "cmdRecalPolynomials", "Rec&all Polynomials...");
    polynomial_ = new QComboBox(this);
    polynomial_->setObjectName("cmbCorrectionPolynomial");
    for (std::size_t i = 0; i < form_.PolynomialItems.size() && i < std::size(kOrderColors); ++i) {
        QPixmap swatch(16, 12);
        swatch.fill(Rgb(kOrderColors[i]));
        polynomial_->addItem(QIcon(swatch), Q(form_.PolynomialItems[i]));
    }
    auto* polynomialLabel = new QLabel(QStringLiteral("Select &polynomial degree:"), this);
    polynomialLabel->setBuddy(polynomial_);
    copy_ = Button(this, "cmdCopyToClipboard", "&Copy");
    row->addWidget(recall_);
    row->addWidget(polynomialLabel);
    row->addWidget(polynomial_);
    row->addStretch(1);
    row->addWidget(copy_);
    MainLayout()->addLayout(row);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    grid_ = new TSortGrid(splitter);
    grid_->setObjectName("grdStandardPeaks");
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setItemDelegateForColumn(1, new UsedColumnDelegate(form_, grid_));
    grid_->installEventFilter(this);
    grid_->OnGetCellFormat = [](TSortGrid&, int col, int row, TFormatOptions& format) {
        format.AlignmentHorz = row == 0 ? Qt::AlignHCenter : col == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    };
    plot_ = new DeviationPlotView(form_, splitter);
    splitter->addWidget(grid_);
    splitter->addWidget(plot_);
    MainLayout()->addWidget(splitter, 1);
    setMinimumSize(720, 620);

    connect(standards_, &QComboBox::activated, this, [this](int index) {
        RunGuarded([&] { form_.StandardChange(index); });
        Refresh();
    });
    connect(delStandard_, &QPushButton::clicked, this, Guarded([this] {
                form_.cmdDelStandardClick();
                Refresh();
            }));
    connect(use_, &QComboBox::activated, this, [this](int index) { RunGuarded([&] { form_.UseClick(index); }); });
    connect(errorWindow_, &QComboBox::activated, this,
            [this](int) { RunGuarded([&] { form_.ErrorWindowChange(R(errorWindow_->currentText())); }); });
    connect(errorWindow_->lineEdit(), &QLineEdit::editingFinished, this,
            Guarded([this] { form_.ErrorWindowChange(R(errorWindow_->currentText())); }));
    connect(polynomial_, &QComboBox::activated, this,
            [this](int index) { RunGuarded([&] { form_.PolynomialClick(index); }); });
    connect(acceptNew_, &QPushButton::clicked, this, Guarded([this] { form_.cmdAcceptNewPolynomClick(); }));
    connect(recall_, &QPushButton::clicked, this, Guarded([this] { form_.cmdRecalPolynomialsClick(); }));
    connect(copy_, &QPushButton::clicked, this, Guarded([this] { CopyToClipboard(); }));
    connect(grid_, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (!(QApplication::mouseButtons() & Qt::LeftButton)) return;
        RunGuarded([&] { form_.GridClick(MatchNumber(*grid_, index.row() + 1), index.column()); });
    });

    form_.ShowCreateStandardSet = [this](TfrmCreateStandardSet& create) {
        CreateStandardSetDialog dialog(create, this);
        return dialog.exec() == QDialog::Accepted;
    };
    form_.ShowSelectPolynomial = [this](TfrmSelectPolynomial& select) {
        SelectPolynomialDialog dialog(select, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

bool CorrectSystematicErrorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == errorWindow_->lineEdit()) {
            // Typed characters are filtered; keys without a character (arrows, Home) pass.
            const QString text = key->text();
            if (!text.isEmpty() && text[0].unicode() < 256 &&
                !TfrmCorrectSystematicError::ErrorWindowKeyAccepted(static_cast<char>(text[0].unicode())))
                return true;
            if (!text.isEmpty() && text[0].unicode() >= 256) return true;
        } else if (watched == grid_ && key->modifiers() == Qt::NoModifier &&
                   (key->key() == Qt::Key_Space || key->key() == Qt::Key_Insert)) {
            const GridToggleKey which = key->key() == Qt::Key_Space ? GridToggleKey::Space : GridToggleKey::Insert;
            RunGuarded([&] { form_.GridKey(MatchNumber(*grid_, grid_->Row()), which); });
            return true;
        }
    }
    return TreatmentDialog::eventFilter(watched, event);
}

void CorrectSystematicErrorDialog::FillGrid() {
    const ListGrid& g = form_.Grid;
    grid_->BeginUpdate();
    grid_->SetColCount(g.empty() ? 0 : static_cast<int>(g[0].size()));
    grid_->SetRowCount(static_cast<int>(g.size()));
    for (std::size_t r = 0; r < g.size(); ++r)
        for (std::size_t c = 0; c < g[r].size(); ++c)
            grid_->SetCells(static_cast<int>(c), static_cast<int>(r), Q(g[r][c]));
    grid_->EndUpdate();
    for (std::size_t c = 0; c < form_.ColumnWidths.size(); ++c)
        grid_->setColumnWidth(static_cast<int>(c), form_.ColumnWidths[c] + 8);
}

void CorrectSystematicErrorDialog::RefreshControls() {
    {
        const QSignalBlocker block(standards_);
        standards_->clear();
        for (const std::string& item : form_.StandardItems) standards_->addItem(Q(item));
        standards_->setCurrentIndex(form_.StandardIndex);
    }
    standards_->setEnabled(form_.StandardEnabled);
    delStandard_->setEnabled(form_.DelStandardEnabled);
    {
        const QSignalBlocker block(use_);
        use_->setCurrentIndex(form_.UseIndex);
    }
    use_->setEnabled(form_.UseEnabled);
    errorWindowLabel_->setText(Q(form_.ErrorWindowLabel));
    if (!errorWindow_->lineEdit()->hasFocus()) {
        const QSignalBlocker block(errorWindow_);
        errorWindow_->setEditText(Q(form_.ErrorWindowText));
    }
    errorWindow_->setEnabled(form_.ErrorWindowEnabled);
    acceptNew_->setEnabled(form_.AcceptNewEnabled);
    recall_->setEnabled(form_.RecallEnabled);
    {
        const QSignalBlocker block(polynomial_);
        polynomial_->setCurrentIndex(form_.PolynomialIndex);
    }
    copy_->setEnabled(form_.CopyEnabled);
    for (const char* name : {"lblParameterSet", "cmbParameterSets"})
        if (auto* w = findChild<QWidget*>(name)) w->setEnabled(form_.ParameterSetsEnabled);
    if (auto* w = findChild<QWidget*>("btnDelete")) w->setEnabled(form_.ParameterSetsEnabled && form_.DeleteEnabled);
    FillGrid();
    plot_->update();
}

void CorrectSystematicErrorDialog::CopyToClipboard() {
    auto* data = new QMimeData;
    data->setText(Q(form_.CopyText()));
    data->setImageData(DeviationPlotImage(form_, plot_->width(), plot_->height()));
    QApplication::clipboard()->setMimeData(data);
}

// ---- Create Standard Peaks Set -------------------------------------------------------------------

CreateStandardSetDialog::CreateStandardSetDialog(TfrmCreateStandardSet& Form, QWidget* parent)
    : QDialog(parent), form_(Form) {
    setWindowTitle(Q(form_.Caption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName("edtNameReflSet");
    name_->setMaxLength(kCalibrationNameLength);
    auto* nameLabel = new QLabel(QStringLiteral("&Name of set:"), this);
    nameLabel->setBuddy(name_);
    rows->addRow(nameLabel, name_);
    use_ = Combo(this, "cmbTakeReflFrom",
                 {ResText(Res::UseIncludedPeaks), ResText(Res::UseExcludedPeaks), ResText(Res::UseAllPeaks)});
    auto* useLabel = new QLabel(QStringLiteral("&Use:"), this);
    useLabel->setBuddy(use_);
    rows->addRow(useLabel, use_);
    layout->addLayout(rows);
    auto* group = new QGroupBox(QStringLiteral("&Intensity threshold"), this);
    group->setObjectName("optIntenThreshold");
    auto* groupRows = new QFormLayout(group);
    none_ = new QRadioButton(QStringLiteral("N&o Intensity threshold"), group);
    threshold_ = new QRadioButton(QStringLiteral("U&se Intensity threshold [%]:"), group);
    limit_ = new TRealEdit(group);
    limit_->setObjectName("redIntenLimit");
    limit_->SetMinValue(0);
    limit_->SetMaxValue(100);
    limit_->SetFormatString(QStringLiteral("%3.2f"));
    limit_->SetValidate(true);
    groupRows->addRow(none_);
    groupRows->addRow(threshold_, limit_);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
    layout->addWidget(buttons);

    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        int caret = name_->cursorPosition();
        form_.NameChanged(R(text), caret);
        const QSignalBlocker block(name_);
        name_->setText(Q(form_.Name));
        name_->setCursorPosition(caret);
    });
    connect(use_, &QComboBox::activated, this, [this](int index) { form_.UseIndex = index; });
    connect(none_, &QRadioButton::clicked, this, [this] {
        form_.ThresholdClick(0);
        Refresh();
    });
    connect(threshold_, &QRadioButton::clicked, this, [this] {
        form_.ThresholdClick(1);
        Refresh();
    });
    connect(limit_, &QLineEdit::editingFinished, this, [this] {
        form_.ThresholdTyped(Typed(limit_));
        form_.ThresholdLeft();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, Guarded([this] {
                form_.ThresholdTyped(Typed(limit_));
                if (form_.cmdOKClick()) accept();
                else if (form_.FocusName) name_->setFocus();
            }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Refresh();
}

void CreateStandardSetDialog::Refresh() {
    name_->setText(Q(form_.Name));
    use_->setCurrentIndex(form_.UseIndex);
    none_->setChecked(form_.ThresholdIndex == 0);
    threshold_->setChecked(form_.ThresholdIndex == 1);
    if (form_.Threshold.Value) limit_->SetValue(*form_.Threshold.Value);
    limit_->setReadOnly(!form_.Threshold.Enabled);
    QPalette palette = QApplication::palette(limit_);
    if (!form_.Threshold.Enabled) palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    limit_->setPalette(palette);
}

// ---- Recall Polynomials --------------------------------------------------------------------------

SelectPolynomialDialog::SelectPolynomialDialog(TfrmSelectPolynomial& Form, QWidget* parent)
    : QDialog(parent), form_(Form) {
    setWindowTitle(Q(form_.Caption));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    grid_ = new TSortGrid(this);
    grid_->setObjectName("sgdAvailablePolynomials");
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* label = new QLabel(QStringLiteral("&Select Polynomial:"), this);
    label->setBuddy(grid_);
    layout->addWidget(label);
    layout->addWidget(grid_, 1);
    grid_->SetColCount(static_cast<int>(form_.Headers.size()));
    grid_->SetRowCount(static_cast<int>(form_.Rows.size()) + 1);
    for (std::size_t c = 0; c < form_.Headers.size(); ++c) {
        grid_->SetCells(static_cast<int>(c), 0, Q(form_.Headers[c]));
        grid_->setColumnWidth(static_cast<int>(c), form_.ColumnWidths[c] + 40);
    }
    for (std::size_t r = 0; r < form_.Rows.size(); ++r)
        for (std::size_t c = 0; c < form_.Rows[r].size(); ++c)
            grid_->SetCells(static_cast<int>(c), static_cast<int>(r + 1), Q(form_.Rows[r][c]));
    if (!form_.Rows.empty()) grid_->selectRow(std::max(form_.SelectedRow, 0));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    resize(640, 320);
    connect(buttons, &QDialogButtonBox::accepted, this, Guarded([this] { Choose(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(grid_, &QAbstractItemView::doubleClicked, this, Guarded([this] { Choose(); }));
}

void SelectPolynomialDialog::Choose() {
    form_.SelectedRow = MatchNumber(*grid_, grid_->Row()) - 1;
    if (form_.cmdOKClick()) accept();
}

}  // namespace qv
