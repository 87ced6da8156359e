#include "app/SingleInstance.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

// Where the server of Name lives: in the user's own runtime folder (or private temporary folder),
// the same for every run of the user and where no other user can put a server of that name to
// take the hand-over.
std::string SocketPath(const QString& Name) { return InstanceSocketFolder() + Name.toStdString(); }

bool Address(const std::string& Path, sockaddr_un& Result) {
    std::memset(&Result, 0, sizeof Result);
    Result.sun_family = AF_UNIX;
    if (Path.size() >= sizeof Result.sun_path) return false;
    std::memcpy(Result.sun_path, Path.c_str(), Path.size() + 1);
    return true;
}

// A connection to the server at Path; -1 when none answers.
int Connect(const std::string& Path) {
    sockaddr_un address;
    if (!Address(Path, address)) return -1;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    const timeval timeout{kConnectTimeoutMs / 1000, (kConnectTimeoutMs % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int result;
    do {
        result = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

bool WriteAll(int Socket, const std::string& Data) {
    std::size_t done = 0;
    while (done < Data.size()) {
        const ssize_t n = ::send(Socket, Data.data() + done, Data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
    for (auto& [socket, connection] : connections_) {
        delete connection.Notifier;
        ::close(socket);
    }
    connections_.clear();
    serverNotifier_.reset();
    if (server_ >= 0) {
        ::close(server_);
        ::unlink(path_.c_str());
    }
}

QString SingleInstance::ServerName() {
    // The same identity names the copy's folder of temporary files (RunningCopyIdentity).
    return QString::fromStdString(
        SingleInstanceServerName(kProductTitle, GetWindowsUserName(), ProgramFileName(), UserConfigFolder()));
}

bool SingleInstance::HandOverToRunningInstance(const std::vector<std::string>& Arguments) {
    const std::string path = SocketPath(ServerName());
    if (const int socket = Connect(path); socket >= 0) {
        // The text, then the end of the connection marks its end.
        const std::string payload = QDir::currentPath().toStdString() + '\0' + ForwardedCommandLine(Arguments);
        if (!WriteAll(socket, payload)) qCWarning(lcInstance, "Cannot hand over to %s", path.c_str());
        ::close(socket);
        return true;
    }
    // No running copy answers: a name left by a copy that crashed is taken over.
    if (!Listen(path)) qCWarning(lcInstance, "Cannot listen as %s: %s", path.c_str(), std::strerror(errno));
    else qCInfo(lcInstance, "Listening as %s", path.c_str());
    return false;
}

bool SingleInstance::RunningCopyAnswers() {
    const int socket = Connect(SocketPath(ServerName()));
    if (socket < 0) return false;
    ::close(socket);
    return true;
}

bool SingleInstance::Listen(const std::string& Path) {
    sockaddr_un address;
    if (!Address(Path, address)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) return false;
    const auto bindTo = [&] { return ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    // Nobody answered on the name: what is left there is the socket of a copy that ended.
    if (!bindTo() && (errno != EADDRINUSE || ::unlink(Path.c_str()) != 0 || !bindTo())) {
        const int error = errno;
        ::close(server);
        errno = error;
        return false;
    }
    if (::listen(server, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(server);
        ::unlink(Path.c_str());
        errno = error;
        return false;
    }
    server_ = server;
    path_ = Path;
    serverNotifier_ = std::make_unique<QSocketNotifier>(server_, QSocketNotifier::Read);
    connect(serverNotifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::Accept);
    return true;
}

void SingleInstance::Accept() {
    for (;;) {
        const int socket = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR) continue;
            return;  // nothing more waits (EAGAIN), or the connection went away first
        }
        auto* notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, socket] { ReadFrom(socket); });
        connections_.emplace(socket, Connection{notifier, {}});
        // What arrived with the connection is read at once.
        ReadFrom(socket);
    }
}

void SingleInstance::ReadFrom(int Socket) {
    const auto found = connections_.find(Socket);
    if (found == connections_.end()) return;
    QByteArray& buffer = found->second.Buffer;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(Socket, chunk, sizeof chunk, 0);
        if (n > 0) {
            // Anything beyond the longest text is not kept.
            const qsizetype room = kMaxPayload - buffer.size();
            if (room > 0) buffer.append(chunk, std::min<qsizetype>(n, room));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
        break;  // the end of the connection (or an error): the text is complete
    }
    const QByteArray received = std::move(buffer);
    // The notifier goes from the event loop: this may run inside its own signal.
    found->second.Notifier->setEnabled(false);
    found->second.Notifier->deleteLater();
    connections_.erase(found);
    ::close(Socket);
    // A hand-over always sends its folder and the zero byte: a connection that sent nothing
    // only asked whether this copy runs (RunningCopyAnswers).
    if (received.isEmpty()) return;
    const qsizetype zero = received.indexOf('\0');
    const std::string folder = zero < 0 ? std::string() : received.left(zero).toStdString();
    std::string text = received.mid(zero + 1).toStdString();
    if (text.size() > kForwardedTextLength) text.resize(kForwardedTextLength);
    qCInfo(lcInstance, "Received \"%s\" from %s", text.c_str(), folder.c_str());
    waiting_.emplace_back(std::move(text), folder);
    Deliver();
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
