#include "document/SettingsTransfer.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/AtomicFile.h"
#include "core/CalibrationSets.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "params/ColParameterSet.h"
#include "params/GridSettingsContainer.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

bool IsVersionDigit(char c) { return (c >= '0' && c <= '9') || c == '.'; }

double VersionNumber(std::string_view Version) {
    std::size_t n = 0;
    while (n < Version.size() && IsVersionDigit(Version[n])) ++n;
    double value = 1.0;
    if (n == 0 || Version[0] == '.' || !TryStrToFloatPoint(Version.substr(0, n), value)) return 1.0;
    return value;
}

std::string VersionLetters(std::string_view Version) {
    std::string letters;
    for (char c : Version)
        if (!IsVersionDigit(c)) letters += c;
    return letters;
}

bool HasIniExtension(const std::string& FileName) {
    const std::string ext = fs::path(FileName).extension().string();
    return SameText(ext, ".INI");
}

// The five list layouts the document windows read, in the order the import treats them.
template <class F>
void ForEachListLayout(TGridSettingsContainer& grids, F&& f) {
    TColParameterSet* const layouts[] = {&grids.AnchorScanList(), &grids.ScanList(), &grids.PeakList(),
                                         &grids.PatternList(), &grids.CandidateList()};
    for (TColParameterSet* layout : layouts) f(*layout);
}

void ReloadListLayouts(TGridSettingsContainer& Layouts, SettingsStore& Store) {
    ForEachListLayout(Layouts, [&Store](TColParameterSet& layout) {
        layout.DeleteAllButDefault();
        layout.LoadFrom(Store);
    });
}

// What an import may change, kept so that a failure half-way puts it back.
class ImportSnapshot {
public:
    ImportSnapshot(TUserSettings& Settings, SettingsStore& Store, TGridSettingsContainer& Layouts)
        : store_(Store), layouts_(Layouts), registry_(Store.ToText()), live_(Settings), settings_(Settings) {}

    void Restore() {
        store_.FromText(registry_);
        live_ = settings_;
        ReloadListLayouts(layouts_, store_);
        store_.Save();
    }

private:
    SettingsStore& store_;
    TGridSettingsContainer& layouts_;
    std::string registry_;
    TUserSettings& live_;
    TUserSettings settings_;
};

}  // namespace

bool IsVersionNotNewer(std::string_view Version, std::string_view Own) {
    if (Version == Own) return true;
    const double own = VersionNumber(Own), version = VersionNumber(Version);
    if (own > version) return true;
    return own == version && VersionLetters(Version) < VersionLetters(Own);
}

std::string SettingsExportFileName(const std::string& Chosen) {
    if (HasIniExtension(Chosen)) return Chosen;
    if (!Chosen.empty() && Chosen.back() == '.') return Chosen + "INI";
    return Chosen + ".INI";
}

bool IsSettingsImportFile(const std::string& FileName) {
    std::error_code ec;
    return HasIniExtension(FileName) && fs::is_regular_file(FileName, ec);
}

SettingsImportScope ImportUserSettingsFile(const std::string& FileName, TUserSettings& Settings,
                                           SettingsStore& Store, TGridSettingsContainer& ListLayouts) {
    // The whole file is read and judged before anything changes: a refused file says why.
    SettingsStore file = OpenSettingsFile(FileName, true);
    const std::string version = Trim(file.ReadString(kProductFolder, "Version", "1.0"));
    const bool all = IsVersionNotNewer(version, kProductVersion);

    ImportSnapshot snapshot(Settings, Store, ListLayouts);
    try {
        // The autosaved documents of this program's start stay this run's to recover or delete:
        // another computer's or an older run's record in the file does not replace them.
        Settings.ReadFrom(file, false);
        if (all) {
            ForEachListLayout(ListLayouts, [](TColParameterSet& layout) { layout.DeleteAllButDefault(); });
            TColParameterSet::ImportAllFromIniFile(FileName, Store, Settings);
            ForEachListLayout(ListLayouts, [&Store](TColParameterSet& layout) { layout.LoadFrom(Store); });
            ImportCalibrationSets(FileName, Store);
        }
    } catch (...) {
        snapshot.Restore();
        throw;
    }
    return all ? SettingsImportScope::All : SettingsImportScope::UserSettingsOnly;
}

void ExportUserSettingsFile(const std::string& FileName, const TUserSettings& Settings, const SettingsStore& Store) {
    const fs::path target(FileName);
    const std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".export")).string();
    std::error_code ec;
    fs::remove(temporary, ec);
    struct RemoveTemporary {
        const std::string& name;
        ~RemoveTemporary() {
            std::error_code ignored;
            fs::remove(name, ignored);
        }
    } cleanUp{temporary};

    const std::string failure = ResText(Res::SettingsFileNotWritten) + " \"" + FileName + "\"";
    try {
        SettingsStore settings;
        settings.SetFileName(temporary);
        Settings.WriteTo(settings);
        settings.Save();
        TColParameterSet::ExportAllToIniFile(temporary, Store, Settings);
        ExportCalibrationSets(temporary, Store);
    } catch (const IOError& e) {
        // The user chose the file, not the working copy beside it: the message names that file,
        // with the system's reason the store gave.
        const std::string message = e.what();
        const std::string about = "\"" + temporary + "\": ";
        const std::size_t at = message.find(about);
        const std::string reason =
            at == std::string::npos ? IOErrorMessage(e.osCode()) : message.substr(at + about.size());
        throw IOError(e.osCode(), failure + ": " + reason);
    }

    std::ifstream in(temporary, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw IOError(5, failure + ".");
    if (const int code = ReplaceFileContents(FileName, bytes))
        throw IOError(WindowsErrorFromErrno(code), failure + ": " + std::strerror(code));
}

}  // namespace qv
