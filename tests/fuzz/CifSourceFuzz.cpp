// Fuzz target: the CIF reader behind the CIF import, on arbitrary bytes: the strict parse, the
// lenient retry, then every block entered and a fixed set of names asked column by column and row
// by row (numbers, texts, text-field lines). Nothing may crash, hang or leak.
//
// Build (libFuzzer):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     tests/fuzz/CifSourceFuzz.cpp src/engines/CifSource.cpp src/core/*.cpp -o cif_source_fuzz
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engines/CifSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = (std::filesystem::temp_directory_path() / "qv-cif-source-fuzz.cif").string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::unique_ptr<qv::CifSource> source = qv::NewCifSource();
    source->init_(1, 2, 3, 6);
    std::string text;
    if (source->ocif_(file) <= 0) {
        source->geterr(text);
        return 0;
    }
    static const std::string kNames[] = {"_a", "_b", "_pd_meas_intensity_total", "_pd_calc_intensity_total", "_x"};
    for (int blocks = 0; blocks < 64 && source->data_(" ") > 0; ++blocks) {
        source->mbloc(text);
        std::vector<std::vector<float>> columns;
        const std::int64_t rows = source->numbcols(kNames, columns);
        std::int64_t walked = 0;
        for (int row = 0; row < 100000; ++row) {
            bool any = false;
            for (const std::string& name : kNames) {
                float value = 0, uncertainty = 0;
                any = source->numb_(name, value, uncertainty) > 0 || any;
                if (source->char_(name, text) > 0) any = true;
                while (source->mtext() != 0 && source->char_(name, text) > 0) {
                }
            }
            if (!any) break;
            ++walked;
            if (source->mloop() == 0) break;
        }
        (void)rows;
        (void)walked;  // the two roads may differ: texts count here, only numbers there
    }
    source->purge_();
    return 0;
}
