// The candidate and accepted-pattern grids of the list panes: dragging rows between them, the
// double clicks and Enter, the pattern cards, and the selected pattern's panel (colour button,
// name label and scale-factor edit).
#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

#include "core/Cp1252.h"
#include "refdb/ReferencePattern.h"
#include "ui/common/QtText.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/SortGrid.h"
#include "ui/controls/SpinEdit.h"
#include "ui/document/ListPanesView.h"
#include "ui/refdb/ShowReferencePatternDialog.h"

namespace qv {
namespace {

// The drag of a grid row inside one document window: the panes that started it and the list.
const QString kRowMime = QStringLiteral("application/x-quorvanta-list-row");

QByteArray DragPayload(const ListPanesView* Panes, ListKind Kind) {
    return QByteArray::number(reinterpret_cast<quintptr>(Panes)) + ':' + QByteArray::number(static_cast<int>(Kind));
}

}  // namespace

QWidget* ListPanesView::CreatePatternPanel(QWidget* Parent) {
    auto* panel = new QWidget(Parent);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 1, 2, 1);
    layout->setSpacing(4);
    clbSelPattern_ = new TColorButton(panel);
    clbSelPattern_->setFixedSize(40, 20);
    lblSelPattern_ = new QLabel(panel);
    speSelPatternScaleFactor_ = new TRealSpinEdit(panel);
    speSelPatternScaleFactor_->SetFormatString(QStringLiteral("%1.4f"));
    speSelPatternScaleFactor_->SetMinValue(0);
    speSelPatternScaleFactor_->SetMaxValue(1000000);
    // A factor typed beyond the limits is clamped to the limit, and the pattern takes the limit.
    speSelPatternScaleFactor_->SetColorWarning(Qt::red);
    speSelPatternScaleFactor_->SetValidate(true);
    speSelPatternScaleFactor_->setFixedWidth(80);
    layout->addWidget(clbSelPattern_);
    layout->addWidget(lblSelPattern_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Scale factor:"), panel));
    layout->addWidget(speSelPatternScaleFactor_);
    return panel;
}

void ListPanesView::SetUpPatternPanes() {
    TSortGrid& patterns = Grid(ListKind::Pattern);
    TSortGrid& candidates = Grid(ListKind::Candidate);
    for (TSortGrid* grid : {&patterns, &candidates}) {
        grid->setAcceptDrops(true);
        grid->viewport()->setAcceptDrops(true);
        grid->viewport()->installEventFilter(this);
    }
    connect(&candidates, &QAbstractItemView::doubleClicked, this, [this] { CandidateDoubleClick(); });
    connect(&patterns, &QAbstractItemView::doubleClicked, this, [this] {
        patternDblClicked_ = true;
        ShowSelectedPattern();
    });
    connect(candidates.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (filling_) return;
        const std::int32_t index = CurrentCandidateIndex();
        if (index >= 0) selectedCandidate_ = controller_.Doc().Candidates.Items(index).PDFNumber;
        emit SelectedCandidateChanged();
    });
    connect(patterns.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (filling_) return;
        UpdateSelectedPatternControls();
        emit CompareReferenceChanged();
    });
    // Rows added to or taken from the selection without another current row (Ctrl+A, a click
    // with Ctrl on the current row): the marks of the pattern views follow them too.
    connect(patterns.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_) emit SelectedPatternsChanged();
    });
    connect(clbSelPattern_, &TColorButton::OnColorChange, this, [this] {
        const int row = Grid(ListKind::Pattern).Row();
        if (updatingPanel_ || !controller_.Doc().HasAcceptedPatterns() || row < 1) return;
        controller_.Matching().SetSelectedPatternColor(row, clbSelPattern_->Color());
    });
    connect(speSelPatternScaleFactor_, &TRealSpinEdit::OnUpClick, this, [this] { StoreSelectedScaleFactor(); });
    connect(speSelPatternScaleFactor_, &TRealSpinEdit::OnDownClick, this, [this] { StoreSelectedScaleFactor(); });
    connect(speSelPatternScaleFactor_, &QLineEdit::editingFinished, this, [this] {
        // Leaving the edit without typing in it stores nothing: a stored factor counts as the
        // user's and no longer follows the engine's.
        if (!filling_ && !updatingPanel_ && controller_.Doc().HasAcceptedPatterns() && Grid(ListKind::Pattern).Row() >= 1 &&
            speSelPatternScaleFactor_->isModified()) {
            StoreSelectedScaleFactor();
            speSelPatternScaleFactor_->setModified(false);
        }
    });
}

void ListPanesView::StoreSelectedScaleFactor() {
    const int row = Grid(ListKind::Pattern).Row();
    if (updatingPanel_ || row < 1 || !speSelPatternScaleFactor_->isEnabled()) return;
    // Only the drawn sticks follow at once; the residue waits for the next refresh.
    controller_.Matching().SetSelectedPatternScaleFactor(row, static_cast<double>(speSelPatternScaleFactor_->Value()));
}

void ListPanesView::UpdateSelectedPatternControls() {
    if (!clbSelPattern_) return;
    const Document& doc = controller_.Doc();
    const int row = doc.HasAcceptedPatterns() ? Grid(ListKind::Pattern).Row() : 0;
    const DocumentMatching::PatternControls c = controller_.Matching().SelectedPatternControls(row);
    updatingPanel_ = true;
    clbSelPattern_->setEnabled(c.ColorEnabled);
    const QColor face = palette().color(QPalette::Button);
    clbSelPattern_->SetColor(c.Color >= 0 ? c.Color : static_cast<TColor>(face.red() | face.green() << 8 | face.blue() << 16));
    lblSelPattern_->setText(Q(c.Label));
    speSelPatternScaleFactor_->setEnabled(c.ScaleEnabled);
    QPalette editPalette = speSelPatternScaleFactor_->palette();
    editPalette.setColor(QPalette::Base, palette().color(c.ScaleEnabled ? QPalette::Base : QPalette::Button));
    speSelPatternScaleFactor_->setPalette(editPalette);
    // A field that already shows the factor is left alone, so that the warning colour of a factor
    // just clamped in it stays in sight.
    const double scale = c.ScaleEnabled ? c.Scale : 0.0;
    if (speSelPatternScaleFactor_->text().isEmpty() || static_cast<double>(speSelPatternScaleFactor_->Value()) != scale)
        speSelPatternScaleFactor_->SetValue(scale);
    updatingPanel_ = false;
}

// ---- Pattern cards ---------------------------------------------------------------------------------

void ListPanesView::OpenPatternCard(const TReferencePattern& Pattern) {
    if (ShowPatternCard) {
        ShowPatternCard(Pattern);
        return;
    }
    QString caption;
    for (const QWidget* w = this; w && caption.isEmpty(); w = w->parentWidget()) caption = w->windowTitle();
    TfrmShowReferencePattern card(controller_.Store());  // without owner, as the card of the program's patterns
    card.Pattern = &Pattern;
    card.DocumentWavelength = controller_.Doc().Options.RADIATION;
    card.Title = caption;
    card.exec();
}

void ListPanesView::ShowCandidatePattern() {
    const Document& doc = controller_.Doc();
    const std::int32_t index = CurrentCandidateIndex();
    if (doc.Candidates.GetNoOfVisibleCandidates() == 0 || doc.Busy() || index < 0) return;
    const TCandidate& candidate = doc.Candidates.Items(index);
    if (candidate.Pattern) OpenPatternCard(*candidate.Pattern);
}

void ListPanesView::ShowSelectedPattern() {
    dragArmed_ = false;  // a drag on the pattern grid ends here
    const Document& doc = controller_.Doc();
    const int row = Grid(ListKind::Pattern).Row();
    const auto& items = doc.SearchParameter.Patterns;
    if (items.empty() || doc.Busy() || row < 1 || row > static_cast<int>(items.size())) return;
    if (const auto& pattern = items[static_cast<std::size_t>(row - 1)].Pattern) OpenPatternCard(*pattern);
}

void ListPanesView::CandidateDoubleClick() {
    candidateDblClicked_ = true;
    dragArmed_ = false;
    const std::int32_t index = CurrentCandidateIndex();
    if (index < 0) return;
    if (controller_.Matching().CandidateDoubleClicked(index)) ShowCandidatePattern();
}

// ---- Dragging rows between the grids ------------------------------------------------------------------

QMimeData* ListPanesView::CreateDragData(ListKind Source) const {
    auto* data = new QMimeData;
    data->setData(kRowMime, DragPayload(this, Source));
    return data;
}

bool ListPanesView::CanDrop(ListKind Target, const QMimeData* Data) const {
    const Document& doc = controller_.Doc();
    if (!Data || doc.Busy()) return false;
    const QByteArray payload = Data->data(kRowMime);
    if (Target == ListKind::Pattern)
        return payload == DragPayload(this, ListKind::Candidate) && CurrentCandidateIndex() >= 0;
    if (Target == ListKind::Candidate)
        return payload == DragPayload(this, ListKind::Pattern) && doc.HasAcceptedPatterns() &&
               controller_.Matching().CanUnacceptByDrag(Grid(ListKind::Pattern).Row());
    return false;
}

bool ListPanesView::Drop(ListKind Target, const QMimeData* Data) {
    if (!CanDrop(Target, Data)) return false;
    if (Target == ListKind::Pattern) controller_.Matching().AcceptCandidate(CurrentCandidateIndex());
    else controller_.Matching().UnacceptPattern(Grid(ListKind::Pattern).Row());
    return true;
}

void ListPanesView::StartRowDrag(ListKind Source) {
    TSortGrid& grid = Grid(Source);
    auto* drag = new QDrag(grid.viewport());
    drag->setMimeData(CreateDragData(Source));
    drag->exec(Qt::MoveAction);
}

bool ListPanesView::PatternPaneEvent(QObject* Watched, QEvent* Event) {
    if (grids_.size() <= static_cast<std::size_t>(ListKind::Candidate)) return false;  // still being built
    for (ListKind kind : {ListKind::Pattern, ListKind::Candidate}) {
        TSortGrid& grid = Grid(kind);
        if (Watched == &grid && Event->type() == QEvent::FocusIn && patternListFocusedLast_ != (kind == ListKind::Pattern)) {
            patternListFocusedLast_ = kind == ListKind::Pattern;
            emit CompareReferenceChanged();
            return false;
        }
        if (Watched == &grid && Event->type() == QEvent::KeyPress && kind == ListKind::Pattern) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ShowSelectedPattern();
                return true;
            }
        }
        if (Watched != grid.viewport()) continue;
        switch (Event->type()) {
            case QEvent::MouseButtonPress: {
                bool& dblClicked = kind == ListKind::Pattern ? patternDblClicked_ : candidateDblClicked_;
                // The press after a double click starts no drag.
                dragArmed_ = static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton && !dblClicked;
                dblClicked = false;
                return false;
            }
            case QEvent::MouseButtonRelease: dragArmed_ = false; return false;
            case QEvent::MouseMove: {
                // A row leaves its grid as a drag once the mouse leaves the grid: inside it the
                // mouse keeps selecting rows.
                const auto* mouse = static_cast<QMouseEvent*>(Event);
                if (dragArmed_ && (mouse->buttons() & Qt::LeftButton) &&
                    !grid.viewport()->rect().contains(mouse->position().toPoint())) {
                    dragArmed_ = false;
                    StartRowDrag(kind);
                    return true;
                }
                return false;
            }
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(Event);
                if (CanDrop(kind, drag->mimeData())) {
                    drag->setDropAction(Qt::MoveAction);
                    drag->accept();
                } else {
                    drag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(Event);
                if (Drop(kind, drop->mimeData())) {
                    drop->setDropAction(Qt::MoveAction);
                    drop->accept();
                } else {
                    drop->ignore();
                }
                return true;
            }
            default: break;
        }
    }
    return false;
}

}  // namespace qv
