#include "controls/GridData.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "controls/NumericText.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"

namespace qv {

// ---- Cell conversions ---------------------------------------------------------------------------

bool TryCellToNumber(std::string_view text, double& value) {
    long double v = 0;
    if (!TryStrToFloat(text, '.', v) && !TryStrToFloat(text, ',', v)) return false;
    value = static_cast<double>(v);
    return true;
}

namespace {

std::string_view Blanks(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

// Splits at any of `separators`; each part must be 1 or more digits.
bool Numbers(std::string_view t, std::string_view separators, std::vector<int>& parts) {
    parts.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = t.find_first_of(separators, from);
        const std::string_view part = t.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        if (part.empty() || part.size() > 4 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        parts.push_back(std::stoi(std::string(part)));
        if (at == std::string_view::npos) return true;
        from = at + 1;
    }
}

bool ParseTime(std::string_view t, double& fraction) {
    t = Blanks(t);
    int shift = -1;  // 0 AM, 12 PM
    if (t.size() > 2) {
        const std::string tail = UpperCase(t.substr(t.size() - 2));
        if (tail == "AM" || tail == "PM") {
            shift = tail == "AM" ? 0 : 12;
            t = Blanks(t.substr(0, t.size() - 2));
        }
    }
    std::vector<int> p;
    if (!Numbers(t, ":", p) || p.size() < 2 || p.size() > 3) return false;
    int hour = p[0];
    const int minute = p[1], second = p.size() > 2 ? p[2] : 0;
    if (shift >= 0) {
        if (hour < 1 || hour > 12) return false;
        hour = hour % 12 + shift;
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return true;
}

bool ParseDate(std::string_view t, double& day) {
    std::vector<int> p;
    int y = 0, m = 0, d = 0;
    if (Numbers(t, "-", p) && p.size() == 3) y = p[0], m = p[1], d = p[2];        // 2008-12-31
    else if (Numbers(t, ".", p) && p.size() == 3) d = p[0], m = p[1], y = p[2];   // 31.12.2008
    else if (Numbers(t, "/", p) && p.size() == 3) m = p[0], d = p[1], y = p[2];   // 12/31/2008
    else return false;
    if (y < 100) y += y < 50 ? 2000 : 1900;
    if (!IsValidDate(y, m, d)) return false;
    day = EncodeDateTime({y, m, d, 0, 0, 0, 0});
    return true;
}

}  // namespace

bool TryCellToTime(std::string_view text, double& value) { return ParseTime(text, value); }

bool TryCellToDateTime(std::string_view text, double& value) {
    text = Blanks(text);
    const std::size_t space = text.find(' ');
    double day = 0, fraction = 0;
    if (!ParseDate(text.substr(0, space), day)) return false;
    if (space != std::string_view::npos && !ParseTime(text.substr(space + 1), fraction)) return false;
    value = day + fraction;
    return true;
}

// ---- GridData --------------------------------------------------------------------------------------

GridData::GridData(int colCount, int rowCount) : rowCount_(std::max(rowCount, 2)), colCount_(std::max(colCount, 1)) {
    Resize(static_cast<std::size_t>(rowCount_));
}

void GridData::Resize(std::size_t rows) {
    if (rows_.size() < rows) rows_.resize(rows);
    for (auto& row : rows_) row.resize(static_cast<std::size_t>(colCount_));
}

void GridData::SetRowCount(int rows) {
    if (source_ && std::max(rows, 1) == rowCount_) return;
    Materialize();
    rowCount_ = std::max(rows, 1);
    Resize(static_cast<std::size_t>(rowCount_));
}

void GridData::SetColCount(int cols) {
    if (source_ && std::max(cols, 1) == colCount_) return;
    Materialize();
    colCount_ = std::max(cols, 1);
    Resize(rows_.size());
}

namespace {
// How many rows made on demand are kept: a screenful many times over.
constexpr std::size_t kMadeRowsKept = 4096;
}  // namespace

void GridData::SetRowSource(int Rows, RowSource Source, WidestRows Widest) {
    ClearRowSource();
    rowCount_ = std::max(Rows + 1, 1);
    // Stored rows below the title row would only shadow nothing: they go.
    rows_.resize(1);
    source_ = std::move(Source);
    widest_ = std::move(Widest);
}

std::vector<int> GridData::WidestRowCandidates(int col) const {
    if (!source_ || !widest_) return {};
    std::vector<int> rows = widest_(col);
    std::erase_if(rows, [this](int row) { return row < 1 || row >= rowCount_; });
    return rows;
}

void GridData::ClearRowSource() {
    if (!source_) return;
    source_ = nullptr;
    widest_ = nullptr;
    made_.clear();
    set_.clear();
    // The title row and one empty data row, as a cleared grid has.
    rowCount_ = 2;
    rows_.resize(1);
    Resize(static_cast<std::size_t>(rowCount_));
}

const std::vector<std::string>& GridData::SourceRow(int row) const {
    if (const auto set = set_.find(row); set != set_.end()) return set->second;
    if (const auto made = made_.find(row); made != made_.end()) return made->second;
    if (made_.size() >= kMadeRowsKept) made_.clear();
    std::vector<std::string> cells = source_(row);
    cells.resize(static_cast<std::size_t>(colCount_));
    return made_.emplace(row, std::move(cells)).first->second;
}

void GridData::Materialize() {
    if (!source_) return;
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(rowCount_));
    rows[0] = std::move(rows_[0]);
    for (int r = 1; r < rowCount_; ++r) rows[static_cast<std::size_t>(r)] = SourceRow(r);
    source_ = nullptr;
    widest_ = nullptr;
    made_.clear();
    set_.clear();
    rows_ = std::move(rows);
    Resize(rows_.size());
}

const std::vector<std::string>& GridData::Row(int row) const {
    if (source_ && row >= 1 && row < rowCount_) return SourceRow(row);
    return rows_[static_cast<std::size_t>(row)];
}

const std::string& GridData::Cell(int col, int row) const {
    if (source_ && row >= 1) {
        QV_ASSERT(col >= 0 && col < colCount_ && row < rowCount_, "Grid index out of range");
        return SourceRow(row)[static_cast<std::size_t>(col)];
    }
    QV_ASSERT(col >= 0 && col < colCount_ && row >= 0 && row < static_cast<int>(rows_.size()), "Grid index out of range");
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void GridData::SetCell(int col, int row, std::string text) {
    QV_ASSERT(col >= 0 && col < colCount_ && row >= 0 && row < rowCount_, "Grid index out of range");
    if (source_ && row >= 1) {
        auto set = set_.find(row);
        if (set == set_.end()) set = set_.emplace(row, SourceRow(row)).first;
        set->second[static_cast<std::size_t>(col)] = std::move(text);
        return;
    }
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

void GridData::MoveRow(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_) return;
    Materialize();
    const auto f = rows_.begin() + from, t = rows_.begin() + to;
    if (from < to) std::rotate(f, f + 1, t + 1);
    else std::rotate(t, f, f + 1);
}

void GridData::MoveColumn(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= colCount_ || to >= colCount_) return;
    Materialize();
    for (auto& row : rows_) {
        const auto f = row.begin() + from, t = row.begin() + to;
        if (from < to) std::rotate(f, f + 1, t + 1);
        else std::rotate(t, f, f + 1);
    }
}

void GridData::SwapRows(int a, int b) {
    if (a < b) MoveRow(b, a), MoveRow(a + 1, b);
    else if (b < a) MoveRow(a, b), MoveRow(b + 1, a);
}

void GridData::SwapColumns(int a, int b) {
    if (a < b) MoveColumn(b, a), MoveColumn(a + 1, b);
    else if (b < a) MoveColumn(a, b), MoveColumn(b + 1, a);
}

void GridData::InsertRow(int i) {
    Materialize();
    SetRowCount(rowCount_ + 1);
    MoveRow(rowCount_ - 1, i);
    for (auto& cell : rows_[static_cast<std::size_t>(std::clamp(i, 0, rowCount_ - 1))]) cell.clear();
}

void GridData::InsertColumn(int i) {
    Materialize();
    SetColCount(colCount_ + 1);
    MoveColumn(colCount_ - 1, i);
    for (auto& row : rows_) row[static_cast<std::size_t>(std::clamp(i, 0, colCount_ - 1))].clear();
}

void GridData::DeleteRow(int r) {
    Materialize();
    if (r < 0 || r >= rowCount_) return;
    rows_.erase(rows_.begin() + r);
    --rowCount_;
    Resize(static_cast<std::size_t>(rowCount_));
}

void GridData::DeleteColumn(int c) {
    Materialize();
    if (c < 0 || c >= colCount_ || colCount_ == 1) return;
    for (auto& row : rows_) row.erase(row.begin() + c);
    --colCount_;
}

void GridData::Clear() {
    ClearRowSource();
    BeginUpdate();
    for (int r = 1; r < rowCount_; ++r)
        for (auto& cell : rows_[static_cast<std::size_t>(r)]) cell.clear();
    SetRowCount(2);
    EndUpdate();
}

void GridData::BeginUpdate() {
    if (updateDepth_++ == 0) savedUpdateOnSizeChange_ = UpdateOnSizeChange;
    UpdateOnSizeChange = false;
}

void GridData::EndUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) UpdateOnSizeChange = savedUpdateOnSizeChange_;
}

void GridData::SetUpdateOnSizeChangeAfterUpdate(bool value) {
    if (updateDepth_ > 0) savedUpdateOnSizeChange_ = value;
    else UpdateOnSizeChange = value;
}

TSortStyle GridData::DetectSortStyle(int col) const {
    bool number = true, time = true, dateTime = true;
    double v = 0;
    for (int r = 1; r < rowCount_ && (number || time || dateTime); ++r) {
        const std::string& text = Cell(col, r);
        if (number && !TryCellToNumber(text, v)) number = false;
        if (time && !TryCellToTime(text, v)) time = false;
        if (dateTime && !TryCellToDateTime(text, v)) dateTime = false;
    }
    if (number) return ssNumeric;
    if (dateTime) return ssDateTime;
    if (time) return ssTime;
    return ssNormal;
}

namespace {

// The key columns: C, then the items of SecondaryIndex other than C.
std::vector<int> KeyColumns(int col, const std::string& secondary) {
    std::vector<int> keys{col};
    for (const std::string& item : SplitString(secondary, ',')) {
        const std::int32_t k = StrToInt(Trim(item));
        if (k != col) keys.push_back(k);
    }
    return keys;
}

}  // namespace

void GridData::SortByColumn(int col, int fixedCols, const std::function<void(int)>& onPass) {
    if (col < fixedCols) return;
    Materialize();
    BeginUpdate();
    SortOptions.SortCol = col;
    std::vector<int> keys;
    try {
        keys = KeyColumns(col, SecondaryIndex);
    } catch (...) {
        EndUpdate();
        throw;
    }
    const int n = rowCount_ - 1;
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        const int key = *k;
        if (n >= 2 && key >= 0 && key < colCount_) {
            if (SortOptions.SortStyle == ssAutomatic) SortOptions.SortStyle = DetectSortStyle(key);
            const TSortStyle style = SortOptions.SortStyle;
            const bool descending = SortOptions.SortDirection == sdDescending;
            std::vector<int> order(static_cast<std::size_t>(n));
            std::iota(order.begin(), order.end(), 1);
            if (style == ssNumeric || style == ssDateTime || style == ssTime) {
                // Values parsed once. A text that does not convert ranks after every value (before
                // them when descending) and keeps its order among its kind.
                std::vector<double> value(static_cast<std::size_t>(rowCount_));
                std::vector<char> ok(static_cast<std::size_t>(rowCount_));
                for (int r = 1; r < rowCount_; ++r) {
                    const std::string& text = Cell(key, r);
                    double& v = value[static_cast<std::size_t>(r)];
                    ok[static_cast<std::size_t>(r)] = style == ssNumeric    ? TryCellToNumber(text, v)
                                                      : style == ssDateTime ? TryCellToDateTime(text, v)
                                                                            : TryCellToTime(text, v);
                }
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    const bool oa = ok[static_cast<std::size_t>(a)], ob = ok[static_cast<std::size_t>(b)];
                    int c;
                    if (oa && ob) {
                        const double va = value[static_cast<std::size_t>(a)], vb = value[static_cast<std::size_t>(b)];
                        c = va < vb ? -1 : (va > vb ? 1 : 0);
                    } else {
                        c = (oa == ob) ? 0 : (oa ? -1 : 1);
                    }
                    return descending ? c > 0 : c < 0;
                });
            } else {
                std::vector<std::string> lowered;
                if (!SortOptions.SortCaseSensitive) {
                    lowered.resize(static_cast<std::size_t>(rowCount_));
                    for (int r = 1; r < rowCount_; ++r) lowered[static_cast<std::size_t>(r)] = LowerCase(Cell(key, r));
                }
                const auto text = [&](int r) -> const std::string& {
                    return SortOptions.SortCaseSensitive ? Cell(key, r) : lowered[static_cast<std::size_t>(r)];
                };
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    const int c = text(a).compare(text(b));  // byte by byte, unsigned
                    return descending ? c > 0 : c < 0;
                });
            }
            std::vector<std::vector<std::string>> sorted;
            sorted.reserve(static_cast<std::size_t>(n));
            for (int r : order) sorted.push_back(std::move(rows_[static_cast<std::size_t>(r)]));
            std::move(sorted.begin(), sorted.end(), rows_.begin() + 1);
        }
        if (onPass) onPass(key);
    }
    EndUpdate();
}

void GridData::SetFiltered(bool filtered, const TSearchOptions& options) {
    Materialize();
    filtered_ = filtered;
    BeginUpdate();
    if (filtered) {
        hidden_ = 0;
        const std::string needle = options.CaseSensitive ? options.SearchText : LowerCase(options.SearchText);
        const auto matches = [&](int r) {
            const auto& row = rows_[static_cast<std::size_t>(r)];
            for (int c = 0; c < colCount_; ++c) {
                if (options.SearchCol >= 0 && c != options.SearchCol) continue;
                const std::string& cell = row[static_cast<std::size_t>(c)];
                if ((options.CaseSensitive ? cell : LowerCase(cell)).find(needle) != std::string::npos) return true;
            }
            return false;
        };
        // Each match is moved to row 1 in turn: the matches gather on top, the last one first.
        std::vector<int> found, others;
        for (int r = 1; r < rowCount_; ++r) (matches(r) ? found : others).push_back(r);
        std::reverse(found.begin(), found.end());
        std::vector<std::vector<std::string>> arranged;
        for (int r : found) arranged.push_back(std::move(rows_[static_cast<std::size_t>(r)]));
        for (int r : others) arranged.push_back(std::move(rows_[static_cast<std::size_t>(r)]));
        std::move(arranged.begin(), arranged.end(), rows_.begin() + 1);
        // A filtered grid sorts itself again whenever its size changes.
        SetUpdateOnSizeChangeAfterUpdate(true);
        const int m = static_cast<int>(found.size());
        if (m >= 1) {
            hidden_ = rowCount_ - m - 1;
            rowCount_ = m + 1;
        } else {
            const int dataRows = rowCount_ - 1;
            InsertRow(1);  // the empty row in front of the hidden ones
            rowCount_ = 2;
            hidden_ = -dataRows;
        }
    } else {
        if (hidden_ < 0) {
            SetRowCount(rowCount_ - hidden_);
            DeleteRow(1);
        } else {
            SetRowCount(rowCount_ + hidden_);
        }
        hidden_ = 0;
    }
    SortByColumn(SortOptions.SortCol);
    EndUpdate();
}

// ---- Title clicks, moved columns, titles ----------------------------------------------------------------

TSortDirection NextSortDirection(const TSortOptions& options, int clickedCol, bool rightButton) {
    if (options.SortDirection == sdNone) return sdNone;
    if (rightButton) return sdDescending;
    return options.SortDirection == sdAscending && clickedCol == options.SortCol ? sdDescending : sdAscending;
}

int SortColAfterMove(int sortCol, int from, int to) {
    if (from == sortCol) return to;
    if (from > sortCol && to <= sortCol) return sortCol + 1;
    if (from < sortCol && to >= sortCol) return sortCol - 1;
    return -1;
}

std::string FitTitle(std::string title, int available, const std::function<int(const std::string&)>& width) {
    if (title.size() < 2 || width(title) <= available) return title;
    title.replace(title.size() - 2, 2, "..");
    while (width(title) > available && title.size() > 3) {
        title.erase(title.size() - 1);
        title[title.size() - 2] = '.';
    }
    return title;
}

// ---- Row marks -----------------------------------------------------------------------------------------

RowMarks::RowMarks(int rows) : marks_(static_cast<std::size_t>(std::max(rows, 0)), false) {
    if (marks_.size() > 1) marks_[1] = true;
}

void RowMarks::Fit(int rows) {
    const auto n = static_cast<std::size_t>(std::max(rows, 0));
    if (marks_.size() > n) marks_.assign(n, false);
    else marks_.resize(n, false);
}

bool RowMarks::Get(int row) const {
    return row >= 0 && row < static_cast<int>(marks_.size()) && marks_[static_cast<std::size_t>(row)];
}

void RowMarks::Set(int row, bool marked) {
    if (row >= 0 && row < static_cast<int>(marks_.size())) marks_[static_cast<std::size_t>(row)] = marked;
}

int RowMarks::Count() const { return static_cast<int>(std::count(marks_.begin(), marks_.end(), true)); }

void RowMarks::ClearAll() { std::fill(marks_.begin(), marks_.end(), false); }

void RowMarks::MarkRange(int a, int b) {
    for (int r = std::min(a, b); r <= std::max(a, b); ++r) Set(r, true);
}

void RowMarks::Click(int row) {
    ClearAll();
    Set(row, true);
    anchor_ = row;
}

void RowMarks::CtrlClick(int row) {
    Set(row, !Get(row));
    if (Get(row)) anchor_ = row;
}

void RowMarks::ShiftClick(int row) {
    ClearAll();
    MarkRange(anchor_, row);
}

// ---- Printing -----------------------------------------------------------------------------------------

int PrintScale(int printerDpi, int screenDpi) { return screenDpi > 0 ? std::max(1, printerDpi / screenDpi) : 1; }

std::vector<int> ColumnStrips(const std::vector<int>& colWidths, int pageWidth, int scale) {
    std::vector<int> starts;
    int c = 0;
    const int n = static_cast<int>(colWidths.size());
    while (c < n) {
        starts.push_back(c);
        int sum = scale * (colWidths[static_cast<std::size_t>(c)] + 1);
        ++c;
        while (c < n && sum + scale * (colWidths[static_cast<std::size_t>(c)] + 1) <= pageWidth)
            sum += scale * (colWidths[static_cast<std::size_t>(c++)] + 1);
    }
    return starts;
}

std::vector<std::vector<int>> PageRows(const std::vector<int>& rowHeights, int fromRow, int toRow, int pageHeight,
                                       int scale) {
    std::vector<std::vector<int>> pages(1);
    const auto height = [&](int r) {
        return r >= 0 && r < static_cast<int>(rowHeights.size()) ? rowHeights[static_cast<std::size_t>(r)] : 0;
    };
    int y = scale * 20;
    const int limit = pageHeight - scale * 20;
    for (int r = fromRow; r <= toRow; ++r) {
        y += scale * height(r);
        if (y <= limit || pages.back().empty()) {  // a row taller than a page still prints, clipped
            pages.back().push_back(r);
            continue;
        }
        pages.emplace_back();
        y = scale * 20;
        --r;  // tried again on the new page
    }
    return pages;
}

std::string PageText(int page, int strip, int stripCount) {
    std::string text = "Page " + std::to_string(page);
    if (stripCount > 1) text += "-" + std::to_string(strip);
    return text;
}

}  // namespace qv
