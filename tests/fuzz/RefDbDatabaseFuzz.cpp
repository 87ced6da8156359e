// Fuzz target: a reference database one of whose files (the pattern file, a binary index, a
// text index or a line file) holds arbitrary bytes. Opening, reading every pattern with its
// comments, searching, streaming StrongestLines.PDB and scanning Index.PDB either work or are
// refused with a message; nothing reads past the end of a file.
//
// Build (libFuzzer):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     tests/fuzz/RefDbDatabaseFuzz.cpp src/refdb/*.cpp src/core/*.cpp -o refdb_database_fuzz
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Errors.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"

namespace {

namespace fs = std::filesystem;

// A small database made once: three patterns with names, formulas, lines and a comment.
const std::string& Folder() {
    static const std::string folder = [] {
        const std::string f = (fs::temp_directory_path() / "qv-refdb-db-fuzz").string();
        auto db = qv::TReferenceDatabase::CreateNew(f, "Fuzz");
        qv::TReferencePattern p;
        const char* names[] = {"Quartz", "Corundum", "Halite"};
        const char* formulas[] = {"SiO2", "Al2O3", "NaCl"};
        for (int i = 0; i < 3; ++i) {
            p.Clear();
            p.SetReferenceCode("00000000" + std::to_string(i + 1));
            p.SetMineralName(names[i]);
            p.SetChemicalFormula(formulas[i]);
            p.SetComment("CL", "colorless");
            for (int k = 0; k < 10; ++k) p.AddLine(1.0f + 0.3f * static_cast<float>(k), static_cast<std::int16_t>(100 * k), 1, 1, 1);
            db->AddPattern(p);
        }
        db->Close();
        return f;
    }();
    return folder;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* files[] = {qv::pdb::kReferenceDatabase, qv::pdb::kIndex,   qv::pdb::kStrongestLines,
                                  qv::pdb::kReferenceCode,     qv::pdb::kName,    qv::pdb::kComment,
                                  qv::pdb::kSubfiles,          qv::pdb::kCodes,   qv::pdb::kLiterature};
    if (size == 0) return 0;
    const std::string path = Folder() + "/" + files[data[0] % (sizeof files / sizeof files[0])];
    const std::string original = ReadAll(path);
    WriteAll(path, reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        qv::TReferenceDatabase db;
        db.SetDatabaseName(Folder());
        const std::int32_t count = db.GetNoOfPatterns();
        for (std::int32_t n = 1; n <= count && n <= 50; ++n) {
            try {
                const qv::TReferencePattern& p = db.ReadPattern(n);
                (void)p.GetColor();
                (void)p.GetCompoundName();
                (void)qv::MakeStrongestLinesRecord(p);
            } catch (const qv::Exception&) {
            }
        }
        try {
            db.FindFirstMineralNameSubstring("a");
            while (db.FindNext()) {
            }
        } catch (const qv::Exception&) {
        }
        try {
            (void)db.GetPatternByCode("000000002");
        } catch (const qv::Exception&) {
        }
        for (bool more = db.FirstStrongestLines(); more; more = db.NextStrongestLines()) {
        }
        qv::ScanIndexFile(
            db, [](const qv::TElementSet&, std::int32_t, std::uint16_t, std::uint8_t, const std::string&) { return true; },
            [](std::int32_t, const std::string&) {});
    } catch (const qv::Exception&) {
        // refused with a message
    }
    WriteAll(path, original.data(), original.size());
    return 0;
}
