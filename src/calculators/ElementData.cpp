/*
 * Reads element records from a fixed-layout binary file and prepares them for the periodic table
 * and the information window. LoadElementRecord finds the record by position, has
 * DecodeElementRecord cut it into short texts and then blanks the "no value" marks in most of
 * them. TPeriodicTableRules maps a pressed button to an atomic number through the shared button
 * list and keeps the loaded record as its current selection. From such a record SelectionOfRecord
 * makes wavelengths in angstrom and ElementInformationOf makes caption and text pairs. SetFolder
 * belongs before the first press, because records are loaded from the folder it stores.
 */
#include "calculators/ElementData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "calculators/ElementNames.h"
#include "core/Elements.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

bool IsNoValue(std::string_view text) { return TrimView(text) == "#"; }

// Reads one length-prefixed text: the byte at offset is the length, the characters follow it. The
// caller guarantees that offset and the field's whole capacity lie inside bytes, as nothing is
// checked here.
template <std::size_t N>
void ReadText(std::string_view bytes, std::size_t offset, ShortText<N>& field) {
    // The cast to unsigned char keeps lengths above 127 from turning negative. The cap at N stops
    // a length byte of, say, 200 in a 20-character field from reading into the fields behind it.
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(bytes[offset]), N);
    field = bytes.substr(offset + 1, length);
}

template <std::size_t N>
void ClearNoValue(ShortText<N>& field) {
    if (IsNoValue(field)) field.clear();
}

// A decimal number with "."; nothing for any other text.
std::optional<double> NumberOf(std::string_view text) {
    double value = 0;
    const std::string trimmed = Trim(text);
    // Blank text is turned away before parsing, so an empty field counts as no value and not as
    // zero.
    if (trimmed.empty() || !TryStrToFloatPoint(trimmed, value)) return std::nullopt;
    return value;
}

}  // namespace

TElementDataRecord DecodeElementRecord(std::string_view bytes) {
    TElementDataRecord r;
    // Too few bytes give the default record, whose atomic number -1 also means "nothing selected".
    // Past this check all fixed offsets below are in range.
    if (bytes.size() < static_cast<std::size_t>(kElementRecordSize)) return r;
    std::uint32_t number = 0;
    // Goes from the highest byte down, so the result does not depend on the machine's byte order:
    // the bytes 29, 0, 0, 0 give 29.
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(bytes[i]);
    r.AtomicNumber = static_cast<std::int32_t>(number);
    ReadText(bytes, 4, r.Name);
    ReadText(bytes, 25, r.Symbol);
    // The order of this list is the order in the file, not a free choice: a field's place here
    // sets its offset. Unused must stay in it, or every later text would be read 21 bytes too
    // early.
    ShortText<20>* const texts[] = {
        &r.AtomicWeight, &r.OxidationStates, &r.Unused, &r.ElectronConfiguration, &r.Density,
        &r.ElectroNegativity, &r.HeatOfVaporization, &r.HeatOfFusion, &r.ThermalConductivity,
        &r.CovalentRadius, &r.AtomicRadius, &r.AtomicVolume, &r.IonisationPotential, &r.SpecificHeat,
        &r.ElectricalConductivity, &r.MeltingPoint, &r.BoilingPoint, &r.KAlpha1, &r.KAlpha2, &r.KBeta1,
        &r.KBeta2, &r.LAlpha1, &r.MAlpha1, &r.CellA, &r.CellB, &r.CellC, &r.CellAngle};
    // 4 bytes of number, 21 of name and 3 of symbol come first, hence 28. The 27 texts of 1 + 20
    // bytes then end at 28 + 27 * 21 = 595, where the long texts begin.
    std::size_t offset = 28;
    for (ShortText<20>* t : texts) {
        ReadText(bytes, offset, *t);
        offset += 21;
    }
    ShortText<255>* const long_texts[] = {&r.Discovery, &r.Description, &r.Occurrence, &r.Uses};
    for (ShortText<255>* t : long_texts) {
        ReadText(bytes, offset, *t);
        // One length byte and 255 characters. The four long texts end at 595 + 4 * 256 = 1619, so
        // the last byte of the 1620 is not read.
        offset += 256;
    }
    return r;
}

bool ElementsFileExists(const std::string& Folder) {
    std::error_code ec;
    // The overload with an error code reports an unreadable or missing path as false instead of
    // throwing.
    return std::filesystem::is_regular_file(WithTrailingSeparator(Folder) + kElementsFileName, ec);
}

TElementDataRecord NoDataRecord(int n) {
    TElementDataRecord r;
    r.AtomicNumber = n;
    // The range check guards the name table, which has entries up to 103. Any other n keeps its
    // number but gets neither symbol nor name.
    if (n >= 1 && n <= kElementRecordCount) {
        r.Symbol = ElementSymbol(n);
        r.Name = kElementNames[static_cast<std::size_t>(n)];
    }
    // These three marks match what LoadElementRecord leaves in a record read from the file, so
    // both kinds of record look alike to later code.
    r.KAlpha2 = "#";
    r.KBeta1 = "#";
    r.KBeta2 = "#";
    return r;
}

std::optional<TElementDataRecord> LoadElementRecord(const std::string& Folder, int n) {
    if (n < 1 || n > kElementRecordCount) return std::nullopt;
    std::ifstream in(WithTrailingSeparator(Folder) + kElementsFileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(kElementRecordSize, '\0');
    // Records have no index, only a position: element 29 starts at byte 28 * 1620 = 45360. The
    // product is formed as a stream offset.
    in.seekg(static_cast<std::streamoff>(n - 1) * kElementRecordSize);
    // A failed seek and a short read both end here, since a stream in a failed state reads
    // nothing. The partly filled buffer is dropped.
    if (!in.read(bytes.data(), kElementRecordSize)) return NoDataRecord(n);
    TElementDataRecord r = DecodeElementRecord(bytes);
    // The record's place names the element, whatever its number field holds.
    r.AtomicNumber = n;
    // KAlpha2, KBeta1 and KBeta2 are left out on purpose of this list and keep their "#";
    // ElementInformationOf blanks them when it builds its texts. A new field in the record needs
    // an entry here too if its "#" is to vanish.
    for (ShortText<20>* t :
         {&r.AtomicWeight, &r.OxidationStates, &r.ElectronConfiguration, &r.Density, &r.ElectroNegativity,
          &r.HeatOfVaporization, &r.HeatOfFusion, &r.ThermalConductivity, &r.CovalentRadius, &r.AtomicRadius,
          &r.AtomicVolume, &r.IonisationPotential, &r.SpecificHeat, &r.ElectricalConductivity, &r.MeltingPoint,
          &r.BoilingPoint, &r.KAlpha1, &r.LAlpha1, &r.MAlpha1, &r.CellA, &r.CellB, &r.CellC, &r.CellAngle})
        ClearNoValue(*t);
    ClearNoValue(r.Symbol);
    for (ShortText<255>* t : {&r.Discovery, &r.Description, &r.Occurrence, &r.Uses}) ClearNoValue(*t);
    return r;
}

TElementSelection SelectionOfRecord(const TElementDataRecord& Record) {
    TElementSelection s;
    s.AtomicNumber = Record.AtomicNumber;
    // Scales after parsing, in double, and narrows to float last: "0.15406" nm becomes 1.5406
    // angstrom. The second argument is what a text without a number gives, so K-alpha1 can differ
    // from the other two lines.
    const auto angstrom = [](std::string_view text, float none) {
        const auto v = NumberOf(text);
        return v ? static_cast<float>(*v * 10) : none;
    };
    s.KAlpha1 = angstrom(Record.KAlpha1, 0.0f);
    s.KAlpha2 = angstrom(Record.KAlpha2, -1.0f);
    s.KBeta = angstrom(Record.KBeta1, -1.0f);
    return s;
}

// The place in the list is the result, so its order is part of the contract: chromium, 24, stands
// at place 4. TGridCalculator takes this value directly as its anode index.
int AnodeIndexOfElement(int AtomicNumber) {
    static constexpr int kAnodeElements[] = {29, 42, 27, 47, 24, 26, 28, 74, 79};
    for (int i = 0; i < 9; ++i)
        if (kAnodeElements[i] == AtomicNumber) return i;
    return 9;
}

// The code is the place of the list that holds the element, plus one: iron, 26, is in the second
// list and gets 2, the body-centred picture. The empty third list keeps the later codes in line
// with the pictures, so it must not be removed. An element in no list, such as 85, gets 0.
int CrystalStructureCode(int AtomicNumber) {
    static const std::vector<std::vector<int>> kCodes = {
        {2, 10, 13, 14, 18, 20, 28, 29, 32, 36, 38, 45, 46, 47, 54, 58, 70, 77, 78, 79, 82, 86, 89, 90},
        {3, 11, 19, 23, 24, 25, 26, 37, 41, 42, 55, 56, 63, 73, 74, 87, 88},
        {},
        {1,  4,  6,  7,  12, 21, 22, 27, 30, 34, 39, 40, 43, 44, 48, 52,
         57, 59, 60, 61, 64, 65, 66, 67, 68, 69, 71, 72, 75, 76, 81, 95},
        {5, 33, 51, 62, 80, 83},
        {49, 50},
        {16, 17, 31, 35, 53, 91, 92, 93},
        {8, 9, 84, 94},
    };
    for (std::size_t code = 0; code < kCodes.size(); ++code)
        if (std::find(kCodes[code].begin(), kCodes[code].end(), AtomicNumber) != kCodes[code].end())
            return static_cast<int>(code) + 1;
    return 0;
}

std::string_view CrystalStructurePicture(int Code) {
    static constexpr std::string_view kPictures[] = {
        "CubicFaceCentered.BMP", "CubicBodyCentered.BMP", "Cubic.BMP",   "Hexagonal.BMP",
        "Rhombohedral.BMP",      "Tetragonal.BMP",        "Orthorhombic.BMP", "Monoclinic.BMP"};
    // Codes start at 1 and the array at 0. The returned view points at literals, so it stays valid
    // for the whole run.
    return Code >= 1 && Code <= 8 ? kPictures[Code - 1] : std::string_view();
}

// ---- The periodic table ------------------------------------------------------------------------

namespace {

// Column and row of an element in the 18-column table; the lanthanides and actinides lie in rows
// 9 and 10 from column 4.
std::pair<int, int> PlaceOf(int z) {
    // The tests below run in rising order, and each relies on the earlier ones having taken the
    // smaller numbers.
    if (z == 1) return {1, 1};
    if (z == 2) return {18, 1};
    const auto inShortPeriod = [](int z, int first, int row) -> std::pair<int, int> {
        const int i = z - first;
        // The first two elements of a short period take columns 1 and 2, the other six columns 13
        // to 18. Boron, 5, has i = 2 and lands in column 13; neon, 10, has i = 7 and lands in
        // column 18.
        return {i < 2 ? i + 1 : i + 11, row};
    };
    if (z <= 10) return inShortPeriod(z, 3, 2);
    if (z <= 18) return inShortPeriod(z, 11, 3);
    if (z <= 36) return {z - 18, 4};
    if (z <= 54) return {z - 36, 5};
    if (z <= 57) return {z - 54, 6};
    // Cerium, 58, continues at column 4 of row 9, and lutetium, 71, ends in column 17. Hafnium,
    // 72, then returns to row 6 at column 4, right after lanthanum.
    if (z <= 71) return {z - 54, 9};
    if (z <= 86) return {z - 68, 6};
    if (z <= 89) return {z - 86, 7};
    return {z - 86, 10};
}

ElementState StateOf(int z) {
    switch (z) {
    case 1: case 2: case 7: case 8: case 9: case 10: case 17: case 18: case 36: case 54: case 86:
        return ElementState::Gas;
    case 35: case 55: case 80: case 87:
        return ElementState::Liquid;
    case 43: case 61:
        return ElementState::Synthetic;
    default:
        return z >= 93 ? ElementState::Synthetic : ElementState::Solid;
    }
}

}  // namespace

const std::vector<TElementButton>& PeriodicTableButtons() {
    // Built once, on the first call, and shared afterwards. Element z stands at index z - 1, which
    // callers passing button indices depend on.
    static const std::vector<TElementButton> buttons = [] {
        std::vector<TElementButton> b;
        for (int z = 1; z <= kElementRecordCount; ++z) {
            const auto [column, row] = PlaceOf(z);
            b.push_back({ElementSymbol(z), z, kElementNames[static_cast<std::size_t>(z)], column, row, StateOf(z)});
        }
        // Both isotopes carry atomic number 1, so pressing them loads hydrogen's record. They come
        // last, at indices 103 and 104, to leave the indices of the elements unshifted, and fill
        // columns 2 and 3 beside hydrogen.
        b.push_back({"D", 1, "Deuterium", 2, 1, ElementState::Gas});
        b.push_back({"T", 1, "Tritium", 3, 1, ElementState::Gas});
        return b;
    }();
    return buttons;
}

int ElementOfButton(int Index) {
    const auto& buttons = PeriodicTableButtons();
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (Index < 0 || Index >= static_cast<int>(buttons.size())) throw Exception("Element number not found.");
    return buttons[static_cast<std::size_t>(Index)].AtomicNumber;
}

TPeriodicTableRules::TPeriodicTableRules(int Mode) {
    // The number is checked before the cast, so mode_ holds one of the two named modes.
    if (Mode != vmInfoOnly && Mode != vmSingleSelect) throw Exception("View mode not supported.");
    mode_ = static_cast<TViewMode>(Mode);
}

void TPeriodicTableRules::SetFolder(const std::string& Folder) { folder_ = WithTrailingSeparator(Folder); }

bool TPeriodicTableRules::FileMissing() const { return !ElementsFileExists(folder_); }

std::string TPeriodicTableRules::MissingFileMessage(const std::function<bool(const std::string&)>& Fits) const {
    if (!FileMissing()) return {};
    const std::string tail = std::string(kElementsFileName) + " not found!";
    std::string text = "Error: file: " + folder_ + tail;
    if (Fits(text)) return text;
    // The first two characters of the folder, such as a drive letter and its colon, give way to
    // "..". The minimum keeps substr in range for a folder shorter than that.
    text = "Error: file: .." + folder_.substr(std::min<std::size_t>(2, folder_.size())) + tail;
    // Characters go from the front of the folder, right after "..", until the text fits.
    constexpr std::size_t kCut = 15;
    do {
        // Stops once the folder is used up, so the file name and "not found!" survive even when
        // Fits accepts nothing.
        if (text.size() <= kCut + tail.size()) break;
        text.erase(kCut, 1);
    } while (!Fits(text));
    return text;
}

bool TPeriodicTableRules::ElementPressed(int ButtonIndex, bool RightButton) {
    const int n = ElementOfButton(ButtonIndex);
    // When nothing can be loaded, the previous record stays current. The returned value does not
    // depend on the loading, and a bad button index throws before anything changes.
    if (auto record = LoadElementRecord(folder_, n)) current_ = std::move(*record);
    return mode_ == vmInfoOnly || RightButton;
}

std::optional<TElementSelection> TPeriodicTableRules::Result(bool Ok) const {
    // Cancel resets only the atomic number and leaves the old texts in place, so the number has to
    // be tested before the record is used.
    if (!Ok || !HasSelection()) return std::nullopt;
    return SelectionOfRecord(current_);
}

std::string TElementInformationTexts::Text(std::string_view Caption) const {
    // Captions are compared exactly, including blanks: the melting point is found only under
    // "Melting point: " with its trailing blank.
    for (const auto& [caption, text] : Fields)
        if (caption == Caption) return text;
    return {};
}

TElementInformationTexts ElementInformationOf(const TElementDataRecord& r) {
    TElementInformationTexts info;
    info.Heading = " " + r.Name.str();
    info.PictureCode = CrystalStructureCode(r.AtomicNumber);
    // Turns a wavelength text in nm into an energy text in keV: "0.15406" gives 1.2398 / 0.15406,
    // about 8.0475. Blank text, text that is no number and zero all give an empty text, which also
    // avoids the division by zero.
    const auto energy = [](std::string_view wavelength) -> std::string {
        if (Trim(wavelength).empty()) return {};
        const auto nm = NumberOf(wavelength);
        if (!nm || *nm == 0) return {};
        return FormatFixed(static_cast<long double>(kShownKeVNanometre) / static_cast<long double>(*nm), 5);
    };
    // For the three wavelengths that may still hold "#" after loading; the mark is not meant to be
    // displayed.
    const auto line = [](std::string_view text) { return IsNoValue(text) ? std::string() : std::string(text); };
    // The angstrom and degree signs are single 8-bit characters, not UTF-8, so a lookup through
    // Text must use the same bytes.
    info.Fields = {
        {"Atomic number:", std::to_string(r.AtomicNumber)},
        {"Symbol:", r.Symbol.str()},
        {"Atomic weight:", r.AtomicWeight.str()},
        {"Oxidation states:", r.OxidationStates.str()},
        {"Electron configuration:", r.ElectronConfiguration.str()},
        {"Density [300K, g/cm3]:", r.Density.str()},
        {"Electroneg. (Paulings):", r.ElectroNegativity.str()},
        {"Heat of vapor. [kJ/Mol]:", r.HeatOfVaporization.str()},
        {"Heat of fusion [kJ/Mol]:", r.HeatOfFusion.str()},
        {"Thermal cond. [W/cm K]:", r.ThermalConductivity.str()},
        {"Covalent radius [\xC5]:", r.CovalentRadius.str()},
        {"Atomic radius [\xC5]:", r.AtomicRadius.str()},
        {"Atomic volume [cm3/Mol]:", r.AtomicVolume.str()},
        {"1st. Ion. potential [V]:", r.IonisationPotential.str()},
        {"Spec. heat cap. [1/JgK]:", r.SpecificHeat.str()},
        {"Elec. cond. [1/Ohm cm]:", r.ElectricalConductivity.str()},
        {"Melting point: ", r.MeltingPoint.str()},
        {"Boiling point:", r.BoilingPoint.str()},
        {"K-Alpha1 wavelength [nm]:", r.KAlpha1.str()},
        {"K-Alpha1 energy [keV]:", energy(r.KAlpha1)},
        {"K-Alpha2 wavelength [nm]:", line(r.KAlpha2)},
        {"K-Beta1 wavelength [nm]:", line(r.KBeta1)},
        {"K-Beta2 wavelength [nm]:", line(r.KBeta2)},
        {"L-Alpha1 wavelength [nm]:", r.LAlpha1.str()},
        {"L-Alpha1 energy [keV]:", energy(r.LAlpha1)},
        {"M-Alpha1 wavelength [nm]:", r.MAlpha1.str()},
        {"M-Alpha1 energy [keV]:", energy(r.MAlpha1)},
        {"a [\xC5]:", r.CellA.str()},
        {"b [\xC5]:", r.CellB.str()},
        {"c [\xC5]:", r.CellC.str()},
        {"Angle [\xB0]:", r.CellAngle.str()},
        {"Discovery:", r.Discovery.str()},
        {"Description:", r.Description.str()},
        {"Occurence:", r.Occurrence.str()},
        {"Uses:", r.Uses.str()},
    };
    return info;
}

}  // namespace qv
