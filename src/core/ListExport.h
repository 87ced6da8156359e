#pragma once
// A filled list as plain text cells, and what the lists turn it into: text for the clipboard and
// the text exports (tab-separated, CSV, PRN), or an HTML page. The list panes and the reports fill
// the grid with the cell texts of ListCells.h; nothing here knows which list it came from.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Rows of cells; row 0 is the header row. Rows may have different numbers of cells.
using ListGrid = std::vector<std::vector<std::string>>;

// Every row from the header on, its cells joined by Separator and ended by a line feed (#10).
// The clipboard copy passes a tab; the text exports pass their own separator.
std::string GridToText(const ListGrid& Grid, std::string_view Separator);

// The pieces of both, for an export that writes its rows one at a time: one row's cells joined
// by Separator and a line feed; the HTML page's start up to its table, one table row (row 0 the
// header row), and its end.
void AppendTextListRow(std::string& Text, const std::vector<std::string>& Cells, std::string_view Separator);
std::string HtmlListHead(const std::string& Title);
void AppendHtmlListRow(std::string& Page, std::size_t Row, const std::vector<std::string>& Cells);
std::string HtmlListFoot();

// Writes the grid as an HTML 4.0 page titled Title: a bordered table whose header row and first
// column are bold on grey, every cell trimmed and with "<", ">" and "&" escaped, one item per
// line with CR LF line ends. The cells and the title are UTF-8 (RecordTextToUtf8 turns a
// record's text into it), which the page declares. The file is replaced as a whole. When it
// cannot be written, an error box shows the system's text for the failure and false is returned.
bool ExportGridToHtml(const ListGrid& Grid, const std::string& FileName, const std::string& Title);

}  // namespace qv
