#pragma once
// A document window's graphics outside the screen: the clipboard, the printer, the print preview,
// reports and picture files. The choices (which graphs, which share, which ranges) are made in
// graphics/GraphicsOutput; this class renders and hands the pictures on.
#include <string>

#include <QImage>
#include <QSize>

#include "document/DocumentServices.h"
#include "graphics/SecondaryGraphs.h"

class QWidget;

namespace qv {

class DocumentController;
class DocumentGraphics;
class DocumentGraphicsSources;
class ListPanesView;
struct GraphicsMetafiles;

class DocumentGraphicsOutput final : public DocumentPictureView {
public:
    // Window: the document window (its screen, its caption, the guard of the preview's calls).
    DocumentGraphicsOutput(QWidget& Window, DocumentController& Controller, MainWindowServices& MainWindow,
                           ListPanesView& Panes, DocumentGraphicsSources& Sources, DocumentGraphics& Graphics)
        : window_(Window), controller_(Controller), mainWindow_(MainWindow), panes_(Panes), sources_(Sources),
          graphics_(Graphics) {}

    // --- DocumentPictureView ------------------------------------------------------------------
    bool SecondaryGraphicsVisible() const override;
    // A picture file of the main or the secondary graphics: SVG, PDF, BMP or JPG.
    void SavePicture(const std::string& FileName, bool Secondary, PictureType Type) override;
    // The print step of a user batch: prints with the named print-graphics set; a print that
    // fails is logged and the step counts as not executed (false).
    bool BatchPrintGraphics(const std::string& SetName, std::string& Reason) override;
    // The same as SVG documents for the report generators.
    ReportPictures ReportGraphics(const std::string& SetName) override;

    // "Copy": one clipboard entry with the graphics as image and SVG and the focused list as text.
    void CopyGraphicsToClipboard();
    // "Print Graphics...": Direct skips the print dialog.
    void PrintGraphics(bool Direct);
    // Fills the print preview with this document's graphics (or clears GraphicsReady).
    void PreviewMetafile();
    // Renders the main graphics with share Share and, below 1 and when wanted, the secondary
    // graphics, black on white when BlackOnWhite.
    void RenderGraphicsOutput(float Share, bool Secondary, bool BlackOnWhite, GraphicsMetafiles& Pictures);
    // The graphics for the print preview and printing (Share: the main graphics' part of the page).
    void PaintPreviewPage(float Share, GraphicsMetafiles& Metafiles);
    // What the secondary graphs show besides the document (the preview colour and the selected
    // candidate), the same on screen and in every output.
    SecondGraphRequest SecondGraphSelection() const;

private:
    struct Devices;
    // The graphics at share Share (0: the additional graph only; 1: the main graph only) in the
    // layout of the pictures, on the given devices.
    void RenderOutputOn(float Share, bool Secondary, bool BlackOnWhite, Devices& d);
    // The main or the secondary graphics' own off-screen image as shown, drawn anew (BMP, JPG).
    QImage ShownBitmap(bool Secondary);
    // A raster picture with the additional graph AdditionalTop pixels down.
    QImage OutputImage(float Share, bool Secondary, bool BlackOnWhite, QSize frame, int Dpi, int AdditionalTop);
    // The main graphics' percentage of the screen height (main panel over both panels).
    float ScreenShareOf() const;
    // Both pictures of the named print-graphics set for a report.
    void RenderReportGraphics(const std::string& SetName, GraphicsMetafiles& Pictures);

    QWidget& window_;
    DocumentController& controller_;
    MainWindowServices& mainWindow_;
    ListPanesView& panes_;
    DocumentGraphicsSources& sources_;
    DocumentGraphics& graphics_;
};

}  // namespace qv
