// Fuzz target: a chemical formula as typed into the mass-attenuation calculator, from arbitrary
// bytes: the formula check, the parser, the formula weight and sum.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "calculators/MassAttenuation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    const std::string_view text = qv::fuzz::Input(data, std::min<std::size_t>(size, 4096));
    for (char separator : {'.', ','}) {
        qv::TParsedFormula parsed;
        qv::ParseFormula(text, separator, parsed);
        for (std::size_t i = 0; i < parsed.Entries.size(); ++i)
            for (std::size_t j = i + 1; j < parsed.Entries.size(); ++j)
                QV_FUZZ_CHECK(parsed.Entries[i].Symbol != parsed.Entries[j].Symbol);  // merged
        qv::FormulaWeight(parsed);
        (void)qv::FormulaSum(parsed, separator);

        std::string formula;
        const auto warning = qv::CheckFormula(text, separator, formula, parsed);
        if (!warning && !formula.empty()) {
            const float weight = qv::FormulaWeight(parsed);
            (void)qv::TableNumber(weight, separator);
            qv::TMuDataRecord none;
            (void)qv::FormulaMAC(parsed, none);
        }
    }
    qv::TMACCalculatorRules rules(qv::fuzz::Folder(), '.');
    if (rules.AddFormula(text)) QV_FUZZ_CHECK(rules.Rows().size() == 1);
    return 0;
}
