// Fuzz target: the text files of a reference database (text indexes, the subfile list, the
// journal-code list) and the 70-byte line files, read from arbitrary bytes.
//
// Build (libFuzzer):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     tests/fuzz/RefDbTextFilesFuzz.cpp src/refdb/*.cpp src/core/*.cpp -o refdb_text_fuzz
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Errors.h"
#include "refdb/DatabaseFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = (std::filesystem::temp_directory_path() / "qv-refdb-text-fuzz.PDB").string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        qv::TIndexes entries = qv::ReadTextIndex(file);
        qv::SortTextIndex(entries);
        qv::WriteTextIndex(file, entries);
        if (qv::ReadTextIndex(file).size() != entries.size()) __builtin_trap();  // written as read
    } catch (const qv::Exception&) {
    }
    try {
        (void)qv::ReadSubfileList(file);
    } catch (const qv::Exception&) {
    }
    try {
        const auto list = qv::ReadNameValueList(file);
        (void)qv::NameValueLookup(list, "JACGAR");
    } catch (const qv::Exception&) {
    }
    const std::int32_t first = size > 0 ? static_cast<std::int8_t>(data[0]) : 0;
    const std::int32_t count = size > 1 ? data[1] : 0;
    try {
        (void)qv::ReadLineRecords(file, first, count);
    } catch (const qv::Exception&) {
    }
    return 0;
}
