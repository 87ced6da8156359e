#pragma once
// The fixed ground many test fixtures share: a fresh config folder (TempConfig), the clock standing
// at 1 January 2008, 12:00 (day 39448.5), the user "analyst" on "lab-pc", and a recording notifier
// installed for the thread, each for the life of the fixture. A fixture derives from it after
// ::testing::Test and reaches them as config_, clock_, identity_ and notifier_.
#include "../common/TempConfig.h"
#include "core/Clock.h"
#include "core/Notifier.h"

namespace qv::test {

class FixedSession {
protected:
    FixedSession()
        : clock_(39448.5), identity_("analyst", "lab-pc"), useClock_(clock_), useIdentity_(identity_),
          useNotifier_(notifier_) {}

    TempConfig config_;
    FixedClock clock_;
    FixedIdentity identity_;
    ScopedClock useClock_;
    ScopedIdentity useIdentity_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier useNotifier_;
};

}  // namespace qv::test
