#pragma once
// One measured scan: the counts against position with their derived arrays, the visible range
// and intensity limits of the displays, the measurement and instrument settings and the file
// stamps that travel with the scan. A document, a staging area or a worker owns an array of
// them; element 0 is the working scan, further elements are additional scans.
//
// Invariants kept by the operations that change a scan: IOBS (and each of ICALC, IBACKGR,
// IOBSESD, IRESIDUAL that is not empty) has NOOFDATAPOINTSORG entries, point i lying at
// STARTPOSITIONORG + i * STEP; the visible points are the NOOFDATAPOINTS points from index
// ADDON on. Text fields are cut to their width whenever they are set.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DynamicArrays.h"
#include "core/ShortText.h"

namespace qv {

struct TInstrumentDefaults;
class TUserSettings;

// The measurement temperature of a scan that has none: the user emptied the field in the scan
// parameters (a scan whose file gives no temperature has the instrument default instead). It lies
// below absolute zero, so it is no temperature any file can hold, and it is a plain number that
// every reader of a stored document takes (a document keeps it as written). Reports, lists and
// charts show such a scan without a temperature; nothing computes with it.
inline constexpr float kTemperatureNotGiven = -9999.0f;
inline constexpr float kAbsoluteZeroCelsius = -273.15f;
// True for a measurement temperature in degrees Celsius; false for kTemperatureNotGiven, for any
// other value below absolute zero and for a value that is no number.
inline bool TemperatureGiven(float Celsius) { return Celsius >= kAbsoluteZeroCelsius; }

struct TMeasurementParameter {
    std::int32_t NOOFBASEPOINTSNEW = 0;  // carried to and from the document file only
    std::int32_t DIVIDER = 0;            // as above
    std::int32_t BASEPOINTS = 0;         // as above
    float STARTPOSITION = 0;             // first visible point
    float STARTPOSITIONORG = 0;          // first point of the whole scan
    float STEP = 0;
    float ENDPOSITION = 0;     // last visible point
    float ENDPOSITIONORG = 0;  // last point of the whole scan
    float SCANTIME = 0;
    std::int32_t NOOFDATAPOINTS = 0;     // visible points
    std::int32_t NOOFDATAPOINTSORG = 0;  // points of the whole scan
    std::int32_t ADDON = 0;              // index in IOBS of the first visible point
    text255 SCANNAME;                    // file name with path
    float AVERAGE = 0;
    float SIGMA = 0;
    float RVALUE = 0;
    std::int32_t IMIN = 0;  // over the visible range
    std::int32_t IMAX = 0;
    std::int32_t IMAXORG = 0;  // over the whole scan
    std::int32_t IMINORG = 0;
    std::int32_t IMINVISIBLE = 0;  // displayed intensity range
    std::int32_t IMAXVISIBLE = 0;
    std::int32_t ADDON3D = 0;
    std::int32_t NOOFDATA3D = 0;
    std::int32_t NOOFDATA3DORG = 0;
    std::int32_t IMIN3D = 0;
    std::int32_t IMAX3D = 0;
    std::int32_t IMIN3DORG = 0;
    std::int32_t IMAX3DORG = 0;
    std::int32_t NOOFADDITIONALSCANS = 0;  // element 0 only: number of further scans
    TDynamicIntegerarray IOBS;             // observed counts
    TDynamicIntegerarray ICALC;            // calculated counts; empty without a fit
    TDynamicIntegerarray IBACKGR;          // background counts; empty without a background
    TDynamicIntegerarray IPREVIEW;         // preview of a running treatment; never stored
    TDynamicSinglearray IOBSESD;           // standard deviation of each observed count
    TDynamicIntegerarray IRESIDUAL;        // observed minus calculated
    float PREVIEWSTART = 0;                // grid of IPREVIEW
    float PREVIEWSTEP = 0;
    float PREVIEWEND = 0;
    text79 OPERATOR;
    text79 SAMPLEIDENT;
    text79 DATETIME;
    text79 GENERATORSET;
    text79 DIFFRTYPE;
    TDynamicStringarray TITEL;  // title lines (stored as TITEL1, TITEL2, ...)
    float DIVSLIT = 0;          // degrees
    float RECSLIT = 0;
    text79 FILECREATOR;
    text79 FILECREATETIME;
    text79 LASTMODDATETIME;
    text79 LASTMODACTION;
    text79 LASTEDITOR;
    text79 LASTCOMPUTER;
    std::int32_t MPLINECOLOR = 0;  // 0x00BBGGRR
    std::int32_t FILLCOLOR = 0;
    std::uint8_t RAWDATAORG = 0;  // file format the scan came from, 0..37
    text79 SCANTYPE;
    float SCANSTEPTIME = 0;         // seconds per step
    std::int32_t DIFFRNUMBER = 0;   // -1 when the source gives none
    float TEMPERATURE = kTemperatureNotGiven;  // degrees Celsius (InitMeasurementParameter: the default); see TemperatureGiven
    float GONIORADIUS = 0;
    float DISTFOCDIVSLIT = 0;
    std::uint8_t DIVSLITTYPE = 0;  // 0 fixed, 1 automatic
    float IRRADIATEDLENGTH = 0;
    float SAMPLELENGTH = 0;
    std::uint8_t ANODEMATERIAL = 0;  // 1..10, 10 user-defined wavelengths
    bool PRIMMONOCHROM = false;
    std::uint8_t SCANAXIS = 0;  // 0..12
    bool SCANVISIBLE = false;
    std::uint8_t LINESTYLE = 0;       // pen style 0..6
    std::uint8_t SECONDSCANAXIS = 0;  // 0..12, 12 none
    std::string CREATEPARAMS;         // text up to the first ";" names the source
    std::int32_t PHDUPPER = 0;
    std::int32_t PHDLOWER = 0;
    float PSDLENGTH = 0;
    std::uint8_t PSDMODE = 0;  // 0 scanning, 1 static, 2 none
    bool SPINNING = false;
    float OFFSET = 0;
    bool KALPHASTRIPPED = false;
    bool BACKGROUNDSUBTRACTED = false;
    float STEPAXISVALUE = 0;

    bool operator==(const TMeasurementParameter&) const = default;
};

using TMeasurementParameterarray = std::vector<TMeasurementParameter>;

// Sets the whole record to the defaults of a new scan: everything cleared (no value of a
// previous scan survives), then NOOFADDITIONALSCANS 0 (a fresh record is a document of one scan),
// DIFFRNUMBER -1, visible, solid line, the instrument defaults of the user settings (slits, time
// per step, measurement temperature, which a reader replaces by the one its file gives, radius,
// lengths, anode from the default Kalpha1, monochromator, scan axis), line colour = wheel colour 0, fill colour aqua, no second axis (12), PSD length 2.0 and PSD mode none, all of
// settings. The second form takes the instrument defaults and the line colour from its arguments.
void InitMeasurementParameter(TMeasurementParameter& scan, const TUserSettings& settings);
void InitMeasurementParameter(TMeasurementParameter& scan, const TInstrumentDefaults& defaults,
                              std::int32_t lineColor);

// Deep copy of every field, the preview included; dest's previous arrays are released.
void CopyMeasurementParameter(const TMeasurementParameter& source, TMeasurementParameter& dest);

}  // namespace qv
