// The word-processor writer, read back: the zip with libzip, the XML with pugixml.
#include <zip.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <tuple>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "../common/OfficeTools.h"
#include "reports/WordDocument.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// One zip entry to write. The order of a vector of these becomes the order of the entries in the
// archive.
struct Part {
    std::string Name;
    std::string Bytes;
};

// Builds an archive from memory, replacing a file of the same name. It returns void because the
// ASSERT macros leave through a plain return; a failure here ends this helper, not the calling
// test.
void MakeZip(const fs::path& file, const std::vector<Part>& parts) {
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& p : parts) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it when zip_close
        // writes the file, so the loop must refer to the elements of parts and not to copies that
        // die with each pass.
        zip_source_t* src = zip_source_buffer(z, p.Bytes.data(), p.Bytes.size(), 0);
        ASSERT_GE(zip_file_add(z, p.Name.c_str(), src, 0), 0);
    }
    // This is the step that writes the archive to disk, so a bad source or an unwritable path
    // shows up here.
    ASSERT_EQ(zip_close(z), 0);
}

// Content of an entry after unpacking, and whether it lay in the archive uncompressed, which
// matters for the mimetype entry of OpenDocument.
struct ReadEntry {
    std::string Bytes;
    bool Stored = false;
};

// Entries in zip order.
std::vector<std::pair<std::string, ReadEntry>> ReadZip(const fs::path& file) {
    // Stays empty when the archive cannot be opened, so a broken result reads as one without
    // entries.
    std::vector<std::pair<std::string, ReadEntry>> out;
    int err = 0;
    // ZIP_CHECKCONS makes libzip compare the entry headers with the central directory, so an
    // inconsistent archive fails to open instead of being read leniently.
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        ReadEntry e;
        e.Stored = st.comp_method == ZIP_CM_STORE;
        // st.size is the unpacked size, and zip_fread delivers unpacked bytes, so one read fills
        // the string.
        e.Bytes.resize(st.size);
        zip_file_t* f = zip_fopen_index(z, i, 0);
        zip_fread(f, e.Bytes.data(), st.size);
        zip_fclose(f);
        out.emplace_back(st.name, e);
    }
    zip_close(z);
    return out;
}

// Reads the archive afresh on each call and returns the first entry of that name.
std::string Entry(const fs::path& file, const std::string& name) {
    for (auto& [n, e] : ReadZip(file))
        if (n == name) return e.Bytes;
    // A readable marker instead of an empty string: a failed comparison then prints which entry
    // was absent.
    return "<missing " + name + ">";
}

// Parses with blank-only text nodes kept, which pugixml drops by default. EXPECT is used since
// ASSERT cannot stand in a function that returns a value. Nodes are mere handles into the
// document, so callers hold the result in a variable for as long as they use its nodes.
pugi::xml_document Xml(const std::string& text) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata)) << text;
    return doc;
}

// Starts with a blank so that it can be appended straight to an element name.
const std::string kOdfNs =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")";

// An OpenDocument text template: Bookmark1 in the second paragraph (a point bookmark), Bookmark2
// as a range inside a span of the fourth; no automatic styles, draw or table namespaces.
std::vector<Part> OdfTemplate(const std::string& mime = "application/vnd.oasis.opendocument.text-template") {
    // Bookmark1 is a direct child of its paragraph, while Bookmark2 lies one level deeper in a
    // span, so the writer has to climb from the bookmark to the enclosing paragraph before it
    // inserts blocks.
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content" + kOdfNs +
        "><office:body><office:text>"
        "<text:p>Title</text:p>"
        "<text:p>Peaks<text:bookmark text:name=\"Bookmark1\"/></text:p>"
        "<text:p>Between</text:p>"
        "<text:p><text:span>Data <text:bookmark-start text:name=\"Bookmark2\"/>here<text:bookmark-end "
        "text:name=\"Bookmark2\"/></text:span></text:p>"
        "<text:p>End</text:p>"
        "</office:text></office:body></office:document-content>";
    // The entry for "/" repeats the type held in the mimetype entry; the result must have both
    // turned from template to document.
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" + mime + "\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    // The mimetype entry is last here although a finished document must have it first, so a writer
    // that merely kept the order would fail. Tests that replace the content rely on content.xml
    // being at index 1.
    return {{"META-INF/manifest.xml", manifest}, {"content.xml", content}, {"mimetype", mime}};
}

// The type of the main part is what tells a template from a document in Office Open XML; the
// writer has to replace the first of these by the second.
const char* const kDotx = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
const char* const kDocx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// A minimal package: no png content type and no relationships part for the document, so the writer
// must add both before it can embed a picture. Tests that replace the body rely on
// word/document.xml being at index 2.
std::vector<Part> OoxmlTemplate(const std::string& mainType = kDotx) {
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"" + mainType + "\"/></Types>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    // Bookmark1 opens and closes ahead of the run "Peaks", so it encloses nothing; Bookmark2
    // encloses the run "here". Start and end are paired by w:id, not by name.
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:p><w:r><w:t>Title</w:t></w:r></w:p>"
        "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Bookmark1\"/><w:bookmarkEnd w:id=\"0\"/>"
        "<w:r><w:t>Peaks</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Between</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Data</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"Bookmark2\"/>"
        "<w:r><w:t>here</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
        "<w:p><w:r><w:t>End</w:t></w:r></w:p>"
        "<w:sectPr/></w:body></w:document>";
    return {{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"word/document.xml", doc}};
}

// Only the bytes travel; the writer never decodes the picture.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\0IEND", 16);

// kPng is built with its length, 8 signature bytes + 4 NULs + 4 letters = 16, because without it
// the string would end at the first NUL.
std::vector<unsigned char> Png() { return {kPng.begin(), kPng.end()}; }

// Bookmark1: a heading and a 3-row table with borders; "Nowhere": a paragraph (no such bookmark);
// Bookmark2: a label line, a paragraph with blanks and "Å" (Windows-1252 0xC5), a picture and a
// fixed-width table.
TReportSequence Sequence() {
    // The items become two, one and four blocks. The fixed-width table gives two paragraphs, one
    // for its header line and one for its single line, so Bookmark2 is followed by five elements
    // in the result.
    TReportSequence s;
    TReportSequenceItem peaks;
    peaks.Bookmark = "Bookmark1";
    TReportBlock h;
    h.Kind = TReportBlockKind::Heading;
    h.Text = "Peak List";
    TReportBlock t;
    t.Kind = TReportBlockKind::Table;
    // The literal is split after \xb0 because a hex escape takes in all hex digits that follow,
    // and the "2" of "2Th." would become part of it.
    t.Header = {"No.", "Pos. [\xb0" "2Th.]", "Name"};
    t.HeaderAlign = {TReportAlign::Centre, TReportAlign::Centre, TReportAlign::Centre};
    t.Align = {TReportAlign::Right, TReportAlign::Right, TReportAlign::Left};
    t.Rows = {{"1", "25.58", "a"}, {"2", "35.15", "b"}, {"3", "37.78", "c"}};
    t.Borders = true;
    peaks.Blocks = {h, t};
    TReportSequenceItem lost;
    lost.Bookmark = "Nowhere";
    // Kind keeps its default, as it does for para below; the tests expect such a block to come out
    // as a plain paragraph.
    TReportBlock lostText;
    lostText.Text = "must not appear";
    lost.Blocks = {lostText};
    TReportSequenceItem meas;
    meas.Bookmark = "Bookmark2";
    TReportBlock label;
    label.Kind = TReportBlockKind::LabelLine;
    label.Label = "Anode Material";
    label.Value = "Cu";
    TReportBlock para;
    // Two blanks in a row are the point here, since a reader of OpenDocument collapses them unless
    // they are marked up.
    para.Text = "a  b \xc5";
    TReportBlock pic;
    pic.Kind = TReportBlockKind::Picture;
    pic.Png = Png();
    // At 96 dpi this is 525 / 96 = 5.46875 in by 231 / 96 = 2.40625 in; both formats are checked
    // against these sizes, each in its own unit.
    pic.WidthPx = 525;
    pic.HeightPx = 231;
    TReportBlock fixed;
    fixed.Kind = TReportBlockKind::FixedTable;
    fixed.HeaderLine = "No.  Pos.";
    fixed.Lines = {"  1  25.58"};
    meas.Blocks = {label, para, pic, fixed};
    s.Items = {peaks, lost, meas};
    return s;
}

// Gives each test a folder named after it under the system's temporary folder, so that tests
// running side by side do not touch each other's files.
class WordDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qv-word-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached TearDown; its leftovers would upset the tests that
        // compare the folder's whole contents.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Sorted because a directory iterator yields names in no set order, while the tests compare
    // with a fixed list.
    std::vector<std::string> FolderContents() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// The texts of the children of a node in order ("" for a child without text), by tag.
std::vector<std::string> ChildTags(pugi::xml_node n) {
    // Holds the tag names of the child elements; text nodes between them are passed over.
    std::vector<std::string> out;
    for (auto c : n.children())
        if (c.type() == pugi::node_element) out.push_back(c.name());
    return out;
}

// The names contradict the contents on purpose: OpenDocument files are called .docx and .dot,
// Office Open XML files .ott and .odt. Plain documents count as their kind just as templates do.
TEST_F(WordDocumentTest, KindIsToldByContentNeverByExtension) {
    MakeZip(dir_ / "odf.docx", OdfTemplate());
    MakeZip(dir_ / "odt.dot", OdfTemplate("application/vnd.oasis.opendocument.text"));
    MakeZip(dir_ / "ooxml.ott", OoxmlTemplate());
    MakeZip(dir_ / "docx.odt", OoxmlTemplate(kDocx));
    // A spreadsheet is OpenDocument, but not text; a zip without either marker is nothing.
    MakeZip(dir_ / "sheet.ott", OdfTemplate("application/vnd.oasis.opendocument.spreadsheet-template"));
    MakeZip(dir_ / "plain.dotx", {{"readme.txt", "hello"}});
    // An old binary template starts with the compound-file signature.
    std::ofstream(dir_ / "old.dot", std::ios::binary) << std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)
                                                      << std::string(600, '\0');
    // A zip cut in half.
    MakeZip(dir_ / "whole.ott", OdfTemplate());
    std::string bytes;
    {
        std::ifstream in(dir_ / "whole.ott", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A zip keeps its central directory at the end. The first half still begins like a zip but
    // cannot be opened as one, so looking at the leading bytes alone would give the wrong answer.
    std::ofstream(dir_ / "cut.ott", std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    // missing.ott is never created: a file that is not there gives None, not an exception.
    const std::map<std::string, TWordTemplateKind> expected = {
        {"odf.docx", TWordTemplateKind::OpenDocument},  {"odt.dot", TWordTemplateKind::OpenDocument},
        {"ooxml.ott", TWordTemplateKind::OfficeOpenXml}, {"docx.odt", TWordTemplateKind::OfficeOpenXml},
        {"sheet.ott", TWordTemplateKind::None},          {"plain.dotx", TWordTemplateKind::None},
        {"old.dot", TWordTemplateKind::None},            {"cut.ott", TWordTemplateKind::None},
        {"missing.ott", TWordTemplateKind::None},
    };
    for (const auto& [name, kind] : expected) EXPECT_EQ(DetectWordTemplate(dir_ / name), kind) << name;
    // The extension comes with its dot and in capitals, ready to be appended to a name.
    EXPECT_EQ(WordDocumentExtension(TWordTemplateKind::OpenDocument), ".ODT");
    EXPECT_EQ(WordDocumentExtension(TWordTemplateKind::OfficeOpenXml), ".DOCX");
}

TEST_F(WordDocumentTest, TemporaryCopiesGetFreshNamesOfTheirKind) {
    const char* old = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the string that old points to. From here on old is used
    // just to tell whether the variable was set at all.
    const std::string keep = old ? old : "";
    ::setenv("TMPDIR", dir_.c_str(), 1);
    const fs::path first = TemporaryWordDocumentPath(TWordTemplateKind::OfficeOpenXml);
    // Occupies the first name, so the second call has to find another. An ofstream makes no
    // folders, so the file can exist here only if the first call has already created its folder.
    std::ofstream(first) << "taken";
    const fs::path second = TemporaryWordDocumentPath(TWordTemplateKind::OfficeOpenXml);
    // The environment belongs to the whole process, so it is put back before the checks; an unset
    // variable is removed again rather than left empty.
    if (old) ::setenv("TMPDIR", keep.c_str(), 1);
    else ::unsetenv("TMPDIR");
    // The folder carries the effective user id, which keeps the copies of different users of a
    // shared temporary folder apart.
    EXPECT_EQ(first.parent_path(), dir_ / ("quorvanta-" + std::to_string(::geteuid())));
    EXPECT_EQ(first.extension(), ".DOCX");
    EXPECT_NE(first, second);
    // The call hands out a path and does not create the file itself.
    EXPECT_FALSE(fs::exists(second));
}

// Follows one report through the OpenDocument writer: first the package (mimetype, manifest,
// picture), then the order of the elements in content.xml, then the details of each block.
TEST_F(WordDocumentTest, OpenDocumentResultIsADocumentWithTheItemsAfterTheirBookmarks) {
    MakeZip(dir_ / "t.ott", OdfTemplate());
    const auto r = WriteWordDocument(dir_ / "t.ott", Sequence(), dir_ / "out.ODT");
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(r.Error.empty());

    const auto entries = ReadZip(dir_ / "out.ODT");
    ASSERT_FALSE(entries.empty());
    // OpenDocument wants mimetype first and uncompressed, so that the type can be read at a fixed
    // place in the file without unpacking. The template has it last.
    EXPECT_EQ(entries.front().first, "mimetype");
    EXPECT_TRUE(entries.front().second.Stored);
    EXPECT_EQ(entries.front().second.Bytes, "application/vnd.oasis.opendocument.text");
    EXPECT_EQ(DetectWordTemplate(dir_ / "out.ODT"), TWordTemplateKind::OpenDocument);

    auto manifest = Xml(Entry(dir_ / "out.ODT", "META-INF/manifest.xml"));
    EXPECT_STREQ(manifest.select_node("//manifest:file-entry[@manifest:full-path='/']")
                     .node()
                     .attribute("manifest:media-type")
                     .as_string(),
                 "application/vnd.oasis.opendocument.text");
    // The picture is found by its media type, as its name is the writer's choice. The same path
    // must turn up again in the href of the image further down.
    const auto picEntry = manifest.select_node("//manifest:file-entry[@manifest:media-type='image/png']").node();
    ASSERT_TRUE(picEntry);
    const std::string picPart = picEntry.attribute("manifest:full-path").as_string();
    const std::string png = Entry(dir_ / "out.ODT", picPart);
    EXPECT_EQ(png, kPng);

    auto content = Xml(Entry(dir_ / "out.ODT", "content.xml"));
    auto text = content.select_node("//office:text").node();
    // Title, the Bookmark1 paragraph, heading, table, Between, the Bookmark2 paragraph, label
    // line, paragraph, picture, two fixed-width lines, End: twelve elements.
    EXPECT_EQ(ChildTags(text), (std::vector<std::string>{"text:p", "text:p", "text:h", "table:table", "text:p",
                                                         "text:p", "text:p", "text:p", "text:p", "text:p", "text:p",
                                                         "text:p"}));
    // Indexes match the list above as long as no text stands between the elements; they are used
    // as kids[n] for the rest of the test.
    std::vector<pugi::xml_node> kids;
    for (auto c : text.children()) kids.push_back(c);
    EXPECT_STREQ(kids[1].first_child().value(), "Peaks");
    EXPECT_STREQ(kids[2].child_value(), "Peak List");
    EXPECT_STREQ(kids[4].child_value(), "Between");

    // The table: a heading row and one row per data row, heading centred, cells per column.
    auto table = kids[3];
    // Searched at any depth, so the heading row inside table:table-header-rows counts too: 1 + 3 =
    // 4.
    EXPECT_EQ(table.select_nodes(".//table:table-row").size(), 4u);
    auto headerRows = table.child("table:table-header-rows");
    ASSERT_TRUE(headerRows);
    // Looks a style up by name in content.xml. An unknown name gives an empty node whose
    // attributes read as "", so the comparison fails instead of the test crashing.
    auto styleOf = [&](const char* name) {
        return content.select_node(("//style:style[@style:name='" + std::string(name) + "']").c_str()).node();
    };
    for (auto cell : headerRows.select_nodes(".//text:p")) {
        const auto style = styleOf(cell.node().attribute("text:style-name").as_string());
        EXPECT_STREQ(style.child("style:paragraph-properties").attribute("fo:text-align").as_string(), "center");
    }
    // The degree sign went in as the single Windows-1252 byte B0 and must come out as the UTF-8
    // pair C2 B0.
    EXPECT_EQ(std::string(headerRows.select_nodes(".//text:p")[1].node().child_value()), "Pos. [\xc2\xb0" "2Th.]");
    // This path takes direct children of the table, which leaves out the heading row; index 2 is
    // therefore the third data row.
    auto row3 = table.select_nodes("table:table-row")[2].node();
    std::vector<std::string> aligns, texts;
    for (auto cell : row3.children("table:table-cell")) {
        auto p = cell.child("text:p");
        texts.push_back(p.child_value());
        aligns.push_back(styleOf(p.attribute("text:style-name").as_string())
                             .child("style:paragraph-properties")
                             .attribute("fo:text-align")
                             .as_string());
        // Borders was set for this table, so the style of each cell must carry a border, whatever
        // its width and colour.
        EXPECT_NE(std::string(styleOf(cell.attribute("table:style-name").as_string())
                                  .child("style:table-cell-properties")
                                  .attribute("fo:border")
                                  .as_string()),
                  "");
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "37.78", "c"}));
    // OpenDocument gets the alignments as start and end instead of left and right.
    EXPECT_EQ(aligns, (std::vector<std::string>{"end", "end", "start"}));

    // Bookmark2's paragraph (inside a span) is followed by its blocks, then "End".
    EXPECT_TRUE(kids[5].select_node(".//text:bookmark-start"));
    auto label = kids[6];
    // A label line is text, tab, text in a single paragraph; the tab stop of its style lines the
    // values up.
    EXPECT_STREQ(label.first_child().value(), "Anode Material");
    EXPECT_TRUE(label.child("text:tab"));
    EXPECT_STREQ(label.last_child().value(), "Cu");
    // Points are turned into inches with four decimals: 150 / 72 = 2.0833.
    EXPECT_STREQ(styleOf(label.attribute("text:style-name").as_string())
                     .select_node(".//style:tab-stop")
                     .node()
                     .attribute("style:position")
                     .as_string(),
                 "2.0833in");  // 150 pt
    // Blanks survive as text:s; "Å" arrives as UTF-8.
    auto para = kids[7];
    // Both blanks go into one text:s with a count of 2, so the paragraph's children are "a", the
    // element, and the rest of the text.
    EXPECT_STREQ(para.child("text:s").attribute("text:c").as_string(), "2");
    EXPECT_STREQ(para.last_child().value(), "b \xc3\x85");
    auto frame = kids[8].child("draw:frame");
    // 525 x 231 px at 96 dpi, in inches.
    auto inches = [](const char* length) {
        const std::string s = length;
        EXPECT_EQ(s.substr(s.size() - 2), "in");
        return std::stod(s.substr(0, s.size() - 2));
    };
    // The tolerance leaves room for a length rounded to four decimals, which is off by 0.00005 at
    // most.
    EXPECT_NEAR(inches(frame.attribute("svg:width").as_string()), 525.0 / 96, 1e-4);
    EXPECT_NEAR(inches(frame.attribute("svg:height").as_string()), 231.0 / 96, 1e-4);
    EXPECT_EQ(frame.child("draw:image").attribute("xlink:href").as_string(), picPart);
    EXPECT_STREQ(kids[9].attribute("text:style-name").as_string(), "QvFixedHeader");
    EXPECT_STREQ(kids[11].child_value(), "End");
    // The item whose bookmark the template lacks is left out.
    EXPECT_EQ(Entry(dir_ / "out.ODT", "content.xml").find("must not appear"), std::string::npos);
    // Apart from the template and the result nothing may remain, so a working file the writer
    // makes in this folder has to be gone.
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"out.ODT", "t.ott"}));
}

// The same report through the Office Open XML writer. The blocks stand in the same order as in
// OpenDocument, but formatting sits in the paragraphs and runs, and the picture is reached through
// a relationship.
TEST_F(WordDocumentTest, OfficeOpenXmlResultIsADocumentWithTheItemsAfterTheirBookmarks) {
    MakeZip(dir_ / "t.dotx", OoxmlTemplate());
    const auto r = WriteWordDocument(dir_ / "t.dotx", Sequence(), dir_ / "out.DOCX");
    ASSERT_TRUE(r.Ok) << r.Error;

    auto types = Xml(Entry(dir_ / "out.DOCX", "[Content_Types].xml"));
    // local-name() matches whether or not the writer puts a prefix on the elements of this
    // namespace.
    auto main = types.select_node("//*[local-name()='Override'][@PartName='/word/document.xml']").node();
    EXPECT_STREQ(main.attribute("ContentType").as_string(), kDocx);
    // The template declares no type for png; without this entry a word processor could not tell
    // what the picture part is.
    EXPECT_TRUE(types.select_node("//*[local-name()='Default'][@Extension='png'][@ContentType='image/png']"));

    auto doc = Xml(Entry(dir_ / "out.DOCX", "word/document.xml"));
    auto body = doc.select_node("//w:body").node();
    // Twelve block elements as in the OpenDocument result, then w:sectPr, which has to stay the
    // last child of the body.
    EXPECT_EQ(ChildTags(body), (std::vector<std::string>{"w:p", "w:p", "w:p", "w:tbl", "w:p", "w:p", "w:p", "w:p",
                                                         "w:p", "w:p", "w:p", "w:p", "w:sectPr"}));
    std::vector<pugi::xml_node> kids;
    for (auto c : body.children()) kids.push_back(c);
    EXPECT_TRUE(kids[1].child("w:bookmarkStart"));
    EXPECT_TRUE(kids[2].select_node(".//w:b"));
    EXPECT_TRUE(kids[2].select_node(".//w:u[@w:val='single']"));

    auto tbl = kids[3];
    auto rows = tbl.select_nodes("w:tr");
    ASSERT_EQ(rows.size(), 4u);
    // The mark repeats a row at the top of each page the table runs over, so it belongs to the
    // heading row and must be absent from a data row.
    EXPECT_TRUE(rows[0].node().select_node("w:trPr/w:tblHeader"));
    EXPECT_FALSE(rows[1].node().select_node("w:trPr/w:tblHeader"));
    for (auto jc : rows[0].node().select_nodes(".//w:jc")) EXPECT_STREQ(jc.node().attribute("w:val").as_string(), "center");
    std::vector<std::string> jcs, texts;
    for (auto tc : rows[3].node().children("w:tc")) {
        jcs.push_back(tc.select_node(".//w:jc").node().attribute("w:val").as_string());
        texts.push_back(tc.select_node(".//w:t").node().child_value());
    }
    // Here the alignments keep the names right and left, unlike the end and start of OpenDocument.
    EXPECT_EQ(jcs, (std::vector<std::string>{"right", "right", "left"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "37.78", "c"}));
    // Four outer edges and the two inner directions, horizontal and vertical, make six.
    EXPECT_EQ(tbl.select_nodes("w:tblPr/w:tblBorders/*").size(), 6u);

    EXPECT_STREQ(kids[4].select_node(".//w:t").node().child_value(), "Between");
    EXPECT_TRUE(kids[5].select_node(".//w:bookmarkStart[@w:name='Bookmark2']"));
    auto label = kids[6];
    // Tab positions are in twentieths of a point: 150 * 20 = 3000.
    EXPECT_EQ(label.select_node("w:pPr/w:tabs/w:tab").node().attribute("w:pos").as_int(), 3000);  // 150 pt
    EXPECT_STREQ(label.select_nodes(".//w:t")[0].node().child_value(), "Anode Material");
    // The path asks for a tab inside a run, the character itself; the tab stop checked above is
    // also called w:tab but lies under w:pPr.
    EXPECT_TRUE(label.select_node(".//w:r/w:tab"));
    EXPECT_STREQ(label.select_nodes(".//w:t")[1].node().child_value(), "Cu");
    // The two blanks stay in the text itself here, with no element in their place.
    EXPECT_STREQ(kids[7].select_node(".//w:t").node().child_value(), "a  b \xc3\x85");

    auto extent = kids[8].select_node(".//wp:extent").node();
    // Sizes are in EMU, 914400 to the inch, so a pixel at 96 dpi is 9525 and the width 525 * 9525
    // = 5000625.
    EXPECT_EQ(extent.attribute("cx").as_llong(), 525LL * 9525);
    EXPECT_EQ(extent.attribute("cy").as_llong(), 231LL * 9525);
    // The picture is found in three steps: the embed id in the drawing, the relationship with that
    // id, and its target, which is relative to the word folder.
    const std::string rid = kids[8].select_node(".//a:blip").node().attribute("r:embed").as_string();
    auto rels = Xml(Entry(dir_ / "out.DOCX", "word/_rels/document.xml.rels"));
    auto rel = rels.select_node(("//*[local-name()='Relationship'][@Id='" + rid + "']").c_str()).node();
    ASSERT_TRUE(rel);
    EXPECT_EQ(Entry(dir_ / "out.DOCX", "word/" + std::string(rel.attribute("Target").as_string())),
              kPng);
    EXPECT_TRUE(kids[9].select_node(".//w:rFonts[@w:ascii='Courier New']"));
    EXPECT_STREQ(kids[11].select_node(".//w:t").node().child_value(), "End");
    EXPECT_EQ(Entry(dir_ / "out.DOCX", "word/document.xml").find("must not appear"), std::string::npos);
}

// Inserting each item directly behind the bookmark's paragraph would turn the order round, so a
// later item must go behind what the earlier one wrote.
TEST_F(WordDocumentTest, ItemsSharingABookmarkFollowEachOtherInReportOrder) {
    MakeZip(dir_ / "t.ott", OdfTemplate());
    TReportSequence s;
    for (const char* text : {"first", "second"}) {
        TReportSequenceItem item;
        item.Bookmark = "Bookmark1";
        TReportBlock b;
        b.Text = text;
        item.Blocks = {b};
        s.Items.push_back(item);
    }
    ASSERT_TRUE(WriteWordDocument(dir_ / "t.ott", s, dir_ / "out.odt").Ok);
    auto content = Xml(Entry(dir_ / "out.odt", "content.xml"));
    std::vector<std::string> texts;
    for (auto p : content.select_nodes("//office:text/text:p")) texts.push_back(p.node().child_value());
    // The empty text is the Bookmark2 paragraph: its words are inside a span, and child_value
    // reads only text directly below the paragraph.
    EXPECT_EQ(texts, (std::vector<std::string>{"Title", "Peaks", "first", "second", "Between", "", "End"}));
}

// Scan headers carry control characters (padding NULs, an end-of-file mark, form feeds); XML 1.0
// has no way to hold them, not even as references, and a word processor refuses a document with
// one. They are left out; tabs are kept.
TEST_F(WordDocumentTest, ControlCharactersOfTheDataNeverReachTheDocument) {
    MakeZip(dir_ / "t.ott", OdfTemplate());
    MakeZip(dir_ / "t.dotx", OoxmlTemplate());
    TReportSequence s;
    TReportSequenceItem item;
    item.Bookmark = "Bookmark1";
    TReportBlock label;
    label.Kind = TReportBlockKind::LabelLine;
    label.Label = "Comment";
    // The length 11 counts six letters and five control bytes. The pieces are split because b to f
    // are hex digits and would be drawn into the escapes before them.
    label.Value = std::string("a\x01" "b\x1a" "c\x0c" "d\x7f" "e\x81" "f", 11);
    TReportBlock table;
    table.Kind = TReportBlockKind::Table;
    table.Header = {std::string("H\x02", 2)};
    table.HeaderAlign = {TReportAlign::Centre};
    table.Align = {TReportAlign::Left};
    // The NUL sits between two letters, so the length must be given; code that handled the cell as
    // a C string would lose the "y".
    table.Rows = {{std::string("x\0y", 3)}};
    TReportBlock heading;
    heading.Kind = TReportBlockKind::Heading;
    heading.Text = "T\x1b";
    item.Blocks = {label, table, heading};
    s.Items = {item};
    // One sequence goes through both writers, so the two formats must drop the same characters.
    for (const auto& [templ, out, part] : {std::tuple{"t.ott", "out.odt", "content.xml"},
                                           std::tuple{"t.dotx", "out.docx", "word/document.xml"}}) {
        ASSERT_TRUE(WriteWordDocument(dir_ / templ, s, dir_ / out).Ok) << out;
        const std::string xml = Entry(dir_ / out, part);
        // The cast matters where char is signed: the bytes of UTF-8 text from 0x80 up would be
        // negative and count as below 0x20.
        for (char c : xml) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') << out;
        // A control character written as a numeric reference would pass the check above and still
        // be invalid.
        EXPECT_EQ(xml.find("&#"), std::string::npos) << out;
        EXPECT_NE(xml.find("abcd"), std::string::npos) << out;
        // The brackets show that "xy" is the whole text of the cell, with nothing put in place of
        // the NUL.
        EXPECT_NE(xml.find(">xy<"), std::string::npos) << out;
    }
}

// Scan names are file names of the system (UTF-8), the other texts record text (Windows-1252):
// both reach the document as the characters they stand for, the UTF-8 name not encoded twice.
TEST_F(WordDocumentTest, FileNamesOfTheSystemAndRecordTextsKeepTheirCharacters) {
    MakeZip(dir_ / "t.ott", OdfTemplate());
    TReportSequence s;
    TReportSequenceItem item;
    item.Bookmark = "Bookmark1";
    TReportBlock table;
    table.Kind = TReportBlockKind::Table;
    table.Header = {"Scan Name", "Temp.[\xB0" "C]"};
    table.HeaderAlign = {TReportAlign::Centre, TReportAlign::Centre};
    table.Align = {TReportAlign::Left, TReportAlign::Right};
    // The same word twice, first as UTF-8 and then as Windows-1252. The last "e" stands apart
    // because it is a hex digit.
    table.Rows = {{"Gr\xC3\xB6\xC3\x9F" "e", "Gr\xF6\xDF" "e"}};
    item.Blocks = {table};
    s.Items = {item};
    ASSERT_TRUE(WriteWordDocument(dir_ / "t.ott", s, dir_ / "out.odt").Ok);
    const std::string xml = Entry(dir_ / "out.odt", "content.xml");
    EXPECT_NE(xml.find("Temp.[\xC2\xB0" "C]"), std::string::npos);
    // Read as Windows-1252, the byte C3 becomes the UTF-8 pair C3 83, so this sequence after "Gr"
    // gives away a name that was converted a second time.
    EXPECT_EQ(xml.find("Gr\xC3\x83"), std::string::npos) << "a UTF-8 name encoded twice";
    std::size_t count = 0;
    for (std::size_t at = xml.find("Gr\xC3\xB6\xC3\x9F" "e"); at != std::string::npos;
         at = xml.find("Gr\xC3\xB6\xC3\x9F" "e", at + 1))
        ++count;
    // Both cells must end up as the same UTF-8 bytes, one left as it was and one converted.
    EXPECT_EQ(count, 2u);
}

// A table cell, and the body before its section properties, must end in a paragraph in Office
// Open XML: a table written last there is followed by an empty one.
TEST_F(WordDocumentTest, OfficeOpenXmlTablesWrittenLastInACellOrTheBodyAreClosedByAParagraph) {
    auto parts = OoxmlTemplate();
    // Bookmark1 stands in the last paragraph of a cell and Bookmark2 in the last one of the body,
    // so both tables would end their container. Neither bookmark has an end element; the start
    // must be enough to find the place.
    parts[2].Bytes =
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:tbl><w:tr><w:tc><w:p><w:bookmarkStart w:id=\"0\" w:name=\"Bookmark1\"/></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"Bookmark2\"/></w:p><w:sectPr/></w:body></w:document>";
    MakeZip(dir_ / "t.dotx", parts);
    TReportSequence s;
    for (const char* bookmark : {"Bookmark1", "Bookmark2"}) {
        TReportSequenceItem item;
        item.Bookmark = bookmark;
        TReportBlock t;
        t.Kind = TReportBlockKind::Table;
        // No alignments are given, so a table whose alignment lists are shorter than its columns
        // must still be written.
        t.Header = {"a"};
        t.Rows = {{"1"}};
        item.Blocks = {t};
        s.Items.push_back(item);
    }
    ASSERT_TRUE(WriteWordDocument(dir_ / "t.dotx", s, dir_ / "out.docx").Ok);
    auto doc = Xml(Entry(dir_ / "out.docx", "word/document.xml"));
    // The paragraph with the bookmark, the inserted table, and the empty paragraph that closes the
    // cell.
    EXPECT_EQ(ChildTags(doc.select_node("//w:body/w:tbl/w:tr/w:tc").node()),
              (std::vector<std::string>{"w:p", "w:tbl", "w:p"}));
    // The closing paragraph goes between the table and w:sectPr. The first w:tbl is the template's
    // own, whose nested table is not listed here.
    EXPECT_EQ(ChildTags(doc.select_node("//w:body").node()),
              (std::vector<std::string>{"w:tbl", "w:p", "w:tbl", "w:p", "w:sectPr"}));
}

// A list item holds only paragraphs and lists: an item whose bookmark stands in a (nested) list
// is written after the whole list.
TEST_F(WordDocumentTest, OpenDocumentItemsOfABookmarkInAListFollowTheList) {
    auto parts = OdfTemplate();
    // Bookmark1 is two lists deep. Stopping at the inner list would put the table into the outer
    // list's item, which may not hold one.
    parts[1].Bytes = "<office:document-content" + kOdfNs +
                     "><office:body><office:text><text:list><text:list-item><text:p>one</text:p><text:list>"
                     "<text:list-item><text:p>two<text:bookmark text:name=\"Bookmark1\"/></text:p></text:list-item>"
                     "</text:list></text:list-item></text:list><text:p>End</text:p></office:text></office:body>"
                     "</office:document-content>";
    MakeZip(dir_ / "t.ott", parts);
    TReportSequence s;
    TReportSequenceItem item;
    item.Bookmark = "Bookmark1";
    TReportBlock t;
    t.Kind = TReportBlockKind::Table;
    t.Header = {"a"};
    item.Blocks = {t};
    s.Items = {item};
    ASSERT_TRUE(WriteWordDocument(dir_ / "t.ott", s, dir_ / "out.odt").Ok);
    auto content = Xml(Entry(dir_ / "out.odt", "content.xml"));
    // The table comes directly after the outermost list and before "End"; the list itself is not
    // split.
    EXPECT_EQ(ChildTags(content.select_node("//office:text").node()),
              (std::vector<std::string>{"text:list", "table:table", "text:p"}));
}

TEST_F(WordDocumentTest, FailuresNameTheFileAndLeaveNothingBehind) {
    MakeZip(dir_ / "good.ott", OdfTemplate());
    auto damaged = OdfTemplate();
    // The manifest and mimetype are intact, so the template is still recognised as OpenDocument,
    // and the damage comes to light when content.xml is parsed.
    damaged[1].Bytes = "<office:document-content><office:body><office:text><text:p>";
    MakeZip(dir_ / "damaged.ott", damaged);
    auto damagedDocx = OoxmlTemplate();
    damagedDocx[2].Bytes = "<w:document xmlns:w='x'><w:body><w:p></w:body>";
    MakeZip(dir_ / "damaged.dotx", damagedDocx);
    std::ofstream(dir_ / "old.dot", std::ios::binary) << std::string("\xd0\xcf\x11\xe0", 4) << std::string(100, 'x');
    // A folder in the place of the target: the name exists but cannot be replaced by a file.
    fs::create_directory(dir_ / "adir");
    // An earlier report of the same name that a failed write must keep.
    std::ofstream(dir_ / "kept.odt") << "earlier report";

    struct Case {
        const char* Template;
        fs::path Target;
        std::string Named;  // the file the error must name
    };
    // The first four cases fail on the template and must name it; the last two have a good
    // template and fail on the target, so the error must name the target.
    const std::vector<Case> cases = {
        {"damaged.ott", dir_ / "kept.odt", (dir_ / "damaged.ott").string()},
        {"damaged.dotx", dir_ / "kept.odt", (dir_ / "damaged.dotx").string()},
        {"old.dot", dir_ / "kept.odt", (dir_ / "old.dot").string()},
        {"missing.ott", dir_ / "kept.odt", (dir_ / "missing.ott").string()},
        {"good.ott", dir_ / "no-folder" / "out.odt", (dir_ / "no-folder" / "out.odt").string()},
        {"good.ott", dir_ / "adir", (dir_ / "adir").string()},
    };
    for (const auto& c : cases) {
        const auto r = WriteWordDocument(dir_ / c.Template, Sequence(), c.Target);
        EXPECT_FALSE(r.Ok) << c.Template;
        // The path is looked for with its quotation marks, so a longer path that merely contains
        // it does not count.
        EXPECT_NE(r.Error.find("\"" + c.Named + "\""), std::string::npos) << r.Error;
    }
    std::ifstream in(dir_ / "kept.odt");
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    // Four failed writes were aimed at this file, so the writer may not open or empty the target
    // before the new document is complete.
    EXPECT_EQ(kept, "earlier report");
    EXPECT_EQ(FolderContents(),
              (std::vector<std::string>{"adir", "damaged.dotx", "damaged.ott", "good.ott", "kept.odt", "old.dot"}));
    // Moving a finished file onto a folder could drop it inside, which the listing above would not
    // show.
    EXPECT_TRUE(fs::is_empty(dir_ / "adir"));
}

// Guards the template that comes with the program: a renamed, missing or misplaced bookmark would
// silently drop a report section, because items without a bookmark are left out.
TEST_F(WordDocumentTest, ShippedTemplateHoldsTheFiveDefaultBookmarksInParagraphsOfTheirOwnUnderTheirLabels) {
    const fs::path shipped = fs::path(QV_DATA_DIR) / "Quorvanta.ott";
    ASSERT_EQ(DetectWordTemplate(shipped), TWordTemplateKind::OpenDocument);
    TReportSequence s;
    for (int n = 1; n <= 5; ++n) {
        TReportSequenceItem item;
        item.Bookmark = "Bookmark" + std::to_string(n);
        TReportBlock b;
        b.Text = "item " + std::to_string(n);
        item.Blocks = {b};
        s.Items.push_back(item);
    }
    ASSERT_TRUE(WriteWordDocument(shipped, s, dir_ / "out.odt").Ok);
    auto content = Xml(Entry(dir_ / "out.odt", "content.xml"));
    std::vector<std::string> seen;
    // Takes paragraphs directly below office:text. One that holds a point bookmark is noted as "@"
    // and its name, which keeps it apart from labels and inserted texts.
    for (auto p : content.select_nodes("//office:text/text:p")) {
        auto bm = p.node().child("text:bookmark");
        seen.push_back(bm ? std::string("@") + bm.attribute("text:name").as_string() : p.node().child_value());
    }
    // The pattern is label, bookmark, item, five times over after the title, so each item lands
    // below its own label and before the next one.
    EXPECT_EQ(seen, (std::vector<std::string>{"Quorvanta Report", "Anchor Scan Parameters", "@Bookmark1", "item 1",
                                              "Graphics", "@Bookmark2", "item 2", "Peak List", "@Bookmark3", "item 3",
                                              "Pattern List", "@Bookmark4", "item 4", "Document History",
                                              "@Bookmark5", "item 5"}));
    // The labels are paragraphs of a heading style that keeps them with their section.
    auto styles = Xml(Entry(dir_ / "out.odt", "styles.xml"));
    auto heading = styles.select_node("//style:style[@style:name='Heading']").node();
    ASSERT_TRUE(heading);
    // Without keep-with-next a label could be left at the foot of a page while its section starts
    // on the next one.
    EXPECT_STREQ(heading.child("style:paragraph-properties").attribute("fo:keep-with-next").as_string(), "always");
    EXPECT_STREQ(heading.child("style:text-properties").attribute("fo:font-weight").as_string(), "bold");

    // Where LibreOffice is installed, the word processor shows each label above its section.
    QV_REQUIRE_OFFICE_OR_SKIP();
    const std::string folder = dir_.string();
    // HOME points into the test's folder so that LibreOffice keeps its profile there, away from
    // the user's own, and TearDown removes it. The steps are joined with &&, so a failed
    // conversion also gives a nonzero status.
    const std::string command = "cd '" + folder + "' && HOME='" + folder +
                                "' soffice --headless --convert-to pdf out.odt >/dev/null 2>&1 && pdftotext out.pdf out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir_ / "out.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::size_t at = 0;
    for (const char* expected : {"Anchor Scan Parameters", "item 1", "Graphics", "item 2", "Peak List", "item 3",
                                 "Pattern List", "item 4", "Document History", "item 5"}) {
        // Each search starts at the previous find, so the texts must appear in this order and not
        // merely somewhere in the output.
        at = text.find(expected, at);
        ASSERT_NE(at, std::string::npos) << expected << "\n" << text;
    }
}

}  // namespace
}  // namespace qv
