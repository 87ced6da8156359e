#pragma once
// TSortGrid: the table of every list and result grid. A QTableView over a model of the grid's
// cells (controls/GridData.h): row 0 is the title row (the horizontal header), data rows 1 ..
// RowCount - 1. A title click sorts by that column (again: the other direction; right button:
// descending), with the kind of data detected once; rows can be marked with Ctrl and Shift
// clicks; rows and columns can be inserted, deleted, moved and swapped; columns size themselves
// to their texts; cells are formatted by a hook; the grid prints in pages and column strips and
// filters its rows by a search text.
#include <functional>
#include <string>

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QSize>
#include <QTableView>

#include "controls/GridData.h"

class QPainter;
class QPrinter;

namespace qv {

enum TCellBevelStyle { cbNone, cbRaised, cbLowered };

// The format of one cell, filled before it is painted and handed to OnGetCellFormat.
struct TFormatOptions {
    QColor Brush;
    QFont Font;
    Qt::Alignment AlignmentHorz = Qt::AlignLeft;
    Qt::Alignment AlignmentVert = Qt::AlignTop;
    TCellBevelStyle BevelStyle = cbNone;
    QColor HighlightColor;
    QColor ShadowColor;
    bool HideText = false;
};

struct TPrintOptions {
    std::string JobTitle;
    std::string PageTitle;
    unsigned Copies = 1;
    unsigned PreviewPage = 0;
    unsigned FromRow = 0;
    unsigned ToRow = 0;
};

class TSortGrid;

class SortGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SortGridModel(TSortGrid& grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // After the grid's data changed behind the model.
    void Refresh();

private:
    TSortGrid& grid_;
};

class TSortGrid : public QTableView {
    Q_OBJECT
public:
    explicit TSortGrid(QWidget* parent = nullptr);

    GridData& Data() { return data_; }
    const GridData& Data() const { return data_; }
    TSortOptions& SortOptions() { return data_.SortOptions; }
    TSearchOptions SearchOptions;
    TPrintOptions PrintOptions;

    int RowCount() const { return data_.RowCount(); }
    int ColCount() const { return data_.ColCount(); }
    void SetRowCount(int rows);
    void SetColCount(int cols);
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // The current cell as grid indexes (row 1 = first data row).
    int Col() const;
    int Row() const;

    void SortByColumn(int col);
    TSortStyle DetectSortStyle(int col) const { return data_.DetectSortStyle(col); }
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    void MoveToCell(int col, int row);
    void InsertRow(int index);
    void InsertColumn(int index);
    void DeleteRow(int row);
    void DeleteColumn(int col);
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    void SwapRows(int a, int b);
    void SwapColumns(int a, int b);
    void AutoSizeCol(int col);
    void AutoSizeColToData(int col);
    void AutoSizeColumns();
    void AutoSizeColumnsAfterFirst();
    void AutoSizeColumnsToData();

    bool MultiSelect = false;
    bool ExtendedKeys = false;
    // Rows dragged by the grip column at their left move (OnRowMoved follows the move).
    void SetRowMoving(bool On);
    bool GetRowSelected(int row) const { return marks_.Get(row); }
    void SetRowSelected(int row, bool selected);
    int GetSelectedCount() const { return marks_.Count(); }
    void ClearRowMarks();

    Qt::Alignment AlignmentHorz = Qt::AlignLeft;
    Qt::Alignment AlignmentVert = Qt::AlignTop;
    TCellBevelStyle BevelStyle = cbNone;
    std::function<void(TSortGrid& sender, int col, int row, TFormatOptions& format)> OnGetCellFormat;
    // The format of a cell as painting uses it (the hook applied).
    TFormatOptions CellFormat(int col, int row) const;

    // The filter of SearchOptions on (true) or off.
    void SetFiltered(bool filtered);
    bool Filtered() const { return data_.Filtered(); }

    // Prints PrintOptions.FromRow .. ToRow on the system printer; without one, into a PDF file the
    // user names (nothing when the user cancels), and says where it went.
    void Print();
    void Print(QPrinter& printer);
    // The printout on any painter: pages of pageWidth x pageHeight pixels at printerDpi (x, y);
    // the grid's lengths are scaled by the whole factor printer dpi / screen dpi per direction.
    // Returns the page texts in print order.
    std::vector<std::string> PrintPages(QPainter& painter, int pageWidth, int pageHeight, QSize printerDpi, QSize screenDpi,
                                        const std::function<bool()>& newPage);

signals:
    void OnRowInsert(int index);
    void OnRowDelete(int index);
    void OnColumnInsert(int index);
    void OnColumnDelete(int index);
    void OnBeginSort(int col);
    void OnEndSort(int col);
    void OnSizeChanged(int oldColCount, int oldRowCount);
    void OnColumnMoved(int from, int to);
    // A row dragged from grid row from to grid row to (row 1 = first data row); the grid has
    // already moved it.
    void OnRowMoved(int from, int to);
    void OnColumnWidthsChanged();
    void OnRowHeightsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class SortGridModel;
    void Changed();
    void SizeChanged(int oldCols, int oldRows);
    void ShowSortIndicator();
    void TitleClicked(int col, bool rightButton);
    void HeaderSectionMoved(int logical, int oldVisual, int newVisual);
    void RowSectionMoved(int logical, int oldVisual, int newVisual);
    int TextWidth(const TFormatOptions& format, const QString& text) const;
    void AutoSize(int col, bool withTitle);
    // The data rows whose texts autosizing measures in col: all stored rows; of rows made on
    // demand a bounded sample (see the .cpp).
    std::vector<int> RowsToMeasure(int col) const;

    GridData data_;
    RowMarks marks_;
    SortGridModel* model_;
    int pressedTitle_ = -1;
    bool titleResizing_ = false;
    bool movingColumn_ = false;  // the widths set while a dragged column lands are no resize
    int pressRow_ = -1;
    int updateDepth_ = 0;
};

}  // namespace qv
