/*
 * Help requests by topic name go to the router, which calls back into this object as its viewer.
 * The viewer methods then forward to a help window, created on the first such request from a
 * module loaded at run time. Closing is the exception: it never creates the window. Release notes
 * and web addresses bypass the router and go through a replaceable opener, by default the
 * desktop's.
 */
#include "app/HelpSystem.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include "app/HelpViewerModule.h"
#include "app/WhatsThis.h"
#include "core/DynamicLibrary.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "ui/common/QtText.h"

namespace qv {

THelpSystem::THelpSystem(QWidget& Main) : QObject(&Main), main_(Main) {
    setObjectName(QStringLiteral("HelpSystem"));
    // When a router already exists, router_ stays empty: that router keeps its own settings and
    // viewer, and ShowTopic(Topic) returns false.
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
    // The router is a member and outlives this destructor body, so it must let go of the viewer
    // before the window is deleted.
    if (router_) router_->SetViewer(nullptr);
    delete window_.data();
}

std::string THelpSystem::HelpFileName() { return ProgramFolder() + std::string(kHelpFileName); }

QString THelpSystem::DefaultCollectionFile() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Tessaly.qhc");
}

namespace {

struct HelpViewerLibrary {
    CreateHelpWindowFunction Create = nullptr;
};

// The help window's module beside the program, loaded at the first call and kept for the run.
const HelpViewerLibrary* LoadHelpViewer(std::string& Why) {
    static const std::string path = ProgramFolder() + kHelpViewerModule;
    return LoadFunctionTableOnce<HelpViewerLibrary>(
        Why, "The help window", {path.c_str()}, [](DynamicLibrary& library, HelpViewerLibrary& table) {
            // The symbol comes back untyped, so the module's function must match
            // CreateHelpWindowFunction exactly. A null result rejects the table.
            table.Create = reinterpret_cast<CreateHelpWindowFunction>(ResolveFunction(library, kCreateHelpWindowName));
            return table.Create != nullptr;
        });
}

}  // namespace

HelpViewer* THelpSystem::EnsureHelpWindow() {
    // A failed load leaves window_ empty, so the next request comes through here again instead of
    // using a null viewer.
    if (!window_) {
        std::string why;
        const HelpViewerLibrary* library = LoadHelpViewer(why);
        if (library == nullptr) {
            ShowError(why);
            return nullptr;
        }
        // A window of its own beside the main window, kept until the program ends.
        HelpViewer* viewer = nullptr;
        window_ = library->Create(DefaultCollectionFile(), &viewer);
        viewer_ = viewer;
        // Qt quits when the last window carrying this attribute closes; with it set, an open help
        // window would keep the program running after the main window had closed.
        window_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return viewer_;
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

// Returned by reference so that callers can replace the opener; an empty function makes OpenUrl
// return false.
std::function<bool(const QUrl&)>& THelpSystem::UrlOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool THelpSystem::OpenUrl(const QUrl& Url) { return UrlOpener() && UrlOpener()(Url); }

// The router's side of the call: the one-argument overload asks the router, this one shows the
// page. It returns false when the window cannot be created.
bool THelpSystem::ShowTopic(const std::string& File, const std::string& Topic) {
    HelpViewer* viewer = EnsureHelpWindow();
    return viewer != nullptr && viewer->ShowTopic(File, Topic);
}
bool THelpSystem::ShowContext(const std::string& File, std::int32_t Context) {
    HelpViewer* viewer = EnsureHelpWindow();
    return viewer != nullptr && viewer->ShowContext(File, Context);
}
bool THelpSystem::ShowContents(const std::string& File) {
    HelpViewer* viewer = EnsureHelpWindow();
    return viewer != nullptr && viewer->ShowContents(File);
}
bool THelpSystem::ShowIndex(const std::string& File, const std::string& Keyword) {
    HelpViewer* viewer = EnsureHelpWindow();
    return viewer != nullptr && viewer->ShowIndex(File, Keyword);
}
bool THelpSystem::ShowPopup(HelpPoint At, const std::string& Text, const std::string& File,
                            const std::string& PopupTopic, std::int32_t Context) {
    HelpViewer* viewer = EnsureHelpWindow();
    return viewer != nullptr && viewer->ShowPopup(At, Text, File, PopupTopic, Context);
}
// With no window there is nothing to close, which counts as success.
bool THelpSystem::CloseAll() { return window_ && viewer_ != nullptr ? viewer_->CloseAll() : true; }

}  // namespace qv
