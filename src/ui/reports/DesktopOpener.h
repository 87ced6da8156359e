#pragma once
// Opening a file or address with the desktop's default application (QDesktopServices behind a
// small interface, so that tests record what would be opened), and the show step of the
// word-processor report: the written document opens in the user's word processor.
#include <filesystem>
#include <string>
#include <vector>

#include <QUrl>

namespace qv {

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // True when the desktop took the address.
    virtual bool OpenUrl(const QUrl& Url) = 0;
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
    std::vector<QUrl> Opened;
    bool Answer = true;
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
// desktop refused it. The report logs the error and sets its flag; nothing is shown here.
bool ShowWordDocument(const std::filesystem::path& Path, std::string* Error = nullptr);

}  // namespace qv
