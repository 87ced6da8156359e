// ImportASC: the reader of .ASC files.
#include "FuzzSupport.h"
#include "formats/AscFile.h"
#include "formats/ScanFileConventions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameter scan;
    InitMeasurementParameter(scan);
    scan.SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".ASC");
    std::int32_t status = -1;
    ImportASC(scan, status);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    if (status == kStatusOK) fuzz::CheckScanAsOpener(scan);
    return 0;
}
