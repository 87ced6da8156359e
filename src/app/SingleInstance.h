#pragma once
// One running copy of the program per user, executable and settings folder. The first copy
// listens on a local server; a second start connects, hands over its arguments as one text
// (each argument followed by ";", at most 255 characters) and ends with exit code 0 without
// creating a window. The running copy receives the text in its event loop and comes to the front.
// The working folder of the second start travels ahead of the text (separated by a zero byte),
// so that relative file names can be found; the text itself is exactly the forwarded text.
//
// Where the user has a private runtime folder (PrivateRuntimeFolder(): $XDG_RUNTIME_DIR, the
// user's own, mode 0700) and the name fits a socket's name (107 bytes), the server is a socket
// file there (SocketFile): no other user can reach it, take its name first or hold it. A copy
// that crashed leaves the file behind; a later start finds that nobody listens there, removes it
// and listens in its place (one start at a time, under a lock on a file beside it). A copy that
// ends removes its file.
//
// Elsewhere (no private runtime folder, a name too long, or a socket file that cannot be used)
// the server has a name in the abstract namespace (ServerAddress): no file in any folder, so
// that it works whatever the length of the temporary folder's name, and a copy that crashed
// leaves nothing behind. Every process may reach such a name, so both ends ask the kernel who the
// other is (SO_PEERCRED) before a byte is exchanged: the running copy reads nothing from another
// user, and a later start hands nothing to a server of another user. Another user can still
// take such a name first: that copy then runs without the hand-over and says so. The socket
// file's ends ask the same. It is written against the system's sockets so that the program does
// not load Qt's network library and its dependencies at every start.
#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace qv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance();
    ~SingleInstance() override;

    // The server name of this log-on user, executable and settings folder. It needs no user
    // settings, so that a second start decides about the hand-over before it reads any file.
    static QString ServerName();
    // The name of the server in the abstract namespace of local sockets (without the leading zero
    // byte): "/quorvanta-<uid>/" and ServerName(), then "-" and a hash of InstanceServerScope(),
    // so that runs with other temporary or runtime folders (tests side by side) do not meet. It
    // begins with "/" and has a fixed length well below the limit of a socket's name.
    static std::string ServerAddress();
    // The same for a copy of the program at Executable (a whole file name).
    static std::string ServerAddressOf(const std::string& Executable);
    // The socket file of this log-on user, executable and settings folder: ServerName() in the
    // private runtime folder; empty where there is no such folder or the name does not fit a
    // socket's name. Where it is not empty, copies meet there and not at ServerAddress().
    static std::string SocketFile();
    static std::string SocketFileOf(const std::string& Executable);

    // True when another copy runs and has been handed Arguments (this copy then ends). Else
    // this copy becomes the first instance and listens for later starts.
    bool HandOverToRunningInstance(const std::vector<std::string>& Arguments);

    // True when another copy runs (its server answers). Nothing is handed over: the connection
    // closes without a byte, which the running copy ignores. This copy does not listen either.
    // A quiet command line (/Q) asks this instead of handing its line over: it runs in its own
    // process and ends with its own exit code, and a later start is never handed to it.
    bool RunningCopyAnswers();

    // Empty while this copy listens (or handed over, or never tried); else why no later start
    // can find it. The program tells the user once at the start.
    const std::string& NotListeningReason() const { return notListening_; }

    // Each text received from a later start goes to Receiver with that start's working folder
    // (an empty text only brings the window to the front). Texts that arrive while no receiver
    // is set (a message box of the start-up, the window not yet up) wait, in order, and reach
    // the next receiver set, from the event loop.
    using Receiver = std::function<void(const std::string& Text, const std::string& Folder)>;
    void SetReceiver(Receiver OnReceived);
    // Texts received and still waiting for a receiver.
    std::size_t WaitingTexts() const { return waiting_.size(); }

private:
    // What came of a start at the socket file: handed over, listening, a copy of this user that
    // takes no connections (NotListeningReason says why), or a file that cannot serve (the
    // abstract name is used instead).
    enum class AtFile { HandedOver, Listening, NotListening, Unusable };
    AtFile HandOverAtSocketFile(const std::string& File, const std::vector<std::string>& Arguments);
    void HandOver(int Socket, const std::string& Name, const std::vector<std::string>& Arguments);
    void Deliver();
    // Binds and listens at a socket file's whole name (File) or a name in the abstract namespace.
    bool Listen(const std::string& Name, bool File);
    void Accept();
    void ReadFrom(int Socket);

    // A later start's connection: its notifier (a child of this object) and what it sent so far.
    struct Connection {
        QSocketNotifier* Notifier = nullptr;
        QByteArray Buffer;
    };
    int server_ = -1;
    // The socket file this copy listens at, and the file's identity, so that its end removes
    // only that file.
    std::string socketFile_;
    std::uint64_t socketDevice_ = 0;
    std::uint64_t socketInode_ = 0;
    std::string notListening_;
    std::unique_ptr<QSocketNotifier> serverNotifier_;
    std::map<int, Connection> connections_;
    Receiver receiver_;
    std::deque<std::pair<std::string, std::string>> waiting_;
};

}  // namespace qv
