// Fuzz target: the attenuation data file "MUNEW.DAT" read from arbitrary bytes, the nearest
// record and the MAC of a formula over it.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "calculators/MassAttenuation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    const std::string folder = qv::fuzz::Folder() + "mu/";
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder + qv::kMuFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto records = qv::ReadMuFile(folder + qv::kMuFileName);
    QV_FUZZ_CHECK(records && records->size() <= static_cast<std::size_t>(qv::kMuRecordCount));
    QV_FUZZ_CHECK(records->size() == std::min<std::size_t>(size / qv::kMuRecordSize, qv::kMuRecordCount));
    float wavelength = 0.154f;
    if (size >= 12) std::memcpy(&wavelength, data + 8, sizeof wavelength);
    qv::TMuDataRecord current;
    qv::GetMuData(folder, wavelength, current);
    QV_FUZZ_CHECK(current.Symbol.size() <= 2);
    qv::TParsedFormula parsed;
    qv::ParseFormula("Al2(SO4)3PuH", '.', parsed);
    qv::FormulaWeight(parsed);
    (void)qv::FormulaMAC(parsed, current);
    qv::TMACCalculatorRules rules(folder, ',');
    rules.AnodeChanged(qv::kMACAnodeOther);
    (void)rules.AddFormula("SiO2");
    return 0;
}
