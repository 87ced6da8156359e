/*
 * Stores pictures as resources of a text document and settles the effect of drops. A picture goes
 * in twice: the image under a name of its own, then an image character that refers to that name.
 * Counting reads those characters back from the document, so deleted pictures drop out without any
 * list to maintain. The three drag handlers choose their effect through one function.
 */
#include "ui/controls/OleEdit.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QImage>
#include <QTextBlock>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "core/Errors.h"

namespace qv {

TOLEEdit::TOLEEdit(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(true); }

void TOLEEdit::DoVerb(int Verb) {
    if (Verb > 0) throw Exception("Invalid Verb");
}

void TOLEEdit::InsertImage(const QImage& Image) {
    QTextCursor cursor = textCursor();
    // textCursor() hands out a copy, so the insertion moves only that copy; setting it back puts
    // the caret behind the picture.
    InsertImage(Image, cursor);
    setTextCursor(cursor);
}

void TOLEEdit::InsertImage(const QImage& Image, QTextCursor& Cursor) {
    const QUrl name(QStringLiteral("qv-object://%1").arg(++imageCount_));
    document()->addResource(QTextDocument::ImageResource, name, Image);
    QTextImageFormat format;
    format.setName(name.toString());
    // An image 200 pixels wide with a ratio of 2 is laid out 100 wide.
    const qreal ratio = Image.devicePixelRatio() > 0 ? Image.devicePixelRatio() : 1.0;
    format.setWidth(Image.width() / ratio);
    format.setHeight(Image.height() / ratio);
    Cursor.insertImage(format);
}

int TOLEEdit::ObjectCount() const {
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) count += it.fragment().length();
    return count;
}

Qt::DropAction TOLEEdit::DropEffect(Qt::KeyboardModifiers Modifiers, Qt::DropActions Allowed, Qt::DropAction Current) {
    Qt::DropAction wanted = Qt::MoveAction;
    if ((Modifiers & Qt::ControlModifier) && (Modifiers & Qt::ShiftModifier)) wanted = Qt::LinkAction;
    else if (Modifiers & Qt::ControlModifier) wanted = Qt::CopyAction;
    return (Allowed & wanted) ? wanted : Current;
}

void TOLEEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Embedded pictures offer no commands: the ordinary menu, whatever AutoVerbMenu says.
    if (PopupMenu) {
        PopupMenu->exec(event->globalPos());
        return;
    }
    QTextEdit::contextMenuEvent(event);
}

void TOLEEdit::dragEnterEvent(QDragEnterEvent* event) {
    QTextEdit::dragEnterEvent(event);
    if (event->isAccepted()) event->setDropAction(DropEffect(event->modifiers(), event->possibleActions(), event->dropAction()));
}

void TOLEEdit::dragMoveEvent(QDragMoveEvent* event) {
    QTextEdit::dragMoveEvent(event);
    if (event->isAccepted()) event->setDropAction(DropEffect(event->modifiers(), event->possibleActions(), event->dropAction()));
}

void TOLEEdit::dropEvent(QDropEvent* event) {
    // Set before the base handler, which carries out the drop and must already see the chosen
    // effect.
    event->setDropAction(DropEffect(event->modifiers(), event->possibleActions(), event->dropAction()));
    QTextEdit::dropEvent(event);
}

}  // namespace qv
