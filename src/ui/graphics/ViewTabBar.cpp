/*
 * Draws the six view tabs itself and turns clicks into requests instead of tab changes. A press
 * goes through the ChangeAllowed callback and leaves as a ViewRequested signal; the current tab
 * moves only when SelectView is called in return. Painting asks TabEnabled for each tab and
 * remembers the answers as a bit mask, which RefreshStates later compares with fresh answers to
 * decide whether a repaint is due. Both callbacks may be left unset, which counts as yes.
 */
#include "ui/graphics/ViewTabBar.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyleOptionTab>

#include "document/Document.h"
#include "ui/common/CommandIcons.h"
#include "ui/common/Drawing.h"
#include "ui/graphics/BgrColour.h"

namespace qv {
namespace {

// The three tables run in parallel by tab number, so a tab added or moved must change in all of
// them, and in the index limits of ModeOfTab and tabSizeHint. These texts are handed to QTabBar;
// the shorter captions are what is measured and painted.
constexpr const char* kTabTexts[] = {"Isolines View", "3D View", "2D View", "Compare View", "Analyze View", "Pattern View"};
constexpr const char* kCaptions[] = {"Isolines", "3D", "2D", "Compare", "Analyze", "Pattern"};
constexpr std::uint8_t kModes[] = {kViewIsolines, kView3D, kView2D, kViewCompare, kViewAnalyze, kViewPattern};
// Room left of the caption for the mark, which starts 5 pixels in and is 9 wide.
constexpr int kImageSpace = 19;

}  // namespace

ViewTabBar::ViewTabBar(QWidget* parent) : QTabBar(parent) {
    setShape(QTabBar::RoundedSouth);
    setFocusPolicy(Qt::NoFocus);
    setDrawBase(false);
    setExpanding(false);
    for (const char* text : kTabTexts) addTab(QString::fromLatin1(text));
    SelectView(kViewAnalyze);
}

// An index outside the tabs, such as the -1 Qt uses for no tab, yields the analyze view.
std::uint8_t ViewTabBar::ModeOfTab(int Index) { return Index >= 0 && Index < 6 ? kModes[Index] : static_cast<std::uint8_t>(kViewAnalyze); }

void ViewTabBar::SelectView(std::uint8_t Mode) {
    // Keeps QTabBar from emitting currentChanged, so that showing a view's tab is not taken for a
    // user's choice.
    const QSignalBlocker block(this);
    setCurrentIndex(ViewTabIndex(Mode));
    update();
}

QSize ViewTabBar::tabSizeHint(int index) const {
    const QString caption = QString::fromLatin1(kCaptions[std::clamp(index, 0, 5)]);
    // A caption 30 pixels wide gives a tab of 30 + 19 + 8 = 57.
    return {fontMetrics().horizontalAdvance(caption) + kImageSpace + 8, fontMetrics().height() + 8};
}

// Bit i stands for tab i: with only tabs 0 and 2 enabled the result is 5.
unsigned ViewTabBar::StatesNow() const {
    unsigned states = 0;
    for (int i = 0; i < count(); ++i)
        if (!TabEnabled || TabEnabled(i)) states |= 1u << i;
    return states;
}

void ViewTabBar::RefreshStates() {
    if (StatesNow() != drawnStates_) update();
}

void ViewTabBar::SetDocumentColours(std::int32_t Selected, std::int32_t Font) {
    if (Selected == selectedColour_ && Font == fontColour_) return;
    selectedColour_ = Selected, fontColour_ = Font;
    update();
}

void ViewTabBar::paintEvent(QPaintEvent*) {
    // Taken at every paint, whatever caused it, so that RefreshStates compares with what is really
    // on screen.
    drawnStates_ = StatesNow();
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool current = i == currentIndex();
        p.fillRect(r, current ? QBrush(ToColor(selectedColour_)) : palette().button());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const bool enabled = !TabEnabled || TabEnabled(i);
        const QString caption = QString::fromLatin1(kCaptions[i]);
        // Centres the line of text: a tab 25 high with a font height of 17 puts it 2 + (21 - 17) /
        // 2 = 4 below the top.
        const int y = r.top() + 2 + (r.height() - 4 - fontMetrics().height()) / 2;
        if (enabled) {
            p.setPen(current ? ToColor(fontColour_) : QColor(Qt::black));
            p.drawText(QRect(r.left() + kImageSpace, y, r.width() - kImageSpace, fontMetrics().height()),
                       Qt::AlignLeft | Qt::AlignTop, caption);
        } else {
            DrawEngravedText(p, caption, r.left() + kImageSpace, y);
        }
        // A small mark in place of the action's image: filled when the view can be shown.
        const QRect mark(r.left() + 5, r.top() + r.height() / 2 - 4, 9, 9);
        p.setPen(enabled ? palette().color(QPalette::Dark) : palette().color(QPalette::Mid));
        p.setBrush(enabled ? palette().color(current ? QPalette::Highlight : QPalette::Dark) : Qt::transparent);
        p.drawRect(mark);
        p.setBrush(Qt::NoBrush);
    }
}

// The base class is deliberately not called, since its handler would switch the tab at once.
// Presses beside the tabs or on the current one are dropped. TabEnabled only governs the drawing;
// whether a press is passed on rests with ChangeAllowed.
void ViewTabBar::mousePressEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || index < 0 || index == currentIndex()) return;
    if (ChangeAllowed && !ChangeAllowed(index)) return;
    emit ViewRequested(ModeOfTab(index));
}

std::string_view GraphicsCursorKey(GraphicsCursor Kind) {
    switch (Kind) {
        case GraphicsCursor::MoveXY: return "cursormovexy";
        case GraphicsCursor::MoveZ: return "cursormovez";
        case GraphicsCursor::Zoom: return "cursorzoom";
        case GraphicsCursor::Select: return "cursorselect";
        case GraphicsCursor::Text: return "cursortext";
        case GraphicsCursor::Erase: return "cursorerase";
    }
    return "cursorselect";
}

QCursor MakeGraphicsCursor(GraphicsCursor Kind) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the picture is made at a ratio of 1.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QPixmap image = CommandPixmap(GraphicsCursorKey(Kind), 32, ratio);
    // The hot spots: the magnifier's centre, the eraser's left corner, else the middle.
    switch (Kind) {
        case GraphicsCursor::Zoom: return QCursor(image, 13, 13);
        case GraphicsCursor::Erase: return QCursor(image, 4, 20);
        default: return QCursor(image, 16, 16);
    }
}

}  // namespace qv
