// Fuzz target: the CIF reader behind the CIF import, on arbitrary bytes: the strict parse, the
// lenient retry, then every block entered and a fixed set of names asked column by column and row
// by row (numbers, texts, text-field lines). Nothing may crash, hang or leak, and no number read
// is infinite.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engines/CifSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();
    const std::string file = qv::fuzz::WriteInput(qv::fuzz::Input(data, size), ".cif");
    const std::unique_ptr<qv::CifSource> source = qv::NewCifSource();
    source->init_(1, 2, 3, 6);
    std::string text;
    if (source->ocif_(file) <= 0) {
        QV_FUZZ_CHECK(source->geterr(text) == 1);
        return 0;
    }
    static const std::string kNames[] = {"_a",
                                         "_b",
                                         "_pd_meas_intensity_total",
                                         "_pd_calc_intensity_total",
                                         "_pd_peak_2theta_centroid",
                                         "_refln_index_h",
                                         "_pd_meas_2theta_range_min",
                                         "_chemical_formula_sum",
                                         "_publ_section_title",
                                         "_x"};
    for (int blocks = 0; blocks < 64 && source->data_(" ") > 0; ++blocks) {
        source->mbloc(text);
        std::vector<std::vector<float>> columns;
        (void)source->numbcols(kNames, columns);
        for (const std::vector<float>& column : columns)
            for (const float value : column) QV_FUZZ_CHECK(!std::isinf(value));  // NaN: no number
        for (int row = 0; row < 100000; ++row) {
            bool any = false;
            for (const std::string& name : kNames) {
                float value = 0, uncertainty = 0;
                if (source->numb_(name, value, uncertainty) > 0) {
                    QV_FUZZ_CHECK(std::isfinite(value) && std::isfinite(uncertainty));
                    any = true;
                }
                if (source->char_(name, text) > 0) any = true;
                while (source->mtext() != 0 && source->char_(name, text) > 0) {
                }
            }
            if (!any) break;
            if (source->mloop() == 0) break;
        }
    }
    source->purge_();
    return 0;
}
