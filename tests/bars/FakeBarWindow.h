/*
 * Stands in for a real toolbar window, with sizes that follow by plain arithmetic from the button
 * count. Calls that would change the display are noted in the log as the bar's name and the call,
 * so tests can check their order. The docking sizes add the bar's non-client part, while the
 * minimum, maximum and wrapping sizes are for the buttons alone.
 */
#pragma once
// A toolbar window without a display: a row of Buttons buttons of 23 x 22 pixels that wraps to
// the length it is given, recording what the model asks of it.
#include <algorithm>
#include <string>
#include <vector>

#include "bars/Bars.h"

namespace qv::test {

class FakeBarWindow : public TuxBarWindow {
public:
    static constexpr int kW = 23, kH = 22;
    // At least one button is kept, as the clamps below need an upper bound of 1 or more. The log
    // is not owned; it and the bar must outlive the window, whose destructor still writes a note.
    FakeBarWindow(TuxBar& Bar, int Buttons, std::vector<std::string>* Log)
        : TuxBarWindow(Bar), buttons_(std::max(Buttons, 1)), log_(Log) {}
    ~FakeBarWindow() override { Note("free"); }

    void Rebuild() override { Note("Rebuild"); }
    void RecalcFrame() override { Note("RecalcFrame"); }
    void UpdateCaption() override { Note("UpdateCaption"); }
    void FontChanged() override { Note("FontChanged"); }
    void ShowNoActivate() override {
        TuxBarWindow::ShowNoActivate();
        Note("Show");
    }
    BarSize CalcSizeForDockingStyle(TuxBarDockingStyle Style) override {
        const TuxBar& b = Bar();
        if (Style == dsNone) {
            const BarSize s = CalcSizeForWidth(std::max(b.FloatClientWidth(), kW));
            return {s.Width + b.NonClientWidth(dsNone), s.Height + b.NonClientHeight(dsNone)};
        }
        const bool vertical = Style == dsLeft || Style == dsRight;
        return vertical ? BarSize{kW + b.NonClientWidth(Style), buttons_ * kH + b.NonClientHeight(Style)}
                        : BarSize{buttons_ * kW + b.NonClientWidth(Style), kH + b.NonClientHeight(Style)};
    }
    BarPoint GetDragGrabPoint(TuxBarDockingStyle) override { return Grab; }
    int CalcMinWidth(TuxBarDockingStyle) override { return kW; }
    int CalcMinHeight(TuxBarDockingStyle) override { return kH; }
    int CalcMaxWidth(TuxBarDockingStyle Style) override { return IsVertical(Style) ? kW : buttons_ * kW; }
    int CalcMaxHeight(TuxBarDockingStyle Style) override { return IsVertical(Style) ? buttons_ * kH : kH; }
    BarSize CalcSizeForWidth(int Width) override {
        // Five buttons in width 50: 50 / 23 = 2 per row, (5 + 1) / 2 = 3 rows, so 46 x 66. A width
        // below one button still gets one per row.
        const int perRow = std::clamp(Width / kW, 1, buttons_);
        return {perRow * kW, (buttons_ + perRow - 1) / perRow * kH};
    }
    BarSize CalcSizeForHeight(int Height) override {
        const int perColumn = std::clamp(Height / kH, 1, buttons_);
        return {(buttons_ + perColumn - 1) / perColumn * kW, perColumn * kH};
    }
    bool MarkExists() const override { return Mark; }

    BarPoint Grab{5, 5};
    // Tests set this to choose what MarkExists answers.
    bool Mark = true;

private:
    static bool IsVertical(TuxBarDockingStyle S) { return S == dsLeft || S == dsRight; }
    void Note(const std::string& What) {
        if (log_ != nullptr) log_->push_back(Bar().Name + ":" + What);
    }
    int buttons_;
    std::vector<std::string>* log_;
};

}  // namespace qv::test
