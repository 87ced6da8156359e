// The pane-layout stream of the document window's dock site: a stream read is written back into
// bytes that read into the same layout and write the same bytes again; the same input as the
// text of an exported settings value reads without fault.
#include "FuzzSupport.h"
#include "document/PaneLayoutStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto layout = ReadPaneLayoutStream(bytes)) {
        const auto written = WritePaneLayoutStream(*layout);
        const auto again = ReadPaneLayoutStream(written);
        QV_FUZZ_CHECK(again && *again == *layout);
        QV_FUZZ_CHECK(WritePaneLayoutStream(*again) == written);
        QV_FUZZ_CHECK(DockStreamFromIniText(DockStreamToIniText(written)) == written);
    }
    if (const auto fromText = DockStreamFromIniText(fuzz::Input(data, size))) (void)ReadPaneLayoutStream(*fromText);
    return 0;
}
