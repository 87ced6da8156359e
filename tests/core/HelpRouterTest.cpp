#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/HelpRouter.h"
#include "core/Notifier.h"

namespace qv {
namespace {

// Records what the router asks of the help viewer.
class RecordingViewer : public HelpViewer {
public:
    struct Call {
        std::string What;
        std::string File;
        std::string Topic;  // topic, keyword, popup text or popup topic
        std::int32_t Context = 0;
        HelpPoint At;
    };
    std::vector<Call> Calls;
    bool Answer = true;

    bool ShowTopic(const std::string& File, const std::string& Topic) override { return Add("topic", File, Topic); }
    bool ShowContext(const std::string& File, std::int32_t Context) override { return Add("context", File, {}, Context); }
    bool ShowContents(const std::string& File) override { return Add("contents", File); }
    bool ShowIndex(const std::string& File, const std::string& Keyword) override { return Add("index", File, Keyword); }
    bool ShowPopup(HelpPoint At, const std::string& Text, const std::string& File, const std::string& PopupTopic,
                   std::int32_t Context) override {
        return Add("popup", File, Text.empty() ? PopupTopic : Text, Context, At);
    }
    bool CloseAll() override { return Add("close"); }

private:
    bool Add(std::string what, std::string file = {}, std::string topic = {}, std::int32_t context = 0,
             HelpPoint at = {}) {
        Calls.push_back({std::move(what), std::move(file), std::move(topic), context, at});
        return Answer;
    }
};

std::int64_t Packed(int x, int y) {
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                     static_cast<std::uint16_t>(x));
}

class HelpRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("qv-help-router-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        qch_ = (folder_ / "Tessaly.qch").string();
        std::ofstream(qch_) << "x";
        router_.SetViewer(&viewer_);
        // The main window's configuration; the file named with the old extension.
        router_.HelpType = htHTMLhelp;
        router_.ShowType = stMain;
        router_.Helpfile = (folder_ / "Tessaly.chm").string();
        router_.CursorPos = [] { return HelpPoint{640, 480}; };
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    bool Route(int command, std::int64_t data, bool& callHelp, std::string_view keyword = {}) {
        callHelp = true;
        return router_.RouteHelpCommand(command, data, callHelp, keyword);
    }

    std::filesystem::path folder_;
    std::string qch_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
    RecordingViewer viewer_;
    THelpRouter router_;
};

TEST(HelpTopicNames, MakeTopicFileNameReplacesDropsAndKeeps) {
    const std::pair<std::string, std::string> cases[] = {
        {"A&B", "A+B"},
        {"a b%c.d", "a_b_c_d"},
        {"\"x,/:?\\|\xBF", "x"},
        {"<a>[b]*", "~a~(b)+"},
        {"\xC4\xE4\xD6\xF6\xDC\xFC\xDF", "aaoouus"},
        {"Keep-these_1(2)", "Keep-these_1(2)"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(MakeTopicFileName(in), out) << in;
}

TEST_F(HelpRouterTest, OnlyOneRouterMayExist) {
    try {
        THelpRouter second;
        FAIL() << "a second router was made";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Multiple instances of THelpRouter are not allowed");
    }
    EXPECT_EQ(THelpRouter::Instance(), &router_);
}

TEST_F(HelpRouterTest, TopicsGetTheirPageExtensionAndValidatedNames) {
    struct Case {
        std::string topic;
        bool validate;
        std::string shown;
    };
    const Case cases[] = {
        {"index", true, "index.htm"},
        {"1_help_context.htm", true, "1_help_context.htm"},
        {"A&B", true, "A+B.htm"},
        {"A&B", false, "A&B.htm"},
        {"notes.HTML", true, "notes.HTML"},  // the first four characters of the extension count
        {"a.b", true, "a_b.htm"},
        {"a.b", false, "a.b.htm"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        viewer_.Calls.clear();
        router_.ValidateID = c.validate;
        EXPECT_TRUE(router_.ShowHelpTopic({}, c.topic)) << c.topic;
        ASSERT_EQ(viewer_.Calls.size(), 1u) << c.topic;
        EXPECT_EQ(viewer_.Calls[0].What, "topic");
        EXPECT_EQ(viewer_.Calls[0].File, qch_);
        EXPECT_EQ(viewer_.Calls[0].Topic, c.shown) << c.topic;
    }
    viewer_.Answer = false;
    EXPECT_FALSE(router_.ShowHelpTopic({}, "index"));
    EXPECT_TRUE(notifier_.Events().empty());
}

TEST_F(HelpRouterTest, MainConfigurationOpensTheContextPageInsteadOfAPopup) {
    bool callHelp = true;
    EXPECT_FALSE(Route(HELP_SETPOPUP_POS, Packed(10, 20), callHelp));
    EXPECT_FALSE(callHelp);
    EXPECT_TRUE(viewer_.Calls.empty());
    EXPECT_EQ(router_.PendingPopupPosition(), HelpPoint{});

    EXPECT_TRUE(Route(HELP_CONTEXTPOPUP, 30010, callHelp));
    EXPECT_FALSE(callHelp);
    ASSERT_EQ(viewer_.Calls.size(), 1u);
    EXPECT_EQ(viewer_.Calls[0].What, "context");
    EXPECT_EQ(viewer_.Calls[0].File, qch_);
    EXPECT_EQ(viewer_.Calls[0].Context, 30010);
}

TEST_F(HelpRouterTest, CommandsMapOntoTheViewer) {
    router_.ShowType = stDefault;
    struct Case {
        int command;
        std::int64_t data;
        std::string what;
        std::string topic;
    };
    const Case cases[] = {
        {HELP_CONTEXT, 80490, "context", ""},
        {HELP_QUIT, 0, "close", ""},
        {HELP_CONTENTS, 0, "contents", ""},
        {HELP_FINDER, 0, "contents", ""},
        {HELP_TAB, 0, "contents", ""},
        {HELP_TAB, 1, "index", ""},
        {HELP_KEY, 0, "index", "Smoothing"},
        {HELP_PARTIALKEY, 0, "index", "Smoothing"},
    };
    for (const Case& c : cases) {
        viewer_.Calls.clear();
        bool callHelp = true;
        EXPECT_TRUE(Route(c.command, c.data, callHelp, "Smoothing")) << c.command;
        EXPECT_FALSE(callHelp);
        ASSERT_EQ(viewer_.Calls.size(), 1u) << c.command;
        EXPECT_EQ(viewer_.Calls[0].What, c.what) << c.command;
        EXPECT_EQ(viewer_.Calls[0].Topic, c.topic) << c.command;
        if (c.what == "context") {
            EXPECT_EQ(viewer_.Calls[0].Context, 80490);
        }
    }
    // The viewer's refusal is the result; an unknown command does nothing.
    viewer_.Calls.clear();
    viewer_.Answer = false;
    bool callHelp = true;
    EXPECT_FALSE(Route(HELP_CONTEXT, 1, callHelp));
    EXPECT_FALSE(Route(99, 0, callHelp));
    EXPECT_FALSE(callHelp);
    EXPECT_EQ(viewer_.Calls.size(), 1u);
}

TEST_F(HelpRouterTest, PopupsUseThePendingPositionOnceThenTheMouse) {
    router_.ShowType = stDefault;
    bool callHelp = true;
    EXPECT_FALSE(Route(HELP_SETPOPUP_POS, Packed(-5, 300), callHelp));
    EXPECT_EQ(router_.PendingPopupPosition(), (HelpPoint{-5, 300}));
    EXPECT_TRUE(Route(HELP_CONTEXTPOPUP, 7380, callHelp));
    EXPECT_TRUE(Route(HELP_CONTEXTPOPUP, 7380, callHelp));
    ASSERT_EQ(viewer_.Calls.size(), 2u);
    EXPECT_EQ(viewer_.Calls[0].At, (HelpPoint{-5, 300}));
    EXPECT_EQ(viewer_.Calls[1].At, (HelpPoint{640, 480}));
    for (const auto& call : viewer_.Calls) {
        EXPECT_EQ(call.What, "popup");
        EXPECT_EQ(call.File, qch_);
        EXPECT_EQ(call.Topic, "CSHelp.txt");
        EXPECT_EQ(call.Context, 7380);
    }
    // An emptied popup topic goes back to the default; a text needs no file.
    viewer_.Calls.clear();
    router_.CHMPopupTopics.clear();
    EXPECT_TRUE(router_.ShowHelpPopup(1, 2, {}, 5));
    EXPECT_EQ(viewer_.Calls.back().Topic, "CSHelp.txt");
    router_.Helpfile = (folder_ / "missing.chm").string();
    EXPECT_TRUE(router_.ShowHelpPopup(1, 2, "Some text", 0));
    EXPECT_EQ(viewer_.Calls.back().Topic, "Some text");
    EXPECT_EQ(viewer_.Calls.back().File, "");
}

TEST_F(HelpRouterTest, MissingHelpFileFailsWithOneMessageNamingIt) {
    router_.Helpfile = (folder_ / "Gone.chm").string();
    const std::string gone = (folder_ / "Gone.qch").string();
    bool callHelp = true;
    EXPECT_FALSE(Route(HELP_CONTEXT, 30010, callHelp));
    EXPECT_FALSE(router_.ShowHelpTopic({}, "1_help_use.htm"));
    EXPECT_TRUE(viewer_.Calls.empty());
    ASSERT_EQ(notifier_.Events().size(), 2u);  // one per request
    for (const auto& e : notifier_.Events()) EXPECT_EQ(e.message.text, "File " + gone + " not found");
}

TEST_F(HelpRouterTest, WithoutAViewerTheRequestIsLeftToTheCaller) {
    router_.SetViewer(nullptr);
    bool callHelp = true;
    EXPECT_FALSE(Route(HELP_CONTEXT, 30010, callHelp));
    EXPECT_TRUE(callHelp);
    EXPECT_FALSE(router_.ShowHelpTopic({}, "index"));
    EXPECT_FALSE(router_.ShowHelpPopup(1, 1, "text", 0));
    EXPECT_TRUE(notifier_.Events().empty());
}

TEST_F(HelpRouterTest, HelpEventAndOlderEngine) {
    // The help event may take the request over.
    int asked = 0;
    router_.OnHelp = [&asked](int command, std::int64_t, bool& callHelp) {
        ++asked;
        callHelp = command != HELP_CONTEXT;
        return true;
    };
    bool callHelp = true;
    EXPECT_TRUE(Route(HELP_CONTEXT, 30010, callHelp));
    EXPECT_FALSE(callHelp);
    EXPECT_TRUE(viewer_.Calls.empty());
    EXPECT_TRUE(Route(HELP_CONTENTS, 0, callHelp));
    EXPECT_EQ(viewer_.Calls.size(), 1u);
    EXPECT_EQ(asked, 2);
    router_.OnHelp = nullptr;

    // There is no older help engine: only command 0 succeeds, and topics fail.
    router_.HelpType = htWinhelp;
    viewer_.Calls.clear();
    EXPECT_TRUE(Route(0, 0, callHelp));
    EXPECT_FALSE(Route(HELP_CONTEXT, 30010, callHelp));
    EXPECT_FALSE(callHelp);
    EXPECT_FALSE(router_.ShowHelpTopic({}, "index"));
    // Mixed mode sends popups to the older engine only.
    router_.HelpType = htMixedMode;
    router_.ShowType = stDefault;
    EXPECT_FALSE(Route(HELP_CONTEXTPOPUP, 30010, callHelp));
    EXPECT_TRUE(Route(HELP_CONTEXT, 30010, callHelp));
    EXPECT_EQ(viewer_.Calls.size(), 1u);
}

}  // namespace
}  // namespace qv
