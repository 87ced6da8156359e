#pragma once
// The Kα2-stripping component: removes the Kα2 contribution from a scan of counts so that every
// reflection keeps its Kα1 line only. The interface has the members its caller uses, in the
// caller's order and meaning; KAlpha2Stripper below is our implementation.
//
// Method 1, Rachinger (W. A. Rachinger, J. Sci. Instrum. 25 (1948) 254): walking up in 2θ, the
// Kα2 intensity at 2θ is R times the already stripped Kα1 intensity at the angle 2θ₁ whose Kα2
// line falls on 2θ, sin θ₁ = (λ₁ / λ₂) · sin θ (R the Kα2/Kα1 intensity ratio). The stripped
// curve is read between its points by linear interpolation; when 2θ₁ lies between the previous
// point and the current one, the linear equation for the current point is solved directly. Points
// below the scan's start contribute nothing.
// Method 3, Ladell: the "weights and levers" generalisation of Rachinger's scheme used by Ladell,
// Zagofsky & Pearlman (J. Appl. Cryst. 8 (1975) 499): the Kα2 line is not one wavelength but a
// set of levers (wavelengths) with weights that sum to R, each lever subtracting its share of the
// shifted Kα1 curve. Here the Kα2 line is spread over three levers, λ₂ and λ₂·(1 ± w), weighted
// 1/4, 1/2, 1/4, where w is half the natural width of the Kα2 line relative to its wavelength
// (Hölzer et al., Phys. Rev. A 56 (1997) 4554, rounded) for the anodes Cu, Co, Cr and Fe; for
// other anodes no width is known and the method is Rachinger's.
// Methods 5 and 7 are accepted and run as Rachinger.
//
// The wavelength-ratio correction c scales the Kα2 wavelength to λ₂·(1 + c). A stripped value
// below 0 is taken as 0 (counts are never negative). The same number of points comes back, in
// order; the caller rounds them. Linear in the number of points.
#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class KAlpha2StripEngine {
public:
    virtual ~KAlpha2StripEngine() = default;
    virtual void SetIntensityRatio(double Ratio) = 0;
    virtual void SetStripMethod(std::int16_t Method) = 0;  // 1 Rachinger, 3 Ladell, 5, 7
    virtual void ExecuteStrip() = 0;
    virtual void SetPoint(std::int32_t Index, double Count) = 0;
    virtual void GetPoint(std::int32_t Index, double& Count) = 0;
    virtual void SetKAlpha1(double Lambda) = 0;
    virtual void SetKAlpha2(double Lambda) = 0;
    virtual void SetStartAngle(double Angle) = 0;
    virtual void SetEndAngle(double Angle) = 0;
    virtual void SetStepSize(double Step) = 0;
    virtual void SetPointCount(std::int32_t Count) = 0;
    virtual void SetAnode(std::int32_t Anode) = 0;  // 0 Cu, 1 Ag, 2 Co, 3 Cr, 4 Fe, 5 Mo, 6 W, 7 other
    virtual void SetWavelengthRatioCorrection(double Correction) = 0;
};

class KAlpha2Stripper final : public KAlpha2StripEngine {
public:
    void SetIntensityRatio(double Ratio) override { ratio_ = Ratio; }
    void SetStripMethod(std::int16_t Method) override { method_ = Method; }
    void ExecuteStrip() override;
    // Indices outside 0 .. count − 1 are ignored (GetPoint gives 0).
    void SetPoint(std::int32_t Index, double Count) override;
    void GetPoint(std::int32_t Index, double& Count) override;
    void SetKAlpha1(double Lambda) override { lambda1_ = Lambda; }
    void SetKAlpha2(double Lambda) override { lambda2_ = Lambda; }
    void SetStartAngle(double Angle) override { start_ = Angle; }
    void SetEndAngle(double Angle) override { end_ = Angle; }
    void SetStepSize(double Step) override { step_ = Step; }
    void SetPointCount(std::int32_t Count) override;
    void SetAnode(std::int32_t Anode) override { anode_ = Anode; }
    void SetWavelengthRatioCorrection(double Correction) override { correction_ = Correction; }

private:
    double ratio_ = 0.5;
    std::int16_t method_ = 1;
    double lambda1_ = 0, lambda2_ = 0, start_ = 0, end_ = 0, step_ = 0, correction_ = 0;
    std::int32_t anode_ = 0;
    std::vector<double> points_;
};

// Strips Counts (point i at 2θ = Start + i·Step) in one call; the same algorithm as
// KAlpha2Stripper. Method and anode as above.
std::vector<double> StripKAlpha2(const std::vector<double>& Counts, double Start, double Step, double Lambda1,
                                 double Lambda2, double Ratio, int Method, int Anode, double Correction);

}  // namespace qv
