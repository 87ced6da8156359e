#include "params/LabelPeaksSet.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"

namespace qv {

namespace {
constexpr int kPixelsPerInch = 96;
constexpr std::size_t kPeakLabelTypeText = 10;  // the label type "Text"
}

std::int32_t TLabelFont::Size() const {
    return static_cast<std::int32_t>(std::lround(std::abs(static_cast<double>(Height)) * 72.0 / kPixelsPerInch));
}

void TLabelFont::SetSize(std::int32_t Points) {
    Height = -static_cast<std::int32_t>(std::lround(static_cast<double>(Points) * kPixelsPerInch / 72.0));
}

TPSLabelPeaks::TPSLabelPeaks() { Font.SetSize(12); }

std::string TPSLabelPeaks::KindText() { return ResText(Res::LabelPeaksParameterSet); }

std::unique_ptr<TPSLabelPeaks> TPSLabelPeaks::ReadFromString(const std::string& Name, const std::string& ValueText) {
    const std::string text = Trim(ValueText);
    const ValueFields f(text);
    auto set = std::make_unique<TPSLabelPeaks>();
    set->Name = Name;
    set->ModificationTime = f.DateTime(1);
    set->ModificationEditor = f.String(2);
    set->AlignmentHorizontal = f.Integer(3);
    set->AlignmentVertical = f.Integer(4);
    set->AlignmentAngle = f.Integer(5);
    set->AutomaticColor = f.Boolean(6);
    const std::string selected = f.String(7);
    set->LabelIncludedPeaks = selected != "1";
    set->LabelExcludedPeaks = selected != "0";
    set->RestrictionType = IntToPeakLabelRestriction(f.Integer(8));
    set->RestrictionValue = f.Integer(9);
    set->Font.Name = f.String(10);
    set->Font.Height = f.Integer(11);
    set->Font.Color = f.Integer(12);
    set->Font.Style = StrToFontStyle(f.String(13));
    set->LabelTypes = StrToPeakLabelTypes(f.String(14));
    set->LabelText = f.String(15);
    return set;
}

std::unique_ptr<TPSLabelPeaks> TPSLabelPeaks::CreateFromString(const std::string& Name, const std::string& ValueText) {
    return LoadGuarded<TPSLabelPeaks>(Name, ValueText);
}

std::string TPSLabelPeaks::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendIntField(text, AlignmentHorizontal);
    AppendIntField(text, AlignmentVertical);
    AppendIntField(text, AlignmentAngle);
    AppendBoolField(text, AutomaticColor);
    AppendField(text, LabelIncludedPeaks && LabelExcludedPeaks ? "2" : (LabelIncludedPeaks ? "0" : "1"));
    AppendIntField(text, PeakLabelRestrictionToInt(RestrictionType));
    AppendIntField(text, RestrictionValue);
    AppendField(text, Font.Name);
    AppendIntField(text, Font.Height);
    AppendIntField(text, Font.Color);
    AppendField(text, FontStyleToStr(Font.Style));
    AppendField(text, PeakLabelTypesToStr(LabelTypes));
    AppendField(text, LabelText);
    return PadWithSpaces(text);
}

std::string TPSLabelPeaks::GetInfo() const {
    const auto item = [](Res caption, const std::string& value) { return ResText(caption) + " = " + value + ";"; };
    std::string info = item(Res::LabelAlignmentHorizontal, std::to_string(AlignmentHorizontal)) +
                       item(Res::LabelAlignmentVertical, std::to_string(AlignmentVertical)) +
                       item(Res::LabelAlignmentAngle, std::to_string(AlignmentAngle)) +
                       item(Res::LabelAutomaticColor, BoolToYesNoStr(AutomaticColor));
    const Res selected = LabelIncludedPeaks && LabelExcludedPeaks
                             ? Res::LabelSelectAll
                             : (LabelIncludedPeaks ? Res::LabelSelectIncluded : Res::LabelSelectExcluded);
    info += item(Res::LabelSelectedPeaks, ResText(selected));
    const std::string n = std::to_string(RestrictionValue);
    switch (RestrictionType) {
        case lrMostIntensePeaks:
            info += item(Res::LabelRestrictionTo, n + " " + ResText(Res::LabelMostIntensePeaks));
            break;
        case lrMinIntensityPercent:
            info += item(Res::LabelSelect, n + ResText(Res::LabelPercentOfHighest));
            break;
        default:
            if (RestrictionValue == -1)
                info += item(Res::LabelRestrictionTo, ResText(Res::LabelAllPeaks));
            else
                info += ResText(Res::LabelRestrictionTo) + " =  " + ResText(Res::LabelFirst) + " " + n + " " +
                        ResText(Res::LabelPeaksWord) + ";";
            break;
    }
    info += item(Res::LabelFontName, Font.Name) + item(Res::LabelFontSize, std::to_string(Font.Size())) +
            item(Res::LabelFontColor, std::to_string(Font.Color)) +
            item(Res::LabelFontStyle, FontStyleToDisplayStr(Font.Style));
    std::string labels;
    for (int i = 0; i < kPeakLabelTypeCount; ++i) {
        if (!LabelTypes.test(static_cast<std::size_t>(i))) continue;
        if (!labels.empty()) labels += ", ";
        labels += PeakLabelTypeText(i);
    }
    info += item(Res::LabelLabels, labels);
    if (LabelTypes.test(kPeakLabelTypeText)) info += item(Res::LabelText, LabelText);
    return QuoteParameterValues(info + ModificationInfo());
}

std::unique_ptr<TParameterSet> TPSLabelPeaks::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSLabelPeaks>(*this);
    copy->Name = Name;
    return copy;
}

}  // namespace qv
