/*
 * Writes a whole document as text lines under bracketed keys, and reads such a file back. Saving
 * goes ExportCAF, WriteDocument, then SaveScanFile, with KeepBakFile before the save when a backup
 * is wanted. Loading goes from ReadDocumentFile through ImportCAF, which checks the first line, to
 * ReadDocumentBody, which calls a reader for each section in file order. Most values are found by
 * their place in the file and not by their key, so the writer and the readers must keep the same
 * order of lines. Everything read gathers in a Staging record and replaces the caller's records
 * only after the last section was accepted.
 */
#include "formats/DocumentFile.h"

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "core/AtomicFile.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Product.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/TextLines.h"
#include "core/UserSettings.h"
#include "formats/FormatTable.h"
#include "formats/DocumentPeakSection.h"
#include "formats/DocumentScanBlocks.h"
#include "formats/DocumentText.h"
#include "formats/OptionsBlock.h"
#include "formats/ScanFileConventions.h"
#include "core/ReferenceResolver.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// ---- Versions ------------------------------------------------------------------------------

// A version text split into its leading number ("1.0" of "1.0b") and the letters after it.
struct VersionParts {
    double Number = 0;
    // Tells a version without a leading number from one whose number is 0; IsVersion1_0bOrOlder
    // needs the difference for its reference version.
    bool HasNumber = false;
    std::string Letters;
};

// Takes digits and points from the front and leaves the rest as letters: "1.0b" gives 1.0 and "b",
// "1.0" gives 1.0 and no letters, and a text such as "V.x" gives no number and keeps all of itself
// as letters.
VersionParts SplitVersion(std::string_view version) {
    std::size_t n = 0;
    while (n < version.size() && ((version[n] >= '0' && version[n] <= '9') || version[n] == '.')) ++n;
    VersionParts parts;
    parts.HasNumber = TryStrToFloatPoint(version.substr(0, n), parts.Number);
    // A text without a number counts as 0, so it compares as older than every positive version
    // number.
    if (!parts.HasNumber) parts.Number = 0;
    parts.Letters = std::string(version.substr(n));
    return parts;
}

// True when a document of this version comes from a later program than this one.
bool IsNewerThanProgram(std::string_view version) {
    const VersionParts own = SplitVersion(kProductVersion);
    const VersionParts file = SplitVersion(version);
    // The number decides first and the letters only break a tie, by plain text order: "1.0b" is
    // newer than "1.0a", and "1.0" with no letters is older than both.
    if (file.Number != own.Number) return file.Number > own.Number;
    return file.Letters > own.Letters;
}

// ---- Writing -------------------------------------------------------------------------------

std::string DocZeroOne(bool value) { return IntToStr(BoolToInt(value)); }
std::string DocReal(long double value) { return FormatFixedWidth(value, 12, 7); }
// Line breaks are escaped so that a text takes exactly one line: the readers count lines, and a
// raw break inside a title or a lettering text would move every value after it. The readers undo
// this with UnescapeLineBreaks.
std::string DocText(std::string_view value) { return EscapeLineBreaks(value); }

// An annotation angle in exponent notation with two significant digits: a blank or "-", one
// digit, ".", one digit, "E", the exponent's sign and four digits (45 gives " 4.5E+0001").
std::string ExponentAngle(float angle) {
    // An infinity or a NaN has no "e" in its text, which the steps below search for, so it is
    // written as 0.
    if (!std::isfinite(angle)) angle = 0;
    char buffer[32];
    // Precision 1 in scientific form gives one digit before the point and one after it. The sign
    // is left out here and put back at the end, so that positive and negative angles have the same
    // width.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(std::fabs(angle)),
                                      std::chars_format::scientific, 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));  // "4.5e+01"
    const std::size_t e = text.find('e');
    int exponent = 0;
    // std::from_chars takes a leading "-" but no "+", so a plus sign is stepped over: for
    // "4.5e+01" reading starts at "01" and gives 1, for "5.0e-02" it starts at "-02" and gives -2.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    std::string digits = IntToStr(exponent < 0 ? -exponent : exponent);
    // Pads the exponent to four digits: 1 becomes "0001". The condition keeps the subtraction from
    // wrapping around for an exponent that is already that long.
    digits.insert(0, digits.size() < 4 ? 4 - digits.size() : 0, '0');
    // A negative zero gets the blank, not the "-". For -0.05 the parts join to "-5.0E-0002".
    return std::string(std::signbit(angle) && angle != 0 ? "-" : " ") + std::string(text.substr(0, e)) + "E" +
           (exponent < 0 ? "-" : "+") + digits;
}

// Joins one formatted value for each item into a single line, with a blank after each, the last
// included. The readers take as many numbers from such a line as the count written earlier says
// and then skip its end, so format must yield the same number of values for every item.
template <typename T, typename Format>
std::string ListLine(const std::vector<T>& items, Format format) {
    std::string line;
    for (const T& item : items) {
        line += format(item);
        line += ' ';
    }
    return line;
}

// Writes the sections in the order ReadDocumentBody expects. Adding, dropping or moving a line
// breaks reading unless the reader changes with it; only the stretch between the accepted patterns
// and the options block tolerates further lines, because the reader searches there for the
// headings it knows.
void WriteDocument(std::ostream& F, const TPeakTable& peaks, const TMeasurementParameterarray& scans,
                   const TOptional& options, const TLettering& lettering, const ViewModes& views,
                   const TSearchParameter& search, const TSearchMatchScoreParameters& score,
                   const TColCandidate& candidates, const TFileInfo& info, const TPSLabelPeaks* labelPeaks) {
    WriteDocLine(F, "[FILECREATEDWITH] ", kProductTitleAndVersion);
    WriteDocLine(F, "[FILEINFO]");
    WriteDocLine(F, "[TITLE] ", DocText(info.TITLE));
    WriteDocLine(F, "[TOPIC] ", DocText(info.TOPIC));
    WriteDocLine(F, "[AUTHOR] ", DocText(info.AUTHOR));
    WriteDocLine(F, "[MANAGER] ", DocText(info.MANAGER));
    WriteDocLine(F, "[COMPANY] ", DocText(info.COMPANY));
    WriteDocLine(F, "[CATEGORY] ", DocText(info.CATEGORY));
    WriteDocLine(F, "[KEYWORDS] ", DocText(info.KEYWORDS));
    WriteDocLine(F, "[COMMENT] ", DocText(info.COMMENT));
    WriteDocLine(F, "[PRINTTIME] ", DocText(info.PRINTTIME));
    WriteDocLine(F, "[LASTSAVEDNAME] ", DocText(info.LASTSAVEDNAME));
    WriteDocLine(F, "[VERSION] ", DocReal(info.VERSION));
    WriteDocLine(F, "[PROCESS HISTORY]");
    for (const std::string& line : info.PROCESSHISTORY) WriteDocLine(F, DocText(line));
    WriteDocLine(F, "[PROCESS LOG]");
    for (const std::string& line : info.PROCESSLOG) WriteDocLine(F, DocText(line));
    WriteDocLine(F, "[EDITINGTIME] ", IntToStr(info.EDITINGTIME));
    WriteDocLine(F, "[FILEOPENTIME] ", DocText(info.FILEOPENTIME));

    WriteDocLine(F, "[SEARCHMATCHSCOREPARAMETERS]");
    WriteDocLine(F, "[ALLOWPATTERNSHIFT] ", DocZeroOne(score.ALLOWPATTERNSHIFT));
    WriteDocLine(F, "[AUTORESIDUE] ", DocZeroOne(score.AUTORESIDUE));
    WriteDocLine(F, "[DATASOURCE] ", IntToStr(DataSourceToInt(static_cast<EnmDataSource>(score.DATASOURCE))));
    WriteDocLine(F, "[DEMOTEUNMATCHEDSTRONG] ", DocZeroOne(score.DEMOTEUNMATCHEDSTRONG));
    WriteDocLine(F, "[FOMMULTIPHASE] ", DocZeroOne(score.FOMMULTIPHASE));
    WriteDocLine(F, "[MATCHINTENSITY] ", DocZeroOne(score.MATCHINTENSITY));
    WriteDocLine(F, "[TWOTHETASHIFT] ", DocReal(score.TWOTHETASHIFT));
    WriteDocLine(F, "[TRACKRANGE] ", DocZeroOne(score.TRACKRANGE));

    const auto& patterns = search.Patterns;
    // Both counts come before the lists because the reader decides by them whether a list follows
    // and how many numbers to take from its lines.
    WriteDocLine(F, "[NOOFACCEPTEDPATTERNS] ", IntToStr(static_cast<std::int64_t>(patterns.size())));
    WriteDocLine(F, "[NOOFCANDIDATES] ", IntToStr(candidates.GetNoOfCandidates()));
    WriteDocLine(F, "[SEARCHPARAMETER]");
    // Without accepted patterns the whole group is left out, the 2-theta limits included; a reader
    // then keeps the limits its caller had.
    if (!patterns.empty()) {
        WriteDocLine(F, "[REFERENCECODE]");
        WriteDocLine(F, ListLine(patterns, [](const TAcceptedPattern& p) {
                         // The file holds only the number of a pattern and not its data, so each
                         // accepted entry must have a pattern to take the code from. On opening,
                         // the pattern is looked up again by that code.
                         QV_ASSERT(p.Pattern != nullptr, "ExportCAF: accepted pattern without reference pattern");
                         return FormatIntWidth(RefCodeToPDFNo(ReferenceCodeOf(p.Pattern)), 6);
                     }));
        WriteDocLine(F, "[VISIBLE]");
        WriteDocLine(F, ListLine(patterns, [](const TAcceptedPattern& p) { return DocZeroOne(p.VISIBLE); }));
        WriteDocLine(F, "[LINECOLOR]");
        WriteDocLine(F, ListLine(patterns, [](const TAcceptedPattern& p) { return FormatIntWidth(p.LINECOLOR, 10); }));
        WriteDocLine(F, "[TMIN] ", DocReal(search.TMIN));
        WriteDocLine(F, "[TMAX] ", DocReal(search.TMAX));
        WriteDocLine(F, "[TMINORG] ", DocReal(search.TMINORG));
        WriteDocLine(F, "[TMAXORG] ", DocReal(search.TMAXORG));
    }
    if (candidates.GetNoOfCandidates() > 0) {
        WriteDocLine(F, "[CANDIDATES]");
        std::string line;
        for (std::int32_t i = 0; i < candidates.GetNoOfCandidates(); ++i)
            line += FormatIntWidth(candidates.Items(i).PDFNumber, 6) + ' ';
        WriteDocLine(F, line);
    }
    // The scale factors the user typed for accepted patterns (the engine's figures are scored
    // again after opening, these are not), only when there are any. Readers pass over every line
    // before the options block, so files with these lines open in versions that do not know them.
    if (std::any_of(patterns.begin(), patterns.end(), [](const TAcceptedPattern& p) { return p.UserScaleFactor; })) {
        WriteDocLine(F, "[USERSCALEFACTOR]");
        WriteDocLine(F, ListLine(patterns, [](const TAcceptedPattern& p) { return DocZeroOne(p.UserScaleFactor); }));
        WriteDocLine(F, "[SCALEFACTOR]");
        // Every pattern gets a factor so that the line keeps one number for each entry. Where the
        // flag is 0 the factor is written as 0 and ReadUserScaleFactors ignores it.
        WriteDocLine(F, ListLine(patterns, [](const TAcceptedPattern& p) {
                         return DocReal(p.UserScaleFactor ? p.ScaleFactor : 0.0);
                     }));
    }

    ExportOptions(F, options);
    WriteDocLine(F, "[SWITCHES]");
    WriteDocLine(F, "[DRAWINGMODE] ", IntToStr(views.MainView));
    WriteDocLine(F, "[SECONDGRAPHSTYLE] ", IntToStr(views.SecondaryView));

    // The working scan goes first as block 0. Its NOOFADDITIONALSCANS tells the reader how many
    // blocks follow, so ExportCAF sets that count before it calls this.
    for (std::size_t i = 0; i < scans.size(); ++i) ExportMeasuring(static_cast<std::int32_t>(i), F, scans[i]);

    const auto& lines = lettering.Lines;
    WriteDocLine(F, "[LETTERING]");
    // The number of lettering lines; with 0 the reader expects none of the groups below and goes
    // straight on to the labeling heading.
    WriteDocLine(F, "[MAXBESCHR] ", FormatIntWidth(static_cast<std::int64_t>(lines.size()), 8));
    if (!lines.empty()) {
        WriteDocLine(F, "[STRINGS]");
        for (const TTextLine& l : lines) WriteDocLine(F, DocText(l.Text));
        WriteDocLine(F, "[POSITIONX]");
        WriteDocLine(F, ListLine(lines, [](const TTextLine& l) { return FormatIntWidth(l.PositionX, 8); }));
        WriteDocLine(F, "[POSITIONY]");
        WriteDocLine(F, ListLine(lines, [](const TTextLine& l) { return FormatIntWidth(l.PositionY, 8); }));
        WriteDocLine(F, "[FONTHEIGHT]");
        WriteDocLine(F, ListLine(lines, [](const TTextLine& l) { return FormatIntWidth(l.FontHeight, 8); }));
        WriteDocLine(F, "[FONTNAME]");
        for (const TTextLine& l : lines) WriteDocLine(F, DocText(l.FontName));
        WriteDocLine(F, "[FONTCOLOR]");
        WriteDocLine(F, ListLine(lines, [](const TTextLine& l) { return FormatIntWidth(l.FontColor, 12); }));
        WriteDocLine(F, "[FORMAT]");
        // Four numbers for each line, all on one row, in the order weight, italic, underline,
        // strikeout; ReadLettering takes them back in the same order.
        WriteDocLine(F, ListLine(lines, [](const TTextLine& l) {
                         return FormatIntWidth(l.Weight, 4) + ' ' + FormatIntWidth(l.Italic, 4) + ' ' +
                                FormatIntWidth(l.Underline, 4) + ' ' + FormatIntWidth(l.StrikeOut, 4);
                     }));
        WriteDocLine(F, "[FONTANGLE]");
        WriteDocLine(F, ListLine(lines, [](const TTextLine& l) { return ExponentAngle(l.Angle); }));
    }
    WriteDocLine(F, "[LABELING]");
    // The line is written even without a label-peaks set: the reader always takes one line after
    // the heading, and a blank one means that there is no set.
    WriteDocLine(F, labelPeaks ? DocText(labelPeaks->GetParameterValues()) : std::string());
    ExportPeakSection(F, peaks);
}

// Keeps the file about to be replaced as "<name>.BAK"; a failure is reported and saving goes on.
void KeepBakFile(const std::string& fileName) {
    std::error_code ec;
    fs::path target(fileName);
    // For a symbolic link the file it leads to is the one to copy, so the .BAK is put beside the
    // real file and not beside the link. If the link cannot be resolved, the link's own path is
    // used.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    if (!fs::is_regular_file(target, ec)) return;           // nothing to keep
    if (IsFileReadOnly(target.string())) return;             // the save itself is refused
    fs::path bak = target;
    // "scan.CAF" gives "scan.BAK". A document that is itself named .BAK gives its own name, and
    // copying a file onto itself is avoided by the next test.
    bak.replace_extension(".BAK");
    if (bak == target) return;
    // The older .BAK stays until the new one is complete; no half copy is left on a full disk.
    if (KeepCopyOfFile(target.string(), bak.string()) != 0)
        ShowWarning(ResText(Res::BakFileNotGenerated) + ": " + bak.string());
}

// ---- Reading -------------------------------------------------------------------------------

// The records a document is read into before they replace the caller's.
struct Staging {
    std::unique_ptr<TPeakTable> Peaks;
    TMeasurementParameterarray Scans;
    TOptional Options;
    TLettering Lettering;
    ViewModes Views;
    // Filled beforehand with the caller's 2-theta limits only. Its pattern list must start empty,
    // since ReadAcceptedPatterns indexes it from 0.
    TSearchParameter Search;
    TSearchMatchScoreParameters Score;
    // Starts empty, so a document without candidates clears those the caller had.
    TColCandidate Candidates;
    TFileInfo Info;
    // Stays null unless the line after "[LABELING]" holds text, so a document without a set
    // removes the caller's.
    std::unique_ptr<TPSLabelPeaks> LabelPeaks;
};

bool FlagOf(std::string_view value) { return IntToBool(StrToInt(value)); }

double ToDouble(long double value) {
    // A long double can hold values that a double cannot, and converting such a value is undefined
    // in C++, so it is refused before the cast.
    if (std::fabs(value) > DBL_MAX) throw ParseError("Document: a real value lies beyond the double range");
    return static_cast<double>(value);
}

// The reference code of a stored pattern number; documents of version 1.0b and older hold the
// old six-digit numbers.
std::string CodeOfNumber(std::int32_t number, bool oldNumbers) {
    // A reference code has nine digits: a negative or longer number means a damaged file.
    if (number < 0 || number > 999999999)
        throw ParseError("Document: " + IntToStr(number) + " is not a pattern number");
    if (!oldNumbers) return PDFNoToRefCode(number);
    // Printing the number loses the leading zeros that belong to an old code, so they are put
    // back: 12345 becomes "012345" before it is converted.
    std::string text = IntToStr(number);
    if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
    // A longer number is no old pattern number: the file is damaged.
    if (text.size() > 7) throw ParseError("Document: " + text + " is not an old pattern number");
    return ConvertOldReferenceCode(text);
}

// A copy of the pattern of Code; null (and Code added to Missing) when the database does not
// hold it.
ReferencePatternPtr LookUpPattern(ReferenceResolver& resolver, const std::string& code,
                                  std::vector<std::string>& missing) {
    // Missing codes are gathered and not reported one by one, so that the caller can name them all
    // in a single warning once its list is read.
    ReferencePatternPtr pattern = resolver.Resolve(code);
    if (!pattern) missing.push_back(code);
    return pattern;
}

// Shows one warning for all the codes of a list, headed by the name of the database that was
// searched; an empty list shows nothing.
void ShowMissingCodes(ReferenceResolver& resolver, Res explanation, const std::vector<std::string>& missing) {
    if (missing.empty()) return;
    GetNotifier().ShowWarnings(ResText(explanation) + ": \r" + resolver.DatabaseName(), missing);
}

// Lines up to "[VISIBLE]" .. "[TMAXORG] " of k accepted patterns, after the count lines. Without
// a database (CodesOnly) each entry keeps a pattern that holds only its code, so that saving the
// document writes it back. Returns, for each of the k stored entries, whether it was kept.
std::vector<bool> ReadAcceptedPatterns(std::istream& F, std::int32_t k, bool oldNumbers, ReferenceResolver& resolver,
                                       TSearchParameter& search, bool CodesOnly = false) {
    ReadDocLine(F);  // "[REFERENCECODE]"
    std::vector<std::string> missing;
    // One flag for each stored entry, not for each entry read. The later lines of the file still
    // hold values for the dropped entries, and these flags keep the values and the patterns in
    // step.
    std::vector<bool> kept(static_cast<std::size_t>(k), false);
    for (std::int32_t i = 0; i < k; ++i) {
        // The number is taken from the file before the pattern is looked up, so an entry that is
        // dropped still uses up its place on the line.
        const std::string code = CodeOfNumber(ReadDocInteger(F), oldNumbers);
        ReferencePatternPtr pattern = CodesOnly ? resolver.Placeholder(code) : LookUpPattern(resolver, code, missing);
        if (!pattern) continue;
        TAcceptedPattern entry;
        // Numbered by the entries kept, without gaps: if the second of three codes is not found,
        // the first and third get 0 and 1.
        entry.OrderNumber = static_cast<std::int32_t>(search.Patterns.size());
        entry.Pattern = std::move(pattern);
        search.Patterns.push_back(std::move(entry));
        kept[static_cast<std::size_t>(i)] = true;
    }
    ShowMissingCodes(resolver, Res::DocAcceptedPatternsMissing, missing);

    // The flags and colours of dropped entries are passed over.
    SkipDocLine(F);
    // Two skips are needed: the one before ends the line of numbers, where ReadDocInteger stopped
    // after the last value, and this one passes the key.
    SkipDocLine(F);  // "[VISIBLE]"
    for (std::size_t i = 0, entry = 0; i < kept.size(); ++i) {
        const std::int32_t value = ReadDocInteger(F);
        // The entry index moves on only for kept patterns. With kept = true, false, true the
        // values 1 0 1 go as follows: the first to entry 0, the second to none, the third to entry
        // 1.
        if (kept[i]) search.Patterns[entry++].VISIBLE = IntToBool(value);
    }
    SkipDocLine(F);
    SkipDocLine(F);  // "[LINECOLOR]"
    for (std::size_t i = 0, entry = 0; i < kept.size(); ++i) {
        const std::int32_t value = ReadDocInteger(F);
        if (kept[i]) search.Patterns[entry++].LINECOLOR = value;
    }
    SkipDocLine(F);
    // The number passed is the length of the key with its brackets and blank, after which the
    // value starts: 7 for "[TMIN] ", 10 for "[TMINORG] ".
    search.TMIN = StrToSingle(ReadDocValue(F, 7));
    search.TMAX = StrToSingle(ReadDocValue(F, 7));
    search.TMINORG = StrToSingle(ReadDocValue(F, 10));
    search.TMAXORG = StrToSingle(ReadDocValue(F, 10));
    return kept;
}

// The lines after "[USERSCALEFACTOR]": a flag and a factor for each of the stored entries, of
// which Kept tells the ones that were read. A flagged factor is the entry's typed one.
void ReadUserScaleFactors(std::istream& F, const std::vector<bool>& Kept, TSearchParameter& search) {
    // All flags stand on one line and all factors on a later one, so the flags are held until the
    // factors are read.
    std::vector<bool> typed(Kept.size(), false);
    for (std::size_t i = 0; i < Kept.size(); ++i) typed[i] = IntToBool(ReadDocInteger(F));
    SkipDocLine(F);
    SkipDocLine(F);  // "[SCALEFACTOR]"
    for (std::size_t i = 0, entry = 0; i < Kept.size(); ++i) {
        // Read before the tests below, because the factor of a dropped or unflagged entry must be
        // taken off the line too.
        const double factor = ToDouble(ReadDocReal(F));
        if (!Kept[i]) continue;
        TAcceptedPattern& pattern = search.Patterns[entry++];
        // The entry index has already moved on, so an unflagged pattern keeps its place and its
        // factor is left as it was.
        if (!typed[i]) continue;
        pattern.ScaleFactor = factor;
        pattern.UserScaleFactor = true;
    }
    SkipDocLine(F);
}

void ReadCandidates(std::istream& F, std::int32_t count, bool oldNumbers, ReferenceResolver& resolver,
                    TColCandidate& candidates) {
    // Searches for the heading, as the accepted patterns and their limits may or may not stand
    // before it. Reading ends within the line of numbers; the search for the options block that
    // follows passes over the rest of it.
    SkipDocLinesTo(F, "[CANDIDATES]", [](const std::string& line) { return DocHead(line, 12) == "[CANDIDATES]"; });
    std::vector<std::string> missing;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string code = CodeOfNumber(ReadDocInteger(F), oldNumbers);
        // Worked out from the code and not taken from the file, so that a candidate stored under
        // an old number gets the number of its converted code.
        const std::int32_t number = RefCodeToPDFNo(code);
        ReferencePatternPtr pattern = LookUpPattern(resolver, code, missing);
        if (!pattern) continue;
        auto candidate = std::make_unique<TCandidate>();
        candidate->PDFNumber = number;
        candidate->Pattern = std::move(pattern);
        candidates.Add(std::move(candidate));
    }
    ShowMissingCodes(resolver, Res::DocCandidatesMissing, missing);
}

void ReadLettering(std::istream& F, TLettering& lettering) {
    ReadDocLine(F);  // "[LETTERING]"
    const std::int32_t n = StrToInt(ReadDocValue(F, 12));
    // Checked before the list is sized by it: a damaged count must not reach the cast to
    // std::size_t, where a negative number would become a huge one.
    CheckDocCount(n, F);
    auto& lines = lettering.Lines;
    lines.assign(static_cast<std::size_t>(n), TTextLine{});
    if (n > 0) {
        // Reads one group of the block: its key line, one number for each lettering line into the
        // given field, and the rest of the number line. The calls must follow the order in which
        // WriteDocument writes the groups.
        const auto readIntegers = [&](std::int32_t TTextLine::*field) {
            ReadDocLine(F);  // key
            for (TTextLine& l : lines) l.*field = ReadDocInteger(F);
            SkipDocLine(F);
        };
        ReadDocLine(F);  // "[STRINGS]"
        // Texts stand one to a line and not side by side, since they may hold blanks; an empty
        // text is an empty line and still counts.
        for (TTextLine& l : lines) l.Text = UnescapeLineBreaks(ReadDocLine(F));
        readIntegers(&TTextLine::PositionX);
        readIntegers(&TTextLine::PositionY);
        readIntegers(&TTextLine::FontHeight);
        ReadDocLine(F);  // "[FONTNAME]"
        for (TTextLine& l : lines) l.FontName = UnescapeLineBreaks(ReadDocLine(F));
        readIntegers(&TTextLine::FontColor);
        ReadDocLine(F);  // "[FORMAT]"
        for (TTextLine& l : lines) {
            l.Weight = ReadDocInteger(F);
            l.Italic = ReadDocInteger(F);
            l.Underline = ReadDocInteger(F);
            l.StrikeOut = ReadDocInteger(F);
        }
        SkipDocLine(F);
        ReadDocLine(F);  // "[FONTANGLE]"
        for (TTextLine& l : lines) l.Angle = ToSingle(ReadDocReal(F));
        SkipDocLine(F);
    }
    SkipDocLinesTo(F, "[LABELING]", [](const std::string& line) { return Trim(line) == "[LABELING]"; });
}

// The lines that open the sections of a document, by which a refusal names where it stopped.
constexpr std::string_view kDocumentSectionHeads[] = {
    "[FILEINFO]", "[PROCESS HISTORY]", "[PROCESS LOG]", "[SEARCHMATCHSCOREPARAMETERS]", "[SEARCHPARAMETER]",
    "[CANDIDATES]", "[OPTIONS]", "[SWITCHES]", "[MEASURING ", "[LETTERING]", "[LABELING]", "[PROFILEPARAMETER]"};
constexpr std::span<const std::string_view> kDocumentSections(kDocumentSectionHeads);

// Whether the next line of F begins with Head; F stays where it is.
bool NextLineStarts(std::istream& F, std::string_view Head) {
    // The position is taken from and given back to the buffer itself, which leaves the state flags
    // of the stream out of it, as tellg and seekg would not.
    std::streambuf* buffer = F.rdbuf();
    if (buffer == nullptr) return false;
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    const std::string line = ReadDocLine(F);
    if (here != std::streampos(-1)) buffer->pubseekpos(here, std::ios::in);
    // A line shorter than Head, such as the empty one at the end of the file, compares as
    // different and gives false.
    return line.compare(0, Head.size(), Head) == 0;
}

// Reads everything after the first line. Raises Exception on content it refuses.
void ReadDocumentBody(std::istream& F, const std::string& version, bool canResolve, ReferenceResolver& resolver,
                      const std::string& fileName,
                      const TMeasurementParameterarray& callerScans, Staging& doc) {
    TFileInfo& info = doc.Info;
    ReadDocLine(F);  // "[FILEINFO]"
    // The information lines are read strictly in the order written. Each number is the length of
    // the key before the value, such as 8 for "[TITLE] ", so renaming a key in the writer means
    // changing its number here.
    info.TITLE = UnescapeLineBreaks(ReadDocTextValue(F, 8));
    info.TOPIC = UnescapeLineBreaks(ReadDocTextValue(F, 8));
    info.AUTHOR = UnescapeLineBreaks(ReadDocTextValue(F, 9));
    info.MANAGER = UnescapeLineBreaks(ReadDocTextValue(F, 10));
    info.COMPANY = UnescapeLineBreaks(ReadDocTextValue(F, 10));
    info.CATEGORY = UnescapeLineBreaks(ReadDocTextValue(F, 11));
    info.KEYWORDS = UnescapeLineBreaks(ReadDocTextValue(F, 11));
    info.COMMENT = UnescapeLineBreaks(ReadDocTextValue(F, 10));
    info.PRINTTIME = UnescapeLineBreaks(ReadDocTextValue(F, 12));
    info.LASTSAVEDNAME = UnescapeLineBreaks(ReadDocTextValue(F, 16));
    info.VERSION = StrToSingle(ReadDocValue(F, 10));

    ReadDocLine(F);  // "[PROCESS HISTORY]"
    info.PROCESSHISTORY.clear();
    // The history has no count; it runs to the next heading. A file that ends before that is
    // refused with the heading it lacks.
    for (;;) {
        if (DocAtEnd(F)) RefuseMissingLine("[PROCESS LOG]");
        const std::string line = ReadDocLine(F);
        if (DocHead(line, 13) == "[PROCESS LOG]") break;
        info.PROCESSHISTORY.push_back(UnescapeLineBreaks(line));
    }
    info.PROCESSLOG.clear();
    bool editingTime = false;
    // The log ends in one of two ways: at the editing time, or directly at the score heading in a
    // document without the two time lines. In the second case EDITINGTIME and FILEOPENTIME keep
    // the values Staging was given from the caller.
    for (;;) {
        if (DocAtEnd(F)) RefuseMissingLine("[SEARCHMATCHSCOREPARAMETERS]");
        const std::string line = ReadDocLine(F);
        if (DocHead(line, 28) == "[SEARCHMATCHSCOREPARAMETERS]") break;
        if (line.compare(0, 14, "[EDITINGTIME] ") == 0) {
            info.EDITINGTIME = StrToInt(DocValue(line, 14));
            editingTime = true;
            break;
        }
        info.PROCESSLOG.push_back(UnescapeLineBreaks(line));
    }
    // The opening time and the score heading are still to be read only when the loop ended at the
    // editing time; otherwise the loop has already taken the heading.
    if (editingTime) {
        info.FILEOPENTIME = UnescapeLineBreaks(ReadDocTextValue(F, 15));
        ReadDocLine(F);  // "[SEARCHMATCHSCOREPARAMETERS]"
    }

    TSearchMatchScoreParameters& score = doc.Score;
    score.ALLOWPATTERNSHIFT = FlagOf(ReadDocValue(F, 20));
    score.AUTORESIDUE = FlagOf(ReadDocValue(F, 14));
    score.DATASOURCE = IntToDataSource(StrToInt(ReadDocValue(F, 13)));
    score.DEMOTEUNMATCHEDSTRONG = FlagOf(ReadDocValue(F, 24));
    score.FOMMULTIPHASE = FlagOf(ReadDocValue(F, 16));
    score.MATCHINTENSITY = FlagOf(ReadDocValue(F, 17));
    score.TWOTHETASHIFT = ToDouble(StrToFloatPoint(ReadDocValue(F, 16)));
    // The track range line may be absent. The line is therefore read first and looked at: if it is
    // the track range, the next one is fetched, so that in both cases line ends up holding the
    // number of accepted patterns. Without it TRACKRANGE keeps the caller's value.
    std::string line = ReadDocLine(F);
    if (line.find("[TRACKRANGE] ") != std::string::npos) {
        score.TRACKRANGE = FlagOf(DocValue(line, 13));
        line = ReadDocLine(F);
    }
    const std::int32_t accepted = StrToInt(DocValue(line, 23));
    const std::int32_t candidates = StrToInt(ReadDocValue(F, 17));
    // Both counts are checked before they size a list or drive a loop.
    CheckDocCount(accepted, F);
    CheckDocCount(candidates, F);
    ReadDocLine(F);  // "[SEARCHPARAMETER]"

    std::vector<bool> kept;  // per stored accepted pattern: read into the list
    if (accepted > 0 || candidates > 0) {
        if (!canResolve) {
            // The folder is looked at only to choose the message: if it exists, the database in it
            // was not found; if not, the path itself is named as missing.
            const std::string folder = resolver.Location();
            std::error_code ec;
            if (fs::is_directory(folder, ec))
                ShowWarning(ResText(Res::DocReferenceDatabaseNotFound));
            else
                ShowWarning(ResText(Res::DocPathToReferenceDatabase) + " (" + folder + ") " + ResText(Res::DocNotFound) +
                            ".");
            // The accepted patterns stay by their codes (a save would otherwise lose them); the
            // candidates, results of a search that can be run again, are left out.
            if (accepted > 0)
                kept = ReadAcceptedPatterns(F, accepted, IsVersion1_0bOrOlder(version), resolver, doc.Search, true);
        } else {
            const bool oldNumbers = IsVersion1_0bOrOlder(version);
            if (accepted > 0) kept = ReadAcceptedPatterns(F, accepted, oldNumbers, resolver, doc.Search);
            // Must follow the accepted patterns, as both are read from the same stream in file
            // order.
            if (candidates > 0) ReadCandidates(F, candidates, oldNumbers, resolver, doc.Candidates);
        }
    }

    // Up to the options block; on the way, the typed scale factors (files written before hold
    // none). Stored for entries that were not read, they are passed over with them.
    for (;;) {
        // The loop runs once when no scale factors are stored and twice when they are: the first
        // search stops at their heading, and after they are read the second goes on to the
        // options. A candidate list that was left out is passed over here as well.
        const std::string l = SkipDocLinesTo(F, "[OPTIONS]", [](const std::string& l) {
            return DocHead(l, 9) == "[OPTIONS]" || DocHead(l, 17) == "[USERSCALEFACTOR]";
        });
        if (DocHead(l, 9) == "[OPTIONS]") break;
        ReadUserScaleFactors(F, kept, doc.Search);
    }
    ImportOptions(F, doc.Options);
    doc.Views.MainView = IntToMainViewMode(StrToInt(ReadDocValue(F, 14)));
    doc.Views.SecondaryView = IntToView(StrToInt(ReadDocValue(F, 19)));

    // Scan blocks: the working scan, then as many further scans as it counts. A block beyond the
    // end of the file fails at its first value, so the count needs no other bound.
    doc.Scans.assign(1, callerScans.front());
    ImportMeasuring(F, doc.Scans[0]);
    // The name the document was opened by replaces whatever name the block may have set, so the
    // scan refers to the file where it now is.
    doc.Scans[0].SCANNAME = fileName;
    const std::int32_t further = doc.Scans[0].NOOFADDITIONALSCANS;
    for (std::int32_t i = 1; i <= further; ++i) {
        // The next block must be there: reading the lines after the last block as a scan would
        // refuse the file at a line that is not damaged.
        if (!NextLineStarts(F, "[MEASURING "))
            throw DamagedSectionError("[MEASURING 0] [NOOFADDITIONALSCANS]: " + IntToStr(further) + " " +
                                      ResText(Res::DocFurtherScansCounted) + " " + IntToStr(i) + " " +
                                      ResText(Res::DocBlockMissing));
        // Starts from the caller's scan of the same index, where there is one, so that what the
        // block does not set keeps that value, as for the working scan; beyond the caller's scans
        // a default record is used.
        TMeasurementParameter scan =
            static_cast<std::size_t>(i) < callerScans.size() ? callerScans[static_cast<std::size_t>(i)] : TMeasurementParameter{};
        ImportMeasuring(F, scan);
        doc.Scans.push_back(std::move(scan));
    }

    ReadLettering(F, doc.Lettering);
    const std::string labelLine = UnescapeLineBreaks(ReadDocLine(F));
    if (!Trim(labelLine).empty()) doc.LabelPeaks = TPSLabelPeaks::CreateFromString("Document", labelLine);
    ImportPeakSection(F, *doc.Peaks);
}

}  // namespace

// Decides whether stored pattern numbers are old ones. Any text with "V." counts as old, and so
// does one without a leading number, which compares as 0. Of the rest, "0.9", "1.0", "1.0a" and
// "1.0b" give true, "1.0c" and "1.1" false.
bool IsVersion1_0bOrOlder(std::string_view Version) {
    if (Version.find("V.") != std::string_view::npos) return true;
    const VersionParts reference = SplitVersion("1.0b");
    const double r = reference.HasNumber ? reference.Number : 1.0;
    const VersionParts document = SplitVersion(Version);
    // Needed on its own because the letter test at the end is strict: "b" is not less than "b".
    if (Version == "1.0b") return true;
    if (r > document.Number) return true;
    if (r != document.Number) return false;
    return document.Letters < "b";
}

void ExportCAF(const std::string& FileName, const TPeakTable& PeakTable, TMeasurementParameterarray& Scans,
               const TOptional& Options, const TLettering& Lettering, const ViewModes& Views,
               const TSearchParameter& SearchParameter, const TSearchMatchScoreParameters& ScoreParameters,
               const TColCandidate& Candidates, const TFileInfo& FileInfo, const TPSLabelPeaks* LabelPeaks,
               std::int32_t& Status, bool KeepBak) {
    QV_ASSERT(!Scans.empty(), "ExportCAF: a document has at least one scan");
    // Set in the caller's own record, as the reader takes exactly this many blocks after the
    // first: three scans give 2.
    Scans[0].NOOFADDITIONALSCANS = static_cast<std::int32_t>(Scans.size()) - 1;

    // The whole text is built in memory first. If something fails while it is put together,
    // neither the file nor its .BAK has been touched.
    std::ostringstream text;
    WriteDocument(text, PeakTable, Scans, Options, Lettering, Views, SearchParameter, ScoreParameters, Candidates,
                  FileInfo, LabelPeaks);
    const std::string bytes = text.str();

    // Must come before the save, while the file still holds the earlier content.
    if (KeepBak) KeepBakFile(FileName);
    SaveScanFile(FileName, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), Status);
}

void ImportCAF(TPeakTable& PeakTable, TMeasurementParameterarray& Scans, TOptional& Options, TLettering& Lettering,
               ViewModes& Views, TSearchParameter& SearchParameter, TSearchMatchScoreParameters& ScoreParameters,
               TColCandidate& Candidates, TFileInfo& FileInfo, std::unique_ptr<TPSLabelPeaks>& LabelPeaks,
               std::int32_t& Status, ReferenceResolver& Resolver) {
    QV_ASSERT(!Scans.empty(), "ImportCAF: the file name is passed in the first scan record");
    // Copied, because the scan records that hold the name are replaced at the end of a successful
    // load.
    const std::string fileName = Scans[0].SCANNAME;

    const bool canResolve = Resolver.Available();

    std::ifstream opened;
    const std::int32_t code = OpenDocumentFile(fileName, opened);
    if (code != 0) {
        Status = code;
        ShowError(FileErrorMessage(code, fileName) + ". " + ResText(Res::DocNotLoaded));
        return;
    }
    // Reads through the buffer of opened, which must therefore stay alive as long as this stream
    // is used.
    TextInputStream file(*opened.rdbuf());

    const std::string firstLine = ReadDocLine(file);
    // The product title may stand anywhere in the first line; a file without it is no document and
    // is refused before any section is read. What follows the title is the version.
    const std::size_t product = firstLine.find(kProductTitle);
    if (product == std::string::npos) {
        Status = kStatusRefused;
        ShowWarning(ResText(Res::DocFileNotCAF));
        return;
    }
    const std::string version = Trim(std::string_view(firstLine).substr(product + std::string_view(kProductTitle).size()));
    // Versions with "V." are old ones, as in IsVersion1_0bOrOlder, so they are exempt from the
    // comparison with the program's own number.
    if (version.find("V.") == std::string::npos && IsNewerThanProgram(version)) {
        Status = kStatusRefused;
        ShowWarning(ResText(Res::DocFromNewerVersion));
        return;
    }

    // From here on only doc changes. A refusal sets Status and shows a message but leaves the
    // caller's records as they were, so the document that was open stays whole.
    Staging doc;
    doc.Peaks = std::make_unique<TPeakTable>(PeakTable);
    doc.Options = Options;
    CopyLettering(Lettering, doc.Lettering);
    doc.Views = Views;
    // Only the limits are taken over; the caller's accepted patterns are left out on purpose,
    // since the file's list replaces them.
    doc.Search.TMIN = SearchParameter.TMIN;
    doc.Search.TMAX = SearchParameter.TMAX;
    doc.Search.TMINORG = SearchParameter.TMINORG;
    doc.Search.TMAXORG = SearchParameter.TMAXORG;
    doc.Score = ScoreParameters;
    doc.Info = FileInfo;
    try {
        ReadDocumentBody(file, version, canResolve, Resolver, fileName, Scans, doc);
    } catch (const DamagedSectionError& e) {
        // Named: the section that is damaged.
        Status = kStatusRefused;
        ShowError(ResText(Res::DocFileNotCAF) + kCR + e.what());
        return;
    } catch (const DataError&) {
        // Named: the line whose value was refused, or the end of a file cut short.
        Status = kStatusRefused;
        // The stream still stands where reading stopped, so the place is found from it and the
        // section headings; when none can be told, the message goes without it.
        const std::string place = DamagedLinePlace(file, kDocumentSections);
        ShowError(ResText(Res::DocFileNotCAF) + (place.empty() ? std::string() : kCR + place));
        return;
    } catch (const IOError&) {
        Status = kStatusRefused;
        ShowError(ResText(Res::DocFileNotCAF));
        return;
    }

    // Copied into the caller's table and not swapped for the new one, so that references to that
    // table stay valid.
    PeakTable = *doc.Peaks;
    Scans = std::move(doc.Scans);
    Options = std::move(doc.Options);
    Lettering.Lines = std::move(doc.Lettering.Lines);
    Views = doc.Views;
    SearchParameter = std::move(doc.Search);
    ScoreParameters = doc.Score;
    Candidates = std::move(doc.Candidates);
    FileInfo = std::move(doc.Info);
    LabelPeaks = std::move(doc.LabelPeaks);
    // Set last, once all records have been handed over.
    Status = kStatusOK;
}

namespace {
// Bridges the format table and ImportCAF by passing on the parts of the staging document. A
// document without a resolver gets a substitute that carries the default database path; it is a
// local object and lives just for this call.
void ReadDocumentFile(StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status) {
    NoReferenceDatabase none(Defaults.DatabasePath);
    ImportCAF(*Doc.PeakTable, Doc.Scans, Doc.Options, Doc.Lettering, Doc.Views, Doc.SearchParameter, Doc.SearchMatchSwitches, Doc.Candidates,
              Doc.FileInfo, Doc.LabelPeaksSet, Status, Doc.Resolver ? *Doc.Resolver : none);
}
}  // namespace

// Registers the .CAF extension for opening, through ReadDocumentFile, and for saving a document.
const FormatDescriptor kCafFormat{"CAF", "Velkor Quorvanta", {".CAF"}, ContentKind::Document, nullptr, ReadDocumentFile,
    {{WriterEntry{"Velkor Quorvanta (*.CAF)", ".CAF", WriteKind::Document, kWriterAnyScanAxis}}}};

}  // namespace qv
