#include "ui/bars/TextWidths.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/common/QtText.h"

namespace qv {

namespace {

// The few fonts of the bars (menus, toolbars, a bold default item), each with its widths. A font
// beyond the limit replaces the oldest; a font with very many texts (the lists of files) starts
// again, so that the store stays small.
constexpr std::size_t kFonts = 4;
constexpr std::size_t kTextsPerFont = 1024;

struct FontWidths {
    QFont Font;
    std::map<std::string, int, std::less<>> Widths;
};

std::vector<FontWidths>*& Store() {
    static std::vector<FontWidths>* store = nullptr;
    return store;
}

void ReleaseStore() {
    // The fonts go before the application object takes the font engines with it.
    delete Store();
    Store() = nullptr;
}

FontWidths& WidthsOf(const QFont& Font) {
    std::vector<FontWidths>*& store = Store();
    if (store == nullptr) {
        store = new std::vector<FontWidths>();
        qAddPostRoutine(ReleaseStore);
    }
    for (FontWidths& f : *store)
        if (f.Font == Font) return f;
    if (store->size() == kFonts) store->erase(store->begin());
    store->push_back({Font, {}});
    return store->back();
}

int Measure(const QFont& Font, std::string_view Text) {
    // Measured as the bars paint it (Q): a file name of the recent list in its own encoding.
    return QFontMetrics(Font).horizontalAdvance(Q(std::string(Text)));
}

}  // namespace

int MeasuredTextWidth(const QFont& Font, std::string_view Text) {
    if (QCoreApplication::instance() == nullptr) return Measure(Font, Text);
    FontWidths& f = WidthsOf(Font);
    if (const auto it = f.Widths.find(Text); it != f.Widths.end()) return it->second;
    if (f.Widths.size() >= kTextsPerFont) f.Widths.clear();
    const int width = Measure(Font, Text);
    f.Widths.emplace(std::string(Text), width);
    return width;
}

}  // namespace qv
