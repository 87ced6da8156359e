#include "core/Notifier.h"

#include <atomic>
#include <iostream>
#include <ostream>
#include <string>

#include "core/ProcessNotifier.h"

namespace qv {
namespace {

// The process's notifier: installed on one thread, read on any.
std::atomic<Notifier*> g_notifier{nullptr};
// The calling thread's own notifier, above the process's while it is set.
thread_local Notifier* t_notifier = nullptr;

Notifier& DefaultNotifier() {
    static LoggingNotifier notifier(std::cerr);
    return notifier;
}

const char* KindWord(MsgKind kind) {
    switch (kind) {
        case MsgKind::Information: return "Information";
        case MsgKind::Warning: return "Warning";
        case MsgKind::Error: return "Error";
        case MsgKind::Confirmation: return "Confirmation";
        case MsgKind::Custom: return "Message";
    }
    return "Message";
}

// A message's text for a log or a terminal: its line breaks (carriage return, alone or before a
// line feed, as the message boxes take them) become line feeds.
std::string LogText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') out.push_back(text[i]);
        else if (i + 1 == text.size() || text[i + 1] != '\n') out.push_back('\n');
    }
    return out;
}

MsgButton Show(Notifier& notifier, MsgKind kind, const std::string& text) {
    Message m;
    m.kind = kind;
    m.text = text;
    return notifier.Ask(m);
}

}  // namespace

// The calling thread's own notifier while it has one (ScopedThreadNotifier), else the
// process's (ProcessNotifier, SetNotifier).
Notifier& GetNotifier() {
    if (t_notifier) return *t_notifier;
    Notifier* installed = g_notifier.load(std::memory_order_acquire);
    return installed ? *installed : DefaultNotifier();
}
void SetNotifier(Notifier* notifier) { g_notifier.store(notifier, std::memory_order_release); }

// The guard installs for its own thread: another thread (a worker reporting its progress) keeps
// reaching the process's notifier, before, while and after the guard lives. The guards end in
// the reverse order of their making, so the thread has the notifier of its own at the end that
// it had at the start.
ScopedThreadNotifier::ScopedThreadNotifier(Notifier& notifier) : previous_(t_notifier) { t_notifier = &notifier; }
ScopedThreadNotifier::~ScopedThreadNotifier() { t_notifier = previous_; }

ProcessNotifier::ProcessNotifier(Notifier& notifier)
    : previous_(g_notifier.exchange(&notifier, std::memory_order_acq_rel)) {}
ProcessNotifier::~ProcessNotifier() { g_notifier.store(previous_, std::memory_order_release); }

void ShowMessage(const std::string& text) { Show(GetNotifier(), MsgKind::Information, text); }
void ShowWarning(const std::string& text) { Show(GetNotifier(), MsgKind::Warning, text); }
void ShowError(const std::string& text) { Show(GetNotifier(), MsgKind::Error, text); }
void ShowMessage(Notifier& notifier, const std::string& text) { Show(notifier, MsgKind::Information, text); }
void ShowWarning(Notifier& notifier, const std::string& text) { Show(notifier, MsgKind::Warning, text); }
void ShowError(Notifier& notifier, const std::string& text) { Show(notifier, MsgKind::Error, text); }

MsgButton AskQuestion(const std::string& text, MsgButtons buttons, MsgButton defaultButton) {
    return AskQuestion(GetNotifier(), text, buttons, defaultButton);
}

MsgButton AskWarning(const std::string& text, MsgButtons buttons, MsgButton defaultButton) {
    return AskWarning(GetNotifier(), text, buttons, defaultButton);
}

MsgButton AskWarning(Notifier& notifier, const std::string& text, MsgButtons buttons, MsgButton defaultButton) {
    Message m;
    m.kind = MsgKind::Warning;
    m.text = text;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return notifier.Ask(m);
}

MsgButton AskQuestion(Notifier& notifier, const std::string& text, MsgButtons buttons, MsgButton defaultButton) {
    Message m;
    m.kind = MsgKind::Confirmation;
    m.text = text;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return notifier.Ask(m);
}

LoggingNotifier::LoggingNotifier(std::ostream& out) : out_(out) {}

MsgButton LoggingNotifier::Ask(const Message& message) {
    out_ << KindWord(message.kind) << ": " << LogText(message.text) << '\n';
    return message.defaultButton;
}

void LoggingNotifier::ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) {
    out_ << "Warning: " << LogText(caption) << '\n';
    for (const auto& line : lines) out_ << "  " << LogText(line) << '\n';
}

void LoggingNotifier::ShowInfo(const std::string& text, int) { out_ << "Info: " << LogText(text) << '\n'; }
void LoggingNotifier::Status(const std::string&) {}
void LoggingNotifier::Progress(const std::string&, long, long) {}

MsgButton RecordingNotifier::Ask(const Message& message) {
    MsgButton answer = message.defaultButton;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    Event e{Kind::Message, message, {}, {}, 0, 0, answer};
    events_.push_back(std::move(e));
    return answer;
}

void RecordingNotifier::ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) {
    events_.push_back(Event{Kind::Warnings, {}, lines, caption, 0, 0, mbNone});
}

void RecordingNotifier::ShowInfo(const std::string& text, int seconds) {
    events_.push_back(Event{Kind::Info, {}, {}, text, 0, 0, mbNone, seconds});
}

void RecordingNotifier::Status(const std::string& text) {
    events_.push_back(Event{Kind::Status, {}, {}, text, 0, 0, mbNone});
}

void RecordingNotifier::Progress(const std::string& caption, long position, long maximum) {
    events_.push_back(Event{Kind::Progress, {}, {}, caption, position, maximum, mbNone});
}

std::vector<std::string> RecordingNotifier::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& e : events_)
        if (e.kind == Kind::Message) texts.push_back(e.message.text);
    return texts;
}

std::vector<Message> RecordingNotifier::Messages(MsgKind kind) const {
    std::vector<Message> result;
    for (const auto& e : events_)
        if (e.kind == Kind::Message && e.message.kind == kind) result.push_back(e.message);
    return result;
}

}  // namespace qv
