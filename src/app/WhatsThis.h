#pragma once
// Context help for every window, page, control and menu entry of the program without code in
// the windows: an application event filter takes F1 (before the Show Help shortcut), Shift+F1
// (context mode: the next click asks for the help of what it hits, and does nothing else), and
// F1 or a right click on an open menu's entry. The help context is the control's own help-context
// property, else its parent's, up to its window (HelpContext.h); a label gives its buddy's; a
// menu entry its action's. The request goes to the help router as the classic help commands.
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

#include "core/ContextHelp.h"

class QAction;
class QMenu;
class QWidget;

namespace qv {

class THelpContextMap;

class TWhatsThis : public QObject {
    Q_OBJECT
public:
    explicit TWhatsThis(QObject* parent = nullptr);
    ~TWhatsThis() override;

    // Starts or stops watching the application. Only one instance watches at a time: a newly
    // active one sets the previous aside and hands back to it when destroyed.
    void SetActive(bool Active);
    bool Active() const { return active_; }
    bool Hooked() const { return hooked_; }

    TF1Action F1Action = goContext;
    TWhatsThisOptions Options = kMainWhatsThisOptions;
    // Looked up by window and control name when set.
    THelpContextMap* HelpContextMap = nullptr;
    // The help context of the command now running: a window it shows without a help context of
    // its own takes this one, so that context help there leads to the command's page (0: none).
    int CommandContext = 0;
    // Whether the bars take F1 now (an open menu of theirs, or the cursor on one of their items
    // with a help context): then F1 is left to them, whichever of us sees the key first.
    std::function<bool()> BarsTakeF1;
    // Where the requests go; by default the program's help router.
    std::function<void(int Command, std::int64_t Data)> HelpCommand;

    // Context mode: Shift+F1 enters it, a click or any key leaves it. Both raise "<name> is
    // currently not active." when not watching.
    void EnterContextMode();
    void LeaveContextMode();
    bool InContextMode() const;

    // The help context of a control: its own or its nearest parent's within its window (the
    // window's own with wtInheritFormContext), a label's buddy's, or a map entry.
    int ContextOf(const QWidget* Target) const;
    // The help context of a menu entry: the action's, else that of the submenu entries above it.
    int ContextOf(const QAction* Action, const QMenu* Menu) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Hook();
    void Unhook();
    // Sends the commands of a direct request for Context at the screen point.
    void RequestHelp(int Context, QPoint At);
    int OwnContext(const QWidget* W) const;
    // F1 and right clicks on the entry of an open menu.
    bool MenuHelp(QMenu& Menu, QAction* Action, QPoint At);

    bool active_ = true;
    bool hooked_ = false;
    // The open menu a right button was pressed on (over an entry), until its release.
    QPointer<QMenu> rightPressMenu_;
    QPointer<TWhatsThis> previous_;
};

// The help contexts of the windows, by class name; windows without a property of their own
// take theirs from here when they are first shown.
struct WindowHelpContext {
    const char* ClassName;
    int Context;
};
const std::vector<WindowHelpContext>& WindowHelpContexts();
// Sets the window's help-context property from the table when it has none (its class or the
// nearest base class listed).
void ApplyWindowHelpContext(QWidget& Window);

}  // namespace qv
