#include "formats/CountPositions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "core/FloatChecks.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "formats/StepGrid.h"

namespace qv {

namespace {

// Asked for every line or group of a block: the usual decimals from a table.
constexpr double kHalfUnits[] = {0.5,  0.05,  0.005, 5e-4,  5e-5,  5e-6,  5e-7,  5e-8,
                                 5e-9, 5e-10, 5e-11, 5e-12, 5e-13, 5e-14, 5e-15, 5e-16};
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Text of a sign, digits and a point, at most 15 digits: its integer of all digits is exact in a
// double, as is the power of ten it is divided by, so the one division rounds correctly and
// gives the value any correct reader gives. False for anything else (left to the full reader).
bool TryShortFixedPoint(std::string_view Text, double& Value, std::size_t& Decimals) {
    std::size_t i = 0;
    const bool negative = i < Text.size() && Text[i] == '-';
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) ++i;
    std::uint64_t mantissa = 0;
    std::size_t digits = 0, decimals = 0;
    bool point = false;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
            if (point) ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits >= std::size(kPowersOfTen)) return false;
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[decimals];
    Value = negative ? -magnitude : magnitude;
    Decimals = decimals;
    return true;
}

}  // namespace

bool TryStrToPosition(std::string_view Text, double& Position, double& Half) {
    double value = 0;
    std::size_t decimals = 0;
    if (TryShortFixedPoint(Text, value, decimals)) {
        Position = value;
        Half = kHalfUnits[decimals];
        return true;
    }
    if (!TryStrToFloatPoint(Text, value)) return false;
    Position = value;
    Half = HalfLastDecimal(Text);
    return true;
}

void KeepCountsRead(TMeasurementParameter& Scan, std::int64_t Read, std::int64_t Count) {
    Scan.IOBS.resize(static_cast<std::size_t>(std::max<std::int64_t>(Read, 0)));
    Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(Scan.IOBS.size());
    if (Scan.NOOFDATAPOINTS < 3) return;  // refused for too few points: that says it all
    Scan.ENDPOSITION = CheckedSingle((static_cast<long double>(Scan.NOOFDATAPOINTS) - 1) * Scan.STEP +
                                     static_cast<long double>(Scan.STARTPOSITION));
    ShowWarning(ResText(Res::BinaryScanEndsEarly) + " (" + IntToStr(Read) + " / " + IntToStr(Count) + ")");
}

double HalfLastDecimal(std::string_view Number) {
    const std::size_t point = Number.find('.');
    std::size_t decimals = 0;
    if (point != std::string_view::npos)
        while (point + 1 + decimals < Number.size() && Number[point + 1 + decimals] >= '0' &&
               Number[point + 1 + decimals] <= '9')
            ++decimals;
    if (decimals < std::size(kHalfUnits)) return kHalfUnits[decimals];
    return 0.5 * std::pow(10.0, -static_cast<double>(decimals));
}

double PositionedCountLines::StepsOff(double Position, double Half) const {
    // Compared with the line before, not with the start of the block: a step written with few
    // decimals does not add up over thousands of counts.
    const double steps = (Position - last_) / step_ - static_cast<double>(lastCounts_);
    if (!std::isfinite(steps)) return std::numeric_limits<double>::quiet_NaN();
    const double step = std::fabs(step_);
    // Rounded positions may lie off by their two half units: they tell counts apart where that
    // stays within half a step (a little more for the rounding of the division)...
    constexpr double kSlack = 1e-6;
    if (Half + lastHalf_ <= step / 2 * (1 + kSlack)) return steps;
    // ...or where the step is a whole number of units of their last decimal: then each position
    // as written is the exact one rounded, all by the same amount, and the difference of two is
    // a whole number of steps. This asks the shared grid check about exact decimal values, not
    // measured positions: their only slack is the step's rounding to a single (1e-5 of it allows
    // for that with room), not the grid's tolerance for what an instrument's steps vary. A step
    // of 0.0101 at units of 0.01 is no whole number of them: the positions drift off the units.
    const double unit = 2 * std::max(Half, lastHalf_);
    constexpr double kDecimalGridSlack = 1e-5;
    if (unit > 0 && WholeSteps(step, unit, kDecimalGridSlack * step) >= 1) return steps;
    return std::numeric_limits<double>::quiet_NaN();
}

bool PositionedCountLines::OutsideRounding(double Position, double Half) const {
    // The next count's position lies one line's counts after the last line's; written positions
    // stand off it by their rounding, and a step written with few decimals by up to half a step
    // more. A position beyond all that belongs to no count near the expected one. (A header
    // without a step of its own gives no place to compare: the opener refuses such a scan.)
    if (!(std::fabs(step_) > 0) || !std::isfinite(step_)) return false;
    const double expected = last_ + static_cast<double>(lastCounts_) * step_;
    const double room = Half + lastHalf_ + std::fabs(step_) / 2;
    return std::fabs(Position - expected) > room * (1 + 1e-9);
}

bool PositionedCountLines::Continues(double Position, double Half) const {
    if (!started_) return true;
    const double steps = StepsOff(Position, Half);
    if (std::isnan(steps)) return !OutsideRounding(Position, Half);
    return !(std::fabs(steps) > 0.5 + 1e-6);
}

void PositionedCountLines::Next(std::istream& F, std::streampos LineStart, double Position, double Half,
                                std::size_t Counts) {
    if (started_) {
        // A line that lost counts puts the next position beyond where it stands, one that holds
        // counts too many puts it before: the line whose position breaks the run is named.
        const double steps = StepsOff(Position, Half);
        const bool told = !std::isnan(steps);
        if (told ? std::fabs(steps) > 0.5 + 1e-6 : OutsideRounding(Position, Half))
            RefusePositionBreak(F, LineStart, lastLine_);
        untold_ = untold_ || !told;
    }
    if (alike_) lines_.push_back({LineStart, Counts, true});
    started_ = true;
    last_ = Position;
    lastHalf_ = Half;
    lastCounts_ = Counts;
    lastLine_ = LineStart;
}

void PositionedCountLines::LineAfterBlock(std::istream& F, std::streampos LineStart, double Position, double Half) const {
    if (!started_) return;
    const double steps = StepsOff(Position, Half);
    if (!std::isnan(steps) && std::fabs(steps) > 0.5 + 1e-6) RefusePositionBreak(F, LineStart, lastLine_);
}

void PositionedCountLines::EndedShort(std::istream& F, std::int64_t Read, std::int64_t Count) const {
    if (alike_ && untold_) RefuseLineThatLostCounts(F, lines_, Read, Count);
}

void PositionedCountLines::EndedLong(std::istream& F, std::int64_t Surplus) const {
    if (!alike_ || !untold_ || Surplus <= 0 || lines_.size() < 2) return;
    // The lines before the last: all but one of the narrowest width, that one wider by exactly
    // the surplus.
    std::size_t width = lines_[0].Items;
    for (std::size_t i = 0; i + 1 < lines_.size(); ++i) width = std::min(width, lines_[i].Items);
    const CountBlockLine* wide = nullptr;
    for (std::size_t i = 0; i + 1 < lines_.size(); ++i) {
        if (lines_[i].Items == width) continue;
        if (wide != nullptr || lines_[i].Items != width + static_cast<std::size_t>(Surplus)) return;
        wide = &lines_[i];
    }
    if (wide != nullptr) RefuseDamagedCountLine(F, wide->Start, CountLineFault::TooMany);
}

void PositionedCountLines::EndedAtLabel(std::istream& F, std::streampos Label, bool End, std::int64_t Read,
                                        std::int64_t Count) const {
    if (End) RefuseCountsEndedEarly(F, Label, Read, Count);
    RefuseDamagedCountLine(F, Label, CountLineFault::NoCounts);
}

}  // namespace qv
