#pragma once
// Line and number access shared by the document file (.CAF) reader and writer and their scan
// blocks and peak section.
//
// The document is read mostly by position: a line is read whole and its value taken from a fixed
// column; number lists are read item by item, with blanks and line ends both separating items.
// As in the text files these documents come from, reading beyond the end of the file gives
// empty lines and zero numbers; the callers refuse what that leaves unusable. Every refusal
// raises Exception, which the document reader turns into its content error.
//
// Lines are written with CR LF; reading accepts CR LF and LF. The readers read files through a
// TextInputStream (core/TextLines.h), which hands out a CR alone as LF and hides a byte order mark.
#include <cstdint>
#include <functional>
#include <fstream>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "core/Errors.h"

namespace qv {

// ---- Writing -------------------------------------------------------------------------------

// Text followed by CR LF.
void WriteDocLine(std::ostream& F, std::string_view Text);
// The key followed by its value and CR LF.
void WriteDocLine(std::ostream& F, std::string_view Key, std::string_view Value);

// Single-line text fields keep their line breaks as two bytes that a line of the file can hold:
// each LF becomes A4h and each CR A5h. UnescapeLineBreaks turns them back.
std::string EscapeLineBreaks(std::string_view Text);
std::string UnescapeLineBreaks(std::string_view Text);

// A list: the key line, then one line holding Format(i) followed by a blank for each i of
// 1..Count (the per-peak lists index peaks from 1).
template <typename Index, typename Format>
void WriteDocList(std::ostream& F, std::string_view Key, Index Count, Format format) {
    WriteDocLine(F, Key);
    std::string line;
    for (Index i = 1; i <= Count; ++i) {
        line += format(i);
        line += ' ';
    }
    WriteDocLine(F, line);
}

// The same for every value of Values in order (the intensity lists of a scan).
template <typename Values, typename Format>
void WriteDocValues(std::ostream& F, std::string_view Key, const Values& values, Format format) {
    WriteDocList(F, Key, values.size(), [&](std::size_t i) { return format(values[i - 1]); });
}

// ---- Reading lines -------------------------------------------------------------------------

// Opens a document or template file for reading (binary mode; the readers wrap it in a
// TextInputStream). Returns 0 or the OS code (a folder gives 5); shows nothing.
std::int32_t OpenDocumentFile(const std::string& FileName, std::ifstream& File);

// The next line without its line end; an empty text at the end of the file.
std::string ReadDocLine(std::istream& F);

// Reads line after line of F as ReadDocLine does, for loops over many lines: a block at a time
// rather than a character at a time, through a stream of its own over F's buffer, so that F's
// state flags stay as they are and F may be read, told and sought between lines.
class DocLineReader {
public:
    explicit DocLineReader(std::istream& F);
    // The next line into Line, whose storage is kept from one line to the next.
    void Read(std::string& Line);

private:
    std::istream lines_;
};
// Moves past the rest of the current line.
void SkipDocLine(std::istream& F);
// True when nothing is left to read.
bool DocAtEnd(std::istream& F);

// The characters of Line from the 1-based column Column on, at most MaxChars of them, with
// leading and trailing blanks removed; empty when the line is shorter.
std::string DocValue(std::string_view Line, std::size_t Column, std::size_t MaxChars = std::string::npos);
// DocValue as a view into Line.
std::string_view DocValueView(std::string_view Line, std::size_t Column, std::size_t MaxChars = std::string::npos);
// DocValue of the next line.
std::string ReadDocValue(std::istream& F, std::size_t Column, std::size_t MaxChars = std::string::npos);
// A text value as written: the characters after the blank in the 1-based Column (the blank the
// writer puts after the key), at most MaxChars of them, untrimmed, so that leading and trailing
// blanks of the text come back; a line without that blank gives DocValue (trimmed).
std::string DocTextValue(std::string_view Line, std::size_t Column, std::size_t MaxChars = std::string::npos);
std::string ReadDocTextValue(std::istream& F, std::size_t Column, std::size_t MaxChars = std::string::npos);

// The first Count characters of Line, trimmed (the form in which section keys are recognised).
std::string DocHead(std::string_view Line, std::size_t Count);


// ---- Reading numbers -----------------------------------------------------------------------

// The next item of a number list (blanks and line ends skipped first) as an integer or a real;
// 0 at the end of the file. An item that is not a number raises the conversion error.
std::int32_t ReadDocInteger(std::istream& F);
long double ReadDocReal(std::istream& F);
// As ReadDocInteger, but a list that the end of the file cuts short is refused (ParseError)
// instead of read as zeros.
std::int32_t ReadDocListInteger(std::istream& F);
// The next item of a number list as it stands in the file; empty at the end of the file.
std::string ReadDocItem(std::istream& F);
// Whether a list goes on with a further value: skips blanks and line ends, then false at the end
// of the file or at a key ("[").
bool DocListGoesOn(std::istream& F);

// A section or list of a document that is damaged; what() names it and what is wrong with it,
// and the reader's refusal quotes it.
class DamagedSectionError : public ParseError {
public:
    using ParseError::ParseError;
};

// The list named Key (of Section) holds Held values where its count gives Count: refuses the
// document (DamagedSectionError), "[MEASURING 0] [IOBS]: the list holds 876 values where the
// count before it gives 800.".
[[noreturn]] void RefuseListLength(std::string_view Section, std::string_view Key, std::int64_t Held,
                                   std::int64_t Count);
// After the Count values of the list Key (of Section): the rest of the values line must be
// blank; values there are more than the count gives (RefuseListLength). The line is consumed.
void SkipListLineRest(std::istream& F, std::string_view Section, std::string_view Key, std::int64_t Count);

// Where a document reader stopped on a value it refuses, for the refusal's second line. F is
// the stream the reader read (seekable, positions as in the text); its current position is where
// the failed read ended: after the line end of a line read whole (a key and its value), or just
// after an item of a values line. Sections are the lines that begin with one of SectionHeads
// ("[MEASURING", "[OPTIONS]" ...). Gives
//   "Line 312, [MEASURING 0] [LINESTYLE], holds a value that cannot be read: 7"
//   "Line 290, [MEASURING 0] [IOBS], holds a value that cannot be read: 12a"
//   "The file ends after line 280, inside [MEASURING 0]: the values that follow are missing."
// or an empty text when the stream cannot be read again. F is left at its end.
std::string DamagedLinePlace(std::istream& F, std::span<const std::string_view> SectionHeads);

// The file ends before the line Key (a line the document must hold): refuses the document
// (DamagedSectionError), "The file ends before its line [OPTIONS].".
[[noreturn]] void RefuseMissingLine(std::string_view Key);
// Reads lines up to and including the first one for which Found holds (the line Key) and returns
// it. The end of the file without such a line is refused with RefuseMissingLine(Key).
std::string SkipDocLinesTo(std::istream& F, std::string_view Key, const std::function<bool(const std::string&)>& Found);

// A real as a single; a value beyond the single range is refused (Exception).
float ToSingle(long double Value);
// A stored real value of a header line as a single (StrToFloatPoint, then ToSingle).
float StrToSingle(std::string_view Text);

// Refuses (Exception) a count read from the file that is negative or larger than the number of
// bytes left in it: every counted item takes at least one byte. (A stream that cannot tell its
// length accepts counts up to 2^24.)
void CheckDocCount(std::int64_t Count, std::istream& F);

}  // namespace qv
