#include "bars/BarFonts.h"

#include <algorithm>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarTypes.h"

namespace qv {

namespace {

struct FixedSystemFonts : BarSystemFonts {
    BarFont MenuFont() const override { return {}; }
    BarFont IconTitleFont() const override { return {}; }
};

}  // namespace

const BarSystemFonts& SystemFontsOf(const BarLibrary& Library) {
    static const FixedSystemFonts fixed;
    if (Library.SystemFonts != nullptr) return *Library.SystemFonts;
    return fixed;
}

BarFont BuildBarFont(const BarFont& Font, bool Scaled, const BarFont& IconTitle) {
    BarFont f = Font;
    if (Scaled) f.Height = ScaledBarFontHeight(IconTitle.Height);
    return f;
}

BarFont RotatedBarFont(const BarFont& Font) {
    BarFont f = Font;
    f.Escapement = -900;
    return f;
}

// ---------------------------------------------------------------- the manager's fonts

void TuxBarManager::SetFont(const BarFont& Value) {
    font_ = Value;
    FontChanged();
}

void TuxBarManager::FontChanged() {
    if (!settingSystemFont_) UseSystemFont = false;
    const BarSystemFonts& system = SystemFontsOf(*library_);
    if (Scaled) font_.Height = system.MenuFont().Height;
    barFont_ = BuildBarFont(font_, Scaled, system.IconTitleFont());
    // A listener may remove itself (or another) while it is told.
    const auto listeners = fontListeners_;
    for (const auto& entry : listeners) {
        const int id = entry.first;
        if (std::any_of(fontListeners_.begin(), fontListeners_.end(), [id](const auto& l) { return l.first == id; }))
            entry.second();
    }
}

void TuxBarManager::SetUseSystemFont(bool Value) {
    const bool switchedOn = Value && !UseSystemFont;
    UseSystemFont = Value;
    if (switchedOn) ApplySystemFont();
}

void TuxBarManager::SetScaled(bool Value) {
    const bool switchedOn = Value && !Scaled;
    Scaled = Value;
    if (switchedOn && !UseSystemFont) {
        ApplySystemFont();
    } else {
        // The bar font follows at once: scaled to the system's font, or a plain copy again.
        settingSystemFont_ = true;
        FontChanged();
        settingSystemFont_ = false;
    }
}

void TuxBarManager::ApplySystemFont() {
    const BarFont menu = SystemFontsOf(*library_).MenuFont();
    if (UseSystemFont) {
        settingSystemFont_ = true;
        SetFont(menu);
        settingSystemFont_ = false;
    } else if (Scaled) {
        BarFont f = font_;
        f.Height = menu.Height;
        SetFont(f);
    }
}

int TuxBarManager::AddFontListener(std::function<void()> Listener) {
    fontListeners_.emplace_back(++lastFontListener_, std::move(Listener));
    return lastFontListener_;
}

void TuxBarManager::RemoveFontListener(int Id) {
    std::erase_if(fontListeners_, [Id](const auto& l) { return l.first == Id; });
}

}  // namespace qv
