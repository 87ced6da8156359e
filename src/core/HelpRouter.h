#pragma once
// The help router: every help request of the program (F1, context help, help buttons, the Help
// menu) arrives here as one of the classic help commands (a command word and a data value) and
// is turned into a call of the help viewer on the compiled help file beside the program. The
// viewer is an interface: the Qt layer shows the help window on the compiled Qt help file, tests
// record the calls. Without a viewer the router keeps its command mapping and reports false.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

enum THelpType : std::uint8_t { htWinhelp, htHTMLhelp, htMixedMode };
// stPopup behaves like stDefault.
enum TShowType : std::uint8_t { stDefault, stMain, stPopup };

// The classic help commands.
inline constexpr int HELP_CONTEXT = 1;
inline constexpr int HELP_QUIT = 2;
inline constexpr int HELP_CONTENTS = 3;
inline constexpr int HELP_CONTEXTPOPUP = 8;
inline constexpr int HELP_FINDER = 11;
inline constexpr int HELP_SETPOPUP_POS = 13;
inline constexpr int HELP_TAB = 15;
inline constexpr int HELP_KEY = 257;
inline constexpr int HELP_PARTIALKEY = 261;

// The help file and the topic pages inside it.
inline constexpr std::string_view kHelpFileName = "Tessaly.qch";
inline constexpr std::string_view kHelpFileExtension = ".qch";
inline constexpr std::string_view kPopupTopics = "CSHelp.txt";
inline constexpr std::string_view kShowHelpTopic = "1_help_context.htm";
inline constexpr std::string_view kUsingHelpTopic = "1_help_use.htm";
inline constexpr std::string_view kCustomToolbarTopic = "2_custom_toolbar.htm";

struct HelpPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const HelpPoint&) const = default;
};

// What the router asks of the help viewer. Each call answers whether the viewer accepted it.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // The topic page of File ("index.htm"); an empty topic shows the start page.
    virtual bool ShowTopic(const std::string& File, const std::string& Topic) = 0;
    // The page of a help context number.
    virtual bool ShowContext(const std::string& File, std::int32_t Context) = 0;
    virtual bool ShowContents(const std::string& File) = 0;
    // The index, at Keyword when it is not empty.
    virtual bool ShowIndex(const std::string& File, const std::string& Keyword) = 0;
    // A text popup at a screen point: Text when it is not empty, else the popup text of Context
    // in the topic PopupTopic of File.
    virtual bool ShowPopup(HelpPoint At, const std::string& Text, const std::string& File,
                           const std::string& PopupTopic, std::int32_t Context) = 0;
    virtual bool CloseAll() = 0;
};

// "A&B" with ValidateID becomes "A+B": blank, "%" and "." become "_"; the double quotation mark,
// ",", "/", ":", "?", "\", "|" and the inverted question mark are dropped; "&" and "*" become
// "+"; "<" and ">" become "~"; "[" and "]" become "(" and ")"; the umlauts lose their dots and
// the sharp s becomes "s" (Windows-1252 codes).
std::string MakeTopicFileName(std::string_view Topic);

class THelpRouter {
public:
    // The application's help event: asked first on every request; clearing CallHelp ends it.
    using HelpEvent = std::function<bool(int Command, std::int64_t Data, bool& CallHelp)>;

    // Only one router may exist: a second raises "Multiple instances of THelpRouter are not
    // allowed".
    THelpRouter();
    ~THelpRouter();
    THelpRouter(const THelpRouter&) = delete;
    THelpRouter& operator=(const THelpRouter&) = delete;
    // The router of the program; nullptr when none exists.
    static THelpRouter* Instance();

    THelpType HelpType = htWinhelp;
    TShowType ShowType = stDefault;
    // The help file; when empty, ApplicationHelpFile.
    std::string Helpfile;
    std::string ApplicationHelpFile;
    // The topic of the help file that holds the popup texts.
    std::string CHMPopupTopics = std::string(kPopupTopics);
    HelpEvent OnHelp;
    // When set, topic names passed to ShowHelpTopic are made file-name safe first.
    bool ValidateID = false;
    // The mouse position, where a popup shows without a pending position.
    std::function<HelpPoint()> CursorPos;

    // The viewer (not owned); nullptr: help is not available.
    void SetViewer(HelpViewer* Viewer) { viewer_ = Viewer; }
    HelpViewer* Viewer() const { return viewer_; }

    // The application's help handler. Keyword carries the text of the keyword commands (257,
    // 261).
    bool RouteHelpCommand(int Command, std::int64_t Data, bool& CallHelp, std::string_view Keyword = {});
    // A topic page of File (the help file when File is empty).
    bool ShowHelpTopic(const std::string& File, const std::string& Topic);
    // A popup at (X, Y): Text, or the popup text of ContextId when Text is empty.
    bool ShowHelpPopup(int X, int Y, const std::string& Text, std::int32_t ContextId);

    // The help file the requests go to: Helpfile, else ApplicationHelpFile.
    std::string HelpFile() const;
    HelpPoint PendingPopupPosition() const { return popupPos_; }

private:
    // File with the help file's extension; false after one message naming it when it does not
    // exist.
    bool HelpFileReady(const std::string& File, std::string& Compiled) const;

    HelpViewer* viewer_ = nullptr;
    HelpPoint popupPos_;
};

}  // namespace qv
