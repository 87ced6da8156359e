// The two sections of a document file that hold most of its numbers, read straight from a
// stream: the first byte picks the scan block (even) or the peak section (odd), the rest is the
// text from its opening line on. Both refuse bad content with Exception.
#include <memory>
#include <sstream>

#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/Errors.h"
#include "formats/DocumentPeakSection.h"
#include "formats/DocumentScanBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    if (size == 0) return 0;
    std::istringstream in{std::string(fuzz::Input(data + 1, size - 1))};
    try {
        if (data[0] % 2 == 0) {
            TMeasurementParameter scan;
            InitMeasurementParameter(scan, GetUserSettings());
            ImportMeasuring(in, scan);
            fuzz::CheckScanAsOpener(scan);
        } else {
            TPeakTable* const peaks = &fuzz::ClearedPeakTable();
            ImportPeakSection(in, *peaks);
            fuzz::CheckPeaksConsistent(*peaks);
        }
    } catch (const Exception&) {
    }
    return 0;
}
