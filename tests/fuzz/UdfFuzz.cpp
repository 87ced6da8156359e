// ImportUDF: the reader of .UDF files.
#include "FuzzSupport.h"
#include "core/Optional.h"
#include "formats/UdfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameter scan;
    InitMeasurementParameter(scan);
    scan.SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".UDF");
    TOptional options;
    InitOptional(options);
    std::int32_t status = -1;
    ImportUDF(scan, options, status);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    if (status == kStatusOK) fuzz::CheckScanAsOpener(scan);
    return 0;
}
