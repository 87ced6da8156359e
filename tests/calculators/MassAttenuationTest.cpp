// Formulas, the attenuation file, MAC, mixtures and the penetration depth.
#include <gtest/gtest.h>
#include <xraylib.h>

#include <cmath>

#include "../common/TempConfig.h"
#include "DataFiles.h"
#include "calculators/AtomicWeights.h"
#include "calculators/MassAttenuation.h"
#include "core/Notifier.h"

namespace qv::test {
namespace {

// Checks the mass attenuation calculator from text to result: a formula is checked and parsed into
// element entries, weighed, combined with the attenuation record nearest to a wavelength, and
// finally shown as a row or mixed by weight. The pure functions are tested first, then
// TMACCalculatorRules, which keeps rows, weights, anode and mixture between calls. Reference
// values come from xraylib, tabulated molar masses and synthetic records written to a temporary
// folder. The calculator takes wavelengths in angstroms, while GetMuData is called with a tenth of
// that number (0.1540598 for 1.540598).
const std::string kElementDataDir = QV_ELEMENT_DATA_DIR;

// Flattens the parsed entries into one string, in stored order, so that a single comparison covers
// symbols, counts and order. Each entry ends with ", ", the last one too, which is why the
// expected strings do.
std::string Entries(const TParsedFormula& parsed) {
    std::string text;
    for (const TFormulaEntry& e : parsed.Entries) {
        char count[32];
        // %g drops trailing zeros, so whole counts print as "2" and fractional ones as "4.5".
        std::snprintf(count, sizeof count, "%g", e.Count);
        text += e.Symbol + " " + count + ", ";
    }
    return text;
}

// Repeated elements merge into the entry of their first occurrence. In CuSO4*5H2O, O is first met
// in SO4 and totals 4 + 5 = 9, so it stands before H with 2 * 5 = 10. Case separates symbols: "CU"
// is carbon and uranium, "Cu" is copper.
TEST(Formula, ParsedEntries) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ca(OH)2", "Ca 1, O 2, H 2, "},
        {"Al2(SO4)3", "Al 2, S 3, O 12, "},
        {"(SO4)3", "S 3, O 12, "},
        {"Fe2O3", "Fe 2, O 3, "},
        {"SiO2SiO2", "Si 2, O 4, "},
        // Hydrates: the number after "*" multiplies the part that follows (or, closing the
        // formula, the part before it); blanks around it change nothing.
        {"CuSO4*5H2O", "Cu 1, S 1, O 9, H 10, "},
        {"CuSO4 * 5 H2O", "Cu 1, S 1, O 9, H 10, "},
        {"CuSO4\xB7" "5H2O", "Cu 1, S 1, O 9, H 10, "},  // a pasted middle dot
        {"CaSO4*0.5H2O", "Ca 1, S 1, O 4.5, H 1, "},
        {"Ca(OH)2*H2O", "Ca 1, O 3, H 4, "},
        {"H2O*5", "H 10, O 5, "},
        {"CU", "C 1, U 1, "},
        {"Cu", "Cu 1, "},
        {"D2O", "D 2, O 1, "},
        {"H2.5.1O", "H 1, O 1, "},  // a count that does not convert counts as 1
        {"Na0.5Cl0.5", "Na 0.5, Cl 0.5, "},
    };
    for (const auto& [text, expected] : cases) {
        std::string formula;
        TParsedFormula parsed;
        // nullopt means the formula was accepted; otherwise the optional holds the message for the
        // user.
        EXPECT_EQ(CheckFormula(text, '.', formula, parsed), std::nullopt) << text;
        EXPECT_EQ(Entries(parsed), expected) << text;
    }
    // Numbers take the locale's separator.
    TParsedFormula parsed;
    ParseFormula("Na0,5Cl0,5", ',', parsed);
    EXPECT_EQ(Entries(parsed), "Na 0.5, Cl 0.5, ");
}

// More than 40 element occurrences: the parsed formula has no fixed capacity.
TEST(Formula, ManyOccurrencesAreAllCounted) {
    std::string text;
    // Thirty repeats give 60 occurrences and Si one more, 61 in all, yet they must merge into
    // three entries with H at 30 * 3 = 90.
    for (int i = 0; i < 30; ++i) text += "CH3";
    text += "Si";
    TParsedFormula parsed;
    std::string formula;
    ASSERT_EQ(CheckFormula(text, '.', formula, parsed), std::nullopt);
    EXPECT_EQ(Entries(parsed), "C 30, H 90, Si 1, ");
}

// The whole message is compared, including the element it names: "H2T" must blame T, not H. An
// unknown symbol (Xx) and a real element without attenuation data (Lr) get different messages.
TEST(Formula, Refusals) {
    const std::pair<const char*, const char*> cases[] = {
        {"cu", "First letter must be capital."},
        {"T", "No data for element: T"},
        {"H2T", "No data for element: T"},
        {")H(", "Missing bracket \"(\"."},
        {"(OH", "Missing bracket \")\"."},
        {"((OH))", "No nested brackets allowed."},
        {"2H", "No numbers in front of letters allowed."},
        {".5H", "Decimal separator only allowed between numbers."},
        {"H2.", "Decimal separator only allowed between numbers."},
        {"H.2", "Decimal separator only allowed between numbers."},
        {"Hee", "Two following small letters are not allowed."},
        {"Xx", "Xx is not a valid element symbol."},
        {"UAm", "No data for element: Am"},  // the attenuation data end at plutonium
        {"Lr2O3", "No data for element: Lr"},
    };
    for (const auto& [text, message] : cases) {
        std::string formula;
        TParsedFormula parsed;
        EXPECT_EQ(CheckFormula(text, '.', formula, parsed), std::optional<std::string>(message)) << text;
    }
    // The non-empty start value shows that CheckFormula overwrites its output: blanks and a lone
    // "*" reduce to an empty formula, which is accepted here.
    std::string formula = "x";
    TParsedFormula parsed;
    EXPECT_EQ(CheckFormula("  * ", '.', formula, parsed), std::nullopt);
    EXPECT_EQ(formula, "");
    // Plutonium is the last element accepted; americium, the next one, is among the refusals
    // above.
    EXPECT_EQ(CheckFormula("Pu", '.', formula, parsed), std::nullopt);
}

// The nearest record wins; exactly half-way the earlier one; a missing file keeps the record; a
// file cut inside a record reads only its whole records.
TEST(MuData, NearestRecord) {
    TempConfig folder;
    // The three wavelengths are exact in binary, so 0.1875 lies exactly half-way between 0.125 and
    // 0.25 and the tie is a true one. With rounded decimals the result would depend on float
    // error.
    WriteFileBytes(folder.Path("MUNEW.DAT"), MuRecordBytes("Aa", 'K', 0.125f, 1) + MuRecordBytes("Bb", 'L', 0.25f, 2) +
                                                 MuRecordBytes("Cc", 'M', 0.375f, 3).substr(0, 200));
    TMuDataRecord current;
    GetMuData(folder.Folder(), 0.1875f, current);
    EXPECT_EQ(current.Symbol.str(), "Aa");
    EXPECT_EQ(current.MuOf(10), 10.0f);
    GetMuData(folder.Path(""), 0.19f, current);
    EXPECT_EQ(current.Symbol.str(), "Bb");
    EXPECT_EQ(current.Shell, 'L');
    // Read whole, the third record at 0.375 would win, being 0.025 away against 0.15 for the
    // second.
    GetMuData(folder.Folder(), 0.4f, current);  // the third record is cut: the second is nearest
    EXPECT_EQ(current.Symbol.str(), "Bb");
    EXPECT_EQ(current.MuOf(95), 0.0f);
    // The wavelength matches "Aa" exactly, so a record still reading "Bb" shows that nothing was
    // loaded.
    GetMuData(folder.Path("none"), 0.125f, current);
    EXPECT_EQ(current.Symbol.str(), "Bb");
}

TEST(MuData, AgainstXraylib) {
    // xraylib reports a failed call through this pointer. The calls below share it, and the check
    // at the end of the test covers them together.
    xrl_error* error = nullptr;
    const double energy = LineEnergy(29, KL3_LINE, &error);
    const auto records = ReadMuFile(kElementDataDir + "/MUNEW.DAT");
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 203u);
    TMuDataRecord current;
    GetMuData(kElementDataDir, 0.1540598f, current);
    EXPECT_EQ(current.Symbol.str(), "Cu");
    EXPECT_EQ(current.Shell, 'K');
    EXPECT_NEAR(current.MuOf(14), CS_Total(14, energy, &error), 1e-3);

    TMACCalculatorRules rules(kElementDataDir, '.');
    ASSERT_TRUE(rules.AddFormula("SiO2"));
    const double mac = std::stod(rules.Rows()[0].MAC);
    // The relative part allows for differences between the two data sources, and 0.005 is the
    // largest error that rounding to two decimals can add.
    EXPECT_NEAR(mac, CS_Total_CP("SiO2", energy, &error), 1e-3 * mac + 0.005);  // the cell has 2 decimals
    EXPECT_EQ(rules.Rows()[0].MolWeight, "60.08");
    EXPECT_EQ(rules.Rows()[0].FormulaSum, "Si1.00 O2.00 ");
    TParsedFormula parsed;
    ParseFormula("SiO2", '.', parsed);
    const float weight = FormulaWeight(parsed);
    EXPECT_NEAR(FormulaMAC(parsed, current), CS_Total_CP("SiO2", energy, &error), 1e-3 * weight);
    // Heavy water: the cross section of water spread over its larger mass.
    ASSERT_TRUE(rules.AddFormula("D2O"));
    const double water = CS_Total_CP("H2O", energy, &error);
    // Per gram, the same absorption is shared by more mass, so the value for water shrinks by
    // 18.015 / 20.027, about 0.90.
    EXPECT_NEAR(std::stod(rules.Rows()[1].MAC), water * 18.015 / 20.027, 1e-3 * water + 0.005);
    EXPECT_EQ(error, nullptr);
}

// The calculator's MAC at the K-alpha1 line of each common anode, against xraylib's compound
// cross section at that line; the rows follow a change of anode.
TEST(MuData, CompoundsAtEachAnodeAgainstXraylib) {
    // Each pair holds the index in the calculator's anode list and the atomic number for xraylib.
    // The list is not sorted by atomic number, so neither can be derived from the other.
    const std::pair<int, int> anodes[] = {{0, 29}, {2, 27}, {1, 42}, {4, 24}, {5, 26}};  // Cu, Co, Mo, Cr, Fe
    // The first spelling goes to the calculator, the second to xraylib. They differ only for the
    // hydrate, whose water is written as a bracketed group for xraylib.
    const std::pair<const char*, const char*> formulas[] = {
        {"SiO2", "SiO2"}, {"Fe2O3", "Fe2O3"}, {"CaCO3", "CaCO3"}, {"CuSO4*5H2O", "CuSO4(H2O)5"}, {"Ca(OH)2", "Ca(OH)2"}};
    TMACCalculatorRules rules(kElementDataDir, '.');
    // The rows are added once, before the anode loop, so the values compared there can only be
    // right if AnodeChanged recalculates existing rows. The loop also relies on row i belonging to
    // formulas[i].
    for (const auto& f : formulas) ASSERT_TRUE(rules.AddFormula(f.first)) << f.first;
    for (const auto& [index, z] : anodes) {
        rules.AnodeChanged(index);
        xrl_error* error = nullptr;
        const double energy = LineEnergy(z, KL3_LINE, &error);
        for (std::size_t i = 0; i < std::size(formulas); ++i) {
            const double expected = CS_Total_CP(formulas[i].second, energy, &error);
            EXPECT_NEAR(std::stod(rules.Rows()[i].MAC), expected, 2e-3 * expected + 0.005) << formulas[i].first << " Z " << z;
        }
        EXPECT_EQ(error, nullptr);
    }
}

// Molar masses from the standard atomic weights (IUPAC 2021 conventional values); an older table
// (Al 26.97, Si 28.09, O 16.00) is off in the second decimal.
TEST(Formula, MolarMassesOfKnownCompounds) {
    const std::pair<const char*, double> cases[] = {
        {"Al2O3", 101.961}, {"SiO2", 60.084}, {"CaCO3", 100.087}, {"Fe2O3", 159.687},
        {"H2O", 18.015},    {"NaCl", 58.440}, {"BaSO4", 233.383}, {"ZrO2", 123.220},
        {"D2O", 20.027},  // deuterium weighs its own mass
    };
    for (const auto& [formula, molarMass] : cases) {
        TParsedFormula parsed;
        ParseFormula(formula, '.', parsed);
        // The tolerance is tight enough to expose outdated weights: with Al 26.97 and O 16.00,
        // Al2O3 would come to 101.94, which is 0.021 off.
        EXPECT_NEAR(FormulaWeight(parsed), molarMass, 0.002) << formula;
    }
    // The table is indexed by atomic number, so 13 is aluminium.
    EXPECT_FLOAT_EQ(AtomicWeights[13], 26.9815384f);
    TMACCalculatorRules rules(kElementDataDir, '.');
    ASSERT_TRUE(rules.AddFormula("Al2O3"));
    EXPECT_EQ(rules.Rows()[0].MolWeight, "101.96");
}

// Fixture with a calculator that uses a decimal comma and a notifier that records messages and
// supplies answers. The member order matters: notifier_ must exist before scoped_ installs it, and
// as members are destroyed in reverse, it also outlives both others.
class MACRules : public ::testing::Test {
protected:
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
    TMACCalculatorRules rules_{kElementDataDir, ','};
};

TEST_F(MACRules, MixtureNormalisesOnRequest) {
    ASSERT_TRUE(rules_.AddFormula("SiO2"));
    ASSERT_TRUE(rules_.AddFormula("Al2O3"));
    // A refused formula reports its message and adds no row.
    EXPECT_FALSE(rules_.AddFormula("cu"));
    EXPECT_EQ(notifier_.MessageTexts().back(), "First letter must be capital.");
    ASSERT_EQ(rules_.Rows().size(), 2u);
    EXPECT_TRUE(rules_.MixtureEnabled());

    EXPECT_FALSE(rules_.CalculateMixture());
    EXPECT_EQ(notifier_.MessageTexts().back(), "No weight % given.");
    rules_.SetWeight(0, "3x");
    EXPECT_FALSE(rules_.CalculateMixture());
    EXPECT_EQ(notifier_.MessageTexts().back(), "Input for Weight % not valid.");

    rules_.SetWeight(0, "30");
    rules_.SetWeight(1, "30");
    // The answer has to be set beforehand, because the question is asked inside CalculateMixture.
    // No leaves the weights as typed and the mixture empty.
    notifier_.Answer(mbNo);
    EXPECT_FALSE(rules_.CalculateMixture());
    EXPECT_EQ(notifier_.MessageTexts().back(), "Attention: Sum of weight % <> 100%.\nNormalize ?");
    EXPECT_EQ(rules_.Rows()[0].Weight, "30");
    EXPECT_EQ(rules_.MixtureText(), "");
    // Yes scales each weight by 100 / 60, so 30 becomes 50 in both rows, and the mixture MAC is
    // the plain mean of the two.
    notifier_.Answer(mbYes);
    EXPECT_TRUE(rules_.CalculateMixture());
    EXPECT_EQ(rules_.Rows()[0].Weight, "50,00");
    EXPECT_EQ(rules_.Rows()[1].Weight, "50,00");
    const double mac0 = *ReadLocaleNumber(rules_.Rows()[0].MAC, ',');
    const double mac1 = *ReadLocaleNumber(rules_.Rows()[1].MAC, ',');
    EXPECT_NEAR(rules_.MixtureMAC(), (mac0 + mac1) / 2, 0.006);
    EXPECT_FLOAT_EQ(rules_.PenetrationMAC(1), static_cast<float>(rules_.MixtureMAC()));

    // Another anode recalculates the rows and the shown mixture (no question: the sum is 100).
    const std::size_t messages = notifier_.MessageTexts().size();
    rules_.AnodeChanged(1);  // Mo
    EXPECT_NEAR(rules_.Wavelength(), 0.7093187f, 1e-7);
    EXPECT_LT(*ReadLocaleNumber(rules_.Rows()[0].MAC, ','), mac0 / 3);
    // A third of the former mean, the same factor as for the single row: the shorter Mo wavelength
    // is absorbed far less.
    EXPECT_LT(rules_.MixtureMAC(), (mac0 + mac1) / 6);
    EXPECT_EQ(notifier_.MessageTexts().size(), messages);
}

TEST_F(MACRules, RowsCopyDeleteAndClear) {
    ASSERT_TRUE(rules_.AddFormula(" Ca(OH)2 "));
    ASSERT_TRUE(rules_.AddFormula("H2O"));
    // CheckFormula accepts blank text as an empty formula, so AddFormula itself has to turn it
    // down.
    EXPECT_FALSE(rules_.AddFormula("   "));
    EXPECT_EQ(rules_.Rows()[0].Formula, "Ca(OH)2");
    EXPECT_EQ(rules_.Rows()[0].FormulaSum, "Ca1,00 O2,00 H2,00 ");
    const std::string copy = rules_.CopyText();
    EXPECT_EQ(copy.substr(0, copy.find("\r\n")), "No.\tFormula\tFormula sum\tMol. weight\tMAC [cm**2/g]\tWeight %");
    EXPECT_NE(copy.find("\r\n2\tH2O\tH2,00 O1,00 \t18,01\t"), std::string::npos) << copy;  // 18.015 in float
    rules_.SetWeight(1, "100");
    ASSERT_TRUE(rules_.CalculateMixture());
    rules_.DeleteRow(0);
    ASSERT_EQ(rules_.Rows().size(), 1u);
    EXPECT_EQ(rules_.Rows()[0].Formula, "H2O");
    // A single row is left, which is not enough for a mixture. Only deleting the last row, below,
    // also empties the mixture text.
    EXPECT_FALSE(rules_.MixtureEnabled());
    EXPECT_NE(rules_.MixtureText(), "");  // the mixture field keeps its value
    rules_.DeleteRow(0);
    EXPECT_TRUE(rules_.TableEmpty());
    EXPECT_EQ(rules_.MixtureText(), "");
    EXPECT_FALSE(rules_.CopyEnabled());
    EXPECT_EQ(rules_.PenetrationMAC(0), 0.0f);
}

TEST_F(MACRules, OtherWavelengthUsesTheNearestLine) {
    rules_.SetWavelength(1.5406f);
    rules_.AnodeChanged(kMACAnodeOther);
    EXPECT_TRUE(rules_.WavelengthEditable());
    EXPECT_EQ(rules_.BestMatchSymbol(), "Cu K-Alpha1");
    EXPECT_EQ(rules_.BestMatchWavelength(), "1,54060");
    // A chosen element: a known anode takes the list's constant, the rest stays "Other".
    rules_.ElementChosen(29, 1.5406f);
    EXPECT_EQ(rules_.AnodeIndex(), 0);
    EXPECT_EQ(rules_.Wavelength(), 1.540598f);
    EXPECT_EQ(rules_.BestMatchSymbol(), "");
    rules_.ElementChosen(25, 2.1f);  // Mn
    EXPECT_EQ(rules_.AnodeIndex(), kMACAnodeOther);
    EXPECT_EQ(rules_.BestMatchSymbol(), "Mn K-Alpha1");
    // Helium comes with wavelength 0. The call must leave the manganese choice and its 2.1
    // untouched.
    rules_.ElementChosen(2, 0.0f);  // no K lines: ignored
    EXPECT_EQ(rules_.AnodeIndex(), kMACAnodeOther);
    EXPECT_FLOAT_EQ(rules_.Wavelength(), 2.1f);
}

TEST(Penetration, DepthAndPath) {
    // Linear absorption is MAC * density * packing, here 100 * 2.65 * 1 = 265. The depth is half
    // the path times the sine of the angle: 173.781 / 2 * 0.5 = 43.445. The angle is used as
    // given, not halved.
    const TPenetration p = PenetrationDepth(100, 2.65f, 1, 30);
    EXPECT_NEAR(p.LinearAbsorption, 265.0, 1e-4);
    EXPECT_NEAR(p.PathLength, 173.781, 5e-4);
    EXPECT_NEAR(p.PenetrationDepth, 43.445, 5e-4);
    // At 90 degrees the sine is 1, which leaves exactly half the path.
    const TPenetration normal = PenetrationDepth(100, 2.65f, 0.5f, 90);
    EXPECT_FLOAT_EQ(normal.PenetrationDepth, normal.PathLength / 2);
    // A zero or negative input leaves no positive absorption to divide by, so all three results
    // are 0 instead of infinite or negative.
    for (const auto& [mac, density, packing] : {std::tuple{0.0f, 2.65f, 1.0f}, {100.0f, 0.0f, 1.0f}, {-5.0f, 2.0f, 1.0f}}) {
        const TPenetration none = PenetrationDepth(mac, density, packing, 30);
        EXPECT_EQ(none.LinearAbsorption, 0.0f);
        EXPECT_EQ(none.PathLength, 0.0f);
        EXPECT_EQ(none.PenetrationDepth, 0.0f);
    }
}

// J and Q occur in no element symbol, so the formula filter refuses them. Both filters accept only
// the separator they are given: "." is refused when that is a comma.
TEST(Formula, KeyFilters) {
    for (char32_t key : {U'A', U'z', U'5', U' ', U'(', U')', U'*', U','}) EXPECT_TRUE(FormulaKeyAllowed(key, ',')) << char(key);
    for (char32_t key : {U'J', U'q', U'.', U'-', U'+', U'\u00e4'}) EXPECT_FALSE(FormulaKeyAllowed(key, ',')) << char(key);
    EXPECT_TRUE(WeightKeyAllowed(U'.', '.'));
    EXPECT_FALSE(WeightKeyAllowed(U'.', ','));
    EXPECT_FALSE(WeightKeyAllowed(U'a', '.'));
}

}  // namespace
}  // namespace qv::test
