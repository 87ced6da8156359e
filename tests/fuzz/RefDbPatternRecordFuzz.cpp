// Fuzz target: a pattern record of ReferenceDatabase.PDB as read from a file (current and older
// layout). Every accessor must stay inside the record whatever its counts and offsets say.
//
// Build (libFuzzer):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     tests/fuzz/RefDbPatternRecordFuzz.cpp src/refdb/*.cpp src/core/*.cpp -o refdb_pattern_fuzz
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Errors.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace {

void Exercise(const qv::TReferencePattern& p) {
    (void)p.GetReferenceCode();
    (void)p.GetPDFNumber();
    (void)p.GetCompoundName();
    for (int kind = 0; kind < qv::kNoOfNameKinds; ++kind) (void)p.GetNameOfKind(kind);
    for (std::int32_t i = 0; i < p.GetNoOfCompoundNames(); ++i) (void)p.GetCompoundNameText(i);
    (void)p.GetChemicalFormula();
    (void)p.GetSecondChemicalFormula();
    (void)p.GetEmpiricalFormula();
    (void)p.GetSpaceGroup();
    (void)p.GetElements();
    for (std::int32_t i = 0; i < p.GetNoOfLines(); ++i) {
        qv::TReferenceLine line;
        p.GetLine(i, line);
    }
    (void)p.GetMaxDValue();
    (void)p.GetMinDValue();
    (void)qv::MakeIndexRecord(p);
    (void)qv::MakeCrystalIndexRecord(p);
    (void)qv::MakeStrongestLinesRecord(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, qv::kPatternRecordSize> record{};
    std::memcpy(record.data(), data, std::min(size, record.size()));
    qv::TReferencePattern p;
    p.SetRecord(record);
    Exercise(p);
    try {
        qv::TReferencePattern copy;
        copy.Assign(p);
        copy.SortLinesByIntensity();
        copy.SortLinesByD();
        copy.UpdateMaxIntensity();
        copy.SetMineralName("Quartz");  // rewrites the name area from what the record holds
        copy.SetChemicalFormula("SiO2");
        copy.AddElementsOfFormula(copy.GetEmpiricalFormula());
        Exercise(copy);
    } catch (const qv::Exception&) {
        // a full name area or an odd symbol is refused with a message
    }

    std::array<std::uint8_t, qv::kOldPatternRecordSize> old{};
    std::memcpy(old.data(), data, std::min(size, old.size()));
    qv::ConvertOldPatternRecord(old, record);
    p.SetRecord(record);
    Exercise(p);
    return 0;
}
