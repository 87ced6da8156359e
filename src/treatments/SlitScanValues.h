#pragma once
// What the two slit-conversion dialogs take of a run (the treatments hand it over before the
// dialog shows): the scan's goniometer radius and the two values of their direction (irradiated
// length and distance focus to slit; distance focus to slit and fixed slit).

namespace qv {

// Implemented by both dialogs (TfrmConvertADSToFDS, TfrmConvertFDSToADS).
class SlitScanValuesForm {
public:
    virtual ~SlitScanValuesForm() = default;
    virtual void SetScanValues(float Radius, float First, float Second) = 0;
};

}  // namespace qv
