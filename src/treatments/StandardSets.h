#pragma once
// Standard reflection sets: the calibration sets whose reflections (d-spacings with relative
// intensities) belong to a standard specimen. Stored sets are numbered 1..N (core/
// CalibrationSets.h); sets 1 to 4 are the predefined ones (silicon, quartz, corundum, silicon
// SRM640b), the rest are made by the user from the peaks of a document. Here: the predefined
// sets, the lookup of a set by name, the logic of the dialog that creates a set and of the one
// that recalls stored polynomials, and the deletion of a user set.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CalibrationSets.h"
#include "core/DocumentRecords.h"
#include "treatments/SlitConversionForms.h"

namespace qv {

inline constexpr int kPredefinedCalibrationSets = 4;
inline constexpr int kMinStandardPeaks = 5;
inline constexpr int kCalibrationNameChars = 24;  // the characters of a name ever written

// Predefined set Number (1..4): its name, reflections, zero time and identity polynomials.
TCalibrationSet PredefinedCalibrationSet(int Number);
// With fewer than 4 sets in Store, writes sets 1..4 and sets the count to 4; true when written.
bool WritePredefinedCalibrationSets(SettingsStore& Store);

// The name of a set as listed: its 24 characters without #0, trailing blanks kept.
std::string CalibrationSetName(const TCalibrationSet& Set);
// Writes Name (at most 24 characters) into the record, the rest #0.
void SetCalibrationSetName(TCalibrationSet& Set, std::string_view Name);
// Loads the sets 1..N of Store in turn until one whose name without leading and trailing blanks
// equals Name without them (case matters); true and Set holds it then. Set is left as it was
// when none matches.
bool FindCalibrationSet(const SettingsStore& Store, std::string_view Name, TCalibrationSet& Set);
// "None", the name of every set of Store in order, "Add new standard": the standard list of the
// systematic-error dialog, whose index of a stored set is its number.
std::vector<std::string> StandardListItems(const SettingsStore& Store);

// Peak choice of "Use": 0 included peaks, 1 excluded peaks, 2 all peaks.
bool PeakPassesUse(const TreatmentPeak& Peak, int UseIndex);
// The wavelength of a peak by its Kα status: 2 Kα2, 3 the weighted (r·λ2 + λ1)/(r + 1), else Kα1.
float PeakWavelength(const TreatmentPeak& Peak, float KAlpha1, float KAlpha2, float Ratio);

// The characters a set name may hold: printable ASCII from blank to "~" but * / : ; < = > ? \ ` |.
const CharSet& StandardNameChars();

// The logic of the modal dialog "Create Standard Peaks Set".
class TfrmCreateStandardSet {
public:
    // The opener's wavelengths, ratio, peaks, the record that takes the new set and the store
    // that keeps the sets.
    TfrmCreateStandardSet(float KAlpha1, float KAlpha2, float Ratio, TPeaks Peaks, TCalibrationSet& Record,
                          SettingsStore& Store);

    // Name: UserName and the number the set will get; "Included Peaks"; no threshold (0.01,
    // read-only).
    void FormShow();
    // The name edit changed: characters outside StandardNameChars are removed; when that changed
    // the text the caret moves back by one.
    void NameChanged(const std::string& Text, int& Caret);
    // The threshold radio group: 0 none (edit read-only), 1 threshold (editable).
    void ThresholdClick(int Index);
    void ThresholdTyped(const std::string& Text) { Threshold.Text = Text; }
    void ThresholdLeft();
    // OK: the checks with their warnings (false, nothing written), else the set is written as the
    // next number, the count raised and true returned (the modal result OK).
    bool cmdOKClick();

    std::string Caption;
    // The user the opener works for (GetCurrentUserName of its settings); set before FormShow.
    std::string UserName;
    std::string Name;
    int UseIndex = 0;
    int ThresholdIndex = 0;
    SlitEdit Threshold;
    int StoredCount = 0;  // stored sets, the opener's count follows after OK
    bool FocusName = false;  // a warning sent the focus to the name edit

private:
    float kAlpha1_, kAlpha2_, ratio_;
    TPeaks peaks_;
    TCalibrationSet& record_;
    SettingsStore& store_;
};

// The logic of the modal dialog "Recall Polynomials": one row per set of the store.
class TfrmSelectPolynomial {
public:
    TfrmSelectPolynomial(TCalibrationSet& Record, const SettingsStore& Store);
    // One row per stored set: "i", "Predefined set" (1..4) or "User set", the name, the time (empty
    // when 0), the number of peaks. The opener's record is not touched.
    void FormShow();
    // OK or a double click: the set of SelectedRow (0-based) is loaded into the opener's record;
    // false when no row is selected.
    bool cmdOKClick();

    std::string Caption;
    std::vector<std::string> Headers;
    std::vector<int> ColumnWidths;
    std::vector<std::vector<std::string>> Rows;
    int SelectedRow = 0;
    int StoredCount = 0;

private:
    TCalibrationSet& record_;
    const SettingsStore& store_;
};

}  // namespace qv
