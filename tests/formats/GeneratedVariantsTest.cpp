// GeneratedFile files of the readers of free-format and fixed-field count blocks (.MDI, .UXD, .UDS,
// .RFL, .DAT, .LHP, .PRO) and of the plain two-column .ASC listing, opened through the opener.
// A seeded generator writes random scans in each reader's layout and applies what the format
// allows - line widths (free formats: a narrower first or middle line among them; fixed fields:
// every line full but the last), header counts above and below the counts held, blank lines, LF
// or CR LF, comments and trailers the format skips, counts with decimals, words after a point, a
// file cut at a line end or within a line - and every variant must open with exactly the counts
// it holds (or the prefix its header asks for), or, where the format's documented rule finds a
// line that lost counts in the lines the generator wrote, be refused naming that line (a free
// wrap: the one narrower line that lacks exactly what the header misses).
// Beside them, damage that the file itself proves: a count that starts like a number and is none,
// a line that lacks exactly the counts the header misses, a fixed-field line narrower or wider
// than its writer's lines, a position without its count, a line skipped where the positions miss
// a point. Such a file is refused naming the line the generator damaged; damage that the file
// does not prove is read with exactly the counts it holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TextScanFixture.h"
#include "VariantGenerator.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "formats/OpenFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/StagingDocument.h"

namespace qv {
namespace {

using test::VariantLine;
using test::VariantRandom;
using test::WrapKind;

constexpr std::uint32_t kGeneratedSeed = 120715u;
constexpr int kVariantsPerReader = 300;
constexpr int kDamagePerReader = 60;

// ---- Count blocks --------------------------------------------------------------------------

enum class CountDecimals { Round, Trunc, None };

struct BlockReader {
    const char* Ext;
    bool Fields;        // 8-character fields (else free format)
    bool Bounded;       // reads no more counts than its header gives
    bool HeaderCount;   // the header may give a count (else never: .PRO)
    bool SharedLine;    // counts may start on the header's last line (.MDI, .UDS)
    bool Pairs;         // position and count pairs (.UXD _2THETACPS)
    CountDecimals Decimal;
};

// An item of a generated block: where its text stands and what it reads as.
struct BlockItem {
    std::size_t Begin = 0, DigitsEnd = 0, End = 0;  // Begin..DigitsEnd: its integer digits
    std::int32_t Value = 0;
    bool Count = true;  // else a position of a pair
    int Line = 0;       // index of its line in the block
};

struct GeneratedFile {
    std::string Text;
    std::vector<std::int32_t> Counts;  // what the reader must return; empty: refused
    int NamedLine = 0;                 // the refused file's line, counted from 1
    Res Words = Res::CountLine;
    int PreviousLine = 0;              // refused: the line that NamedLine's first position does not follow
    std::string Comment;               // text line that a warning names (.ASC)
    int CommentLine = 0;
    bool ExactMessages = true;         // no other message than those expected
};

int LineNumberOfByte(const std::string& text, std::size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::int32_t DecimalValue(std::int32_t whole, int tenth, CountDecimals mode) {
    if (mode == CountDecimals::Trunc || tenth < 5) return whole;
    if (tenth > 5) return whole + 1;
    return whole % 2 == 0 ? whole : whole + 1;  // halves to even
}

// What a block of counts is written with.
struct BlockPlan {
    std::vector<std::int32_t> Counts;
    std::vector<int> Widths;  // items per line
    std::optional<int> Header;  // the header's count, none when it gives none
    std::string Eol = "\r\n";
    std::string Separator = " ";
    std::string Indent;
    bool Decimal = false;
    bool FixedWidth = false;  // free counts right-aligned in 8 characters, no separator
    int OnHeaderLine = 0;     // items written on the header's last line
    double BlankLines = 0;
    bool Trailer = false;
    bool HeaderWords = false;  // .RFL: words after the header numbers
};

std::string BlockHeader(const BlockReader& r, const BlockPlan& p, int headerCount) {
    const std::string& e = p.Eol;
    const std::string end = FormatFixed(10 + 0.02L * (headerCount - 1), 3);
    const std::string ext = r.Ext;
    if (ext == ".MDI") return "Quartz sample" + e + "10.00 0.02 1.0 Cu 1.5406 " + end + " " + std::to_string(headerCount);
    if (ext == ".UXD")
        return "_FILEVERSION=1" + e + "; generated" + e + "_STEPSIZE=0.02" + e + "_START=10" + e +
               (p.Header ? "_STEPCOUNT=" + std::to_string(*p.Header) + e : "") + (r.Pairs ? "_2THETACPS" : "_COUNTS");
    if (ext == ".UDS") return "Quartz sample" + e + "second line" + e + " 10.00 0.02 " + end + " 2.5";
    if (ext == ".RFL") return "  10.000   0.020 " + FormatFixedWidth(10 + 0.02L * (headerCount - 1), 7, 3) + "      30" + (p.HeaderWords ? " DBW input" : "");
    if (ext == ".PRO") return "  10.000   0.020";
    return "  10.000   0.020 " + FormatFixedWidth(10 + 0.02L * (headerCount - 1), 7, 3);  // .DAT, .LHP
}

// Writes the plan; Items receives every item with its place in the text.
std::string WriteBlock(const BlockReader& r, const BlockPlan& p, VariantRandom& R, std::vector<BlockItem>& items) {
    const int nItems = static_cast<int>(p.Counts.size()) * (r.Pairs ? 2 : 1);
    std::string text = BlockHeader(r, p, p.Header.value_or(static_cast<int>(p.Counts.size())));
    items.clear();
    int line = 0;
    int item = 0;
    const auto writeItem = [&](bool first) {
        const bool count = !r.Pairs || item % 2 == 1;
        const int index = r.Pairs ? item / 2 : item;
        BlockItem it;
        it.Count = count;
        it.Line = line;
        if (!first) text += p.FixedWidth || r.Fields ? "" : p.Separator;
        if (!count) {
            it.Begin = text.size();
            text += FormatFixed(10 + 0.02L * index, 2);
            it.DigitsEnd = it.End = text.size();
        } else {
            const std::int32_t c = p.Counts[static_cast<std::size_t>(index)];
            std::string digits = std::to_string(c);
            if (r.Fields) text += std::string(7 - digits.size(), ' ');
            else if (p.FixedWidth) text += std::string(std::max<int>(1, 8 - static_cast<int>(digits.size()) - (p.Decimal ? 2 : 0)), ' ');
            it.Begin = text.size();
            text += digits;
            it.DigitsEnd = text.size();
            it.Value = c;
            if (r.Fields) {
                text += ".";
            } else if (p.Decimal) {
                const int tenth = R.Int(0, 9);
                text += "." + std::to_string(tenth);
                it.Value = DecimalValue(c, tenth, r.Decimal);
            }
            it.End = text.size();
        }
        items.push_back(it);
        ++item;
    };
    for (int i = 0; i < p.OnHeaderLine && item < nItems; ++i) writeItem(false);
    text += p.Eol;
    for (const int w : p.Widths) {
        text += p.Indent;
        for (int i = 0; i < w; ++i) writeItem(i == 0);
        text += p.Eol;
        if (p.BlankLines > 0 && R.Chance(p.BlankLines)) text += (R.Chance(0.5) ? "" : "  ") + p.Eol;
        ++line;
    }
    if (p.Trailer) text += "end of data" + p.Eol + p.Eol;
    return text;
}

// The items of each line of Items, in order of the lines; Own: whether the line is a line of its
// own (not the header's line, which holds items where SharedFirst).
struct HeldLine {
    int Items = 0;
    bool Own = true;
    std::size_t FirstByte = 0;  // where its first item begins
};
std::vector<HeldLine> HeldLines(const std::vector<BlockItem>& items, bool sharedFirst) {
    std::vector<HeldLine> lines;
    int lineOf = -2;
    for (const BlockItem& it : items) {
        if (it.Line != lineOf) {
            lines.push_back({0, !(sharedFirst && it.Line == -1), it.Begin});
            lineOf = it.Line;
        }
        ++lines.back().Items;
    }
    return lines;
}

// The rule of a free-format block (its writer may wrap at any width), as the format documents
// it: a block short of the items its header gives keeps what it holds, unless exactly one line
// of its own, not the last, is narrower than the widest line of its own, and narrower by exactly
// the items the block lacks; that line lost them. Its index, or -1.
int FreeLineThatLostItems(const std::vector<HeldLine>& lines, std::int64_t missing) {
    if (missing <= 0 || lines.size() < 2) return -1;
    int widest = 0;
    for (const HeldLine& l : lines)
        if (l.Own) widest = std::max(widest, l.Items);
    std::vector<int> narrow;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].Own && lines[i].Items < widest) narrow.push_back(static_cast<int>(i));
    if (narrow.size() != 1) return -1;
    return widest - lines[static_cast<std::size_t>(narrow[0])].Items == missing ? narrow[0] : -1;
}

// One variant of a block reader's file as the generator lays it out, with what the format makes
// of it; nothing when it holds fewer than three counts.
std::optional<GeneratedFile> AllowedBlockVariant(const BlockReader& r, VariantRandom& R) {
    BlockPlan p;
    const int n = R.Int(6, 60);
    p.Counts = test::RandomScanCounts(R, n);
    const int nItems = n * (r.Pairs ? 2 : 1);
    // A fixed-field writer fills every line but the last: a narrower or wider line is damage
    // (FieldWidthVariant).
    const WrapKind kind = r.Fields ? WrapKind::Uniform
                                   : R.Pick(std::vector<WrapKind>{WrapKind::Uniform, WrapKind::NarrowFirst,
                                                                  WrapKind::NarrowMiddle, WrapKind::Ragged});
    int width = R.Int(r.Fields ? 2 : 2, 12);
    if (r.Pairs) width = 2 * R.Int(1, 5);
    p.Eol = R.Chance(0.5) ? "\r\n" : "\n";
    p.BlankLines = R.Chance(0.3) ? 0.3 : 0;
    if (!r.Fields) {
        p.Separator = R.Pick(std::vector<std::string>{" ", "  ", "\t", " \t "});
        p.Indent = R.Pick(std::vector<std::string>{"", " ", "  "});
        p.Decimal = R.Chance(0.3);
        p.FixedWidth = !r.Pairs && R.Chance(0.2);
        if (r.SharedLine && R.Chance(0.25)) p.OnHeaderLine = R.Int(1, 3);
        p.HeaderWords = std::string(r.Ext) == ".RFL" && R.Chance(0.3);
    }
    p.Widths = test::WrapWidths(R, nItems - p.OnHeaderLine, kind, width);
    if (r.Pairs)  // whole pairs to a line
        for (int& w : p.Widths) w += w % 2;
    {
        int sum = 0;
        for (int& w : p.Widths) {
            w = std::min(w, nItems - p.OnHeaderLine - sum);
            sum += w;
        }
        while (!p.Widths.empty() && p.Widths.back() == 0) p.Widths.pop_back();
    }
    // The header's count: as held, above or below it, or none.
    const int headerKind = R.Int(0, r.HeaderCount ? 3 : 0);
    int headerCount = n;
    if (headerKind == 1) headerCount = n + R.Int(1, 10);
    if (headerKind == 2) headerCount = n - R.Int(1, n - 4);
    if (r.HeaderCount && !(std::string(r.Ext) == ".UXD" && headerKind == 3)) p.Header = headerCount;
    if (!r.HeaderCount) p.Header.reset();
    const bool cut = R.Chance(0.35);
    p.Trailer = !cut && r.Bounded && p.Header && *p.Header <= n && R.Chance(0.5);

    std::vector<BlockItem> items;
    GeneratedFile g;
    g.Text = WriteBlock(r, p, R, items);
    // The header's line holds the items written there.
    if (p.OnHeaderLine > 0)
        for (int i = 0; i < p.OnHeaderLine; ++i) items[static_cast<std::size_t>(i)].Line = -1;

    std::vector<BlockItem> held = items;
    if (cut) {
        // At a line end after a random item (its line end kept or not), or within a line: right
        // after an item or inside its digits.
        const std::size_t k = static_cast<std::size_t>(R.Int(std::min<int>(nItems - 1, r.Pairs ? 7 : 4), nItems - 1));
        BlockItem& at = held[k];
        std::size_t bytes = at.End;
        const bool lineEnd = R.Chance(0.4);
        if (lineEnd) {
            const std::size_t eol = g.Text.find('\n', at.End);
            bytes = R.Chance(0.5) ? eol + 1 : eol - (p.Eol.size() - 1);
            std::erase_if(held, [&](const BlockItem& it) { return it.End > bytes; });
        } else {
            held.resize(k + 1);
            if (at.Count && at.DigitsEnd - at.Begin >= 2 && R.Chance(0.5)) {
                bytes = at.Begin + static_cast<std::size_t>(R.Int(1, static_cast<int>(at.DigitsEnd - at.Begin) - 1));
                held.back().Value = std::stoi(g.Text.substr(at.Begin, bytes - at.Begin));
            } else if (!at.Count) {
                held.pop_back();  // a position without its count is dropped
            }
        }
        g.Text.resize(bytes);
    }
    for (const BlockItem& it : held)
        if (it.Count) g.Counts.push_back(it.Value);
    if (r.Bounded && p.Header && static_cast<int>(g.Counts.size()) > *p.Header) g.Counts.resize(static_cast<std::size_t>(*p.Header));
    // What the format's rule makes of the lines the generator wrote (a narrower first or middle
    // line, ragged lines, a cut, a header above the counts): the file is refused naming a line,
    // or opens with the counts it holds.
    const auto refuse = [&](std::size_t firstByte, Res words) {
        g.Counts.clear();
        g.NamedLine = LineNumberOfByte(g.Text, firstByte);
        g.Words = words;
        return g;
    };
    if (r.Bounded && p.Header) {
        std::vector<BlockItem> read = held;
        const std::size_t itemsRead = std::min(read.size(), static_cast<std::size_t>(*p.Header) * (r.Pairs ? 2 : 1));
        read.resize(itemsRead);
        const std::int64_t missing = static_cast<std::int64_t>(*p.Header) * (r.Pairs ? 2 : 1) - static_cast<std::int64_t>(read.size());
        const std::vector<HeldLine> lines = HeldLines(read, p.OnHeaderLine > 0);
        if (const int lost = FreeLineThatLostItems(lines, missing); lost >= 0)
            return refuse(lines[static_cast<std::size_t>(lost)].FirstByte, Res::CountLineTooFewCounts);
    }
    if (g.Counts.size() < 3) return std::nullopt;
    return g;
}

// A fixed-field block whose lines are as wide as their writer wraps them but one, the damaged
// line, which lost counts (not the last line) or holds counts too many (any line). The lines of
// the writer's width, the last one apart, outnumber the damaged line, or tie with it at the
// format's own writer's ten fields. The damaged line is named, with what it holds.
GeneratedFile FieldWidthVariant(const BlockReader& r, VariantRandom& R) {
    BlockPlan p;
    const int width = R.Chance(0.5) ? 10 : R.Int(2, 12);
    const int full = R.Int(width == 10 ? 1 : 2, 4);  // full lines before the last, the damaged one apart
    const bool wider = R.Chance(0.5);
    const int damaged = R.Int(0, full + (wider ? 1 : 0));  // full + 1: the last line, which is then line full
    const int changed = wider ? width + R.Int(1, 3) : R.Int(1, width - 1);
    for (int i = 0; i < full; ++i) p.Widths.push_back(width);
    if (damaged <= full) {
        p.Widths.insert(p.Widths.begin() + damaged, changed);
        p.Widths.push_back(R.Int(1, width));
    } else {
        p.Widths.push_back(changed);
    }
    int n = 0;
    for (const int w : p.Widths) n += w;
    p.Counts = test::RandomScanCounts(R, n);
    p.Eol = R.Chance(0.5) ? "\r\n" : "\n";
    p.BlankLines = R.Chance(0.3) ? 0.3 : 0;
    std::vector<BlockItem> items;
    GeneratedFile g;
    g.Text = WriteBlock(r, p, R, items);
    const auto first = std::find_if(items.begin(), items.end(), [&](const BlockItem& it) { return it.Line == std::min(damaged, full); });
    g.NamedLine = LineNumberOfByte(g.Text, first->Begin);
    g.Words = wider ? Res::CountLineTooManyCounts : Res::CountLineTooFewCounts;
    return g;
}

// Damage to a complete block with an exact header and lines of one width: a count that starts
// like a number and is none, or counts deleted from one line.
GeneratedFile DamagedBlockVariant(const BlockReader& r, VariantRandom& R) {
    BlockPlan p;
    const int width = r.Pairs ? 2 * R.Int(2, 4) : R.Int(3, 10);
    const int lines = R.Int(4, 8);
    const int nItems = width * lines - (r.Pairs ? 2 : 1) * R.Int(0, 1);
    const int n = nItems / (r.Pairs ? 2 : 1);
    p.Counts = test::RandomScanCounts(R, n);
    p.Eol = R.Chance(0.5) ? "\r\n" : "\n";
    p.Separator = " ";
    p.Indent = r.Fields ? "" : " ";
    const bool noHeaderCount = !r.HeaderCount || (std::string(r.Ext) == ".UXD" && R.Chance(0.3));
    if (!noHeaderCount) p.Header = n;
    p.Widths = test::WrapWidths(R, nItems, WrapKind::Uniform, width);
    std::vector<BlockItem> items;
    GeneratedFile g;
    g.Text = WriteBlock(r, p, R, items);
    // The damaged line: any but the last (damage in the last line is read as it stands).
    const int damagedLine = R.Int(0, static_cast<int>(p.Widths.size()) - 1 - (R.Chance(0.8) ? 1 : 0));
    std::vector<std::size_t> onLine;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Line == damagedLine && items[i].Count) onLine.push_back(i);
    const std::size_t victim = onLine[static_cast<std::size_t>(R.Int(0, static_cast<int>(onLine.size()) - 1))];
    const std::size_t lineStart = g.Text.rfind('\n', items[victim].Begin) + 1;
    // Where the text of a count begins: its field in a fixed-field layout, else its digits.
    const auto textBegin = [&](const BlockItem& it) {
        return r.Fields ? it.Begin - (7 - std::to_string(it.Value).size()) : it.Begin;
    };
    if (R.Chance(0.4)) {
        // A count that starts like a number and is none.
        const BlockItem& it = items[victim];
        const std::string bad = R.Pick(std::vector<std::string>{"2x9", "4o3", "1O0"});
        const std::size_t begin = textBegin(it);
        g.Text.replace(begin, it.End - begin, r.Fields ? std::string(7 - bad.size(), ' ') + bad + "." : bad);
        g.NamedLine = LineNumberOfByte(g.Text, lineStart);
        g.Words = Res::CountLineValueNoCount;
        return g;
    }
    // k counts (pairs) deleted from the line with what separates them.
    const int k = std::max(1, std::min(R.Int(1, 2), static_cast<int>(onLine.size()) - 1));
    const std::size_t first = onLine[0];
    const std::size_t from = r.Pairs ? items[first - 1].Begin : textBegin(items[first]);
    const std::size_t lastItem = first + static_cast<std::size_t>(r.Pairs ? 2 * (k - 1) : k - 1);
    std::size_t to = items[lastItem].End;
    if (!r.Fields)
        while (to < g.Text.size() && g.Text[to] == ' ') ++to;
    g.Text.erase(from, to - from);
    std::vector<std::int32_t> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool gone = i >= (r.Pairs ? first - 1 : first) && i <= lastItem;
        if (!gone && items[i].Count) kept.push_back(items[i].Value);
    }
    const bool lastLine = damagedLine + 1 == static_cast<int>(p.Widths.size());
    // A line, not the last, that lost counts: fixed fields show it by their width alone; a free
    // wrap by its width and the header's count; pairs that lost their first pairs by the first
    // position, which does not follow the line before.
    if (r.Pairs && damagedLine > 0) {
        g.NamedLine = LineNumberOfByte(g.Text, lineStart);
        g.PreviousLine = g.NamedLine - 1;
    } else if ((p.Header || r.Fields) && !lastLine) {
        g.NamedLine = LineNumberOfByte(g.Text, lineStart);
        g.Words = Res::CountLineTooFewCounts;
    } else {
        g.Counts = kept;  // nothing shows the loss: the counts the file holds
    }
    return g;
}

// ---- The two-column listing ------------------------------------------------------------------

struct AscPlan {
    int N = 0;
    double Start = 10, Step = 0.02;
    int Decimals = 3;
};

std::string AscPosition(const AscPlan& p, int i) { return FormatFixed(p.Start + p.Step * i, p.Decimals); }

// An allowed variant of an .ASC listing.
GeneratedFile AllowedAscVariant(VariantRandom& R) {
    AscPlan p;
    p.N = R.Int(6, 40);
    p.Start = R.Int(200, 4000) / 100.0;
    p.Step = R.Pick(std::vector<double>{0.01, 0.02, 0.04, 0.05});
    p.Decimals = R.Int(2, 4);
    const std::vector<std::int32_t> counts = test::RandomScanCounts(R, p.N);
    const std::string eol = R.Chance(0.5) ? "\r\n" : "\n";
    const std::string sep = R.Pick(std::vector<std::string>{" ", "   ", "\t", ",", ";", ", "});
    const bool decimals = R.Chance(0.3);
    const bool words = R.Chance(0.3);
    const double blank = R.Chance(0.3) ? 0.2 : 0;
    GeneratedFile g;
    if (R.Chance(0.3)) g.Text += "TITLE: quartz standard" + eol;
    if (R.Chance(0.3)) g.Text += "2theta   counts" + eol + "Sample: corundum" + eol;
    const int commentAfter = R.Chance(0.4) ? R.Int(0, p.N - 2) : -1;
    const std::string comment = R.Pick(std::vector<std::string>{"# second part", "2nd run", "12.03.2024 10:30 resumed",
                                                                "Measured again"});
    struct PointText {
        std::size_t CountBegin, CountEnd, LineEnd, PositionEnd;
        std::int32_t Value;
    };
    std::vector<PointText> points;
    std::size_t commentStart = std::string::npos;
    for (int i = 0; i < p.N; ++i) {
        const std::int32_t c = counts[static_cast<std::size_t>(i)];
        g.Text += AscPosition(p, i);
        const std::size_t positionEnd = g.Text.size();
        g.Text += sep;
        const std::size_t countBegin = g.Text.size();
        g.Text += std::to_string(c);
        const std::size_t countEnd = g.Text.size();
        if (decimals) g.Text += "." + std::to_string(R.Int(0, 9));
        if (words) g.Text += " cps";
        points.push_back({countBegin, countEnd, g.Text.size(), positionEnd, c});
        g.Text += eol;
        if (blank > 0 && R.Chance(blank)) g.Text += eol;
        if (i == commentAfter) {
            commentStart = g.Text.size();
            g.Text += comment + eol;
        }
    }
    if (R.Chance(0.3)) g.Text += eol + R.Pick(std::vector<std::string>{"6 points", "2 runs summed", "end"}) + eol;
    int held = p.N;
    if (R.Chance(0.35)) {
        // Cut at a line end, or within a line: inside a count's digits, after the position
        // (a position alone at the end is dropped), or after the count.
        const int k = R.Int(3, p.N - 1);
        const PointText& at = points[static_cast<std::size_t>(k)];
        std::size_t bytes = at.LineEnd;
        held = k + 1;
        const int how = R.Int(0, 3);
        if (how == 0) {
            bytes = g.Text.find('\n', at.LineEnd) + 1;
        } else if (how == 1 && at.CountEnd - at.CountBegin >= 2) {
            bytes = at.CountBegin + static_cast<std::size_t>(R.Int(1, static_cast<int>(at.CountEnd - at.CountBegin) - 1));
        } else if (how == 2) {
            bytes = at.PositionEnd;
            held = k;
        }
        g.Text.resize(bytes);
        if (how == 1 && bytes < at.CountEnd) {
            for (int i = 0; i < k; ++i) g.Counts.push_back(points[static_cast<std::size_t>(i)].Value);
            g.Counts.push_back(std::stoi(g.Text.substr(at.CountBegin)));
        }
    }
    if (g.Counts.empty())
        for (int i = 0; i < held; ++i) g.Counts.push_back(points[static_cast<std::size_t>(i)].Value);
    // The comment is named when a point follows it.
    if (commentStart != std::string::npos && commentStart < g.Text.size() && commentAfter + 1 < held) {
        g.Comment = comment;
        g.CommentLine = LineNumberOfByte(g.Text, commentStart);
    }
    return g;
}

// Damage to an .ASC listing: the file is refused naming the line, or read exactly.
GeneratedFile DamagedAscVariant(VariantRandom& R) {
    AscPlan p;
    p.N = R.Int(8, 30);
    p.Step = R.Pick(std::vector<double>{0.01, 0.02, 0.05});
    const std::vector<std::int32_t> counts = test::RandomScanCounts(R, p.N);
    std::vector<std::string> lines;
    for (int i = 0; i < p.N; ++i) lines.push_back(AscPosition(p, i) + "  " + std::to_string(counts[static_cast<std::size_t>(i)]));
    const int kind = R.Int(0, 5);
    const int victim = kind == 3 ? 0 : R.Int(1, p.N - 2);
    GeneratedFile g;
    std::vector<std::int32_t> kept = counts;
    switch (kind) {
        case 0:
        case 3:
            lines[static_cast<std::size_t>(victim)] = AscPosition(p, victim) + "  " + R.Pick(std::vector<std::string>{"2x9", "4o3"});
            g.Words = Res::CountLineValueNoCount;
            g.NamedLine = victim + 1;
            break;
        case 1:
            g.ExactMessages = false;
            lines[static_cast<std::size_t>(victim)] = AscPosition(p, victim);
            g.Words = Res::CountLineNoPair;
            g.NamedLine = victim + 1;
            break;
        case 2:
            g.ExactMessages = false;
            lines[static_cast<std::size_t>(victim)] = R.Chance(0.5) ? "# lost" : "";
            g.Words = Res::CountLineInPositionGap;
            g.NamedLine = victim + 1;
            break;
        case 4:  // a point's line gone: nothing shows where
            lines.erase(lines.begin() + victim);
            kept.erase(kept.begin() + victim);
            g.Counts = kept;
            g.ExactMessages = false;  // the opener may warn of different steps
            break;
        default:  // a comment put between two points: skipped, named in a warning
            lines.insert(lines.begin() + victim, "# operator changed");
            g.Counts = kept;
            g.Comment = "# operator changed";
            g.CommentLine = victim + 1;
            break;
    }
    for (const std::string& l : lines) g.Text += l + "\r\n";
    return g;
}

// ---- The test --------------------------------------------------------------------------------

class GeneratedVariants : public test::TextScanFileTest {
protected:
    // Opens Variant as a file of the extension and checks what the opener returns.
    void Check(const std::string& ext, const GeneratedFile& v, const std::string& what) {
        SCOPED_TRACE(what + "\n" + v.Text);
        const std::string path = WriteText("variant" + ext, v.Text);
        notifier.Clear();
        StagingDocument doc;
        const std::int32_t result = OpenFile(path, doc, GetUserSettings(), &options);
        std::string messages;
        for (const std::string& m : notifier.MessageTexts()) messages += m + "\n";
        if (!v.Counts.empty()) {
            ASSERT_EQ(result, kStatusOK) << messages;
            EXPECT_EQ(doc.Scans[0].IOBS, v.Counts);
            if (!v.Comment.empty()) {
                EXPECT_NE(messages.find("Line " + std::to_string(v.CommentLine) + " " + ResText(Res::CountLineHoldsNoCounts) +
                                        " " + v.Comment),
                          std::string::npos)
                    << messages;
                if (v.ExactMessages) {
                    EXPECT_EQ(notifier.MessageTexts().size(), 1u) << messages;
                }
            } else if (v.ExactMessages) {
                EXPECT_TRUE(notifier.MessageTexts().empty()) << messages;
            }
            return;
        }
        EXPECT_EQ(result, kStatusReadFailed) << ::testing::PrintToString(doc.Scans[0].IOBS);
        const std::vector<std::string> lines = test::SplitLines(v.Text);
        ASSERT_LE(v.NamedLine, static_cast<int>(lines.size()));
        // A message quotes a long line by its first 100 characters.
        std::string named = Trim(lines[static_cast<std::size_t>(v.NamedLine - 1)]);
        if (named.size() > 100) named = TrimRight(named.substr(0, 100));
        std::string said = "Line " + std::to_string(v.NamedLine) + " " + ResText(v.Words);
        said = named.empty() ? said.substr(0, said.size() - 1) + "." : said + " " + named;
        if (v.PreviousLine > 0)
            said = "Line " + std::to_string(v.NamedLine) + " " + ResText(Res::CountLinePositionBreaks) + " " +
                   std::to_string(v.PreviousLine) + ": " + named;
        EXPECT_NE(messages.find(said), std::string::npos) << messages << "expected: " << said;
        // Beside the refusal only the opener's warning about the steps of a listing that lost a
        // point where its positions show it.
        std::size_t others = 0;
        for (const std::string& m : notifier.MessageTexts()) others += m != ResText(Res::DifferentStepSizes) ? 1 : 0;
        EXPECT_EQ(others, 1u) << messages;
        if (v.ExactMessages) {
            EXPECT_EQ(notifier.MessageTexts().size(), 1u) << messages;
        }
    }
};

TEST_F(GeneratedVariants, EveryReaderOpensWhatItsFormatAllowsAndRefusesOnlyProvenDamage) {
    const BlockReader blocks[] = {
        {".MDI", false, true, true, true, false, CountDecimals::Round},
        {".UXD", false, true, true, false, false, CountDecimals::Trunc},
        {".UXD", false, true, true, false, true, CountDecimals::Trunc},  // _2THETACPS
        {".UDS", false, true, true, true, false, CountDecimals::Round},
        {".RFL", false, true, true, false, false, CountDecimals::Round},
        {".DAT", true, false, true, false, false, CountDecimals::None},
        {".LHP", true, false, true, false, false, CountDecimals::None},
        {".PRO", true, false, false, false, false, CountDecimals::None},
    };
    VariantRandom R(kGeneratedSeed);
    for (const BlockReader& r : blocks) {
        const std::string name = std::string(r.Ext) + (r.Pairs ? " pairs" : "");
        int made = 0;
        for (int tries = 0; made < kVariantsPerReader && tries < 4 * kVariantsPerReader; ++tries) {
            const std::optional<GeneratedFile> v = AllowedBlockVariant(r, R);
            if (!v) continue;
            Check(r.Ext, *v, name + " variant " + std::to_string(made++));
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(made, kVariantsPerReader) << name;
        for (int d = 0; d < kDamagePerReader; ++d) {
            Check(r.Ext, DamagedBlockVariant(r, R), name + " damage " + std::to_string(d));
            if (HasFatalFailure()) return;
        }
        for (int d = 0; r.Fields && d < kDamagePerReader; ++d) {
            Check(r.Ext, FieldWidthVariant(r, R), name + " width " + std::to_string(d));
            if (HasFatalFailure()) return;
        }
    }
    for (int v = 0; v < kVariantsPerReader; ++v) {
        Check(".ASC", AllowedAscVariant(R), "ASC variant " + std::to_string(v));
        if (HasFatalFailure()) return;
    }
    for (int d = 0; d < kDamagePerReader; ++d) {
        Check(".ASC", DamagedAscVariant(R), "ASC damage " + std::to_string(d));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace qv
