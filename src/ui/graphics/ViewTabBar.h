#pragma once
// The view tabs under the main graphics: "Isolines", "3D", "2D", "Compare", "Analyze" and
// "Pattern", owner-drawn so that a tab whose view cannot be shown is written engraved. A click
// never changes the tab by itself: it asks for the view (ViewRequested) when the tab's change is
// allowed, and the window selects the tab of the view it then shows (SelectView).
#include <cstdint>
#include <functional>
#include <string_view>

#include <QTabBar>

namespace qv {

class ViewTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit ViewTabBar(QWidget* parent = nullptr);

    // The main view mode of tab Index (0..5) and the tab of a mode.
    static std::uint8_t ModeOfTab(int Index);
    // Shows the tab of Mode without asking for it.
    void SelectView(std::uint8_t Mode);
    // Whether the view of a tab can be shown (drawn normally) and whether clicking it may switch.
    std::function<bool(int)> TabEnabled;
    std::function<bool(int)> ChangeAllowed;
    // Repaints when a tab's state changed since it was last drawn (the idle update calls it:
    // a document that stops being busy enables its tabs again without any other redraw).
    void RefreshStates();
    // The document's colours: the selected tab is filled with the graphics' background colour and
    // written in the graphics' font colour (0x00BBGGRR each); repaints when they changed.
    void SetDocumentColours(std::int32_t Selected, std::int32_t Font);

signals:
    void ViewRequested(std::uint8_t Mode);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    unsigned StatesNow() const;
    unsigned drawnStates_ = 0;
    std::int32_t selectedColour_ = 0xFFFFFF, fontColour_ = 0;
};

// The cursors of the graphics: pictures of our own (SVGs among the program's icons) for the 3D
// adjust-angle and adjust-depth modes, zoom and select modes, writing and erasing text.
enum class GraphicsCursor { MoveXY, MoveZ, Zoom, Select, Text, Erase };
// Its picture's key ("cursorzoom", ...).
std::string_view GraphicsCursorKey(GraphicsCursor Kind);
QCursor MakeGraphicsCursor(GraphicsCursor Kind);

}  // namespace qv
