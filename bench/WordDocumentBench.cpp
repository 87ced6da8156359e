// The word-processor report's document writer: a report of a document with 200 peaks and 20
// accepted patterns (the default definition plus the pattern and candidate lists) written into
// the shipped OpenDocument template and into an Office Open XML template. The budget of a whole
// report is 200 ms.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <random>
#include <string>

#include "reports/WordDocument.h"

namespace {

namespace fs = std::filesystem;

// Fills Header, HeaderAlign, Align and each row to the same number of columns, so that every cell
// has its heading and alignment. Cell texts follow from the position: row 2, column 3 gives 2 * 37
// + 3, so "77.1234".
qv::TReportBlock Table(int rows, int columns) {
    qv::TReportBlock t;
    t.Kind = qv::TReportBlockKind::Table;
    t.Borders = true;
    for (int c = 0; c < columns; ++c) {
        t.Header.push_back("Column " + std::to_string(c));
        t.HeaderAlign.push_back(qv::TReportAlign::Centre);
        // Columns 2, 5, 8 and so on go to the left, the others to the right, so a wide table mixes
        // both.
        t.Align.push_back(c % 3 == 2 ? qv::TReportAlign::Left : qv::TReportAlign::Right);
    }
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back(std::to_string(r * 37 + c) + ".1234");
        t.Rows.push_back(row);
    }
    return t;
}

// Builds the same report on each call, since the generator's seed is fixed. The bookmark names tie
// the items to the places that OoxmlTemplate creates, so a renamed bookmark must change in both.
qv::TReportSequence Report() {
    std::mt19937 random(7);
    qv::TReportSequence s;
    auto heading = [](const char* text) {
        qv::TReportBlock h;
        h.Kind = qv::TReportBlockKind::Heading;
        h.Text = text;
        return h;
    };
    qv::TReportSequenceItem meas{"Bookmark1", {heading("Anchor Scan Parameters")}};
    for (int i = 0; i < 20; ++i) {
        qv::TReportBlock l;
        l.Kind = qv::TReportBlockKind::LabelLine;
        l.Label = "Parameter " + std::to_string(i);
        l.Value = "Value " + std::to_string(i * 3);
        meas.Blocks.push_back(l);
    }
    qv::TReportSequenceItem graphics{"Bookmark2", {heading("Graphics")}};
    for (int h : {231, 154}) {
        qv::TReportBlock p;
        p.Kind = qv::TReportBlockKind::Picture;
        p.WidthPx = 525;
        p.HeightPx = h;
        p.Png.resize(60000);
        // Random bytes hardly compress, so each picture keeps its weight of 60000 bytes in a zip
        // package.
        for (auto& b : p.Png) b = static_cast<unsigned char>(random());
        graphics.Blocks.push_back(p);
    }
    qv::TReportSequenceItem peaks{"Bookmark3", {heading("Peak List"), Table(200, 10)}};
    qv::TReportSequenceItem patterns{"Bookmark4", {heading("Pattern List"), Table(20, 9)}};
    // Shares Bookmark4 with the pattern list: two items in a row name the same place.
    qv::TReportSequenceItem candidates{"Bookmark4", {heading("Candidate List"), Table(50, 8)}};
    qv::TReportSequenceItem history{"Bookmark5", {heading("Document History")}};
    for (int i = 0; i < 40; ++i) {
        // Kind keeps the block's default here, and only Text is set.
        qv::TReportBlock p;
        p.Text = "- Step " + std::to_string(i) + ": parameters of the treatment";
        history.Blocks.push_back(p);
    }
    s.Items = {meas, graphics, peaks, patterns, candidates, history};
    return s;
}

// Writes a minimal package of two parts, the content types and a body with five empty bookmarked
// paragraphs, and returns its path.
fs::path OoxmlTemplate(const fs::path& folder) {
    const fs::path file = folder / "bench.dotx";
    static const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/></Types>";
    // libzip does not copy the buffers given to zip_source_buffer and reads them only in
    // zip_close, so both strings must stay alive and unchanged until then. The assignment below
    // starts the text afresh on every call.
    static std::string doc;
    doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (int n = 1; n <= 5; ++n)
        doc += "<w:p><w:bookmarkStart w:id=\"" + std::to_string(n) + "\" w:name=\"Bookmark" + std::to_string(n) +
               "\"/><w:bookmarkEnd w:id=\"" + std::to_string(n) + "\"/></w:p>";
    doc += "<w:sectPr/></w:body></w:document>";
    int err = 0;
    // ZIP_TRUNCATE drops the content of a file left by an earlier run, as the template is not
    // removed afterwards.
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    zip_file_add(z, "[Content_Types].xml", zip_source_buffer(z, types.data(), types.size(), 0), 0);
    zip_file_add(z, "word/document.xml", zip_source_buffer(z, doc.data(), doc.size(), 0), 0);
    zip_close(z);
    return file;
}

// The report is built once, ahead of the timed loop; each iteration writes to the same target
// path, which is removed at the end.
void Write(benchmark::State& state, const fs::path& templ, const char* extension) {
    const qv::TReportSequence report = Report();
    const fs::path target = fs::temp_directory_path() / (std::string("quorvanta-bench-report") + extension);
    for (auto _ : state) {
        const qv::TWordWriteResult r = qv::WriteWordDocument(templ, report, target);
        if (!r.Ok) state.SkipWithError(r.Error.c_str());
    }
    fs::remove(target);
}

void BM_WordReportOpenDocument(benchmark::State& state) {
    Write(state, fs::path(QV_DATA_DIR) / "Quorvanta.ott", ".ODT");
}
BENCHMARK(BM_WordReportOpenDocument)->Unit(benchmark::kMillisecond);

// The template is an argument of Write, so it is finished before the timing starts.
void BM_WordReportOfficeOpenXml(benchmark::State& state) {
    Write(state, OoxmlTemplate(fs::temp_directory_path()), ".DOCX");
}
BENCHMARK(BM_WordReportOfficeOpenXml)->Unit(benchmark::kMillisecond);

}  // namespace
