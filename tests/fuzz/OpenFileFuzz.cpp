// OpenFile, the open-any-file dispatch: the first byte of the input picks the extension, the
// rest is the file. Every reader of the dispatch is reached, with the content checks of the
// shared extensions and the checks the opener runs after a reader.
#include <iterator>

#include "FuzzSupport.h"
#include "core/DocumentOptions.h"
#include "formats/OpenFile.h"

namespace {

constexpr const char* kExtensions[] = {
    ".RD",  ".SD",  ".FP",  ".DI",  ".UDF", ".UDI", ".LIS", ".PD3",   ".MDI", ".RAW", ".LST", ".UXD",
    ".ASC", ".DFA", ".UDS", ".DAT", ".LHP", ".RFL", ".PRO", ".JDX",   ".JCP", ".XRD", ".CIF", ".IDF",
    ".XRDML", ".lnk", ".CAF", ".txt",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    if (size == 0) return 0;
    const char* extension = kExtensions[data[0] % std::size(kExtensions)];
    const std::string path = fuzz::WriteInput(fuzz::Input(data + 1, size - 1), extension);
    static const TOptional active = [] {
        TOptional o;
        InitOptional(o);
        return o;
    }();
    StagingDocument staging;
    const std::int32_t status = OpenFile(path, staging, &active);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    QV_FUZZ_CHECK(!staging.Scans.empty());
    QV_FUZZ_CHECK(staging.Scans[0].NOOFADDITIONALSCANS == static_cast<std::int32_t>(staging.Scans.size()) - 1);
    if (status != kStatusOK) {
        QV_FUZZ_CHECK(staging.Scans.size() == 1 && staging.Scans[0].IOBS.empty() && staging.Peaks->NOOFPEAKS == 0);
        return 0;
    }
    for (const TMeasurementParameter& scan : staging.Scans) fuzz::CheckScanConsistent(scan);
    fuzz::CheckPeaksConsistent(*staging.Peaks);
    return 0;
}
