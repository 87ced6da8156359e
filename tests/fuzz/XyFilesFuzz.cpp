// ImportXYFile: the input is read as each of the five X-Y formats in turn.
#include "FuzzSupport.h"
#include "formats/XyScanFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    for (const char* extension : {".UDS", ".DAT", ".LHP", ".RFL", ".PRO"}) {
        TMeasurementParameter scan;
        InitMeasurementParameter(scan);
        scan.SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), extension);
        std::int32_t status = -1;
        ImportXYFile(extension, scan, status);
        QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
        if (status == kStatusOK) fuzz::CheckScanAsOpener(scan);
    }
    return 0;
}
