// ImportCIF as the open command calls it: the pre-marked blocks, peaks and profile read.
#include <memory>

#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "formats/CifImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".CIF");
    TOptional options;
    InitOptional(options, GetUserSettings());
    TPeakTable* const peaks = &fuzz::ClearedPeakTable();
    std::int32_t status = -1;
    bool peaksFound = false;
    bool profileFound = false;
    ImportCIF(*peaks, scan, status, options.TIPWIDTHTOFWHM, true, false, peaksFound, profileFound, 0);
    QV_FUZZ_CHECK(status == kStatusOK || status == kStatusRefused);
    fuzz::CheckPeaksConsistent(*peaks);
    if (status == kStatusOK && profileFound) fuzz::CheckScanAsOpener(scan);
    return 0;
}
