#include "document/Recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "refdb/SearchMatch.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

// The search-match engine could not be created: the program cannot go on.
constexpr std::int32_t kEngineNotCreated = 2;

std::string AutoSavedFileName(const std::string& TempFolder, int Number) {
    return TempFolder + "CLTempFile#" + std::to_string(Number) + ".CAF";
}

// A file of the user's own: a plain file, not a link to somewhere else, owned by the user.
bool IsOwnFile(const std::string& Name) {
    struct stat info{};
    return ::lstat(Name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// Where the last run autosaved: the folder of the settings (the copy's own folder), unless the
// record names
// - a fresh folder that served the run in place of the usual one and is still the user's
//   private folder: earlier versions autosaved straight into it, this one into the copy's own
//   folder inside it;
// - the program's usual folder, which every copy shares: earlier versions autosaved there. A
//   record of theirs without a folder is followed there too, unless the copy's own folder holds
//   one of the documents.
std::string AutoSavedFolderOf(const TUserSettings& Settings) {
    const std::string own = TempFolderOf(Settings);
    const std::string base = SystemTempFolder();
    const std::string recorded = WithTrailingSeparator(Settings.AutoSaveFolder);
    if (!recorded.empty() && IsPrivateFolder(recorded)) {
        if (IsFreshTempFolderName(base, recorded)) return recorded;
        const std::string path = WithoutTrailingSeparator(recorded);
        const std::string parent = FolderOf(path);
        if (IsFreshTempFolderName(base, parent) && IsPrivateFolder(parent) &&
            FileNameOnly(path) == FileNameOnly(WithoutTrailingSeparator(own)))
            return recorded;
    }
    const std::string shared = TempFolder();
    if (recorded == shared) return shared;
    if (recorded.empty() && own != shared) {
        for (int k = 1; k <= Settings.AutoSaveCount; ++k)
            if (IsOwnFile(AutoSavedFileName(own, k))) return own;
        return shared;
    }
    return own;
}

void ShowErrorBox(const std::string& Text) {
    Message box;
    box.kind = MsgKind::Error;
    box.text = Text;
    GetNotifier().Ask(box);
}

}  // namespace

std::string RecoveredFileName(const std::string& TempFolder, int Number) {
    return TempFolder + "CLTempFile#" + std::to_string(Number) + "Recovered.CAF";
}

std::string RecoveryQuestion() { return std::string(kProductTitle) + " " + ResText(Res::MainTempFilesDetected); }

void RecoverAutoSavedDocuments(TUserSettings& Settings, SettingsStore& Store,
                               const std::function<void(const std::string&)>& Open) {
    const int count = Settings.AutoSaveCount;
    // Only the user's own files in the user's private temporary folder are offered: the record
    // counts every open window, but a document that had nothing to save left no file, and
    // whatever else lies there is not the user's document.
    const std::string folder = count > 0 ? AutoSavedFolderOf(Settings) : std::string();
    std::vector<int> autoSaved;
    if (IsPrivateFolder(folder))
        for (int k = 1; k <= count; ++k)
            if (IsOwnFile(AutoSavedFileName(folder, k))) autoSaved.push_back(k);
    if (!autoSaved.empty()) {
        // The load took the record out of the store, and the start may have written the store
        // since: until the answer is given the record is back on disk, so that a run which ends
        // before (killed, the session closed) leaves the documents to the next start.
        Settings.KeepAutoSave(Store);
        Message question;
        question.kind = MsgKind::Confirmation;
        question.text = RecoveryQuestion();
        question.buttons = mbYes | mbNo;
        question.defaultButton = mbYes;
        const bool restore = GetNotifier().Ask(question) == mbYes;
        std::error_code ec;
        for (const int k : autoSaved) {
            if (restore) {
                // A file that cannot be renamed makes the open of the new name fail with its
                // message; the next file is tried.
                const std::string recovered = RecoveredFileName(folder, k);
                fs::remove(recovered, ec);
                fs::rename(AutoSavedFileName(folder, k), recovered, ec);
                if (Open) Open(recovered);
            } else {
                fs::remove(AutoSavedFileName(folder, k), ec);
            }
        }
        // A fresh folder of an earlier run that holds nothing any more goes, with the copy's
        // folder in it (rmdir takes only an empty folder); the run's own folder stays.
        const std::string path = WithoutTrailingSeparator(folder);
        if (folder != TempFolderOf(Settings)) {
            if (IsFreshTempFolderName(SystemTempFolder(), path)) {
                ::rmdir(path.c_str());
            } else if (IsFreshTempFolderName(SystemTempFolder(), FolderOf(path))) {
                ::rmdir(path.c_str());
                ::rmdir(WithoutTrailingSeparator(FolderOf(path)).c_str());
            }
        }
        Settings.ReleaseAutoSave(Store);
    }
    Settings.AutoSaveCount = 0;
}

UnhandledErrorOutcome ReportUnhandledError(const std::exception& E, const std::string& SenderName,
                                           DocumentController* Active) {
    UnhandledErrorOutcome outcome;
    std::string m = ResText(Res::MainDetectedError) + kCR;
    std::string l;
    if (const auto* searchMatch = dynamic_cast<const ESearchMatch*>(&E)) {
        if (searchMatch->Code == kEngineNotCreated) {
            ShowErrorBox(m + E.what());
            outcome.EndApplication = true;
        } else {
            m += searchMatch->OleMessage + ";" + E.what();
            l += searchMatch->OleMessage + ";" + E.what();
        }
    } else if (!SenderName.empty()) {
        m += std::string(E.what()) + kCR + ResText(Res::MainSender) + SenderName;
        l += std::string(E.what()) + ";" + ResText(Res::MainSenderLog) + SenderName;
    } else {
        m += E.what();
        l += E.what();
    }
    if (!Active) {
        // The engine's failure has been shown already.
        if (!outcome.EndApplication) ShowErrorBox(m);
        return outcome;
    }
    bool saved = false;
    try {
        saved = Active->SaveDefectCopy(l);
    } catch (const AssertionFailure&) {
        saved = false;  // the report of the first defect still goes out
    } catch (const std::exception&) {
        saved = false;
    }
    if (saved) {
        outcome.DefectFileName = Active->Doc().GetDocumentFileName();
        ShowErrorBox(m + kCR + ResText(Res::MainDefectSavedAs) + outcome.DefectFileName + kCR +
                     ResText(Res::MainDefectAdvice));
    } else {
        ShowErrorBox(m + kCR + ResText(Res::MainDefectFailed));
    }
    return outcome;
}

std::optional<std::string> AngleDisplayCaption(int AngleDisplay) {
    switch (AngleDisplay) {
        case 1: return ResText(Res::AngleDisplayTheta);
        case 2: return ResText(Res::ScanAxis1Pos);
        case 3: return ResText(Res::AngleDisplay4Theta);
        case 4: return ResText(Res::AngleDisplaySin2);
        case 5: return ResText(Res::AngleDisplayD);
        default: return std::nullopt;
    }
}

int AutoSaveInterval(bool AutoSave, int AutoSaveMinutes) {
    if (!AutoSave || AutoSaveMinutes <= 0) return 0;
    // Beyond what a timer holds the interval stays at its largest value.
    if (AutoSaveMinutes > INT_MAX / 60000) return INT_MAX;
    return AutoSaveMinutes * 60000;
}

}  // namespace qv
