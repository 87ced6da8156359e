#pragma once
// The mouse in the main graphics of a document window: presses, moves and releases as plain
// numbers (button, modifiers, client pixels of a W x H area) turned into changes of the document
// (rubber-band zoom, Alt-drag pan, 3D adjust, labels, data points, background base points,
// inserted peaks) and into the feedback the window shows over its off-screen picture (rubber
// band, hairline, spectral lines, dragged labels and points), the status-bar texts and the
// reflection hint. The window only forwards its mouse events and carries out the feedback.
//
// Plot geometry of a W x H area: x from W/9.1 to W/1.049 (extent W/1.185; the 3D view's extent
// is W over its box factor), y from H/9.6 (top) to H/1.17 (bottom) with the intensity extent
// H/1.33 (3D view H/1.65371).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/Rect.h"
#include "params/LabelPeaksSet.h"
#include "graphics/CursorModes.h"
#include "graphics/TextAnnotations.h"

namespace qv {

struct TInstrumentDefaults;

class Document;
class DocumentController;

enum class MouseButton : std::uint8_t { None, Left, Right, Middle };

struct MouseInput {
    MouseButton Button = MouseButton::Left;  // the button pressed or released (None for a move)
    bool Shift = false, Alt = false, Ctrl = false;
    bool LeftHeld = false;  // the left button is down (moves)
    std::int32_t X = 0, Y = 0;
};

enum class MouseCursor : std::uint8_t { Unchanged, Zoom, Select, HandPoint, MoveXY, MoveZ, Text, Erase };

// Colours are 0x00BBGGRR.
inline constexpr std::int32_t kFeedbackBlack = 0x000000;
inline constexpr std::int32_t kFeedbackRed = 0x0000FF;
inline constexpr std::int32_t kFeedbackBlue = 0xFF0000;
inline constexpr std::int32_t kFeedbackLime = 0x00FF00;

struct FeedbackLine {
    std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::int32_t Color = kFeedbackBlack;
    bool Dotted = false;
    std::int32_t Width = 1;
};
struct FeedbackCircle {
    std::int32_t X = 0, Y = 0, Radius = 3;
    std::int32_t Color = kFeedbackLime;
    std::int32_t Width = 1;
};
// A label drawn (transparent) at Box's left and top with a focus rectangle around Box.
struct FeedbackLabel {
    TTextLine Line;
    TRect Box;
};

// The reflection hint: a tip at (X, Y) with Text for peak Peak (1-based).
struct ReflectionHint {
    std::int32_t X = 0, Y = 0;
    std::int32_t Peak = 0;
    std::string Text;
};

// What the label editor ("Edit Text") is opened with and gives back.
struct LabelFont {
    // A new label starts in the system's menu font (a face the system has, so that it turns).
    std::string Name = TLabelFont::SystemMenuFontName;
    std::int32_t Height = -13;
    std::int32_t Weight = 400, Italic = 0, Underline = 0, StrikeOut = 0;
    std::int32_t Color = 0;
};
struct LabelEditorState {
    std::int32_t EditedIndex = 0;  // 1-based label being edited, 0 for a new one
    std::int32_t OldPositionX = 0, OldPositionY = 0;
    bool Vertical = false;
    std::string Text;  // lines separated by "\n"
    LabelFont Font;
};

// The result of one mouse event. The overlay is what the view draws over its off-screen picture
// until the next overlay or redraw: with Overlay set the previous items are replaced by these
// (an empty set restores the picture); without it the view keeps what it shows.
struct MouseFeedback {
    bool Overlay = false;
    std::vector<FeedbackLine> Lines;
    std::vector<FeedbackCircle> Circles;
    std::optional<TRect> RubberBand;
    bool RubberBandSolid = false;
    std::optional<FeedbackLabel> Label;
    // The hairline of the secondary graphics at this fraction of the width (Round(X * W2 / W)).
    std::optional<double> SecondHairline;
    // Both graphics drawn again from the document.
    bool Redraw = false;
    // The document's scans or peaks changed: the lists are refilled and the graphics redrawn.
    bool DocumentChanged = false;
    // Status bar: panel 0 and 1 texts and the three read-outs; nullopt leaves a text, "" clears it.
    std::optional<std::string> Status0, Status1;
    std::optional<std::string> Position, Position2, Intensity;
    MouseCursor Cursor = MouseCursor::Unchanged;
    std::optional<ReflectionHint> Hint;
    // Anchor-scan list: top row and selected row (1-based, 0 leaves them); the live value of the
    // observed counts in row AnchorLiveRow while a data point is dragged.
    std::int32_t AnchorTopRow = 0, AnchorSelectRow = 0;
    std::int32_t AnchorLiveRow = 0, AnchorLiveValue = 0;
    // Peak list: the row to select (1-based, 0 none) and whether the list takes the focus.
    std::int32_t PeakRow = 0;
    bool FocusPeakList = false;
    // The label editor is to be shown modally with Editor().
    bool OpenLabelEditor = false;
};

// The base points of a running background determination as the mouse edits them. The window
// gives the running treatment's; tests give their own.
class BasePointTarget {
public:
    virtual ~BasePointTarget() = default;
    virtual std::int32_t EditMode() const = 0;  // 0 add, 1 move, 2 delete
    virtual std::vector<std::int32_t> Indices() const = 0;
    virtual std::vector<std::int32_t> Intensities() const = 0;
    virtual void Add(std::int32_t Count, std::int32_t Index) = 0;
    virtual void Delete(std::int32_t Point) = 0;
    virtual void Move(std::int32_t I, std::int32_t Count, std::int32_t Index) = 0;
    // Base point I gets Count back (after a failed move).
    virtual void RestoreIntensity(std::int32_t I, std::int32_t Count) = 0;
};

// The base points of the background determination running in a document.
class TCorrectBackground;
class RunningBackgroundBasePoints : public BasePointTarget {
public:
    // Binds to the treatment running in Controller; false (and unbound) when none runs or it is
    // another treatment.
    bool Bind(DocumentController& Controller);
    std::int32_t EditMode() const override;
    std::vector<std::int32_t> Indices() const override;
    std::vector<std::int32_t> Intensities() const override;
    void Add(std::int32_t Count, std::int32_t Index) override;
    void Delete(std::int32_t Point) override;
    void Move(std::int32_t I, std::int32_t Count, std::int32_t Index) override;
    void RestoreIntensity(std::int32_t I, std::int32_t Count) override;

private:
    TCorrectBackground* background_ = nullptr;
};

// What the mouse asks of the window around it.
struct MainGraphicsContext {
    // The text box of a label as the view measures it.
    TTextMeasurer Measure;
    // The line height of a label font (the height of "Vadivid").
    std::function<std::int32_t(const LabelFont&)> LineHeight;
    // The base points of the running background determination; null when none runs.
    std::function<BasePointTarget*()> BasePoints;
    // The main menu bar is active (no rubber band starts).
    std::function<bool()> MenuBarActive;
};

class MainGraphicsMouse {
public:
    explicit MainGraphicsMouse(DocumentController& Controller, MainGraphicsContext Context = {});

    // The size of the paint box (client pixels).
    void SetSize(std::int32_t W, std::int32_t H) { w_ = W, h_ = H; }
    MouseFeedback Down(const MouseInput& In);
    MouseFeedback Move(const MouseInput& In);
    MouseFeedback Up(const MouseInput& In);

    // The label editor: opened by a click in write-text mode; its OK hands the text here.
    LabelEditorState& Editor() { return editor_; }
    // Adds one label line of the edited text (LineIndex from 0) with the editor's font and
    // orientation; one undo step "Lettering Change" and one process-log line each.
    void DrawLabels(std::int32_t LineIndex, const std::string& Text, const LabelFont& Font, bool Vertical);
    // Every line of Text as a label (one empty label for an empty text): the editor's OK.
    void ApplyEditedText(const std::string& Text, const LabelFont& Font, bool Vertical);

    // --- Gesture state (read by the tests and the window) --------------------------------------
    bool Adjust3DActive = false, PanActive = false, RubberBandActive = false;
    bool MoveDataPointActive = false, MoveBasePointActive = false;
    bool CopyLetteringActive = false;
    std::int32_t DragStartX = 0, DragStartY = 0, DragEndX = 0, DragEndY = 0;
    std::int32_t CrossX = 0, CrossY = 0;
    std::int32_t PrevPointX = 0, PrevPointY = 0, NextPointX = 0, NextPointY = 0;
    std::int32_t BasePointIndex = 0;

private:
    Document& Doc();
    bool Inside(std::int32_t X) const;
    bool Cursor3D() const;
    BasePointTarget* RunningBasePoints() const;
    // Position and intensity mappings of the analyze view.
    float AnalyzePosition(std::int32_t X) const;
    std::int32_t AnalyzePixelOf(float Count) const;
    std::int32_t AnalyzeIntensityAt(std::int32_t Y) const;

    // Navigation (MainGraphicsMouse.cpp).
    void StartPan(const MouseInput& In);
    void PanStep(const MouseInput& In, MouseFeedback& Fb);
    void EndRubberBand(const MouseInput& In, MouseFeedback& Fb);
    void Adjust3D(const MouseInput& In, MouseFeedback& Fb);
    void ReadOuts(const MouseInput& In, MouseFeedback& Fb);
    void Hairline(const MouseInput& In, MouseFeedback& Fb);
    void SpectralLines(const MouseInput& In, MouseFeedback& Fb);
    void ShowReflectionHint(const MouseInput& In, float Position, MouseFeedback& Fb);
    std::string XYText(std::int32_t X, std::int32_t Y) const;

    // Labels and data edits (MainGraphicsEdits.cpp).
    void OpenLabelEditor(const MouseInput& In, MouseFeedback& Fb);
    void PickLabel(const MouseInput& In, MouseFeedback& Fb);
    void DragLabel(const MouseInput& In, MouseFeedback& Fb);
    void DropLabel(const MouseInput& In, MouseFeedback& Fb);
    void EraseLabel(const MouseInput& In, MouseFeedback& Fb);
    std::int32_t FindLabel(std::int32_t X, std::int32_t Y, TRect& Box) const;
    void PressDataPoint(const MouseInput& In, MouseFeedback& Fb);
    void DragDataPoint(const MouseInput& In, MouseFeedback& Fb);
    void ReleaseDataPoint(const MouseInput& In, MouseFeedback& Fb);
    void DataPointFeedback(MouseFeedback& Fb) const;
    void PressBasePoint(const MouseInput& In, BasePointTarget& Target, MouseFeedback& Fb);
    void HoverBasePoint(const MouseInput& In, BasePointTarget& Target, MouseFeedback& Fb);
    void DragBasePoint(const MouseInput& In, MouseFeedback& Fb);
    void ReleaseBasePoint(const MouseInput& In, MouseFeedback& Fb);
    void BasePointFeedback(MouseFeedback& Fb) const;
    void InsertPeak(const MouseInput& In, MouseFeedback& Fb);

    DocumentController& controller_;
    MainGraphicsContext context_;
    std::int32_t w_ = 0, h_ = 0;
    LabelEditorState editor_;
    TRect labelBox_;
    std::int32_t dataPointPressY_ = 0;
    std::int32_t dataPointIndex_ = 0;
    bool basePointFirst_ = false, basePointLast_ = false;
    std::int32_t basePointPrevX_ = 0, basePointPrevY_ = 0, basePointNextX_ = 0, basePointNextY_ = 0;
    bool basePointHasPrev_ = false, basePointHasNext_ = false;
};

// The position read-out of one "Angle display" code for a 2-theta position P: 1 theta (3
// decimals), 2 2-theta (3), 3 4-theta (3), 4 sin^2(theta) (5), 5 the d-spacing at Lambda (4,
// empty for P <= 0); empty for any other code.
std::string AngleDisplayText(int Code, float P, float Lambda);
// The status-bar text of the spectral lines for the K-alpha1 position P at the document's
// radiation, and the positions of the lines (K-alpha2, K-beta, weighted mean, 1.4767 A).
struct SpectralLinePositions {
    float KAlpha1 = 0, KAlpha2 = 0, KBeta = 0, Mean = 0, Fixed = 0;
};
SpectralLinePositions SpectralLinesAt(float P, float Radiation, float Ratio, const TInstrumentDefaults& Defaults);
std::string SpectralLinesText(const SpectralLinePositions& L);

// The main graphics show a 3D adjust cursor ("MOVEXY" for the angle, "MOVEZ" for the depth): the
// 3D view with one of the two adjust modes on.
bool IsThreeDAdjust(const Document& Doc);

}  // namespace qv
