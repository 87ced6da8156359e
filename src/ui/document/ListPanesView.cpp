/*
 * Builds and runs the five lists of a document: peaks, scans, accepted patterns, candidates and
 * anchor scan data. A fill function turns the document and a stored layout into texts, widths,
 * hints and columns; the Fill methods keep the columns, and Apply writes the rest into the grid
 * and puts the selection back. Painting, clicks and layout storing read the kept columns later, so
 * these must match what the grid shows. Grid rows count the header as row 0, model rows start
 * below it, hence the many steps of 1. While filling_ is set, signals caused by a fill store
 * nothing.
 */
#include "ui/document/ListPanesView.h"

#include "document/ScanListCommands.h"

#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "ui/common/ContextMenu.h"
#include "ui/common/HelpContext.h"
#include "ui/common/QtText.h"
#include "core/Cp1252.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "params/GridSettingsContainer.h"
#include "refdb/SearchMatch.h"
#include "ui/controls/SortGrid.h"
#include "ui/controls/TextPrinting.h"
#include "ui/graphics/BgrColour.h"

namespace qv {
namespace {

// Paints the cell, then the visibility check box where the format asks for one, then the grid
// lines the list's layout asks for (horizontal and vertical ones each on their own).
class CheckBoxDelegate : public QStyledItemDelegate {
public:
    // Both callbacks are asked again at every paint, so a new layout or a changed visibility shows
    // after a repaint, without a new delegate.
    CheckBoxDelegate(QObject* parent, std::function<CellCheck(int, int)> check, std::function<std::pair<bool, bool>()> lines)
        : QStyledItemDelegate(parent), check_(std::move(check)), lines_(std::move(lines)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The cell goes first because it fills its whole rectangle and would cover lines drawn
        // before it.
        PaintCell(p, option, index);
        const auto [horz, vert] = lines_();
        if (!horz && !vert) return;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The style returns the line colour as a plain integer holding an ARGB value, hence the
        // cast.
        const QColor color = QColor::fromRgba(static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
        p->save();
        p->setPen(color);
        if (horz) p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if (vert) p->drawLine(option.rect.topRight(), option.rect.bottomRight());
        p->restore();
    }

private:
    void PaintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        // The check callback counts rows as the grid does, with the header as row 0: model row 4
        // is asked for as row 5.
        const CellCheck check = check_(index.column(), index.row() + 1);
        if (check == CellCheck::None) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const QWidget* widget = option.widget;
        p->fillRect(option.rect, widget ? widget->palette().button() : QBrush(Qt::lightGray));
        QStyleOptionButton box;
        box.rect = option.rect.adjusted(0, 1, 0, -1);
        // The box is a square of at most 16 pixels, centred in the cell. A row 18 high leaves 16
        // after the margins and gets a side of 16; a row 14 high gets 12.
        const int side = std::min(box.rect.height(), 16);
        box.rect = QRect(box.rect.center().x() - side / 2, box.rect.center().y() - side / 2, side, side);
        box.state = QStyle::State_Enabled;
        box.state |= check == CellCheck::Unchecked ? QStyle::State_Off : QStyle::State_On;
        // An inactive check keeps its mark and only loses the enabled state, so the style draws it
        // ticked but greyed.
        if (check == CellCheck::CheckedInactive) box.state &= ~QStyle::State_Enabled;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, widget);
    }

    std::function<CellCheck(int, int)> check_;
    std::function<std::pair<bool, bool>()> lines_;
};

// A part of the pattern pane: the splitter keeps it at least Minimum high where the pane has the
// room (the handle stops there), and gives it less, down to nothing, on a pane too low for it,
// where a widget's own minimum height would make it reach over the part below.
class PatternPanePart : public QWidget {
public:
    PatternPanePart(int Minimum, QWidget* Parent) : QWidget(Parent), minimum_(Minimum) {}
    QSize minimumSizeHint() const override {
        const QSize hint = QWidget::minimumSizeHint();
        return {hint.width(), std::max(hint.height(), minimum_)};
    }

private:
    int minimum_;
};

// Returns the chosen name and the number of the chosen file type, counted from 1, or nothing when
// the dialog is cancelled.
std::optional<std::pair<std::string, int>> ChooseWithDialog(QWidget* parent, const std::string& title) {
    SaveListFileDialog dialog(parent);
    const QStringList filters = dialog.nameFilters();
    dialog.selectFile(Q(SaveListFileName(title, 1)));
    // Another file type puts its extension on the name in the dialog.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
        // The name is rebuilt from the file name alone, without its folder; with an empty name
        // field there is nothing to put an extension on.
        const QStringList files = dialog.selectedFiles();
        const std::string name = files.isEmpty() ? std::string() : FileNameOf(QFileInfo(files.first()).fileName());
        if (!name.empty()) dialog.selectFile(Q(SaveListFileName(name, static_cast<int>(filters.indexOf(filter)) + 1)));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // indexOf counts from 0 and the list types from 1, so the second filter in the dialog is
    // returned as type 2.
    return std::make_pair(FileNameOf(dialog.selectedFiles().first()), static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
}

}  // namespace

SaveListFileDialog::SaveListFileDialog(QWidget* parent) : QFileDialog(parent, Q(ResText(Res::SaveListTitle))) {
    QStringList filters;
    // The filters are added in type order, so that a filter's place plus 1 is its type number.
    // accept() and ChooseWithDialog both rely on this.
    for (int i = 1; i <= 4; ++i) filters << Q(SaveListTypeOf(i).Filter);
    setAcceptMode(QFileDialog::AcceptSave);
    // accept() looks for the focused QLineEdit of the dialog, which a native dialog does not offer
    // as a Qt widget.
    setOption(QFileDialog::DontUseNativeDialog);
    setNameFilters(filters);
}

void SaveListFileDialog::accept() {
    // The list is written to the file the target rule names (a name typed with the extension of
    // a listed type in that type, any other with the chosen type's extension): that file is the
    // one whose replacement the dialog asks about, and its type becomes the chosen one.
    const QStringList files = selectedFiles();
    // An empty name and a folder go straight to the base class, which opens the folder instead of
    // taking it as the file to save.
    if (!files.isEmpty() && !files.first().trimmed().isEmpty() && !QFileInfo(files.first()).isDir()) {
        const QStringList filters = nameFilters();
        const int index = static_cast<int>(filters.indexOf(selectedNameFilter())) + 1;
        const SaveListTarget target = SaveListTargetOf(FileNameOf(files.first()), index);
        // With type 1 chosen and a name typed in the extension of type 3, the target has index 3
        // and the filter at place 2 is selected. This comes before selectFile, so the name set
        // last is the target's.
        if (target.FilterIndex != index) selectNameFilter(filters[target.FilterIndex - 1]);
        // The dialog leaves its name field as it is while the field has the focus (a name typed
        // and Enter pressed): the field gives up the focus for the new name, so that the question
        // and the file written are those of the target, and takes it back while the dialog stays.
        QWidget* focused = focusWidget();
        const bool nameFieldFocused = qobject_cast<QLineEdit*>(focused) != nullptr;
        if (nameFieldFocused) focused->clearFocus();
        selectFile(QFileName(target.FileName));
        QFileDialog::accept();
        // The dialog is still visible when the base class did not close it, for instance after the
        // user declined to replace a file; typing can then go on in the name field.
        if (nameFieldFocused && isVisible()) focused->setFocus();
        return;
    }
    QFileDialog::accept();
}

ListPanesView::ListPanesView(DocumentController& Controller, QWidget* parent)
    : QWidget(parent), controller_(Controller), hints_(5) {
    // The view only holds the panes until the dock site takes them.
    hide();
    // AddGrid appends to grids_, and Grid() indexes that vector by ListKind. The lists must
    // therefore be added in the order of the enum's values: Peak, Scan, Pattern, Candidate,
    // Anchor.
    AddGrid(ListKind::Peak, Q(ListName(ListKind::Peak)));
    AddGrid(ListKind::Scan, Q(ListName(ListKind::Scan)));
    // Scans are reordered by dragging their row; while the document is busy the list is only
    // filled again (From = To moves nothing).
    Grid(ListKind::Scan).SetRowMoving(true);
    connect(&Grid(ListKind::Scan), &TSortGrid::OnRowMoved, this, [this](int From, int To) {
        controller_.ScanList().MoveScanRow(From, controller_.Doc().Busy() ? From : To);
    });
    if (QItemSelectionModel* selection = Grid(ListKind::Scan).selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { emit SelectedScansChanged(); });
    // The pattern pane stacks the accepted patterns above the candidates.
    auto* patternPane = new QSplitter(Qt::Vertical, this);
    // Wraps a grid and its title row into one part of the splitter. The grid has already been
    // added when this runs, so comparing it with Grid(ListKind::Pattern) is possible for both
    // calls.
    const auto titled = [this, patternPane](const QString& caption, TSortGrid* grid, int minimum) {
        auto* part = new PatternPanePart(minimum, patternPane);
        auto* layout = new QVBoxLayout(part);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (grid == &Grid(ListKind::Pattern)) {
            // The accepted patterns' title row holds the selected pattern's panel.
            auto* row = new QHBoxLayout();
            row->addWidget(new QLabel(caption, part));
            row->addWidget(CreatePatternPanel(part), 1);
            layout->addLayout(row);
        } else {
            candidatesTitle_ = new QLabel(caption, part);
            layout->addWidget(candidatesTitle_);
        }
        // The grid takes what is left under its title, down to nothing on a low pane, so that it
        // never lies over the title (the candidates' " Candidates:" stays readable).
        grid->setSizePolicy(grid->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        layout->addWidget(grid, 1);
        patternPane->addWidget(part);
    };
    // The empty title tells AddGrid not to register the grid as a page of its own: both grids lie
    // on the splitter, which is registered below as the pattern page.
    titled(QStringLiteral(" Accepted:"), AddGrid(ListKind::Pattern, {}), 90);
    titled(QStringLiteral(" Candidates:"), AddGrid(ListKind::Candidate, {}), 0);
    patternPane->setHandleWidth(6);
    // Start sizes until SetAcceptedPanelHeight gives a height; the splitter scales them to the
    // room it has.
    patternPane->setSizes({92, 400});
    patternPane_ = patternPane;
    // The accepted patterns keep their height; the candidates take the rest.
    patternPane_->setStretchFactor(0, 0);
    patternPane_->setStretchFactor(1, 1);
    // The filter waits for the splitter's Resize event, where a height asked for too early is
    // applied.
    patternPane_->installEventFilter(this);
    // The height the user drags the accepted-patterns part to is the one kept and stored; a low
    // window that squeezes the pane for a while does not change it.
    connect(patternPane_, &QSplitter::splitterMoved, this, [this] {
        // setSizes does not emit splitterMoved, so heights set by the program do not come back
        // through here and overwrite acceptedHeight_.
        const QList<int> sizes = patternPane_->sizes();
        if (sizes.size() == 2) acceptedHeight_ = sizes[0];
    });
    pages_[static_cast<std::size_t>(ListKind::Pattern)] = patternPane;
    AddGrid(ListKind::Anchor, Q(ListName(ListKind::Anchor)));
    // The scroll bar also moves while the list is refilled; fillingAnchor_ keeps those moves from
    // being announced as a scroll by the user.
    connect(Grid(ListKind::Anchor).verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] {
                if (!fillingAnchor_) emit AnchorTopRowChanged(AnchorListTopRow());
            });
    // A list can always be printed: without a printer the print asks for a PDF file.
    PrinterInstalled = true;
    // The chooser is a replaceable function, so a caller can supply a name and type without a
    // dialog.
    ChooseSaveListFile = [this](const std::string& title) { return ChooseWithDialog(this, title); };
    // This needs the pattern and candidate grids and the controls made by CreatePatternPanel, so
    // it runs after both parts are built. The first fill comes last, when the grids and their
    // connections exist.
    SetUpPatternPanes();
    FillAll();
}

// No range check is made: the grid of Kind must have been added already, which matters for event
// filters that run during construction.
TSortGrid& ListPanesView::Grid(ListKind Kind) const { return *grids_[static_cast<std::size_t>(Kind)]; }

QWidget* ListPanesView::Page(ListKind Kind) const { return pages_[static_cast<std::size_t>(Kind)]; }

int ListPanesView::AcceptedPanelHeight() const { return acceptedHeight_; }

// Takes the wished height of the accepted-patterns part, with a negative one counted as 0. The
// wish stays in acceptedHeight_ even when the page is too low to grant it, so a higher page can
// follow it later.
void ListPanesView::SetAcceptedPanelHeight(int Height) {
    acceptedHeight_ = std::max(Height, 0);
    const QList<int> sizes = patternPane_->sizes();
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
    // A page without its size yet takes the height when it gets one.
    acceptedPending_ = total <= 0 || !patternPane_->isVisible();
    // Without a known total the height goes in beside a nominal 400 and is only provisional;
    // eventFilter divides the real height at the next Resize.
    patternPane_->setSizes(total > 0 ? PatternPaneSizes(total) : QList<int>{acceptedHeight_, 400});
}

// Divides Total between the accepted part and the candidates; the two results add up to Total.
QList<int> ListPanesView::PatternPaneSizes(int Total) const {
    // On a page lower than the accepted part's height the candidates keep their title in view,
    // as they do when the page is made lower; the accepted part takes the rest.
    const int floor = std::min(patternPane_->widget(1)->minimumSizeHint().height(), Total);
    // With 92 wanted and a Total of 492 the sizes are 92 and 400. With 350 wanted, a Total of 300
    // and a floor of 20 they are 280 and 20. A Total below the floor gives everything to the
    // candidates.
    const int accepted = std::clamp(acceptedHeight_, 0, std::max(Total - floor, 0));
    return {accepted, Total - accepted};
}

// Computes the height the pattern page needs to show CandidateRows candidates in full under the
// accepted part. The horizontal scroll bar is counted in, so its appearance does not hide the last
// row.
int ListPanesView::PatternPaneRoom(int CandidateRows) const {
    const TSortGrid& grid = Grid(ListKind::Candidate);
    const int title = candidatesTitle_ ? candidatesTitle_->sizeHint().height() : 0;
    // With the section size of 18 set in AddGrid, 10 rows take 180 pixels.
    const int rows = CandidateRows * grid.verticalHeader()->defaultSectionSize();
    const int gridRoom = grid.horizontalHeader()->sizeHint().height() + rows + 2 * grid.frameWidth() +
                         grid.horizontalScrollBar()->sizeHint().height();
    return acceptedHeight_ + patternPane_->handleWidth() + title + gridRoom;
}

// Returns the grid row at the top edge of the view. rowAt gives -1 when no row lies there, which
// becomes row 1 like the first model row.
int ListPanesView::PeakListTopRow() const {
    const TSortGrid& grid = Grid(ListKind::Peak);
    return std::max(grid.rowAt(0), 0) + 1;
}

void ListPanesView::SetPeakListTopRow(int Row) {
    TSortGrid& grid = Grid(ListKind::Peak);
    // RowCount includes the header, so a count of 11 allows rows 1 to 10. A row already on top is
    // left alone, which saves a scroll and the signals that come with it.
    if (Row < 1 || Row >= grid.RowCount() || PeakListTopRow() == Row) return;
    grid.scrollTo(grid.model()->index(Row - 1, 0), QAbstractItemView::PositionAtTop);
}

// Same counting as PeakListTopRow; the value is also what AnchorTopRowChanged carries.
int ListPanesView::AnchorListTopRow() const {
    const TSortGrid& grid = Grid(ListKind::Anchor);
    return std::max(grid.rowAt(0), 0) + 1;
}

void ListPanesView::SetAnchorListTopRow(int Row) {
    TSortGrid& grid = Grid(ListKind::Anchor);
    // Returning for a row already on top also ends the exchange when a receiver of
    // AnchorTopRowChanged sends the same row back.
    if (Row < 1 || Row >= grid.RowCount() || AnchorListTopRow() == Row) return;
    grid.scrollTo(grid.model()->index(Row - 1, 0), QAbstractItemView::PositionAtTop);
}

// Writes one count into the shown list without a refill, so selection and scrolling stay as they
// are. Nothing happens when the layout does not show that column or the row is outside the list.
void ListPanesView::ShowAnchorObservedCount(int Row, std::int32_t Value) {
    TSortGrid& grid = Grid(ListKind::Anchor);
    // The search runs from the end, so the last matching column is taken. The distance to rend()
    // is then its place plus 1: in a list of four columns a match at place 2 gives 3, which is its
    // grid column behind the row numbers.
    const auto last = std::find(anchorColumns_.rbegin(), anchorColumns_.rend(), aeIobsCTS);
    if (last == anchorColumns_.rend() || Row < 1 || Row >= grid.RowCount()) return;
    // Column 0 holds the row numbers.
    grid.SetCells(static_cast<int>(anchorColumns_.rend() - last), Row, QString::number(Value));
}

// Makes the first peak the current row and marks its cells from column 1 to at most column 15; a
// list with fewer columns ends the mark at its last one. A grid with only a header or only row
// numbers is left alone.
void ListPanesView::ResetPeakListSelection() {
    TSortGrid& grid = Grid(ListKind::Peak);
    if (grid.RowCount() < 2 || grid.ColCount() < 2) return;
    const QModelIndex first = grid.model()->index(0, 1);
    const QModelIndex last = grid.model()->index(0, std::min(15, grid.ColCount() - 1));
    grid.setCurrentIndex(first);
    // The current cell is set first, because setCurrentIndex changes the selection as well and
    // would replace the range selected here.
    grid.selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

// Replaces the peak references with ones built on Driver, or drops them for null. The list itself
// is not refilled here; the next FillPeakList passes the new references on.
void ListPanesView::SetSearchMatch(TSearchMatch* Driver) {
    peakRefs_ = Driver ? std::make_unique<TSearchMatchPeakRefs>(*Driver) : nullptr;
}

// Creates one grid with everything the lists share: formats, delegate, popup, column moves and
// width changes. The title is not shown by this method; a non-empty one only makes the grid the
// page of its kind.
TSortGrid* ListPanesView::AddGrid(ListKind Kind, const QString& Title) {
    auto* grid = new TSortGrid(this);
    SetHelpContext(grid, ListHelpContext(Kind));
    grid->SortOptions().SortDirection = sdNone;  // the lists keep the document's order
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(Kind == ListKind::Candidate ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ContiguousSelection);
    grid->verticalHeader()->setDefaultSectionSize(18);
    // The grid asks for the format cell by cell, and FormatOf answers from the document as it is
    // now. A change of state thus needs only a repaint, while changed texts need a fill.
    grid->OnGetCellFormat = [this, Kind](TSortGrid& g, int col, int row, TFormatOptions& format) {
        const CellFormat f = FormatOf(Kind, col, row);
        format.AlignmentHorz = f.Align == CellAlign::Center ? Qt::AlignHCenter
                               : f.Align == CellAlign::Right ? Qt::AlignRight
                                                              : Qt::AlignLeft;
        format.AlignmentVert = Qt::AlignVCenter;
        switch (f.Background) {
            case CellBackground::Green: format.Brush = QColor(0, 128, 0); break;
            case CellBackground::Light3D: format.Brush = g.palette().color(QPalette::Midlight); break;
            case CellBackground::Color: format.Brush = ToColor(f.Color); break;
            case CellBackground::Default: break;
        }
    };
    // A view does not take ownership of its delegate; the grid is passed as the parent so that it
    // deletes it.
    grid->setItemDelegate(new CheckBoxDelegate(
        grid, [this, Kind](int col, int row) { return FormatOf(Kind, col, row).Check; },
        [this, Kind] { return gridLines_[static_cast<std::size_t>(Kind)]; }));
    grid->setShowGrid(false);  // the delegate draws the lines the layout asks for
    // The header's viewport is watched for hints and candidate sorting, the grid itself for keys.
    // Mouse and drag events of the pattern and candidate grids arrive at their own viewports,
    // which SetUpPatternPanes adds.
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, Kind, grid](const QPoint& pos) {
        if (!PopupOpens(controller_.Doc())) return;
        // The position of this signal is relative to the viewport in a scroll area, not to the
        // grid with its headers, so the viewport has to map it.
        RunContextMenu(CreatePopup(Kind), grid->viewport()->mapToGlobal(pos));
    });
    connect(grid, &TSortGrid::OnColumnMoved, this, [this, Kind](int from, int to) { ColumnMoved(Kind, from, to); });
    if (Kind == ListKind::Peak || Kind == ListKind::Anchor)
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, Kind] {
            // The caption serves as the command's name: it is the same text the popup passes to
            // RunListItem, so the double click and the menu item run one command. The two places
            // must be changed together.
            if (RunListItem && !controller_.Doc().Busy())
                RunListItem(Kind, Kind == ListKind::Peak ? "Edit Peak Parameters..." : "Edit Anchor Scan Data...");
        });
    // Widths set by a fill reach this connection too; StoreLayout turns them away through
    // filling_.
    connect(grid, &TSortGrid::OnColumnWidthsChanged, this, [this, Kind] { StoreLayout(Kind); });
    connect(grid, &QAbstractItemView::pressed, this, [this, Kind](const QModelIndex& index) {
        // The pressed signal comes for other buttons as well. Without this test a right click for
        // the popup would also toggle the visibility of the row under it.
        if (QApplication::mouseButtons() & Qt::LeftButton) GridPressed(Kind, index.column(), index.row() + 1);
    });
    if (Kind == ListKind::Scan)
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { EditCurrentScan(); });
    // The place in this vector is the ListKind value, and gridLines_ and hints_ are read with the
    // same index.
    grids_.push_back(grid);
    if (!Title.isEmpty()) pages_[static_cast<std::size_t>(Kind)] = grid;
    return grid;
}

// ---- Filling ---------------------------------------------------------------------------------------

template <class Fill>
void ListPanesView::Apply(TSortGrid& grid, const Fill& fill, int selectTop, int selectBottom) {
    // The destructor clears the flag also when a fill throws, since a flag left on would stop
    // layouts from being stored. It sets false and not the earlier value, so one Apply must not
    // run inside another.
    struct Filling {
        bool& flag;
        ~Filling() { flag = false; }
    } filling{filling_};
    filling_ = true;
    // Widths has one entry for each grid column, the row numbers in column 0 included, so its size
    // is the column count.
    const int cols = static_cast<int>(fill.Widths.size());
    // The count includes the header and must be at least 2: the clamps below run from 1 to rows -
    // 1, and std::clamp needs bounds in that order.
    const int rows = fill.RowCount();
    {
        // The texts, sizes and widths change inside the grid's update bracket, where it does not
        // paint; the bracket's end repaints it once, whole.
        struct Update {
            TSortGrid& grid;
            ~Update() { grid.EndUpdate(); }
        };
        // The guard comes right after BeginUpdate, so EndUpdate follows on each way out of the
        // block, an exception included.
        grid.BeginUpdate();
        const Update update{grid};
        GridData& data = grid.Data();
        // One fill may store its rows and the next make them on demand, so the source of the
        // previous fill is dropped before the new contents go in.
        data.ClearRowSource();
        data.SetColCount(cols);
        if (fill.RowText) {
            // Only the header is written; the rows are made as the grid shows them.
            data.SetRowCount(2);
            for (int c = 0; c < cols; ++c) data.SetCell(c, 0, fill.Cells[0][static_cast<std::size_t>(c)]);
            // The row source is called long after this method has returned and the caller's fill
            // is gone, so it holds its own copy of RowText.
            data.SetRowSource(fill.DataRows, [text = fill.RowText](int Row) { return text(Row); }, fill.WidestRows);
        } else {
            data.SetRowCount(rows);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) data.SetCell(c, r, fill.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
        grid.SetColCount(cols);
        grid.SetRowCount(rows);  // also repaints the model
        // A negative width in the layout means no width was given; the column then keeps the one
        // it has.
        for (int c = 0; c < cols; ++c)
            if (fill.Widths[static_cast<std::size_t>(c)] >= 0) grid.setColumnWidth(c, fill.Widths[static_cast<std::size_t>(c)]);
        // Apply is handed the grid and not its kind, so the place of the line settings is found by
        // comparing addresses. The delegate reads them at the next paint.
        for (std::size_t k = 0; k < grids_.size(); ++k)
            if (grids_[k] == &grid) gridLines_[k] = {fill.HorzGridLines, fill.VertGridLines};
    }
    // The current row, the selection and the scrolling come after the bracket: a scroll is a move
    // of the pixels the grid has painted, and one made while it does not paint moves pixels that
    // no longer show its rows (the list then shows one row's number beside another's values, and
    // each later scroll copies the mismatch on).
    const int top = std::clamp(selectTop, 1, rows - 1), bottom = std::clamp(selectBottom, 1, rows - 1);
    // Only the row is chosen here, not a sideways scroll: a list filled while its grid is still too
    // narrow to show the first data column would otherwise hide the row numbers for good.
    const int sideways = grid.horizontalScrollBar()->value();
    // The cell goes to column 1 since column 0 holds the row numbers.
    grid.MoveToCell(1, top);
    grid.horizontalScrollBar()->setValue(sideways);
    // The one empty row of a list with nothing to show is no row to select.
    if (fill.Empty && grid.selectionModel()) grid.selectionModel()->clearSelection();
    else if (cols > 1 && grid.selectionModel()) {
        // Grid rows 3 to 5 become model rows 2 to 4. A bottom above the top, possible when the
        // arguments are swapped, shrinks the range to the top row alone.
        const QModelIndex from = grid.model()->index(top - 1, 0), to = grid.model()->index(std::max(top, bottom) - 1, cols - 1);
        grid.selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
    }
    grid.viewport()->update();
}

namespace {
// The remembered selection of a grid: first and last selected row (the current row without one).
std::pair<int, int> SelectedRows(const TSortGrid& grid) {
    // The current row is the answer when nothing is selected, so commands on a selection still
    // have a row to work on.
    int top = grid.Row(), bottom = grid.Row();
    if (grid.selectionModel()) {
        // selectedRows lists only rows selected in all columns. After ResetPeakListSelection,
        // which leaves column 0 out, it is empty and the current row counts instead.
        const QModelIndexList rows = grid.selectionModel()->selectedRows();
        if (!rows.isEmpty()) {
            top = bottom = rows.first().row() + 1;
            // The indexes come in no promised order, so the smallest and largest row are searched.
            // Only the two ends are returned, and callers treat everything between them as
            // selected.
            for (const QModelIndex& i : rows) top = std::min(top, i.row() + 1), bottom = std::max(bottom, i.row() + 1);
        }
    }
    // Row 0 is the header, so the result starts at 1 even when the grid has no current row.
    return {std::max(top, 1), std::max(bottom, 1)};
}

// The live list layouts every document window reads, kept in the program's store.
TGridSettingsContainer& PaneListLayouts(DocumentController& controller) { return controller.ListLayouts(); }
}  // namespace

// Gives the first and last selected grid row, both included and counted from 1.
std::pair<int, int> ListPanesView::SelectedRowRange(ListKind Kind) const { return SelectedRows(Grid(Kind)); }

void ListPanesView::FillPeakList() {
    TSortGrid& grid = Grid(ListKind::Peak);
    // The selection and the scroll position are read before Apply, which replaces both along with
    // the rows.
    const auto [top, bottom] = SelectedRows(grid);
    const int scroll = grid.verticalScrollBar()->value();
    // The qv:: is needed: inside the class the plain name finds this method and hides the free
    // function that builds the texts.
    PeakListFill fill = qv::FillPeakList(controller_.Doc(), PaneListLayouts(controller_).PeakList(), peakRefs_.get());
    // The columns are kept before Apply runs, because the grid asks FormatOf for formats as soon
    // as it shows the new cells, and FormatOf reads this list.
    peakColumns_ = fill.Columns;
    hints_[0] = fill.Hints;
    Apply(grid, fill, top, bottom);
    grid.verticalScrollBar()->setValue(scroll);  // the previous top row is shown again
}

void ListPanesView::FillScanList() {
    TSortGrid& grid = Grid(ListKind::Scan);
    // The selection is carried over by row number, not by scan: after a scan above it is removed,
    // the same rows are selected and hold other scans.
    const auto [top, bottom] = SelectedRows(grid);
    ScanListFill fill = qv::FillScanList(controller_.Doc(), PaneListLayouts(controller_).ScanList());
    scanColumns_ = fill.Columns;
    hints_[1] = fill.Hints;
    Apply(grid, fill, top, bottom);
}

void ListPanesView::FillPatternList() {
    TSortGrid& grid = Grid(ListKind::Pattern);
    const auto [top, bottom] = SelectedRows(grid);
    PatternListFill fill = qv::FillPatternList(controller_.Doc(), PaneListLayouts(controller_).PatternList());
    patternColumns_ = fill.Columns;
    hints_[2] = fill.Hints;
    Apply(grid, fill, top, bottom);
    // The row handler that normally updates the panel returns while filling_ is set, so the
    // colour, label and scale factor are brought up to date here.
    UpdateSelectedPatternControls();
}

void ListPanesView::FillCandidateList() {
    const Document& doc = controller_.Doc();
    // The selection follows the candidate and not the row: the fill receives the remembered
    // PDFNumber and answers with the row to select. A new sort or a hidden candidate can thus move
    // the selected row.
    CandidateListFill fill = qv::FillCandidateList(doc, PaneListLayouts(controller_).CandidateList(),
                                                   doc.SearchMatchSwitches.AUTORESIDUE, selectedCandidate_);
    candidateColumns_ = fill.Columns;
    // Maps shown rows to places in the document's candidates, which differ once candidates are
    // hidden: grid row 3 shows the candidate at candidateIndex_[2].
    candidateIndex_ = fill.CandidateIndex;
    hints_[3] = fill.Hints;
    Apply(Grid(ListKind::Candidate), fill, fill.SelectedRow, fill.SelectedRow);
    // The sort mark of the header follows the list's sort.
    Grid(ListKind::Candidate).horizontalHeader()->viewport()->update();
}

void ListPanesView::FillAnchorScanList() {
    TSortGrid& grid = Grid(ListKind::Anchor);
    // This flag is separate from filling_ because it has to outlast Apply: the scroll position is
    // restored afterwards, when filling_ is already off, and that move must not be announced
    // either.
    fillingAnchor_ = true;
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fillingAnchor_};
    const auto [top, bottom] = SelectedRows(grid);
    const int scroll = grid.verticalScrollBar()->value();
    AnchorListFill fill = qv::FillAnchorScanList(controller_.Doc(), PaneListLayouts(controller_).AnchorScanList());
    anchorColumns_ = fill.Columns;
    hints_[4] = fill.Hints;
    Apply(grid, fill, top, bottom);
    grid.verticalScrollBar()->setValue(scroll);
}

void ListPanesView::SearchMatchListsChanged() {
    FillPatternList();
    FillCandidateList();
    FillPeakList();
    // The signal comes after all three fills, so a receiver that reads the lists finds none of
    // them outdated.
    emit SearchMatchListsRefilled();
}

void ListPanesView::ShowPeakListPage() {
    // ShowPage is an optional callback; without one the request does nothing.
    if (ShowPage) ShowPage(ListKind::Peak);
}

void ListPanesView::ShowPatternListPage() {
    // The candidates share this page, so showing the pattern list brings them into view as well.
    if (ShowPage) ShowPage(ListKind::Pattern);
}

void ListPanesView::FillAll() {
    FillPeakList();
    FillScanList();
    FillPatternList();
    FillCandidateList();
    FillAnchorScanList();
}

// Answers for one cell from the document's present state. It runs for the text format and again
// for the check box of each painted cell, so it must stay cheap and change nothing.
CellFormat ListPanesView::FormatOf(ListKind Kind, int Col, int Row) const {
    const Document& doc = controller_.Doc();
    switch (Kind) {
        // The peak format also depends on the current row, so it is asked from the grid at each
        // call and not remembered.
        case ListKind::Peak: return PeakCellFormat(doc, peakColumns_, Col, Row, Grid(ListKind::Peak).Row());
        case ListKind::Scan: return ScanCellFormat(doc, scanColumns_, Col, Row);
        case ListKind::Pattern: return PatternCellFormat(doc, patternColumns_, Col, Row);
        case ListKind::Candidate: return CandidateCellFormat(candidateColumns_, Col, Row);
        case ListKind::Anchor: break;
    }
    return AnchorCellFormat(Col, Row);
}

// ---- Columns ---------------------------------------------------------------------------------------

void ListPanesView::ColumnMoved(ListKind Kind, int From, int To) {
    // The flag is set even when the move is refused below: the mouse release that ends the drag
    // must not be taken for a click that sorts.
    if (Kind == ListKind::Candidate) candidateColumnMoved_ = true;
    bool moved = false;
    switch (Kind) {
        case ListKind::Peak: moved = MoveColumnEntry(peakColumns_, From, To); break;
        case ListKind::Scan: moved = MoveColumnEntry(scanColumns_, From, To); break;
        case ListKind::Pattern: moved = MoveColumnEntry(patternColumns_, From, To); break;
        case ListKind::Candidate: moved = MoveColumnEntry(candidateColumns_, From, To); break;
        case ListKind::Anchor: moved = MoveColumnEntry(anchorColumns_, From, To); break;
    }
    // The kept column list has to follow the grid before the layout is stored, since StoreLayout
    // pairs widths and columns by place.
    if (moved) StoreLayout(Kind);
    else if (From != To) FillAll();  // the row-number column stays first: show the list as it was
}

void ListPanesView::StoreLayout(ListKind Kind) {
    // Apply sets widths from the stored layout; without this return, its half-set widths would be
    // written back over that layout.
    if (filling_) return;
    // A changed width sets the flag as well, so dragging a header border does not sort the
    // candidates when the button is released.
    if (Kind == ListKind::Candidate) candidateColumnMoved_ = true;
    const TSortGrid& grid = Grid(Kind);
    std::vector<std::int32_t> widths;
    // Column 0, the row numbers, is left out, so widths[0] belongs to the first entry of the
    // column list.
    for (int c = 1; c < grid.ColCount(); ++c) widths.push_back(grid.columnWidth(c));
    TGridSettingsContainer& layouts = PaneListLayouts(controller_);
    switch (Kind) {
        case ListKind::Peak: StoreListLayout(layouts.PeakList(), peakColumns_, widths, controller_.Settings()); break;
        case ListKind::Scan: StoreListLayout(layouts.ScanList(), scanColumns_, widths, controller_.Settings()); break;
        case ListKind::Pattern: StoreListLayout(layouts.PatternList(), patternColumns_, widths, controller_.Settings()); break;
        case ListKind::Candidate:
            // Without a column list there is nothing to pair the widths with, and the stored
            // layout stays as it is.
            if (!candidateColumns_.empty()) StoreListLayout(layouts.CandidateList(), candidateColumns_, widths, controller_.Settings());
            break;
        case ListKind::Anchor: StoreListLayout(layouts.AnchorScanList(), anchorColumns_, widths, controller_.Settings()); break;
    }
}

void ListPanesView::AutoSizeColumns(ListKind Kind) {
    // The new widths are stored explicitly afterwards, so that the next fill does not return to
    // the old ones.
    Grid(Kind).AutoSizeColumnsAfterFirst();
    StoreLayout(Kind);
}

// ---- Mouse and keys -------------------------------------------------------------------------------

void ListPanesView::GridPressed(ListKind Kind, int Col, int Row) {
    // Handles a left press on a cell: it toggles visibility in the visible column of scans and
    // patterns, and remembers the pressed candidate. Col and Row count as the grid does, so entry
    // Col - 1 of the column list describes the cell.
    Document& doc = controller_.Doc();
    // The scan toggle asks for at least two scans and more than one point in the first; a lone
    // scan cannot be switched off by a click.
    if (Kind == ListKind::Scan && Col >= 1 && Col <= static_cast<int>(scanColumns_.size()) &&
        scanColumns_[static_cast<std::size_t>(Col - 1)] == seVisible && doc.Scans.size() >= 2 && doc.Scans[0].IOBS.size() > 1 &&
        Row >= 1 && Row <= static_cast<int>(doc.Scans.size())) {
        // The same command as the list's "Toggle visible": the isolines chart is rebuilt in its view.
        controller_.ScanList().ToggleVisible(Row, Row);
        Grid(Kind).viewport()->update();
        emit VisibilityChanged();
    } else if (Kind == ListKind::Pattern && Col >= 1 && Col <= static_cast<int>(patternColumns_.size()) &&
               patternColumns_[static_cast<std::size_t>(Col - 1)] == leVisible && Row >= 1 &&
               Row <= static_cast<int>(doc.SearchParameter.Patterns.size())) {
        // The accepted pattern is changed right in the document and not by a command, so the
        // modified mark is set here by hand.
        TAcceptedPattern& p = doc.SearchParameter.Patterns[static_cast<std::size_t>(Row - 1)];
        p.VISIBLE = !p.VISIBLE;
        doc.Modified = true;
        Grid(Kind).viewport()->update();
        emit VisibilityChanged();
    } else if (Kind == ListKind::Candidate && !doc.Busy() && Row >= 1 && Row <= static_cast<int>(candidateIndex_.size())) {
        // The number is remembered, not the row, so that the next fill finds the same candidate
        // wherever it has moved.
        selectedCandidate_ = doc.Candidates.Items(candidateIndex_[static_cast<std::size_t>(Row - 1)]).PDFNumber;
    }
}

// Sorts by the clicked column once the header has finished with the mouse release. X is a position
// in the header's viewport.
void ListPanesView::CandidateHeaderReleased(int X) {
    // This press moved or resized a column; the flag is used up and no sort follows.
    if (candidateColumnMoved_) {
        candidateColumnMoved_ = false;
        return;
    }
    // logicalIndexAt gives -1 beyond the last column, which the next test rejects together with
    // column 0, the row numbers.
    const int col = Grid(ListKind::Candidate).horizontalHeader()->logicalIndexAt(X);
    if (col < 1 || col > static_cast<int>(candidateColumns_.size())) return;
    // The candidate in the current row stays selected in the new order (also the one a fill chose
    // without a click).
    const std::int32_t current = CurrentCandidateIndex();
    // The candidate is noted by its PDFNumber because sorting changes the indexes; -1 stands for
    // no current candidate.
    const std::int32_t before = current >= 0 ? controller_.Doc().Candidates.Items(current).PDFNumber : -1;
    if (before >= 0) selectedCandidate_ = before;
    // The sort reorders the document's candidates themselves, so candidateIndex_ is out of date
    // until the fill below has rebuilt it.
    SortCandidatesByColumn(controller_.Doc().Candidates, candidateColumns_[static_cast<std::size_t>(col - 1)]);
    FillCandidateList();
    // Should the current row hold another candidate now, the graphs that show the selected one
    // follow it at once.
    const std::int32_t now = CurrentCandidateIndex();
    // The row signals are silent during the fill, so the change is detected here. If number 120
    // was current before and still is, nothing is sent, even though its row is another one.
    if ((now >= 0 ? controller_.Doc().Candidates.Items(now).PDFNumber : -1) != before) emit SelectedCandidateChanged();
}

// Draws the sort column's header again over what the header has painted, with the sort glyph
// added. It must run after the header's own painting and inside the viewport's paint event, as
// eventFilter arranges.
void ListPanesView::PaintCandidateSortHeader(QWidget& Viewport) {
    const TColCandidate& candidates = controller_.Doc().Candidates;
    const auto it = std::find(candidateColumns_.begin(), candidateColumns_.end(), candidates.SortColumn);
    // The list can be sorted by a column the layout does not show; no header gets the glyph then.
    if (it == candidateColumns_.end()) return;
    const TSortGrid& grid = Grid(ListKind::Candidate);
    const QHeaderView& header = *grid.horizontalHeader();
    // The place in the column list is one less than the grid column because of the row numbers:
    // place 0 is column 1.
    const int col = static_cast<int>(it - candidateColumns_.begin()) + 1;
    if (header.isSectionHidden(col)) return;
    // sectionViewportPosition takes sideways scrolling into account, so the rectangle may start
    // left of the visible part or lie wholly outside it.
    const QRect cell(header.sectionViewportPosition(col), 0, header.sectionSize(col), Viewport.height());
    if (!cell.intersects(Viewport.rect())) return;
    QPainter painter(&Viewport);
    const QFontMetrics metrics(header.font());
    const int glyph = Viewport.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header);
    // The text is fitted with the header font's own metrics, since the width left beside the glyph
    // depends on the font in use.
    const std::string text = SortHeaderText(R(grid.Cells(col, 0)), cell.width(), glyph,
                                            [&metrics](const std::string& t) { return metrics.horizontalAdvance(Q(t)); });
    const QString shown = Q(text);
    // The right and bottom pixel lines are left out of the fill, as the two separator lines are
    // drawn there next.
    painter.fillRect(cell.adjusted(0, 0, -1, -1), header.palette().button());
    painter.setPen(header.palette().color(QPalette::Mid));
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    painter.setPen(header.palette().color(QPalette::ButtonText));
    int x = cell.left() + 2;
    // The glyph needs a cell wide enough for it: with a glyph of 16 the limit is 24, so a cell 40
    // wide shows it and one 25 wide shows only text.
    if (cell.width() - 1 > 1.5 * glyph) {
        // Ascending lists show the downward glyph, descending ones the upward glyph.
        QStyleOption arrow;
        arrow.initFrom(&header);
        arrow.rect = QRect(cell.left() + 2, cell.center().y() - glyph / 2, glyph, glyph);
        Viewport.style()->drawPrimitive(candidates.SortAscending ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowUp,
                                        &arrow, &painter, &header);
        // Text and glyph are centred as one block, though the glyph itself stays at the left edge.
        // A cell at 100 with width 100, text 40 and glyph 16 puts the text at 100 + 22 + 16 = 138.
        x = cell.left() + (cell.width() - metrics.horizontalAdvance(shown) - glyph) / 2 + glyph;
    }
    painter.drawText(QRect(x, cell.top(), cell.right() - x, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void ListPanesView::HideCandidate() { controller_.Matching().HideCandidate(CurrentCandidateIndex()); }

void ListPanesView::UnhideAllCandidates() { controller_.Matching().UnhideAllCandidates(); }

// Translates the current row into a place in the document's candidates, or -1 without a row that
// shows one. The result holds until the next sort or fill, so callers ask again instead of keeping
// it.
std::int32_t ListPanesView::CurrentCandidateIndex() const {
    const int row = Grid(ListKind::Candidate).Row();
    if (row < 1 || row > static_cast<int>(candidateIndex_.size())) return -1;
    return candidateIndex_[static_cast<std::size_t>(row - 1)];
}

// Accepted patterns are shown in the document's order, so the index is the row less 1: row 1 is
// pattern 0. A row beyond the patterns, such as the empty one of an empty list, gives -1.
std::int32_t ListPanesView::CurrentPatternIndex() const {
    const int row = Grid(ListKind::Pattern).Row();
    const auto count = static_cast<int>(controller_.Doc().SearchParameter.Patterns.size());
    return row >= 1 && row <= count ? row - 1 : -1;
}

// Lists the rows from the first to the last selected one, counted from 1. Without a selection it
// holds the current row, so it is not empty even when no pattern exists; the callers test or
// disable their commands for that case.
std::vector<std::int32_t> ListPanesView::SelectedPatternRows() const {
    const auto [top, bottom] = SelectedRows(Grid(ListKind::Pattern));
    std::vector<std::int32_t> rows;
    for (int r = top; r <= bottom; ++r) rows.push_back(r);
    return rows;
}

void ListPanesView::ToggleSelectedScans() {
    Document& doc = controller_.Doc();
    // A first scan with fewer than two points counts as no data to show or hide.
    if (doc.Scans[0].IOBS.size() < 2) return;
    const auto [top, bottom] = SelectedRows(Grid(ListKind::Scan));
    controller_.ScanList().ToggleVisible(top, bottom);  // the isolines chart is rebuilt in its view
    Grid(ListKind::Scan).viewport()->update();
    emit VisibilityChanged();
}

// Sees the events of the splitter, the grids, their headers and some viewports before these do.
// Returning true ends the event here; what no branch takes goes on to the watched widget.
bool ListPanesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == patternPane_ && event->type() == QEvent::Resize && acceptedPending_) {
        // The height asked for before the page had its size.
        const int total = patternPane_->height() - patternPane_->handleWidth();
        if (total > 0) {
            acceptedPending_ = false;
            patternPane_->setSizes(PatternPaneSizes(total));
        }
        return false;
    }
    // The pattern panes come first and take Enter on the accepted patterns, so the key branches
    // below handle only the remaining keys of that grid.
    if (PatternPaneEvent(watched, event)) return true;
    for (std::size_t k = 0; k < grids_.size(); ++k) {
        TSortGrid* grid = grids_[k];
        if (watched == grid->horizontalHeader()->viewport() && event->type() == QEvent::ToolTip) {
            // The hint over a header is the column's long name.
            const auto* help = static_cast<QHelpEvent*>(event);
            const int col = grid->horizontalHeader()->logicalIndexAt(help->pos().x());
            // The hints are indexed by grid column. The row-number column and the space behind the
            // last column have none, and a hint still showing from a neighbouring header is taken
            // away there.
            if (col > 0 && col < static_cast<int>(hints_[k].size())) QToolTip::showText(help->globalPos(), Q(hints_[k][static_cast<std::size_t>(col)]), grid);
            else QToolTip::hideText();
            // The event ends here so that the header does not answer it with a tip of its own.
            return true;
        }
        if (static_cast<ListKind>(k) == ListKind::Candidate && watched == grid->horizontalHeader()->viewport()) {
            auto* viewport = static_cast<QWidget*>(watched);
            const QEvent::Type type = event->type();
            if (type == QEvent::MouseButtonPress) {
                // Clearing the flag at each press drops one left over from a width change that was
                // not made with the mouse on the header, such as an autosize; it would otherwise
                // swallow this click.
                candidateColumnMoved_ = false;  // a move or resize of this press sets it again
            } else if ((type == QEvent::MouseButtonRelease || type == QEvent::Paint) && !inCandidateHeader_) {
                // The header handles the event first (a column drop, its own painting); the sort
                // follows the release, the sort column is drawn over with its glyph.
                const int x = type == QEvent::MouseButtonRelease
                                  ? static_cast<QMouseEvent*>(event)->position().toPoint().x()
                                  : 0;
                // sendEvent passes through this same filter again. The flag makes the second pass
                // skip this branch, so the event reaches the header instead of looping here.
                inCandidateHeader_ = true;
                QCoreApplication::sendEvent(viewport, event);
                inCandidateHeader_ = false;
                if (type == QEvent::Paint) PaintCandidateSortHeader(*viewport);
                else CandidateHeaderReleased(x);
                // The header has already had the event through sendEvent; letting it through again
                // would handle the release or the painting twice.
                return true;
            }
        }
        // The keys of the accepted patterns work only when the popup with the same commands could
        // open.
        if (watched == grid && event->type() == QEvent::KeyPress && static_cast<ListKind>(k) == ListKind::Pattern &&
            PopupOpens(controller_.Doc())) {
            // Delete removes the selected patterns; Space and Insert toggle their visibility.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete) {
                if (controller_.Doc().HasAcceptedPatterns()) controller_.Matching().RemoveSelectedPatterns(SelectedPatternRows());
                // The key is used up even when there is no pattern to remove, so the grid does not
                // act on it in its own way.
                return true;
            }
            if (key == Qt::Key_Space || key == Qt::Key_Insert) {
                if (controller_.Doc().HasAcceptedPatterns()) controller_.Matching().ToggleVisiblePatterns(SelectedPatternRows());
                return true;
            }
        }
        if (watched == grid && event->type() == QEvent::KeyPress && static_cast<ListKind>(k) == ListKind::Candidate) {
            // Delete hides the current candidate; Enter shows its pattern.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete) {
                // The key does nothing while the document is busy or without a current candidate,
                // but it is taken in either case.
                if (!controller_.Doc().Busy() && CurrentCandidateIndex() >= 0) HideCandidate();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ShowCandidatePattern();
                return true;
            }
        }
        if (watched == grid && event->type() == QEvent::KeyPress &&
            (static_cast<ListKind>(k) == ListKind::Peak || static_cast<ListKind>(k) == ListKind::Anchor)) {
            // Enter edits, Delete deletes and Insert adds a peak; Enter edits the anchor-scan points.
            const auto kind = static_cast<ListKind>(k);
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The key is translated into the popup caption of the same command, so keys, double
            // click and menu share one path through RunListItem. A key without a caption goes on
            // to the grid.
            const char* item = nullptr;
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                item = kind == ListKind::Peak ? "Edit Peak Parameters..." : "Edit Anchor Scan Data...";
            else if (kind == ListKind::Peak && key == Qt::Key_Delete) item = "Delete Peak";
            else if (kind == ListKind::Peak && key == Qt::Key_Insert) item = "Add Peak...";
            if (item) {
                if (RunListItem && !controller_.Doc().Busy()) RunListItem(kind, item);
                return true;
            }
        }
        if (watched == grid && event->type() == QEvent::KeyPress && static_cast<ListKind>(k) == ListKind::Scan) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Space is taken in any case, since ToggleSelectedScans makes the point test itself.
            // Insert is taken only when there is something to toggle and otherwise passes on to
            // the grid.
            if (key == Qt::Key_Space || (key == Qt::Key_Insert && controller_.Doc().Scans[0].IOBS.size() > 1)) {
                ToggleSelectedScans();
                return true;
            }
            if (ScanListKey(key)) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Popups, printing, saving -------------------------------------------------------------------------

ListPopupState ListPanesView::PopupState(ListKind Kind) const {
    // Takes a snapshot of the selection and settings that decide which popup items are enabled.
    const TSortGrid& grid = Grid(Kind);
    const auto [top, bottom] = SelectedRows(grid);
    ListPopupState s;
    // A grid without a current row counts as being on row 1, so commands that work on a row have a
    // number to use.
    s.CurrentRow = std::max(grid.Row(), 1);
    s.SelectionTop = top;
    s.SelectionBottom = bottom;
    s.PrinterInstalled = PrinterInstalled;
    s.AllowDatabaseModification = GetUserSettings().AllowDatabaseModification;
    return s;
}

// Builds the popup of one list anew each time it opens, so the enabled states fit the document at
// that moment. The menu is a child of this view.
QMenu* ListPanesView::CreatePopup(ListKind Kind) {
    auto* menu = new QMenu(this);
    const Document& doc = controller_.Doc();
    const ListPopupState state = PopupState(Kind);
    // The caption is the key by which PopupItemEnabled knows an item, accelerator sign included: a
    // text changed in the menu must be changed there as well.
    const auto enabled = [&](const char* caption) { return PopupItemEnabled(Kind, caption, doc, state); };
    const auto add = [&](const QString& caption, bool on, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setEnabled(on);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    if (Kind == ListKind::Scan) {
        // The row is copied into the commands when the menu is built, so they work on the row for
        // which the items were enabled.
        const int row = state.CurrentRow;
        add(QStringLiteral("Take as &Background"), enabled("Take as &Background"),
            [this, row] { controller_.ScanList().TakeAsBackground(row); });
        add(QStringLiteral("Subtract e&xisting Background"), enabled("Subtract e&xisting Background"),
            [this] { controller_.Processing().SubtractExistingBackground(); });
        QMenu* copyTo = menu->addMenu(QStringLiteral("Cop&y To"));
        copyTo->setEnabled(enabled("Cop&y To"));
        const std::vector<std::string> others = OtherDocuments ? OtherDocuments() : std::vector<std::string>{};
        // SendScanRequested counts scans from 0: current row 3 sends scan 2.
        const int scan = state.CurrentRow - 1;
        for (const CopyToItem& item : CopyToItems(others)) {
            // A document's name shows "&" as itself, not as an accelerator.
            QAction* action = copyTo->addAction(Q(item.Caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
            action->setStatusTip(Q(item.Hint));
            action->setToolTip(Q(item.Hint));
            // The target keeps the caption without the doubled sign, so the receiver can compare
            // it with the document's real name.
            const QString target = Q(item.Caption);
            connect(action, &QAction::triggered, this, [this, target, scan] { emit SendScanRequested(target, scan); });
        }
        add(QStringLiteral("Toggle visible"), enabled("Toggle visible"), [this] { ToggleSelectedScans(); });
        AddScanCommands(*menu, state);
        add(QStringLiteral("S&how Temperature Profile..."), enabled("S&how Temperature Profile..."),
            [this] { emit TemperatureProfileRequested(); });
    }
    if (Kind == ListKind::Candidate) {
        add(QStringLiteral("Accept Candidate"), enabled("Accept Candidate"),
            [this] { controller_.Matching().AcceptCandidate(CurrentCandidateIndex()); });
        add(QStringLiteral("Show Pattern..."), enabled("Show Pattern..."), [this] { ShowCandidatePattern(); });
        add(QStringLiteral("Hide Candidate"), enabled("Hide Candidate"), [this] { HideCandidate(); });
        add(QStringLiteral("Unhide All Candidates"), enabled("Unhide All Candidates"), [this] { UnhideAllCandidates(); });
        add(QStringLiteral("Remove All Candidates"), enabled("Remove All Candidates"), [this] { controller_.Matching().RemoveAllCandidates(); });
    }
    // The items that open a reference-pattern window are answered by the document window.
    const auto addWindowItem = [&](const char* caption) {
        // The same text is the label, the key for the enabled state and the command name sent with
        // the signal, so the receiver has to compare it letter for letter.
        const QString text = QString::fromLatin1(caption);
        add(text, enabled(caption), [this, Kind, text] { emit PatternCommandRequested(Kind, text); });
    };
    if (Kind == ListKind::Candidate)
        for (const char* caption : {"Analyze Pattern Lines...", "Find..."}) addWindowItem(caption);
    if (Kind == ListKind::Pattern)
        for (const char* caption :
             {"Simulate Scan from Pattern", "Find...", "Analyze Pattern Lines...", "Modify RIR...", "Save as Subset..."})
            addWindowItem(caption);
    if (Kind == ListKind::Pattern) {
        add(QStringLiteral("Show Pattern..."), enabled("Show Pattern..."), [this] { ShowSelectedPattern(); });
        add(QStringLiteral("Remove Pattern"), enabled("Remove Pattern"),
            [this] { controller_.Matching().RemoveSelectedPatterns(SelectedPatternRows()); });
        add(QStringLiteral("Toggle visible"), enabled("Toggle visible"),
            [this] { controller_.Matching().ToggleVisiblePatterns(SelectedPatternRows()); });
        add(QStringLiteral("Remove All Patterns"), enabled("Remove All Patterns"), [this] { controller_.Matching().RemoveAllPatterns(); });
    }
    if (Kind == ListKind::Peak) {
        // Makes the slot for one RunListItem command. It keeps only the pointer to the caption, so
        // it may be given string literals, which live as long as the program, but not temporary
        // text.
        const auto run = [this, Kind](const char* caption) {
            return [this, Kind, caption] {
                if (RunListItem) RunListItem(Kind, caption);
            };
        };
        QMenu* setPeaks = menu->addMenu(QStringLiteral("Set Peak(s)"));
        setPeaks->setEnabled(enabled("Set Peak(s)"));
        // The first text is the label in the submenu; the second is the full path that names the
        // command, since a label like Included says too little on its own.
        for (const auto& [item, caption] : {std::pair{"Included", "Set Peak(s) > Included"},
                                            std::pair{"Excluded", "Set Peak(s) > Excluded"}, std::pair{"Invert", "Set Peak(s) > Invert"}})
            connect(setPeaks->addAction(QString::fromLatin1(item)), &QAction::triggered, this, run(caption));
        add(QStringLiteral("Copy Peaks to new Document"), enabled("Copy Peaks to new Document"), [this] { emit CopyPeaksRequested(); });
        AddSimulateFromPeaks(*menu, state);
        menu->addSeparator();
        add(QStringLiteral("Add Peak..."), enabled("Add Peak..."), run("Add Peak..."));
        add(QStringLiteral("Edit Peak Parameters..."), enabled("Edit Peak Parameters..."), run("Edit Peak Parameters..."));
        add(QStringLiteral("Delete Peak"), enabled("Delete Peak"), run("Delete Peak"));
        add(QStringLiteral("Delete all K-Alpha2 Peaks"), enabled("Delete all K-Alpha2 Peaks"), run("Delete all K-Alpha2 Peaks"));
        QMenu* remove = menu->addMenu(QStringLiteral("Delete"));
        QAction* included = remove->addAction(QStringLiteral("Included Peaks"));
        // The enabled state is asked with the submenu path, which keeps these two apart from other
        // items about included or excluded peaks.
        included->setEnabled(enabled("Delete > Included Peaks"));
        connect(included, &QAction::triggered, this, run("Delete > Included Peaks"));
        QAction* excluded = remove->addAction(QStringLiteral("Excluded Peaks"));
        excluded->setEnabled(enabled("Delete > Excluded Peaks"));
        connect(excluded, &QAction::triggered, this, run("Delete > Excluded Peaks"));
    }
    if (Kind == ListKind::Anchor)
        add(QStringLiteral("Edit Anchor Scan Data..."), enabled("Edit Anchor Scan Data..."), [this, Kind] {
            if (RunListItem) RunListItem(Kind, "Edit Anchor Scan Data...");
        });
    menu->addSeparator();
    // The callback may be absent or return null, and the item is then left out. Adding a ready
    // action does not make the menu its owner, so it outlives the popup.
    if (QAction* configure = ConfigureAction ? ConfigureAction(Kind) : nullptr) menu->addAction(configure);
    add(QStringLiteral("Autosize Columns"), true, [this, Kind] { AutoSizeColumns(Kind); });
    add(QStringLiteral("Print &List"), enabled("Print &List"), [this, Kind] { PrintList(Kind); });
    add(QStringLiteral("Save List As..."), true, [this, Kind] { SaveList(Kind); });
    return menu;
}

void ListPanesView::PrintList(ListKind Kind) {
    TSortGrid& grid = Grid(Kind);
    try {
        const std::string name = ListName(Kind);
        // A PrinterSource supplies the printer without a dialog; otherwise the user chooses one,
        // with the list's name converted to UTF-8 for the suggestion.
        std::unique_ptr<QPrinter> printer =
            PrinterSource ? PrinterSource() : ChooseSystemPrinter(this, QString::fromStdString(Cp1252ToUtf8(name)));
        if (!printer) return;  // no printer and no PDF file chosen
        SelectListPrinter(*printer);
        // The setting is true for portrait. It is read back from the printer after the choice, so
        // a change made by the user is kept.
        GetUserSettings().ListPrintOrientation = printer->pageLayout().orientation() == QPageLayout::Portrait;
        grid.PrintOptions.JobTitle = ResText(Res::ListPrintoutOf) + " " + name;
        grid.PrintOptions.PageTitle = name;
        grid.PrintOptions.FromRow = 1;
        // Row 0 is the header and not part of the range: a RowCount of 21 prints rows 1 to 20. The
        // lower limit keeps the range from ending before its start.
        grid.PrintOptions.ToRow = static_cast<unsigned>(std::max(grid.RowCount() - 1, 1));
        grid.Print(*printer);
        SelectGraphicsPrinter(*printer);
        // Only a printer chosen in the dialog is reported to the user; a supplied one prints
        // without a message.
        if (!PrinterSource) ReportPrintOutput(*printer);
    } catch (const std::exception& e) {
        // A failed print ends in a message here and does not travel on into Qt's event handling.
        ShowError(e.what());
    }
}

// Copies the whole grid with its header as row 0. Rows made on demand are produced for this, so a
// long list costs time and memory; SaveList reads row by row instead.
ListGrid ListPanesView::GridCells(ListKind Kind) const {
    const TSortGrid& grid = Grid(Kind);
    ListGrid cells(static_cast<std::size_t>(grid.RowCount()));
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) cells[static_cast<std::size_t>(r)].push_back(grid.Data().Cell(c, r));
    return cells;
}

void ListPanesView::SaveList(ListKind Kind) {
    const std::string name = ListName(Kind);
    const auto choice = ChooseSaveListFile ? ChooseSaveListFile(name) : std::nullopt;
    // A cancelled choice and a name of only spaces or tabs both end here, before the wait cursor
    // is set.
    if (!choice || choice->first.find_first_not_of(" \t") == std::string::npos) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Row by row from the grid: a list of a million points is never copied whole.
    const GridData& data = Grid(Kind).Data();
    const int cols = data.ColCount();
    SaveListAs(
        [&data, cols](std::size_t Row, std::vector<std::string>& Cells) {
            // The row buffer is resized and each of its cells assigned, so nothing of a previous
            // row remains when the caller passes the same vector again.
            Cells.resize(static_cast<std::size_t>(cols));
            for (int c = 0; c < cols; ++c) Cells[static_cast<std::size_t>(c)] = data.Cell(c, static_cast<int>(Row));
        },
        static_cast<std::size_t>(data.RowCount()), choice->first, choice->second, name);
    QApplication::restoreOverrideCursor();
}

// ---- Scan list commands -----------------------------------------------------------------------------------

void ListPanesView::AddScanCommands(QMenu& Menu, const ListPopupState& State) {
    const Document& doc = controller_.Doc();
    const auto enabled = [&](const char* caption) { return PopupItemEnabled(ListKind::Scan, caption, doc, State); };
    // One text serves as label and as key for the enabled state, so the two cannot drift apart for
    // these items.
    const auto add = [&](const char* caption, auto slot) {
        QAction* action = Menu.addAction(QString::fromLatin1(caption));
        action->setEnabled(enabled(caption));
        connect(action, &QAction::triggered, this, slot);
    };
    // These are copies taken from the popup's state; the commands use them even if the selection
    // changes while the menu is open.
    const int row = State.CurrentRow, top = State.SelectionTop, bottom = State.SelectionBottom;
    // The commands run after this method has returned. They refer to the controller's own scan
    // list and not to a local copy, so they stay valid as long as the controller lives.
    DocumentScanList& scans = controller_.ScanList();
    // The signal counts scans from 0, while the scan list commands below take grid rows from 1.
    add("&Edit Scan Parameters...", [this, row] { emit EditScanParametersRequested(row - 1); });
    add("Duplicate &Scan", [&scans, row] { scans.DuplicateScan(row); });
    add("&Remove Scan", [&scans, top, bottom] { scans.RemoveScans(top, bottom); });
    add("&Take as Anchor Scan", [&scans, row] { scans.TakeAsAnchorScan(row); });
    add("Co&nvert Difference to Scan", [&scans] { scans.ConvertDifferenceToScan(); });
    add("Convert calc. &Profile to Scan", [&scans] { scans.ConvertProfileToScan(); });
    add("Con&vert Background to Scan", [&scans] { scans.ConvertBackgroundToScan(); });
    add("Combine with Anchor Scan...", [this] { emit CombineWithAnchorRequested(); });
    add("Reverse &Order", [&scans] { scans.ReverseOrder(); });
}

void ListPanesView::AddSimulateFromPeaks(QMenu& Menu, const ListPopupState& State) {
    QMenu* simulate = Menu.addMenu(QStringLiteral("Simulate Scan from Peaks"));
    const std::pair<const char*, SimulatedPeaks> items[] = {{"Included Peaks", SimulatedPeaks::Included},
                                                            {"Excluded Peaks", SimulatedPeaks::Excluded},
                                                            {"All Peaks", SimulatedPeaks::All}};
    bool any = false;
    for (const auto& [caption, which] : items) {
        QAction* action = simulate->addAction(QString::fromLatin1(caption));
        // The key joins submenu and label, as in "Simulate Scan from Peaks > Included Peaks".
        const bool on = PopupItemEnabled(ListKind::Peak, std::string("Simulate Scan from Peaks > ") + caption,
                                         controller_.Doc(), State);
        action->setEnabled(on);
        any = any || on;
        connect(action, &QAction::triggered, this, [this, which] { controller_.ScanList().SimulateScanFromPeaks(which); });
    }
    // The submenu opens as soon as one of its items can be used; with all of them disabled it is
    // disabled itself.
    simulate->setEnabled(any);
}

void ListPanesView::EditCurrentScan() {
    const Document& doc = controller_.Doc();
    const int row = Grid(ListKind::Scan).Row();
    // LastScanIndex counts from 0, so with a last index of 4 the rows 1 to 5 are accepted. The
    // empty row of a list without scans fails the data test.
    if (row < 1 || row > doc.LastScanIndex() + 1 || doc.Busy() || !doc.HasScanData()) return;
    emit EditScanParametersRequested(row - 1);
}

// Handles the scan list's Enter and Delete, and returns whether the key was taken; other keys are
// left to the grid.
bool ListPanesView::ScanListKey(int Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        EditCurrentScan();
        return true;
    }
    if (Key == Qt::Key_Delete) {
        // A busy document keeps its scans, yet the key still counts as taken and does not reach
        // the grid.
        if (!controller_.Doc().Busy()) {
            const auto [top, bottom] = SelectedRows(Grid(ListKind::Scan));
            controller_.ScanList().RemoveScans(top, bottom);
        }
        return true;
    }
    return false;
}

}  // namespace qv
