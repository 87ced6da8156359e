#include "engines/XrdMeasurements.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "../common/TempConfig.h"
#include "../common/TestData.h"

namespace qv {
namespace {

using test::SharedScan;

using test::ReadFileBytes;
using test::TempConfig;
using test::WriteFileBytes;


// The code of the parser failure `f` raises; 0 when it raises none, -1 for another exception.
template <class F>
int CodeOf(F&& f) {
    try {
        f();
    } catch (const XrdParserError& e) {
        return e.Code();
    } catch (...) {
        return -1;
    }
    return 0;
}

class XrdMeasurementsTest : public ::testing::Test {
protected:
    // A measurement file around the given content of its one scan's data points.
    std::string WithDataPoints(const std::string& dataPoints, const std::string& measurementType = "Scan") {
        return R"(<?xml version="1.0" encoding="UTF-8"?>
<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/2.1">
  <xrdMeasurement measurementType=")" +
               measurementType + R"(">
    <scan scanAxis="2Theta" mode="Pre-set time"><dataPoints>)" +
               dataPoints + R"(</dataPoints></scan>
  </xrdMeasurement>
</xrdMeasurements>)";
    }
    std::unique_ptr<IXRDMeasurements> Load(const std::string& text, bool validate = true) {
        const std::string path = config.Path("t.xrdml");
        WriteFileBytes(path, text);
        auto root = CreateXRDMeasurements();
        root->SetCreateMissing(false);
        root->SetValidate(validate);
        root->LoadFromFile(path);
        return root;
    }
    std::unique_ptr<IDataPoints> Points(IXRDMeasurements& root) { return root.Measurement(0)->Scan(0)->DataPoints(); }

    TempConfig config;
};

// ---- Real files ----------------------------------------------------------------------------

TEST_F(XrdMeasurementsTest, ReadsSchema15File) {
    auto root = CreateXRDMeasurements();
    root->SetValidate(true);
    root->LoadFromFile(SharedScan("schema15-sample.xrdml"));
    EXPECT_EQ(root->NumberOfMeasurements(), 1);
    EXPECT_EQ(root->MeasurementKind(), 0);
    EXPECT_EQ(root->Comment()->NumberOfLines(), 6);
    EXPECT_EQ(root->Comment()->Line(5), "Fine Calibration Offset for 2Theta = -0.0589 deg");
    auto m = root->Measurement(0);
    EXPECT_EQ(m->MeasurementType(), 2);
    EXPECT_EQ(CodeOf([&] { m->MeasurementStepAxis(); }), kXrdCodeNotPresent);
    EXPECT_EQ(m->IncidentBeamPath()->Radius(), 240.0);
    auto slit = m->IncidentBeamPath()->DivergenceSlit();
    EXPECT_EQ(slit->SlitType(), 1);
    EXPECT_EQ(slit->DistanceToSample(), 140.0);
    EXPECT_EQ(slit->Height(), 0.05);
    EXPECT_EQ(CodeOf([&] { slit->OpeningAngle(); }), kXrdCodeNotPresent);
    auto detector = m->DiffractedBeamPath()->Detector();
    EXPECT_EQ(detector->Mode(), 0);  // "Receiving slit"
    EXPECT_EQ(detector->NumberOfActiveChannels(), 255);
    EXPECT_EQ(detector->ChannelWidth(), 0.055);
    EXPECT_EQ(detector->Phd()->UpperLevel(), 70.0);
    EXPECT_EQ(detector->Phd()->LowerLevel(), 25.0);

    ASSERT_EQ(m->NumberOfScans(), 1);
    auto scan = m->Scan(0);
    EXPECT_EQ(scan->ScanAxis(), 0);
    EXPECT_EQ(scan->ScanMode(), 0);
    EXPECT_EQ(scan->Header(0)->StartTime(), "2016-11-03T11:08:45+01:00");
    EXPECT_EQ(scan->Header(0)->Author()->Name(), "machine");
    auto points = scan->DataPoints();
    EXPECT_EQ(points->NumberOfDataPoints(), 196);
    EXPECT_EQ(points->NumberOfPositionLists(), 7);
    EXPECT_EQ(points->PositionList(0)->Axis(), 0);
    EXPECT_EQ(points->PositionList(0)->Unit(), 0);
    EXPECT_EQ(points->PositionList(0)->StartPosition(), 30.05);
    EXPECT_EQ(points->PositionList(0)->EndPosition(), 41.75);
    EXPECT_EQ(points->PositionList(3)->Axis(), 7);  // Chi has no code
    EXPECT_EQ(points->PositionList(4)->Unit(), 1);
    EXPECT_EQ(points->CommonCountingTime(), 0.44);
    const XrdArray counts = points->Intensities();
    ASSERT_EQ(counts.size(), 196u);
    EXPECT_EQ(counts[0], 8);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0.0), 1814);
}

TEST_F(XrdMeasurementsTest, ReadsSchema16File) {
    auto root = CreateXRDMeasurements();
    root->SetValidate(true);
    root->LoadFromFile(SharedScan("XRD-918-16_10.xrdml"));
    auto m = root->Measurement(0);
    EXPECT_EQ(m->UsedWavelength()->KAlpha2KAlpha1Ratio(), 0.5);
    auto tube = m->IncidentBeamPath()->XRayTube();
    EXPECT_EQ(tube->Anode(), 29);
    EXPECT_EQ(tube->Tension(), 45);
    EXPECT_EQ(tube->Current(), 40);
    EXPECT_EQ(CodeOf([&] { m->IncidentBeamPath()->DivergenceSlit(); }), kXrdCodeNotPresent);
    EXPECT_EQ(CodeOf([&] { m->IncidentBeamPath()->Monochromator(); }), kXrdCodeNotPresent);
    EXPECT_EQ(m->SampleMovement()->SpinningMode(), 1);
    EXPECT_EQ(m->DiffractedBeamPath()->Detector()->Mode(), 1);
    EXPECT_EQ(m->DiffractedBeamPath()->Detector()->ActiveLength(), 3.3482);
    auto scan = m->Scan(0);
    EXPECT_EQ(scan->ScanAxis(), 2);  // Gonio
    auto points = scan->DataPoints();
    EXPECT_EQ(points->NumberOfDataPoints(), 5027);
    EXPECT_EQ(points->PositionList(0)->StartPosition(), 4.00656514);
    EXPECT_EQ(points->PositionList(0)->EndPosition(), 69.99936587);
    EXPECT_EQ(points->PositionList(2)->CommonPosition(), 260.6);
    const XrdArray counts = points->Intensities();
    EXPECT_EQ(counts[0], 1305);
    EXPECT_EQ(counts[2], 1345);
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 100168);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0.0), 3643728);
}

// ---- Loading and its failures --------------------------------------------------------------

TEST_F(XrdMeasurementsTest, LoadFailuresCarryTheirCodes) {
    struct Case {
        const char* name;
        std::string text;
        bool validate;
        int code;
    };
    const Case cases[] = {
        {"empty file", "", false, kXrdCodeNotWellFormed},
        {"not XML", "scan 10 20 30", false, kXrdCodeNotWellFormed},
        {"unclosed element", "<xrdMeasurements><xrdMeasurement>", false, kXrdCodeNotWellFormed},
        {"other root", "<nonAmbientData/>", true, kXrdCodeWrongDocument},
        {"other root, not validated", "<nonAmbientData/>", false, 0},
        {"other namespace", R"(<xrdMeasurements xmlns="urn:other"/>)", true, kXrdCodeUnknownSchema},
        {"prefixed root", R"(<x:xrdMeasurements xmlns:x="http://www.xrdml.com/XRDMeasurement/1.0"/>)", true, 0},
        {"no namespace", "<xrdMeasurements/>", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeOf([&] { Load(c.text, c.validate); }), c.code);
    }
}

TEST_F(XrdMeasurementsTest, UnreadableFilesRaiseTheSystemCode) {
    auto root = CreateXRDMeasurements();
    try {
        root->LoadFromFile(config.Path("missing.xrdml"));
        FAIL() << "no error";
    } catch (const IOError& e) {
        EXPECT_EQ(e.osCode(), 2);
    }
    try {
        root->LoadFromFile(config.Folder());
        FAIL() << "no error";
    } catch (const IOError& e) {
        EXPECT_EQ(e.osCode(), 5);
    }
}

TEST_F(XrdMeasurementsTest, PrefixedElementsAreFound) {
    auto root = Load(R"(<x:xrdMeasurements xmlns:x="http://www.xrdml.com/XRDMeasurement/1.3">
      <x:xrdMeasurement measurementType="Scan"><x:scan scanAxis="Omega-2Theta"><x:dataPoints>
        <x:intensities>1 2 3</x:intensities></x:dataPoints></x:scan></x:xrdMeasurement></x:xrdMeasurements>)");
    EXPECT_EQ(root->Measurement(0)->Scan(0)->ScanAxis(), 4);
    EXPECT_EQ(Points(*root)->NumberOfDataPoints(), 3);
}

TEST_F(XrdMeasurementsTest, MeasurementKindAndTypeFollowTheMeasurementType) {
    const struct {
        const char* type;
        int kind;
        int code;
    } cases[] = {{"Scan", 0, 2},          {"Repeated scan", 0, 1}, {"Area measurement", 0, 0},
                 {"Stationary measurement", 0, 3}, {"Wafer map", 1, 4}, {"Pole figure", 1, 4},
                 {"TEXTURE", 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto root = Load(WithDataPoints("", c.type));
        EXPECT_EQ(root->MeasurementKind(), c.kind);
        EXPECT_EQ(root->Measurement(0)->MeasurementType(), c.code);
    }
}

// ---- Data points ---------------------------------------------------------------------------

TEST_F(XrdMeasurementsTest, CountsAreCorrectedByTheirAttenuationFactors) {
    auto common = Load(WithDataPoints(
        "<commonBeamAttenuationFactor>2</commonBeamAttenuationFactor><counts>10 20 30</counts>"));
    EXPECT_EQ(Points(*common)->Intensities(), (XrdArray{20, 40, 60}));
    auto perPoint =
        Load(WithDataPoints("<beamAttenuationFactors>1 4 1</beamAttenuationFactors><counts>10 20 30</counts>"));
    EXPECT_EQ(Points(*perPoint)->Intensities(), (XrdArray{10, 80, 30}));
    EXPECT_EQ(Points(*perPoint)->NumberOfDataPoints(), 3);
    // Intensities are already corrected: the factors stay out of them.
    auto corrected = Load(WithDataPoints(
        "<beamAttenuationFactors>1 4 1</beamAttenuationFactors><intensities>10 80 30</intensities>"));
    EXPECT_EQ(Points(*corrected)->Intensities(), (XrdArray{10, 80, 30}));
    auto none = Load(WithDataPoints("<commonCountingTime>1</commonCountingTime>"));
    EXPECT_EQ(Points(*none)->NumberOfDataPoints(), 0);
}

TEST_F(XrdMeasurementsTest, BadValuesAndListsAreRefused) {
    const struct {
        const char* name;
        const char* dataPoints;
        int code;
    } cases[] = {
        {"word among counts", "<intensities>1 x 3</intensities>", kXrdCodeInvalidValue},
        {"negative count", "<intensities>1 -2 3</intensities>", kXrdCodeInvalidValue},
        {"infinite count", "<intensities>1 1e999 3</intensities>", kXrdCodeInvalidValue},
        {"short counting times", "<countingTimes>1 1</countingTimes><intensities>1 2 3</intensities>",
         kXrdCodeListLength},
        {"zero counting time", "<countingTimes>1 0 1</countingTimes><intensities>1 2 3</intensities>",
         kXrdCodeInvalidValue},
        {"zero common time", "<commonCountingTime>0</commonCountingTime><intensities>1 2 3</intensities>",
         kXrdCodeInvalidValue},
        {"long attenuation list",
         "<beamAttenuationFactors>1 1 1 1</beamAttenuationFactors><counts>1 2 3</counts>", kXrdCodeListLength},
        {"long position list",
         R"(<positions axis="2Theta" unit="deg"><listPositions>1 2 3 4</listPositions></positions>)"
         "<intensities>1 2 3</intensities>",
         kXrdCodeListLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Load(WithDataPoints(c.dataPoints));
        auto points = Points(*root);
        EXPECT_EQ(CodeOf([&] {
                      points->Intensities();
                      if (points->NumberOfPositionLists() > 0) points->PositionList(0)->AllPositions();
                      if (std::string(c.dataPoints).find("ountingTime") != std::string::npos) {
                          try {
                              points->CommonCountingTime();
                          } catch (const XrdParserError& e) {
                              if (e.Code() != kXrdCodeNotPresent) throw;
                              points->CountingTimes();
                          }
                      }
                  }),
                  c.code);
    }
}

TEST_F(XrdMeasurementsTest, ReadingNeverCreatesElements) {
    auto root = Load(WithDataPoints("<intensities>1 2</intensities>"));
    auto m = root->Measurement(0);
    EXPECT_EQ(CodeOf([&] { root->Measurement(1); }), kXrdCodeNotPresent);
    EXPECT_EQ(CodeOf([&] { m->Scan(0)->Header(0); }), kXrdCodeNotPresent);
    EXPECT_EQ(CodeOf([&] { m->Scan(0)->Header(-1); }), kXrdCodeNotPresent);
    EXPECT_EQ(CodeOf([&] { m->UsedWavelength(); }), kXrdCodeNotPresent);
    EXPECT_EQ(m->NumberOfScans(), 1);
    EXPECT_EQ(m->Scan(0)->NumberOfHeaders(), 0);
}

// ---- Texts ---------------------------------------------------------------------------------

TEST_F(XrdMeasurementsTest, TextsCrossAsWindows1252) {
    auto root = Load("<xrdMeasurements><comment><entry>d [\xC3\x85] \xE2\x82\xAC \xE6\x97\xA5 \xC3</entry>"
                     "</comment></xrdMeasurements>");
    EXPECT_EQ(root->Comment()->Line(0), "d [\xC5] \x80 ? ?");

    auto fresh = CreateXRDMeasurements();
    fresh->SetCreateMissing(true);
    fresh->Comment()->AddLine("2\xB0 \x80 tab\there \x01");
    const std::string path = config.Path("texts.xrdml");
    fresh->SaveToFile(path);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_NE(bytes.find("<entry>2\xC2\xB0 \xE2\x82\xAC tab\there ?</entry>"), std::string::npos) << bytes;
    auto back = CreateXRDMeasurements();
    back->LoadFromFile(path);
    EXPECT_EQ(back->Comment()->Line(0), "2\xB0 \x80 tab\there ?");
}

// ---- Filling and saving a new file ---------------------------------------------------------

TEST_F(XrdMeasurementsTest, NewFileIsLaidOutInSchemaOrderWhateverTheFillingOrder) {
    auto root = CreateXRDMeasurements();
    root->SetCreateMissing(true);
    auto m = root->Measurement(0);
    auto scan = m->Scan(0);
    auto points = scan->DataPoints();
    points->SetIntensities({5, 6, 7});
    points->SetCommonCountingTime(0.5);
    auto list = points->PositionList(0);
    list->SetAxis(1);
    list->SetUnit(0);
    list->SetStartPosition(static_cast<float>(4.0065651));
    list->SetEndPosition(12.5);
    scan->Header(0)->SetStartTime("2024-01-02T03:04:05");
    scan->SetScanAxis(3);
    m->IncidentBeamPath()->DivergenceSlit()->SetOpeningAngle(0.5);
    m->IncidentBeamPath()->SetRadius(240);
    m->UsedWavelength()->SetKAlpha1(static_cast<float>(1.540598));
    m->UsedWavelength()->SetIntended(1);
    EXPECT_EQ(CodeOf([&] { m->Scan(2); }), kXrdCodeNotPresent);  // only the next index is created
    EXPECT_EQ(CodeOf([&] { m->UsedWavelength()->SetKAlpha2(std::nan("")); }), kXrdCodeInvalidValue);
    root->SetIndentation(1);
    const std::string path = config.Path("new.xrdml");
    root->SaveToFile(path);

    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u) << bytes;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(bytes.c_str()));
    const pugi::xml_node measurement = doc.child("xrdMeasurements").child("xrdMeasurement");
    EXPECT_STREQ(measurement.first_child().name(), "usedWavelength");
    EXPECT_STREQ(measurement.child("usedWavelength").child_value("kAlpha1"), "1.540598");
    EXPECT_STREQ(measurement.child("usedWavelength").attribute("intended").value(), "K-Alpha 1");
    EXPECT_STREQ(measurement.child("incidentBeamPath").first_child().name(), "radius");
    EXPECT_STREQ(measurement.child("incidentBeamPath").child_value("radius"), "240");
    const pugi::xml_node slit = measurement.child("incidentBeamPath").child("divergenceSlit");
    EXPECT_STREQ(slit.attribute("xsi:type").value(), "fixedDivergenceSlitType");
    EXPECT_STREQ(slit.child_value("angle"), "0.5");
    const pugi::xml_node s = measurement.child("scan");
    EXPECT_STREQ(s.attribute("scanAxis").value(), "Omega");
    EXPECT_STREQ(s.first_child().name(), "header");
    const pugi::xml_node dp = s.child("dataPoints");
    EXPECT_STREQ(dp.first_child().name(), "positions");
    EXPECT_STREQ(dp.first_child().next_sibling().name(), "commonCountingTime");
    EXPECT_STREQ(dp.last_child().name(), "intensities");
    EXPECT_STREQ(dp.child_value("intensities"), "5 6 7");
    EXPECT_STREQ(dp.child("positions").attribute("axis").value(), "Omega");
    EXPECT_STREQ(dp.child("positions").child_value("startPosition"), "4.006565");
    EXPECT_STREQ(dp.child("positions").child_value("endPosition"), "12.5");

    // The object model reads back what it wrote.
    auto back = CreateXRDMeasurements();
    back->SetValidate(true);
    back->LoadFromFile(path);
    auto p = back->Measurement(0)->Scan(0)->DataPoints();
    EXPECT_EQ(p->Intensities(), (XrdArray{5, 6, 7}));
    EXPECT_EQ(p->PositionList(0)->StartPosition(), 4.006565);
    EXPECT_EQ(back->Measurement(0)->IncidentBeamPath()->DivergenceSlit()->OpeningAngle(), 0.5);
}

TEST_F(XrdMeasurementsTest, SaveFailureRaisesTheSystemCodeAndLeavesNoFile) {
    auto root = CreateXRDMeasurements();
    root->SetCreateMissing(true);
    root->Measurement(0);
    try {
        root->SaveToFile(config.Path("no-such-folder/new.xrdml"));
        FAIL() << "no error";
    } catch (const IOError& e) {
        EXPECT_EQ(e.osCode(), 2);
    }
}

// ---- Non-ambient data ----------------------------------------------------------------------

TEST_F(XrdMeasurementsTest, NonAmbientTemperaturesAreInKelvin) {
    std::string text = WithDataPoints("");
    text.replace(text.find("</scan>"), 7,
                 R"(<nonAmbientPoints type="Temperature"><measurementTimes unit="seconds">0 10</measurementTimes>
           <nonAmbientValues unit="Celsius">25 35</nonAmbientValues></nonAmbientPoints>
           <nonAmbientPoints type="Pressure"><nonAmbientValues unit="bar">1</nonAmbientValues></nonAmbientPoints></scan>)");
    auto root = Load(text);
    auto scan = root->Measurement(0)->Scan(0);
    ASSERT_EQ(scan->NumberOfNonAmbientPoints(), 2);
    auto points = scan->NonAmbientPoints(0);
    EXPECT_EQ(points->Type(), 1);
    EXPECT_EQ(points->Values(), (XrdArray{298.15, 308.15}));
    EXPECT_EQ(points->MeasurementTimes()->Times(), (XrdArray{0, 10}));
    EXPECT_EQ(scan->NonAmbientPoints(1)->Type(), 2);
    EXPECT_EQ(scan->NonAmbientPoints(1)->Values(), (XrdArray{1}));
}

TEST_F(XrdMeasurementsTest, NonAmbientDataFileHasItsOwnRoot) {
    const std::string path = config.Path("na.xml");
    WriteFileBytes(path, R"(<nonAmbientData><nonAmbientPoints type="Temperature">
        <nonAmbientValues>300</nonAmbientValues></nonAmbientPoints></nonAmbientData>)");
    auto data = CreateNonAmbientData();
    data->SetValidate(true);
    data->LoadFromFile(path);
    EXPECT_EQ(data->NonAmbientPoints(0)->Values(), (XrdArray{300}));
    EXPECT_EQ(CodeOf([&] { data->NonAmbientPoints(1); }), kXrdCodeNotPresent);
    EXPECT_EQ(CodeOf([&] { data->LoadFromFile(SharedScan("schema15-sample.xrdml")); }), kXrdCodeWrongDocument);
}

}  // namespace
}  // namespace qv
