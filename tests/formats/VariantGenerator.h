#pragma once
// Seeded generation of text scan files for table-driven reader tests: a random scan, its counts
// wrapped into lines of chosen widths, line ends, blank lines, and a file cut at a line end or
// within a line. Each piece keeps track of what the file still holds, so that a test can say
// exactly which counts a reader must return.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qv::test {

// The random source of a generated variant; every draw goes through it, so a seed repeats a run.
class VariantRandom {
public:
    explicit VariantRandom(std::uint32_t Seed) : rng_(Seed) {}
    // An integer from Low to High, both included.
    int Int(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(rng_); }
    bool Chance(double P) { return std::bernoulli_distribution(P)(rng_); }
    template <typename T>
    const T& Pick(const std::vector<T>& Items) {
        return Items[static_cast<std::size_t>(Int(0, static_cast<int>(Items.size()) - 1))];
    }

private:
    std::mt19937 rng_;
};

// N counts of a measured scan: a background of two or three digits with one to three peaks of
// up to six digits, so that counts of one file differ in width.
inline std::vector<std::int32_t> RandomScanCounts(VariantRandom& R, int N) {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(N));
    const int background = R.Int(5, 600);
    const int peaks = R.Int(1, 3);
    std::vector<std::pair<int, int>> centres;
    for (int p = 0; p < peaks; ++p) centres.push_back({R.Int(0, N - 1), R.Int(100, 900000)});
    for (int i = 0; i < N; ++i) {
        double value = background + R.Int(0, background / 4 + 3);
        for (const auto& [centre, height] : centres) {
            const double d = (i - centre) / 1.5;
            value += height / (1 + d * d);
        }
        counts[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(value);
    }
    return counts;
}

// How the counts of a block are wrapped into lines.
enum class WrapKind {
    Uniform,       // every line of one width, a shorter last line
    NarrowFirst,   // a narrower first line, then lines of one width
    NarrowMiddle,  // lines of one width but one narrower line in the middle
    Ragged,        // lines of random widths
};

// The widths of the lines that hold N items, wrapped as Kind says with lines of Width items
// (Width at least 2).
inline std::vector<int> WrapWidths(VariantRandom& R, int N, WrapKind Kind, int Width) {
    std::vector<int> widths;
    int left = N;
    const auto take = [&](int w) {
        w = std::min(w, left);
        if (w > 0) widths.push_back(w);
        left -= w;
    };
    switch (Kind) {
        case WrapKind::Uniform:
            break;
        case WrapKind::NarrowFirst:
            take(R.Int(1, Width - 1));
            break;
        case WrapKind::NarrowMiddle: {
            const int before = R.Int(1, 3);
            for (int i = 0; i < before; ++i) take(Width);
            take(R.Int(1, Width - 1));
            break;
        }
        case WrapKind::Ragged:
            while (left > 0) take(R.Int(1, 2 * Width));
            break;
    }
    while (left > 0) take(Width);
    return widths;
}

// One line of a generated file and the items (counts) it holds.
struct VariantLine {
    std::string Text;
    int Items = 0;
};

// Items joined into lines of the given widths: Item(i) writes item i, Separator stands between
// the items of a line, Indent before the first.
inline std::vector<VariantLine> WrapItems(const std::vector<int>& Widths, const std::function<std::string(int)>& Item,
                                          const std::string& Separator, const std::string& Indent = "") {
    std::vector<VariantLine> lines;
    int at = 0;
    for (const int w : Widths) {
        VariantLine line{Indent, w};
        for (int i = 0; i < w; ++i) line.Text += (i == 0 ? "" : Separator) + Item(at++);
        lines.push_back(line);
    }
    return lines;
}

// Empty (or blank) lines put between the lines at random, each with chance P.
inline std::vector<VariantLine> WithBlankLines(VariantRandom& R, const std::vector<VariantLine>& Lines, double P) {
    std::vector<VariantLine> out;
    for (const VariantLine& line : Lines) {
        out.push_back(line);
        if (R.Chance(P)) out.push_back({R.Chance(0.5) ? "" : "   ", 0});
    }
    return out;
}

// The text of the lines, each followed by Eol.
inline std::string JoinVariantLines(const std::vector<VariantLine>& Lines, const std::string& Eol) {
    std::string text;
    for (const VariantLine& line : Lines) text += line.Text + Eol;
    return text;
}

// The text with every line end (LF or CR LF) written as Eol.
inline std::string WithLineEnds(const std::string& Text, const std::string& Eol) {
    std::string out;
    for (std::size_t at = 0; at < Text.size(); ++at) {
        if (Text[at] == '\r' && at + 1 < Text.size() && Text[at + 1] == '\n') continue;
        if (Text[at] == '\n') out += Eol;
        else out += Text[at];
    }
    return out;
}

// Where a generated file is cut.
struct VariantCut {
    std::size_t Bytes = 0;  // the length of the file after the cut
    bool Made = false;
};

// A cut of Text at the end of a random line after its first Keep bytes (the line end kept or
// not), or nothing when there is no line end after them.
inline VariantCut CutAtLineEnd(VariantRandom& R, const std::string& Text, std::size_t Keep) {
    std::vector<std::size_t> ends;
    for (std::size_t at = Text.find('\n', Keep); at != std::string::npos; at = Text.find('\n', at + 1))
        ends.push_back(at + 1);
    if (ends.size() < 2) return {};
    const std::size_t end = ends[static_cast<std::size_t>(R.Int(0, static_cast<int>(ends.size()) - 2))];
    if (R.Chance(0.5)) return {end, true};
    const std::size_t eol = Text[end - 2] == '\r' ? 2 : 1;
    return {end - eol, true};
}

}  // namespace qv::test
