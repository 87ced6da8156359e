// DetectListingKind: the first lines that tell apart the text files sharing an extension.
#include "FuzzSupport.h"
#include "formats/ListingKind.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    const std::string path = fuzz::WriteInput(fuzz::Input(data, size), ".LIS");
    std::int32_t kind = -2;
    DetectListingKind(path, kind);
    QV_FUZZ_CHECK(kind == kListingKindUnknown || (kind >= kListingKindBrukerLST && kind <= kListingKindSeifertASC));
    return 0;
}
