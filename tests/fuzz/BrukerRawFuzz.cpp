// ImportBrukerRAW: the binary .RAW file of one or more ranges.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "formats/BrukerRawFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameterarray scans(1);
    InitMeasurementParameter(scans[0], GetUserSettings());
    scans[0].SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".RAW");
    TOptional options;
    InitOptional(options, GetUserSettings());
    std::int32_t status = -1;
    ImportBrukerRAW(scans, options, UserReaderDefaults(GetUserSettings()), status);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    QV_FUZZ_CHECK(!scans.empty());
    if (status == kStatusOK)
        for (TMeasurementParameter& scan : scans) fuzz::CheckScanAsOpener(scan);
    return 0;
}
