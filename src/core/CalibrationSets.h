#pragma once
// Calibration sets of the systematic-error correction: the lines of a standard and the
// coefficient lists of the correction polynomials of order 0 to 3, stored with the user settings
// (and in exported settings files) as
//
//   [Calibration Sets]            Number of calibration sets=n
//   [Calibration Sets1] .. [Calibration Setsn]
//     Calibration name   the 25 name characters, trailing blanks included
//     Number of peaks    integer
//     D spacings         50 values, each followed by ";"
//     Intensities        50 integers, each followed by ";"
//     Date/Time          yyyy-mm-dd hh:nn:ss
//     Constant, Linear, Quadratic, Cubic   3, 5, 7, 9 values, each followed by ";"
//
#include <array>
#include <cstdint>
#include <string>

#include "core/Clock.h"

namespace qv {

class SettingsStore;

inline constexpr int kCalibrationNameLength = 25;
inline constexpr int kCalibrationLineCount = 50;

struct TCalibrationSet {
    std::array<char, kCalibrationNameLength> Name{};  // name of the set, blank-filled
    std::uint8_t PeakCount = 0;                       // lines used, 0..50
    // Line k of the standard (1..50) at index k - 1.
    std::array<float, kCalibrationLineCount> DSpacings{};         // angstrom
    std::array<std::uint8_t, kCalibrationLineCount> Intensities{};  // per cent of the strongest
    DateTimeValue DateTime = 0;                                       // when the set was made
    std::array<long double, 3> Constant{};   // c0, sigma of the differences, sum of squares
    std::array<long double, 5> Linear{};     // c0, c1, sigma(c0), sigma(c1), chi^2
    std::array<long double, 7> Quadratic{};  // c0..c2, sigma(c0..c2), chi^2
    std::array<long double, 9> Cubic{};      // c0..c3, sigma(c0..c3), chi^2

    bool operator==(const TCalibrationSet&) const = default;
};

// ---- The user's store ----------------------------------------------------------------------
// Store is the user's settings store, handed down by whoever holds it (the workspace); every
// change is written to disk at once (SaveSettingsStore).

std::int32_t GetCalibrationSetCount(const SettingsStore& Store);
void SetCalibrationSetCount(SettingsStore& Store, std::int32_t N);
// Reads set N into `Set` (see ReadCalibrationSet).
void LoadCalibrationSet(const SettingsStore& Store, TCalibrationSet& Set, std::int32_t N);
void SaveCalibrationSet(SettingsStore& Store, const TCalibrationSet& Set, std::int32_t N);
// Erases the section of set N; the count stays.
void DeleteCalibrationSet(SettingsStore& Store, std::int32_t N);

// ---- A settings file -----------------------------------------------------------------------
// A settings file that is missing, unreadable or not in ini form is refused with an exception
// for reading; for writing only an unreadable or damaged file is refused (a missing one is
// created). Nothing is read or written then.

std::int32_t ReadCalibrationSetCount(const std::string& IniFileName);
void WriteCalibrationSetCount(const std::string& IniFileName, std::int32_t N);

// Reads set N: the name is blank-filled and the stored characters copied over it (at most 25);
// "Number of peaks" is kept within 0..50; a d-spacing or coefficient that does not read as a
// number becomes 1.0; an intensity that is not an integer raises ConvertError (then `Set` is
// left as it was), one beyond 0..255 is clamped; list entries the text does not give keep their
// value; a missing or unreadable "Date/Time" gives the current time. LoadCalibrationSet reads
// the same way.
void ReadCalibrationSet(const std::string& IniFileName, TCalibrationSet& Set, std::int32_t N);
void WriteCalibrationSet(const std::string& IniFileName, const TCalibrationSet& Set, std::int32_t N);

// Replaces the sets of the settings store `store` by those of the settings file and writes the
// store (SaveSettingsStore). The whole file is read first; when it cannot be read or a set in it
// is faulty, the exception leaves the store's sets as they were.
void ImportCalibrationSets(const std::string& iniFileName, SettingsStore& store);
// Writes the count and sets 1..count of `store` into the settings file (adding to what it
// holds). The store's sets are all read first, so a faulty set leaves the file unchanged.
void ExportCalibrationSets(const std::string& iniFileName, const SettingsStore& store);

}  // namespace qv
