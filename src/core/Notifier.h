#pragma once
// Every message box, warning list, info panel, status text, confirmation and progress report of
// the code below the GUI goes through the one Notifier. The Qt program installs a notifier that
// shows windows; tests install a RecordingNotifier; quiet and headless runs use the
// LoggingNotifier, which writes each message to a log and answers with the default button.
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

namespace qv {

// The line break inside a message text.
inline constexpr char kCR = '\r';

enum class MsgKind { Information, Warning, Error, Confirmation, Custom };

// Buttons of a message box; a message offers a set of them (bitwise or).
enum MsgButton : unsigned {
    mbNone = 0,
    mbOK = 1u << 0,
    mbCancel = 1u << 1,
    mbYes = 1u << 2,
    mbNo = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using MsgButtons = unsigned;

// How long the info panel shows a text unless the caller asks otherwise.
inline constexpr int kInfoPanelSeconds = 2;

struct Message {
    MsgKind kind = MsgKind::Information;
    std::string text;
    std::string caption;  // empty: the application title
    MsgButtons buttons = mbOK;
    MsgButton defaultButton = mbOK;
    int helpContext = 0;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // A modal message box; returns the button that closed it.
    virtual MsgButton Ask(const Message& message) = 0;
    // A list of warnings shown together (missing patterns of a document and the like).
    virtual void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) = 0;
    // A transient information panel that shows `text` for `seconds` and then hides itself; a
    // call while it is shown replaces the text and starts the time again.
    virtual void ShowInfo(const std::string& text, int seconds = kInfoPanelSeconds) = 0;
    // The status-bar text of the main window; an empty text clears it.
    virtual void Status(const std::string& text) = 0;
    // Progress of a long operation: position out of maximum; maximum 0 ends the display.
    virtual void Progress(const std::string& caption, long position, long maximum) = 0;
    // True once the user asked to stop the running operation.
    virtual bool CancelRequested() { return false; }
};

// The calling thread's notifier (ScopedThreadNotifier), else the process's, else a LoggingNotifier.
Notifier& GetNotifier();
// The process's notifier (the start-up install, see ProcessNotifier.h); nullptr: the default.
void SetNotifier(Notifier* notifier);

// Installs a notifier for this thread alone while the guard lives; other threads keep the process's.
class ScopedThreadNotifier {
public:
    explicit ScopedThreadNotifier(Notifier& notifier);
    ~ScopedThreadNotifier();
    ScopedThreadNotifier(const ScopedThreadNotifier&) = delete;
    ScopedThreadNotifier& operator=(const ScopedThreadNotifier&) = delete;

private:
    Notifier* previous_;
};

// Shorthands for the common message boxes.
void ShowMessage(const std::string& text);                       // information, OK
void ShowWarning(const std::string& text);                       // warning, OK
void ShowError(const std::string& text);                         // error, OK
MsgButton AskQuestion(const std::string& text, MsgButtons buttons, MsgButton defaultButton);
// The same question in a warning box: the answer may cost the user something.
MsgButton AskWarning(const std::string& text, MsgButtons buttons, MsgButton defaultButton);
// The same through a given notifier (work that is handed its notifier, as on a worker thread).
void ShowMessage(Notifier& notifier, const std::string& text);
void ShowWarning(Notifier& notifier, const std::string& text);
void ShowError(Notifier& notifier, const std::string& text);
MsgButton AskQuestion(Notifier& notifier, const std::string& text, MsgButtons buttons, MsgButton defaultButton);
MsgButton AskWarning(Notifier& notifier, const std::string& text, MsgButtons buttons, MsgButton defaultButton);

// Writes every message to a stream and answers with the default button.
class LoggingNotifier : public Notifier {
public:
    explicit LoggingNotifier(std::ostream& out);
    MsgButton Ask(const Message& message) override;
    void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) override;
    void ShowInfo(const std::string& text, int seconds = kInfoPanelSeconds) override;
    void Status(const std::string& text) override;
    void Progress(const std::string& caption, long position, long maximum) override;

private:
    std::ostream& out_;
};

// Shows nothing and answers every message box with its default button (benchmarks, fuzzing).
class SilentNotifier : public Notifier {
public:
    MsgButton Ask(const Message& message) override { return message.defaultButton; }
    void ShowWarnings(const std::string&, const std::vector<std::string>&) override {}
    void ShowInfo(const std::string&, int) override {}
    void Status(const std::string&) override {}
    void Progress(const std::string&, long, long) override {}
};

// Test double: records every call and answers message boxes from a script of answers (the
// default button once the script is used up).
class RecordingNotifier : public Notifier {
public:
    enum class Kind { Message, Warnings, Info, Status, Progress };
    struct Event {
        Kind kind;
        Message message;                 // Kind::Message
        std::vector<std::string> lines;  // Kind::Warnings
        std::string text;                // Warnings caption, Info, Status, Progress caption
        long position = 0;
        long maximum = 0;
        MsgButton answer = mbNone;
        int seconds = 0;                 // Kind::Info
    };

    // Queues the answer of the next message box.
    void Answer(MsgButton button) { answers_.push_back(button); }
    // The answer of CancelRequested from now on; AskedFirst asks are answered "no" before it
    // (a stop that comes in the middle of an operation).
    void SetCancelRequested(bool cancel, int AskedFirst = 0) {
        cancel_ = cancel;
        askedFirst_ = AskedFirst;
    }

    MsgButton Ask(const Message& message) override;
    void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) override;
    void ShowInfo(const std::string& text, int seconds = kInfoPanelSeconds) override;
    void Status(const std::string& text) override;
    void Progress(const std::string& caption, long position, long maximum) override;
    bool CancelRequested() override {
        if (askedFirst_ > 0) {
            --askedFirst_;
            return false;
        }
        return cancel_;
    }

    const std::vector<Event>& Events() const { return events_; }
    // The texts of the message boxes shown so far, in order.
    std::vector<std::string> MessageTexts() const;
    // The messages of one kind.
    std::vector<Message> Messages(MsgKind kind) const;
    bool Empty() const { return events_.empty(); }
    void Clear() { events_.clear(); }

private:
    std::vector<Event> events_;
    std::deque<MsgButton> answers_;
    bool cancel_ = false;
    int askedFirst_ = 0;
};

}  // namespace qv
