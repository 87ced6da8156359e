#include "core/InstalledNotifier.h"

#include <string>
#include <vector>

namespace qv {

namespace {

// Hands every call to the notifier installed at that moment.
class InstalledNotifierForwarder final : public Notifier {
public:
    MsgButton Ask(const Message& message) override { return GetNotifier().Ask(message); }
    void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) override {
        GetNotifier().ShowWarnings(caption, lines);
    }
    void ShowInfo(const std::string& text, int seconds) override { GetNotifier().ShowInfo(text, seconds); }
    void Status(const std::string& text) override { GetNotifier().Status(text); }
    void Progress(const std::string& caption, long position, long maximum) override {
        GetNotifier().Progress(caption, position, maximum);
    }
    bool CancelRequested() override { return GetNotifier().CancelRequested(); }
};

}  // namespace

Notifier& InstalledNotifier() {
    static InstalledNotifierForwarder forwarder;
    return forwarder;
}

}  // namespace qv
