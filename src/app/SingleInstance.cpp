#include "app/SingleInstance.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// Where a server listens: a socket file (File, Name its whole name) or a name in the abstract
// namespace.
struct Endpoint {
    bool File = false;
    std::string Name;
};

// The address of an endpoint. A file's name is closed by a zero byte; an abstract name begins
// with one and is compared with its length exact (trailing zero bytes included).
bool Address(const Endpoint& Where, sockaddr_un& Result, socklen_t& Length) {
    std::memset(&Result, 0, sizeof Result);
    Result.sun_family = AF_UNIX;
    if (Where.Name.empty() || Where.Name.size() + 1 > sizeof Result.sun_path) return false;
    std::memcpy(Result.sun_path + (Where.File ? 0 : 1), Where.Name.data(), Where.Name.size());
    Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Where.Name.size());
    return true;
}

// True when the process at the other end of Socket runs as this process's user.
bool PeerIsThisUser(int Socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(Socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::geteuid();
}

// What answers at an endpoint: nobody (Error says why the connection failed), a server of this
// user (Socket connected to it) or of another.
struct Answer {
    enum { Nobody, ThisUser, OtherUser } Who = Nobody;
    int Socket = -1;
    int Error = 0;
};

Answer Connect(const Endpoint& Where) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!Address(Where, address, length)) return {Answer::Nobody, -1, ENAMETOOLONG};
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return {Answer::Nobody, -1, errno};
    const timeval timeout{kConnectTimeoutMs / 1000, (kConnectTimeoutMs % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int result;
    do {
        result = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), length);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(socket);
        return {Answer::Nobody, -1, error};
    }
    // Anyone can bind an abstract name: a server of another user is never handed a line.
    if (!PeerIsThisUser(socket)) {
        ::close(socket);
        return {Answer::OtherUser, -1, 0};
    }
    return {Answer::ThisUser, socket, 0};
}

// A lock on a file beside the socket file, held while one start decides whether the socket
// file is a running copy's or one left by a copy that crashed, and takes it over: two starts at
// once never both remove and bind it. It is held only for that moment; a start that cannot get
// it in time (the holder hangs) goes without the socket file.
class SocketFileLock {
public:
    explicit SocketFileLock(const std::string& Name)
        : file_(::open(Name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        for (int attempt = 0; file_ >= 0 && !held_; ++attempt) {
            if (::flock(file_, LOCK_EX | LOCK_NB) == 0) held_ = true;
            else if ((errno != EWOULDBLOCK && errno != EINTR) || attempt + 1 >= kStartRaceTries) break;
            else ::usleep(kStartRacePauseUs);
        }
        if (!held_) error_ = errno;
    }
    ~SocketFileLock() {
        if (file_ >= 0) ::close(file_);  // releases the lock
    }
    SocketFileLock(const SocketFileLock&) = delete;
    SocketFileLock& operator=(const SocketFileLock&) = delete;
    bool Held() const { return held_; }
    int Error() const { return error_; }

private:
    int file_;
    bool held_ = false;
    int error_ = 0;
};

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
    // The socket file goes with the copy, and only while it is still the one this copy bound
    // (never one that a later copy put in its place).
    if (!socketFile_.empty()) {
        struct stat info{};
        if (::lstat(socketFile_.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == socketDevice_ &&
            static_cast<std::uint64_t>(info.st_ino) == socketInode_)
            ::unlink(socketFile_.c_str());
    }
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

std::string SingleInstance::SocketFile() { return SocketFileOf(ProgramFileName()); }

std::string SingleInstance::SocketFileOf(const std::string& Executable) {
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty()) return std::string();
    const std::string file =
        folder + SingleInstanceServerName(kProductTitle, GetWindowsUserName(), Executable, UserConfigFolder());
    return file.size() + 1 <= sizeof(sockaddr_un::sun_path) ? file : std::string();
}

bool SingleInstance::HandOverToRunningInstance(const std::vector<std::string>& Arguments) {
    const std::string file = SocketFile();
    if (!file.empty()) {
        switch (HandOverAtSocketFile(file, Arguments)) {
            case AtFile::HandedOver: return true;
            case AtFile::Listening: return false;
            case AtFile::NotListening:
                qCWarning(lcInstance, "Cannot listen as %s: %s", file.c_str(), notListening_.c_str());
                return false;
            case AtFile::Unusable: break;  // the abstract name serves
        }
    }
    const std::string name = ServerAddress();
    for (int attempt = 0;; ++attempt) {
        const Answer answer = Connect({false, name});
        if (answer.Who == Answer::ThisUser) {
            HandOver(answer.Socket, name, Arguments);
            return true;
        }
        if (answer.Who == Answer::OtherUser) {
            notListening_ = ResText(Res::SingleInstanceNameTaken);
            break;
        }
        if (Listen(name, false)) {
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

SingleInstance::AtFile SingleInstance::HandOverAtSocketFile(const std::string& File,
                                                            const std::vector<std::string>& Arguments) {
    Answer answer = Connect({true, File});
    if (answer.Who == Answer::Nobody) {
        const SocketFileLock lock(File + ".lock");
        if (!lock.Held()) {
            qCInfo(lcInstance, "Cannot lock %s.lock: %s", File.c_str(), std::strerror(lock.Error()));
            return AtFile::Unusable;
        }
        // Asked again: another start may have taken the file over while this one waited.
        answer = Connect({true, File});
        if (answer.Who == Answer::Nobody) {
            if (answer.Error == ECONNREFUSED) {
                // Nobody listens there: a copy that crashed left it. Only a socket of this user
                // is removed; anything else there leaves the file to its owner.
                struct stat info{};
                if (::lstat(File.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid() ||
                    (::unlink(File.c_str()) != 0 && errno != ENOENT)) {
                    qCInfo(lcInstance, "%s is no socket of a copy that ended", File.c_str());
                    return AtFile::Unusable;
                }
            } else if (answer.Error != ENOENT) {
                // A copy of this user holds it but does not take connections now.
                notListening_ = std::strerror(answer.Error);
                return AtFile::NotListening;
            }
            if (!Listen(File, true)) {
                qCInfo(lcInstance, "Cannot listen as %s: %s", File.c_str(), std::strerror(errno));
                return AtFile::Unusable;
            }
            struct stat info{};
            if (::lstat(File.c_str(), &info) == 0) {
                socketFile_ = File;
                socketDevice_ = static_cast<std::uint64_t>(info.st_dev);
                socketInode_ = static_cast<std::uint64_t>(info.st_ino);
            }
            qCInfo(lcInstance, "Listening as %s", File.c_str());
            return AtFile::Listening;
        }
    }
    if (answer.Who == Answer::OtherUser) {
        // Only the system's administrator can put a server into the private folder.
        qCInfo(lcInstance, "%s is held by another user", File.c_str());
        return AtFile::Unusable;
    }
    HandOver(answer.Socket, File, Arguments);
    return AtFile::HandedOver;
}

void SingleInstance::HandOver(int Socket, const std::string& Name, const std::vector<std::string>& Arguments) {
    // The text, then the end of the connection marks its end.
    const std::string payload = QDir::currentPath().toStdString() + '\0' + ForwardedCommandLine(Arguments);
    if (!WriteAll(Socket, payload)) qCWarning(lcInstance, "Cannot hand over to %s", Name.c_str());
    ::close(Socket);
}

bool SingleInstance::RunningCopyAnswers() {
    const std::string file = SocketFile();
    for (const Endpoint& where : {Endpoint{true, file}, Endpoint{false, ServerAddress()}}) {
        if (where.Name.empty()) continue;
        const Answer answer = Connect(where);
        if (answer.Who != Answer::ThisUser) continue;
        ::close(answer.Socket);
        return true;
    }
    return false;
}

bool SingleInstance::Listen(const std::string& Name, bool File) {
    const Endpoint where{File, Name};
    sockaddr_un address;
    socklen_t length = 0;
    if (!Address(where, address, length)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) return false;
    const bool bound = ::bind(server, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    if (!bound || ::listen(server, SOMAXCONN) != 0) {
        const int error = errno;
        // A socket file bound without a listen is not left behind.
        if (bound && File) ::unlink(Name.c_str());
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
