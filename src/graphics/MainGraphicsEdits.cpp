// The edits made with the mouse in the main graphics: labels (write, move, copy, erase), a data
// point of the working scan dragged up or down, the base points of a running background
// determination, and a peak inserted at a clicked point.
#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

#include "core/Boundary.h"
#include "core/Errors.h"
#include "core/GraphicsCoordinates.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "document/DocumentController.h"
#include "document/DocumentMatching.h"
#include "graphics/MainGraphicsMouse.h"
#include "graphics/ViewModel.h"
#include "numerics/CalculatedProfile.h"
#include "numerics/PeakEstimate.h"
#include "refdb/SearchMatch.h"
#include "treatments/CorrectBackground.h"
#include "document/DocumentProcessing.h"

namespace qv {
namespace {

// The reverse of the copying in DrawLabels: a font attribute carried in only one of the two would
// be lost when a label is edited.
LabelFont FontOfLine(const TTextLine& Line) {
    LabelFont f;
    f.Name = Line.FontName;
    f.Height = Line.FontHeight;
    f.Weight = Line.Weight, f.Italic = Line.Italic, f.Underline = Line.Underline, f.StrikeOut = Line.StrikeOut;
    f.Color = Line.FontColor;
    return f;
}

// Recomputes the largest and smallest count of the scan.
void RecountExtremes(TMeasurementParameter& s) {
    // An empty scan keeps its old extremes, since minmax_element would return end iterators that
    // must not be dereferenced.
    if (s.IOBS.empty()) return;
    const auto [lo, hi] = std::minmax_element(s.IOBS.begin(), s.IOBS.end());
    s.IMINORG = *lo, s.IMAXORG = *hi;
}

}  // namespace

// ---- Labels --------------------------------------------------------------------------------------

std::int32_t MainGraphicsMouse::FindLabel(std::int32_t X, std::int32_t Y, TRect& Box) const {
    // The result counts labels from 1, with 0 for no hit, which is why callers subtract 1 before
    // indexing Lines.
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    const std::int32_t index =
        FindTextLineAt(X, Y, w_, h_, controller_.Doc().Lettering, context_.Measure, left, right, top, bottom);
    // The search fills left, right, top, bottom, while the rectangle is built as left, top, right,
    // bottom.
    Box = TRect{left, top, right, bottom};
    return index;
}

void MainGraphicsMouse::OpenLabelEditor(const MouseInput& In, MouseFeedback& Fb) {
    // DrawLabels places a new label at this press position, so it has to survive until the
    // editor's text is applied.
    DragStartX = In.X, DragStartY = In.Y;
    TRect box;
    editor_.EditedIndex = FindLabel(In.X, In.Y, box);
    // For a new label editor_.Font is not touched, so the editor keeps the font it held before.
    if (editor_.EditedIndex == 0) {
        editor_.Vertical = false;
        editor_.Text.clear();
    } else {
        const TTextLine& line = controller_.Doc().Lettering.Lines[static_cast<std::size_t>(editor_.EditedIndex - 1)];
        editor_.Font = FontOfLine(line);
        editor_.Text = line.Text;
        editor_.OldPositionX = line.PositionX;
        editor_.OldPositionY = line.PositionY;
        editor_.Vertical = line.Angle >= 90;
    }
    Fb.OpenLabelEditor = true;
}

// Writes one line of the edited text. The first line also removes the label being edited, so
// applying an empty text to an existing label deletes it. EditedIndex keeps its value through the
// following lines, which is how they know to start from the old position.
void MainGraphicsMouse::DrawLabels(std::int32_t LineIndex, const std::string& Text, const LabelFont& Font, bool Vertical) {
    Document& d = Doc();
    controller_.DoUndoBackUp(ResText(Res::MouseLetteringChange));
    if (editor_.EditedIndex > 0 && LineIndex == 0) DeleteTextLine(editor_.EditedIndex, d.Lettering);
    if (!Text.empty() && w_ > 0 && h_ > 0) {
        // The measuring callback is optional; the fallback takes the absolute value because a font
        // height can be negative.
        const std::int32_t lineHeight = context_.LineHeight ? context_.LineHeight(Font) : std::abs(Font.Height);
        TTextLine line;
        line.Text = Text;
        line.Weight = Font.Weight, line.Italic = Font.Italic, line.Underline = Font.Underline, line.StrikeOut = Font.StrikeOut;
        line.FontHeight = Font.Height;
        line.FontName = Font.Name;
        line.FontColor = Font.Color;
        line.Angle = Vertical ? 90.0f : 0.0f;
        // Each line moves on by whole line heights: with a height of 20, the line of index 2 is
        // shifted by 40 pixels.
        const double shift = static_cast<double>(LineIndex) * lineHeight;
        // Positions are stored in thousandths of the window, so they follow a resize: x 200 in a
        // window 800 wide becomes 250. Vertical lines are stacked along x, horizontal ones along
        // y.
        if (editor_.EditedIndex == 0) {
            if (Vertical) {
                line.PositionX = RoundToInt32((shift + DragStartX) * 1000 / w_);
                line.PositionY = RoundToInt32(static_cast<double>(DragStartY) * 1000 / h_);
            } else {
                line.PositionX = RoundToInt32(static_cast<double>(DragStartX) * 1000 / w_);
                line.PositionY = RoundToInt32((shift + DragStartY) * 1000 / h_);
            }
        } else if (Vertical) {
            // Only the shift is converted and added to the stored position. The first line has
            // shift 0 and so keeps its place exactly, without rounding through pixels.
            line.PositionX = RoundToInt32(shift * 1000 / w_) + editor_.OldPositionX;
            line.PositionY = editor_.OldPositionY;
        } else {
            line.PositionX = editor_.OldPositionX;
            line.PositionY = RoundToInt32(shift * 1000 / h_) + editor_.OldPositionY;
        }
        // The rewritten label goes to the end of the list, so the labels that stood behind it move
        // down by one index.
        d.Lettering.Lines.push_back(line);
    }
    controller_.AddProcessLogLine(ResText(Res::MouseLetteringChange) + ";");
    d.Modified = true;
}

void MainGraphicsMouse::ApplyEditedText(const std::string& Text, const LabelFont& Font, bool Vertical) {
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed only, so text with CR LF line ends would otherwise keep
        // a carriage return in each label.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Empty text yields no line at all. One empty line is added so that DrawLabels still runs and
    // removes the edited label. A blank line between others draws nothing but uses up its index,
    // so the gap remains.
    if (lines.empty()) lines.emplace_back();
    for (std::size_t i = 0; i < lines.size(); ++i) DrawLabels(static_cast<std::int32_t>(i), lines[i], Font, Vertical);
}

void MainGraphicsMouse::PickLabel(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    TRect box;
    editor_.EditedIndex = FindLabel(In.X, In.Y, box);
    if (editor_.EditedIndex == 0) return;
    // The undo step is taken before the copy is appended, so undoing a copy also removes the new
    // label.
    controller_.DoUndoBackUp(ResText(In.Shift ? Res::MouseCopyLettering : Res::MouseMoveLettering));
    if (In.Shift) {
        d.Lettering.Lines.push_back(d.Lettering.Lines[static_cast<std::size_t>(editor_.EditedIndex - 1)]);
        CopyLetteringActive = true;
    }
    // The distance from the label's corner to the cursor is kept so that the label does not jump:
    // a press at x 110 on a label starting at 100 gives GrabX 10.
    d.Lettering.GrabX = In.X - box.Left;
    d.Lettering.GrabY = In.Y - box.Top;
    DragStartX = box.Left, DragStartY = box.Top, DragEndX = box.Right, DragEndY = box.Bottom;
    // This box stays as it was at the press; DragLabel measures each move from it.
    labelBox_ = box;
    d.Lettering.Dragging = true;
    Fb.Overlay = true;
    Fb.Label = FeedbackLabel{d.Lettering.Lines[static_cast<std::size_t>(editor_.EditedIndex - 1)], box};
}

void MainGraphicsMouse::DragLabel(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    // A copy was appended at the end, so its index, counted from 1, equals the size of the list.
    // EditedIndex still names the original, which must not move.
    const std::size_t index = CopyLetteringActive ? d.Lettering.Lines.size() : static_cast<std::size_t>(editor_.EditedIndex);
    if (index < 1 || index > d.Lettering.Lines.size()) return;
    // The shift is worked out from the press box and not from the previous move, so nothing
    // accumulates. With the box at 100, GrabX 10 and the cursor at 150, dx is 40 and the box
    // starts at 140 with its size unchanged.
    const std::int32_t dx = In.X - d.Lettering.GrabX - labelBox_.Left, dy = In.Y - d.Lettering.GrabY - labelBox_.Top;
    const TRect box{labelBox_.Left + dx, labelBox_.Top + dy, labelBox_.Right + dx, labelBox_.Bottom + dy};
    DragStartX = box.Left, DragStartY = box.Top, DragEndX = box.Right, DragEndY = box.Bottom;
    Fb.Overlay = true;
    Fb.Label = FeedbackLabel{d.Lettering.Lines[index - 1], box};
    Fb.Status0 = XYText(In.X, In.Y);
}

void MainGraphicsMouse::DropLabel(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    const std::size_t index = CopyLetteringActive ? d.Lettering.Lines.size() : static_cast<std::size_t>(editor_.EditedIndex);
    if (index >= 1 && index <= d.Lettering.Lines.size() && w_ > 0 && h_ > 0) {
        TTextLine& line = d.Lettering.Lines[index - 1];
        // The same corner as in DragLabel, now in thousandths: cursor 150 less GrabX 10 in a
        // window 800 wide is stored as 175.
        line.PositionX = RoundToInt32(static_cast<double>(In.X - d.Lettering.GrabX) * 1000 / w_);
        line.PositionY = RoundToInt32(static_cast<double>(In.Y - d.Lettering.GrabY) * 1000 / h_);
        // The labels are saved with the document.
        d.Modified = true;
    }
    // Both flags are cleared even when no label was written, so that the next press does not
    // continue this drag.
    CopyLetteringActive = false;
    d.Lettering.Dragging = false;
    Fb.Overlay = true;
    Fb.Redraw = true;
}

void MainGraphicsMouse::EraseLabel(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    TRect box;
    const std::int32_t index = FindLabel(In.X, In.Y, box);
    // A click that hits no label takes no undo step and writes no log line.
    if (index > 0) {
        controller_.DoUndoBackUp(ResText(Res::MouseDeleteLettering));
        DeleteTextLine(index, d.Lettering);
        controller_.AddProcessLogLine(ResText(Res::MouseDeleteLettering) + ";");
    }
    Fb.Redraw = true;
}

// ---- Data point ----------------------------------------------------------------------------------

void MainGraphicsMouse::PressDataPoint(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    const TMeasurementParameter& s = d.Scans[0];
    // The step is tested here because the index below divides by it; the negated form also turns
    // away a step that is no number.
    if (d.ZoomMode || d.InsertReflectionMode || d.TextMode() || !Inside(In.X) || d.Busy() || d.Views.MainView != kViewAnalyze ||
        !(s.STEP > 0))
        return;
    const float p = AnalyzePosition(In.X);
    // The index counts from the start of the stored counts, not from the displayed window: with
    // start 10 and step 0.02, position 10.041 gives 2.05 and so k = 2.
    const std::int32_t k = RoundToInt32((static_cast<double>(p) - s.STARTPOSITIONORG) / s.STEP);
    if (k < 0 || static_cast<std::size_t>(k) >= s.IOBS.size()) return;
    const std::int32_t y = AnalyzePixelOf(static_cast<float>(s.IOBS[static_cast<std::size_t>(k)]));
    // The press must be less than 8 pixels above or below the drawn point, otherwise no drag
    // begins.
    if (std::abs(y - In.Y) >= 8) return;
    // The undo step and the log lines follow at the release, and only when the count changes.
    DragStartX = DragEndX = In.X;
    DragStartY = DragEndY = In.Y;
    // DragStartY is overwritten during the drag, so the press height is kept separately for the
    // comparison at the release.
    dataPointPressY_ = In.Y;
    dataPointIndex_ = k;
    MoveDataPointActive = true;
    // The plot begins at w_ / 9.1 and is w_ / 1.185 wide: in a window 910 wide it runs from 100 to
    // about 868, which agrees with the right limit w_ / 1.049 used for base points.
    const float left = static_cast<float>(w_ / 9.1), extent = static_cast<float>(w_ / 1.185);
    if (k >= 2) {
        PrevPointY = AnalyzePixelOf(static_cast<float>(s.IOBS[static_cast<std::size_t>(k - 1)]));
        PrevPointX = ValueToPixel(p - s.STEP, s.STARTPOSITION, s.ENDPOSITION, left, extent);
    } else {
        // Where no neighbour is taken, the press position stands in, and DataPointFeedback then
        // leaves out the line of zero length at the press.
        PrevPointX = In.X, PrevPointY = In.Y;
    }
    if (static_cast<std::int64_t>(k) + 1 < static_cast<std::int64_t>(s.IOBS.size()) - 1) {
        NextPointY = AnalyzePixelOf(static_cast<float>(s.IOBS[static_cast<std::size_t>(k + 1)]));
        NextPointX = ValueToPixel(p + s.STEP, s.STARTPOSITION, s.ENDPOSITION, left, extent);
    } else {
        NextPointX = In.X, NextPointY = In.Y;
    }
    DataPointFeedback(Fb);
}

void MainGraphicsMouse::DataPointFeedback(MouseFeedback& Fb) const {
    Fb.Overlay = true;
    if (PrevPointX != DragStartX || PrevPointY != DragStartY)
        Fb.Lines.push_back({PrevPointX, PrevPointY, DragStartX, DragStartY, kFeedbackLime});
    if (NextPointX != DragStartX || NextPointY != DragStartY)
        Fb.Lines.push_back({DragStartX, DragStartY, NextPointX, NextPointY, kFeedbackLime});
    Fb.Circles.push_back({DragStartX, DragStartY, 3, kFeedbackLime, 1});
}

void MainGraphicsMouse::DragDataPoint(const MouseInput& In, MouseFeedback& Fb) {
    Fb.Status0 = XYText(In.X, In.Y);
    // Only the height follows the mouse, held between the top and bottom of the plot; a window 960
    // high allows 100 to 821. DragStartX stays, since a data point cannot change its position in
    // the scan.
    DragStartY = std::clamp(In.Y, RoundToInt32(h_ / 9.6), RoundToInt32(h_ / 1.17));
    DataPointFeedback(Fb);
    // The index counts from 0 and the row from 1. The value comes from the limited height, so it
    // agrees with the circle just drawn.
    Fb.AnchorLiveRow = dataPointIndex_ + 1;
    Fb.AnchorLiveValue = AnalyzeIntensityAt(DragStartY);
}

void MainGraphicsMouse::ReleaseDataPoint(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    TMeasurementParameter& s = d.Scans[0];
    if (In.Button != MouseButton::Left || !d.HasScanData() || !MoveDataPointActive || d.InsertReflectionMode) return;
    // Cleared before the remaining checks, so that the drag ends even when the count is not
    // changed.
    MoveDataPointActive = false;
    Fb.Overlay = true;
    Fb.Redraw = true;
    const std::int32_t k = dataPointIndex_;
    // The index dates from the press, so it is checked again against the scan as it is now.
    if (k < 0 || static_cast<std::size_t>(k) >= s.IOBS.size()) return;
    // A click without a vertical move keeps the measured count.
    if (In.Y == dataPointPressY_) return;
    const std::int32_t count = AnalyzeIntensityAt(In.Y);
    const std::string caption = ResText(Res::MouseMoveDataPoint);
    // The undo step must come before the count is written, or it would store the changed scan.
    controller_.DoUndoBackUp(caption);
    controller_.AddHistoryLine(caption + ";");
    controller_.AddProcessLogLine(caption + ";");
    s.IOBS[static_cast<std::size_t>(k)] = count;
    // The moved point may have been the largest or smallest count, or may have become it, so both
    // are searched anew.
    RecountExtremes(s);
    d.Modified = true;
    // A search-match driver, if there is one, learns of the changed scan before the lists are
    // filled again.
    if (TSearchMatch* driver = controller_.SearchMatch()) driver->ScanOrPeaksChanged(s);
    controller_.Matching().FillSearchMatchLists(false);
    Fb.DocumentChanged = true;
}

// ---- Base points ---------------------------------------------------------------------------------

bool RunningBackgroundBasePoints::Bind(DocumentController& Controller) {
    // The cast gives null when no treatment runs or when it is of another kind. The other methods
    // accept that state: they return empty lists or do nothing.
    background_ = dynamic_cast<TCorrectBackground*>(Controller.Processing().RunningTreatment());
    return background_ != nullptr;
}
// Without a bound treatment the mode is 3, which PressBasePoint handles in none of its cases, so a
// press has no effect.
std::int32_t RunningBackgroundBasePoints::EditMode() const { return background_ ? background_->GetBasePointEditMode() : 3; }
std::vector<std::int32_t> RunningBackgroundBasePoints::Indices() const {
    return background_ ? background_->GetBasePointIndices() : std::vector<std::int32_t>{};
}
std::vector<std::int32_t> RunningBackgroundBasePoints::Intensities() const {
    return background_ ? background_->GetBasePointIntensities() : std::vector<std::int32_t>{};
}
void RunningBackgroundBasePoints::Add(std::int32_t Count, std::int32_t Index) {
    if (background_) background_->AddBasePoint(Count, Index);
}
void RunningBackgroundBasePoints::Delete(std::int32_t Point) {
    if (background_) background_->DeleteBasePoint(Point);
}
void RunningBackgroundBasePoints::Move(std::int32_t I, std::int32_t Count, std::int32_t Index) {
    if (background_) background_->MoveBasePoint(I, Count, Index);
}
void RunningBackgroundBasePoints::RestoreIntensity(std::int32_t I, std::int32_t Count) {
    // Puts back the intensity alone, writing the stored value directly instead of going through
    // MoveBasePoint, whose failure is what calls for it.
    if (!background_ || I < 0 || static_cast<std::size_t>(I) >= background_->FudtBasePointValues.size()) return;
    background_->FudtBasePointValues[static_cast<std::size_t>(I)] = Count;
}

void MainGraphicsMouse::PressBasePoint(const MouseInput& In, BasePointTarget& Target, MouseFeedback& Fb) {
    Document& d = Doc();
    const TMeasurementParameter& s = d.Scans[0];
    const float left = static_cast<float>(w_ / 9.1), extent = static_cast<float>(w_ / 1.185);
    // o counts from 1 over the whole scan, with ADDON as the offset of the displayed window: ADDON
    // 100 and a displayed index of 21 give 121, whose count is IOBS[120].
    const std::int32_t o = PixelToPointIndex(In.X, s.NOOFDATAPOINTS, left, extent) + s.ADDON;
    const std::int32_t intensity = AnalyzeIntensityAt(In.Y);
    const std::int32_t n = static_cast<std::int32_t>(s.IOBS.size());
    switch (Target.EditMode()) {
        case 0:
            // The first and last points of the scan are left out: with n = 500, o may run from 2
            // to 499.
            if (1 < o && o < n && Inside(In.X)) {
                // With CROSS the new base point sits on the measured count of that data point;
                // otherwise it takes the height of the click.
                Target.Add(d.Options.CROSS ? s.IOBS[static_cast<std::size_t>(o - 1)] : intensity, o - 1);
                Fb.Redraw = true;
            }
            break;
        case 2:
            Target.Delete(o);
            Fb.Redraw = true;
            break;
        case 1: {
            if (!Inside(In.X)) break;
            const std::vector<std::int32_t> indices = Target.Indices(), values = Target.Intensities();
            const std::size_t count = std::min(indices.size(), values.size());
            for (std::size_t t = 0; t < count; ++t) {
                const std::int32_t x = PointIndexToPixel(indices[t] - s.ADDON + 1, s.NOOFDATAPOINTS, left, extent);
                if (std::abs(x - In.X) >= 5) continue;
                // Set before the height is compared, so it may name a point that is not picked up.
                // ReleaseBasePoint reads it only while MoveBasePointActive is set.
                BasePointIndex = static_cast<std::int32_t>(t);
                const std::int32_t y = AnalyzePixelOf(static_cast<float>(values[t]));
                if (std::abs(y - In.Y) >= 5) continue;
                MoveBasePointActive = true;
                DragStartX = DragEndX = In.X;
                DragStartY = DragEndY = In.Y;
                // The outermost base points are marked because DragBasePoint and ReleaseBasePoint
                // let them change in height only.
                basePointFirst_ = t == 0;
                basePointLast_ = t + 1 == count;
                const std::int32_t l = RoundToInt32(w_ / 9.1), r = RoundToInt32(w_ / 1.049);
                const std::int32_t top = RoundToInt32(h_ / 9.6), bottom = RoundToInt32(h_ / 1.17);
                const auto pixel = [&](std::size_t i, std::int32_t& px, std::int32_t& py) {
                    // A neighbour may lie outside the displayed window; limiting it to the plot
                    // keeps the feedback line from running across the margins.
                    px = std::clamp(PointIndexToPixel(indices[i] - s.ADDON, s.NOOFDATAPOINTS, left, extent), l, r);
                    py = std::clamp(AnalyzePixelOf(static_cast<float>(values[i])), top, bottom);
                };
                // The neighbour coordinates are written only under these flags, and
                // BasePointFeedback reads them under the same flags, so old values are not drawn.
                basePointHasPrev_ = t > 0;
                basePointHasNext_ = t + 1 < count;
                if (basePointHasPrev_) pixel(t - 1, basePointPrevX_, basePointPrevY_);
                if (basePointHasNext_) pixel(t + 1, basePointNextX_, basePointNextY_);
                BasePointFeedback(Fb);
                // Leaves the loop, so the first base point near enough in both directions is the
                // one dragged.
                break;
            }
            break;
        }
        default: break;
    }
}

void MainGraphicsMouse::BasePointFeedback(MouseFeedback& Fb) const {
    Fb.Overlay = true;
    if (basePointHasPrev_) Fb.Lines.push_back({basePointPrevX_, basePointPrevY_, DragStartX, DragStartY, kFeedbackLime, false, 3});
    if (basePointHasNext_) Fb.Lines.push_back({DragStartX, DragStartY, basePointNextX_, basePointNextY_, kFeedbackLime, false, 3});
    Fb.Circles.push_back({DragStartX, DragStartY, 3, kFeedbackLime, 3});
}

void MainGraphicsMouse::HoverBasePoint(const MouseInput& In, BasePointTarget& Target, MouseFeedback& Fb) {
    if (!Inside(In.X)) return;
    const TMeasurementParameter& s = controller_.Doc().Scans[0];
    const float left = static_cast<float>(w_ / 9.1), extent = static_cast<float>(w_ / 1.185);
    const std::vector<std::int32_t> indices = Target.Indices(), values = Target.Intensities();
    const std::size_t count = std::min(indices.size(), values.size());
    // -1 stands for no point near the cursor, hence a signed type for the index. The loop runs to
    // the end, so the last point within reach horizontally is the one whose height is compared.
    std::int64_t hit = -1;
    for (std::size_t t = 0; t < count; ++t)
        if (std::abs(PointIndexToPixel(indices[t] - s.ADDON + 1, s.NOOFDATAPOINTS, left, extent) - In.X) < 5)
            hit = static_cast<std::int64_t>(t);
    const bool onPoint = hit >= 0 && std::abs(AnalyzePixelOf(static_cast<float>(values[static_cast<std::size_t>(hit)])) - In.Y) < 5;
    Fb.Cursor = onPoint ? MouseCursor::HandPoint : MouseCursor::Zoom;
}

void MainGraphicsMouse::DragBasePoint(const MouseInput& In, MouseFeedback& Fb) {
    Fb.Status0 = XYText(In.X, In.Y);
    DragStartY = std::clamp(In.Y, RoundToInt32(h_ / 9.6), RoundToInt32(h_ / 1.17));
    // An inner point may also move sideways within the plot, while the two end points keep their
    // x.
    if (!basePointFirst_ && !basePointLast_) DragStartX = std::clamp(In.X, RoundToInt32(w_ / 9.1), RoundToInt32(w_ / 1.049));
    BasePointFeedback(Fb);
}

void MainGraphicsMouse::ReleaseBasePoint(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    if (In.Button != MouseButton::Left || d.Scans[0].IOBS.size() < 2 || !MoveBasePointActive) return;
    MoveBasePointActive = false;
    Fb.Overlay = true;
    Fb.Redraw = true;
    // The target is fetched again because the treatment may have ended since the press; then only
    // the redraw remains.
    BasePointTarget* target = RunningBasePoints();
    if (!target) return;
    const std::vector<std::int32_t> indices = target->Indices(), values = target->Intensities();
    const auto t = static_cast<std::size_t>(BasePointIndex);
    // The list may have become shorter during the drag, so the remembered index is checked before
    // use.
    if (t >= indices.size() || t >= values.size()) return;
    const TMeasurementParameter& s = d.Scans[0];
    // An end point keeps its index. An inner point takes that of the last dragged x, with the same
    // offset of ADDON - 1 as a point added in PressBasePoint.
    const std::int32_t index =
        basePointFirst_ || basePointLast_
            ? indices[t]
            : PixelToPointIndex(DragStartX, s.NOOFDATAPOINTS, static_cast<float>(w_ / 9.1), static_cast<float>(w_ / 1.185)) +
                  s.ADDON - 1;
    const std::int32_t intensity = AnalyzeIntensityAt(DragStartY);
    try {
        // A move that fails leaves the base point where it was.
        ScopeGuard restore([&] { target->RestoreIntensity(BasePointIndex, values[t]); });
        target->Move(BasePointIndex, intensity, index);
        // Reached only when the move succeeded; without it the guard would put the old intensity
        // back at the end of the block.
        restore.Dismiss();
    } catch (const Exception&) {
        // The refused move is undone above; the point simply stays.
    }
}

// ---- Insert a peak -------------------------------------------------------------------------------

void MainGraphicsMouse::InsertPeak(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    const TMeasurementParameter& s = d.Scans[0];
    // The data point drawn nearest to the click: its position rounded to the scan's grid, within
    // the displayed points. (The estimate below takes it as an index of the displayed window,
    // one below the point it works on.)
    std::int32_t nearest = s.ADDON;
    // Without a usable step or position, the first displayed point is taken.
    if (s.STEP > 0) {
        const double at = (static_cast<double>(AnalyzePosition(In.X)) - s.STARTPOSITIONORG) / s.STEP;
        // The limit keeps the value within 32 bits before it is rounded; infinities and values
        // that are no numbers are turned away first.
        if (std::isfinite(at) && std::fabs(at) < 2e9) nearest = RoundToInt32(at);
    }
    // The maximum with 1 keeps the upper bound from falling below the lower one, which std::clamp
    // requires. ADDON 100 with 50 points allows 100 to 149, and so o from 0 to 49.
    nearest = std::clamp(nearest, s.ADDON, s.ADDON + std::max(s.NOOFDATAPOINTS, 1) - 1);
    const std::int32_t o = nearest - s.ADDON;
    // The estimate and the profile are worked out on copies: the document changes only when both
    // succeed, so that an error leaves it as it was, without an undo step.
    try {
        TPeakTable peaks = *d.PeakTable;
        std::string text;
        bool failed = false;
        std::int32_t row = 0;
        const TUserSettings& settings = controller_.Settings();
        // Works on the copied table and reports through failed, text and row; the latter two are
        // used only once the insertion is accepted.
        EstimatePeakAtPosition(o, s, peaks, d.Options, text, failed, row, In.Shift, settings.InstrumentDefaults,
                               settings.EtaParameter);
        if (failed) {
            ShowWarning(GetNotifier(), ResText(Res::MouseInsertPeakNegative));
            return;
        }
        // A full table takes no further peak: no undo step and no history line tell of one.
        if (peaks.NOOFPEAKS == d.PeakTable->NOOFPEAKS) return;
        // The calculated profile of the displayed window, on a copy of the scan.
        TMeasurementParameter scan = s;
        // The profile is generated from the copied table, so it already includes the new peak.
        GenerateScanProfile(scan, peaks, d.Options, controller_.Settings().EtaParameter,
                            controller_.Settings().InstrumentDefaults, false);
        const std::string caption = ResText(Res::MouseInsertPeak);
        // Taken once both calculations are done and before the first assignment, so the undo step
        // holds the document without the peak.
        controller_.DoUndoBackUp(caption);
        *d.PeakTable = peaks;
        // s refers to this same element, so from here on it shows the new scan and no longer the
        // old one.
        d.Scans[0] = std::move(scan);
        d.Modified = true;
        controller_.AddHistoryLine(caption + ";" + text);
        controller_.AddProcessLogLine(caption + ";");
        if (TSearchMatch* driver = controller_.SearchMatch()) driver->ScanOrPeaksChanged(d.Scans[0]);
        controller_.Matching().FillSearchMatchLists(false);
        Fb.DocumentChanged = true;
        // The row reported by the estimate, handed on so that the caller can find the new peak in
        // the list.
        Fb.PeakRow = row;
        Fb.FocusPeakList = true;
    } catch (const Exception& e) {
        ShowError(GetNotifier(), e.what());
    }
}

}  // namespace qv
