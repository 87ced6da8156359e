#include "core/TextLines.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Everything a TextInputStream over Text hands out.
std::string ReadThrough(const std::string& Text) {
    std::istringstream source(Text);
    TextInputStream in(*source.rdbuf());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TextLines, EveryLineEndReadsAsLfOrCrLfAndTheMarkIsHidden) {
    const std::string bom(kUtf8ByteOrderMark);
    struct Case {
        std::string text, read;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"a", "a"},
        {"\r", "\n"},
        {"a\rb\r", "a\nb\n"},                  // classic Mac OS, with its trailing CR
        {"a\r\nb\r\n", "a\r\nb\r\n"},          // CR LF stays for the readers that take it
        {"a\nb\rc\r\nd", "a\nb\nc\r\nd"},      // mixed, no final line end
        {"\r\r\n\n\r", "\n\r\n\n\n"},          // empty lines of every kind
        {"a\r\r\nb", "a\n\r\nb"},              // CR, then CR LF: two line ends
        {bom + "a\rb", "a\nb"},
        {bom, ""},
        {bom + bom + "a", bom + "a"},          // only the mark at the start is no text
        {"\xEF\xBB" "a", "\xEF\xBB" "a"},       // an incomplete mark is text
        {"a" + bom, "a" + bom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(ReadThrough(c.text), c.read);
        std::string unified(WithoutByteOrderMark(c.text));
        UnifyLineEnds(unified);
        EXPECT_EQ(unified, c.read);
    }
}

TEST(TextLines, LineBoundsOfAView) {
    const std::string_view text = "ab\r\ncd\ref\n\ngh";
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = LineEndOf(text, at);
        lines.push_back(text.substr(at, end - at));
        at = AfterLineEnd(text, end);
    }
    EXPECT_EQ(lines, (std::vector<std::string_view>{"ab", "cd", "ef", "", "gh"}));
    EXPECT_EQ(LineEndOf(text, text.size()), text.size());
    EXPECT_EQ(AfterLineEnd(text, text.size()), text.size());
    EXPECT_EQ(AfterLineEnd("a\r", 1), 2u);  // a CR at the very end
}

// The line end is found wherever it lies in a long line, from any start: in the first bytes, on
// either side of every 16-byte boundary and in the tail, among bytes of every value (binary
// files are probed for line ends too), and none in a text without one.
TEST(TextLines, LineEndAnywhereInALongLine) {
    std::string binary(70, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        const auto byte = static_cast<char>(static_cast<unsigned char>(i * 37 + 200));
        binary[i] = byte == '\r' || byte == '\n' ? 'x' : byte;
    }
    EXPECT_EQ(LineEndOf(binary, 0), binary.size());
    EXPECT_EQ(LineEndOf(binary, 69), binary.size());
    EXPECT_EQ(LineEndOf(binary, std::string_view::npos), binary.size());
    for (const char lineEnd : {'\r', '\n'})
        for (std::size_t at = 0; at < binary.size(); ++at)
            for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{17}}) {
                std::string text = binary;
                text[at] = lineEnd;
                if (at + 3 < text.size()) text[at + 3] = lineEnd == '\r' ? '\n' : '\r';  // a later one of the other kind
                SCOPED_TRACE(::testing::Message() << "at " << at << " from " << from);
                EXPECT_EQ(LineEndOf(text, from), from <= at ? at : (from <= at + 3 && at + 3 < text.size() ? at + 3 : text.size()));
            }
}

// A long text of letters and line ends in random order, so that line ends fall on every
// boundary of the buffer's reads (a CR LF split between two reads must stay CR LF).
std::string RandomText(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 2);
    std::string text(size, 'a');
    for (char& c : text) c = "a\r\n"[pick(random)];
    return text;
}

// Where two long texts first differ (their common length when one is the start of the other);
// gtest's own diff of texts this long would take hours.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin()).first - a.begin());
}

TEST(TextLines, LongTextsReadAndSeekAsTheUnifiedText) {
    const std::string raw = RandomText(200000, 7);
    std::string expected = raw;
    UnifyLineEnds(expected);
    const std::string read = ReadThrough(raw);
    EXPECT_EQ(read.size(), expected.size());
    EXPECT_EQ(FirstDifference(read, expected), expected.size());

    // With a mark: positions count from after it; seeking and telling agree with the text.
    std::istringstream source(std::string(kUtf8ByteOrderMark) + raw);
    TextInputStream in(*source.rdbuf());
    EXPECT_EQ(in.tellg(), 0);
    EXPECT_EQ(in.get(), expected[0]);
    EXPECT_EQ(in.tellg(), 1);
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> at(0, expected.size() - 1);
    for (int i = 0; i < 200; ++i) {
        const std::size_t p = at(random);
        ASSERT_TRUE(in.seekg(static_cast<std::streamoff>(p)));
        ASSERT_EQ(in.get(), expected[p]) << "at " << p;
        ASSERT_EQ(in.tellg(), static_cast<std::streamoff>(p + 1));
        // Relative seeks from there.
        if (p >= 10) {
            ASSERT_TRUE(in.seekg(-10, std::ios::cur));
            ASSERT_EQ(in.get(), expected[p - 9]);
        }
    }
    in.seekg(0, std::ios::end);
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(expected.size()));
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    in.clear();
    in.seekg(-3, std::ios::end);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              expected.substr(expected.size() - 3));
    in.clear();
    in.seekg(0);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')) +
                         (expected.back() != '\n' ? 1 : 0));
}

}  // namespace
}  // namespace qv
