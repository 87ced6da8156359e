#pragma once
// Rules of the application shell that need no window: the text a second start hands to the
// running instance, the name under which the running instance listens, when the splash window
// is left out, the texts of the status read-outs and the width of the status bar's progress bar.
#include <functional>
#include <string>
#include <vector>

namespace qv {

class SettingsStore;
class TUserSettings;

// The forwarded text: every argument followed by ";", the whole cut to 255 characters after
// each append (so it ends with ";" unless it was cut).
std::string ForwardedCommandLine(const std::vector<std::string>& Arguments);
inline constexpr std::size_t kForwardedTextLength = 255;
// The longest path the system takes (PATH_MAX without its closing zero), and the longest name, in
// bytes, that any of its file systems keeps for one part of a path: 255 UTF-16 units of a FAT,
// NTFS or SMB name become up to 765 bytes of UTF-8, ZFS keeps up to 1023 bytes.
inline constexpr std::size_t kLongestPathText = 4095;
inline constexpr std::size_t kLongestNamePartText = 1023;
// The arguments of a forwarded text: its ";"-closed fields (a last field without ";" counts).
std::vector<std::string> SplitForwardedText(const std::string& Text);
// The fields of a forwarded text with the file names that hold ";" put together again: from each
// field on, the longest run of fields that, joined with ";", NamesFile accepts becomes one
// argument; a field that starts no such run stays as it is. NamesFile is not asked about a run
// too long to name a file (see below): no file answers to it.
std::vector<std::string> RejoinFileArguments(const std::vector<std::string>& Fields,
                                             const std::function<bool(const std::string&)>& NamesFile);

// A switch of the command line: "/" and one letter or "?", optionally followed by "=" and a
// value ("/Q", "/R", "/I=...", "/B=..."). Anything else, an absolute path included, is a file.
bool IsCommandLineSwitch(const std::string& Argument);

// A file argument of a command line forwarded from Folder (the working folder of the start that
// forwarded it): a relative file name is taken relative to Folder; switches, absolute names and
// any argument when Folder is empty stay as they are.
std::string ResolveForwardedArgument(const std::string& Argument, const std::string& Folder);

// The name of the local server of the first instance: one per product, user, executable and
// settings folder, so that copies run from another folder, by another user or on another
// settings folder (tests) never meet. Only letters, digits and "-" (a valid socket name): the
// product's letters and digits, "-" and InstanceIdentity of Paths.h.
std::string SingleInstanceServerName(const std::string& Product, const std::string& User,
                                     const std::string& ExecutablePath, const std::string& SettingsFolder);

// The splash is left out when any argument contains "/Q" (case-sensitive, anywhere).
bool SplashSuppressed(const std::vector<std::string>& Arguments);

// A read-out of the display bar: caption, ": " and value.
std::string ReadoutText(const std::string& Caption, const std::string& Value);

// Width of the status bar's progress bar: 200, less when panel 0, the bar and a margin of 22
// pixels would not fit into the status bar, so that the bar then ends 22 pixels before the edge
// (never below 0).
int ProgressBarWidth(int StatusBarWidth, int Panel0Width);

// The status bar's progress: shown with a maximum, stepped, ended. A step beyond the maximum
// leaves the bar full.
class ProgressState {
public:
    void Start(int Maximum) {
        maximum_ = Maximum < 0 ? 0 : Maximum;
        position_ = 0;
        visible_ = true;
    }
    void Step() {
        if (position_ < maximum_) ++position_;
    }
    void End() {
        position_ = 0;
        visible_ = false;
    }
    int Position() const { return position_; }
    int Maximum() const { return maximum_; }
    bool Visible() const { return visible_; }

private:
    int maximum_ = 0;
    int position_ = 0;
    bool visible_ = false;
};

// On the first run (the user's settings store Store holds no parameter sets yet), the factory
// parameter sets of "SoftDefaults.ini" in ProgramFolder (with its trailing separator) become the
// user's; true when they were imported. Later runs, and a first run without the file, import
// nothing. Settings are the user's (see TColParameterSet::ImportAllFromIniFile).
bool ImportSoftDefaults(const std::string& ProgramFolder, SettingsStore& Store, const TUserSettings& Settings);

// The program's version and release date, shown by the splash and About windows.
inline constexpr const char* kProgramVersion = "1.0d";
inline constexpr const char* kProgramReleaseDate = "31-Mar-2003";

// The opacity steps of the closing animation: from Start down in steps of 5 while above 5.
std::vector<int> FadeOutSteps(int Start);

}  // namespace qv
