// ImportOptions on a stream, and the block written back from what was read reading back alike.
#include <sstream>

#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/Errors.h"
#include "core/DocumentOptions.h"
#include "formats/OptionsBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    std::istringstream in{std::string(fuzz::Input(data, size))};
    TOptional options;
    InitOptional(options, GetUserSettings());
    try {
        ImportOptions(in, options);
    } catch (const Exception&) {
        return 0;  // a value the reader refuses (conversion error) or a failed read
    }
    // What was read is written, read back and written again: the two texts must agree.
    std::ostringstream first;
    ExportOptions(first, options);
    std::istringstream back(first.str());
    TOptional again;
    InitOptional(again, GetUserSettings());
    ImportOptions(back, again);
    std::ostringstream second;
    ExportOptions(second, again);
    QV_FUZZ_CHECK(first.str() == second.str());
    return 0;
}
