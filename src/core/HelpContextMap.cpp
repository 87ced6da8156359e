/*
 * Turns the text of a help project into pairs of name hash and context number, and finds a
 * control's number among them. ParseContextFile and ParseContextHeader both run ParseInto, which
 * walks the lines, calls itself for includes and gives the other map lines to ParseMapLine. Names
 * are not kept, only their hashes. THelpContextMap takes entries in through SetEntries, whose
 * sorting the binary search in GetContext relies on. FileData and SetFileData carry the same
 * entries to and from a byte string.
 */
#include "core/HelpContextMap.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

// The character values of the name hash.
std::int32_t HashValue(unsigned char c) {
    switch (c) {
        case 0: return 0;
        case '0': return 10;
        case '!': case '[': return 11;
        case '.': case '\\': return 12;
        case ']': case '_': return 13;
        case '^': return 14;
        case '#': case '$': case '%': case '*': case '+': return c + 208;
        default: break;
    }
    if (c < 32) return c + 208;
    if (c >= 145 && c <= 151) return c - 48;
    // The same as c - 48 with the byte read as signed: 228 stands for -28 and gives -76.
    if (c >= 128) return c - 304;
    // Taking off 80 instead of 48 removes the distance of 32 between the cases: 'a' (97) and 'A'
    // (65) both give 17.
    if (c >= 96) return c - 80;
    // May be negative, as for the blank (-16); HashContextName converts the value to unsigned,
    // where it wraps.
    return c - 48;  // the blank, '"', '&', '\'', '(', ')', ',', '-', '/', '1'..'Z'
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// A decimal number with an optional sign, or hexadecimal after "$" or "0x".
bool ParseContextNumber(std::string_view text, std::int32_t& value) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    if (StartsWith(digits, "$")) { base = 16; digits.remove_prefix(1); }
    else if (StartsWith(digits, "0x") || StartsWith(digits, "0X")) { base = 16; digits.remove_prefix(2); }
    if (digits.empty()) return false;
    std::int64_t v = 0;
    for (const char ch : digits) {
        int d = -1;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        if (d < 0) return false;
        v = v * base + d;
        // Checked after each digit, so v stays far below the 64-bit limit however long the text
        // is.
        if (v > 0xFFFFFFFFLL) return false;
    }
    if (negative) v = -v;
    // Decimal numbers must fit a signed 32-bit value, while hexadecimal ones may use all 32 bits:
    // 3000000000 is refused, but $FFFFFFFF is taken and becomes -1.
    if (base == 10 && (v > INT32_MAX || v < INT32_MIN)) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));  // hex may set the top bit
    return true;
}

// One map line (the section and include rules already handled): name and value.
void ParseMapLine(std::string_view line, std::vector<HelpContextEntry>& out) {
    // Skips the word and the blank after it, eight characters; the minimum covers a line that is
    // only "#define". Left in place, its "#" would end the loop below at once.
    if (StartsWith(line, "#define")) line.remove_prefix(std::min<std::size_t>(8, line.size()));
    std::string name;
    std::string value;
    bool inValue = false;
    // The first blank or "=" after the name switches to the value, and later ones are dropped, so
    // "btnOK = 12" and "btnOK 12" both give "btnOK" and "12". A "#" or ";" starts a remark that
    // ends the line.
    for (const char ch : line) {
        if (ch == '#' || ch == ';') break;
        if (ch == ' ' || ch == '\t') {
            if (!name.empty()) inValue = true;
            continue;
        }
        if (ch == '=') {
            inValue = true;
            continue;
        }
        (inValue ? value : name) += ch;
    }
    if (name.empty() || value.empty()) return;
    std::int32_t number = 0;
    if (!ParseContextNumber(value, number)) return;
    // GetContext answers 0 for a hash of 0 without searching, so an entry with that hash could not
    // be found.
    const std::int32_t hash = HashContextName(name);
    if (hash != 0) out.push_back({hash, number});
}

// Includes nest at most this deep; a deeper one is skipped like a cycle.
constexpr int kMaxIncludeDepth = 16;

void ParseInto(std::string_view text, bool included, const std::filesystem::path& folder,
               const HelpIncludeReader& read, std::vector<std::filesystem::path>& chain,
               std::vector<HelpContextEntry>& out) {
    // An included file needs no [MAP] line of its own.
    bool inMap = included;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (!inMap || line.empty()) {
            inMap = StartsWith(line, "[MAP]");
            continue;
        }
        // The next section header ends this text for good, even if another [MAP] follows. In an
        // included file only that file ends, and the including one goes on.
        if (line[0] == '[') return;
        if (StartsWith(line, "#include")) {
            const std::string name = Trim(std::string_view(line).substr(std::min<std::size_t>(8, line.size())));
            // Normalised so that different spellings of one path, such as "a/../b.h" and "b.h",
            // compare equal in the chain.
            const std::filesystem::path file = (folder / std::filesystem::path(name)).lexically_normal();
            // The chain holds only the files being read at this moment, so a file may be included
            // twice in a row but not from within itself.
            if (std::find(chain.begin(), chain.end(), file) != chain.end() ||
                static_cast<int>(chain.size()) >= kMaxIncludeDepth)
                continue;
            const std::optional<std::string> body = read ? read(file) : std::nullopt;
            if (!body) {
                ShowError(ResText(Res::HelpIncludeFile) + file.string() + ResText(Res::HelpIncludeNotFound));
                continue;
            }
            chain.push_back(file);
            // Further includes are resolved against the included file's own folder. The text is
            // passed as a view, so body has to live until this call returns.
            ParseInto(*body, true, file.parent_path(), read, chain, out);
            chain.pop_back();
            continue;
        }
        ParseMapLine(line, out);
    }
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::error_code ec;
    // With an error code the test does not throw; a folder or an unreachable path counts as a
    // missing file.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutInt32(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Shifting puts the lowest byte first on every processor: 258 is written as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFFu);
}

std::int32_t GetInt32(std::string_view bytes, std::size_t at) {
    std::uint32_t bits = 0;
    // Without the cast to unsigned char, a byte of 128 or more could be sign-extended and
    // overwrite the higher bytes. The caller makes sure that four bytes are there.
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

}  // namespace

std::int32_t HashContextName(std::string_view Name) {
    // Unsigned, because the multiplication is meant to wrap and signed overflow is undefined. "AB"
    // gives 18 + 43 * 17 = 749.
    std::uint32_t h = 0;
    for (const char ch : Name)
        h = static_cast<std::uint32_t>(HashValue(static_cast<unsigned char>(ch))) + 43u * h;
    return static_cast<std::int32_t>(h);
}

std::vector<HelpContextEntry> ParseContextHeader(std::string_view Text, bool Included,
                                                 const std::filesystem::path& Folder,
                                                 const HelpIncludeReader& Read) {
    std::vector<HelpContextEntry> out;
    // The text's own file is not known here, so the chain starts empty; an include leading back to
    // that file is read once before the cycle is noticed.
    std::vector<std::filesystem::path> chain;
    ParseInto(Text, Included, Folder, Read, chain, out);
    return out;
}

std::vector<HelpContextEntry> ParseContextFile(const std::filesystem::path& File) {
    const std::optional<std::string> text = ReadWholeFile(File);
    if (!text) return {};
    std::vector<HelpContextEntry> out;
    // Starting with the file itself makes an include of it a cycle at once, and uses up one of the
    // kMaxIncludeDepth places.
    std::vector<std::filesystem::path> chain{File.lexically_normal()};
    ParseInto(*text, false, File.parent_path(), ReadWholeFile, chain, out);
    return out;
}

void THelpContextMap::SetFileName(const std::string& Name) {
    if (!Name.empty()) {
        std::error_code ec;
        // Raised before anything is assigned, so the old name and the old entries both stay.
        if (!std::filesystem::is_regular_file(std::filesystem::path(Name), ec))
            throw Exception(ResText(Res::HelpMapFile) + Name + ResText(Res::HelpMapNotFound));
        SetEntries(ParseContextFile(Name));
    }
    fileName_ = Name;
}

void THelpContextMap::SetEntries(std::vector<HelpContextEntry> Entries) {
    // Stable, so that of several entries with one hash the first one found stays in front, and
    // lower_bound in GetContext picks it. Names differing only in case share a hash.
    std::stable_sort(Entries.begin(), Entries.end(),
                     [](const HelpContextEntry& a, const HelpContextEntry& b) { return a.Hash < b.Hash; });
    entries_ = std::move(Entries);
}

std::int32_t THelpContextMap::GetContext(std::string_view Name) const {
    const std::int32_t hash = HashContextName(Name);
    if (hash == 0) return 0;
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                                     [](const HelpContextEntry& e, std::int32_t h) { return e.Hash < h; });
    return it != entries_.end() && it->Hash == hash ? it->Context : 0;
}

std::string THelpContextMap::FileData() const {
    std::string out;
    if (entries_.empty()) return out;
    // The count leaves out its own four bytes: two entries give 16 and a string of 20 bytes.
    PutInt32(out, static_cast<std::int32_t>(entries_.size() * 8));
    for (const HelpContextEntry& e : entries_) {
        PutInt32(out, e.Hash);
        PutInt32(out, e.Context);
    }
    return out;
}

bool THelpContextMap::SetFileData(std::string_view Bytes) {
    if (Bytes.empty()) {
        entries_.clear();
        return true;
    }
    if (Bytes.size() < 4) return false;
    const auto length = static_cast<std::uint32_t>(GetInt32(Bytes, 0));
    // The count must match the remaining bytes exactly and cover whole entries; a string cut short
    // or with bytes added is refused before entries_ is touched.
    if (length != Bytes.size() - 4 || length % 8 != 0) return false;
    std::vector<HelpContextEntry> entries;
    entries.reserve(length / 8);
    for (std::size_t at = 4; at + 8 <= Bytes.size(); at += 8) entries.push_back({GetInt32(Bytes, at), GetInt32(Bytes, at + 4)});
    // A stored map that is not sorted would defeat the binary search.
    SetEntries(std::move(entries));
    return true;
}

std::string MapContextName(std::string_view MapFileName, std::string_view FormName,
                           std::string_view ItemName, bool ItemIsForm) {
    if (ItemIsForm) return {};
    // Only the file name is lowered. With "Help.HPJ", form "Main" and item "Open" give
    // "Main.Open". The separator matters for the lookup, since "." and "_" hash differently.
    const std::string lower = LowerCase(MapFileName);
    const auto endsWith = [&lower](std::string_view tail) {
        return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith(".hpj")) return std::string(FormName) + "." + std::string(ItemName);
    if (endsWith(".hhp")) return std::string(FormName) + "_" + std::string(ItemName);
    return {};
}

}  // namespace qv
