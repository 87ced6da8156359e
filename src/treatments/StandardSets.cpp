#include "treatments/StandardSets.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Anodes.h"
#include "core/Clock.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserStamps.h"
#include "numerics/CalibrationFit.h"
#include "treatments/RealEdit.h"

namespace qv {

namespace {

struct Reflection {
    float D;
    std::uint8_t Intensity;
};

struct Predefined {
    const char* Name;
    std::vector<Reflection> Reflections;
};

// Reflections of the standard specimens (d in ångström, intensity in per cent of the strongest).
const std::vector<Predefined>& PredefinedSets() {
    static const std::vector<Predefined> sets = {
        {"Silicon (Si)           ",
         {{3.1355f, 100}, {1.9201f, 55}, {1.6375f, 30}, {1.3577f, 6}, {1.2459f, 11}, {1.1086f, 12},
          {1.0452f, 6}, {0.96f, 3}, {0.918f, 7}, {0.8587f, 8}, {0.8282f, 3}}},
        {"Silicon oxide (SiO2)   ",
         {{4.257f, 22},  {3.342f, 100}, {2.457f, 8},  {2.282f, 8},  {2.237f, 4},  {2.127f, 6},  {1.9792f, 4},
          {1.8179f, 14}, {1.8021f, 1},  {1.6719f, 4}, {1.6591f, 2}, {1.6082f, 1}, {1.5418f, 9}, {1.4536f, 1},
          {1.4189f, 1},  {1.382f, 6},   {1.3752f, 7}, {1.3718f, 8}, {1.288f, 2},  {1.2558f, 2}, {1.2285f, 1},
          {1.1999f, 2},  {1.1978f, 1},  {1.1843f, 3}, {1.1804f, 3}}},
        {"Aluminium oxide (Al2O3)",
         {{3.479f, 75},  {2.552f, 90},   {2.379f, 40},  {2.085f, 100}, {1.74f, 45},    {1.601f, 80},  {1.514f, 6},
          {1.51f, 8},    {1.404f, 30},   {1.374f, 50},  {1.239f, 16},  {1.2343f, 8},   {1.1898f, 8},  {1.147f, 6},
          {1.1255f, 6},  {1.0988f, 8},   {1.0781f, 8},  {1.0426f, 14}, {0.9976f, 12},  {0.9076f, 14}, {0.8991f, 8},
          {0.858f, 12},  {0.8303f, 22},  {0.8072f, 11}, {0.7988f, 7},  {0.797f, 14}}},
        {"Silicon SRM640b (Si)   ",
         {{3.1356f, 100}, {1.92012f, 64}, {1.6375f, 34}, {1.35774f, 8}, {1.24595f, 12}, {1.10859f, 16},
          {1.04518f, 8}, {0.96006f, 5}, {0.918f, 9}, {0.85871f, 7}, {0.82821f, 3}, {0.78389f, 3}}},
    };
    return sets;
}

}  // namespace

TCalibrationSet PredefinedCalibrationSet(int Number) {
    const Predefined& p = PredefinedSets().at(static_cast<std::size_t>(std::clamp(Number, 1, 4) - 1));
    TCalibrationSet set;
    ResetCalibrationRecord(set);
    SetCalibrationSetName(set, p.Name);
    set.PeakCount = static_cast<std::uint8_t>(p.Reflections.size());
    for (std::size_t i = 0; i < p.Reflections.size(); ++i) {
        set.DSpacings[i] = p.Reflections[i].D;
        set.Intensities[i] = p.Reflections[i].Intensity;
    }
    return set;
}

bool WritePredefinedCalibrationSets(SettingsStore& Store) {
    if (GetCalibrationSetCount(Store) >= kPredefinedCalibrationSets) return false;
    for (int n = 1; n <= kPredefinedCalibrationSets; ++n) SaveCalibrationSet(Store, PredefinedCalibrationSet(n), n);
    SetCalibrationSetCount(Store, kPredefinedCalibrationSets);
    return true;
}

std::string CalibrationSetName(const TCalibrationSet& Set) {
    std::string name;
    for (int i = 0; i < kCalibrationNameChars; ++i)
        if (Set.Name[static_cast<std::size_t>(i)] != '\0') name += Set.Name[static_cast<std::size_t>(i)];
    return name;
}

void SetCalibrationSetName(TCalibrationSet& Set, std::string_view Name) {
    Set.Name.fill('\0');
    std::copy_n(Name.begin(), std::min<std::size_t>(Name.size(), kCalibrationNameChars), Set.Name.begin());
}

bool FindCalibrationSet(const SettingsStore& Store, std::string_view Name, TCalibrationSet& Set) {
    const std::string wanted = Trim(Name);
    const std::int32_t count = GetCalibrationSetCount(Store);
    TCalibrationSet stored = Set;
    for (std::int32_t n = 1; n <= count; ++n) {
        LoadCalibrationSet(Store, stored, n);
        if (Trim(CalibrationSetName(stored)) == wanted) {
            Set = stored;
            return true;
        }
    }
    return false;
}

std::vector<std::string> StandardListItems(const SettingsStore& Store) {
    std::vector<std::string> items{ResText(Res::StandardNone)};
    const std::int32_t count = GetCalibrationSetCount(Store);
    TCalibrationSet set;
    for (std::int32_t n = 1; n <= count; ++n) {
        LoadCalibrationSet(Store, set, n);
        items.push_back(CalibrationSetName(set));
    }
    items.push_back(ResText(Res::StandardAddNew));
    return items;
}

bool PeakPassesUse(const TreatmentPeak& Peak, int UseIndex) {
    switch (UseIndex) {
        case 0: return Peak.Included;
        case 1: return !Peak.Included;
        default: return true;
    }
}

float PeakWavelength(const TreatmentPeak& Peak, float KAlpha1, float KAlpha2, float Ratio) {
    switch (Peak.KAlphaStatus) {
        case 2: return KAlpha2;
        case 3: return (Ratio * KAlpha2 + KAlpha1) / (Ratio + 1);
        default: return KAlpha1;
    }
}

const CharSet& StandardNameChars() {
    static const CharSet chars = [] {
        CharSet c;
        for (int ch = ' '; ch <= '~'; ++ch) c.set(static_cast<std::size_t>(ch));
        for (char ch : std::string_view("*/:;<=>?\\`|")) c.reset(static_cast<unsigned char>(ch));
        return c;
    }();
    return chars;
}

// ---- Create Standard Peaks Set ------------------------------------------------------------------

TfrmCreateStandardSet::TfrmCreateStandardSet(float KAlpha1, float KAlpha2, float Ratio, TPeaks Peaks,
                                             TCalibrationSet& Record, SettingsStore& Store)
    : Caption(ResText(Res::CreateStandardSetCaption)),
      Threshold(MakeRealEdit(0, 100, 2, 0.01, false)),
      kAlpha1_(KAlpha1),
      kAlpha2_(KAlpha2),
      ratio_(Ratio),
      peaks_(std::move(Peaks)),
      record_(Record),
      store_(Store) {}

void TfrmCreateStandardSet::FormShow() {
    StoredCount = GetCalibrationSetCount(store_);
    UseIndex = 0;
    Name = KeepCharsInSet(StandardNameChars(), UserName + std::to_string(StoredCount + 1))
               .substr(0, kCalibrationNameLength);
    ThresholdIndex = 0;
    Threshold.Show(0.01);
    Threshold.Enabled = false;
}

void TfrmCreateStandardSet::NameChanged(const std::string& Text, int& Caret) {
    const std::string kept = KeepCharsInSet(StandardNameChars(), Text).substr(0, kCalibrationNameLength);
    if (kept != Text) Caret = std::max(0, Caret - 1);
    Name = kept;
}

void TfrmCreateStandardSet::ThresholdClick(int Index) {
    ThresholdIndex = Index == 1 ? 1 : 0;
    Threshold.Enabled = ThresholdIndex == 1;
}

void TfrmCreateStandardSet::ThresholdLeft() { LeaveValidated(Threshold); }

bool TfrmCreateStandardSet::cmdOKClick() {
    FocusName = false;
    const std::string name = Trim(Name);
    if (name.empty()) {
        ShowWarning(ResText(Res::StandardNameMissing));
        FocusName = true;
        return false;
    }
    float maxI = 0;
    for (const TreatmentPeak& p : peaks_) maxI = std::max(maxI, p.Height);
    const double threshold = ValidatedValue(Threshold);
    std::vector<const TreatmentPeak*> chosen;
    for (const TreatmentPeak& p : peaks_) {
        if (!PeakPassesUse(p, UseIndex) || p.KAlphaStatus == 2) continue;
        if (ThresholdIndex == 1 && !(maxI > 0 && p.Height / maxI * 100.0 > threshold)) continue;
        chosen.push_back(&p);
    }
    if (maxI < 1e-5f) {
        ShowWarning(ResText(Res::StandardIntensitiesZero));
        return false;
    }
    if (chosen.size() < static_cast<std::size_t>(kMinStandardPeaks)) {
        ShowWarning(ResText(Res::StandardTooFewPeaks));
        return false;
    }
    if (chosen.size() > static_cast<std::size_t>(kCalibrationLineCount)) {
        ShowWarning(ResText(Res::StandardTooManyPeaks));
        return false;
    }
    ResetCalibrationRecord(record_);
    SetCalibrationSetName(record_, name);
    record_.PeakCount = static_cast<std::uint8_t>(chosen.size());
    record_.DateTime = GetClock().Now();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const TreatmentPeak& p = *chosen[i];
        record_.DSpacings[i] = TwoThetaToD(p.Position, PeakWavelength(p, kAlpha1_, kAlpha2_, ratio_));
        record_.Intensities[i] = static_cast<std::uint8_t>(std::clamp(RoundToInt32(p.Height / maxI * 100.0), 0, 255));
    }
    StoredCount = GetCalibrationSetCount(store_);
    SaveCalibrationSet(store_, record_, StoredCount + 1);
    SetCalibrationSetCount(store_, ++StoredCount);
    return true;
}

// ---- Recall Polynomials -------------------------------------------------------------------------

TfrmSelectPolynomial::TfrmSelectPolynomial(TCalibrationSet& Record, const SettingsStore& Store)
    : Caption(ResText(Res::SelectPolynomialCaption)),
      Headers{"No.", "Origin", "Name", "Modification Date", "Used Peaks"},
      ColumnWidths{20, 90, 120, 120, 90},
      record_(Record),
      store_(Store) {}

void TfrmSelectPolynomial::FormShow() {
    StoredCount = GetCalibrationSetCount(store_);
    Rows.clear();
    TCalibrationSet set = record_;
    for (std::int32_t n = 1; n <= StoredCount; ++n) {
        LoadCalibrationSet(store_, set, n);
        Rows.push_back({std::to_string(n),
                        ResText(n <= kPredefinedCalibrationSets ? Res::PredefinedCalibrationSet : Res::UserCalibrationSet),
                        CalibrationSetName(set), set.DateTime == 0 ? std::string() : DisplayDateTimeText(set.DateTime),
                        std::to_string(set.PeakCount)});
    }
    SelectedRow = Rows.empty() ? -1 : std::clamp(SelectedRow, 0, static_cast<int>(Rows.size()) - 1);
}

bool TfrmSelectPolynomial::cmdOKClick() {
    StoredCount = GetCalibrationSetCount(store_);
    if (SelectedRow < 0 || SelectedRow >= StoredCount) return false;
    LoadCalibrationSet(store_, record_, SelectedRow + 1);
    return true;
}

}  // namespace qv
