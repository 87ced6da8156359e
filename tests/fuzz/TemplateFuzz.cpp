// ImportCLT: the options block of a template or document. The options reader's Exception is its
// documented refusal of a bad value.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/Errors.h"
#include "core/DocumentOptions.h"
#include "formats/TemplateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    const std::string path = fuzz::WriteInput(fuzz::Input(data, size), ".CLT");
    TOptional options;
    InitOptional(options, GetUserSettings());
    std::int32_t status = -1;
    try {
        ImportCLT(path, options, status);
    } catch (const Exception&) {
        return 0;
    }
    QV_FUZZ_CHECK(status == kStatusOK);
    return 0;
}
