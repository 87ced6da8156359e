// ImportIDF and the appended scan sections of a legacy document, read as the opener reads them.
#include <memory>

#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentRecords.h"
#include "core/DocumentOptions.h"
#include "formats/IdfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".IDF");
    TOptional options;
    InitOptional(options, GetUserSettings());
    TPeakTable* const peaks = &fuzz::ClearedPeakTable();
    TFileInfo info;
    InitFileInfo(info);
    std::int32_t status = -1;
    ImportIDF(*peaks, scan, options, status, info);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    if (status != kStatusOK) return 0;
    fuzz::CheckPeaksConsistent(*peaks);
    // The first few appended sections (the opener reads up to the 255th).
    for (std::uint8_t number = 2; number <= 4; ++number) {
        TMeasurementParameter more;
        InitMeasurementParameter(more, GetUserSettings());
        more.SCANNAME = scan.SCANNAME;
        bool found = false;
        std::int32_t moreStatus = -1;
        ImportIDFAdditionalScans(more, number, found, moreStatus);
        QV_FUZZ_CHECK(fuzz::IsReaderStatus(moreStatus));
        QV_FUZZ_CHECK(!found || moreStatus == kStatusOK);
        if (found) fuzz::CheckScanAsOpener(more);
    }
    fuzz::CheckScanAsOpener(scan);
    return 0;
}
