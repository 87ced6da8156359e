// ImportXML: XML measurement files through the converter and the measurement object model.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "formats/XmlConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TMeasurementParameterarray scans(1);
    InitMeasurementParameter(scans[0], GetUserSettings());
    scans[0].SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".XRDML");
    TOptional options;
    InitOptional(options, GetUserSettings());
    std::int32_t status = -1;
    ImportXML(scans, options, UserReaderDefaults(GetUserSettings()), status);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    QV_FUZZ_CHECK(!scans.empty());
    if (status == kStatusOK) {
        QV_FUZZ_CHECK(scans[0].NOOFADDITIONALSCANS == static_cast<std::int32_t>(scans.size()) - 1);
        for (const TMeasurementParameter& scan : scans) fuzz::CheckScanConsistent(scan);
    }
    return 0;
}
