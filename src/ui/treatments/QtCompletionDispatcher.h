#pragma once
// The completion dispatcher of the program: a posted call runs as a queued call on the event
// loop, after the call chain that posted it has returned. Calls still queued when the dispatcher
// goes are dropped.
#include <QObject>

#include "treatments/Treatment.h"

namespace qv {

class QtCompletionDispatcher final : public CompletionDispatcher {
public:
    void Post(std::function<void()> call) override;

private:
    QObject context_;
};

}  // namespace qv
