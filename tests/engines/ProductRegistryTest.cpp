/*
 * Checks how product entries are read back from a Products.ini file and how a product list is
 * split into a fixed number of entries. Apart from the splitting test, each test creates its own
 * temporary folder, puts a file there if it needs one, and only then builds the registry on that
 * folder. The queries take the section name, such as PDF4, as their key.
 */
#include "engines/ProductRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "../common/TempConfig.h"

namespace qv {
namespace {

// Folder must end with a separator, since the file name is appended directly. The temporary stream
// is closed at the end of its statement, so the text is on disk before the mode is set; chmod
// makes that mode independent of the umask.
void WriteRegistry(const std::string& Folder, const std::string& Text, mode_t Mode = 0600) {
    const std::string path = Folder + "Products.ini";
    std::ofstream(path, std::ios::trunc) << Text;
    ::chmod(path.c_str(), Mode);
}

TEST(ProductRegistry, SplitsTheProductListIntoCountEntries) {
    struct Case {
        std::string text;
        int count;
        std::vector<std::string> expected;
    };
    // Count decides the length of the result: text left over stays in the last entry, and entries
    // without text are empty.
    const Case cases[] = {
        {"A~B~C", 3, {"A", "B", "C"}},
        {"A~B~C", 2, {"A", "B~C"}},  // the last entry is the rest of the text
        {"A~B~C", 0, {}},
        {"PDF4", 1, {"PDF4"}},
        {"A", 2, {"A", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitProductList(c.text, c.count), c.expected) << c.text << " " << c.count;
}

TEST(ProductRegistry, WithoutTheFileEveryQueryAnswersNothing) {
    test::TempConfig config;
    ProductRegistry registry(config.Folder());
    EXPECT_TRUE(registry.GetInstalledDatabaseProducts().empty());
    // Without a file this is empty too; the DSN_ fallback is for a section that lacks the key.
    EXPECT_EQ(registry.GetDSNName("PDF4"), "");
    EXPECT_EQ(registry.GetMDEFile("PDF4"), "");
    EXPECT_EQ(registry.GetDatabaseProductName("PDF4"), "");
    EXPECT_EQ(registry.GetProductUserID("PDF4"), "");
    EXPECT_EQ(registry.GetProductPassword("PDF4"), "");
}

TEST(ProductRegistry, ReadsTheProductsCutsValuesAndNamesAMissingDataSource) {
    test::TempConfig config;
    WriteRegistry(config.Folder(),
                  "[PDF4]\nProductName=A product name longer than thirty characters\nDSN=pdf4\nUserID=0123456789abcdefXYZ\n"
                  "Password=0123456789abcdefXYZ\nDatabaseFile=/srv/pdf4.db\n"
                  "[Minerals]\nProductName=Minerals\n");
    ProductRegistry registry(config.Folder());
    // Products come in file order, not sorted.
    EXPECT_EQ(registry.GetInstalledDatabaseProducts(), (std::vector<std::string>{"PDF4", "Minerals"}));
    // Cut to 30 characters; the user ID and password below are cut from 19 to 16.
    EXPECT_EQ(registry.GetDatabaseProductName("PDF4"), "A product name longer than thi");
    EXPECT_EQ(registry.GetProductUserID("PDF4"), "0123456789abcdef");
    EXPECT_EQ(registry.GetProductPassword("PDF4"), "0123456789abcdef");
    EXPECT_EQ(registry.GetDSNName("PDF4"), "pdf4");
    EXPECT_EQ(registry.GetMDEFile("PDF4"), "/srv/pdf4.db");
    // A missing key is a missing function: nothing, except the data-source name.
    EXPECT_EQ(registry.GetDSNName("Minerals"), "DSN_Minerals");
    EXPECT_EQ(registry.GetProductUserID("Minerals"), "");
    EXPECT_EQ(registry.GetMDEFile("Minerals"), "");
}

// A database file deep in the file system is named whole, never cut to the width of the values.
TEST(ProductRegistry, ADatabaseFileIsNamedWholeWhateverItsLength) {
    test::TempConfig config;
    // 5 + 120 + 8 = 133 characters, far beyond either cut.
    const std::string file = "/srv/" + std::string(120, 'd') + "/pdf4.db";
    WriteRegistry(config.Folder(), "[PDF4]\nDSN=pdf4\nDatabaseFile=" + file + "\n");
    ProductRegistry registry(config.Folder());
    EXPECT_EQ(registry.GetMDEFile("PDF4"), file);
}

TEST(ProductRegistry, AFileOthersCanReadGivesNoPasswordAndOneWarningNamingIt) {
    test::TempConfig config;
    WriteRegistry(config.Folder(), "[PDF4]\nDSN=pdf4\nUserID=reader\nPassword=secret\n", 0644);
    ProductRegistry registry(config.Folder());
    std::vector<std::string> warnings;
    // Set before the first password query, which raises the only warning.
    registry.OnWarning = [&](const std::string& text) { warnings.push_back(text); };
    EXPECT_EQ(registry.GetProductPassword("PDF4"), "");
    EXPECT_EQ(registry.GetProductPassword("PDF4"), "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(config.Folder() + "Products.ini"), std::string::npos);
    EXPECT_EQ(warnings[0].find("secret"), std::string::npos);
    EXPECT_EQ(registry.GetProductUserID("PDF4"), "reader");  // only the password is withheld

    ::chmod((config.Folder() + "Products.ini").c_str(), 0600);
    // The same registry object now answers, so an earlier refusal does not stick.
    EXPECT_EQ(registry.GetProductPassword("PDF4"), "secret");
}

}  // namespace
}  // namespace qv
