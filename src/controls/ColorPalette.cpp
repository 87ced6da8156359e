#include "controls/ColorPalette.h"

#include <charconv>
#include <cstdio>

#include "core/StringUtil.h"

namespace qv {

EColorArrayIndexError::EColorArrayIndexError() : Exception("Array index out of bounds") {}

TColorArrayClass::TColorArrayClass(int XSize, int YSize)
    : xSize_(XSize > 0 ? XSize : 0), ySize_(YSize > 0 ? YSize : 0),
      colours_(static_cast<std::size_t>(xSize_ * ySize_), 0) {}

void TColorArrayClass::SetXSize(int XSize) {
    if (XSize == xSize_) return;
    *this = TColorArrayClass(XSize, ySize_);
}

void TColorArrayClass::SetYSize(int YSize) {
    if (YSize == ySize_) return;
    *this = TColorArrayClass(xSize_, YSize);
}

TColor TColorArrayClass::Get(int x, int y) const {
    if (x < 1 || x > xSize_ || y < 1 || y > ySize_) throw EColorArrayIndexError();
    return colours_[static_cast<std::size_t>((y - 1) * xSize_ + (x - 1))];
}

void TColorArrayClass::Set(int x, int y, TColor colour) {
    if (x < 1 || x > xSize_ || y < 1 || y > ySize_) throw EColorArrayIndexError();
    colours_[static_cast<std::size_t>((y - 1) * xSize_ + (x - 1))] = colour;
}

TColor TColorArrayClass::Get(int index) const {
    if (index < 1 || index > Count()) throw EColorArrayIndexError();
    return colours_[static_cast<std::size_t>(index - 1)];
}

void TColorArrayClass::Set(int index, TColor colour) {
    if (index < 1 || index > Count()) throw EColorArrayIndexError();
    colours_[static_cast<std::size_t>(index - 1)] = colour;
}

bool TColorArrayClass::IsEqual(const TColorArrayClass& other) const {
    return this == &other || (xSize_ == other.xSize_ && ySize_ == other.ySize_ && colours_ == other.colours_);
}

std::vector<std::int32_t> TColorArrayClass::ColumnOrder() const {
    std::vector<std::int32_t> list;
    for (int x = 1; x <= xSize_; ++x)
        for (int y = 1; y <= ySize_; ++y) list.push_back(static_cast<std::int32_t>(Get(x, y)));
    return list;
}

void TColorArrayClass::SetColumnOrder(const std::vector<std::int32_t>& colours) {
    std::size_t i = 0;
    for (int x = 1; x <= xSize_; ++x)
        for (int y = 1; y <= ySize_ && i < colours.size(); ++y) Set(x, y, static_cast<TColor>(colours[i++]));
}

TColorArrayClass DefaultPaletteColors() {
    static const int kRgb[4][5][3] = {
        {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {191, 215, 191}},
        {{0, 0, 0}, {127, 0, 0}, {0, 127, 0}, {0, 0, 127}, {159, 191, 239}},
        {{191, 191, 191}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 247, 239}},
        {{127, 127, 127}, {127, 127, 0}, {0, 127, 127}, {127, 0, 127}, {159, 159, 159}},
    };
    TColorArrayClass palette(4, 5);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 5; ++y) {
            const int* c = kRgb[x - 1][y - 1];
            palette.Set(x, y, RGBColor(c[0], c[1], c[2]));
        }
    return palette;
}

TColorArrayClass DefaultCustomColors() {
    TColorArrayClass custom(8, 2);
    for (int i = 1; i <= custom.Count(); ++i) custom.Set(i, 0xFFFFFF);
    return custom;
}

int PaletteIndexOf(const TColorArrayClass& palette, TColor colour) {
    for (int i = 1; i <= palette.Count(); ++i)
        if (palette.Get(i) == colour) return i;
    return 0;
}

int NextCycleIndex(int index, int count) { return index + 1 > count ? 0 : index + 1; }

TRect PaletteCellRect(int x, int y) {
    return TRect{(x - 1) * kPaletteCell, (y - 1) * kPaletteCell, x * kPaletteCell, y * kPaletteCell};
}

TRect PaletteOtherRect(int clientWidth, int buttonTop, int buttonHeight) {
    const int top = buttonTop + (buttonHeight - kPaletteCell) / 2;
    return TRect{clientWidth - 19, top, clientWidth - 19 + kPaletteCell, top + kPaletteCell};
}

PaletteCell PaletteHitTest(int x, int y, int clientWidth) {
    if (x >= clientWidth - 19 && x <= clientWidth - 1 && y >= 96 && y <= 113) return {0, 0};
    if (x < 0 || y < 0) return {};
    const PaletteCell cell{x / kPaletteCell + 1, y / kPaletteCell + 1};
    return cell.IsPalette() ? cell : PaletteCell{};
}

void PaletteNavigator::SetHighlight(PaletteCell cell) {
    cell_ = cell.IsValid() ? cell : PaletteCell{};
    swatchColumn_ = 0;
}

void PaletteNavigator::Press(Key key) {
    if (!cell_.IsValid()) {
        cell_ = {1, 1};
        swatchColumn_ = 0;
        return;
    }
    switch (key) {
    case Key::Left:
    case Key::Right:
        if (cell_.IsOther()) return;
        cell_.x = key == Key::Left ? (cell_.x == 1 ? 4 : cell_.x - 1) : (cell_.x == 4 ? 1 : cell_.x + 1);
        return;
    case Key::Up:
    case Key::Down: {
        int column = cell_.IsOther() ? swatchColumn_ : cell_.x;
        if (column == 0) return;  // a swatch reached with the mouse has no column
        int row = cell_.IsOther() ? 0 : cell_.y;
        row = key == Key::Up ? (row + 5) % 6 : (row + 1) % 6;
        if (row == 0) {
            cell_ = {0, 0};
            swatchColumn_ = column;
        } else {
            cell_ = {column, row};
            swatchColumn_ = 0;
        }
        return;
    }
    }
}

std::string ColorHintText(TColor colour) {
    char text[40];
    std::snprintf(text, sizeof text, "RGB = %.3d %.3d %.3d", RedOf(colour), GreenOf(colour), BlueOf(colour));
    return text;
}

void PalettePosition(const TRect& Button, int PaletteHeight, int PaletteWidth, const TRect& WorkArea, int& Left, int& Top) {
    Left = Button.Left;
    Top = Button.Bottom;
    if (Top + PaletteHeight > WorkArea.Bottom) Top = Button.Top - kPaletteHeightAboveButton;
    if (Left < WorkArea.Left) Left = WorkArea.Left;
    else if (Left + PaletteWidth > WorkArea.Right) Left = WorkArea.Right - 78;
}

std::string CustomColorsValueName(std::string_view ParentName, std::string_view ButtonName) {
    if (ParentName.empty()) return std::string(ButtonName);
    return std::string(ParentName) + "." + std::string(ButtonName);
}

std::string CustomColorsText(const TColorArrayClass& custom) {
    std::string text;
    for (std::int32_t c : custom.ColumnOrder()) {
        char item[16];
        std::snprintf(item, sizeof item, "$%08X", static_cast<unsigned>(c));
        text += (text.empty() ? "" : ",") + std::string(item);
    }
    return text;
}

TColorArrayClass ParseCustomColorsText(std::string_view text) {
    TColorArrayClass custom(8, 2);
    std::vector<std::int32_t> colours;
    const auto items = SplitString(text, ',');
    for (int i = 0; i < 16; ++i) {
        std::int64_t value = 0xFFFFFF;
        if (i < static_cast<int>(items.size())) {
            std::string item = Trim(items[static_cast<std::size_t>(i)]);
            int base = 10;
            if (!item.empty() && item[0] == '$') item.erase(0, 1), base = 16;
            std::int64_t v = 0;
            const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), v, base);
            if (!item.empty() && ec == std::errc() && ptr == item.data() + item.size() && v >= INT32_MIN && v <= 0xFFFFFFFFLL)
                value = v;
        }
        colours.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    }
    custom.SetColumnOrder(colours);
    return custom;
}

}  // namespace qv
