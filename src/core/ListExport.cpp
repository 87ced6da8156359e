/*
 * Builds list exports by appending to one string, row by row, either as separated text or as an
 * HTML table. The grid functions are loops over the public row functions, so an export that writes
 * single rows gives the same output as a whole grid. For HTML the order is head, rows from 0
 * upwards, then foot, because the head leaves its table open and the foot closes it. Only
 * ExportGridToHtml touches the disk, and it does so after the page is complete.
 */
#include "core/ListExport.h"

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Product.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"

namespace qv {
namespace {

constexpr const char* kLineEnd = "\r\n";

// Markup characters of a cell or title shown as text.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the characters, so the "&" of an entity just written is not escaped again:
    // "a<b" becomes "a&lt;b". Bytes of a multi-byte UTF-8 character are all above the ASCII range
    // and pass unchanged.
    for (const char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string HtmlListHead(const std::string& Title) {
    std::string page;
    const auto line = [&page](std::string_view text) {
        page += text;
        page += kLineEnd;
    };
    line("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
    line("<HTML>");
    line("<HEAD>");
    line(std::string("<META name=\"generator\" content=\"") + kProductTitle + ", version 1.0\">");
    line(std::string("<META name=\"content\" content=\"") + kProductTitle + " List\">");
    line("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    line("<TITLE>" + EscapeHtml(Title) + "</TITLE>");
    line("</HEAD>");
    line("<BODY>");
    line("<P>");
    line("<table border=1>");
    return page;
}

// Row serves only to pick the style: row 0 is the header throughout, its first cell included, and
// in later rows column 0 is the bold row label. Passing 0 again would start a second header row.
void AppendHtmlListRow(std::string& Page, std::size_t Row, const std::vector<std::string>& Cells) {
    const auto line = [&Page](std::string_view text) {
        Page += text;
        Page += kLineEnd;
    };
    line("<tr>");
    for (std::size_t col = 0; col < Cells.size(); ++col) {
        const std::string cell = EscapeHtml(Trim(Cells[col]));
        if (Row == 0) line("<td nowrap BGCOLOR=\"#C0C0C0\"><B>" + cell + "</B></td>");
        else if (col == 0) line("<td nowrap align=\"right\" BGCOLOR=\"#C0C0C0\"><B>" + cell + "</B></td>");
        else line("<td nowrap align=\"right\">" + cell + "</td>");
    }
    line("</tr>");
}

std::string HtmlListFoot() { return std::string("</table></P>") + kLineEnd + "</BODY>" + kLineEnd + "</HTML>" + kLineEnd; }

// The separator goes between cells only, so a row of one cell has none and a row without cells is
// a bare line feed. Cells are not trimmed here, unlike in the HTML rows.
void AppendTextListRow(std::string& Text, const std::vector<std::string>& Cells, std::string_view Separator) {
    for (std::size_t col = 0; col < Cells.size(); ++col) {
        if (col > 0) Text += Separator;
        Text += Cells[col];
    }
    Text += '\n';
}

namespace {

std::string GridToHtml(const ListGrid& Grid, const std::string& Title) {
    std::string page = HtmlListHead(Title);
    for (std::size_t row = 0; row < Grid.size(); ++row) AppendHtmlListRow(page, row, Grid[row]);
    return page + HtmlListFoot();
}

}  // namespace

std::string GridToText(const ListGrid& Grid, std::string_view Separator) {
    std::string text;
    for (const std::vector<std::string>& row : Grid) AppendTextListRow(text, row, Separator);
    return text;
}

bool ExportGridToHtml(const ListGrid& Grid, const std::string& FileName, const std::string& Title) {
    // The result is an errno value, 0 for success, and is converted to a Windows error number
    // because the message text is looked up by that.
    const int err = ReplaceFileContents(FileName, GridToHtml(Grid, Title));
    if (err != 0) {
        ShowError(FileErrorMessage(WindowsErrorFromErrno(err), FileName));
        return false;
    }
    return true;
}

}  // namespace qv
