// ImportLST: the reader of .LST files.
#include "FuzzSupport.h"
#include "formats/BrukerAsciiFile.h"
#include "formats/ScanFileConventions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameter scan;
    InitMeasurementParameter(scan);
    scan.SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".LST");
    std::int32_t status = -1;
    ImportLST(scan, status);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    if (status == kStatusOK) fuzz::CheckScanAsOpener(scan);
    return 0;
}
