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
    if (s.RValueGraphicsWidth > 0 && s.RValueGraphicsHeight > 0)
        setGeometry(s.RValueGraphicsLeft, s.RValueGraphicsTop, s.RValueGraphicsWidth, s.RValueGraphicsHeight);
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
    } catch (...) {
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

QImage TemperatureProfileWindow::Render(bool ForPrinting) const {
    int W = area_->width(), H = area_->height();
    std::int32_t font = ChartFontPixels(10);
    if (ForPrinting) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize(1024, 768);
        W = TemperaturePrintWidth(size.width());
        H = TemperaturePrintHeight(size.height());
        font = ChartFontPixels(12);
    }
    return RenderScene([&](const TextMetrics& m) { return BuildTemperatureChart(temperatures_, W, H, font, m); }, W, H);
}

void TemperatureProfileWindow::CopyToClipboard() const { QApplication::clipboard()->setImage(Render(true)); }

void TemperatureProfileWindow::Print() {
    // Through the program's one print preview: the chart is its main graphics, alone on the page.
    PreviewSinglePicture(Render(true), title_);
}

}  // namespace qv
