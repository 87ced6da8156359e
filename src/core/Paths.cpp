#include "core/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/Product.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

std::string EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvValue("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/tmp";
}

}  // namespace

// ---- Components of a file name -------------------------------------------------------------

namespace {
std::size_t NameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// The position of the extension's "."; the size of the path when the name has none.
std::size_t ExtensionStart(std::string_view path) {
    const std::size_t start = NameStart(path);
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < start ? path.size() : dot;
}
}  // namespace

std::string FileNameOnly(std::string_view Path) { return std::string(Path.substr(NameStart(Path))); }

std::string FolderOf(std::string_view Path) { return std::string(Path.substr(0, NameStart(Path))); }

std::string ExtensionOf(std::string_view Path) { return std::string(Path.substr(ExtensionStart(Path))); }

std::string UpperExtensionOf(std::string_view Path) { return UpperCase(Path.substr(ExtensionStart(Path))); }

std::string WithoutExtension(std::string_view Path) { return std::string(Path.substr(0, ExtensionStart(Path))); }

std::string BareFileName(std::string_view Path) {
    const std::size_t start = NameStart(Path);
    return std::string(Path.substr(start, ExtensionStart(Path) - start));
}

std::string ChangeExtension(std::string_view Path, std::string_view Extension) {
    return WithoutExtension(Path) + std::string(Extension);
}

bool FileExists(const std::string& Path) {
    std::error_code ec;
    return !Path.empty() && std::filesystem::exists(Path, ec);
}

// ---- Folders -------------------------------------------------------------------------------

std::string WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string ProgramFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        exe = std::filesystem::current_path(ec) / "quorvanta";
        if (ec) return "./";
    }
    return WithTrailingSeparator(exe.parent_path().string());
}

std::string ExampleDatabaseFolder() { return ProgramFolder() + "ExampleDb/"; }

std::string TempFolder() {
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec || temp.empty()) temp = "/tmp";
    return WithTrailingSeparator(temp.string());
}

std::string UserConfigFolder() {
    const std::string own = EnvValue("QUORVANTA_CONFIG_DIR");
    if (!own.empty()) return WithTrailingSeparator(own);
    // The XDG base-directory rules ignore a relative XDG_CONFIG_HOME.
    std::string base = EnvValue("XDG_CONFIG_HOME");
    if (base.empty() || base.front() != '/') base = WithTrailingSeparator(HomeFolder()) + ".config";
    return WithTrailingSeparator(base) + kCompanyFolder + "/" + kProductFolder + "/";
}

}  // namespace qv
