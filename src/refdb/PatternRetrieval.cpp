/*
 * Turns typed reference codes into one normalised form, deletes a pattern by such a code, gathers
 * codes by text search and steps through the matching rows of a list. Two checkers, a strict one
 * for deleting and a wider one for retrieving, return a code or a warning; the dialog models show
 * that warning and store the code. The text search maps field and whole/part choice to a kind
 * number through one table, and that number picks the database query. The row search keeps its
 * position, last hit and a changed flag between calls, so each search depends on the calls before
 * it.
 */
#include "refdb/PatternRetrieval.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Subsets.h"

namespace qv {

namespace {

// Zeros go in front until Width is reached; longer text comes back uncut, so callers must check
// for groups that are too long themselves.
std::string PadLeft(std::string_view Text, std::size_t Width) {
    std::string s(Text);
    if (s.size() < Width) s.insert(0, Width - s.size(), '0');
    return s;
}

// Empty text passes, so callers have to deal with it separately.
bool OnlyDigitsAndHyphens(std::string_view Text) {
    return std::all_of(Text.begin(), Text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// A refusal carries an empty Code, which is how ValidateReferenceCode ends up clearing its
// ReferenceCode.
TypedCode Refused(std::string Warning) { return {false, {}, std::move(Warning)}; }
TypedCode NotValidCode(std::string_view Text) { return Refused(std::string(Text) + " " + ResText(Res::RpdNotValidCode)); }
// Pads the groups to 2, 3 and 4 digits: "0", "2" and "318" give "00-002-0318". The lengths must
// have been checked before, as padding does not shorten.
TypedCode JoinedCode(const std::string& P1, const std::string& P2, const std::string& P3) {
    return {true, PadLeft(P1, 2) + "-" + PadLeft(P2, 3) + "-" + PadLeft(P3, 4), {}};
}

// The text before, between and after the first two "-".
void SplitAtHyphens(std::string_view Text, std::string& P1, std::string& P2, std::string& P3) {
    // The text must hold at least one "-", which both callers make sure of by counting first. With
    // a single one, the rest of the text goes to P2 and P3 is emptied: "5-490" gives "5", "490"
    // and "".
    const std::size_t first = Text.find('-');
    const std::size_t second = Text.find('-', first + 1);
    P1 = std::string(Text.substr(0, first));
    if (second == std::string_view::npos) {
        P2 = std::string(Text.substr(first + 1));
        P3.clear();
    } else {
        P2 = std::string(Text.substr(first + 1, second - first - 1));
        P3 = std::string(Text.substr(second + 1));
    }
}

}  // namespace

// ---- Typed reference codes -----------------------------------------------------------------------

TypedCode CheckDeleteEntry(std::string_view Text) {
    // Has to come first, because front() and back() below may not be called on empty text.
    if (Text.empty()) return Refused(ResText(Res::RpdNoCodeGiven));
    const auto hyphens = std::count(Text.begin(), Text.end(), '-');
    if (hyphens > 2) return Refused(ResText(Res::RpdTwoHyphens));
    if (Text.front() == '-' || Text.back() == '-')
        return Refused(std::string(Text) + " " + ResText(Res::RpdNotValidPdfNumber));
    // Pasted text may hold more than the edit lets the user type.
    if (!OnlyDigitsAndHyphens(Text)) return NotValidCode(Text);
    if (hyphens == 2) {
        std::string p1, p2, p3;
        // Groups may be short but not empty here: "0-2-318" becomes "00-002-0318", while "0--318"
        // is refused.
        SplitAtHyphens(Text, p1, p2, p3);
        if (p1.empty() || p1.size() > 2 || p2.empty() || p2.size() > 3 || p3.empty() || p3.size() > 4)
            return NotValidCode(Text);
        return JoinedCode(p1, p2, p3);
    }
    // A single "-" stands for no code of the database (old numbers are not deleted by them).
    if (hyphens == 1 || Text.size() != 9) return NotValidCode(Text);
    // Nine digits are cut 2, 3 and 4: "000020318" gives "00-002-0318".
    return JoinedCode(std::string(Text.substr(0, 2)), std::string(Text.substr(2, 3)), std::string(Text.substr(5, 4)));
}

TypedCode CheckTypedReferenceCode(std::string_view Text) {
    const auto hyphens = std::count(Text.begin(), Text.end(), '-');
    if (hyphens > 2) return Refused(ResText(Res::RpdTwoHyphens));
    // The empty test protects front() and back(). Empty text runs on to the length cases below,
    // matches neither six nor nine, and is refused there.
    if (!Text.empty() && (Text.front() == '-' || Text.back() == '-'))
        return Refused(std::string(Text) + " " + ResText(Res::RpdNotValidPdfNumber));
    if (!OnlyDigitsAndHyphens(Text)) return NotValidCode(Text);
    std::string p1, p2, p3;
    if (hyphens > 0) {
        SplitAtHyphens(Text, p1, p2, p3);
        if (hyphens == 1) {
            // An old PDF number: its two groups become the last two of the code, the first one
            // comes from the old number's conversion.
            p3 = PadLeft(p2, 4);
            // The second group was moved to p3 just before, so p2 can now be overwritten; in the
            // other order it would be lost.
            p2 = PadLeft(p1, 3);
            // Both groups are at least full length after padding, so only groups that are too long
            // are turned away, before the conversion sees them.
            if (p2.size() > 3 || p3.size() > 4) return NotValidCode(Text);
            // For "5-490", p2 is "005" and p3 "0490", so the conversion is given the six digits
            // "050490"; only the first two characters of its result are used.
            p1 = ConvertOldReferenceCode(p2.substr(1) + p3).substr(0, 2);
        }
        p1 = PadLeft(p1, 2);
        p2 = PadLeft(p2, 3);
        p3 = PadLeft(p3, 4);
    } else if (Text.size() == 6) {
        // "050490" splits into "0490" and "05", and the leading zero makes the middle group "005".
        p3 = std::string(Text.substr(2, 4));
        p2 = "0" + std::string(Text.substr(0, 2));
        p1 = ConvertOldReferenceCode(Text).substr(0, 2);
    } else if (Text.size() == 9) {
        p1 = std::string(Text.substr(0, 2));
        p2 = std::string(Text.substr(2, 3));
        p3 = std::string(Text.substr(5, 4));
    } else {
        return NotValidCode(Text);
    }
    if (p1.empty() || p1.size() > 2 || p2.empty() || p2.size() > 3 || p3.empty() || p3.size() > 4)
        return NotValidCode(Text);
    return JoinedCode(p1, p2, p3);
}

bool TfrmDeleteReferencePatternModel::ValidateReferenceCode(std::string_view Text) {
    const TypedCode checked = CheckDeleteEntry(Text);
    // Assigned before the result is looked at, so a refused text also replaces the code of an
    // earlier valid one.
    ReferenceCode = checked.Code;
    if (!checked.Valid) ShowWarning(checked.Warning);
    return checked.Valid;
}

TfrmDeleteReferencePatternModel::Outcome TfrmDeleteReferencePatternModel::Delete(TReferenceDatabase& Database,
                                                                                  std::string_view Text) {
    ReferenceCode.clear();
    if (!ValidateReferenceCode(Text)) return Outcome::StayOpen;
    const std::string question =
        ResText(Res::RpdReallyDelete) + ": " + ReferenceCode + " " + ResText(Res::RpdFromDatabase);
    // Any answer but Yes leaves before the database is touched.
    if (AskQuestion(question, mbYes | mbNo, mbNo) != mbYes) return Outcome::Cancelled;
    // Write access must be set before Open, and it is taken back below. The catch lets control
    // reach that reset after a failed open or delete too; the outcome is then still Closed.
    Database.SetOpenReadOnly(false);
    try {
        Database.Open();
        Database.DeletePattern(ReferenceCode);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    Database.SetOpenReadOnly(true);
    return Outcome::Closed;
}

bool TfrmDeleteReferencePatternModel::AcceptsKey(char Key) {
    return (Key >= '0' && Key <= '9') || Key == '-' || Key == '\t' || Key == '\b';
}

void TfrmSearchByNumberModel::Reset() {
    cells_.assign(2, std::string());
    currentRow_ = 1;
    codes_.clear();
}

// A row past the end grows the grid, with empty rows in between; rows below 1 are ignored.
void TfrmSearchByNumberModel::SetCell(std::int32_t Row, std::string Text) {
    if (Row < 1) return;
    if (Row > RowCount()) cells_.resize(static_cast<std::size_t>(Row));
    cells_[static_cast<std::size_t>(Row - 1)] = std::move(Text);
}

bool TfrmSearchByNumberModel::IsValidNumber(std::string_view Text) {
    const TypedCode checked = CheckTypedReferenceCode(Text);
    if (!checked.Valid) {
        ShowWarning(checked.Warning);
        return false;
    }
    // The typed text is replaced by its normalised form. That form passes the same check
    // unchanged, so a row can be validated again and again.
    SetCell(currentRow_, checked.Code);
    return true;
}

bool TfrmSearchByNumberModel::ValidateAll() {
    bool all = true;
    std::int32_t firstRefused = 0;
    for (std::int32_t r = 1; r <= RowCount(); ++r) {
        // A trimmed copy, so the text being checked stays intact while IsValidNumber overwrites
        // the cell.
        const std::string text = Trim(Cell(r));
        if (text.empty()) continue;
        const std::int32_t keep = currentRow_;
        // IsValidNumber writes to the current row, so that row is pointed at r for the call and
        // put back afterwards.
        currentRow_ = r;
        if (!IsValidNumber(text)) {
            all = false;
            if (firstRefused == 0) firstRefused = r;
        }
        currentRow_ = keep;
    }
    // On a refusal codes_ keeps the list of the last successful check, although rows that passed
    // this time are already normalised.
    if (!all) {
        currentRow_ = firstRefused;
        return false;
    }
    codes_.clear();
    // Codes are taken from the cells, not from the typed text, so they are in normalised form. A
    // code entered in two rows appears twice.
    for (const std::string& cell : cells_)
        if (!Trim(cell).empty()) codes_.push_back(cell);
    return true;
}

std::int32_t TfrmSearchByNumberModel::EmptyRows() const {
    return static_cast<std::int32_t>(
        std::count_if(cells_.begin(), cells_.end(), [](const std::string& c) { return Trim(c).empty(); }));
}

bool TfrmSearchByNumberModel::AppendRowIfNeeded() {
    // After Reset both rows are empty; a valid code in row 1 leaves one empty, so a third row is
    // added.
    if (EmptyRows() >= 2) return false;
    cells_.emplace_back();
    return true;
}

bool TfrmSearchByNumberModel::LeaveCurrentCell() {
    // A current row outside the grid passes, since Cell would throw for it.
    if (currentRow_ < 1 || currentRow_ > RowCount()) return true;
    const std::string text = Trim(Cell(currentRow_));
    if (text.empty()) return true;
    if (!IsValidNumber(text)) return false;
    AppendRowIfNeeded();
    return true;
}

bool TfrmSearchByNumberModel::AcceptsKey(char Key, std::string_view CellText) {
    if (Key == '\t' || Key == '\b') return true;
    // A full code has 2+1+3+1+4 = 11 characters, so a cell that holds one takes no more digits or
    // hyphens.
    if (CellText.size() > 10) return false;
    return (Key >= '0' && Key <= '9') || Key == '-';
}

// ---- Text search -----------------------------------------------------------------------------------

namespace {

struct KindPair {
    TextField Field;
    std::int32_t Whole;
    std::int32_t Part;
};
// Author and journal interleave (8/10 and 9/11), so whole and part cannot be derived by adding
// one. The three lookups below and the switch in FindCodesByText must agree on these numbers.
constexpr KindPair kKinds[] = {
    {TextField::Color, 0, 1},   {TextField::CompoundName, 2, 3}, {TextField::MineralName, 4, 5},
    {TextField::Formula, 6, 7}, {TextField::Author, 8, 10},      {TextField::Journal, 9, 11},
};

}  // namespace

std::int32_t TextSearchKind(TextField Field, bool WholeStrings) {
    for (const KindPair& k : kKinds)
        if (k.Field == Field) return WholeStrings ? k.Whole : k.Part;
    return 5;
}

// Undoes TextSearchKind, which lets the check box switch modes: kind 8 gives Author, and Author
// with part search gives 10. An unknown kind falls back to the mineral name.
TextField TextSearchField(std::int32_t Kind) {
    for (const KindPair& k : kKinds)
        if (k.Whole == Kind || k.Part == Kind) return k.Field;
    return TextField::MineralName;
}

bool TextSearchWhole(std::int32_t Kind) {
    for (const KindPair& k : kKinds)
        if (k.Whole == Kind) return true;
    return false;
}

std::vector<std::string> FindCodesByText(TReferenceDatabase& Database, std::int32_t Kind, const std::string& Text) {
    std::vector<std::string> codes;
    // Runs the first query and returns the pattern it found; an unknown kind throws before any
    // query is made.
    const auto first = [&]() -> TReferencePattern& {
        switch (Kind) {
            case 0: return Database.FindFirstColor(Text);
            case 1: return Database.FindFirstColorSubstring(Text);
            case 2: return Database.FindFirstName(Text);
            case 3: return Database.FindFirstNameSubstring(Text);
            case 4: return Database.FindFirstMineralName(Text);
            case 5: return Database.FindFirstMineralNameSubstring(Text);
            case 6: return Database.FindFirstFormula(Text);
            case 7: return Database.FindFirstFormulaSubstring(Text);
            case 8: return Database.FindFirstAuthor(Text);
            case 9: return Database.FindFirstJournal(Text);
            case 10: return Database.FindFirstAuthorSubstring(Text);
            case 11: return Database.FindFirstJournalSubstring(Text);
            default: throw Exception("Invalid index");
        }
    };
    // The code is read out at once, before FindNext moves the search on.
    codes.push_back(first().GetReferenceCode());
    while (Database.FindNext()) codes.push_back(Database.GetCurrentPattern().GetReferenceCode());
    // unique drops only neighbouring duplicates, so the sort must come first.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

bool TfrmFreeTextSearchModel::ButtonsEnabled(std::string_view Text) { return !Trim(Text).empty(); }

void TfrmFreeTextSearchModel::Commit(std::string_view Text) {
    // Blank text empties the search text but does not enter the history. The history keeps the
    // order of first use and compares exactly, so different case makes a new entry.
    text_ = Trim(Text);
    if (!text_.empty() && std::find(history_.begin(), history_.end(), text_) == history_.end())
        history_.push_back(text_);
}

// ---- Find text in a list -----------------------------------------------------------------------------

bool FindTextModel::RowMatches(const ListGrid& Grid, std::int32_t Row, std::string_view Text, bool CaseSensitive) {
    // Refuses the header row and rows outside the grid, which also guarantees that Grid.front()
    // below exists.
    if (Row < 1 || Row >= static_cast<std::int32_t>(Grid.size())) return false;
    const std::string trimmed = Trim(Text);
    if (trimmed.empty()) return false;
    const auto& header = Grid.front();
    const auto& cells = Grid[static_cast<std::size_t>(Row)];
    const std::string codeHeaders[] = {PatternListEntryAbbreviation(leRefCode),
                                       CandidateListEntryAbbreviation(ceRefCode)};
    for (std::size_t c = 1; c < cells.size(); ++c) {
        // Starts afresh from the typed text for each column, as the rewriting below holds for code
        // columns only.
        std::string text = trimmed;
        const bool codeColumn = c < header.size() && std::find(std::begin(codeHeaders), std::end(codeHeaders),
                                                               header[c]) != std::end(codeHeaders);
        // Both "050490" and "5-490" become "05-0490", which is found at the end of "00-005-0490".
        if (codeColumn && IsOldPDFNumber(text)) {
            // The old number stands for the last seven characters of a reference code.
            const std::size_t hyphen = text.find('-');
            if (hyphen == std::string::npos) {
                text = text.substr(0, 2) + "-" + text.substr(2, 4);
            } else {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%2.2d-%4.4d", std::stoi(text.substr(0, hyphen)),
                              std::stoi(text.substr(hyphen + 1)));
                text = buffer;
            }
        }
        std::string cell = cells[c];
        // Text and cell are both raised to upper case, so neither side's spelling matters.
        if (!CaseSensitive) {
            text = UpperCase1252(text);
            cell = UpperCase1252(cell);
        }
        if (cell.find(text) != std::string::npos) return true;
    }
    return false;
}

void FindTextModel::SetText(std::string Text) {
    // The changed flag makes the next search start again from the origin instead of going on from
    // the last hit.
    text_ = std::move(Text);
    changed_ = true;
}

void FindTextModel::SetOrigin(Origin Value) {
    origin_ = Value;
    changed_ = true;
}

void FindTextModel::SetCaseSensitive(bool Value) {
    caseSensitive_ = Value;
    changed_ = true;
}

std::int32_t FindTextModel::OriginRow() const {
    if (origin_ == Origin::FromTop) return 1;
    // Clamped to 1 so that a selected header, or no selection callback, starts at the first item.
    return CurrentRow ? std::max(CurrentRow(), 1) : 1;
}

void FindTextModel::Shown() {
    position_ = OriginRow();
    // A fresh position is itself searched, and the last hit is then disregarded.
    positionFresh_ = true;
}

void FindTextModel::FindFromCurrentRow() {
    // Takes the row at the time of the click. The origin is set directly rather than through
    // SetOrigin, so this call does not raise the changed flag.
    position_ = CurrentRow ? std::max(CurrentRow(), 1) : 1;
    origin_ = Origin::FromSelectedRow;
    positionFresh_ = true;
    lastHit_ = 0;
}

std::int32_t FindTextModel::FindNext() { return Search(true); }
std::int32_t FindTextModel::FindPrevious() { return Search(false); }

std::int32_t FindTextModel::Search(bool Forward) {
    busy_ = true;
    // Resets both flags on every way out, the "not found" return and exceptions from the callbacks
    // included. Until then Busy() is true, also while SelectRow runs.
    struct Idle {
        FindTextModel& self;
        ~Idle() {
            self.changed_ = false;
            self.busy_ = false;
        }
    } idle{*this};
    const std::string text = Trim(text_);
    if (!text.empty() && std::find(history_.begin(), history_.end(), text) == history_.end())
        history_.push_back(text);
    if (changed_) {
        position_ = OriginRow();
        positionFresh_ = true;
        lastHit_ = 0;
    }
    std::int32_t from = position_;
    // After a hit in row 4 the next search starts at row 5 and the previous one at row 3; without
    // the step the same row would be found again.
    if (!positionFresh_ && lastHit_ > 0) from = Forward ? lastHit_ + 1 : lastHit_ - 1;
    const ListGrid grid = Cells ? Cells() : ListGrid{};
    // An empty grid gives -1, so neither loop runs.
    const auto last = static_cast<std::int32_t>(grid.size()) - 1;
    std::int32_t hit = 0;
    if (Forward) {
        for (std::int32_t r = std::max(from, 1); r <= last && hit == 0; ++r)
            if (RowMatches(grid, r, text, caseSensitive_)) hit = r;
    } else {
        for (std::int32_t r = std::min(from, last); r >= 1 && hit == 0; --r)
            if (RowMatches(grid, r, text, caseSensitive_)) hit = r;
    }
    // A miss leaves position and last hit alone: after a failed FindNext, FindPrevious still
    // starts just above the last hit.
    if (hit == 0) {
        ShowMessage("\"" + text + "\" " + ResText(Res::RpdNotFound));
        return 0;
    }
    // The state is stored before SelectRow, so the callback already finds the new hit in place.
    lastHit_ = hit;
    positionFresh_ = false;
    position_ = hit;
    if (SelectRow) SelectRow(hit);
    return hit;
}

bool FindTextModel::FindPreviousEnabled() const {
    const std::int32_t row = CurrentRow ? CurrentRow() : 0;
    // With a changed setting and the origin at the top, the search would start over at row 1, with
    // nothing above it to find.
    return row >= 2 && !Trim(text_).empty() && !(changed_ && origin_ == Origin::FromTop);
}

bool FindTextModel::FindNextEnabled() const {
    if (Trim(text_).empty()) return false;
    // From the top there is no need to look at the selected row; otherwise a row below it must
    // exist.
    if (origin_ == Origin::FromTop) return true;
    const std::int32_t last = Cells ? static_cast<std::int32_t>(Cells().size()) - 1 : 0;
    const std::int32_t row = CurrentRow ? CurrentRow() : 0;
    return row < last;
}

}  // namespace qv
