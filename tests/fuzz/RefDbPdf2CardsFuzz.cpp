// Fuzz target: PDF2.DAT of arbitrary bytes converted by the PDF-2 card converter into a new
// database (with a fixed CODENS.DAT). The run either ends with a database that opens and reads,
// or is refused with a message; it never leaves a half-built set in the target folder.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "core/Errors.h"
#include "refdb/PDF2Converter.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace {

namespace fs = std::filesystem;

void WriteAll(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    const std::string source = qv::fuzz::Folder() + "icdd/";
    const std::string target = qv::fuzz::Folder() + "pdf2db/";
    static const bool made = [&] {
        fs::create_directories(source);
        const std::string codens = "AMMIAY American Mineralogist\r\nACCRAX Acta Cryst.\r\n";
        WriteAll(source + "CODENS.DAT", codens.data(), codens.size());
        return true;
    }();
    (void)made;
    WriteAll(source + "PDF2.DAT", reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    fs::remove_all(target, ec);
    try {
        qv::TPDF2Converter converter;
        converter.SetICDDFolder(source);
        converter.SetDatabaseFolder(target);
        converter.BackupOfExistingUlvarDatabase = false;
        converter.Convert();
    } catch (const qv::Exception&) {
        // Refused with a message: nothing of the run may stay in the target folder.
        QV_FUZZ_CHECK(!fs::exists(target + "ReferenceDatabase.PDB", ec));
        return 0;
    }
    qv::TReferenceDatabase db;
    db.SetDatabaseName(target);
    const std::int32_t count = db.GetNoOfPatterns();
    for (std::int32_t n = 1; n <= count; ++n) {
        const qv::TReferencePattern& p = db.ReadPattern(n);
        (void)p.GetCompoundName();
        (void)p.GetJournal();
        (void)qv::MakeStrongestLinesRecord(p);
    }
    return 0;
}
