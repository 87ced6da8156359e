#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/CalibrationSets.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

class CalibrationSetsTest : public ::testing::Test {
protected:
    test::TempConfig config_;
};

TCalibrationSet SampleSet(const std::string& name, float scale) {
    TCalibrationSet s;
    s.Name.fill(' ');
    std::copy(name.begin(), name.end(), s.Name.begin());
    s.PeakCount = 12;
    for (int i = 0; i < kCalibrationLineCount; ++i) {
        s.DSpacings[i] = scale * (3.1355f - 0.0513479f * static_cast<float>(i));  // some below 1 angstrom
        s.Intensities[i] = static_cast<std::uint8_t>((i * 37) % 101);
    }
    s.DateTime = EncodeDateTime({2024, 2, 29, 13, 45, 7});
    s.Constant = {0.0125L, 0.004L, 0.00031L};
    s.Linear = {-0.02L, 1.00031L, 0.001L, 2e-5L, 0.25L};
    s.Quadratic = {0.01L, 0.9998L, 1.7e-6L, 0.001L, 3e-6L, 4e-9L, 0.5L};
    s.Cubic = {0.01L, 0.9998L, 1.7e-6L, -3.2e-9L, 0.001L, 3e-6L, 4e-9L, 1.25e-12L, 0.75L};
    return s;
}

// Coefficients travel at double precision.
void ExpectSameSet(const TCalibrationSet& a, const TCalibrationSet& b) {
    EXPECT_EQ(std::string(a.Name.begin(), a.Name.end()), std::string(b.Name.begin(), b.Name.end()));
    EXPECT_EQ(a.PeakCount, b.PeakCount);
    for (int i = 0; i < kCalibrationLineCount; ++i) EXPECT_NEAR(a.DSpacings[i], b.DSpacings[i], 5e-9) << i;
    EXPECT_EQ(a.Intensities, b.Intensities);
    EXPECT_DOUBLE_EQ(a.DateTime, b.DateTime);
    auto same = [](auto& x, auto& y) {
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(static_cast<double>(x[i]), static_cast<double>(y[i])) << i;
    };
    same(a.Constant, b.Constant);
    same(a.Linear, b.Linear);
    same(a.Quadratic, b.Quadratic);
    same(a.Cubic, b.Cubic);
}

TEST_F(CalibrationSetsTest, SetWrittenAndReadBackIsTheSame) {
    const std::string storeFile = config_.Path("private.ini");
    SettingsStore store(storeFile);
    const TCalibrationSet saved = SampleSet("Silicon", 1.0f);
    SaveCalibrationSet(store, saved, 3);
    SetCalibrationSetCount(store, 3);

    // Written to disk at once, into the file of the store handed in: a fresh store reads it
    // from there, and the program's settings file is never made.
    const SettingsStore file(storeFile);
    EXPECT_EQ(GetCalibrationSetCount(file), 3);
    TCalibrationSet loaded;
    LoadCalibrationSet(file, loaded, 3);
    ExpectSameSet(loaded, saved);
    EXPECT_FALSE(std::filesystem::exists(UserSettingsFileName()));

    EXPECT_EQ(file.ReadString("Calibration Sets3", "Calibration name", ""), "Silicon                  ");
    const std::string d = file.ReadString("Calibration Sets3", "D spacings", "");
    EXPECT_EQ(d.rfind("3.13550000;", 0), 0u) << d;
    EXPECT_EQ(std::count(d.begin(), d.end(), ';'), 50);
    for (std::size_t start = 0, end; (end = d.find(';', start)) != std::string::npos; start = end + 1) {
        const std::string item = d.substr(start, end - start);
        const std::size_t point = item.find('.');
        ASSERT_NE(point, std::string::npos) << item;
        EXPECT_EQ(item.size() - point - 1, 8u) << item;  // every spacing with 8 decimals
    }
    EXPECT_EQ(file.ReadString("Calibration Sets3", "Date/Time", ""), "2024-02-29 13:45:07");
    EXPECT_EQ(file.ReadString("Calibration Sets3", "Linear", ""), "-0.02000000;1.00031000;0.00100000;0.00002000;0.25000000;");
}

TEST_F(CalibrationSetsTest, ReadingFollowsTheListRules) {
    const std::string ini = config_.Path("rules.ini");
    test::WriteFileBytes(ini,
                         "[Calibration Sets1]\r\n"
                         "Calibration name=Corundum with a very long name\r\n"
                         "Number of peaks=99\r\n"
                         "D spacings=3;x;5;6.5\r\n"
                         "Intensities=10;300;-4;7\r\n"
                         "Constant=0.5;abc;\r\n"
                         "Cubic=1;2;3;4;5;6;7;8;9;10;11;\r\n");
    FixedClock clock(45000.25);
    ScopedClock useClock(clock);

    TCalibrationSet s;
    s.DSpacings.fill(7.0f);
    s.Intensities.fill(9);
    s.Constant.fill(2.0L);
    ReadCalibrationSet(ini, s, 1);
    EXPECT_EQ(std::string(s.Name.begin(), s.Name.end()), "Corundum with a very long");
    EXPECT_EQ(s.PeakCount, 50);  // never more than the lines a set holds
    EXPECT_EQ(s.DSpacings[0], 3.0f);
    EXPECT_EQ(s.DSpacings[1], 1.0f);  // unreadable value
    EXPECT_EQ(s.DSpacings[2], 5.0f);
    EXPECT_EQ(s.DSpacings[3], 7.0f);  // text after the last ";" is ignored
    EXPECT_EQ(s.Intensities[0], 10);
    EXPECT_EQ(s.Intensities[1], 255);
    EXPECT_EQ(s.Intensities[2], 0);
    EXPECT_EQ(s.Intensities[3], 9);
    EXPECT_EQ(s.Constant[0], 0.5L);
    EXPECT_EQ(s.Constant[1], 1.0L);
    EXPECT_EQ(s.Constant[2], 2.0L);
    EXPECT_EQ(s.Cubic[8], 9.0L);  // values beyond the list are skipped
    EXPECT_DOUBLE_EQ(s.DateTime, 45000.25);  // missing: now

    test::WriteFileBytes(ini, "[Calibration Sets1]\r\nCalibration name=X\r\nIntensities=10;x;\r\n");
    const TCalibrationSet before = s;
    EXPECT_THROW(ReadCalibrationSet(ini, s, 1), ConvertError);
    EXPECT_TRUE(s == before);

    EXPECT_THROW(ReadCalibrationSet(config_.Path("missing.ini"), s, 1), IOError);
}

TEST_F(CalibrationSetsTest, ImportReplacesTheStoredSetsOnlyWhenTheWholeFileReads) {
    for (int i = 1; i <= 5; ++i) SaveCalibrationSet(UserRegistry(), SampleSet("Stored " + std::to_string(i), 1.0f), i);
    SetCalibrationSetCount(UserRegistry(), 5);

    // Two sets exported from another installation.
    const std::string ini = config_.Path("export.ini");
    test::WriteFileBytes(ini, "[Other]\r\nKey=kept\r\n");
    {
        SettingsStore other(config_.Path("other.ini"));
        SaveCalibrationSet(other, SampleSet("Imported 1", 0.5f), 1);
        SaveCalibrationSet(other, SampleSet("Imported 2", 0.25f), 2);
        SetCalibrationSetCount(other, 2);
        ExportCalibrationSets(ini, other);
    }
    const SettingsStore exported(ini);
    EXPECT_EQ(exported.ReadString("Other", "Key", ""), "kept");  // the export adds to the file
    EXPECT_EQ(exported.ReadInteger("Calibration Sets", "Number of calibration sets", 0), 2);

    // A file with a faulty set changes nothing.
    const std::string faulty = config_.Path("faulty.ini");
    std::string text = test::ReadFileBytes(ini);
    const std::size_t at = text.find("Intensities=", text.find("[Calibration Sets2]"));
    text.insert(at + 12, "x;");
    test::WriteFileBytes(faulty, text);
    EXPECT_THROW(ImportCalibrationSets(faulty, UserRegistry()), ConvertError);
    // So does a count that claims more sets than the file holds, and a file not in ini form.
    test::WriteFileBytes(faulty, "[Calibration Sets]\r\nNumber of calibration sets=100000000\r\n");
    EXPECT_THROW(ImportCalibrationSets(faulty, UserRegistry()), Exception);
    test::WriteFileBytes(faulty, std::string("\x01\x02 binary", 9));
    EXPECT_THROW(ImportCalibrationSets(faulty, UserRegistry()), Exception);
    ReleaseUserRegistry();
    EXPECT_EQ(GetCalibrationSetCount(UserRegistry()), 5);
    TCalibrationSet s;
    LoadCalibrationSet(UserRegistry(), s, 5);
    EXPECT_EQ(CharArrayToStr(s.Name), "Stored 5                 ");

    ImportCalibrationSets(ini, UserRegistry());
    ReleaseUserRegistry();
    EXPECT_EQ(GetCalibrationSetCount(UserRegistry()), 2);
    LoadCalibrationSet(UserRegistry(), s, 2);
    ExpectSameSet(s, SampleSet("Imported 2", 0.25f));
    const SettingsStore registry(UserSettingsFileName());
    EXPECT_TRUE(registry.SectionExists("Calibration Sets2"));
    for (int i = 3; i <= 5; ++i) EXPECT_FALSE(registry.SectionExists("Calibration Sets" + std::to_string(i))) << i;
}

TEST_F(CalibrationSetsTest, DeleteErasesTheSectionAndKeepsTheCount) {
    const std::string storeFile = config_.Path("private.ini");
    SettingsStore store(storeFile);
    SaveCalibrationSet(store, SampleSet("A", 1.0f), 1);
    SaveCalibrationSet(store, SampleSet("B", 1.0f), 2);
    SetCalibrationSetCount(store, 2);
    DeleteCalibrationSet(store, 2);
    // On disk at once.
    EXPECT_EQ(ReadCalibrationSetCount(storeFile), 2);
    const SettingsStore file(storeFile);
    EXPECT_TRUE(file.SectionExists("Calibration Sets1"));
    EXPECT_FALSE(file.SectionExists("Calibration Sets2"));
}

TEST_F(CalibrationSetsTest, ASettingsFileTakesTheCountAndTheSetsItIsGiven) {
    const std::string ini = config_.Path("sets.ini");
    WriteCalibrationSetCount(ini, 1);  // a missing file is made
    WriteCalibrationSet(ini, SampleSet("Quartz", 1.0f), 1);
    EXPECT_EQ(ReadCalibrationSetCount(ini), 1);
    TCalibrationSet s;
    ReadCalibrationSet(ini, s, 1);
    ExpectSameSet(s, SampleSet("Quartz", 1.0f));
    EXPECT_FALSE(std::filesystem::exists(UserSettingsFileName()));
}

}  // namespace
}  // namespace qv
