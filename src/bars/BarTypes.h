#pragma once
// The small value types and conversions every part of the toolbar framework shares: visibility,
// style and animation enums, colours, shortcut values, points and the accelerator helpers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum TuxBarItemVisible : std::uint8_t { ivNever, ivInCustomizing, ivAlways };
enum TuxBarItemAlign : std::uint8_t { iaLeft, iaCenter, iaRight, iaClient };
enum TuxBarManagerStyle : std::uint8_t { bmsStandard, bmsEnhanced, bmsFlat };
enum TuxBarMenuAnimations : std::uint8_t { maNone, maRandom, maUnfold, maSlide };

// ivAlways for True, ivNever for False (an action's Visible mapped to its item).
TuxBarItemVisible VisibleFromBoolean(bool Value);

struct BarRgb {
    int R = 0, G = 0, B = 0;
    bool operator==(const BarRgb&) const = default;
};

struct BarPoint {
    int X = 0, Y = 0;
    bool operator==(const BarPoint&) const = default;
};

// a * b / c rounded half away from zero; 0 for c = 0.
int MulDiv(int a, int b, int c);

// The five brushes of the flat look, in creation order: dark edge, light face and three blends of
// face, highlight and window colour.
std::array<BarRgb, 5> FlatBarColours(BarRgb Face, BarRgb Highlight, BarRgb Window, BarRgb Shadow);

// How many uses an item needs to count as recent for a MostRecentItemsPercents value (0..100).
int RecentThresholdFor(int Percents);

// The height of the bar font when the manager is scaled: the icon-title font height (negative
// means character height), at least 11 pixels.
int ScaledBarFontHeight(int IconTitleHeight);

// Shortcut values: the virtual key plus these bits for the held modifiers.
inline constexpr int scShift = 0x2000;
inline constexpr int scCtrl = 0x4000;
inline constexpr int scAlt = 0x8000;

// Virtual-key codes the routing, the item controls and the calendar look at.
inline constexpr int vkTab = 0x09;
inline constexpr int vkReturn = 0x0D;
inline constexpr int vkMenu = 0x12;  // Alt
inline constexpr int vkEscape = 0x1B;
inline constexpr int vkPrior = 0x21;  // Page Up
inline constexpr int vkNext = 0x22;   // Page Down
inline constexpr int vkEnd = 0x23;
inline constexpr int vkHome = 0x24;
inline constexpr int vkLeft = 0x25;
inline constexpr int vkUp = 0x26;
inline constexpr int vkRight = 0x27;
inline constexpr int vkDown = 0x28;
inline constexpr int vkApps = 0x5D;
inline constexpr int vkF1 = 0x70;
inline constexpr int vkF4 = 0x73;
inline constexpr int vkF10 = 0x79;
inline constexpr int vkProcessKey = 0xE5;

// "Ctrl+O", "Shift+F10", "" for 0: the text a hint or menu shows for a shortcut value.
std::string ShortCutToText(int ShortCut);

// The text without its accelerator marks: "&File" -> "File", "A&&B" -> "A&B"; a "&" in the last
// position stays ("Text&").
std::string StripAccelerators(std::string_view Text);

// A caption that shows Text as it is: every "&" doubled, so that none marks an accelerator
// ("R&D.raw" -> "R&&D.raw"). For captions made from names (files, windows).
std::string QuoteAccelerators(std::string_view Text);

// The accelerator letter of a caption (the character after a single "&"), upper-cased; 0 for none.
char AcceleratorOf(std::string_view Caption);

// A menu text "Caption\tShortcut" split at its first tab; Shortcut is empty without a tab.
struct MenuTextParts {
    std::string Caption;
    std::string ShortCutText;
};
MenuTextParts SplitMenuText(std::string_view Text);
// The shortcut value of a text such as "Ctrl+F4"; 0 when the text names no key.
int TextToShortCut(std::string_view Text);

}  // namespace qv
