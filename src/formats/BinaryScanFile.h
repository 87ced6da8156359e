#pragma once
// The binary scan file of the instrument software of our product line (.RD raw scan, .SD
// treated scan, .FP sum profile): a 250-byte little-endian header followed by one 16-bit word
// per point, the word holding ten times the square root of the count. The same header with the
// kind "DI" opens the binary peak file (BinaryPeakFile.h).
//
// Reading and writing follow ScanFileConventions.h. The header is (de)serialised field by field
// at its offsets (EncodeBinaryScanHeader / DecodeBinaryScanHeader).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "formats/ScanFileConventions.h"

namespace qv {

inline constexpr std::size_t kBinaryScanHeaderSize = 250;
// A "V5" header moves the data from byte 250 to byte 810.
inline constexpr std::size_t kBinaryScanDataOffset = 250;
inline constexpr std::size_t kBinaryScanDataOffsetV5 = 810;
// The largest count a data word can carry: round((65535 * 0.1)^2).
inline constexpr std::int32_t kMaxBinaryScanCount = 42948362;

// The header in the order of the file; the comment gives each field's offset.
struct TBinaryScanHeader {
    std::array<char, 2> Version{};     // 0: "V3"; "V5" moves the data to byte 810
    std::array<char, 2> Kind{};        // 2: "RD" scan, "DI" peaks
    std::array<char, 40> Title1{};     // 4
    std::array<char, 40> Title2{};     // 44
    std::uint8_t DiffractometerType = 0;  // 84: 0..5, see the table in BinaryScanFile.cpp
    std::uint8_t Anode = 0;               // 85: 0..5
    std::uint8_t Reserved86 = 0;
    std::uint8_t DivergenceSlit = 0;      // 87: 0 automatic, 1..8 fixed sizes
    std::uint16_t IrradiatedLength = 0;   // 88: of the automatic slit
    std::uint16_t TubeVoltage = 0;        // 90: kV
    std::uint16_t TubeCurrent = 0;        // 92: mA
    double KAlpha1 = 0;                   // 94
    double KAlpha2 = 0;                   // 102
    double KAlpha2Ratio = 0;              // 110: below 0.001 means monochromatised
    std::uint8_t Spinning = 0;            // 118: 0 off
    std::uint8_t Reserved119 = 0;
    std::uint8_t Reserved120 = 0;
    std::uint8_t ReceivingSlit = 0;       // 121: code by diffractometer type
    std::uint16_t Date = 0;               // 122: (year - 1900) * 512 + month * 32 + day
    std::uint16_t Time = 0;               // 124: minutes of the day
    std::uint8_t ScanMode = 0;            // 126: 0 step, other continuous
    std::uint8_t Reserved127 = 0;
    std::int16_t StepWord = 0;            // 128: step * 200
    std::int16_t StartWord = 0;           // 130: start * 200
    std::int16_t EndWord = 0;             // 132: end * 200
    std::uint16_t TimePerStep = 0;        // 134: units of 0.05 s
    std::uint16_t MaxCount = 0;           // 136: encoded like a data word
    std::array<char, 8> FileName{};       // 138: without path and extension
    std::array<char, 20> SampleIdent{};   // 146
    std::uint16_t Reserved166 = 0;
    std::uint16_t Reserved168 = 0;
    std::uint8_t Reserved170 = 0;
    std::uint8_t Reserved171 = 0;
    double Reserved172 = 0;
    double Reserved180 = 0;
    double Reserved188 = 0;
    double Reserved196 = 0;
    std::uint16_t PeakCount = 0;          // 204: peak files only
    std::uint8_t TemperatureUnit = 0;     // 206: 0 degrees Celsius, other kelvin
    std::uint8_t Reserved207 = 0;
    std::int16_t Temperature = 0;         // 208: temperature * 10
    std::uint16_t Reserved210 = 0;
    std::uint8_t KAlpha2Stripped = 0;     // 212: 0 no, 255 yes
    std::uint8_t Reserved213 = 0;
    double Step = 0;                      // 214
    double Start = 0;                     // 222
    double End = 0;                       // 230: not above 0.1: the words 128..132 hold the range
    std::uint8_t ScanAxis = 0;            // 238: 0 Gonio, 1 2Theta-Omega, 2 2Theta only, 3 Omega only
    std::array<std::uint8_t, 8> Reserved239{};
    std::uint8_t Reserved247 = 0;
    std::array<char, 2> Reserved248{};

    bool operator==(const TBinaryScanHeader&) const = default;
};

using BinaryScanHeaderBytes = std::array<std::uint8_t, kBinaryScanHeaderSize>;

BinaryScanHeaderBytes EncodeBinaryScanHeader(const TBinaryScanHeader& Header);
TBinaryScanHeader DecodeBinaryScanHeader(std::span<const std::uint8_t, kBinaryScanHeaderSize> Bytes);

// Fills a header with what the writers store where the scan gives nothing: "V3", "RD", blank
// character fields, the reserved constants, and the defaults type 5, anode 0, slit code 4,
// irradiated length 10, 45 kV, 40 mA, Cu wavelengths and ratio 0.5; zeros elsewhere.
void InitBinaryScanHeader(TBinaryScanHeader& Header);

// Scan-axis codes of the file: 0 Gonio, 1 2Theta-Omega, 2 2Theta only, 3 Omega only. Codes
// above 3 are read as Gonio, the axis the writers use for every axis the format lacks.
std::uint8_t BinaryScanAxisToScanAxis(std::uint8_t Code);
std::uint8_t ScanAxisToBinaryScanAxis(std::uint8_t Axis);

// A count as a data word: round(sqrt(max(0, count)) / 0.1), and back: round((word * 0.1)^2).
// Counts above kMaxBinaryScanCount have no word; EncodeBinaryCount is only called below it.
std::uint16_t EncodeBinaryCount(double Count);
std::int32_t DecodeBinaryCount(std::uint16_t Word);

// Reads the .RD, .SD or .FP file named by Scan.SCANNAME (RAWDATAORG 19, 20 or 23 by the
// extension). Refusals: a file shorter than its header or than the header's point count, or
// a range without a computable point count, give status 99 and a message.
void ImportBinaryScan(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults,
                      std::int32_t& Status);

// Writes the scan as an .RD file with header version "V3". A count above
// kMaxBinaryScanCount is refused with a message and status 99; nothing is written then.
void ExportBinaryScan(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                      std::int32_t& Status);

// ---- Shared with the binary peak file ------------------------------------------------------

class BinaryInputFile;

namespace binaryscan {

// What both readers do first: opens FileName into File and decodes its header into Header. On
// failure false, with ReportOpenFailure (Status := the OS code) or, for a file shorter than the
// header, ReportReadError with status 99.
bool OpenAndReadHeader(const std::string& FileName, BinaryInputFile& File, TBinaryScanHeader& Header,
                       std::int32_t& Status);
// Header fields that a file left as blank bytes (0x20) only: converters fill every field they do
// not set with blanks, so such a field is "not given" rather than a number. A blank scan mode
// marks a continuous scan whose range gives the outer edges of the counting intervals.
struct BlankHeaderFields {
    bool KAlpha2Ratio = false;  // 110..117
    bool Spinning = false;      // 118
    bool Date = false;          // 122..123
    bool Time = false;          // 124..125
    bool ScanMode = false;      // 126
    bool TimePerStep = false;   // 134..135
    bool Temperature = false;   // 206 and 208..209
};
BlankHeaderFields FindBlankHeaderFields(std::span<const std::uint8_t, kBinaryScanHeaderSize> Bytes);
// OpenAndReadHeader that also tells which fields are blank. NameShortHeader: the read error of a
// file (not empty) shorter than the header says how much of it the file holds, "File header: the
// header ends after 200 of its 250 bytes."
bool OpenAndReadHeader(const std::string& FileName, BinaryInputFile& File, TBinaryScanHeader& Header,
                       BlankHeaderFields& Blanks, std::int32_t& Status, bool NameShortHeader = false);

// The fixed divergence-slit sizes of slit codes 1..8, by diffractometer type (1 and 3, or 5);
// 0 for the other types or codes. The scan reader takes code 6 of type 5 as 0.125 degrees, the
// peak reader (PeakReader) as 1/6 degree, the size the writers give that code.
float DivergenceSlitSize(std::uint8_t DiffractometerType, std::uint8_t Code, bool PeakReader = false);

// Titles, diffractometer type and radius, anode with wavelengths, divergence slit and
// irradiated length, generator, time per step, receiving slit, date, sample and scan type: what
// both readers take from a header in the same way. PeakFile selects the peak reader's
// variant (types above 5 change nothing, no receiving slit for type 0, no minimum irradiated
// length).
// Fields listed in Blanks are not given and leave the record as it was.
void ReadCommonHeaderFields(const TBinaryScanHeader& Header, const BlankHeaderFields& Blanks, bool PeakFile,
                            const TInstrumentDefaults& Defaults, TMeasurementParameter& Scan, TOptional& Options);

// The header fields both writers fill from the scan and the options: titles, diffractometer
// type, anode, divergence slit, irradiated length, generator, time per step, receiving slit,
// file name and sample, scan type and the range (start, end, step as doubles and words, widened
// by half a step each side for a continuous scan). PeakFile: the peak writer, which writes a
// 0.125 degree slit of type 5 as no code (the peak reader reads code 6 as 1/6 degree).
void WriteCommonHeaderFields(const std::string& FileName, const TMeasurementParameter& Scan,
                             const TOptional& Options, TBinaryScanHeader& Header, bool PeakFile = false);

// The tube voltage or current of a generator text: the integer right before Unit ("kV",
// "mA"), blanks between allowed; false when there is none or it does not fit 16 bits.
bool GeneratorValue(const std::string& Generator, const std::string& Unit, std::uint16_t& Value);

}  // namespace binaryscan

}  // namespace qv
