// Files of the readers whose blocks of counts have a fixed layout or carry positions (.LST, .PD3,
// JCAMP-DX, .UDF, .DFA, GSAS and the profile of a powder CIF), generated from random scans in
// each reader's layout and varied by a seeded generator in every way the format allows: wrap
// widths and short lines where the layout allows them, header counts above and below what the
// file holds, blank lines, CR LF, lines the reader skips, decimals of positions and counts, words
// after counts, a second block, a file cut at a line end or within a line. Each variant is opened
// as the main window opens it and must give exactly the counts it holds (or the prefix its
// header asks for), with no count made up. Beside them, damage that loses, adds or spoils a
// count, which the file itself shows: refused with the damaged line named.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextScanFixture.h"
#include "VariantGenerator.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "formats/OpenFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/TemplateFile.h"

namespace qv {
namespace {

using GenRng = test::VariantRandom;

// A scan: positions in thousandths of a degree (exact), counts.
struct GenScan {
    std::int64_t startMilli = 10000;
    std::int64_t stepMilli = 20;
    std::vector<std::int32_t> counts;

    long double Position(std::size_t i) const {
        return static_cast<long double>(startMilli + static_cast<std::int64_t>(i) * stepMilli) / 1000;
    }
    // Decimals of a position that tell the counts apart: 2 where the step is whole hundredths
    // (and the start is), else 3.
    int FewestDecimals() const { return stepMilli % 10 == 0 && startMilli % 10 == 0 ? 2 : 3; }
};

GenScan GenRandomScan(GenRng& rng, int fewest, int most, std::int32_t largest) {
    GenScan s;
    s.startMilli = rng.Pick(std::vector<std::int64_t>{5000, 10000, 12500, 20000, 35200, 2500});
    s.stepMilli = rng.Pick(std::vector<std::int64_t>{10, 20, 50, 100, 25});
    const int n = rng.Int(fewest, most);
    for (int i = 0; i < n; ++i)
        s.counts.push_back(rng.Chance(0.1) ? rng.Int(0, 9) : rng.Int(0, largest));
    return s;
}

std::vector<std::int32_t> GenHead(const std::vector<std::int32_t>& counts, std::size_t n) {
    return {counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(std::min(n, counts.size()))};
}

// One generated file and what opening it must give.
struct GenCase {
    std::string what;
    std::string name;  // file name (its extension picks the reader)
    std::string text;
    bool refused = false;
    std::vector<std::int32_t> counts;  // read
    std::string warning;               // read: a text the one message holds; empty: no message
    std::string warning2;              // read: a text a second message holds
    std::int64_t line = 0;             // refused: the line named
    CountLineFault fault = CountLineFault::FromText;
    std::int64_t previous = 0;         // refused: the line whose counts the named line's position does not follow
    std::int64_t endedAfter = -1;      // refused: the counts end at the named line after these
    std::int64_t announced = 0;        // of the header's
};

// A file of lines, each with the counts read once the file ends after it.
struct GenLines {
    std::vector<std::string> text;
    std::vector<std::size_t> countsAfter;
    void Add(std::string line, std::size_t counts) {
        text.push_back(std::move(line));
        countsAfter.push_back(counts);
    }
    std::string Joined(const std::string& eol, std::size_t upTo) const {
        std::string all;
        for (std::size_t i = 0; i < upTo && i < text.size(); ++i) all += text[i] + eol;
        return all;
    }
    std::string Joined(const std::string& eol) const { return Joined(eol, text.size()); }
    // The line number (from 1) of line index i.
    static std::int64_t Number(std::size_t i) { return static_cast<std::int64_t>(i) + 1; }
};

std::string GenEol(GenRng& rng) { return rng.Chance(0.5) ? "\r\n" : "\n"; }

// The ways a count may be written where the format reads a real number and rounds it.
std::string GenRealCount(std::int32_t count, int style) {
    switch (style) {
        case 1: return std::to_string(count) + ".";
        case 2: return std::to_string(count) + ".0";
        default: return std::to_string(count);
    }
}

std::string GenRightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// ---- .LST ----------------------------------------------------------------------------------

std::string GeneratedLstGroup(const GenScan& s, std::size_t i, int decimals, const std::string& count) {
    return GenRightAligned(FloatToStrDecimals(decimals, static_cast<double>(s.Position(i))), 8) + "  " +
           GenRightAligned(count, 6) + "   ";
}

GenCase GenLstCase(GenRng& rng, bool damage) {
    const GenScan s = GenRandomScan(rng, 12, 60, 999999);
    const int decimals = rng.Chance(0.5) ? s.FewestDecimals() : 3;
    const std::string eol = GenEol(rng);
    GenLines f;
    f.Add("1 Listing", 0);
    f.Add("  2-Theta   Counts", 0);
    f.Add("----------------", 0);
    const int ending = damage ? -1 : rng.Int(0, 4);
    std::vector<std::size_t> dataLines;  // indices of the data lines
    std::vector<std::size_t> firstGroup;
    std::size_t i = 0;
    const bool allowBreaks = !damage;
    std::vector<std::size_t> textLines;  // indices of the lines of text inside the block
    while (i < s.counts.size()) {
        const std::size_t k = std::min<std::size_t>(dataLines.empty() ? rng.Int(2, 4) : rng.Int(1, 4), s.counts.size() - i);
        std::string line;
        firstGroup.push_back(i);
        for (std::size_t g = 0; g < k; ++g, ++i) line += GeneratedLstGroup(s, i, decimals, std::to_string(s.counts[i]));
        dataLines.push_back(f.text.size());
        f.Add(line, i);
        // GenLines inside the block that it passes: the positions after them continue it.
        if (allowBreaks && i < s.counts.size() && rng.Chance(0.08)) f.Add("", i);
        // (Not before a second block: the warning that names the line would come first.)
        if (allowBreaks && ending != 2 && i < s.counts.size() && rng.Chance(0.05)) {
            textLines.push_back(f.text.size());
            f.Add("  continued", i);
        }
    }
    GenCase c;
    c.name = "v.LST";
    if (damage) {
        c.refused = true;
        // A line in the middle of the data, not the first (it gives the step).
        std::vector<std::size_t> middle;
        for (std::size_t d = 1; d + 1 < dataLines.size(); ++d) middle.push_back(d);
        if (middle.empty()) return GenLstCase(rng, damage);
        const std::size_t d = rng.Pick(middle);
        std::string& line = f.text[dataLines[d]];
        const std::size_t groups = line.size() / 19;
        const int kind = rng.Int(0, 2);
        c.line = GenLines::Number(dataLines[d]);
        if (kind == 0 && groups >= 2) {
            const std::size_t g = static_cast<std::size_t>(rng.Int(1, static_cast<int>(groups) - 1));
            line.erase(g * 19, 19);
            c.what = "a group lost inside the block";
            // The group after the lost one does not follow: on this line, or the next one's first.
            c.previous = c.line;
            if (g + 1 == groups) c.line = GenLines::Number(dataLines[d + 1]);
        } else if (kind == 1) {
            const std::size_t g = static_cast<std::size_t>(rng.Int(0, static_cast<int>(groups) - 1));
            line.replace(g * 19 + 10, 6, "   2x9");
            c.what = "a count that is no number";
            c.fault = CountLineFault::NotACount;
        } else {
            const std::size_t g = static_cast<std::size_t>(rng.Int(0, static_cast<int>(groups) - 1));
            line.replace(g * 19, 8, "  1x.500");
            c.what = "a position that is no number";
            c.fault = CountLineFault::NotACount;
        }
        c.text = f.Joined(eol);
        return c;
    }
    std::size_t keep = f.text.size();
    std::size_t held = s.counts.size();
    std::string tail;
    std::size_t lastData = dataLines.back();  // the last data line kept, whole or in part
    switch (ending) {
        case 0: c.what = "whole"; break;
        case 1:
            c.what = "text after the data";
            tail = eol + "End of listing" + eol;
            break;
        case 2: {
            c.what = "a second block";
            const bool heading = rng.Chance(0.5);
            const std::int64_t breakLine = GenLines::Number(f.text.size());
            GenScan second = s;
            second.startMilli = s.startMilli + static_cast<std::int64_t>(s.counts.size() + 50) * s.stepMilli;
            if (rng.Chance(0.5)) second.startMilli = s.startMilli;  // the same range again
            tail = (heading ? "Range 2" : "") + eol;
            for (std::size_t j = 0; j < std::min<std::size_t>(6, s.counts.size()); ++j) {
                tail += GeneratedLstGroup(second, j, decimals, "77");
                if (j % 4 == 3) tail += eol;
            }
            tail += eol;
            c.warning = ResText(Res::CountLine) + " " + std::to_string(breakLine) + " " + ResText(Res::LstLineEndsFirstBlock) +
                        (heading ? ": Range 2" : ".");
            break;
        }
        case 3: {
            c.what = "cut at a line end";
            const std::size_t d = static_cast<std::size_t>(rng.Int(1, static_cast<int>(dataLines.size()) - 1));
            keep = dataLines[d] + 1;
            held = f.countsAfter[dataLines[d]];
            lastData = dataLines[d];
            break;
        }
        default: {
            c.what = "cut within a line";
            const std::size_t d = static_cast<std::size_t>(rng.Int(1, static_cast<int>(dataLines.size()) - 1));
            const std::string line = f.text[dataLines[d]];
            const std::size_t groups = line.size() / 19;
            const std::size_t g = static_cast<std::size_t>(rng.Int(1, static_cast<int>(groups)));
            keep = dataLines[d];
            held = firstGroup[d] + g;
            lastData = dataLines[d];
            tail = line.substr(0, g * 19 - (rng.Chance(0.5) ? 3 : 0));
            break;
        }
    }
    if (held < 3) return GenLstCase(rng, damage);
    // A line of text inside the block is passed, and the first one named in a warning.
    if (!textLines.empty() && textLines.front() < lastData)
        c.warning = CountLineText(GenLines::Number(textLines.front()), CountLineFault::NoCounts, f.text[textLines.front()]);
    c.text = f.Joined(eol, keep) + tail;
    c.counts = GenHead(s.counts, held);
    return c;
}

// ---- .PD3 and JCAMP-DX ---------------------------------------------------------------------

GenCase GenPositionedCase(GenRng& rng, bool jcamp, bool damage) {
    const GenScan s = GenRandomScan(rng, 10, 60, jcamp ? 9999999 : 999999);
    const std::size_t n = s.counts.size();
    const int decimals = rng.Chance(0.5) ? s.FewestDecimals() : (jcamp && rng.Chance(0.5) ? 4 : 3);
    const std::string eol = GenEol(rng);
    const int countStyle = rng.Int(0, 2);
    const int most = jcamp ? 5 : 9;
    const bool even = rng.Chance(0.3);
    const bool spaced = jcamp && rng.Chance(0.5);
    const auto label = [&](const std::string& plain) { return spaced ? "## " + plain.substr(2) : plain; };
    const auto countItem = [&](std::int32_t v) {
        if (jcamp) return " " + GenRealCount(v, countStyle);
        return " " + GenRightAligned(GenRealCount(v, countStyle == 0 ? 1 : countStyle), 8);
    };
    const auto angle = [&](std::size_t i) {
        const std::string a = FloatToStrDecimals(decimals, static_cast<double>(s.Position(i)));
        return jcamp ? a : GenRightAligned(a, 7);
    };

    // The header's count: the file's, one below (its prefix is read) or one above (the file ends
    // before it).
    const int header = damage ? 0 : rng.Int(0, 3);
    std::size_t announced = n;
    if (header == 1) announced = static_cast<std::size_t>(rng.Int(3, static_cast<int>(n) - 1));
    const auto lastX = [&](std::size_t count) {
        return FloatToStrDecimals(4, static_cast<double>(s.Position(count - 1)));
    };

    GenLines data;
    std::vector<std::size_t> dataLines, firstOf;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t k = std::min<std::size_t>(even ? static_cast<std::size_t>(most) : rng.Int(1, most), n - i);
        std::string line = angle(i);
        firstOf.push_back(i);
        for (std::size_t g = 0; g < k; ++g, ++i) line += countItem(s.counts[i]);
        dataLines.push_back(data.text.size());
        data.Add(line, i);
        if (!damage && i < n && rng.Chance(0.06)) data.Add("", i);
    }
    GenCase c;
    c.name = jcamp ? "v.JDX" : "v.PD3";
    // Cut: at a line end or within a line, without the end label; the header says more.
    const bool cut = header >= 2;
    std::size_t keep = data.text.size();
    std::size_t held = n;
    std::string cutLine;
    if (cut) {
        const std::size_t d = static_cast<std::size_t>(rng.Int(0, static_cast<int>(dataLines.size()) - 2));
        if (header == 2) {
            keep = dataLines[d] + 1;
            held = data.countsAfter[dataLines[d]];
            c.what = "cut at a line end";
        } else {
            const std::size_t next = dataLines[d + 1];
            const std::size_t items = data.countsAfter[next] - firstOf[d + 1];
            const std::size_t g = static_cast<std::size_t>(rng.Int(1, static_cast<int>(items)));
            keep = next;
            held = firstOf[d + 1] + g;
            cutLine = angle(firstOf[d + 1]);
            for (std::size_t j = 0; j < g; ++j) cutLine += countItem(s.counts[firstOf[d + 1] + j]);
            c.what = "cut within a line";
        }
        if (held < 3) return GenPositionedCase(rng, jcamp, damage);
        if (held < n)
            c.warning = ResText(Res::BinaryScanEndsEarly) + " (" + std::to_string(held) + " / " + std::to_string(n) + ")";
    } else {
        c.what = header == 1 ? "a header count below the counts held" : "whole";
    }

    std::string head;
    if (jcamp) {
        head = label("##TITLE= ") + "generated" + eol + label("##JCAMP-DX= ") + "4.24" + eol + label("##XUNITS= ") +
               (spaced ? "TWO-THETA" : "2Theta") + eol + label("##YUNITS= ") + (spaced ? "COUNTS" : "Counts") + eol +
               label("##XFACTOR= ") + "1" + eol + label("##YFACTOR= ") + "1" + eol + label("##FIRSTX= ") +
               FloatToStrDecimals(4, static_cast<double>(s.Position(0))) + eol + label("##LASTX= ") + lastX(announced) +
               eol + label("##NPOINTS= ") + std::to_string(announced) + eol + label("##XYDATA= ") +
               (spaced ? "X++<Y..Y>" : "(X++(Y..Y))") + eol;
    } else {
        head = "&SAMPLE IDENT=generated" + eol + "&ICDD-DX=1.00" + eol + "&GRANT NO=" + eol +
               "&WAVELENGTH=1.540598" + eol + "&STEP SIZE=" +
               FloatToStrDecimals(4, static_cast<double>(s.stepMilli) / 1000) + eol + "&YFACTOR=1.0" + eol +
               "&FIRSTX=" + FloatToStrDecimals(3, static_cast<double>(s.Position(0))) + eol + "&LASTX=" +
               FloatToStrDecimals(3, static_cast<double>(s.Position(announced - 1))) + eol + "&NPOINTS=" +
               std::to_string(announced) + eol + "&ANODE=Cu" + eol + "&XYDATA=(X++(Y..Y))" + eol;
    }
    const std::int64_t firstData = static_cast<std::int64_t>(std::count(head.begin(), head.end(), '\n'));
    const std::string endLabel = jcamp ? label("##END=") : "&END=";

    if (damage) {
        c.refused = true;
        std::vector<std::size_t> notLast;
        for (std::size_t d = 0; d + 1 < dataLines.size(); ++d) notLast.push_back(d);
        if (notLast.empty()) return GenPositionedCase(rng, jcamp, damage);
        const std::size_t d = rng.Pick(notLast);
        std::string& line = data.text[dataLines[d]];
        const std::size_t counts = data.countsAfter[dataLines[d]] - firstOf[d];
        c.line = firstData + GenLines::Number(dataLines[d]);
        switch (rng.Int(0, 3)) {
            case 0: {
                c.what = "a count lost from a line before the last";
                const std::string item = countItem(s.counts[firstOf[d] + counts - 1]);
                line.erase(line.size() - item.size());
                // The next line's position does not follow.
                c.previous = c.line;
                c.line = firstData + GenLines::Number(dataLines[d + 1]);
                break;
            }
            case 1:
                if (counts >= static_cast<std::size_t>(most)) return GenPositionedCase(rng, jcamp, damage);
                c.what = "a count too many in a line before the last";
                line += countItem(5);
                c.previous = c.line;
                c.line = firstData + GenLines::Number(dataLines[d + 1]);
                break;
            case 2: {
                c.what = "a count that is no number";
                const std::string item = countItem(s.counts[firstOf[d]]);
                const std::size_t at = angle(firstOf[d]).size();
                line.replace(at, item.size(), GenRightAligned("2x9", item.size()));
                c.fault = CountLineFault::NotACount;
                break;
            }
            default: {
                // The end label where the header's count is not reached: the counts end there,
                // whatever the width of the last line before it.
                c.what = "the end label before the header's count";
                std::string head2 = head;
                const std::string from = jcamp ? label("##NPOINTS= ") + std::to_string(n) : "&NPOINTS=" + std::to_string(n);
                const std::string to = jcamp ? label("##NPOINTS= ") + std::to_string(n + 8) : "&NPOINTS=" + std::to_string(n + 8);
                head2.replace(head2.find(from), from.size(), to);
                if (jcamp) {
                    const std::string lx = label("##LASTX= ") + lastX(n);
                    head2.replace(head2.find(lx), lx.size(), label("##LASTX= ") + lastX(n + 8));
                } else {
                    const std::string lx = "&LASTX=" + FloatToStrDecimals(3, static_cast<double>(s.Position(n - 1)));
                    head2.replace(head2.find(lx), lx.size(), "&LASTX=" + FloatToStrDecimals(3, static_cast<double>(s.Position(n + 7))));
                }
                c.text = head2 + data.Joined(eol) + endLabel + eol;
                c.line = firstData + GenLines::Number(data.text.size());
                c.endedAfter = static_cast<std::int64_t>(n);
                c.announced = static_cast<std::int64_t>(n) + 8;
                return c;
            }
        }
        c.text = head + data.Joined(eol) + endLabel + eol;
        return c;
    }

    if (cut) {
        c.text = head + data.Joined(eol, keep) + cutLine + (cutLine.empty() && rng.Chance(0.5) ? eol : "");
    } else {
        // The writer's empty line after a full last line, sometimes.
        c.text = head + data.Joined(eol) + (rng.Chance(0.3) ? eol : "") + endLabel + eol;
    }
    c.counts = GenHead(s.counts, std::min(held, announced));
    return c;
}

// ---- .UDF ----------------------------------------------------------------------------------

GenCase GenUdfCase(GenRng& rng, bool damage) {
    const GenScan s = GenRandomScan(rng, 10, 70, 999999);
    const std::size_t n = s.counts.size();
    const std::string eol = GenEol(rng);
    const int decimals = rng.Int(0, 2);  // 0: integers, 1: ".0", 2: with a fraction (its whole part is read)
    const auto item = [&](std::int32_t v, std::size_t j) {
        std::string text = std::to_string(v);
        if (decimals == 1) text += ".0";
        if (decimals == 2) text += "." + std::to_string((v + static_cast<std::int32_t>(j)) % 10);
        return GenRightAligned(text, 8);
    };
    const int header = damage ? 0 : rng.Int(0, 4);
    std::size_t announced = n;
    if (header == 1) announced = static_cast<std::size_t>(rng.Int(3, static_cast<int>(n) - 1));
    if (header == 2) announced = n + static_cast<std::size_t>(rng.Int(1, 30));

    std::string head = "SampleIdent,generated ,/" + eol + "Title1,,/" + eol + "LabdaAlpha1, 1.54060,/" + eol;
    if (rng.Chance(0.5)) head += "Remark,made by the generator,/" + eol;
    head += "DataAngleRange," + FormatFixedWidth(s.Position(0), 9, 4) + "," +
            FormatFixedWidth(s.Position(announced - 1), 9, 4) + ",/" + eol;
    head += "ScanStepSize," + FormatFixedWidth(static_cast<long double>(s.stepMilli) / 1000, 8, 3) + ",/" + eol;
    head += "ScanType,STEP,/" + eol + "ScanStepTime,  1.00,/" + eol + "RawScan" + eol;
    const std::int64_t firstData = static_cast<std::int64_t>(std::count(head.begin(), head.end(), '\n'));

    GenLines data;
    for (std::size_t i = 0; i < n; i += 8) {
        std::string line;
        const std::size_t k = std::min<std::size_t>(8, n - i);
        for (std::size_t j = 0; j < k; ++j) line += item(s.counts[i + j], i + j) + (j + 1 < 8 ? "," : "");
        data.Add(line, i + k);
    }
    // The closing "/": after the comma of a short last line, or on a line of its own.
    const bool fullLast = n % 8 == 0;
    if (fullLast) data.Add("/", n);
    else data.text.back() += "/";

    GenCase c;
    c.name = "v.UDF";
    std::vector<std::int32_t> wholeParts = s.counts;
    if (damage) {
        c.refused = true;
        const std::size_t full = n / 8;
        if (full < 2) return GenUdfCase(rng, damage);
        const std::size_t d = static_cast<std::size_t>(rng.Int(0, static_cast<int>(full) - 2));
        std::string& line = data.text[d];
        c.line = firstData + GenLines::Number(d);
        switch (rng.Int(0, 2)) {
            case 0:
                c.what = "a line of seven counts before others";
                line.erase(0, 9);
                c.fault = CountLineFault::TooFew;
                break;
            case 1:
                c.what = "a line of nine counts";
                line = item(5, 0) + "," + line;
                c.fault = CountLineFault::TooMany;
                break;
            default:
                c.what = "a count that is no number";
                line.replace(0, 8, "     2x9");
                c.fault = CountLineFault::NotACount;
                break;
        }
        c.text = head + data.Joined(eol);
        return c;
    }
    std::size_t held = n;
    std::string text = head + data.Joined(eol);
    if (header == 3) {
        c.what = "cut at a line end";
        const std::size_t d = static_cast<std::size_t>(rng.Int(0, static_cast<int>(data.text.size()) - 1));
        held = data.countsAfter[d];
        text = head + data.Joined(eol, d + 1);
        if (data.text[d].ends_with('/')) held = data.countsAfter[d];
    } else if (header == 4) {
        c.what = "cut within a line";
        const std::size_t d = static_cast<std::size_t>(rng.Int(0, static_cast<int>(data.text.size()) - 1));
        const std::size_t before = d == 0 ? 0 : data.countsAfter[d - 1];
        const std::size_t onLine = data.countsAfter[d] - before;
        if (onLine == 0) return GenUdfCase(rng, damage);
        const std::size_t g = static_cast<std::size_t>(rng.Int(1, static_cast<int>(onLine)));
        held = before + g;
        text = head + data.Joined(eol, d) + data.text[d].substr(0, g * 9);
    } else {
        c.what = header == 1 ? "a header range below the counts held" : header == 2 ? "a header range above" : "whole";
    }
    if (std::min(held, announced) < 3) return GenUdfCase(rng, damage);
    c.text = text;
    c.counts = GenHead(wholeParts, std::min(held, announced));
    return c;
}

// ---- .DFA ----------------------------------------------------------------------------------

GenCase GenDfaCase(GenRng& rng, bool damage) {
    const GenScan s = GenRandomScan(rng, 8, 60, 99999999);
    const std::size_t n = s.counts.size();
    const std::string eol = GenEol(rng);
    const bool words = rng.Chance(0.4);
    const int header = damage ? 0 : rng.Int(0, 4);
    // The header's range: a count for every position from its start to its end.
    std::size_t points = n;
    if (header == 1) points = static_cast<std::size_t>(rng.Int(3, static_cast<int>(n) - 1));
    if (header == 2) points = n + static_cast<std::size_t>(rng.Int(1, 20));
    const auto number = [&](long double v, const std::string& word) {
        return FloatToStrDecimals(3, static_cast<double>(v)) + (words ? "  " + word : "");
    };
    std::string head = number(s.Position(0), "start") + eol + number(s.Position(points - 1), "end") + eol + "Quartz" + eol +
                       number(static_cast<long double>(s.stepMilli) / 1000, "step") + eol + "Cu" + eol + "40 kV" + eol +
                       eol + "counts" + eol;
    const std::int64_t firstData = 8;  // header lines
    GenLines data;
    for (std::size_t i = 0; i < n; ++i)
        data.Add(std::to_string(s.counts[i]) + (words ? rng.Pick(std::vector<std::string>{" cts", "  counts", "\t#"}) : ""), i + 1);

    GenCase c;
    c.name = "v.DFA";
    if (damage) {
        c.refused = true;
        const std::size_t d = static_cast<std::size_t>(rng.Int(1, static_cast<int>(n) - 3));
        c.line = firstData + GenLines::Number(d);
        if (rng.Chance(0.5)) {
            c.what = "a count line emptied";
            data.text[d] = "";
            c.fault = CountLineFault::TooFew;
        } else {
            c.what = "a count that is no number";
            data.text[d] = "2x9";
            c.fault = CountLineFault::FromText;
        }
        c.text = head + data.Joined(eol);
        return c;
    }
    std::size_t held = n;
    std::string text = head + data.Joined(eol) + (rng.Chance(0.3) ? eol + eol : "");
    if (header == 3) {
        c.what = "cut at a line end";
        held = static_cast<std::size_t>(rng.Int(3, static_cast<int>(n)));
        text = head + data.Joined(eol, held);
    } else if (header == 4) {
        c.what = "cut within a line";
        held = static_cast<std::size_t>(rng.Int(3, static_cast<int>(n)));
        const std::string last = data.text[held - 1];
        text = head + data.Joined(eol, held - 1) +
               last.substr(0, std::to_string(s.counts[held - 1]).size() + (words && rng.Chance(0.5) ? 2 : 0));
    } else {
        c.what = header == 1 ? "a header range below the counts held" : header == 2 ? "a header range above" : "whole";
    }
    if (std::min(held, points) < 3) return GenDfaCase(rng, damage);
    c.text = text;
    c.counts = GenHead(s.counts, std::min(held, points));
    return c;
}

// ---- GSAS ----------------------------------------------------------------------------------

GenCase GenGsasCase(GenRng& rng, bool damage) {
    const GenScan s = GenRandomScan(rng, 12, 80, 999999);
    const std::size_t n = s.counts.size();
    const std::string eol = GenEol(rng);
    const bool decimals = rng.Chance(0.3);
    const int header = damage ? 0 : rng.Int(0, 4);
    std::size_t announced = n;
    if (header == 1) announced = static_cast<std::size_t>(rng.Int(3, static_cast<int>(n) - 1));
    if (header == 2) announced = n + static_cast<std::size_t>(rng.Int(1, 30));
    const auto field = [&](std::int32_t v) { return GenRightAligned(std::to_string(v) + (decimals ? ".0" : ""), 8); };

    std::string title = "generated scan";
    title.resize(80, ' ');
    std::string bank = "BANK       1" + FormatIntWidth(static_cast<std::int64_t>(announced), 8) +
                       FormatIntWidth(static_cast<std::int64_t>((announced + 9) / 10), 8) + "   CONST" +
                       FormatFixedWidth(static_cast<long double>(s.startMilli) / 10, 8, 1) +
                       FormatFixedWidth(static_cast<long double>(s.stepMilli) / 10, 8, 1) + FormatFixedWidth(0, 8, 1) +
                       FormatFixedWidth(0, 8, 1) + "         STD";
    GenLines data;
    for (std::size_t i = 0; i < n; i += 10) {
        std::string record;
        const std::size_t k = std::min<std::size_t>(10, n - i);
        for (std::size_t j = 0; j < k; ++j) record += field(s.counts[i + j]);
        // A note beyond the 80 columns of a full record is not read.
        if (!damage && k == 10 && rng.Chance(0.1)) record += "  ! checked";
        data.Add(record, i + k);
    }
    if (rng.Chance(0.5)) data.text.back().resize(std::max<std::size_t>(data.text.back().size(), 80), ' ');
    const std::string head = title + eol + bank + eol;

    GenCase c;
    c.name = "v.RAW";
    if (damage) {
        c.refused = true;
        if (data.text.size() < 3) return GenGsasCase(rng, damage);
        const std::size_t d = static_cast<std::size_t>(rng.Int(0, static_cast<int>(data.text.size()) - 2));
        std::string& record = data.text[d];
        c.line = 3 + GenLines::Number(d) - 1;
        switch (rng.Int(0, 2)) {
            case 0:
                c.what = "a record that lost a count";
                record.erase(8 * static_cast<std::size_t>(rng.Int(0, 9)), 8);
                c.fault = CountLineFault::TooFew;
                break;
            case 1:
                c.what = "a count beyond the 80 columns";
                record += field(5);
                c.fault = CountLineFault::TooMany;
                break;
            default:
                c.what = "a count that is no number";
                record.replace(8 * static_cast<std::size_t>(rng.Int(0, 9)), 8, "     2x9");
                c.fault = CountLineFault::FromText;  // the fields of a record touch: one item
                break;
        }
        c.text = head + data.Joined(eol);
        return c;
    }
    std::size_t held = n;
    std::string text = head + data.Joined(eol);
    if (header == 3) {
        c.what = "cut at a line end";
        const std::size_t d = static_cast<std::size_t>(rng.Int(0, static_cast<int>(data.text.size()) - 1));
        held = data.countsAfter[d];
        text = head + data.Joined(eol, d + 1);
    } else if (header == 4) {
        c.what = "cut within a line";
        const std::size_t d = static_cast<std::size_t>(rng.Int(0, static_cast<int>(data.text.size()) - 1));
        const std::size_t before = d == 0 ? 0 : data.countsAfter[d - 1];
        const std::size_t g = static_cast<std::size_t>(rng.Int(1, static_cast<int>(data.countsAfter[d] - before)));
        held = before + g;
        text = head + data.Joined(eol, d) + data.text[d].substr(0, 8 * g);
    } else {
        c.what = header == 1 ? "a header count below the counts held" : header == 2 ? "a header count above" : "whole";
    }
    if (std::min(held, announced) < 3) return GenGsasCase(rng, damage);
    c.text = text;
    c.counts = GenHead(s.counts, std::min(held, announced));
    return c;
}

// ---- CIF powder profile --------------------------------------------------------------------

GenCase GenCifCase(GenRng& rng, bool damage) {
    const GenScan s = GenRandomScan(rng, 6, 50, 999999);
    const std::size_t n = s.counts.size();
    const std::string eol = GenEol(rng);
    const bool calculated = rng.Chance(0.4);
    const bool uncertainties = rng.Chance(0.3);
    const int header = damage ? 0 : rng.Int(0, 2);
    std::size_t range = n;
    if (header == 1) range = static_cast<std::size_t>(rng.Int(4, static_cast<int>(n) - 1));
    if (header == 2) range = n + static_cast<std::size_t>(rng.Int(1, 30));
    if (range < 4) return GenCifCase(rng, damage);

    std::string text = "data_generated" + eol + "_pd_meas_2theta_range_min " +
                       FloatToStrDecimals(3, static_cast<double>(s.Position(0))) + eol + "_pd_meas_2theta_range_max " +
                       FloatToStrDecimals(3, static_cast<double>(s.Position(range - 1))) + eol +
                       "_pd_meas_2theta_range_inc " + FloatToStrDecimals(3, static_cast<double>(s.stepMilli) / 1000) + eol;
    std::int64_t peakLine = 0;
    if (damage && rng.Chance(0.4)) {
        // A peak list before the profile, one of whose heights is spoilt.
        text += "loop_" + eol + "_pd_peak_id" + eol + "_pd_peak_2theta_centroid" + eol + "_pd_peak_pk_height" + eol +
                "_pd_peak_width_2theta" + eol;
        const int peaks = rng.Int(3, 6);
        const int spoilt = rng.Int(0, peaks - 1);
        for (int p = 0; p < peaks; ++p) {
            if (p == spoilt) peakLine = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
            text += std::to_string(p + 1) + " " + std::to_string(20 + p) + ".5 " + (p == spoilt ? "2x9" : "1000") + " 0.1" + eol;
        }
    }
    text += "loop_" + eol + "_pd_meas_intensity_total" + eol;
    if (calculated) text += "_pd_calc_intensity_total" + eol;

    // Rows with a value not given ("?" or "."): one-column loops only, where they hold 0.
    std::vector<std::int32_t> expected = s.counts;
    std::size_t firstMissing = 0, missing = 0;
    std::vector<bool> given(n, true);
    if (!damage && !calculated && rng.Chance(0.3)) {
        for (std::size_t i = 0; i < n; ++i)
            if (rng.Chance(0.1)) {
                given[i] = false;
                expected[i] = 0;
                if (missing++ == 0) firstMissing = i + 1;
            }
    }
    std::size_t spoilt = damage && peakLine == 0 ? static_cast<std::size_t>(rng.Int(0, static_cast<int>(n) - 1)) : n;
    std::int64_t spoiltLine = 0;
    std::string line;
    std::size_t onLine = 0;
    const std::size_t perLine = static_cast<std::size_t>(rng.Int(1, 4));
    bool spoiltPending = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (onLine == 0 && rng.Chance(0.05)) text += "# a comment line" + eol;
        std::string value = given[i] ? std::to_string(s.counts[i]) : rng.Pick(std::vector<std::string>{"?", "."});
        if (given[i] && uncertainties) value += "(" + std::to_string(1 + s.counts[i] % 97) + ")";
        if (i == spoilt) {
            value = "2x9";
            spoiltPending = true;
        }
        line += (onLine > 0 ? " " : "") + value;
        if (calculated) line += " " + std::to_string(s.counts[i] / 2 + 1);
        if (++onLine == perLine || i + 1 == n) {
            if (spoiltPending) spoiltLine = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
            spoiltPending = false;
            text += line + eol;
            line.clear();
            onLine = 0;
        }
    }
    GenCase c;
    c.name = "v.CIF";
    c.text = text;
    if (damage) {
        c.refused = true;
        c.fault = CountLineFault::NotACount;
        c.line = peakLine != 0 ? peakLine : spoiltLine;
        c.what = peakLine != 0 ? "a peak height that is no number" : "a count that is no number";
        return c;
    }
    c.what = header == 1 ? "a range below the rows" : header == 2 ? "a range above the rows" : "whole";
    c.counts = GenHead(expected, std::min(n, range));
    // Rows without a value are named by the reader; a range the rows do not fill by the opener.
    std::vector<std::string> said;
    if (missing > 0) said.push_back(ResText(Res::CifProfileRow) + " " + std::to_string(firstMissing) + " ");
    if (header == 2)
        said.push_back(ResText(Res::BinaryScanEndsEarly) + " (" + std::to_string(n) + " / " + std::to_string(range) + ")");
    if (header == 1) said.push_back(ResText(Res::ReadNumberOfDataPoints));
    if (!said.empty()) c.warning = said[0];
    if (said.size() > 1) c.warning2 = said[1];
    return c;
}

class GeneratedPositionedVariants : public test::OpenedTextScanTest {};

// The line of Text numbered Number (from 1).
std::string GeneratedLineOf(const std::string& text, std::int64_t number) {
    std::size_t at = 0;
    for (std::int64_t l = 1; l < number; ++l) at = text.find('\n', at) + 1;
    std::string line = text.substr(at, text.find('\n', at) - at);
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

TEST_F(GeneratedPositionedVariants, EveryVariantReadsTheCountsItHoldsAndDamageIsRefusedAtItsLine) {
    struct Reader {
        const char* name;
        std::function<GenCase(GenRng&, bool)> make;
    };
    const Reader readers[] = {
        {".LST", GenLstCase},
        {".PD3", [](GenRng& rng, bool damage) { return GenPositionedCase(rng, false, damage); }},
        {"JCAMP-DX", [](GenRng& rng, bool damage) { return GenPositionedCase(rng, true, damage); }},
        {".UDF", GenUdfCase},
        {".DFA", GenDfaCase},
        {"GSAS", GenGsasCase},
        {"CIF", GenCifCase},
    };
    constexpr int kVariants = 300;
    constexpr int kDamaged = 60;
    for (const Reader& reader : readers) {
        GenRng rng(20261215);
        int failures = 0;
        for (int k = 0; k < kVariants + kDamaged && failures < 3; ++k) {
            const GenCase c = reader.make(rng, k >= kVariants);
            SCOPED_TRACE(std::string(reader.name) + " #" + std::to_string(k) + ": " + c.what + "\n" + c.text);
            notifier.Clear();
            const std::string path = WriteText(c.name, c.text);
            StagingDocument doc;
            const std::int32_t status = OpenFile(path, doc, GetUserSettings());
            const std::vector<std::string> said = notifier.MessageTexts();
            bool ok = true;
            if (c.refused) {
                EXPECT_NE(status, 0);
                const std::string named = GeneratedLineOf(c.text, c.line);
                const std::string expected =
                    ReadError(path) + kCR +
                    (c.endedAfter >= 0 ? "Line " + std::to_string(c.line) + " " + ResText(Res::CountLineEndsCounts) + " " +
                                             std::to_string(c.endedAfter) + " " + ResText(Res::CountLineEndsCountsOf) +
                                             " " + std::to_string(c.announced) + ": " + Trim(named)
                     : c.previous == 0 ? CountLineText(c.line, c.fault, named)
                     : c.previous == c.line
                         ? "Line " + std::to_string(c.line) + " " + ResText(Res::CountLinePositionBreaksLine) + " " + Trim(named)
                         : "Line " + std::to_string(c.line) + " " + ResText(Res::CountLinePositionBreaks) + " " +
                               std::to_string(c.previous) + ": " + Trim(named));
                EXPECT_EQ(said, std::vector<std::string>{expected});
                ok = status != 0 && said == std::vector<std::string>{expected};
            } else {
                EXPECT_EQ(status, 0) << ::testing::PrintToString(said);
                const TDynamicIntegerarray read = status == 0 ? doc.Scans[0].IOBS : TDynamicIntegerarray();
                EXPECT_EQ(std::vector<std::int32_t>(read.begin(), read.end()), c.counts);
                ok = status == 0 && std::vector<std::int32_t>(read.begin(), read.end()) == c.counts;
                // Each expected text in a message of its own, in order, and no other message.
                std::vector<std::string> expected;
                for (const std::string& w : {c.warning, c.warning2})
                    if (!w.empty()) expected.push_back(w);
                bool holds = said.size() == expected.size();
                for (std::size_t i = 0; holds && i < expected.size(); ++i)
                    holds = said[i].find(expected[i]) != std::string::npos;
                EXPECT_TRUE(holds) << ::testing::PrintToString(said) << " is not " << ::testing::PrintToString(expected);
                ok = ok && holds;
            }
            if (!ok) ++failures;
        }
    }
}

}  // namespace
}  // namespace qv
