#pragma once
// The peak-label settings: what the labels beside the peaks of the working scan show (position,
// d-spacing, height, number, pattern names, a free text), for which peaks, in which font and
// placement. TPSLabelPeaks is one named set; TColPSLabelPeaks the user's stored sets. Every
// document carries its own copy named "Document", stored as the line after "[LABELING]" of the
// document file.
//
// Value text, fields each closed by ";": time; editor; horizontal, vertical and angle alignment;
// automatic colour "1"/"0"; selected peaks "2" all, "0" included, "1" excluded; restriction type
// 0..2; restriction value; font name; font height; font colour; font style (four "0"/"1":
// bold, italic, underline, strikeout); the 17 label types as "0"/"1", member 0 first; label text.
// The whole text is followed by as many blanks as it has characters.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Enums.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"

namespace qv {

// The font of the labels. Height follows the system's convention: negative values are the
// character height in pixels at 96 pixels per inch.
struct TLabelFont {
    // The system's colour "window text".
    static constexpr std::int32_t kWindowText = static_cast<std::int32_t>(0x80000008u);
    // The menu font of the system; the windowing layer sets it at start-up.
    static inline std::string SystemMenuFontName = "Sans Serif";

    std::string Name = SystemMenuFontName;
    std::int32_t Height = -16;  // size 12
    std::int32_t Color = kWindowText;
    FontStyleSet Style;

    // The size in points, from the height.
    std::int32_t Size() const;
    void SetSize(std::int32_t Points);
    bool operator==(const TLabelFont&) const = default;
};

class TPSLabelPeaks final : public TParameterSet {
public:
    // The default set "Default": included peaks, angle 90, all peaks, the menu font in size 12.
    TPSLabelPeaks();

    // Reads a stored value text (trimmed first); conversion errors pass.
    static std::unique_ptr<TPSLabelPeaks> ReadFromString(const std::string& Name, const std::string& ValueText);
    // ReadFromString, or on any error the default set (named "Default") and the error box
    // "Error during load of Label Peaks Parameter Set. Label Peaks Parameter Set reset to default.".
    static std::unique_ptr<TPSLabelPeaks> CreateFromString(const std::string& Name, const std::string& ValueText);
    static std::string KindText();

    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;
    const std::string& GetName() const { return Name; }

    bool AutomaticColor = false;
    bool LabelExcludedPeaks = false;
    bool LabelIncludedPeaks = true;
    std::int32_t AlignmentHorizontal = 0;
    std::int32_t AlignmentVertical = 0;
    std::int32_t AlignmentAngle = 90;
    std::int32_t RestrictionValue = -1;  // -1: all peaks
    std::string LabelText;
    TLabelFont Font;
    TPeakLabelTypes LabelTypes;
    TPeakLabelRestriction RestrictionType = lrFirstPeaks;
};

class TColPSLabelPeaks final : public ParameterSetCollection<TColPSLabelPeaks, TPSLabelPeaks> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSLabelPeaks";

    const TPSLabelPeaks& CurrentLabelSet() const { return Current(); }
    std::int32_t GetAlignmentHorizontal() const { return Current().AlignmentHorizontal; }
    std::int32_t GetAlignmentVertical() const { return Current().AlignmentVertical; }
    std::int32_t GetAlignmentAngle() const { return Current().AlignmentAngle; }
    bool GetAutomaticColor() const { return Current().AutomaticColor; }
    bool GetLabelExcludedPeaks() const { return Current().LabelExcludedPeaks; }
    bool GetLabelIncludedPeaks() const { return Current().LabelIncludedPeaks; }
    TPeakLabelRestriction GetRestrictionType() const { return Current().RestrictionType; }
    std::int32_t GetRestrictionValue() const { return Current().RestrictionValue; }
    const TLabelFont& GetFont() const { return Current().Font; }
    const std::string& GetLabelText() const { return Current().LabelText; }
    const TPeakLabelTypes& GetLabelTypes() const { return Current().LabelTypes; }
};

}  // namespace qv
