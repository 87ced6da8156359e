// SettingsStore: the text of a settings file read (damaged lines skipped), every value asked for in each of its forms,
// every name the store lists (sections and subkeys) found again under that name, and the text
// written from what was read reading back into the same store.
#include "FuzzSupport.h"
#include "core/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    SettingsStore store;
    // Damaged lines are skipped and named; what was read stands like any other store.
    const bool sound = store.FromText(fuzz::Input(data, size));
    QV_FUZZ_CHECK(sound == store.DamagedLines().empty());
    for (std::size_t i = 1; i < store.DamagedLines().size(); ++i)
        QV_FUZZ_CHECK(store.DamagedLines()[i - 1] < store.DamagedLines()[i]);
    // The store built again through its interface, under the names it lists, is the same store:
    // a listed name normalises to itself and reaches the section it names.
    SettingsStore rebuilt;
    for (const std::string& section : store.ReadSections()) {
        QV_FUZZ_CHECK(store.SectionExists(section));
        for (const std::string& child : store.SubSections(section))
            QV_FUZZ_CHECK(store.SectionExists(section + "\\" + child));
        const auto values = store.ReadSectionValues(section);
        for (const auto& [key, value] : values) {
            QV_FUZZ_CHECK(store.KeyExists(section, key));
            QV_FUZZ_CHECK(store.ReadString(section, key, "") == value);
            (void)store.ReadInteger(section, key, 0);
            (void)store.ReadBool(section, key, false);
            (void)store.ReadFloat(section, key, 0);
            (void)store.ReadSingle(section, key, 0);
            (void)store.ReadBinary(section, key);
            rebuilt.WriteString(section, key, value);
        }
        if (values.empty()) {  // an empty section: made by a write, kept when its key goes
            rebuilt.WriteString(section, "k", "");
            QV_FUZZ_CHECK(rebuilt.DeleteKey(section, "k"));
        }
    }
    QV_FUZZ_CHECK(rebuilt == store);
    for (const std::string& top : store.SubSections("")) QV_FUZZ_CHECK(store.SectionExists(top));
    SettingsStore back;
    QV_FUZZ_CHECK(back.FromText(store.ToText()));
    QV_FUZZ_CHECK(back == store);
    return 0;
}
