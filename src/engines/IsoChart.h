#pragma once
// The 3-D chart of the isolines view: a surface z(x, y) over a regular grid, shown as contour
// lines and filled zones in the plane or as a projected mesh or shaded surface that the mouse
// rotates, moves and scales. The interface has the members its caller uses, in the caller's
// order and meaning (the document window loads the grid and the display settings through it and
// installs the mouse action map); IsoChartEngine is our implementation below the GUI line and
// ui/graphics/IsoChartWidget shows it. Colours are 0x00BBGGRR. A call the chart cannot carry out
// raises an Exception.
#include <cstdint>
#include <string>

namespace qv {

// The two frames of the chart: A the whole chart area, B the plot area inside it.
enum class IsoFrame : std::uint8_t { A, B };
// The axes, by their letter.
enum class IsoAxis : std::uint8_t { X, Y, Z };

// Window messages and key codes of the action map's entries.
enum : std::int32_t {
    kIsoMsgKeyDown = 256,
    kIsoMsgMouseMove = 512,
    kIsoMsgLeftDown = 513,
    kIsoMsgLeftUp = 514,
    kIsoKeyEscape = 27,
    kIsoModLeftButton = 1,  // modifier: the left button is held
};

// Chart actions of the action map (and of CallAction).
enum : std::int32_t {
    kIsoActModifyStart = 1,   // a rotate, move or scale gesture starts at the mouse
    kIsoActModifyEnd = 2,     // it ends
    kIsoActModifyCancel = 3,  // it is undone
    kIsoActRotate = 4,        // rotate by the mouse's way since the start
    kIsoActScale = 5,         // scale by the mouse's vertical way
    kIsoActMove = 6,          // move the chart with the mouse
    kIsoActZoomStart = 7,     // a zoom rectangle starts at the mouse
    kIsoActZoom = 8,          // its other corner follows the mouse
    kIsoActZoomEnd = 9,       // the rectangle becomes the shown area
    kIsoActZoomCancel = 10,   // the rectangle is dropped
    kIsoActReset = 11,        // the whole chart, unrotated, unmoved and unscaled
    kIsoActRotateAboutZ = 102,  // rotations turn about the z axis only
    kIsoActRotateFree = 104,    // rotations turn about the z axis and tilt
};

// Border style 3 draws the frame's edge as a plain line; the border width is its margin in
// pixels. The data layout 1 is a regular grid (origin and step on x and y). The axis value is the
// largest number of annotated ticks on the axis.
class IsoChart {
public:
    virtual ~IsoChart() = default;

    // Display switches of the chart group.
    virtual void SetMeshed(bool On) = 0;
    virtual void SetShaded(bool On) = 0;
    virtual void SetZoned(bool On) = 0;
    virtual void SetContoured(bool On) = 0;
    virtual void SetBackColor(std::int32_t Color) = 0;
    virtual void SetBorderStyle(IsoFrame Frame, std::int32_t Style) = 0;
    virtual void SetBorderWidth(IsoFrame Frame, std::int32_t Width) = 0;
    virtual void SetInteriorColor(IsoFrame Frame, std::int32_t Color) = 0;
    // While batched the chart takes changes without drawing them.
    virtual void SetIsBatched(bool On) = 0;

    // The data of the chart group.
    virtual void SetDataBatched(bool On) = 0;
    virtual void SetDataLayout(std::int32_t Layout) = 0;
    virtual void SetXOrigin(double X) = 0;
    virtual void SetXStep(double Step) = 0;
    virtual void SetYOrigin(double Y) = 0;
    virtual void SetYStep(double Step) = 0;
    // Columns (x) and rows (y); every value becomes 0.
    virtual void SetColumnCount(std::int32_t Count) = 0;
    virtual void SetRowCount(std::int32_t Count) = 0;
    // The value of column Column and row Row, both from 1; outside the grid it raises.
    virtual void SetValue(std::int32_t Column, std::int32_t Row, double Z) = 0;

    // Colours of the elevation: the mesh's lines and the shaded surface, bottom and top side.
    virtual void SetMeshBottomColor(std::int32_t Color) = 0;
    virtual void SetMeshTopColor(std::int32_t Color) = 0;
    virtual void SetShadedBottomColor(std::int32_t Color) = 0;
    virtual void SetShadedTopColor(std::int32_t Color) = 0;
    // Contour styles: the colours of the zones and lines read from a style file (raises when the
    // file cannot be read), or the chart's own styles again.
    virtual void LoadContourStyles(const std::string& FileName) = 0;
    virtual void ResetContourStyles() = 0;

    virtual void SetAxisTitle(IsoAxis Axis, const std::string& Title) = 0;
    virtual void SetAxisTickLimit(IsoAxis Axis, std::int32_t Ticks) = 0;

    // The mouse action map: emptied, then entries added (window message, modifier, key code,
    // chart action); a matching input runs the action at the mouse position.
    virtual void ResetActionMaps() = 0;
    virtual void AddActionMap(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, std::int32_t Action) = 0;
    // Runs a chart action at pixel (X, Y).
    virtual void CallAction(std::int32_t Action, std::int32_t X, std::int32_t Y) = 0;
};

}  // namespace qv
