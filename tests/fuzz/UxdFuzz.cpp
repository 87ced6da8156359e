// ImportUXD: the Bruker ASCII .UXD file.
#include "FuzzSupport.h"
#include "formats/BrukerAsciiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ReadScanFile(qv::fuzz::Input(data, size), ".UXD", qv::ImportUXD);
    return 0;
}
