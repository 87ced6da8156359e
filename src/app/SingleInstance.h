#pragma once
// One running copy of the program per user, executable and settings folder. The first copy
// listens on a local server; a second start connects, hands over its arguments as one text
// (each argument followed by ";", at most 255 characters) and ends with exit code 0 without
// creating a window. The running copy receives the text in its event loop and comes to the front.
// The working folder of the second start travels ahead of the text (separated by a zero byte),
// so that relative file names can be found; the text itself is exactly the forwarded text.
//
// The server is a local stream socket with a name in the abstract namespace (ServerAddress): no
// file in any folder, so that it works whatever the length of the temporary or runtime folder's
// name (a socket file's name holds at most 107 bytes), and a copy that crashed leaves nothing
// behind. Every process may reach such a name, so both ends ask the kernel who the other is
// (SO_PEERCRED) before a byte is exchanged: the running copy reads nothing from another user, and
// a later start hands nothing to a server of another user. It is written against the system's
// sockets so that the program does not load Qt's network library and its dependencies at every
// start.
#include <QByteArray>
#include <QObject>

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
    void Deliver();
    bool Listen(const std::string& Address);
    void Accept();
    void ReadFrom(int Socket);

    // A later start's connection: its notifier (a child of this object) and what it sent so far.
    struct Connection {
        QSocketNotifier* Notifier = nullptr;
        QByteArray Buffer;
    };
    int server_ = -1;
    std::string notListening_;
    std::unique_ptr<QSocketNotifier> serverNotifier_;
    std::map<int, Connection> connections_;
    Receiver receiver_;
    std::deque<std::pair<std::string, std::string>> waiting_;
};

}  // namespace qv
