#pragma once
// X-ray anode wavelengths, the Bragg conversion between 2-theta and d, the unit-cell volume and
// trigonometry in degrees. Arguments and results are 32-bit floats; the arithmetic runs in
// extended precision and each result is rounded to float once, on return. Wavelengths and
// d-spacings in angstrom, angles in degrees.
#include <array>
#include <cstdint>

namespace qv {

struct TInstrumentDefaults;

// Anode material codes: 1 Cu, 2 Mo, 3 Co, 4 Ag, 5 Cr, 6 Fe, 7 Ni, 8 W, 9 Au, 10 user-defined
// wavelengths (the "Defaults" of the user settings); a stored 0 counts as 10.
inline constexpr std::uint8_t kAnodeOther = 10;

struct AnodeLines {
    float KAlpha1;
    float KAlpha2;
    float KBeta;
    long double KAlpha2Ratio;  // the Kalpha2/Kalpha1 ratio of the anode, to ten digits
};

// The nine known anodes, element [code - 1].
inline constexpr std::array<AnodeLines, 9> kAnodeTable = {{
    {1.540598f, 1.544426f, 1.39225f, 1.002484749L},  // Cu
    {0.7093187f, 0.713609f, 0.632305f, 1.006048480L},  // Mo
    {1.78901f, 1.7929f, 1.62083f, 1.002174387L},  // Co
    {0.5594214f, 0.563812f, 0.497081f, 1.007848466L},  // Ag
    {2.28976f, 2.293663f, 2.08492f, 1.001704545L},  // Cr
    {1.93609f, 1.94003f, 1.75665f, 1.002035029L},  // Fe
    {1.65795f, 1.66179f, 1.50017f, 1.002316113L},  // Ni
    {0.2091054f, 0.213833f, 0.184379f, 1.022608694L},  // W
    {0.180199f, 0.18508f, 0.158986f, 1.027086721L},  // Au
}};

// The table row of a code 1..9; nullptr for any other code.
const AnodeLines* FindAnodeLines(std::uint8_t anode);

// ---- Degree trigonometry -------------------------------------------------------------------

// These three raise Exception "Invalid floating point operation" when the result is not a finite
// float (an infinite or NaN argument).
float SinDeg(float x);
float CosDeg(float x);
float TanDeg(float x);
// In -90..90; 0 for x outside -1..1.
float ArcSinDeg(float x);
// In 0..180; raises Exception "Invalid floating point operation" for x outside -1..1.
float ArcCosDeg(float x);
// In -90..90.
float ArcTanDeg(float x);

// ---- Bragg conversions ---------------------------------------------------------------------

// 2-theta of spacing d at wavelength lambda: 2 arcsin(lambda / 2d). A quotient of 1 or more
// folds its whole part into multiples of 180 degrees (so lambda = 2d gives 180). 0 on any
// arithmetic error (d = 0).
float DToTwoTheta(float d, float lambda);
// (lambda / 2) / sin(2-theta / 2); 0 on any arithmetic error (2-theta = 0).
float TwoThetaToD(float twoTheta, float lambda);
// The 2-theta at newLambda of the reflection seen at twoTheta with oldLambda.
float ConvertTwoThetaWavelength(float twoTheta, float oldLambda, float newLambda);

// ---- Wavelength lookups --------------------------------------------------------------------

struct TubeWavelengths {
    float KAlpha1 = 0;
    float KAlpha2 = 0;
    float KBeta = 0;
};

// The wavelengths of the anode; any code other than 1..9 gives the default wavelengths of
// Defaults (the instrument defaults of the settings the caller follows).
TubeWavelengths AnodeWavelengths(std::uint8_t anode, const TInstrumentDefaults& Defaults);
void GetAnodeWavelengths(std::uint8_t anode, const TInstrumentDefaults& Defaults, float& kAlpha1, float& kAlpha2,
                         float& kBeta);
// Kalpha1 and the Kalpha2 and Kbeta of the known anode whose Kalpha1 matches within 0.0005
// (tried in the order Cu, Mo, Ag, Cr, Fe, Co, Ni, W, Au); without a match the default Kalpha2
// and Kbeta of Defaults.
TubeWavelengths KAlpha2ForKAlpha1(float kAlpha1, const TInstrumentDefaults& Defaults);
void GetKAlpha2ForKAlpha1(float kAlpha1, const TInstrumentDefaults& Defaults, float& kAlpha2, float& kBeta);
// The anode code as the options hold it: 1..9 stand as they are, every other code (0, user-defined
// wavelengths) is kAnodeOther.
constexpr std::uint8_t KnownAnodeOrOther(std::uint8_t anode) { return anode >= 1 && anode <= 9 ? anode : kAnodeOther; }
// The code 1..9 of the first anode whose Kalpha1 lies within 0.0005 of lambda, else 10.
std::uint8_t WavelengthToAnodeMaterial(float lambda);
// The same within 0.05 (W wins over Au where both match), else 10.
std::uint8_t WavelengthToAnodeMaterialApprox(float lambda);

// A*B*C*sqrt|1 - cos^2 alpha - cos^2 beta - cos^2 gamma + 2 cos alpha cos beta cos gamma|, angles
// in degrees; 0 on any arithmetic error.
float CellVolume(float a, float b, float c, float alpha, float beta, float gamma);

}  // namespace qv
