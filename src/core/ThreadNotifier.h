#pragma once
// A notifier of one thread's own: every ScopedNotifier installs for the calling thread alone, for
// the lifetime of the guard; that thread's GetNotifier reaches it, every other thread keeps the
// notifier installed for the process (a worker that reports while this thread routes its own
// reports elsewhere for a while).
#include "core/Notifier.h"

namespace qv {

using ScopedThreadNotifier = ScopedNotifier;

}  // namespace qv
