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

std::string GridToHtml(const ListGrid& Grid, const std::string& Title) {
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
    for (std::size_t row = 0; row < Grid.size(); ++row) {
        line("<tr>");
        const std::vector<std::string>& cells = Grid[row];
        for (std::size_t col = 0; col < cells.size(); ++col) {
            const std::string cell = EscapeHtml(Trim(cells[col]));
            if (row == 0) line("<td nowrap BGCOLOR=\"#C0C0C0\"><B>" + cell + "</B></td>");
            else if (col == 0) line("<td nowrap align=\"right\" BGCOLOR=\"#C0C0C0\"><B>" + cell + "</B></td>");
            else line("<td nowrap align=\"right\">" + cell + "</td>");
        }
        line("</tr>");
    }
    line("</table></P>");
    line("</BODY>");
    line("</HTML>");
    return page;
}

}  // namespace

std::string GridToText(const ListGrid& Grid, std::string_view Separator) {
    std::string text;
    for (const std::vector<std::string>& row : Grid) {
        for (std::size_t col = 0; col < row.size(); ++col) {
            if (col > 0) text += Separator;
            text += row[col];
        }
        text += '\n';
    }
    return text;
}

bool ExportGridToHtml(const ListGrid& Grid, const std::string& FileName, const std::string& Title) {
    const int err = ReplaceFileContents(FileName, GridToHtml(Grid, Title));
    if (err != 0) {
        ShowError(FileErrorMessage(WindowsErrorFromErrno(err), FileName));
        return false;
    }
    return true;
}

}  // namespace qv
