#pragma once
// TOLEEdit: the rich-text edit of the results report and of the pattern card. Pictures are
// embedded as images of the text document (InsertImage); they carry no commands of their own,
// so the edit's own context menu always applies and only verb 0 (the primary verb) exists, which
// does nothing. Drops follow the keys held: Ctrl and Shift link, Ctrl copies, anything else
// moves, each only when the source offers it.
#include <QTextEdit>

class QImage;
class QMenu;
class QTextCursor;

namespace qv {

class TOLEEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TOLEEdit(QWidget* parent = nullptr);

    // Offer the selected object's commands as the context menu. Embedded pictures have none, so
    // the ordinary menu shows either way; kept for the callers that set it.
    bool AutoVerbMenu = true;
    // The ordinary context menu; none: the edit's standard menu (copy, select all, ...).
    QMenu* PopupMenu = nullptr;

    // Runs a command of the selected object: 0 and -65536 are its primary command and do
    // nothing; any positive index raises "Invalid Verb"; other negative values do nothing.
    void DoVerb(int Verb);
    // Embedded pictures hold no open state; kept for the callers that close them before clearing.
    void CloseObjects() {}
    // Inserts Image at the cursor as an embedded picture, shown at its device-independent size.
    void InsertImage(const QImage& Image);
    // The same at Cursor, a cursor on the edit's document.
    void InsertImage(const QImage& Image, QTextCursor& Cursor);
    // The number of embedded pictures.
    int ObjectCount() const;

    // The effect a drop with Modifiers gets when the source allows Allowed: link for Ctrl+Shift,
    // copy for Ctrl, move otherwise; Current when the source does not allow that effect.
    static Qt::DropAction DropEffect(Qt::KeyboardModifiers Modifiers, Qt::DropActions Allowed, Qt::DropAction Current);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int imageCount_ = 0;
};

}  // namespace qv
