/*
 * Hands files and addresses to the desktop's default application through a replaceable opener, and
 * uses it to show a written report. ShowWordDocument checks the file, turns its path into a URL
 * and passes it to the opener in force. A failure known at once comes back as false with a text;
 * one that shows only later arrives through a callback as a warning.
 */
#include "ui/reports/DesktopOpener.h"

#include <system_error>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

class SystemDesktopOpener final : public DesktopOpener {
public:
    bool OpenUrl(const QUrl& Url) override { return QDesktopServices::openUrl(Url); }

    // Qt counts a started xdg-open as success, also when it then finds no application: the
    // opener is run here, and its exit status is watched without waiting for it (it may last
    // as long as the application it starts).
    bool OpenFile(const QUrl& Url, std::function<void()> NotOpened) override {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        // Without xdg-open, a local file or an application object to own the process, Qt opens the
        // address and NotOpened is never run.
        if (opener.isEmpty() || !Url.isLocalFile() || !QCoreApplication::instance()) return OpenUrl(Url);
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProgram(opener);
        process->setArguments({Url.toLocalFile()});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process,
                         [process, NotOpened](int Code, QProcess::ExitStatus Status) {
                             // The process is the sender of this signal, so it may be deleted only
                             // after the handler has returned.
                             process->deleteLater();
                             if ((Status != QProcess::NormalExit || Code != 0) && NotOpened) NotOpened();
                         });
        process->start();
        // A process that fails to start sends no finished signal, so it is deleted here and false
        // is the only report.
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        return true;
    }
};

// Returns the pointer by reference, so SetDesktopOpener can assign through it.
DesktopOpener*& Installed() {
    static DesktopOpener* opener = nullptr;
    return opener;
}

}  // namespace

DesktopOpener& GetDesktopOpener() {
    static SystemDesktopOpener system;
    return Installed() ? *Installed() : system;
}

void SetDesktopOpener(DesktopOpener* Opener) { Installed() = Opener; }

bool ShowWordDocument(const std::filesystem::path& Path, std::string* Error) {
    const auto fail = [&](const std::string& why) {
        if (Error) *Error = ResText(Res::WordReportCannotShow) + " \"" + Path.string() + "\"" + (why.empty() ? "" : " " + why);
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Path, ec)) return fail(std::generic_category().message(ENOENT));
    const std::filesystem::path absolute = std::filesystem::absolute(Path, ec);
    // If the absolute path cannot be formed, the path is used as given.
    const std::filesystem::path shown = ec ? Path : absolute;
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(shown.c_str()));
    const std::string notOpened = ResText(Res::WordReportNotOpened) + " \"" + shown.string() + "\".";
    // The callback holds its own copy of the text, since it can run after this function has
    // returned.
    if (!GetDesktopOpener().OpenFile(url, [notOpened] { ShowWarning(notOpened); })) {
        if (Error) *Error = notOpened;
        return false;
    }
    if (Error) Error->clear();
    return true;
}

}  // namespace qv
