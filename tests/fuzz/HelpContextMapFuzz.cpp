// Help context map and popup texts: the input as a map text (outside and inside the map section, its includes of
// "inc.h" served by the input itself, so that self-includes must stop), and as a stored map.
// Every pair found has a non-zero hash; a map made of them survives its stored form.
#include "FuzzSupport.h"
#include "core/ContextHelp.h"
#include "core/HelpContextMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    const std::string_view input = fuzz::Input(data, size);
    const std::filesystem::path folder = "/fuzz";
    const HelpIncludeReader read = [&](const std::filesystem::path& file) -> std::optional<std::string> {
        if (file == folder / "inc.h") return std::string(input);
        return std::nullopt;
    };
    for (const bool included : {false, true}) {
        const std::vector<HelpContextEntry> entries = ParseContextHeader(input, included, folder, read);
        for (const HelpContextEntry& e : entries) QV_FUZZ_CHECK(e.Hash != 0);
        THelpContextMap map;
        map.SetEntries(entries);
        THelpContextMap back;
        QV_FUZZ_CHECK(back.SetFileData(map.FileData()));
        QV_FUZZ_CHECK(back.Entries() == map.Entries());
    }
    THelpContextMap stored;
    if (stored.SetFileData(input)) {
        THelpContextMap again;
        QV_FUZZ_CHECK(again.SetFileData(stored.FileData()));
        QV_FUZZ_CHECK(again.Entries() == stored.Entries());
        for (const HelpContextEntry& e : stored.Entries()) (void)stored.GetContext(std::to_string(e.Hash));
    }
    // The same text as a popup-text file.
    for (const std::int32_t context : {0, 1, 10, -1}) {
        const std::string text = PopupTextOf(input, context);
        QV_FUZZ_CHECK(text.size() <= input.size());
    }
    return 0;
}
