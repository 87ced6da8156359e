#pragma once
// One running copy of the program per user, executable and settings folder. The first copy
// listens on a local server; a second start connects, hands over its arguments as one text
// (each argument followed by ";", at most 255 characters) and ends with exit code 0 without
// creating a window. The running copy receives the text in its event loop and comes to the front.
// The working folder of the second start travels ahead of the text (separated by a zero byte),
// so that relative file names can be found; the text itself is exactly the forwarded text.
//
// The server is a local stream socket named as Qt's local servers name theirs (the server name in
// the temporary folder), written against the system's sockets so that the program does not load
// Qt's network library and its dependencies at every start.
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

    // True when another copy runs and has been handed Arguments (this copy then ends). Else
    // this copy becomes the first instance and listens for later starts.
    bool HandOverToRunningInstance(const std::vector<std::string>& Arguments);

    // True when another copy runs (its server answers). Nothing is handed over: the connection
    // closes without a byte, which the running copy ignores. This copy does not listen either.
    // A quiet command line (/Q) asks this instead of handing its line over: it runs in its own
    // process and ends with its own exit code, and a later start is never handed to it.
    bool RunningCopyAnswers();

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
    bool Listen(const std::string& Path);
    void Accept();
    void ReadFrom(int Socket);

    // A later start's connection: its notifier (a child of this object) and what it sent so far.
    struct Connection {
        QSocketNotifier* Notifier = nullptr;
        QByteArray Buffer;
    };
    int server_ = -1;
    std::string path_;
    std::unique_ptr<QSocketNotifier> serverNotifier_;
    std::map<int, Connection> connections_;
    Receiver receiver_;
    std::deque<std::pair<std::string, std::string>> waiting_;
};

}  // namespace qv
