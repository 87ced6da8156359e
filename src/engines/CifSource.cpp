#include "engines/CifSource.h"

// gemmi's CIF parser is built from PEGTL templates and compiles slowly: it is included here
// only, never in a header.
#include <gemmi/cif.hpp>

#include <cfloat>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/NumberText.h"

namespace qv {
// This file is compiled as C++17 (CMakeLists.txt): in C++20, clang 14 rejects gemmi 0.5.7's
// cifdoc.hpp (Block's inline constructors instantiate the constexpr destructor of
// std::vector<Item> while Item is still incomplete). core/StringUtil.h needs C++20 (std::span),
// so the two helpers of it used here are declared on their own.
std::string Trim(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
}  // namespace qv

namespace qv {
namespace {

namespace cif = gemmi::cif;

constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

// The value of a number with its standard uncertainty in brackets: "1.5406(2)" gives 1.5406
// and 0.0002, "100(10)" gives 100 and 10, "2.5e3(4)" gives 2500 and 400. False when the text
// before the bracket is not a number or lies beyond the single range.
bool ParseNumber(std::string_view text, float& value, float& uncertainty) {
    const std::string trimmed = Trim(text);
    const std::string_view t(trimmed);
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
        try {
            std::error_code ec;
            // A pipe or device named like a CIF would block the read.
            if (!std::filesystem::is_regular_file(FileName, ec)) {
                error_ = FileName + ": not a readable file";
                return 0;
            }
            cif::Document document;
            tao::pegtl::file_input<> input(FileName);
            document.source = FileName;
            // Parsed without gemmi's checks for duplicate names and empty values: lookups take
            // the first item of a name, as a reader of hand-edited files should.
            cif::parse_input(document, input);
            document_ = std::move(document);
            open_ = true;
            return 1;
        } catch (const std::exception& e) {
            error_ = e.what();
            return 0;
        }
    }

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
        if (!ParseNumber(cif::as_string(*raw), value, uncertainty)) return 0;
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
        moreRows_ = false;
        ForgetText();
    }

private:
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

    // The raw value of an item of the current block, following the cursor rules; null when the
    // item is not in the block or its loop has no further row.
    const std::string* Lookup(const std::string& Item) {
        if (!open_ || block_ == kNoRow) return nullptr;
        const std::string tag = gemmi::to_lower(Trim(Item));
        for (const cif::Item& item : document_.blocks[block_].items) {
            if (item.type == cif::ItemType::Pair && gemmi::iequal(item.pair[0], tag)) {
                moreRows_ = false;
                return &item.pair[1];
            }
            if (item.type != cif::ItemType::Loop) continue;
            const int column = item.loop.find_tag_lc(tag);
            if (column < 0) continue;
            const cif::Loop& loop = item.loop;
            const std::size_t rows = loop.length();
            LoopCursor& cursor = loops_[&loop];
            const auto col = static_cast<std::size_t>(column);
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
        return nullptr;
    }

    cif::Document document_;
    bool open_ = false;
    std::size_t block_ = kNoRow;
    std::string error_;
    std::unordered_map<const cif::Loop*, LoopCursor> loops_;
    bool moreRows_ = false;
    bool moreText_ = false;
    std::string textItem_;
    std::vector<std::string> textLines_;
    std::size_t textLine_ = 0;
};

}  // namespace

std::unique_ptr<CifSource> NewCifSource() { return std::make_unique<GemmiCifSource>(); }

}  // namespace qv
