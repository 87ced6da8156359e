#pragma once
// Qt calls slots and event handlers from its event loop: a guarded call reports an ordinary error
// through the notifier (an error box) and returns. A failed consistency check is no ordinary
// error: it goes on to the event loop's boundary and the application's error handler.
#include <exception>
#include <utility>

#include "core/Notifier.h"

namespace qv {

template <class F>
void RunGuarded(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// A slot that runs f guarded.
template <class F>
auto Guarded(F f) {
    return [f = std::move(f)](auto&&...) { RunGuarded(f); };
}

}  // namespace qv
