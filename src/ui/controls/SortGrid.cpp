/*
 * Shows a table of strings in a Qt table view, with sorting, row marks, movable columns and
 * printing. Row 0 of the data holds the column titles, so model row r is data row r + 1, and the
 * grid's own methods count in data rows. A change goes to data_ first, then Changed() resets the
 * model and restores the current cell, then SizeChanged() may sort again and reports the new size.
 * Longer work runs between BeginUpdate and EndUpdate, and scrolling waits until the bracket is
 * closed. Colours, fonts and alignment come from CellFormat, which the model, the bevel painting
 * and the column sizing share.
 */
#include "ui/controls/SortGrid.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "core/Errors.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/TextPrinting.h"

namespace qv {

namespace {

// Draws the bevel lines of data cells after the ordinary painting.
class BevelDelegate : public QStyledItemDelegate {
public:
    explicit BevelDelegate(TSortGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        // The model has no title row, hence the + 1 to reach the data row.
        const TFormatOptions f = grid_.CellFormat(index.column(), index.row() + 1);
        if (f.BevelStyle == cbNone) return;
        const QRect r = option.rect;
        p->save();
        // Shadow lines come first, so the highlight drawn after them wins the top right and bottom
        // left corner pixels that both cover.
        p->setPen(f.ShadowColor);
        p->drawLine(r.right(), r.top(), r.right(), r.bottom());
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p->setPen(f.HighlightColor);
        p->drawLine(r.left(), r.top(), r.left(), r.bottom());
        p->drawLine(r.left(), r.top(), r.right(), r.top());
        p->restore();
    }

private:
    TSortGrid& grid_;
};

}  // namespace

// ---- The model ----------------------------------------------------------------------------------

SortGridModel::SortGridModel(TSortGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

// The title row is not a model row: 10 data rows give 9 here. A valid parent gets 0 because the
// cells of a table have no children.
int SortGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.data_.RowCount() - 1; }

int SortGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.data_.ColCount(); }

QVariant SortGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column(), row = index.row() + 1;
    const bool marked = grid_.MultiSelect && grid_.marks_.Get(row);
    switch (role) {
    case Qt::DisplayRole: {
        // Without a handler no format is built for the text, which spares work on every cell
        // shown.
        if (grid_.OnGetCellFormat && grid_.CellFormat(col, row).HideText) return QString();
        return Q(grid_.data_.Cell(col, row));
    }
    case Qt::BackgroundRole:
        // Tested before the handler's brush, so a marked row stays recognisable whatever colours
        // the handler gives its cells.
        if (marked) return grid_.palette().brush(QPalette::Highlight);
        if (grid_.OnGetCellFormat) return grid_.CellFormat(col, row).Brush;
        return {};
    case Qt::ForegroundRole:
        if (marked) return grid_.palette().brush(QPalette::HighlightedText);
        return {};
    case Qt::FontRole:
        if (grid_.OnGetCellFormat) return grid_.CellFormat(col, row).Font;
        return {};
    case Qt::TextAlignmentRole: {
        const TFormatOptions f = grid_.CellFormat(col, row);
        return static_cast<int>(f.AlignmentHorz | f.AlignmentVert);
    }
    default: return {};
    }
}

QVariant SortGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= grid_.data_.ColCount()) return {};
    if (role == Qt::DisplayRole) {
        // A title wider than its column ends in ".."; the sort column leaves room for its arrow.
        const int available = grid_.columnWidth(section) - 1 - (section == grid_.data_.SortOptions.SortCol ? 20 : 0);
        // Measured with the header's font, which may differ from the cells'. A sort column 100
        // pixels wide leaves 100 - 1 - 20 = 79 for its title.
        const QFontMetrics metrics(grid_.horizontalHeader()->font());
        return Q(FitTitle(grid_.data_.Cell(section, 0), available,
                          [&](const std::string& t) { return metrics.horizontalAdvance(Q(t)); }));
    }
    // The tooltip carries the full title, since the one displayed may have been shortened.
    if (role == Qt::ToolTipRole) return Q(grid_.data_.Cell(section, 0));
    return {};
}

Qt::ItemFlags SortGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SortGridModel::Refresh() {
    // A reset makes the view drop its current cell and selection; Changed() saves and restores the
    // current cell around it.
    beginResetModel();
    endResetModel();
}

// ---- The grid -------------------------------------------------------------------------------------

TSortGrid::TSortGrid(QWidget* parent) : QTableView(parent), model_(new SortGridModel(*this)) {
    setModel(model_);
    setItemDelegate(new BevelDelegate(*this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(false);  // the title click is ours (left and right button)
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setTextElideMode(Qt::ElideNone);  // the titles shorten themselves
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section) {
                // headerData cuts the title to the column's width, so a new width needs the title
                // fetched again.
                emit model_->headerDataChanged(Qt::Horizontal, section, section);
                // HeaderSectionMoved sets many widths in a row and raises movingColumn_ meanwhile,
                // so that a moved column is not reported as resized columns.
                if (!movingColumn_) emit OnColumnWidthsChanged();
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { emit OnRowHeightsChanged(); });
    // Mouse events of a header arrive at its viewport, so the filter has to sit there and not on
    // the header itself.
    horizontalHeader()->viewport()->installEventFilter(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TSortGrid::HeaderSectionMoved);
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, &TSortGrid::RowSectionMoved);
}

void TSortGrid::SetRowMoving(bool On) {
    // The row header is a narrow empty grip column: dragging it moves the row, while a drag over
    // the cells keeps selecting rows.
    verticalHeader()->setSectionsMovable(On);
    // The 12 pixels give the empty header something to grab; switching off takes the minimum back
    // to 0.
    verticalHeader()->setMinimumWidth(On ? 12 : 0);
    verticalHeader()->setVisible(On);
}

void TSortGrid::Changed() {
    // Read before the refresh, because the reset leaves no current index.
    const int row = currentIndex().row(), col = currentIndex().column();
    model_->Refresh();
    marks_.Fit(data_.RowCount());
    if (row >= 0 && col >= 0) {
        // Inside the update bracket the current cell comes back without the scroll that would
        // bring it into view: the grid does not paint there (see EndUpdate).
        const bool autoScroll = hasAutoScroll();
        if (updateDepth_ > 0) setAutoScroll(false);
        // The last model row is RowCount() - 2: with 10 data rows, titles included, it is 8. The
        // clamp keeps the current cell inside the grid after rows or columns went away.
        setCurrentIndex(model_->index(std::min(row, data_.RowCount() - 2), std::min(col, data_.ColCount() - 1)));
        setAutoScroll(autoScroll);
    }
    ShowSortIndicator();
}

void TSortGrid::ShowSortIndicator() {
    const TSortOptions& o = data_.SortOptions;
    horizontalHeader()->setSortIndicatorShown(o.SortDirection != sdNone);
    if (o.SortDirection != sdNone)
        horizontalHeader()->setSortIndicator(o.SortCol, o.SortDirection == sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TSortGrid::SizeChanged(int oldCols, int oldRows) {
    // Called after Changed(), so the view already has the new size. The sort runs before the
    // signal, so handlers find the rows in sorted order; a sort column outside the grid makes
    // SortByColumn return at once.
    if (data_.UpdateOnSizeChange) SortByColumn(data_.SortOptions.SortCol);
    emit OnSizeChanged(oldCols, oldRows);
}

void TSortGrid::SetRowCount(int rows) {
    const int oldRows = data_.RowCount();
    // At least the title row and one data row remain, which MoveToCell relies on for its clamp.
    data_.SetRowCount(std::max(rows, 2));
    Changed();
    if (oldRows != data_.RowCount()) SizeChanged(data_.ColCount(), oldRows);
}

void TSortGrid::SetColCount(int cols) {
    const int oldCols = data_.ColCount();
    data_.SetColCount(cols);
    Changed();
    if (oldCols != data_.ColCount()) SizeChanged(oldCols, data_.RowCount());
}

QString TSortGrid::Cells(int col, int row) const { return Q(data_.Cell(col, row)); }

void TSortGrid::SetCells(int col, int row, const QString& text) {
    data_.SetCell(col, row, R(text));
    // A title is header data and no cell of the model, so it needs the other signal. Only the
    // changed cell is announced, and the rows are not sorted again.
    if (row == 0) emit model_->headerDataChanged(Qt::Horizontal, col, col);
    else emit model_->dataChanged(model_->index(row - 1, col), model_->index(row - 1, col));
}

// Without a current cell Col() gives 0 and Row() gives 0 as well, the index of the title row;
// MoveToCell turns the latter into row 1.
int TSortGrid::Col() const { return std::max(currentIndex().column(), 0); }
int TSortGrid::Row() const { return currentIndex().row() + 1; }

void TSortGrid::BeginUpdate() {
    // Brackets may nest: only the outermost one sets the wait cursor and stops painting, and only
    // its end undoes both. data_ gets every call, nested ones included.
    if (updateDepth_++ == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setUpdatesEnabled(false);
    }
    data_.BeginUpdate();
}

// Between BeginUpdate and EndUpdate the grid does not paint: what it shows is painted once, whole,
// at the end. Scroll it (MoveToCell, the scroll bars) only outside the bracket: a scroll moves the
// pixels already painted and paints only the rows it brings in, so one made while the grid does
// not paint leaves pixels that no longer match its rows, and every later scroll moves them on.
void TSortGrid::EndUpdate() {
    data_.EndUpdate();
    // The depth test keeps a surplus EndUpdate from restoring a cursor that was not set here.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        setUpdatesEnabled(true);
        // The cells and the header paint on separate viewports, so both are asked for a repaint.
        viewport()->update();
        horizontalHeader()->viewport()->update();
        QApplication::restoreOverrideCursor();
    }
}

void TSortGrid::SortByColumn(int col) {
    if (col < 0 || col >= data_.ColCount()) return;
    emit OnBeginSort(col);
    // Taken before the sort resets the model. With no current cell it is 0, and the move at the
    // end then goes to row 1.
    const int row = Row();
    BeginUpdate();
    try {
        data_.SortByColumn(col, 0, [this](int key) { emit OnEndSort(key); });
    } catch (...) {
        // A failed sort may have moved some rows already, so the view is refreshed all the same.
        // Closing the bracket before rethrowing matters: otherwise the wait cursor would stay and
        // the grid would not paint again.
        Changed();
        EndUpdate();
        throw;
    }
    Changed();
    EndUpdate();
    // Scrolled once the grid paints again (see EndUpdate).
    MoveToCell(col, row);  // the current row keeps its index, not its data
}

void TSortGrid::Clear() {
    BeginUpdate();
    data_.Clear();
    Changed();
    AutoSizeColumns();
    EndUpdate();
}

void TSortGrid::MoveToCell(int col, int row) {
    // std::clamp needs its lower bound not above the upper one, so the grid must have at least one
    // column and two rows here.
    col = std::clamp(col, 0, data_.ColCount() - 1);
    row = std::clamp(row, 1, data_.RowCount() - 1);
    const QModelIndex index = model_->index(row - 1, col);
    setCurrentIndex(index);
    scrollTo(index);
    // The target row shows with one row above it, or the last page of rows is filled.
    const int visible = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
    // Highest top row that still fills the page. With 100 data rows and 20 visible it is 80: going
    // to row 50 puts row 49 on top, while going to row 90 puts row 80 on top and shows rows 80 to
    // 99.
    const int last = std::max(1, data_.RowCount() - visible);
    const int top = last < row ? last : std::max(1, row - 1);
    // Only in this mode does the scroll bar count rows; its value is a model row, hence the - 1.
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) verticalScrollBar()->setValue(top - 1);
}

void TSortGrid::InsertRow(int index) {
    // As the base grid does it: one more row (a size change), the new last row moved to the index.
    const int oldRows = data_.RowCount();
    data_.SetRowCount(oldRows + 1);
    Changed();
    SizeChanged(data_.ColCount(), oldRows);
    data_.MoveRow(data_.RowCount() - 1, index);
    for (int c = 0; c < data_.ColCount(); ++c) data_.SetCell(c, std::clamp(index, 0, data_.RowCount() - 1), "");
    // A second refresh, since the move and the emptied cells went to data_ directly and the view
    // knows only of the added row.
    Changed();
    MoveToCell(Col(), index);
    emit OnRowInsert(index);
}

void TSortGrid::InsertColumn(int index) {
    const int oldCols = data_.ColCount();
    data_.InsertColumn(index);
    Changed();
    SizeChanged(oldCols, data_.RowCount());
    // The current cell goes to the new column and keeps its row.
    MoveToCell(index, Row());
    emit OnColumnInsert(index);
}

void TSortGrid::DeleteRow(int row) {
    const int oldRows = data_.RowCount();
    // The bounds are part of the loop condition, so a row outside the grid has no cells emptied.
    for (int c = 0; c < data_.ColCount() && row >= 0 && row < oldRows; ++c) data_.SetCell(c, row, "");
    data_.DeleteRow(row);
    // If only the title row is left, one data row is added back. Deleting the single data row thus
    // leaves the count as it was, and no size change is reported.
    if (data_.RowCount() < 2) data_.SetRowCount(2);
    Changed();
    if (data_.RowCount() != oldRows) SizeChanged(data_.ColCount(), oldRows);
    emit OnRowDelete(row);
}

void TSortGrid::DeleteColumn(int col) {
    const int oldCols = data_.ColCount();
    data_.DeleteColumn(col);
    Changed();
    // Compared with the old count, so a deletion that removed nothing raises no size change.
    if (data_.ColCount() != oldCols) SizeChanged(oldCols, data_.RowCount());
    emit OnColumnDelete(col);
}

// Rows are data rows here, with 0 for the titles. Unlike a drag of the row header, a move by call
// does not emit OnRowMoved.
void TSortGrid::MoveRow(int from, int to) {
    data_.MoveRow(from, to);
    Changed();
}

// Widths are not carried along and OnColumnMoved is not emitted; both belong to the drag in
// HeaderSectionMoved.
void TSortGrid::MoveColumn(int from, int to) {
    data_.MoveColumn(from, to);
    Changed();
}

void TSortGrid::SwapRows(int a, int b) {
    data_.SwapRows(a, b);
    Changed();
}

void TSortGrid::SwapColumns(int a, int b) {
    data_.SwapColumns(a, b);
    Changed();
}

TFormatOptions TSortGrid::CellFormat(int col, int row) const {
    TFormatOptions f;
    f.Brush = palette().color(QPalette::Base);
    f.Font = font();
    f.AlignmentHorz = AlignmentHorz;
    f.AlignmentVert = AlignmentVert;
    f.BevelStyle = BevelStyle;
    const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    // The highlight is drawn at the left and top, the shadow at the right and bottom. Raised takes
    // light and dark, lowered swaps them, and other styles get the background colour for both.
    f.HighlightColor = BevelStyle == cbRaised ? light : BevelStyle == cbLowered ? dark : palette().color(QPalette::Base);
    f.ShadowColor = BevelStyle == cbRaised ? dark : BevelStyle == cbLowered ? light : palette().color(QPalette::Base);
    // The handler receives a filled format and changes only what differs. It runs several times
    // for one painted cell, once per role and again for the bevel, so it should be quick. The cast
    // is needed because it takes a grid it may modify.
    if (OnGetCellFormat) OnGetCellFormat(const_cast<TSortGrid&>(*this), col, row, f);
    return f;
}

int TSortGrid::TextWidth(const TFormatOptions& format, const QString& text) const {
    // Measured in the cell's own font, so a bold font set by the handler gets the room it needs.
    return QFontMetrics(format.Font).horizontalAdvance(text);
}

std::vector<int> TSortGrid::RowsToMeasure(int col) const {
    std::vector<int> rows;
    const int last = data_.RowCount() - 1;
    if (!data_.HasRowSource()) {
        // Rows held in memory are all measured; the selection below is only for rows made on
        // demand.
        for (int r = 1; r <= last; ++r) rows.push_back(r);
        return rows;
    }
    // Rows made on demand are many: the rows in view, the first and last, and the widest by
    // character count (which the source names without making every row).
    // (Counted from the row height: a grid not shown may have no viewport height at all.)
    const int top = std::max(rowAt(0), 0) + 1;
    // A viewport 400 high with rows of 20 gives 21, the extra one covering a row cut off at the
    // bottom.
    const int shown = std::max(viewport()->height(), 0) / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
    for (int r = top; r <= std::min(top + shown, last); ++r) rows.push_back(r);
    rows.push_back(1);
    rows.push_back(last);
    for (const int r : data_.WidestRowCandidates(col)) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The first row, the last row and the candidates were added unchecked, so anything outside 1
    // .. last goes here; with the title row alone the list ends up empty.
    std::erase_if(rows, [last](int r) { return r < 1 || r > last; });
    return rows;
}

void TSortGrid::AutoSize(int col, bool withTitle) {
    if (col < 0 || col >= data_.ColCount()) return;
    int width = withTitle ? TextWidth(CellFormat(col, 0), Cells(col, 0)) : 0;
    for (const int r : RowsToMeasure(col)) width = std::max(width, TextWidth(CellFormat(col, r), Cells(col, r)));
    // Room for the sort arrow. It is added before the test below, so an empty sort column gets 12
    // pixels plus an X and not the width of "xx".
    if (col == data_.SortOptions.SortCol) width += 12;
    // A width that really changes reaches the sectionResized handler, so sizing by call also emits
    // OnColumnWidthsChanged.
    setColumnWidth(col, width > 0 ? width + fontMetrics().horizontalAdvance(QStringLiteral("X"))
                                  : fontMetrics().horizontalAdvance(QStringLiteral("xx")));
}

void TSortGrid::AutoSizeCol(int col) { AutoSize(col, true); }
void TSortGrid::AutoSizeColToData(int col) { AutoSize(col, false); }
void TSortGrid::AutoSizeColumns() {
    for (int c = 0; c < data_.ColCount(); ++c) AutoSizeCol(c);
}
void TSortGrid::AutoSizeColumnsAfterFirst() {
    // Column 0 keeps the width it has.
    for (int c = 1; c < data_.ColCount(); ++c) AutoSizeCol(c);
}
void TSortGrid::AutoSizeColumnsToData() {
    for (int c = 0; c < data_.ColCount(); ++c) AutoSizeColToData(c);
}

void TSortGrid::SetRowSelected(int row, bool selected) {
    // The marks are fitted to the current row count before one is set.
    marks_.Fit(data_.RowCount());
    marks_.Set(row, selected);
    // Marks are not model data and send no model signal; the highlight is read while painting, so
    // a repaint has to be requested.
    viewport()->update();
}

void TSortGrid::ClearRowMarks() {
    marks_.ClearAll();
    viewport()->update();
}

void TSortGrid::SetFiltered(bool filtered) {
    BeginUpdate();
    data_.SetFiltered(filtered, SearchOptions);
    Changed();
    EndUpdate();
    // The rows shown may be quite different now, so the old position has no meaning and the grid
    // goes to the first cell. The move stands after EndUpdate because it scrolls.
    MoveToCell(0, 1);
}

// ---- Title clicks and moved columns ----------------------------------------------------------------

void TSortGrid::TitleClicked(int col, bool rightButton) {
    const TSortDirection direction = NextSortDirection(data_.SortOptions, col, rightButton);
    if (direction == sdNone) return;
    // SortByColumn takes no direction, so it has to be stored before the call.
    data_.SortOptions.SortDirection = direction;
    SortByColumn(col);
}

bool TSortGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport()) {
        QHeaderView* header = horizontalHeader();
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const int x = e->position().toPoint().x();
            // The press is only remembered; the sort waits for a release over the same title, so
            // releasing over another title does not sort.
            pressedTitle_ = header->logicalIndexAt(x);
            // a press near a section edge sizes the column
            const int left = header->sectionViewportPosition(pressedTitle_);
            const int right = left + header->sectionSize(pressedTitle_);
            // With a title from x = 100 to 200, a press at 102 or 197 counts as sizing and one at
            // 150 as a click. Right of the last title the index is -1 and nothing counts as
            // sizing.
            titleResizing_ = pressedTitle_ >= 0 && (x - left < 4 || right - x < 4);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const int col = header->logicalIndexAt(e->position().toPoint().x());
            if (!titleResizing_ && col >= 0 && col == pressedTitle_ &&
                (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
                RunGuarded([&] { TitleClicked(col, e->button() == Qt::RightButton); });
            pressedTitle_ = -1;
            titleResizing_ = false;
        }
    }
    // The events are passed on and not consumed, because the header still needs them to size and
    // drag its sections.
    return QTableView::eventFilter(watched, event);
}

void TSortGrid::HeaderSectionMoved(int, int oldVisual, int newVisual) {
    // The cells move; the header's own order stays the model's order.
    {
        // Moving the section back would emit sectionMoved again and run this slot a second time.
        const QSignalBlocker block(horizontalHeader());
        horizontalHeader()->moveSection(newVisual, oldVisual);
    }
    // Every width travels with its column, those of the columns that shift by one included.
    std::vector<int> widths;
    // Collected before Changed() resets the model, and after the header is back in model order, so
    // that position and column index agree.
    for (int c = 0; c < data_.ColCount(); ++c) widths.push_back(columnWidth(c));
    if (oldVisual >= 0 && newVisual >= 0 && oldVisual < static_cast<int>(widths.size()) &&
        newVisual < static_cast<int>(widths.size())) {
        const int moved = widths[static_cast<std::size_t>(oldVisual)];
        // Widths 50, 80, 120 with column 0 dragged to 2 become 80, 120 and then 80, 120, 50.
        widths.erase(widths.begin() + oldVisual);
        widths.insert(widths.begin() + newVisual, moved);
    }
    data_.MoveColumn(oldVisual, newVisual);
    const int sortCol = SortColAfterMove(data_.SortOptions.SortCol, oldVisual, newVisual);
    Changed();
    movingColumn_ = true;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    movingColumn_ = false;
    // Sorting comes after the widths are back in place, and a negative column skips it.
    // OnColumnMoved follows last, when cells, widths and order are settled.
    if (sortCol >= 0) RunGuarded([&] { SortByColumn(sortCol); });
    emit OnColumnMoved(oldVisual, newVisual);
}

void TSortGrid::RowSectionMoved(int, int oldVisual, int newVisual) {
    // The cells move; the header's own order stays the model's order.
    {
        // As with the columns, putting the section back must not call this slot again.
        const QSignalBlocker block(verticalHeader());
        verticalHeader()->moveSection(newVisual, oldVisual);
    }
    // Header positions leave out the title row: dragging the first row to the third place moves
    // data row 1 to 3. The rows are not sorted afterwards, so the dragged order stays.
    data_.MoveRow(oldVisual + 1, newVisual + 1);
    Changed();
    emit OnRowMoved(oldVisual + 1, newVisual + 1);
}

// ---- Mouse and keys -----------------------------------------------------------------------------

void TSortGrid::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press below the last row counts as one on the last row.
    pressRow_ = index.isValid() ? index.row() + 1 : data_.RowCount() - 1;
    if (!MultiSelect || event->button() != Qt::LeftButton) return;
    marks_.Fit(data_.RowCount());
    // The modifiers must match exactly. A press with Shift changes no marks here; the release
    // handles it.
    if (event->modifiers() == Qt::ControlModifier) marks_.CtrlClick(pressRow_);
    else if (event->modifiers() == Qt::NoModifier) marks_.Click(pressRow_);
    viewport()->update();
}

void TSortGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (!MultiSelect || event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A release outside the rows falls back to the pressed row, so it marks no range.
    const int row = index.isValid() ? index.row() + 1 : pressRow_;
    // Without Shift, pressing on row 3 and releasing on row 7 marks the range between them; a
    // plain click has equal rows and keeps what the press did.
    if (event->modifiers() == Qt::ShiftModifier) marks_.ShiftClick(row);
    else if (row != pressRow_ && pressRow_ >= 1) marks_.MarkRange(pressRow_, row);
    viewport()->update();
}

namespace {
bool IsNavigationKey(int key) {
    return key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
           key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}
}  // namespace

void TSortGrid::keyPressEvent(QKeyEvent* event) {
    // Other modifier bits, such as the keypad one, are masked out so that they do not spoil the
    // exact comparisons below.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (ExtendedKeys) {
        if (event->key() == Qt::Key_Insert && mods == Qt::ControlModifier) return InsertRow(Row());
        if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            // The title row and one data row must remain. The key is used up even when nothing is
            // deleted.
            if (data_.RowCount() > 2) DeleteRow(Row());
            return;
        }
        if (event->key() == Qt::Key_Insert && mods == (Qt::ControlModifier | Qt::ShiftModifier)) return InsertColumn(Col());
        if (event->key() == Qt::Key_Delete && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            // The last column is kept in the same way.
            if (data_.ColCount() > 1) DeleteColumn(Col());
            return;
        }
    }
    // With MultiSelect, holding a modifier keeps the marks at this point; the Shift case is dealt
    // with after the move.
    if (IsNavigationKey(event->key()) && (!MultiSelect || mods == Qt::NoModifier)) marks_.ClearAll();
    // The base class moves the current cell here, so Row() below is already the new row.
    QTableView::keyPressEvent(event);
    if (MultiSelect && mods == Qt::ShiftModifier) {
        if (IsNavigationKey(event->key())) marks_.ClearAll();
        marks_.Fit(data_.RowCount());
        marks_.MarkRange(marks_.Anchor(), Row());
        marks_.SetAnchor(Row());
        viewport()->update();
    }
}

void TSortGrid::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    if (MultiSelect && event->modifiers() == Qt::NoModifier && IsNavigationKey(event->key())) {
        marks_.Fit(data_.RowCount());
        // The key press cleared the marks and moved the current cell; the release marks the row
        // reached and makes it the anchor for a later Shift selection.
        marks_.Set(Row(), true);
        marks_.SetAnchor(Row());
        viewport()->update();
    }
}

// ---- Printing ---------------------------------------------------------------------------------------

std::vector<std::string> TSortGrid::PrintPages(QPainter& p, int pageWidth, int pageHeight, QSize printerDpi, QSize screenDpi,
                                               const std::function<bool()>& newPage) {
    const int scaleX = PrintScale(printerDpi.width(), screenDpi.width());
    const int scale = PrintScale(printerDpi.height(), screenDpi.height());
    std::vector<int> widths, heights;
    for (int c = 0; c < data_.ColCount(); ++c) widths.push_back(columnWidth(c));
    // Printed rows all take the default height, whatever heights single rows were given on screen.
    const int rowHeight = verticalHeader()->defaultSectionSize();
    heights.assign(static_cast<std::size_t>(data_.RowCount()), rowHeight);
    // Holds the first column of each strip, for tables wider than the page; a strip ends where the
    // next begins, the last one at the column count.
    const std::vector<int> strips = ColumnStrips(widths, pageWidth, scaleX);
    const auto pages = PageRows(heights, static_cast<int>(PrintOptions.FromRow), static_cast<int>(PrintOptions.ToRow),
                                pageHeight, scale);
    QFont printFont = font();
    printFont.setPointSize(10);
    const QFontMetrics screenMetrics(printFont);
    std::vector<std::string> texts;
    bool first = true;
    // All pages of rows are printed for one strip before the next strip starts: with 2 strips and
    // 3 pages of rows, the fourth sheet shows the first rows of strip 2.
    for (std::size_t s = 0; s < strips.size(); ++s) {
        const int firstCol = strips[s];
        const int endCol = s + 1 < strips.size() ? strips[s + 1] : data_.ColCount();
        for (std::size_t page = 0; page < pages.size(); ++page) {
            // The painter already stands on a fresh page at the start, so newPage is called only
            // between pages. When it fails, the texts of the pages begun so far are returned.
            if (!first && !newPage()) return texts;
            first = false;
            const std::string text = PageText(static_cast<int>(page) + 1, static_cast<int>(s) + 1, static_cast<int>(strips.size()));
            texts.push_back(text);
            p.save();
            p.setPen(Qt::black);
            QFont scaled = printFont;
            // A line height of 16 at scale 6 gives 16 * 6 * 3 / 4 = 72 pixels. The minimum of 1 is
            // there because a pixel size must be positive.
            scaled.setPixelSize(std::max(1, screenMetrics.height() * scale * 3 / 4));
            p.setFont(scaled);
            const QString title = Q(PrintOptions.PageTitle);
            // Starts half the title's width left of the middle: on a page 4800 wide, at scale 6
            // with a title of 100 pixels, at 2400 - 300 = 2100.
            p.drawText(pageWidth / 2 - scaleX * (screenMetrics.horizontalAdvance(title) / 2), scale * 1,
                       pageWidth, scale * screenMetrics.height(), Qt::AlignLeft | Qt::AlignTop, title);
            const QString pageText = QString::fromStdString(text);
            p.drawText(pageWidth - scaleX * (screenMetrics.horizontalAdvance(pageText) + 10), pageHeight - scale * 19,
                       pageWidth, scale * screenMetrics.height(), Qt::AlignLeft | Qt::AlignTop, pageText);
            p.restore();
            const auto printRow = [&](int row, int y) {
                int x = 0;
                p.save();
                // Cells print in the grid's own font, in black and left aligned; CellFormat is not
                // asked, so the handler's formats do not reach the paper.
                QFont cellFont = font();
                cellFont.setPixelSize(std::max(1, fontMetrics().height() * scale * 3 / 4));
                p.setFont(cellFont);
                p.setPen(Qt::black);
                for (int c = firstCol; c < endCol; ++c) {
                    const QRect cell(x, y, scaleX * widths[static_cast<std::size_t>(c)], scale * rowHeight);
                    // Keeps a long text out of the neighbouring cell; the restore after the row
                    // removes the clip again.
                    p.setClipRect(cell);
                    p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, Cells(c, row));
                    // Leaves a gap of one screen pixel, scaled, between columns.
                    x += scaleX * (widths[static_cast<std::size_t>(c)] + 1);
                }
                p.restore();
            };
            int y = scale * 20;
            // The column titles are repeated on every page. At scale 6 and a row height of 20 they
            // stand at y = 120 and the first row at 240, since y advances before each row.
            printRow(0, y);
            for (int row : pages[page]) {
                y += scale * rowHeight;
                printRow(row, y);
            }
        }
    }
    return texts;
}

void TSortGrid::Print(QPrinter& printer) {
    printer.setDocName(Q(PrintOptions.JobTitle));
    // A count of 0 leaves the printer's own number of copies.
    if (PrintOptions.Copies > 0) printer.setCopyCount(static_cast<int>(PrintOptions.Copies));
    // Coordinates then start at the edge of the sheet and not inside the margins, and width and
    // height cover the whole sheet.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) throw Exception("The printer could not start the print job.");
    // Falls back to 96 dpi where the widget reports none, so the scale is not worked out from
    // zero.
    const QSize screenDpi(logicalDpiX() > 0 ? logicalDpiX() : 96, logicalDpiY() > 0 ? logicalDpiY() : 96);
    PrintPages(p, printer.width(), printer.height(), QSize(printer.logicalDpiX(), printer.logicalDpiY()), screenDpi,
               [&] { return printer.newPage(); });
    // Ends the job before returning, so that Print() reports on finished output.
    p.end();
}

void TSortGrid::Print() {
    const auto printer = ChooseSystemPrinter(this, Q(PrintOptions.PageTitle));
    if (!printer) return;  // no printer and no PDF file chosen
    Print(*printer);
    ReportPrintOutput(*printer);
}

}  // namespace qv
