#pragma once
// The application event filter that watches a bar manager's owner window: what happens to the
// window (activation and deactivation, hiding and showing, minimising, maximising and restoring,
// MDI child activation, its end) and to the system (palette and font changes, the screens' work
// areas) is handed to the manager's form handler, which shows, hides and moves the floating bars
// and refreshes the colours and fonts. The handler outlives the filter.
#include <QObject>
#include <QPointer>
#include <functional>

#include "bars/BarFormMessages.h"

class QMdiSubWindow;
class QScreen;
class QWidget;

namespace qv {

class BarLibrary;

class BarOwnerFilter : public QObject {
    Q_OBJECT
public:
    BarOwnerFilter(QWidget& Owner, BarFormHandler& Handler);
    ~BarOwnerFilter() override;

    // A bar window of this manager (taking the activation from the owner changes nothing).
    std::function<bool(const QWidget*)> IsOwnBarWindow;
    // The customising dialog.
    std::function<bool(const QWidget*)> IsCustomizingDialog;
    // What a window taking the activation from the owner is: none (another program), another
    // window with a bar manager, the customising dialog, or a dialog of this program.
    OtherWindowKind KindOf(const QWidget* Window) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void WatchScreen(QScreen* Screen);
    void StateChanged(Qt::WindowStates Old, Qt::WindowStates Now);

    QPointer<QWidget> owner_;
    BarFormHandler* handler_;
    QPointer<QMdiSubWindow> child_;  // the MDI child window the owner fills, if any
};

}  // namespace qv
