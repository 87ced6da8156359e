#include "refdb/PatternCard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "core/Cp1252.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "refdb/PatternStore.h"
#include "refdb/ReferencePattern.h"

namespace qv {

namespace {

constexpr std::string_view kSymbolFont = "Symbol";
constexpr std::string_view kCourierFont = "Courier new";
constexpr int kCardTab = 150;        // points
constexpr int kShiftTwips = 60;      // raise or lower of sub- and superscripts

std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The Symbol font's letters: 'A'..'Z' and 'a'..'z' in its code table.
constexpr std::array<char32_t, 26> kSymbolUpper = {
    0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C,
    0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
constexpr std::array<char32_t, 26> kSymbolLower = {
    0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC,
    0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsAsciiLetter(c) || IsDigit(c); }
// Characters a formula writes lowered (stoichiometric numbers and their signs).
bool IsIndexChar(char c) { return c == '+' || c == '-' || c == '.' || IsDigit(c) || c == 'X' || c == 'x' || c == 'y'; }

}  // namespace

std::string SymbolCharToUtf8(unsigned char Code) {
    if (Code >= 'A' && Code <= 'Z') return Utf8Of(kSymbolUpper[Code - 'A']);
    if (Code >= 'a' && Code <= 'z') return Utf8Of(kSymbolLower[Code - 'a']);
    switch (Code) {
    case 0x22: return Utf8Of(0x2200);
    case 0x24: return Utf8Of(0x2203);
    case 0x27: return Utf8Of(0x220B);
    case 0x2A: return Utf8Of(0x2217);
    case 0x2D: return Utf8Of(0x2212);
    case 0x40: return Utf8Of(0x2245);
    case 0x5C: return Utf8Of(0x2234);
    case 0x5E: return Utf8Of(0x22A5);
    case 0x7E: return Utf8Of(0x223C);
    case 0xA3: return Utf8Of(0x2264);
    case 0xB3: return Utf8Of(0x2265);
    case 0xB5: return Utf8Of(0x221D);
    case 0xB6: return Utf8Of(0x2202);
    case 0xBB: return Utf8Of(0x2248);
    case 0xBD: return Utf8Of(0x23D0);
    case 0xE5: return Utf8Of(0x2211);
    case 0xF7: return Utf8Of(0x239F);
    default: break;
    }
    const char c = static_cast<char>(Code);
    return Cp1252ToUtf8(std::string_view(&c, 1));
}

// ---- TRichTextWriter ---------------------------------------------------------------------------

TRichTextWriter::TRichTextWriter(TRichTextSink& Sink) : sink_(Sink), format_(Sink.GetCharFormat()) {}

void TRichTextWriter::SetIndents(int FirstIndent, int LeftIndent) {
    paragraph_.FirstIndent = FirstIndent;
    paragraph_.LeftIndent = LeftIndent;
    sink_.SetParagraphFormat(paragraph_);
}

void TRichTextWriter::SetTabStops(std::vector<int> TabStops) {
    paragraph_.TabStops = std::move(TabStops);
    sink_.SetParagraphFormat(paragraph_);
}

void TRichTextWriter::Write(std::string_view Text) {
    if (Text.empty()) return;
    if (format_.FontName == kSymbolFont) {
        std::string utf8;
        for (char c : Text) utf8 += SymbolCharToUtf8(static_cast<unsigned char>(c));
        sink_.InsertText(utf8, format_);
    } else {
        sink_.InsertText(Cp1252ToUtf8(Text), format_);
    }
}

void TRichTextWriter::BeginOffset(int Offset) {
    // A shift already in effect keeps its saved size, so the size is halved only once.
    if (format_.VerticalOffset == 0) {
        savedSize_ = format_.Size;
        format_.Size = static_cast<int>(std::nearbyint(format_.Size / 2.0)) + 3;
    }
    format_.VerticalOffset = Offset;
}

void TRichTextWriter::EndOffset() {
    if (format_.VerticalOffset == 0) return;
    format_.Size = savedSize_;
    format_.VerticalOffset = 0;
}

void TRichTextWriter::WriteShifted(char c, int Offset) {
    BeginOffset(Offset);
    Write(std::string_view(&c, 1));
    EndOffset();
}

void TRichTextWriter::WriteSpecial(std::string_view Code) {
    static constexpr std::string_view kGreekFrom = "ABCDEFGHIJKLMNOPRSTUVWXYZ";
    static constexpr std::string_view kGreekTo = "abydefghixklmnoprstqwjcuz";
    static constexpr std::string_view kCapitalFrom = "DEFGLQSTUV";
    static constexpr std::string_view kCapitalTo = "DEFGLQSTUW";
    struct Special {
        std::string_view code;
        unsigned char symbolChar;
    };
    static constexpr std::array<Special, 14> kSymbolSpecials = {{{"SR", 247},
                                                                 {"PM", 177},
                                                                 {"DE", 176},
                                                                 {"HO", 181},
                                                                 {"NM", 62},
                                                                 {"NL", 60},
                                                                 {"NE", 163},
                                                                 {"NF", 179},
                                                                 {"ND", 187},
                                                                 {"ID", 182},
                                                                 {"SI", 229},
                                                                 {"AB", 189},
                                                                 {"BE", 101},
                                                                 {"AP", 187}}};
    static constexpr std::array<Special, 4> kFontSpecials = {{{"AN", 164}, {"EN", 173}, {"NO", 35}, {"SE", 167}}};

    auto writeInSymbol = [&](char c) {
        const std::string previous = format_.FontName;
        format_.FontName = kSymbolFont;
        Write(std::string_view(&c, 1));
        format_.FontName = previous;
    };
    if (Code[0] == 'G' || Code[0] == 'V') {
        const std::string_view from = Code[0] == 'G' ? kGreekFrom : kCapitalFrom;
        const std::string_view to = Code[0] == 'G' ? kGreekTo : kCapitalTo;
        const std::size_t at = from.find(Code[1]);
        writeInSymbol(at == std::string_view::npos ? '*' : to[at]);
        return;
    }
    for (const Special& s : kSymbolSpecials)
        if (s.code == Code) return writeInSymbol(static_cast<char>(s.symbolChar));
    for (const Special& s : kFontSpecials) {
        if (s.code == Code) {
            const char c = static_cast<char>(s.symbolChar);
            return Write(std::string_view(&c, 1));
        }
    }
    Write("*");
}

void TRichTextWriter::WriteMarkup(std::string_view Line) {
    static constexpr std::string_view kMarkers = "$\\@#!|";
    std::string_view rest = Line;
    for (;;) {
        const std::size_t at = rest.find_first_of(kMarkers);
        if (at == std::string_view::npos) break;
        Write(rest.substr(0, at));
        const char marker = rest[at];
        std::string_view after = rest.substr(at + 1);
        switch (marker) {
        case '$':
            if (after.size() < 2) throw Exception(ResText(Res::CardIllegalCharCode));
            WriteSpecial(after.substr(0, 2));
            rest = after.substr(2);
            break;
        case '\\': {
            const std::string_view code = after.substr(0, 2);
            if (code == "BF") {
                format_.Style |= kRichBold;
            } else if (code == "IT") {
                format_.Style |= kRichItalic;
            } else if (code == "BI") {
                format_.Style |= kRichBold | kRichItalic;
            } else if (code == "RG") {
                format_.Style &= ~(kRichBold | kRichItalic | kRichUnderline);
            } else if (code != "BA" && code != "OS" && code != "PI") {
                const std::size_t close = after.find('\\');
                if (close == std::string_view::npos) {
                    Write(rest.substr(at));
                    return;
                }
                WriteFormula(after.substr(0, close));
                rest = after.substr(close + 1);
                break;
            }
            rest = after.substr(2);
            break;
        }
        case '@':
        case '#':
            if (!after.empty()) WriteShifted(after[0], marker == '@' ? kShiftTwips : -kShiftTwips);
            rest = after.substr(after.empty() ? 0 : 1);
            break;
        default:  // '!' and '|' stand for themselves
            Write(std::string_view(&marker, 1));
            rest = after;
            break;
        }
    }
    Write(rest.empty() ? std::string_view(" ") : rest);
}

void TRichTextWriter::WriteFormula(std::string_view Formula) {
    // Blanks between two letters or digits go.
    std::string text;
    for (std::size_t i = 0; i < Formula.size(); ++i) {
        if (Formula[i] == ' ' && i > 0 && i + 1 < Formula.size() && IsLetterOrDigit(Formula[i - 1]) &&
            IsLetterOrDigit(Formula[i + 1]))
            continue;
        text += Formula[i];
    }
    // A leading coefficient, and a coefficient after "!", stay at normal height.
    bool leading = !text.empty() && IsIndexChar(text[0]);
    bool coefficient = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char previous = i > 0 ? text[i - 1] : '\0';
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool elementLetter = (c == 'y' && previous == 'D') || (c == 'X' && next == 'e');
        if (IsIndexChar(c) && !elementLetter) {
            if (leading || coefficient) {
                EndOffset();
                Write(std::string_view(&c, 1));
            } else {
                BeginOffset(-kShiftTwips);
                Write(std::string_view(&c, 1));
                if (i + 1 == text.size()) {
                    EndOffset();
                    Write(" ");
                }
            }
            continue;
        }
        EndOffset();
        if (c == '!') {
            Write("\xB7");
            coefficient = true;
            continue;
        }
        if (IsAsciiLetter(c) || c == '(' || c == ')' || c == '[' || c == ']') {
            leading = false;
            coefficient = false;
        }
        Write(std::string_view(&c, 1));
    }
    EndOffset();
}

// ---- LineTwoTheta ------------------------------------------------------------------------------

double LineTwoTheta(double Wavelength, double D) {
    const double q = Wavelength / 2.0 / D;
    if (!std::isfinite(q)) return 0;
    const double toDegrees = 180.0 / std::numbers::pi;
    if (q < 1) return q < -1 ? 0 : 2.0 * std::asin(q) * toDegrees;
    const double m = std::floor(q);
    return 2.0 * std::asin(q - m) * toDegrees + 180.0 * m;
}

// ---- The card ----------------------------------------------------------------------------------

namespace {

class CardWriter {
public:
    CardWriter(const TReferencePattern& Pattern, TRichTextSink& Edit) : p_(Pattern), w_(Edit) {
        baseSize_ = w_.Format().Size;
        baseStyle_ = w_.Format().Style;
    }

    void Write(bool IncludePeakList, double Wavelength);

private:
    void EmptyLine() { w_.Write("\n"); }

    void Heading(std::string_view Text) {
        EmptyLine();
        w_.SetStyle(kRichBold | kRichUnderline);
        w_.SetSize(baseSize_ + 2);
        w_.Write(Text);
        w_.Write("\n");
        w_.SetSize(baseSize_);
        w_.SetStyle(baseStyle_);
        w_.SetTabStops({kCardTab});
        EmptyLine();
    }

    void Label(std::string_view Text) {
        w_.Write(Text);
        w_.Write(":\t");
    }

    // Lines split at line feeds, each through the markup, a new line and a tab between them.
    void MarkupLines(std::string_view Value) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t lf = Value.find('\n', from);
            w_.WriteMarkup(Value.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
            if (lf == std::string_view::npos) break;
            w_.Write("\n\t");
            from = lf + 1;
        }
    }

    static std::string WithoutFirstDollarDash(std::string Value) {
        const std::size_t at = Value.find("$-");
        if (at != std::string::npos) Value.erase(at, 2);
        return Value;
    }

    void TextRow(std::string_view Label_, const std::string& Value) {
        if (Value.empty()) return;
        w_.SetIndents(0, kCardTab);
        Label(Label_);
        MarkupLines(WithoutFirstDollarDash(Value));
        w_.Write(" \n");
        w_.SetIndents(0, 0);
    }

    void FormulaRow(std::string_view Label_, const std::string& Value) {
        if (Value.empty()) return;
        w_.SetIndents(0, kCardTab);
        Label(Label_);
        w_.WriteFormula(Value);
        w_.Write("\n");
        w_.SetIndents(0, 0);
    }

    void NumberRow(const std::string& Label_, int Width, int Decimals, double Value) {
        if (!(Value > 0)) return;
        Label(Label_);
        std::string text = FormatFixedPrecision(Value, Width, Decimals);
        if (static_cast<int>(text.size()) < Width) text.insert(0, static_cast<std::size_t>(Width) - text.size(), ' ');
        const TRichCharFormat previous = w_.Format();
        w_.SetFontName(kCourierFont);
        w_.SetSize(10);
        w_.Write(text);
        w_.SetFontName(previous.FontName);
        w_.SetSize(previous.Size);
        w_.Write(" \n");
    }

    void IntegerRow(std::string_view Label_, std::int64_t Value) {
        if (Value <= 0) return;
        Label(Label_);
        w_.Write(IntToStr(Value));
        w_.Write("\n");
    }

    void ReferenceRow(std::string_view Label_, std::string_view Tag) {
        std::string journal, authors, year, page, volume;
        if (!p_.GetLiteratureEntry(Tag, journal, authors, year, page, volume)) return;
        w_.SetIndents(0, kCardTab);
        Label(Label_);
        enum class Part { None, Authors, Journal, Volume, Page, Year } last = Part::None;
        auto separate = [&] {
            if (last != Part::None) w_.Write(", ");
        };
        if (!authors.empty()) {
            MarkupLines(WithoutFirstDollarDash(authors));
            last = Part::Authors;
        }
        auto styled = [&](const std::string& text, unsigned style, Part part) {
            if (text.empty()) return;
            separate();
            const unsigned previous = w_.Format().Style;
            w_.SetStyle(previous | style);
            w_.Write(text);
            w_.SetStyle(previous);
            last = part;
        };
        styled(journal, kRichItalic, Part::Journal);
        styled(volume, kRichBold, Part::Volume);
        styled(page, 0, Part::Page);
        if (!year.empty()) {
            separate();
            w_.Write("(" + year + ")");
            last = Part::Year;
        }
        if (last == Part::Journal || last == Part::Volume) w_.Write(" ");
        w_.Write("\n");
        w_.SetIndents(0, 0);
    }

    void StatusBlock();
    void PeakList(double Wavelength);

    const TReferencePattern& p_;
    TRichTextWriter w_;
    int baseSize_ = 10;
    unsigned baseStyle_ = 0;
};

void CardWriter::StatusBlock() {
    const std::uint16_t status = p_.GetStatusFlags();
    PatternStore* database = p_.GetDatabase();
    const bool subfiles = p_.GetSubfiles() != 0 && database != nullptr;
    if (status == 0 && !subfiles) return;
    Heading(status != 0 && subfiles ? "Status, subfiles and quality"
            : status != 0           ? "Status and quality"
                                    : "Subfiles and Quality");
    w_.SetIndents(0, kCardTab);
    if (status != 0) {
        static constexpr std::array<std::string_view, 4> kStatusTexts = {
            "Marked as deleted by ICDD", "Deleted by a User", "Edited Pattern", "User Pattern"};
        w_.Write("Status:");
        for (unsigned bit = 0; bit < kStatusTexts.size(); ++bit) {
            if ((status & (1u << bit)) == 0) continue;
            w_.Write("\t");
            w_.Write(kStatusTexts[bit]);
            w_.Write("\n");
        }
    }
    if (subfiles) {
        w_.Write("Subfiles:");
        const auto bits = static_cast<std::uint32_t>(p_.GetSubfiles());
        const std::int32_t entries = database->GetNoOfSubfiles();
        for (std::int32_t i = 0; i < 32 && i < entries; ++i) {
            if ((bits & (std::uint32_t{1} << i)) == 0) continue;
            w_.Write("\t");
            w_.Write(database->GetSubfileName(i));
            w_.Write("\n");
        }
    }
    if (database != nullptr) {
        const int mark = p_.GetQualityMark();
        w_.Write("Quality:\t");
        w_.Write(QualityMarkName(mark) + " (" + QualityMarkLetter(mark) + ")\n");
    }
    w_.SetIndents(0, 0);
}

void CardWriter::PeakList(double Wavelength) {
    Heading("Peak list");
    w_.SetFontName(kCourierFont);
    w_.SetSize(10);
    const unsigned style = w_.Format().Style;
    w_.SetStyle(style | kRichUnderline);
    w_.Write("No.    h    k    l      d [A]     2Theta[deg] I [%]   \n");
    w_.SetStyle(style);
    const std::int32_t count = p_.GetNoOfLines();
    for (std::int32_t i = 0; i < count; ++i) {
        const double d = p_.GetDValue(i);
        const std::string number = FormatIntWidth(i + 1, 3);
        const std::string tail = FormatFixedWidth(LineTwoTheta(Wavelength, d), 9, 3) + " " +
                                 FormatFixedWidth(p_.GetRelativeIntensity(i), 9, 1);
        if (p_.GetH(i) == -128) {
            w_.Write(number + " " + FormatFixedWidth(d, 27, 5) + " " + tail + "\n");
        } else {
            w_.Write(number + " " + FormatIntWidth(p_.GetH(i), 4) + " " + FormatIntWidth(p_.GetK(i), 4) + " " +
                     FormatIntWidth(p_.GetL(i), 4) + " " + FormatFixedWidth(d, 12, 5) + " " + tail + "\n");
        }
    }
}

void CardWriter::Write(bool IncludePeakList, double Wavelength) {
    w_.SetTabStops({kCardTab});

    Heading("Name and formula");
    TextRow("Reference code", p_.GetReferenceCode());
    EmptyLine();
    TextRow("Mineral name", p_.GetMineralName());
    TextRow("Chemical name", p_.GetChemicalName());
    TextRow("Common name", p_.GetCommonName());
    TextRow("Crystal data name", p_.GetCrystalDataName());
    TextRow("PDF index name", p_.GetPDFIndexName());
    TextRow("Zeolite name", p_.GetZeoliteName());
    TextRow("ICSD name", p_.GetICSDName());
    TextRow("Other compound name", p_.GetOtherName());
    EmptyLine();

    const std::string empirical = p_.GetEmpiricalFormula();
    const std::string chemical = p_.GetChemicalFormula();
    const std::string second = p_.GetSecondChemicalFormula();
    const std::string csd = p_.GetCommentOfCode("CF");
    if (empirical.empty() && chemical.empty() && second.empty() && csd.empty()) {
        FormulaRow("Formula", "-");
    } else {
        FormulaRow("Empirical formula", empirical);
        FormulaRow("Chemical formula", chemical);
        FormulaRow("Second chemical formula", second);
        FormulaRow("CSD formula", csd);
    }

    EmptyLine();
    Heading("Crystallographic parameters");
    TextRow("Crystal system", CrystalSystemName(p_.GetCrystalSystem()));
    TextRow("Space group", p_.GetSpaceGroup());
    IntegerRow("Space group number", p_.GetSpaceGroupNumber());
    EmptyLine();

    const std::string angstrom = ResText(Res::CardAngstrom);
    const std::string degree = ResText(Res::CardDegree);
    NumberRow("a (" + angstrom + ")", 8, 4, p_.GetA());
    NumberRow("b (" + angstrom + ")", 8, 4, p_.GetB());
    NumberRow("c (" + angstrom + ")", 8, 4, p_.GetC());
    NumberRow("Alpha (" + degree + ")", 8, 4, p_.GetAlpha());
    NumberRow("Beta (" + degree + ")", 8, 4, p_.GetBeta());
    NumberRow("Gamma (" + degree + ")", 8, 4, p_.GetGamma());
    EmptyLine();

    const double volume = p_.GetCellVolume();
    const std::string wholeDigits =
        std::isfinite(volume) && std::fabs(volume) < 1e15 ? IntToStr(static_cast<std::int64_t>(volume)) : "0";
    const int width = std::max(6, static_cast<int>(wholeDigits.size()) + 3);
    NumberRow("Calculated density", width, 2, p_.GetCalculatedDensity());
    NumberRow("Measured density", width, 2, p_.GetMeasuredDensity());
    NumberRow("Volume of cell", width, 2, volume);
    NumberRow("Z", width, 2, p_.GetZ());
    EmptyLine();

    if (p_.GetRIR() > 0)
        NumberRow("RIR", 6, 2, p_.GetRIR());
    else
        w_.Write("RIR:\t-\n");
    EmptyLine();

    StatusBlock();

    Heading("Comments");
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kComments = {{
        {"Deleted by", "DB"},
        {"Color", "CL"},
        {"General comments", "  "},
        {"Sample source", "SM"},
        {"Sample preparation", "PR"},
        {"Structure", "ST"},
        {"Analysis", "AN"},
        {"Optical data", "OP"},
        {"Polymorphism", "PM"},
        {"Additional pattern", "AD"},
        {"Melting point", "MP"},
        {"Cross reference", "CR"},
        {"Additional diffraction line(s)", "LN"},
        {"Axial ratio data", "AX"},
        {"Unit cell", "UC"},
        {"Temperature", "TM"},
        {"Powder data (additional reference)", "PD"},
        {"Reason \"O\" quality", "OO"},
        {"Atomic positions", "AT"},
        {"Thermal parameters", "TH"},
        {"Scattering factors (form factors)", "FF"},
        {"Scale factors", "SC"},
        {"ICSD collection code", "FZ"},
        {"ICSD Space group comment", "SD"},
        {"Test from ICSD", "TT"},
        {"Bond distance", "BD"},
        {"CSD reference code", "CC"},
        {"CSD qualifier", "QL"},
    }};
    for (const auto& [label, code] : kComments) TextRow(label, p_.GetCommentOfCode(code));
    const std::vector<std::string>& freeComments = p_.GetUserComments();
    for (const std::string& line : freeComments) w_.Write(line + "\n");
    if (!freeComments.empty()) EmptyLine();

    Heading("References");
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kReferences = {{
        {"Primary reference", "  "},
        {"Volume 1 or 2 of crystal data", "CD"},
        {"Reference on old PDF card", "JC"},
        {"Contributed", "CO"},
        {"Sample source", "SM"},
        {"Sample preparation", "PR"},
        {"Structure", "ST"},
        {"Color", "CL"},
        {"Analysis", "AN"},
        {"Optical data", "OP"},
        {"Polymorphism", "PM"},
        {"Additional pattern", "AD"},
        {"Melting point", "MP"},
        {"Cross reference", "CR"},
        {"Axial ratio data", "AX"},
        {"Unit cell", "UC"},
        {"Temperature", "TM"},
        {"Powder data", "PD"},
        {"Reason \"O\" quality", "OO"},
        {"Deleted", "DB"},
        {"Atomic coordinates", "AC"},
        {"Common name", "CN"},
        {"Pressure", "PX"},
    }};
    for (const auto& [label, tag] : kReferences) ReferenceRow(label, tag);
    const std::vector<std::string>& freeLiterature = p_.GetUserLiterature();
    for (const std::string& line : freeLiterature) w_.Write(line + "\n");
    if (!freeLiterature.empty()) EmptyLine();

    if (IncludePeakList) PeakList(Wavelength);

    w_.SetSize(baseSize_);
    w_.SetStyle(baseStyle_);
}

}  // namespace

void WritePatternCard(const TReferencePattern& Pattern, TRichTextSink& Edit, bool IncludePeakList,
                      double Wavelength) {
    CardWriter(Pattern, Edit).Write(IncludePeakList, Wavelength);
}

}  // namespace qv
