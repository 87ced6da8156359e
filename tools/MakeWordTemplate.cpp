// Writes the default word-processor template of the reports, "Quorvanta.ott": an OpenDocument
// text template with a title and the bookmarks Bookmark1 ... Bookmark5, each in a paragraph of
// its own below a label paragraph that names the section, where the items of the default report
// definition go (scan parameters, graphics, peak list, pattern list, history).
// Run by hand: quorvanta_make_word_template data/Quorvanta.ott
#include <zip.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kManifest =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.text-template"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
)";

const char* const kNamespaces =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
    R"( xmlns:xlink="http://www.w3.org/1999/xlink")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
    R"( xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0")"
    R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
    R"( office:version="1.2")";

std::string Styles() {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-styles)") + kNamespaces + R"(>
 <office:font-face-decls/>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:paragraph-properties fo:margin-top="0in" fo:margin-bottom="0.0835in"/>
   <style:text-properties fo:font-family="'Liberation Sans', Arial, sans-serif" style:font-family-generic="swiss" fo:font-size="10pt" fo:language="en" fo:country="US"/>
  </style:default-style>
  <style:style style:name="Standard" style:family="paragraph" style:class="text"/>
  <style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard" style:next-style-name="Standard" style:class="text">
   <style:paragraph-properties fo:margin-top="0.1665in" fo:margin-bottom="0.0835in" fo:keep-with-next="always"/>
   <style:text-properties fo:font-size="12pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Title" style:family="paragraph" style:parent-style-name="Standard" style:class="chapter">
   <style:paragraph-properties fo:text-align="center" fo:margin-bottom="0.1665in"/>
   <style:text-properties fo:font-size="16pt" fo:font-weight="bold"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1">
   <style:page-layout-properties fo:page-width="8.2681in" fo:page-height="11.6929in" style:print-orientation="portrait" fo:margin-top="0.7874in" fo:margin-bottom="0.7874in" fo:margin-left="0.9843in" fo:margin-right="0.7874in"/>
  </style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1"/>
 </office:master-styles>
</office:document-styles>
)";
}

std::string Content() {
    // The labels name what the default report definition puts at each bookmark.
    const char* const labels[] = {"Anchor Scan Parameters", "Graphics", "Peak List", "Pattern List", "Document History"};
    std::string body;
    for (int n = 1; n <= 5; ++n) {
        body += std::string("   <text:p text:style-name=\"Heading\">") + labels[n - 1] + "</text:p>\n";
        body += "   <text:p text:style-name=\"Standard\"><text:bookmark text:name=\"Bookmark" + std::to_string(n) +
                "\"/></text:p>\n";
    }
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content)") + kNamespaces + R"(>
 <office:automatic-styles/>
 <office:body>
  <office:text>
   <text:p text:style-name="Title">Quorvanta Report</text:p>
)" + body + R"(  </office:text>
 </office:body>
</office:document-content>
)";
}

std::string Meta() {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta)") + kNamespaces + R"(>
 <office:meta>
  <meta:generator>Quorvanta</meta:generator>
  <dc:title>Quorvanta Report</dc:title>
 </office:meta>
</office:document-meta>
)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.ott>\n", argv[0]);
        return 2;
    }
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"mimetype", "application/vnd.oasis.opendocument.text-template"},
        {"META-INF/manifest.xml", kManifest},
        {"content.xml", Content()},
        {"styles.xml", Styles()},
        {"meta.xml", Meta()},
    };
    int err = 0;
    zip_t* z = zip_open(argv[1], ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto& [name, bytes] : parts) {
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        const zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            std::fprintf(stderr, "%s\n", zip_strerror(z));
            zip_discard(z);
            return 1;
        }
        // The mimetype goes first and uncompressed, so that the kind can be read at a fixed place.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // A fixed date keeps the file the same byte for byte on every run.
        zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), 315532800 + 86400 * 365 * 45, 0);
    }
    if (zip_close(z) != 0) {
        std::fprintf(stderr, "%s\n", zip_strerror(z));
        zip_discard(z);
        return 1;
    }
    return 0;
}
