// ImportGSASRAW and the test that tells a GSAS .RAW file from a Bruker one.
#include "FuzzSupport.h"
#include "formats/GsasRawFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".RAW",
                       [](TMeasurementParameter& scan, TOptional&, std::int32_t& status) {
                           const std::int32_t kind = IsGSASRawFile(scan.SCANNAME);
                           QV_FUZZ_CHECK(kind == 1 || kind == -1);  // -999: the file could not be opened
                           ImportGSASRAW(scan, status);
                       });
    return 0;
}
