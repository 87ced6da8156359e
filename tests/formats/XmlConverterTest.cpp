/*
 * Exercises the import and export of XRDML measurement files, through TXMLConverter itself and
 * through the entry points ImportXML and ExportXML. String builders nest inside one another to
 * form a whole document, which the import fixture writes to a temporary folder and reads into its
 * members scans, options and path. A test then compares the scans, or the text of the refusal,
 * with values worked out by hand. The export fixture extends the import one, so a written file can
 * be inspected as bytes and read back the same way. Both fixtures fix the user settings or options
 * first, because values missing from a file are filled from there.
 */
#include "formats/XmlConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <numeric>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "../common/ExpectRaises.h"
#include "../common/TempConfig.h"
#include "../common/TestData.h"
#include "core/Anodes.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::SharedScan;

using test::ReadFileBytes;
using test::TempConfig;
using test::WriteFileBytes;

// Degrees per radian. Expected slit and detector openings are computed with atan, which gives
// radians, while the scan fields hold degrees.
constexpr double kDeg = 180 / std::numbers::pi;


// ---- Pieces of measurement files -----------------------------------------------------------

std::string Doc(const std::string& body) {
    // The body goes in unescaped, so callers must pass well-formed markup. The xsi prefix has to
    // be declared on the root because several bodies carry xsi:type attributes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/1.5\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
           body + "</xrdMeasurements>";
}
// The attributes argument replaces the default and does not add to it. A caller that sets a step
// axis must therefore repeat measurementType, or the import stops with "Measurement type not
// found."
std::string Measurement(const std::string& body, const std::string& attributes = R"(measurementType="Scan")") {
    return "<xrdMeasurement " + attributes + ">" + body + "</xrdMeasurement>";
}
// As in Measurement, given attributes replace both defaults, and an empty string makes a scan
// without an axis. The extra markup lands before the data points, which is where a scan header
// belongs.
std::string Scan(const std::string& dataPoints, const std::string& attributes = R"(scanAxis="2Theta" mode="Continuous")",
                 const std::string& more = "") {
    return "<scan " + attributes + ">" + more + "<dataPoints>" + dataPoints + "</dataPoints></scan>";
}
// Gives just the two ends, so the step follows from the number of intensities: 10 to 20 with three
// counts means a step of 5. std::to_string writes six decimals, so finer differences between
// positions are lost here.
std::string Range(double start, double end, const std::string& axis = "2Theta", const std::string& unit = "deg") {
    return "<positions axis=\"" + axis + "\" unit=\"" + unit + "\"><startPosition>" + std::to_string(start) +
           "</startPosition><endPosition>" + std::to_string(end) + "</endPosition></positions>";
}
// Takes the positions as text and passes them on unchanged. A value such as 10.0000001 keeps its
// seventh decimal, which the number formatting in Range would round away.
std::string ListPositions(const std::string& values) {
    return "<positions axis=\"2Theta\" unit=\"deg\"><listPositions>" + values + "</listPositions></positions>";
}
// A single position for an axis that stands still during the scan, as a measurement step axis
// does.
std::string CommonPosition(const std::string& axis, double value) {
    return "<positions axis=\"" + axis + "\" unit=\"deg\"><commonPosition>" + std::to_string(value) +
           "</commonPosition></positions>";
}
// With the default time of 1 the counts equal counts per second, so the import stores no counting
// errors. Any test about errors or times has to pass another time.
std::string Counts(const std::string& values, const std::string& time = "1") {
    return "<commonCountingTime>" + time + "</commonCountingTime><intensities>" + values + "</intensities>";
}
// A file of one 2Theta scan with the given data points, after the given instrument elements.
std::string OneScan(const std::string& dataPoints, const std::string& instrument = "") {
    return Doc(Measurement(instrument + Scan(dataPoints)));
}
// Three valid points at 10, 15 and 20, for tests whose subject lies outside the data points.
// Reusing them keeps a refusal or a setting from being caused by the data.
const std::string kPlainPoints = Range(10, 20) + Counts("1 2 3");

// Fixture that writes a text to a temporary file, imports it and leaves the outcome in scans and
// path. Tests of real files use ReadShared instead, which goes through the entry point.
class XmlConverterTest : public ::testing::Test {
protected:
    // Sets the defaults that show up when a file is silent, so expected values do not depend on
    // what the settings held before. The radius 173, for example, differs from the 240 and 320
    // used in the files, so it can be recognised as the default.
    void SetUp() override {
        TInstrumentDefaults& d = GetUserSettings().InstrumentDefaults;
        d.TimePerStep = 1.5f;
        d.GoniometerRadius = 173;
        d.MonochromRadiation = false;
        d.KAlpha1Wavelength = 1.540598f;
        d.KAlpha2Wavelength = 1.544426f;
        d.KBetaWavelength = 1.39225f;
        d.KAlpha2KAlpha1Ratio = 0.5f;
        // Has to follow the assignments above, because the options are initialised from the
        // settings as they stand at this call.
        InitOptional(options, GetUserSettings());
    }

    // A second call with the same name overwrites the first file. Tests that need several files at
    // the same time pass a name for each.
    std::string Write(const std::string& text, const std::string& name = "t.xrdml") {
        const std::string file = config.Path(name);
        WriteFileBytes(file, text);
        return file;
    }
    // Imports the text through the converter; the message of the refusal, "" when none.
    std::string Import(const std::string& text) {
        // Stored before the import starts, since Refusal and the name checks build their expected
        // text from it.
        path = Write(text);
        // Stale scans of an earlier file: the import replaces them all.
        scans.assign(3, TMeasurementParameter{});
        // The leftovers differ from a default scan in data and in scan count, so an import that
        // kept or appended to old elements would be noticed.
        scans[1].IOBS = {1, 2, 3};
        scans[2].NOOFADDITIONALSCANS = 7;
        // Calls the converter directly and not ImportXML. A refusal then arrives as an exception
        // with its full text, where the entry point would turn it into a status and a
        // notification.
        TXMLConverter converter(scans, options, UserReaderDefaults(GetUserSettings()));
        try {
            converter.ImportFromFile(path);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // The first scan of the text, which must import.
    const TMeasurementParameter& Read(const std::string& text) {
        // A failed import is recorded but does not stop the test. Access to the first element
        // still works then, because a refusal leaves one default scan behind.
        EXPECT_EQ(Import(text), "");
        // Refers into the scans member, which the next Import refills. Finish all checks on one
        // result before reading the next text.
        return scans[0];
    }
    // Uses the path of the latest Import, so it must be called after that import. The message
    // separates its two lines with a bare carriage return.
    std::string Refusal(const std::string& reason) const {
        return "Import of XML file: " + path + " not possible.\rReason: " + reason;
    }
    // The state expected after a refusal: a scan initialised from the current settings, with no
    // additional scans. It is compared as a whole, so a field left over from the file makes the
    // comparison fail.
    static TMeasurementParameter DefaultScan() {
        TMeasurementParameter s;
        InitMeasurementParameter(s, GetUserSettings());
        s.NOOFADDITIONALSCANS = 0;
        return s;
    }
    std::int32_t ReadShared(const std::string& name) {
        // The entry point takes the file name from the first scan, so one element must exist
        // before the call.
        scans.assign(1, TMeasurementParameter{});
        scans[0].SCANNAME = SharedScan(name);
        // A starting value that stands for no outcome, so an entry point that forgot to set the
        // status could not pass as a success with 0.
        std::int32_t status = -1;
        ImportXML(scans, options, UserReaderDefaults(GetUserSettings()), status);
        return status;
    }

    TempConfig config;
    RecordingNotifier notifier;
    // Must be declared after the notifier it refers to. Members are destroyed in reverse order, so
    // this one goes first and does not outlive its target.
    ScopedThreadNotifier scoped{notifier};
    TMeasurementParameterarray scans;
    TOptional options;
    std::string path;
};

// ---- Real files ----------------------------------------------------------------------------

TEST_F(XmlConverterTest, ReadsSchema15File) {
    ASSERT_EQ(ReadShared("schema15-sample.xrdml"), 0);
    // Fatal on purpose, because the reference below needs the element to exist.
    ASSERT_EQ(scans.size(), 1u);
    const TMeasurementParameter& s = scans[0];
    EXPECT_EQ(s.SCANNAME, SharedScan("schema15-sample.xrdml"));
    EXPECT_EQ(s.RAWDATAORG, 37);
    EXPECT_EQ(s.NOOFDATAPOINTS, 196);
    EXPECT_EQ(s.NOOFDATAPOINTSORG, 196);
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 30.05f);
    EXPECT_FLOAT_EQ(s.ENDPOSITIONORG, 41.75f);
    // 196 points make 195 steps, and (41.75 - 30.05) / 195 is 0.06.
    EXPECT_NEAR(s.STEP, 0.06, 1e-6);
    ASSERT_EQ(s.IOBS.size(), 196u);
    EXPECT_EQ(s.IOBS[0], 8);
    EXPECT_EQ(std::accumulate(s.IOBS.begin(), s.IOBS.end(), 0), 1814);
    // A common counting time keeps the counts per step, with their counting errors.
    EXPECT_FLOAT_EQ(s.SCANSTEPTIME, 0.44f);
    // The error is the root of the 8 counts themselves and is not scaled by the step time of 0.44.
    EXPECT_FLOAT_EQ(s.IOBSESD[0], std::sqrt(8.0f));
    EXPECT_EQ(s.SCANAXIS, 0);
    EXPECT_EQ(s.SECONDSCANAXIS, 12);
    EXPECT_EQ(s.SCANTYPE, "Continuous");
    EXPECT_EQ(s.GONIORADIUS, 240);
    EXPECT_EQ(s.ANODEMATERIAL, 1);
    EXPECT_EQ(s.GENERATORSET, "45 kV, 40 mA");
    EXPECT_EQ(s.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(s.DISTFOCDIVSLIT, 100);
    // Twice the angle of half the height 0.05 seen from the distance 100, which is about 0.0286
    // degrees.
    EXPECT_NEAR(s.DIVSLIT, 2 * std::atan(0.05 / 200) * kDeg, 1e-6);  // fixed slit given by its height
    EXPECT_FLOAT_EQ(s.RECSLIT, 0.1f);
    EXPECT_EQ(s.PHDUPPER, 70);
    EXPECT_EQ(s.PHDLOWER, 25);
    EXPECT_EQ(s.PSDMODE, 2);
    // 255 channels with a pitch of 0.055 make a detector 14.025 long. Seen from the radius 240 its
    // full opening is 2 atan(14.025 / 480), about 3.347 degrees.
    EXPECT_NEAR(s.PSDLENGTH, 2 * std::atan(255 * 0.055 / 480) * kDeg, 1e-5);
    EXPECT_EQ(s.OPERATOR, "machine");
    EXPECT_EQ(s.DATETIME, "2016-11-03 11:08:45");
    ASSERT_EQ(s.TITEL.size(), 7u);  // six lines of the file's comment, one empty of the measurement's
    EXPECT_EQ(s.TITEL[3], "Diffractometer system=DIFFRACTOMETER");
    // An empty comment entry is kept as an empty title line and not dropped, which is why the
    // count above is seven.
    EXPECT_EQ(s.TITEL[6], "");
    EXPECT_EQ(s.NOOFADDITIONALSCANS, 0);
    EXPECT_TRUE(notifier.Empty());
}

// Complements the previous file with a Gonio scan, a spinning sample and a detector whose active
// length is already given as an angle.
TEST_F(XmlConverterTest, ReadsSchema16File) {
    ASSERT_EQ(ReadShared("XRD-918-16_10.xrdml"), 0);
    const TMeasurementParameter& s = scans[0];
    EXPECT_EQ(s.NOOFDATAPOINTS, 5027);
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 4.006565f);
    EXPECT_FLOAT_EQ(s.ENDPOSITION, 69.999366f);
    // 5027 points have 5026 gaps, which gives about 0.01313. Dividing by the number of points
    // would make the step too small.
    EXPECT_NEAR(s.STEP, (69.99936587 - 4.00656514) / 5026, 1e-7);
    EXPECT_EQ(s.IOBS[0], 1305);
    EXPECT_EQ(s.IOBS[1], 1310);
    EXPECT_EQ(s.IOBS[2], 1345);
    EXPECT_EQ(*std::max_element(s.IOBS.begin(), s.IOBS.end()), 100168);
    // The type of the start value decides the type in which accumulate adds, so this sum runs in
    // 64 bits.
    EXPECT_EQ(std::accumulate(s.IOBS.begin(), s.IOBS.end(), std::int64_t{0}), 3643728);
    EXPECT_EQ(s.SCANAXIS, 2);  // Gonio
    EXPECT_EQ(s.OFFSET, 0);
    // The document takes its wavelengths from the anode.
    ASSERT_EQ(s.ANODEMATERIAL, 1);
    float k1 = 0, k2 = 0, kb = 0;
    // Looks the wavelengths up from the anode code the import produced. Fresh defaults are passed
    // so that the values set in SetUp take no part. The assertion above matters, since another
    // code would select other wavelengths.
    GetAnodeWavelengths(s.ANODEMATERIAL, TInstrumentDefaults{}, k1, k2, kb);
    EXPECT_NEAR(k1, 1.5405980, 1e-6);
    EXPECT_NEAR(k2, 1.5444260, 1e-6);
    EXPECT_FALSE(s.PRIMMONOCHROM);  // ratio 0.5, no monochromator
    EXPECT_TRUE(s.SPINNING);
    EXPECT_EQ(s.PSDMODE, 0);
    EXPECT_FLOAT_EQ(s.PSDLENGTH, 3.3482f);
    EXPECT_EQ(s.PHDUPPER, 70);
    EXPECT_EQ(s.PHDLOWER, 35);
    EXPECT_EQ(s.OPERATOR, "XRD");
}

// ---- Refusals ------------------------------------------------------------------------------

TEST_F(XmlConverterTest, RefusalsLeaveOneDefaultScan) {
    // A sound scan for the cases where the measurement around it is what gets refused.
    const std::string twoTheta = Scan(kPlainPoints);
    // Shared by three cases. Both spellings of the wafer map type, with a small and a capital M,
    // must lead to the same refusal.
    const std::string waferMap = "Import of measurement type \"Wafer Map\" or \"Texure\" is not possible.";
    // Counts are held as 32-bit signed integers, so 2147483648 is one too many. The limit applies
    // after the conversion to counts per second as well: 5 counts in 1e-9 seconds make 5e9.
    const std::string aboveRange = "Intensities above 2147483647 not possible, could not read the file.";
    // The reason need only be the start of the real one. Position lists must match the counts in
    // number and must ascend without repeats. In the case "grid beyond any scan" the smallest gap
    // is 1e-7 over a range of 70, which would need about 700 million grid points, so the import
    // has to refuse before it allocates them.
    const struct {
        const char* name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"wafer map", Doc(Measurement(twoTheta, R"(measurementType="Wafer map")")), waferMap},
        {"Wafer Map", Doc(Measurement(twoTheta, R"(measurementType="Wafer Map")")), waferMap},
        {"texture", Doc(Measurement(twoTheta, R"(measurementType="Texture")")), waferMap},
        {"stationary", Doc(Measurement(twoTheta, R"(measurementType="Stationary measurement")")),
         "Import of a stationary measurement is not possible."},
        {"no measurement type", Doc(Measurement(twoTheta, "")), "Measurement type not found."},
        {"different step axes",
         Doc(Measurement(Scan(kPlainPoints + CommonPosition("Omega", 1)),
                         R"(measurementType="Scan" measurementStepAxis="Omega")") +
             Measurement(twoTheta)),
         "Measurement step axes of the XRDMeasurements are different."},
        {"different scan axes",
         Doc(Measurement(twoTheta + Scan(Range(10, 20, "Omega") + Counts("1 2 3"), R"(scanAxis="Omega")"))),
         "Scan axes of the scans in a XRDMeasurement are different."},
        {"scan axis is the step axis",
         Doc(Measurement(Scan(kPlainPoints, R"(scanAxis="Phi")"), R"(measurementType="Scan" measurementStepAxis="Phi")")),
         "Scan axis and measurement step axis are the same, this is not allowed."},
        {"Chi scan", Doc(Measurement(Scan(kPlainPoints, R"(scanAxis="Chi")"))), "Scan axis not supported."},
        {"Q scan", Doc(Measurement(Scan(kPlainPoints, R"(scanAxis="Q")"))), "Scan axis not supported."},
        {"no scan axis", Doc(Measurement(Scan(kPlainPoints, ""))), "Scan axis not supported."},
        {"no scans", Doc(Measurement("")), "There was no scan data found in the file."},
        {"no data points element", Doc(Measurement(R"(<scan scanAxis="2Theta"/>)")), "Element not found: dataPoints"},
        {"single point", OneScan(Range(10, 20) + Counts("5")), "Import of single data point scan is not possible."},
        {"no intensities", OneScan(Range(10, 20) + "<commonCountingTime>1</commonCountingTime>"),
         "Intensities not found."},
        {"negative count", OneScan(Range(10, 20) + Counts("1 -2 3")), "Intensities not found."},
        {"word among counts", OneScan(Range(10, 20) + Counts("1 two 3")), "Intensities not found."},
        {"count above the range", OneScan(Range(10, 20) + Counts("1 2147483648 3")), aboveRange},
        {"counts per second above the range",
         OneScan(Range(10, 20) + "<countingTimes>1 1e-9 1</countingTimes><intensities>1 5 3</intensities>"),
         aboveRange},
        {"no counting time", OneScan(Range(10, 20) + "<intensities>1 2 3</intensities>"), "Counting time(s) not found."},
        {"short counting times",
         OneScan(Range(10, 20) + "<countingTimes>1 1</countingTimes><intensities>1 2 3</intensities>"),
         "Counting time(s) not found."},
        {"no positions of the scan axis", OneScan(Range(10, 20, "Omega") + Counts("1 2 3")),
         "Positions of axis: 2Theta not found"},
        {"positions in mm", OneScan(Range(10, 20, "2Theta", "mm") + Counts("1 2 3")),
         "The unit of the positions of the axis: 2Theta is not allowed."},
        {"positions without unit",
         OneScan(R"(<positions axis="2Theta"><startPosition>1</startPosition></positions>)" + Counts("1 2 3")),
         "The unit of the positions of the axis: 2Theta is unknown."},
        {"more positions than counts", OneScan(ListPositions("10 11 12 13") + Counts("1 2 3")),
         "Positions of scan axis not found."},
        {"fewer positions than counts", OneScan(ListPositions("10 11") + Counts("1 2 3")),
         "Positions of scan axis not found."},
        {"descending positions", OneScan(ListPositions("12 11 10") + Counts("1 2 3")),
         "Positions of scan axis not found."},
        {"repeated position", OneScan(ListPositions("10 10 11") + Counts("1 2 3")),
         "Positions of scan axis not found."},
        {"grid beyond any scan", OneScan(ListPositions("10 10.0000001 80") + Counts("1 2 3")),
         "Positions of scan axis not found."},
        {"2Theta-Omega scan without Omega positions",
         Doc(Measurement(Scan(kPlainPoints, R"(scanAxis="2Theta-Omega")"))), "Could not determine the offset."},
        {"not XML", "not an XML file", "The file is not a well-formed XML file: "},
    };
    // Built once before the loop, as the settings do not change between the cases.
    const TMeasurementParameter defaults = DefaultScan();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before Refusal is called, because it sets the path that the expected text
        // contains.
        const std::string message = Import(c.text);
        // Compares as many characters as the expected text has. The refusal of a file that is not
        // XML goes on with details from the parser, which the table does not spell out. A message
        // that is too short still fails.
        EXPECT_EQ(message.substr(0, Refusal(c.reason).size()), Refusal(c.reason));
        // Import starts with three stale scans, so a size of one shows that the refusal replaced
        // the array.
        ASSERT_EQ(scans.size(), 1u);
        EXPECT_EQ(scans[0], defaults);
    }
}

// Covers three situations: the right root without a measurement, an unknown root, and a root for
// non-ambient data. The wording differs from the refusals above, so Refusal cannot build the
// expected text here.
TEST_F(XmlConverterTest, OtherDocumentsAreNamedAsSuch) {
    // Another kind of document gives "Reason" followed by a blank.
    std::string message = Import(Doc(""));
    EXPECT_EQ(message, "Import of XML file: " + path + " not possible.\rReason xrdMeasurement element not found.");
    message = Import("<scanList/>");
    EXPECT_EQ(message, "Import of XML file: " + path + " not possible.\rReason The file is not an XRD measurement file.");
    message = Import(R"(<nonAmbientData><nonAmbientPoints type="Temperature"/></nonAmbientData>)");
    // Non-ambient data has a message of its own, without the word "Reason" and with two carriage
    // returns between its sentences.
    EXPECT_EQ(message,
              "XML file: " + path + " is a non ambient data file.\r\rImport of non ambient data is not possible.");
    EXPECT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0], DefaultScan());
}

TEST_F(XmlConverterTest, EntryPointReportsStatusAndMessage) {
    // Status 2 stands for a file that is not there, 5 for a folder given in place of a file, and
    // 99 for content the import refuses. The two written files exist while the table is in use, so
    // each needs its own name.
    const struct {
        const char* name;
        std::string file;
        std::int32_t status;
    } cases[] = {
        {"missing file", config.Path("missing.xrdml"), 2},
        {"folder", config.Folder(), 5},
        {"refused content", Write(OneScan(Range(10, 20) + Counts("7")), "one.xrdml"), 99},
        // The opener's check: a range that does not ascend.
        {"descending range", Write(OneScan(Range(20, 10) + Counts("1 2 3")), "down.xrdml"), 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the messages of the case before, so that the count below belongs to this case
        // alone.
        notifier.Clear();
        scans.assign(1, TMeasurementParameter{});
        scans[0].SCANNAME = c.file;
        std::int32_t status = -1;
        ImportXML(scans, options, UserReaderDefaults(GetUserSettings()), status);
        EXPECT_EQ(status, c.status);
        // Every failure is reported exactly once, whether it comes from opening the file or from
        // its content.
        EXPECT_EQ(notifier.MessageTexts().size(), 1u);
        ASSERT_EQ(scans.size(), 1u);
        // The file name that was put into SCANNAME must be gone too, since the whole scan is
        // compared with a default one.
        EXPECT_EQ(scans[0], DefaultScan());
    }
}

// ---- Data points ---------------------------------------------------------------------------

TEST_F(XmlConverterTest, CountsTimesAndErrors) {
    // Fractions are rounded to the nearest count. The last value is the largest 32-bit integer and
    // has to come through unchanged; a detour through float would turn it into 2147483648 and
    // overflow.
    const TMeasurementParameter& rounded = Read(OneScan(Range(10, 20) + Counts("10.4 10.6 2147483647")));
    EXPECT_EQ(rounded.IOBS, (TDynamicIntegerarray{10, 11, 2147483647}));
    EXPECT_TRUE(rounded.IOBSESD.empty());  // time 1, no attenuation: nothing to store
    EXPECT_FLOAT_EQ(rounded.SCANSTEPTIME, 1);

    // A common time leaves the counts alone and is stored as the step time. The errors are the
    // roots of 100, 400 and 900, not divided by 0.5.
    const TMeasurementParameter& common = Read(OneScan(Range(10, 20) + Counts("100 400 900", "0.5")));
    EXPECT_EQ(common.IOBS, (TDynamicIntegerarray{100, 400, 900}));
    EXPECT_FLOAT_EQ(common.SCANSTEPTIME, 0.5f);
    EXPECT_EQ(common.IOBSESD, (TDynamicSinglearray{10, 20, 30}));  // errors of the counts per step

    // Differing times cannot be held in one step time, so the counts become rates and the time
    // becomes 1. 400 counts in 4 seconds give 100 per second with an error of 20 / 4 = 5. A count
    // of zero keeps an error of zero.
    const TMeasurementParameter& perPoint =
        Read(OneScan(Range(10, 20) + "<countingTimes>2 2 4</countingTimes><intensities>100 0 400</intensities>"));
    EXPECT_EQ(perPoint.IOBS, (TDynamicIntegerarray{50, 0, 100}));
    EXPECT_EQ(perPoint.IOBSESD, (TDynamicSinglearray{5, 0, 5}));
    EXPECT_FLOAT_EQ(perPoint.SCANSTEPTIME, 1);

    // A factor of 1 changes nothing, so it must not cause errors to be stored.
    const TMeasurementParameter& unit = Read(OneScan(
        Range(10, 20) + "<commonBeamAttenuationFactor>1</commonBeamAttenuationFactor>" + Counts("100 100 100")));
    EXPECT_TRUE(unit.IOBSESD.empty());

    // The intensities are already corrected for the attenuation. 100 with a factor of 4 means 25
    // measured counts with an error of 5, and scaling back by 4 gives 20, where the plain root of
    // 100 would give 10.
    const TMeasurementParameter& attenuated = Read(OneScan(
        Range(10, 20) + "<commonBeamAttenuationFactor>4</commonBeamAttenuationFactor>" + Counts("100 100 100")));
    EXPECT_EQ(attenuated.IOBSESD, (TDynamicSinglearray{20, 20, 20}));

    // Raw counts of newer files are corrected by their factors first.
    const TMeasurementParameter& raw = Read(OneScan(
        Range(10, 20) + "<beamAttenuationFactors>4 1 1</beamAttenuationFactors>"
                        "<commonCountingTime>1</commonCountingTime><counts>25 100 9</counts>"));
    // The first point is 25 counts times 4 and so carries the error 5 times 4. Its neighbour
    // reaches the same 100 without attenuation and has an error of 10.
    EXPECT_EQ(raw.IOBS, (TDynamicIntegerarray{100, 100, 9}));
    EXPECT_EQ(raw.IOBSESD, (TDynamicSinglearray{20, 10, 3}));
}

// 101 counts over a range of 10 have 100 gaps, hence the step 0.1. The list of counts ends in a
// blank, which must not be taken for another value.
TEST_F(XmlConverterTest, StepFromTheRange) {
    std::string counts;
    for (int i = 0; i < 101; ++i) counts += "5 ";
    const TMeasurementParameter& s = Read(OneScan(Range(10, 20) + Counts(counts)));
    EXPECT_EQ(s.NOOFDATAPOINTS, 101);
    EXPECT_FLOAT_EQ(s.STEP, 0.1f);
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(s.ENDPOSITION, 20);
}

TEST_F(XmlConverterTest, ListedPositionsArePutOnARegularGrid) {
    // The gaps are 0.25, 0.5 and 0.25. The smallest becomes the step, so the range of 1 takes five
    // grid points and 10.5 is a point that was not measured.
    const TMeasurementParameter& s =
        Read(OneScan(ListPositions("10.0 10.25 10.75 11.0") + Counts("100 200 300 400")));
    EXPECT_FLOAT_EQ(s.STEP, 0.25f);
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(s.ENDPOSITION, 11);
    EXPECT_EQ(s.NOOFDATAPOINTS, 5);
    // 10.5 gets half of 10.25 (right gap 0.5) and half of 10.75 (left gap 0.5).
    EXPECT_EQ(s.IOBS, (TDynamicIntegerarray{100, 200, 250, 300, 400}));
    // Interpolation alone does not call for stored errors; with a time of 1 they are left out as
    // for a plain range.
    EXPECT_TRUE(s.IOBSESD.empty());

    // The grid never ends beyond the last measured position: round(0.76 / 0.3) = 3 would.
    const TMeasurementParameter& shorter = Read(OneScan(ListPositions("10 10.3 10.76") + Counts("1 4 9", "2")));
    // The smallest gap 0.3 fits twice into the range 0.76, which gives the points 10, 10.3 and
    // 10.6.
    EXPECT_EQ(shorter.NOOFDATAPOINTS, 3);
    EXPECT_FLOAT_EQ(shorter.ENDPOSITION, 10.6f);
    // A common time other than 1 keeps counts per step (not rounded rates, which turn low
    // counts into 0), with their counting errors, and the time.
    EXPECT_FLOAT_EQ(shorter.SCANSTEPTIME, 2);
    // The last grid point lies 0.3 into the gap of 0.46 between 10.3 and 10.76. Interpolation
    // gives 4 + 5 * 0.3 / 0.46 = 7.26, rounded to 7.
    EXPECT_EQ(shorter.IOBS, (TDynamicIntegerarray{1, 4, 7}));
    ASSERT_EQ(shorter.IOBSESD.size(), 3u);
    EXPECT_FLOAT_EQ(shorter.IOBSESD[0], 1.0f);
    EXPECT_FLOAT_EQ(shorter.IOBSESD[1], 2.0f);

    // Per-point times still give counts per second on the grid.
    const TMeasurementParameter& perPoint = Read(OneScan(
        ListPositions("10 10.5 11") + "<countingTimes>2 2 4</countingTimes><intensities>10 20 40</intensities>"));
    EXPECT_FLOAT_EQ(perPoint.SCANSTEPTIME, 1);
    // 10 / 2, 20 / 2 and 40 / 4. The positions are already evenly spaced, so what is seen here is
    // the division by time alone.
    EXPECT_EQ(perPoint.IOBS, (TDynamicIntegerarray{5, 10, 10}));
}

TEST_F(XmlConverterTest, StepAxisValueAndOffset) {
    // Names the axis that is moved between scans and stands still within an ordinary one. The
    // tests below check where its value is taken from.
    const std::string omegaStep = R"(measurementType="Repeated scan" measurementStepAxis="Omega")";
    const TMeasurementParameter& common =
        Read(Doc(Measurement(Scan(Range(10, 20) + CommonPosition("Omega", 4.5) + Counts("1 2 3")), omegaStep)));
    // Second axis and scan axis share the code 4 for Omega.
    EXPECT_EQ(common.SECONDSCANAXIS, 4);
    EXPECT_FLOAT_EQ(common.STEPAXISVALUE, 4.5f);

    // A 2Theta-Omega scan stepped in Omega takes the start of the Omega list.
    const TMeasurementParameter& start = Read(Doc(Measurement(
        Scan(Range(20, 30) + Range(10.05, 15.05, "Omega") + Counts("1 2 3"), R"(scanAxis="2Theta-Omega")"), omegaStep)));
    EXPECT_EQ(start.SCANAXIS, 1);
    EXPECT_EQ(start.SECONDSCANAXIS, 4);
    // Here Omega moves along with 2Theta, so no common position exists and the first Omega
    // position serves as the step value.
    EXPECT_FLOAT_EQ(start.STEPAXISVALUE, 10.05f);
    // The offset is the Omega start less half the 2Theta start: 10.05 - 20 / 2 = 0.05. The
    // tolerance allows for single precision.
    EXPECT_NEAR(start.OFFSET, 0.05, 1e-5);

    // A Phi range inside a plain 2Theta scan gives no single step value. The import goes on
    // without a step axis instead of refusing the file.
    const TMeasurementParameter& lost = Read(Doc(Measurement(Scan(Range(10, 20) + Range(1, 2, "Phi") + Counts("1 2 3")),
                                                             R"(measurementType="Scan" measurementStepAxis="Phi")")));
    EXPECT_EQ(lost.SECONDSCANAXIS, 12);
    EXPECT_EQ(lost.STEPAXISVALUE, 0);

    const TMeasurementParameter& omega2Theta = Read(Doc(Measurement(
        Scan(Range(10.05, 20.05, "Omega") + Range(20, 40) + Counts("1 2 3"), R"(scanAxis="Omega-2Theta")"))));
    EXPECT_EQ(omega2Theta.SCANAXIS, 3);
    // For this scan axis the positions come from the Omega list, so the start is 10.05 and not the
    // 20 of the 2Theta list. The offset follows from the same formula as before.
    EXPECT_FLOAT_EQ(omega2Theta.STARTPOSITION, 10.05f);
    EXPECT_NEAR(omega2Theta.OFFSET, 0.05, 1e-5);
}

TEST_F(XmlConverterTest, EveryScanOfEveryMeasurementInFileOrder) {
    std::string many;
    // The first count and the comment of each scan carry its index, so a scan that is lost or out
    // of order shows up when one element is picked out.
    for (int i = 0; i < 100; ++i)
        many += Scan(Range(10, 20) + Counts(std::to_string(i) + " 1 1"), R"(scanAxis="2Theta" mode="Continuous")",
                     "<header><comment><entry>scan " + std::to_string(i) + "</entry></comment></header>");
    // The file comment and the sample stand outside the measurements and so apply to the scans of
    // both. The second measurement has no comment of its own.
    const std::string text = Doc("<comment><entry>file</entry></comment><sample><id>S-7</id></sample>" +
                                 Measurement("<comment><entry>first</entry></comment>" + many) +
                                 Measurement(Scan(Range(10, 20) + Counts("100 1 1"))));
    ASSERT_EQ(Import(text), "");
    ASSERT_EQ(scans.size(), 101u);
    // The first scan holds the number of scans that follow it, which is one less than the 101 in
    // the array.
    EXPECT_EQ(scans[0].NOOFADDITIONALSCANS, 100);
    EXPECT_EQ(scans[42].IOBS[0], 42);
    // Title lines run from the outside in: file, measurement, scan.
    EXPECT_EQ(scans[42].TITEL, (TDynamicStringarray{"file", "first", "scan 42"}));
    EXPECT_EQ(scans[100].IOBS[0], 100);
    // Comments of the first measurement and its scans must not carry over into the second.
    EXPECT_EQ(scans[100].TITEL, (TDynamicStringarray{"file"}));
    EXPECT_EQ(scans[100].SAMPLEIDENT, "S-7");
    EXPECT_EQ(scans[100].SCANNAME, path);
}

// ---- Instrument settings -------------------------------------------------------------------

TEST_F(XmlConverterTest, GoniometerRadiusAndDivergenceSlit) {
    // The slit distance is counted from the sample, while the scan stores the distance from the
    // focus, which is the radius less 140. The two readings below use different radii to show
    // this.
    const std::string slit = R"(<divergenceSlit xsi:type="fixedDivergenceSlitType">
        <distanceToSample>140</distanceToSample><height>0.5</height></divergenceSlit>)";
    const TMeasurementParameter& both = Read(OneScan(
        kPlainPoints, "<incidentBeamPath><radius>240</radius>" + slit +
                          "</incidentBeamPath><diffractedBeamPath><radius>320</radius></diffractedBeamPath>"));
    // With a radius in both beam paths the incident one wins, and the distance becomes 240 - 140 =
    // 100.
    EXPECT_EQ(both.GONIORADIUS, 240);
    EXPECT_EQ(both.DISTFOCDIVSLIT, 100);
    EXPECT_EQ(both.DIVSLITTYPE, 0);
    EXPECT_NEAR(both.DIVSLIT, 0.2865, 1e-4);  // 2 arctan(0.0025)

    const TMeasurementParameter& diffracted = Read(OneScan(
        kPlainPoints, "<incidentBeamPath>" + slit +
                          "</incidentBeamPath><diffractedBeamPath><radius>320</radius></diffractedBeamPath>"));
    // Without an incident radius the diffracted one is used, for the slit distance as well: 320 -
    // 140 = 180.
    EXPECT_EQ(diffracted.GONIORADIUS, 320);
    EXPECT_EQ(diffracted.DISTFOCDIVSLIT, 180);

    const TMeasurementParameter& angle = Read(OneScan(
        kPlainPoints, R"(<incidentBeamPath><divergenceSlit xsi:type="fixedDivergenceSlitType">
            <angle unit="deg">0.25</angle><height>0.5</height></divergenceSlit></incidentBeamPath>)"));
    // A slit angle in the file is preferred to one computed from the height, which could not be
    // converted here without a distance.
    EXPECT_FLOAT_EQ(angle.DIVSLIT, 0.25f);
    EXPECT_EQ(angle.GONIORADIUS, 173);  // no radius in the file: the default

    const TMeasurementParameter& automatic = Read(OneScan(
        kPlainPoints, R"(<incidentBeamPath><divergenceSlit xsi:type="automaticDivergenceSlitType">
            <irradiatedLength>12.5</irradiatedLength></divergenceSlit></incidentBeamPath>)"));
    EXPECT_EQ(automatic.DIVSLITTYPE, 1);
    EXPECT_FLOAT_EQ(automatic.IRRADIATEDLENGTH, 12.5f);
}

TEST_F(XmlConverterTest, TubeWavelengthAndMonochromator) {
    // Wraps the content in the elements in which the import looks for the tube.
    const auto tube = [](const std::string& content) {
        return "<incidentBeamPath><xRayTube>" + content + "</xRayTube></incidentBeamPath>";
    };
    const TMeasurementParameter& cu = Read(OneScan(
        kPlainPoints, tube("<tension>45</tension><current>40.0</current><anodeMaterial>Cu</anodeMaterial>")));
    EXPECT_EQ(cu.ANODEMATERIAL, 1);
    // The current is written as 40.0 in the file but appears without decimals in the generator
    // text.
    EXPECT_EQ(cu.GENERATORSET, "45 kV, 40 mA");
    EXPECT_FALSE(cu.PRIMMONOCHROM);

    const TMeasurementParameter& zn =
        Read(OneScan(kPlainPoints, tube("<current>40</current><anodeMaterial>Zn</anodeMaterial>")));
    // Zinc has no code of its own in the anode table, and such elements share the code 10 instead
    // of being refused.
    EXPECT_EQ(zn.ANODEMATERIAL, 10);
    // A missing tension leaves just the current, with no separator in front.
    EXPECT_EQ(zn.GENERATORSET, "40 mA");

    // A ratio of zero means that no K-alpha 2 is present, which is taken as a sign of a primary
    // monochromator even when the file names none.
    const TMeasurementParameter& filtered =
        Read(OneScan(kPlainPoints, "<usedWavelength><ratioKAlpha2KAlpha1>0</ratioKAlpha2KAlpha1></usedWavelength>"));
    EXPECT_TRUE(filtered.PRIMMONOCHROM);
    const TMeasurementParameter& doublet =
        Read(OneScan(kPlainPoints, "<usedWavelength><ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1></usedWavelength>"));
    EXPECT_FALSE(doublet.PRIMMONOCHROM);
    // The element by itself is enough; neither content nor a wavelength ratio is required.
    const TMeasurementParameter& mono =
        Read(OneScan(kPlainPoints, "<incidentBeamPath><primaryMonochromator/></incidentBeamPath>"));
    EXPECT_TRUE(mono.PRIMMONOCHROM);
}

TEST_F(XmlConverterTest, DetectorAndSampleMovement) {
    // Includes the radius because a detector length given by channels and pitch has to be turned
    // into an angle.
    const auto detector = [](const std::string& content) {
        return "<diffractedBeamPath><radius>240</radius><detector>" + content + "</detector></diffractedBeamPath>";
    };
    const TMeasurementParameter& linear = Read(OneScan(
        kPlainPoints, detector("<phd><lowerLevel>25.5</lowerLevel><upperLevel>70.5</upperLevel></phd>"
                               "<mode>Static</mode><activeChannelsEquatorial>127</activeChannelsEquatorial>"
                               "<pitch>0.1</pitch>")));
    EXPECT_EQ(linear.PHDUPPER, 70);  // halves to even
    EXPECT_EQ(linear.PHDLOWER, 26);
    EXPECT_EQ(linear.PSDMODE, 1);
    EXPECT_NEAR(linear.PSDLENGTH, 2 * std::atan(12.7 / 480) * kDeg, 1e-5);  // about 3.03

    // An unknown mode is not an error. The active length is already an angle and is taken as it
    // stands, so the radius plays no part.
    const TMeasurementParameter& unknownMode =
        Read(OneScan(kPlainPoints, detector("<mode>Frame based</mode><activeLength>2.5</activeLength>")));
    EXPECT_EQ(unknownMode.PSDMODE, 2);  // the default stays
    EXPECT_FLOAT_EQ(unknownMode.PSDLENGTH, 2.5f);

    // The sample movement is recognised by its xsi:type attribute, as the element itself is empty.
    const TMeasurementParameter& spinning =
        Read(OneScan(kPlainPoints, R"(<sampleMovement xsi:type="spinningSampleMovementType"/>)"));
    EXPECT_TRUE(spinning.SPINNING);
    const TMeasurementParameter& still = Read(OneScan(kPlainPoints, R"(<sampleMovement xsi:type="noMovement"/>)"));
    EXPECT_FALSE(still.SPINNING);
}

TEST_F(XmlConverterTest, TemperatureIsTheTimeWeightedMean) {
    // The non-ambient points stand beside the data points and after them. The Scan builder puts
    // its extra markup in front, so the scan is written out here.
    const auto withPoints = [](const std::string& points) {
        return Doc(Measurement("<scan scanAxis=\"2Theta\"><dataPoints>" + kPlainPoints + "</dataPoints>" + points +
                               "</scan>"));
    };
    // Times and values are separate lists that belong together by position, so they must have the
    // same length to be usable.
    const auto temperature = [](const std::string& times, const std::string& values) {
        return R"(<nonAmbientPoints type="Temperature"><measurementTimes>)" + times +
               "</measurementTimes><nonAmbientValues>" + values + "</nonAmbientValues></nonAmbientPoints>";
    };
    // The last value has no weight: 300 K, 27 degrees Celsius.
    EXPECT_EQ(Read(withPoints(temperature("0 10", "300 310"))).TEMPERATURE, 27);
    // A single value has no interval to weight it with and is used directly. Kelvin become degrees
    // Celsius by subtracting 273: 298 gives 25.
    EXPECT_EQ(Read(withPoints(temperature("0", "298"))).TEMPERATURE, 25);
    const float defaultTemperature = DefaultScan().TEMPERATURE;
    // Equal times leave a total weight of zero, so no mean exists. Unusable temperature data keeps
    // the default and does not refuse the scan.
    EXPECT_EQ(Read(withPoints(temperature("5 5", "300 310"))).TEMPERATURE, defaultTemperature);
    // Three times for two values cannot be paired, which is treated in the same way.
    EXPECT_EQ(Read(withPoints(temperature("0 10 20", "300 310"))).TEMPERATURE, defaultTemperature);
    // The last readable temperature element wins; other kinds are skipped.
    EXPECT_EQ(Read(withPoints(temperature("0", "400") + temperature("0", "350") +
                              R"(<nonAmbientPoints type="Pressure"><nonAmbientValues>5</nonAmbientValues></nonAmbientPoints>)"))
                  .TEMPERATURE,
              77);
}

// ---- Conversions ---------------------------------------------------------------------------

TEST(XmlConverterTables, CodesAndTexts) {
    // The scan and the XML numbering list Omega and Omega-2Theta in opposite order, so 3 and 4
    // change places. Passing a code on unconverted would silently swap these two axes.
    EXPECT_EQ(TXMLConverter::ScanAxisToXmlScanAxis(3), 4);
    EXPECT_EQ(TXMLConverter::ScanAxisToXmlScanAxis(4), 3);
    EXPECT_EQ(TXMLConverter::XmlScanAxisToScanAxis(10), 10);
    // An Omega-2Theta scan takes its positions from the Omega axis, which has the code 1 among the
    // position axes.
    EXPECT_EQ(TXMLConverter::XmlScanAxisToPositionAxis(4), 1);
    EXPECT_EQ(TXMLConverter::XmlScanAxisToPositionAxis(8), 4);
    // The values lie on both sides of the valid codes, so the lower bound is tested as well as the
    // upper.
    for (const int bad : {11, 12, -1}) {
        EXPECT_THROW(TXMLConverter::ScanAxisToXmlScanAxis(bad), Exception);
        EXPECT_THROW(TXMLConverter::XmlScanAxisToScanAxis(bad), Exception);
    }
    test::ExpectRaises([] { TXMLConverter::XmlScanAxisToPositionAxis(7); }, "Scan axis unknown.");
    EXPECT_EQ(TXMLConverter::PositionAxisToStr(1), "Omega");
    // Unlike the conversions above, the naming function answers an unknown code with a text and
    // does not throw.
    EXPECT_EQ(TXMLConverter::PositionAxisToStr(7), "Unknown");
    EXPECT_EQ(TXMLConverter::ScanTypeToXmlScanMode("step"), 2);
    EXPECT_EQ(TXMLConverter::ScanTypeToXmlScanMode("Pre-set Counts"), 1);
    EXPECT_THROW(TXMLConverter::ScanTypeToXmlScanMode(""), Exception);
    EXPECT_EQ(TXMLConverter::AtomicNumberToAnodeMaterial(79), 9);
    EXPECT_EQ(TXMLConverter::AtomicNumberToAnodeMaterial(30), 10);
    EXPECT_EQ(TXMLConverter::AnodeMaterialToAtomicNumber(3), 27);
    // Code 10 gathers all elements without a code of their own, as zinc shows above, so there is
    // no atomic number to go back to.
    EXPECT_THROW(TXMLConverter::AnodeMaterialToAtomicNumber(10), Exception);
    EXPECT_EQ(TXMLConverter::XmlDetectorModeToPsdMode(0), 2);
    EXPECT_THROW(TXMLConverter::XmlDetectorModeToPsdMode(3), Exception);
}

TEST(XmlConverterTables, DatesAndNumerics) {
    // The zone suffix is accepted but not applied; the local clock time stays as written.
    EXPECT_EQ(DateTimeToText(TXMLConverter::XmlDateTimeToDateTime("2016-11-03T11:08:45+01:00")),
              "2016-11-03 11:08:45");
    // In turn: seconds missing, a day the month does not have, an hour past 23, and a letter among
    // the digits.
    for (const char* bad : {"2016-11-03T11:08", "2016-02-30T11:08:45", "2016-11-03T24:00:00", "2016-1x-03T11:08:45"})
        EXPECT_THROW(TXMLConverter::XmlDateTimeToDateTime(bad), Exception) << bad;

    EXPECT_NEAR(TXMLConverter::HeightToAngle(0.5, 100), 0.28648, 1e-5);
    try {
        // A distance of zero has no opening angle. Reaching the next line means that nothing was
        // thrown, and FAIL ends the test there.
        TXMLConverter::HeightToAngle(0.5, 0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to convert Height to Angle.");
    }
    // Each value is weighted with the time until the next one. The last has no next one and so no
    // weight, which leaves 300.
    EXPECT_EQ(TXMLConverter::TimeWeightedMean({300, 310}, {0, 10}), 300);
    // The weights are 10 and 20, so the mean is 9200 / 30, about 306.67, and the 320 does not
    // count.
    EXPECT_DOUBLE_EQ(TXMLConverter::TimeWeightedMean({300, 310, 320}, {0, 10, 30}), (300 * 10 + 310 * 20) / 30.0);
    // Empty lists and lists of different length are mistakes of the caller and raise an assertion
    // failure. A time span of zero can come from a file, so it raises an ordinary exception that
    // the import can handle.
    EXPECT_THROW(TXMLConverter::TimeWeightedMean({}, {}), AssertionFailure);
    EXPECT_THROW(TXMLConverter::TimeWeightedMean({1, 2}, {0}), AssertionFailure);
    EXPECT_THROW(TXMLConverter::TimeWeightedMean({1, 2}, {3, 3}), Exception);
    // Exact comparison works because these positions and their gaps are binary fractions. With one
    // position there is no gap, hence the assertion failure below.
    EXPECT_EQ(TXMLConverter::SmallestStepSize({10, 10.5, 10.75, 12}), 0.25);
    EXPECT_THROW(TXMLConverter::SmallestStepSize({10}), AssertionFailure);
}

// ---- Export --------------------------------------------------------------------------------

class XmlExportTest : public XmlConverterTest {
protected:
    void SetUp() override {
        // Comes first because it initialises the options; the wavelengths set below would
        // otherwise be overwritten.
        XmlConverterTest::SetUp();
        GetUserSettings().FullUserName = "";
        options.RADIATION = 1.540598f;
        options.KALPHA2 = 1.544426f;
        options.KBETA = 1.39225f;
        options.KA2KA1RATIO = 0.5f;
    }
    // A complete scan that exports without complaint. Tests change single fields of it, so a
    // different result can be put down to that change.
    static TMeasurementParameter Sample(std::uint8_t axis = 0) {
        TMeasurementParameter s;
        InitMeasurementParameter(s, GetUserSettings());
        s.SCANAXIS = axis;
        s.STARTPOSITION = s.STARTPOSITIONORG = 10;
        s.ENDPOSITION = s.ENDPOSITIONORG = 30;
        s.STEP = 0.02f;
        // The size has to agree with the range and the step: 20 / 0.02 gives 1000 gaps and 1001
        // points.
        s.IOBS.resize(1001);
        // Produces varied counts below 9973, so a lost or shifted point changes the array that is
        // compared after the round trip.
        for (std::size_t i = 0; i < s.IOBS.size(); ++i) s.IOBS[i] = static_cast<std::int32_t>(i * i % 9973);
        s.NOOFDATAPOINTS = s.NOOFDATAPOINTSORG = 1001;
        s.SCANSTEPTIME = 1.5f;
        s.SCANTYPE = "STEP";
        // The first line holds characters that XML must escape. The second ends in a single byte
        // outside ASCII, which the file has to carry as two bytes of UTF-8.
        s.TITEL = {"Quartz <standard> & more", "second line \xC5"};
        s.SAMPLEIDENT = "Q-17";
        s.GONIORADIUS = 200;
        s.DIVSLITTYPE = 0;
        s.DIVSLIT = 0.5f;
        s.RECSLIT = 0.2f;
        s.ANODEMATERIAL = 1;
        s.GENERATORSET = "40 kV, 30 mA";
        s.TEMPERATURE = 25;
        return s;
    }
    // Exports element Index of the scans; the failure message, "" when written.
    std::string Export(TMeasurementParameterarray source, std::int32_t index, const std::string& name = "out.xrdml") {
        // Set even when the export fails, so a test can check that no file was left at this place.
        path = config.Path(name);
        TXMLConverter converter(source, options, ReaderDefaults());
        try {
            converter.ExportToFile(path, index);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // A fixed time makes the time stamp in the file predictable. The scoped object below refers to
    // this one and must be declared after it, and the same holds for the identity pair.
    FixedClock clock{EncodeDateTime({2024, 5, 6, 7, 8, 9, 0})};
    ScopedClock scopedClock{clock};
    FixedIdentity identity{"tester", "lab-pc"};
    ScopedIdentity scopedIdentity{identity};
};

TEST_F(XmlExportTest, RoundTripKeepsTheScan) {
    const TMeasurementParameter original = Sample();
    const std::string file = config.Path("round.xrdml");
    std::int32_t status = -1;
    ExportXML(file, original, options, "Alice Liddell", status);
    ASSERT_EQ(status, 0);

    // Looks at the raw text as well, because a reader and a writer that share a mistake would
    // still agree in the round trip.
    const std::string bytes = ReadFileBytes(file);
    EXPECT_NE(bytes.find("<kAlpha1 unit=\"Angstrom\">1.540598</kAlpha1>"), std::string::npos);
    EXPECT_NE(bytes.find("<startTimeStamp>2024-05-06T07:08:09</startTimeStamp>"), std::string::npos);
    EXPECT_NE(bytes.find("<name>Alice Liddell</name>"), std::string::npos);  // the author given, not the log-on name
    EXPECT_NE(bytes.find("<applicationSoftware version=\"1.0d\">Velkor Quorvanta</applicationSoftware>"),
              std::string::npos);
    EXPECT_NE(bytes.find("<tension unit=\"kV\">40</tension>"), std::string::npos);
    // The temperature 25 is written as 25 + 273 kelvin, the reverse of what the import does.
    EXPECT_NE(bytes.find("<nonAmbientValues unit=\"Kelvin\">298</nonAmbientValues>"), std::string::npos);
    EXPECT_NE(bytes.find("<entry>second line \xC3\x85</entry>"), std::string::npos);
    // The file is well-formed XML (checked by pugixml directly, without our object model).
    pugi::xml_document parsed;
    const pugi::xml_parse_result result = parsed.load_file(file.c_str());
    EXPECT_TRUE(result) << result.description() << " at " << result.offset;
    EXPECT_STREQ(parsed.document_element().name(), "xrdMeasurements");

    scans.assign(1, TMeasurementParameter{});
    scans[0].SCANNAME = file;
    ImportXML(scans, options, UserReaderDefaults(GetUserSettings()), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(scans.size(), 1u);
    const TMeasurementParameter& back = scans[0];
    EXPECT_EQ(back.IOBS, original.IOBS);
    EXPECT_EQ(back.NOOFDATAPOINTS, 1001);
    // The ends are whole numbers and survive as text exactly. The step is worked out again from
    // the range, so it is compared with a tolerance.
    EXPECT_EQ(back.STARTPOSITION, 10);
    EXPECT_EQ(back.ENDPOSITION, 30);
    EXPECT_FLOAT_EQ(back.STEP, 0.02f);
    EXPECT_EQ(back.SCANSTEPTIME, 1.5f);
    EXPECT_EQ(back.SCANAXIS, 0);
    EXPECT_EQ(back.TITEL, original.TITEL);
    EXPECT_EQ(back.SAMPLEIDENT, "Q-17");
    EXPECT_EQ(back.GONIORADIUS, 200);
    EXPECT_EQ(back.DIVSLITTYPE, 0);
    EXPECT_EQ(back.DIVSLIT, 0.5f);
    EXPECT_FLOAT_EQ(back.RECSLIT, 0.2f);
    EXPECT_EQ(back.ANODEMATERIAL, 1);
    EXPECT_EQ(back.GENERATORSET, "40 kV, 30 mA");
    EXPECT_EQ(back.TEMPERATURE, 25);
    EXPECT_EQ(back.OPERATOR, "Alice Liddell");
    // The scan type travels as a scan mode, so "STEP" comes back under the name of that mode and
    // not in its original wording.
    EXPECT_EQ(back.SCANTYPE, "Pre-set time");
}

// A scan whose temperature the user took away is written without non-ambient points (not as
// -9999 + 273 kelvin); the file then holds no temperature, so it reads back with the user's
// instrument default.
TEST_F(XmlExportTest, AScanWithoutATemperatureWritesNoNonAmbientPoints) {
    // Differs from the 25 of the sample, so a 30 after the import can have come from the settings
    // alone.
    GetUserSettings().InstrumentDefaults.MeasurementTemperature = 30;
    TMeasurementParameter original = Sample();
    original.TEMPERATURE = kTemperatureNotGiven;
    const std::string file = config.Path("none.xrdml");
    std::int32_t status = -1;
    ExportXML(file, original, options, "Alice Liddell", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(file).find("nonAmbient"), std::string::npos);
    scans.assign(1, TMeasurementParameter{});
    scans[0].SCANNAME = file;
    ImportXML(scans, options, UserReaderDefaults(GetUserSettings()), status);
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(scans[0].TEMPERATURE, 30);
    EXPECT_EQ(scans[0].IOBS, original.IOBS);
}

TEST_F(XmlExportTest, AxisAnodeAndGeneratorVariants) {
    TMeasurementParameter omega = Sample(4);
    // Code 10 stands for no particular element, so no anode can be named and the tube element is
    // left out as a whole.
    omega.ANODEMATERIAL = 10;
    omega.GENERATORSET = "30 mA";
    omega.DIVSLITTYPE = 1;
    omega.IRRADIATEDLENGTH = 12;
    ASSERT_EQ(Export({omega}, 0), "");
    const std::string bytes = ReadFileBytes(path);
    EXPECT_NE(bytes.find("scanAxis=\"Omega\""), std::string::npos);
    EXPECT_NE(bytes.find("<positions axis=\"Omega\" unit=\"deg\">"), std::string::npos);
    EXPECT_EQ(bytes.find("xRayTube"), std::string::npos);  // other anode: no tube
    EXPECT_NE(bytes.find("<irradiatedLength unit=\"mm\">12</irradiatedLength>"), std::string::npos);
    // Import writes the bytes to another file and changes path, which is why the text was fetched
    // into a variable first.
    ASSERT_EQ(Import(bytes), "");
    EXPECT_EQ(scans[0].SCANAXIS, 4);
    EXPECT_EQ(scans[0].DIVSLITTYPE, 1);
    EXPECT_EQ(scans[0].IRRADIATEDLENGTH, 12);

    TMeasurementParameter currentOnly = Sample();
    // Without a tension neither of the two generator values is written, though the tube element
    // still names the anode.
    currentOnly.GENERATORSET = "30 mA";
    ASSERT_EQ(Export({currentOnly}, 0), "");
    const std::string tube = ReadFileBytes(path);
    EXPECT_EQ(tube.find("<tension"), std::string::npos);
    EXPECT_EQ(tube.find("<current"), std::string::npos);
    EXPECT_NE(tube.find("<anodeMaterial>Cu</anodeMaterial>"), std::string::npos);
}

TEST_F(XmlExportTest, OnlyTheChosenScanIsWritten) {
    TMeasurementParameterarray three = {Sample(), Sample(), Sample()};
    // Counts and title of the last scan differ from the other two, so a wrong index would be
    // noticed after reading back.
    three[2].IOBS.assign(1001, 7);
    three[2].TITEL = {"third"};
    ASSERT_EQ(Export(three, 2), "");
    ASSERT_EQ(Import(ReadFileBytes(path)), "");
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].IOBS, three[2].IOBS);
    EXPECT_EQ(scans[0].TITEL, (TDynamicStringarray{"third"}));
}

TEST_F(XmlExportTest, FailuresWriteNothing) {
    // Applies one change to a fresh sample, so the cases stay independent of each other. The
    // lambdas passed in capture nothing and therefore convert to the function pointer.
    const auto broken = [](void (*change)(TMeasurementParameter&)) {
        TMeasurementParameter s = Sample();
        change(s);
        return s;
    };
    const struct {
        const char* name;
        TMeasurementParameter scan;
        std::string reason;
    } cases[] = {
        {"empty scan type", broken([](TMeasurementParameter& s) { s.SCANTYPE = ""; }), "Scan type unknown."},
        {"anode 0", broken([](TMeasurementParameter& s) { s.ANODEMATERIAL = 0; }), "Anode material unknown."},
        {"static PSD axis", broken([](TMeasurementParameter& s) { s.SCANAXIS = 11; }), "Scan axis unknown."},
        {"Q-scan", broken([](TMeasurementParameter& s) { s.SCANAXIS = 7; }), "Scan axis unknown."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Export({c.scan}, 0, "failed.xrdml"), "Export to XML not possible.\rReason: " + c.reason);
        // The scan must be checked before the file is created. Since the cases share one file
        // name, a file left by one of them would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The index counts from zero, so 1 is just past the end of a single scan.
    EXPECT_EQ(Export({Sample()}, 1, "failed.xrdml"), "Export to XML not possible.\rReason: Scan index out of range.");

    std::int32_t status = -1;
    ExportXML(config.Path("no-folder/out.xrdml"), Sample(), options, "tester", status);
    // A folder that does not exist gives the status of a missing file, whereas a scan that cannot
    // be expressed gives 99 below.
    EXPECT_EQ(status, 2);
    ASSERT_EQ(notifier.MessageTexts().size(), 1u);
    // rfind with position 0 tests whether the text starts with the prefix. The reason after it is
    // left open.
    EXPECT_EQ(notifier.MessageTexts()[0].rfind("Export to XML not possible.\rReason: ", 0), 0u);
    ExportXML(config.Path("bad.xrdml"), broken([](TMeasurementParameter& s) { s.SCANTYPE = ""; }), options, "tester",
              status);
    EXPECT_EQ(status, 99);
}

}  // namespace
}  // namespace qv
