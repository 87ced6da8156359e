#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DocumentRecords.h"

namespace qv {
namespace {

TEST(FileInfo, InitClearsAndCopyGivesTheDestinationItsOwnLists) {
    TFileInfo info;
    info.TITLE = "old title";
    info.LASTSAVEDNAME = "/tmp/a.caf";
    info.VERSION = 3;
    info.EDITINGTIME = 42;
    info.PROCESSHISTORY = {"Search Peaks;done"};
    info.PROCESSLOG = {"--- Start batch: x"};
    InitFileInfo(info);
    EXPECT_TRUE(info.TITLE.empty());
    EXPECT_TRUE(info.LASTSAVEDNAME.empty());
    EXPECT_FLOAT_EQ(info.VERSION, 1.0f);
    EXPECT_EQ(info.EDITINGTIME, 0);
    EXPECT_TRUE(info.PROCESSHISTORY.empty());
    EXPECT_TRUE(info.PROCESSLOG.empty());

    info.AUTHOR = "me";
    info.COMMENT = std::string(300, 'c');  // document texts hold at most 255 characters
    EXPECT_EQ(info.COMMENT.size(), 255u);
    info.PROCESSHISTORY = {"Smooth;"};
    info.PROCESSLOG = {"line 1"};
    TFileInfo copy;
    copy.PROCESSLOG = {"stale"};
    CopyFileInfo(info, copy);
    EXPECT_EQ(copy.AUTHOR, "me");
    EXPECT_EQ(copy.COMMENT, info.COMMENT);
    EXPECT_EQ(copy.PROCESSHISTORY, info.PROCESSHISTORY);
    EXPECT_EQ(copy.PROCESSLOG, (std::vector<std::string>{"line 1"}));

    copy.PROCESSLOG.push_back("line 2");
    copy.PROCESSHISTORY[0] = "changed";
    EXPECT_EQ(info.PROCESSLOG.size(), 1u);
    EXPECT_EQ(info.PROCESSHISTORY[0], "Smooth;");
}

TEST(DocumentDefaults, SearchMatchSwitchesAndViewModes) {
    TSearchMatchScoreParameters p;
    p.ALLOWPATTERNSHIFT = true;
    p.TWOTHETASHIFT = 0.3;
    p.TRACKRANGE = true;
    InitSearchMatchScoreParameters(p);
    EXPECT_FALSE(p.ALLOWPATTERNSHIFT);
    EXPECT_TRUE(p.AUTORESIDUE);
    EXPECT_EQ(p.DATASOURCE, 2);
    EXPECT_TRUE(p.DEMOTEUNMATCHEDSTRONG);
    EXPECT_TRUE(p.FOMMULTIPHASE);
    EXPECT_TRUE(p.MATCHINTENSITY);
    EXPECT_EQ(p.TWOTHETASHIFT, 0.0);
    EXPECT_FALSE(p.TRACKRANGE);

    ViewModes modes;
    InitViewModes(modes);
    EXPECT_EQ(modes.MainView, 1);
    EXPECT_EQ(modes.SecondaryView, 5);
}

TLettering Lettering(std::vector<std::string> texts) {
    TLettering l;
    for (auto& t : texts) {
        TTextLine line;
        line.Text = t;
        line.PositionX = static_cast<std::int32_t>(l.Lines.size()) * 100;
        l.Lines.push_back(line);
    }
    return l;
}

std::vector<std::string> Texts(const TLettering& l) {
    std::vector<std::string> out;
    for (auto& line : l.Lines) out.push_back(line.Text);
    return out;
}

TEST(Lettering, DeleteTextLineRemovesOneLineByItsNumber) {
    TLettering one = Lettering({"only"});
    DeleteTextLine(1, one);
    EXPECT_TRUE(one.Lines.empty());

    TLettering three = Lettering({"a", "b", "c"});
    DeleteTextLine(1, three);
    EXPECT_EQ(Texts(three), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(three.Lines[0].PositionX, 100);  // the whole line moved, not just its text

    three = Lettering({"a", "b", "c"});
    DeleteTextLine(3, three);
    EXPECT_EQ(Texts(three), (std::vector<std::string>{"a", "b"}));

    // A number that names no line changes nothing.
    for (std::int32_t index : {0, -1, 3, 1000}) {
        TLettering two = Lettering({"a", "b"});
        DeleteTextLine(index, two);
        EXPECT_EQ(Texts(two), (std::vector<std::string>{"a", "b"})) << index;
    }
}

TEST(Lettering, CopyReplacesTheLinesAndKeepsTheDragState) {
    TLettering source = Lettering({"a", "b"});
    TLettering dest = Lettering({"x", "y", "z"});
    dest.Dragging = true;
    dest.GrabX = 7;
    CopyLettering(source, dest);
    EXPECT_EQ(Texts(dest), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(dest.Dragging);
    EXPECT_EQ(dest.GrabX, 7);
    dest.Lines[0].Text = "changed";
    EXPECT_EQ(source.Lines[0].Text, "a");
}

TEST(AcceptedPatterns, OrderNumbersFollowTheLastEntry) {
    TSearchParameter list;
    EXPECT_EQ(NextPatternOrderNumber(list), 0);
    for (int n = 0; n < 3; ++n) {
        TAcceptedPattern entry;
        entry.OrderNumber = NextPatternOrderNumber(list);
        list.Patterns.push_back(std::move(entry));
    }
    EXPECT_EQ(list.Patterns[2].OrderNumber, 2);
    list.Patterns.erase(list.Patterns.begin() + 1);  // removed from the middle
    EXPECT_EQ(NextPatternOrderNumber(list), 3);
}

TEST(UndoEntries, CaptionHoldsAtMost25Characters) {
    TBackRedoSet entry;
    entry.Caption = "Determine Background and Strip";
    EXPECT_EQ(entry.Caption, "Determine Background and ");
}

}  // namespace
}  // namespace qv
