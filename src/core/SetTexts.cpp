#include "core/SetTexts.h"

#include <string>

#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"

namespace qv {
namespace {


// The last value of the enumeration whose column name equals `name`; raises `message` when
// there is none.
template <typename E>
E ColumnByName(std::string_view name, int count, std::string (*columnName)(E), const char* message) {
    int found = -1;
    for (int i = 0; i < count; ++i)
        if (columnName(static_cast<E>(i)) == name) found = i;
    if (found < 0) Fail(message);
    return static_cast<E>(found);
}

}  // namespace

// ---- Figure-of-merit status -----------------------------------------------------------------

std::uint8_t FomValueToStatus(double value) {
    if (value >= 0) return 0;
    const std::int32_t rounded = RoundToInt32(value);  // NaN gives 0
    if (rounded < -7 || rounded > -1) throw DataError("UConversion: CCO Fom Value unknown!");
    return static_cast<std::uint8_t>(-rounded);
}

// ---- Parameter information texts --------------------------------------------------------------

std::string QuoteParameterValues(std::string_view info) {
    static constexpr std::string_view kEquals = " = ";
    std::string result;
    std::size_t pos = 0;
    while (true) {
        const std::size_t eq = info.find(kEquals, pos);
        if (eq == std::string_view::npos) break;
        const std::size_t valueStart = eq + kEquals.size();
        result.append(info.substr(pos, valueStart - pos));
        result += '"';
        const std::size_t semicolon = info.find(';', valueStart);
        if (semicolon == std::string_view::npos) {
            result.append(info.substr(valueStart));
            result += '"';
            return result;
        }
        result.append(info.substr(valueStart, semicolon - valueStart));
        result += "\";";
        pos = semicolon + 1;
    }
    result.append(info.substr(pos));
    return result;
}

std::string SpaceAfterCommas(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        result += c;
        if (c == ',') result += ' ';
    }
    return result;
}

std::string NotExecutedStatus(std::string_view Reason) {
    std::string reason;
    reason.reserve(Reason.size());
    for (const char c : Reason) reason.push_back(c == '\r' || c == '\n' ? ' ' : c == ';' ? ',' : c);
    reason = Trim(reason);
    const std::string notExecuted = ResText(Res::TreatmentNotExecuted);
    return reason.empty() ? notExecuted + ";" : notExecuted + ", " + reason + ";";
}

// ---- Quality marks --------------------------------------------------------------------------

std::string QualityMarkToQuotedLetter(std::int32_t mark) {
    if (mark < 0 || mark >= kQualityMarkCount) throw DataError("UConversion: Quality mark invalid!!");
    return std::string{'"', kQualityMarkLetters[mark], '"'};
}

std::uint8_t LetterToQualityMark(std::string_view letter) {
    if (letter.size() != 1) return 0;
    for (int m = 0; m < kQualityMarkCount; ++m)
        if (letter[0] == kQualityMarkLetters[m]) return static_cast<std::uint8_t>(m);
    return 0;
}

std::string QualityMarkSetToStr(const TQualityMarkSet& marks) {
    std::string result;
    for (int m = 0; m < kQualityMarkCount; ++m) {
        if (!marks.test(m)) continue;
        if (!result.empty()) result += ", ";
        result += kQualityMarkLetters[m];
    }
    return result;
}

TQualityMarkSet StrToQualityMarkSet(std::string_view text) {
    TQualityMarkSet marks;
    const std::string rest = std::string(text) + ", ";
    std::size_t pos = 0;
    // Each step consumes at least the ", " that ends the piece.
    while (rest.size() - pos > 2) {
        const std::size_t sep = rest.find(", ", pos);
        const std::uint8_t mark = LetterToQualityMark(std::string_view(rest).substr(pos, sep - pos));
        if (mark <= 15) marks.set(mark);
        pos = sep + 2;
    }
    return marks;
}

// ---- Peak-label types -----------------------------------------------------------------------

std::string PeakLabelTypesToStr(const TPeakLabelTypes& types) {
    std::string result(kPeakLabelTypeCount, '0');
    for (int k = 0; k < kPeakLabelTypeCount; ++k)
        if (types.test(k)) result[k] = '1';
    return result;
}

TPeakLabelTypes StrToPeakLabelTypes(std::string_view text) {
    if (text.size() != 11 && text.size() != kPeakLabelTypeCount)
        Fail("UConversion: StrToPeakLabelTypes: Ini value not correct!");
    TPeakLabelTypes types;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (text[k] == '1') types.set(k);
    return types;
}

// ---- Font styles ----------------------------------------------------------------------------

std::string FontStyleToStr(const FontStyleSet& style) {
    std::string result(4, '0');
    for (std::size_t i = 0; i < 4; ++i)
        if (style.test(i)) result[i] = '1';
    return result;
}

FontStyleSet StrToFontStyle(std::string_view text) {
    if (text.size() != 4) Fail("UConversion: StrToFontStyle: Ini value not correct!");
    FontStyleSet style;
    for (std::size_t i = 0; i < 4; ++i)
        if (text[i] == '1') style.set(i);
    return style;
}

std::string FontStyleToDisplayStr(const FontStyleSet& style) {
    static constexpr Res kNames[] = {Res::FontStyleBold, Res::FontStyleItalic, Res::FontStyleUnderline,
                                     Res::FontStyleStrikeout};
    std::string result;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!style.test(i)) continue;
        if (!result.empty()) result += ", ";
        result += ResText(kNames[i]);
    }
    return result;
}

// ---- List columns by name ---------------------------------------------------------------------

EnmPeakListEntry StrToPeakListEntry(std::string_view name) {
    return ColumnByName(name, kPeakListEntryCount, &PeakListEntryName, "UConversion: Peak list item name invalid!");
}

EnmScanListEntry StrToScanListEntry(std::string_view name) {
    return ColumnByName(name, kScanListEntryCount, &ScanListEntryName, "UConversion: Scan list item name invalid!");
}

EnmCandidateListEntry StrToCandidateListEntry(std::string_view name) {
    return ColumnByName(name, kCandidateListEntryCount, &CandidateListEntryName,
                        "UConversion: Candidate list item name invalid!");
}

EnmPatternListEntry StrToPatternListEntry(std::string_view name) {
    return ColumnByName(name, kPatternListEntryCount, &PatternListEntryName,
                        "UConversion: Pattern list item name invalid!");
}

EnmAnchorListEntry StrToAnchorScanListEntry(std::string_view name) {
    return ColumnByName(name, kAnchorListEntryCount, &AnchorListEntryName,
                        "UConversion: Anchor Scan list item name invalid!");
}

}  // namespace qv
