/*
 * Turns a pane layout into bytes and back, and moves such bytes to and from the settings store,
 * the text value of an exported settings file and the default layout files. Writing walks the zone
 * tree recursively; reading rebuilds it in one loop from the level numbers alone, because the
 * stream carries no child counts. The storage functions hand bytes on without checking that they
 * form a layout, so what they load still has to pass ReadPaneLayoutStream, which refuses the whole
 * stream at the first fault.
 */
#include "document/PaneLayoutStream.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/SettingsStore.h"

namespace qv {

namespace {

// Stands where a level would, so it must be a number that no zone can have as its level; those
// start at 0.
constexpr std::int32_t kEndFlag = -1;
constexpr std::string_view kHexMarker = "hex:";

// Shifts an unsigned copy, low byte first, so the result does not depend on the machine's byte
// order: 262144 (0x00040000) gives 00 00 04 00, and -1 gives four 0xFF bytes.
void PutInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

void PutName(std::vector<std::uint8_t>& out, const std::string& name) {
    PutInt(out, static_cast<std::int32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

// A parent goes out before its children, which lets the reader attach a zone to the last one read
// a level higher. A top zone with two panes gives the levels 0, 1, 1.
void PutZone(std::vector<std::uint8_t>& out, const DockZone& zone, std::int32_t level) {
    PutInt(out, level);
    out.push_back(static_cast<std::uint8_t>(zone.Orientation));
    PutInt(out, zone.Limit);
    PutName(out, zone.Control);
    for (const DockZone& child : zone.Children) PutZone(out, child, level + 1);
}

// Reads from a byte span and says "no" instead of reading past its end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Left() const { return bytes_.size() - pos_; }
    // With fewer than four bytes left, neither the position nor `value` changes.
    bool Int(std::int32_t& value) {
        if (Left() < 4) return false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        value = static_cast<std::int32_t>(u);
        return true;
    }
    bool Byte(std::uint8_t& value) {
        if (Left() < 1) return false;
        value = bytes_[pos_++];
        return true;
    }
    bool Name(std::string& name) {
        std::int32_t length = 0;
        // The sign is tested before the cast, since a negative length would become a huge size. A
        // refused name has already used up its four length bytes, so the caller has to give up
        // rather than read on.
        if (!Int(length) || length < 0 || static_cast<std::size_t>(length) > Left()) return false;
        name.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), static_cast<std::size_t>(length));
        pos_ += static_cast<std::size_t>(length);
        return true;
    }

private:
    // A view only: the bytes must outlive the reader.
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

std::optional<PaneLayoutStream> Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Empty text gives an empty vector, not a failure, while an odd length or a single wrong character
// discards everything. "0A" becomes 0 * 16 + 10 = 10.
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

}  // namespace

// The reader's limits on depth and counts are not applied here: a layout beyond them is written
// all the same and refused when read back.
std::vector<std::uint8_t> WritePaneLayoutStream(const PaneLayoutStream& layout) {
    std::vector<std::uint8_t> out;
    PutInt(out, kPaneLayoutStreamVersion);
    PutInt(out, static_cast<std::int32_t>(layout.Hidden.size()));
    for (const std::string& name : layout.Hidden) PutName(out, name);
    PutInt(out, layout.TopLimit);
    PutZone(out, layout.Top, 0);
    PutInt(out, kEndFlag);
    return out;
}

std::optional<PaneLayoutStream> ReadPaneLayoutStream(std::span<const std::uint8_t> bytes, std::string* why) {
    ByteReader in(bytes);
    PaneLayoutStream layout;
    std::int32_t version = 0;
    std::int32_t hiddenCount = 0;
    if (!in.Int(version) || !in.Int(hiddenCount)) return Refuse(why, "stream ends in its header");
    // Every hidden name takes at least its 4-byte length.
    if (hiddenCount < 0 || hiddenCount > kMaxHiddenCount || static_cast<std::size_t>(hiddenCount) > in.Left() / 4)
        return Refuse(why, "hidden count out of range");
    for (std::int32_t i = 0; i < hiddenCount; ++i) {
        std::string name;
        if (!in.Name(name)) return Refuse(why, "hidden name runs past the end");
        layout.Hidden.push_back(std::move(name));
    }
    if (!in.Int(layout.TopLimit)) return Refuse(why, "stream ends before the top limit");

    // path[l] is the last zone read at level l; a zone of level l joins path[l - 1].
    std::vector<DockZone*> path;
    int count = 0;
    bool lastHoldsPane = false;
    for (;;) {
        std::int32_t level = 0;
        if (!in.Int(level)) return Refuse(why, "stream ends without its end flag");
        // Tested before the level checks, which would refuse -1 as out of order.
        if (level == kEndFlag) {
            if (count == 0) return Refuse(why, "stream has no top zone");
            break;
        }
        // Only the first zone may have level 0, so there is a single top zone. Later ones may go
        // at most one level below the zone before: after levels 0, 1, 2 the path has three
        // entries, so 1, 2 and 3 are accepted and 4 is refused.
        if (count == 0 ? level != 0 : (level < 1 || level > static_cast<std::int32_t>(path.size())))
            return Refuse(why, "zone level out of order");
        if (level >= kMaxZoneDepth) return Refuse(why, "zone tree too deep");
        if (++count > kMaxZoneCount) return Refuse(why, "too many zones");
        // A level equal to the path's length means a child of the zone just read, which a zone
        // with a pane name cannot have.
        if (lastHoldsPane && level == static_cast<std::int32_t>(path.size()))
            return Refuse(why, "a zone holding a pane has child zones");
        std::uint8_t orientation = 0;
        DockZone zone;
        if (!in.Byte(orientation) || orientation > 2 || !in.Int(zone.Limit) || !in.Name(zone.Control))
            return Refuse(why, "zone damaged");
        // Values above 2 were refused above, so the cast yields only declared orientations.
        zone.Orientation = static_cast<ZoneOrientation>(orientation);
        lastHoldsPane = !zone.Control.empty();
        // Cutting the path must come before the push below. Adding a sibling may move the vector's
        // elements, and the pointers to earlier siblings and their descendants are exactly the
        // ones dropped here; those that stay point to ancestors, which do not move.
        path.resize(static_cast<std::size_t>(level));
        DockZone* placed = nullptr;
        if (level == 0) {
            layout.Top = std::move(zone);
            placed = &layout.Top;
        } else {
            auto& siblings = path.back()->Children;
            siblings.push_back(std::move(zone));
            placed = &siblings.back();
        }
        path.push_back(placed);
    }
    return layout;
}

void SaveDockStreamToRegistry(SettingsStore& store, bool temporary, std::span<const std::uint8_t> bytes) {
    store.WriteBinary(kDockableWindowsSection, temporary ? kTemporaryDockDataStreamKey : kDockDataStreamKey, bytes);
}

std::optional<std::vector<std::uint8_t>> LoadDockStreamFromRegistry(const SettingsStore& store, bool temporary) {
    auto bytes = store.ReadBinary(kDockableWindowsSection, temporary ? kTemporaryDockDataStreamKey : kDockDataStreamKey);
    // An empty value counts as missing, so the caller gets either nothing or at least one byte.
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

// Two digits per byte, high half first: the bytes 0 and 255 become "hex:00FF".
std::string DockStreamToIniText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(kHexMarker);
    text.reserve(kHexMarker.size() + 2 * bytes.size());
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> DockStreamFromIniText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // A stream in the ';' form ends with the end flag's 0xFF bytes, which are no hex digits, so a
    // text that is the marker and hex pairs is never one.
    if (text.starts_with(kHexMarker)) {
        // When the rest is not clean hex pairs, the text falls through and is read byte by byte,
        // marker included. The bare marker gives an empty vector, which ReadPaneLayoutStream
        // refuses in its header.
        if (auto bytes = FromHex(text.substr(kHexMarker.size()))) return bytes;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (char c : text) bytes.push_back(c == ';' ? std::uint8_t{0} : static_cast<std::uint8_t>(c));
    return bytes;
}

void SaveDockStreamToIniFile(SettingsStore& file, std::span<const std::uint8_t> bytes) {
    file.WriteString(kDockableWindowsSection, kDockDataStreamKey, DockStreamToIniText(bytes));
}

std::optional<std::vector<std::uint8_t>> LoadDockStreamFromIniFile(const SettingsStore& file) {
    return DockStreamFromIniText(file.ReadString(kDockableWindowsSection, kDockDataStreamKey, ""));
}

std::string DefaultLayoutFileName(int screenHeight) {
    if (screenHeight > 1000) return "HighRes.dat";
    if (screenHeight <= 700) return "LowRes.dat";
    return "MidRes.dat";
}

std::optional<std::vector<std::uint8_t>> ReadDefaultLayoutFile(const std::string& folder, int screenHeight) {
    const std::filesystem::path file = std::filesystem::path(folder) / DefaultLayoutFileName(screenHeight);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory. A
    // missing file shows up as an error code instead of an exception.
    if (ec || size > kMaxPaneLayoutFileSize || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that yields fewer bytes than its reported size counts as unreadable; a partly filled
    // buffer is never returned.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) return std::nullopt;
    return bytes;
}

}  // namespace qv
