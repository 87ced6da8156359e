#include "engines/CifSource.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fast_float/fast_float.h>

#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "core/TextLines.h"

namespace qv {
namespace {


// Reads the whole file into Text with one read (no stream buffering, no copy).
bool ReadWholeFile(const std::string& FileName, std::string& Text) {
    std::FILE* file = std::fopen(FileName.c_str(), "rb");
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        Text.resize(static_cast<std::size_t>(size));
        ok = std::fread(Text.data(), 1, Text.size(), file) == Text.size();
    }
    std::fclose(file);
    return ok;
}

// The quote that can enclose Value as one CIF 1.1 string: a quote character ends a quoted
// string only where a blank or the line end follows it. 0 when neither can.
char QuoteFor(std::string_view Value) {
    for (const char quote : {'\'', '"'}) {
        bool closes = false;
        for (std::size_t i = 0; i < Value.size() && !closes; ++i)
            closes = Value[i] == quote && (i + 1 == Value.size() || Value[i + 1] == ' ' || Value[i + 1] == '\t');
        if (!closes) return quote;
    }
    return 0;
}

// Whether the word at position at of a line is a reserved word (data_, save_, loop_, global_,
// stop_), without regard to case.
bool IsReservedWordAt(std::string_view rest, std::size_t at) {
    const std::string_view word = rest.substr(at, rest.find_first_of(" \t", at) - at);
    const auto starts = [&](std::string_view prefix) {
        if (word.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return starts("data_") || starts("save_") || (word.size() == 5 && starts("loop_")) ||
           (word.size() == 7 && starts("global_")) || (word.size() == 5 && starts("stop_"));
}

// The lenient reading of what some exporters write, outside text fields; the lines keep their
// numbers. True when anything changed.
// - An unquoted value that holds blanks, on its data name's line or alone on the line after a
//   data name that stands alone (outside a loop's list of names): the rest of the line is the
//   value, so it is enclosed in quotes.
// - A data name followed by no value at all (the next thing, comments skipped, is a data name,
//   a reserved word or the end of the file): the value is "not given" ("?").
bool MakeLenientText(std::string& Text) {
    struct Line {
        std::string_view Whole;  // without its line feed
        std::string_view Body;   // without a carriage return at its end
    };
    std::vector<Line> lines;
    for (std::size_t at = 0; at <= Text.size();) {
        std::size_t end = Text.find('\n', at);
        if (end == std::string::npos) end = Text.size();
        Line line{std::string_view(Text.data() + at, end - at), {}};
        line.Body = line.Whole;
        if (!line.Body.empty() && line.Body.back() == '\r') line.Body.remove_suffix(1);
        lines.push_back(line);
        if (end == Text.size()) break;
        at = end + 1;
    }
    // The enclosing quote of each line's value (0: the line stays), and the lines whose data name
    // gets the value "?".
    std::vector<char> quoteLine(lines.size(), 0);
    std::vector<std::size_t> valueStartOf(lines.size(), 0);
    std::vector<bool> notGiven(lines.size(), false);
    const auto firstOf = [&](std::size_t i) { return lines[i].Body.find_first_not_of(" \t"); };
    // A line that holds nothing for the parser: blanks only, or a comment.
    const auto empty = [&](std::size_t i) {
        const std::size_t first = firstOf(i);
        return first == std::string_view::npos || lines[i].Body[first] == '#';
    };
    // Marks line i for quoting when its value (from valueStart) is plain, holds blanks and can
    // be quoted.
    const auto quoteValue = [&](std::size_t i, std::size_t valueStart) {
        const std::string_view body = lines[i].Body;
        const std::string_view value = body.substr(valueStart, body.find_last_not_of(" \t") + 1 - valueStart);
        const char head = value.front();
        const bool plain = head != '\'' && head != '"' && head != ';' && head != '_' && head != '#';
        const char quote = QuoteFor(value);
        if (plain && quote != 0 && value.find_first_of(" \t") != std::string_view::npos) {
            quoteLine[i] = quote;
            valueStartOf[i] = valueStart;
        }
    };
    bool inTextField = false;
    bool inLoopNames = false;
    bool changed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view body = lines[i].Body;
        if (!body.empty() && body.front() == ';') {
            inTextField = !inTextField;
            inLoopNames = false;
            continue;
        }
        if (inTextField || empty(i)) continue;
        const std::size_t first = firstOf(i);
        if (body[first] != '_') {
            inLoopNames = IsReservedWordAt(body, first) && (body[first] == 'l' || body[first] == 'L');
            continue;
        }
        if (inLoopNames) continue;  // the names of a loop stand alone on their lines
        const std::size_t tagEnd = std::min(body.find_first_of(" \t", first), body.size());
        const std::size_t valueStart = body.find_first_not_of(" \t", tagEnd);
        if (valueStart != std::string_view::npos && body[valueStart] != '#') {
            quoteValue(i, valueStart);
            changed |= quoteLine[i] != 0;
            continue;
        }
        // The name stands alone: its value is on a later line, or there is none.
        std::size_t next = i + 1;
        while (next < lines.size() && empty(next)) ++next;
        if (next == lines.size()) {
            notGiven[i] = changed = true;
            continue;
        }
        const std::string_view nextBody = lines[next].Body;
        if (!nextBody.empty() && nextBody.front() == ';') continue;  // a text field
        const std::size_t nextFirst = firstOf(next);
        if (nextBody[nextFirst] == '_' || IsReservedWordAt(nextBody, nextFirst)) {
            notGiven[i] = changed = true;
            continue;
        }
        quoteValue(next, nextFirst);
        changed |= quoteLine[next] != 0;
        i = next;
    }
    if (!changed) return false;

    std::string out;
    out.reserve(Text.size() + 64);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (quoteLine[i] != 0) {
            const std::size_t valueStart = valueStartOf[i];
            const std::size_t valueEnd = line.Body.find_last_not_of(" \t") + 1;
            out.append(line.Body.substr(0, valueStart));
            out.push_back(quoteLine[i]);
            out.append(line.Body.substr(valueStart, valueEnd - valueStart));
            out.push_back(quoteLine[i]);
            out.append(line.Whole.substr(valueEnd));
        } else if (notGiven[i]) {
            const std::size_t first = firstOf(i);
            const std::size_t tagEnd = std::min(line.Body.find_first_of(" \t", first), line.Body.size());
            out.append(line.Whole.substr(0, tagEnd));
            out.append(" ?");
            out.append(line.Whole.substr(tagEnd));
        } else {
            out.append(line.Whole);
        }
        if (i + 1 < lines.size()) out.push_back('\n');
    }
    Text = std::move(out);
    return true;
}

constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

// ---- The parsed file -----------------------------------------------------------------------

// A value as a view of the file's text: unquoted, quoted (without its quotes) or a text field
// (its content between the semicolon lines, without the last line end).
struct CifValue {
    std::string_view Text;
    char Kind = 'u';  // 'u' unquoted, 'q' quoted, 't' text field
    std::uint32_t Line = 0;  // where it starts in the file, from 1
    bool IsNull() const { return Kind == 'u' && Text.size() == 1 && (Text[0] == '?' || Text[0] == '.'); }
};

// Data names are views of the file's text as written; they compare without regard to case.
struct CifLoop {
    std::vector<std::string_view> Tags;
    std::vector<CifValue> Values;  // row by row
    std::size_t RowCount = 0;      // Values.size() / Tags.size(), set when the loop is complete
    std::size_t Width() const { return Tags.size(); }
    std::size_t Rows() const { return RowCount; }
};

struct CifItem {
    std::string_view Tag;  // empty for a loop
    CifValue Value;
    std::size_t Loop = 0;  // index into the block's loops when Tag is empty
};

struct CifBlock {
    std::string Name;
    std::vector<CifItem> Items;
    std::vector<CifLoop> Loops;
};

struct CifDocument {
    std::string Text;  // the file's bytes; every value and name is a view of them
    std::vector<CifBlock> Blocks;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a over the lower-case spelling of a data name (ASCII letters only).
std::uint64_t HashNoCase(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
    return hash;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

// What the tokenizer needs to know of a byte, looked up in one step: the separators (blank, tab,
// carriage return, line feed; the line feed counts lines), the comment sign, and the first
// letters of the reserved words (data_, loop_, save_, global_, stop_).
enum CharClass : unsigned char { kOrdinary = 0, kKeywordStart = 1, kComment = 2, kBlank = 4, kLineFeed = 8 };
constexpr unsigned char kSeparator = kBlank | kLineFeed;

constexpr std::array<unsigned char, 256> MakeCharClasses() {
    std::array<unsigned char, 256> classes{};
    classes[' '] = classes['\t'] = classes['\r'] = kBlank;
    classes['\n'] = kLineFeed;
    classes['#'] = kComment;
    for (const char c : {'d', 'l', 's', 'g'}) {
        classes[static_cast<unsigned char>(c)] = kKeywordStart;
        classes[static_cast<unsigned char>(c - 'a' + 'A')] = kKeywordStart;
    }
    return classes;
}
constexpr std::array<unsigned char, 256> kCharClasses = MakeCharClasses();

inline unsigned char ClassOf(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }
inline bool IsBlank(char c) { return (ClassOf(c) & kSeparator) != 0; }

// The line of Text around Offset, without blanks at either end.
std::string_view LineAround(std::string_view Text, std::size_t Offset) {
    Offset = std::min(Offset, Text.size());
    const std::size_t before = Offset == 0 ? std::string_view::npos : Text.rfind('\n', Offset - 1);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    const std::size_t end = std::min(Text.find('\n', Offset), Text.size());
    std::string_view line = Text.substr(start, end - start);
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
}

class CifSyntaxError {
public:
    CifSyntaxError(std::size_t line, std::string reason) : Line(line), Reason(std::move(reason)) {}
    std::size_t Line;
    std::string Reason;
};

// A CIF 1.1 reader (Hall, Allen and Brown 1991; International Tables Vol. G, 2.2): data blocks,
// data items, loops, quoted values, text fields and comments; a global block is a block without
// a name. Save frames are skipped (nothing the import reads stands in them). It keeps the first
// item of a name and accepts empty loops. One pass over the text; names and values are views of
// it, so nothing is allocated per token (only the lists of a block grow).
class CifParser {
public:
    explicit CifParser(std::string_view text) : t_(text) {}

    void Parse(std::vector<CifBlock>& blocks) {
        CifBlock* block = nullptr;
        for (Token tok = Next(); tok.Kind != TokenKind::End; tok = Next()) {
            switch (tok.Kind) {
                case TokenKind::Data:
                    blocks.emplace_back();
                    blocks.back().Name = std::string(tok.Text);
                    block = &blocks.back();
                    break;
                case TokenKind::Tag: {
                    if (!block) throw CifSyntaxError(tok.Line, "a data item before the first data block");
                    const Token value = Next();
                    if (value.Kind != TokenKind::Value)
                        throw CifSyntaxError(tok.Line, "no value for " + std::string(tok.Text));
                    block->Items.push_back({tok.Text, value.Value, 0});
                    break;
                }
                case TokenKind::Loop: {
                    if (!block) throw CifSyntaxError(tok.Line, "a loop before the first data block");
                    ReadLoop(*block, tok.Line);
                    break;
                }
                case TokenKind::Save: SkipFrame(tok.Line); break;
                case TokenKind::Global:
                    // A global block: a block without a name.
                    blocks.emplace_back();
                    block = &blocks.back();
                    break;
                case TokenKind::Stop: break;
                case TokenKind::Value: throw CifSyntaxError(tok.Line, "a value without a data name");
                case TokenKind::End: break;
            }
        }
    }

private:
    enum class TokenKind { End, Tag, Value, Data, Loop, Save, Global, Stop };
    struct Token {
        TokenKind Kind = TokenKind::End;
        std::string_view Text;
        CifValue Value;
        std::size_t Line = 0;
    };

    static constexpr std::size_t kValuesBeforeEstimate = 256;

    void ReadLoop(CifBlock& block, std::size_t loopLine) {
        CifLoop loop;
        Token tok = Next();
        const std::size_t loopStart = at_;
        while (tok.Kind == TokenKind::Tag) {
            loop.Tags.push_back(tok.Text);
            tok = Next();
        }
        if (loop.Tags.empty()) throw CifSyntaxError(loopLine, "a loop without data names");
        while (tok.Kind == TokenKind::Value) {
            loop.Values.push_back(tok.Value);
            // A long loop is most of the file: once its values show their size, room for the
            // rest of the file's bytes at that size is made at once.
            if (loop.Values.size() == kValuesBeforeEstimate) {
                const std::size_t used = at_ - loopStart;
                const std::size_t rest = t_.size() - at_;
                loop.Values.reserve(loop.Values.size() + rest / std::max<std::size_t>(used / loop.Values.size(), 1) + 1);
            }
            tok = Next();
        }
        if (loop.Values.size() % loop.Tags.size() != 0) {
            bool fewer = false;
            const std::size_t damaged = DamagedRowLine(loop, fewer);
            if (damaged == 0) throw CifSyntaxError(loopLine, "Wrong number of values in the loop");
            throw CifSyntaxError(damaged, std::string("a row of the loop holds ") + (fewer ? "fewer" : "more") +
                                              " values than the loop has data names: " +
                                              std::string(LineAround(t_, LineStartOf(loop, damaged))));
        }
        loop.RowCount = loop.Values.size() / loop.Tags.size();
        pending_ = tok;  // the token after the loop belongs to what follows
        hasPending_ = true;
        block.Items.push_back({std::string_view(), CifValue{}, block.Loops.size()});
        block.Loops.push_back(std::move(loop));
    }

    // The line of the row that lost or gained a value in a loop whose values do not fill its
    // rows, told by the lines of the loop: where most lines hold the same whole rows, the first
    // other line (a last line of fewer whole rows aside). 0 where the lines do not tell it (rows
    // that run across lines, or no line count that most lines share). Fewer: the line holds
    // fewer values than the others.
    static std::size_t DamagedRowLine(const CifLoop& loop, bool& fewer) {
        std::vector<std::pair<std::uint32_t, std::size_t>> lines;  // line, values on it
        for (const CifValue& value : loop.Values) {
            if (lines.empty() || lines.back().first != value.Line) lines.emplace_back(value.Line, 0);
            ++lines.back().second;
        }
        std::vector<std::size_t> counts;
        for (const auto& line : lines) counts.push_back(line.second);
        std::sort(counts.begin(), counts.end());
        std::size_t usual = 0, most = 0;
        for (std::size_t i = 0; i < counts.size();) {
            std::size_t j = i;
            while (j < counts.size() && counts[j] == counts[i]) ++j;
            if (j - i > most) {
                most = j - i;
                usual = counts[i];
            }
            i = j;
        }
        const std::size_t width = loop.Width();
        if (usual == 0 || usual % width != 0 || most * 2 <= lines.size()) return 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t n = lines[i].second;
            if (n == usual || (i + 1 == lines.size() && n < usual && n % width == 0)) continue;
            fewer = n < usual;
            return lines[i].first;
        }
        return 0;
    }

    // Where the first value of the loop on line Line starts in the text.
    std::size_t LineStartOf(const CifLoop& loop, std::size_t Line) const {
        for (const CifValue& value : loop.Values)
            if (value.Line == Line) return static_cast<std::size_t>(value.Text.data() - t_.data());
        return 0;
    }

    void SkipFrame(std::size_t frameLine) {
        for (Token tok = Next(); tok.Kind != TokenKind::End; tok = Next())
            if (tok.Kind == TokenKind::Save && tok.Text.empty()) return;
        throw CifSyntaxError(frameLine, "a save frame without its end");
    }

    // Skips blanks, line ends and comments.
    void SkipSpace() {
        const std::size_t size = t_.size();
        while (at_ < size) {
            const unsigned char cls = ClassOf(t_[at_]);
            if (cls == kLineFeed) {
                ++line_;
                ++at_;
            } else if (cls == kBlank) {
                ++at_;
            } else if (cls == kComment) {
                const void* lineEnd = std::memchr(t_.data() + at_, '\n', size - at_);
                at_ = lineEnd == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(lineEnd) - t_.data());
            } else {
                return;
            }
        }
    }

    Token Next() {
        if (hasPending_) {
            hasPending_ = false;
            return pending_;
        }
        SkipSpace();
        Token tok;
        tok.Line = line_;
        if (at_ >= t_.size()) return tok;
        const char c = t_[at_];
        if (c == ';' && (at_ == 0 || t_[at_ - 1] == '\n')) return TextField(tok);
        if (c == '\'' || c == '"') {
            // A quoted value ends at its quote followed by a blank or the end of the file.
            std::size_t close = at_ + 1;
            for (;; ++close) {
                if (close >= t_.size() || t_[close] == '\n' || t_[close] == '\r')
                    throw CifSyntaxError(tok.Line, "a quoted value without its closing quote");
                if (t_[close] == c && (close + 1 == t_.size() || IsBlank(t_[close + 1]))) break;
            }
            tok.Kind = TokenKind::Value;
            tok.Value = {t_.substr(at_ + 1, close - at_ - 1), 'q', static_cast<std::uint32_t>(tok.Line)};
            at_ = close + 1;
            return tok;
        }
        const char* const text = t_.data();
        const std::size_t size = t_.size();
        std::size_t end = at_ + 1;
        while (end < size && !IsBlank(text[end])) ++end;
        tok.Text = t_.substr(at_, end - at_);
        at_ = end;
        if (c == '_') {
            tok.Kind = TokenKind::Tag;
            return tok;
        }
        tok.Kind = TokenKind::Value;
        if (ClassOf(c) == kKeywordStart) {
            if (StartsWithNoCase(tok.Text, "data_")) {
                tok.Kind = TokenKind::Data;
                tok.Text.remove_prefix(5);
            } else if (tok.Text.size() == 5 && StartsWithNoCase(tok.Text, "loop_")) {
                tok.Kind = TokenKind::Loop;
            } else if (StartsWithNoCase(tok.Text, "save_")) {
                tok.Kind = TokenKind::Save;
                tok.Text.remove_prefix(5);
            } else if (tok.Text.size() == 7 && StartsWithNoCase(tok.Text, "global_")) {
                tok.Kind = TokenKind::Global;
            } else if (tok.Text.size() == 5 && StartsWithNoCase(tok.Text, "stop_")) {
                tok.Kind = TokenKind::Stop;
            }
        }
        if (tok.Kind == TokenKind::Value) tok.Value = {tok.Text, 'u', static_cast<std::uint32_t>(tok.Line)};
        return tok;
    }

    // A text field: from a semicolon at the start of a line up to the next line that begins with
    // a semicolon.
    Token TextField(Token tok) {
        std::size_t close = at_;
        for (;;) {
            close = t_.find('\n', close);
            if (close == std::string_view::npos) throw CifSyntaxError(tok.Line, "a text field without its end");
            ++line_;
            if (close + 1 < t_.size() && t_[close + 1] == ';') break;
            ++close;
        }
        std::size_t end = close;
        if (end > at_ + 1 && t_[end - 1] == '\r') --end;
        tok.Kind = TokenKind::Value;
        tok.Value = {t_.substr(at_ + 1, end - at_ - 1), 't', static_cast<std::uint32_t>(tok.Line)};
        at_ = close + 2;
        return tok;
    }

    std::string_view t_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    Token pending_;
    bool hasPending_ = false;
};

std::string_view TrimView(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// The number that t starts with: [sign] digits ["." digits] [exponent], at least one digit
// before the exponent. Length is 0 when t does not start with one. A short plain decimal (at most
// 15 digits, no exponent) also gets its value here: its digits and the power of ten that divides
// them are exact doubles, so one division gives the correctly rounded value, the same that
// fast_float gives (Clinger's fast path: W. D. Clinger, "How to read floating point numbers
// accurately", PLDI 1990). Other numbers leave Exact false.
struct ScannedNumber {
    std::size_t Length = 0;
    bool Exact = false;
    double Value = 0;
};

ScannedNumber ScanNumber(std::string_view t) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    ScannedNumber scanned;
    std::size_t i = 0;
    const std::size_t n = t.size();
    const auto isDigit = [&](std::size_t k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
    const bool negative = i < n && t[i] == '-';
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    std::size_t decimals = 0;
    std::uint64_t mantissa = 0;
    for (; isDigit(i); ++i, ++digits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(t[i] - '0');
    if (i < n && t[i] == '.') {
        for (++i; isDigit(i); ++i, ++digits, ++decimals) mantissa = mantissa * 10 + static_cast<std::uint64_t>(t[i] - '0');
    }
    if (digits == 0) return scanned;
    bool exponent = false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        if (!isDigit(i)) return scanned;
        while (isDigit(i)) ++i;
    }
    scanned.Length = i;
    if (!exponent && digits <= 15) {
        const double value = static_cast<double>(mantissa) / kPowersOfTen[decimals];
        scanned.Value = negative ? -value : value;
        scanned.Exact = true;
    }
    return scanned;
}

// The number before an optional bracket ("1.5406(2)" gives 1.5406) and its length; false when
// the text does not start with a number followed by nothing or a bracket, or the number lies
// beyond the single range. The syntax is checked in the one scan that finds the bracket.
bool ParseValue(std::string_view t, float& value, std::size_t& length) {
    const ScannedNumber scanned = ScanNumber(t);
    length = scanned.Length;
    if (length == 0 || (length < t.size() && t[length] != '(')) return false;
    double v = scanned.Value;
    if (!scanned.Exact) {
        const char* first = t.data();
        const char* const last = t.data() + length;
        if (*first == '+') ++first;
        const auto result = fast_float::from_chars(first, last, v, fast_float::chars_format::general);
        if (result.ec != std::errc() || result.ptr != last) return false;
    }
    if (!(std::fabs(v) <= FLT_MAX)) return false;
    value = static_cast<float>(v);
    return true;
}

// A value as the text of a number, trimmed only when it needs it (quoted and text-field values).
std::string_view CifNumberText(std::string_view text) {
    return text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back())) ? text : TrimView(text);
}

// The value of a number with its standard uncertainty in brackets: "1.5406(2)" gives 1.5406
// and 0.0002, "100(10)" gives 100 and 10, "2.5e3(4)" gives 2500 and 400. False when the text
// before the bracket is not a number or lies beyond the single range.
bool ParseCifNumber(std::string_view text, float& value, float& uncertainty) {
    const std::string_view t = CifNumberText(text);
    std::size_t open = 0;
    if (!ParseValue(t, value, open)) return false;
    uncertainty = 0;
    if (open == t.size()) return true;
    const std::string_view number = t.substr(0, open);
    const std::size_t close = t.find(')', open);
    std::int64_t digits = 0;
    if (close == std::string_view::npos || !TryStrToInt64(t.substr(open + 1, close - open - 1), digits) || digits < 0)
        return true;  // an unreadable uncertainty leaves the value
    // The digits count in units of the last decimal of the value.
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = mantissa.find('.');
    int exponent = 0;
    if (point != std::string_view::npos) exponent -= static_cast<int>(mantissa.size() - point - 1);
    if (e != std::string_view::npos) {
        std::int32_t shift = 0;
        if (TryStrToInt(number.substr(e + 1), shift)) exponent += shift;
    }
    static constexpr long double kPowers[] = {1e-12L, 1e-11L, 1e-10L, 1e-9L, 1e-8L, 1e-7L, 1e-6L, 1e-5L, 1e-4L,
                                              1e-3L,  1e-2L,  1e-1L,  1.0L,  1e1L,  1e2L,  1e3L,  1e4L};
    const long double power = exponent >= -12 && exponent <= 4 ? kPowers[exponent + 12] : std::pow(10.0L, exponent);
    const long double u = static_cast<long double>(digits) * power;
    uncertainty = std::isfinite(u) && u <= FLT_MAX ? static_cast<float>(u) : 0.0f;
    return true;
}

// The lines of a text field's content, without their line ends.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

class OwnCifSource final : public CifSource {
public:
    void init_(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { purge_(); }

    std::int32_t ocif_(const std::string& FileName) override {
        purge_();
        std::error_code ec;
        // A pipe or device named like a CIF would block the read.
        if (!std::filesystem::is_regular_file(FileName, ec)) {
            error_ = FileName + ": not a readable file";
            return 0;
        }
        std::string text;
        if (!ReadWholeFile(FileName, text)) {
            error_ = FileName + ": not a readable file";
            return 0;
        }
        // A DOS end-of-file byte (and what an old editor wrote after it) is no part of the file.
        if (const void* eof = std::memchr(text.data(), '\x1A', text.size()); eof != nullptr)
            text.resize(static_cast<std::size_t>(static_cast<const char*>(eof) - text.data()));
        // Nor is a byte order mark; and the parser takes each lone CR (classic Mac OS) as LF.
        text.erase(0, text.size() - WithoutByteOrderMark(text).size());
        UnifyLineEnds(text);

        std::string reason;
        if (Parse(FileName, text, reason)) return 1;
        // What some exporters write (values with blanks and no quotes, data names without a
        // value): the strict parse failing is what makes the file need the lenient reading.
        std::string lenientReason;
        if (MakeLenientText(text) && Parse(FileName, text, lenientReason)) return 1;
        if (!lenientReason.empty()) reason = lenientReason;
        error_ = reason;
        return -1;
    }

    std::int32_t data_(const std::string& BlockName) override {
        if (!open_) return 0;
        std::size_t next = kNoRow;
        if (BlockName == " ") {
            next = block_ == kNoRow ? 0 : block_ + 1;
            if (next >= document_.Blocks.size()) return 0;
        } else {
            const std::string name = Trim(BlockName);
            for (std::size_t i = 0; i < document_.Blocks.size(); ++i) {
                if (SameText(document_.Blocks[i].Name, name)) {
                    next = i;
                    break;
                }
            }
            if (next == kNoRow) return 0;
        }
        block_ = next;
        bad_ = nullptr;
        found_ = nullptr;
        IndexBlock();
        moreRows_ = false;
        ForgetText();
        return 1;
    }

    std::int32_t mbloc(std::string& BlockName) override {
        if (!open_ || block_ == kNoRow) {
            BlockName.clear();
            return 0;
        }
        BlockName = document_.Blocks[block_].Name;
        return 1;
    }

    std::int32_t char_(const std::string& Item, std::string& Text) override {
        if (moreText_ && SameText(Item, textItem_)) {
            Text = textLines_[++textLine_];
            moreText_ = textLine_ + 1 < textLines_.size();
            return 1;
        }
        ForgetText();
        Text.clear();
        const CifValue* raw = Lookup(Item);
        if (raw == nullptr || raw->IsNull()) return 0;
        if (raw->Kind == 't') {
            textLines_ = SplitLines(std::string(raw->Text));
            textItem_ = Item;
            textLine_ = 0;
            moreText_ = textLines_.size() > 1;
            Text = textLines_[0];
        } else {
            Text = std::string(raw->Text);
        }
        return 1;
    }

    std::int32_t numb_(const std::string& Item, float& Value, float& Uncertainty) override {
        ForgetText();
        bad_ = nullptr;
        found_ = nullptr;
        const CifValue* raw = Lookup(Item);
        if (raw == nullptr || raw->IsNull()) return 0;
        found_ = raw;
        float value = 0;
        float uncertainty = 0;
        if (!ParseCifNumber(raw->Text, value, uncertainty)) {
            bad_ = raw;
            return 0;
        }
        Value = value;
        Uncertainty = uncertainty;
        return 1;
    }

    std::int64_t numbcols(std::span<const std::string> Items, std::vector<std::vector<float>>& Columns) override {
        ForgetText();
        bad_ = nullptr;
        Columns.assign(Items.size(), {});
        if (!open_ || block_ == kNoRow) return -1;
        std::vector<const TagPlace*> places(Items.size(), nullptr);
        std::size_t loopIndex = kNoRow;
        for (std::size_t k = 0; k < Items.size(); ++k) {
            const TagPlace* place = PlaceOf(Items[k]);
            if (place == nullptr) continue;
            if (place->Pair != nullptr || (loopIndex != kNoRow && loopIndex != place->Loop)) return -1;
            loopIndex = place->Loop;
            places[k] = place;
        }
        if (loopIndex == kNoRow || cursors_[loopIndex].Row != kNoRow) return -1;
        const CifLoop& loop = document_.Blocks[block_].Loops[loopIndex];
        const std::size_t rows = loop.Rows();
        std::size_t badRow = rows;
        for (std::size_t k = 0; k < Items.size(); ++k) {
            if (places[k] == nullptr) continue;
            std::vector<float>& column = Columns[k];
            column.resize(rows);
            for (std::size_t r = 0; r < rows; ++r) {
                const CifValue& raw = loop.Values[r * loop.Width() + places[k]->Column];
                float value = 0;
                std::size_t length = 0;
                if (!raw.IsNull() && ParseValue(CifNumberText(raw.Text), value, length)) {
                    column[r] = value;
                    continue;
                }
                column[r] = std::numeric_limits<float>::quiet_NaN();
                if (!raw.IsNull() && r < badRow) {
                    badRow = r;
                    bad_ = &raw;
                }
            }
        }
        return static_cast<std::int64_t>(rows);
    }

    std::int32_t badnumb(std::size_t& Line, std::string& Text) override { return LineOfValue(bad_, Line, Text); }

    std::int32_t numbline(std::size_t& Line, std::string& Text) override { return LineOfValue(found_, Line, Text); }

    std::int32_t colline(const std::string& Item, std::size_t Row, std::size_t& Line, std::string& Text) override {
        const CifValue* value = nullptr;
        if (open_ && block_ != kNoRow) {
            if (const TagPlace* place = PlaceOf(Item); place != nullptr && place->Pair == nullptr) {
                const CifLoop& loop = document_.Blocks[block_].Loops[place->Loop];
                if (Row < loop.Rows()) value = &loop.Values[Row * loop.Width() + place->Column];
            }
        }
        return LineOfValue(value, Line, Text);
    }

    std::int32_t mtext() override { return moreText_ ? 1 : 0; }
    std::int32_t mloop() override { return moreRows_ ? 1 : 0; }

    std::int32_t geterr(std::string& Message) override {
        if (error_.empty()) {
            Message.clear();
            return 0;
        }
        Message = std::exchange(error_, std::string());
        return 1;
    }

    void purge_() override {
        document_ = CifDocument();
        open_ = false;
        block_ = kNoRow;
        index_.clear();
        cursors_.clear();
        recent_.clear();
        moreRows_ = false;
        bad_ = nullptr;
        found_ = nullptr;
        ForgetText();
    }

private:
    // Parses Text as the file FileName; on a syntax error false with Reason = "<file>, line
    // <n>: <what was wrong>" and Text handed back. The document keeps the text its values point
    // into (moved, not copied).
    bool Parse(const std::string& FileName, std::string& Text, std::string& Reason) {
        document_ = CifDocument();
        document_.Text = std::move(Text);
        try {
            CifParser(document_.Text).Parse(document_.Blocks);
        } catch (const CifSyntaxError& e) {
            Text = std::move(document_.Text);
            document_ = CifDocument();
            Reason = FileName + ", line " + std::to_string(e.Line) + ": " + e.Reason;
            return false;
        }
        open_ = true;
        return true;
    }

    // Where a loop of the current block stands: its current row and which of its columns were
    // read in that row.
    struct LoopCursor {
        std::size_t Row = kNoRow;
        std::vector<std::size_t> ReadInRow;  // per column: 1 + the row it was last read in, 0 never
    };

    void ForgetText() {
        moreText_ = false;
        textItem_.clear();
        textLines_.clear();
        textLine_ = 0;
    }

    // Where each data name of the current block stands: a pair's value or a loop's column.
    // Built once when a block is entered, so that a lookup does not walk the block.
    struct TagPlace {
        const CifValue* Pair = nullptr;  // a pair's value, or null for a looped name
        std::size_t Loop = 0;
        std::size_t Column = 0;
    };

    // The block's names in an open-addressing table (linear probing, at most half full), hashed
    // without regard to case; a slot with an empty name is free. Of several items of one name
    // the first of the block is entered and found.
    struct IndexEntry {
        std::string_view Name;
        TagPlace Place;
    };

    void IndexBlock() {
        recent_.clear();
        lastHit_ = 0;
        const CifBlock& block = document_.Blocks[block_];
        cursors_.assign(block.Loops.size(), LoopCursor{});
        std::size_t names = 0;
        for (const CifItem& item : block.Items) names += item.Tag.empty() ? block.Loops[item.Loop].Width() : 1;
        std::size_t slots = 16;
        while (slots < 2 * names) slots *= 2;
        index_.assign(slots, IndexEntry{});
        for (const CifItem& item : block.Items) {
            if (!item.Tag.empty()) {
                Enter(item.Tag, TagPlace{&item.Value, 0, 0});
                continue;
            }
            const CifLoop& loop = block.Loops[item.Loop];
            for (std::size_t c = 0; c < loop.Tags.size(); ++c) Enter(loop.Tags[c], TagPlace{nullptr, item.Loop, c});
        }
    }

    // The slot of Name: where it stands, or the free slot where it would go.
    IndexEntry& SlotOf(std::string_view Name) {
        const std::size_t mask = index_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(HashNoCase(Name)) & mask;; i = (i + 1) & mask) {
            IndexEntry& entry = index_[i];
            if (entry.Name.empty() || EqualNoCase(entry.Name, Name)) return entry;
        }
    }

    void Enter(std::string_view Name, const TagPlace& Place) {
        IndexEntry& entry = SlotOf(Name);
        if (entry.Name.empty()) entry = {Name, Place};
    }

    // The place of a name as the caller gives it. The callers ask the same few names row after
    // row, so the last names asked are kept as given (no trimming, lower-casing or hashing).
    const TagPlace* PlaceOf(const std::string& Item) {
        // The names of a row come in the same order each row: the one after the last hit first.
        const std::size_t count = recent_.size();
        std::size_t i = lastHit_ < count ? lastHit_ : 0;
        for (std::size_t k = 1; k <= count; ++k) {
            if (++i >= count) i = 0;
            if (recent_[i].Name == Item) {
                lastHit_ = i;
                return recent_[i].Place;
            }
        }
        const std::string_view key = TrimView(Item);
        const IndexEntry* found = key.empty() || index_.empty() ? nullptr : &SlotOf(key);
        const TagPlace* place = found != nullptr && !found->Name.empty() ? &found->Place : nullptr;
        if (recent_.size() == kRecentNames) recent_.erase(recent_.begin());
        recent_.push_back({Item, place});
        lastHit_ = recent_.size() - 1;
        return place;
    }

    // The line of Value (counted from 1) and its text; 0 for none.
    std::int32_t LineOfValue(const CifValue* Value, std::size_t& Line, std::string& Text) const {
        if (Value == nullptr) {
            Line = 0;
            Text.clear();
            return 0;
        }
        Line = Value->Line;
        const std::string_view text = document_.Text;
        Text = std::string(LineAround(text, static_cast<std::size_t>(Value->Text.data() - text.data())));
        return 1;
    }

    // The value of a name of the current block, following the cursor rules; null when the name
    // is not in the block or its loop has no further row.
    const CifValue* Lookup(const std::string& Item) {
        if (!open_ || block_ == kNoRow) return nullptr;
        const TagPlace* place = PlaceOf(Item);
        if (place == nullptr) return nullptr;
        if (place->Pair != nullptr) {
            moreRows_ = false;
            return place->Pair;
        }
        const CifLoop& loop = document_.Blocks[block_].Loops[place->Loop];
        const std::size_t rows = loop.Rows();
        LoopCursor& cursor = cursors_[place->Loop];
        const std::size_t col = place->Column;
        if (cursor.Row == kNoRow) {
            cursor.Row = 0;
            cursor.ReadInRow.assign(loop.Width(), 0);
        } else if (cursor.Row < rows && cursor.ReadInRow[col] == cursor.Row + 1) {
            ++cursor.Row;
        }
        if (cursor.Row >= rows) {
            moreRows_ = false;
            return nullptr;
        }
        cursor.ReadInRow[col] = cursor.Row + 1;
        moreRows_ = cursor.Row + 1 < rows;
        return &loop.Values[cursor.Row * loop.Width() + col];
    }

    CifDocument document_;
    bool open_ = false;
    std::size_t block_ = kNoRow;
    std::string error_;
    std::vector<IndexEntry> index_;
    std::vector<LoopCursor> cursors_;  // one per loop of the current block
    struct RecentName {
        std::string Name;
        const TagPlace* Place;  // null: not in the block
    };
    static constexpr std::size_t kRecentNames = 16;
    std::vector<RecentName> recent_;
    std::size_t lastHit_ = 0;
    bool moreRows_ = false;
    const CifValue* bad_ = nullptr;  // the value badnumb names
    const CifValue* found_ = nullptr;  // the value numbline names
    bool moreText_ = false;
    std::string textItem_;
    std::vector<std::string> textLines_;
    std::size_t textLine_ = 0;
};

}  // namespace

std::unique_ptr<CifSource> NewCifSource() { return std::make_unique<OwnCifSource>(); }

}  // namespace qv
