#include <gtest/gtest.h>

#include "controls/FolderBrowse.h"

namespace qv {
namespace {

TEST(FolderBrowseTest, ShortenPathWindowsForm) {
    struct Case {
        const char* path;
        int max;
        const char* expected;
    };
    const Case cases[] = {
        {R"(D:\Data\Diffraction\Projects\2004\Mineral samples\Reference database)", 50,
         R"(D:\...\2004\Mineral samples\Reference database)"},
        {R"(\\server\share\Data\Diffraction\Projects\Mineral samples\Reference)", 50,
         R"(\\server\...\Projects\Mineral samples\Reference)"},
        {R"(C:\Data\A very long folder name that does not fit into fifty characters at all)", 50,
         R"(C:\...\A very long folder name that does not fi...)"},
        {R"(C:\short\path)", 50, R"(C:\short\path)"},
        {R"(C:\A very long single folder name that is longer than fifty characters)", 50,
         R"(C:\A very long single folder name that is longer t)"},
        {R"(C:\a\b\c)", 5, R"(C:\a\)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortenPath(c.path, c.max, '\\'), c.expected) << c.path;
}

TEST(FolderBrowseTest, ShortenPathSlashForm) {
    EXPECT_EQ(ShortenPath("D:/Data/Diffraction/Projects/2004/Mineral samples/Reference database", 50, '/'),
              "D:/.../2004/Mineral samples/Reference database");
    EXPECT_EQ(ShortenPath("/home/analyst/Data/Diffraction/Projects/2004/Mineral samples/Reference", 50, '/'),
              "/home/.../Projects/2004/Mineral samples/Reference");  // 49 characters
    const std::string shortened = ShortenPath("/home/analyst/Data/Diffraction/Projects/2004/Mineral samples/Ref", 40, '/');
    EXPECT_LE(shortened.size(), 40u);
}

TEST(FolderBrowseTest, CaptionChoice) {
    EXPECT_EQ(ChooseCaption(DefaultLabelCaptions(), "0407"), "Ausgewählter Ordner:");
    EXPECT_EQ(ChooseCaption(DefaultNewFolderCaptions(), "0407"), "Neuer Ordner");
    EXPECT_EQ(ChooseCaption(DefaultLabelCaptions(), "0415"), "Bieżący folder");
    EXPECT_EQ(ChooseCaption(DefaultLabelCaptions(), "0419"), "Current folder:");
    EXPECT_EQ(ChooseCaption({"0407=Ordner", "040C=Dossier"}, "0409"), "Ordner");
    EXPECT_EQ(ChooseCaption({}, "0409"), "");
    EXPECT_EQ(LanguageKeyOfLocale("de_DE.UTF-8"), "0407");
    EXPECT_EQ(LanguageKeyOfLocale("de_AT"), "0C07");
    EXPECT_EQ(LanguageKeyOfLocale("fr"), "040C");
    EXPECT_EQ(LanguageKeyOfLocale("ru_RU"), "0409");
}

TEST(FolderBrowseTest, NewFolderPathAndButton) {
    EXPECT_EQ(NewFolderPath("/data", "a/b"), "/data/a/b");
    EXPECT_EQ(NewFolderPath("/data/", "a"), "/data/a");
    EXPECT_EQ(NewFolderPath("/data", "/a"), "/data/a");
    EXPECT_EQ(NewFolderPath(R"(C:\x)", "y", '\\'), R"(C:\x\y)");
    EXPECT_EQ(NewFolderButtonRect(120, 300, 20, 40), (TRect{15, 255, 15 + 93, 255 + 28}));
    EXPECT_EQ(NewFolderButtonRect(96, 300, 20, 100), (TRect{12, 264, 12 + 112, 264 + 23}));
    EXPECT_EQ(NewFolderButtonRect(72, 300, 20, 10).Right - 12, 75);
    EXPECT_EQ(NewFolderButtonRect(100, 300, 20, 10), (TRect{12, 263, 12 + 78, 263 + 23}));
}

}  // namespace
}  // namespace qv
