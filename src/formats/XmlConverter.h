#pragma once
// XML measurement files (.XRDML, also accepted under .XRD): the converter between the object
// model of engines/XrdMeasurements.h and the scan records.
//
// Import: one scan record per scan element of every measurement element, in file order; scan
// 0 is the working scan and its NOOFADDITIONALSCANS counts the others. The instrument and
// sample settings of a measurement (radius, wavelength filter, tube, slits, detector, sample,
// temperature) go into each of its scans; whatever the file lacks keeps its default. Every
// refusal raises an exception whose message is the user's message ("Import of XML file: <f>
// not possible." CR "Reason: ..."), IOError with the system's code when the file could not be
// opened; the scan array then holds exactly one default scan.
//
// Export: one scan of the array as a file of one measurement with one scan (counts of the
// whole scan, range, time per step, axis and mode, the document's wavelengths, radius, tube,
// slits, sample, titles, temperature), stamped with the current time and user and the
// program's name and version. Failures raise "Export to XML not possible." CR "Reason: ...";
// nothing is written then.
//
// Decisions where the file leaves the record open:
// - DATETIME holds the header's start time as "yyyy-mm-dd hh:nn:ss", the locale-free date
//   text of the system's stamps.
// - A common counting time other than 1 without attenuation factors gives IOBSESD the
//   counting-statistics errors sqrt(counts) of the counts per step.
// - A file whose measurements hold no scan is refused with "There was no scan data found in
//   the file."; an intensity list that does not match its positions is refused; scans of more
//   than kMaxScanPoints points and counts above 2147483647 (also after the division by
//   per-point counting times or the resampling) are refused.
// - Listed positions must ascend; the regular grid they are put on may not exceed
//   kMaxScanPoints points.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/DocumentOptions.h"
#include "core/DynamicArrays.h"
#include "core/MeasurementParameter.h"
#include "engines/XrdMeasurements.h"
#include "formats/ScanFileConventions.h"

namespace qv {

class TXMLConverter {
public:
    // Keeps a reference to Scans (the import resizes and fills it in place; the export reads
    // one element) and copies the four wavelengths of Options, which only the export uses. An
    // imported scan starts from Defaults (an export reads none).
    TXMLConverter(TMeasurementParameterarray& Scans, const TOptional& Options, const ReaderDefaults& Defaults);
    ~TXMLConverter();
    TXMLConverter(const TXMLConverter&) = delete;
    TXMLConverter& operator=(const TXMLConverter&) = delete;

    void ImportFromFile(const std::string& FileName);
    void ExportToFile(const std::string& FileName, std::int32_t Index);
    // The author an export writes into the measurement's header: the user the caller writes for.
    std::string Author;

    // ---- Code tables -----------------------------------------------------------------------
    // Record scan axis (SCANAXIS, SECONDSCANAXIS) <-> the object model's scan-axis code: 3 and
    // 4 swap, 0..10 else equal; anything else raises "Scan axis unknown.".
    static std::int32_t ScanAxisToXmlScanAxis(std::int32_t Axis);
    static std::uint8_t XmlScanAxisToScanAxis(std::int32_t XmlAxis);
    // Position axis of the positions of a scan axis (0 2Theta for 0..2, 1 Omega for 3 and 4,
    // then Phi, Psi, -, X, Y, Z); "Scan axis unknown." for 7 and unknown codes.
    static std::int32_t XmlScanAxisToPositionAxis(std::int32_t XmlAxis);
    // "2Theta", "Omega", "Phi", "Psi", "X", "Y", "Z", else "Unknown".
    static std::string PositionAxisToStr(std::int32_t PositionAxis);
    // 0 "Continuous", 1 "Pre-set counts", 2 "Pre-set time"; else "Scan mode unknown.".
    static std::string XmlScanModeToStr(std::int32_t Mode);
    // Upper-cased: "CONTINUOUS" 0, "PRE-SET COUNTS" 1, "PRE-SET TIME" and "STEP" 2; else
    // "Scan type unknown.".
    static std::int32_t ScanTypeToXmlScanMode(const std::string& ScanType);
    // 29 Cu 1, 42 Mo 2, 27 Co 3, 47 Ag 4, 24 Cr 5, 26 Fe 6, 28 Ni 7, 74 W 8, 79 Au 9, else 10.
    static std::uint8_t AtomicNumberToAnodeMaterial(std::int32_t AtomicNumber);
    // The reverse for 1..9; else "Anode material unknown.".
    static std::int32_t AnodeMaterialToAtomicNumber(std::uint8_t Anode);
    // Detector mode 0 -> PSDMODE 2, 1 -> 0, 2 -> 1; else "Linear detector mode unknown.".
    static std::uint8_t XmlDetectorModeToPsdMode(std::int32_t Mode);
    // "yyyy-mm-ddThh:nn:ss" (anything after character 19, a time zone, is ignored); an
    // invalid date or time raises.
    static DateTimeValue XmlDateTimeToDateTime(const std::string& Text);
    // The clock's local time as "yyyy-mm-ddThh:nn:ss".
    static std::string NowToXmlDateTime();

    // ---- Numerics --------------------------------------------------------------------------
    // 2 arctan(H / 2D) in degrees; "Unable to convert Height to Angle." on any arithmetic
    // failure.
    static double HeightToAngle(double Height, double Distance);
    // Each value weighted by the time interval that follows it (the last has no weight);
    // one value gives itself. Asserts a non-empty V and equal lengths; raises "Invalid
    // floating point operation" when all times are equal.
    static double TimeWeightedMean(const TDynamicDoublearray& Values, const TDynamicDoublearray& Times);
    // Smallest absolute difference of neighbouring positions; asserts two positions.
    static double SmallestStepSize(const TDynamicDoublearray& Positions);
    // Spreads each measured point linearly over the grid points within one gap on either side
    // of it onto the grid Start + j * Step (Start = the first position, ending at the last
    // position at the latest) and replaces the three arrays by the grid. Positions must ascend
    // strictly and the grid hold at most kMaxScanPoints points; otherwise an Exception.
    static void ResampleToRegularGrid(TDynamicDoublearray& Positions, TDynamicDoublearray& Intensities,
                                      TDynamicDoublearray& Errors, float Step, float& Start, float& End);

private:
    // Back to one default scan after a failed import.
    void ResetScans();

    // Import
    void XRDMeasurementsToMP(const std::string& FileName, TMeasurementParameterarray& Scans, IXRDMeasurements& Root);
    void XRDMeasurementToMP(TMeasurementParameterarray& Scans, const TMeasurementParameter& Template,
                            IXRDMeasurement& Measurement);
    void ScanToMP(TMeasurementParameter& P, IScan& Scan);
    void HeaderToMP(TMeasurementParameter& P, IHeader& Header);
    void DataPointsToMP(TMeasurementParameter& P, IDataPoints& DataPoints);
    std::unique_ptr<IPositions> PositionsFromAxis(std::int32_t PositionAxis, IDataPoints& DataPoints);
    static void SpreadPointOnGrid(std::size_t Point, const TDynamicDoublearray& Positions,
                                  const TDynamicDoublearray& Intensities, const TDynamicDoublearray& Errors,
                                  double Start, double Step, TDynamicDoublearray& GridIntensities,
                                  TDynamicDoublearray& GridErrors);
    void UsedWaveLengthToMP(TMeasurementParameter& R, IUsedWavelength& UsedWavelength);
    void GoniometerRadiusToMP(TMeasurementParameter& R, IXRDMeasurement& Measurement);
    void IncidentBeamPathToMP(TMeasurementParameter& R, IIncidentBeamPath& Path);
    void XRayTubeToMP(TMeasurementParameter& R, IXRayTube& Tube);
    void MonochromatorToMP(TMeasurementParameter& R, IMonochromator& Monochromator);
    void DivergenceSlitToMP(TMeasurementParameter& R, IDivergenceSlit& Slit);
    void SampleMovementToMP(TMeasurementParameter& R, ISampleMovement& Movement);
    void DiffractedBeamPathToMP(TMeasurementParameter& R, IDiffractedBeamPath& Path);
    void ReceivingSlitToMP(TMeasurementParameter& R, IReceivingSlit& Slit);
    void DetectorToMP(TMeasurementParameter& R, IDetector& Detector);
    void PhdToMP(TMeasurementParameter& R, IPhd& Phd);
    void SampleToMP(TMeasurementParameter& R, ISample& Sample);
    void NonAmbientPointsToMP(TMeasurementParameter& P, INonAmbientPoints& Points);

    // Export
    void MPToXRDMeasurements(TMeasurementParameter P, IXRDMeasurements& Root);
    void MPToSample(TMeasurementParameter P, ISample& Sample);
    void MPToXRDMeasurement(TMeasurementParameter P, IXRDMeasurement& Measurement);
    void OptionsToUsedWaveLength(IUsedWavelength& UsedWavelength);
    void MPToIncidentBeamPath(TMeasurementParameter P, IIncidentBeamPath& Path);
    void MPToXRayTube(TMeasurementParameter P, IXRayTube& Tube);
    void MPToDivergenceSlit(TMeasurementParameter P, IDivergenceSlit& Slit);
    void MPToDiffractedBeamPath(TMeasurementParameter P, IDiffractedBeamPath& Path);
    void MPToReceivingSlit(TMeasurementParameter P, IReceivingSlit& Slit);
    void MPToScan(TMeasurementParameter P, IScan& Scan);
    void MPToHeader(TMeasurementParameter P, IHeader& Header);
    void MPToDataPoints(TMeasurementParameter P, IDataPoints& DataPoints);
    void MPToNonAmbientPoints(TMeasurementParameter P, INonAmbientPoints& Points);

    double diffractedRadius_ = -1;  // of the measurement being imported; -1 unknown
    double incidentRadius_ = -1;
    double kAlpha1_ = 0;  // the document's wavelengths, written by the export
    double kAlpha2_ = 0;
    double kBeta_ = 0;
    double kAlpha2KAlpha1Ratio_ = 0;
    TMeasurementParameterarray& scans_;
    ReaderDefaults defaults_;
    std::unique_ptr<IXRDMeasurements> parser_;
};

// ---- Reader and writer entry points (ScanFileConventions.h) --------------------------------

// Reads the file named by SCANNAME of Scans[0] into the scan array through TXMLConverter and
// completes each scan as the opener does (CheckReadScan). Status 0, the OS code when the file
// could not be opened, 99 for every refusal (reported with the converter's message); after a
// refusal Scans holds one default scan. The options are not changed: the caller takes the
// anode and monochromator of the document from scan 0.
void ImportXML(TMeasurementParameterarray& Scans, TOptional& Options, const ReaderDefaults& Defaults,
               std::int32_t& Status);

// Writes the scan as an .XRDML file with the wavelengths of Options. Status 0, the OS code
// when the file could not be written, 99 for any other failure (reported with its message).
void ExportXML(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, const std::string& Author,
               std::int32_t& Status);

}  // namespace qv
