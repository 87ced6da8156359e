// ImportUDI: the reader of .UDI peak files.
#include <memory>

#include "FuzzSupport.h"
#include "core/Optional.h"
#include "formats/UdiFile.h"
#include "formats/ScanFileConventions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameter scan;
    InitMeasurementParameter(scan);
    scan.SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".UDI");
    TOptional options;
    InitOptional(options);
    auto peaks = std::make_unique<TPeakTable>();
    InitPeakTable(*peaks);
    std::int32_t status = -1;
    ImportUDI(scan, options, *peaks, status);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    if (status == kStatusOK) fuzz::CheckPeaksConsistent(*peaks);
    return 0;
}
