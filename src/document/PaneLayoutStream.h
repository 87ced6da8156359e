#pragma once
// The pane-layout stream of a document window's dock site, the zone tree it carries, and the
// three places where it is stored: the settings store (binary values of "Dockable windows"), the
// exported user-settings file (a text value of the same section) and the default layout files
// beside the program ("HighRes.dat", "MidRes.dat", "LowRes.dat").
//
// The stream (integers are 32-bit little-endian; a name is a 32-bit length and that many bytes):
//
//   version       262144 when written; not looked at when read
//   hidden count  the number of hidden names that follow
//   hidden names  one name per hidden pane of the dock site
//   top limit     the extent of the dock site across the top zone's orientation
//   zones         the zone tree in pre-order: level (0 for the top zone, a child one deeper than
//                 its parent), orientation (1 byte), zone limit, name of the pane in the zone
//                 (length 0 for a zone that splits into child zones)
//   end flag      -1 where the next level would be
//
// What the numbers mean, so that a stream read back gives the layout that was written:
// - The orientation of a zone tells how its children are arranged: 1 (horizontal) stacks them
//   from top to bottom with horizontal splitters between them, 2 (vertical) puts them side by
//   side from left to right. 0 is a zone that holds a pane, or a splitting zone with one child.
// - The limit of a child zone is the far edge of that zone along its parent's arrangement, in
//   the dock site's client pixels: its bottom edge inside a horizontal parent, its right edge
//   inside a vertical one. The last child's limit is its parent's far edge.
// - The top zone's limit is the site's extent along the top zone's own arrangement (its height
//   when it is horizontal, its width when vertical; the height when it has none), and the top
//   limit the extent across it. A site of another size scales the limits to its own size.
//
// The reader checks every count, name length, level and orientation against the bytes left and
// refuses a damaged stream as a whole (nothing of it is used), so a caller falls back to its
// defaults without losing a pane. Bytes after the end flag are not looked at.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SettingsStore;

enum class ZoneOrientation : std::uint8_t { None = 0, Horizontal = 1, Vertical = 2 };

struct DockZone {
    ZoneOrientation Orientation = ZoneOrientation::None;
    std::int32_t Limit = 0;
    std::string Control;  // the pane's component name; empty for a zone that splits
    std::vector<DockZone> Children;

    bool operator==(const DockZone&) const = default;
};

struct PaneLayoutStream {
    std::vector<std::string> Hidden;  // hidden panes of the dock site, by component name
    std::int32_t TopLimit = 0;
    DockZone Top;

    bool operator==(const PaneLayoutStream&) const = default;
};

inline constexpr std::int32_t kPaneLayoutStreamVersion = 262144;
// A dock site of seven panes never nests deeper than this or holds more zones; a stream that
// does is refused (it cannot come from our writer and would only cost memory and stack).
inline constexpr int kMaxZoneDepth = 16;
inline constexpr int kMaxZoneCount = 256;
inline constexpr int kMaxHiddenCount = 256;
// A default layout file larger than this is not a layout.
inline constexpr std::size_t kMaxPaneLayoutFileSize = 64 * 1024;

std::vector<std::uint8_t> WritePaneLayoutStream(const PaneLayoutStream& layout);
// The layout of `bytes`, or nothing when the stream is damaged (`why`, when given, says how).
std::optional<PaneLayoutStream> ReadPaneLayoutStream(std::span<const std::uint8_t> bytes,
                                                     std::string* why = nullptr);

// --- Where the stream is stored -----------------------------------------------------------------

inline constexpr const char* kDockableWindowsSection = "Dockable windows";
inline constexpr const char* kDockDataStreamKey = "Dock Data Stream";
inline constexpr const char* kTemporaryDockDataStreamKey = "Temporary Dock Data Stream";

// The settings store's binary value "Dock Data Stream" ("Temporary Dock Data Stream" when
// `temporary`) of "Dockable windows".
void SaveDockStreamToRegistry(SettingsStore& store, bool temporary, std::span<const std::uint8_t> bytes);
// The stored bytes; nothing when the value is missing, not binary (not hex pairs) or empty.
std::optional<std::vector<std::uint8_t>> LoadDockStreamFromRegistry(const SettingsStore& store, bool temporary);

// The text value of the exported settings file. A stream byte may be any byte, and an ini value
// can hold neither a line break nor a zero byte, so the writer keeps every byte as hex after the
// marker "hex:". The reader also takes the older form in which every zero byte was written as
// ';' (and so every ';' reads as a zero byte).
std::string DockStreamToIniText(std::span<const std::uint8_t> bytes);
// The bytes of an ini value; nothing for an empty text.
std::optional<std::vector<std::uint8_t>> DockStreamFromIniText(std::string_view text);

// Section "Dockable windows", key "Dock Data Stream" of an exported settings file.
void SaveDockStreamToIniFile(SettingsStore& file, std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> LoadDockStreamFromIniFile(const SettingsStore& file);

// The default layout file for a screen of `screenHeight` pixels: above 1000 "HighRes.dat", 700
// or less "LowRes.dat", otherwise "MidRes.dat".
std::string DefaultLayoutFileName(int screenHeight);
// The bytes of that file in `folder` (with or without a trailing separator); nothing when it is
// missing, unreadable or larger than kMaxPaneLayoutFileSize.
std::optional<std::vector<std::uint8_t>> ReadDefaultLayoutFile(const std::string& folder, int screenHeight);

}  // namespace qv
