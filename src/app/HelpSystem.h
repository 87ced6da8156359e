#pragma once
// The help of the main window: the help router (the main window's configuration: Qt Help, the
// main show type, no validated topic names, the help file beside the program), the help window
// it shows (loaded and made at the first request, HelpViewerModule.h), context help for every window (TWhatsThis), and the
// Help commands' ways out: the release notes and the maker's web pages, opened on the desktop.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

#include "core/HelpRouter.h"

class QWidget;

namespace qv {

class TWhatsThis;

// The maker's home page and contact page.
inline constexpr const char* kMakerHomePage = "https://www.dravonetics.example/";
inline constexpr const char* kMakerContactPage = "https://www.dravonetics.example/contact/";
inline constexpr const char* kReleaseNotesFileName = "ReleaseNotes.html";

class THelpSystem : public QObject, private HelpViewer {
    Q_OBJECT
public:
    explicit THelpSystem(QWidget& Main);
    ~THelpSystem() override;

    // The router; nullptr when another one was already made (a second main window).
    THelpRouter* Router() const { return router_.get(); }
    TWhatsThis& WhatsThis() const { return *whatsThis_; }
    // The help window (a THelpWindow), made on first use; nullptr before.
    QWidget* HelpWindow() const { return window_; }
    // The help window's viewer, made on first use; nullptr when its module cannot be loaded
    // (the reason is shown in an error box once).
    HelpViewer* EnsureHelpWindow();
    // The user's cache folder + "Tessaly.qhc": the help window's collection file.
    static QString DefaultCollectionFile();
    // The program folder + "Tessaly.qch".
    static std::string HelpFileName();

    // "Show Help" and "Using Help": a topic page of the help file.
    bool ShowTopic(std::string_view Topic);
    // "Release Notes": our notes beside the program; a missing file is named in an error box.
    bool OpenReleaseNotes();
    // A web page or file on the desktop.
    static bool OpenUrl(const QUrl& Url);
    // Where OpenUrl goes: QDesktopServices by default; tests record.
    static std::function<bool(const QUrl&)>& UrlOpener();

private:
    bool ShowTopic(const std::string& File, const std::string& Topic) override;
    bool ShowContext(const std::string& File, std::int32_t Context) override;
    bool ShowContents(const std::string& File) override;
    bool ShowIndex(const std::string& File, const std::string& Keyword) override;
    bool ShowPopup(HelpPoint At, const std::string& Text, const std::string& File, const std::string& PopupTopic,
                   std::int32_t Context) override;
    bool CloseAll() override;

    QWidget& main_;
    std::unique_ptr<THelpRouter> router_;
    TWhatsThis* whatsThis_ = nullptr;
    QPointer<QWidget> window_;
    HelpViewer* viewer_ = nullptr;  // the window's viewer side, while window_ lives
};

}  // namespace qv
