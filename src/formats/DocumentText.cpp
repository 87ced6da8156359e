#include "formats/DocumentText.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <system_error>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

using Traits = std::istream::traits_type;

constexpr char kEscapedLF = '\xA4';
constexpr char kEscapedCR = '\xA5';

// The file is read through its buffer: the stream's state flags then never turn a read at the end
// of the file into a failed stream, so the options-block reader can take over at any line.
int Peek(std::istream& F) { return F.rdbuf() ? F.rdbuf()->sgetc() : Traits::eof(); }
int Get(std::istream& F) { return F.rdbuf() ? F.rdbuf()->sbumpc() : Traits::eof(); }

// The largest count accepted from a stream whose length cannot be told.
constexpr std::int64_t kUnseekableLimit = 16777216;

bool IsSeparator(int c) { return c != Traits::eof() && static_cast<unsigned char>(c) <= ' '; }

// The next item of a number list; empty at the end of the file.
std::string ReadItem(std::istream& F) {
    while (IsSeparator(Peek(F))) Get(F);
    std::string item;
    for (int c = Peek(F); c != Traits::eof() && !IsSeparator(c); c = Peek(F)) item.push_back(Traits::to_char_type(Get(F)));
    return item;
}

}  // namespace

// ---- Writing -------------------------------------------------------------------------------

void WriteDocLine(std::ostream& F, std::string_view Text) {
    F.write(Text.data(), static_cast<std::streamsize>(Text.size()));
    F.write("\r\n", 2);
}

void WriteDocLine(std::ostream& F, std::string_view Key, std::string_view Value) {
    F.write(Key.data(), static_cast<std::streamsize>(Key.size()));
    WriteDocLine(F, Value);
}

std::string EscapeLineBreaks(std::string_view Text) {
    std::string result(Text);
    for (char& c : result) {
        if (c == '\n') c = kEscapedLF;
        else if (c == '\r') c = kEscapedCR;
    }
    return result;
}

std::string UnescapeLineBreaks(std::string_view Text) {
    std::string result(Text);
    for (char& c : result) {
        if (c == kEscapedLF) c = '\n';
        else if (c == kEscapedCR) c = '\r';
    }
    return result;
}

// ---- Reading lines -------------------------------------------------------------------------

std::int32_t OpenDocumentFile(const std::string& FileName, std::ifstream& File) {
    std::error_code ec;
    if (std::filesystem::is_directory(FileName, ec)) return WindowsErrorFromErrno(EISDIR);
    errno = 0;
    File.open(FileName, std::ios::in | std::ios::binary);
    if (!File.is_open()) return WindowsErrorFromErrno(errno != 0 ? errno : ENOENT);
    return 0;
}

std::string ReadDocLine(std::istream& F) {
    std::string line;
    for (int c = Get(F); c != Traits::eof() && c != '\n'; c = Get(F)) line.push_back(Traits::to_char_type(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

DocLineReader::DocLineReader(std::istream& F) : lines_(F.rdbuf()) {
    // A failure of the buffer reaches the caller, as it does from ReadDocLine.
    lines_.exceptions(std::ios::badbit);
}

void DocLineReader::Read(std::string& Line) {
    // The end of the file sets the stream's flags; they are cleared for the next line, which
    // then is empty, as ReadDocLine gives it.
    Line.clear();
    std::getline(lines_, Line);
    lines_.clear();
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
}

void SkipDocLine(std::istream& F) {
    for (int c = Get(F); c != Traits::eof() && c != '\n'; c = Get(F)) {
    }
}

bool DocAtEnd(std::istream& F) { return Peek(F) == Traits::eof(); }

std::string DocValue(std::string_view Line, std::size_t Column, std::size_t MaxChars) {
    return std::string(DocValueView(Line, Column, MaxChars));
}

std::string_view DocValueView(std::string_view Line, std::size_t Column, std::size_t MaxChars) {
    const std::size_t start = Column == 0 ? 0 : Column - 1;
    if (start >= Line.size()) return {};
    return TrimView(Line.substr(start, MaxChars));
}

std::string ReadDocValue(std::istream& F, std::size_t Column, std::size_t MaxChars) {
    return DocValue(ReadDocLine(F), Column, MaxChars);
}

std::string DocTextValue(std::string_view Line, std::size_t Column, std::size_t MaxChars) {
    if (Column == 0 || Column > Line.size() || Line[Column - 1] != ' ') return DocValue(Line, Column, MaxChars);
    return std::string(Line.substr(Column, MaxChars));
}

std::string ReadDocTextValue(std::istream& F, std::size_t Column, std::size_t MaxChars) {
    return DocTextValue(ReadDocLine(F), Column, MaxChars);
}

std::string DocHead(std::string_view Line, std::size_t Count) { return Trim(Line.substr(0, Count)); }

// ---- Reading numbers -----------------------------------------------------------------------

std::int32_t ReadDocInteger(std::istream& F) {
    const std::string item = ReadItem(F);
    return item.empty() ? 0 : StrToInt(item);
}

std::int32_t ReadDocListInteger(std::istream& F) {
    const std::string item = ReadItem(F);
    if (item.empty()) throw ParseError("Document: the file ends inside a list of counts");
    return StrToInt(item);
}

std::string ReadDocItem(std::istream& F) { return ReadItem(F); }

bool DocListGoesOn(std::istream& F) {
    while (IsSeparator(Peek(F))) Get(F);
    const int c = Peek(F);
    return c != Traits::eof() && c != '[';
}

void RefuseListLength(std::string_view Section, std::string_view Key, std::int64_t Held, std::int64_t Count) {
    std::string said(Section);
    if (!said.empty()) said += " ";
    throw DamagedSectionError(said + std::string(Key) + ": " + ResText(Res::DocListHolds) + " " + IntToStr(Held) + " " +
                              ResText(Res::DocListValuesWhere) + " " + IntToStr(Count) + ".");
}

void SkipListLineRest(std::istream& F, std::string_view Section, std::string_view Key, std::int64_t Count) {
    const std::string rest = ReadDocLine(F);
    std::int64_t more = 0;
    for (std::size_t at = 0; at < rest.size();) {
        while (at < rest.size() && static_cast<unsigned char>(rest[at]) <= ' ') ++at;
        if (at == rest.size()) break;
        ++more;
        while (at < rest.size() && static_cast<unsigned char>(rest[at]) > ' ') ++at;
    }
    if (more > 0) RefuseListLength(Section, Key, Count + more, Count);
}

namespace {

// The bracketed key at the start of Line ("[LINESTYLE]"), or empty.
std::string_view DamageLineKey(std::string_view Line) {
    if (Line.empty() || Line.front() != '[') return {};
    const std::size_t close = Line.find(']');
    return close == std::string_view::npos ? Line : Line.substr(0, close + 1);
}

// The line of Text that begins at Start, without its line end.
std::string_view DamageLineAt(std::string_view Text, std::size_t Start) {
    std::size_t end = Text.find('\n', Start);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(Start, end - Start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The start of the line before the one that begins at Start (Start > 0).
std::size_t DamagePreviousLineStart(std::string_view Text, std::size_t Start) {
    if (Start < 2) return 0;
    const std::size_t before = Text.rfind('\n', Start - 2);
    return before == std::string_view::npos ? 0 : before + 1;
}

}  // namespace

std::string DamagedLinePlace(std::istream& F, std::span<const std::string_view> SectionHeads) {
    std::streambuf* buffer = F.rdbuf();
    if (buffer == nullptr) return {};
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1) || buffer->pubseekpos(0, std::ios::in) == std::streampos(-1)) return {};
    std::string text;
    for (int c = buffer->sbumpc(); c != Traits::eof(); c = buffer->sbumpc()) text.push_back(Traits::to_char_type(c));
    const std::string_view all(text);
    const auto at = std::min(static_cast<std::size_t>(static_cast<std::streamoff>(here)), all.size());

    const auto isHead = [&](std::string_view line) {
        for (std::string_view head : SectionHeads)
            if (line.substr(0, head.size()) == head) return true;
        return false;
    };
    // The section of the line that begins at Start: that line or the nearest head before it.
    const auto sectionOf = [&](std::size_t start) -> std::string {
        for (;;) {
            const std::string_view line = DamageLineAt(all, start);
            if (isHead(line)) return Trim(line);
            if (start == 0) return {};
            start = DamagePreviousLineStart(all, start);
        }
    };
    const auto countLines = [&](std::size_t end) {
        return static_cast<std::int64_t>(std::count(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    };

    // A read that reached the end: the file is cut short (a last line without its line end is
    // one of its lines).
    if (at >= all.size()) {
        const std::int64_t lines = countLines(all.size()) + (all.empty() || all.back() == '\n' ? 0 : 1);
        std::string said = ResText(Res::DocFileEndsAfterLine) + " " + IntToStr(lines);
        if (!all.empty()) {
            const std::size_t lastStart = all.back() == '\n' ? DamagePreviousLineStart(all, all.size())
                                          : all.rfind('\n') == std::string_view::npos ? 0
                                                                                     : all.rfind('\n') + 1;
            const std::string section = sectionOf(lastStart);
            if (!section.empty()) said += ", " + ResText(Res::DocFileEndsInside) + " " + section;
        }
        return said + ": " + ResText(Res::DocFileEndsValuesMissing);
    }

    // The failed line: the one whose line end the read passed (a line read whole), or the one
    // the position lies in (an item of a values line).
    const bool wholeLine = at > 0 && all[at - 1] == '\n';
    const std::size_t start = wholeLine ? DamagePreviousLineStart(all, at) : (at == 0 ? 0 : all.rfind('\n', at - 1) + 1);
    const std::string_view line = DamageLineAt(all, start);
    std::string_view key = DamageLineKey(line);
    std::string_view value;
    if (!key.empty()) {
        value = TrimView(line.substr(key.size()));
    } else {
        // A values line: its key stands on a line before it; the value is the item read last.
        for (std::size_t s = start; s > 0 && key.empty();) {
            s = DamagePreviousLineStart(all, s);
            key = DamageLineKey(DamageLineAt(all, s));
        }
        if (wholeLine) {
            value = TrimView(line);
        } else {
            std::size_t from = at;
            while (from > start && static_cast<unsigned char>(all[from - 1]) > ' ') --from;
            value = all.substr(from, at - from);
        }
    }
    constexpr std::size_t kShownChars = 40;
    std::string shown(value.substr(0, kShownChars));
    if (value.size() > kShownChars) shown += "...";

    std::string place = ResText(Res::CountLine) + " " + IntToStr(countLines(start) + 1);
    const std::string section = sectionOf(start);
    if (!section.empty() && section != key) place += ", " + section;
    if (!key.empty()) place += (section.empty() || section == key ? ", " : " ") + std::string(key);
    return place + ", " + ResText(Res::DocLineValueUnreadable) + " " + shown;
}

void RefuseMissingLine(std::string_view Key) {
    throw DamagedSectionError(ResText(Res::DocFileEndsBeforeLine) + " " + std::string(Key) + ".");
}

std::string SkipDocLinesTo(std::istream& F, std::string_view Key, const std::function<bool(const std::string&)>& Found) {
    while (!DocAtEnd(F)) {
        std::string line = ReadDocLine(F);
        if (Found(line)) return line;
    }
    RefuseMissingLine(Key);
}

long double ReadDocReal(std::istream& F) {
    const std::string item = ReadItem(F);
    return item.empty() ? 0 : StrToFloatPoint(item);
}

float ToSingle(long double Value) {
    if (std::isnan(Value)) return NAN;
    if (std::fabs(Value) > FLT_MAX) throw ParseError("Document: a real value lies beyond the single range");
    return static_cast<float>(Value);
}

float StrToSingle(std::string_view Text) { return ToSingle(StrToFloatPoint(Text)); }

void CheckDocCount(std::int64_t Count, std::istream& F) {
    if (Count < 0) throw ParseError("Document: negative count " + IntToStr(Count));
    std::streambuf* buffer = F.rdbuf();
    if (buffer == nullptr) return;
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    std::int64_t left = kUnseekableLimit;  // a stream without positions
    if (here != std::streampos(-1) && end != std::streampos(-1)) {
        buffer->pubseekpos(here, std::ios::in);
        left = static_cast<std::int64_t>(end - here);
    }
    if (Count > left)
        throw ParseError("Document: count " + IntToStr(Count) + " exceeds the rest of the file");
}

}  // namespace qv
