#pragma once
// The ASCII scan file (.UDF) of the instrument software of our product line: a header of
// comma-separated key lines, each ending in ",/", the line "RawScan", the counts eight to a line
// and a closing "/". Its header also opens the ASCII peak file (UdiFile.h); the header search
// serves the ASCII scan listing (LisFile.h) as well.
//
// Reading and writing follow ScanFileConventions.h.
//
//   SampleIdent,<text>,/              DivergenceSlit,Fixed, 0.50,/   (or ,Automatic,<mm>,/)
//   Title1,<text>,/                   ReceivingSlit, 0.10,/
//   Title2,<text>,/                   MonochromatorUsed,NO  ,/
//   DiffrType,<text>,/                GeneratorVoltage,  45,/
//   DiffrNumber,  1,/                 TubeCurrent,  40,/
//   Anode,Cu,/                        FileDateTime, <text>,/
//   LabdaAlpha1, 1.54060,/            DataAngleRange,   5.0000,  40.0000,/
//   LabdaAlpha2, 1.54443,/            ScanStepSize,   0.040,/
//   RatioAlpha21, 0.50000,/           ScanType,STEP,/
//                                     ScanStepTime,  5.00,/
//   RawScan
//        665,     632, ... eight counts a line, the last ending ",/" or followed by a "/" line
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "formats/ScanFileConventions.h"

namespace qv {

// Reads the .UDF file named by Scan.SCANNAME (RAWDATAORG 11). Fewer than 2 counts warn "No data
// points found in the file." with status 999; a range without a computable point count (zero
// step) or a range value that is no number gives "Error, while reading file <name>." and 999.
// Reading stops at the closing "/" or the end of the file: a cut file gives the counts it holds.
void ImportUDF(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults, std::int32_t& Status);

// Writes the scan as a .UDF file; the wavelengths are those of the scan's anode.
void ExportUDF(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, std::int32_t& Status);

// ---- Shared with the ASCII peak file and the ASCII scan listing ----------------------------

namespace asciiscan {

// The text as a single (TryStrToFloatPoint); false when it is no number or does not fit a float.
bool TrySingle(std::string_view Text, float& Value);

// The header search of these files: reads whole lines from the current position until one
// contains Key (case-sensitive, anywhere in the line); Line := that line, true. At the end of the
// file the key counts as missing (even when it stood on the last line): the file is rewound to
// its first line so that the next search starts there, and false is returned.
bool FindLineContaining(std::istream& F, std::string_view Key, std::string& Line);

// What the three readers preset before their header search: NOOFDATAPOINTS 0; SAMPLEIDENT,
// TITEL, OPERATOR, DATETIME, GENERATORSET and DIFFRTYPE cleared; DIVSLIT the user's default
// divergence slit; RECSLIT 0.
void PresetHeaderFields(TMeasurementParameter& Scan, const TInstrumentDefaults& Defaults);
// What the key search of the scan and the peak file does first: PresetHeaderFields, SCANTYPE
// cleared, SCANSTEPTIME and DIFFRNUMBER -1.
void PresetScanFields(TMeasurementParameter& Scan, const TInstrumentDefaults& Defaults);

// The keys both files share and read alike, in the order of the search. RatioAlpha21 (read by
// both with ReadRatioLine, the scan file adding the monochromator rule) and DivergenceSlit (read
// differently by the two files) follow LabdaAlpha2; the peak file adds MonochromatorUsed after
// ReceivingSlit.
struct SharedHeaderReader {
    // Evaluates a found line of one of the shared keys ("SampleIdent", "Title1", "Title2",
    // "DiffrType", "DiffrNumber", "LabdaAlpha1", "LabdaAlpha2", "ReceivingSlit",
    // "GeneratorVoltage", "TubeCurrent", "FileDateTime"); false for any other key.
    // Texts lose the ",/" that closes their line (their last two characters); numbers that do
    // not convert leave their field. "TubeCurrent" sets GENERATORSET := voltage + " kV,  " +
    // current + " mA", each value read from its column up to the next ",".
    bool Read(std::string_view Key, const std::string& Line, TMeasurementParameter& Scan, TOptional& Options);

    std::string Voltage;  // the text of "GeneratorVoltage" until "TubeCurrent" joins both
};

// The key search of the scan and the peak file: PresetScanFields, then each of Keys in turn
// searched with FindLineContaining; a found line of a shared key is read by SharedHeaderReader,
// that of any other key is handed to ReadOther with its key.
void ReadHeaderKeys(std::istream& F, std::span<const std::string_view> Keys, TMeasurementParameter& Scan,
                    TOptional& Options, const TInstrumentDefaults& Defaults,
                    const std::function<void(std::string_view Key, const std::string& Line)>& ReadOther);

// The RatioAlpha21 line's ratio (7 characters from column 15) into STARTA2A1 and KA2KA1RATIO;
// false (both unchanged) when it is no number.
bool ReadRatioLine(const std::string& Line, TOptional& Options);

// The DivergenceSlit line's fixed size: the text from column 22 up to the next ",", as a
// number; false (Size unchanged) when it is none.
bool FixedSlitSize(const std::string& Line, float& Size);
// Whether a DivergenceSlit line names the automatic slit ("AUTOMATIC" in any case, or "ADS").
bool IsAutomaticSlit(const std::string& Line);

// How the header lines after the key block ended.
enum class HeaderEnd { RawScan, Peaks, EndOfFile };

// Reads the header lines that follow the key block by their first 7 characters: "ScanTyp",
// "DataAng" (range), "ScanSte" + "pSize," (step) or + other 6 characters (time per step);
// "RawScan" ends the header, and with PeakFile "Peaks,/" too ("Convert" lines are skipped like
// every other line). A range or step that is no number raises Exception.
HeaderEnd ReadRangeLines(std::istream& F, TMeasurementParameter& Scan, bool PeakFile);

// ---- Writing ----

// Lines 1 to 5: SampleIdent, Title1, Title2, DiffrType, DiffrNumber (each with CR LF).
std::string IdentLines(const TMeasurementParameter& Scan);
// "Anode," + the symbol of the anode whose Kalpha1 is Lambda + ",/" (10 is "Special").
std::string AnodeLine(float Lambda);
// "<Key>," + value (8:5) + ",/".
std::string WavelengthLine(std::string_view Key, float Value);
// DivergenceSlit and ReceivingSlit.
std::string SlitLines(const TMeasurementParameter& Scan);
// GeneratorVoltage, TubeCurrent (the integers right before "kV" and "mA" of GENERATORSET, 0
// without them), FileDateTime, DataAngleRange (from STARTPOSITIONORG over the length of IOBS),
// ScanStepSize, ScanType, ScanStepTime.
std::string GeneratorRangeAndTimeLines(const TMeasurementParameter& Scan);

}  // namespace asciiscan

}  // namespace qv
