// The PDF-2 card converter: how each card type fills a pattern, the reading of the card file
// (groups, the last card, line ends), the codens and the subfile list, its errors, and the
// generated card files of data/refdata converted and searched.
#include "refdb/PDF2Converter.h"
#include "core/SettingsStore.h"

#include <array>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/EnginePeaks.h"
#include "../common/ExpectRaises.h"
#include "../common/WorkContexts.h"
#include "ConverterFixture.h"
#include "SearchMatchDocument.h"
#include "core/Errors.h"
#include "core/UserSettings.h"
#include "formats/BinaryScanFile.h"
#include "refdb/ReferencePattern.h"
#include "refdb/SearchMatch.h"
#include "treatments/BatchManager.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::Card;

const std::string kError = "Error while converting the ICDD reference database.";

// The first card of a group with the code in columns 56-64.
std::string First(char Type, const std::string& Number, const std::string& Code,
                  std::initializer_list<std::pair<int, std::string>> Fields = {}) {
    std::string c = Card(Type, Number, Fields);
    c.replace(55, 9, Code);
    return c;
}

struct CardCase {
    const char* what;
    std::vector<std::string> cards;
    std::function<void(const TReferencePattern&, const std::vector<std::string>& comments,
                       const std::vector<std::string>& literature)>
        check;
    bool oldNumbering = false;
};

TEST(PDF2Cards, TheMonoclinicAngleIsTheOneThatIsNot90) {
    struct Case {
        std::array<float, 3> given, completed;
    };
    const Case cases[] = {
        {{0, 99.23f, 0}, {90, 99.23f, 90}},       // only the monoclinic angle given
        {{90, 99.23f, 90}, {90, 99.23f, 90}},     // all three given: beta stays
        {{90, 90, 113.6f}, {90, 90, 113.6f}},     // gamma as the monoclinic angle
        {{104.7f, 90, 90}, {104.7f, 90, 90}},
        {{90, 0, 0}, {90, 90, 90}},               // a single 90 is taken as it is
        {{0, 0, 0}, {0, 0, 0}},                   // no angle: nothing to complete
    };
    for (const Case& c : cases) {
        TReferencePattern p;
        p.SetAlpha(c.given[0]), p.SetBeta(c.given[1]), p.SetGamma(c.given[2]);
        CompleteCrystalCell(p, 'M');
        EXPECT_EQ((std::array<float, 3>{p.GetAlpha(), p.GetBeta(), p.GetGamma()}), c.completed)
            << c.given[0] << " " << c.given[1] << " " << c.given[2];
    }
}

TEST(PDF2Cards, EachCardTypeFillsItsFields) {
    const std::string n = "000001";
    const std::vector<CardCase> cases = {
        {"code from columns 56-64, deleted mark in 72",
         {[&] {
             std::string c = First('1', n, "000020318");
             c[71] = 'D';
             return c;
         }()},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_EQ(p.GetReferenceCode(), "00-002-0318");
             EXPECT_EQ(p.GetStatusFlags(), 1u);
         }},
        {"old numbering: the code from columns 73-78",
         {First('1', "750001", "123456789")},
         [](const TReferencePattern& p, auto&, auto&) { EXPECT_EQ(p.GetReferenceCode(), "01-075-0001"); },
         true},
        {"only the first type-3 card",
         {Card('3', n, {{1, "R-3c"}, {12, "167"}, {20, "     6"}, {38, " 3.984"}}),
          Card('3', n, {{1, "P1"}, {12, "  2"}, {20, "     1"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_EQ(p.GetSpaceGroup(), "R-3c");
             EXPECT_EQ(p.GetSpaceGroupNumber(), 167);
             EXPECT_FLOAT_EQ(p.GetZ(), 6);
             EXPECT_FLOAT_EQ(p.GetMeasuredDensity(), -1);  // blank
             EXPECT_FLOAT_EQ(p.GetCalculatedDensity(), 3.984f);
         }},
        {"untrimmed fields: a trailing blank is not a number",
         {Card('3', n, {{12, "5 "}, {20, "6     "}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_EQ(p.GetSpaceGroupNumber(), 0);
             EXPECT_FLOAT_EQ(p.GetZ(), -1);
         }},
        {"type 4: space group only when none, volume blank gives 0",
         {Card('4', n, {{1, "Fm-3m"}}), Card('4', n, {{1, "P1"}, {61, "  160.10"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_EQ(p.GetSpaceGroup(), "Fm-3m");
             EXPECT_FLOAT_EQ(p.GetCellVolume(), 0);
         }},
        {"a name over three cards joins without a blank; a fourth type-6 card starts a new one",
         {Card('6', n, {{1, "Aluminium"}, {69, "N"}, {70, "C"}}), Card('6', n, {{1, " oxi"}, {70, "C"}}),
          Card('6', n, {{1, "de"}}), Card('6', n, {{1, "Corundum"}, {69, "M"}}), Card('7', n, {{1, "Al2O3"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             ASSERT_EQ(p.GetNoOfCompoundNames(), 2);
             EXPECT_EQ(p.GetCompoundNameText(0), "Aluminium oxide");
             EXPECT_EQ(p.GetCompoundNameKindLetter(0), 'N');
             EXPECT_EQ(p.GetMineralName(), "Corundum");
             EXPECT_EQ(p.GetChemicalFormula(), "Al2O3");
         }},
        {"a continuation takes the next card whatever its type",
         {Card('7', n, {{1, "Fe2"}, {70, "C"}}), Card('B', n, {{1, "O3"}}), Card('7', n, {{1, "Fe2O3"}}),
          Card('7', n, {{1, "Fe3O4"}})},
         [](const TReferencePattern& p, auto& comments, auto&) {
             EXPECT_EQ(p.GetChemicalFormula(), "Fe2O3");
             EXPECT_EQ(p.GetSecondChemicalFormula(), "Fe3O4");  // the equal second text is not
             ASSERT_EQ(comments.size(), 1u);                    // the B card is still a comment
         }},
        {"empirical formula: the last text stays",
         {Card('8', n, {{1, "Al2O3"}}), Card('8', n, {{1, "Al4O6"}})},
         [](const TReferencePattern& p, auto&, auto&) { EXPECT_EQ(p.GetEmpiricalFormula(), "Al4O6"); }},
        {"monoclinic with only beta",
         {Card('1', n, {{1, "   5.4000"}, {10, "   6.0000"}, {19, "   7.0000"}, {36, "  97.500"}, {79, "M"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_EQ(p.GetCrystalSystem(), 2);
             EXPECT_FLOAT_EQ(p.GetAlpha(), 90);
             EXPECT_FLOAT_EQ(p.GetBeta(), 97.5f);
             EXPECT_FLOAT_EQ(p.GetGamma(), 90);
             EXPECT_FLOAT_EQ(p.GetC(), 7);
         }},
        {"rhombohedral axes (c blank)",
         {Card('1', n, {{1, "   5.1280"}, {28, "  55.280"}, {79, "R"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_FLOAT_EQ(p.GetB(), 5.128f);
             EXPECT_FLOAT_EQ(p.GetC(), 5.128f);
             EXPECT_FLOAT_EQ(p.GetBeta(), 55.28f);
             EXPECT_FLOAT_EQ(p.GetGamma(), 55.28f);
         }},
        {"rhombohedral on hexagonal axes",
         {Card('1', n, {{1, "   4.7602"}, {19, "  12.9933"}, {79, "R"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_FLOAT_EQ(p.GetB(), 4.7602f);
             EXPECT_FLOAT_EQ(p.GetAlpha(), 90);
             EXPECT_FLOAT_EQ(p.GetGamma(), 120);
         }},
        {"cubic",
         {Card('1', n, {{1, "   5.4630"}, {79, "C"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_FLOAT_EQ(p.GetC(), 5.463f);
             EXPECT_FLOAT_EQ(p.GetGamma(), 90);
             EXPECT_EQ(p.GetCrystalSystem(), 7);
         }},
        {"triclinic keeps what the card gives",
         {Card('1', n, {{1, "   5.0000"}, {28, "  80.000"}, {79, "A"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_FLOAT_EQ(p.GetB(), 0);
             EXPECT_FLOAT_EQ(p.GetAlpha(), 80);
             EXPECT_FLOAT_EQ(p.GetBeta(), 0);
         }},
        {"lines: a blank intensity drops the line, blank indices give -128",
         {Card('I', n,
                {{1, "3.48081"}, {8, " 63"}, {12, "  1"}, {15, "  0"}, {18, "  2"}, {24, "2.55143"}, {47, "2.38010"},
                 {54, " 44"}}),
          Card('I', n, {{1, "1.00000"}, {8, "  5"}, {12, " -1"}, {15, "  1"}, {18, "  x"}}), Card('G', n, {}),
          Card('I', n, {{1, "0.50000"}, {8, " 50"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             ASSERT_EQ(p.GetNoOfLines(), 3);  // the run ends at the G card
             EXPECT_FLOAT_EQ(p.GetDValue(0), 3.48081f);
             EXPECT_EQ(p.GetIntensity(0), 63);
             EXPECT_EQ(p.GetL(0), 2);
             EXPECT_FLOAT_EQ(p.GetDValue(1), 2.3801f);
             EXPECT_EQ(p.GetH(1), -128);
             EXPECT_EQ(p.GetK(1), -128);
             EXPECT_EQ(p.GetH(2), -1);
             EXPECT_EQ(p.GetL(2), -128);  // not an integer
         }},
        {"G card: RIR and quality letters",
         {Card('G', n, {{5, "  2.15"}, {25, "C"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_FLOAT_EQ(p.GetRIR(), 2.15f);
             EXPECT_EQ(p.GetQualityMark(), 5);
         }},
        {"G card: a quality letter outside the nine gives 0",
         {Card('G', n, {{5, "2.15  "}, {25, "?"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_FLOAT_EQ(p.GetRIR(), 0);  // untrimmed: trailing blanks
             EXPECT_EQ(p.GetQualityMark(), 0);
         }},
        {"subfiles of the type-5 run; literature and comments of their runs",
         {Card('5', n, {{1, "I M"}, {6, "CP"}, {10, "CER"}}), Card('5', n, {{1, "O"}, {6, "ZEO"}}),
          Card('9', n, {{1, "AMMIAY  56  782 1971 Robinson"}}), Card('9', n, {{1, "second"}}),
          Card('B', n, {{1, "comment"}, {68, "CL"}})},
         [](const TReferencePattern& p, auto& comments, auto& literature) {
             // I, M (not O: only the run's first card), CER, CP, ZEO
             EXPECT_EQ(p.GetSubfiles(), (1 << 0) | (1 << 2) | (1 << 5) | (1 << 8) | (1 << 20));
             ASSERT_EQ(literature.size(), 2u);
             EXPECT_EQ(literature[0].substr(0, 29), "AMMIAY  56  782 1971 Robinson");
             EXPECT_EQ(literature[0].size(), 70u);
             ASSERT_EQ(comments.size(), 1u);
             EXPECT_EQ(comments[0].substr(67, 2), "CL");
         }},
        {"a group without parsable fields still has its code",
         {First('X', n, "900000007", {{1, "anything"}})},
         [](const TReferencePattern& p, auto&, auto&) {
             EXPECT_EQ(p.GetReferenceCode(), "90-000-0007");
             EXPECT_EQ(p.GetNoOfLines(), 0);
         }},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.what);
        TReferencePattern p;
        std::vector<std::string> comments{"stale"}, literature{"stale"};
        std::vector<std::string> cards = c.cards;
        // A header card of its own unless the case is about the header.
        if (c.cards.front()[55] == ' ' && !c.oldNumbering) cards.insert(cards.begin(), First('0', n, "900000001"));
        TPDF2Converter::ParseCards(cards, c.oldNumbering, p, comments, literature);
        c.check(p, comments, literature);
    }
}

TEST(PDF2Cards, PatternRefusalsRaiseTheirMessage) {
    const std::string n = "000001";
    TReferencePattern p;
    std::vector<std::string> comments, literature;
    auto parse = [&](std::vector<std::string> cards) {
        p.Clear();
        TPDF2Converter::ParseCards(cards, false, p, comments, literature);
    };
    const std::string header = First('0', n, "900000001");
    EXPECT_THROW(parse({header, Card('1', n, {{1, "  -5.0000"}, {79, "C"}})}), Exception);
    EXPECT_THROW(parse({header, Card('4', n, {{61, "   abc"}})}), Exception);
    EXPECT_THROW(parse({header, Card('6', n, {{1, "Name"}, {70, "C"}})}), Exception);  // nothing to continue
    EXPECT_NO_THROW(parse({header, Card('4', n, {{61, "   160.5 "}})}));
}

class PDF2Run : public testing::Test {
protected:
    std::string Source() const { return config_.Path("icdd"); }
    std::string Target() const { return config_.Path("db/"); }
    // A run over the source with the converter as the program sets it up.
    void Run(const std::function<void(TPDF2Converter&)>& Setup = {}) {
        TPDF2Converter c;
        c.SetICDDFolder(Source());
        c.SetDatabaseFolder(Target());
        c.ExtractUserDataOfExistingUlvarDatabase = true;
        if (Setup) Setup(c);
        c.Convert();
    }
    std::vector<std::string> Codes() {
        TReferenceDatabase db;
        db.SetDatabaseName(Target());
        std::vector<std::string> codes;
        for (std::int32_t i = 1; i <= db.GetNoOfPatterns(); ++i) codes.push_back(db.ReadPattern(i).GetReferenceCode());
        return codes;
    }

    test::TempConfig config_;
};

TEST_F(PDF2Run, TheLastCardJoinsItsGroupAndAOneCardLastGroupIsConverted) {
    const std::vector<std::string> two = {First('1', "000001", "900000001", {{1, "   4.0000"}, {79, "C"}}),
                                          Card('I', "000001", {{1, "2.00000"}, {8, "100"}}),
                                          First('1', "000002", "900000002"),
                                          Card('I', "000002", {{1, "3.00000"}, {8, "100"}})};
    test::WriteCards(Source(), two, "");
    Run();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"90-000-0001", "90-000-0002"}));
    {
        TReferenceDatabase db;
        db.SetDatabaseName(Target());
        EXPECT_EQ(db.ReadPattern(2).GetNoOfLines(), 1);  // from the file's last card
    }
    // A line of blanks is no card: it neither ends a group nor makes one.
    std::vector<std::string> spaced = two;
    spaced.insert(spaced.begin() + 1, std::string(80, ' '));
    spaced.push_back("   ");
    test::WriteCards(Source(), spaced, "\n");
    Run();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"90-000-0001", "90-000-0002"}));
    std::vector<std::string> three = two;
    three.push_back(First('I', "000003", "900000003", {{1, "1.50000"}, {8, " 10"}}));
    test::WriteCards(Source(), three, "");
    Run();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"90-000-0001", "90-000-0002", "90-000-0003"}));
    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    EXPECT_EQ(db.ReadPattern(3).GetNoOfLines(), 1);
}

TEST_F(PDF2Run, OldNumberingIsDecidedByTheFirstCard) {
    test::WriteCards(Source(), {Card('1', "020318", {}), First('1', "750001", "900000009")});
    Run();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"00-002-0318", "01-075-0001"}));
}

TEST_F(PDF2Run, RecordsReadAlikeWithAnyLineEnds) {
    // The same generated patterns packed, with LF and with CR LF give the same database.
    std::vector<std::vector<std::pair<std::string, std::string>>> sets;
    for (auto ends : {pdf2cards::LineEnds::None, pdf2cards::LineEnds::LF, pdf2cards::LineEnds::CRLF}) {
        pdf2cards::Options options;
        options.Ends = ends;
        ASSERT_EQ(test::WriteGeneratedCards(Source(), options), 86);
        fs::remove_all(Target());
        Run();
        sets.push_back(test::FolderFiles(Target()));
    }
    // A DOS end-of-file mark after the last record ends the file.
    {
        std::ofstream(Source() + "/PDF2.DAT", std::ios::binary | std::ios::app) << '\x1A';
        fs::remove_all(Target());
        Run();
        sets.push_back(test::FolderFiles(Target()));
    }
    ASSERT_EQ(sets[0].size(), 16u);
    EXPECT_TRUE(sets[0] == sets[1]);
    EXPECT_TRUE(sets[0] == sets[2]);
    EXPECT_TRUE(sets[0] == sets[3]);
}

TEST_F(PDF2Run, CodensAndSubfileListAreWritten) {
    test::WriteCards(Source(), {First('1', "000001", "900000001")});
    test::WriteFileBytes(Source() + "/CODENS.DAT",
                         "ZEKRDZ Z. Kristallogr.  \r\nACCRA9Acta Cryst.\r\nAMMIAY American Mineralogist\r\n"
                         "AB     Short coden\r\n");
    Run();
    EXPECT_EQ(test::ReadFileBytes(Target() + "Codes.PDB"),
              "AB    =Short coden\r\nACCRA9=Acta Cryst.\r\nAMMIAY=American Mineralogist\r\nZEKRDZ=Z. Kristallogr.\r\n");
    const std::string subfiles = test::ReadFileBytes(Target() + "Subfiles.dat");
    EXPECT_EQ(std::count(subfiles.begin(), subfiles.end(), '\n'), 32);
    EXPECT_TRUE(subfiles.starts_with("I=Inorganic\r\nO=Organic\r\n"));
    EXPECT_TRUE(subfiles.ends_with("ION=Ionic Conductors\r\nR09=Reserved 09\r\nR10=Reserved 10\r\nR11=Reserved 11\r\n"));
}

TEST_F(PDF2Run, ErrorsInTheCardsLeaveThePreviousDatabaseAsItWas) {
    // A database of two patterns; the next run meets a bad card in its fifth pattern.
    test::WriteCards(Source(), {First('1', "000001", "900000001"), First('1', "000002", "900000002")});
    Run();
    const auto before = test::FolderFiles(Target());
    struct Bad {
        const char* what;
        std::vector<std::string> cards;
    };
    std::vector<std::string> good;
    for (int i = 1; i <= 4; ++i) good.push_back(First('1', "00000" + std::to_string(i), "90000000" + std::to_string(i)));
    std::vector<std::string> lines205;
    lines205.push_back(First('1', "000005", "900000005"));
    for (int i = 0; i < 205; i += 3) {
        std::string c = Card('I', "000005", {});
        for (int j = 0; j < 3; ++j) {
            const std::string d = "1." + std::to_string(10000 + i + j);  // distinct d-spacings
            c.replace(static_cast<std::size_t>(23 * j), 7, d.substr(0, 7));
            c.replace(static_cast<std::size_t>(23 * j + 7), 3, " 10");
        }
        lines205.push_back(c);
    }
    const std::vector<Bad> bad = {
        {"negative cell edge", {First('1', "000005", "900000005", {{1, "  -4.0000"}, {79, "O"}})}},
        {"a 205th line", lines205},
        {"continuation beyond the group", {First('6', "000005", "900000005", {{1, "Name"}, {70, "C"}})}},
        // Damaged files: each would otherwise give patterns of garbage codes or lose lines unseen.
        {"a card cut short (truncated copy, stray line end)",
         {First('1', "000005", "900000005"), Card('I', "000005", {{1, "2.00000"}, {8, "100"}}).substr(0, 60)}},
        {"a card with control characters", {First('1', "000005", "900000005"), [] {
              std::string c = Card('I', "000005", {{1, "2.00000"}, {8, "100"}});
              c[30] = '\0';
              return c;
          }()}},
        {"a card without a pattern number", {First('1', "000005", "900000005"), Card('I', "      ", {})}},
        {"a group of more cards than any pattern has", [] {
             std::vector<std::string> cards = {First('1', "000005", "900000005")};
             cards.resize(10001, Card('B', "000005", {{1, "comment"}}));
             return cards;
         }()},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        std::vector<std::string> cards = good;
        cards.insert(cards.end(), b.cards.begin(), b.cards.end());
        cards.push_back(First('1', "000006", "900000006"));
        test::WriteCards(Source(), cards);
        int converted = 0;
        test::ExpectRaises(
            [&] {
                Run([&](TPDF2Converter& c) {
                    c.BackupOfExistingUlvarDatabase = false;
                    c.OnProcessPatternMsg = [&](const std::string&) { ++converted; };
                });
            },
            kError);
        EXPECT_EQ(converted, 4);
        EXPECT_TRUE(test::FolderFiles(Target()) == before);
        // Nothing but the database files: no backup, no left-over working folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(Target()), fs::directory_iterator()), 16);
    }
}

TEST_F(PDF2Run, ACardFileWithoutPatternsLeavesThePreviousDatabase) {
    test::WriteCards(Source(), {First('1', "000001", "900000001"), First('1', "000002", "900000002")});
    Run();
    const auto before = test::FolderFiles(Target());
    for (const char* content : {"", "\r\n\r\n", "   \r\n       \n", "\x1A"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(content)));
        test::WriteFileBytes(Source() + "/PDF2.DAT", content);
        test::ExpectRaises([&] { Run(); },
                           "The source holds no reference patterns; the existing database is left as it was.");
        EXPECT_TRUE(test::FolderFiles(Target()) == before);
    }
}

TEST_F(PDF2Run, AnUnreadableCardFileRaisesTheFileSystemsError) {
    test::WriteCards(Source(), {First('1', "000001", "900000001")});
    Run();
    const auto before = test::FolderFiles(Target());
    fs::remove(Source() + "/PDF2.DAT");
    try {
        Run();
        ADD_FAILURE() << "no error";
    } catch (const IOError& e) {
        EXPECT_EQ(e.osCode(), 2);
        EXPECT_NE(std::string(e.what()).find("PDF2.DAT"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(test::FolderFiles(Target()) == before);
    // CODENS.DAT is read by the extraction before anything is built.
    test::WriteCards(Source(), {First('1', "000001", "900000001")});
    fs::remove(Source() + "/CODENS.DAT");
    EXPECT_THROW(Run(), IOError);
    EXPECT_TRUE(test::FolderFiles(Target()) == before);
}

TEST_F(PDF2Run, GeneratedPatternsConvertToASearchableDatabase) {
    pdf2cards::Options options;
    options.ContinuedNames = true;
    options.DeletedPattern = 1;
    ASSERT_EQ(test::WriteGeneratedCards(Source(), options), 86);
    Run();
    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    ASSERT_EQ(db.GetNoOfPatterns(), 86);
    EXPECT_EQ(db.GetDatabaseIdentifier(), "PDF2");
    const TReferencePattern& corundum = db.FindFirstMineralName("Corundum");
    EXPECT_EQ(corundum.GetReferenceCode(), "90-000-0001");
    EXPECT_EQ(corundum.GetChemicalName(), "Aluminium oxide");
    EXPECT_EQ(corundum.GetCrystalSystem(), 6);
    EXPECT_FLOAT_EQ(corundum.GetB(), 4.7602f);
    EXPECT_FLOAT_EQ(corundum.GetGamma(), 120);
    EXPECT_NEAR(corundum.GetCellVolume(), 254.98, 0.01);
    EXPECT_EQ(corundum.GetQualityMark(), 5);
    EXPECT_EQ(corundum.GetJournal(), "Acta Cryst.");
    EXPECT_EQ(db.ReadPattern(2).GetStatusFlags(), 1u);
    // Names spread over cards come back whole.
    EXPECT_EQ(db.FindFirstName("Magnesium hydroxide").GetMineralName(), "Brucite");
    EXPECT_EQ(db.FindFirstJournal("Am. Mineral.").GetNoOfLines() > 0, true);

    // Search-match of the round-robin corundum scan ranks corundum first.
    GetUserSettings().DatabasePath = Target();
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    TMeasurementParameter& scan = runner.FudtScans[0];
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANNAME = std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD";
    TOptional options2;
    InitOptional(options2, GetUserSettings());
    std::int32_t status = -1;
    ImportBinaryScan(scan, options2, UserReaderDefaults(GetUserSettings()), status);
    ASSERT_EQ(status, 0);
    options2.RADIATION = 1.540598f;
    options2.KALPHA2 = 1.544426f;
    options2.KA2KA1RATIO = 0.5f;
    test::SearchMatchDocument document;
    document.options = options2;
    test::AddEnginePeaks(scan, options2, document.peaks);
    test::StoreSearchMatchSet("Converted", [](TPSSearchMatch& set) { set.Identify = true; });
    TSearchMatch driver(nullptr, test::ProgramContext());
    document.Wire(driver, &db);
    test::RecordingObserver axis;
    axis.Prepared = [&](TSearchMatch& d) { d.ScanAxis = runner.FudtScans[0].SCANAXIS; };
    driver.Observer = &axis;
    driver.ScanOrPeaksChanged(scan);
    runner.FOptions = &document.options;
    runner.FPeakTable = &document.peaks;
    runner.FOnSearchMatch = [&](const std::string& setName) { driver.ExecuteBatch(setName); };
    TPSUserBatch batch;
    batch.SetItemCount(1);
    batch.SetItem(0, {"actSearchMatch", "Converted"});
    runner.RunUserBatch(batch);
    ASSERT_FALSE(document.accepted.Patterns.empty());
    EXPECT_EQ(document.accepted.Patterns[0].Pattern->GetMineralName(), "Corundum");
}

}  // namespace
}  // namespace qv
