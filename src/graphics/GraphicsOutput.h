#pragma once
// Graphics output of a document on paper, in the print preview, on the clipboard and in reports:
// the page of a graphics print in 0.1 mm, where the preview shows the sheet, and the choices made
// before rendering (which graphs, which share of the height, which ranges of a print-graphics
// set). Plain numbers; ui/ paints with them.
#include <cstdint>
#include <optional>

#include "core/UserSettings.h"
#include "document/Document.h"
#include "params/PrintGraphicsSettings.h"

namespace qv {

// ---- The sheet and its place in the preview window ---------------------------------------------

// The printable sheet in millimetres: the printer's, or without one 288 x 201 (landscape) or
// 201 x 288 (portrait).
struct SheetSize {
    std::int32_t Width = 0, Height = 0;
};
SheetSize GraphicsSheetSize(std::optional<SheetSize> Printer, bool Portrait);

// The sheet's rectangle in the preview window's client area (pixels).
struct SheetPlacement {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// Fitted to the width when the window is narrower than the sheet's shape (10 pixels from the
// left), else to the height (35 pixels from the top, centred). Nothing fits in a window too small
// to hold a sheet: all zero.
SheetPlacement FitSheet(SheetSize Sheet, std::int32_t ClientWidth, std::int32_t ClientHeight,
                        std::int32_t StatusBarHeight);

// ---- The printed page ------------------------------------------------------------------------------

// A rectangle in 0.1 mm; Top is negative downwards from the sheet's top edge, the rectangle runs
// from Top down to Top - Height.
struct PageRect {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

struct GraphicsPageInput {
    SheetSize Sheet;
    Margins RealMargins;  // thousandths of an inch
    bool PrintHeader = false, PrintFooter = false;
    std::int32_t HeaderTextHeight = 0, FooterTextHeight = 0;  // of "Vadivid" in 0.1 mm
    float PercentMainGraphics = 100;
    bool HasPaintCallback = false;
    bool GraphicsReady = true;
};

struct GraphicsPageLayout {
    std::int32_t L = 0, T = 0, R = 0, B = 0, W = 0, H = 0;  // margins and sheet, 0.1 mm
    std::int32_t HeaderBand = 0, FooterBand = 0;            // HH and FH
    std::int32_t AreaHeight = 0, AreaWidth = 0;             // A and Wd
    float Share = 1;                                         // PercentMainGraphics / 100
    bool PrintAdditional = false;
    std::optional<PageRect> Main, Additional;                // absent: not drawn
    // The rules under the header and over the footer (y of the line, from L to W - R).
    std::int32_t HeaderLineY = 0, FooterLineY = 0;
    // The bottom edge of the header and footer texts.
    std::int32_t HeaderTextBottom = 0, FooterTextBottom = 0;
    // The x on which a header or footer text of the given width is centred (0 left, 1 centre,
    // 2 right).
    std::int32_t TextCentreX(int Column, std::int32_t TextWidth) const;
};
// Nothing but the margins and sheet are set when the graphics are not ready.
GraphicsPageLayout LayoutGraphicsPage(const GraphicsPageInput& In);

// A margin in thousandths of an inch as 0.1 mm, rounded.
std::int32_t MarginTenthsMM(std::int32_t Thousandths);
// The header or footer font's size on the page from its height in pixels (negative for a
// character height) and the screen's pixels per inch.
std::int32_t PageFontSize(std::int32_t FontHeight, std::int32_t PixelsPerInch);

// ---- What is rendered ---------------------------------------------------------------------------

// The main graphics' percentage of the screen's height: main * 100 / (main + secondary).
float ScreenMainShare(std::int32_t MainPanelHeight, std::int32_t SecondaryPanelHeight);
// A print needs two points of the working scan, a preview or copy one; the pattern view always
// has something to show.
bool CanPrintDocumentGraphics(const Document& doc);
bool CanPreviewDocumentGraphics(const Document& doc);

// The additional graph and the main graphics' percentage of a print or preview.
struct PrintPairing {
    bool PrintAdditional = false;
    float PercentMainGraphics = 100;
};
PrintPairing ScreenPrintPairing(bool SecondaryVisible, std::uint8_t MainView, std::uint8_t SecondView,
                                float ScreenShare);
// A batch print with a set: the additional graph unless its height ratio is above 99.
PrintPairing BatchPrintPairing(std::int32_t HeightRatio);

// What Copy renders by "Copy graphics" (0 both, 1 main, 2 additional).
enum class CopyContent { MainOnly, SecondaryOnly, Combined };
CopyContent ChooseCopyContent(std::int32_t CopyGraphics, bool SecondaryVisible);
// Where the additional graph starts in the combined picture: Round(main height * share).
std::int32_t CombinedAdditionalTop(std::int32_t MainHeight, float Share);

// ---- A print-graphics set applied to a document -------------------------------------------------

// While it lives, the document shows the set's main view (and, for a batch print, its
// additional graph) with the set's ranges and intensity zoom on; when it ends the views, the
// intensity-zoom state and the modified mark come back. The ranges stay (a report leaves the
// set's range shown until the user zooms again). Batch: the pattern view's limits are always
// those of the pattern list.
class ScopedPrintSetView {
public:
    ScopedPrintSetView(Document& doc, const TPSPrintGraphicsSettings& Set, bool Batch);
    ~ScopedPrintSetView();
    ScopedPrintSetView(const ScopedPrintSetView&) = delete;
    ScopedPrintSetView& operator=(const ScopedPrintSetView&) = delete;

private:
    Document& doc_;
    std::uint8_t mainView_, secondView_;
    bool cutIntensity_, modified_;
};

// Sets the ranges of the set's view (the document's current main view) as a report or batch
// print shows them.
void ApplyPrintSetRanges(Document& doc, const TPSPrintGraphicsSettings& Set, bool Batch);

}  // namespace qv
