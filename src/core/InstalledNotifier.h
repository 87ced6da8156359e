#pragma once
// The program's notifier as it is installed at each call (GetNotifier): the window's, a quiet or
// headless run's, or one that a step installs for a while. Whoever holds a notifier for a long
// time (the workspace's context) and is given none of its own holds this one, so that it follows
// the notifier in force and never keeps one that has gone.
#include "core/Notifier.h"

namespace qv {

Notifier& InstalledNotifier();

}  // namespace qv
