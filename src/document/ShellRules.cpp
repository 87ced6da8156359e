#include "document/ShellRules.h"

#include <algorithm>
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

namespace {

// How a field divides into parts between "/": the part before its first "/", the longest whole
// part between two of its "/" and the part after its last "/" (with no "/", all three are the
// field).
struct FieldParts {
    explicit FieldParts(const std::string& Field) {
        const std::size_t first = Field.find('/');
        if (first == std::string::npos) {
            head = inner = tail = Field.size();
            return;
        }
        slash = true;
        head = first;
        const std::size_t lastSlash = Field.rfind('/');
        tail = Field.size() - lastSlash - 1;
        for (std::size_t start = first + 1; start <= lastSlash;) {
            const std::size_t next = Field.find('/', start);
            inner = std::max(inner, next - start);
            start = next + 1;
        }
    }
    bool slash = false;
    std::size_t head = 0, inner = 0, tail = 0;
};

// Whether a text with a part between two "/" of Part bytes, or of Size bytes, is too long to name
// a file: beyond the longest name any file system keeps or the longest path the system takes,
// with room for the "/I=" that a switch puts in front of its file. What begins with such a text
// is too long as well.
bool TooLongForAFileName(std::size_t Part, std::size_t Size) {
    return Part > kLongestNamePartText + 3 || Size > kLongestPathText + 3;
}

}  // namespace

std::vector<std::string> RejoinFileArguments(const std::vector<std::string>& Fields,
                                             const std::function<bool(const std::string&)>& NamesFile) {
    // A run grown too long to name a file stays too long as it grows, so each field is joined only
    // to the few after it that could still belong to the same name: the work grows with the number
    // of fields, not with its square.
    std::vector<FieldParts> parts;
    parts.reserve(Fields.size());
    for (const std::string& field : Fields) parts.emplace_back(field);
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        std::string argument = Fields[i], joined = Fields[i];
        std::size_t last = i;
        // The longest part of the joined text so far and its last part, which the next field extends.
        std::size_t longest = std::max({parts[i].head, parts[i].inner, parts[i].tail});
        std::size_t open = parts[i].tail;
        for (std::size_t j = i + 1; j < Fields.size() && !TooLongForAFileName(longest, joined.size()); ++j) {
            joined += ';';
            joined += Fields[j];
            const FieldParts& next = parts[j];
            if (next.slash) {
                longest = std::max({longest, open + 1 + next.head, next.inner, next.tail});
                open = next.tail;
            } else {
                open += 1 + next.head;
                longest = std::max(longest, open);
            }
            if (TooLongForAFileName(longest, joined.size())) break;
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

bool ImportSoftDefaults(const std::string& ProgramFolder, SettingsStore& Store, const TUserSettings& Settings) {
    const std::string file = ProgramFolder + "SoftDefaults.ini";
    std::error_code ec;
    if (!ParameterSetsNotInRegistry(Store) || !std::filesystem::is_regular_file(file, ec)) return false;
    TColParameterSet::ImportAllFromIniFile(file, Store, Settings);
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
