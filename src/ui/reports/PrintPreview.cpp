#include "ui/reports/PrintPreview.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTransform>
#include <QVBoxLayout>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/PrintLayout.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "ui/common/PrintJob.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/controls/PageSetupDialogs.h"

namespace qv {

namespace {

TfrmPrintPreview* g_instance = nullptr;
QPointer<QWidget> g_owner;

constexpr int kScreenPixelsPerInch = 96;

// The header or footer font on the page (logical units of 0.1 mm).
QFont PageFont(const SettingsFont& f) {
    QFont font;
    if (!f.Name.empty()) font.setFamily(Q(f.Name));
    // The character height in pixels from the size in points (a stored height may be a cell
    // height, which is positive); the stored height only when there is no size.
    const std::int32_t height = f.Size > 0 ? -static_cast<std::int32_t>(std::lround(f.Size * kScreenPixelsPerInch / 72.0))
                                           : -std::abs(f.Height != 0 ? f.Height : 13);
    const std::int32_t size = PageFontSize(height, kScreenPixelsPerInch);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * kScreenPixelsPerInch / 72.0))));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

QColor FontColour(const SettingsFont& f) {
    const auto c = static_cast<std::uint32_t>(f.Color);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Painting passed on to Target, each pen kept at least one of Target's pixels wide across. On a
// screen a picture stretched more one way than the other thins its lines across the lesser
// scale: a pen of two units at a third of a pixel each leaves a line of two thirds of a pixel,
// which the raster drops or keeps as it falls on the pixels (a frame missing on one side). A
// printer's pixels are too fine for that; a screen draws such a pen a pixel wide.
class PenFloorEngine final : public QPaintEngine {
public:
    explicit PenFloorEngine(QPainter& Target) : QPaintEngine(QPaintEngine::AllFeatures), target_(Target) {}

    bool begin(QPaintDevice*) override {
        target_.save();
        world_ = target_.worldTransform();
        outerClip_ = target_.hasClipping();
        if (outerClip_) outerPath_ = target_.clipPath();
        return true;
    }
    bool end() override {
        target_.restore();
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& State) override {
        const DirtyFlags f = State.state();
        if (f & DirtyTransform) target_.setWorldTransform(State.transform() * world_);
        if (f & DirtyPen) pen_ = State.pen();
        if (f & (DirtyPen | DirtyTransform)) target_.setPen(Floored(pen_));
        if (f & DirtyBrush) target_.setBrush(State.brush());
        if (f & DirtyBrushOrigin) target_.setBrushOrigin(State.brushOrigin());
        if (f & DirtyFont) target_.setFont(State.font());
        if (f & DirtyBackground) target_.setBackground(State.backgroundBrush());
        if (f & DirtyBackgroundMode) target_.setBackgroundMode(State.backgroundMode());
        if (f & DirtyHints) {
            target_.setRenderHints(target_.renderHints(), false);
            target_.setRenderHints(State.renderHints(), true);
        }
        if (f & DirtyCompositionMode) target_.setCompositionMode(State.compositionMode());
        if (f & DirtyOpacity) target_.setOpacity(State.opacity());
        // The picture's clips lie inside the one Target had (the picture's bounds): replacing
        // or ending a clip comes back to that one.
        if (f & (DirtyClipRegion | DirtyClipPath)) {
            const Qt::ClipOperation op = State.clipOperation();
            if (op == Qt::ReplaceClip || op == Qt::NoClip) RestoreOuterClip();
            if (op != Qt::NoClip) {
                const Qt::ClipOperation within = outerClip_ ? Qt::IntersectClip : op;
                if (f & DirtyClipPath) target_.setClipPath(State.clipPath(), within);
                else target_.setClipRegion(State.clipRegion(), within);
            }
        }
        if ((f & DirtyClipEnabled) && !State.isClipEnabled()) RestoreOuterClip();
    }

    void drawRects(const QRect* Rects, int Count) override { target_.drawRects(Rects, Count); }
    void drawRects(const QRectF* Rects, int Count) override { target_.drawRects(Rects, Count); }
    void drawLines(const QLine* Lines, int Count) override { target_.drawLines(Lines, Count); }
    void drawLines(const QLineF* Lines, int Count) override { target_.drawLines(Lines, Count); }
    void drawEllipse(const QRectF& Rect) override { target_.drawEllipse(Rect); }
    void drawEllipse(const QRect& Rect) override { target_.drawEllipse(Rect); }
    void drawPath(const QPainterPath& Path) override { target_.drawPath(Path); }
    void drawPoints(const QPointF* Points, int Count) override { target_.drawPoints(Points, Count); }
    void drawPoints(const QPoint* Points, int Count) override { target_.drawPoints(Points, Count); }
    void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override {
        if (Mode == PolylineMode) target_.drawPolyline(Points, Count);
        else if (Mode == ConvexMode) target_.drawConvexPolygon(Points, Count);
        else target_.drawPolygon(Points, Count, Mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawPolygon(const QPoint* Points, int Count, PolygonDrawMode Mode) override {
        if (Mode == PolylineMode) target_.drawPolyline(Points, Count);
        else if (Mode == ConvexMode) target_.drawConvexPolygon(Points, Count);
        else target_.drawPolygon(Points, Count, Mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawPixmap(const QRectF& Rect, const QPixmap& Pixmap, const QRectF& Source) override {
        target_.drawPixmap(Rect, Pixmap, Source);
    }
    void drawTiledPixmap(const QRectF& Rect, const QPixmap& Pixmap, const QPointF& Offset) override {
        target_.drawTiledPixmap(Rect, Pixmap, Offset);
    }
    void drawImage(const QRectF& Rect, const QImage& Image, const QRectF& Source, Qt::ImageConversionFlags Flags) override {
        target_.drawImage(Rect, Image, Source, Flags);
    }
    void drawTextItem(const QPointF& At, const QTextItem& Text) override {
        target_.setFont(Text.font());
        target_.drawText(At, Text.text());
    }

private:
    QPen Floored(QPen Pen) const {
        if (Pen.style() == Qt::NoPen || Pen.isCosmetic() || !(Pen.widthF() > 0)) return Pen;
        const QTransform m = target_.combinedTransform();
        const double ratio = target_.device() ? target_.device()->devicePixelRatioF() : 1.0;
        const double least = std::min(std::hypot(m.m11(), m.m12()), std::hypot(m.m21(), m.m22())) * ratio;
        if (least > 0 && Pen.widthF() * least < 1) Pen.setWidthF(1 / least);
        return Pen;
    }
    void RestoreOuterClip() {
        const QTransform now = target_.worldTransform();
        target_.setWorldTransform(world_);
        if (outerClip_) target_.setClipPath(outerPath_, Qt::ReplaceClip);
        else target_.setClipping(false);
        target_.setWorldTransform(now);
    }

    QPainter& target_;
    QTransform world_;
    QPen pen_;
    bool outerClip_ = false;
    QPainterPath outerPath_;
};

// The device a picture is played on to reach the engine above: Target's device as it measures
// (its resolution, by which a picture scales itself as it plays), at one pixel a unit (Target
// keeps its own ratio).
class PenFloorDevice final : public QPaintDevice {
public:
    explicit PenFloorDevice(QPainter& Target) : engine_(Target), target_(*Target.device()) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric Metric) const override {
        switch (Metric) {
            case PdmWidth: return target_.width();
            case PdmHeight: return target_.height();
            case PdmWidthMM: return target_.widthMM();
            case PdmHeightMM: return target_.heightMM();
            case PdmNumColors: return target_.colorCount();
            case PdmDepth: return target_.depth();
            case PdmDpiX: return target_.logicalDpiX();
            case PdmDpiY: return target_.logicalDpiY();
            case PdmPhysicalDpiX: return target_.physicalDpiX();
            case PdmPhysicalDpiY: return target_.physicalDpiY();
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default: return QPaintDevice::metric(Metric);
        }
    }

private:
    mutable PenFloorEngine engine_;
    const QPaintDevice& target_;
};

bool IsRaster(const QPaintDevice* Device) {
    if (Device == nullptr) return false;
    const int type = Device->devType();
    return type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
}

// Picture drawn scaled into Rect (Qt coordinates, y downwards); on a screen or an image with every
// line at least a pixel wide.
void DrawPicture(QPainter& p, const QPicture& picture, QSize Size, const QRectF& Rect) {
    if (Size.isEmpty() || Rect.isEmpty()) return;
    p.save();
    p.translate(Rect.topLeft());
    p.scale(Rect.width() / Size.width(), Rect.height() / Size.height());
    p.setClipRect(QRectF(0, 0, Size.width(), Size.height()));
    if (IsRaster(p.device())) {
        PenFloorDevice floor(p);
        QPainter onFloor(&floor);
        PlayPicture(onFloor, picture);
    } else {
        PlayPicture(p, picture);
    }
    p.restore();
}

QRectF QtRect(const PageRect& r) { return QRectF(r.Left, -r.Top, r.Width, r.Height); }

void DrawTexts(QPainter& p, const GraphicsPageLayout& g, const QFont& font, const QColor& colour,
               const std::string (&texts)[3], std::int32_t bottom, const std::string& fileName, const std::string& user) {
    p.setFont(font);
    p.setPen(colour);
    const QFontMetricsF metrics(font);
    for (int column = 0; column < 3; ++column) {
        const QString text = HeaderFooterText(texts[column], fileName, user, 1, 1);
        if (text.isEmpty()) continue;
        const double width = metrics.horizontalAdvance(text);
        const double x = g.TextCentreX(column, static_cast<std::int32_t>(std::lround(width)));
        const QRectF box(x - width / 2 - 1, -bottom - metrics.height(), width + 2, metrics.height());
        p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
    }
}

// The paper chosen in the graphics Print Setup or Page Setup, kept for the rest of the run as a
// printer keeps the paper it was set to; none: the printer's own.
std::optional<QPageSize>& ChosenPaper() {
    static std::optional<QPageSize> paper;
    return paper;
}

QPageLayout::Orientation GraphicsOrientation() {
    return GetUserSettings().MainPrinterOrientation ? QPageLayout::Portrait : QPageLayout::Landscape;
}

// A paper of Sheet's size, given upright (the orientation turns it).
QPageSize PaperOf(SheetSize Sheet) {
    const QSizeF mm(std::min(Sheet.Width, Sheet.Height), std::max(Sheet.Width, Sheet.Height));
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// What Printer prints on: its paper less its minimum margins (all of it for a PDF file), in
// whole millimetres.
SheetSize PrintableSheet(const QPrinter& Printer) {
    QPageLayout layout = Printer.pageLayout();
    layout.setMargins(layout.minimumMargins());
    const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
    const auto whole = [](qreal v) { return static_cast<std::int32_t>(std::floor(v + 1e-6)); };
    return SheetSize{whole(mm.width()), whole(mm.height())};
}

// The printer of graphics prints as set up: the default printer, or a PDF file's where there is
// none, on the chosen paper (without a printer and without a choice the fixed sheet, so that the
// setup dialogs show the page the preview does) in the graphics orientation.
std::unique_ptr<QPrinter> PreparedGraphicsPrinter() {
    const bool printer = HavePrinter();
    auto p = printer ? std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter()) : std::make_unique<QPrinter>();
    if (!printer) p->setOutputFormat(QPrinter::PdfFormat);
    if (ChosenPaper()) p->setPageSize(*ChosenPaper());
    else if (!printer) p->setPageSize(PaperOf(GraphicsSheetSize(std::nullopt, true)));
    p->setPageOrientation(GraphicsOrientation());
    return p;
}

}  // namespace

void ForgetGraphicsPaper() { ChosenPaper().reset(); }

SheetSize CurrentGraphicsSheet() {
    std::optional<SheetSize> printer;
    if (HavePrinter() || ChosenPaper()) printer = PrintableSheet(*PreparedGraphicsPrinter());
    return GraphicsSheetSize(printer, GetUserSettings().MainPrinterOrientation);
}

GraphicsPageLayout PaintGraphicsPage(QPainter& p, int DeviceWidth, int DeviceHeight, SheetSize Sheet,
                                     const GraphicsPageContent& Content) {
    const TUserSettings& settings = GetUserSettings();
    const QFont headerFont = PageFont(settings.HeaderFont);
    const QFont footerFont = PageFont(settings.FooterFont);
    GraphicsPageInput in;
    in.Sheet = Sheet;
    in.RealMargins = settings.RealGraphicsMargins;
    in.PrintHeader = settings.PrintHeader;
    in.PrintFooter = settings.PrintFooter;
    in.HeaderTextHeight = static_cast<std::int32_t>(std::lround(QFontMetricsF(headerFont).height()));
    in.FooterTextHeight = static_cast<std::int32_t>(std::lround(QFontMetricsF(footerFont).height()));
    in.PercentMainGraphics = Content.PercentMainGraphics;
    in.HasPaintCallback = static_cast<bool>(Content.Prepare);
    in.GraphicsReady = Content.GraphicsReady && Content.Metafiles;
    const GraphicsPageLayout g = LayoutGraphicsPage(in);
    p.save();
    p.setWindow(0, 0, g.W, g.H);
    p.setViewport(0, 0, DeviceWidth, DeviceHeight);
    if (!in.GraphicsReady) {
        p.restore();
        return g;
    }
    if (Content.Prepare) Content.Prepare(g.Share);
    const GraphicsMetafiles& m = *Content.Metafiles;
    const double s = g.Share;
    if (g.Additional) {
        QRectF r = QtRect(*g.Additional);
        // With a callback the picture covers the area and carries its graph in its own share.
        if (Content.Prepare) r.setHeight(std::lround(g.AreaHeight * (1.0 - s)));
        DrawPicture(p, m.Additional, m.AdditionalSize, r);
    }
    if (g.Main) {
        QRectF r = QtRect(*g.Main);
        if (Content.Prepare && g.PrintAdditional) r.setHeight(std::lround(g.AreaHeight * s));
        DrawPicture(p, m.Main, m.MainSize, r);
    }
    QPen pen(Qt::black);
    pen.setWidth(3);
    const std::string header[3] = {settings.HeaderLeft, settings.HeaderCenter, settings.HeaderRight};
    const std::string footer[3] = {settings.FooterLeft, settings.FooterCenter, settings.FooterRight};
    if (settings.PrintHeader) {
        DrawTexts(p, g, headerFont, FontColour(settings.HeaderFont), header, g.HeaderTextBottom, Content.FileName,
                  GetCurrentUserName(settings));
        p.setPen(pen);
        p.drawLine(g.L, -g.HeaderLineY, g.W - g.R, -g.HeaderLineY);
    }
    if (settings.PrintFooter) {
        DrawTexts(p, g, footerFont, FontColour(settings.FooterFont), footer, g.FooterTextBottom, Content.FileName,
                  GetCurrentUserName(settings));
        p.setPen(pen);
        p.drawLine(g.L, -g.FooterLineY, g.W - g.R, -g.FooterLineY);
    }
    p.restore();
    return g;
}

SheetSize PrintedSheet(QPrinter& Printer) {
    if (Printer.outputFormat() == QPrinter::PdfFormat) {
        // A file has no paper of its own: its page is the chosen paper, or without a choice the
        // sheet the preview shows, all of it printable, so that the file holds the page as
        // previewed.
        const QPageSize paper = ChosenPaper() ? *ChosenPaper() : PaperOf(CurrentGraphicsSheet());
        Printer.setPageLayout(QPageLayout(paper, GraphicsOrientation(), QMarginsF(), QPageLayout::Millimeter));
    } else {
        // The page is the printable area, from whose corner the stored margins are measured.
        Printer.setFullPage(false);
        const QPageLayout layout = Printer.pageLayout();
        Printer.setPageMargins(layout.minimumMargins(), layout.units());
    }
    return PrintableSheet(Printer);
}

bool RunGraphicsPageSetup(QWidget* Parent) {
    TUserSettings& settings = GetUserSettings();
    std::unique_ptr<QPrinter> printer = PreparedGraphicsPrinter();
    // The dialog shows the margins from the paper's edges; a print job draws inside the printer's
    // minimum margins (its printable area), from which the printing measures "Real ... margin".
    const Margins& m = settings.GraphicsMargins;
    printer->setPageMargins(QMarginsF(m.Left / 1000.0, m.Top / 1000.0, m.Right / 1000.0, m.Bottom / 1000.0),
                            QPageLayout::Inch);
    if (!ExecPageSetupDialog(*printer, Parent)) return false;
    settings.GraphicsMargins = PageMarginsInThousandths(*printer);
    settings.RealGraphicsMargins = RealPrintMargins(settings.GraphicsMargins, MinimumMarginsInThousandths(*printer));
    settings.MainPrinterOrientation = printer->pageLayout().orientation() == QPageLayout::Portrait;
    ChosenPaper() = printer->pageLayout().pageSize();
    return true;
}

bool RunGraphicsPrintSetup(QWidget* Parent) {
    TUserSettings& settings = GetUserSettings();
    std::unique_ptr<QPrinter> printer = PreparedGraphicsPrinter();
    if (!ExecPrinterSetupDialog(*printer, Parent)) return false;
    settings.MainPrinterOrientation = printer->pageLayout().orientation() == QPageLayout::Portrait;
    if (HavePrinter()) settings.GraphicsPrinter = R(printer->printerName());
    ChosenPaper() = printer->pageLayout().pageSize();
    return true;
}

// ---- The window ------------------------------------------------------------------------------------

namespace {

class SheetBox : public QWidget {
public:
    explicit SheetBox(TfrmPrintPreview& preview, QWidget* parent) : QWidget(parent), preview_(preview) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        preview_.Output(p, width(), height());
    }

private:
    TfrmPrintPreview& preview_;
};

}  // namespace

TfrmPrintPreview::TfrmPrintPreview(QWidget* Parent) : QDialog(Parent) {
    if (!g_instance) g_instance = this;
    setWindowTitle(Q(ResText(Res::GoPreviewCaption)));
    setObjectName(QStringLiteral("frmPrintPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QWidget(this);
    buttons->setFixedHeight(28);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(4, 2, 4, 2);
    cmdPrint_ = new QPushButton(QStringLiteral("&Print"), buttons);
    auto* setup = new QPushButton(QStringLiteral("Print Set&up..."), buttons);
    auto* page = new QPushButton(QStringLiteral("Page S&etup..."), buttons);
    auto* zoomIn = new QPushButton(QStringLiteral("Zoom &In"), buttons);
    auto* zoomOut = new QPushButton(QStringLiteral("Zoom &Out"), buttons);
    zoomIn->setEnabled(false);
    zoomOut->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("&Close"), buttons);
    auto* label = new QLabel(QStringLiteral("&Height main graphics [%]:"), buttons);
    cedPercentMainGraphics_ = new QSpinBox(buttons);
    cedPercentMainGraphics_->setRange(0, 100);
    label->setBuddy(cedPercentMainGraphics_);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdPrint_, setup, page, zoomIn, zoomOut, close, label,
                                                      cedPercentMainGraphics_})
        row->addWidget(w);
    row->addStretch(1);
    layout->addWidget(buttons);
    pnlContainer_ = new QWidget(this);
    pnlContainer_->setBackgroundRole(QPalette::Dark);
    pnlContainer_->setAutoFillBackground(true);
    paintBox_ = new SheetBox(*this, pnlContainer_);
    layout->addWidget(pnlContainer_, 1);
    statusBar_ = new QStatusBar(this);
    layout->addWidget(statusBar_);
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { PrintClicked(); });
    connect(setup, &QPushButton::clicked, this, [this] {
        if (PrinterSetup() && isVisible()) FitSheet(), paintBox_->update();
    });
    connect(page, &QPushButton::clicked, this, [this] {
        const bool changed = OnPageSetup ? OnPageSetup() : RunGraphicsPageSetup(this);
        if (changed && isVisible()) FitSheet(), paintBox_->update();
    });
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(cedPercentMainGraphics_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!cedPercentMainGraphics_->isEnabled()) return;
        PercentMainGraphics = static_cast<float>(std::clamp(value, 0, 100));
        if (isVisible()) paintBox_->update();
    });
    connect(this, &QDialog::finished, this, [this] { FinishOutput(); });
    resize(1000, 720);
    // Nearly as tall as a small screen: placed with its frame, title bar included, on the screen
    // (where it stands when it is not maximised).
    CentreWindow(*this);
}

TfrmPrintPreview::~TfrmPrintPreview() {
    if (g_instance == this) g_instance = nullptr;
}

void PreviewSinglePicture(const QImage& Picture, const QString& Title) {
    PreviewSinglePicture([&Picture](QPainter& Painter) { Painter.drawImage(0, 0, Picture); }, Picture.size(), Title);
}

void PreviewSinglePicture(const std::function<void(QPainter&)>& Paint, QSize Size, const QString& Title) {
    TfrmPrintPreview& preview = TfrmPrintPreview::Instance();
    preview.Metafiles = GraphicsMetafiles();
    QPainter painter(&preview.Metafiles.Main);
    Paint(painter);
    painter.end();
    preview.Metafiles.MainSize = Size;
    preview.GraphicsReady = true;
    preview.JobTitle = Title;
    preview.FileName = FileNameOf(Title);
    preview.PrintAdditionalGraphics = false;
    preview.PercentMainGraphics = 100;
    preview.OnPrepareGraphics = nullptr;
    preview.OnPrinted = nullptr;
    // Its own caption, not that of the document previewed last.
    preview.setWindowTitle(Q(ResText(Res::GoPreviewCaption)));
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

TfrmPrintPreview& TfrmPrintPreview::Instance() {
    if (!g_instance) {
        if (g_owner) {
            new TfrmPrintPreview(g_owner);
        } else {
            auto* preview = new TfrmPrintPreview(nullptr);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, preview, &QObject::deleteLater);
        }
    }
    return *g_instance;
}

void TfrmPrintPreview::SetOwnerWindow(QWidget* Owner) { g_owner = Owner; }

void TfrmPrintPreview::ReleaseInstance() { delete g_instance; }

void TfrmPrintPreview::InitPercentMainGraphics() {
    const QSignalBlocker block(cedPercentMainGraphics_);
    cedPercentMainGraphics_->setEnabled(PrintAdditionalGraphics);
    cedPercentMainGraphics_->setValue(PrintAdditionalGraphics ? static_cast<int>(std::lround(PercentMainGraphics)) : 100);
}

bool TfrmPrintPreview::PrinterSetup() { return RunGraphicsPrintSetup(this); }

SheetPlacement TfrmPrintPreview::FitSheet() {
    const SheetSize sheet = CurrentGraphicsSheet();
    SheetWidth = sheet.Width;
    SheetHeight = sheet.Height;
    // The client area below the button bar plays the window's client area.
    const int clientHeight = height();
    const SheetPlacement placement = qv::FitSheet(sheet, width(), clientHeight, statusBar_->height());
    if (isVisible()) {
        const QPoint origin = pnlContainer_->mapFrom(this, QPoint(placement.Left, placement.Top));
        paintBox_->setGeometry(origin.x(), origin.y(), placement.Width, placement.Height);
    }
    return placement;
}

GraphicsPageLayout TfrmPrintPreview::Output(QPainter& Painter, int DeviceWidth, int DeviceHeight) {
    // Decided by the share before anything is drawn: the paint callback renders for this page,
    // not for the one laid out before it.
    PrintAdditionalGraphics = PercentMainGraphics < 100;
    if (SheetWidth <= 0 || SheetHeight <= 0) {
        const SheetSize sheet = CurrentGraphicsSheet();
        SheetWidth = sheet.Width;
        SheetHeight = sheet.Height;
    }
    GraphicsPageContent content;
    content.Metafiles = &Metafiles;
    content.Prepare = OnPrepareGraphics;
    content.FileName = FileName;
    content.PercentMainGraphics = PercentMainGraphics;
    content.GraphicsReady = GraphicsReady;
    return PaintGraphicsPage(Painter, DeviceWidth, DeviceHeight, {SheetWidth, SheetHeight}, content);
}

bool TfrmPrintPreview::PrintPages(bool Interactive, bool ShowPrintDialog) {
    PrintRequest request;
    request.JobTitle = JobTitle;
    request.SuggestedName = JobTitle;
    request.Interactive = Interactive;
    request.ShowPrintDialog = ShowPrintDialog;
    request.Orientation = GraphicsOrientation();
    request.PageSize = ChosenPaper();
    // A print to a PDF file has the printer setup for its print dialog.
    request.SetupWithoutPrinter = [this] { return PrinterSetup(); };
    std::unique_ptr<QPrinter> printer = BeginPrint(this, request);
    if (!printer) return false;
    struct Restore {
        TfrmPrintPreview& w;
        ~Restore() {
            if (w.isVisible()) w.paintBox_->update();
        }
    } restore{*this};
    const SheetSize sheet = PrintedSheet(*printer);
    SheetWidth = sheet.Width;
    SheetHeight = sheet.Height;
    QPainter painter;
    if (!painter.begin(printer.get())) throw Exception(ResText(Res::GoErrorDuringPrinting));
    // The sheet in true millimetres from the printable area's corner (0.1 mm a unit).
    const double dotsPerMM = printer->resolution() / 25.4;
    Output(painter, static_cast<int>(std::lround(sheet.Width * dotsPerMM)),
           static_cast<int>(std::lround(sheet.Height * dotsPerMM)));
    if (!painter.end()) throw Exception(ResText(Res::GoErrorDuringPrinting));
    return true;
}

void TfrmPrintPreview::PrintClicked() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool printed = false;
    try {
        printed = PrintPages(true);
    } catch (const Exception& e) {
        QApplication::restoreOverrideCursor();
        ShowError(e.what());
        return;
    }
    QApplication::restoreOverrideCursor();
    if (printed && OnPrinted) OnPrinted();
}

void TfrmPrintPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible()) FitSheet();
}

void TfrmPrintPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    InitPercentMainGraphics();
    FitSheet();
}

}  // namespace qv
