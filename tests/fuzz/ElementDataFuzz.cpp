// Fuzz target: the element data file "Elements.dat" read from arbitrary bytes, with the
// selection and the information texts of the records.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "calculators/ElementData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    const std::string folder = qv::fuzz::Folder() + "elements/";
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder + qv::kElementsFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const int picked = size > 0 ? data[0] % 110 : 1;
    for (int n : {1, 2, 29, 103, picked}) {
        const auto record = qv::LoadElementRecord(folder, n);
        if (n < 1 || n > qv::kElementRecordCount) {
            QV_FUZZ_CHECK(!record);
            continue;
        }
        QV_FUZZ_CHECK(record && record->AtomicNumber == n);
        const qv::TElementSelection s = qv::SelectionOfRecord(*record);
        QV_FUZZ_CHECK(s.AtomicNumber == n);
        (void)qv::AnodeIndexOfElement(s.AtomicNumber);
        const qv::TElementInformationTexts info = qv::ElementInformationOf(*record);
        QV_FUZZ_CHECK(info.Heading.size() <= 21);
    }
    qv::TPeriodicTableRules rules(qv::vmSingleSelect);
    rules.SetFolder(folder);
    (void)rules.ElementPressed(picked % 105, true);
    (void)rules.Result(true);
    return 0;
}
