#pragma once
// Qt calls slots and event handlers from its event loop, which an exception must not cross: a
// guarded call reports any error through the notifier (an error box) and returns.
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
