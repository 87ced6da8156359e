// ImportLST: the Bruker .LST listing.
#include "FuzzSupport.h"
#include "formats/BrukerAsciiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".LST",
                       [](TMeasurementParameter& scan, TOptional&, std::int32_t& status) { ImportLST(scan, status); });
    return 0;
}
