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
#include <cstddef>
#include <cstring>

#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/UserStamps.h"
#include "document/ShellRules.h"

namespace qv {
namespace {

constexpr int kConnectTimeoutMs = 1000;
// A folder name and the text; anything beyond is not read.
constexpr qsizetype kMaxPayload = 8192;
// A start that finds the name bound by a copy that does not listen yet (two starts at once)
// asks again this often before it gives up, with this pause between the tries.
constexpr int kStartRaceTries = 50;
constexpr useconds_t kStartRacePauseUs = 20000;

// Diagnostics of the hand-over (QT_LOGGING_RULES="quorvanta.instance.info=true").
Q_LOGGING_CATEGORY(lcInstance, "quorvanta.instance", QtWarningMsg)

// The address of Name in the abstract namespace: a zero byte, then the name, its length exact
// (abstract names are compared with their length, trailing zero bytes included).
bool Address(const std::string& Name, sockaddr_un& Result, socklen_t& Length) {
    std::memset(&Result, 0, sizeof Result);
    Result.sun_family = AF_UNIX;
    if (Name.empty() || Name.size() + 1 > sizeof Result.sun_path) return false;
    std::memcpy(Result.sun_path + 1, Name.data(), Name.size());
    Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Name.size());
    return true;
}

// True when the process at the other end of Socket runs as this process's user.
bool PeerIsThisUser(int Socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(Socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::geteuid();
}

// What answers at a name: nobody, a server of this user (Socket connected to it) or of another.
struct Answer {
    enum { Nobody, ThisUser, OtherUser } Who = Nobody;
    int Socket = -1;
};

Answer Connect(const std::string& Name) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!Address(Name, address, length)) return {};
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return {};
    const timeval timeout{kConnectTimeoutMs / 1000, (kConnectTimeoutMs % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int result;
    do {
        result = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), length);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(socket);
        return {};
    }
    // Anyone can bind an abstract name: a server of another user is never handed a line.
    if (!PeerIsThisUser(socket)) {
        ::close(socket);
        return {Answer::OtherUser, -1};
    }
    return {Answer::ThisUser, socket};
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
    if (server_ >= 0) ::close(server_);
}

QString SingleInstance::ServerName() {
    // The same identity names the copy's folder of temporary files (RunningCopyIdentity).
    return QString::fromStdString(
        SingleInstanceServerName(kProductTitle, GetWindowsUserName(), ProgramFileName(), UserConfigFolder()));
}

std::string SingleInstance::ServerAddress() { return ServerAddressOf(ProgramFileName()); }

std::string SingleInstance::ServerAddressOf(const std::string& Executable) {
    return "/quorvanta-" + std::to_string(::geteuid()) + "/" +
           SingleInstanceServerName(kProductTitle, GetWindowsUserName(), Executable, UserConfigFolder()) + "-" +
           InstanceIdentity(kProductTitle, std::string(), std::string(), InstanceServerScope());
}

bool SingleInstance::HandOverToRunningInstance(const std::vector<std::string>& Arguments) {
    const std::string name = ServerAddress();
    for (int attempt = 0;; ++attempt) {
        const Answer answer = Connect(name);
        if (answer.Who == Answer::ThisUser) {
            // The text, then the end of the connection marks its end.
            const std::string payload = QDir::currentPath().toStdString() + '\0' + ForwardedCommandLine(Arguments);
            if (!WriteAll(answer.Socket, payload)) qCWarning(lcInstance, "Cannot hand over to %s", name.c_str());
            ::close(answer.Socket);
            return true;
        }
        if (answer.Who == Answer::OtherUser) {
            notListening_ = ResText(Res::SingleInstanceNameTaken);
            break;
        }
        if (Listen(name)) {
            qCInfo(lcInstance, "Listening as %s", name.c_str());
            return false;
        }
        // Bound by a copy that started at the same moment and does not listen yet: ask it again.
        if (errno == EADDRINUSE && attempt + 1 < kStartRaceTries) {
            ::usleep(kStartRacePauseUs);
            continue;
        }
        notListening_ = std::strerror(errno);
        break;
    }
    qCWarning(lcInstance, "Cannot listen as %s: %s", name.c_str(), notListening_.c_str());
    return false;
}

bool SingleInstance::RunningCopyAnswers() {
    const Answer answer = Connect(ServerAddress());
    if (answer.Who != Answer::ThisUser) return false;
    ::close(answer.Socket);
    return true;
}

bool SingleInstance::Listen(const std::string& Name) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!Address(Name, address, length)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) return false;
    if (::bind(server, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(server, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(server);
        errno = error;
        return false;
    }
    server_ = server;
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
        // Nothing is read from a process of another user.
        if (!PeerIsThisUser(socket)) {
            qCWarning(lcInstance, "A connection of another user was refused");
            ::close(socket);
            continue;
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
