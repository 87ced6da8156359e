#pragma once
// Records hold 8-bit text with Windows-1252 meaning; files in UTF-8 (XML) and the Qt layer
// convert at their boundary with these.
#include <string>
#include <string_view>

namespace qv {

// Windows-1252 to UTF-8. The five bytes the code page leaves free stand for the C1 controls of
// the same value, so every byte survives a round trip.
std::string Cp1252ToUtf8(std::string_view text);
// Whether text is well-formed UTF-8: no stray continuation bytes, no cut or overlong sequences,
// nothing beyond U+10FFFF, no surrogates (plain ASCII is).
bool IsWellFormedUtf8(std::string_view text);
// UTF-8 to Windows-1252; characters the code page lacks and broken sequences become "?".
std::string Utf8ToCp1252(std::string_view text);
// Text from an outside source that may deliver UTF-8 or 8-bit text: well-formed UTF-8 holding
// characters beyond ASCII is converted to Windows-1252 (Utf8ToCp1252); any other text (plain
// ASCII, Windows-1252 bytes) is kept byte for byte.
std::string SourceTextToCp1252(std::string_view text);
// A record's text as UTF-8 for other programs to read: text that is well-formed UTF-8 (a file
// name of the system, plain ASCII) is kept as it stands, any other is Windows-1252 and converted.
std::string RecordTextToUtf8(std::string_view text);

}  // namespace qv
