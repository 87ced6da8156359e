/*
 * Converts print-graphics sets between their stored value text, the set object and the state of
 * the set dialog, and builds the readable description. Stored text enters through ReadFromString
 * and leaves through GetParameterValues, and the two must agree on the position of every field. In
 * the dialog, Fill copies a set into the form, EnableDisableControls and LeaveRangeEdit adjust the
 * form while it is edited, and Save builds a new set from it. The set counts main views from 1
 * with 0 for none, while the form keeps a combo index one lower.
 */
#include "params/PrintGraphicsSettings.h"

#include <charconv>
#include <cmath>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/GraphicsCoordinates.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"

namespace qv {

namespace {

// A number as the description shows it: the shortest text that reads back as the same float,
// with the display decimal separator.
std::string GeneralNumber(double x) {
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room and its error code is not looked at.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
    std::string text(buffer, r.ptr);
    // std::to_chars writes "." whatever the locale is, so the display separator has to be put in
    // afterwards.
    for (char& c : text)
        if (c == '.') c = DisplayDecimalSeparator();
    return text;
}

}  // namespace

std::unique_ptr<TPSPrintGraphicsSettings> TPSPrintGraphicsSettings::CreateFromString(const std::string& Name,
                                                                                    const std::string& ValueText) {
    return LoadGuarded<TPSPrintGraphicsSettings>(Name, ValueText);
}

std::unique_ptr<TPSPrintGraphicsSettings> TPSPrintGraphicsSettings::ReadFromString(const std::string& Name,
                                                                                  const std::string& ValueText) {
    auto set = std::make_unique<TPSPrintGraphicsSettings>();
    set->Name = Name;
    // Field numbers count from 1 and follow the order GetParameterValues writes. The maximum comes
    // before the minimum, and the full-position flag (8) sits between the two position limits (7
    // and 9), so a field moved here must move there too.
    const ValueFields f(ValueText);
    set->ModificationTime = f.DateTime(1);
    set->ModificationEditor = f.String(2);
    set->HeightRatio = f.Integer(3);
    set->MaxIntensity = static_cast<float>(f.Float(4));
    set->MinIntensity = static_cast<float>(f.Float(5));
    set->FullIntensityRange = f.Boolean(6);
    set->MaxPosition = static_cast<double>(f.Float(7));
    set->FullPositionRange = f.Boolean(8);
    set->MinPosition = static_cast<double>(f.Float(9));
    set->MainGraphics = StrToView(f.String(10));
    set->AdditionalGraphics = StrToSecondaryView(f.String(11));
    return set;
}

std::string TPSPrintGraphicsSettings::KindText() { return ResText(Res::PgsKind); }

std::string TPSPrintGraphicsSettings::GetParameterValues() const {
    // BaseValueText supplies the first two fields, time and editor, so the height ratio lands in
    // field 3, where ReadFromString expects it.
    std::string text = BaseValueText();
    AppendIntField(text, HeightRatio);
    AppendField(text, FloatToStrPoint(MaxIntensity));
    AppendField(text, FloatToStrPoint(MinIntensity));
    AppendBoolField(text, FullIntensityRange);
    AppendField(text, FloatToStrPoint(MaxPosition));
    AppendBoolField(text, FullPositionRange);
    AppendField(text, FloatToStrPoint(MinPosition));
    // Both views are stored as texts rather than numbers; StrToView and StrToSecondaryView turn
    // them back on reading.
    AppendField(text, ViewToIniStr(static_cast<EnmView>(MainGraphics)));
    AppendField(text, SecondaryViewToIniStr(static_cast<EnmSecondaryView>(AdditionalGraphics)));
    return text;
}

std::string TPSPrintGraphicsSettings::GetInfo() const {
    std::string info = ResText(Res::PgsMainGraphics) + " = " + ViewToStr(static_cast<EnmView>(MainGraphics)) + ";";
    info += ResText(Res::PgsAdditionalGraphics) + " = " +
            SecondaryViewToStr(static_cast<EnmSecondaryView>(AdditionalGraphics)) + ";";
    info += ResText(Res::PgsHeightRatio) + " = " + std::to_string(HeightRatio) + " " + ResText(Res::UnitPercent) + ";";
    info += ResText(Res::PgsIntensityRange) + " = ";
    // With the full range on, the limits are left out of the description, although
    // GetParameterValues still stores them.
    info += FullIntensityRange ? ResText(Res::PgsFull) + ";"
                               : ResText(Res::PgsMin) + ": " + GeneralNumber(MinIntensity) + ", " + ResText(Res::PgsMax) +
                                     ": " + GeneralNumber(MaxIntensity) + ";";
    info += ResText(Res::PgsPositionRange) + " = ";
    info += FullPositionRange ? ResText(Res::PgsFull) + ";"
                              : ResText(Res::PgsStart) + ": " + GeneralNumber(MinPosition) + ", " +
                                    ResText(Res::PgsEnd) + ": " + GeneralNumber(MaxPosition) + ";";
    info += ModificationInfo();
    return QuoteParameterValues(info);
}

std::unique_ptr<TParameterSet> TPSPrintGraphicsSettings::CopyAs(const std::string& Name) const {
    // The copy constructor carries the settings over, so a field added to the class needs no line
    // here.
    auto copy = std::make_unique<TPSPrintGraphicsSettings>(*this);
    copy->Name = Name;
    return copy;
}

// ---- The dialog's rules -------------------------------------------------------------------------

void PrintGraphicsSettingsForm::Fill(const TPSPrintGraphicsSettings& Set) {
    HeightRatio = Set.HeightRatio;
    MaxIntensity = Set.MaxIntensity;
    MinIntensity = Set.MinIntensity;
    FullIntensity = Set.FullIntensityRange;
    EndPosition = Set.MaxPosition;
    FullPosition = Set.FullPositionRange;
    StartPosition = Set.MinPosition;
    // View 0 (none) becomes -1, no selection, and view 1 becomes index 0; Save adds the one back.
    // The additional graph needs no such shift.
    MainIndex = static_cast<int>(Set.MainGraphics) - 1;
    AdditionalIndex = Set.AdditionalGraphics;
}

std::unique_ptr<TPSPrintGraphicsSettings> PrintGraphicsSettingsForm::Save(const std::string& Name) const {
    // The set starts from the class defaults, and the form holds no modification time or editor,
    // so those of the set given to Fill do not reach the new one. An exception further down
    // discards the half-filled set and leaves the form as it was.
    auto set = std::make_unique<TPSPrintGraphicsSettings>();
    set->Name = Name;
    set->HeightRatio = HeightRatio;
    // The form keeps intensities as double, the set as float, so a typed 0.1 comes back through
    // Fill as about 0.1000000015. Positions are double in both and stay exact.
    set->MaxIntensity = static_cast<float>(MaxIntensity);
    set->MinIntensity = static_cast<float>(MinIntensity);
    set->FullIntensityRange = FullIntensity;
    set->MaxPosition = EndPosition;
    set->FullPositionRange = FullPosition;
    set->MinPosition = StartPosition;
    // Index 0 to 5 gives view 1 to 6, and -1 is stored as no view; an index of 6 raises the
    // exception.
    if (MainIndex == -1) set->MainGraphics = vwNone;
    else if (MainIndex >= 0 && MainIndex <= 5) set->MainGraphics = static_cast<std::uint8_t>(MainIndex + 1);
    else throw Exception(ResText(Res::PgsUnknownDrawingMode));
    if (AdditionalIndex < 0 || AdditionalIndex > 6) throw Exception(ResText(Res::PgsUnknownSecondStyle));
    set->AdditionalGraphics = static_cast<std::uint8_t>(AdditionalIndex);
    return set;
}

PrintGraphicsSettingsForm::Enabled PrintGraphicsSettingsForm::EnableDisableControls() {
    // No selection (-1) gives view 0 and raises, although Save accepts it, so a main view must be
    // selected before this is called.
    const int view = MainIndex + 1;
    if (view < 1 || view > 6) throw Exception(ResText(Res::PgsNoPrimaryView));
    Enabled e;
    switch (view) {
        case vw2D:
        case vwPattern:
            e.PositionCheck = true;
            // The edits open only while the full-range check is off, so this has to run again
            // whenever that check changes.
            e.PositionEdits = !FullPosition;
            break;
        // Isolines offer neither range, so all four range states stay false.
        case vwIsolines: break;
        default:
            e.IntensityCheck = true;
            e.IntensityEdits = !FullIntensity;
            e.PositionCheck = true;
            e.PositionEdits = !FullPosition;
            break;
    }
    e.HeightRatio = CanPrintSecondGraphics(static_cast<std::uint8_t>(view), static_cast<std::uint8_t>(AdditionalIndex));
    // This changes the form itself, not just the returned states: a ratio of 70 becomes 100 and
    // SecondaryShare drops from 30 to 0. The 70 is not kept for a later view that can share the
    // height.
    if (!e.HeightRatio) HeightRatio = 100;
    return e;
}

std::string PrintGraphicsSettingsForm::LeaveRangeEdit(RangeEdit Edit, double Remembered) {
    // Only the edit being left is put back; its partner keeps its value. Equal limits count as out
    // of order: with an end of 5, a start of 5 is replaced by Remembered.
    switch (Edit) {
        case RangeEdit::Start:
            if (StartPosition >= EndPosition) {
                StartPosition = Remembered;
                return ResText(Res::PgsStartLess);
            }
            break;
        case RangeEdit::End:
            if (!(EndPosition > StartPosition)) {
                EndPosition = Remembered;
                return ResText(Res::PgsEndGreater);
            }
            break;
        case RangeEdit::Minimum:
            if (MinIntensity >= MaxIntensity) {
                MinIntensity = Remembered;
                return ResText(Res::PgsMinLess);
            }
            break;
        case RangeEdit::Maximum:
            if (!(MaxIntensity > MinIntensity)) {
                MaxIntensity = Remembered;
                return ResText(Res::PgsMaxGreater);
            }
            break;
    }
    return {};
}

}  // namespace qv
