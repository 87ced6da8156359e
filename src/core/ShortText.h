/*
 * Wraps one std::string and keeps it at or below N bytes. Constructors and assignments go through
 * assign, and operator+= cuts on its own, so the limit rests on these two methods. Joining with +
 * leaves the type: it gives a plain std::string without a limit, which is cut again once it is
 * stored into a field.
 */
#pragma once
// Bounded text fields of the records: a text of at most N bytes. Every way of putting text into
// the field (construction, assignment, appending) cuts it to N bytes, so a record never holds a
// longer text whoever fills it (readers, dialogs, copies). Reading gives the plain std::string.
#include <compare>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace qv {

template <std::size_t N>
class ShortText {
public:
    static constexpr std::size_t kMaxLength = N;

    ShortText() = default;
    // Without this overload a string literal would fit both the string_view and the std::string
    // constructor, and the call would be ambiguous. The pointer must not be null, because a
    // string_view is built from it.
    ShortText(const char* text) { assign(text); }              // NOLINT(google-explicit-constructor)
    ShortText(std::string_view text) { assign(text); }         // NOLINT(google-explicit-constructor)
    ShortText(const std::string& text) { assign(text); }       // NOLINT(google-explicit-constructor)
    template <std::size_t M>
    ShortText(const ShortText<M>& other) { assign(other.str()); }  // NOLINT(google-explicit-constructor)

    ShortText& operator=(const char* text) { return assign(text); }
    ShortText& operator=(std::string_view text) { return assign(text); }
    ShortText& operator=(const std::string& text) { return assign(text); }
    template <std::size_t M>
    ShortText& operator=(const ShortText<M>& other) { return assign(other.str()); }

    ShortText& assign(std::string_view text) {
        // substr clips its count to the text, so shorter texts pass whole. The cut counts bytes,
        // not characters.
        text_.assign(text.substr(0, N));
        return *this;
    }
    ShortText& operator+=(std::string_view text) {
        // Appends only what still fits: with N = 25 and 20 bytes held, 10 more bytes add 5. The
        // size never exceeds N, so the unsigned difference cannot wrap.
        if (text_.size() < N) text_.append(text.substr(0, N - text_.size()));
        return *this;
    }
    void clear() { text_.clear(); }

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }  // NOLINT(google-explicit-constructor)
    operator std::string_view() const { return text_; }    // NOLINT(google-explicit-constructor)
    const char* c_str() const { return text_.c_str(); }
    std::size_t size() const { return text_.size(); }
    std::size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    char operator[](std::size_t i) const { return text_[i]; }

    // The other side is not cut: a ShortText<25> filled from 30 characters differs from those same
    // 30 characters.
    friend bool operator==(const ShortText& a, std::string_view b) { return std::string_view(a.text_) == b; }
    friend std::strong_ordering operator<=>(const ShortText& a, std::string_view b) {
        return std::string_view(a.text_) <=> b;
    }
    friend std::string operator+(const ShortText& a, std::string_view b) { return a.text_ + std::string(b); }
    friend std::string operator+(std::string_view a, const ShortText& b) { return std::string(a) + b.text_; }
    friend std::string operator+(const ShortText& a, const char* b) { return a.text_ + b; }
    friend std::string operator+(const char* a, const ShortText& b) { return a + b.text_; }
    friend std::string operator+(const ShortText& a, const std::string& b) { return a.text_ + b; }
    friend std::string operator+(const std::string& a, const ShortText& b) { return a + b.text_; }
    friend std::ostream& operator<<(std::ostream& out, const ShortText& t) { return out << t.text_; }

private:
    std::string text_;
};

// Two fields compare by their held text alone, so a ShortText<25> and a ShortText<79> with the
// same text are equal.
template <std::size_t A, std::size_t B>
bool operator==(const ShortText<A>& a, const ShortText<B>& b) {
    return a.str() == b.str();
}
template <std::size_t A, std::size_t B>
std::strong_ordering operator<=>(const ShortText<A>& a, const ShortText<B>& b) {
    return std::string_view(a.str()) <=> std::string_view(b.str());
}
template <std::size_t A, std::size_t B>
std::string operator+(const ShortText<A>& a, const ShortText<B>& b) {
    return a.str() + b.str();
}

// The text field widths of the records.
using text25 = ShortText<25>;
using text79 = ShortText<79>;
using text255 = ShortText<255>;

}  // namespace qv
