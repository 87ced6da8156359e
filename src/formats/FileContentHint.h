#pragma once
// Words for a file the opener refused: what its first bytes look like, so that a file of the
// wrong kind (an XML measurement renamed .RD, a picture, an empty file) is named as such.
#include <string>
#include <string_view>

namespace qv {

struct FormatDescriptor;

// What the first bytes of a file look like: "an XML measurement file (*.XRDML)", "a picture",
// "a text file of number columns" ...; empty for an empty head. Expected, when given, is the
// format the file was read as: a head of that format gives "" (nothing worth saying).
std::string DescribeFileContent(std::string_view Head, const FormatDescriptor* Expected = nullptr);

// The line a refusal of FileName ends with: "<file> looks like <what>.", "<file> is empty.", or
// the file's name alone when its head says nothing more.
std::string FileContentLine(const std::string& FileName, std::string_view Head, const FormatDescriptor* Expected);

}  // namespace qv
