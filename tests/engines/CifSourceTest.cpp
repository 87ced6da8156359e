#include "engines/CifSource.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"

namespace qv {
namespace {

class CifSourceTest : public ::testing::Test {
protected:
    // Opens a CIF written from the text; fails the test when it does not open.
    void Open(const std::string& text) {
        const std::string path = config_.Path("test.cif");
        test::WriteFileBytes(path, text);
        source_->init_(1, 2, 3, 6);
        ASSERT_GT(source_->ocif_(path), 0);
    }

    std::string Char(const std::string& item) {
        std::string text = "stale";
        return source_->char_(item, text) > 0 ? text : "<not found>";
    }

    test::TempConfig config_;
    std::unique_ptr<CifSource> source_ = NewCifSource();
};

TEST_F(CifSourceTest, WalksTheDataBlocksAndEntersThemByName) {
    Open("# comment\r\ndata_first\r\n_a 1\r\nglobal_\r\n_g 2\r\ndata_Second\r\n_a 3\r\n");
    std::string name;
    EXPECT_EQ(source_->mbloc(name), 0);  // no block entered yet
    ASSERT_GT(source_->data_(" "), 0);
    EXPECT_GT(source_->mbloc(name), 0);
    EXPECT_EQ(name, "first");
    ASSERT_GT(source_->data_(" "), 0);
    source_->mbloc(name);
    EXPECT_EQ(name, "");  // the global block has no name
    ASSERT_GT(source_->data_(" "), 0);
    source_->mbloc(name);
    EXPECT_EQ(name, "Second");
    EXPECT_EQ(source_->data_(" "), 0);

    EXPECT_GT(source_->data_("FIRST"), 0);  // names without regard to case
    EXPECT_EQ(Char("_A"), "1");
    EXPECT_EQ(source_->data_("third"), 0);
    EXPECT_EQ(Char("_a"), "1");  // still in the block entered last
}

TEST_F(CifSourceTest, ReadsTextsAndNumbersWithUncertainties) {
    Open("data_x\n_t1 plain\n_t2 'two words'\n_t3 \"it's\"\n_unknown ?\n_inapplicable .\n"
         "_n1 1.5406(2)\n_n2 100(10)\n_n3 2.5e3(4)\n_n4 833.\n_n5 abc\n_n6 -7\n_n7 1e99\n");
    ASSERT_GT(source_->data_(" "), 0);
    EXPECT_EQ(Char("_t1"), "plain");
    EXPECT_EQ(Char("_t2"), "two words");
    EXPECT_EQ(Char("_t3"), "it's");
    EXPECT_EQ(Char("_unknown"), "<not found>");
    EXPECT_EQ(Char("_inapplicable"), "<not found>");
    EXPECT_EQ(Char("_missing"), "<not found>");

    struct Case {
        const char* item;
        bool found;
        float value;
        float uncertainty;
    };
    for (const Case& c : {Case{"_n1", true, 1.5406f, 0.0002f}, Case{"_n2", true, 100, 10}, Case{"_n3", true, 2500, 400},
                          Case{"_n4", true, 833, 0}, Case{"_n5", false, -1, -1}, Case{"_n6", true, -7, 0},
                          Case{"_n7", false, -1, -1}, Case{"_unknown", false, -1, -1}, Case{"_t1", false, -1, -1}}) {
        SCOPED_TRACE(c.item);
        float value = -1;
        float uncertainty = -1;
        EXPECT_EQ(source_->numb_(c.item, value, uncertainty) > 0, c.found);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_FLOAT_EQ(uncertainty, c.uncertainty);
    }
}

TEST_F(CifSourceTest, NumbersAreReadCorrectlyRoundedOneByOneAndByColumn) {
    // Each text read as a number must give the single nearest to its double, the same whether it
    // is read by numb_ or with its whole column; short decimals and long ones take different ways.
    const std::vector<std::string> numbers = {
        "0.1",     "0.3",      "-0",     "5.",     ".5",     "+2.25",  "1.5e-3",           "-1.0000001",
        "16777217", "007.50",  "123456789012345", "1234567890123456", "9007199254740993", "0.000000000000001",
        "3.14159265358979", "2.718281828459045235", "1(", "-0.05(2)", "119(17)"};
    std::string text = "data_x\nloop_\n_v\n";
    for (const std::string& number : numbers) text += number + "\n";
    Open(text);
    ASSERT_GT(source_->data_(" "), 0);
    std::vector<std::vector<float>> columns;
    const std::string items[] = {"_v"};
    ASSERT_EQ(source_->numbcols(items, columns), static_cast<std::int64_t>(numbers.size()));
    ASSERT_EQ(columns.size(), 1u);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string& number = numbers[i];
        SCOPED_TRACE(number);
        const std::string plain = number.substr(number.front() == '+' ? 1 : 0, number.find('(') - (number.front() == '+' ? 1 : 0));
        double expected = 0;
        ASSERT_EQ(std::from_chars(plain.data(), plain.data() + plain.size(), expected).ec, std::errc());
        float value = 0, uncertainty = 0;
        ASSERT_GT(source_->numb_("_v", value, uncertainty), 0);
        EXPECT_EQ(value, static_cast<float>(expected));
        EXPECT_EQ(std::signbit(value), std::signbit(expected));
        EXPECT_EQ(columns[0][i], value);
    }
}

TEST_F(CifSourceTest, ColumnsOfALoopAtOnce) {
    Open("data_x\n_pair 1\nloop_\n_a\n_B\n_c\n1 2 3\n4 ? x\n5 6(1) 'seven'\nloop_\n_other\n9\n");
    ASSERT_GT(source_->data_(" "), 0);
    std::vector<std::vector<float>> columns;
    const std::string items[] = {"_b", " _A ", "_missing"};
    ASSERT_EQ(source_->numbcols(items, columns), 3);
    ASSERT_EQ(columns.size(), 3u);
    ASSERT_EQ(columns[0].size(), 3u);
    EXPECT_EQ(columns[0][0], 2);
    EXPECT_TRUE(std::isnan(columns[0][1]));  // unknown
    EXPECT_EQ(columns[0][2], 6);
    EXPECT_EQ(columns[1], (std::vector<float>{1, 4, 5}));
    EXPECT_TRUE(columns[2].empty());  // not in the block

    // Only names of one loop whose cursor has not moved; otherwise read one by one.
    const std::string otherLoop[] = {"_a", "_other"};
    EXPECT_EQ(source_->numbcols(otherLoop, columns), -1);
    const std::string withPair[] = {"_a", "_pair"};
    EXPECT_EQ(source_->numbcols(withPair, columns), -1);
    const std::string none[] = {"_missing"};
    EXPECT_EQ(source_->numbcols(none, columns), -1);
    EXPECT_EQ(Char("_c"), "3");
    const std::string moved[] = {"_a"};
    EXPECT_EQ(source_->numbcols(moved, columns), -1);
    EXPECT_EQ(Char("_c"), "x");  // the cursor did not move
}

TEST_F(CifSourceTest, TheFirstItemOfANameIsFoundWhateverItsCase) {
    Open("data_x\n_zeta 1\n_Alpha 2\n_mid 3\nloop_\n_ALPHA\n_beta\n4 5\n_alpha 6\n_Beta 7\n_m 8\n");
    ASSERT_GT(source_->data_(" "), 0);
    const std::pair<const char*, const char*> cases[] = {{"_alpha", "2"}, {"_BETA", "5"}, {"_zeta", "1"},
                                                         {"_mid", "3"},   {"_m", "8"},    {"_mi", "<not found>"},
                                                         {"_a", "<not found>"}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(Char(name), expected) << name;
}

TEST_F(CifSourceTest, LoopsAreReadPacketByPacket) {
    Open("data_x\n_single 5\nloop_\n_id\n_v\na 1\nb 2\nc 3\n");
    ASSERT_GT(source_->data_(" "), 0);
    float v = 0;
    float u = 0;
    // Rows whose value is skipped stay aligned: re-reading the id moves the whole loop on.
    EXPECT_EQ(Char("_id"), "a");
    EXPECT_NE(source_->mloop(), 0);
    EXPECT_EQ(Char("_id"), "b");
    ASSERT_GT(source_->numb_("_v", v, u), 0);
    EXPECT_FLOAT_EQ(v, 2);
    EXPECT_NE(source_->mloop(), 0);
    EXPECT_EQ(Char("_missing"), "<not found>");
    EXPECT_NE(source_->mloop(), 0);  // an item not found leaves it
    EXPECT_EQ(Char("_single"), "5");
    EXPECT_EQ(source_->mloop(), 0);  // a non-looped item resets it
    ASSERT_GT(source_->numb_("_v", v, u), 0);  // "_v" was read in row 2: row 3
    EXPECT_FLOAT_EQ(v, 3);
    EXPECT_EQ(source_->mloop(), 0);
    EXPECT_EQ(Char("_id"), "c");
    EXPECT_EQ(Char("_id"), "<not found>");  // past the last row
    EXPECT_EQ(source_->mloop(), 0);

    // Entering the block again starts its loops from the top.
    ASSERT_GT(source_->data_("x"), 0);
    EXPECT_EQ(Char("_id"), "a");
}

TEST_F(CifSourceTest, TextFieldsAreReturnedLineByLine) {
    Open("data_x\n_f\n;Al2\nO3\n;\n_g\n;\nfirst\n;\n_h 'one line'\n");
    ASSERT_GT(source_->data_(" "), 0);
    EXPECT_EQ(Char("_f"), "Al2");
    EXPECT_NE(source_->mtext(), 0);
    EXPECT_EQ(Char("_f"), "O3");
    EXPECT_EQ(source_->mtext(), 0);
    EXPECT_EQ(Char("_f"), "Al2");  // read again from its first line

    EXPECT_EQ(Char("_g"), "");  // the text after the opening semicolon
    EXPECT_NE(source_->mtext(), 0);
    EXPECT_EQ(Char("_h"), "one line");  // another item ends the text
    EXPECT_EQ(source_->mtext(), 0);
}

TEST_F(CifSourceTest, UnquotedValuesWithBlanksAndADosEndOfFile) {
    // What a widely used exporter writes: values with blanks and no quotes. The rest of the line
    // is the value; quoted values, text fields and loops keep their meaning; the file ends at
    // the end-of-file byte.
    const std::string path = config_.Path("lenient.cif");
    test::WriteFileBytes(path,
                         "data_p\r\n_audit_creation_date  Oct 23 13:47:26\r\n_plain 12.5(3)\r\n"
                         "_quoted 'a b'\r\n_it's don't stop\r\n_text\r\n;\r\n_inside a text\r\n;\r\n"
                         "loop_\r\n_x\r\n_y\r\n1 2\r\n3 4\r\n\x1A\x1A");
    ASSERT_GT(source_->ocif_(path), 0);
    ASSERT_GT(source_->data_(" "), 0);
    EXPECT_EQ(Char("_audit_creation_date"), "Oct 23 13:47:26");
    EXPECT_EQ(Char("_quoted"), "a b");
    EXPECT_EQ(Char("_it's"), "don't stop");
    EXPECT_EQ(Char("_text"), "");
    EXPECT_EQ(Char("_text"), "_inside a text");
    float value = 0, esd = 0;
    EXPECT_GT(source_->numb_("_plain", value, esd), 0);
    EXPECT_FLOAT_EQ(value, 12.5f);
    EXPECT_EQ(Char("_y"), "2");
    EXPECT_EQ(Char("_y"), "4");

    // A file that is strictly correct but for its end-of-file byte.
    test::WriteFileBytes(path, "data_q\n_a 1\n\x1A");
    ASSERT_GT(source_->ocif_(path), 0);
    ASSERT_GT(source_->data_(" "), 0);
    EXPECT_EQ(Char("_a"), "1");
}

TEST_F(CifSourceTest, ValuesOnTheLineAfterTheirNameAndNamesWithoutAValue) {
    // What other exporters write: an unquoted value with blanks alone on the line after its data
    // name (the whole line is the value), and data names without any value (not given, read as
    // "?"), before another name, a comment, a reserved word or the end of the file. The names of
    // a loop keep standing alone on their lines, and their values keep their meaning.
    Open("data_p\r\n_pd_block_id\r\n      Oct 23 13:47:26 |PHASE_1||\r\n_one\n   word\n_quoted\n 'a b'\n"
         "_pd_phase_name\n# no name\n_next 1\n_before_loop\nloop_\n_x\n_y\n1 2\n3 4\n_text\n;\nline\n;\n"
         "_last_in_block\n\ndata_q\n_a 5\n_at_end\n");
    ASSERT_GT(source_->data_(" "), 0);
    EXPECT_EQ(Char("_pd_block_id"), "Oct 23 13:47:26 |PHASE_1||");
    EXPECT_EQ(Char("_one"), "word");
    EXPECT_EQ(Char("_quoted"), "a b");
    EXPECT_EQ(Char("_pd_phase_name"), "<not found>");  // not given
    EXPECT_EQ(Char("_next"), "1");
    EXPECT_EQ(Char("_before_loop"), "<not found>");
    EXPECT_EQ(Char("_y"), "2");
    EXPECT_EQ(Char("_y"), "4");
    EXPECT_EQ(Char("_text"), "");
    EXPECT_EQ(Char("_text"), "line");
    EXPECT_EQ(Char("_last_in_block"), "<not found>");
    ASSERT_GT(source_->data_(" "), 0);
    EXPECT_EQ(Char("_a"), "5");
    EXPECT_EQ(Char("_at_end"), "<not found>");
}

TEST_F(CifSourceTest, SyntaxErrorsNameTheirLine) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"data_x\n_a _b 1\n", "line 2: no value for _a"},
        {"data_x\n_a 'open\n_b 1\n", "line 2: a quoted value without its closing quote"},
        {"data_x\n_t\n;never closed\n", "line 3: a text field without its end"},
        {"# top\n_a 1\n", "line 2: a data item before the first data block"},
        {"data_x\n_a 1\n\n2\n", "line 4: a value without a data name"},
        {"data_x\nloop_\n1 2\n", "line 2: a loop without data names"},
        {"data_x\nsave_frame\n_s 1\n", "line 2: a save frame without its end"},
        {"data_x # c\n# c\n_t\n;a\r\nb\n;\n_u _v\n", "line 7: no value for _u"},
    };
    const std::string path = config_.Path("syntax.cif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::WriteFileBytes(path, c.text);
        EXPECT_EQ(source_->ocif_(path), -1);
        std::string message;
        EXPECT_EQ(source_->geterr(message), 1);
        EXPECT_EQ(message, path + ", " + c.reason);
    }
    // Save frames are skipped; the items after them are read.
    test::WriteFileBytes(path, "data_x\nsave_frame\n_s 1\nsave_\n_a 2\n");
    ASSERT_GT(source_->ocif_(path), 0);
    ASSERT_GT(source_->data_(" "), 0);
    EXPECT_EQ(Char("_a"), "2");
    EXPECT_EQ(Char("_s"), "<not found>");
}

// A loop whose values do not fill its rows is named by the line of the row that lost or gained
// a value, where its lines hold whole rows; where they do not tell it, by its "loop_" line.
TEST_F(CifSourceTest, ALoopThatLostAValueNamesTheLineOfItsRow) {
    const struct {
        const char* what;
        std::string text;
        std::string said;  // after "<file>, "
    } cases[] = {
        {"one row a line", "data_x\nloop_\n_a\n_b\n1 2\n# a comment\n3\n5 6\n7 8\n",
         "line 7: a row of the loop holds fewer values than the loop has data names: 3"},
        {"two rows a line, the last of one", "data_x\nloop_\n_a\n_b\n1 2 3 4\n5 6 7 8 9\n10 11 12 13\n14 15 16 17\n18 19\n",
         "line 6: a row of the loop holds more values than the loop has data names: 5 6 7 8 9"},
        {"rows across lines", "data_x\nloop_\n_a\n_b\n_c\n_d\n1 2\n3 4\n5 6\n7\n",
         "line 2: Wrong number of values in the loop"},
    };
    const std::string path = config_.Path("rows.cif");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(path, c.text);
        EXPECT_EQ(source_->ocif_(path), -1);
        std::string message;
        EXPECT_EQ(source_->geterr(message), 1);
        EXPECT_EQ(message, path + ", " + c.said);
    }
}

// A value that is there but no number is named by its line, by numb_ and by numbcols (the first
// row that holds one); values not given are none.
TEST_F(CifSourceTest, AValueThatIsNoNumberIsNamedByItsLine) {
    Open("data_x\n_n abc\n_m ?\nloop_\n_a\n_b\n1 ?\n. 2\n# the top\n2x9 3\n4 5x\n");
    ASSERT_GT(source_->data_("x"), 0);
    float value = 0, uncertainty = 0;
    std::size_t line = 0;
    std::string text;
    EXPECT_EQ(source_->numb_("_n", value, uncertainty), 0);
    EXPECT_EQ(source_->badnumb(line, text), 1);
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(text, "_n abc");
    EXPECT_EQ(source_->numb_("_m", value, uncertainty), 0);
    EXPECT_EQ(source_->badnumb(line, text), 0);

    const std::vector<std::string> items = {"_a", "_b"};
    std::vector<std::vector<float>> columns;
    ASSERT_EQ(source_->numbcols(items, columns), 4);
    EXPECT_EQ(source_->badnumb(line, text), 1);
    EXPECT_EQ(line, 10u);
    EXPECT_EQ(text, "2x9 3");
    EXPECT_TRUE(std::isnan(columns[1][0]));  // "?" is not given, no damage
}

TEST_F(CifSourceTest, FilesThatDoNotOpenLeaveAMessage) {
    for (const std::string& path : {config_.Path("missing.cif"), config_.Folder()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(source_->ocif_(path), 0);
        std::string message;
        EXPECT_EQ(source_->geterr(message), 1);
        EXPECT_NE(message.find(path.substr(0, path.size() - 1)), std::string::npos);
        EXPECT_EQ(source_->geterr(message), 0);  // handed over once
        EXPECT_EQ(source_->data_(" "), 0);
    }

    const std::string broken = config_.Path("broken.cif");
    test::WriteFileBytes(broken, "data_x\nloop_\n_a\n_b\n1 2 3\n");
    EXPECT_EQ(source_->ocif_(broken), -1);  // opened, not parsed
    std::string message;
    EXPECT_EQ(source_->geterr(message), 1);
    EXPECT_EQ(message.rfind(broken + ", line 2: ", 0), 0u) << message;

    // A file of comments only opens and has no blocks.
    const std::string empty = config_.Path("empty.cif");
    test::WriteFileBytes(empty, "# nothing here\n");
    EXPECT_GT(source_->ocif_(empty), 0);
    EXPECT_EQ(source_->data_(" "), 0);
    EXPECT_EQ(source_->geterr(message), 0);
    source_->purge_();
    EXPECT_EQ(source_->data_(" "), 0);
}

}  // namespace
}  // namespace qv
