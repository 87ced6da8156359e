#pragma once
// The rules of the "Properties of <file>" dialog and its command: the texts of the file on disk
// (type, size, editing time), the summary texts the user edits, the statistics and contents of
// the document, and the history and process log laid out as headings with their items. The
// dialog edits a copy of the document's file information; OK gives it back to the command.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/DocumentRecords.h"

namespace qv {

class Document;
class DocumentController;

// "Velkor Quorvanta Document" for ".CAF" (any case), else the extension as written + " File".
std::string PropertiesFileType(const std::string& FileName);
// The size as "<size / 1024 with one decimal, display separator>KB (<bytes> bytes)".
std::string PropertiesFileSize(std::uint64_t Bytes);
// "1 minute", otherwise "<n> minutes".
std::string PropertiesEditingTime(std::int32_t Minutes);
// The history (Log false) or process log laid out line by line: each line's first part + ":"
// as a heading, its further parts as "- " + part, an empty line between two lines. In the log a
// line holding " ---" (a batch's start or end) shows its first part without the ":".
std::vector<std::string> PropertiesLines(const std::vector<std::string>& Lines, bool Log);
// The history page: "File creator: <creator>", an empty line, then the laid-out history.
std::vector<std::string> PropertiesHistory(const std::string& FileCreator, const std::vector<std::string>& Lines);
// The statistics grid: heading row, then name + ":" and value.
std::vector<std::pair<std::string, std::string>> PropertiesStatistics(const Document& Doc);
// The contents list: what the document holds.
std::vector<std::string> PropertiesContents(const Document& Doc);

// The eight summary texts of the "Summary" page.
struct PropertiesSummary {
    std::string Title, Topic, Author, Manager, Company, Category, Keywords, Comment;
};
PropertiesSummary SummaryOf(const TFileInfo& Info);
// OK: the texts written into Info, each cut to 255 characters.
void ApplySummary(const PropertiesSummary& Summary, TFileInfo& Info);

// "Properties...": Show runs the dialog on a copy of the document's file information and
// answers whether it closed with OK; then one undo step "Edit File Properties", the document is
// modified and takes the copy.
void EditFileProperties(DocumentController& Controller, const std::function<bool(TFileInfo&)>& Show);

}  // namespace qv
