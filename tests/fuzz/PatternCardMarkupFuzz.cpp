// Fuzz target: the markup and the chemical formulas of the texts stored with reference patterns,
// from arbitrary bytes, each line through the markup writer and the formula writer.
//
// Every run must be at the base height and size or raised or lowered once at the reduced size,
// and after each text the writer must be back at the base format; the one refusal allowed is
// "Illegal character code".
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Errors.h"
#include "refdb/PatternCard.h"

namespace {

class CheckingSink : public qv::TRichTextSink {
public:
    qv::TRichCharFormat GetCharFormat() const override { return {"Arial", 10, 0, 0}; }
    void InsertText(std::string_view Text, const qv::TRichCharFormat& F) override {
        QV_FUZZ_CHECK(!Text.empty());
        QV_FUZZ_CHECK(F.FontName == "Arial" || F.FontName == "Symbol");
        QV_FUZZ_CHECK((F.VerticalOffset == 0 && F.Size == 10) ||
                      ((F.VerticalOffset == 60 || F.VerticalOffset == -60) && F.Size == 8));
    }
    void SetParagraphFormat(const qv::TRichParagraphFormat&) override {}
};

void CheckBase(const qv::TRichTextWriter& w) {
    QV_FUZZ_CHECK(w.Format().VerticalOffset == 0 && w.Format().Size == 10 && w.Format().FontName == "Arial");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();
    const std::string_view text = qv::fuzz::Input(data, std::min<std::size_t>(size, 8192));
    CheckingSink sink;
    qv::TRichTextWriter w(sink);
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t lf = std::min(text.find('\n', from), text.size());
        const std::string_view line = text.substr(from, lf - from);
        try {
            w.WriteMarkup(line);
        } catch (const qv::Exception& e) {
            QV_FUZZ_CHECK(std::string(e.what()) == "Illegal character code");
        }
        CheckBase(w);
        w.WriteFormula(line);
        CheckBase(w);
        from = lf + 1;
    }
    return 0;
}
