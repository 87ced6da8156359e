// The CIF source: every data block of the file entered in turn and asked for the texts, numbers
// and loops the powder import reads, the loops walked row by row.
#include <cmath>

#include "FuzzSupport.h"
#include "engines/CifSource.h"

namespace {

constexpr const char* kItems[] = {
    "_chemical_formula_sum", "_symmetry_space_group_name_H-M", "_pd_peak_2theta_centroid", "_pd_peak_intensity",
    "_refln_index_h",        "_pd_meas_counts_total",          "_pd_meas_2theta_range_min", "_pd_proc_2theta_corrected",
    "_pd_calc_intensity_total", "_diffrn_radiation_wavelength", "_publ_section_title",     "_cell_length_a",
};
constexpr int kMaxBlocks = 16;
constexpr int kMaxRows = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    const std::string path = fuzz::WriteInput(fuzz::Input(data, size), ".CIF");
    const std::unique_ptr<CifSource> source = NewCifSource();
    source->init_(1, 2, 3, 6);
    std::string text;
    if (source->ocif_(path) <= 0) {
        QV_FUZZ_CHECK(source->geterr(text) == 1);
        return 0;
    }
    for (int block = 0; block < kMaxBlocks && source->data_(" ") > 0; ++block) {
        std::string name;
        QV_FUZZ_CHECK(source->mbloc(name) > 0);
        for (const char* item : kItems) {
            // A text field line by line.
            for (int line = 0; line < kMaxRows && source->char_(item, text) > 0 && source->mtext() != 0; ++line) {
            }
            // A looped number row by row.
            float value = 0;
            float uncertainty = 0;
            for (int row = 0; row < kMaxRows; ++row) {
                if (source->numb_(item, value, uncertainty) > 0) {
                    QV_FUZZ_CHECK(std::isfinite(value) && std::isfinite(uncertainty));
                }
                if (source->mloop() == 0) break;
            }
        }
    }
    // Entering a block by name, then forgetting the file.
    source->data_("global");
    source->purge_();
    return 0;
}
