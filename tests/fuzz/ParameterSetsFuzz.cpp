// The parameter-set import: every registered kind (those of the parameter-set library and of the
// treatments) that has a section in the settings file reads its sets from it into the user
// settings. A damaged file, or a kind whose unguarded reader refuses a value, raises Exception
// and leaves the user settings as they were.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSetClasses.h"
#include "treatments/TreatmentClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    static const bool registered = [] {
        RegisterParameterSetClasses();
        RegisterTreatmentClasses();
        return true;
    }();
    (void)registered;
    fuzz::ResetUserStore();
    const std::string path = fuzz::WriteInput(fuzz::Input(data, size), ".ini");
    SettingsStore store;  // in memory: the import writes nothing to disk
    const TUserSettings settings;
    try {
        TColParameterSet::ImportAllFromIniFile(path, store, settings);
    } catch (const Exception&) {
        return 0;
    }
    // What was imported builds every collection again from the store.
    for (int i = 0; i < TColParameterSet::CollectionClassCount(); ++i) {
        const std::unique_ptr<TColParameterSet> kind = TColParameterSet::GetCollectionClass(i)->Create(store, settings);
        QV_FUZZ_CHECK(kind->Count() >= 1);
        QV_FUZZ_CHECK(kind->CurrentIndex() >= 0 && kind->CurrentIndex() < kind->Count());
    }
    return 0;
}
