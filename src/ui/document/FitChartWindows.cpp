#include "ui/reports/PrintPreview.h"
#include "ui/document/FitChartWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "graphics/FitCharts.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/controls/TextPrinting.h"
#include "ui/graphics/ScenePainter.h"

namespace qv {

namespace {

QImage RenderScene(const std::function<Scene(const TextMetrics&)>& Build, int W, int H) {
    QImage image(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QtTextMetrics metrics(&image);
    const Scene scene = Build(metrics);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    PaintScene(painter, scene);
    return image;
}

}  // namespace

// ---- R-values ------------------------------------------------------------------------------------

RValuesWindow::RValuesWindow(QWidget* Owner) : QWidget(Owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(Q(ResText(Res::RValuesCaption)));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

void RValuesWindow::SetSamples(const RValueSeries* Samples) {
    samples_ = Samples;
    update();
}

QImage RValuesWindow::Render() const {
    static const RValueSeries kNone;
    const RValueSeries& samples = samples_ ? *samples_ : kNone;
    return RenderScene([&](const TextMetrics& m) { return BuildRValuesChart(samples, width(), height(), m); }, width(),
                       height());
}

void RValuesWindow::showEvent(QShowEvent* event) {
    const TUserSettings& s = GetUserSettings();
    if (s.RValueGraphicsWidth > 0 && s.RValueGraphicsHeight > 0) {
        setGeometry(s.RValueGraphicsLeft, s.RValueGraphicsTop, s.RValueGraphicsWidth, s.RValueGraphicsHeight);
        // A place on a screen that is no longer there (another monitor, a smaller desktop) would
        // keep the window out of reach: it opens centred on its owner's screen instead.
        if (!QGuiApplication::screenAt(geometry().topLeft() + QPoint(20, 20))) CentreWindow(*this, CentreOn::Owner);
    }
    QWidget::showEvent(event);
}

void RValuesWindow::closeEvent(QCloseEvent* event) {
    samples_ = nullptr;
    TUserSettings& s = GetUserSettings();
    const QRect place = geometry();
    s.RValueGraphicsTop = place.top();
    s.RValueGraphicsLeft = place.left();
    s.RValueGraphicsWidth = place.width();
    s.RValueGraphicsHeight = place.height();
    QWidget::closeEvent(event);
}

void RValuesWindow::paintEvent(QPaintEvent*) {
    // Drawn into an image first, which is copied even when drawing failed.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    try {
        image = Render();
    } catch (...) {  // boundary: a paint event; the command that drew the data reports their error
        // A paint-event boundary: an error would come back with every repaint, so the window
        // stays white; the same data reach the error handler from the command that drew them.
    }
    QPainter(this).drawImage(0, 0, image);
}

// ---- Temperature profile -----------------------------------------------------------------------

class TemperatureProfileWindow::ChartArea final : public QWidget {
public:
    explicit ChartArea(TemperatureProfileWindow& Owner) : QWidget(&Owner), owner_(Owner) {
        setFixedSize(540, 360);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, owner_.Render(false)); }

private:
    TemperatureProfileWindow& owner_;
};

TemperatureProfileWindow::TemperatureProfileWindow(const std::vector<float>& Temperatures, const QString& Title,
                                                   QWidget* Parent)
    : QDialog(Parent), temperatures_(Temperatures), title_(Title) {
    setWindowTitle(Q(ResText(Res::TemperatureProfileCaption)));
    auto* layout = new QVBoxLayout(this);
    area_ = new ChartArea(*this);
    layout->addWidget(area_);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(Q(ResText(Res::TemperatureProfileCopy)), this);
    print_ = new QPushButton(Q(ResText(Res::TemperatureProfilePrint)), this);
    auto* close = new QPushButton(Q(ResText(Res::TemperatureProfileClose)), this);
    close->setDefault(true);
    buttons->addWidget(copy);
    buttons->addWidget(print_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Printing goes through the print preview, which prints to a PDF file without a printer.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(copy, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

QSize TemperatureProfileWindow::ChartSize(bool ForPrinting) const {
    QSize size = area_->size();
    if (ForPrinting) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize screenSize = screen ? screen->size() : QSize(1024, 768);
        size = QSize(TemperaturePrintWidth(screenSize.width()), TemperaturePrintHeight(screenSize.height()));
    }
    return size.expandedTo(QSize(1, 1));
}

void TemperatureProfileWindow::DrawChart(QPainter& Painter, const QRectF& Target, bool ForPrinting) const {
    const QSize size = ChartSize(ForPrinting);
    const int W = size.width(), H = size.height();
    const std::int32_t font = ChartFontPixels(ForPrinting ? 12 : 10);
    // Texts are measured on an image, as the screen draws them: the chart is then stretched onto
    // the target as a whole.
    QImage measure(1, 1, QImage::Format_RGB32);
    const Scene scene = BuildTemperatureChart(temperatures_, W, H, font, QtTextMetrics(&measure));
    Painter.save();
    Painter.translate(Target.topLeft());
    Painter.scale(Target.width() / W, Target.height() / H);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.fillRect(QRect(0, 0, W, H), Qt::white);
    PaintScene(Painter, scene);
    Painter.restore();
}

QImage TemperatureProfileWindow::Render(bool ForPrinting) const {
    QImage image(ChartSize(ForPrinting), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), ForPrinting);
    return image;
}

void TemperatureProfileWindow::CopyToClipboard() const { QApplication::clipboard()->setImage(Render(true)); }

void TemperatureProfileWindow::Print() {
    // Through the program's one print preview: the chart is its main graphics, alone on the page,
    // handed over as lines and text, so that the preview shown smaller keeps every thin line and
    // the printer draws it at its own resolution.
    const QSize size = ChartSize(true);
    PreviewSinglePicture(
        [this, size](QPainter& Painter) { DrawChart(Painter, QRectF(QPointF(0, 0), QSizeF(size)), true); }, size,
        title_);
}

}  // namespace qv
