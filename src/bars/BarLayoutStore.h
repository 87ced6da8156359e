#pragma once
// The stored toolbar layout of a bar manager: which bars exist and where they are, their links
// with the per-link settings, the usage data of the personalised menus and a few manager options.
// Two interchangeable forms:
// - the registry form, in the settings store: the section of the key path ("Toolbars" for
//   "\Software\Kelvorn\Quorvanta\Toolbars") with the options and "BarCount", a subsection
//   "Toolbars\Bar<i>" per bar, "Toolbars\Bar<i>\ItemLink<j>" per named link and
//   "Toolbars\SubItem_<Name>" (with its ItemLink subsections) per named sub-menu item; byte values
//   are hex text, a user glyph is the bytes of a BMP file;
// - the ini form, in an exported settings file: sections "<Form>.<Manager>.Main",
//   "<Form>.<Manager>.Bar<i>", "….Bar<i>.ItemLink<j>", "….SubItem_<Name>" and so on, without user
//   glyphs.
// Reading never trusts the stored counts: only the sections that exist are read, so a damaged or
// hand-edited layout cannot make the reader loop or allocate without bound.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bars/BarItem.h"

namespace qv {

class SettingsStore;
class TuxBarManager;
class TuxBarItemLinks;

// "\" in front when missing, one trailing "\" removed; empty stays empty.
std::string NormalizeBarRegistryPath(std::string_view Path);
// The settings-store section of a key path under the current user: the normalised path without
// the product key "\Software\Kelvorn\Quorvanta" ("Toolbars"); empty for an empty path.
std::string BarRegistrySection(std::string_view Path);

// An empty path touches nothing.
void SaveToRegistry(TuxBarManager& Manager, SettingsStore& Store, std::string_view Path);
void LoadFromRegistry(TuxBarManager& Manager, const SettingsStore& Store, std::string_view Path);

// The ini sections' prefix: the owner form's name, ".", the manager's name, ".".
std::string BarIniPrefix(const TuxBarManager& Manager);
// The ini form in a store held in memory (the exported user settings): saving erases only the
// sections that begin with the prefix (case-sensitive), so other managers and keys survive.
void SaveToIni(TuxBarManager& Manager, SettingsStore& File);
void LoadFromIni(TuxBarManager& Manager, const SettingsStore& File);
// The same on a file: an empty file name does nothing; saving writes the file (also when an
// error interrupted the writing) and raises I/O errors after that.
void SaveToIniFile(TuxBarManager& Manager, const std::string& FileName);
void LoadFromIniFile(TuxBarManager& Manager, const std::string& FileName);

// The link routines, given the collection's section (registry form: the key's section).
void SaveItemLinksToRegistry(SettingsStore& Store, std::string_view Section, const TuxBarItemLinks& Links);
void LoadItemLinksFromRegistry(const SettingsStore& Store, std::string_view Section, TuxBarItemLinks& Links);
void SaveItemLinksToIniFile(SettingsStore& File, std::string_view Section, const TuxBarItemLinks& Links);
void LoadItemLinksFromIniFile(const SettingsStore& File, std::string_view Section, TuxBarItemLinks& Links);

// A glyph as a BMP file image (file header included; 32 bits per pixel, bottom-up) and back.
// Reading takes uncompressed 24- and 32-bit bitmaps whose pixels lie inside the data; anything
// else gives nothing.
std::vector<std::uint8_t> GlyphToBmp(const BarGlyph& Glyph);
std::optional<BarGlyph> GlyphFromBmp(std::span<const std::uint8_t> Bytes);

}  // namespace qv
