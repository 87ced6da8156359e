#pragma once
#include <QString>

#include "core/Notifier.h"

class QWidget;

namespace qv {

// Record texts are 8-bit with Windows-1252 meaning; these convert at the Qt boundary.
QString FromRecordText(const std::string& text);
std::string ToRecordText(const QString& text);

// Shows the notifications of the code below the GUI as real windows.
class QtNotifier : public Notifier {
public:
    explicit QtNotifier(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }

    MsgButton Ask(const Message& message) override;
    void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) override;
    void ShowInfo(const std::string& text) override;
    void Status(const std::string& text) override;
    void Progress(const std::string& caption, long position, long maximum) override;

private:
    QWidget* owner_;
};

}  // namespace qv
