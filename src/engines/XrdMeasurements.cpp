/*
 * Reads and writes X-ray diffraction measurements as XML, and reads non-ambient data documents,
 * through small objects that each wrap one element of a pugixml tree. A root object loads or
 * creates the tree; getters find or add a child and wrap it with a shared pointer to the same
 * document. Nothing is cached: getters parse the tree's text on each call, setters change the
 * tree, and SaveToFile writes it out. Callers see Windows-1252 text, the tree holds UTF-8, and
 * coded values are positions in tables. Loading replaces the tree, so element objects obtained
 * earlier must not be used afterwards.
 */
#include "engines/XrdMeasurements.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

#include <pugixml.hpp>

#include "core/AtomicFile.h"
#include "core/Cp1252.h"
#include "core/Elements.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"

namespace qv {
namespace {

// Ends before the version number on purpose: Check compares this much of the declared namespace,
// so a document of any schema version under this address passes.
constexpr std::string_view kMeasurementNamespace = "http://www.xrdml.com/XRDMeasurement/";
constexpr const char* kNewFileNamespace = "http://www.xrdml.com/XRDMeasurement/1.5";
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// ---- Code tables ---------------------------------------------------------------------------

constexpr std::array<std::string_view, 11> kScanAxes = {"2Theta", "2Theta-Omega", "Gonio", "Omega", "Omega-2Theta",
                                                        "Phi",    "Psi",          "Q",     "X",     "Y",
                                                        "Z"};
// These codes are not interchangeable with the scan axis codes, although the tables share names:
// "Omega" is 1 here and 3 in kScanAxes. A code is the position in its table, so inserting or
// reordering entries changes what callers read and write.
constexpr std::array<std::string_view, 7> kPositionAxes = {"2Theta", "Omega", "Phi", "Psi", "X", "Y", "Z"};
constexpr std::array<std::string_view, 2> kUnits = {"deg", "mm"};
constexpr std::array<std::string_view, 3> kScanModes = {"Continuous", "Pre-set counts", "Pre-set time"};
// Codes 0 to 2. MeasurementType adds 3 for names starting with kStationary and 4 for anything
// else, so a further entry here would collide with the 3.
constexpr std::array<std::string_view, 3> kMeasurementTypes = {"Area measurement", "Repeated scan", "Scan"};
constexpr std::string_view kStationary = "Stationary";
// The empty first entry keeps the real types at codes 1 to 3, leaving 0 for an unknown type. Type
// starts its search at index 1, so an empty attribute is not matched against this placeholder.
constexpr std::array<std::string_view, 4> kNonAmbientTypes = {"", "Temperature", "Pressure", "Humidity"};
constexpr std::array<std::string_view, 3> kDetectorModes = {"Receiving slit", "Scanning", "Static"};
constexpr std::array<std::string_view, 3> kIntendedLines = {"K-Alpha", "K-Alpha 1", "K-Alpha 2"};

// Index of the text in the table (without regard to case), or `other`.
template <std::size_t N>
std::int32_t CodeOf(const std::array<std::string_view, N>& table, std::string_view text, std::int32_t other,
                    std::size_t first = 0) {
    // A linear search that returns the first match, so the position in the table is the code. With
    // kUnits, "MM" gives 1 and "inch" gives the caller's `other`, which most callers set to the
    // table size, one past the last valid code.
    for (std::size_t i = first; i < N; ++i)
        if (SameText(table[i], text)) return static_cast<std::int32_t>(i);
    return other;
}

// ---- Errors --------------------------------------------------------------------------------

[[noreturn]] void Raise(int code, Res text, std::string_view name) {
    // Every content error with an element or attribute name goes through here, so the message ends
    // with the name that the caller asked for, which need not be spelled with the prefix used in
    // the file.
    throw XrdParserError(code, ResText(text) + " " + std::string(name));
}
[[noreturn]] void RaiseMissing(std::string_view name) { Raise(kXrdCodeNotPresent, Res::XmlElementNotFound, name); }
[[noreturn]] void RaiseInvalid(std::string_view name) { Raise(kXrdCodeInvalidValue, Res::XmlInvalidValue, name); }
// A file that cannot be read (its reader names the file) or written (named here).
[[noreturn]] void RaiseIO(int err) {
    // The system's errno is translated to a Windows error code, and both the exception and its
    // message use that code. Callers must pass errno as saved right after the failing call, since
    // later calls may overwrite it.
    const int code = WindowsErrorFromErrno(err);
    throw IOError(code, IOErrorMessage(code));
}
[[noreturn]] void RaiseWriteError(int err, const std::string& fileName) {
    const int code = WindowsErrorFromErrno(err);
    throw IOError(code, FileErrorMessage(code, fileName));
}

// ---- Text conversion between the records (Windows-1252) and the files (UTF-8) --------------

// Control characters other than tab, line feed and carriage return cannot stand in an XML 1.0
// file; they are written as "?".
std::string ToFileText(std::string_view text) {
    std::string cleaned(text);
    for (char& ch : cleaned) {
        // The cast matters where char is signed: bytes from 0x80 up, which are Windows-1252
        // letters and signs, would be negative there, compare below 0x20 and be replaced by
        // question marks.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') ch = '?';
    }
    return Cp1252ToUtf8(cleaned);
}

std::string FromFileText(std::string_view text) { return Utf8ToCp1252(text); }

// ---- Numbers -------------------------------------------------------------------------------

bool IsXmlSpace(char c) {
    const auto b = static_cast<unsigned char>(c);
    // One bit per white space character in a 64-bit mask, so the test needs no chain of
    // comparisons; this runs for each character of the long count lists.
    constexpr std::uint64_t kSpaces = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                      (std::uint64_t{1} << '\n') | (std::uint64_t{1} << '\r');
    // The comparison must come first: it limits the shift to at most 32, whereas shifting a 64-bit
    // value by 64 or more is undefined.
    return b <= ' ' && ((std::uint64_t{1} << b) & kSpaces) != 0;
}

// The shortest fixed-point text that reads back as the same value; a value that is exactly a
// 32-bit float is written as that float, so 1.540598f gives "1.540598".
std::string NumberText(double value, std::string_view name) {
    // Infinity and NaN have no decimal text that could be read back, so they are refused. Setters
    // call this before they touch the tree, so a refused value leaves the document unchanged.
    if (!std::isfinite(value)) RaiseInvalid(name);
    // Fixed notation can be long: the largest double has 309 digits before the point, and values
    // near the smallest need over 300 zeros after it. 400 characters hold either, with sign and
    // digits.
    std::array<char, 400> buf{};
    std::to_chars_result r;
    const auto asFloat = static_cast<float>(value);
    if (std::fabs(value) <= FLT_MAX && static_cast<double>(asFloat) == value)
        r = std::to_chars(buf.data(), buf.data() + buf.size(), asFloat, std::chars_format::fixed);
    else
        r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    if (r.ec != std::errc()) RaiseInvalid(name);
    return std::string(buf.data(), r.ptr);
}

enum class ValueRule { Any, NotNegative, Positive };

// Zero passes NotNegative but not Positive, which is what separates an intensity, where 0 is a
// normal reading, from a counting time or attenuation factor, where it is refused.
bool Allowed(double v, ValueRule rule) {
    switch (rule) {
        case ValueRule::NotNegative: return v >= 0;
        case ValueRule::Positive: return v > 0;
        default: return true;
    }
}

// White space around the number is dropped, so a value on its own indented line still reads. Text
// that is no number and a number that breaks the rule raise the same error, with the element's
// name.
double ParseNumber(const char* text, std::string_view name, ValueRule rule = ValueRule::Any) {
    double v = 0;
    if (!TryStrToFloatPoint(Trim(text), v) || !Allowed(v, rule)) RaiseInvalid(name);
    return v;
}

// Counts the steps from white space to text without converting anything, so "  12 7\n" gives 2. It
// must split at the same characters as ParseList, because PointList compares the results of the
// two.
std::size_t CountValues(std::string_view text) {
    std::size_t n = 0;
    bool inSpace = true;
    for (const char c : text) {
        const bool space = IsXmlSpace(c);
        // Adds 1 only at the first character of an item; starting with inSpace true counts an item
        // that begins the text.
        n += static_cast<std::size_t>(inSpace && !space);
        inSpace = space;
    }
    return n;
}

// A positive number of one to fifteen digits without a leading zero (counts mostly): the value
// that the full conversion gives, exactly, and one that every rule allows. False for anything
// else (0 among them), which the full conversion then judges.
bool DigitsValue(std::string_view item, double& value) {
    // Fifteen digits give at most 999999999999999, below 2^53, so the conversion to double is
    // exact and the sum cannot overflow 64 bits. A single "0" passes this line and is turned away
    // below.
    if (item.empty() || item.size() > 15 || (item.size() > 1 && item.front() == '0')) return false;
    std::int64_t n = 0;
    for (const char c : item) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // Zero goes back to the full conversion because ParseList skips the rule check for numbers
    // accepted here, and ValueRule::Positive has to refuse it.
    if (n == 0) return false;
    value = static_cast<double>(n);
    return true;
}

// Splits at XML white space and converts item by item; empty or blank text gives an empty list,
// not an error. One bad item refuses the whole list: "12 0 3.5" gives three values under
// NotNegative, but raises at the 0 under Positive.
XrdArray ParseList(std::string_view text, std::string_view name, ValueRule rule) {
    XrdArray values;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsXmlSpace(text[i])) ++i;
        if (i == text.size()) break;
        const std::size_t start = i;
        while (i < text.size() && !IsXmlSpace(text[i])) ++i;
        double v = 0;
        // The order of the tests is the point: plain whole numbers take the short path and need no
        // rule check, being above zero. Decimals, signs, exponents and zero go through the full
        // conversion and then the rule.
        if (!DigitsValue(text.substr(start, i - start), v) &&
            (!TryStrToFloatPoint(text.substr(start, i - start), v) || !Allowed(v, rule)))
            RaiseInvalid(name);
        values.push_back(v);
    }
    return values;
}

// The counterpart of ParseList: values separated by single spaces. A non-finite value anywhere
// raises before the caller has changed the tree, and an empty array gives empty text.
std::string ListText(const XrdArray& values, std::string_view name) {
    std::string text;
    // Room for about eight characters a value, only a guess that saves reallocations; longer texts
    // still fit, as the string grows.
    text.reserve(values.size() * 8);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text.push_back(' ');
        text += NumberText(values[i], name);
    }
    return text;
}

// ---- Element names and their order ---------------------------------------------------------

std::string_view LocalName(const char* name) {
    // Elements are compared without their namespace prefix, so "x:scan" and "scan" are both found
    // as "scan". The result is a view into the given name and lasts only as long as that does.
    const std::string_view n(name);
    const std::size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string_view Prefix(const char* name) {
    const std::string_view n(name);
    const std::size_t colon = n.find(':');
    return colon == std::string_view::npos ? std::string_view() : n.substr(0, colon);
}

// The span refers to one of the constant arrays below without copying it, so a list named here
// must have static storage.
struct ChildOrder {
    std::string_view parent;
    std::span<const std::string_view> children;
};

constexpr std::string_view kRootOrder[] = {"comment", "sample", "xrdMeasurement"};
constexpr std::string_view kSampleOrder[] = {"id", "name", "preparedBy"};
constexpr std::string_view kMeasurementOrder[] = {"comment", "usedWavelength", "incidentBeamPath", "sampleOffset",
                                                  "sampleMovement", "diffractedBeamPath", "scan"};
constexpr std::string_view kWavelengthOrder[] = {"kAlpha1", "kAlpha2", "kBeta", "ratioKAlpha2KAlpha1"};
constexpr std::string_view kIncidentOrder[] = {"radius", "xRayTube", "divergenceSlit"};
constexpr std::string_view kTubeOrder[] = {"tension", "current", "anodeMaterial"};
constexpr std::string_view kSlitOrder[] = {"distanceToSample", "angle", "height", "irradiatedLength",
                                           "secondLength"};
constexpr std::string_view kDiffractedOrder[] = {"radius", "receivingSlit", "detector"};
constexpr std::string_view kScanOrder[] = {"header", "dataPoints", "nonAmbientPoints"};
constexpr std::string_view kHeaderOrder[] = {"startTimeStamp", "endTimeStamp", "author", "source", "comment"};
constexpr std::string_view kDataPointsOrder[] = {"positions",          "commonBeamAttenuationFactor",
                                                 "beamAttenuationFactors", "commonCountingTime",
                                                 "countingTimes",      "intensities",
                                                 "counts"};
constexpr std::string_view kPositionsOrder[] = {"listPositions", "startPosition", "endPosition", "commonPosition"};
constexpr std::string_view kNonAmbientOrder[] = {"measurementTimes", "nonAmbientValues"};

// A parent that has no entry here takes new children at its end, in the order of the calls. To
// give an element a fixed order, add its list above and its entry here.
constexpr ChildOrder kChildOrders[] = {
    {"xrdMeasurements", kRootOrder},     {"sample", kSampleOrder},          {"xrdMeasurement", kMeasurementOrder},
    {"usedWavelength", kWavelengthOrder}, {"incidentBeamPath", kIncidentOrder}, {"xRayTube", kTubeOrder},
    {"divergenceSlit", kSlitOrder},      {"diffractedBeamPath", kDiffractedOrder}, {"scan", kScanOrder},
    {"header", kHeaderOrder},            {"dataPoints", kDataPointsOrder},  {"positions", kPositionsOrder},
    {"nonAmbientPoints", kNonAmbientOrder},
};

// Gives the child's place in its parent's order. A name missing from a known parent's list ranks
// after the listed ones; for an unknown parent each name gets the same highest value, so
// InsertChild finds nothing to put the new element before.
std::size_t Rank(std::string_view parent, std::string_view child) {
    for (const ChildOrder& o : kChildOrders) {
        if (o.parent != parent) continue;
        for (std::size_t i = 0; i < o.children.size(); ++i)
            if (o.children[i] == child) return i;
        return o.children.size();
    }
    return std::numeric_limits<std::size_t>::max();
}

// A new child element, placed before the first sibling that the schema puts after it.
pugi::xml_node InsertChild(pugi::xml_node parent, std::string_view name) {
    const std::string_view parentName = LocalName(parent.name());
    const std::size_t rank = Rank(parentName, name);
    const std::string n(name);
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (Rank(parentName, LocalName(c.name())) > rank) return parent.insert_child_before(n.c_str(), c);
    }
    return parent.append_child(n.c_str());
}

// Finds the child with the given name and zero-based index among children of that name only;
// others in between do not count. A negative or too large index gives an empty node, which callers
// test before use.
pugi::xml_node FindChild(pugi::xml_node parent, std::string_view name, std::int32_t index = 0) {
    if (index < 0) return {};
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || LocalName(c.name()) != name) continue;
        if (index-- == 0) return c;
    }
    return {};
}

// An empty parent node has no children in pugixml and gives 0, which is how the number of
// measurements of an empty document comes out as 0.
std::int32_t CountChildren(pugi::xml_node parent, std::string_view name) {
    std::int32_t n = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c.name()) == name && n < INT32_MAX) ++n;
    return n;
}

// An attribute found by its name without prefix ("type" finds "xsi:type").
pugi::xml_attribute FindAttribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (LocalName(a.name()) == name) return a;
    return {};
}

// ---- The document shared by every object of one tree ---------------------------------------

struct XmlDocument {
    pugi::xml_document doc;
    bool createMissing = false;
    // Read only by Load, so it has to be set before loading; turning it on later does not check
    // the tree already held.
    bool validate = false;
    std::int32_t indentation = 1;
    const char* rootName;  // "xrdMeasurements" or "nonAmbientData"

    explicit XmlDocument(const char* root) : rootName(root) {}

    // Returns the root element, or builds one when the document is empty and createMissing is on;
    // otherwise raises. An existing root is returned as it is, whatever its name, since only Check
    // compares names.
    pugi::xml_node Root() {
        pugi::xml_node root = doc.document_element();
        if (root) return root;
        if (!createMissing) RaiseMissing(rootName);
        // The declaration has to be appended before the root element, because XML allows it only
        // at the very start of the document.
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        root = doc.append_child(rootName);
        root.append_attribute("xmlns") = kNewFileNamespace;
        root.append_attribute("xmlns:xsi") = kXsiNamespace;
        root.append_attribute("status") = "Completed";
        return root;
    }

    // Reads the whole file, parses it and, when asked, checks the root. The old tree is dropped
    // first, so a load that fails leaves an empty document and not the previous one.
    void Load(const std::string& fileName) {
        doc.reset();
        // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the test for a
        // regular file below then refuses it. For regular files the flag changes nothing.
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) RaiseIO(errno);
        struct stat st {};
        // Errors are collected here, not raised at once, so that the descriptor is closed on each
        // of these paths, and so that close cannot overwrite the errno to be reported.
        int err = 0;
        if (::fstat(fd, &st) != 0) err = errno;
        else if (S_ISDIR(st.st_mode)) err = EISDIR;
        else if (!S_ISREG(st.st_mode)) err = EACCES;
        std::string bytes;
        if (err == 0) {
            // The buffer never exceeds the file's length.
            bytes.resize(static_cast<std::size_t>(st.st_size));
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
                // A signal may interrupt the read before any byte arrives; that is no failure, and
                // the same read is tried again.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) err = errno;
                // Zero means the file ended before its measured size, for instance because it was
                // shortened meanwhile. The resize below then cuts the buffer to the bytes really
                // read, so no padding zeros reach the parser.
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            bytes.resize(done);
        }
        ::close(fd);
        if (err != 0) RaiseIO(err);

        // load_buffer works on its own copy, so `bytes` may go out of scope while the tree lives
        // on.
        const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
        if (!result) {
            // After a syntax error pugixml keeps what it parsed up to there; the reset stops
            // getters from reading such a partial tree.
            doc.reset();
            throw XrdParserError(kXrdCodeNotWellFormed, ResText(Res::XmlNotWellFormed) + " " + result.description() +
                                                            " (" + IntToStr(result.offset) + ")");
        }
        if (validate) Check();
    }

    // Compares the root's name, then, for measurement documents only, its namespace. Either
    // mismatch empties the document before raising, so a caller that catches the error does not go
    // on with the wrong content.
    void Check() {
        const pugi::xml_node root = doc.document_element();
        const std::string_view name = LocalName(root.name());
        if (name != rootName) {
            doc.reset();
            throw XrdParserError(kXrdCodeWrongDocument,
                                 ResText(std::string_view(rootName) == "xrdMeasurements" ? Res::XmlNotMeasurementFile
                                                                                         : Res::XmlNotNonAmbientFile));
        }
        if (std::string_view(rootName) != "xrdMeasurements") return;
        const std::string_view prefix = Prefix(root.name());
        // The namespace stands in the declaration that belongs to the root's own prefix: "xmlns"
        // for a plain root, "xmlns:x" for "x:xrdMeasurements".
        const std::string declaration = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
        // An owned copy, because the reset below frees the attribute's memory while the error
        // message still needs the text.
        const std::string ns = root.attribute(declaration.c_str()).value();
        // A root without a namespace declaration is accepted; only a declared one that begins
        // differently is refused.
        if (!ns.empty() && std::string_view(ns).substr(0, kMeasurementNamespace.size()) != kMeasurementNamespace) {
            doc.reset();
            throw XrdParserError(kXrdCodeUnknownSchema, ResText(Res::XmlUnknownSchema) + " " + ns);
        }
    }

    void Save(const std::string& fileName) {
        // Called for its effect: an empty document gets its root element when createMissing is on,
        // and raises otherwise, so no file without a root is written.
        Root();
        // pugixml delivers its output in pieces; they are gathered so that line ends can be
        // converted and the file replaced in one step.
        struct Writer : pugi::xml_writer {
            std::string text;
            void write(const void* data, std::size_t size) override {
                text.append(static_cast<const char*>(data), size);
            }
        } writer;
        // The clamp comes before the conversion to size_t, where a negative count would turn into
        // a huge length. Two tabs give "\t\t" per level; 0 or less gives raw output without added
        // line breaks.
        const std::string indent(static_cast<std::size_t>(std::clamp(indentation, 0, 16)), '\t');
        const unsigned flags = indentation > 0 ? pugi::format_indent : pugi::format_raw;
        doc.save(writer, indent.c_str(), flags, pugi::encoding_utf8);
        // The system's text files end their lines with CR LF; XML readers take both.
        std::string text;
        text.reserve(writer.text.size() + writer.text.size() / 16);
        for (const char c : writer.text) {
            if (c == '\n') text.push_back('\r');
            text.push_back(c);
        }
        if (const int err = ReplaceFileContents(fileName, text)) RaiseWriteError(err, fileName);
    }
};

using DocumentPtr = std::shared_ptr<XmlDocument>;

// ---- Base of every object: one element of the tree -----------------------------------------

class Element {
public:
    Element(DocumentPtr doc, pugi::xml_node node) : doc_(std::move(doc)), node_(node) {}

protected:
    // The child element asked for by an object getter: created when the document creates
    // missing elements, else 518.
    pugi::xml_node Obtain(std::string_view name) {
        if (pugi::xml_node c = FindChild(node_, name)) return c;
        if (!doc_->createMissing) RaiseMissing(name);
        return InsertChild(node_, name);
    }
    // Creation may only append the next one. With two scans present, index 2 adds the third, while
    // index 5 or a negative index raises, so there are never gaps to fill.
    pugi::xml_node ObtainAt(std::string_view name, std::int32_t index) {
        if (pugi::xml_node c = FindChild(node_, name, index)) return c;
        if (!doc_->createMissing || index != CountChildren(node_, name)) RaiseMissing(name);
        return InsertChild(node_, name);
    }
    // The child a value is read from: 518 when missing.
    pugi::xml_node Need(std::string_view name) const {
        pugi::xml_node c = FindChild(node_, name);
        if (!c) RaiseMissing(name);
        return c;
    }
    // The child a value is written to, created when missing (with its unit attribute).
    pugi::xml_node Make(std::string_view name, const char* unit = nullptr) {
        if (pugi::xml_node c = FindChild(node_, name)) return c;
        pugi::xml_node c = InsertChild(node_, name);
        if (unit) c.append_attribute("unit") = unit;
        return c;
    }

    std::string TextOf(std::string_view name) const { return FromFileText(Need(name).text().get()); }
    void SetTextOf(std::string_view name, const std::string& text) { Make(name).text() = ToFileText(text).c_str(); }
    double NumberOf(std::string_view name, ValueRule rule = ValueRule::Any) const {
        return ParseNumber(Need(name).text().get(), name, rule);
    }
    void SetNumberOf(std::string_view name, double value, const char* unit = nullptr) {
        // The text is made before the element, so a value that NumberText refuses does not leave
        // an empty element behind.
        const std::string text = NumberText(value, name);
        Make(name, unit).text() = text.c_str();
    }
    std::int32_t IntegerOf(std::string_view name) const {
        const double v = NumberOf(name);
        // Checked before rounding, as the result must fit 32 bits. The limit is symmetric, so
        // -2147483648 is refused too. Files may write whole quantities as decimals: "40.0" reads
        // as 40.
        if (std::fabs(v) > 2147483647.0) RaiseInvalid(name);
        return RoundToInt32(v);
    }

    std::string AttributeOf(std::string_view name) const {
        const pugi::xml_attribute a = FindAttribute(node_, name);
        if (!a) RaiseMissing(name);
        return FromFileText(a.value());
    }
    void SetAttributeOf(const char* name, std::string_view value) {
        // Looks up the full name as given, so "xsi:type" and "type" are separate attributes here,
        // although FindAttribute would take either for "type".
        pugi::xml_attribute a = node_.attribute(name);
        if (!a) a = node_.append_attribute(name);
        a = ToFileText(value).c_str();
    }

    DocumentPtr doc_;
    pugi::xml_node node_;
};

template <class Impl>
std::unique_ptr<Impl> New(const DocumentPtr& doc, pugi::xml_node node) {
    return std::make_unique<Impl>(doc, node);
}

// ---- Objects -------------------------------------------------------------------------------

class CommentImpl final : public IComment, Element {
public:
    using Element::Element;
    // The index starts at 0 and counts "entry" elements only; asking for a line past the end
    // raises, so callers go by NumberOfLines.
    std::string Line(std::int32_t Index) const override {
        const pugi::xml_node e = FindChild(node_, "entry", Index);
        if (!e) RaiseMissing("entry");
        return FromFileText(e.text().get());
    }
    std::int32_t NumberOfLines() const override { return CountChildren(node_, "entry"); }
    void AddLine(const std::string& Text) override {
        node_.append_child("entry").text() = ToFileText(Text).c_str();
    }
};

class SampleImpl final : public ISample, Element {
public:
    using Element::Element;
    std::string Identification() const override { return TextOf("id"); }
    void SetIdentification(const std::string& Text) override { SetTextOf("id", Text); }
    void SetType(std::int32_t Type) override {
        // Type 1 writes the attribute and any other value removes it, which does nothing when it
        // is not there.
        if (Type == 1) SetAttributeOf("type", "To be analyzed");
        else node_.remove_attribute("type");
    }
};

class UsedWavelengthImpl final : public IUsedWavelength, Element {
public:
    using Element::Element;
    void SetKAlpha1(double Value) override { SetNumberOf("kAlpha1", Value, "Angstrom"); }
    void SetKAlpha2(double Value) override { SetNumberOf("kAlpha2", Value, "Angstrom"); }
    void SetKBeta(double Value) override { SetNumberOf("kBeta", Value, "Angstrom"); }
    double KAlpha2KAlpha1Ratio() const override { return NumberOf("ratioKAlpha2KAlpha1"); }
    void SetKAlpha2KAlpha1Ratio(double Value) override { SetNumberOf("ratioKAlpha2KAlpha1", Value); }
    void SetIntended(std::int32_t Line) override {
        // Accepts 0 to 2, the positions in kIntendedLines; the check guards the table access
        // below.
        if (Line < 0 || Line >= static_cast<std::int32_t>(kIntendedLines.size())) RaiseInvalid("intended");
        SetAttributeOf("intended", kIntendedLines[static_cast<std::size_t>(Line)]);
    }
};

class XRayTubeImpl final : public IXRayTube, Element {
public:
    using Element::Element;
    std::int32_t Tension() const override { return IntegerOf("tension"); }
    void SetTension(std::int32_t Value) override { SetNumberOf("tension", Value, "kV"); }
    std::int32_t Current() const override { return IntegerOf("current"); }
    void SetCurrent(std::int32_t Value) override { SetNumberOf("current", Value, "mA"); }
    std::int32_t Anode() const override {
        // The file holds the element symbol and callers work with the atomic number. Surrounding
        // white space is dropped first, and a result below 1 is reported as an invalid value.
        const std::int32_t z = ElementSymbolToAtomicNumber(Trim(TextOf("anodeMaterial")));
        if (z < 1) RaiseInvalid("anodeMaterial");
        return z;
    }
    void SetAnode(std::int32_t AtomicNumber) override {
        const std::string_view symbol = ElementSymbol(AtomicNumber);
        if (symbol == "?") RaiseInvalid("anodeMaterial");
        SetTextOf("anodeMaterial", std::string(symbol));
    }
};

class MonochromatorImpl final : public IMonochromator {};

class DivergenceSlitImpl final : public IDivergenceSlit, Element {
public:
    using Element::Element;
    double DistanceToSample() const override { return NumberOf("distanceToSample"); }
    // Returns 1 for a fixed and 2 for an automatic or programmable slit. The type attribute
    // decides when present, and an unrecognised one raises instead of falling through to the guess
    // from the children.
    std::int32_t SlitType() const override {
        if (const pugi::xml_attribute a = FindAttribute(node_, "type")) {
            const std::string type = LowerCase(a.value());
            if (type.find("fixed") != std::string::npos) return 1;
            if (type.find("automatic") != std::string::npos || type.find("programmable") != std::string::npos)
                return 2;
            RaiseInvalid("type");
        }
        // Without a type attribute the children decide, and irradiatedLength is asked first: a
        // slit that has both it and a height counts as 2.
        if (FindChild(node_, "irradiatedLength")) return 2;
        if (FindChild(node_, "angle") || FindChild(node_, "height")) return 1;
        RaiseMissing("type");
    }
    double IrradiatedLength() const override { return NumberOf("irradiatedLength"); }
    void SetIrradiatedLength(double Value) override {
        SetNumberOf("irradiatedLength", Value, "mm");
        // Setting a length also marks the slit as automatic, just as SetOpeningAngle marks it as
        // fixed. Both write the same attribute, so the later call decides it, and the other's
        // value element stays in place.
        SetAttributeOf("xsi:type", "automaticDivergenceSlitType");
    }
    void SetSecondLength(double Value) override { SetNumberOf("secondLength", Value, "mm"); }
    double Height() const override { return NumberOf("height"); }
    double OpeningAngle() const override { return NumberOf("angle"); }
    void SetOpeningAngle(double Value) override {
        SetNumberOf("angle", Value, "deg");
        SetAttributeOf("xsi:type", "fixedDivergenceSlitType");
    }
};

class IncidentBeamPathImpl final : public IIncidentBeamPath, Element {
public:
    using Element::Element;
    std::unique_ptr<IXRayTube> XRayTube() override { return New<XRayTubeImpl>(doc_, Obtain("xRayTube")); }
    // Any element of the beam path whose name mentions a monochromator ("monochromator",
    // "primaryMonochromator", "hybridMonochromator").
    std::unique_ptr<IMonochromator> Monochromator() override {
        for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && LowerCase(LocalName(c.name())).find("monochromator") != std::string::npos)
                return std::make_unique<MonochromatorImpl>();
        RaiseMissing("monochromator");
    }
    std::unique_ptr<IDivergenceSlit> DivergenceSlit() override {
        return New<DivergenceSlitImpl>(doc_, Obtain("divergenceSlit"));
    }
    double Radius() const override { return NumberOf("radius"); }
    void SetRadius(double Value) override { SetNumberOf("radius", Value, "mm"); }
};

class ReceivingSlitImpl final : public IReceivingSlit, Element {
public:
    using Element::Element;
    double Height() const override { return NumberOf("height"); }
    void SetHeight(double Value) override { SetNumberOf("height", Value, "mm"); }
};

class PhdImpl final : public IPhd, Element {
public:
    using Element::Element;
    double UpperLevel() const override { return NumberOf("upperLevel"); }
    double LowerLevel() const override { return NumberOf("lowerLevel"); }
};

class DetectorImpl final : public IDetector, Element {
public:
    using Element::Element;
    double Distance() const override { return NumberOf("distanceToSample"); }
    std::unique_ptr<IPhd> Phd() override { return New<PhdImpl>(doc_, Obtain("phd")); }
    // The pitch of the channels (`pitch`; older files `channelWidth`).
    double ChannelWidth() const override {
        // The name is chosen before reading, so when neither element exists the error names
        // "channelWidth". A negative width is refused.
        return NumberOf(FindChild(node_, "pitch") ? "pitch" : "channelWidth", ValueRule::NotNegative);
    }
    // Channels along the scan direction (`activeChannelsEquatorial`; older files
    // `numberOfActiveChannels`).
    std::int32_t NumberOfActiveChannels() const override {
        return IntegerOf(FindChild(node_, "activeChannelsEquatorial") ? "activeChannelsEquatorial"
                                                                     : "numberOfActiveChannels");
    }
    std::int32_t Mode() const override {
        // Gives 0 to 2 by the table and 3 for a mode not listed there; a detector without a mode
        // element raises instead.
        return CodeOf(kDetectorModes, Trim(TextOf("mode")), static_cast<std::int32_t>(kDetectorModes.size()));
    }
    double ActiveLength() const override { return NumberOf("activeLength"); }
};

class DiffractedBeamPathImpl final : public IDiffractedBeamPath, Element {
public:
    using Element::Element;
    std::unique_ptr<IReceivingSlit> ReceivingSlit() override {
        return New<ReceivingSlitImpl>(doc_, Obtain("receivingSlit"));
    }
    std::unique_ptr<IDetector> Detector() override { return New<DetectorImpl>(doc_, Obtain("detector")); }
    double Radius() const override { return NumberOf("radius"); }
    void SetRadius(double Value) override { SetNumberOf("radius", Value, "mm"); }
};

class SampleMovementImpl final : public ISampleMovement, Element {
public:
    using Element::Element;
    std::int32_t SpinningMode() const override {
        return LowerCase(AttributeOf("type")).find("spinning") != std::string::npos ? 1 : 0;
    }
};

class AuthorImpl final : public IAuthor, Element {
public:
    using Element::Element;
    std::string Name() const override { return TextOf("name"); }
    void SetName(const std::string& Text) override { SetTextOf("name", Text); }
};

class SourceImpl final : public ISource, Element {
public:
    using Element::Element;
    void SetApplicationName(const std::string& Text) override { SetTextOf("applicationSoftware", Text); }
    void SetApplicationVersion(const std::string& Text) override {
        // The version is an attribute of the element whose text is the application's name. Make
        // finds or adds that element, so name and version can be set in either order without
        // losing one another.
        pugi::xml_node app = Make("applicationSoftware");
        pugi::xml_attribute a = app.attribute("version");
        if (!a) a = app.append_attribute("version");
        a = ToFileText(Text).c_str();
    }
};

class HeaderImpl final : public IHeader, Element {
public:
    using Element::Element;
    std::unique_ptr<IAuthor> Author() override { return New<AuthorImpl>(doc_, Obtain("author")); }
    std::unique_ptr<ISource> Source() override { return New<SourceImpl>(doc_, Obtain("source")); }
    std::string StartTime() const override { return Trim(TextOf("startTimeStamp")); }
    void SetStartTime(const std::string& Text) override { SetTextOf("startTimeStamp", Text); }
    std::unique_ptr<IComment> Comment() override { return New<CommentImpl>(doc_, Obtain("comment")); }
};

// The text of the scan's count list and its element name: `intensities`, else `counts`.
pugi::xml_node CountList(pugi::xml_node dataPoints) {
    // The order sets the preference: when both lists exist, `intensities` is the one that defines
    // the number of data points. DataPointsImpl::Intensities must choose the same way.
    if (pugi::xml_node i = FindChild(dataPoints, "intensities")) return i;
    return FindChild(dataPoints, "counts");
}

std::int32_t DataPointCount(pugi::xml_node dataPoints) {
    const pugi::xml_node list = CountList(dataPoints);
    // Data points without any count list number 0, so every per-point list with values in it then
    // fails the length check in PointList.
    if (!list) return 0;
    const std::size_t n = CountValues(list.text().get());
    return n > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(n);
}

// A per-point list of the data points: one value per data point.
XrdArray PointList(pugi::xml_node dataPoints, pugi::xml_node list, std::string_view name, ValueRule rule) {
    XrdArray values = ParseList(list.text().get(), name, rule);
    if (values.size() != static_cast<std::size_t>(DataPointCount(dataPoints)))
        Raise(kXrdCodeListLength, Res::XmlListLengthDiffers, name);
    return values;
}

class PositionsImpl final : public IPositions, Element {
public:
    using Element::Element;
    XrdArray AllPositions() const override {
        // The number of points is known to the enclosing dataPoints element, not to this one,
        // hence the step up to the parent.
        return PointList(node_.parent(), Need("listPositions"), "listPositions", ValueRule::Any);
    }
    double CommonPosition() const override { return NumberOf("commonPosition"); }
    double StartPosition() const override { return NumberOf("startPosition"); }
    void SetStartPosition(double Value) override { SetNumberOf("startPosition", Value); }
    double EndPosition() const override { return NumberOf("endPosition"); }
    void SetEndPosition(double Value) override { SetNumberOf("endPosition", Value); }
    std::int32_t Axis() const override {
        return CodeOf(kPositionAxes, Trim(AttributeOf("axis")), static_cast<std::int32_t>(kPositionAxes.size()));
    }
    void SetAxis(std::int32_t Axis) override {
        if (Axis < 0 || Axis >= static_cast<std::int32_t>(kPositionAxes.size())) RaiseInvalid("axis");
        SetAttributeOf("axis", kPositionAxes[static_cast<std::size_t>(Axis)]);
    }
    std::int32_t Unit() const override {
        return CodeOf(kUnits, Trim(AttributeOf("unit")), static_cast<std::int32_t>(kUnits.size()));
    }
    void SetUnit(std::int32_t Unit) override {
        if (Unit < 0 || Unit >= static_cast<std::int32_t>(kUnits.size())) RaiseInvalid("unit");
        SetAttributeOf("unit", kUnits[static_cast<std::size_t>(Unit)]);
    }
};

class DataPointsImpl final : public IDataPoints, Element {
public:
    using Element::Element;
    std::unique_ptr<IPositions> PositionList(std::int32_t Index) override {
        return New<PositionsImpl>(doc_, ObtainAt("positions", Index));
    }
    std::int32_t NumberOfPositionLists() const override { return CountChildren(node_, "positions"); }
    std::int32_t NumberOfDataPoints() const override { return DataPointCount(node_); }
    // Returns `intensities` as they stand, else `counts` multiplied by the beam attenuation: 100
    // counts at factor 2.5 give 250. The common factor takes precedence over per-point factors,
    // and without either the counts are returned unchanged. Nothing is divided by the counting
    // time.
    XrdArray Intensities() const override {
        if (const pugi::xml_node i = FindChild(node_, "intensities"))
            return ParseList(i.text().get(), "intensities", ValueRule::NotNegative);
        XrdArray counts = ParseList(Need("counts").text().get(), "counts", ValueRule::NotNegative);
        if (FindChild(node_, "commonBeamAttenuationFactor")) {
            const double f = CommonBeamAttenuationFactor();
            for (double& c : counts) c *= f;
        } else if (FindChild(node_, "beamAttenuationFactors")) {
            const XrdArray f = BeamAttenuationFactors();
            // The index holds for both arrays: this branch is reached only without `intensities`,
            // so BeamAttenuationFactors has checked its length against this same `counts` list.
            for (std::size_t k = 0; k < counts.size(); ++k) counts[k] *= f[k];
        }
        return counts;
    }
    void SetIntensities(const XrdArray& Values) override {
        const std::string text = ListText(Values, "intensities");
        // Writes `intensities` even when the document has a `counts` list; from then on
        // Intensities and the point count go by the new list.
        Make("intensities", "counts").text() = text.c_str();
    }
    XrdArray CountingTimes() const override {
        return PointList(node_, Need("countingTimes"), "countingTimes", ValueRule::Positive);
    }
    XrdArray BeamAttenuationFactors() const override {
        return PointList(node_, Need("beamAttenuationFactors"), "beamAttenuationFactors", ValueRule::Positive);
    }
    double CommonCountingTime() const override { return NumberOf("commonCountingTime", ValueRule::Positive); }
    void SetCommonCountingTime(double Value) override { SetNumberOf("commonCountingTime", Value, "seconds"); }
    double CommonBeamAttenuationFactor() const override {
        return NumberOf("commonBeamAttenuationFactor", ValueRule::Positive);
    }
};

class MeasurementTimesImpl final : public IMeasurementTimes, Element {
public:
    using Element::Element;
    XrdArray Times() const override { return ParseList(node_.text().get(), "measurementTimes", ValueRule::Any); }
    void SetTimes(const XrdArray& Values) override {
        // The text is built before the node is changed, so a refused value leaves the old times in
        // place.
        const std::string text = ListText(Values, "measurementTimes");
        node_.text() = text.c_str();
        if (!node_.attribute("unit")) node_.append_attribute("unit") = "seconds";
    }
    void SetInterval(double Value) override { SetAttributeOf("interval", NumberText(Value, "interval")); }
};

class NonAmbientPointsImpl final : public INonAmbientPoints, Element {
public:
    using Element::Element;
    // Temperatures given in Celsius come back in kelvin, so 25 becomes 298.15. Any other unit, a
    // missing one, and values of another type are returned as written.
    XrdArray Values() const override {
        const pugi::xml_node list = Need("nonAmbientValues");
        XrdArray values = ParseList(list.text().get(), "nonAmbientValues", ValueRule::Any);
        const std::string unit = Trim(list.attribute("unit").value());
        // The unit is compared as the file's UTF-8, where the degree sign takes two bytes. The
        // literal is split because a C right after \xB0 would be read as a further hexadecimal
        // digit of the escape.
        if (SameText(Trim(FindAttribute(node_, "type").value()), "Temperature") && (SameText(unit, "Celsius") || SameText(unit, "C") || unit == "\xC2\xB0" "C"))
            for (double& v : values) v += 273.15;
        return values;
    }
    void SetValues(const XrdArray& Values) override {
        const std::string text = ListText(Values, "nonAmbientValues");
        pugi::xml_node list = Make("nonAmbientValues");
        list.text() = text.c_str();
        // A new list gets its unit only when the type already says Temperature, so SetType has to
        // be called before SetValues. A unit that is present is kept.
        if (!list.attribute("unit") && FindAttribute(node_, "type") &&
            SameText(FindAttribute(node_, "type").value(), "Temperature"))
            list.append_attribute("unit") = "Kelvin";
    }
    std::int32_t Type() const override { return CodeOf(kNonAmbientTypes, Trim(AttributeOf("type")), 0, 1); }
    void SetType(std::int32_t Type) override {
        if (Type < 1 || Type >= static_cast<std::int32_t>(kNonAmbientTypes.size())) RaiseInvalid("type");
        SetAttributeOf("type", kNonAmbientTypes[static_cast<std::size_t>(Type)]);
    }
    std::unique_ptr<IMeasurementTimes> MeasurementTimes() override {
        return New<MeasurementTimesImpl>(doc_, Obtain("measurementTimes"));
    }
};

// Unknown axes give -1, as 0 is a real axis, "2Theta". Used for the scan's axis and for the
// measurement's step axis, which share one set of codes.
std::int32_t ScanAxisCode(const std::string& text) { return CodeOf(kScanAxes, Trim(text), -1); }

std::string_view ScanAxisText(std::int32_t axis) {
    if (axis < 0 || axis >= static_cast<std::int32_t>(kScanAxes.size())) RaiseInvalid("scanAxis");
    return kScanAxes[static_cast<std::size_t>(axis)];
}

class ScanImpl final : public IScan, Element {
public:
    using Element::Element;
    std::unique_ptr<IDataPoints> DataPoints() override { return New<DataPointsImpl>(doc_, Obtain("dataPoints")); }
    std::unique_ptr<INonAmbientPoints> NonAmbientPoints(std::int32_t Index) override {
        return New<NonAmbientPointsImpl>(doc_, ObtainAt("nonAmbientPoints", Index));
    }
    std::int32_t NumberOfNonAmbientPoints() const override { return CountChildren(node_, "nonAmbientPoints"); }
    std::unique_ptr<IHeader> Header(std::int32_t Index) override {
        return New<HeaderImpl>(doc_, ObtainAt("header", Index));
    }
    std::int32_t NumberOfHeaders() const override { return CountChildren(node_, "header"); }
    void SetAppendNumber(std::int32_t Value) override { SetAttributeOf("appendNumber", IntToStr(Value)); }
    std::int32_t ScanMode() const override {
        return CodeOf(kScanModes, Trim(AttributeOf("mode")), static_cast<std::int32_t>(kScanModes.size()));
    }
    void SetScanMode(std::int32_t Mode) override {
        if (Mode < 0 || Mode >= static_cast<std::int32_t>(kScanModes.size())) RaiseInvalid("mode");
        SetAttributeOf("mode", kScanModes[static_cast<std::size_t>(Mode)]);
    }
    std::int32_t ScanAxis() const override { return ScanAxisCode(AttributeOf("scanAxis")); }
    void SetScanAxis(std::int32_t Axis) override { SetAttributeOf("scanAxis", ScanAxisText(Axis)); }
    void SetStatus(std::int32_t Status) override {
        // Only status 1 has a text here; any other value leaves the attribute as it was.
        if (Status == 1) SetAttributeOf("status", "Completed");
    }
};

// True when the measurement type names a wafer map or a texture measurement.
bool IsMapOrTexture(std::string_view type) {
    const std::string t = LowerCase(type);
    return t.find("wafer") != std::string::npos || t.find("texture") != std::string::npos ||
           t.find("pole figure") != std::string::npos;
}

class MeasurementImpl final : public IXRDMeasurement, Element {
public:
    using Element::Element;
    std::unique_ptr<IUsedWavelength> UsedWavelength() override {
        return New<UsedWavelengthImpl>(doc_, Obtain("usedWavelength"));
    }
    std::unique_ptr<IIncidentBeamPath> IncidentBeamPath() override {
        return New<IncidentBeamPathImpl>(doc_, Obtain("incidentBeamPath"));
    }
    std::unique_ptr<ISampleMovement> SampleMovement() override {
        return New<SampleMovementImpl>(doc_, Obtain("sampleMovement"));
    }
    std::unique_ptr<IDiffractedBeamPath> DiffractedBeamPath() override {
        return New<DiffractedBeamPathImpl>(doc_, Obtain("diffractedBeamPath"));
    }
    std::unique_ptr<IScan> Scan(std::int32_t Index) override { return New<ScanImpl>(doc_, ObtainAt("scan", Index)); }
    std::int32_t NumberOfScans() const override { return CountChildren(node_, "scan"); }
    std::int32_t MeasurementType() const override {
        const std::string type = Trim(AttributeOf("measurementType"));
        // Compares only the beginning, so a longer name that starts with "Stationary" counts too.
        // The length is tested first because a shorter text cannot match.
        if (type.size() >= kStationary.size() && SameText(std::string_view(type).substr(0, kStationary.size()), kStationary))
            return 3;
        return CodeOf(kMeasurementTypes, type, 4);
    }
    void SetMeasurementType(std::int32_t Type) override {
        // Only the three types of the table can be written; codes 3 and 4, which MeasurementType
        // may return, raise here.
        if (Type < 0 || Type >= static_cast<std::int32_t>(kMeasurementTypes.size())) RaiseInvalid("measurementType");
        SetAttributeOf("measurementType", kMeasurementTypes[static_cast<std::size_t>(Type)]);
    }
    std::int32_t MeasurementStepAxis() const override { return ScanAxisCode(AttributeOf("measurementStepAxis")); }
    void SetStatus(std::int32_t Status) override {
        if (Status == 1) SetAttributeOf("status", "Completed");
    }
    std::unique_ptr<IComment> Comment() override { return New<CommentImpl>(doc_, Obtain("comment")); }
};

// The roots hold the document; their element is looked up on each call, since loading
// replaces it.
class XRDMeasurementsImpl final : public IXRDMeasurements {
public:
    XRDMeasurementsImpl() : doc_(std::make_shared<XmlDocument>("xrdMeasurements")) {}
    void LoadFromFile(const std::string& FileName) override { doc_->Load(FileName); }
    void SaveToFile(const std::string& FileName) override { doc_->Save(FileName); }
    void SetCreateMissing(bool Value) override { doc_->createMissing = Value; }
    void SetValidate(bool Value) override { doc_->validate = Value; }
    std::unique_ptr<IXRDMeasurement> Measurement(std::int32_t Index) override {
        // With createMissing on, index 0 on an empty document builds the root and then the first
        // measurement. The temporary root object may go at once, since the new object holds its
        // own document pointer and node.
        return New<MeasurementImpl>(doc_, RootElement().ObtainAt("xrdMeasurement", Index));
    }
    std::unique_ptr<ISample> Sample() override { return New<SampleImpl>(doc_, RootElement().Obtain("sample")); }
    std::int32_t NumberOfMeasurements() const override {
        // Looks at the document directly and not through Root, so that counting neither raises on
        // an empty document nor adds a root to it.
        return CountChildren(doc_->doc.document_element(), "xrdMeasurement");
    }
    std::int32_t MeasurementKind() const override {
        const pugi::xml_node root = doc_->doc.document_element();
        // Returns 1 as soon as one measurement is a map or texture, whatever the others are. The
        // loop walks all later siblings and so must test name and type again; a measurement
        // without the type attribute simply does not match.
        for (pugi::xml_node m = FindChild(root, "xrdMeasurement"); m; m = m.next_sibling())
            if (m.type() == pugi::node_element && LocalName(m.name()) == "xrdMeasurement" &&
                IsMapOrTexture(FindAttribute(m, "measurementType").value()))
                return 1;
        return 0;
    }
    void SetIndentation(std::int32_t Tabs) override { doc_->indentation = Tabs; }
    std::unique_ptr<IComment> Comment() override { return New<CommentImpl>(doc_, RootElement().Obtain("comment")); }

private:
    // Makes the protected lookups of Element usable on the root element, so creation and error
    // rules are the same there as further down the tree.
    struct RootAccess : Element {
        using Element::Element;
        using Element::Obtain;
        using Element::ObtainAt;
    };
    RootAccess RootElement() { return RootAccess(doc_, doc_->Root()); }

    DocumentPtr doc_;
};

class NonAmbientDataImpl final : public INonAmbientData {
public:
    // This root name also makes Check stop after comparing names: no namespace is demanded of
    // non-ambient data.
    NonAmbientDataImpl() : doc_(std::make_shared<XmlDocument>("nonAmbientData")) {}
    void LoadFromFile(const std::string& FileName) override { doc_->Load(FileName); }
    void SetCreateMissing(bool Value) override { doc_->createMissing = Value; }
    void SetValidate(bool Value) override { doc_->validate = Value; }
    std::unique_ptr<INonAmbientPoints> NonAmbientPoints(std::int32_t Index) override {
        struct RootAccess : Element {
            using Element::Element;
            using Element::ObtainAt;
        } root(doc_, doc_->Root());
        return New<NonAmbientPointsImpl>(doc_, root.ObtainAt("nonAmbientPoints", Index));
    }

private:
    DocumentPtr doc_;
};

}  // namespace

// The new object starts with an empty document and createMissing off, so a caller has to load a
// file or turn createMissing on before asking for elements.
std::unique_ptr<IXRDMeasurements> CreateXRDMeasurements() { return std::make_unique<XRDMeasurementsImpl>(); }
std::unique_ptr<INonAmbientData> CreateNonAmbientData() { return std::make_unique<NonAmbientDataImpl>(); }

}  // namespace qv
