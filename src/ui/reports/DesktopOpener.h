#pragma once
// Opening a file or address with the desktop's default application (QDesktopServices behind a
// small interface, so that tests record what would be opened), and the show step of the
// word-processor report: the written document opens in the user's word processor.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QUrl>

namespace qv {

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // True when the desktop took the address.
    virtual bool OpenUrl(const QUrl& Url) = 0;
    // Opens a local file with the application of its kind. False when that could not even be
    // started; NotOpened runs later, from the event loop, when it turns out that no application
    // took the file after all (the desktop's opener ended with a failure). The default opens the
    // address and never learns more.
    virtual bool OpenFile(const QUrl& Url, std::function<void()> NotOpened) {
        (void)NotOpened;
        return OpenUrl(Url);
    }
};

// The opener in force: the desktop's (QDesktopServices) unless a test installed another.
DesktopOpener& GetDesktopOpener();
// Installs Opener (not owned); nullptr restores the desktop's.
void SetDesktopOpener(DesktopOpener* Opener);

// A fake for tests: records every address and answers with Answer.
class RecordingDesktopOpener final : public DesktopOpener {
public:
    bool OpenUrl(const QUrl& Url) override {
        Opened.push_back(Url);
        return Answer;
    }
    bool OpenFile(const QUrl& Url, std::function<void()> NotOpened) override {
        if (!OpenUrl(Url)) return false;
        Later = std::move(NotOpened);
        return true;
    }
    std::vector<QUrl> Opened;
    bool Answer = true;
    // What the last file's opener would run if no application took it.
    std::function<void()> Later;
};

// Installs a recording opener for the life of the object.
class ScopedDesktopOpener {
public:
    explicit ScopedDesktopOpener(DesktopOpener& Opener) { SetDesktopOpener(&Opener); }
    ~ScopedDesktopOpener() { SetDesktopOpener(nullptr); }
    ScopedDesktopOpener(const ScopedDesktopOpener&) = delete;
    ScopedDesktopOpener& operator=(const ScopedDesktopOpener&) = delete;
};

// The show step of the word-processor report (never called in a batch run): the document at
// Path (the saved report, or a temporary copy when it was not saved) opens with the desktop's
// application for its kind. False, with Error naming the file, when the file is missing or the
// desktop refused it (Error then says that no application opened the report and where it was
// written). The report logs the error and sets its flag; nothing is shown here. When the desktop
// took the file but then no application opened it, a warning says so and names the file.
// The desktop's opener is xdg-open where it is installed (its exit status tells whether an
// application took the file), else Qt's.
bool ShowWordDocument(const std::filesystem::path& Path, std::string* Error = nullptr);

}  // namespace qv
