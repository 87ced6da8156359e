#pragma once
// List layouts: what each list pane of a document window shows (which columns, in which order
// and how wide, and whether the grid draws its lines), and for the reports of a list the row limit
// and, for the candidate list, the sort column and direction. Five kinds built as one family:
//
//   set class           collection class       columns                 own fields after the base
//   TPSPeakList         TColPSPeakList         EnmPeakListEntry        Items, grid lines, MaxRowsMode, MaxRows
//   TPSScanList         TColPSScanList         EnmScanListEntry        Items, grid lines
//   TPSPatternList      TColPSPatternList      EnmPatternListEntry     Items, grid lines, MaxRowsMode, MaxRows
//   TPSAnchorScanList   TColPSAnchorScanList   EnmAnchorListEntry      Items, grid lines, MaxRowsMode, MaxRows
//   TPSCandidateList    TColPSCandidateList    EnmCandidateListEntry   Items, grid lines, MaxRowsMode, MaxRows,
//                                                                      SortEntry, SortAscending
//
// Value text after time and editor: HorzGridLines; VertGridLines; then MaxRowsMode; MaxRows (all
// but the scan list); then SortEntry; SortAscending (candidate list); then one pair Entry; Width
// per column. An entry is written as its ordinal. The loaders are guarded: a text that does not
// read, a column ordinal outside its enumeration among them, gives the default set and the
// kind's load error.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Conversion.h"
#include "core/DocumentRecords.h"
#include "core/EnumTables.h"
#include "core/Enums.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"

namespace qv {

// ---- Default column widths ------------------------------------------------------------------------

// N widths of 100, except the listed (column, width) pairs.
template <std::size_t N>
constexpr std::array<std::int32_t, N> ListDefaultWidths(std::initializer_list<std::pair<int, std::int32_t>> exceptions) {
    std::array<std::int32_t, N> widths{};
    widths.fill(100);
    for (const auto& [entry, width] : exceptions) widths[static_cast<std::size_t>(entry)] = width;
    return widths;
}

inline constexpr auto PeakListDefaultWidths = ListDefaultWidths<kPeakListEntryCount>({});
inline constexpr auto ScanListDefaultWidths = ListDefaultWidths<kScanListEntryCount>({{seVisible, 30}});
inline constexpr auto PatternListDefaultWidths = ListDefaultWidths<kPatternListEntryCount>(
    {{leMatchedPeaks, 30}, {leQualityMark, 30}, {leStrongUnmatchedPeaks, 35}, {leTotalPeaks, 19}, {leVisible, 30}});
inline constexpr auto AnchorScanListDefaultWidths = ListDefaultWidths<kAnchorListEntryCount>({});
inline constexpr auto CandidateListDefaultWidths = ListDefaultWidths<kCandidateListEntryCount>(
    {{ceMatchedPeaks, 30}, {ceNewMatchedPeaks, 35}, {ceQualityMark, 30}, {ceStrongUnmatchedPeaks, 35}, {ceTotalPeaks, 19}});

// ---- What the five kinds differ in ------------------------------------------------------------------

struct PeakListLayout {
    using Item = TPeakListItem;
    using Entry = EnmPeakListEntry;
    static constexpr int kEntryCount = kPeakListEntryCount;
    static constexpr const auto& kDefaultWidths = PeakListDefaultWidths;
    static constexpr Res kKind = Res::PeakListParameterSet;
    static std::string EntryName(Entry entry) { return PeakListEntryName(entry); }
};
struct ScanListLayout {
    using Item = TScanListItem;
    using Entry = EnmScanListEntry;
    static constexpr int kEntryCount = kScanListEntryCount;
    static constexpr const auto& kDefaultWidths = ScanListDefaultWidths;
    static constexpr Res kKind = Res::ScanListParameterSet;
    static std::string EntryName(Entry entry) { return ScanListEntryName(entry); }
};
struct PatternListLayout {
    using Item = TPatternListItem;
    using Entry = EnmPatternListEntry;
    static constexpr int kEntryCount = kPatternListEntryCount;
    static constexpr const auto& kDefaultWidths = PatternListDefaultWidths;
    static constexpr Res kKind = Res::PatternListParameterSet;
    static std::string EntryName(Entry entry) { return PatternListEntryName(entry); }
};
struct AnchorScanListLayout {
    using Item = TAnchorScanListItem;
    using Entry = EnmAnchorListEntry;
    static constexpr int kEntryCount = kAnchorListEntryCount;
    static constexpr const auto& kDefaultWidths = AnchorScanListDefaultWidths;
    static constexpr Res kKind = Res::AnchorScanListParameterSet;
    static std::string EntryName(Entry entry) { return AnchorListEntryName(entry); }
};
struct CandidateListLayout {
    using Item = TCandidateListItem;
    using Entry = EnmCandidateListEntry;
    static constexpr int kEntryCount = kCandidateListEntryCount;
    static constexpr const auto& kDefaultWidths = CandidateListDefaultWidths;
    static constexpr Res kKind = Res::CandidateListParameterSet;
    static std::string EntryName(Entry entry) { return CandidateListEntryName(entry); }
};

// ---- The set classes ----------------------------------------------------------------------------------

// What every list-layout set has: the columns and the two grid-line flags. Derived is the set
// class itself.
template <class Derived, class Layout>
class ListLayoutSet : public TParameterSet {
public:
    using Item = typename Layout::Item;
    using Entry = typename Layout::Entry;
    using LayoutType = Layout;

    // The guarded loader.
    static std::unique_ptr<Derived> CreateFromString(const std::string& Name, const std::string& ValueText) {
        return LoadGuarded<Derived>(Name, ValueText);
    }
    // The loader without the guard. The columns are read pair by pair from their first field
    // until a field is empty; a pair without its width raises.
    static std::unique_ptr<Derived> ReadFromString(const std::string& Name, const std::string& ValueText) {
        auto set = std::make_unique<Derived>();
        ListLayoutSet& read = *set;
        read.Name = Name;
        const ValueFields fields(ValueText);
        read.ModificationTime = fields.DateTime(1);
        read.ModificationEditor = fields.String(2);
        read.HorzGridLines = fields.Boolean(3);
        read.VertGridLines = fields.Boolean(4);
        const int firstPair = read.ReadOwnFields(fields);
        read.items_.clear();
        for (int d = firstPair; !fields.String(d).empty(); d += 2) {
            const Entry entry = ToEntry(fields.Integer(d));
            read.items_.push_back(Item{fields.Integer(d + 1), entry});
        }
        return set;
    }
    static std::string KindText() { return ResText(Layout::kKind); }

    // "Visible columns", the grid-line flags, the kind's own items, the modification stamp; the
    // values quoted.
    std::string GetInfo() const override {
        std::string columns;
        for (const Item& item : items_) columns += (columns.empty() ? "" : ", ") + Layout::EntryName(item.Entry);
        const std::string info = ResText(Res::VisibleColumns) + " = " + columns + ";" + ResText(Res::HorizontalGridLines) +
                                 " = " + BoolToYesNoStr(HorzGridLines) + ";" + ResText(Res::VerticalGridLines) + " = " +
                                 BoolToYesNoStr(VertGridLines) + ";" + OwnInfo() + ModificationInfo();
        return QuoteParameterValues(info);
    }
    std::string GetParameterValues() const override {
        std::string text = BaseValueText();
        AppendBoolField(text, HorzGridLines);
        AppendBoolField(text, VertGridLines);
        AppendOwnFields(text);
        for (const Item& item : items_) {
            AppendIntField(text, item.Entry);
            AppendIntField(text, item.Width);
        }
        return text;
    }
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override {
        auto copy = std::make_unique<Derived>(static_cast<const Derived&>(*this));
        copy->Name = Name;
        return copy;
    }

    int GetItemCount() const { return static_cast<int>(items_.size()); }
    // Column Index (0-based); an index outside the columns fails an assertion.
    Item GetItem(int Index) const {
        QV_ASSERT(Index >= 0 && Index < GetItemCount(), "GetItem: Index out of range");
        return items_[static_cast<std::size_t>(Index)];
    }
    // Keeps the first columns and adds zeroed ones.
    void SetItemCount(int N) {
        QV_ASSERT(N >= 0, "SetItemCount: Count out of range");
        items_.resize(static_cast<std::size_t>(N));
    }
    void SetItem(int Index, const Item& Value) {
        QV_ASSERT(Index >= 0 && Index < GetItemCount(), "SetItem: Index out of range");
        items_[static_cast<std::size_t>(Index)] = Value;
    }
    bool HasEntry(Entry Value) const { return IndexOfEntry(Value) >= 0; }
    // The index of the last column showing Value; -1 when none does.
    int IndexOfEntry(Entry Value) const {
        for (int i = GetItemCount() - 1; i >= 0; --i)
            if (items_[static_cast<std::size_t>(i)].Entry == Value) return i;
        return -1;
    }

    bool HorzGridLines = true;
    bool VertGridLines = true;

protected:
    // The fields between the grid-line flags and the columns: read them and return the field of
    // the first column; write them; describe them.
    virtual int ReadOwnFields(const ValueFields&) { return 5; }
    virtual void AppendOwnFields(std::string&) const {}
    virtual std::string OwnInfo() const { return {}; }

    // The columns with their default widths.
    void SetDefaultColumns(std::initializer_list<Entry> entries) {
        items_.clear();
        for (Entry entry : entries) items_.push_back(Item{Layout::kDefaultWidths[entry], entry});
    }
    // A stored ordinal outside the enumeration does not read.
    static Entry ToEntry(std::int32_t ordinal) {
        if (ordinal < 0 || ordinal >= Layout::kEntryCount)
            throw ConvertError("'" + IntToStr(ordinal) + "' is not a column of the list");
        return static_cast<Entry>(ordinal);
    }

    std::vector<Item> items_;  // the visible columns, left to right
};

// The kinds whose reports print at most MaxRows rows when MaxRowsMode is set.
template <class Derived, class Layout>
class ListLayoutSetWithMaxRows : public ListLayoutSet<Derived, Layout> {
public:
    bool MaxRowsMode = false;
    std::int32_t MaxRows = 0;

protected:
    int ReadOwnFields(const ValueFields& fields) override {
        MaxRowsMode = fields.Boolean(5);
        MaxRows = fields.Integer(6);
        return 7;
    }
    void AppendOwnFields(std::string& text) const override {
        AppendBoolField(text, MaxRowsMode);
        AppendIntField(text, MaxRows);
    }
    // "Maximum rows" and, when it is set, "Maximum number of rows".
    std::string OwnInfo() const override {
        std::string info = ResText(Res::MaximumRows) + " = " + BoolToYesNoStr(MaxRowsMode) + ";";
        if (MaxRowsMode) info += ResText(Res::MaximumNumberOfRows) + " = " + IntToStr(MaxRows) + ";";
        return info;
    }
};

class TPSPeakList final : public ListLayoutSetWithMaxRows<TPSPeakList, PeakListLayout> {
public:
    // 2Theta, height, FWHM, d-spacing, relative intensity; grid lines; no row limit (100).
    TPSPeakList();
};

class TPSScanList final : public ListLayoutSet<TPSScanList, ScanListLayout> {
public:
    // Visible, file name, start, end, step size, date and time; grid lines.
    TPSScanList();
};

class TPSPatternList final : public ListLayoutSetWithMaxRows<TPSPatternList, PatternListLayout> {
public:
    // Visible, reference code, score, compound name, displacement, scale factor, chemical
    // formula; grid lines; at most 30 rows.
    TPSPatternList();
};

class TPSAnchorScanList final : public ListLayoutSetWithMaxRows<TPSAnchorScanList, AnchorScanListLayout> {
public:
    // Angle, observed, calculated and background intensity; grid lines; at most 200 rows.
    TPSAnchorScanList();
};

class TPSCandidateList final : public ListLayoutSetWithMaxRows<TPSCandidateList, CandidateListLayout> {
public:
    // Reference code, score, compound name, displacement, scale factor, total, matched, newly
    // matched and strong unmatched peaks, chemical formula; grid lines; at most 50 rows; sorted
    // by score, descending.
    TPSCandidateList();

    bool SortAscending = false;
    EnmCandidateListEntry SortEntry = ceScore;

protected:
    int ReadOwnFields(const ValueFields& fields) override;
    void AppendOwnFields(std::string& text) const override;
    std::string OwnInfo() const override;
};

// ---- The collection classes --------------------------------------------------------------------------

// Read accessors of the current set.
template <class Derived, class SetT>
class ListLayoutCollection : public ParameterSetCollection<Derived, SetT> {
public:
    using ParameterSetCollection<Derived, SetT>::ParameterSetCollection;
    int GetItemCount() const { return this->Current().GetItemCount(); }
    typename SetT::Item GetItem(int Index) const { return this->Current().GetItem(Index); }
    bool GetHorzGridLines() const { return this->Current().HorzGridLines; }
    bool GetVertGridLines() const { return this->Current().VertGridLines; }
};

template <class Derived, class SetT>
class ListLayoutCollectionWithMaxRows : public ListLayoutCollection<Derived, SetT> {
public:
    using ListLayoutCollection<Derived, SetT>::ListLayoutCollection;
    bool GetMaxRowsMode() const { return this->Current().MaxRowsMode; }
    std::int32_t GetMaxRows() const { return this->Current().MaxRows; }
};

class TColPSPeakList final : public ListLayoutCollectionWithMaxRows<TColPSPeakList, TPSPeakList> {
public:
    using ListLayoutCollectionWithMaxRows::ListLayoutCollectionWithMaxRows;
    static constexpr const char* kClassName = "TColPSPeakList";
};

class TColPSScanList final : public ListLayoutCollection<TColPSScanList, TPSScanList> {
public:
    using ListLayoutCollection::ListLayoutCollection;
    static constexpr const char* kClassName = "TColPSScanList";
};

class TColPSPatternList final : public ListLayoutCollectionWithMaxRows<TColPSPatternList, TPSPatternList> {
public:
    using ListLayoutCollectionWithMaxRows::ListLayoutCollectionWithMaxRows;
    static constexpr const char* kClassName = "TColPSPatternList";
};

class TColPSAnchorScanList final : public ListLayoutCollectionWithMaxRows<TColPSAnchorScanList, TPSAnchorScanList> {
public:
    using ListLayoutCollectionWithMaxRows::ListLayoutCollectionWithMaxRows;
    static constexpr const char* kClassName = "TColPSAnchorScanList";
};

class TColPSCandidateList final : public ListLayoutCollectionWithMaxRows<TColPSCandidateList, TPSCandidateList> {
public:
    using ListLayoutCollectionWithMaxRows::ListLayoutCollectionWithMaxRows;
    static constexpr const char* kClassName = "TColPSCandidateList";
    EnmCandidateListEntry GetSortEntry() const { return Current().SortEntry; }
    bool GetSortAscending() const { return Current().SortAscending; }
};

}  // namespace qv
