#include "engines/CifSource.h"

// gemmi's CIF parser is built from PEGTL templates and compiles slowly: it is included here
// only, never in a header.
#include <gemmi/cif.hpp>

#include <cfloat>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/NumberText.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

namespace cif = gemmi::cif;

bool ReadWholeFile(const std::string& FileName, std::string& Text) {
    std::ifstream file(FileName, std::ios::binary);
    if (!file) return false;
    Text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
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

// Encloses in quotes every unquoted data value that holds blanks and stands on its tag's line,
// outside text fields; the lines keep their numbers. True when anything changed.
bool MakeLenientText(std::string& Text) {
    std::string out;
    out.reserve(Text.size() + 64);
    bool changed = false;
    bool inTextField = false;
    std::size_t at = 0;
    while (at < Text.size()) {
        std::size_t end = Text.find('\n', at);
        if (end == std::string::npos) end = Text.size();
        std::string_view line(Text.data() + at, end - at);
        std::string_view body = line;
        if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
        const std::string_view rest = body;
        if (!rest.empty() && rest.front() == ';') {
            inTextField = !inTextField;
        } else if (!inTextField) {
            const std::size_t first = rest.find_first_not_of(" \t");
            if (first != std::string_view::npos && rest[first] == '_') {
                const std::size_t tagEnd = rest.find_first_of(" \t", first);
                if (tagEnd != std::string_view::npos) {
                    const std::size_t valueStart = rest.find_first_not_of(" \t", tagEnd);
                    std::size_t valueEnd = rest.find_last_not_of(" \t");
                    if (valueStart != std::string_view::npos) {
                        const std::string_view value = rest.substr(valueStart, valueEnd + 1 - valueStart);
                        const char head = value.front();
                        const bool plain = head != '\'' && head != '"' && head != ';' && head != '_' && head != '#';
                        const char quote = QuoteFor(value);
                        if (plain && quote != 0 && value.find_first_of(" \t") != std::string_view::npos) {
                            out.append(rest.substr(0, valueStart));
                            out.push_back(quote);
                            out.append(value);
                            out.push_back(quote);
                            out.append(line.substr(valueEnd + 1));
                            if (end < Text.size()) out.push_back('\n');
                            changed = true;
                            at = end + 1;
                            continue;
                        }
                    }
                }
            }
        }
        out.append(line);
        if (end < Text.size()) out.push_back('\n');
        at = end + 1;
    }
    if (changed) Text = std::move(out);
    return changed;
}

constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

// The value of a number with its standard uncertainty in brackets: "1.5406(2)" gives 1.5406
// and 0.0002, "100(10)" gives 100 and 10, "2.5e3(4)" gives 2500 and 400. False when the text
// before the bracket is not a number or lies beyond the single range.
std::string_view TrimView(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// A value without its quotes, as a view of the parsed text; a text field is taken whole.
std::string_view UnquotedView(const std::string& raw) {
    if (raw.size() >= 2 && (raw.front() == '\'' || raw.front() == '"')) return std::string_view(raw).substr(1, raw.size() - 2);
    return raw;
}

bool ParseNumber(std::string_view text, float& value, float& uncertainty) {
    const std::string_view t = TrimView(text);
    const std::size_t open = t.find('(');
    const std::string_view number = t.substr(0, open);
    double v = 0;
    if (!TryStrToFloatPoint(number, v) || !(std::fabs(v) <= FLT_MAX)) return false;
    value = static_cast<float>(v);
    uncertainty = 0;
    if (open == std::string_view::npos) return true;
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
    const long double u = static_cast<long double>(digits) * std::pow(10.0L, exponent);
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

class GemmiCifSource final : public CifSource {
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
        if (const std::size_t eof = text.find('\x1A'); eof != std::string::npos) text.resize(eof);

        std::string reason;
        if (Parse(FileName, text, reason)) return 1;
        // Values with blanks and no quotes, as some exporters write them: the rest of the line
        // is the value. The strict parse failing is what makes the file need it.
        std::string lenientReason;
        if (MakeLenient(text) && Parse(FileName, text, lenientReason)) return 1;
        if (!lenientReason.empty()) reason = lenientReason;
        error_ = reason;
        return -1;
    }

    static bool MakeLenient(std::string& Text) { return MakeLenientText(Text); }

    std::int32_t data_(const std::string& BlockName) override {
        if (!open_) return 0;
        std::size_t next = kNoRow;
        if (BlockName == " ") {
            next = block_ == kNoRow ? 0 : block_ + 1;
            if (next >= document_.blocks.size()) return 0;
        } else {
            const std::string name = Trim(BlockName);
            for (std::size_t i = 0; i < document_.blocks.size(); ++i) {
                if (SameText(document_.blocks[i].name, name)) {
                    next = i;
                    break;
                }
            }
            if (next == kNoRow) return 0;
        }
        block_ = next;
        IndexBlock();
        loops_.clear();
        moreRows_ = false;
        ForgetText();
        return 1;
    }

    std::int32_t mbloc(std::string& BlockName) override {
        if (!open_ || block_ == kNoRow) {
            BlockName.clear();
            return 0;
        }
        BlockName = document_.blocks[block_].name;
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
        const std::string* raw = Lookup(Item);
        if (raw == nullptr || cif::is_null(*raw)) return 0;
        if (!raw->empty() && raw->front() == ';') {
            textLines_ = SplitLines(cif::as_string(*raw));
            textItem_ = Item;
            textLine_ = 0;
            moreText_ = textLines_.size() > 1;
            Text = textLines_[0];
        } else {
            Text = cif::as_string(*raw);
        }
        return 1;
    }

    std::int32_t numb_(const std::string& Item, float& Value, float& Uncertainty) override {
        ForgetText();
        const std::string* raw = Lookup(Item);
        if (raw == nullptr || cif::is_null(*raw)) return 0;
        float value = 0;
        float uncertainty = 0;
        const bool parsed = !raw->empty() && raw->front() == ';' ? ParseNumber(cif::as_string(*raw), value, uncertainty)
                                                                 : ParseNumber(UnquotedView(*raw), value, uncertainty);
        if (!parsed) return 0;
        Value = value;
        Uncertainty = uncertainty;
        return 1;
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
        document_ = cif::Document();
        open_ = false;
        block_ = kNoRow;
        loops_.clear();
        index_.clear();
        moreRows_ = false;
        ForgetText();
    }

private:
    // Parses Text as the file FileName; on a syntax error false with Reason = "<file>, line
    // <n>: <what the parser expected>".
    bool Parse(const std::string& FileName, const std::string& Text, std::string& Reason) {
        try {
            cif::Document document;
            tao::pegtl::memory_input<> input(Text.data(), Text.size(), FileName);
            document.source = FileName;
            // Parsed without gemmi's checks for duplicate names and empty values: lookups take
            // the first item of a name, as a reader of hand-edited files should.
            cif::parse_input(document, input);
            document_ = std::move(document);
            open_ = true;
            return true;
        } catch (const tao::pegtl::parse_error& e) {
            const auto& positions = e.positions();
            Reason = FileName;
            if (!positions.empty()) Reason += ", line " + std::to_string(positions.front().line);
            Reason += ": " + std::string(e.message());
            return false;
        }
    }

    // Where a loop of the current block stands: its current row and which of its columns were
    // read in that row.
    struct LoopCursor {
        std::size_t Row = kNoRow;
        std::vector<bool> Read;
    };

    void ForgetText() {
        moreText_ = false;
        textItem_.clear();
        textLines_.clear();
        textLine_ = 0;
    }

    // Where each item of the current block stands: its item and, for a looped one, its column.
    // Built once when a block is entered, so that a lookup does not walk the block.
    struct TagPlace {
        std::size_t Item = 0;
        int Column = -1;  // -1: a pair
    };

    void IndexBlock() {
        index_.clear();
        const cif::Block& block = document_.blocks[block_];
        for (std::size_t i = 0; i < block.items.size(); ++i) {
            const cif::Item& item = block.items[i];
            // The first item of a name is the one found, as gemmi's own lookups do.
            if (item.type == cif::ItemType::Pair) {
                index_.emplace(gemmi::to_lower(item.pair[0]), TagPlace{i, -1});
            } else if (item.type == cif::ItemType::Loop) {
                for (std::size_t c = 0; c < item.loop.tags.size(); ++c)
                    index_.emplace(gemmi::to_lower(item.loop.tags[c]), TagPlace{i, static_cast<int>(c)});
            }
        }
    }

    // The raw value of an item of the current block, following the cursor rules; null when the
    // item is not in the block or its loop has no further row.
    const std::string* Lookup(const std::string& Item) {
        if (!open_ || block_ == kNoRow) return nullptr;
        key_.assign(TrimView(Item));
        for (char& c : key_) c = gemmi::lower(c);
        const auto found = index_.find(key_);
        if (found == index_.end()) return nullptr;
        const cif::Item& item = document_.blocks[block_].items[found->second.Item];
        if (found->second.Column < 0) {
            moreRows_ = false;
            return &item.pair[1];
        }
        const cif::Loop& loop = item.loop;
        const std::size_t rows = loop.length();
        LoopCursor& cursor = loops_[&loop];
        const auto col = static_cast<std::size_t>(found->second.Column);
        if (cursor.Row == kNoRow || (cursor.Row < rows && cursor.Read[col])) {
            cursor.Row = cursor.Row == kNoRow ? 0 : cursor.Row + 1;
            cursor.Read.assign(loop.width(), false);
        }
        if (cursor.Row >= rows) {
            moreRows_ = false;
            return nullptr;
        }
        cursor.Read[col] = true;
        moreRows_ = cursor.Row + 1 < rows;
        return &loop.val(cursor.Row, col);
    }

    cif::Document document_;
    bool open_ = false;
    std::size_t block_ = kNoRow;
    std::string error_;
    std::unordered_map<const cif::Loop*, LoopCursor> loops_;
    std::unordered_map<std::string, TagPlace> index_;
    std::string key_;
    bool moreRows_ = false;
    bool moreText_ = false;
    std::string textItem_;
    std::vector<std::string> textLines_;
    std::size_t textLine_ = 0;
};

}  // namespace

std::unique_ptr<CifSource> NewCifSource() { return std::make_unique<GemmiCifSource>(); }

}  // namespace qv
