// Fuzz target: a word-processor template read from arbitrary bytes and filled with a small
// report. Either the writer refuses (no document is left behind) or the document it wrote is of
// the template's kind again.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "reports/WordDocument.h"

namespace {

qv::TReportSequence Sequence() {
    qv::TReportSequence s;
    qv::TReportSequenceItem item;
    item.Bookmark = "Bookmark1";
    qv::TReportBlock heading;
    heading.Kind = qv::TReportBlockKind::Heading;
    heading.Text = "Peak List";
    qv::TReportBlock table;
    table.Kind = qv::TReportBlockKind::Table;
    table.Header = {"No.", "Pos."};
    table.Rows = {{"1", "25.58"}};
    table.Align = {qv::TReportAlign::Right, qv::TReportAlign::Right};
    table.Borders = true;
    qv::TReportBlock picture;
    picture.Kind = qv::TReportBlockKind::Picture;
    picture.Png = {0x89, 'P', 'N', 'G'};
    picture.WidthPx = 525;
    picture.HeightPx = 385;
    item.Blocks = {heading, table, picture};
    s.Items = {item};
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    const std::string templ = qv::fuzz::Folder() + "Template.ott";
    const std::string target = qv::fuzz::Folder() + "Report.ODT";
    {
        std::ofstream out(templ, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::filesystem::remove(target);
    const qv::TWordTemplateKind kind = qv::DetectWordTemplate(templ);
    const qv::TWordWriteResult r = qv::WriteWordDocument(templ, Sequence(), target);
    if (r.Ok) {
        QV_FUZZ_CHECK(kind != qv::TWordTemplateKind::None);
        QV_FUZZ_CHECK(qv::DetectWordTemplate(target) == kind);
    } else {
        QV_FUZZ_CHECK(!r.Error.empty());
        QV_FUZZ_CHECK(!std::filesystem::exists(target));
    }
    return 0;
}
