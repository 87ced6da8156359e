// Fuzz target: the text files of a reference database (text indexes, also as the block reader
// of the reference-code index reads them, the subfile list, the journal-code list) and the
// 70-byte line files, read from arbitrary bytes.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "core/Errors.h"
#include "refdb/DatabaseFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    static const std::string file = (std::filesystem::temp_directory_path() / "qv-refdb-text-fuzz.PDB").string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        // The block reader of the reference-code index refuses what ReadTextIndex refuses and
        // holds the same keys in byte order, each found by its binary search.
        bool plainRefused = false, blockRefused = false;
        qv::TIndexes plain;
        try {
            plain = qv::ReadTextIndex(file);
            qv::SortTextIndex(plain);
        } catch (const qv::Exception&) {
            plainRefused = true;
        }
        qv::TTextIndexBlock block;
        try {
            block.Read(file);
        } catch (const qv::Exception&) {
            blockRefused = true;
        }
        if (plainRefused != blockRefused) __builtin_trap();
        if (!plainRefused) {
            if (block.Size() != plain.size()) __builtin_trap();
            for (std::size_t i = 0; i < plain.size(); ++i) {
                if (block.Key(i) != plain[i].Key) __builtin_trap();
                if (block.LowerBound(plain[i].Key) > i) __builtin_trap();
            }
        }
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
