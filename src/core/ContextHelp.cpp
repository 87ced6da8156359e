#include "core/ContextHelp.h"

#include "core/HelpRouter.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"

namespace qv {

HelpCommandList DirectHelpCommands(std::int32_t Context, int X, int Y, TWhatsThisOptions Options) {
    if (Context == 0 && !HasOption(Options, wtNoContextHelp)) return {};
    if (Context < 0) return {{HELP_CONTEXT, -static_cast<std::int64_t>(Context)}};
    HelpCommandList out;
    if (X != 0 && Y != 0) out.emplace_back(HELP_SETPOPUP_POS, PackHelpPoint(X, Y));
    out.emplace_back(HELP_CONTEXTPOPUP, Context);
    return out;
}

std::int64_t PackHelpPoint(int X, int Y) {
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(Y)) << 16) |
                                     static_cast<std::uint16_t>(X));
}

std::string PopupTextOf(std::string_view PopupFile, std::int32_t Context) {
    std::string text;
    bool inTopic = false;
    std::size_t pos = 0;
    while (pos < PopupFile.size()) {
        std::size_t end = PopupFile.find('\n', pos);
        if (end == std::string_view::npos) end = PopupFile.size();
        std::string_view line = PopupFile.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, 7) == ".topic ") {
            if (inTopic) break;
            std::int32_t number = 0;
            inTopic = TryStrToInt(Trim(line.substr(7)), number) && number == Context;
            continue;
        }
        if (!inTopic) continue;
        if (!text.empty()) text += '\n';
        text += line;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace qv
