/*
 * Turns help commands into calls on the installed viewer. RouteHelpCommand lets OnHelp answer
 * first, then adjusts the command to ShowType, decides by HelpType whether the viewer may serve
 * it, and checks the help file only for commands that open it. CallHelp tells the caller whether
 * the request is still open. A placed popup takes two requests: the first stores popupPos_, the
 * second uses and clears it.
 */
#include "core/HelpRouter.h"

#include <filesystem>
#include <system_error>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

THelpRouter* gInstance = nullptr;

// The signed 16-bit halves of a packed point.
HelpPoint UnpackPoint(std::int64_t data) {
    // X is in the low half and Y in the high half of the lower 32 bits. The 16-bit casts keep
    // coordinates negative left of or above the main screen: 0xFFF6 becomes -10.
    const auto bits = static_cast<std::uint32_t>(data);
    return {static_cast<std::int16_t>(bits & 0xFFFFu), static_cast<std::int16_t>(bits >> 16)};
}

}  // namespace

std::string MakeTopicFileName(std::string_view Topic) {
    std::string out;
    out.reserve(Topic.size());
    for (const char ch : Topic) {
        // Where char is signed, the codes from 191 up would never match without this cast.
        switch (static_cast<unsigned char>(ch)) {
            case ' ': case '%': case '.': out += '_'; break;
            case '"': case ',': case '/': case ':': case '?': case '\\': case '|': case 191: break;
            case '&': case '*': out += '+'; break;
            case '<': case '>': out += '~'; break;
            case '[': out += '('; break;
            case ']': out += ')'; break;
            case 196: case 228: out += 'a'; break;
            case 214: case 246: out += 'o'; break;
            case 220: case 252: out += 'u'; break;
            case 223: out += 's'; break;
            default: out += ch;
        }
    }
    return out;
}

THelpRouter::THelpRouter() {
    // Thrown before the pointer is set, so the existing router stays in force.
    if (gInstance != nullptr) throw Exception(ResText(Res::HelpMultipleRouters));
    gInstance = this;
}

THelpRouter::~THelpRouter() {
    if (gInstance == this) gInstance = nullptr;
}

THelpRouter* THelpRouter::Instance() { return gInstance; }

std::string THelpRouter::HelpFile() const { return Helpfile.empty() ? ApplicationHelpFile : Helpfile; }

bool THelpRouter::HelpFileReady(const std::string& File, std::string& Compiled) const {
    Compiled = WithoutExtension(File) + std::string(kHelpFileExtension);
    std::error_code ec;
    // The empty name is tested separately, since Compiled would then be the bare extension.
    if (!File.empty() && std::filesystem::is_regular_file(std::filesystem::path(Compiled), ec)) return true;
    ShowError(ResText(Res::CmdFile) + " " + Compiled + " " + ResText(Res::CmdNotFound));
    return false;
}

bool THelpRouter::RouteHelpCommand(int Command, std::int64_t Data, bool& CallHelp, std::string_view Keyword) {
    bool result = false;
    if (OnHelp) result = OnHelp(Command, Data, CallHelp);
    // The handler's result counts if it cleared CallHelp, or further down when there is no viewer.
    if (!CallHelp) return result;

    // The main window shows no popups: a context popup becomes a plain context request, and its
    // position command becomes 0. This has to come before the test of HelpType, so that in mixed
    // mode the changed command goes to the viewer.
    if (ShowType == stMain) {
        if (Command == HELP_CONTEXTPOPUP) Command = HELP_CONTEXT;
        else if (Command == HELP_SETPOPUP_POS) Command = 0;
    }
    const bool html = HelpType == htHTMLhelp ||
                      (HelpType == htMixedMode && Command != HELP_CONTEXTPOPUP && Command != HELP_SETPOPUP_POS);
    if (!html) {
        // No older help engine on this system: every command but 0 fails.
        CallHelp = false;
        return Command == 0;
    }
    if (viewer_ == nullptr) return result;  // no help viewer: left to the caller
    // From here on the request counts as handled, even where the result is false.
    CallHelp = false;

    // The commands that need no file.
    switch (Command) {
        case HELP_QUIT: return viewer_->CloseAll();
        case HELP_SETPOPUP_POS: popupPos_ = UnpackPoint(Data); return false;
        case HELP_CONTEXTPOPUP: {
            // (0, 0) stands for no stored position, so the mouse position is used then. Clearing
            // popupPos_ makes a stored position serve one popup only.
            HelpPoint at = popupPos_;
            if (at == HelpPoint{} && CursorPos) at = CursorPos();
            popupPos_ = {};
            ShowHelpPopup(at.X, at.Y, {}, static_cast<std::int32_t>(Data));
            return true;
        }
        case HELP_CONTEXT: case HELP_CONTENTS: case HELP_FINDER: case HELP_TAB: case HELP_KEY: case HELP_PARTIALKEY:
            break;
        default: return false;
    }
    std::string file;
    // Checked only now, so that closing the viewer or storing a position works without a help file
    // and shows no message.
    if (!HelpFileReady(HelpFile(), file)) return false;
    switch (Command) {
        case HELP_CONTEXT: return viewer_->ShowContext(file, static_cast<std::int32_t>(Data));
        case HELP_TAB:
            if (Data != 0) return viewer_->ShowIndex(file, {});
            return viewer_->ShowContents(file);
        case HELP_KEY: case HELP_PARTIALKEY: return viewer_->ShowIndex(file, std::string(Keyword));
        default: return viewer_->ShowContents(file);  // contents, finder
    }
}

bool THelpRouter::ShowHelpTopic(const std::string& File, const std::string& Topic) {
    if (HelpType == htWinhelp) return false;  // no older help engine on this system
    if (viewer_ == nullptr) return false;
    std::string file;
    if (!HelpFileReady(File.empty() ? HelpFile() : File, file)) return false;
    std::string topic = Topic;
    // Four characters cover both ".htm" and ".html"; such topics pass unchanged even with
    // ValidateID. The extension is added after the cleaning, which would turn its dot into "_":
    // "A.B" becomes "A_B.htm".
    if (!topic.empty() && LowerCase(ExtensionOf(topic).substr(0, 4)) != ".htm") {
        if (ValidateID) topic = MakeTopicFileName(topic);
        topic += ".htm";
    }
    return viewer_->ShowTopic(file, topic);
}

bool THelpRouter::ShowHelpPopup(int X, int Y, const std::string& Text, std::int32_t ContextId) {
    if (viewer_ == nullptr) return false;
    // A given text needs no help file, so it is shown before the file is checked.
    if (!Text.empty()) return viewer_->ShowPopup({X, Y}, Text, {}, {}, 0);
    if (CHMPopupTopics.empty()) CHMPopupTopics = std::string(kPopupTopics);
    std::string file;
    if (!HelpFileReady(HelpFile(), file)) return false;
    return viewer_->ShowPopup({X, Y}, {}, file, CHMPopupTopics, ContextId);
}

}  // namespace qv
