#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>

#include "core/Paths.h"
#include "core/Product.h"
#include "core/UserStamps.h"
#include "document/ShellRules.h"

namespace qv {
namespace {

constexpr int kConnectTimeoutMs = 1000;
// A folder name and the text; anything beyond is not read.
constexpr qsizetype kMaxPayload = 8192;

// Diagnostics of the hand-over (QT_LOGGING_RULES="quorvanta.instance.info=true").
Q_LOGGING_CATEGORY(lcInstance, "quorvanta.instance", QtWarningMsg)

}  // namespace

QString SingleInstance::ServerName() {
    return QString::fromStdString(SingleInstanceServerName(kProductTitle, GetWindowsUserName(),
                                                           QCoreApplication::applicationFilePath().toStdString(),
                                                           UserConfigFolder()));
}

bool SingleInstance::HandOverToRunningInstance(const std::vector<std::string>& Arguments) {
    const QString name = ServerName();
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            // The text, then the end of the connection marks its end.
            const std::string payload = QDir::currentPath().toStdString() + '\0' + ForwardedCommandLine(Arguments);
            socket.write(payload.data(), static_cast<qint64>(payload.size()));
            socket.flush();
            socket.waitForBytesWritten(kConnectTimeoutMs);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
            return true;
        }
    }
    // No running copy answers: a name left by a copy that crashed is taken over.
    if (!server_.listen(name)) {
        QLocalServer::removeServer(name);
        if (!server_.listen(name)) qCWarning(lcInstance, "Cannot listen as %s", qPrintable(name));
    }
    if (server_.isListening()) qCInfo(lcInstance, "Listening as %s", qPrintable(name));
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->size() > kMaxPayload) buffer->truncate(kMaxPayload);
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                socket->deleteLater();
                const qsizetype zero = buffer->indexOf('\0');
                const std::string folder = zero < 0 ? std::string() : buffer->left(zero).toStdString();
                std::string text = buffer->mid(zero + 1).toStdString();
                if (text.size() > kForwardedTextLength) text.resize(kForwardedTextLength);
                qCInfo(lcInstance, "Received \"%s\" from %s", text.c_str(), folder.c_str());
                waiting_.emplace_back(std::move(text), folder);
                Deliver();
            });
        }
    });
    return false;
}

void SingleInstance::SetReceiver(Receiver OnReceived) {
    receiver_ = std::move(OnReceived);
    // What waited is handed over from the event loop, not from inside the caller's set-up.
    if (receiver_ && !waiting_.empty()) QMetaObject::invokeMethod(this, &SingleInstance::Deliver, Qt::QueuedConnection);
}

void SingleInstance::Deliver() {
    // A receiver may run an event loop (a message box) in which the next text arrives: each
    // text leaves the queue before it is handed over, so none is handed over twice.
    while (receiver_ && !waiting_.empty()) {
        const auto [text, folder] = std::move(waiting_.front());
        waiting_.pop_front();
        receiver_(text, folder);
    }
}

}  // namespace qv
