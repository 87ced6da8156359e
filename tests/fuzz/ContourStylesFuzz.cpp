// Fuzz target: the isolines chart's contour styles file read from arbitrary bytes. Either the
// reader refuses with an Exception or it returns 2 to 64 colours of 24 bits.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Errors.h"
#include "engines/IsoContours.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    const std::string file = qv::fuzz::Folder() + "Contour.sty";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const std::vector<std::int32_t> colours = qv::ReadContourStyles(file);
        QV_FUZZ_CHECK(colours.size() >= 2 && colours.size() <= 64);
        for (std::int32_t c : colours) QV_FUZZ_CHECK(c >= 0 && c <= 0xFFFFFF);
    } catch (const qv::Exception&) {
    }
    return 0;
}
