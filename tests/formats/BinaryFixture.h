#pragma once
// Test support for the binary scan and peak files: byte-level builders for fixtures written
// straight from bytes (independent of the header encoder under test), and a fixture with a
// fresh temporary folder, a recording notifier and known instrument defaults.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"

namespace qv::test {

using Bytes = std::vector<std::uint8_t>;

// The bytes as the text a file of them holds.
inline std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline void PutU8(Bytes& b, std::size_t at, std::uint8_t v) {
    if (b.size() < at + 1) b.resize(at + 1);
    b[at] = v;
}
inline void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    PutU8(b, at, static_cast<std::uint8_t>(v & 0xFF));
    PutU8(b, at + 1, static_cast<std::uint8_t>(v >> 8));
}
inline void PutF64(Bytes& b, std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) PutU8(b, at + i, static_cast<std::uint8_t>(bits >> (8 * i)));
}
inline void PutText(Bytes& b, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) PutU8(b, at + i, static_cast<std::uint8_t>(text[i]));
}
inline std::uint16_t GetU16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}
inline double GetF64(const std::string& b, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<std::uint8_t>(b[at + i]);
    return std::bit_cast<double>(bits);
}

// A 250-byte header of zeros with the version, the double range (step, start, end at 214, 222,
// 230) and nothing else set.
inline Bytes RangeHeader(double step, double start, double end, const std::string& version = "V3") {
    Bytes b(250, 0);
    PutText(b, 0, version);
    PutF64(b, 214, step);
    PutF64(b, 222, start);
    PutF64(b, 230, end);
    return b;
}

class BinaryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        TUserSettings& s = GetUserSettings();
        TInstrumentDefaults& d = s.InstrumentDefaults;
        d.TimePerStep = 1.5f;
        d.DivergenceSlitSizeDegree = 0.75f;
        d.KAlpha1Wavelength = 1.540598f;
        d.KAlpha2Wavelength = 1.544426f;
        d.KBetaWavelength = 1.39225f;
        d.KAlpha2KAlpha1Ratio = 0.5f;
        s.EtaParameter = 0.6f;
        s.HwbParameter = 0.12f;
        InitMeasurementParameter(scan, GetUserSettings());
        InitOptional(options, GetUserSettings());
    }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = config.Path(name);
        WriteFileBytes(path, AsText(bytes));
        return path;
    }

    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped{notifier};
    TMeasurementParameter scan;
    TOptional options;
    std::int32_t status = -1;
};

}  // namespace qv::test
