#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/Elements.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

TElementSet SetOf(std::initializer_list<int> numbers) {
    TElementSet s;
    for (int z : numbers) s.set(static_cast<std::size_t>(z));
    return s;
}

TEST(ElementTables, SymbolsByAtomicNumber) {
    EXPECT_EQ(ElementSymbol(0), "?");
    EXPECT_EQ(ElementSymbol(1), "H");
    EXPECT_EQ(ElementSymbol(26), "Fe");
    EXPECT_EQ(ElementSymbol(103), "Lr");
    for (int z = 104; z <= 107; ++z) EXPECT_EQ(ElementSymbol(z), "?") << z;
    EXPECT_EQ(ElementSymbol(108), "D");
    EXPECT_EQ(ElementSymbol(109), "T");
    EXPECT_EQ(ElementSymbol(110), "Ln");
    EXPECT_EQ(ElementSymbol(111), "A");
    EXPECT_EQ(ElementSymbol(112), "?");
    EXPECT_EQ(ElementSymbol(-1), "?");
}

TEST(ElementTables, LookupAndGroupTablesHoldEveryElementOnce) {
    EXPECT_EQ(ElementLookupSymbol(0), "D");
    EXPECT_EQ(ElementLookupSymbol(1), "T");
    for (int z = 1; z <= 103; ++z) EXPECT_EQ(ElementLookupSymbol(z + 1), ElementSymbol(z)) << z;
    EXPECT_EQ(ElementLookupSymbol(105), "");

    // The group-ordered table is a permutation of H..Lr, D, T in upper case.
    std::set<std::string> expected{"D", "T"};
    for (int z = 1; z <= 103; ++z) expected.insert(UpperCase(ElementSymbol(z)));
    std::set<std::string> byGroup;
    for (std::string_view s : kElementSymbolsByGroup) byGroup.insert(std::string(s));
    EXPECT_EQ(byGroup, expected);
    EXPECT_EQ(ElementSymbolByGroup(0), "H");
    EXPECT_EQ(ElementSymbolByGroup(7), "BE");
    EXPECT_EQ(ElementSymbolByGroup(104), "T");
    EXPECT_EQ(ElementSymbolByGroup(105), "");
}

TEST(ElementSets, TextFormsListMembersInAtomicNumberOrder) {
    const TElementSet s = SetOf({20, 8, 6});
    EXPECT_EQ(ElementSetToSymbolList(s), "C, O, Ca");
    EXPECT_EQ(ElementSetToStr(s), "C,O,Ca");
    EXPECT_EQ(ElementSetToNumberStr(s), "6,8,20");
    EXPECT_EQ(ElementSetCount(s), 3);
    EXPECT_EQ(ElementSetToSymbolList(SetOf({1, 105, 108, 111})), "H, ?, D, A");
    EXPECT_EQ(ElementSetToSymbolList(TElementSet()), "");
    EXPECT_EQ(ElementSetToNumberStr(TElementSet()), "");
    EXPECT_EQ(ElementSetCount(TElementSet()), 0);
}

TEST(ElementSets, NumberStrToElementSet) {
    EXPECT_EQ(NumberStrToElementSet("1,26,200"), SetOf({1, 26}));
    EXPECT_EQ(NumberStrToElementSet("111,-1,112,0"), SetOf({0, 111}));
    EXPECT_EQ(NumberStrToElementSet(""), TElementSet());
    EXPECT_EQ(NumberStrToElementSet("6, 8,"), SetOf({6, 8}));
    TElementSet all;
    all.set();
    EXPECT_EQ(NumberStrToElementSet(ElementSetToNumberStr(all)), all);
    try {
        NumberStrToElementSet("1,Fe");
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'Fe' is not a valid integer value");
    }
    EXPECT_THROW(NumberStrToElementSet("1,,2"), ConvertError);
}

TEST(Formulas, ElementsOfValidFormulas) {
    const std::pair<std::string, std::string> cases[] = {
        {"CaCO3", "C, O, Ca"},
        {"Fe2O3", "O, Fe"},
        {"(H2O)n", "H, O"},
        {"[Cu(NH3)4]SO4.H2O", "H, N, O, S, Cu"},
        {"Ca1-xSrxTiO3", "O, Ca, Ti, Sr"},
        {"Fe3+ O2-", "O, Fe"},
        {"Si$ab O2", "O, Si"},     // "$" and the two characters after it are dropped
        {"  ", ""},
        {"", ""},
        {"D2O", "O, D"},
        {"CuSO4*5H2O", "H, O, S, Cu"},      // hydrates: "*" or the middle dot
        {"CuSO4\xB7" "5H2O", "H, O, S, Cu"},
    };
    for (const auto& [formula, elements] : cases) {
        RecordingNotifier rec;
        ScopedThreadNotifier install(rec);
        bool error = true;
        EXPECT_EQ(ElementsOfFormula(formula, error), elements) << formula;
        EXPECT_FALSE(error) << formula;
        EXPECT_TRUE(rec.Empty()) << formula;
    }
}

TEST(Formulas, UnknownSymbolsWarnAndParsingGoesOn) {
    RecordingNotifier rec;
    ScopedThreadNotifier install(rec);
    bool error = false;
    EXPECT_EQ(ElementsOfFormula("Ab2", error), "");
    EXPECT_TRUE(error);
    const auto warnings = rec.Messages(MsgKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "\"Ab\" isn't a correct element code.");
    EXPECT_EQ(warnings[0].buttons, static_cast<MsgButtons>(mbOK));

    rec.Clear();
    EXPECT_EQ(ElementsOfFormula("AbFe2 fe Q3O", error), "O, Fe");
    EXPECT_TRUE(error);
    EXPECT_EQ(rec.MessageTexts(), (std::vector<std::string>{"\"Ab\" isn't a correct element code.",
                                                             "\"fe\" isn't a correct element code.",
                                                             "\"Q\" isn't a correct element code."}));
}

TEST(Symbols, IsElementSymbol) {
    const std::pair<std::string, bool> cases[] = {
        {"Cl", true}, {"cl", true},  {"CL", true}, {"Fe3", true}, {"T", true},  {"D", true}, {" K", true},
        {"Xx", false}, {"Ln", false}, {"A", false}, {"", false},   {"?", false}, {"Q", false},
    };
    for (const auto& [symbol, is] : cases) EXPECT_EQ(IsElementSymbol(symbol), is) << symbol;
}

TEST(Symbols, ElementSymbolToAtomicNumber) {
    const std::pair<std::string, int> cases[] = {
        {" fe ", 26}, {"Fe", 26}, {"D", 1},   {"T", 1},    {"h", 1},    {"HE", 2},   {"Lr", 103},
        {"", -99},    {"Ln", -99}, {"A", -99}, {"Feo", -99}, {"Fe  x", 26}, {"?", -99},
    };
    for (const auto& [symbol, z] : cases) EXPECT_EQ(ElementSymbolToAtomicNumber(symbol), z) << symbol;
}

}  // namespace
}  // namespace qv
