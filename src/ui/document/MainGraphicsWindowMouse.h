#pragma once
// The document window's side of the main graphics' mouse: it gives the graphics their
// MainGraphicsMouse, carries out the gestures' feedback in the status bar, the cursor, the
// reflection hint and the lists, runs the label editor and opens the pop-up menu of the main
// graphics.
#include <cstdint>
#include <functional>
#include <string_view>

#include <QObject>

#include "graphics/MainGraphicsMouse.h"

class QAction;
class QMenu;
class QPoint;
class QString;
class QWidget;

namespace qv {

class DocumentController;
class GraphicsView;
class ListPanesView;
class MainWindowServices;
class SecondGraphicsView;
class TfrmEditText;

// What the mouse takes of its document window (the window fills it).
struct MainMouseWindow {
    QWidget* Window = nullptr;  // the parent of the editor and the menu
    DocumentController* Controller = nullptr;
    MainWindowServices* Main = nullptr;
    ListPanesView* Panes = nullptr;
    GraphicsView* Graphics = nullptr;
    SecondGraphicsView* Second = nullptr;
    std::function<void()> DocumentChanged;
    std::function<void()> RedrawGraphics;
    std::function<void()> FocusPeakList;
    std::function<void(std::int32_t)> SyncAnchorList;
    // The window's lookup of the main window's command actions (the menu stays empty without
    // one) and its stand-in for the modal label editor (tests); both may be set later.
    const std::function<QAction*(std::string_view)>* CommandActionLookup = nullptr;
    const std::function<bool(TfrmEditText&)>* RunEditTextDialog = nullptr;
};

class MainGraphicsWindowMouse : public QObject {
    Q_OBJECT
public:
    // Gives Window.Graphics its mouse and takes its feedback and pop-up requests.
    explicit MainGraphicsWindowMouse(MainMouseWindow Window);

    // The pop-up menu of the main graphics as it opens now (deleted when it closes).
    QMenu* CreatePopup();
    // The editor's OK: every line of Text as a label of the document, then one redraw.
    void ApplyEditedText(const QString& Text, const LabelFont& Font, bool Vertical);

private:
    // Carries out what a mouse event asks beyond the overlay: status bar, cursor, hint, lists,
    // label editor, redraws.
    void ApplyFeedback(const MouseFeedback& Feedback);
    // "Edit Text" for the label clicked in write-text mode, shown modally; OK places the text.
    void EditLabelText();

    MainMouseWindow window_;
    RunningBackgroundBasePoints runningBasePoints_;
};

}  // namespace qv
