#pragma once
// A plain toolbar window: the bar window base with the row layout of the layout engine, menu mode
// entered by a click, Enter and Escape. It has no frame, grip or mark; the full toolbar window
// grows from it.
#include "ui/bars/BarControl.h"

namespace qv {

class PlainBarControl : public TCustomuxBarControl {
    Q_OBJECT
public:
    PlainBarControl(TuxBarManager& Manager, TuxBarItemLinks& Links, QWidget* Parent = nullptr);

    bool MultiLine = false;
    // A vertical bar draws its captions turned by a quarter.
    bool RotateWhenVertical = true;

    int PaintType() const override;
    bool RotatesWindowItems() const override { return PaintType() == ptVertical; }
    // Makes the controls again and lays them out (the selection stays on its link).
    void Rebuild() override;
    // Places the controls in the current client size.
    void CalcControlsPositions();
    // The size the bar takes in its docking style: all links on one row (one column when
    // vertical); a floating bar wraps at FloatWidth.
    QSize BarSize(int FloatWidth = 0);
    // Rebuilds and takes BarSize.
    void AdjustBarSize(int FloatWidth = 0);

protected:
    void ExtraKey(int& Key) override;
    void BeforeLeftPress(TuxBarItemControl* Control) override;

    struct Measured {
        std::vector<BarLayoutLink> Layout;
        std::vector<TuxBarItemLink*> Links;
        BarLayoutBar Bar;
    };
    Measured Measure();
    void Apply(const Measured& M);
};

}  // namespace qv
