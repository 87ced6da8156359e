// SettingsStore: the text of a settings file read, every value asked for in each of its forms,
// and the text written from what was read reading back into the same store.
#include "FuzzSupport.h"
#include "core/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    SettingsStore store;
    if (!store.FromText(fuzz::Input(data, size))) {
        QV_FUZZ_CHECK(store.ReadSections().empty());
        return 0;
    }
    for (const std::string& section : store.ReadSections()) {
        QV_FUZZ_CHECK(store.SectionExists(section));
        (void)store.SubSections(section);
        for (const auto& [key, value] : store.ReadSectionValues(section)) {
            QV_FUZZ_CHECK(store.KeyExists(section, key));
            QV_FUZZ_CHECK(store.ReadString(section, key, "") == value);
            (void)store.ReadInteger(section, key, 0);
            (void)store.ReadBool(section, key, false);
            (void)store.ReadFloat(section, key, 0);
            (void)store.ReadSingle(section, key, 0);
            (void)store.ReadBinary(section, key);
        }
    }
    (void)store.SubSections("");
    SettingsStore back;
    QV_FUZZ_CHECK(back.FromText(store.ToText()));
    QV_FUZZ_CHECK(back == store);
    return 0;
}
