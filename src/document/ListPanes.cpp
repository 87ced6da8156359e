/*
 * Supplies the content and behaviour of the peak, scan, pattern, candidate and anchor scan lists.
 * A Fill function takes a column layout and the document and returns a grid whose row 0 is the
 * header and whose column 0 is the row number; the anchor scan's rows are instead produced on
 * demand through callbacks. The CellFormat functions then answer how a cell of that grid looks,
 * using the same row and column numbering. The popup rules decide from the document and the
 * selection which menu items are enabled, and SaveListAs writes a grid or a row source to a text,
 * comma-separated or HTML file.
 */
#include "document/ListPanes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/AtomicFile.h"
#include "core/Cp1252.h"
#include "core/EnumTables.h"
#include "core/ListExport.h"
#include "core/LongOperation.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/TextLines.h"
#include "document/SaveAsTypes.h"
#include "refdb/PatternListCells.h"

namespace qv {

std::string ListName(ListKind Kind) {
    switch (Kind) {
        case ListKind::Peak: return ResText(Res::ListNamePeak);
        case ListKind::Scan: return ResText(Res::ListNameScan);
        case ListKind::Pattern: return ResText(Res::ListNamePattern);
        case ListKind::Candidate: return ResText(Res::ListNameCandidate);
        case ListKind::Anchor: return ResText(Res::ListNameAnchor);
    }
    return {};
}

int ListHelpContext(ListKind Kind) {
    switch (Kind) {
        case ListKind::Peak: return 85220;
        case ListKind::Scan: return 85210;
        case ListKind::Pattern: return 85240;
        case ListKind::Candidate: return 85250;
        case ListKind::Anchor: return 85230;
    }
    return 0;
}

// ---- Headers -------------------------------------------------------------------------------------

std::string PeakListHeader(EnmPeakListEntry Entry, std::uint8_t ScanAxis) {
    switch (Entry) {
        case peAreaCPS: return ScanAxisCaption(ScanAxis, acAreaCps);
        case peAreaCTS: return ScanAxisCaption(ScanAxis, acAreaCts);
        case peFwhm: return ScanAxisCaption(ScanAxis, acFwhm);
        case peAngle: return ScanAxisCaption(ScanAxis, acPos);
        case peTipWidth: return ScanAxisCaption(ScanAxis, acTipWidth);
        default: return PeakListEntryName(Entry);
    }
}

std::string ScanListHeader(EnmScanListEntry Entry, std::uint8_t ScanAxis, std::uint8_t StepAxis) {
    switch (Entry) {
        case seStartAngle: return ScanAxisCaption(ScanAxis, acStartPos);
        case seEndAngle: return ScanAxisCaption(ScanAxis, acEndPos);
        case seStepSize: return ScanAxisCaption(ScanAxis, acStep);
        case seStepAxisValue: {
            // An axis without a unit must not leave a trailing blank in the header.
            const std::string unit = ScanAxisUnit(StepAxis);
            return ResText(Res::StepAxisValueHeader) + (unit.empty() ? "" : " " + unit);
        }
        default: return ScanListEntryName(Entry);
    }
}

std::string PatternListHeader(EnmPatternListEntry Entry) { return PatternListEntryAbbreviation(Entry); }
std::string CandidateListHeader(EnmCandidateListEntry Entry) { return CandidateListEntryAbbreviation(Entry); }

std::string AnchorListHeader(EnmAnchorListEntry Entry, std::uint8_t ScanAxis) {
    return Entry == aeAngle ? ScanAxisCaption(ScanAxis, acPos) : AnchorListEntryName(Entry);
}

// ---- Filling -------------------------------------------------------------------------------------

namespace {

// Columns, widths, grid lines, header row and hints from the layout; Header and Hint map an
// entry to its texts.
template <class Fill, class Collection, class HeaderFn, class HintFn>
void FillHeader(Fill& fill, const Collection& layout, HeaderFn header, HintFn hint) {
    // The layout does not know the row-number column, so its column k lands at k + 1 in Widths,
    // Hints and the header row, but at k in Columns. With three layout columns the grid has four;
    // index 0 keeps width -1 and an empty hint.
    const int n = layout.GetItemCount();
    fill.Columns.resize(static_cast<std::size_t>(n));
    fill.Widths.assign(static_cast<std::size_t>(n) + 1, -1);
    fill.Hints.assign(static_cast<std::size_t>(n) + 1, std::string());
    fill.HorzGridLines = layout.GetHorzGridLines();
    fill.VertGridLines = layout.GetVertGridLines();
    std::vector<std::string> head(static_cast<std::size_t>(n) + 1);
    head[0] = ResText(Res::ListRowNumberHeader);
    for (int k = 0; k < n; ++k) {
        const auto item = layout.GetItem(k);
        const auto u = static_cast<std::size_t>(k);
        fill.Columns[u] = item.Entry;
        fill.Widths[u + 1] = item.Width;
        head[u + 1] = header(item.Entry);
        fill.Hints[u + 1] = hint(item.Entry);
    }
    // Clearing here makes the header row 0 of the grid. FillHeader therefore has to run before
    // FillRows, which appends below it and takes its column count from fill.Columns.
    fill.Cells.clear();
    fill.Cells.push_back(std::move(head));
}

// The rows: Count items (none: the empty row), cell (k+1, r) = text(r-1, entry k).
template <class Fill, class TextFn>
void FillRows(Fill& fill, int count, TextFn text) {
    const std::size_t cols = fill.Columns.size() + 1;
    // A list without items still gets one blank row of full width under its header. Empty tells
    // callers that this row stands for no item.
    if (count <= 0) {
        fill.Empty = true;
        fill.Cells.emplace_back(cols);
        return;
    }
    fill.Empty = false;
    fill.Cells.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> row(cols);
        // Item i sits in grid row i + 1 and shows that same number, so the first item is row 1
        // with the text "1".
        row[0] = IntToStr(i + 1);
        for (std::size_t k = 0; k < fill.Columns.size(); ++k) row[k + 1] = text(i, fill.Columns[k]);
        fill.Cells.push_back(std::move(row));
    }
}

// An array with a single value counts as holding none.
bool HasValues(const auto& values) { return values.size() > 1; }

}  // namespace

// Weights the K-alpha2 line by its intensity ratio to K-alpha1: 1.54 and 1.57 with ratio 0.5 give
// (1.54 + 0.785) / 1.5 = 1.55. A ratio of 0 returns RADIATION unchanged.
float MeanWavelength(const TOptional& Options) {
    const float r = Options.KA2KA1RATIO;
    return (Options.RADIATION + r * Options.KALPHA2) / (1.0f + r);
}

// Takes the document non-const because it raises PEAKHEIGHTMAX to the tallest peak before any cell
// text is made. The value only grows here; a maximum left from a taller peak is not lowered.
PeakListFill FillPeakList(Document& Doc, const TColPSPeakList& Layout, const PeakRefPatternSource* SearchMatch) {
    TPeakTable& peaks = *Doc.PeakTable;
    // The peak arrays are used from index 1 to the peak count, so the count is limited to
    // kMaxPeaks before the loop and the row texts read them.
    const int count = std::clamp(peaks.NOOFPEAKS, 0, kMaxPeaks);
    for (int i = 1; i <= count; ++i) peaks.PEAKHEIGHTMAX = std::max(peaks.PEAKHEIGHTMAX, peaks.PEAKHEIGHT[i]);
    const TMeasurementParameter& scan = Doc.Scans[0];
    const std::uint8_t axis = scan.SCANAXIS;
    PeakListFill fill;
    FillHeader(fill, Layout, [axis](EnmPeakListEntry e) { return PeakListHeader(e, axis); }, PeakListEntryLongName);
    const float l1 = Doc.Options.RADIATION, l2 = Doc.Options.KALPHA2, mean = MeanWavelength(Doc.Options);
    // FillRows counts items from 0 and the peak table from 1, hence i + 1 for the cell text.
    FillRows(fill, count, [&](int i, EnmPeakListEntry e) {
        return PeakListCellText(peaks, i + 1, e, axis, l1, l2, mean, scan.SCANSTEPTIME, SearchMatch);
    });
    return fill;
}

ScanListFill FillScanList(const Document& Doc, const TColPSScanList& Layout) {
    const TMeasurementParameter& work = Doc.Scans[0];
    ScanListFill fill;
    FillHeader(fill, Layout,
               [&work](EnmScanListEntry e) { return ScanListHeader(e, work.SCANAXIS, work.SECONDSCANAXIS); },
               ScanListEntryLongName);
    // The anchor scan decides for the whole list: with fewer than two points in scan 0 the list
    // shows its empty row, even when further scans exist.
    const int count = work.IOBS.size() < 2 ? 0 : static_cast<int>(Doc.Scans.size());
    FillRows(fill, count, [&Doc](int i, EnmScanListEntry e) {
        return ScanListCellText(Doc.Scans[static_cast<std::size_t>(i)], e);
    });
    return fill;
}

PatternListFill FillPatternList(const Document& Doc, const TColPSPatternList& Layout) {
    PatternListFill fill;
    FillHeader(fill, Layout, PatternListHeader, PatternListEntryLongName);
    // Held by reference, which is enough because the lambda below runs only inside FillRows.
    const auto& patterns = Doc.SearchParameter.Patterns;
    FillRows(fill, static_cast<int>(patterns.size()), [&patterns](int i, EnmPatternListEntry e) {
        return PatternListCellText(i + 1, patterns[static_cast<std::size_t>(i)], e);
    });
    return fill;
}

namespace {

// Score status 5 "Already Accepted" or 6 "Candidate Hidden".
bool AcceptedOrHidden(double score) {
    // Status codes are stored as negative scores, so zero, a positive score and NaN are no status.
    // The rounding accepts a code that is not exact: -5.2 gives 5 and matches, -4.2 gives 4 and
    // does not.
    if (!(score < 0)) return false;
    const double status = std::nearbyint(-score);
    return status == 5 || status == 6;
}

}  // namespace

// Collects the rows first and makes their texts afterwards, because the filter leaves gaps.
// CandidateIndex keeps, for each data row, the index in the candidate list: if it holds 7, 2 and
// 9, grid row 2 shows candidate 2. Code that acts on a row has to go through this array.
CandidateListFill FillCandidateList(const Document& Doc, const TColPSCandidateList& Layout, bool AutoResidue,
                                    std::int32_t SelectedCandidate) {
    CandidateListFill fill;
    FillHeader(fill, Layout, CandidateListHeader, CandidateListEntryLongName);
    const TColCandidate& list = Doc.Candidates;
    // The rows follow the list's current sort order through the visible indexes.
    const std::int32_t visible = list.GetNoOfVisibleCandidates();
    for (std::int32_t v = 0; v < visible; ++v) {
        const std::int32_t raw = list.VisibleToListIndex(v);
        if (raw < 0) continue;
        const TCandidate& c = list.Items(raw);
        // Checked although the index came from the visible ones: the score status can exclude a
        // candidate whose Hidden flag is not set.
        if (c.Hidden || AcceptedOrHidden(c.Score)) continue;
        fill.CandidateIndex.push_back(raw);
    }
    FillRows(fill, static_cast<int>(fill.CandidateIndex.size()), [&](int row, EnmCandidateListEntry e) {
        // Without automatic residue the column shows a dash in place of a number.
        if (e == ceNewMatchedPeaks && !AutoResidue) return std::string("-");
        return CandidateListCellText(list.Items(fill.CandidateIndex[static_cast<std::size_t>(row)]), e);
    });
    // A negative SelectedCandidate means no selection and is not looked up. A position of 4
    // selects row 5, because row 0 is the header; without a position the first data row is
    // selected.
    const std::int32_t quasi = SelectedCandidate >= 0 ? list.QuasiIndexOf(SelectedCandidate) : -1;
    fill.SelectedRow = quasi >= 0 ? quasi + 1 : 1;
    return fill;
}

// Shortens a column title so that the sort glyph fits beside it, replacing its end with two dots.
// TextWidth measures in the caller's font, in the same unit as the two widths. Texts of fewer than
// two characters are returned as they are, however narrow the column.
std::string SortHeaderText(std::string Text, int ColumnWidth, int GlyphWidth,
                           const std::function<int(const std::string&)>& TextWidth) {
    const int room = ColumnWidth - GlyphWidth - 1;
    if (TextWidth(Text) <= room || Text.size() < 2) return Text;
    Text.replace(Text.size() - 2, 2, "..");
    // Each pass drops the last dot and turns the character before the remaining one into a dot, so
    // the text gets one shorter and still ends in two. With 10 units per character and room for
    // 40, "Angle" becomes "Ang..", then "An..". It stops at three characters even if these are
    // still too wide.
    while (TextWidth(Text) > room && Text.size() > 3) {
        Text.erase(Text.size() - 1);
        Text[Text.size() - 2] = '.';
    }
    return Text;
}

// Does not build the cells of its data rows, since a scan can have very many points. The fill gets
// the header, the row count and two callbacks. Both callbacks hold the document by reference and
// their own copy of the columns, so the document must outlive the fill, while the fill itself may
// be copied or moved.
AnchorListFill FillAnchorScanList(const Document& Doc, const TColPSAnchorScanList& Layout) {
    const TMeasurementParameter& scan = Doc.Scans[0];
    AnchorListFill fill;
    FillHeader(fill, Layout, [&scan](EnmAnchorListEntry e) { return AnchorListHeader(e, scan.SCANAXIS); },
               AnchorListEntryLongName);
    // Both the recorded point count and the intensity array have to show data; the number of rows
    // comes from the array.
    const int count = scan.NOOFDATAPOINTS > 0 ? static_cast<int>(scan.IOBS.size()) : 0;
    if (count <= 0) {
        // Goes through FillRows only for its empty row; the text function is not called with a
        // count of 0.
        FillRows(fill, 0, [](int, EnmAnchorListEntry) { return std::string(); });
        return fill;
    }
    fill.Empty = false;
    fill.DataRows = count;
    // The row reads the working scan as it is then; a point the scan no longer has shows empty.
    fill.RowText = [&Doc, columns = fill.Columns](int Row) {
        std::vector<std::string> row(columns.size() + 1);
        const TMeasurementParameter& s = Doc.Scans[0];
        const int i = Row - 1;
        // The scan may have become shorter since DataRows was set. The row returned here already
        // has its full number of cells, so callers can index it as usual.
        if (i < 0 || i >= static_cast<int>(s.IOBS.size())) return row;
        // Tells the cell text which of the optional arrays hold values for this scan; asked anew
        // for each row because the scan can change between calls.
        const bool esd = HasValues(s.IOBSESD), back = HasValues(s.IBACKGR), calc = HasValues(s.ICALC);
        row[0] = IntToStr(Row);
        for (std::size_t k = 0; k < columns.size(); ++k)
            row[k + 1] = AnchorScanListCellText(s, columns[k], i, calc, back, esd);
        return row;
    };
    // Every column's text grows with the size of its value (a fixed number of decimals, a sign):
    // the longest are at the largest and the smallest value, the positions' at the ends.
    fill.WidestRows = [&Doc, columns = fill.Columns](int Col) -> std::vector<int> {
        const TMeasurementParameter& s = Doc.Scans[0];
        const int rows = static_cast<int>(s.IOBS.size());
        // In the row-number column the last row has the longest text. A column outside the layout
        // gets the same answer.
        if (Col < 1 || Col > static_cast<int>(columns.size())) return {rows};
        const auto extremes = [](const auto& values) -> std::vector<int> {
            if (values.empty()) return {};
            // Turns positions into grid rows: for the values 5, 2, 9 the smallest is at index 1
            // and the largest at index 2, which gives rows 2 and 3. Both are needed, because a
            // negative value can be longer than the largest one through its sign.
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            return {static_cast<int>(low - values.begin()) + 1, static_cast<int>(high - values.begin()) + 1};
        };
        switch (columns[static_cast<std::size_t>(Col - 1)]) {
            case aeIobsESD: return extremes(s.IOBSESD);
            case aeIbackCPS:
            case aeIbackCTS: return extremes(s.IBACKGR);
            case aeIcalcCPS:
            case aeIcalcCTS: return extremes(s.ICALC);
            case aeIobsCPS:
            case aeIobsCTS: return extremes(s.IOBS);
            case aeAngle: break;
        }
        return {1, rows};
    };
    return fill;
}

// ---- Cell format ----------------------------------------------------------------------------------

namespace {

template <class Entry>
Entry ColumnEntry(const std::vector<Entry>& columns, int col, bool& valid) {
    // Column 0 is the row number and has no entry. Entry{} may coincide with a real column, so
    // callers have to test valid before they compare the result.
    valid = col >= 1 && col <= static_cast<int>(columns.size());
    return valid ? columns[static_cast<std::size_t>(col - 1)] : Entry{};
}

template <class Entry>
bool InColumns(Entry e, std::initializer_list<Entry> list) {
    return std::find(list.begin(), list.end(), e) != list.end();
}

CellFormat HeaderFormat() { return CellFormat{CellAlign::Center}; }

}  // namespace

CellFormat PeakCellFormat(const Document& Doc, const std::vector<EnmPeakListEntry>& Columns, int Col, int Row,
                          int CurrentRow) {
    // Answered before the document is touched, as the header looks the same with or without peaks.
    if (Row == 0) return HeaderFormat();
    CellFormat f{CellAlign::Right};
    const TPeakTable& peaks = *Doc.PeakTable;
    // The upper bound is the smaller of peak count and array limit, because Row indexes INCLUDED
    // and ALPHA2 directly below.
    const bool isPeak = Row >= 1 && Row <= std::min(peaks.NOOFPEAKS, kMaxPeaks);
    bool valid = false;
    const EnmPeakListEntry e = ColumnEntry(Columns, Col, valid);
    // Set before the test for a real peak, so the blank row of an empty list is aligned like the
    // others.
    if (valid && InColumns(e, {peKAlphaStatus, peIncludedStatus, peSource})) f.Align = CellAlign::Left;
    if (!isPeak) return f;
    // The row-number cell shows whether the peak is included. The tint for ALPHA2 value 2 applies
    // to the remaining cells only, and turns green in the current row so that this row can still
    // be told apart.
    if (Col == 0) {
        f.Background = CellBackground::Color;
        f.Color = peaks.INCLUDED[Row] ? Doc.Options.INPEAKSCOLOR : Doc.Options.EXPEAKSCOLOR;
    } else if (peaks.ALPHA2[Row] == 2) {
        f.Background = Row == CurrentRow ? CellBackground::Green : CellBackground::Light3D;
    }
    return f;
}

CellFormat ScanCellFormat(const Document& Doc, const std::vector<EnmScanListEntry>& Columns, int Col, int Row) {
    if (Row == 0) return HeaderFormat();
    CellFormat f{CellAlign::Right};
    const bool hasPoints = !Doc.Scans[0].IOBS.empty();
    // Uses the same condition as FillScanList, at least two points in scan 0, so the blank row of
    // an empty list gets neither colour nor check box.
    const bool isScan = hasPoints && Row >= 1 && Row <= static_cast<int>(Doc.Scans.size()) && Doc.Scans[0].IOBS.size() > 1;
    if (!isScan) return f;
    // Grid row 1 is the anchor scan at index 0.
    const TMeasurementParameter& scan = Doc.Scans[static_cast<std::size_t>(Row - 1)];
    bool valid = false;
    const EnmScanListEntry e = ColumnEntry(Columns, Col, valid);
    if (Col == 0) {
        f.Background = CellBackground::Color;
        f.Color = scan.MPLINECOLOR;
    } else if (valid && e == seVisible) {
        // In the analyze view the anchor scan shows as checked and inactive whatever its
        // SCANVISIBLE flag says; in other views, and for further scans, the flag decides.
        if (Row == 1 && Doc.Views.MainView == kViewAnalyze) f.Check = CellCheck::CheckedInactive;
        else f.Check = scan.SCANVISIBLE ? CellCheck::Checked : CellCheck::Unchecked;
    }
    return f;
}

CellFormat PatternCellFormat(const Document& Doc, const std::vector<EnmPatternListEntry>& Columns, int Col, int Row) {
    if (Row == 0) return HeaderFormat();
    CellFormat f{CellAlign::Left};
    bool valid = false;
    const EnmPatternListEntry e = ColumnEntry(Columns, Col, valid);
    // Numeric columns go to the right so that their digits line up; text columns keep the left
    // alignment set above.
    if (valid && InColumns(e, {leDeltad_d, leDisplacement, leMatchedPeaks, leRIR, leScaleFactor, leScore, leSemiQuant,
                               leSpecDispl, leStrongUnmatchedPeaks, leTotalPeaks}))
        f.Align = CellAlign::Right;
    const auto& patterns = Doc.SearchParameter.Patterns;
    // The blank row of an empty pattern list ends here with its alignment alone, before Row is
    // used as an index.
    if (Row < 1 || Row > static_cast<int>(patterns.size())) return f;
    const TAcceptedPattern& p = patterns[static_cast<std::size_t>(Row - 1)];
    if (Col == 0) {
        f.Background = CellBackground::Color;
        f.Color = p.LINECOLOR;
    } else if (valid && e == leVisible) {
        f.Check = p.VISIBLE ? CellCheck::Checked : CellCheck::Unchecked;
    }
    return f;
}

// Needs no document, since candidate rows carry neither colours nor check boxes.
CellFormat CandidateCellFormat(const std::vector<EnmCandidateListEntry>& Columns, int Col, int Row) {
    if (Row == 0) return HeaderFormat();
    CellFormat f{CellAlign::Left};
    bool valid = false;
    const EnmCandidateListEntry e = ColumnEntry(Columns, Col, valid);
    if (valid && InColumns(e, {ceDeltad_d, ceDisplacement, ceMatchedPeaks, ceNewMatchedPeaks, ceRIR, ceScaleFactor,
                               ceScore, ceSpecDispl, ceStrongUnmatchedPeaks, ceTotalPeaks}))
        f.Align = CellAlign::Right;
    return f;
}

CellFormat AnchorCellFormat(int, int Row) { return Row == 0 ? HeaderFormat() : CellFormat{CellAlign::Right}; }

// ---- Popup menus ------------------------------------------------------------------------------------

namespace {

using Rule = PopupItemRule;

bool HasPoints(const Document& d) { return !d.Scans[0].IOBS.empty(); }
bool TwoScans(const Document& d) { return d.Scans.size() >= 2; }
bool Printer(const Document&, const ListPopupState& s) { return s.PrinterInstalled; }

// Scans the peaks from index 1 and stops at the first hit; like the list itself it looks at no
// more than kMaxPeaks peaks.
bool SomeKa2(const Document& d) {
    for (int i = 1; i <= std::min(d.PeakTable->NOOFPEAKS, kMaxPeaks); ++i)
        if (d.PeakTable->ALPHA2[i] == 2) return true;
    return false;
}
bool SomeExcluded(const Document& d) {
    for (int i = 1; i <= std::min(d.PeakTable->NOOFPEAKS, kMaxPeaks); ++i)
        if (!d.PeakTable->INCLUDED[i]) return true;
    return false;
}
// Counts by the Hidden flag alone. FillCandidateList also leaves out candidates by their score
// status, so this number can be larger than the number of rows shown.
int VisibleCandidates(const Document& d) {
    int n = 0;
    for (std::int32_t i = 0; i < d.Candidates.GetNoOfCandidates(); ++i) n += d.Candidates.Items(i).Hidden ? 0 : 1;
    return n;
}
bool SomeHiddenCandidate(const Document& d) { return VisibleCandidates(d) < d.Candidates.GetNoOfCandidates(); }

// Rows are grid rows: 1 is the anchor scan, 2 and above are the further scans. Items that turn
// part of the anchor scan into a new scan therefore ask for row 1, while removing a scan or making
// it the anchor asks for row 2 or more. Some rules look at CurrentRow and others at SelectionTop,
// which can differ in a multiple selection. The captions are lookup keys, including their
// ampersands.
const std::vector<Rule> kScanRules = {
    {"Take as &Background", [](const Document& d, const ListPopupState& s) { return s.CurrentRow >= 2 && !d.Busy() && s.Single(); }},
    {"Subtract e&xisting Background",
     [](const Document& d, const ListPopupState& s) {
         return s.CurrentRow == 1 && s.Single() && !d.Scans[0].IBACKGR.empty() && !d.Busy();
     }},
    {"Cop&y To", [](const Document& d, const ListPopupState& s) { return HasPoints(d) && s.Single(); }},
    {"Toggle visible", [](const Document& d, const ListPopupState&) { return HasPoints(d) && TwoScans(d) && !d.Busy(); }},
    {"&Edit Scan Parameters...", [](const Document& d, const ListPopupState& s) { return HasPoints(d) && !d.Busy() && s.Single(); }},
    {"Duplicate &Scan", [](const Document& d, const ListPopupState& s) { return HasPoints(d) && !d.Busy() && s.Single(); }},
    {"&Remove Scan", [](const Document& d, const ListPopupState& s) { return s.SelectionTop >= 2 && !d.Busy(); }},
    {"&Take as Anchor Scan",
     [](const Document& d, const ListPopupState& s) { return s.SelectionTop >= 2 && !d.Busy() && s.Single(); }},
    {"Co&nvert Difference to Scan",
     [](const Document& d, const ListPopupState& s) { return s.SelectionTop == 1 && !d.Scans[0].ICALC.empty() && !d.Busy(); }},
    {"Convert calc. &Profile to Scan",
     [](const Document& d, const ListPopupState& s) { return s.SelectionTop == 1 && !d.Scans[0].ICALC.empty() && !d.Busy(); }},
    {"Con&vert Background to Scan",
     [](const Document& d, const ListPopupState& s) { return s.SelectionTop == 1 && !d.Scans[0].IBACKGR.empty() && !d.Busy(); }},
    {"Combine with Anchor Scan...", [](const Document& d, const ListPopupState&) { return TwoScans(d) && !d.Busy(); }},
    {"Print &List", Printer},
    {"Reverse &Order", [](const Document& d, const ListPopupState&) { return TwoScans(d) && !d.Busy(); }},
    {"S&how Temperature Profile...", [](const Document& d, const ListPopupState&) { return d.Scans.size() > 1; }},
};

// A " > " in a caption joins a submenu title and its item into one key. "Add Peak..." asks only
// that the document is not busy, so it also works on an empty list. The included and excluded
// variants each need at least one peak of their sort, not just a peak.
const std::vector<Rule> kPeakRules = {
    {"Set Peak(s)", [](const Document& d, const ListPopupState&) { return d.HasPeaks() && !d.Busy(); }},
    {"Copy Peaks to new Document", [](const Document& d, const ListPopupState&) { return d.HasPeaks() && !d.Busy(); }},
    {"Add Peak...", [](const Document& d, const ListPopupState&) { return !d.Busy(); }},
    {"Edit Peak Parameters...", [](const Document& d, const ListPopupState& s) { return d.HasPeaks() && !d.Busy() && s.Single(); }},
    {"Delete Peak", [](const Document& d, const ListPopupState&) { return d.HasPeaks() && !d.Busy(); }},
    {"Delete all K-Alpha2 Peaks", [](const Document& d, const ListPopupState&) { return d.HasPeaks() && !d.Busy() && SomeKa2(d); }},
    {"Delete > Included Peaks", [](const Document& d, const ListPopupState&) { return d.HasIncludedPeaks() && !d.Busy(); }},
    {"Simulate Scan from Peaks > Included Peaks",
     [](const Document& d, const ListPopupState&) { return d.HasIncludedPeaks() && !d.Busy(); }},
    {"Delete > Excluded Peaks", [](const Document& d, const ListPopupState&) { return SomeExcluded(d) && !d.Busy(); }},
    {"Simulate Scan from Peaks > Excluded Peaks",
     [](const Document& d, const ListPopupState&) { return SomeExcluded(d) && !d.Busy(); }},
    {"Simulate Scan from Peaks > All Peaks", [](const Document& d, const ListPopupState&) { return d.HasPeaks() && !d.Busy(); }},
    {"Print &List", Printer},
};

// Showing a pattern and saving a subset stay enabled while the document is busy; the items that
// change patterns do not. Modifying the RIR also needs the permission carried in the popup state,
// because it concerns the database.
const std::vector<Rule> kPatternRules = {
    {"Modify RIR...",
     [](const Document& d, const ListPopupState& s) {
         return d.HasAcceptedPatterns() && !d.Busy() && s.Single() && s.AllowDatabaseModification;
     }},
    {"Show Pattern...", [](const Document& d, const ListPopupState& s) { return d.HasAcceptedPatterns() && s.Single(); }},
    {"Remove Pattern", [](const Document& d, const ListPopupState&) { return d.HasAcceptedPatterns() && !d.Busy(); }},
    {"Toggle visible", [](const Document& d, const ListPopupState&) { return d.HasAcceptedPatterns() && !d.Busy(); }},
    {"Remove All Patterns", [](const Document& d, const ListPopupState&) { return d.HasAcceptedPatterns() && !d.Busy(); }},
    {"Simulate Scan from Pattern", [](const Document& d, const ListPopupState&) { return d.HasAcceptedPatterns() && !d.Busy(); }},
    {"Find...", [](const Document& d, const ListPopupState&) { return d.HasAcceptedPatterns() && !d.Busy(); }},
    {"Save as Subset...", [](const Document& d, const ListPopupState&) { return d.HasAcceptedPatterns(); }},
    {"Analyze Pattern Lines...",
     [](const Document& d, const ListPopupState& s) { return d.HasAcceptedPatterns() && !d.Busy() && s.Single(); }},
    {"Print &List", Printer},
};

bool CandidatesNotBusy(const Document& d, const ListPopupState&) { return VisibleCandidates(d) > 0 && !d.Busy(); }

// "Unhide All Candidates" has its own condition: it must work when each candidate is hidden, which
// is where CandidatesNotBusy says no.
const std::vector<Rule> kCandidateRules = {
    {"Accept Candidate", CandidatesNotBusy},
    {"Hide Candidate", CandidatesNotBusy},
    {"Analyze Pattern Lines...", CandidatesNotBusy},
    {"Find...", CandidatesNotBusy},
    {"Show Pattern...", CandidatesNotBusy},
    {"Remove All Candidates", CandidatesNotBusy},
    {"Unhide All Candidates", [](const Document& d, const ListPopupState&) { return SomeHiddenCandidate(d) && !d.Busy(); }},
    {"Print &List", Printer},
};

const std::vector<Rule> kAnchorRules = {
    {"Edit Anchor Scan Data...", [](const Document& d, const ListPopupState&) { return d.Scans[0].IOBS.size() > 1 && !d.Busy(); }},
    {"Print &List", Printer},
};

}  // namespace

bool PopupOpens(const Document& Doc) { return !Doc.Busy(); }

// Returns a reference to tables that live as long as the program, so callers may keep it. The
// anchor case leaves the switch, which gives values outside the enumeration a table too.
const std::vector<PopupItemRule>& PopupRules(ListKind Kind) {
    switch (Kind) {
        case ListKind::Peak: return kPeakRules;
        case ListKind::Scan: return kScanRules;
        case ListKind::Pattern: return kPatternRules;
        case ListKind::Candidate: return kCandidateRules;
        case ListKind::Anchor: break;
    }
    return kAnchorRules;
}

// The caption must match a rule exactly, ampersand included: "Print List" does not find "Print
// &List". An unknown caption throws instead of answering false, so a renamed menu item shows up at
// once and is not just greyed out.
bool PopupItemEnabled(ListKind Kind, const std::string& Caption, const Document& Doc, const ListPopupState& State) {
    for (const PopupItemRule& rule : PopupRules(Kind))
        if (rule.Caption == Caption) return rule.Enabled(Doc, State);
    throw Exception("No popup item \"" + Caption + "\" in the " + ListName(Kind));
}

// The entry for a new document comes first; the open documents follow in the given order, so index
// k + 1 belongs to caption k.
std::vector<CopyToItem> CopyToItems(const std::vector<std::string>& OtherDocumentCaptions) {
    const std::string hint = ResText(Res::InsertScanIntoNewDocument);
    std::vector<CopyToItem> items{{ResText(Res::NewDocument), hint}};
    for (const std::string& caption : OtherDocumentCaptions) items.push_back({caption, hint + ": " + caption});
    return items;
}

// ---- Saving --------------------------------------------------------------------------------------------

const SaveListType& SaveListTypeOf(int FilterIndex) {
    // Built on the first call and kept, so the filter texts are those of that moment. The order is
    // the meaning of FilterIndex, counted from 1: SaveListAs relies on 2 being comma-separated and
    // 4 being HTML. The HTML type has no separator because its rows are written as table markup.
    static const std::vector<SaveListType> types = {
        {ResText(Res::SaveListFilterTxt), ".TXT", "\t"},
        {ResText(Res::SaveListFilterCsv), ".CSV", ","},
        {ResText(Res::SaveListFilterPrn), ".PRN", " "},
        {ResText(Res::SaveListFilterHtm), ".HTM", ""},
    };
    // Any index outside the table means the text type.
    if (FilterIndex < 1 || FilterIndex > 4) FilterIndex = 1;
    return types[static_cast<std::size_t>(FilterIndex - 1)];
}

std::string SaveListFileName(const std::string& FileName, int FilterIndex) {
    return ChangeExtension(FileName, SaveListTypeOf(FilterIndex).Extension);
}

// An extension the user typed wins over the chosen filter: "peaks.csv" with filter 1 keeps its
// name and is written as type 2. With an extension that is not in the table the filter decides, so
// "peaks.dat" with filter 3 becomes "peaks.PRN".
SaveListTarget SaveListTargetOf(const std::string& FileName, int FilterIndex) {
    const std::string extension = UpperExtensionOf(FileName);
    for (int index = 1; index <= 4; ++index)
        if (!extension.empty() && extension == SaveListTypeOf(index).Extension) return {FileName, index};
    if (FilterIndex < 1 || FilterIndex > 4) FilterIndex = 1;
    return {SaveListFileName(FileName, FilterIndex), FilterIndex};
}

namespace {

// A cell of a comma-separated file in double quotes (its quotes doubled) when it holds the
// separator, a quote or a line break, so that a reader finds every row's columns where they are.
std::string CsvCell(const std::string& Cell) {
    // Most cells need no quotes and are returned unchanged. A cell such as 5" tube, Cu becomes
    // "5"" tube, Cu".
    if (Cell.find_first_of(",\"\r\n") == std::string::npos) return Cell;
    std::string quoted = "\"";
    for (const char c : Cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

// Pulls the rows one at a time from Rows, converts them and writes them in pieces, so a long list
// is never held as a whole. Returns true only after the file is committed; a blank name, a stop by
// the user and a file error give false, the last two with a message.
bool SaveListAs(const ListRowSource& Rows, std::size_t RowCount, const std::string& FileName, int FilterIndex,
                const std::string& Title) {
    if (Trim(FileName).empty()) return false;
    const SaveListTarget target = SaveListTargetOf(FileName, FilterIndex);
    const std::string& name = target.FileName;
    // From here on the type follows the final file name, which can differ from the filter that was
    // passed in.
    FilterIndex = target.FilterIndex;
    const bool html = FilterIndex == 4;
    const std::string separator = SaveListTypeOf(FilterIndex).Separator;
    AtomicFileWriter file;
    // A failed opening does not return at once: err keeps the loop, the writes and the commit from
    // running, and the message comes from the one place at the end.
    int err = file.Open(name);
    LongOperation operation(ResText(Res::SaveListTitle) + " " + Title, static_cast<long>(RowCount));
    try {
        // The lists are read by editors, spreadsheets and browsers, which take UTF-8 on this
        // system: the record cells (Windows-1252) are converted, a cell taken from a file name
        // (the scan name) is UTF-8 already. A comma-separated file starts with the byte-order
        // mark by which spreadsheet programs recognise UTF-8; the HTML page declares it.
        std::string text;
        if (html) text = HtmlListHead(RecordTextToUtf8(Title));
        else if (FilterIndex == 2) text = kUtf8ByteOrderMark;
        std::vector<std::string> cells;
        for (std::size_t row = 0; row < RowCount && err == 0; ++row) {
            // The same vector is handed over for each row, so the source has to replace its
            // content, not append to it.
            Rows(row, cells);
            for (std::string& cell : cells) {
                // Conversion comes before quoting, so CsvCell works on the text as it will stand
                // in the file.
                cell = RecordTextToUtf8(cell);
                if (FilterIndex == 2) cell = CsvCell(cell);
            }
            if (html) AppendHtmlListRow(text, row, cells);
            else AppendTextListRow(text, cells, separator);
            // The file is written in pieces; progress and the stop every few thousand rows.
            if (text.size() >= (1u << 16) || row % 4096 == 4095) {
                // The buffer goes out at 64 KiB or after each 4096 rows, whichever is first. The
                // write comes before the step because StepOrStop can leave the loop by an
                // exception; row + 1 is the number of rows finished.
                err = file.Write(text);
                text.clear();
                operation.StepOrStop(static_cast<long>(row + 1));
            }
        }
        if (html) text += HtmlListFoot();
        // Writes what is left since the last piece, including the HTML foot or, for an empty list,
        // just the head or byte-order mark. The commit depends on this write, so an incomplete
        // file does not take the place of an older one.
        if (err == 0) err = file.Write(text);
        if (err == 0) err = file.Commit();
    } catch (const OperationStopped&) {
        // The writer removes its temporary file: no part of the list is left, an older file
        // of that name is untouched.
        GetNotifier().ShowInfo(ResText(Res::SaveListCancelled), kInfoPanelSeconds);
        return false;
    }
    // Reached only without a stop by the user, so a cancelled export shows its notice and no file
    // error.
    if (err != 0) {
        ShowError(FileErrorMessage(WindowsErrorFromErrno(err), name));
        return false;
    }
    return true;
}

// Feeds a finished grid to the row-wise version. Row 0 of the grid is its header and is written
// like the others. Cells receives a copy, because the conversion changes the texts in place and
// the grid must keep its own.
bool SaveListAs(const ListGrid& Grid, const std::string& FileName, int FilterIndex, const std::string& Title) {
    return SaveListAs([&Grid](std::size_t Row, std::vector<std::string>& Cells) { Cells = Grid[Row]; }, Grid.size(),
                      FileName, FilterIndex, Title);
}

}  // namespace qv
