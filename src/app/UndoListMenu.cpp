/*
 * Fills a menu with one action per entry and paints the rows itself from Rows(). The action texts
 * give each row its geometry and the action data holds its tag. Pointing at a row changes the
 * active action, PointedTag() reads it, and the repaint turns it into highlights and the count
 * row's text.
 */
#include "app/UndoListMenu.h"

#include <QPainter>
#include <QPaintEvent>

#include "ui/common/QtText.h"

namespace qv {

UndoListMenu::UndoListMenu(UndoListKind Kind, const std::vector<UndoMenuItem>& Entries, QWidget* Parent)
    : QMenu(Parent), kind_(Kind), entries_(Entries) {
    setObjectName(Kind == UndoListKind::Undo ? QStringLiteral("pomUndo") : QStringLiteral("pomRedo"));
    // The widest text the count row can show sets the width with the captions.
    const QString widest = Q(UndoCountText(Kind, static_cast<int>(entries_.size())));
    for (const UndoMenuItem& e : entries_) {
        // Captions are shown as they are: "&" is no accelerator here.
        QString caption = e.Tag == kUndoCountRowTag ? widest : Q(e.Caption);
        // The doubled sign makes QMenu measure a literal "&": "A&B" is stored as "A&&B".
        // paintEvent draws the row's own caption, which needs no doubling because drawText is
        // called without a mnemonic flag.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* a = addAction(caption);
        a->setData(e.Tag);
        a->setStatusTip(Q(e.Hint));
    }
    // Each row's look depends on the row pointed at: every change repaints the whole list.
    connect(this, &QMenu::hovered, this, [this] { update(); });
}

int UndoListMenu::TagOf(const QAction* Action) { return Action != nullptr ? Action->data().toInt() : 0; }

// The count row's tag is a marker and no number of steps, so it must not reach UndoListRows as
// one.
int UndoListMenu::PointedTag() const {
    const int tag = TagOf(activeAction());
    return tag == kUndoCountRowTag ? 0 : tag;
}

void UndoListMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.window());
    const std::vector<UndoListRow> rows = Rows();
    const QList<QAction*> list = actions();
    // Actions and rows are paired by index; the double bound keeps a shorter row list from being
    // read past its end.
    for (int i = 0; i < list.size() && i < static_cast<int>(rows.size()); ++i) {
        const UndoListRow& row = rows[static_cast<std::size_t>(i)];
        const QRect r = actionGeometry(list[i]);
        QColor text = pal.color(QPalette::Text);
        if (row.CountRow) {
            p.fillRect(r, pal.button());
            text = pal.color(QPalette::ButtonText);
        } else if (row.Highlighted) {
            p.fillRect(r, pal.highlight());
            text = pal.color(QPalette::HighlightedText);
        } else {
            p.fillRect(r, pal.base());
        }
        p.setPen(text);
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, Q(row.Caption));
    }
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace qv
