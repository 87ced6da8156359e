#pragma once
// When the windows of a closed popup go. The click or key that chooses an item closes the popup
// and then runs the item's command from inside the popup's own handler; the command may run an
// event loop of its own (a dialog, a long operation that lets its Cancel button through). A popup
// deleted in that loop would be deleted under the handler that still runs in it. So a popup closed
// while a bar window handles an event goes once that handling has returned.
class QObject;

namespace qv {

// Marks the handling of an event by a bar window for its lifetime (nested handlings count once).
class BarEventHandling {
public:
    BarEventHandling();
    ~BarEventHandling();
    BarEventHandling(const BarEventHandling&) = delete;
    BarEventHandling& operator=(const BarEventHandling&) = delete;
};

// Deletes Object from the event loop once no bar window handles an event any more; at once (from
// the event loop) outside such handling. Nothing happens when Object has gone meanwhile.
void DeleteAfterBarEvents(QObject& Object);

}  // namespace qv
