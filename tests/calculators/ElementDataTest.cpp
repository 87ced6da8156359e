// The element data file, its generated contents, the periodic table's rules and the texts of the
// element-information window.
#include <gtest/gtest.h>
#include <xraylib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "../common/ExpectRaises.h"
#include "../common/TempConfig.h"
#include "DataFiles.h"
#include "calculators/AtomicWeights.h"
#include "calculators/ElementData.h"

namespace qv::test {
namespace {

const std::string kDataDir = QV_ELEMENT_DATA_DIR;

double Xrl(double (*f)(int, int, xrl_error**), int z, int line) {
    xrl_error* error = nullptr;
    const double v = f(z, line, &error);
    EXPECT_EQ(error, nullptr);
    return v;
}

TEST(ElementData, GeneratedFileHoldsXraylibsLinesAndWeights) {
    EXPECT_EQ(std::filesystem::file_size(kDataDir + "/Elements.dat"), 103u * 1620u);
    const auto copper = LoadElementRecord(kDataDir, 29);
    ASSERT_TRUE(copper);
    EXPECT_EQ(copper->Name.str(), "Copper");
    EXPECT_EQ(copper->Symbol.str(), "Cu");
    const TElementSelection s = SelectionOfRecord(*copper);
    EXPECT_NEAR(s.KAlpha1, 12.39842 / Xrl(LineEnergy, 29, KL3_LINE), 1e-5);
    EXPECT_NEAR(s.KAlpha2, 12.39842 / Xrl(LineEnergy, 29, KL2_LINE), 1e-5);
    EXPECT_NEAR(s.KBeta, 12.39842 / Xrl(LineEnergy, 29, KM3_LINE), 1e-5);
    // The energy beside a wavelength is 1.2398 keV nm over it: 0.15405974 nm gives 8.04753 keV
    // (the exact hc, 1.239842, would give the line's own 8.04780).
    const TElementInformationTexts info = ElementInformationOf(*copper);
    EXPECT_EQ(info.Text("K-Alpha1 energy [keV]:"), "8.04753");
    EXPECT_EQ(info.Text("L-Alpha1 energy [keV]:"), "0.92947");
    EXPECT_EQ(copper->AtomicWeight.str(), "63.546");  // the standard atomic weight, not xraylib's
    EXPECT_FLOAT_EQ(AtomicWeights[29], 63.546f);
    EXPECT_FLOAT_EQ(AtomicWeights[0], 2.0158f);
    EXPECT_GT(AtomicWeights[103], 250.0f);
    // Lawrencium is the last record, and has a name in it.
    const auto last = LoadElementRecord(kDataDir, 103);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Name.str(), "Lawrencium");
    EXPECT_FALSE(LoadElementRecord(kDataDir, 104));
    EXPECT_FALSE(LoadElementRecord(kDataDir, 0));
}

// The element-information window's fields from the generated file against published values
// (CRC Handbook of Chemistry and Physics; ionisation energies from the NIST Atomic Spectra
// Database; lattice constants at room temperature), within the rounding of the sources.
TEST(ElementData, GeneratedFileHoldsThePhysicalAndStructuralData) {
    const auto value = [](const TElementInformationTexts& info, const char* caption) {
        const std::string text = info.Text(caption);
        double v = std::nan("");
        std::sscanf(text.c_str(), "%lf", &v);
        return v;
    };
    struct Published {
        int z;
        const char* configuration;
        double weight, density, electronegativity, ionisation, melting, a, thermal;
    } const elements[] = {
        {13, "[Ne] 3s2 3p1", 26.9815384, 2.70, 1.61, 5.98577, 933.47, 4.0495, 2.37},
        {26, "[Ar] 3d6 4s2", 55.845, 7.87, 1.83, 7.9025, 1811, 2.8665, 0.802},
        {29, "[Ar] 3d10 4s1", 63.546, 8.96, 1.90, 7.72638, 1357.77, 3.6149, 4.01},
        {79, "[Xe] 4f14 5d10 6s1", 196.966570, 19.3, 2.54, 9.2255, 1337.33, 4.0782, 3.18},
    };
    for (const Published& e : elements) {
        const auto record = LoadElementRecord(kDataDir, e.z);
        ASSERT_TRUE(record) << e.z;
        const TElementInformationTexts info = ElementInformationOf(*record);
        SCOPED_TRACE(info.Heading);
        EXPECT_EQ(info.Text("Electron configuration:"), e.configuration);
        EXPECT_NEAR(value(info, "Atomic weight:"), e.weight, 1e-6);
        EXPECT_NEAR(value(info, "Density [300K, g/cm3]:"), e.density, 0.02);
        EXPECT_NEAR(value(info, "Electroneg. (Paulings):"), e.electronegativity, 0.01);
        EXPECT_NEAR(value(info, "1st. Ion. potential [V]:"), e.ionisation, 0.005);
        EXPECT_NEAR(value(info, "Melting point: "), e.melting, 0.5);
        EXPECT_NE(info.Text("Melting point: ").find(" K"), std::string::npos);
        for (const char* edge : {"a [\xC5]:", "b [\xC5]:", "c [\xC5]:"}) EXPECT_NEAR(value(info, edge), e.a, 0.001) << edge;
        EXPECT_EQ(info.Text("Angle [\xB0]:"), "90");
        EXPECT_NEAR(value(info, "Thermal cond. [W/cm K]:"), e.thermal, 0.02);
        EXPECT_EQ(info.PictureCode, e.z == 26 ? 2 : 1);  // body- and face-centred cubic
    }
    // Copper shows every field but those that no source has for it: no Kbeta2 and no M line (no
    // 4p and 4f electrons), no electrical conductivity, occurrence or uses.
    const TElementInformationTexts copper = ElementInformationOf(*LoadElementRecord(kDataDir, 29));
    const std::set<std::string> empty = {"Elec. cond. [1/Ohm cm]:", "K-Beta2 wavelength [nm]:", "M-Alpha1 wavelength [nm]:",
                                         "M-Alpha1 energy [keV]:", "Occurence:", "Uses:"};
    for (const auto& [caption, text] : copper.Fields) EXPECT_EQ(text.empty(), empty.count(caption) == 1) << caption;
    EXPECT_NEAR(value(copper, "Covalent radius [\xC5]:"), 1.38, 0.01);
    EXPECT_EQ(copper.Text("Oxidation states:"), "2, 1");
    // The hexagonal cell gives its 120-degree angle and c apart from a; the symbols of the
    // markup of the sources are gone from the texts.
    struct Hexagonal {
        int z;
        double a, c;
    } const hexagonal[] = {{4, 2.2858, 3.5843}, {12, 3.2094, 5.2108}, {22, 2.9508, 4.6855}, {30, 2.6649, 4.9468}};
    for (const Hexagonal& h : hexagonal) {
        const TElementInformationTexts info = ElementInformationOf(*LoadElementRecord(kDataDir, h.z));
        EXPECT_EQ(info.Text("Angle [\xB0]:"), "120") << h.z;
        EXPECT_NEAR(value(info, "a [\xC5]:"), h.a, 0.0005) << h.z;
        EXPECT_NEAR(value(info, "c [\xC5]:"), h.c, 0.0005) << h.z;
    }
    for (int z = 1; z <= kElementRecordCount; ++z)
        for (const auto& [caption, text] : ElementInformationOf(*LoadElementRecord(kDataDir, z)).Fields)
            EXPECT_EQ(text.find_first_of("<>&"), std::string::npos) << z << " " << caption << ": " << text;
    // A gas has the density xraylib gives, written without an exponent.
    const TElementInformationTexts hydrogen = ElementInformationOf(*LoadElementRecord(kDataDir, 1));
    EXPECT_EQ(hydrogen.Text("Density [300K, g/cm3]:").find('e'), std::string::npos) << hydrogen.Text("Density [300K, g/cm3]:");
    EXPECT_GT(value(hydrogen, "Density [300K, g/cm3]:"), 0);
}

// What a choice returns: D and T are hydrogen, an element without K lines gives 0 / -1 / -1,
// a known anode its index; cancelling or OK without a choice gives nothing.
TEST(ElementData, SelectionsOfThePeriodicTable) {
    TPeriodicTableRules rules(vmSingleSelect);
    rules.SetFolder(kDataDir);  // without a trailing separator
    EXPECT_EQ(rules.Folder().back(), '/');
    EXPECT_FALSE(rules.Result(true));

    const auto& buttons = PeriodicTableButtons();
    const auto indexOf = [&](std::string_view symbol) {
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].Symbol == symbol) return static_cast<int>(i);
        return -1;
    };
    for (const char* hydrogen : {"H", "D", "T"}) {
        EXPECT_FALSE(rules.ElementPressed(indexOf(hydrogen), false));
        const auto s = rules.Result(true);
        ASSERT_TRUE(s) << hydrogen;
        EXPECT_EQ(s->AtomicNumber, 1);
        EXPECT_EQ(s->KAlpha1, 0.0f);  // xraylib has no K lines below boron
        EXPECT_EQ(s->KAlpha2, -1.0f);
        EXPECT_EQ(s->KBeta, -1.0f);
    }
    EXPECT_TRUE(rules.ElementPressed(indexOf("Mo"), true));  // right button: information
    auto s = rules.Result(true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->AtomicNumber, 42);
    EXPECT_NEAR(s->KAlpha1, 0.7093, 1e-3);
    EXPECT_EQ(AnodeIndexOfElement(s->AtomicNumber), 1);
    EXPECT_FALSE(rules.Result(false));
    rules.Cancel();
    EXPECT_FALSE(rules.HasSelection());
    EXPECT_FALSE(rules.Result(true));

    TPeriodicTableRules info(vmInfoOnly);
    info.SetFolder(kDataDir + "/");
    EXPECT_TRUE(info.ElementPressed(indexOf("Fe"), false));
    EXPECT_EQ(info.Current().AtomicNumber, 26);
}

TEST(ElementData, AnodeIndexOfElement) {
    const int numbers[] = {29, 42, 27, 47, 24, 26, 28, 74, 79};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(AnodeIndexOfElement(numbers[i]), i);
    for (int other : {-1, 0, 1, 25, 30, 103}) EXPECT_EQ(AnodeIndexOfElement(other), 9) << other;
}

// The "#" rules on a small file: "#" empties a field except the name and the K-alpha2 and
// K-beta lines; those read -1 and show empty; a second, short record gives no data rather than
// the first record's rest.
TEST(ElementData, NoValueMarksAndAShortFile) {
    TempConfig folder;
    const std::string first = ElementRecordBytes(1, {{4, "#"}, {25, "X"}, {385, " 0.2 "}, {406, " # "}, {469, ""}, {490, "0.5"}});
    const std::string second = ElementRecordBytes(2, {{4, "Second"}, {385, "0.1"}});
    WriteFileBytes(folder.Path("Elements.dat"), first + second.substr(0, 1000));

    const auto r = LoadElementRecord(folder.Folder(), 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Name.str(), "#");
    EXPECT_EQ(r->AtomicWeight.str(), "");
    EXPECT_EQ(r->KAlpha2.str(), " # ");
    EXPECT_EQ(r->KBeta1.str(), "#");
    const TElementSelection s = SelectionOfRecord(*r);
    EXPECT_FLOAT_EQ(s.KAlpha1, 2.0f);
    EXPECT_EQ(s.KAlpha2, -1.0f);
    EXPECT_EQ(s.KBeta, -1.0f);

    const TElementInformationTexts info = ElementInformationOf(*r);
    EXPECT_EQ(info.Heading, " #");
    EXPECT_EQ(info.Text("K-Alpha1 wavelength [nm]:"), " 0.2 ");
    EXPECT_EQ(info.Text("K-Alpha1 energy [keV]:"), "6.19900");
    EXPECT_EQ(info.Text("K-Alpha2 wavelength [nm]:"), "");
    EXPECT_EQ(info.Text("L-Alpha1 wavelength [nm]:"), "");
    EXPECT_EQ(info.Text("L-Alpha1 energy [keV]:"), "");
    EXPECT_EQ(info.Text("M-Alpha1 energy [keV]:"), "2.47960");
    EXPECT_EQ(info.Text("Atomic number:"), "1");
    EXPECT_EQ(info.PictureCode, 4);

    const auto cut = LoadElementRecord(folder.Folder(), 2);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->AtomicNumber, 2);
    EXPECT_EQ(cut->Name.str(), "Helium");
    EXPECT_EQ(cut->KAlpha1.str(), "");
    EXPECT_EQ(SelectionOfRecord(*cut).KAlpha1, 0.0f);
    EXPECT_EQ(SelectionOfRecord(*cut).KBeta, -1.0f);
    EXPECT_TRUE(LoadElementRecord(folder.Folder(), 3));  // beyond the end: no data either
}

TEST(ElementData, MissingFileMessageShortensFromTheFolder) {
    TempConfig config;
    TPeriodicTableRules rules(vmInfoOnly);
    rules.SetFolder(config.Path("sub"));
    ASSERT_TRUE(rules.FileMissing());
    const std::string full = "Error: file: " + config.Path("sub/") + "Elements.dat not found!";
    EXPECT_EQ(rules.MissingFileMessage([](const std::string&) { return true; }), full);
    // A label 40 characters wide: ".." follows "Error: file: " and the end of the folder stays.
    const std::string shortened = rules.MissingFileMessage([](const std::string& t) { return t.size() <= 40; });
    EXPECT_EQ(shortened.size(), 40u);
    EXPECT_EQ(shortened.substr(0, 15), "Error: file: ..");
    EXPECT_EQ(shortened.substr(15), "b/Elements.dat not found!");
    // Nothing fits: the whole folder goes, and the loop ends.
    EXPECT_EQ(rules.MissingFileMessage([](const std::string&) { return false; }), "Error: file: ..Elements.dat not found!");

    TPeriodicTableRules present(vmInfoOnly);
    present.SetFolder(kDataDir);
    EXPECT_EQ(present.MissingFileMessage([](const std::string&) { return true; }), "");
}

TEST(ElementData, ButtonsModesAndCrystalStructures) {
    const auto& buttons = PeriodicTableButtons();
    ASSERT_EQ(buttons.size(), 105u);
    std::set<std::pair<int, int>> places;
    for (const TElementButton& b : buttons) {
        EXPECT_TRUE(places.insert({b.Column, b.Row}).second) << b.Symbol;
        EXPECT_GE(b.Column, 1);
        EXPECT_LE(b.Column, 18);
    }
    const auto place = [&](int index) { return std::pair(buttons[index].Column, buttons[index].Row); };
    EXPECT_EQ(place(1), std::pair(18, 1));     // He
    EXPECT_EQ(place(103), std::pair(2, 1));    // D
    EXPECT_EQ(place(104), std::pair(3, 1));    // T
    EXPECT_EQ(place(56), std::pair(3, 6));     // La
    EXPECT_EQ(place(57), std::pair(4, 9));     // Ce
    EXPECT_EQ(place(71), std::pair(4, 6));     // Hf
    EXPECT_EQ(place(88), std::pair(3, 7));     // Ac
    EXPECT_EQ(place(102), std::pair(17, 10));  // Lr
    EXPECT_EQ(buttons[12].Hint, "Aluminium");
    EXPECT_EQ(buttons[54].Hint, "Cesium");
    EXPECT_EQ(buttons[104].Hint, "Tritium");
    std::string gases, liquids, synthetic;
    for (const TElementButton& b : buttons) {
        if (b.State == ElementState::Gas) gases += std::string(b.Symbol) + " ";
        if (b.State == ElementState::Liquid) liquids += std::string(b.Symbol) + " ";
        if (b.State == ElementState::Synthetic) synthetic += std::string(b.Symbol) + " ";
    }
    EXPECT_EQ(gases, "H He N O F Ne Cl Ar Kr Xe Rn D T ");
    EXPECT_EQ(liquids, "Br Cs Hg Fr ");
    EXPECT_EQ(synthetic, "Tc Pm Np Pu Am Cm Bk Cf Es Fm Md No Lr ");

    EXPECT_EQ(ElementOfButton(103), 1);
    ExpectRaises([] { ElementOfButton(105); }, "Element number not found.");
    ExpectRaises([] { TPeriodicTableRules rules(2); }, "View mode not supported.");

    const std::pair<int, int> codes[] = {{29, 1}, {26, 2}, {1, 4}, {83, 5}, {50, 6}, {92, 7}, {94, 8}, {15, 0}, {100, 0}};
    for (const auto& [z, code] : codes) EXPECT_EQ(CrystalStructureCode(z), code) << z;
    EXPECT_EQ(CrystalStructurePicture(1), "CubicFaceCentered.BMP");
    EXPECT_EQ(CrystalStructurePicture(8), "Monoclinic.BMP");
    EXPECT_EQ(CrystalStructurePicture(0), "");
}

}  // namespace
}  // namespace qv::test
