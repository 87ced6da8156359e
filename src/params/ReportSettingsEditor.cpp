/*
 * Carries the editing rules of a report definition and of its save-as choice. Fill turns the items
 * of a definition into grid rows, the row commands rearrange them, and Items turns the rows back
 * into items; action names become captions on the way in and are looked up again on the way out. A
 * new row starts at a node of BuildReportItemTree, gets its caption and set name from ItemOfNode
 * and is placed by Insert. Insert does not check the bookmark, so it should first have passed
 * AcceptedBookmark.
 */
#include "params/ReportSettingsEditor.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/StringUtil.h"
#include "params/ColParameterSet.h"

namespace qv {

namespace {

bool HasBookmark(const std::vector<ReportGridRow>& rows, std::string_view name) {
    return std::any_of(rows.begin(), rows.end(), [&](const ReportGridRow& r) { return SameText(r.Bookmark, name); });
}

// Number is left out on purpose: it belongs to the position in the grid, not to the item that
// moves.
void SwapContents(ReportGridRow& a, ReportGridRow& b) {
    std::swap(a.Caption, b.Caption);
    std::swap(a.SetName, b.SetName);
    std::swap(a.Bookmark, b.Bookmark);
}

CharSet PrintableWithout(std::string_view excluded) {
    CharSet set;
    for (int c = 32; c <= 126; ++c) set.set(static_cast<std::size_t>(c));
    // The cast keeps a char with a negative value from turning into a huge bit index.
    for (char c : excluded) set.reset(static_cast<unsigned char>(c));
    return set;
}

CleanedText Clean(const CharSet& chars, std::string_view text, int caret) {
    CleanedText result{KeepCharsInSet(chars, text), caret, false};
    // Filtering can only drop characters, so an equal length means an unchanged text.
    if (result.Text.size() != text.size()) {
        result.Changed = true;
        // The caret goes back by one however many characters were dropped, then is held within the
        // new text: "a:b" with the caret at 2 becomes "ab" with the caret at 1.
        result.Caret = std::max(0, std::min(caret - 1, static_cast<int>(result.Text.size())));
    }
    return result;
}

bool CaseLess(const std::string& a, const std::string& b) {
    const std::string la = LowerCase(a), lb = LowerCase(b);
    // Names that differ only in case fall back to an exact comparison, which gives them a fixed
    // order: "ABC" comes before "abc".
    return la != lb ? la < lb : a < b;
}

}  // namespace

void ReportItemGrid::Fill(const TPSReportSettings& Set, const std::function<std::string(const std::string&)>& CaptionOf) {
    const int count = Set.GetReportItemCount();
    // At least one row is made even for a definition without items, since IsEmpty and Insert rely
    // on row 0 being there.
    rows_.assign(static_cast<std::size_t>(std::max(1, count)), ReportGridRow{});
    for (int i = 0; i < count; ++i) {
        const TReportItem item = Set.GetReportItem(i);
        ReportGridRow& row = rows_[static_cast<std::size_t>(i)];
        row.Caption = Trim(CaptionOf ? CaptionOf(item.ActionName) : std::string());
        // The number follows the item's position, so an unknown action leaves a gap: with the
        // second of three unknown, the rows show "1", nothing and "3".
        if (!row.Caption.empty()) row.Number = std::to_string(i + 1);
        row.SetName = Trim(item.ParameterSetName);
        row.Bookmark = Trim(item.BookmarkName);
    }
}

std::string ReportItemGrid::ProposedBookmark() const {
    // Three rows start the search at 4; if a row already holds "bookmark4", the proposal is
    // "Bookmark5".
    int n = IsEmpty() ? 1 : Count() + 1;
    while (HasBookmark(rows_, "Bookmark" + std::to_string(n))) ++n;
    return "Bookmark" + std::to_string(n);
}

std::optional<std::string> ReportItemGrid::AcceptedBookmark(std::string_view Answer) const {
    std::string name = Trim(Answer);
    // Trimming takes off outer blanks only, so " Mark1 " is accepted as "Mark1" while "My Mark" is
    // refused.
    if (name.empty() || name.find(' ') != std::string::npos || HasBookmark(rows_, name)) return std::nullopt;
    return name;
}

int ReportItemGrid::Insert(int Current, const std::string& Caption, const std::string& SetName,
                           const std::string& Bookmark) {
    if (IsEmpty()) {
        rows_[0] = ReportGridRow{"1", Caption, SetName, Bookmark};
        return 0;
    }
    rows_.push_back(ReportGridRow{std::to_string(Count() + 1), Caption, SetName, Bookmark});
    // Count already includes the appended row. With three rows and Current 0, the new contents
    // start at index 3 and are swapped up to index 1, while the numbers still read 1 to 4. A
    // Current of -1 inserts at the top, and one past the end leaves the item last.
    const int target = std::clamp(Current + 1, 0, Count() - 1);
    // The new contents bubble up to just below the current row; the numbers stay.
    for (int r = Count() - 1; r > target; --r)
        SwapContents(rows_[static_cast<std::size_t>(r)], rows_[static_cast<std::size_t>(r - 1)]);
    return target;
}

void ReportItemGrid::DeleteRows(int First, int Count_) {
    if (First < 0 || First >= Count() || Count_ <= 0) return;
    // First stays put because the next row to delete moves up into it. With rows A, B, C, First 1
    // and a count of 5, B and C go, and the loop stops once First reaches the shrunken end.
    for (int n = 0; n < Count_ && First < Count(); ++n) {
        for (int r = First; r + 1 < Count(); ++r) {
            auto& row = rows_[static_cast<std::size_t>(r)];
            const auto& below = rows_[static_cast<std::size_t>(r + 1)];
            // Number is not copied, so dropping the last row afterwards leaves the numbering
            // without a gap.
            row.Caption = below.Caption;
            row.SetName = below.SetName;
            row.Bookmark = below.Bookmark;
        }
        if (Count() < 2)
            rows_[0] = ReportGridRow{};
        else
            rows_.pop_back();
    }
}

int ReportItemGrid::MoveUp(int Row) {
    // CanMoveUp tests only the lower bound, so the upper one is tested here; MoveDown has the
    // opposite case. A refused move returns Row unchanged.
    if (!CanMoveUp(Row) || Row >= Count()) return Row;
    SwapContents(rows_[static_cast<std::size_t>(Row)], rows_[static_cast<std::size_t>(Row - 1)]);
    return Row - 1;
}

int ReportItemGrid::MoveDown(int Row) {
    if (Row < 0 || !CanMoveDown(Row)) return Row;
    SwapContents(rows_[static_cast<std::size_t>(Row)], rows_[static_cast<std::size_t>(Row + 1)]);
    return Row + 1;
}

void ReportItemGrid::DragRow(int From, int To) {
    if (From < 0 || From >= Count() || To < 0 || To >= Count()) return;
    // The row is copied before erase destroys it. To is its final index: dragging row 0 of A, B,
    // C, D to 2 gives B, C, A, D.
    ReportGridRow moved = rows_[static_cast<std::size_t>(From)];
    rows_.erase(rows_.begin() + From);
    rows_.insert(rows_.begin() + To, moved);
    // Whole rows travel here, numbers included, unlike in SwapContents, so the numbers have to be
    // rewritten.
    for (int r = 0; r < Count(); ++r) rows_[static_cast<std::size_t>(r)].Number = std::to_string(r + 1);
}

TReportItems ReportItemGrid::Items(const std::function<std::string(const std::string&)>& ActionOf) const {
    TReportItems items;
    for (const ReportGridRow& row : rows_) {
        TReportItem item;
        // A row keeps only the caption of its action, so ActionOf has to reverse the CaptionOf
        // given to Fill.
        item.ActionName = ActionOf ? ActionOf(row.Caption) : std::string();
        item.ParameterSetName = row.SetName;
        item.BookmarkName = row.Bookmark;
        items.push_back(item);
    }
    return items;
}

std::vector<ReportTreeNode> BuildReportItemTree(
    const std::vector<ActionDescriptor>& Actions,
    const std::function<TDynamicStringarray(const ActionDescriptor&)>& SetNamesOf) {
    // The order of this table does not show, because the tree is sorted by caption at the end. A
    // name without a matching action gives no node.
    static constexpr const char* kItemActions[] = {
        "actConfigurePeakList", "actConfigurePatternList", "actConfigureCandidateList", "actConfigureScanList",
        "actConfigureAnchorScanList", "actReportHistory", "actPrintGraphics", "actReportMeasParameters"};
    std::vector<ReportTreeNode> tree;
    for (const char* name : kItemActions) {
        const auto it = std::find_if(Actions.begin(), Actions.end(), [&](const ActionDescriptor& a) { return a.Name == name; });
        if (it == Actions.end()) continue;
        ReportTreeNode node;
        node.Caption = it->Caption;
        node.ActionName = it->Name;
        // HasSets stays true even when no names can be fetched, so ItemOfNode still offers
        // "Default" for such a node.
        node.HasSets = !it->ColPSName.empty();
        if (node.HasSets && SetNamesOf) {
            node.Sets = SetNamesOf(*it);
            std::sort(node.Sets.begin(), node.Sets.end(), CaseLess);
        }
        tree.push_back(std::move(node));
    }
    std::sort(tree.begin(), tree.end(),
              [](const ReportTreeNode& a, const ReportTreeNode& b) { return CaseLess(a.Caption, b.Caption); });
    return tree;
}

TDynamicStringarray StoredSetNamesOf(const SettingsStore& Store, const TUserSettings& Settings, const ActionDescriptor& Action) {
    // A class registered under the action's name takes precedence over one registered under the
    // collection name.
    const ColParameterSetClass* cls = TColParameterSet::FindCollectionClass(Action.Name);
    if (!cls) cls = TColParameterSet::FindCollectionClass(Action.ColPSName);
    if (!cls) return {};
    return cls->Create(Store, Settings)->GetNames();
}

InsertedItem ItemOfNode(const ReportTreeNode& Node, const std::string* SetName) {
    if (SetName) return {Node.Caption, *SetName};
    return {Node.Caption, Node.HasSets ? std::string("Default") : std::string()};
}

TDynamicStringarray SaveAsComboNames(const TDynamicStringarray& Names) {
    TDynamicStringarray list;
    for (const std::string& n : Names)
        if (!SameText(n, "Untitled")) list.push_back(n);
    std::sort(list.begin(), list.end(), CaseLess);
    return list;
}

std::string SaveAsComboChoice(const TDynamicStringarray& ComboNames, const std::string& Wanted) {
    // The spelling of the list is returned, not that of Wanted; the fallback is not checked
    // against the list.
    for (const std::string& n : ComboNames)
        if (SameText(n, Wanted)) return n;
    return "Default";
}

CleanedText CleanReportDescription(std::string_view Text, int Caret) {
    // The set is built once, on the first call. All three filters drop ";", because that character
    // ends a field in the stored value text of a report definition.
    static const CharSet chars = PrintableWithout("*/:;<=>?\\|`");
    return Clean(chars, Text, Caret);
}

CleanedText CleanReportPath(std::string_view Text, int Caret) {
    static const CharSet chars = PrintableWithout("*;<=>?\\|`");
    return Clean(chars, Text, Caret);
}

CleanedText CleanReportFileName(std::string_view Text, int Caret) {
    static const CharSet chars = PrintableWithout("*/;<=>?|`");
    return Clean(chars, Text, Caret);
}

std::string WordTemplateFilter() {
    return "Word-Processor Templates (*.ott *.odt *.dotx *.docx *.OTT *.ODT *.DOTX *.DOCX)";
}

}  // namespace qv
