#pragma once
// What the main window's action list asks of the bars that show its actions: a toolbar by name,
// the run-time buttons of the user batches and report definitions, and where an action's button
// is. The main window's bars implement it.
#include <string_view>
#include <vector>

class QAction;
class QRect;

namespace qv {

class TuxBar;

class ActionBars {
public:
    virtual ~ActionBars() = default;

    // A bar of the model by name, nullptr when there is none.
    virtual TuxBar* Bar(std::string_view Name) const = 0;
    // The per-batch actions become buttons on the "Batches Toolbar" and entries after the Tools
    // menu's own (the old ones go).
    virtual void SetBatchButtons(const std::vector<QAction*>& Actions) = 0;
    // The per-report actions ("actRTFReport<n>", "actWordReport<n>") become the entries of
    // "Create &RTF Report" and "Create &Word Report" (the old ones go).
    virtual void SetReportButtons(const std::vector<QAction*>& Actions) = 0;
    // The screen rectangle of the button of Action on a shown toolbar; false when none is shown.
    virtual bool ButtonScreenRect(const QAction& Action, QRect& Rect) const = 0;
    // True while a click on a button of Action that lies on a toolbar (not the main menu bar, a
    // menu or a sub-menu) runs it.
    virtual bool ClickedOnToolbar(const QAction& Action) const = 0;
};

}  // namespace qv
