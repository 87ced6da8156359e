#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorText.h"

#include "core/DocumentRecords.h"
#include "refdb/ReferencePattern.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

int g_freed = 0;
void (*g_destroy)(TReferencePattern*) = nullptr;

// A pattern whose release is counted (and then done by the library's own deleter).
ReferencePatternPtr CountedPattern() {
    ReferencePatternPtr p = NewReferencePattern();
    g_destroy = p.get_deleter().destroy;
    p.get_deleter().destroy = [](TReferencePattern* pattern) {
        ++g_freed;
        g_destroy(pattern);
    };
    return p;
}

TEST(AcceptedPatternOwnership, EntriesFreeTheirPatternsWhenRemoved) {
    g_freed = 0;
    {
        TSearchParameter list;
        for (int n = 0; n < 3; ++n) {
            TAcceptedPattern entry;
            entry.OrderNumber = NextPatternOrderNumber(list);
            entry.Pattern = CountedPattern();
            list.Patterns.push_back(std::move(entry));  // moving hands the pattern on
        }
        EXPECT_EQ(g_freed, 0);
        list.Patterns.erase(list.Patterns.begin() + 1);
        EXPECT_EQ(g_freed, 1);
        ASSERT_NE(list.Patterns[1].Pattern, nullptr);
        EXPECT_EQ(list.Patterns[1].OrderNumber, 2);

        TSearchParameter moved = std::move(list);
        EXPECT_EQ(g_freed, 1);
        EXPECT_EQ(moved.Patterns.size(), 2u);
    }
    EXPECT_EQ(g_freed, 3);
}

}  // namespace
}  // namespace qv

// ---- The pattern record and its fields ---------------------------------------------------------

#include <cstring>

#include "core/Errors.h"

namespace qv {
namespace {

std::int32_t I32At(const TReferencePattern& p, std::size_t at) {
    const auto& r = p.GetRecord();
    return static_cast<std::int32_t>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) | (static_cast<std::uint32_t>(r[at + 3]) << 24));
}
std::int16_t I16At(const TReferencePattern& p, std::size_t at) {
    const auto& r = p.GetRecord();
    return static_cast<std::int16_t>(r[at] | (r[at + 1] << 8));
}
float F32At(const TReferencePattern& p, std::size_t at) {
    const std::uint32_t u = static_cast<std::uint32_t>(I32At(p, at));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

TEST(PatternRecord, FieldsSitAtTheirOffsetsInLittleEndianOrder) {
    TReferencePattern p;
    p.SetReferenceCode("00-002-0318");
    p.SetRecordNumber(0x01020304);
    p.SetStatusFlags(0x0A0B);
    p.SetQualityMark(5);
    p.SetRIRValue(1.5f);
    p.SetA(4.75f);
    p.SetGamma(120);
    p.SetCrystalSystemByLetter('H');
    p.SetSpaceGroup("P 63 m c");
    p.SetSpaceGroupNumber(186);
    p.SetEmpiricalFormula("Al2 O3");
    p.AddLine(2.0f, 300, 1, 0, -2);
    p.AddLine(3.5f, 1000, -128, -128, -128);
    p.UpdateMaxIntensity();

    const auto& r = p.GetRecord();
    EXPECT_EQ(r.size(), 3310u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()), 9), "000020318");
    EXPECT_EQ(I32At(p, 9), 0x01020304);
    EXPECT_EQ(r[9], 0x04);  // little-endian
    EXPECT_EQ(I16At(p, 17), 0x0A0B);
    EXPECT_EQ(r[19], 5);
    EXPECT_FLOAT_EQ(F32At(p, 44), 1.5f);
    EXPECT_FLOAT_EQ(F32At(p, 48), 4.75f);
    EXPECT_FLOAT_EQ(F32At(p, 68), 120.0f);
    EXPECT_EQ(r[72], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 73)), "P 63 m c");
    EXPECT_EQ(I32At(p, 83), 186);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 792)), "Al2 O3");
    EXPECT_EQ(r[859], 2);
    EXPECT_FLOAT_EQ(F32At(p, 860), 2.0f);
    EXPECT_FLOAT_EQ(F32At(p, 864), 3.5f);
    EXPECT_EQ(I16At(p, 1676), 300);
    EXPECT_EQ(I16At(p, 1678), 1000);
    EXPECT_EQ(I16At(p, 2900), -2);
    EXPECT_EQ(I16At(p, 2084 + 2), -128);
    EXPECT_EQ(I16At(p, 3308), 1000);

    // A copy through the raw record reads back every field.
    TReferencePattern q;
    q.SetRecord(r);
    EXPECT_EQ(q.GetReferenceCode(), "00-002-0318");
    EXPECT_EQ(q.GetPDFNumber(), 20318);
    EXPECT_EQ(q.GetSpaceGroup(), "P 63 m c");
    EXPECT_EQ(q.GetL(0), -2);
    EXPECT_EQ(q.GetRecord(), r);
}

TEST(PatternRecord, ReferenceCodes) {
    TReferencePattern p;
    p.SetReferenceCode("123456789");
    EXPECT_EQ(p.GetReferenceCode(), "12-345-6789");
    p.SetReferenceCode("AB12345CD");
    EXPECT_EQ(p.GetReferenceCode(), "AB12345CD");
    EXPECT_EQ(p.GetPDFNumber(), -1);
    EXPECT_THROW(p.SetReferenceCode("1234567890"), AssertionFailure);
    // Eleven characters without the two hyphens in place do not fit the nine-character field.
    EXPECT_EQ(test::ErrorText([&] { p.SetReferenceCode("12345678901"); }),
              "The actual length of the string (11) is larger than the allowed length (9).");
    EXPECT_EQ(p.GetReferenceCode(), "AB12345CD");
    try {
        p.SetReferenceCode("12345");
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "Length of the reference code should be 9 or 11 (with 2 \"-\")");
    }
    EXPECT_EQ(test::ErrorText([&] { p.SetSpaceGroup("P 1 21/c 1 x"); }),
              "The actual length of the string (12) is larger than the allowed length (10).");
}

TEST(PatternLines, AddSortAndRelativeIntensity) {
    TReferencePattern p;
    p.AddLine(2.5f, 40, 1, 1, 1);
    p.AddLine(3.1f, 100, 1, 0, 0);
    p.AddLine(1.2f, 40, 2, 2, 2);
    p.AddLine(2.5f, 70, 9, 9, 9);  // same d: the larger intensity, h k l kept
    p.AddLine(2.5f, 10, 8, 8, 8);
    ASSERT_EQ(p.GetNoOfLines(), 3);
    EXPECT_EQ(p.GetIntensity(0), 70);
    EXPECT_EQ(p.GetH(0), 1);

    p.SortLinesByIntensity();
    EXPECT_FLOAT_EQ(p.GetDValue(0), 3.1f);
    EXPECT_FLOAT_EQ(p.GetDValue(1), 2.5f);
    EXPECT_FLOAT_EQ(p.GetDValue(2), 1.2f);
    p.AddLine(4.0f, 40, 3, 3, 3);  // ties of intensity go by decreasing d
    p.SortLinesByIntensity();
    EXPECT_FLOAT_EQ(p.GetDValue(2), 4.0f);
    EXPECT_FLOAT_EQ(p.GetDValue(3), 1.2f);
    p.SortLinesByD();
    const float d[] = {4.0f, 3.1f, 2.5f, 1.2f};
    const int h[] = {3, 1, 1, 2}, k[] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {  // every line keeps its own indices
        EXPECT_FLOAT_EQ(p.GetDValue(i), d[i]);
        EXPECT_EQ(p.GetH(i), h[i]);
        EXPECT_EQ(p.GetK(i), k[i]);
        EXPECT_EQ(p.GetL(i), k[i]);
    }
    EXPECT_FLOAT_EQ(p.GetRelativeIntensity(1), 0.0f);  // largest intensity not yet updated
    p.UpdateMaxIntensity();
    EXPECT_FLOAT_EQ(p.GetRelativeIntensity(1), 100.0f);
    EXPECT_FLOAT_EQ(p.GetRelativeIntensity(0), 40.0f);
    EXPECT_FLOAT_EQ(p.GetMaxDValue(), 4.0f);
    EXPECT_FLOAT_EQ(p.GetMinDValue(), 1.2f);
    EXPECT_EQ(test::ErrorText([&] { p.GetDValue(4); }), "Invalid index");
    EXPECT_EQ(test::ErrorText([&] { p.GetRelativeIntensity(-1); }), "Invalid Index");

    TReferencePattern empty;
    EXPECT_FLOAT_EQ(empty.GetMaxDValue(), -1.0f);
    EXPECT_FLOAT_EQ(empty.GetMinDValue(), 1000000.0f);
}

TEST(PatternLines, AtMost204) {
    TReferencePattern p;
    for (int i = 0; i < 204; ++i) p.AddLine(1.0f + 0.01f * static_cast<float>(i), 10, 0, 0, 0);
    EXPECT_EQ(p.GetNoOfLines(), 204);
    EXPECT_EQ(test::ErrorText([&] { p.AddLine(9.0f, 10, 0, 0, 0); }),
              "The pattern already contains the maximum number of lines (204).");
    p.AddLine(1.0f, 50, 0, 0, 0);  // an existing d is still merged
    EXPECT_EQ(p.GetIntensity(0), 50);
}

TEST(PatternNames, KindsOrderAndLimits) {
    TReferencePattern p;
    p.SetCommonName("quartz low");
    p.SetMineralName("Quartz");
    p.AddCompoundNameOfKind("Silicon Oxide", 4);
    p.SetMineralName("  Quartz alpha ");
    ASSERT_EQ(p.GetNoOfCompoundNames(), 3);
    EXPECT_EQ(p.GetCompoundNameText(0), "quartz low");
    EXPECT_EQ(p.GetCompoundNameText(1), "Quartz alpha");
    EXPECT_EQ(p.GetCompoundNameKindLetter(1), 'M');
    EXPECT_EQ(p.GetCompoundNameText(2), "Silicon Oxide");
    EXPECT_EQ(p.GetChemicalName(), "Silicon Oxide");
    EXPECT_EQ(p.GetCompoundName(), "quartz low");

    TPreferencesForReferenceDatabase prefs;
    prefs.SetNameKind(0, 4);
    p.SetPreferences(&prefs);
    EXPECT_EQ(p.GetCompoundName(), "Silicon Oxide");
    EXPECT_EQ(test::ErrorText([&] { prefs.GetNameKind(8); }), "Invalid index");

    p.AddCompoundName("x", 'Q');  // an unknown letter becomes "?"
    EXPECT_EQ(p.GetOtherName(), "x");
    p.AddCompoundName("y", 'Z');
    EXPECT_EQ(test::ErrorText([&] { p.AddCompoundName("z", 'C'); }),
              "The maximum number (5) of names is already used.\r\nYou cannot add a new compound name.");

    TReferencePattern q;
    q.AddCompoundName(std::string(250, 'a'), 'C');
    EXPECT_EQ(test::ErrorText([&] { q.AddCompoundName(std::string(150, 'b'), 'M'); }),
              "The total length of the compound names is too large.\n\rYou cannot Add the new compound Name.");
    q.AddCompoundName(std::string(149, 'b'), 'M');  // exactly fills the 400 characters
    EXPECT_EQ(q.GetMineralName(), std::string(149, 'b'));
    EXPECT_THROW(q.SetMineralName(std::string(150, 'c')), Exception);
    EXPECT_EQ(q.GetMineralName(), std::string(149, 'b'));  // a refused call changes nothing
}

TEST(PatternFormulas, FirstAndSecond) {
    TReferencePattern p;
    p.SetChemicalFormula("Fe2O3");
    EXPECT_EQ(p.GetNoOfFormulas(), 1);
    EXPECT_EQ(p.GetSecondChemicalFormula(), "");
    p.SetSecondChemicalFormula("FeO");
    EXPECT_EQ(p.GetNoOfFormulas(), 2);
    p.SetChemicalFormula("Fe3O4");  // the second formula moves behind the longer first
    EXPECT_EQ(p.GetChemicalFormula(), "Fe3O4");
    EXPECT_EQ(p.GetSecondChemicalFormula(), "FeO");
}

TEST(PatternCell, SettersRefuseNegativeValues) {
    TReferencePattern p;
    const struct {
        void (TReferencePattern::*set)(float);
        const char* message;
    } cases[] = {
        {&TReferencePattern::SetA, "The lattice constant a must be larger than 0.0"},
        {&TReferencePattern::SetB, "The lattice constant b must be larger than 0.0"},
        {&TReferencePattern::SetC, "The lattice constant c must be larger than 0.0"},
        {&TReferencePattern::SetAlpha, "The angle alpha must be larger than 0.0"},
        {&TReferencePattern::SetBeta, "The angle beta must be larger than 0.0"},
        {&TReferencePattern::SetGamma, "The angle gamma must be larger than 0.0"},
        {&TReferencePattern::SetCellVolume, "The volume of the cell must be larger than zero"},
        {&TReferencePattern::SetRIRValue, "The RIR value must be larger than 0.0"},
        {&TReferencePattern::SetRIR, "The RIR value must be larger than 0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::ErrorText([&] { (p.*c.set)(-1); }), c.message);
        EXPECT_EQ(test::ErrorText([&] { (p.*c.set)(0); }), "<no error>");
    }
    p.SetRIR(2.5f);  // a pattern without database: stored, marked as edited
    EXPECT_FLOAT_EQ(p.GetRIR(), 2.5f);
    EXPECT_EQ(p.GetStatusFlags() & 4u, 4u);
    p.SetCrystalSystemByLetter('Q');
    EXPECT_EQ(p.GetCrystalSystem(), 0);
    EXPECT_EQ(CrystalSystemName(7), "Cubic");
}

TEST(PatternElements, FromFormulas) {
    const struct {
        const char* formula;
        std::vector<int> elements;
    } cases[] = {{"Fe2O3", {8, 26}},
                 {"Ca(OH)2", {1, 8, 20}},
                 {"Cb", {}},
                 {"CaCO3 n", {6, 8, 20}},
                 {"K0.5Na0.5AlSi3O8", {8, 11, 13, 14, 19}},
                 {"$AB Si", {14}},
                 {"Xq Si", {14}}};
    for (const auto& c : cases) {
        TReferencePattern p;
        p.SetReferenceCode("010000001");
        p.AddElementsOfFormula(c.formula);
        TElementSet expected;
        for (int n : c.elements) expected.set(static_cast<std::size_t>(n));
        EXPECT_EQ(p.GetElements(), expected) << c.formula;
    }
    TReferencePattern p;
    p.SetReferenceCode("01-000-0001");
    EXPECT_EQ(test::ErrorText([&] { p.AddElement("Xq"); }),
              "Reference pattern: 01-000-0001: \"Xq\" isn't a correct element code.");
    EXPECT_EQ(test::ErrorText([&] { p.AddElement("?"); }),
              "Reference pattern: 01-000-0001: \"?\" isn't a correct element code.");
    p.SetReferenceCode("00-002-0318");  // a pattern known for odd symbols
    EXPECT_EQ(test::ErrorText([&] { p.AddElement("Xq"); }), "<no error>");
    p.AddElement("D");
    EXPECT_TRUE(p.GetElements()[108]);
}

TEST(PatternSubfiles, ByCodePrefix) {
    TReferencePattern p;
    p.AddSubfile(" cem ", nullptr);
    EXPECT_EQ(p.GetSubfiles(), 1 << 4);
    p.AddSubfile("C", nullptr);  // the first entry that begins with C
    EXPECT_EQ(p.GetSubfiles(), 1 << 4);
    p.AddSubfile("", nullptr);
    p.SetSubfileAlloy(true);
    p.SetSubfileInorganic(true);
    p.SetSubfileInorganic(false);
    EXPECT_EQ(p.GetSubfiles(), (1 << 4) | (1 << 3));
    EXPECT_EQ(test::ErrorText([&] { p.AddSubfile("qq", nullptr); }),
              "\"qq\" is not recognized as a valid code for a subfile.");
}

TEST(PatternComments, StoredInCodedLines) {
    TReferencePattern p;
    std::string text;
    for (int i = 0; i < 15; ++i) text += "word" + std::to_string(i % 10) + "xxxx ";  // 150 characters
    text = text.substr(0, 150);
    p.SetComment("AD", text);
    const auto& lines = p.GetComments();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 70u);
    EXPECT_EQ(lines[0].substr(67), "ADC");
    EXPECT_EQ(lines[1].substr(67), "ADC");
    EXPECT_EQ(lines[2].substr(67), "AD");
    EXPECT_EQ(p.GetComment("AD"), Trim(text));

    // The text may hold its own code letters before column 68.
    p.SetColor("CL red CL");
    EXPECT_EQ(p.GetColor(), "CL red CL");
    p.SetColor("blue");
    EXPECT_EQ(p.GetColor(), "blue");
    EXPECT_EQ(p.GetComments().size(), 4u);

    // General comments: setting one twice leaves one, also once read back without trailing blanks.
    p.SetComment("  ", "first");
    p.SetComment("  ", "second");
    EXPECT_EQ(p.GetComment("  "), "second");
    std::vector<std::string> trimmed;
    for (const std::string& line : p.GetComments()) trimmed.push_back(TrimRight(line));
    p.SetComments(trimmed);
    p.SetComment("  ", "third");
    EXPECT_EQ(p.GetComment("  "), "third");
    EXPECT_EQ(p.GetComment("AD"), Trim(text));

    p.SetComment("DB", "Delete: replaced by 01-000-0002");
    EXPECT_EQ(p.GetCommentOfCode("DB"), "replaced by 01-000-0002");
    EXPECT_EQ(test::ErrorText([&] { p.SetComment("XX", std::string(80, 'x')); }),
              "Can not store property " + std::string(80, 'x') + ".");
}

TEST(PatternLiterature, PrimaryEntry) {
    TReferencePattern p;
    std::string line1 = "JACGAR  21  182 1988 Will, G., Bellotto, M., Parrish, W.";
    line1.resize(67, ' ');
    line1 += "  C";
    std::string line2 = std::string(21, ' ') + "Hart, M.";
    p.SetLiterature({line1, line2});
    std::string journal, authors, year, page, volume;
    ASSERT_TRUE(p.GetLiteratureEntry("  ", journal, authors, year, page, volume));
    EXPECT_EQ(journal, "");  // no database: the coden is not resolved
    EXPECT_EQ(volume, "21");
    EXPECT_EQ(page, "182");
    EXPECT_EQ(year, "1988");
    EXPECT_EQ(authors, "Will, G., Bellotto, M., Parrish, W. Hart, M.");
    EXPECT_EQ(p.GetAuthor(), authors);
    EXPECT_FALSE(p.GetLiteratureEntry("XX", journal, authors, year, page, volume));
}

}  // namespace
}  // namespace qv
