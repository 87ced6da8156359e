#pragma once
// The stick graph of one reference pattern as the pattern-card viewer shows and prints it: a
// framed plot of the pattern's lines over one of five angle scales (theta, 2-theta, 4-theta,
// sin^2 theta, d-spacing) and three intensity scales (linear, square root, logarithmic), with
// the pattern's name as its title. Also the viewer's stored choices (section "Show Pattern").
#include <cstdint>
#include <string>

#include "graphics/Scene.h"

namespace qv {

class SettingsStore;
class TReferencePattern;

// Angle scales and intensity scales of the viewer.
inline constexpr std::uint8_t kStickTheta = 1, kStickTwoTheta = 2, kStickFourTheta = 3, kStickSinSqrTheta = 4,
                              kStickDSpacing = 5;

// The 2-theta range of the graph: Low = max(min(100, smallest 2-theta) - 1, 1), High =
// min(largest 2-theta + 1, 178), over every line at Wavelength. Drawable is false when no line
// can be drawn (no line with d above 0.1 strictly inside Low..High, or no line at all): the graph
// then has frame, captions and title but neither ticks nor sticks.
struct StickGraphRange {
    double Low = 1;
    double High = 178;
    bool Drawable = false;
};
StickGraphRange StickGraphAngleRange(const TReferencePattern& Pattern, float Wavelength);

struct StickGraphRequest {
    std::int32_t W = 0, H = 0;        // canvas pixels
    bool ForPrinting = false;         // font size 12 instead of 18
    std::uint8_t AngleScale = kStickTwoTheta;
    std::uint8_t IntensityScale = 1;  // 1 linear, 2 square root, 3 logarithmic
    float Wavelength = 1.540598f;
};

// The canvas size for a screen of ScreenW x ScreenH pixels: Round(1050 ScreenW / 1024) x
// Round(770 ScreenH / 768).
StickGraphRequest StickGraphCanvas(std::int32_t ScreenW, std::int32_t ScreenH, bool ForPrinting);

// Lays out the graph. Roles: "frame", "xcaption", "xminor", "xmajor", "xlabel", "ycaption",
// "ytick", "ymajor", "ylabel", "stick", "title".
void BuildReferencePatternGraph(Scene& Scene, const TextMetrics& Metrics, const TReferencePattern& Pattern,
                                const StickGraphRequest& Request);

// What the viewer keeps between openings, in the user-settings section "Show Pattern".
struct ShowPatternChoices {
    std::uint8_t AngleScale = kStickTwoTheta;  // "Angle Scale"
    std::uint8_t IntensityScale = 1;           // "Intensity Scale"
    bool ShowPeaks = true;                     // "Show Peaks" (the card's line table)
    bool WavelengthFromDocument = true;        // "Wavelength from Document"
    float OtherWavelength = 1.540598f;         // "Wavelength"

    // Stored values outside 1..5 (1..3) or a wavelength outside 0.1..250 fall back to the default.
    static ShowPatternChoices Load(const SettingsStore& Store);
    void Store(SettingsStore& Store) const;
};

// A click on the tool buttons steps to the next scale: angle 1, 2, 3, 4, 5, 1 ...; intensity
// 1, 2, 3, 1 ...
std::uint8_t NextAngleScale(std::uint8_t Scale);
std::uint8_t NextIntensityScale(std::uint8_t Scale);

// The limits of the viewer's wavelength edit.
inline constexpr float kMinViewerWavelength = 0.1f, kMaxViewerWavelength = 250.0f;

// The caption of the viewer: "Reference Pattern: " and the reference code.
std::string ShowPatternCaption(const TReferencePattern& Pattern);

}  // namespace qv
