#include "formats/FileContentHint.h"

#include <algorithm>
#include <cctype>

#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/TextLines.h"
#include "formats/FormatTable.h"
#include "formats/GsasRawFile.h"

namespace qv {
namespace {

bool StartsWith(std::string_view Text, std::string_view Prefix) { return Text.substr(0, Prefix.size()) == Prefix; }

bool Contains(std::string_view Text, std::string_view Part) { return Text.find(Part) != std::string_view::npos; }

// Text: no NUL byte and few control characters besides tabs and line ends.
bool LooksLikeText(std::string_view Head) {
    std::size_t control = 0;
    for (const char c : Head) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0) return false;
        if (u < 32 && c != '\t' && c != '\r' && c != '\n' && c != '\f') ++control;
    }
    return control * 20 <= Head.size();
}

// Lines of the head (the last, perhaps cut, left out) that hold two or more numbers and nothing
// else: most of them means x-y or count columns.
bool LooksLikeNumberColumns(std::string_view Head) {
    std::size_t lines = 0, numeric = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = Head.find('\n', start);
        if (end == std::string_view::npos) break;
        const std::string line = Trim(Head.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        ++lines;
        const bool numbers = std::all_of(line.begin(), line.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
                   c == 'E' || c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r';
        });
        if (numbers && line.find_first_of(" \t,;") != std::string::npos) ++numeric;
    }
    return lines >= 2 && numeric * 2 > lines;
}

// A JCAMP-DX labelled data record opens the text: "##", a label, "=" (a line of "#" characters,
// such as the box of comments over a CIF, is none).
bool StartsWithJcampLabel(std::string_view Text) {
    if (!StartsWith(Text, "##")) return false;
    const std::size_t end = Text.find_first_of("=#\r\n", 2);
    return end != std::string_view::npos && end > 2 && Text[end] == '=';
}

// A CIF: its first line that is neither empty nor a comment opens a data block (comments may
// stand above it, a CIF 1.1 or 2.0 file begins with its version comment).
bool StartsLikeCif(std::string_view Text) {
    if (StartsWith(Text, "#\\#CIF")) return true;
    for (std::size_t start = 0; start < Text.size();) {
        const std::size_t end = LineEndOf(Text, start);
        const std::string_view line = TrimView(Text.substr(start, end - start));
        start = AfterLineEnd(Text, end);
        if (line.empty() || line.front() == '#') continue;
        return StartsWith(line, "data_") || StartsWith(line, "global_");
    }
    return false;
}

struct Recognized {
    const FormatDescriptor* Format;  // null: no format of the program
    Res Text;
};

// The kinds a head can be told by, most particular first.
bool Recognize(std::string_view Head, Recognized& Found) {
    const auto found = [&](const FormatDescriptor* format, Res text) {
        Found = {format, text};
        return true;
    };
    std::string_view text = Head;
    if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string_view trimmed = text.substr(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    if (StartsWith(trimmed, "<?xml") || StartsWith(trimmed, "<")) {
        if (Contains(Head, "xrdMeasurement")) return found(&kXmlFormat, Res::FileKindXmlMeasurement);
        return found(nullptr, Res::FileKindXml);
    }
    if (StartsWith(Head, "PK\x03\x04")) return found(nullptr, Res::FileKindZip);
    if (StartsWith(Head, "%PDF")) return found(nullptr, Res::FileKindPdf);
    if (StartsWith(Head, "\x89PNG") || StartsWith(Head, "\xFF\xD8\xFF") || StartsWith(Head, "GIF8") ||
        StartsWith(Head, "II*") || StartsWith(Head, std::string_view("MM\0*", 4)))
        return found(nullptr, Res::FileKindPicture);
    if (StartsWith(Head, "RAW1") || StartsWith(Head, "RAW2") || StartsWith(Head, "RAW "))
        return found(&kBrukerRawFormat, Res::FileKindBrukerRaw);
    if ((StartsWith(Head, "V3") || StartsWith(Head, "V5")) && Head.size() > 4 && !LooksLikeText(Head))
        return found(&kRdFormat, Res::FileKindBinaryScan);
    if (!LooksLikeText(Head)) return found(nullptr, Res::FileKindBinary);
    if (StartsWith(trimmed, "[FILECREATEDWITH]")) return found(&kCafFormat, Res::FileKindDocument);
    if (StartsWith(trimmed, "SampleIdent,"))
        return Contains(Head, "Peaks,/") ? found(&kUdiFormat, Res::FileKindUdi) : found(&kUdfFormat, Res::FileKindUdf);
    if (StartsWithJcampLabel(trimmed)) return found(&kJdxFormat, Res::FileKindJcamp);
    if (StartsLikeCif(trimmed)) return found(&kCifFormat, Res::FileKindCif);
    if (IsGSASRawHeader(Head)) return found(&kGsasRawFormat, Res::FileKindGsasRaw);
    if (LooksLikeNumberColumns(Head)) return found(nullptr, Res::FileKindNumberColumns);
    return found(nullptr, Res::FileKindText);
}

// The formats whose heads look alike: the binary scans and peaks begin alike, the legacy
// document like the document, the peak list like the scan of the same family.
int Family(const FormatDescriptor* F) {
    if (F == &kRdFormat || F == &kSdFormat || F == &kFpFormat || F == &kDiFormat) return 1;
    if (F == &kCafFormat || F == &kIdfFormat || F == &kCltFormat) return 2;
    if (F == &kUdfFormat || F == &kUdiFormat) return 3;
    if (F == &kJdxFormat || F == &kJcpFormat) return 4;
    return 0;
}

// The text formats whose files are lines of numbers under a few header lines, and which no head
// tells apart: a head of number columns is what a file of theirs looks like, so saying so after
// a refusal of one (a damaged line of its counts) says nothing.
bool HoldsNumberColumns(const FormatDescriptor* F) {
    for (const FormatDescriptor* format : {&kPd3Format, &kLstFormat, &kUxdFormat, &kMdiFormat, &kAscFormat, &kDfaFormat,
                                           &kUdsFormat, &kDatFormat, &kLhpFormat, &kRflFormat, &kProFormat, &kLisFormat})
        if (F == format) return true;
    return false;
}

// Whether a head recognised as A says nothing new about a file read as B.
bool SameKind(const FormatDescriptor* A, const FormatDescriptor* B) {
    if (A == nullptr || B == nullptr) return false;
    return A == B || (Family(A) != 0 && Family(A) == Family(B));
}

}  // namespace

std::string DescribeFileContent(std::string_view Head, const FormatDescriptor* Expected) {
    if (Head.empty()) return {};
    Recognized found{nullptr, Res::FileKindText};
    Recognize(Head, found);
    if (SameKind(found.Format, Expected)) return {};
    if (found.Format == nullptr && found.Text == Res::FileKindNumberColumns && HoldsNumberColumns(Expected)) return {};
    // Text of no kind the program tells apart says nothing worth adding.
    if (found.Format == nullptr && found.Text == Res::FileKindText) return {};
    return ResText(found.Text);
}

std::string FileContentLine(const std::string& FileName, std::string_view Head, const FormatDescriptor* Expected) {
    if (Head.empty()) return FileName + " " + ResText(Res::FileIsEmpty);
    const std::string what = DescribeFileContent(Head, Expected);
    if (what.empty()) return FileName;
    return FileName + " " + ResText(Res::FileLooksLike) + " " + what + ".";
}

}  // namespace qv
