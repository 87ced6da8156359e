#pragma once
// The print preview and the printing of document graphics: one page with the main graphics and,
// below them, the additional graph, between the user's header and footer. TfrmPrintPreview is
// made once for the whole run; callers render into its Metafiles, set its fields and either show
// it (the preview) or print directly (InitPercentMainGraphics, PrintPages, FinishOutput).
// The same page painter draws on the preview and on the printer.
#include <functional>
#include <string>

#include <QDialog>

#include "graphics/GraphicsOutput.h"
#include "ui/graphics/PreviewPage.h"

class QImage;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QWidget;

namespace qv {

// The graphics page on Painter, whose device shows the sheet as DeviceWidth x DeviceHeight
// pixels: the window is the sheet in 0.1 mm. Calls Prepare (when set) with the share first.
// Returns the layout used.
struct GraphicsPageContent {
    const GraphicsMetafiles* Metafiles = nullptr;
    std::function<void(float Share)> Prepare;
    std::string FileName;
    float PercentMainGraphics = 100;
    bool GraphicsReady = false;
};
GraphicsPageLayout PaintGraphicsPage(QPainter& Painter, int DeviceWidth, int DeviceHeight, SheetSize Sheet,
                                     const GraphicsPageContent& Content);

// The graphics sheet in millimetres: the printable area of the printer on the paper chosen in the
// graphics Print Setup or Page Setup (a PDF file's printer, without an installed one, prints all
// of the paper), or the printer's own paper; with neither a printer nor a chosen paper the fixed
// sheet of the graphics orientation.
SheetSize CurrentGraphicsSheet();
// The sheet a graphics print on Printer lays its page out on: the printer's printable area; a
// PDF file is given the chosen paper (without one the current graphics sheet) as its page first,
// whole, so that it holds the page the preview shows.
SheetSize PrintedSheet(QPrinter& Printer);
// Forgets the paper chosen in the setups: graphics print on the printer's own paper again.
void ForgetGraphicsPaper();

// "Graphic Page Setup...": the page-setup dialog on the graphics page margins and orientation;
// true when confirmed (the settings then hold the new values).
bool RunGraphicsPageSetup(QWidget* Parent);
// "Graphic Print Setup...": the printer and orientation of graphics prints; true when confirmed.
bool RunGraphicsPrintSetup(QWidget* Parent);

// Shows the one preview with Picture as its main graphics, alone on the page, under Title (the
// job title and the header's file name): the way a window with a single chart prints.
void PreviewSinglePicture(const QImage& Picture, const QString& Title);
// The same with a drawing recorded as lines and text (Paint draws it on Size): a chart of thin
// lines keeps every line at the preview's reduced size and prints at the printer's resolution,
// where a picture of screen pixels shown smaller drops most of them.
void PreviewSinglePicture(const std::function<void(QPainter&)>& Paint, QSize Size, const QString& Title);

class TfrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintPreview(QWidget* Parent = nullptr);
    ~TfrmPrintPreview() override;

    // The one preview of the run, made on first use: a child of the owner window when one is set
    // (the main window), else a window of its own, freed when the application quits (headless
    // runs and tests).
    static TfrmPrintPreview& Instance();
    // The window that owns the preview made on first use; nullptr: none. The start of the
    // program does not build the preview: its first paint does not need it.
    static void SetOwnerWindow(QWidget* Owner);
    // Frees the preview made on first use (tests, before their application ends).
    static void ReleaseInstance();

    // The two graphics pictures the callers render into.
    GraphicsMetafiles Metafiles;
    std::function<void(float Share)> OnPrepareGraphics;
    std::int32_t SheetWidth = 0, SheetHeight = 0;
    std::string FileName;
    float PercentMainGraphics = 80.0f;
    bool PrintAdditionalGraphics = true;
    bool GraphicsReady = false;
    // After every successful print (the Print button and direct prints).
    std::function<void()> OnPrinted;
    // The title of the print job (and of a PDF), set by the caller.
    QString JobTitle;
    // Page Setup runs the main window's graphics page setup.
    std::function<bool()> OnPageSetup;

    void InitPercentMainGraphics();
    void FinishOutput() {}
    bool PrinterSetup();
    SheetPlacement FitSheet();
    GraphicsPageLayout Output(QPainter& Painter, int DeviceWidth, int DeviceHeight);
    // Prints the page under JobTitle. Interactive false: a batch or quiet run, which
    // fails without a printer ("No printer installed."). Returns true when printed, false when the
    // user cancelled; errors raise.
    bool PrintPages(bool Interactive, bool ShowPrintDialog = false);

    QSpinBox* PercentEdit() const { return cedPercentMainGraphics_; }
    QWidget* Sheet() const { return paintBox_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PrintClicked();
    QPushButton* cmdPrint_;
    QSpinBox* cedPercentMainGraphics_;
    QWidget* pnlContainer_;
    QWidget* paintBox_;
    QStatusBar* statusBar_;
};

}  // namespace qv
