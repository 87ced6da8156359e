#pragma once
// The element data file "Elements.dat" and the rules of the periodic table and of the element
// information window, without the windows.
//
// "Elements.dat" is a sequence of records of 1620 bytes, record n describing the element with
// atomic number n (1 hydrogen .. 103 lawrencium): a little-endian 32-bit atomic number, then
// short texts (a length byte and up to the field's capacity of 8-bit characters). Numbers are
// decimal texts with "."; a text that is "#" after trimming means no value.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ShortText.h"

namespace qv {

inline constexpr int kElementRecordSize = 1620;
// hc in keV nm (CODATA: 1.23984198 keV nm): a photon of wavelength w nm has the energy hc / w keV.
// The element data file's wavelengths are made with it.
inline constexpr double kKeVNanometre = 1.239842;
// hc as the element information rounds it: beside a line of wavelength w nm it shows the energy
// 1.2398 / w keV.
inline constexpr double kShownKeVNanometre = 1.2398;
inline constexpr int kElementRecordCount = 103;
inline constexpr const char* kElementsFileName = "Elements.dat";

struct TElementDataRecord {
    std::int32_t AtomicNumber = -1;  // doubles as the selection of the periodic table: -1 none
    ShortText<20> Name;
    ShortText<2> Symbol;
    ShortText<20> AtomicWeight;
    ShortText<20> OxidationStates;
    ShortText<20> Unused;  // the field at offset 70, read by nothing
    ShortText<20> ElectronConfiguration;
    ShortText<20> Density;
    ShortText<20> ElectroNegativity;
    ShortText<20> HeatOfVaporization;
    ShortText<20> HeatOfFusion;
    ShortText<20> ThermalConductivity;
    ShortText<20> CovalentRadius;
    ShortText<20> AtomicRadius;
    ShortText<20> AtomicVolume;
    ShortText<20> IonisationPotential;
    ShortText<20> SpecificHeat;
    ShortText<20> ElectricalConductivity;
    ShortText<20> MeltingPoint;
    ShortText<20> BoilingPoint;
    ShortText<20> KAlpha1;  // wavelengths in nm
    ShortText<20> KAlpha2;
    ShortText<20> KBeta1;
    ShortText<20> KBeta2;
    ShortText<20> LAlpha1;
    ShortText<20> MAlpha1;
    ShortText<20> CellA;
    ShortText<20> CellB;
    ShortText<20> CellC;
    ShortText<20> CellAngle;
    ShortText<255> Discovery;
    ShortText<255> Description;
    ShortText<255> Occurrence;
    ShortText<255> Uses;
};

// Decodes one record of 1620 bytes as stored (no normalising). A length byte beyond the field's
// capacity reads the whole field.
TElementDataRecord DecodeElementRecord(std::string_view bytes);

// The record of atomic number n (1..103) from "Elements.dat" in Folder (with or without a
// trailing separator), normalised: every text that is "#" after trimming becomes empty, except
// the name, the unused field and the K-alpha2, K-beta1 and K-beta2 wavelengths, which keep "#".
// A file that does not hold the whole record n gives the element without data (the record of
// NoDataRecord), never a mix of two records. Nothing when the file does not exist or n lies
// outside 1..103.
std::optional<TElementDataRecord> LoadElementRecord(const std::string& Folder, int n);
// The record of an element the file has no data for: its number, symbol and name, every value
// empty and the K-alpha2, K-beta1 and K-beta2 wavelengths "#".
TElementDataRecord NoDataRecord(int n);
// Whether Folder holds "Elements.dat".
bool ElementsFileExists(const std::string& Folder);

// What a selection returns to the caller: the atomic number and the K-alpha1, K-alpha2 and
// K-beta1 wavelengths in angstrom (nm x 10). K-alpha1 without a value gives 0; K-alpha2 and
// K-beta with "#" give -1. A text that is no decimal number counts as no value.
struct TElementSelection {
    std::int32_t AtomicNumber = -1;
    float KAlpha1 = -1;
    float KAlpha2 = -1;
    float KBeta = -1;
};
TElementSelection SelectionOfRecord(const TElementDataRecord& Record);

// The anode-list index of an element: Cu 0, Mo 1, Co 2, Ag 3, Cr 4, Fe 5, Ni 6, W 7, Au 8, any
// other 9 ("Other").
int AnodeIndexOfElement(int AtomicNumber);

// Crystal structure of an element: code 1..8 with its lattice picture, 0 without one.
int CrystalStructureCode(int AtomicNumber);
// The picture file of a code 1..8 ("CubicFaceCentered.BMP", ...); empty for any other code.
std::string_view CrystalStructurePicture(int Code);

// ---- The periodic table ------------------------------------------------------------------------

enum TViewMode { vmInfoOnly = 0, vmSingleSelect = 1 };

// How a button's caption is coloured: by the state of the element at room temperature.
enum class ElementState { Solid, Gas, Liquid, Synthetic };

struct TElementButton {
    std::string_view Symbol;
    int AtomicNumber;  // D and T: 1
    std::string_view Hint;  // the English name
    int Column;  // 1..18
    int Row;  // 1..7 the periods, 9 and 10 the lanthanides and actinides below the table
    ElementState State;
};

// The 105 buttons: hydrogen to lawrencium in atomic-number order, then D and T.
const std::vector<TElementButton>& PeriodicTableButtons();
// The element of button Index (0..104); raises Exception "Element number not found." for any
// other index.
int ElementOfButton(int Index);

// The rules of the periodic-table window for one run.
class TPeriodicTableRules {
public:
    // Raises Exception "View mode not supported." for a mode other than the two.
    explicit TPeriodicTableRules(int Mode);

    TViewMode Mode() const { return mode_; }
    // The folder of "Elements.dat"; kept with a trailing separator.
    void SetFolder(const std::string& Folder);
    const std::string& Folder() const { return folder_; }
    bool FileMissing() const;
    // The red message of a missing file shortened until Fits accepts it (empty with the file).
    std::string MissingFileMessage(const std::function<bool(const std::string&)>& Fits) const;

    // A mouse press on an element button: loads the element into the current record (its
    // selection). Returns whether the information window opens (both buttons in vmInfoOnly, the
    // right button in vmSingleSelect).
    bool ElementPressed(int ButtonIndex, bool RightButton);
    const TElementDataRecord& Current() const { return current_; }
    bool HasSelection() const { return current_.AtomicNumber != -1; }
    // Cancel: nothing is selected any more.
    void Cancel() { current_.AtomicNumber = -1; }
    // The result of a close: with OK and an element selected its selection, otherwise nothing.
    std::optional<TElementSelection> Result(bool Ok) const;

private:
    TViewMode mode_;
    std::string folder_;
    TElementDataRecord current_;
};

// The texts of the element-information window.
struct TElementInformationTexts {
    std::string Heading;  // a blank and the name
    std::vector<std::pair<std::string, std::string>> Fields;  // caption, text
    int PictureCode = 0;
    // The text under a caption; empty when there is no such caption.
    std::string Text(std::string_view Caption) const;
};
TElementInformationTexts ElementInformationOf(const TElementDataRecord& Record);

}  // namespace qv
