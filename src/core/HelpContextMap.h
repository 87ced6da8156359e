#pragma once
// Help context numbers by control name, from the map section of a help project (.hpj, .hhp) or
// a header or map file: each line "name = number" (or "#define name number") of the section
// [MAP], with "#include" of further files. The map is kept as (hash of the name, number)
// entries sorted by hash; GetContext finds a name's number by binary search.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The 32-bit name hash of the help compilers: h = T(c) + 43 * h over the characters, wrapping;
// small and capital letters hash alike ("btnOK" and "BTNOK" give 64457500).
std::int32_t HashContextName(std::string_view Name);

struct HelpContextEntry {
    std::int32_t Hash = 0;
    std::int32_t Context = 0;
    bool operator==(const HelpContextEntry&) const = default;
};

// Reads an included file; nullopt when it does not exist.
using HelpIncludeReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The (hash, number) pairs of a map text, in the order found. Included: the text is an included
// file, wholly inside the map section. Folder: the folder of the text's file, against which
// includes are resolved. A missing include shows one error box and is skipped; an include that
// is already being read (a cycle) is skipped.
std::vector<HelpContextEntry> ParseContextHeader(std::string_view Text, bool Included,
                                                 const std::filesystem::path& Folder,
                                                 const HelpIncludeReader& Read);
// The same for a file on disk, its includes read from disk.
std::vector<HelpContextEntry> ParseContextFile(const std::filesystem::path& File);

class THelpContextMap {
public:
    const std::string& FileName() const { return fileName_; }
    // Reads the map of the file and stores the name; "File <name> not found." when it does not
    // exist. An empty name only stores the name.
    void SetFileName(const std::string& Name);
    // The context number of a name; 0 when it has none.
    std::int32_t GetContext(std::string_view Name) const;

    // The map as stored with its window: a 32-bit little-endian byte count, then 8 bytes per
    // entry (hash, number, little-endian), sorted by hash; empty when the map is empty.
    std::string FileData() const;
    // Takes a stored map; false (the map unchanged) when the bytes are not one.
    bool SetFileData(std::string_view Bytes);
    // Replaces the map by these pairs (sorted here).
    void SetEntries(std::vector<HelpContextEntry> Entries);
    const std::vector<HelpContextEntry>& Entries() const { return entries_; }

private:
    std::string fileName_;
    std::vector<HelpContextEntry> entries_;
};

// The map name of a control for a map file: form "." item for a .hpj file, form "_" item for a
// .hhp file (compared in lower case); empty for the form itself and for other files.
std::string MapContextName(std::string_view MapFileName, std::string_view FormName,
                           std::string_view ItemName, bool ItemIsForm);

}  // namespace qv
