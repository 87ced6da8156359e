#include "document/ShellRules.h"

#include <cstdint>
#include <filesystem>

#include "core/Paths.h"
#include "core/SystemUtil.h"
#include "params/ColParameterSet.h"

namespace qv {

std::string ForwardedCommandLine(const std::vector<std::string>& Arguments) {
    std::string text;
    for (const std::string& argument : Arguments) {
        text += argument;
        text += ';';
        if (text.size() > kForwardedTextLength) text.resize(kForwardedTextLength);
    }
    return text;
}

std::vector<std::string> SplitForwardedText(const std::string& Text) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < Text.size()) {
        const std::size_t end = Text.find(';', start);
        arguments.push_back(Text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

std::vector<std::string> RejoinFileArguments(const std::vector<std::string>& Fields,
                                             const std::function<bool(const std::string&)>& NamesFile) {
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        std::string argument = Fields[i], joined = Fields[i];
        std::size_t last = i;
        for (std::size_t j = i + 1; j < Fields.size(); ++j) {
            joined += ';';
            joined += Fields[j];
            if (NamesFile(joined)) argument = joined, last = j;
        }
        arguments.push_back(std::move(argument));
        i = last;
    }
    return arguments;
}

bool IsCommandLineSwitch(const std::string& Argument) {
    if (Argument.size() < 2 || Argument[0] != '/') return false;
    const char c = Argument[1];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '?';
    return letter && (Argument.size() == 2 || Argument[2] == '=');
}

std::string ResolveForwardedArgument(const std::string& Argument, const std::string& Folder) {
    if (Argument.empty() || Folder.empty() || Argument[0] == '/' || IsCommandLineSwitch(Argument)) return Argument;
    return Folder.back() == '/' ? Folder + Argument : Folder + "/" + Argument;
}

std::string SingleInstanceServerName(const std::string& Product, const std::string& User,
                                     const std::string& ExecutablePath, const std::string& SettingsFolder) {
    std::string name;
    for (char c : Product)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += c;
    return name + '-' + InstanceIdentity(Product, User, ExecutablePath, SettingsFolder);
}

bool SplashSuppressed(const std::vector<std::string>& Arguments) {
    for (const std::string& argument : Arguments)
        if (argument.find("/Q") != std::string::npos) return true;
    return false;
}

std::string ReadoutText(const std::string& Caption, const std::string& Value) { return Caption + ": " + Value; }

int ProgressBarWidth(int StatusBarWidth, int Panel0Width) {
    // Judged against the full width, not the current one: a bar shrunk once would otherwise be
    // given its full width back on a status bar that still cannot hold it.
    if (Panel0Width + 200 + 22 > StatusBarWidth) return StatusBarWidth - Panel0Width - 22 > 0 ? StatusBarWidth - Panel0Width - 22 : 0;
    return 200;
}

bool ImportSoftDefaults(const std::string& ProgramFolder) {
    const std::string file = ProgramFolder + "SoftDefaults.ini";
    std::error_code ec;
    if (!ParameterSetsNotInRegistry() || !std::filesystem::is_regular_file(file, ec)) return false;
    TColParameterSet::ImportAllFromIniFile(file);
    return true;
}

std::vector<int> FadeOutSteps(int Start) {
    std::vector<int> steps;
    for (int alpha = Start; alpha > 5;) {
        alpha -= 5;
        steps.push_back(alpha);
    }
    return steps;
}

}  // namespace qv
