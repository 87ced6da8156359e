#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLoggingCategory>

#include "core/Paths.h"
#include "core/Product.h"
#include "core/UserStamps.h"
#include "document/ShellRules.h"

namespace qv {
namespace {

constexpr int kConnectTimeoutMs = 1000;

// Diagnostics of the hand-over (QT_LOGGING_RULES="quorvanta.instance.info=true").
Q_LOGGING_CATEGORY(lcInstance, "quorvanta.instance", QtWarningMsg)

}  // namespace

QString SingleInstance::ServerName() {
    return QString::fromStdString(SingleInstanceServerName(kProductTitle, GetCurrentUserName(),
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
            const std::string text = ForwardedCommandLine(Arguments);
            socket.write(text.data(), static_cast<qint64>(text.size()));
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
                if (buffer->size() > static_cast<qsizetype>(kForwardedTextLength)) buffer->truncate(kForwardedTextLength);
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->size() > static_cast<qsizetype>(kForwardedTextLength)) buffer->truncate(kForwardedTextLength);
                socket->deleteLater();
                qCInfo(lcInstance, "Received \"%s\"", buffer->constData());
                if (OnReceived) OnReceived(buffer->toStdString());
            });
        }
    });
    return false;
}

}  // namespace qv
