#pragma once
// What the converter tests share: card images built column by column, PDF-2 card files written
// into a folder, the generated card files of data/refdata, and a run of a converter that records
// every event it fires.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../common/TempConfig.h"
#include "Pdf2Cards.h"
#include "refdb/DBConverter.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferencePattern.h"
#include "refdb/PDF2Converter.h"
#include "refdb/ReferenceDatabase.h"

namespace qv::test {

// An 80-column card of Type with pattern number Number (columns 73-78) and the texts placed at
// their first columns.
inline std::string Card(char Type, const std::string& Number, std::initializer_list<std::pair<int, std::string>> Fields) {
    std::string card(80, ' ');
    for (const auto& [column, text] : Fields) card.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    card.replace(72, 6, Number);
    card[79] = Type;
    return card.substr(0, 80);
}

// Writes the cards as PDF2.DAT (joined by Ends) and one coden as CODENS.DAT into Folder.
inline void WriteCards(const std::string& Folder, const std::vector<std::string>& Cards, const std::string& Ends = "\r\n") {
    std::filesystem::create_directories(Folder);
    std::string text;
    for (const std::string& c : Cards) text += c + Ends;
    WriteFileBytes(Folder + "/PDF2.DAT", text);
    WriteFileBytes(Folder + "/CODENS.DAT", "AMMIAY American Mineralogist\r\n");
}

// The data/refdata patterns as card files in Folder.
inline std::int64_t WriteGeneratedCards(const std::string& Folder, const pdf2cards::Options& Options = {}) {
    std::filesystem::create_directories(Folder);
    return pdf2cards::WriteCardFiles(QV_SHARED_REFDATA_DIR, Folder, Options);
}

// Every event of a converter as a text: "StartBackup", "Process <text>", "FinishBackup <folder>",
// "Index <code>", ...
struct EventLog {
    std::vector<std::string> events;
    void Wire(TDBConverter& c) {
        auto note = [this](const char* name) { return [this, name](TDBConverter&) { events.emplace_back(name); }; };
        c.OnStartBackup = note("StartBackup");
        c.OnFinishBackup = [this](TDBConverter&, const std::string& text) { events.push_back("FinishBackup " + text); };
        c.OnStartExtracting = note("StartExtracting");
        c.OnFinishExtracting = note("FinishExtracting");
        c.OnStartConverting = note("StartConverting");
        c.OnFinishConverting = note("FinishConverting");
        c.OnStartIndexing = note("StartIndexing");
        c.OnFinishIndexing = note("FinishIndexing");
        c.OnStartAppending = note("StartAppending");
        c.OnFinishAppending = note("FinishAppending");
        c.OnProcessPatternMsg = [this](const std::string& text) { events.push_back("Process " + text); };
        c.OnIndexPatternMsg = [this](const std::string& code) { events.push_back("Index " + code); };
    }
};

// The bytes of every file of a folder (not of its subfolders), by name.
inline std::vector<std::pair<std::string, std::string>> FolderFiles(const std::string& Folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        if (entry.is_regular_file()) files.emplace_back(entry.path().filename().string(), ReadFileBytes(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

struct OldPattern {
    std::string number;  // six digits
    std::string mineral;
    std::uint16_t status = 0;
    float rir = 0;
};

// A database of the older format: the database class refuses to write one, so the records are
// written here, each the current record without the first three bytes of its code field.
inline void WriteOlderDatabase(const std::string& Folder, const std::vector<OldPattern>& Patterns) {
    CreateEmptyDatabase(Folder, "");
    test::WriteFileBytes(Folder + "/Codes.PDB", "AMMIAY=American Mineralogist\r\n");
    std::array<std::uint8_t, kPatternRecordSize> header{};
    std::int32_t users = 0;
    for (const auto& p : Patterns) users += (p.status & 8u) ? 1 : 0;
    EncodeDatabaseHeader({"1.0", static_cast<std::int32_t>(Patterns.size()), users, ""}, header);
    std::string file(reinterpret_cast<const char*>(header.data()), kOldPatternRecordSize);
    for (const auto& old : Patterns) {
        TReferencePattern p;
        p.SetReferenceCode("000000000");
        p.SetMineralName(old.mineral);
        p.SetChemicalFormula("SiO2");
        p.AddLine(3.34f, 1000, 1, 0, 1);
        p.SetStatusFlags(old.status);
        p.SetRIRValue(old.rir);
        file += old.number + std::string(reinterpret_cast<const char*>(p.GetRecord().data()) + 9, kPatternRecordSize - 9);
    }
    test::WriteFileBytes(Folder + "/ReferenceDatabase.PDB", file);
}

}  // namespace qv::test
