/*
 * Converts the toolbar's small values: settings to thresholds and font heights, theme colours to a
 * flat palette, key codes to shortcut text and back, and captions with accelerator marks to plain
 * ones. The functions keep no state and depend only on their arguments. ShortCutToText and
 * TextToShortCut both go through KeyName, so a key added there can be both shown and parsed.
 */
#include "bars/BarTypes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qv {

TuxBarItemVisible VisibleFromBoolean(bool Value) { return Value ? ivAlways : ivNever; }

// The product is formed in 64 bits, so two large ints do not overflow before the division.
// Doubling both sides adds the half: 5 * 1 / 2 gives (10 + 2) / 4 = 3, and -5 gives -3 because the
// sign is put back last.
int MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const long long num = static_cast<long long>(a) * b;
    const long long den = c;
    long long q = std::llabs(num) * 2 + std::llabs(den);
    q /= 2 * std::llabs(den);
    return static_cast<int>(((num < 0) != (den < 0)) ? -q : q);
}

std::array<BarRgb, 5> FlatBarColours(BarRgb Face, BarRgb Highlight, BarRgb Window, BarRgb Shadow) {
    std::array<BarRgb, 5> out;
    auto channel = [](BarRgb c, int i) { return i == 0 ? c.R : i == 1 ? c.G : c.B; };
    auto make = [&](auto f) {
        return BarRgb{f(0), f(1), f(2)};
    };
    out[0] = make([&](int i) { return MulDiv(channel(Shadow, i), 8, 10); });
    out[1] = make([&](int i) {
        const int c = channel(Face, i);
        return c + MulDiv(255 - c, 16, 100);
    });
    const bool faceBlackOrWhite = (Face == BarRgb{0, 0, 0}) || (Face == BarRgb{255, 255, 255});
    // Each row holds the percentages of Face, Highlight and Window for one blend. A sum can leave
    // the byte range, hence the clamp: with Face 0 and the other two 255, the last row gives 77 +
    // 184 = 261.
    static constexpr int weights[3][3] = {{11, 9, 73}, {14, 44, 40}, {-2, 30, 72}};
    for (int k = 0; k < 3; ++k) {
        if (faceBlackOrWhite) {
            out[2 + k] = Highlight;
            continue;
        }
        out[2 + k] = make([&](int i) {
            const int v = MulDiv(channel(Face, i), weights[k][0], 100) +
                          MulDiv(channel(Highlight, i), weights[k][1], 100) +
                          MulDiv(channel(Window, i), weights[k][2], 100);
            return std::clamp(v, 0, 255);
        });
    }
    return out;
}

int RecentThresholdFor(int Percents) {
    const int p = std::clamp(Percents, 0, 100);
    // At 100 the step would be 0 and the division below would fail. For 80 the step is 20 and the
    // result 119 / 20 = 5: five uses reach 100, four only 80.
    if (p == 100) return 0;
    // The smallest n >= 1 with n * (100 - p) div 100 > 0.
    const int step = 100 - p;
    return (100 + step - 1) / step;
}

int ScaledBarFontHeight(int IconTitleHeight) {
    // Heights from -10 to -1 become -11; zero, positive and larger negative heights pass
    // unchanged.
    return IconTitleHeight >= -10 && IconTitleHeight < 0 ? -11 : IconTitleHeight;
}

namespace {

std::string KeyName(int key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
    if (key >= vkF1 && key <= vkF1 + 23) return "F" + std::to_string(key - vkF1 + 1);
    switch (key) {
        case 0x08: return "BkSp";
        case 0x09: return "Tab";
        case 0x0D: return "Enter";
        case vkEscape: return "Esc";
        case 0x20: return "Space";
        case 0x21: return "PgUp";
        case 0x22: return "PgDn";
        case 0x23: return "End";
        case 0x24: return "Home";
        case 0x25: return "Left";
        case 0x26: return "Up";
        case 0x27: return "Right";
        case 0x28: return "Down";
        case 0x2D: return "Ins";
        case 0x2E: return "Del";
        default: return {};
    }
}

}  // namespace

std::string ShortCutToText(int ShortCut) {
    const std::string name = KeyName(ShortCut & 0xFF);
    // A key without a name gives an empty text even when modifier bits are set.
    if (name.empty()) return {};
    std::string out;
    if (ShortCut & scShift) out += "Shift+";
    if (ShortCut & scCtrl) out += "Ctrl+";
    if (ShortCut & scAlt) out += "Alt+";
    return out + name;
}

int TextToShortCut(std::string_view Text) {
    int mods = 0;
    // A prefix is eaten only when more text follows, so "Ctrl+" alone matches no key and gives 0.
    // Modifiers may come in any order, but their case must match.
    auto eat = [&](std::string_view prefix, int bit) {
        if (Text.size() > prefix.size() && Text.substr(0, prefix.size()) == prefix) {
            Text.remove_prefix(prefix.size());
            mods |= bit;
            return true;
        }
        return false;
    };
    while (eat("Shift+", scShift) || eat("Ctrl+", scCtrl) || eat("Alt+", scAlt)) {
    }
    // KeyName is empty for unnamed codes, so without the empty test an empty Text would match code
    // 1. "Ctrl+F4" ends as 0x73 | 0x4000 = 0x4073.
    for (int key = 1; key < 0x100; ++key)
        if (!Text.empty() && KeyName(key) == Text) return key | mods;
    return 0;
}

std::string StripAccelerators(std::string_view Text) {
    std::string s(Text);
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '&') s.erase(i, 1);  // the character moved into place is kept
    return s;
}

std::string QuoteAccelerators(std::string_view Text) {
    std::string s;
    s.reserve(Text.size());
    for (const char c : Text) {
        s += c;
        if (c == '&') s += '&';
    }
    return s;
}

char AcceleratorOf(std::string_view Caption) {
    for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&') continue;
        // A doubled mark is a literal "&", so both characters are skipped: "A&&B&C" gives 'C'.
        if (Caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(Caption[i + 1])));
    }
    return 0;
}

MenuTextParts SplitMenuText(std::string_view Text) {
    const auto tab = Text.find('\t');
    if (tab == std::string_view::npos) return {std::string(Text), {}};
    return {std::string(Text.substr(0, tab)), std::string(Text.substr(tab + 1))};
}

}  // namespace qv
