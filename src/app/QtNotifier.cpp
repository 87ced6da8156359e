#include "app/QtNotifier.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include "core/Product.h"

namespace qv {
namespace {

// Windows-1252 code points 0x80..0x9F; the rest of the 8-bit range equals Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct ButtonPair {
    MsgButton ours;
    QMessageBox::StandardButton qt;
};

const ButtonPair kButtons[] = {
    {mbOK, QMessageBox::Ok},         {mbCancel, QMessageBox::Cancel}, {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},         {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore}, {mbAll, QMessageBox::YesToAll},  {mbNoToAll, QMessageBox::NoToAll},
    {mbYesToAll, QMessageBox::YesToAll}, {mbHelp, QMessageBox::Help},
};

QMessageBox::StandardButton ToQt(MsgButton b) {
    for (const auto& p : kButtons)
        if (p.ours == b) return p.qt;
    return QMessageBox::NoButton;
}

MsgButton FromQt(int b) {
    for (const auto& p : kButtons)
        if (p.qt == b) return p.ours;
    return mbCancel;
}

}  // namespace

QString FromRecordText(const std::string& text) {
    QString s;
    s.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char c : text)
        s.append(c >= 0x80 && c < 0xA0 ? QChar(kCp1252High[c - 0x80]) : QChar(c));
    return s;
}

std::string ToRecordText(const QString& text) {
    std::string s;
    s.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            s.push_back(static_cast<char>(u));
            continue;
        }
        char out = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == u) out = static_cast<char>(0x80 + i);
        s.push_back(out);
    }
    return s;
}

MsgButton QtNotifier::Ask(const Message& message) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (message.kind) {
        case MsgKind::Information: icon = QMessageBox::Information; break;
        case MsgKind::Warning: icon = QMessageBox::Warning; break;
        case MsgKind::Error: icon = QMessageBox::Critical; break;
        case MsgKind::Confirmation: icon = QMessageBox::Question; break;
        case MsgKind::Custom: break;
    }
    const QString caption = message.caption.empty() ? QString::fromLatin1(kProductTitle) : FromRecordText(message.caption);
    QMessageBox box(icon, caption, FromRecordText(message.text), QMessageBox::NoButton, owner_);
    for (const auto& p : kButtons)
        if ((message.buttons & p.ours) && !box.button(p.qt)) box.addButton(p.qt);
    if (message.buttons == mbNone) box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ToQt(message.defaultButton));
    return FromQt(box.exec());
}

void QtNotifier::ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) {
    QString text;
    for (const auto& line : lines) text += FromRecordText(line) + '\n';
    QMessageBox::warning(owner_, FromRecordText(caption), text);
}

void QtNotifier::ShowInfo(const std::string& text) { Status(text); }

void QtNotifier::Status(const std::string& text) {
    if (auto* main = qobject_cast<QMainWindow*>(owner_)) main->statusBar()->showMessage(FromRecordText(text));
}

void QtNotifier::Progress(const std::string& caption, long position, long maximum) {
    if (maximum <= 0) {
        Status({});
        return;
    }
    Status(caption + " " + std::to_string(position * 100 / maximum) + " %");
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace qv
