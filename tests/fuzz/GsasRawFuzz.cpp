// ImportGSASRAW and the test that tells a GSAS .RAW file from a Bruker one.
#include "FuzzSupport.h"
#include "formats/GsasRawFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameter scan;
    InitMeasurementParameter(scan);
    scan.SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".RAW");
    const std::int32_t kind = IsGSASRawFile(scan.SCANNAME);
    QV_FUZZ_CHECK(kind == 1 || kind == -1);  // -999: the file could not be opened
    std::int32_t status = -1;
    ImportGSASRAW(scan, status);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    if (status == kStatusOK) fuzz::CheckScanAsOpener(scan);
    return 0;
}
