// The relational-source converter over ODBC: the text wrapping and coded lines, both schemas of
// the generated tables (SQLite through the ODBC layer, and PostgreSQL when a server is named),
// the statements it sends, its errors and the abort.
#include "refdb/RDBConverter.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/OdbcDataSources.h"
#include "ConverterFixture.h"
#include "IcddTables.h"
#include "core/Errors.h"
#include "engines/OdbcSource.h"
#include "engines/ProductRegistry.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The failing-source cases compare this text with the caught exception's text as a whole, so a
// change of wording in the converter has to be made here too.
const std::string kConversionError = "Error while converting the ICDD reference database.";

TEST(RDBWrapping, SplitsTextsWordByWord) {
    struct Case {
        std::string text;
        std::size_t width;
        std::vector<std::string> chunks;
    };
    // A chunk may fill its width exactly: "aaaa bbbb" has 9 characters and stays whole at width 9,
    // while adding " cccc" would make 14. A word longer than the width gets a chunk of its own and
    // is cut there; its rest is dropped, not carried over. So 50 x at width 46 give one chunk of
    // 46, and the 12 w at width 9 leave 9, after which "cc" starts afresh.
    const Case cases[] = {
        {"short text", 46, {"short text"}},
        {std::string(50, 'x'), 46, {std::string(46, 'x')}},  // no blank: cut
        {"aaaa bbbb cccc", 9, {"aaaa bbbb", "cccc"}},
        {"aaaa " + std::string(12, 'w') + " cc", 9, {"aaaa", std::string(9, 'w'), "cc"}},  // a long word alone
        // Runs of blanks separate words; the text behind them is not lost.
        {"aaaa  bbbb   cccc dddd", 9, {"aaaa bbbb", "cccc dddd"}},
        {"aaaa bbbb ", 9, {"aaaa bbbb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCards(c.text, c.width), c.chunks) << c.text;
}

TEST(RDBWrapping, CommentSectionsBecomeCodedLines) {
    std::vector<std::string> lines;
    // A coded line has 67 columns of text, a two-letter code and a continuation column, 70
    // characters in all: "red" and 64 blanks make 67, then "CL" and a blank. The section names
    // themselves do not reach the text; they choose the code.
    AppendCommentLines("Color: red Melting Point: 1200 K", lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("red") + std::string(64, ' ') + "CL ");
    EXPECT_EQ(lines[1], std::string("1200 K") + std::string(61, ' ') + "MP ");

    lines.clear();
    // The text behind the section name is 30 + 1 + 30 + 1 + 30 = 92 characters, too long for 67
    // columns. Two words take 61 of them and the third goes to a second line. The C in the last
    // column of the first line says that the section continues; the last line has a blank there.
    const std::string longSection = "Analysis: " + std::string(30, 'a') + " " + std::string(30, 'b') + " " +
                                    std::string(30, 'c');
    AppendCommentLines(longSection, lines);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& l : lines) EXPECT_EQ(l.size(), 70u);
    EXPECT_EQ(lines[0].substr(67), "ANC");
    EXPECT_EQ(lines[1].substr(67), "AN ");
    EXPECT_EQ(lines[0].substr(0, 61), std::string(30, 'a') + " " + std::string(30, 'b'));
    EXPECT_EQ(lines[1].substr(0, 30), std::string(30, 'c'));
}

TEST(RDBWrapping, LiteratureLinesContinueWith21Blanks) {
    std::vector<std::string> lines;
    std::string authors;
    // "Author0, " to "Author9, " have 9 characters each, which gives 90, and "Author10, " adds 10,
    // so the loop ends at exactly 100. The resize below holds that length even if the name pattern
    // is changed.
    for (int i = 0; authors.size() < 100; ++i) authors += "Author" + std::to_string(i) + ", ";
    authors.resize(100);
    AppendLiteratureLines("AMMIAY", "12", "345", "1999", authors, "ST", lines);
    // The 21 leading columns leave 67 - 21 = 46 for authors, so 100 characters cannot fit on fewer
    // than three lines. Word breaks may cost a further line, hence a lower bound and not an exact
    // count.
    ASSERT_GE(lines.size(), 3u);
    // The coden takes 6 columns, the volume is right-aligned in 4 and the page in 5, then come a
    // blank, the year and a blank: 6 + 4 + 5 + 1 + 4 + 1 = 21. Continuation lines leave this space
    // blank, so the authors line up below each other.
    EXPECT_EQ(lines[0].substr(0, 21), "AMMIAY  12  345 1999 ");
    EXPECT_EQ(lines[0].substr(67), "STC");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(0, 21), std::string(21, ' '));
        EXPECT_EQ(lines[i].size(), 70u);
        EXPECT_EQ(lines[i].substr(67), i + 1 < lines.size() ? "STC" : "ST ");
    }
}

// A product "PDF4" on an ODBC data source holding the generated tables.
class RelationalSource : public ::testing::Test {
protected:
    // This only forms the path and creates no folder. The test with the unknown PostgreSQL user
    // relies on that when it checks that the folder does not exist afterwards.
    void SetUp() override { target_ = config_.Path("Target/"); }

    // Rewrites the whole Products.ini, so the last call decides which source "PDF4" means. The
    // registry member is made before the file exists, and some tests register several sources in
    // turn; they count on ConvertProduct using the entry as it stands at that time.
    void Register(const std::string& DSN, const std::string& User = {}) {
        const std::string path = config_.Path("Products.ini");
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before the mode is changed and before a converter looks the product up.
        std::ofstream(path, std::ios::trunc) << "[PDF4]\nProductName=PDF-4 test\nDSN=" << DSN << "\nUserID=" << User
                                             << "\nPassword=\n";
        ::chmod(path.c_str(), 0600);
    }
    // Fills the tables of DSN and applies Changes to them.
    std::int64_t Fill(const std::string& DSN, bool IDNUM, const std::vector<std::string>& Changes = {},
                      const std::string& User = {}) {
        OdbcConnection c;
        c.Open({DSN, User, ""}, false);
        icddtables::Options options;
        options.IDNUM = IDNUM;
        // The count is taken before Changes run. A test that deletes or adds patterns through
        // Changes must not use the returned number as the expected number of converted patterns.
        const std::int64_t n = icddtables::WriteTables(c, QV_SHARED_REFDATA_DIR, options);
        for (const std::string& sql : Changes) c.Execute(sql);
        return n;
    }
    // Converts "PDF4" into the target folder; Status gets the status texts.
    void Convert(TRDBConverter& Converter, std::vector<std::string>* Status = nullptr) {
        // The settings have to be in place before ConvertProduct, which does the whole conversion
        // in one call. Other options, such as the extraction of user data, are not touched here,
        // so a test can set them on the converter beforehand.
        Converter.SetDatabaseFolder(target_);
        Converter.BackupOfExistingUlvarDatabase = false;
        if (Status) Converter.OnReturnStatus = [Status](TDBConverter&, const std::string& t) { Status->push_back(t); };
        Converter.ConvertProduct("PDF4");
    }

    // Members are initialised in the order of their declaration, and registry_ takes its folder
    // from config_; config_ must therefore stay first.
    test::TempConfig config_;
    ProductRegistry registry_{config_.Folder()};
    std::string target_;
};

TEST_F(RelationalSource, ProductIdSchemaConvertsEveryPatternLikeTheCardFiles) {
    const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_rdb_productid");
    const std::int64_t patterns = Fill(dsn, false);
    Register(dsn);
    TRDBConverter converter(registry_);
    std::vector<std::string> status;
    test::EventLog events;
    events.Wire(converter);
    std::vector<std::string> connecting;
    // Both events go into one list, so the comparison below also proves their order and that each
    // fires exactly once, not once per set or statement.
    converter.OnStartConnecting = [&](TDBConverter&) { connecting.push_back("start"); };
    converter.OnFinishConnecting = [&](TDBConverter&) { connecting.push_back("finish"); };
    Convert(converter, &status);
    EXPECT_FALSE(converter.UsesIDNUMSchema());
    EXPECT_EQ(connecting, (std::vector<std::string>{"start", "finish"}));

    // Status: every set is checked, the one set with rows is read and finished.
    ASSERT_EQ(status.size(), 100u * 0 + 1000u + 5u);
    // The size is 1000 checks, for the sets 90-000 to 90-999, and five more texts for the one set
    // with rows. The counts over the 100 two-digit prefixes send statements but report no status,
    // and prefixes without rows are not split into sets, so no other prefix appears here.
    EXPECT_EQ(status.front(), "Checking presence of cards in set 90-000");
    EXPECT_EQ(status[1], "Retrieving general information of set 90-000");
    EXPECT_EQ(status[2], "Retrieving spacings of set 90-000");
    EXPECT_EQ(status[3], "Retrieving comments of set 90-000");
    EXPECT_EQ(status[4], "Retrieving literature of set 90-000");
    EXPECT_EQ(status[5], "Finished conversion of set 90-000");
    EXPECT_EQ(status[6], "Checking presence of cards in set 90-001");
    EXPECT_EQ(status.back(), "Checking presence of cards in set 90-999");

    // The same patterns as the card converter makes of the same data.
    const std::string cards = config_.Path("Cards/");
    test::WriteGeneratedCards(cards);
    const std::string pdf2 = config_.Path("Pdf2/");
    TPDF2Converter cardConverter;
    cardConverter.SetICDDFolder(cards);
    cardConverter.SetDatabaseFolder(pdf2);
    cardConverter.BackupOfExistingUlvarDatabase = false;
    cardConverter.Convert();

    // Two separate databases are open at once, because the loop below holds a pattern of each at
    // the same time: c is still read after r has been fetched.
    TReferenceDatabase converted, fromCards;
    converted.SetDatabaseName(target_);
    fromCards.SetDatabaseName(pdf2);
    ASSERT_EQ(converted.GetNoOfPatterns(), patterns);
    // The identifier is the section name in Products.ini, not the ProductName, which Register sets
    // to "PDF-4 test".
    EXPECT_EQ(converted.GetDatabaseIdentifier(), "PDF4");
    ASSERT_EQ(fromCards.GetNoOfPatterns(), patterns);
    // Records count from 1. Comparing by record number, and not by code, also shows that both
    // conversions store the patterns in the same order.
    for (std::int32_t n = 1; n <= patterns; ++n) {
        const TReferencePattern& c = fromCards.GetPatternByRecord(n);
        const std::string code = c.GetReferenceCode();
        const std::string sg = c.GetSpaceGroup();
        const float a = c.GetA(), b = c.GetB(), cc = c.GetC(), gamma = c.GetGamma(), volume = c.GetCellVolume();
        const std::int32_t lines = c.GetNoOfLines(), sgn = c.GetSpaceGroupNumber();
        std::vector<std::tuple<float, int, int, int, int>> cardLines;
        for (int i = 0; i < lines; ++i)
            cardLines.emplace_back(c.GetDValue(i), c.GetIntensity(i), c.GetH(i), c.GetK(i), c.GetL(i));
        const std::string formula = c.GetChemicalFormula();
        const TReferencePattern& r = converted.GetPatternByRecord(n);
        SCOPED_TRACE(code);
        EXPECT_EQ(r.GetReferenceCode(), code);
        EXPECT_EQ(r.GetSpaceGroup(), sg);
        EXPECT_EQ(r.GetSpaceGroupNumber(), sgn);
        EXPECT_FLOAT_EQ(r.GetA(), a);
        EXPECT_FLOAT_EQ(r.GetB(), b);
        EXPECT_FLOAT_EQ(r.GetC(), cc);
        EXPECT_FLOAT_EQ(r.GetAlpha(), c.GetAlpha());
        EXPECT_FLOAT_EQ(r.GetBeta(), c.GetBeta());
        EXPECT_FLOAT_EQ(r.GetGamma(), gamma);
        EXPECT_NEAR(r.GetCellVolume(), volume, 0.01);
        EXPECT_EQ(r.GetChemicalFormula(), formula);
        EXPECT_EQ(r.GetQualityMark(), 5);  // "C"
        // An assertion, not an expectation: the loop reads both patterns up to the card pattern's
        // line count, so a differing count must end the test before an index runs past the shorter
        // one.
        ASSERT_EQ(r.GetNoOfLines(), lines);
        for (int i = 0; i < lines; ++i) {
            EXPECT_NEAR(r.GetDValue(i), std::get<0>(cardLines[static_cast<std::size_t>(i)]), 1e-4);
            EXPECT_EQ(r.GetIntensity(i), std::get<1>(cardLines[static_cast<std::size_t>(i)]));
            EXPECT_EQ(r.GetH(i), std::get<2>(cardLines[static_cast<std::size_t>(i)]));
        }
    }
    // A monoclinic cell keeps its beta (baddeleyite, 99.23 degrees), in both conversions.
    EXPECT_FLOAT_EQ(converted.GetPatternByCode("90-000-0019").GetBeta(), 99.23f);
    // GetCurrentPattern gives the pattern selected by the lookup just above, so no other lookup in
    // this database may be put between the two lines.
    EXPECT_FLOAT_EQ(converted.GetCurrentPattern().GetAlpha(), 90);
    EXPECT_FLOAT_EQ(fromCards.GetPatternByCode("90-000-0019").GetBeta(), 99.23f);
    EXPECT_TRUE(fs::exists(target_ + "Codes.PDB"));
    EXPECT_TRUE(fs::exists(target_ + "Subfiles.dat"));
}

// The number of statements depends on the sets, not on the patterns in them: 1 + 1 + 100 + 1000 +
// 14 + 1 = 1117 here. A query per pattern, or a further query per set, would change the sum. The
// 1000 set counts arise for the one prefix with rows, 90.
TEST_F(RelationalSource, SendsAFixedNumberOfStatementsPerSet) {
    const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_rdb_count");
    // Two sets with rows (90-000 and 90-001): the generated codes and one pattern moved.
    Fill(dsn, false, [] {
        // A ProductID reads as 2 + 3 + 4 digits, so 900000001 is 90-000-0001 and 900010001 is
        // 90-001-0001. The pattern has to move in all seven tables together, or its rows would
        // stay split between two sets.
        std::vector<std::string> moves;
        for (const char* t : {"tbl_Cellpar", "Tbl_CFORM_Search", "tbl_Subfile_Index", "tbl_Xtlpar", "tbl_Spacings",
                              "tbl_Full_Comments", "tbl_LitRef_Primary_Reference"})
            moves.push_back(std::string("update ") + t + " set ProductID = '900010001' where ProductID = '900000001'");
        return moves;
    }());
    Register(dsn);
    TRDBConverter converter(registry_);
    Convert(converter);
    // schema test + the identifiers + 100 prefix counts + 1000 set counts + 7 range queries per
    // set with rows + the codens.
    EXPECT_EQ(converter.StatementCount(), 1 + 1 + 100 + 1000 + 2 * 7 + 1);
    // Sets are converted in ascending order, so the moved pattern, first by number in 90-000
    // before, is now the last record.
    TReferenceDatabase db;
    db.SetDatabaseName(target_);
    EXPECT_EQ(db.GetPatternByRecord(db.GetNoOfPatterns()).GetReferenceCode(), "90-001-0001");
}

TEST_F(RelationalSource, IdnumSchemaReadsSetsOfPdfNumbers) {
    const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_rdb_idnum");
    const std::int64_t patterns = Fill(dsn, true);
    Register(dsn);
    TRDBConverter converter(registry_);
    std::vector<std::string> status;
    Convert(converter, &status);
    EXPECT_TRUE(converter.UsesIDNUMSchema());
    // In this schema the first two of the six digits are the set, which gives 100 sets, 00 to 99,
    // without a prefix stage. The five texts of set 01 follow its check at index 1 and fill 2 to
    // 6; index 7 would be the check of set 02.
    ASSERT_EQ(status.size(), 100u + 5u);
    EXPECT_EQ(status[0], "Checking presence of cards in set 00");
    EXPECT_EQ(status[1], "Checking presence of cards in set 01");
    EXPECT_EQ(status[2], "Retrieving general information of set 01");
    EXPECT_EQ(status[6], "Finished conversion of set 01");
    EXPECT_EQ(status.back(), "Checking presence of cards in set 99");
    // A set without rows costs one count query (after the schema test and the identifiers).
    EXPECT_EQ(converter.StatementCount(), 1 + 1 + 100 + 7 + 1);
    TReferenceDatabase db;
    db.SetDatabaseName(target_);
    ASSERT_EQ(db.GetNoOfPatterns(), patterns);
    EXPECT_EQ(db.GetPatternByRecord(1).GetReferenceCode(), "00-001-0001");  // ConvertOldReferenceCode("010001")
}

TEST_F(RelationalSource, RowsBecomePatternFields) {
    const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_rdb_fields");
    const std::string authors = "Smith, A.  Jones, B. Miller, C. Brown, D. Wilson, E. Taylor, F. Anderson, G. "
                                "Thomas, H. Jackson";
    // Each change hits a different pattern, so each effect below can be checked alone. The pattern
    // without a crystal data row lies in the middle on purpose of the order: patterns 4 to 7 come
    // after it and must still get their own rows.
    Fill(dsn, false,
         {"update tbl_Full_Comments set FullComment = 'Color: red Melting Point: 1200 K' where ProductID = '900000001'",
          "update tbl_Spacings set H = NULL, K = NULL, L = NULL where ProductID = '900000002'",
          "delete from tbl_Xtlpar where ProductID = '900000003'",
          "update Tbl_CFORM_Search set QUALFINAL = 'R', IIC = 2.5 where ProductID = '900000004'",
          "update tbl_LitRef_Primary_Reference set Author = '" + authors + "' where ProductID = '900000005'",
          "update tbl_Cellpar set DBCODE = 'D', DX = 'n/a' where ProductID = '900000006'",
          // Texts as the driver hands them out: UTF-8, or bytes that are no UTF-8 (Windows-1252).
          "update Tbl_CFORM_Search set MineralName = '\u00c5ngstr\u00f6m-S\u00e4ure \u03b1', "
          "CommonName = cast(X'53E4757265' as text) where ProductID = '900000007'"});
    Register(dsn);
    TRDBConverter converter(registry_);
    Convert(converter);
    TReferenceDatabase db;
    db.SetDatabaseName(target_);
    EXPECT_THROW(db.GetPatternByCode("90-000-0003"), Exception);  // no crystal data: not converted

    // The converter builds lines of 70 characters ending in "CL " and "MP ". Read back from the
    // database they have 69, without the blank in the continuation column, so the expected texts
    // here end in the bare code.
    const TReferencePattern& p1 = db.GetPatternByCode("90-000-0001");
    EXPECT_EQ(p1.GetComments(), (std::vector<std::string>{std::string("red") + std::string(64, ' ') + "CL",
                                                          std::string("1200 K") + std::string(61, ' ') + "MP"}));
    const TReferencePattern& p2 = db.GetPatternByCode("90-000-0002");
    ASSERT_GT(p2.GetNoOfLines(), 0);
    // A NULL index is stored as -128 and not as 0, since 0 is a valid Miller index and could not
    // be told from a missing one.
    for (int i = 0; i < p2.GetNoOfLines(); ++i) {
        EXPECT_EQ(p2.GetH(i), -128);
        EXPECT_EQ(p2.GetL(i), -128);
    }
    // The rows of the pattern left out do not stop the later patterns' rows.
    const TReferencePattern& p4 = db.GetPatternByCode("90-000-0004");
    EXPECT_GT(p4.GetNoOfLines(), 0);
    // QUALFINAL 'R' is stored as mark 8, where the unchanged patterns have 'C' as 5. The IIC
    // column supplies the RIR.
    EXPECT_EQ(p4.GetQualityMark(), 8);
    EXPECT_FLOAT_EQ(p4.GetRIR(), 2.5f);
    const TReferencePattern& p5 = db.GetPatternByCode("90-000-0005");
    // With 46 columns for authors and the double blank taken as one, the first line ends after
    // "Brown, D." (40 characters), the second after "H." (45), and "Jackson" is left for the
    // third.
    const std::vector<std::string>& lit = p5.GetLiterature();
    ASSERT_EQ(lit.size(), 3u);  // the two blanks after "A." do not end the author list
    EXPECT_EQ(lit[2].substr(0, 21), std::string(21, ' '));
    EXPECT_NE(lit[2].find("Jackson"), std::string::npos);
    const TReferencePattern& p6 = db.GetPatternByCode("90-000-0006");
    // DBCODE 'D' sets the lowest status bit. A density that is no number is accepted and stored as
    // -1, unlike a cell volume that is no number, which makes the whole conversion fail in a later
    // test.
    EXPECT_EQ(p6.GetStatusFlags() & 1u, 1u);
    EXPECT_FLOAT_EQ(p6.GetCalculatedDensity(), -1);
    // Records hold Windows-1252 texts.
    const TReferencePattern& p7 = db.GetPatternByCode("90-000-0007");
    // Alpha has no Windows-1252 character and becomes a question mark. The common name's byte E4
    // is not followed by a UTF-8 continuation byte, so the text is taken as it is. When editing
    // these literals, mind that a hex escape swallows any following letters a to f; here n, m and
    // u end it.
    EXPECT_EQ(p7.GetMineralName(), "\xC5ngstr\xF6m-S\xE4ure ?");
    EXPECT_EQ(p7.GetCommonName(), "S\xE4ure");
}

// The bytes of the database files of a folder.
std::vector<std::pair<std::string, std::string>> DatabaseBytes(const std::string& Folder) {
    return test::FolderFiles(Folder);
}

TEST_F(RelationalSource, FailuresLeaveTheOldDatabaseAsItWas) {
    // An old database in the target folder.
    const std::string cards = config_.Path("Cards/");
    test::WriteGeneratedCards(cards);
    TPDF2Converter first;
    first.SetICDDFolder(cards);
    first.SetDatabaseFolder(target_);
    first.BackupOfExistingUlvarDatabase = false;
    first.Convert();
    // Taken after the first conversion and compared after each failing case, so the cases share
    // one old database and none may leave a change behind for the next.
    const auto before = DatabaseBytes(target_);

    struct Case {
        const char* what;
        std::string dsn;
        std::vector<std::string> changes;
        std::string message;  // empty: the driver's error (an OdbcError)
    };
    const std::string bad = test::OdbcDataSources::Get().SQLite("qv_rdb_badintensity");
    Fill(bad, false, {"update tbl_Spacings set I = 12.5 where ProductID = '900000002'"});
    const std::string negative = test::OdbcDataSources::Get().SQLite("qv_rdb_negative");
    Fill(negative, false, {"update tbl_Xtlpar set XTLVOL = 'n/a' where ProductID = '900000003'"});
    // The cell table decides which patterns exist: with no rows in it the other tables, still
    // filled, yield nothing. The expected message is a separate one, not the general conversion
    // error.
    const std::string empty = test::OdbcDataSources::Get().SQLite("qv_rdb_empty");
    Fill(empty, false, {"delete from tbl_Cellpar"});
    const std::string noTable = test::OdbcDataSources::Get().SQLite("qv_rdb_notable");
    Fill(noTable, false, {"drop table tbl_LitRef_Optical_Data"});
    const std::string noColumn = test::OdbcDataSources::Get().SQLite("qv_rdb_nocolumn");
    Fill(noColumn, false, {"alter table tbl_Full_Comments rename column FullComment to Remarks"});
    const std::string noCellpar = test::OdbcDataSources::Get().SQLite("qv_rdb_nocellpar");
    Fill(noCellpar, false, {"drop table tbl_Cellpar"});
    const Case cases[] = {
        {"unknown data source", "qv_rdb_no_such_source", {}, ""},
        {"a missing cell table", noCellpar, {}, kConversionError},
        {"a missing literature table", noTable, {}, kConversionError},
        {"a missing comment column", noColumn, {}, kConversionError},
        {"tables without patterns", empty, {},
         "The source holds no reference patterns; the existing database is left as it was."},
        {"an intensity that is not an integer", bad, {}, kConversionError},
        {"a cell volume that is not a number", negative, {}, kConversionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register(c.dsn);
        TRDBConverter converter(registry_);
        test::EventLog events;
        events.Wire(converter);
        // Extraction and backup are switched on so that the later failures happen with these steps
        // in play, and the old files have to survive them as well.
        converter.ExtractUserDataOfExistingUlvarDatabase = true;
        converter.SetDatabaseFolder(target_);
        converter.BackupOfExistingUlvarDatabase = true;
        // Handlers are tried in order, so the narrower OdbcError stands first. Only the unknown
        // data source, the one case with an empty message, may end there. ADD_FAILURE does not
        // throw, so even after an unexpected success the files are still compared.
        try {
            converter.ConvertProduct("PDF4");
            ADD_FAILURE() << "converted";
        } catch (const OdbcError& e) {
            EXPECT_TRUE(c.message.empty()) << e.what();
            EXPECT_TRUE(events.events.empty());  // before backup and extraction
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(DatabaseBytes(target_), before);
        for (const auto& entry : fs::directory_iterator(target_))
            if (entry.is_directory()) fs::remove_all(entry.path());  // the backups of the later cases
    }
}

// Every file and folder under Folder with its bytes, by path.
std::vector<std::pair<std::string, std::string>> FolderTree(const std::string& Folder) {
    // Paths are kept relative to the folder, and folders are listed too, with a marker in place of
    // bytes. A backup folder that was created but left empty would thus still show as a
    // difference.
    std::vector<std::pair<std::string, std::string>> tree;
    for (const auto& entry : fs::recursive_directory_iterator(Folder)) {
        const std::string path = fs::relative(entry.path(), Folder).string();
        tree.emplace_back(path, entry.is_regular_file() ? test::ReadFileBytes(entry.path().string()) : "<folder>");
    }
    // Directory iteration has no defined order; without sorting, two equal trees could compare as
    // different.
    std::sort(tree.begin(), tree.end());
    return tree;
}

// An identifier the conversion cannot read (one a set's range selects but that is no code, or one
// no range selects) refuses the source with the identifier named, before the backup, the
// extraction or anything else touches the target folder.
TEST_F(RelationalSource, AnIdentifierThatIsNoCodeRefusesTheSourceAndLeavesTheTargetAlone) {
    const std::string cards = config_.Path("Cards/");
    test::WriteGeneratedCards(cards);
    TPDF2Converter first;
    first.SetICDDFolder(cards);
    first.SetDatabaseFolder(target_);
    first.BackupOfExistingUlvarDatabase = false;
    first.Convert();
    const auto before = FolderTree(target_);

    const char* const tables[] = {"tbl_Cellpar", "Tbl_CFORM_Search", "tbl_Subfile_Index", "tbl_Xtlpar",
                                  "tbl_Spacings", "tbl_Full_Comments", "tbl_LitRef_Primary_Reference"};
    // The pattern with the identifier Old in every table gets New.
    const auto renamed = [&](bool IDNUM, const std::string& Old, const std::string& New) {
        // The identifier has to change in all seven tables. If it changed in the cell table alone,
        // the other rows would be left without their pattern and the case would test something
        // else. The values are put between quotes unescaped, so a case must not contain a single
        // quote.
        const std::string id = IDNUM ? "IDNUM" : "ProductID";
        std::vector<std::string> changes;
        for (const char* t : tables)
            changes.push_back(std::string("update ") + t + " set " + id + " = '" + New + "' where " + id + " = '" + Old +
                              "'");
        return changes;
    };
    // The expected message is "The source holds the identifier ", then the quoted identifier, then
    // this tail. It differs between the schemas in the column name and in the number of digits.
    const std::string idnumRule = " in tbl_Cellpar, and an IDNUM must be a PDF number of 6 digits. Nothing was "
                                  "converted; the existing database is left as it was.";
    const std::string productIdRule = " in tbl_Cellpar, and a ProductID must have 9 digits. Nothing was converted; "
                                      "the existing database is left as it was.";
    struct Case {
        bool idnum;
        std::string identifier;  // the second pattern's
        std::string named;
    };
    // The ranges compare text, not numbers: "01000200" and "01002" both sort between "010000" and
    // "019999" and are selected in spite of their length. A leading blank or a hyphen in third
    // place sorts before the digit 0, and the empty text before anything else, so such rows would
    // be passed over silently if the ranges were the only check.
    const Case cases[] = {
        {true, "01000200", "\"01000200\""},  // too long: a set's range selects it
        {true, "01002", "\"01002\""},        // too short: selected too
        {true, "01000x", "\"01000x\""},
        {true, "0100 2", "\"0100 2\""},
        {true, "010002 ", "\"010002 \""},
        {true, " 10002", "\" 10002\""},      // no range selects it
        {true, "01-0002", "\"01-0002\""},    // the hyphen form sorts before "010000"
        {true, "", "\"\""},
        {false, "90000002", "\"90000002\""},
        {false, "9000000020", "\"9000000020\""},
        {false, "90-000-0002", "\"90-000-0002\""},
        {false, "90000000A", "\"90000000A\""},
    };
    // Numbers the data sources, qv_rdb_id0 to qv_rdb_id11, so that each case fills tables of its
    // own.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.identifier + "\"");
        const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_rdb_id" + std::to_string(n++));
        Fill(dsn, c.idnum, renamed(c.idnum, c.idnum ? "010002" : "900000002", c.identifier));
        Register(dsn);
        TRDBConverter converter(registry_);
        test::EventLog events;
        events.Wire(converter);
        converter.SetDatabaseFolder(target_);
        // Backup and extraction are requested so that their events could appear in the log; the
        // empty log below proves that the refusal comes before them.
        converter.BackupOfExistingUlvarDatabase = true;
        converter.ExtractUserDataOfExistingUlvarDatabase = true;
        try {
            converter.ConvertProduct("PDF4");
            ADD_FAILURE() << "converted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), "The source holds the identifier " + c.named + (c.idnum ? idnumRule : productIdRule));
        }
        EXPECT_TRUE(events.events.empty());
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print the binary contents of the
        // files on a failure.
        EXPECT_TRUE(FolderTree(target_) == before);
    }

    // A pattern without identifier: the table is made again without its "not null".
    const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_rdb_id_null");
    // In SQLite "create table as select" copies columns and rows but no constraints, so the remade
    // table accepts a NULL identifier next to the valid rows.
    Fill(dsn, true, {"create table Cellpar2 as select * from tbl_Cellpar", "drop table tbl_Cellpar",
                     "alter table Cellpar2 rename to tbl_Cellpar", "insert into tbl_Cellpar (IDNUM, A) values (NULL, 5)"});
    Register(dsn);
    TRDBConverter converter(registry_);
    converter.SetDatabaseFolder(target_);
    try {
        converter.ConvertProduct("PDF4");
        ADD_FAILURE() << "converted";
    } catch (const Exception& e) {
        // NULL is named without quotes, which keeps it apart from the empty identifier, shown as a
        // pair of quotes.
        EXPECT_EQ(e.what(), "The source holds the identifier NULL" + idnumRule);
    }
    EXPECT_TRUE(FolderTree(target_) == before);
}

// The journal list is read from the source while the user data are saved: a source without one
// fails with its own error, which is not put down to the existing database.
TEST_F(RelationalSource, ASourceWithoutJournalListIsNotBlamedOnTheUserData) {
    const std::string cards = config_.Path("Cards/");
    test::WriteGeneratedCards(cards);
    TPDF2Converter first;
    first.SetICDDFolder(cards);
    first.SetDatabaseFolder(target_);
    first.Convert();
    const auto before = DatabaseBytes(target_);
    const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_rdb_nocodens");
    Fill(dsn, false, {"drop table tbl_Codens"});
    Register(dsn);
    TRDBConverter converter(registry_);
    // Without extraction the journal list would not be read during the saving of user data, which
    // is the step under test. The Convert helper leaves this option as set here.
    converter.ExtractUserDataOfExistingUlvarDatabase = true;
    try {
        Convert(converter);
        ADD_FAILURE() << "converted";
    } catch (const OdbcError& e) {
        // The driver's own error must come through with the table named in it, unlike a missing
        // literature or comment table, which is reported with the general conversion error.
        EXPECT_NE(std::string(e.what()).find("tbl_Codens"), std::string::npos) << e.what();
    }
    EXPECT_EQ(DatabaseBytes(target_), before);
}

TEST_F(RelationalSource, AStopEndsWithAShorterCompleteDatabase) {
    const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_rdb_productid");
    Fill(dsn, false);
    Register(dsn);
    TRDBConverter converter(registry_);
    int seen = 0;
    // The abort is requested from within the conversion, at the tenth pattern message. That
    // pattern is still stored, so the database below holds exactly 10, can be opened as usual, and
    // the current set is reported as finished.
    converter.OnProcessPatternMsg = [&](const std::string&) {
        if (++seen == 10) converter.SetAbort(true);
    };
    std::vector<std::string> status;
    Convert(converter, &status);
    TReferenceDatabase db;
    db.SetDatabaseName(target_);
    EXPECT_EQ(db.GetNoOfPatterns(), 10);
    EXPECT_EQ(status.back(), "Finished conversion of set 90-000");  // no further set is checked
}

// The PostgreSQL server of scripts/test (or any named by QV_PGHOST).
TEST_F(RelationalSource, PostgresGivesTheSameFilesAsSQLite) {
    QV_REQUIRE_POSTGRES_OR_SKIP();
    const std::string user = test::OdbcDataSources::PostgresUser();
    const std::string pg = test::OdbcDataSources::Get().Postgres();
    Fill(pg, false, {}, user);
    Register(pg, user);
    TRDBConverter fromPostgres(registry_);
    std::vector<std::string> pgStatus;
    Convert(fromPostgres, &pgStatus);
    EXPECT_FALSE(fromPostgres.UsesIDNUMSchema());
    // Read before target_ is changed below, while it still names the folder of the PostgreSQL
    // conversion.
    const auto pgFiles = DatabaseBytes(target_);

    const std::string lite = test::OdbcDataSources::Get().SQLite("qv_rdb_productid");
    Fill(lite, false);
    Register(lite);
    // Convert takes its folder from target_, so the new path keeps the second conversion from
    // replacing the first one's files. Register has already pointed "PDF4" to the SQLite source.
    target_ = config_.Path("FromSQLite/");
    TRDBConverter fromSQLite(registry_);
    std::vector<std::string> liteStatus;
    Convert(fromSQLite, &liteStatus);
    EXPECT_EQ(pgStatus, liteStatus);
    EXPECT_EQ(fromPostgres.StatementCount(), fromSQLite.StatementCount());
    const auto liteFiles = DatabaseBytes(target_);
    // The loop indexes both lists by one counter, so a differing number of files has to end the
    // test here.
    ASSERT_EQ(pgFiles.size(), liteFiles.size());
    for (std::size_t i = 0; i < pgFiles.size(); ++i) {
        EXPECT_EQ(pgFiles[i].first, liteFiles[i].first);
        EXPECT_TRUE(pgFiles[i].second == liteFiles[i].second) << pgFiles[i].first;
    }
}

TEST_F(RelationalSource, PostgresRefusesAnUnknownUserBeforeAnythingChanges) {
    QV_REQUIRE_POSTGRES_OR_SKIP();
    const std::string pg = test::OdbcDataSources::Get().Postgres();
    Register(pg, "qv_no_such_user");
    TRDBConverter converter(registry_);
    test::EventLog events;
    events.Wire(converter);
    converter.SetDatabaseFolder(target_);
    EXPECT_THROW(converter.ConvertProduct("PDF4"), OdbcError);
    EXPECT_TRUE(events.events.empty());
    // Stricter than in the tests with an old database: a connection that fails must not even
    // create the target folder.
    EXPECT_FALSE(fs::exists(target_));
}

}  // namespace
}  // namespace qv
