/*
 * Turns the items of a report definition into blocks (headings, paragraphs, tables, pictures,
 * label lines) for a writer to lay out. BuildReportSequence walks the definition and hands each
 * item to one Builder, whose Item picks the generator for the action. A list generator checks its
 * source, selects its layout set, copies the set's columns and passes a cell function to
 * ListBuilder, which asks for the text cell by cell and forms fixed-width lines or a table.
 * Failures go to the shared log and the next item follows; a stop asked by the user ends the whole
 * run with an exception.
 */
#include "reports/ReportContents.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/ListCells.h"
#include "core/LongOperation.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "params/ListLayouts.h"
#include "params/PrintGraphicsSettings.h"
#include "params/ReportSettingsSet.h"
#include "refdb/Candidates.h"
#include "refdb/PatternListCells.h"
#include "refdb/SearchMatch.h"

namespace qv {

namespace {

// ---- Progress of one list ------------------------------------------------------------------------

// "Adding <title>" on the progress bar: at most 100 steps, cleared when the list ends (also when
// it raises).
class ListProgress {
public:
    // The bar counts steps, not rows: 40 rows make 40 steps of one row, 1000 rows make 100 steps
    // of ten. For short lists Rows / 100 rounds to 0 and is raised to 1, as Row divides by every_.
    ListProgress(const std::string& Title, std::int64_t Rows)
        : caption_(ResText(Res::RptAdding) + " " + Title),
          maximum_(std::min<std::int64_t>(100, Rows)),
          every_(std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(static_cast<double>(Rows) / 100.0)))) {
        // An empty list has maximum_ 0, yet 1 is sent here, because a maximum of 0 is what the
        // destructor sends to clear the bar.
        GetNotifier().Progress(caption_, 0, std::max<long>(1, static_cast<long>(maximum_)));
    }
    ~ListProgress() { GetNotifier().Progress(caption_, 0, 0); }
    // A copy would clear the bar when it is destroyed, while the original may still be counting.
    ListProgress(const ListProgress&) = delete;
    ListProgress& operator=(const ListProgress&) = delete;
    // Done is the number of rows finished, so callers pass the 0-based index plus 1. As every_ is
    // rounded, the quotient can pass maximum_: 140 rows give every_ 1, and row 101 would be step
    // 101 of 100 without the min.
    void Row(std::int64_t Done) {
        if (Done % every_ == 0)
            GetNotifier().Progress(caption_, static_cast<long>(std::min(maximum_, Done / every_)),
                                   std::max<long>(1, static_cast<long>(maximum_)));
    }

private:
    std::string caption_;
    // Steps on the bar: at most 100, fewer for shorter lists, 0 for an empty one.
    std::int64_t maximum_;
    // Finished rows per step, at least 1.
    std::int64_t every_;
};

// The limit counts only while the set's mode is on: of 12 rows, a limit of 5 leaves 5 and a limit
// of 50 leaves 12. A negative limit gives 0, since the result is later cast to size_t for reserve,
// where a negative count would become huge.
std::int64_t LimitRows(std::int64_t Available, bool MaxRowsMode, std::int32_t MaxRows) {
    if (!MaxRowsMode) return Available;
    return std::max<std::int64_t>(0, std::min<std::int64_t>(Available, MaxRows));
}

TReportBlock Heading(const std::string& Text) {
    TReportBlock b;
    b.Kind = TReportBlockKind::Heading;
    b.Text = Text;
    return b;
}

TReportBlock Paragraph(const std::string& Text) {
    TReportBlock b;
    b.Kind = TReportBlockKind::Paragraph;
    b.Text = Text;
    return b;
}

// ---- One list as rich-text lines or a word-processor table ---------------------------------------

// How a rich-text column is laid out: the padded header cell, the column width and the fitting
// of a row cell.
struct FixedColumn {
    // Already padded to its final length; ListBuilder::Fixed only appends the separator.
    std::string Header;
    // Counted in chars of the std::string.
    int Width = 0;
    // Holds its own copy of the width, so changing Width afterwards does not change how cells are
    // fitted.
    std::function<std::string(const std::string&)> Fit;
};

// Holds references only, so each generator makes one as a local and is done with it before Blocks
// can go away. Both methods fill a local table and append it after the last row; an exception from
// Cell therefore leaves no half-filled table in Blocks.
struct ListBuilder {
    const ReportBuildOptions& Options;
    std::vector<TReportBlock>& Blocks;

    // A list of Rows rows: Cell(r, c) gives the text of row r (0-based) in column c.
    // A layout set without visible columns has nothing to show: no table (not a line per row
    // holding nothing).
    void Fixed(const std::string& Title, const std::vector<FixedColumn>& Columns, std::int64_t Rows,
               const std::function<std::string(std::int64_t, std::size_t)>& Cell, bool TrimHeader) {
        if (Columns.empty()) return;
        TReportBlock table;
        table.Kind = TReportBlockKind::FixedTable;
        for (const FixedColumn& c : Columns) table.HeaderLine += c.Header + Options.HeaderSeparator;
        // Trims the whole line, not each caption: the padding before the first caption and the
        // separator after the last one go, the spacing between columns stays.
        if (TrimHeader) table.HeaderLine = Trim(table.HeaderLine);
        ListProgress progress(Title, Rows);
        table.Lines.reserve(static_cast<std::size_t>(Rows));
        for (std::int64_t r = 0; r < Rows; ++r) {
            std::string line;
            // Two blanks close each cell, the last one included, whatever HeaderSeparator holds.
            for (std::size_t c = 0; c < Columns.size(); ++c) line += Columns[c].Fit(Cell(r, c)) + "  ";
            table.Lines.push_back(std::move(line));
            progress.Row(r + 1);
        }
        Blocks.push_back(std::move(table));
        // An empty paragraph sets the list off from what follows. Table adds none.
        Blocks.push_back(Paragraph(""));
    }

    // Align needs one entry per header cell; the callers build both from the same column list.
    // With no rows the table still appears, with its heading row alone.
    void Table(const std::string& Title, std::vector<std::string> Header, std::vector<TReportAlign> Align,
               std::int64_t Rows, const std::function<std::string(std::int64_t, std::size_t)>& Cell) {
        if (Header.empty()) return;
        TReportBlock table;
        table.Kind = TReportBlockKind::Table;
        // Must come before the move on the next line, which leaves Header without a dependable
        // size. From there on the column count is read from table.Header.
        table.HeaderAlign.assign(Header.size(), TReportAlign::Centre);
        table.Header = std::move(Header);
        table.Align = std::move(Align);
        table.Borders = true;
        ListProgress progress(Title, Rows);
        table.Rows.reserve(static_cast<std::size_t>(Rows));
        for (std::int64_t r = 0; r < Rows; ++r) {
            std::vector<std::string> row;
            row.reserve(table.Header.size());
            for (std::size_t c = 0; c < table.Header.size(); ++c) row.push_back(Cell(r, c));
            table.Rows.push_back(std::move(row));
            progress.Row(r + 1);
        }
        Blocks.push_back(std::move(table));
    }
};

// The padded caption sets the width of the column: with MinWidth 8, a caption of 5 characters
// gives 8 and one of 12 gives 12. Cells are padded on the left to that width, so that numbers end
// at the same edge as the caption.
FixedColumn PaddedLeft(const std::string& Caption, int MinWidth) {
    FixedColumn c;
    c.Header = PadLeft(Caption, MinWidth);
    c.Width = static_cast<int>(c.Header.size());
    c.Fit = [w = c.Width](const std::string& s) { return PadLeft(s, w); };
    return c;
}

// Patterns and candidates: wide captions padded to 20, every caption to 7; number cells
// right-aligned, text cells left-aligned and shortened with "..". A number column is as wide as
// its longest cell (CellWidth) when that is wider than its caption: a reference code of eleven
// characters under the eight of "Ref.Code" would otherwise lose its last digits.
FixedColumn MatchColumn(const std::string& Caption, ReportColumnClass Class, std::size_t CellWidth) {
    FixedColumn c;
    // A wide caption of 10 characters becomes 20 long, a caption of 4 in another class becomes 7.
    // Padding on the right keeps the caption at the left edge of its column.
    c.Header = PadRight(Class == ReportColumnClass::Wide ? PadRight(Caption, 20) : Caption, 7);
    // The header itself is widened because Width is taken from it below. Text and Wide columns
    // ignore CellWidth; their longer cells are shortened instead.
    if (Class == ReportColumnClass::Number) c.Header = PadRight(c.Header, static_cast<int>(CellWidth));
    c.Width = static_cast<int>(c.Header.size());
    // The cut after padding is a last bound on the column. For the rows MatchList has measured it
    // removes nothing, since Width is at least as large as their longest cell.
    if (Class == ReportColumnClass::Number)
        c.Fit = [w = c.Width](const std::string& s) { return PadLeft(s, w).substr(0, static_cast<std::size_t>(w)); };
    else
        c.Fit = [w = c.Width](const std::string& s) { return TruncateWithDots(PadRight(s, w), w); };
    return c;
}

// Text and Wide align alike; the two differ only in the minimum width of the fixed-width form.
TReportAlign WordAlign(ReportColumnClass Class) {
    return Class == ReportColumnClass::Number ? TReportAlign::Right : TReportAlign::Left;
}

// ---- The report -------------------------------------------------------------------------------------

class Builder {
public:
    // Keeps references to all three arguments, so they must outlive the builder. Nothing is
    // carried over from one item to the next, which lets a single builder serve the whole run.
    Builder(const ReportInput& Input, const ReportBuildOptions& Options, ReportLog& Log)
        : in_(Input), options_(Options), log_(Log) {}

    bool Rich() const { return options_.Form == ReportForm::RichText; }
    // The first scan stands for the document wherever one scan is needed: axis, step time, counts
    // and parameters. Null when there are no scans.
    const TMeasurementParameter* Working() const { return in_.Scans.empty() ? nullptr : &in_.Scans[0]; }
    // Looks at the first scan only. ScanList, AnchorList and Measurement call it before they
    // dereference Working().
    bool HasCounts() const { return Working() && !Working()->IOBS.empty(); }
    // Falls back to saNone so that the peak list, which does not need a scan, can still ask for
    // its captions.
    int ScanAxis() const { return Working() ? static_cast<int>(Working()->SCANAXIS) : static_cast<int>(saNone); }

    // Appends the blocks of one action to Blocks. History and Measurement use no parameter set, so
    // SetName has no effect on them; a kind outside these cases adds nothing.
    void Item(EnmReportAction Kind, const std::string& SetName, std::vector<TReportBlock>& Blocks) {
        switch (Kind) {
            case raConfigurePeakList: PeakList(SetName, Blocks); break;
            case raConfigurePatternList: PatternList(SetName, Blocks); break;
            case raConfigureCandidateList: CandidateList(SetName, Blocks); break;
            case raConfigureScanList: ScanList(SetName, Blocks); break;
            case raConfigureAnchorScanList: AnchorList(SetName, Blocks); break;
            case raReportHistory: History(Blocks); break;
            case raPrintGraphics: Graphics(SetName, Blocks); break;
            case raReportMeasParameters: Measurement(Blocks); break;
        }
    }

private:
    // The heading of a rich-text list, then the layout set; false (and the failure logged) when
    // the set is not stored.
    template <class Collection>
    std::unique_ptr<Collection> Layout(Res Title, Res Caption, const std::string& SetName,
                                       std::vector<TReportBlock>& Blocks) {
        // The heading goes in before the lookup, so it stands in the rich text even when the set
        // turns out not to be stored. Callers test their source before calling, which is why an
        // empty source leaves no heading behind.
        if (Rich()) Blocks.push_back(Heading(ResText(Title)));
        auto sets = Collection::Create(in_.SetsStore());
        if (!sets->SelectParameterSet(SetName)) {
            log_.Fail(SetNotFoundLine(ResText(Caption), SetName));
            return nullptr;
        }
        return sets;
    }

    void PeakList(const std::string& SetName, std::vector<TReportBlock>& Blocks) {
        if (!in_.PeakTable || in_.PeakTable->NOOFPEAKS < 1) return;
        const auto sets = Layout<TColPSPeakList>(Res::RptPeakList, Res::RptConfigurePeakList, SetName, Blocks);
        if (!sets) return;
        // Caps the count at kMaxPeaks, which also bounds the 1-based index of the loop below.
        const std::int32_t available = std::min<std::int32_t>(in_.PeakTable->NOOFPEAKS, kMaxPeaks);
        const std::int64_t rows = LimitRows(available, sets->GetMaxRowsMode(), sets->GetMaxRows());
        // The report's own copy: its maximum height takes the peaks listed.
        auto peaks = std::make_unique<TPeakTable>(*in_.PeakTable);
        // Runs over all available peaks and not just the rows to be listed, so a row limit does
        // not alter the maximum. It starts from the stored value, which can only rise: a stored
        // 100 with heights 80 and 120 becomes 120.
        for (std::int32_t i = 1; i <= available; ++i)
            peaks->PEAKHEIGHTMAX = std::max(peaks->PEAKHEIGHTMAX, peaks->PEAKHEIGHT[i]);
        const float ratio = in_.KA2KA1Ratio;
        // Mean of the two values weighted 1 to ratio. With 1.5406, 1.5444 and a ratio of 0.5 it is
        // (1.5406 + 0.7722) / 1.5 = 1.5419; a ratio of 0 gives KAlpha1 itself.
        const float mean = (in_.KAlpha1 + ratio * in_.KAlpha2) / (1 + ratio);
        // Peaks can be listed without a scan; the cells then get a step time of 0.
        const float timePerStep = Working() ? Working()->SCANSTEPTIME : 0;
        std::unique_ptr<TSearchMatchPeakRefs> refs;
        // Built once for the list and shared by its cells. Without a search match the cells get a
        // null pointer.
        if (in_.SearchMatch) refs = std::make_unique<TSearchMatchPeakRefs>(*in_.SearchMatch);
        std::vector<EnmPeakListEntry> columns;
        for (int c = 0; c < sets->GetItemCount(); ++c) columns.push_back(sets->GetItem(c).Entry);
        const int axis = ScanAxis();
        // Captures locals by reference, which holds because ListBuilder calls it only before
        // returning. Rows count from 0, peaks from 1, hence r + 1.
        auto cell = [&](std::int64_t r, std::size_t c) {
            return PeakListCellText(*peaks, static_cast<std::int32_t>(r + 1), columns[c], static_cast<std::uint8_t>(axis),
                                    in_.KAlpha1, in_.KAlpha2, mean, timePerStep, refs.get());
        };
        const std::string title = ResText(Res::RptPeakList);
        ListBuilder list{options_, Blocks};
        if (Rich()) {
            std::vector<FixedColumn> fixed;
            for (EnmPeakListEntry e : columns) {
                const std::string caption = PeakListReportCaption(e, ReportForm::RichText, axis);
                // These two columns are left-aligned and cut to their width, while the others are
                // padded on the left. Blanks are stripped before the cut, so they use up none of
                // the width.
                if (e == peMatchedBy || e == peSource) {
                    FixedColumn f;
                    f.Header = e == peMatchedBy ? PadRight(caption, 16) : PadLeft(caption, 8);
                    f.Width = e == peMatchedBy ? 16 : static_cast<int>(f.Header.size());
                    f.Fit = [w = f.Width](const std::string& s) { return PadRight(TruncateWithDots(StripBlanks(s), w), w); };
                    fixed.push_back(std::move(f));
                } else {
                    fixed.push_back(PaddedLeft(caption, 8));
                }
            }
            list.Fixed(title, fixed, rows, cell, true);
        } else {
            std::vector<std::string> header;
            for (EnmPeakListEntry e : columns) header.push_back(PeakListReportCaption(e, ReportForm::Word, axis));
            list.Table(title, std::move(header), std::vector<TReportAlign>(columns.size(), TReportAlign::Right), rows, cell);
        }
    }

    void PatternList(const std::string& SetName, std::vector<TReportBlock>& Blocks) {
        if (in_.Patterns.Patterns.empty()) return;
        const auto sets = Layout<TColPSPatternList>(Res::RptPatternList, Res::RptConfigurePatternList, SetName, Blocks);
        if (!sets) return;
        const std::int64_t rows = LimitRows(static_cast<std::int64_t>(in_.Patterns.Patterns.size()),
                                            sets->GetMaxRowsMode(), sets->GetMaxRows());
        std::vector<EnmPatternListEntry> columns;
        for (int c = 0; c < sets->GetItemCount(); ++c) columns.push_back(sets->GetItem(c).Entry);
        // The cell text gets the row number counted from 1, while the vector is indexed from 0.
        auto cell = [&](std::int64_t r, std::size_t c) {
            return PatternListCellText(static_cast<std::int32_t>(r + 1), in_.Patterns.Patterns[static_cast<std::size_t>(r)],
                                       columns[c]);
        };
        MatchList(ResText(Res::RptPatternList), columns, rows, cell, Blocks,
                  [](EnmPatternListEntry e, ReportForm f) { return PatternListReportCaption(e, f); },
                  PatternListColumnClass);
    }

    void CandidateList(const std::string& SetName, std::vector<TReportBlock>& Blocks) {
        // Counts hidden candidates too. When candidates exist but none is visible, the list still
        // appears with its column headings and no rows.
        if (!in_.Candidates || in_.Candidates->GetNoOfCandidates() < 1) return;
        const auto sets =
            Layout<TColPSCandidateList>(Res::RptCandidateList, Res::RptConfigureCandidateList, SetName, Blocks);
        if (!sets) return;
        // The visible candidates in the set's sort order (the document's own list keeps its order).
        std::vector<const TCandidate*> visible;
        for (std::int32_t i = 0; i < in_.Candidates->GetNoOfCandidates(); ++i) {
            const TCandidate& c = in_.Candidates->Items(i);
            if (IsVisibleCandidate(c)) visible.push_back(&c);
        }
        // A sort entry without a comparator leaves the candidates in document order. Descending
        // tests for order > 0 and does not reverse an ascending result, so equal candidates keep
        // their document order both ways: A, B, C with values 5, 7, 5 come out as B, A, C
        // descending and A, C, B ascending.
        if (const TCandidateCompare compare = CandidateComparator(sets->GetSortEntry())) {
            const bool ascending = sets->GetSortAscending();
            std::stable_sort(visible.begin(), visible.end(), [&](const TCandidate* a, const TCandidate* b) {
                const int order = compare(a, b);
                return ascending ? order < 0 : order > 0;
            });
        }
        // The limit is applied after filtering and sorting, so it keeps the first rows in the
        // set's order, not the first of the document.
        const std::int64_t rows =
            LimitRows(static_cast<std::int64_t>(visible.size()), sets->GetMaxRowsMode(), sets->GetMaxRows());
        std::vector<EnmCandidateListEntry> columns;
        for (int c = 0; c < sets->GetItemCount(); ++c) columns.push_back(sets->GetItem(c).Entry);
        auto cell = [&](std::int64_t r, std::size_t c) {
            // Without AutoResidue this column shows a dash in each row and the candidate's own
            // value is not asked for.
            if (columns[c] == ceNewMatchedPeaks && !in_.AutoResidue) return std::string("-");
            return CandidateListCellText(*visible[static_cast<std::size_t>(r)], columns[c]);
        };
        MatchList(ResText(Res::RptCandidateList), columns, rows, cell, Blocks,
                  [](EnmCandidateListEntry e, ReportForm f) { return CandidateListReportCaption(e, f); },
                  CandidateListColumnClass);
    }

    // Shared by the pattern and candidate lists, which differ in entry type, captions and column
    // classes. In rich text the number columns are measured before the list is written, so Cell
    // runs twice for them and must give the same text both times. The progress bar covers only the
    // second pass.
    template <class Entry, class Caption, class Class>
    void MatchList(const std::string& Title, const std::vector<Entry>& Columns, std::int64_t Rows,
                   const std::function<std::string(std::int64_t, std::size_t)>& Cell, std::vector<TReportBlock>& Blocks,
                   Caption CaptionOf, Class ClassOf) {
        ListBuilder list{options_, Blocks};
        if (Rich()) {
            std::vector<FixedColumn> fixed;
            for (std::size_t c = 0; c < Columns.size(); ++c) {
                std::size_t longest = 0;
                // Cells of 3, 11 and 6 characters give 11. Other classes keep 0 and spare
                // themselves the extra pass.
                if (ClassOf(Columns[c]) == ReportColumnClass::Number)
                    for (std::int64_t r = 0; r < Rows; ++r) longest = std::max(longest, Cell(r, c).size());
                fixed.push_back(MatchColumn(CaptionOf(Columns[c], ReportForm::RichText), ClassOf(Columns[c]), longest));
            }
            list.Fixed(Title, fixed, Rows, Cell, false);
        } else {
            std::vector<std::string> header;
            std::vector<TReportAlign> align;
            for (Entry e : Columns) {
                header.push_back(CaptionOf(e, ReportForm::Word));
                align.push_back(WordAlign(ClassOf(e)));
            }
            list.Table(Title, std::move(header), std::move(align), Rows, Cell);
        }
    }

    void ScanList(const std::string& SetName, std::vector<TReportBlock>& Blocks) {
        // Only the first scan has to hold counts; the list then has a row for each scan.
        if (!HasCounts()) return;
        const auto sets = Layout<TColPSScanList>(Res::RptScanList, Res::RptConfigureScanList, SetName, Blocks);
        if (!sets) return;
        std::vector<EnmScanListEntry> columns;
        for (int c = 0; c < sets->GetItemCount(); ++c) columns.push_back(sets->GetItem(c).Entry);
        // Captions are made once for the whole list, from the axes of the first scan.
        const int axis = ScanAxis(), stepAxis = Working()->SECONDSCANAXIS;
        auto cell = [&](std::int64_t r, std::size_t c) {
            return ScanListCellText(in_.Scans[static_cast<std::size_t>(r)], columns[c]);
        };
        // No row limit applies here, unlike in the other lists built from a layout set.
        const auto rows = static_cast<std::int64_t>(in_.Scans.size());
        ListBuilder list{options_, Blocks};
        const std::string title = ResText(Res::RptScanList);
        if (Rich()) {
            std::vector<FixedColumn> fixed;
            for (EnmScanListEntry e : columns) {
                const std::string caption = ScanListReportCaption(e, ReportForm::RichText, axis, stepAxis);
                const bool wide = ScanListColumnClass(e) == ReportColumnClass::Wide;
                FixedColumn f;
                // A column that is not wide is exactly as wide as its caption, so the caption
                // decides how much of a value can be shown.
                f.Header = wide ? PadRight(caption, 20) : caption;
                f.Width = static_cast<int>(f.Header.size());
                // Cuts first, then pads, so that each cell ends up filling the column: wide cells
                // from the left, the rest against the right edge.
                f.Fit = [w = f.Width, wide](const std::string& s) {
                    const std::string cut = TruncateWithDots(s, w);
                    return wide ? PadRight(cut, w) : PadLeft(cut, w);
                };
                fixed.push_back(std::move(f));
            }
            list.Fixed(title, fixed, rows, cell, false);
        } else {
            std::vector<std::string> header;
            for (EnmScanListEntry e : columns) header.push_back(ScanListReportCaption(e, ReportForm::Word, axis, stepAxis));
            list.Table(title, std::move(header), std::vector<TReportAlign>(columns.size(), TReportAlign::Right), rows, cell);
        }
    }

    void AnchorList(const std::string& SetName, std::vector<TReportBlock>& Blocks) {
        if (!HasCounts()) return;
        const auto sets =
            Layout<TColPSAnchorScanList>(Res::RptAnchorScanData, Res::RptConfigureAnchorScanList, SetName, Blocks);
        if (!sets) return;
        const TMeasurementParameter& scan = *Working();
        const std::int64_t rows =
            LimitRows(static_cast<std::int64_t>(scan.IOBS.size()), sets->GetMaxRowsMode(), sets->GetMaxRows());
        // An array with no more than one element counts as absent. The flags are worked out once
        // and handed to each cell.
        const bool calc = scan.ICALC.size() > 1, back = scan.IBACKGR.size() > 1, esd = scan.IOBSESD.size() > 1;
        std::vector<EnmAnchorListEntry> columns;
        for (int c = 0; c < sets->GetItemCount(); ++c) columns.push_back(sets->GetItem(c).Entry);
        // Points are passed counted from 0, unlike the row numbers of the peak and pattern lists.
        auto cell = [&](std::int64_t r, std::size_t c) {
            return AnchorScanListCellText(scan, columns[c], static_cast<std::int32_t>(r), calc, back, esd);
        };
        const int axis = ScanAxis();
        ListBuilder list{options_, Blocks};
        const std::string title = ResText(Res::RptAnchorScanData);
        if (Rich()) {
            std::vector<FixedColumn> fixed;
            // With a minimum of 0 the caption alone sets the width of the column.
            for (EnmAnchorListEntry e : columns) fixed.push_back(PaddedLeft(AnchorListReportCaption(e, axis), 0));
            list.Fixed(title, fixed, rows, cell, false);
        } else {
            std::vector<std::string> header;
            for (EnmAnchorListEntry e : columns) header.push_back(AnchorListReportCaption(e, axis));
            list.Table(title, std::move(header), std::vector<TReportAlign>(columns.size(), TReportAlign::Right), rows, cell);
        }
    }

    // Splits each history line at its semicolons into a title paragraph and one dashed paragraph
    // per field: "A;b;c" becomes "A:", "- b" and "- c".
    void History(std::vector<TReportBlock>& Blocks) {
        if (!in_.History || in_.History->empty()) return;
        if (Rich()) Blocks.push_back(Heading(ResText(Res::RptDocumentHistory)));
        const auto& lines = *in_.History;
        ListProgress progress(ResText(Res::RptDocumentHistory), static_cast<std::int64_t>(lines.size()));
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            std::size_t semi = line.find(';');
            // Without a semicolon, semi is npos and substr takes the whole line as the title;
            // start is then set to the end, so no fields follow.
            Blocks.push_back(Paragraph(line.substr(0, semi) + ":"));
            // Each further field closed by ";"; a remainder without one is the last field.
            std::size_t start = semi == std::string::npos ? line.size() : semi + 1;
            // An empty field between two semicolons gives a bare "- ", while a semicolon at the
            // very end adds nothing: "A;b;" yields one field, since start then equals the length
            // of the line.
            while (start < line.size()) {
                const std::size_t end = line.find(';', start);
                Blocks.push_back(Paragraph("- " + line.substr(start, end == std::string::npos ? std::string::npos : end - start)));
                start = end == std::string::npos ? line.size() : end + 1;
            }
            // Separates entries only; after the last one a blank line follows in rich text alone.
            if (n + 1 < lines.size()) Blocks.push_back(Paragraph(""));
            progress.Row(static_cast<std::int64_t>(n + 1));
        }
        if (Rich()) Blocks.push_back(Paragraph(""));
    }

    // Places up to two pictures that share the report picture height by the ratio of the
    // print-graphics set. The pictures come from a function in the input; when none is given,
    // nothing is written, not even the heading.
    void Graphics(const std::string& SetName, std::vector<TReportBlock>& Blocks) {
        if (!in_.Graphics) return;
        if (Rich()) Blocks.push_back(Heading(ResText(Res::RptGraphics)));
        const auto sets = TColPSPrintGraphicsSettings::Create(in_.SetsStore());
        if (!sets->SelectParameterSet(SetName)) {
            log_.Fail(SetNotFoundLine(ResText(Res::RptReportGraphics), SetName));
            return;
        }
        const int h = sets->GetHeightRatio();
        // Asked for only once the set is known to exist, so an item with a missing set does not
        // have its pictures made.
        const ReportPictures pictures = in_.Graphics(SetName);
        auto picture = [](const std::vector<unsigned char>& Png, int Height) {
            TReportBlock b;
            b.Kind = TReportBlockKind::Picture;
            b.Png = Png;
            b.WidthPx = kReportPictureWidth;
            b.HeightPx = Height;
            return b;
        };
        // A ratio of 60 gives the main picture 231 pixels and the additional one 154. At 0 or
        // below only the additional picture can appear, at 100 or above only the main one. A
        // picture without data is skipped and the other keeps its share of the height.
        if (h > 0 && !pictures.MainPng.empty()) {
            Blocks.push_back(picture(pictures.MainPng, MainReportPictureHeight(h)));
        }
        if (h < 100 && !pictures.AdditionalPng.empty()) {
            Blocks.push_back(picture(pictures.AdditionalPng, AdditionalReportPictureHeight(h)));
            if (Rich()) Blocks.push_back(Paragraph("  "));
        }
    }

    // Writes the parameters of the first scan, and only when that scan holds counts. The colon
    // belongs to the rich-text label; the Word form takes the label as it is.
    void Measurement(std::vector<TReportBlock>& Blocks) {
        if (!HasCounts()) return;
        if (Rich()) Blocks.push_back(Heading(ResText(Res::RptAnchorScanParameters)));
        for (const ReportLabelValue& line : MeasurementParameterLines(*Working())) {
            TReportBlock b;
            b.Kind = TReportBlockKind::LabelLine;
            b.Label = Rich() ? line.Label + ":" : line.Label;
            b.Value = line.Value;
            Blocks.push_back(std::move(b));
        }
        if (Rich()) Blocks.push_back(Paragraph(""));
    }

    const ReportInput& in_;
    const ReportBuildOptions& options_;
    ReportLog& log_;
};

// Only puts a blank before the unit. An empty unit stays empty, so that a label without one does
// not end in a blank.
std::string Bracketed(const std::string& Unit) { return Unit.empty() ? Unit : " " + Unit; }

}  // namespace

// ---- Captions and column classes ------------------------------------------------------------------

std::string PeakListReportCaption(EnmPeakListEntry Entry, ReportForm Form, int ScanAxis) {
    const bool rich = Form == ReportForm::RichText;
    // Rich text loses all blanks of the caption, Word only the outer ones.
    auto axisCaption = [&](EnmAxisCaption c) {
        const std::string text = ScanAxisCaption(ScanAxis, c);
        return rich ? StripBlanks(text) : Trim(text);
    };
    // The first five captions depend on the scan axis and are asked for by caption kind; the
    // others come from the name tables, short names for rich text and full names for Word.
    switch (Entry) {
        case peAreaCPS: return axisCaption(acAreaCps);
        case peAreaCTS: return axisCaption(acAreaCts);
        case peFwhm: return axisCaption(acFwhm);
        case peAngle: return axisCaption(acPos);
        case peTipWidth: return axisCaption(acTipWidth);
        case peSource: return rich ? ResText(Res::RptPeakSource) : PeakListEntryName(Entry);
        default: return rich ? PeakListEntryShortName(Entry) : PeakListEntryName(Entry);
    }
}

std::string PatternListReportCaption(EnmPatternListEntry Entry, ReportForm Form) {
    return Form == ReportForm::RichText ? PatternListEntryShortName(Entry) : PatternListEntryName(Entry);
}

std::string CandidateListReportCaption(EnmCandidateListEntry Entry, ReportForm Form) {
    return Form == ReportForm::RichText ? CandidateListEntryShortName(Entry) : CandidateListEntryName(Entry);
}

std::string ScanListReportCaption(EnmScanListEntry Entry, ReportForm Form, int ScanAxis, int StepAxis) {
    // Captions tied to an axis are the same in both forms, so Form matters only in the default
    // case. The step axis value takes its unit from StepAxis, the second axis of the scan, and not
    // from ScanAxis.
    switch (Entry) {
        case seStartAngle: return ScanAxisCaption(ScanAxis, acStartPos);
        case seEndAngle: return ScanAxisCaption(ScanAxis, acEndPos);
        case seStepSize: return ScanAxisCaption(ScanAxis, acStep);
        case seStepAxisValue: return ResText(Res::RptStepAxisValue) + " " + ScanAxisUnit(StepAxis);
        default: return Form == ReportForm::RichText ? ScanListEntryShortName(Entry) : ScanListEntryName(Entry);
    }
}

std::string AnchorListReportCaption(EnmAnchorListEntry Entry, int ScanAxis) {
    // Only the position caption depends on the axis, and there is no separate short form for rich
    // text.
    return Entry == aeAngle ? ScanAxisCaption(ScanAxis, acPos) : AnchorListEntryName(Entry);
}

ReportColumnClass PatternListColumnClass(EnmPatternListEntry Entry) {
    // An entry not named here counts as a number: it is right-aligned, and in rich text its column
    // grows with the longest cell. A new text entry has to be added to one of the cases to be
    // left-aligned.
    switch (Entry) {
        case leAuthor: case leChemFormula: case leChemName: case leCommonName: case leCompoundName:
        case leCrystalDataName: case leEmpFormula: case leICSDName: case leJournal: case leMineralName:
        case lePDFIndexName:
            return ReportColumnClass::Wide;
        case leColor: case leQualityMark: case leSpaceGroup: case leVisible: return ReportColumnClass::Text;
        default: return ReportColumnClass::Number;
    }
}

ReportColumnClass CandidateListColumnClass(EnmCandidateListEntry Entry) {
    // Follows the same scheme as the pattern list, so that the shared MatchList treats both alike.
    // Entries not named fall to Number.
    switch (Entry) {
        case ceAuthor: case ceChemFormula: case ceChemName: case ceCommonName: case ceCompoundName:
        case ceCrystalDataName: case ceEmpFormula: case ceICSDName: case ceJournal: case ceMineralName:
        case cePDfIndexName:
            return ReportColumnClass::Wide;
        case ceColor: case ceQualityMark: case ceSpaceGroup: return ReportColumnClass::Text;
        default: return ReportColumnClass::Number;
    }
}

ReportColumnClass ScanListColumnClass(EnmScanListEntry Entry) {
    // Gives no Text class: ScanList only asks whether a column is wide.
    switch (Entry) {
        case seDateTime: case seFileName: case seSource: case seSampleIdent: return ReportColumnClass::Wide;
        default: return ReportColumnClass::Number;
    }
}

// ---- Measurement parameters ---------------------------------------------------------------------------

std::vector<ReportLabelValue> MeasurementParameterLines(const TMeasurementParameter& Scan) {
    std::vector<ReportLabelValue> lines;
    // The single place where lines are added, so the order of the calls below is the order in the
    // report. An empty value drops the line, and the unit goes into the label, not the value.
    auto add = [&](Res Label, const std::string& Value, const std::string& Unit = {}) {
        if (!Value.empty()) lines.push_back({ResText(Label) + Bracketed(Unit), Value});
    };
    // For fields that may hold nothing but blanks, which the empty test in add would let through.
    auto notBlank = [](std::string_view s) { return !Trim(s).empty(); };
    const std::string u = ScanAxisUnit(Scan.SCANAXIS);
    if (notBlank(Scan.SAMPLEIDENT)) add(Res::RptSampleIdentification, Scan.SAMPLEIDENT.str());
    // Each comment that is not empty gets its own line under the same label; one made up of blanks
    // is kept.
    for (const std::string& comment : Scan.TITEL) add(Res::RptComment, comment);
    if (notBlank(Scan.DATETIME)) add(Res::RptMeasurementDateTime, Scan.DATETIME.str());
    if (notBlank(Scan.OPERATOR)) add(Res::RptOperator, Scan.OPERATOR.str());
    add(Res::RptRawDataOrigin, RawDataOriginText(Scan.RAWDATAORG));
    // Only the part before the first semicolon is shown; without a semicolon find returns npos and
    // the whole text is taken.
    if (notBlank(Scan.CREATEPARAMS)) add(Res::RptRawOrigin, Scan.CREATEPARAMS.substr(0, Scan.CREATEPARAMS.find(';')));
    add(Res::RptScanAxis, ScanAxisName(Scan.SCANAXIS));
    add(Res::RptStartPosition, CellNumberText(Scan.STARTPOSITIONORG, 4), u);
    add(Res::RptEndPosition, CellNumberText(Scan.ENDPOSITIONORG, 4), u);
    add(Res::RptStepSize, CellNumberText(Scan.STEP, 4), u);
    add(Res::RptScanStepTime, CellNumberText(Scan.SCANSTEPTIME, 4), ResText(Res::RptSeconds));
    add(Res::RptScanType, Scan.SCANTYPE.str());
    // Mode 2 decides between two sets of lines: any other mode lists the PSD mode and length here,
    // mode 2 lists the receiving slit size further down. A scan never shows both.
    if (Scan.PSDMODE != 2) {
        add(Res::RptPsdMode, PSDModeText(Scan.PSDMODE));
        add(Res::RptPsdLength, CellNumberText(Scan.PSDLENGTH, 2), u);
    }
    add(Res::RptOffset, CellNumberText(Scan.OFFSET, 4), u);
    // The step axis lines take the unit of the second axis, not u.
    if (Scan.SECONDSCANAXIS != saNone) {
        add(Res::RptMeasurementStepAxis, ScanAxisName(Scan.SECONDSCANAXIS));
        add(Res::RptStepAxisValue, CellNumberText(Scan.STEPAXISVALUE, 4), ScanAxisUnit(Scan.SECONDSCANAXIS));
    }
    // Any type other than 0 counts as automatic and shows the irradiated length; type 0 shows the
    // slit size in its place.
    const bool automatic = Scan.DIVSLITTYPE != 0;
    add(Res::RptDivergenceSlitType, ResText(automatic ? Res::RptAutomatic : Res::RptFixed));
    if (automatic) add(Res::RptIrradiatedLength, CellNumberText(Scan.IRRADIATEDLENGTH, 2), ResText(Res::RptMillimetres));
    else add(Res::RptDivergenceSlitSize, CellNumberText(Scan.DIVSLIT, 4), ResText(Res::RptDegrees));
    add(Res::RptSpecimenLength, CellNumberText(Scan.SAMPLELENGTH, 2), ResText(Res::RptMillimetres));
    if (Scan.PSDMODE == 2) add(Res::RptReceivingSlitSize, CellNumberText(Scan.RECSLIT, 4), ResText(Res::RptMillimetres));
    // A temperature the user took away has an empty value: its line is left out like the other
    // values a scan does not have.
    if (TemperatureGiven(Scan.TEMPERATURE))
        add(Res::RptMeasurementTemperature, CellNumberText(Scan.TEMPERATURE, 2), ResText(Res::RptCelsius));
    add(Res::RptAnodeMaterial, AnodeMeterialToName(Scan.ANODEMATERIAL));
    if (notBlank(Scan.GENERATORSET)) add(Res::RptGeneratorSettings, Scan.GENERATORSET.str());
    if (notBlank(Scan.DIFFRTYPE)) add(Res::RptDiffractometerType, Scan.DIFFRTYPE.str());
    // A negative number means that none is given; 0 is shown.
    if (Scan.DIFFRNUMBER >= 0) add(Res::RptDiffractometerNumber, std::to_string(Scan.DIFFRNUMBER));
    add(Res::RptGoniometerRadius, CellNumberText(Scan.GONIORADIUS, 2), ResText(Res::RptMillimetres));
    add(Res::RptDistFocusDivSlit, CellNumberText(Scan.DISTFOCDIVSLIT, 2), ResText(Res::RptMillimetres));
    add(Res::RptIncidentBeamMonochromator, BoolToYesNoStr(Scan.PRIMMONOCHROM));
    add(Res::RptSpinning, BoolToYesNoStr(Scan.SPINNING));
    return lines;
}

// ---- Pictures -------------------------------------------------------------------------------------------

int MainReportPictureHeight(int HeightRatio) {
    // A ratio above 100 is treated as 100, so the result stays within 0 to 385. std::nearbyint
    // follows the current rounding mode, by default to the nearest with ties to even: a ratio of
    // 50 gives 192.5 and so 192.
    if (HeightRatio <= 0) return 0;
    return static_cast<int>(std::nearbyint(std::min(HeightRatio, 100) / 100.0 * kReportPictureHeight));
}

int AdditionalReportPictureHeight(int HeightRatio) {
    // Mirrors the main picture: a ratio of 100 or more gives 0, a negative one counts as 0 and
    // gives the full 385. The share is rounded by itself and not taken as the rest of the main
    // height.
    if (HeightRatio >= 100) return 0;
    return static_cast<int>(std::nearbyint((100 - std::max(HeightRatio, 0)) / 100.0 * kReportPictureHeight));
}

// ---- The report -------------------------------------------------------------------------------------------

TReportSequence BuildReportSequence(const TPSReportSettings& Definition, const ReportInput& Input,
                                    const ReportBuildOptions& Options, ReportLog& Log) {
    TReportSequence sequence;
    Builder builder(Input, Options, Log);
    // The user's stop is asked before each item and once they are all made: a stopped report
    // writes, prints and shows nothing.
    const auto stopWhenAsked = [&Input] {
        // StopRequested may be unset, in which case the run cannot be stopped from here.
        if (Input.StopRequested && Input.StopRequested()) throw OperationStopped();
    };
    for (int i = 0; i < Definition.GetReportItemCount(); ++i) {
        stopWhenAsked();
        const TReportItem item = Definition.GetReportItem(i);
        // Skipped before anything is added, so a blank item leaves neither a bookmark nor a log
        // line.
        if (Trim(item.ActionName).empty()) continue;
        TReportSequenceItem out;
        // Only the Word form carries bookmarks; rich-text items leave the field as it was
        // constructed.
        if (Options.Form == ReportForm::Word) out.Bookmark = item.BookmarkName;
        try {
            // Converted inside the try block, so that an unknown action name is logged like any
            // other failure of the item.
            const EnmReportAction kind = StrToReportAction(item.ActionName);
            builder.Item(kind, item.ParameterSetName, out.Blocks);
        } catch (const OperationStopped&) {
            // Passed on ahead of the general handler, so that a stop raised inside an item ends
            // the run and is not logged as a failure of that item.
            throw;
        } catch (const std::exception& e) {
            // A name the generators do not know, or data that do not convert: this item is left
            // out, the others are written.
            Log.Fail("\"" + item.ActionName + "\" " + ResText(Res::RptItemNotExecuted) + ", " + e.what());
        }
        // Reached after a logged failure as well: the item then holds the blocks appended before
        // the exception, such as a rich-text heading. Items that produced no blocks are also kept,
        // in Word with their bookmark.
        sequence.Items.push_back(std::move(out));
    }
    // Catches a stop asked for during the last item, which the check at the top of the loop would
    // no longer see.
    stopWhenAsked();
    return sequence;
}

}  // namespace qv
