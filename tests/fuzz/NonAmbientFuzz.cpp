// The non-ambient data root of the XML measurement object model: every point list with its
// values, type and measurement times. XrdParserError and IOError are its documented failures.
#include "FuzzSupport.h"
#include "engines/XrdMeasurements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    const std::string path = fuzz::WriteInput(fuzz::Input(data, size), ".XRDML");
    for (const bool validate : {true, false}) {
        const std::unique_ptr<INonAmbientData> root = CreateNonAmbientData();
        root->SetValidate(validate);
        try {
            root->LoadFromFile(path);
        } catch (const XrdParserError&) {
            continue;
        }
        for (std::int32_t i = 0; i < 64; ++i) {
            try {
                const std::unique_ptr<INonAmbientPoints> points = root->NonAmbientPoints(i);
                const std::int32_t type = points->Type();
                QV_FUZZ_CHECK(type >= 0 && type <= 3);
                (void)points->Values();
                (void)points->MeasurementTimes()->Times();
            } catch (const XrdParserError& e) {
                QV_FUZZ_CHECK(e.Code() == kXrdCodeNotPresent || e.Code() == kXrdCodeInvalidValue ||
                              e.Code() == kXrdCodeListLength);
                if (e.Code() == kXrdCodeNotPresent) break;
            }
        }
    }
    return 0;
}
