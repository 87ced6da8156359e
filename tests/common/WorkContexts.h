#pragma once
// Work contexts for tests: the settings and the store a test chooses (the program's by default,
// as the test's config folder holds them), a notifier of their own, and one random source of the
// tests. Make a context after the config folder it is to use: it holds references to the settings
// and store that were current then.
//
// The contexts' notifier keeps what reaches it and hands every call on to the notifier installed
// at that moment, so a test that records or scripts the installed notifier sees the same as
// before. What a class reports past its context (through the program's notifier) reaches the
// installed notifier only: ReportsPastTheContext names it.
#include <algorithm>
#include <string>
#include <vector>

#include "core/InstalledNotifier.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/WorkContext.h"
#include "numerics/SingleMath.h"

namespace qv::test {

inline RandomSource& TestRandomSource() {
    static RandomSource random;
    return random;
}

class ContextNotifier final : public Notifier {
public:
    MsgButton Ask(const Message& message) override {
        const MsgButton answer = Onward() ? Onward()->Ask(message) : message.defaultButton;
        seen_.Answer(answer);
        seen_.Ask(message);
        return answer;
    }
    void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) override {
        seen_.ShowWarnings(caption, lines);
        if (Notifier* onward = Onward()) onward->ShowWarnings(caption, lines);
    }
    void ShowInfo(const std::string& text, int seconds = kInfoPanelSeconds) override {
        seen_.ShowInfo(text, seconds);
        if (Notifier* onward = Onward()) onward->ShowInfo(text, seconds);
    }
    void Status(const std::string& text) override {
        seen_.Status(text);
        if (Notifier* onward = Onward()) onward->Status(text);
    }
    void Progress(const std::string& caption, long position, long maximum) override {
        seen_.Progress(caption, position, maximum);
        if (Notifier* onward = Onward()) onward->Progress(caption, position, maximum);
    }
    // The context's own stop (SetCancelRequested), or the installed notifier's.
    bool CancelRequested() override {
        if (cancel_) return true;
        Notifier* onward = Onward();
        return onward && onward->CancelRequested();
    }

    // From now on the user asks, through this context only, to stop the running operation.
    void SetCancelRequested(bool Cancel) { cancel_ = Cancel; }
    // What reached the context since the last Clear.
    const RecordingNotifier& Seen() const { return seen_; }
    void Clear() {
        seen_.Clear();
        cancel_ = false;
    }

private:
    // The installed notifier, unless that is this one (a test that installed the context's).
    Notifier* Onward() {
        Notifier& installed = GetNotifier();
        return &installed == this ? nullptr : &installed;
    }

    RecordingNotifier seen_;
    bool cancel_ = false;
};

// The notifier of every test context.
inline ContextNotifier& TestContextNotifier() {
    static ContextNotifier notifier;
    return notifier;
}

// While it lives, the user asks through the contexts' notifier (only) to stop what runs.
class ScopedContextStop {
public:
    ScopedContextStop() { TestContextNotifier().SetCancelRequested(true); }
    ~ScopedContextStop() { TestContextNotifier().SetCancelRequested(false); }
    ScopedContextStop(const ScopedContextStop&) = delete;
    ScopedContextStop& operator=(const ScopedContextStop&) = delete;
};

inline WorkContext ContextOf(TUserSettings& Settings, SettingsStore& Store) {
    return WorkContext{Settings, Store, TestContextNotifier(), TestRandomSource()};
}

inline WorkContext ProgramContext() { return ContextOf(GetUserSettings(), UserRegistry()); }

// One report as a line of text ("Status: ", "Message: " and so on, then its text).
inline std::string ReportLine(const RecordingNotifier::Event& Event) {
    switch (Event.kind) {
        case RecordingNotifier::Kind::Message: return "Message: " + Event.message.text;
        case RecordingNotifier::Kind::Warnings: return "Warnings: " + Event.text;
        case RecordingNotifier::Kind::Info: return "Info: " + Event.text;
        case RecordingNotifier::Kind::Status: return "Status: " + Event.text;
        case RecordingNotifier::Kind::Progress:
            return "Progress: " + Event.text + " " + std::to_string(Event.position) + "/" +
                   std::to_string(Event.maximum);
    }
    return {};
}

inline std::vector<std::string> ReportLines(const RecordingNotifier& Notifier) {
    std::vector<std::string> lines;
    for (const RecordingNotifier::Event& e : Notifier.Events()) lines.push_back(ReportLine(e));
    return lines;
}

// The reports that reached the installed recording notifier Installed but not the context's
// notifier: reports past the context. Clear both before the work that is checked.
inline std::vector<std::string> ReportsPastTheContext(const RecordingNotifier& Installed,
                                                      const ContextNotifier& Context = TestContextNotifier()) {
    std::vector<std::string> past = ReportLines(Installed);
    for (const std::string& line : ReportLines(Context.Seen())) {
        const auto at = std::find(past.begin(), past.end(), line);
        if (at != past.end()) past.erase(at);
    }
    return past;
}

}  // namespace qv::test
