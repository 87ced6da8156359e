#include "app/PlatformMessages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/RunFiles.h"
#include "core/TraceLog.h"

namespace qv {

namespace {

QtMessageHandler g_previousHandler = nullptr;

std::mutex& ToolkitLogMutex() {
    static std::mutex mutex;
    return mutex;
}

const char* ToolkitMessageKind(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return "Debug";
        case QtInfoMsg: return "Info";
        case QtWarningMsg: return "Warning";
        case QtCriticalMsg: return "Critical";
        case QtFatalMsg: return "Fatal";
    }
    return "Message";
}

bool IsProgramCategory(const char* category) {
    return category != nullptr && std::strncmp(category, "quorvanta", 9) == 0 &&
           (category[9] == '\0' || category[9] == '.');
}

void ToErrorOutput(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    } else {
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
    }
}

void RouteToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A message raised while one is written (the log's own folder warning shown through the
    // toolkit) goes where it would have gone without the routing.
    thread_local bool writing = false;
    if (IsProgramCategory(context.category) || writing) {
        ToErrorOutput(type, context, message);
        return;
    }
    writing = true;
    {
        const std::lock_guard<std::mutex> lock(ToolkitLogMutex());
        GetTraceLog().WritePlatformLine({ToolkitMessageKind(type), context.category ? context.category : "default",
                                         message.toStdString()});
    }
    writing = false;
    // The toolkit ends the process after a fatal message: the reason is told where it is seen.
    if (type == QtFatalMsg) ToErrorOutput(type, context, message);
}

// ---- The end by a signal ------------------------------------------------------------------------
// The handler may only make calls that are safe in a signal handler: the names are kept in fixed
// buffers beforehand.

char g_traceLogName[4096];
char g_ownFolderName[4096];
char g_runLockName[4096];
char g_sharedFolderName[4096];
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void CopyName(char (&target)[4096], const std::string& name) {
    if (name.size() >= sizeof target) {
        target[0] = '\0';  // too long to keep: left in place
        return;
    }
    std::memcpy(target, name.c_str(), name.size() + 1);
}

extern "C" void EndSignalCleanUp(int signal) {
    if (g_traceLogName[0] != '\0' && !GetTraceLog().HoldsOwnLines()) ::unlink(g_traceLogName);
    if (g_ownFolderName[0] != '\0') ::rmdir(g_ownFolderName);  // only an empty folder goes
    // The run's lock, then the user's temporary folder when nothing else is left in it.
    if (g_runLockName[0] != '\0') ::unlink(g_runLockName);
    if (g_sharedFolderName[0] != '\0') ::rmdir(g_sharedFolderName);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

}  // namespace

void RouteToolkitMessagesToTraceLog() {
    // Made here, before a message can arrive: its folder's warning (shown through the notifier)
    // must not come from inside the handler.
    GetTraceLog();
    QtMessageHandler previous = qInstallMessageHandler(RouteToolkitMessage);
    if (previous != RouteToolkitMessage) g_previousHandler = previous;
}

void EndToolkitMessageRouting() {
    qInstallMessageHandler(g_previousHandler);
    const std::lock_guard<std::mutex> lock(ToolkitLogMutex());
    GetTraceLog().RemoveIfOnlyPlatformLines();
}

void CleanUpOnEndSignals(const std::string& OwnFolder) {
    CopyName(g_traceLogName, GetTraceLog().FileName());
    std::string folder = OwnFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    CopyName(g_ownFolderName, folder);
    CopyName(g_runLockName, RunLockFileName());
    std::string shared = RunLockFileName();
    shared = shared.substr(0, shared.find_last_of('/') == std::string::npos ? 0 : shared.find_last_of('/'));
    CopyName(g_sharedFolderName, shared);
    for (const int signal : kEndSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        // A signal the run was started to ignore (nohup) stays ignored.
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = EndSignalCleanUp;
        ::sigemptyset(&handler.sa_mask);
        for (const int other : kEndSignals) ::sigaddset(&handler.sa_mask, other);
        ::sigaction(signal, &handler, nullptr);
    }
}

}  // namespace qv
