#pragma once
// A fresh temporary folder that serves as the user's config folder and as the temporary folder
// for the duration of a test, so that no test touches the real user settings. The user store and
// the user settings are forgotten before and after.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class TempConfig {
public:
    TempConfig() : folder_(MakeFolder()), config_("QUORVANTA_CONFIG_DIR", folder_), temp_("TMPDIR", folder_) {
        ReleaseUserRegistry();
        FreeUserSettings();
    }
    ~TempConfig() {
        ReleaseUserRegistry();
        FreeUserSettings();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    // The folder with a trailing "/".
    std::string Folder() const { return folder_ + "/"; }
    std::string Path(const std::string& name) const { return Folder() + name; }

private:
    static std::string MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }
    std::string folder_;
    ScopedEnv config_;
    ScopedEnv temp_;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace qv::test
