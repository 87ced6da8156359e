#pragma once
// Object model of XML measurement files (.XRDML): a file is a tree of objects (measurements,
// scans, headers, data points, position lists, non-ambient points, beam-path components), each
// reached from its parent. The interfaces below hold exactly the operations the XML converter
// (formats/XmlConverter.h) calls, in the order and with the meaning it relies on; the
// implementation behind CreateXRDMeasurements / CreateNonAmbientData reads and writes the
// public element names of the format with pugixml.
//
// Failures: every operation either succeeds or throws. XrdParserError carries a code:
//   518  the element or attribute is not in the file (a fixed divergence slit given by its
//        height has no opening angle: the converter relies on this code);
//   519  the element's value is no valid number, or lies outside what the format allows;
//   520  a per-point list holds another number of values than the scan has data points;
//   530  the file is not well-formed XML;
//   535  the file's root element is not the one of this kind of document;
//   536  the root's namespace is not the one of this kind of document;
//   537  the file holds no measurement element (raised by the converter).
// A file that cannot be opened raises IOError (core/Errors.h) with the system's code.
//
// Texts cross the interface with the 8-bit Windows-1252 meaning of the records; the files are
// UTF-8 (any encoding pugixml detects is read), and the conversion happens here.
//
// Layout decisions (the format leaves them to the reader and writer):
// - Element names are compared without their namespace prefix, so prefixed files open.
// - Number of data points: the number of values of `intensities` (older schema versions), else
//   of `counts` (newer ones); 0 when the scan has neither.
// - Intensities: the values of `intensities` as they stand (the instrument has already applied
//   the attenuation), or the raw `counts` multiplied by the beam attenuation factors
//   (`commonBeamAttenuationFactor`, else `beamAttenuationFactors`), so both schema generations
//   give intensities on one scale. Intensities must not be negative.
// - Per-point lists (`countingTimes`, `beamAttenuationFactors`, `listPositions`) must hold one
//   value per data point (520 otherwise). Counting times and attenuation factors must be
//   positive (519 otherwise), so no count is divided by zero.
// - Codes of texts: scan axes (attribute `scanAxis`, `measurementStepAxis`) 0 "2Theta",
//   1 "2Theta-Omega", 2 "Gonio", 3 "Omega", 4 "Omega-2Theta", 5 "Phi", 6 "Psi", 7 "Q", 8 "X",
//   9 "Y", 10 "Z", any other text -1; position axes (attribute `axis` of `positions`) 0 "2Theta",
//   1 "Omega", 2 "Phi", 3 "Psi", 4 "X", 5 "Y", 6 "Z", any other text 7; units 0 "deg", 1 "mm",
//   any other text 2; scan modes 0 "Continuous", 1 "Pre-set counts", 2 "Pre-set time", other
//   texts 3; measurement types 0 "Area measurement", 1 "Repeated scan", 2 "Scan",
//   3 "Stationary..." (any text beginning so), other texts 4; non-ambient types 1 "Temperature",
//   2 "Pressure", 3 "Humidity", other texts 0; detector modes 0 "Receiving slit", 1 "Scanning",
//   2 "Static", other texts 3; divergence-slit types 1 fixed, 2 automatic. Texts compare without
//   regard to case.
// - Measurement kind of a file: 1 when one of its measurements is a wafer map or a texture
//   measurement (its `measurementType` mentions "wafer", "texture" or "pole figure"), else 0.
// - A non-ambient data file has the root element `nonAmbientData` holding `nonAmbientPoints`.
// - Non-ambient points: attribute `type`, elements `measurementTimes` (seconds) and
//   `nonAmbientValues`; temperatures given in Celsius (unit "Celsius" or "C") are returned in
//   kelvin, so type 1 always means kelvin.
// - Numbers are written in the shortest fixed-point text that reads back as the same value
//   (as the same 32-bit value when the number is one), with "." whatever the locale.
// - Elements created while filling a new file are placed in the order of the format's schema,
//   whatever order they are filled in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace qv {

inline constexpr int kXrdCodeNotPresent = 518;
inline constexpr int kXrdCodeInvalidValue = 519;
inline constexpr int kXrdCodeListLength = 520;
inline constexpr int kXrdCodeNotWellFormed = 530;
inline constexpr int kXrdCodeWrongDocument = 535;
inline constexpr int kXrdCodeUnknownSchema = 536;
inline constexpr int kXrdCodeNoMeasurement = 537;

// A failed operation of the object model; Code() is one of the codes above. A parse error of
// the file's content (an element not present, a value that is invalid, a file that is not
// well-formed or not a measurement file).
class XrdParserError : public ParseError {
public:
    XrdParserError(int code, const std::string& message) : ParseError(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

using XrdArray = std::vector<double>;

class IComment {
public:
    virtual ~IComment() = default;
    virtual std::string Line(std::int32_t Index) const = 0;
    virtual std::int32_t NumberOfLines() const = 0;
    virtual void AddLine(const std::string& Text) = 0;
};

class ISample {
public:
    virtual ~ISample() = default;
    virtual std::string Identification() const = 0;
    virtual void SetIdentification(const std::string& Text) = 0;
    // 1: a sample "To be analyzed" (attribute `type`).
    virtual void SetType(std::int32_t Type) = 0;
};

class IUsedWavelength {
public:
    virtual ~IUsedWavelength() = default;
    virtual void SetKAlpha1(double Value) = 0;
    virtual void SetKAlpha2(double Value) = 0;
    virtual void SetKBeta(double Value) = 0;
    virtual double KAlpha2KAlpha1Ratio() const = 0;
    virtual void SetKAlpha2KAlpha1Ratio(double Value) = 0;
    // The intended line (attribute `intended`): 1 "K-Alpha 1".
    virtual void SetIntended(std::int32_t Line) = 0;
};

class IXRayTube {
public:
    virtual ~IXRayTube() = default;
    virtual std::int32_t Tension() const = 0;  // kV, rounded
    virtual void SetTension(std::int32_t Value) = 0;
    virtual std::int32_t Current() const = 0;  // mA, rounded
    virtual void SetCurrent(std::int32_t Value) = 0;
    virtual std::int32_t Anode() const = 0;  // atomic number of the anode element
    virtual void SetAnode(std::int32_t AtomicNumber) = 0;
};

// The presence of the object is what counts.
class IMonochromator {
public:
    virtual ~IMonochromator() = default;
};

class IDivergenceSlit {
public:
    virtual ~IDivergenceSlit() = default;
    virtual double DistanceToSample() const = 0;
    virtual std::int32_t SlitType() const = 0;  // 1 fixed, 2 automatic
    virtual double IrradiatedLength() const = 0;
    // Makes the slit an automatic one.
    virtual void SetIrradiatedLength(double Value) = 0;
    virtual void SetSecondLength(double Value) = 0;
    virtual double Height() const = 0;
    // 518 for a fixed slit given by its height.
    virtual double OpeningAngle() const = 0;
    // Makes the slit a fixed one.
    virtual void SetOpeningAngle(double Value) = 0;
};

class IIncidentBeamPath {
public:
    virtual ~IIncidentBeamPath() = default;
    virtual std::unique_ptr<IXRayTube> XRayTube() = 0;
    virtual std::unique_ptr<IMonochromator> Monochromator() = 0;
    virtual std::unique_ptr<IDivergenceSlit> DivergenceSlit() = 0;
    virtual double Radius() const = 0;
    virtual void SetRadius(double Value) = 0;
};

class IReceivingSlit {
public:
    virtual ~IReceivingSlit() = default;
    virtual double Height() const = 0;
    virtual void SetHeight(double Value) = 0;
};

class IPhd {
public:
    virtual ~IPhd() = default;
    virtual double UpperLevel() const = 0;
    virtual double LowerLevel() const = 0;
};

class IDetector {
public:
    virtual ~IDetector() = default;
    virtual double Distance() const = 0;
    virtual std::unique_ptr<IPhd> Phd() = 0;
    virtual double ChannelWidth() const = 0;
    virtual std::int32_t NumberOfActiveChannels() const = 0;
    virtual std::int32_t Mode() const = 0;
    virtual double ActiveLength() const = 0;  // degrees
};

class IDiffractedBeamPath {
public:
    virtual ~IDiffractedBeamPath() = default;
    virtual std::unique_ptr<IReceivingSlit> ReceivingSlit() = 0;
    virtual std::unique_ptr<IDetector> Detector() = 0;
    virtual double Radius() const = 0;
    virtual void SetRadius(double Value) = 0;
};

class ISampleMovement {
public:
    virtual ~ISampleMovement() = default;
    virtual std::int32_t SpinningMode() const = 0;  // 1 spinning, 0 not
};

class IAuthor {
public:
    virtual ~IAuthor() = default;
    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& Text) = 0;
};

class ISource {
public:
    virtual ~ISource() = default;
    virtual void SetApplicationName(const std::string& Text) = 0;
    virtual void SetApplicationVersion(const std::string& Text) = 0;
};

class IHeader {
public:
    virtual ~IHeader() = default;
    virtual std::unique_ptr<IAuthor> Author() = 0;
    virtual std::unique_ptr<ISource> Source() = 0;
    virtual std::string StartTime() const = 0;
    virtual void SetStartTime(const std::string& Text) = 0;
    virtual std::unique_ptr<IComment> Comment() = 0;
};

class IPositions {
public:
    virtual ~IPositions() = default;
    virtual XrdArray AllPositions() const = 0;
    virtual double CommonPosition() const = 0;
    virtual double StartPosition() const = 0;
    virtual void SetStartPosition(double Value) = 0;
    virtual double EndPosition() const = 0;
    virtual void SetEndPosition(double Value) = 0;
    virtual std::int32_t Axis() const = 0;
    virtual void SetAxis(std::int32_t Axis) = 0;
    virtual std::int32_t Unit() const = 0;
    virtual void SetUnit(std::int32_t Unit) = 0;
};

class IDataPoints {
public:
    virtual ~IDataPoints() = default;
    virtual std::unique_ptr<IPositions> PositionList(std::int32_t Index) = 0;
    virtual std::int32_t NumberOfPositionLists() const = 0;
    virtual std::int32_t NumberOfDataPoints() const = 0;
    virtual XrdArray Intensities() const = 0;
    virtual void SetIntensities(const XrdArray& Values) = 0;
    virtual XrdArray CountingTimes() const = 0;
    virtual XrdArray BeamAttenuationFactors() const = 0;
    virtual double CommonCountingTime() const = 0;
    virtual void SetCommonCountingTime(double Value) = 0;
    virtual double CommonBeamAttenuationFactor() const = 0;
};

class IMeasurementTimes {
public:
    virtual ~IMeasurementTimes() = default;
    virtual XrdArray Times() const = 0;
    virtual void SetTimes(const XrdArray& Values) = 0;
    // Seconds from one reading to the next (attribute `interval`).
    virtual void SetInterval(double Value) = 0;
};

class INonAmbientPoints {
public:
    virtual ~INonAmbientPoints() = default;
    virtual XrdArray Values() const = 0;
    virtual void SetValues(const XrdArray& Values) = 0;
    virtual std::int32_t Type() const = 0;
    virtual void SetType(std::int32_t Type) = 0;
    virtual std::unique_ptr<IMeasurementTimes> MeasurementTimes() = 0;
};

class IScan {
public:
    virtual ~IScan() = default;
    virtual std::unique_ptr<IDataPoints> DataPoints() = 0;
    virtual std::unique_ptr<INonAmbientPoints> NonAmbientPoints(std::int32_t Index) = 0;
    virtual std::int32_t NumberOfNonAmbientPoints() const = 0;
    virtual std::unique_ptr<IHeader> Header(std::int32_t Index) = 0;
    virtual std::int32_t NumberOfHeaders() const = 0;
    virtual void SetAppendNumber(std::int32_t Value) = 0;
    virtual std::int32_t ScanMode() const = 0;
    virtual void SetScanMode(std::int32_t Mode) = 0;
    virtual std::int32_t ScanAxis() const = 0;
    virtual void SetScanAxis(std::int32_t Axis) = 0;
    // 1: "Completed" (attribute `status`).
    virtual void SetStatus(std::int32_t Status) = 0;
};

class IXRDMeasurement {
public:
    virtual ~IXRDMeasurement() = default;
    virtual std::unique_ptr<IUsedWavelength> UsedWavelength() = 0;
    virtual std::unique_ptr<IIncidentBeamPath> IncidentBeamPath() = 0;
    virtual std::unique_ptr<ISampleMovement> SampleMovement() = 0;
    virtual std::unique_ptr<IDiffractedBeamPath> DiffractedBeamPath() = 0;
    virtual std::unique_ptr<IScan> Scan(std::int32_t Index) = 0;
    virtual std::int32_t NumberOfScans() const = 0;
    virtual std::int32_t MeasurementType() const = 0;
    virtual void SetMeasurementType(std::int32_t Type) = 0;
    virtual std::int32_t MeasurementStepAxis() const = 0;
    // 1: "Completed" (attribute `status`).
    virtual void SetStatus(std::int32_t Status) = 0;
    virtual std::unique_ptr<IComment> Comment() = 0;
};

// The root of a measurement file.
class IXRDMeasurements {
public:
    virtual ~IXRDMeasurements() = default;
    // Replaces the tree by the file's; IOError when the file cannot be opened, XrdParserError
    // 530 when it is not well-formed, 535/536 (with SetValidate(true)) when it is another kind
    // of document.
    virtual void LoadFromFile(const std::string& FileName) = 0;
    // Writes the tree as UTF-8 through a temporary file renamed over the target; IOError with
    // the system's code on failure.
    virtual void SaveToFile(const std::string& FileName) = 0;
    // True: a missing element asked for is created (by index: the next one), ready to be
    // filled; false: it raises 518. Files are read with false, new files filled with true.
    virtual void SetCreateMissing(bool Value) = 0;
    // True: LoadFromFile checks the root element and its namespace (535, 536).
    virtual void SetValidate(bool Value) = 0;
    virtual std::unique_ptr<IXRDMeasurement> Measurement(std::int32_t Index) = 0;
    virtual std::unique_ptr<ISample> Sample() = 0;
    virtual std::int32_t NumberOfMeasurements() const = 0;
    virtual std::int32_t MeasurementKind() const = 0;
    // Tabs per nesting level of the saved file; 0 writes the tree without line breaks.
    virtual void SetIndentation(std::int32_t Tabs) = 0;
    virtual std::unique_ptr<IComment> Comment() = 0;
};

// The root of a non-ambient data file.
class INonAmbientData {
public:
    virtual ~INonAmbientData() = default;
    virtual void LoadFromFile(const std::string& FileName) = 0;
    virtual void SetCreateMissing(bool Value) = 0;
    virtual void SetValidate(bool Value) = 0;
    virtual std::unique_ptr<INonAmbientPoints> NonAmbientPoints(std::int32_t Index) = 0;
};

// A new, empty root of each kind.
std::unique_ptr<IXRDMeasurements> CreateXRDMeasurements();
std::unique_ptr<INonAmbientData> CreateNonAmbientData();

}  // namespace qv
