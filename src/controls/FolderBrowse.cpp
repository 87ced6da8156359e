#include "controls/FolderBrowse.h"

#include <algorithm>
#include <utility>

#include "core/StringUtil.h"

namespace qv {

std::string ShortenPath(std::string_view S, int M, char Separator) {
    const auto firstM = [&](std::string_view t) { return std::string(t.substr(0, static_cast<std::size_t>(std::max(M, 0)))); };
    if (M >= static_cast<int>(S.size()) || M <= 5 || S.find(Separator) == std::string_view::npos) return firstM(S);
    if (std::count(S.begin() + std::min<std::size_t>(2, S.size()), S.end(), Separator) < 2) return firstM(S);

    std::string R;
    std::string rest(S);
    const std::size_t first = rest.find(Separator);
    if (Separator == '\\') {
        if (first <= 1) {  // "\\server\share..." (the first "\" at position 1 or 2)
            R = "\\\\";
            rest.erase(0, 2);
        }
    } else if (rest.size() >= 2 && rest[0] == Separator && rest[1] == Separator) {  // "//server/share"
        R = std::string(2, Separator);
        rest.erase(0, 2);
    } else if (first == 0) {  // "/home/...": the root stays
        R = std::string(1, Separator);
        rest.erase(0, 1);
    }
    const std::size_t head = rest.find(Separator);
    if (head == std::string::npos) return firstM(S);
    R += rest.substr(0, head + 1) + "...";
    do {
        rest.erase(0, rest.find(Separator) + 1);
    } while (static_cast<int>(R.size() + rest.size()) + 1 > M && rest.find(Separator) != std::string::npos);
    const std::string joined = R + Separator + rest;
    if (static_cast<int>(R.size() + rest.size()) + 1 > M) return joined.substr(0, static_cast<std::size_t>(M - 3)) + "...";
    return joined;
}

// The texts are display captions, never stored, and kept as UTF-8 so that every language shows
// its own letters.
CaptionList DefaultLabelCaptions() {
    return {"Default=Current folder:", "0009=Current folder:", "0406=Valgt mappe:", "0407=Ausgewählter Ordner:",
            "0409=Current folder:", "040C=Dossier Courant:", "0410=Cartella selezionata:", "0413=Huidige map:",
            "0415=Bieżący folder", "0416=Pasta Atual:", "0807=Ausgewählter Ordner:", "0809=Current folder:",
            "080C=Dossier Courant:", "0810=Cartella selezionata:", "0C07=Ausgewählter Ordner:",
            "0C09=Current folder:", "0C0C=Dossier Courant:", "1007=Ausgewählter Ordner:", "1009=Current folder:",
            "100C=Dossier Courant:", "1407=Ausgewählter Ordner:", "1409=Current folder:", "140C=Dossier Courant:",
            "1809=Current folder:", "180C=Dossier Courant:", "1C09=Current folder:", "2009=Current folder:",
            "2809=Current folder:", "2C09=Current folder:"};
}

CaptionList DefaultNewFolderCaptions() {
    return {"Default=New folder", "0009=New folder", "0406=Ny mappe", "0407=Neuer Ordner", "0409=New folder",
            "040C=Nouveau Dossier", "0410=Nuova Cartella", "0413=Nieuwe map", "0415=Nowy folder", "0416=Nova Pasta",
            "0807=Neuer Ordner", "0809=New folder", "080C=Nouveau Dossier", "0810=Nuova Cartella",
            "0C07=Neuer Ordner", "0C09=New folder", "0C0C=Nouveau Dossier", "1007=Neuer Ordner", "1009=New folder",
            "100C=Nouveau Dossier", "1407=Neuer Ordner", "1409=New folder", "140C=Nouveau Dossier", "1809=New folder",
            "180C=Nouveau Dossier", "1C09=New folder", "2009=New folder", "2809=New folder", "2C09=New folder"};
}

std::string ChooseCaption(const CaptionList& List, std::string_view LanguageKey) {
    if (List.empty()) return {};
    const auto valueOf = [&](std::string_view key) -> const std::string* {
        for (const std::string& line : List) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), key)) return &line;
        }
        return nullptr;
    };
    const std::string* line = valueOf(LanguageKey);
    if (!line) line = valueOf("Default");
    if (!line) line = &List.front();
    const std::size_t eq = line->find('=');
    return eq == std::string::npos ? std::string() : line->substr(eq + 1);
}

std::string LanguageKeyOfLocale(std::string_view LocaleName) {
    static const std::pair<const char*, const char*> kTable[] = {
        {"da_DK", "0406"}, {"de_DE", "0407"}, {"en_US", "0409"}, {"fr_FR", "040C"}, {"it_IT", "0410"},
        {"nl_NL", "0413"}, {"pl_PL", "0415"}, {"pt_BR", "0416"}, {"de_CH", "0807"}, {"en_GB", "0809"},
        {"fr_BE", "080C"}, {"it_CH", "0810"}, {"de_AT", "0C07"}, {"en_AU", "0C09"}, {"fr_CA", "0C0C"},
        {"de_LU", "1007"}, {"en_CA", "1009"}, {"fr_CH", "100C"}, {"de_LI", "1407"}, {"en_NZ", "1409"},
        {"fr_LU", "140C"}, {"en_IE", "1809"}, {"en_ZA", "1C09"}, {"en_JM", "2009"}, {"en_BZ", "2809"},
        {"en_TT", "2C09"}};
    const std::string_view name = LocaleName.substr(0, LocaleName.find_first_of(".@"));
    for (const auto& [locale, key] : kTable)
        if (name == locale) return key;
    const std::string_view language = name.substr(0, name.find('_'));
    for (const auto& [locale, key] : kTable)  // the first entry of the language is its main country
        if (std::string_view(locale).substr(0, 2) == language) return key;
    return "0409";
}

std::string NewFolderPath(std::string_view Current, std::string_view Name, char Separator) {
    std::string path(Current);
    if (!(Name.starts_with(Separator) || (!Current.empty() && Current.back() == Separator))) path += Separator;
    return path + std::string(Name);
}

TRect NewFolderButtonRect(int p, int h, int CaptionBarHeight, int CaptionTextWidth) {
    int left, top, width, height;
    if (p == 72 || p == 96) left = 12, top = h - 36, width = 75, height = 23;
    else if (p == 120) left = 15, top = h - 45, width = 93, height = 28;
    else if (p == 144) left = 17, top = h - 56, width = 112, height = 35;
    else if (p == 192) left = 20, top = h - 66, width = 150, height = 41;
    else left = p * 12 / 96, top = h - CaptionBarHeight - 17, width = p * 75 / 96, height = p * 23 / 96;
    const int minimum = p == 72 ? 75 : p * 75 / 96;
    width = std::max(CaptionTextWidth + 12, minimum);
    return TRect{left, top, left + width, top + height};
}

}  // namespace qv
