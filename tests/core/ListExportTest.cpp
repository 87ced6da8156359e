#include "core/ListExport.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/SystemUtil.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::TempConfig;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
    return n;
}

TEST(GridToText, RowsJoinedBySeparatorAndEndedByLineFeed) {
    const ListGrid grid = {{"No.", "Pos."}, {"1", "20.1"}, {"2"}, {}};
    EXPECT_EQ(GridToText(grid, "\t"), "No.\tPos.\n1\t20.1\n2\n\n");
    EXPECT_EQ(GridToText(grid, "; "), "No.; Pos.\n1; 20.1\n2\n\n");
    EXPECT_EQ(GridToText({}, "\t"), "");
}

class HtmlExport : public ::testing::Test {
protected:
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped{notifier};
};

TEST_F(HtmlExport, PageLayout) {
    const ListGrid grid = {{" No. ", "Pos. [\xC2\xB0" "2Th.]"}, {"1", " 20.1000 "}};
    const std::string path = config.Path("list.html");
    ASSERT_TRUE(ExportGridToHtml(grid, path, "Peak List"));
    EXPECT_TRUE(notifier.Empty());
    EXPECT_EQ(ReadFileBytes(path),
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
              "<HTML>\r\n"
              "<HEAD>\r\n"
              "<META name=\"generator\" content=\"Velkor Quorvanta, version 1.0\">\r\n"
              "<META name=\"content\" content=\"Velkor Quorvanta List\">\r\n"
              "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
              "<TITLE>Peak List</TITLE>\r\n"
              "</HEAD>\r\n"
              "<BODY>\r\n"
              "<P>\r\n"
              "<table border=1>\r\n"
              "<tr>\r\n"
              "<td nowrap BGCOLOR=\"#C0C0C0\"><B>No.</B></td>\r\n"
              "<td nowrap BGCOLOR=\"#C0C0C0\"><B>Pos. [\xC2\xB0" "2Th.]</B></td>\r\n"
              "</tr>\r\n"
              "<tr>\r\n"
              "<td nowrap align=\"right\" BGCOLOR=\"#C0C0C0\"><B>1</B></td>\r\n"
              "<td nowrap align=\"right\">20.1000</td>\r\n"
              "</tr>\r\n"
              "</table></P>\r\n"
              "</BODY>\r\n"
              "</HTML>\r\n");
}

TEST_F(HtmlExport, HeaderOnlyGridHasOneRow) {
    const std::string path = config.Path("header.html");
    ASSERT_TRUE(ExportGridToHtml({{"A", "B"}}, path, "T"));
    const std::string page = ReadFileBytes(path);
    EXPECT_EQ(Occurrences(page, "<tr>"), 1u);
    EXPECT_EQ(Occurrences(page, "</tr>"), 1u);
    EXPECT_NE(page.find("</tr>\r\n</table></P>\r\n"), std::string::npos);
}

TEST_F(HtmlExport, MarkupInCellsAndTitleIsEscaped) {
    const std::string path = config.Path("escaped.html");
    ASSERT_TRUE(ExportGridToHtml({{"a<b>"}, {"R&D", "x > 1 & y < 2"}}, path, "<Fe&Co>"));
    const std::string page = ReadFileBytes(path);
    EXPECT_NE(page.find("<TITLE>&lt;Fe&amp;Co&gt;</TITLE>"), std::string::npos);
    EXPECT_NE(page.find("<B>a&lt;b&gt;</B>"), std::string::npos);
    EXPECT_NE(page.find("<B>R&amp;D</B>"), std::string::npos);
    EXPECT_NE(page.find(">x &gt; 1 &amp; y &lt; 2</td>"), std::string::npos);
}

TEST_F(HtmlExport, FailureShowsTheSystemErrorAndWritesNothing) {
    const std::string path = config.Path("no-such-folder/list.html");
    EXPECT_FALSE(ExportGridToHtml({{"A"}}, path, "T"));
    ASSERT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(notifier.Messages(MsgKind::Error)[0].text, FileErrorMessage(2, path));
    EXPECT_FALSE(std::filesystem::exists(config.Path("no-such-folder")));
}

}  // namespace
}  // namespace qv
