#include "ui/document/DocumentGraphicsOutput.h"

#include <tuple>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPointer>
#include <QScreen>
#include <QSvgGenerator>

#include "core/AtomicFile.h"
#include "core/Boundary.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "graphics/BlackOnWhite.h"
#include "graphics/GraphicsOutput.h"
#include "graphics/PlotAxes.h"
#include "graphics/ViewModel.h"
#include "reports/ReportContents.h"
#include "ui/common/QtText.h"
#include "ui/controls/SortGrid.h"
#include "document/DocumentController.h"
#include "graphics/DocumentGraphicsSources.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/IsoChartWidget.h"
#include "ui/graphics/PreviewPage.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/reports/PrintPreview.h"

namespace qv {

// The devices one output draws on: the main and the additional graphics (either may be absent),
// and the sizes drawn (empty: nothing was drawn on that device).
struct DocumentGraphicsOutput::Devices {
    QPaintDevice* Main = nullptr;
    QPaintDevice* Additional = nullptr;
    QSize MainSize, AdditionalSize;
};

namespace {

// The status text (through the document's notifier) and hourglass of an output, restored at its
// end (also when it fails).
class OutputStatus {
public:
    OutputStatus(MainWindowServices& services, Notifier& notify, const std::string& Text)
        : services_(services), notify_(notify), old_(services.StatusPanelText()) {
        services_.SetWaitCursor(true);
        if (!Text.empty()) notify_.Status(Text);
    }
    ~OutputStatus() {
        notify_.Status(old_);
        services_.SetWaitCursor(false);
    }
    OutputStatus(const OutputStatus&) = delete;
    OutputStatus& operator=(const OutputStatus&) = delete;

private:
    MainWindowServices& services_;
    Notifier& notify_;
    std::string old_;
};

// The whole layout frame of a picture (1050 x 770 scaled by the screen).
QSize LayoutFrame(QSize screen) {
    const AreaSize a = MetafileSize(screen.width(), screen.height(), 1.0f, false);
    return QSize(a.W, a.H);
}

// The pictures are laid out in screen pixels: every type states the screen's resolution, so that
// a picture placed in another program has the same size whichever type it came as.
int ScreenDpi(const QWidget& window) {
    const QScreen* screen = window.screen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    return dpi > 0 ? dpi : 96;
}

QByteArray SvgOf(const QPicture& picture, QSize frame, int Dpi) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(Dpi);
    svg.setSize(frame);
    svg.setViewBox(QRect(QPoint(0, 0), frame));
    svg.setTitle(QStringLiteral("Quorvanta"));
    QPainter p(&svg);
    PlayPicture(p, picture);
    p.end();
    return bytes;
}

QImage BlankImage(QSize frame, int Dpi) {
    QImage image(frame, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(Dpi / 0.0254));
    image.setDotsPerMeterY(qRound(Dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

}  // namespace

// The graphics of the window at share Share (0: the additional graph only; 1: the main graph
// only) in the layout of the pictures, on the given devices.
void DocumentGraphicsOutput::RenderOutputOn(float Share, bool Secondary, bool BlackOnWhite, Devices& d) {
    Document& doc = controller_.Doc();
    if (!CanPreviewDocumentGraphics(doc)) return;
    const QSize screenSize = window_.screen() ? window_.screen()->size() : QSize(1024, 768);
    ScopedBlackOnWhite colours(doc, BlackOnWhite);
    if (Secondary && Share < 1 && d.Additional) {
        const AreaSize a = MetafileSize(screenSize.width(), screenSize.height(), Share, true);
        RenderSecondGraphics(doc, *d.Additional, a.W, a.H, true, false, SecondGraphSelection());
        d.AdditionalSize = QSize(a.W, a.H);
    }
    if (Share <= 0 || !d.Main) return;
    const AreaSize a = MetafileSize(screenSize.width(), screenSize.height(), Share, false);
    if (doc.Views.MainView == kViewIsolines) {
        // The chart's own painter draws into the picture at the picture's size.
        IsoChartWidget* chart = graphics_.IsoChart();
        if (chart && chart->width() > 0 && chart->height() > 0) {
            QPainter p(d.Main);
            p.scale(static_cast<double>(a.W) / chart->width(), static_cast<double>(a.H) / chart->height());
            chart->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        }
    } else {
        MainGraphicsExtras extras;
        extras.Labels = sources_.PeakLabels();
        extras.ExplainedPoint = sources_.ExplainedPoints();
        extras.PeakRefPatterns = sources_.PeakRefPatterns();
        extras.SelectedCandidate = panes_.CurrentCandidateIndex();
        RenderMainGraphics(doc, *d.Main, a.W, a.H, true, false, extras);
    }
    d.MainSize = QSize(a.W, a.H);
}

// A raster picture (BMP, JPG, the clipboard's image) drawn straight onto the image, where the
// zoom overview's grips are inverted squares as on the screen (a recorded picture, which other
// devices play, can only hatch them). The additional graph starts AdditionalTop pixels down.
QImage DocumentGraphicsOutput::OutputImage(float Share, bool Secondary, bool BlackOnWhite, QSize frame, int Dpi,
                                           int AdditionalTop) {
    QImage image = BlankImage(frame, Dpi);
    QImage additional;
    Devices d;
    if (Share > 0) d.Main = &image;
    if (Secondary && frame.height() > AdditionalTop) {
        additional = BlankImage(QSize(frame.width(), frame.height() - AdditionalTop), Dpi);
        d.Additional = &additional;
    }
    RenderOutputOn(Share, Secondary, BlackOnWhite, d);
    if (!d.AdditionalSize.isEmpty()) {
        QPainter p(&image);
        p.drawImage(0, AdditionalTop, additional);
    }
    return image;
}

// The off-screen image of the main or the secondary graphics as the window shows it, both drawn
// anew first (the main graphics first: the secondary graph reads the range they set); in the
// isolines view the chart's own picture stands for the main graphics.
QImage DocumentGraphicsOutput::ShownBitmap(bool Secondary) {
    GraphicsView& main = *graphics_.Main();
    SecondGraphicsView& second = *graphics_.Second();
    IsoChartWidget* chart = graphics_.IsoChart();
    const bool isolines = IsIsoView(controller_.Doc()) && chart != nullptr && !chart->isHidden();
    if (!isolines) main.PaintMainGraphics();
    second.PaintSecondGraphics();
    // The screen shows the same pictures from its next paint on.
    graphics_.Redraw();
    QImage image = Secondary ? second.SecondBitmap() : isolines ? chart->grab().toImage() : main.MainBitmap();
    const QWidget& shown = Secondary ? static_cast<QWidget&>(second) : isolines ? *chart : static_cast<QWidget&>(main);
    // As large on paper as on the screen.
    const int dotsPerMeter = qRound(ScreenDpi(window_) * shown.devicePixelRatioF() / 0.0254);
    image.setDevicePixelRatio(1);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

namespace {

// The focused list of a document as text (cells separated by tabs, rows by line feeds); empty
// when no list has the focus.
QString FocusedListText(const ListPanesView& Panes) {
    for (ListKind kind : {ListKind::Anchor, ListKind::Peak, ListKind::Pattern, ListKind::Candidate, ListKind::Scan}) {
        const TSortGrid& grid = Panes.Grid(kind);
        if (!grid.hasFocus()) continue;
        QString text;
        for (int row = 0; row < grid.RowCount(); ++row) {
            for (int col = 0; col < grid.ColCount(); ++col) {
                if (col > 0) text += QLatin1Char('\t');
                text += grid.Cells(col, row);
            }
            text += QLatin1Char('\n');
        }
        return text;
    }
    return {};
}

}  // namespace

// The main graphics' percentage of the screen height (main panel over both panels).
float DocumentGraphicsOutput::ScreenShareOf() const {
    const int main = graphics_.Panel() ? graphics_.Panel()->height() : 0;
    const int secondary = SecondaryGraphicsVisible() ? graphics_.Second()->parentWidget()->height() : 0;
    return ScreenMainShare(main, secondary);
}

// The graphics of the named print-graphics set for a report: both pictures.
void DocumentGraphicsOutput::RenderReportGraphics(const std::string& SetName, GraphicsMetafiles& Pictures) {
    Document& doc = controller_.Doc();
    auto sets = TColPSPrintGraphicsSettings::Create(controller_.Store());
    sets->SelectParameterSet(SetName);
    const TPSPrintGraphicsSettings& set = sets->CurrentSettings();
    {
        ScopedPrintSetView view(doc, set, false);
        const float share = static_cast<float>(set.HeightRatio) / 100.0f;
        if (doc.Views.MainView == kViewIsolines && graphics_.ShowIsoView) graphics_.ShowIsoView();
        RenderGraphicsOutput(share, set.HeightRatio < 100, GetUserSettings().PrintBlackOnWhite, Pictures);
    }
    // The set's ranges stay: the window shows them (and its scroll bars and zoom commands follow)
    // from now on, not only from its next paint.
    graphics_.Redraw();
}

bool DocumentGraphicsOutput::SecondaryGraphicsVisible() const {
    const QWidget* panel = graphics_.Second() ? graphics_.Second()->parentWidget() : nullptr;
    return panel && !panel->isHidden() && panel->height() > 0;
}

void DocumentGraphicsOutput::RenderGraphicsOutput(float Share, bool Secondary, bool BlackOnWhite, GraphicsMetafiles& M) {
    M.Main = QPicture();
    M.Additional = QPicture();
    M.MainSize = M.AdditionalSize = QSize();
    Devices d;
    d.Main = &M.Main;
    d.Additional = &M.Additional;
    RenderOutputOn(Share, Secondary, BlackOnWhite, d);
    const QRect frame(QPoint(0, 0), LayoutFrame(window_.screen() ? window_.screen()->size() : QSize(1024, 768)));
    if (!d.AdditionalSize.isEmpty()) M.Additional.setBoundingRect(frame), M.AdditionalSize = d.AdditionalSize;
    if (!d.MainSize.isEmpty()) M.Main.setBoundingRect(frame), M.MainSize = d.MainSize;
}


void DocumentGraphicsOutput::PaintPreviewPage(float Share, GraphicsMetafiles& Metafiles) {
    DocumentGraphicsSources& sources = sources_;
    MainGraphicsExtras extras;
    extras.Labels = sources.PeakLabels();
    extras.ExplainedPoint = sources.ExplainedPoints();
    extras.PeakRefPatterns = sources.PeakRefPatterns();
    extras.SelectedCandidate = panes_.CurrentCandidateIndex();
    const QSize screenSize = window_.screen() ? window_.screen()->size() : QSize(1024, 768);
    qv::PaintPreviewPage(controller_.Doc(), Share, screenSize, Metafiles, extras, SecondGraphSelection());
}

SecondGraphRequest DocumentGraphicsOutput::SecondGraphSelection() const {
    const ListPanesView& panes = panes_;
    SecondGraphRequest request;
    request.PreviewColor = GetUserSettings().IPreviewColor;
    request.SelectedCandidate = panes.CurrentCandidateIndex();
    request.SelectedPattern = panes.CurrentPatternIndex();
    request.PatternListFocused = panes.PatternListFocusedLast();
    std::tie(request.SelectedPatternFirst, request.SelectedPatternLast) = panes.SelectedRowRange(ListKind::Pattern);
    return request;
}

void DocumentGraphicsOutput::CopyGraphicsToClipboard() {
    OutputStatus status(mainWindow_, controller_.Context().Notify, ResText(Res::GoCopying));
    Document& doc = controller_.Doc();
    const TUserSettings& settings = GetUserSettings();
    auto mime = std::make_unique<QMimeData>();
    if (CanPreviewDocumentGraphics(doc)) {
        const QSize screenSize = window_.screen() ? window_.screen()->size() : QSize(1024, 768);
        const QSize frame = LayoutFrame(screenSize);
        const bool secondary = SecondaryGraphicsVisible();
        const int dpi = ScreenDpi(window_);
        GraphicsMetafiles m;
        QPicture picture;
        QImage image;
        switch (ChooseCopyContent(settings.CopyGraphics, secondary)) {
            case CopyContent::SecondaryOnly:
                RenderGraphicsOutput(0, true, settings.CopyBlackOnWhite, m);
                picture = m.Additional;
                image = OutputImage(0, true, settings.CopyBlackOnWhite, frame, dpi, 0);
                break;
            case CopyContent::MainOnly:
                RenderGraphicsOutput(1, false, settings.CopyBlackOnWhite, m);
                picture = m.Main;
                image = OutputImage(1, false, settings.CopyBlackOnWhite, frame, dpi, 0);
                break;
            case CopyContent::Combined: {
                const float s = ScreenShareOf() / 100.0f;
                RenderGraphicsOutput(s, secondary, settings.CopyBlackOnWhite, m);
                const int top = CombinedAdditionalTop(frame.height(), s);
                QPainter p(&picture);
                PlayPicture(p, m.Main);
                if (secondary) {
                    p.translate(0, top);
                    PlayPicture(p, m.Additional);
                }
                p.end();
                picture.setBoundingRect(QRect(QPoint(0, 0), frame));
                image = OutputImage(s, secondary, settings.CopyBlackOnWhite, frame, dpi, top);
                break;
            }
        }
        mime->setImageData(image);
        mime->setData(QStringLiteral("image/svg+xml"), SvgOf(picture, frame, ScreenDpi(window_)));
    }
    const QString text = FocusedListText(panes_);
    if (!text.isEmpty()) mime->setText(text);
    QApplication::clipboard()->setMimeData(mime.release());
}

void DocumentGraphicsOutput::PreviewMetafile() {
    TfrmPrintPreview& preview = TfrmPrintPreview::Instance();
    Document& doc = controller_.Doc();
    if (!CanPreviewDocumentGraphics(doc)) {
        preview.GraphicsReady = false;
        return;
    }
    const PrintPairing pairing =
        ScreenPrintPairing(SecondaryGraphicsVisible(), doc.Views.MainView, doc.Views.SecondaryView, ScreenShareOf());
    const std::string scanName = doc.Scans[0].SCANNAME;
    preview.JobTitle = Q(ResText(Res::GoJobTitle) + FileNameOnly(scanName));
    preview.GraphicsReady = true;
    preview.FileName = FileNameOf(window_.windowTitle());
    preview.PrintAdditionalGraphics = pairing.PrintAdditional;
    preview.PercentMainGraphics = pairing.PercentMainGraphics;
    // The preview renders again for the share of each page it lays out, black on white when the
    // settings say so: the additional graph whenever the share leaves room for it, whatever share
    // the page before had.
    QPointer<QWidget> self(&window_);
    preview.OnPrepareGraphics = [this, self, &preview](float Share) {
        if (!self) return;
        RenderGraphicsOutput(Share, Share < 1, GetUserSettings().PrintBlackOnWhite, preview.Metafiles);
    };
    preview.OnPrinted = [this, self] {
        if (self) controller_.Processing().StampPrintTime();
    };
    RenderGraphicsOutput(pairing.PercentMainGraphics / 100.0f, pairing.PrintAdditional,
                         GetUserSettings().PrintBlackOnWhite, preview.Metafiles);
}

void DocumentGraphicsOutput::PrintGraphics(bool Direct) {
    Document& doc = controller_.Doc();
    if (!CanPrintDocumentGraphics(doc)) return;
    OutputStatus status(mainWindow_, controller_.Context().Notify, ResText(Res::GoPrinting));
    PreviewMetafile();
    TfrmPrintPreview& preview = TfrmPrintPreview::Instance();
    preview.InitPercentMainGraphics();
    bool printed = false;
    try {
        printed = preview.PrintPages(true, !Direct);
    } catch (...) {
        preview.FinishOutput();
        throw;
    }
    preview.FinishOutput();
    if (printed && preview.OnPrinted) preview.OnPrinted();
}

// The layout stretched to the report pictures' 525 x 385 pixels and cut to Height of them, as a
// PNG file drawn at twice that resolution.
static std::vector<unsigned char> ReportPngOf(const QPicture& picture, QSize frame, int Height) {
    constexpr int kScale = 2;
    if (Height <= 0 || frame.isEmpty()) return {};
    QImage image(kReportPictureWidth * kScale, Height * kScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(double(kReportPictureWidth * kScale) / frame.width(), double(kReportPictureHeight * kScale) / frame.height());
        PlayPicture(p, picture);
    }
    image.setDotsPerMeterX(qRound(96 * kScale / 0.0254));
    image.setDotsPerMeterY(qRound(96 * kScale / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

ReportPictures DocumentGraphicsOutput::ReportGraphics(const std::string& SetName) {
    if (!CanPreviewDocumentGraphics(controller_.Doc())) throw Exception(ResText(Res::DocNoPictureWithoutGraphics));
    GraphicsMetafiles pictures;
    RenderReportGraphics(SetName, pictures);
    auto sets = TColPSPrintGraphicsSettings::Create(controller_.Store());
    sets->SelectParameterSet(SetName);
    const QSize frame = LayoutFrame(window_.screen() ? window_.screen()->size() : QSize(1024, 768));
    ReportPictures out;
    out.HeightRatio = sets->GetHeightRatio();
    out.MainSvg = SvgOf(pictures.Main, frame, ScreenDpi(window_)).toStdString();
    if (!pictures.AdditionalSize.isEmpty())
        out.AdditionalSvg = SvgOf(pictures.Additional, frame, ScreenDpi(window_)).toStdString();
    if (!pictures.MainSize.isEmpty()) out.MainPng = ReportPngOf(pictures.Main, frame, MainReportPictureHeight(out.HeightRatio));
    if (!pictures.AdditionalSize.isEmpty())
        out.AdditionalPng = ReportPngOf(pictures.Additional, frame, AdditionalReportPictureHeight(out.HeightRatio));
    return out;
}

bool DocumentGraphicsOutput::BatchPrintGraphics(const std::string& SetName, std::string& Reason) {
    Document& doc = controller_.Doc();
    auto sets = TColPSPrintGraphicsSettings::Create(controller_.Store());
    sets->SelectParameterSet(SetName);
    const TPSPrintGraphicsSettings& set = sets->CurrentSettings();
    TfrmPrintPreview& preview = TfrmPrintPreview::Instance();
    try {
        // Views, ranges, zoom and colours come back whatever happens while printing.
        ScopedPrintSetView view(doc, set, true);
        const PrintPairing pairing = BatchPrintPairing(set.HeightRatio);
        bool printed = false;
        {
            // The preview's output ends however the printing ends.
            const ScopeGuard finish([&preview] { preview.FinishOutput(); });
            preview.JobTitle = Q(ResText(Res::GoJobTitle) + FileNameOnly(doc.Scans[0].SCANNAME));
            preview.GraphicsReady = true;
            preview.FileName = FileNameOf(window_.windowTitle());
            preview.PrintAdditionalGraphics = pairing.PrintAdditional;
            preview.PercentMainGraphics = pairing.PercentMainGraphics;
            preview.OnPrepareGraphics = nullptr;
            QPointer<QWidget> self(&window_);
            preview.OnPrinted = [this, self] {
                if (self) controller_.Processing().StampPrintTime();
            };
            RenderGraphicsOutput(pairing.PercentMainGraphics / 100.0f, pairing.PrintAdditional,
                                 GetUserSettings().PrintBlackOnWhite, preview.Metafiles);
            preview.InitPercentMainGraphics();
            printed = preview.PrintPages(false);
        }
        if (!printed) return false;  // cannot happen without a dialog
        preview.OnPrinted();
    } catch (const std::exception& e) {
        // A failed print is logged by the step, never shown in a box during a batch.
        Reason = e.what();
        return false;
    }
    controller_.AddProcessLogLine(ResText(Res::GoPrintGraphicsLog) + ";");
    return true;
}

void DocumentGraphicsOutput::SavePicture(const std::string& FileName, bool Secondary, PictureType Type) {
    Document& doc = controller_.Doc();
    if (!CanPreviewDocumentGraphics(doc)) throw Exception(ResText(Res::DocNoPictureWithoutGraphics));
    const QSize screenSize = window_.screen() ? window_.screen()->size() : QSize(1024, 768);
    // The vector types are drawn in the layout of the pictures; BMP and JPG are the graphics'
    // own images as the window shows them. Both keep the document's colours: black on white is
    // for copies to the clipboard ("Copy black on white") and prints ("Print black on white").
    const bool vector = Type == PictureType::Svg || Type == PictureType::Pdf;
    GraphicsMetafiles m;
    if (vector) RenderGraphicsOutput(Secondary ? 0 : 1, Secondary, false, m);
    const QPicture& picture = Secondary ? m.Additional : m.Main;
    const QSize frame = LayoutFrame(screenSize);
    const int dpi = ScreenDpi(window_);
    // The picture is made in memory and then replaces the file whole: a full disk or a folder
    // that cannot be written leaves an older picture of that name as it was, never half a file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool ok = true;
    switch (Type) {
        case PictureType::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setResolution(dpi);
            svg.setSize(frame);
            svg.setViewBox(QRect(QPoint(0, 0), frame));
            svg.setTitle(Q(ResText(Res::GoJobTitle) + FileNameOnly(doc.Scans[0].SCANNAME)));
            QPainter p;
            ok = p.begin(&svg);
            if (ok) {
                PlayPicture(p, picture);
                ok = p.end();
            }
            break;
        }
        case PictureType::Pdf: {
            QPdfWriter pdf(&buffer);
            pdf.setResolution(1200);
            pdf.setTitle(Q(ResText(Res::GoJobTitle) + FileNameOnly(doc.Scans[0].SCANNAME)));
            pdf.setPageSize(QPageSize(QSizeF(frame) * (72.0 / dpi), QPageSize::Point, QString(), QPageSize::ExactMatch));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            QPainter p;
            ok = p.begin(&pdf);
            if (ok) {
                const QRect page = p.viewport();
                p.setWindow(QRect(QPoint(0, 0), frame));
                p.setViewport(page);
                PlayPicture(p, picture);
                ok = p.end();
            }
            break;
        }
        case PictureType::Bmp:
        case PictureType::Jpg:
            ok = ShownBitmap(Secondary).save(&buffer, Type == PictureType::Bmp ? "BMP" : "JPG");
            break;
    }
    buffer.close();
    if (!ok) throw Exception(ResText(Res::GoCannotWritePicture) + " " + FileName);
    if (const int err = ReplaceFileContents(FileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        throw Exception(ResText(Res::GoCannotWritePicture) + " " + FileName + ": " +
                        IOErrorMessage(WindowsErrorFromErrno(err)));
}

}  // namespace qv
