#include "app/HelpSystem.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QWidget>

#include "app/HelpWindow.h"
#include "app/WhatsThis.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "ui/common/QtText.h"

namespace qv {

THelpSystem::THelpSystem(QWidget& Main) : QObject(&Main), main_(Main) {
    setObjectName(QStringLiteral("HelpSystem"));
    if (THelpRouter::Instance() == nullptr) {
        router_ = std::make_unique<THelpRouter>();
        router_->HelpType = htHTMLhelp;
        router_->ShowType = stMain;
        router_->CHMPopupTopics = std::string(kPopupTopics);
        router_->ValidateID = false;
        router_->Helpfile = HelpFileName();
        router_->CursorPos = [] {
            const QPoint p = QCursor::pos();
            return HelpPoint{p.x(), p.y()};
        };
        router_->SetViewer(this);
    }
    whatsThis_ = new TWhatsThis(this);
}

THelpSystem::~THelpSystem() {
    if (router_) router_->SetViewer(nullptr);
    delete window_.data();
}

std::string THelpSystem::HelpFileName() { return ProgramFolder() + std::string(kHelpFileName); }

THelpWindow& THelpSystem::EnsureHelpWindow() {
    if (!window_) {
        // A window of its own beside the main window, kept until the program ends.
        window_ = new THelpWindow(THelpWindow::DefaultCollectionFile());
        window_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return *window_;
}

bool THelpSystem::ShowTopic(std::string_view Topic) {
    return router_ && router_->ShowHelpTopic(HelpFileName(), std::string(Topic));
}

bool THelpSystem::OpenReleaseNotes() {
    const std::string file = ProgramFolder() + kReleaseNotesFileName;
    if (!QFileInfo(Q(file)).isFile()) {
        ShowError(ResText(Res::CmdFile) + " " + file + " " + ResText(Res::CmdNotFound));
        return false;
    }
    return OpenUrl(QUrl::fromLocalFile(Q(file)));
}

std::function<bool(const QUrl&)>& THelpSystem::UrlOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool THelpSystem::OpenUrl(const QUrl& Url) { return UrlOpener() && UrlOpener()(Url); }

bool THelpSystem::ShowTopic(const std::string& File, const std::string& Topic) {
    return EnsureHelpWindow().ShowTopic(File, Topic);
}
bool THelpSystem::ShowContext(const std::string& File, std::int32_t Context) {
    return EnsureHelpWindow().ShowContext(File, Context);
}
bool THelpSystem::ShowContents(const std::string& File) { return EnsureHelpWindow().ShowContents(File); }
bool THelpSystem::ShowIndex(const std::string& File, const std::string& Keyword) {
    return EnsureHelpWindow().ShowIndex(File, Keyword);
}
bool THelpSystem::ShowPopup(HelpPoint At, const std::string& Text, const std::string& File,
                            const std::string& PopupTopic, std::int32_t Context) {
    return EnsureHelpWindow().ShowPopup(At, Text, File, PopupTopic, Context);
}
bool THelpSystem::CloseAll() { return window_ ? window_->CloseAll() : true; }

}  // namespace qv
