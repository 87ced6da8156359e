/*
 * Fills a word-processor template with a report's blocks and writes the result as a new document.
 * The template's zip package is read whole into memory, its kind is told from its content, and the
 * main XML part is edited by one of two writers, for OpenDocument text or for Office Open XML.
 * Each writer looks up an item's bookmark, inserts the blocks behind it and notes the picture
 * files it needs; the package's lists of parts are then brought into line with them. The package
 * is assembled in memory and replaces the target last.
 */
#include "reports/WordDocument.h"

#include <algorithm>
#include <string_view>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "core/AtomicFile.h"
#include "core/Cp1252.h"
#include "core/Paths.h"
#include "reports/ZipLibrary.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Compared with the template's mimetype entry, with or without "-template" at the end, and written
// as the type of the finished document.
constexpr const char* kOdtMime = "application/vnd.oasis.opendocument.text";
// The content type of the main part tells a document from a template. Only these two types are
// accepted as Office Open XML, and the template type is turned into the document type on writing.
constexpr const char* kDocxMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* kDotxMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
constexpr const char* kImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// A template is a small document; anything that claims more is refused before it is unpacked.
constexpr zip_uint64_t kMaxEntryBytes = 64u << 20;
// For the whole package: five entries of 60 MiB each pass the limit for one entry, but the fifth
// brings the sum to 300 MiB and the template is refused.
constexpr zip_uint64_t kMaxTotalBytes = 256u << 20;

// One file of the package, held uncompressed in memory; Name is its full path inside the zip, with
// "/" between folders.
struct ZipEntry {
    std::string Name;
    std::string Bytes;
    bool Stored = false;  // kept uncompressed
};

// The package in the order of its entries, which WritePackage keeps; the OpenDocument branch
// relies on that to put the mimetype first.
struct Package {
    std::vector<ZipEntry> Entries;

    // The first entry of exactly that name, case included. The pointer holds only until an entry
    // is added, because a growing vector may move its elements.
    ZipEntry* Find(const std::string& name) {
        for (auto& e : Entries)
            if (e.Name == name) return &e;
        return nullptr;
    }
};

// Closes a zip opened for reading by discarding it, which writes nothing back. The library pointer
// comes along because the zip functions are reached through it.
struct ZipCloser {
    const ZipLibrary* zl;
    void operator()(zip_t* z) const {
        if (z) zl->zip_discard(z);
    }
};

// Reads every entry of a zip file; nothing when it is not a readable zip.
std::optional<Package> ReadPackage(const fs::path& file, std::string& why) {
    const ZipLibrary* zl = LoadZipLibrary(why);
    if (!zl) return std::nullopt;
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zl->zip_open(file.c_str(), ZIP_RDONLY, &err), ZipCloser{zl});
    if (!z) {
        // zip_open gives back only a number, so an error object is made from it to get the
        // message. The text belongs to that object and has to be copied into why before
        // zip_error_fini.
        zip_error_t ze;
        zl->zip_error_init_with_code(&ze, err);
        why = zl->zip_error_strerror(&ze);
        zl->zip_error_fini(&ze);
        return std::nullopt;
    }
    Package pkg;
    zip_uint64_t total = 0;
    const zip_int64_t count = zl->zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zl->zip_stat_init(&st);
        // Name and size are both used below, so a single entry for which the library cannot tell
        // them makes the whole template unreadable.
        if (zl->zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            why = "unreadable entry";
            return std::nullopt;
        }
        // The sum cannot wrap unnoticed: it was at most 256 MiB before, and a size large enough to
        // wrap it also fails the test of the single entry. Both tests come before memory is set
        // aside for the entry.
        total += st.size;
        if (st.size > kMaxEntryBytes || total > kMaxTotalBytes) {
            why = "entry too large";
            return std::nullopt;
        }
        ZipEntry e;
        e.Name = st.name;
        // An entry whose method is unknown counts as compressed. Office Open XML packages keep
        // this flag for the write; the OpenDocument branch sets it anew.
        e.Stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
        e.Bytes.resize(static_cast<std::size_t>(st.size));
        zip_file_t* f = zl->zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (!f) {
            why = zl->zip_strerror(z.get());
            return std::nullopt;
        }
        // The stated size must come back exactly; a shorter read or an error means damage. An
        // empty entry is not read and passes with 0 bytes.
        const zip_int64_t got = st.size ? zl->zip_fread(f, e.Bytes.data(), st.size) : 0;
        zl->zip_fclose(f);
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            why = "damaged entry \"" + e.Name + "\"";
            return std::nullopt;
        }
        pkg.Entries.push_back(std::move(e));
    }
    return pkg;
}

// The zip file holding Entries in their order, built in memory.
std::optional<std::string> WritePackage(const Package& pkg, std::string& why) {
    const ZipLibrary* zl = LoadZipLibrary(why);
    if (!zl) return std::nullopt;
    zip_error_t ze;
    zl->zip_error_init(&ze);
    zip_source_t* mem = zl->zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!mem) {
        why = zl->zip_error_strerror(&ze);
        zl->zip_error_fini(&ze);
        return std::nullopt;
    }
    // The zip takes over one reference to the buffer and drops it when closed. The extra reference
    // keeps the buffer alive, so that the finished bytes can be read from it afterwards.
    zl->zip_source_keep(mem);
    zip_t* z = zl->zip_open_from_source(mem, ZIP_TRUNCATE, &ze);
    if (!z) {
        why = zl->zip_error_strerror(&ze);
        zl->zip_error_fini(&ze);
        zl->zip_source_free(mem);
        return std::nullopt;
    }
    zl->zip_error_fini(&ze);
    bool ok = true;
    for (const auto& e : pkg.Entries) {
        // The bytes are not copied (the closing 0 leaves them owned by pkg) and are read only in
        // zip_close, so pkg must stay unchanged until then.
        zip_source_t* src = zl->zip_source_buffer(z, e.Bytes.data(), e.Bytes.size(), 0);
        const zip_int64_t idx = src ? zl->zip_file_add(z, e.Name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // zip_file_add takes the source over only when it succeeds; after a failure it still
            // has to be freed here.
            if (src) zl->zip_source_free(src);
            ok = false;
            break;
        }
        zl->zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), e.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // A fixed time in place of the clock, so the entry times do not differ from run to run.
        zl->zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), 0, 0);
    }
    // zip_close does the compressing and can fail; the zip then stays open and has to be
    // discarded. After an entry has failed above, the close is not tried at all.
    if (!ok || zl->zip_close(z) != 0) {
        why = zl->zip_strerror(z);
        zl->zip_discard(z);
        zl->zip_source_free(mem);
        return std::nullopt;
    }
    std::string out;
    zip_stat_t st;
    zl->zip_stat_init(&st);
    // After the close the buffer holds the whole zip. Its size is asked first so that the string
    // can be sized, and a short read makes the result void.
    if (zl->zip_source_stat(mem, &st) == 0 && zl->zip_source_open(mem) == 0) {
        out.resize(static_cast<std::size_t>(st.size));
        const zip_int64_t got = zl->zip_source_read(mem, out.data(), st.size);
        zl->zip_source_close(mem);
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) ok = false;
    } else {
        ok = false;
    }
    zl->zip_source_free(mem);
    if (!ok) {
        why = "the package could not be assembled";
        return std::nullopt;
    }
    return out;
}

// Takes blanks, tabs and line ends off both ends, so a mimetype entry with a closing line feed is
// still recognised. base() gives the position just after the last character to keep.
std::string Trim(std::string s) {
    const auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// The main document part of an Office Open XML package and whether it is a template; nothing when
// the package is not a word-processing one.
std::optional<std::pair<std::string, bool>> OoxmlMainPart(const std::string& contentTypes) {
    pugi::xml_document doc;
    if (!doc.load_buffer(contentTypes.data(), contentTypes.size())) return std::nullopt;
    for (auto o : doc.document_element().children()) {
        // The main part is looked for among the Override elements, which name single parts; the
        // first one with a known type wins.
        if (std::string(o.name()) != "Override") continue;
        const std::string type = o.attribute("ContentType").as_string();
        if (type != kDocxMain && type != kDotxMain) continue;
        std::string part = o.attribute("PartName").as_string();
        // Part names start with "/", zip entry names do not: "/word/document.xml" becomes
        // "word/document.xml".
        if (!part.empty() && part[0] == '/') part.erase(0, 1);
        if (part.empty()) return std::nullopt;
        return std::make_pair(part, type == kDotxMain);
    }
    return std::nullopt;
}

// A package with a mimetype entry is judged by that entry: any other type there means None,
// without a look at the Office Open XML side. The part holding the text must be present too, and
// ItemsInto relies on that.
TWordTemplateKind KindOf(Package& pkg) {
    if (const ZipEntry* m = pkg.Find("mimetype")) {
        const std::string mime = Trim(m->Bytes);
        if (mime == kOdtMime || mime == std::string(kOdtMime) + "-template")
            return pkg.Find("content.xml") ? TWordTemplateKind::OpenDocument : TWordTemplateKind::None;
        return TWordTemplateKind::None;
    }
    if (const ZipEntry* ct = pkg.Find("[Content_Types].xml")) {
        const auto main = OoxmlMainPart(ct->Bytes);
        if (main && pkg.Find(main->first)) return TWordTemplateKind::OfficeOpenXml;
    }
    return TWordTemplateKind::None;
}

// A text of the report as XML character data in UTF-8. The texts are record text
// (Windows-1252), but the scan names among them are file names of the system, already UTF-8: a
// text that is well-formed UTF-8 is taken as such (Windows-1252 text beyond ASCII hardly ever
// is), as the program's windows show it; any other is converted. The control characters below
// the blank other than tab, line feed and carriage return (padding NULs and end-of-file marks of
// instrument headers) have no place in XML 1.0, not even as references: a word processor refuses
// a document holding one, so they are left out.
std::string ToXmlText(const std::string& cp1252) {
    std::string text = RecordTextToUtf8(cp1252);
    // The cast matters where char is signed: bytes from 0x80 up, which make up the UTF-8
    // characters beyond ASCII, would be negative there and be removed as well.
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; });
    return text;
}

std::string Serialize(const pugi::xml_document& doc) {
    // The raw format adds no indentation or line breaks; white space put between the pieces of a
    // paragraph could show up as text in the document.
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// Declares a namespace on the root element unless the prefix is declared there already.
void EnsureNamespace(pugi::xml_node root, const char* prefix, const char* uri) {
    // Only the root element is looked at, and a prefix found there keeps its URI. pugixml compares
    // names as plain text, prefix included, so the writers find and create elements under these
    // fixed prefixes.
    const std::string attr = std::string("xmlns:") + prefix;
    if (!root.attribute(attr.c_str())) root.append_attribute(attr.c_str()) = uri;
}

// A length in inches with four decimals, whatever the locale.
std::string Points(double pt) {
    // Takes points and divides by the 72 of an inch: 150 becomes "2.0833in".
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, pt / 72.0, std::chars_format::fixed, 4);
    return std::string(buf, r.ptr) + "in";
}

// --------------------------------------------------------------------------------------------
// OpenDocument text

class OdfWriter {
public:
    // Keeps references, so the document and the package must outlive the writer.
    OdfWriter(pugi::xml_document& content, Package& pkg) : content_(content), pkg_(pkg) {}

    // Has to run once before Write, whose paragraphs and cells refer to the styles made here by
    // name; a second run would add the styles twice.
    void Prepare() {
        auto root = content_.document_element();
        EnsureNamespace(root, "office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0");
        EnsureNamespace(root, "style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0");
        EnsureNamespace(root, "text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0");
        EnsureNamespace(root, "table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0");
        EnsureNamespace(root, "draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
        EnsureNamespace(root, "fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
        EnsureNamespace(root, "xlink", "http://www.w3.org/1999/xlink");
        EnsureNamespace(root, "svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
        auto styles = root.child("office:automatic-styles");
        if (!styles) {
            // The format puts the automatic styles ahead of the body, so a missing element is
            // inserted there and not at the end.
            auto body = root.child("office:body");
            styles = body ? root.insert_child_before("office:automatic-styles", body)
                          : root.append_child("office:automatic-styles");
        }
        // Adds a paragraph style and returns its node, so that the caller can append text
        // properties behind the paragraph properties. A null align leaves the alignment out of the
        // style.
        auto para = [&](const char* name, const char* align) {
            auto s = styles.append_child("style:style");
            s.append_attribute("style:name") = name;
            s.append_attribute("style:family") = "paragraph";
            auto p = s.append_child("style:paragraph-properties");
            if (align) p.append_attribute("fo:text-align") = align;
            return s;
        };
        auto heading = para("QvHeading", nullptr);
        auto ht = heading.append_child("style:text-properties");
        ht.append_attribute("fo:font-weight") = "bold";
        ht.append_attribute("style:text-underline-style") = "solid";
        ht.append_attribute("style:text-underline-width") = "auto";
        ht.append_attribute("style:text-underline-color") = "font-color";
        // A relative size: headings follow the text size of the template instead of having one of
        // their own.
        ht.append_attribute("style:font-size-rel") = "2pt";
        auto label = para("QvLabelLine", nullptr);
        auto stops = label.child("style:paragraph-properties").append_child("style:tab-stops");
        auto stop = stops.append_child("style:tab-stop");
        // Where the value of a label line starts; the text:tab written between label and value
        // runs up to this stop.
        stop.append_attribute("style:position") = Points(150).c_str();
        stop.append_attribute("style:type") = "left";
        // Both styles set the same fixed-pitch font, which keeps the columns of blank-padded lines
        // under each other; the header style adds the underline.
        for (const char* name : {"QvFixed", "QvFixedHeader"}) {
            auto t = para(name, nullptr).append_child("style:text-properties");
            t.append_attribute("fo:font-family") = "'Courier New'";
            t.append_attribute("style:font-family-generic") = "modern";
            t.append_attribute("style:font-pitch") = "fixed";
            if (std::string(name) == "QvFixedHeader") {
                t.append_attribute("style:text-underline-style") = "solid";
                t.append_attribute("style:text-underline-width") = "auto";
                t.append_attribute("style:text-underline-color") = "font-color";
            }
        }
        // These three names are the ones AlignStyle returns; a name changed on one side only would
        // leave cells without their alignment.
        para("QvLeft", "start");
        para("QvCentre", "center");
        para("QvRight", "end");
        // Given to a cell only when its table asks for borders.
        auto cell = styles.append_child("style:style");
        cell.append_attribute("style:name") = "QvCellBorder";
        cell.append_attribute("style:family") = "table-cell";
        auto cp = cell.append_child("style:table-cell-properties");
        cp.append_attribute("fo:border") = "0.5pt solid #000000";
        cp.append_attribute("fo:padding") = "0.02in";
    }

    // The paragraph (text:p or text:h) holding the bookmark Name; nothing when there is none.
    pugi::xml_node FindBookmarkParagraph(const std::string& name) {
        // Point bookmarks are searched before ranges, so with one of each under the same name the
        // point wins. The name is compared in the loop and not put into the XPath, so quotes in it
        // need no escaping.
        auto body = content_.document_element().child("office:body").child("office:text");
        pugi::xml_node found;
        for (const char* tag : {"text:bookmark", "text:bookmark-start"}) {
            const std::string xpath = std::string(".//") + tag;
            for (auto n : body.select_nodes(xpath.c_str())) {
                if (n.node().attribute("text:name").as_string() == name) {
                    found = n.node();
                    break;
                }
            }
            if (found) break;
        }
        // Climbs from the bookmark to the paragraph or heading around it. A bookmark outside both
        // yields nothing, and the caller then skips the item.
        for (auto p = found; p; p = p.parent()) {
            const std::string tag = p.name();
            if (tag != "text:p" && tag != "text:h") continue;
            // A list item holds paragraphs and lists only: a bookmark in a list writes after the
            // whole list.
            pugi::xml_node after = p;
            // With a list inside a list the climb goes on through items and lists, so after ends
            // as the outermost list; the first other element, such as a table cell, stops it.
            for (auto up = p.parent(); up; up = up.parent()) {
                const std::string name = up.name();
                if (name == "text:list") after = up;
                else if (name != "text:list-item" && name != "text:list-header") break;
            }
            return after;
        }
        return {};
    }

    // Writes Blocks after the node After; returns the last node written.
    pugi::xml_node Write(pugi::xml_node after, const std::vector<TReportBlock>& blocks) {
        // Each block goes behind the node that the block before it returned, which keeps their
        // order. The bookmark's own paragraph stays in place, and without blocks the start node
        // comes back unchanged.
        auto parent = after.parent();
        for (const auto& b : blocks) after = WriteBlock(parent, after, b);
        return after;
    }

private:
    pugi::xml_node NewParagraph(pugi::xml_node parent, pugi::xml_node after, const char* tag, const char* style) {
        auto p = parent.insert_child_after(tag, after);
        if (style) p.append_attribute("text:style-name") = style;
        return p;
    }

    // Appends text to a paragraph: runs of blanks as text:s, tabs as text:tab, so the layout of
    // fixed-width lines survives the white-space rules of the format.
    static void AppendText(pugi::xml_node p, const std::string& cp1252) {
        const std::string text = ToXmlText(cp1252);
        // Plain characters gather here and go out as one text node when an element has to follow.
        // For "a  b" that gives the text "a", a text:s with a text:c of 2 and the text "b"; the
        // single blank in "a b" stays in the run.
        std::string run;
        auto flush = [&] {
            if (!run.empty()) p.append_child(pugi::node_pcdata).set_value(run.c_str());
            run.clear();
        };
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (c == '\t') {
                flush();
                p.append_child("text:tab");
                ++i;
            } else if (c == '\n' || c == '\r') {
                flush();
                p.append_child("text:line-break");
                // A carriage return with its line feed counts as one break.
                i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            } else if (c == ' ' && (i == 0 || i + 1 == text.size() || text[i + 1] == ' ')) {
                // A leading, trailing or repeated blank: count the run.
                std::size_t n = 0;
                while (i + n < text.size() && text[i + n] == ' ') ++n;
                flush();
                auto s = p.append_child("text:s");
                // Without text:c the element stands for one blank.
                if (n > 1) s.append_attribute("text:c") = static_cast<unsigned>(n);
                i += n;
            } else {
                run += c;
                ++i;
            }
        }
        flush();
    }

    static const char* AlignStyle(TReportAlign a) {
        switch (a) {
            case TReportAlign::Centre: return "QvCentre";
            case TReportAlign::Right: return "QvRight";
            case TReportAlign::Left: break;
        }
        return "QvLeft";
    }

    // Returns the last node it wrote, which the next block has to follow. A kind outside the cases
    // writes nothing and returns after.
    pugi::xml_node WriteBlock(pugi::xml_node parent, pugi::xml_node after, const TReportBlock& b) {
        switch (b.Kind) {
            case TReportBlockKind::Heading: {
                auto h = NewParagraph(parent, after, "text:h", "QvHeading");
                h.append_attribute("text:outline-level") = 2;
                AppendText(h, b.Text);
                return h;
            }
            case TReportBlockKind::Paragraph: {
                auto p = NewParagraph(parent, after, "text:p", nullptr);
                AppendText(p, b.Text);
                return p;
            }
            case TReportBlockKind::LabelLine: {
                auto p = NewParagraph(parent, after, "text:p", "QvLabelLine");
                // Label and value are appended apart, so blanks at the end of the label and at the
                // start of the value become text:s elements and are kept.
                AppendText(p, b.Label);
                p.append_child("text:tab");
                AppendText(p, b.Value);
                return p;
            }
            case TReportBlockKind::FixedTable: {
                // Each line becomes a paragraph of its own. p moves along, so that a line goes
                // behind the one before it, and a table without lines ends with its header.
                auto p = NewParagraph(parent, after, "text:p", "QvFixedHeader");
                AppendText(p, b.HeaderLine);
                for (const auto& line : b.Lines) {
                    p = NewParagraph(parent, p, "text:p", "QvFixed");
                    AppendText(p, line);
                }
                return p;
            }
            case TReportBlockKind::Table: return WriteTable(parent, after, b);
            case TReportBlockKind::Picture: {
                auto p = NewParagraph(parent, after, "text:p", nullptr);
                // One counter numbers part and frame alike: the first picture is
                // "Pictures/QvPicture1.png" in a frame named "QvPicture1".
                const std::string part = "Pictures/QvPicture" + std::to_string(++pictures_) + ".png";
                pkg_.Entries.push_back({part, std::string(b.Png.begin(), b.Png.end()), false});
                // Remembered for the manifest, which ItemsInto completes after the last item is
                // written.
                pictureParts_.push_back(part);
                auto frame = p.append_child("draw:frame");
                frame.append_attribute("draw:name") = ("QvPicture" + std::to_string(pictures_)).c_str();
                frame.append_attribute("text:anchor-type") = "as-char";
                // At 96 dpi a pixel is 0.75 pt: 96 pixels are 72 pt and give "1.0000in".
                frame.append_attribute("svg:width") = Points(b.WidthPx * 0.75).c_str();
                frame.append_attribute("svg:height") = Points(b.HeightPx * 0.75).c_str();
                frame.append_attribute("draw:z-index") = 0;
                auto img = frame.append_child("draw:image");
                img.append_attribute("xlink:href") = part.c_str();
                img.append_attribute("xlink:type") = "simple";
                img.append_attribute("xlink:show") = "embed";
                img.append_attribute("xlink:actuate") = "onLoad";
                return p;
            }
        }
        return after;
    }

    pugi::xml_node WriteTable(pugi::xml_node parent, pugi::xml_node after, const TReportBlock& b) {
        // The heading row sets the number of columns, at least one, and data rows are fitted to
        // it: with three headings, a row of two texts gets an empty third cell, and a fourth text
        // would be left out.
        const std::size_t columns = std::max<std::size_t>(1, b.Header.size());
        auto t = parent.insert_child_after("table:table", after);
        t.append_attribute("table:name") = ("QvTable" + std::to_string(++tables_)).c_str();
        auto col = t.append_child("table:table-column");
        col.append_attribute("table:number-columns-repeated") = static_cast<unsigned>(columns);
        auto cellOf = [&](pugi::xml_node row, const std::string& text, TReportAlign align) {
            auto c = row.append_child("table:table-cell");
            if (b.Borders) c.append_attribute("table:style-name") = "QvCellBorder";
            c.append_attribute("office:value-type") = "string";
            auto p = c.append_child("text:p");
            p.append_attribute("text:style-name") = AlignStyle(align);
            AppendText(p, text);
        };
        // Rows inside table-header-rows are repeated at the top of each page the table runs on to.
        auto header = t.append_child("table:table-header-rows").append_child("table:table-row");
        // A column without a stated alignment is centred in the heading and left-aligned in the
        // data rows.
        for (std::size_t c = 0; c < columns; ++c)
            cellOf(header, c < b.Header.size() ? b.Header[c] : std::string(),
                   c < b.HeaderAlign.size() ? b.HeaderAlign[c] : TReportAlign::Centre);
        for (const auto& r : b.Rows) {
            auto row = t.append_child("table:table-row");
            for (std::size_t c = 0; c < columns; ++c)
                cellOf(row, c < r.size() ? r[c] : std::string(), c < b.Align.size() ? b.Align[c] : TReportAlign::Left);
        }
        return t;
    }

public:
    // The part names of the pictures written so far, in order, for ItemsInto to read after the
    // last Write.
    std::vector<std::string> pictureParts_;

private:
    pugi::xml_document& content_;
    Package& pkg_;
    int pictures_ = 0;
    int tables_ = 0;
};

// --------------------------------------------------------------------------------------------
// Office Open XML

class OoxmlWriter {
public:
    OoxmlWriter(pugi::xml_document& doc, Package& pkg) : doc_(doc), pkg_(pkg) {}

    // Only prefixes are needed here: this writer puts its formatting directly on paragraphs, runs
    // and tables and adds no named styles. Without the declarations the elements it inserts would
    // make the part invalid XML for a reader that knows namespaces.
    void Prepare() {
        auto root = doc_.document_element();
        EnsureNamespace(root, "w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
        EnsureNamespace(root, "r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        EnsureNamespace(root, "wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
        EnsureNamespace(root, "a", "http://schemas.openxmlformats.org/drawingml/2006/main");
        EnsureNamespace(root, "pic", "http://schemas.openxmlformats.org/drawingml/2006/picture");
    }

    // The paragraph holding the bookmark, or the bookmark start itself when it stands between
    // paragraphs; nothing when the document lacks it.
    pugi::xml_node FindBookmarkParagraph(const std::string& name) {
        auto body = doc_.document_element().child("w:body");
        // The first bookmark of the name wins. One inside a table cell leads to the paragraph in
        // that cell, so its blocks stay in the cell.
        for (auto n : body.select_nodes(".//w:bookmarkStart")) {
            if (n.node().attribute("w:name").as_string() != name) continue;
            for (auto p = n.node(); p; p = p.parent())
                if (std::string(p.name()) == "w:p") return p;
            return n.node();
        }
        return {};
    }

    pugi::xml_node Write(pugi::xml_node after, const std::vector<TReportBlock>& blocks) {
        auto parent = after.parent();
        for (const auto& b : blocks) after = WriteBlock(parent, after, b);
        // A table cell, and the body before its section properties, must end in a paragraph: a
        // table written last there gets an empty one after it.
        if (std::string(after.name()) == "w:tbl") {
            // Text nodes are passed over, because ParsePart keeps the white space between
            // elements.
            auto next = after.next_sibling();
            while (next && next.type() != pugi::node_element) next = next.next_sibling();
            // The added paragraph becomes the node returned, so the next item of this bookmark
            // follows it and not the table.
            if (!next || std::string(next.name()) == "w:sectPr") after = parent.insert_child_after("w:p", after);
        }
        return after;
    }

    // The relationships added for the pictures: id and target.
    std::vector<std::pair<std::string, std::string>> Images;

private:
    static void AppendRun(pugi::xml_node p, const std::string& cp1252, bool bold, bool underline, bool fixed,
                          bool larger) {
        auto r = p.append_child("w:r");
        // Without a flag the run gets no properties and takes the template's default look.
        if (bold || underline || fixed || larger) {
            auto pr = r.append_child("w:rPr");
            if (fixed) {
                auto f = pr.append_child("w:rFonts");
                for (const char* a : {"w:ascii", "w:hAnsi", "w:cs"}) f.append_attribute(a) = "Courier New";
            }
            if (bold) pr.append_child("w:b");
            if (underline) pr.append_child("w:u").append_attribute("w:val") = "single";
            // w:sz counts half points, so 24 is 12 pt.
            if (larger) pr.append_child("w:sz").append_attribute("w:val") = 24;
        }
        // Tabs become w:tab, the rest w:t with its blanks kept.
        const std::string text = ToXmlText(cp1252);
        // A label, a tab and a value give w:t, w:tab and w:t in one run. After a tab at the very
        // end, start equals the size; the empty rest writes nothing and ends the loop.
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t tab = text.find('\t', start);
            const std::string run = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (!run.empty()) {
                auto t = r.append_child("w:t");
                // Without this attribute blanks at either end of the text may be dropped, and
                // fixed-width columns would shift.
                t.append_attribute("xml:space") = "preserve";
                t.append_child(pugi::node_pcdata).set_value(run.c_str());
            }
            if (tab == std::string::npos) break;
            r.append_child("w:tab");
            start = tab + 1;
        }
    }

    pugi::xml_node NewParagraph(pugi::xml_node parent, pugi::xml_node after) {
        return parent.insert_child_after("w:p", after);
    }

    static const char* Jc(TReportAlign a) {
        switch (a) {
            case TReportAlign::Centre: return "center";
            case TReportAlign::Right: return "right";
            case TReportAlign::Left: break;
        }
        return "left";
    }

    pugi::xml_node WriteBlock(pugi::xml_node parent, pugi::xml_node after, const TReportBlock& b) {
        switch (b.Kind) {
            case TReportBlockKind::Heading: {
                auto p = NewParagraph(parent, after);
                auto pr = p.append_child("w:pPr");
                // Keeps the heading on the same page as the paragraph after it.
                pr.append_child("w:keepNext");
                // Levels count from 0 here, so 1 is the second level, the same as
                // text:outline-level 2 in the OpenDocument writer.
                pr.append_child("w:outlineLvl").append_attribute("w:val") = 1;
                AppendRun(p, b.Text, true, true, false, true);
                return p;
            }
            case TReportBlockKind::Paragraph: {
                auto p = NewParagraph(parent, after);
                AppendRun(p, b.Text, false, false, false, false);
                return p;
            }
            case TReportBlockKind::LabelLine: {
                auto p = NewParagraph(parent, after);
                // Paragraph properties have to come first in w:p, so they are added before the
                // run.
                auto tab = p.append_child("w:pPr").append_child("w:tabs").append_child("w:tab");
                tab.append_attribute("w:val") = "left";
                // Gives 3000, the same place as the tab stop of the OpenDocument label style.
                tab.append_attribute("w:pos") = 150 * 20;  // twentieths of a point
                AppendRun(p, b.Label + "\t" + b.Value, false, false, false, false);
                return p;
            }
            case TReportBlockKind::FixedTable: {
                auto p = NewParagraph(parent, after);
                AppendRun(p, b.HeaderLine, false, true, true, false);
                for (const auto& line : b.Lines) {
                    p = NewParagraph(parent, p);
                    AppendRun(p, line, false, false, true, false);
                }
                return p;
            }
            case TReportBlockKind::Table: return WriteTable(parent, after, b);
            case TReportBlockKind::Picture: return WritePicture(parent, after, b);
        }
        return after;
    }

    pugi::xml_node WriteTable(pugi::xml_node parent, pugi::xml_node after, const TReportBlock& b) {
        // The column count and the fitting of rows follow the same rule as in the OpenDocument
        // table: short rows are filled with empty cells, surplus texts are left out.
        const std::size_t columns = std::max<std::size_t>(1, b.Header.size());
        auto t = parent.insert_child_after("w:tbl", after);
        auto pr = t.append_child("w:tblPr");
        auto w = pr.append_child("w:tblW");
        // A width of 0 with the type "auto" leaves the width to the word processor.
        w.append_attribute("w:w") = 0;
        w.append_attribute("w:type") = "auto";
        if (b.Borders) {
            auto borders = pr.append_child("w:tblBorders");
            for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
                auto e = borders.append_child(side);
                e.append_attribute("w:val") = "single";
                // Border widths count eighths of a point: 4 is half a point, as in the
                // OpenDocument cell style.
                e.append_attribute("w:sz") = 4;
                e.append_attribute("w:space") = 0;
                e.append_attribute("w:color") = "000000";
            }
        }
        pr.append_child("w:tblLayout").append_attribute("w:type") = "autofit";
        auto grid = t.append_child("w:tblGrid");
        for (std::size_t c = 0; c < columns; ++c) grid.append_child("w:gridCol");
        auto row = [&](const std::vector<std::string>& cells, const std::vector<TReportAlign>& align,
                       TReportAlign fallback, bool heading) {
            auto tr = t.append_child("w:tr");
            // Marks the row as a heading to be repeated on each page the table runs on to.
            if (heading) tr.append_child("w:trPr").append_child("w:tblHeader");
            for (std::size_t c = 0; c < columns; ++c) {
                auto tc = tr.append_child("w:tc");
                auto tw = tc.append_child("w:tcPr").append_child("w:tcW");
                tw.append_attribute("w:w") = 0;
                tw.append_attribute("w:type") = "auto";
                // A cell must hold at least one paragraph, so an empty text gets one as well.
                auto p = tc.append_child("w:p");
                p.append_child("w:pPr").append_child("w:jc").append_attribute("w:val") =
                    Jc(c < align.size() ? align[c] : fallback);
                AppendRun(p, c < cells.size() ? cells[c] : std::string(), heading, false, false, false);
            }
        };
        row(b.Header, b.HeaderAlign, TReportAlign::Centre, true);
        for (const auto& r : b.Rows) row(r, b.Align, TReportAlign::Left, false);
        // The paragraph that may have to follow a table is added by Write, once the last block is
        // in place.
        return t;
    }

    pugi::xml_node WritePicture(pugi::xml_node parent, pugi::xml_node after, const TReportBlock& b) {
        // Images grows by one with each picture, so its size gives the next number: the first
        // picture has the id "rIdQvPicture1" and the target "media/QvPicture1.png", relative to
        // the folder of the main part.
        const int n = static_cast<int>(Images.size()) + 1;
        const std::string id = "rIdQvPicture" + std::to_string(n);
        const std::string target = "media/QvPicture" + std::to_string(n) + ".png";
        Images.emplace_back(id, target);
        // Kept aside and put into the package by ItemsInto only after the main part is stored:
        // adding an entry now could move the one ItemsInto holds a pointer to.
        pictureBytes_.emplace_back(target, std::string(b.Png.begin(), b.Png.end()));
        // 9525 EMU to a pixel at 96 dpi.
        const long long cx = static_cast<long long>(std::max(0, b.WidthPx)) * 9525;
        // An inch is 914400 EMU, which is 96 * 9525. The product is taken in long long, as a
        // 32-bit int would overflow beyond 225457 pixels; negative sizes count as 0.
        const long long cy = static_cast<long long>(std::max(0, b.HeightPx)) * 9525;
        const std::string name = "QvPicture" + std::to_string(n);
        auto p = NewParagraph(parent, after);
        auto inl = p.append_child("w:r").append_child("w:drawing").append_child("wp:inline");
        for (const char* a : {"distT", "distB", "distL", "distR"}) inl.append_attribute(a) = 0;
        auto ext = inl.append_child("wp:extent");
        ext.append_attribute("cx") = cx;
        ext.append_attribute("cy") = cy;
        auto docPr = inl.append_child("wp:docPr");
        // Differs from picture to picture within the report: 4001, 4002 and so on.
        docPr.append_attribute("id") = 4000 + n;
        docPr.append_attribute("name") = name.c_str();
        auto graphic = inl.append_child("a:graphic");
        auto data = graphic.append_child("a:graphicData");
        data.append_attribute("uri") = "http://schemas.openxmlformats.org/drawingml/2006/picture";
        auto pic = data.append_child("pic:pic");
        auto nv = pic.append_child("pic:nvPicPr");
        auto cNvPr = nv.append_child("pic:cNvPr");
        cNvPr.append_attribute("id") = 0;
        cNvPr.append_attribute("name") = (name + ".png").c_str();
        nv.append_child("pic:cNvPicPr");
        auto fill = pic.append_child("pic:blipFill");
        // Refers to the relationship that ItemsInto adds under the same id; without that entry the
        // picture would lead to no file.
        fill.append_child("a:blip").append_attribute("r:embed") = id.c_str();
        fill.append_child("a:stretch").append_child("a:fillRect");
        auto sp = pic.append_child("pic:spPr");
        auto xfrm = sp.append_child("a:xfrm");
        auto off = xfrm.append_child("a:off");
        off.append_attribute("x") = 0;
        off.append_attribute("y") = 0;
        auto ext2 = xfrm.append_child("a:ext");
        // The shape repeats the size given in wp:extent; both take it from cx and cy, so the two
        // agree.
        ext2.append_attribute("cx") = cx;
        ext2.append_attribute("cy") = cy;
        auto geom = sp.append_child("a:prstGeom");
        geom.append_attribute("prst") = "rect";
        geom.append_child("a:avLst");
        return p;
    }

public:
    // Target and PNG bytes of each picture, in the order of Images. ItemsInto moves the bytes out,
    // so they can be taken once.
    std::vector<std::pair<std::string, std::string>> pictureBytes_;

private:
    pugi::xml_document& doc_;
    Package& pkg_;
};

// --------------------------------------------------------------------------------------------

struct Failure {
    // The whole message, ready for the user. ParsePart and ItemsInto throw it, and
    // WriteWordDocument catches it and returns it as the error of the result.
    std::string Text;
};

// Parses one XML part, or throws a Failure naming the template and the entry when the part is not
// well formed or has no root element.
pugi::xml_document ParsePart(const ZipEntry& entry, const fs::path& templ) {
    pugi::xml_document doc;
    // Text nodes of white space alone are kept, because one can be the real blank between two
    // words of the template. The declaration is kept so that it is written back with the part.
    const auto r = doc.load_buffer(entry.Bytes.data(), entry.Bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration);
    if (!r || !doc.document_element())
        throw Failure{"MS Word Template: \"" + templ.string() + "\" is damaged (" + entry.Name + ": " +
                      r.description() + ")"};
    return doc;
}

// Writes the items into the main part and adjusts the rest of the package to match. kind must come
// from KindOf for this same package: the parts found there are used here without a null test. A
// failure leaves by throwing Failure, not through the returned string.
std::string ItemsInto(Package& pkg, TWordTemplateKind kind, const TReportSequence& seq, const fs::path& templ) {
    if (kind == TWordTemplateKind::OpenDocument) {
        ZipEntry* content = pkg.Find("content.xml");
        pugi::xml_document doc = ParsePart(*content, templ);
        if (!doc.document_element().child("office:body").child("office:text"))
            throw Failure{"MS Word Template: \"" + templ.string() + "\" is damaged (content.xml holds no text)"};
        OdfWriter w(doc, pkg);
        w.Prepare();
        std::map<std::string, pugi::xml_node> last;  // where the next item of a bookmark goes
        for (const auto& item : seq.Items) {
            // An item without blocks, or with a bookmark the template lacks, is left out without a
            // message.
            if (item.Blocks.empty()) continue;
            // A second item for the same bookmark goes behind the last node of the first. Looked
            // up from the bookmark again, it would land in front of the first.
            auto it = last.find(item.Bookmark);
            pugi::xml_node after = it != last.end() ? it->second : w.FindBookmarkParagraph(item.Bookmark);
            if (!after) continue;
            last[item.Bookmark] = w.Write(after, item.Blocks);
        }
        content->Bytes = Serialize(doc);

        // The package becomes a document: its mimetype first and stored, the manifest to match.
        ZipEntry* mime = pkg.Find("mimetype");
        // The template may carry the type ending in "-template"; what is written is a plain
        // document.
        mime->Bytes = kOdtMime;
        if (ZipEntry* manifest = pkg.Find("META-INF/manifest.xml")) {
            pugi::xml_document m = ParsePart(*manifest, templ);
            auto root = m.document_element();
            // The entry for "/" stands for the package itself and has to state the same type as
            // the mimetype entry.
            for (auto e : root.children("manifest:file-entry"))
                if (std::string(e.attribute("manifest:full-path").as_string()) == "/")
                    e.attribute("manifest:media-type").set_value(kOdtMime);
            // The manifest has to list the files of the package, so each new picture gets an
            // entry.
            for (const auto& part : w.pictureParts_) {
                auto e = root.append_child("manifest:file-entry");
                e.append_attribute("manifest:full-path") = part.c_str();
                e.append_attribute("manifest:media-type") = "image/png";
            }
            manifest->Bytes = Serialize(m);
        }
        // Stable, so the other entries keep the template's order. With the mimetype first and
        // uncompressed, a program can recognise the type from the first bytes of the file.
        std::stable_partition(pkg.Entries.begin(), pkg.Entries.end(),
                              [](const ZipEntry& e) { return e.Name == "mimetype"; });
        // The other entries are compressed, however the template held them.
        for (auto& e : pkg.Entries) e.Stored = e.Name == "mimetype";
        return {};
    }

    ZipEntry* types = pkg.Find("[Content_Types].xml");
    // The same lookup as in KindOf, which has already found both the part name and its entry.
    const auto main = OoxmlMainPart(types->Bytes);
    ZipEntry* mainPart = pkg.Find(main->first);
    pugi::xml_document doc = ParsePart(*mainPart, templ);
    if (!doc.document_element().child("w:body"))
        throw Failure{"MS Word Template: \"" + templ.string() + "\" is damaged (" + main->first + " holds no body)"};
    OoxmlWriter w(doc, pkg);
    w.Prepare();
    // Used as in the OpenDocument branch: items that share a bookmark follow one another in the
    // order of the sequence.
    std::map<std::string, pugi::xml_node> last;
    for (const auto& item : seq.Items) {
        if (item.Blocks.empty()) continue;
        auto it = last.find(item.Bookmark);
        pugi::xml_node after = it != last.end() ? it->second : w.FindBookmarkParagraph(item.Bookmark);
        if (!after) continue;
        last[item.Bookmark] = w.Write(after, item.Blocks);
    }
    mainPart->Bytes = Serialize(doc);

    // The main part's folder holds the pictures; its relationships part lists them.
    const auto slash = main->first.rfind('/');
    // For "word/document.xml" the folder is "word/" and the file "document.xml", so the
    // relationships are in "word/_rels/document.xml.rels".
    const std::string folder = slash == std::string::npos ? std::string() : main->first.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? main->first : main->first.substr(slash + 1);
    if (!w.Images.empty()) {
        const std::string relsName = folder + "_rels/" + file + ".rels";
        ZipEntry* rels = pkg.Find(relsName);
        pugi::xml_document r;
        // Existing relationships are kept and added to, since the template's own content refers to
        // them by id. A main part without any gets a new relationships part.
        if (rels) {
            r = ParsePart(*rels, templ);
        } else {
            auto root = r.append_child("Relationships");
            root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
            pkg.Entries.push_back({relsName, {}, false});
            rels = &pkg.Entries.back();
        }
        // The ids are the ones that the pictures in the main part refer to with r:embed.
        for (const auto& [id, target] : w.Images) {
            auto e = r.document_element().append_child("Relationship");
            e.append_attribute("Id") = id.c_str();
            e.append_attribute("Type") = kImageRel;
            e.append_attribute("Target") = target.c_str();
        }
        // Stored before the pictures are added, because growing Entries may move the entry that
        // rels points to.
        rels->Bytes = Serialize(r);
        for (auto& [target, bytes] : w.pictureBytes_) pkg.Entries.push_back({folder + target, std::move(bytes), false});
    }

    // The content types: the main part a document, PNG known.
    types = pkg.Find("[Content_Types].xml");
    // types had to be found anew: entries may have been added since the first lookup, and the old
    // pointer would no longer hold.
    pugi::xml_document t = ParsePart(*types, templ);
    auto root = t.document_element();
    bool hasPng = false;
    for (auto e : root.children()) {
        const std::string name = e.name();
        // The file gets the extension ".DOCX", so a main part still declared as a template would
        // contradict it.
        if (name == "Override" && std::string(e.attribute("ContentType").as_string()) == kDotxMain)
            e.attribute("ContentType").set_value(kDocxMain);
        if (name == "Default") {
            std::string ext = e.attribute("Extension").as_string();
            // Compared in lower case, so a declared "PNG" counts too and no second Default for the
            // same extension is added.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if (ext == "png") hasPng = true;
        }
    }
    if (!hasPng && !w.Images.empty()) {
        auto d = root.prepend_child("Default");
        d.append_attribute("Extension") = "png";
        d.append_attribute("ContentType") = "image/png";
    }
    types->Bytes = Serialize(t);
    return {};
}

}  // namespace

// Reads and unpacks the whole package to decide. A file that is missing, not a zip, damaged or
// over the size limits gives None, and the reason is dropped; WriteWordDocument reads the template
// again and reports it.
TWordTemplateKind DetectWordTemplate(const std::filesystem::path& Template) {
    std::error_code ec;
    if (!fs::is_regular_file(Template, ec)) return TWordTemplateKind::None;
    std::string why;
    auto pkg = ReadPackage(Template, why);
    return pkg ? KindOf(*pkg) : TWordTemplateKind::None;
}

// The result includes the dot, as ReplaceReportExtension appends it unchanged; None gives an empty
// text.
std::string WordDocumentExtension(TWordTemplateKind Kind) {
    switch (Kind) {
        case TWordTemplateKind::OpenDocument: return ".ODT";
        case TWordTemplateKind::OfficeOpenXml: return ".DOCX";
        case TWordTemplateKind::None: break;
    }
    return {};
}

std::filesystem::path TemporaryWordDocumentPath(TWordTemplateKind Kind) {
    std::error_code ec;
    const fs::path folder = TempFolder();
    const std::string extension = WordDocumentExtension(Kind);
    // Counts up to the first number whose file does not exist: with 1 and 2 taken, the path ends
    // in 3 and the extension.
    for (unsigned n = 1;; ++n) {
        fs::path candidate = folder / ("Quorvanta Report " + std::to_string(n) + extension);
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

// Target is not touched until the template has been read, filled and packed, so the returns before
// that leave an existing file as it was. The error text names the file concerned.
TWordWriteResult WriteWordDocument(const std::filesystem::path& Template, const TReportSequence& Sequence,
                                   const std::filesystem::path& Target) {
    const std::string templ = "MS Word Template: \"" + Template.string() + "\"";
    std::error_code ec;
    if (!fs::is_regular_file(Template, ec)) return {false, templ + " not found"};
    std::string why;
    auto pkg = ReadPackage(Template, why);
    if (!pkg) return {false, templ + " is not a word-processor template (" + why + ")"};
    const TWordTemplateKind kind = KindOf(*pkg);
    if (kind == TWordTemplateKind::None)
        return {false, templ + " is neither an OpenDocument text nor an Office Open XML document"};
    // Only Failure is caught; any other exception goes on to the caller.
    try {
        ItemsInto(*pkg, kind, Sequence, Template);
    } catch (const Failure& f) {
        return {false, f.Text};
    }
    auto bytes = WritePackage(*pkg, why);
    if (!bytes) return {false, "File \"" + Target.string() + "\" not written: " + why};
    // A folder of that name is reported with the system's own text for it, without trying the
    // write.
    if (fs::is_directory(Target, ec))
        return {false, "File \"" + Target.string() + "\" not written: " + std::generic_category().message(EISDIR)};
    if (const int err = ReplaceFileContents(Target.string(), *bytes); err != 0)
        return {false, "File \"" + Target.string() + "\" not written: " + std::generic_category().message(err)};
    return {true, {}};
}

}  // namespace qv
