/*
 * Converts between XRD measurement files and the program's scan records by way of a parser's
 * object tree. The import walks from the root over the measurements to their scans; each level
 * copies the record filled by the level above, adds its own fields, and the scans are appended to
 * the caller's array. The export builds the same kind of tree for one scan and saves it.
 * Descriptive fields such as titles, slits and tube data are optional on import, while unusable
 * axes, counts, times or positions refuse the file. The methods share the scan array, the parser
 * and the two goniometer radii.
 */
#include "core/Anodes.h"
#include "core/UserSettings.h"
#include "formats/XmlConverter.h"

#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "formats/FormatTable.h"
#include "formats/ScanFileConventions.h"

namespace qv {

namespace {

constexpr std::uint8_t kRawDataOrgXML = 37;
// Marks a record without a step axis. It lies outside the 0 to 10 that the axis tables accept, so
// it never equals a real axis.
constexpr std::uint8_t kNoAxis = 12;
// The axis tables let 7 through with the rest of 0 to 10, so the import tests for this code before
// it converts a scan axis or a step axis.
constexpr std::int32_t kXmlQScan = 7;
// The largest signed 32-bit value, kept as a double so that it compares exactly with the double
// intensities.
constexpr double kMaxCount = 2147483647.0;

// The ParseError thrown here is also caught by the DataError handlers of this file, so a refusal
// inside a try block may be replaced by that block's own text or swallowed by Guarded.
[[noreturn]] void Refuse(Res text) { throw ParseError(ResText(text)); }

// Runs one step whose failure leaves the fields it would have set as they are.
template <class Step>
void Guarded(Step&& step) {
    // Only DataError is swallowed; an exception of another kind passes through. Nothing is rolled
    // back: assignments made before the throw stay, which is why independent fields get a guard
    // each.
    try {
        step();
    } catch (const DataError&) {
    }
}

// All lines are collected before the caller touches its titles, so a line that fails leaves the
// titles as they were.
std::vector<std::string> CommentLines(IComment& comment) {
    std::vector<std::string> lines;
    const std::int32_t n = comment.NumberOfLines();
    for (std::int32_t i = 0; i < n; ++i) lines.push_back(comment.Line(i));
    return lines;
}

void AppendLines(TDynamicStringarray& titles, const std::vector<std::string>& lines) {
    titles.insert(titles.end(), lines.begin(), lines.end());
}

// Every count of a scan fits the record's 32-bit counts.
void CheckCounts(const TDynamicDoublearray& intensities) {
    // The negated comparison also refuses NaN, for which "v > kMaxCount" would be false.
    for (const double v : intensities)
        if (!(v <= kMaxCount))
            throw ParseError(ResText(Res::XmlIntensitiesAbove) + " " + IntToStr(2147483647) + " " +
                            ResText(Res::XmlIntensitiesAboveEnd));
}

// The whole array is checked before the first value is rounded, so a value such as 3e9 is refused
// with a message instead of reaching the 32-bit conversion.
TDynamicIntegerarray RoundedCounts(const TDynamicDoublearray& intensities) {
    CheckCounts(intensities);
    TDynamicIntegerarray counts(intensities.size());
    for (std::size_t i = 0; i < intensities.size(); ++i) counts[i] = RoundToInt32(intensities[i]);
    return counts;
}

TDynamicSinglearray Singles(const TDynamicDoublearray& values) {
    return TDynamicSinglearray(values.begin(), values.end());
}

// Pads the date and time parts: 7 gives "07", 12 stays "12".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + IntToStr(value); }

}  // namespace

// ---- Construction --------------------------------------------------------------------------

TXMLConverter::TXMLConverter(TMeasurementParameterarray& Scans, const TOptional& Options,
                             const ReaderDefaults& Defaults)
    : kAlpha1_(Options.RADIATION),
      kAlpha2_(Options.KALPHA2),
      kBeta_(Options.KBETA),
      kAlpha2KAlpha1Ratio_(Options.KA2KA1RATIO),
      scans_(Scans),
      defaults_(Defaults),
      parser_(CreateXRDMeasurements()) {}

TXMLConverter::~TXMLConverter() = default;

// ---- Code tables ---------------------------------------------------------------------------

std::int32_t TXMLConverter::ScanAxisToXmlScanAxis(std::int32_t Axis) {
    // The two numberings differ only in that 3 and 4 change places. Any code outside 0 to 10 is
    // refused, kNoAxis included, so callers have to test for that one first.
    if (Axis == 3) return 4;
    if (Axis == 4) return 3;
    if (Axis >= 0 && Axis <= 10) return Axis;
    Refuse(Res::XmlScanAxisUnknown);
}

// The same exchange in the other direction: a code sent through both functions comes back
// unchanged, 3 by way of 4. The result fits a byte because it is at most 10.
std::uint8_t TXMLConverter::XmlScanAxisToScanAxis(std::int32_t XmlAxis) {
    if (XmlAxis == 3) return 4;
    if (XmlAxis == 4) return 3;
    if (XmlAxis >= 0 && XmlAxis <= 10) return static_cast<std::uint8_t>(XmlAxis);
    Refuse(Res::XmlScanAxisUnknown);
}

// Several scan axes share one position list: 0, 1 and 2 are listed by 2Theta, 3 and 4 by Omega. A
// record with SCANAXIS 3 thus goes to XML code 4 and on to position axis 1, one with SCANAXIS 1 to
// position axis 0. Code 7 has no list and is refused.
std::int32_t TXMLConverter::XmlScanAxisToPositionAxis(std::int32_t XmlAxis) {
    switch (XmlAxis) {
        case 0:
        case 1:
        case 2: return 0;
        case 3:
        case 4: return 1;
        case 5: return 2;
        case 6: return 3;
        case 8: return 4;
        case 9: return 5;
        case 10: return 6;
        default: Refuse(Res::XmlScanAxisUnknown);
    }
}

// The names stand in the order of the codes from XmlScanAxisToPositionAxis. An unknown code yields
// a text instead of a refusal, because PositionsFromAxis needs the name for its own error
// messages.
std::string TXMLConverter::PositionAxisToStr(std::int32_t PositionAxis) {
    static const char* const kNames[] = {"2Theta", "Omega", "Phi", "Psi", "X", "Y", "Z"};
    if (PositionAxis >= 0 && PositionAxis <= 6) return kNames[PositionAxis];
    return ResText(Res::XmlAxisNameUnknown);
}

// ScanTypeToXmlScanMode has to recognise these texts again when the record is exported, so a
// change here needs the same change there.
std::string TXMLConverter::XmlScanModeToStr(std::int32_t Mode) {
    switch (Mode) {
        case 0: return "Continuous";
        case 1: return "Pre-set counts";
        case 2: return "Pre-set time";
        default: Refuse(Res::XmlScanModeUnknown);
    }
}

// Upper and lower case count as equal. "STEP" is a second text for mode 2, so a scan of that type
// reads back as "Pre-set time". Any other text, an empty one included, refuses the export.
std::int32_t TXMLConverter::ScanTypeToXmlScanMode(const std::string& ScanType) {
    const std::string t = UpperCase(ScanType);
    if (t == "CONTINUOUS") return 0;
    if (t == "PRE-SET COUNTS") return 1;
    if (t == "PRE-SET TIME" || t == "STEP") return 2;
    Refuse(Res::XmlScanTypeUnknown);
}

namespace {
// The place in the table is the anode code minus one: code 1 is element 29 (copper), code 9
// element 79 (gold). The order is therefore bound to the codes held in the scan records.
constexpr std::int32_t kAnodeAtomicNumbers[9] = {29, 42, 27, 47, 24, 26, 28, 74, 79};
}

std::uint8_t TXMLConverter::AtomicNumberToAnodeMaterial(std::int32_t AtomicNumber) {
    for (std::uint8_t i = 0; i < 9; ++i)
        if (kAnodeAtomicNumbers[i] == AtomicNumber) return static_cast<std::uint8_t>(i + 1);
    // Code 10 stands for an element outside the table. It has no way back in
    // AnodeMaterialToAtomicNumber, so the export leaves the tube out for it.
    return 10;
}

std::int32_t TXMLConverter::AnodeMaterialToAtomicNumber(std::uint8_t Anode) {
    if (Anode >= 1 && Anode <= 9) return kAnodeAtomicNumbers[Anode - 1];
    Refuse(Res::XmlAnodeMaterialUnknown);
}

// The codes are shifted in a circle: 0, 1, 2 become 2, 0, 1. DetectorToMP calls this under a
// guard, so an unknown mode leaves PSDMODE as it was.
std::uint8_t TXMLConverter::XmlDetectorModeToPsdMode(std::int32_t Mode) {
    switch (Mode) {
        case 0: return 2;
        case 1: return 0;
        case 2: return 1;
        default: Refuse(Res::XmlDetectorModeUnknown);
    }
}

DateTimeValue TXMLConverter::XmlDateTimeToDateTime(const std::string& Text) {
    const auto invalid = [&]() { return ParseError(ResText(Res::XmlInvalidDateTime) + " " + Text); };
    // Only the first 19 characters are read, at fixed places as in YYYY-MM-DDThh:mm:ss. What
    // follows, such as a fraction or a zone, is ignored, and the time is taken as written.
    if (Text.size() < 19) throw invalid();
    const auto part = [&](std::size_t from, std::size_t count) {
        std::int32_t v = 0;
        const std::string_view s = std::string_view(Text).substr(from, count);
        // Each field must consist of digits alone, so a sign or a blank is refused before the
        // number is parsed.
        for (const char c : s)
            if (c < '0' || c > '9') throw invalid();
        if (!TryStrToInt(s, v)) throw invalid();
        return v;
    };
    DateTimeParts p;
    p.year = part(0, 4);
    p.month = part(5, 2);
    p.day = part(8, 2);
    p.hour = part(11, 2);
    p.minute = part(14, 2);
    p.second = part(17, 2);
    p.millisecond = 0;
    // The fields are known to be non-negative here, so the time parts need only their upper
    // limits. A second of 60 is refused.
    if (!IsValidDate(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59) throw invalid();
    return EncodeDateTime(p);
}

// Writes the 19-character form that XmlDateTimeToDateTime reads, with no fraction and no zone.
std::string TXMLConverter::NowToXmlDateTime() {
    const DateTimeParts p = DecodeDateTime(GetClock().Now());
    return IntToStr(p.year) + "-" + TwoDigits(p.month) + "-" + TwoDigits(p.day) + "T" + TwoDigits(p.hour) + ":" +
           TwoDigits(p.minute) + ":" + TwoDigits(p.second);
}

// ---- Numerics ------------------------------------------------------------------------------

double TXMLConverter::HeightToAngle(double Height, double Distance) {
    try {
        // The full angle in degrees that a height spans when seen from a distance, 2 atan(height /
        // (2 distance)): height 2 at distance 100 gives about 1.146. A DataError from the checked
        // steps becomes the one refusal below.
        const long double q = CheckedDivide(Height, 2.0L * Distance);
        return static_cast<double>(CheckedFinite(2.0L * std::atan(q) * 180.0L / std::numbers::pi_v<long double>));
    } catch (const DataError&) {
        Refuse(Res::XmlHeightToAngleFailed);
    }
}

double TXMLConverter::TimeWeightedMean(const TDynamicDoublearray& Values, const TDynamicDoublearray& Times) {
    // Each value counts for the time until the next one, so the last value only closes the range.
    // Values 300, 320, 340 at times 0, 10, 30 give (10 * 300 + 20 * 320) / 30 = 313.3. A single
    // value is returned without a look at its time, which is the case of files written by this
    // converter. NonAmbientPointsToMP sorts out empty and unequal arrays before the call.
    QV_ASSERT(!Values.empty(), "Non ambient values array empty.");
    QV_ASSERT(Values.size() == Times.size(),
              "Length of Non ambient values array and measurement times array not equal.");
    const std::size_t n = Values.size();
    if (n == 1) return Values[0];
    long double sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        sum += (static_cast<long double>(Times[i + 1]) - Times[i]) * Values[i];
    return static_cast<double>(CheckedDivide(sum, static_cast<long double>(Times[n - 1]) - Times[0]));
}

// Positions 10, 10.25 and 11 give 0.25. Two equal neighbours give 0, which ResampleToRegularGrid
// refuses as a step. DataPointsToMP has already refused scans with fewer than two points.
double TXMLConverter::SmallestStepSize(const TDynamicDoublearray& Positions) {
    QV_ASSERT(Positions.size() >= 2, "TXMLConverter.SmallestStepSize: No. of positions less than 2.");
    double smallest = std::fabs(Positions[1] - Positions[0]);
    for (std::size_t i = 2; i < Positions.size(); ++i)
        smallest = std::min(smallest, std::fabs(Positions[i] - Positions[i - 1]));
    return smallest;
}

// Linear interpolation seen from the source point: its weight is 1 at its own position and falls
// to 0 at either neighbour. With points at 10 and 10.2, a grid position 10.05 takes 0.75 of the
// first and 0.25 of the second. The shares are added up, so the grid arrays must start at zero and
// every point must be spread once.
void TXMLConverter::SpreadPointOnGrid(std::size_t Point, const TDynamicDoublearray& X,
                                      const TDynamicDoublearray& Intensities, const TDynamicDoublearray& Errors,
                                      double Start, double Step, TDynamicDoublearray& GridIntensities,
                                      TDynamicDoublearray& GridErrors) {
    const std::size_t m = X.size();
    const double x = X[Point];
    // An end point borrows the gap of its only neighbour. This needs at least two strictly
    // ascending positions, which also keep both gaps above 0 for the divisions below.
    const double leftGap = Point == 0 ? X[1] - X[0] : x - X[Point - 1];
    const double rightGap = Point + 1 == m ? leftGap : X[Point + 1] - x;
    // Grid points further left than one gap get nothing, so the walk starts just before them.
    const double first = std::floor((x - leftGap - Start) / Step) - 1;
    // A point near the start gives a negative index, which is set to 0 before the conversion to an
    // unsigned type.
    std::size_t j = first > 0 ? static_cast<std::size_t>(first) : 0;
    for (; j < GridIntensities.size(); ++j) {
        const double d = Start + static_cast<double>(j) * Step - x;
        // The grid ascends, so nothing after the first position beyond the right gap can get a
        // share.
        if (d > rightGap) break;
        double weight;
        if (d >= 0) weight = (rightGap - d) / rightGap;
        else if (-d <= leftGap) weight = (leftGap + d) / leftGap;
        else continue;
        GridIntensities[j] += weight * Intensities[Point];
        GridErrors[j] += weight * Errors[Point];
    }
}

void TXMLConverter::ResampleToRegularGrid(TDynamicDoublearray& Positions, TDynamicDoublearray& Intensities,
                                          TDynamicDoublearray& Errors, float Step, float& Start, float& End) {
    const std::size_t m = Positions.size();
    // The interpolation indexes all three arrays with one counter, so their lengths must agree.
    // The negated test on Step also refuses NaN.
    if (m < 2 || Intensities.size() != m || Errors.size() != m || !(Step > 0) || !std::isfinite(Step))
        Refuse(Res::GridRangeInvalid);
    // Positions must be finite and strictly ascending; equal neighbours and descending lists are
    // refused.
    for (std::size_t i = 0; i < m; ++i)
        if (!std::isfinite(Positions[i]) || (i > 0 && !(Positions[i] > Positions[i - 1])))
            Refuse(Res::GridRangeInvalid);
    // The grid starts from the value rounded to float, because that is what the record stores; the
    // grid then agrees with the start position handed back.
    const float start = static_cast<float>(Positions[0]);
    const double s = start;
    const double step = Step;
    const double last = Positions[m - 1];
    // The rounded count may reach past the last measured position, which the loop below corrects.
    // From 0 to 1.1 with step 0.3 the quotient 3.67 rounds to 4, 1.2 lies beyond 1.1, so n drops
    // to 3 and the grid has 4 points.
    const double intervals = RoundHalfEven((last - s) / step);
    // Stands before the cast and the allocations, so a tiny step in a long range is refused
    // instead of asking for huge arrays.
    if (!(intervals >= 0) || intervals + 1 > static_cast<double>(kMaxScanPoints)) Refuse(Res::GridRangeInvalid);
    auto n = static_cast<std::size_t>(intervals);
    while (n > 0 && s + static_cast<double>(n) * step > last) --n;

    TDynamicDoublearray grid(n + 1);
    for (std::size_t j = 0; j <= n; ++j) grid[j] = s + static_cast<double>(j) * step;
    TDynamicDoublearray gridIntensities(n + 1, 0.0);
    TDynamicDoublearray gridErrors(n + 1, 0.0);
    for (std::size_t i = 0; i < m; ++i)
        SpreadPointOnGrid(i, Positions, Intensities, Errors, s, step, gridIntensities, gridErrors);

    // The caller's arrays are replaced only now, so a refusal above leaves them as they were. End
    // is the last grid position, which can lie a little below the last measured one.
    Start = start;
    End = static_cast<float>(s + static_cast<double>(n) * step);
    Positions = std::move(grid);
    Intensities = std::move(gridIntensities);
    Errors = std::move(gridErrors);
}

// ---- Import --------------------------------------------------------------------------------

namespace {

std::string ImportFailureHead(const std::string& fileName) {
    return ResText(Res::XmlImportOfXmlFile) + ": " + fileName + " " + ResText(Res::XmlNotPossible) + "\r" +
           ResText(Res::XmlReason);
}

// Whether a file that is no measurement file holds non-ambient data.
bool IsNonAmbientFile(const std::string& fileName) {
    try {
        const std::unique_ptr<INonAmbientData> data = CreateNonAmbientData();
        // With creation off a missing node throws. Otherwise asking for the first group of points
        // below would make one, and the probe would prove nothing.
        data->SetCreateMissing(false);
        data->SetValidate(true);
        data->LoadFromFile(fileName);
        data->NonAmbientPoints(0);
        return true;
    } catch (const DataError&) {
        return false;
    } catch (const IOError&) {
        return false;
    }
}

}  // namespace

// Leaves exactly one initialised scan, so code that looks at the first scan after a failed import
// still finds a record.
void TXMLConverter::ResetScans() {
    scans_.assign(1, TMeasurementParameter{});
    InitMeasurementParameter(scans_[0], defaults_.Instrument, defaults_.LineColor);
}

void TXMLConverter::ImportFromFile(const std::string& FileName) {
    const std::string fileName = FileName;  // the caller's text may live in the array refilled here
    try {
        // The optional fields, the fallbacks and the refusals of the import are all driven by the
        // exception that a missing node raises, so nodes must not be created on demand here.
        parser_->SetCreateMissing(false);
        parser_->SetValidate(true);
        parser_->LoadFromFile(fileName);
        try {
            // Probes for a first measurement and gives its absence a code within the range tested
            // below, so such a file also goes through the check for non-ambient data.
            parser_->Measurement(0);
        } catch (const DataError&) {
            throw XrdParserError(kXrdCodeNoMeasurement, ResText(Res::XmlMeasurementNotFound));
        }
        // The import appends its scans and compares each with the first one, so the old content
        // has to go beforehand.
        scans_.clear();
        XRDMeasurementsToMP(fileName, scans_, *parser_);
    } catch (const IOError& e) {
        ResetScans();
        // The system's error code is passed on because ReadXml returns it as the status.
        throw IOError(e.osCode(), ImportFailureHead(fileName) + ": " + e.what());
    } catch (const DataError& e) {
        ResetScans();
        const std::string head = ImportFailureHead(fileName);
        if (const auto* xe = dynamic_cast<const XrdParserError*>(&e)) {
            // The code proper sits in the low 16 bits. Only codes for a document without a
            // measurement lead to the second load of the file, which picks the more precise
            // message.
            const int code = xe->Code() & 0xFFFF;
            if (code >= kXrdCodeWrongDocument && code <= kXrdCodeNoMeasurement) {
                if (IsNonAmbientFile(fileName))
                    throw ParseError(ResText(Res::XmlFile) + ": " + fileName + " " + ResText(Res::XmlIsNonAmbientFile) +
                                     "\r\r" + ResText(Res::XmlNonAmbientImportNotPossible));
                throw ParseError(head + " " + e.what());
            }
        }
        throw ParseError(head + ": " + e.what());
    }
}

void TXMLConverter::XRDMeasurementsToMP(const std::string& FileName, TMeasurementParameterarray& Scans,
                                        IXRDMeasurements& Root) {
    TMeasurementParameter R;
    InitMeasurementParameter(R, defaults_.Instrument, defaults_.LineColor);
    R.SCANNAME = FileName;
    R.RAWDATAORG = kRawDataOrgXML;

    // Keeps an unreadable kind apart from a kind that was read. The refusal stands after the try
    // block, as its own handler would swallow it otherwise.
    bool kindRead = false;
    std::int32_t kind = 0;
    try {
        kind = Root.MeasurementKind();
        kindRead = true;
    } catch (const DataError&) {
    }
    if (kindRead && kind == 1) Refuse(Res::XmlWaferMapOrTexture);

    // The root's comment replaces the titles, and the measurement and the scan header append
    // theirs later, so the lines run from the general to the particular.
    Guarded([&] { R.TITEL = CommentLines(*Root.Comment()); });
    Guarded([&] { SampleToMP(R, *Root.Sample()); });

    const std::int32_t n = Root.NumberOfMeasurements();
    for (std::int32_t i = 0; i < n; ++i) XRDMeasurementToMP(Scans, R, *Root.Measurement(i));

    // Measurements without scans leave nothing to open.
    if (Scans.empty()) Refuse(Res::NoScanDataFoundInFile);
    // Counts the scans beyond the first, so it can be set only after all measurements are read: 5
    // scans give 4.
    Scans[0].NOOFADDITIONALSCANS = static_cast<std::int32_t>(Scans.size() - 1);
}

void TXMLConverter::XRDMeasurementToMP(TMeasurementParameterarray& Scans, const TMeasurementParameter& Template,
                                       IXRDMeasurement& Measurement) {
    TMeasurementParameter R;
    // Works on a copy, so what one measurement sets does not carry over to the next.
    CopyMeasurementParameter(Template, R);

    std::int32_t type = 0;
    try {
        type = Measurement.MeasurementType();
    } catch (const DataError&) {
        Refuse(Res::XmlMeasurementTypeNotFound);
    }
    if (type == 3) Refuse(Res::XmlStationaryMeasurement);

    try {
        // A step axis is optional: a missing or unknown one and a Q scan all end as kNoAxis, and
        // the import goes on.
        const std::int32_t stepAxis = Measurement.MeasurementStepAxis();
        R.SECONDSCANAXIS = stepAxis == kXmlQScan ? kNoAxis : XmlScanAxisToScanAxis(stepAxis);
    } catch (const DataError&) {
        R.SECONDSCANAXIS = kNoAxis;
    }

    Guarded([&] { AppendLines(R.TITEL, CommentLines(*Measurement.Comment())); });

    // The radii come first: the beam paths use them.
    Guarded([&] { UsedWaveLengthToMP(R, *Measurement.UsedWavelength()); });
    Guarded([&] { GoniometerRadiusToMP(R, Measurement); });
    Guarded([&] { IncidentBeamPathToMP(R, *Measurement.IncidentBeamPath()); });
    Guarded([&] { SampleMovementToMP(R, *Measurement.SampleMovement()); });
    Guarded([&] { DiffractedBeamPathToMP(R, *Measurement.DiffractedBeamPath()); });

    // The first scan read fixes the step axis for the whole file. While the array is empty there
    // is nothing to compare with.
    if (!Scans.empty() && Scans[0].SECONDSCANAXIS != R.SECONDSCANAXIS) Refuse(Res::XmlStepAxesDiffer);

    const std::int32_t n = Measurement.NumberOfScans();
    for (std::int32_t j = 0; j < n; ++j) {
        // The record is filled in place at the end of the array. If a scan is refused, its
        // half-filled record stays until ImportFromFile resets the whole array.
        Scans.emplace_back();
        CopyMeasurementParameter(R, Scans.back());
        ScanToMP(Scans.back(), *Measurement.Scan(j));
        if (Scans.size() > 1 && Scans.back().SCANAXIS != Scans[0].SCANAXIS) Refuse(Res::XmlScanAxesDiffer);
    }
}

void TXMLConverter::ScanToMP(TMeasurementParameter& P, IScan& Scan) {
    try {
        const std::int32_t axis = Scan.ScanAxis();
        // This refusal is caught by the handler below and raised again with the same text, so a Q
        // scan, an unknown axis and a missing axis give one message.
        if (axis == kXmlQScan) Refuse(Res::XmlScanAxisNotSupported);
        P.SCANAXIS = XmlScanAxisToScanAxis(axis);
    } catch (const DataError&) {
        Refuse(Res::XmlScanAxisNotSupported);
    }
    // A record without a step axis always passes, since kNoAxis is none of the codes a scan axis
    // can have.
    if (P.SCANAXIS == P.SECONDSCANAXIS) Refuse(Res::XmlScanAxisIsStepAxis);

    Guarded([&] { P.SCANTYPE = XmlScanModeToStr(Scan.ScanMode()); });
    // Of several headers the last one counts.
    Guarded([&] { HeaderToMP(P, *Scan.Header(Scan.NumberOfHeaders() - 1)); });

    // Not guarded, unlike the calls around it: a refusal in here ends the import of the whole
    // file.
    DataPointsToMP(P, *Scan.DataPoints());

    std::int32_t n = 0;
    // A number that cannot be read leaves n at 0 and the temperature as it is. Each group of
    // points has its own guard, and the last one that yields a temperature wins.
    Guarded([&] { n = Scan.NumberOfNonAmbientPoints(); });
    for (std::int32_t k = 0; k < n; ++k) Guarded([&] { NonAmbientPointsToMP(P, *Scan.NonAmbientPoints(k)); });
}

void TXMLConverter::HeaderToMP(TMeasurementParameter& P, IHeader& Header) {
    // Each field has its own guard, so an invalid start time, for instance, costs neither the
    // comment nor the operator.
    Guarded([&] { AppendLines(P.TITEL, CommentLines(*Header.Comment())); });
    Guarded([&] { P.DATETIME = DateTimeToText(XmlDateTimeToDateTime(Header.StartTime())); });
    Guarded([&] { P.OPERATOR = Header.Author()->Name(); });
}

void TXMLConverter::DataPointsToMP(TMeasurementParameter& P, IDataPoints& DataPoints) {
    // Number of points and the counts.
    std::int32_t count = 0;
    try {
        count = DataPoints.NumberOfDataPoints();
    } catch (const DataError&) {
        Refuse(Res::XmlNumberOfDataPointsUnknown);
    }
    if (count < 0 || count > kMaxScanPoints) Refuse(Res::XmlNumberOfDataPointsUnknown);
    P.NOOFDATAPOINTS = count;
    if (count == 0) Refuse(Res::XmlIntensitiesNotFound);
    // The step is the range divided by count - 1, so one point cannot define it.
    if (count == 1) Refuse(Res::XmlSingleDataPoint);
    const auto n = static_cast<std::size_t>(count);

    TDynamicDoublearray I;
    try {
        I = DataPoints.Intensities();
    } catch (const DataError&) {
        Refuse(Res::XmlIntensitiesNotFound);
    }
    // The loops below run over n points in each array, so a list of another length is refused.
    if (I.size() != n) Refuse(Res::XmlIntensitiesNotFound);
    P.IOBS = RoundedCounts(I);
    P.IOBSESD.clear();

    // Errors from the attenuation factors.
    TDynamicDoublearray A;
    try {
        const double f = DataPoints.CommonBeamAttenuationFactor();
        // A factor of 1 changes nothing, so A stays empty and no errors are derived from it.
        if (f != 1) A.assign(n, f);
    } catch (const DataError&) {
        try {
            A = DataPoints.BeamAttenuationFactors();
        } catch (const DataError&) {
            A.clear();
        }
    }
    // A list of the wrong length is treated like a missing one; attenuation factors are optional.
    if (A.size() != n) A.clear();
    TDynamicDoublearray E;
    if (!A.empty()) {
        E.resize(n);
        // The intensities are taken as already multiplied by the factor, so the error is that of
        // the counts behind them, scaled up again. Intensity 400 with factor 4 comes from 100
        // counts with error 10, which gives 40, where the plain root would give 20.
        for (std::size_t i = 0; i < n; ++i) E[i] = A[i] * std::sqrt(I[i] / A[i]);
        P.IOBSESD = Singles(E);
    }

    // Counting times.
    TDynamicDoublearray T;
    bool commonTime = false;
    try {
        const double t = DataPoints.CommonCountingTime();
        P.SCANSTEPTIME = static_cast<float>(t);
        commonTime = true;
        // With a common time T serves only to start the error estimate below; its values are not
        // used. A time of 1 leaves T empty, and IOBSESD then stays empty unless attenuation
        // factors filled it.
        if (t != 1) T.assign(n, t);
    } catch (const DataError&) {
        try {
            T = DataPoints.CountingTimes();
        } catch (const DataError&) {
            Refuse(Res::XmlCountingTimesNotFound);
        }
        if (T.size() != n) Refuse(Res::XmlCountingTimesNotFound);
    }
    if (!T.empty()) {
        if (E.empty()) {
            // Counting statistics of the counts per step.
            E.resize(n);
            for (std::size_t i = 0; i < n; ++i) E[i] = std::sqrt(I[i]);
            P.IOBSESD = Singles(E);
        }
        // Per-point times make counts per second. A common time keeps counts per step (and the
        // time in SCANSTEPTIME) on both position roads: dividing I here would turn the listed
        // positions' resampled counts into rounded rates.
        if (!commonTime) {
            // 500 counts in 2 seconds become 250 per second, and their error 22.36 becomes 11.18.
            // The time of 1 set below matches these rates.
            for (std::size_t i = 0; i < n; ++i) {
                I[i] /= T[i];
                E[i] /= T[i];
            }
            P.IOBS = RoundedCounts(I);
            P.IOBSESD = Singles(E);
            P.SCANSTEPTIME = 1;
        }
    }

    // Positions of the scan axis.
    const std::unique_ptr<IPositions> L =
        PositionsFromAxis(XmlScanAxisToPositionAxis(ScanAxisToXmlScanAxis(P.SCANAXIS)), DataPoints);
    // A list gives either a start and an end for evenly spaced points or every single position. A
    // missing start or end selects the second form.
    bool range = true;
    double start = 0;
    double end = 0;
    try {
        start = L->StartPosition();
        end = L->EndPosition();
    } catch (const DataError&) {
        range = false;
    }
    if (range) {
        P.STARTPOSITION = CheckedSingle(start);
        P.ENDPOSITION = CheckedSingle(end);
        // n points span n - 1 intervals: 20 to 80 with 3001 points gives 0.02. The step is taken
        // from the stored single values, so start, end and step of the record fit together.
        P.STEP = CheckedSingle((static_cast<long double>(P.ENDPOSITION) - P.STARTPOSITION) / (count - 1));
    } else {
        try {
            TDynamicDoublearray X = L->AllPositions();
            if (X.size() != n) Refuse(Res::XmlScanPositionsNotFound);
            // The smallest gap as grid step keeps the detail of the densest part of the scan;
            // wider gaps are filled by interpolation.
            P.STEP = static_cast<float>(SmallestStepSize(X));
            // The resampling needs an error for each point. Zeros fill in where none were derived,
            // and IOBSESD stays empty in that case.
            if (P.IOBSESD.empty()) E.assign(n, 0.0);
            ResampleToRegularGrid(X, I, E, P.STEP, P.STARTPOSITION, P.ENDPOSITION);
        } catch (const DataError&) {
            Refuse(Res::XmlScanPositionsNotFound);
        }
        // The grid can hold more points than the file: 10, 10.25 and 11 are resampled with step
        // 0.25 to 5 points.
        P.NOOFDATAPOINTS = static_cast<std::int32_t>(I.size());
        P.IOBS = RoundedCounts(I);
        if (!P.IOBSESD.empty()) P.IOBSESD = Singles(E);
    }

    // Position on the measurement's step axis.
    if (P.SECONDSCANAXIS == kNoAxis) {
        P.STEPAXISVALUE = 0;
    } else {
        const std::unique_ptr<IPositions> L2 =
            PositionsFromAxis(XmlScanAxisToPositionAxis(ScanAxisToXmlScanAxis(P.SECONDSCANAXIS)), DataPoints);
        // A missing list for the step axis has already refused the file at this point. A list
        // without a common position only costs the step axis, with the exception below.
        try {
            P.STEPAXISVALUE = static_cast<float>(L2->CommonPosition());
        } catch (const DataError&) {
            // Step axis 4 is listed by Omega, which moves during a coupled scan and so has no
            // common position. The start of the Omega list then serves as the step value.
            if ((P.SCANAXIS == 1 || P.SCANAXIS == 3) && P.SECONDSCANAXIS == 4) {
                const std::unique_ptr<IPositions> omega = PositionsFromAxis(1, DataPoints);
                try {
                    P.STEPAXISVALUE = static_cast<float>(omega->StartPosition());
                } catch (const DataError&) {
                    P.SECONDSCANAXIS = kNoAxis;
                }
            } else {
                P.SECONDSCANAXIS = kNoAxis;
            }
        }
    }

    // Offset: omega minus theta at the start.
    try {
        // The scan's own positions are one half of the pair and the other axis needs its list.
        // Omega starting at 10.5 and 2Theta at 20 give 10.5 - 20 / 2 = 0.5 for either coupled
        // scan, and without that list the file is refused.
        if (P.SCANAXIS == 3)
            P.OFFSET = static_cast<float>(P.STARTPOSITION - PositionsFromAxis(0, DataPoints)->StartPosition() / 2);
        else if (P.SCANAXIS == 1)
            P.OFFSET = static_cast<float>(PositionsFromAxis(1, DataPoints)->StartPosition() - P.STARTPOSITION / 2.0);
        else
            P.OFFSET = 0;
    } catch (const DataError&) {
        Refuse(Res::XmlOffsetUnknown);
    }
}

std::unique_ptr<IPositions> TXMLConverter::PositionsFromAxis(std::int32_t PositionAxis, IDataPoints& DataPoints) {
    // The first list of the wanted axis is taken and handed to the caller. A failure during the
    // search counts as not found, so there is one message for both.
    std::unique_ptr<IPositions> found;
    try {
        const std::int32_t n = DataPoints.NumberOfPositionLists();
        for (std::int32_t i = 0; i < n && !found; ++i) {
            std::unique_ptr<IPositions> list = DataPoints.PositionList(i);
            if (list->Axis() == PositionAxis) found = std::move(list);
        }
    } catch (const DataError&) {
        found.reset();
    }
    const std::string name = PositionAxisToStr(PositionAxis);
    if (!found) throw ParseError(ResText(Res::XmlPositionsOfAxis) + " " + name + " " + ResText(Res::XmlNotFound));
    std::int32_t unit = 0;
    try {
        unit = found->Unit();
    } catch (const DataError&) {
        throw ParseError(ResText(Res::XmlUnitOfPositions) + " " + name + " " + ResText(Res::XmlUnitUnknown));
    }
    // Axes 0 to 3 are angles with unit 0, axes 4 to 6 lengths with unit 1. The values enter the
    // record unconverted, so no other unit can be accepted.
    const bool allowed = (PositionAxis >= 0 && PositionAxis <= 3 && unit == 0) ||
                         (PositionAxis >= 4 && PositionAxis <= 6 && unit == 1);
    if (!allowed)
        throw ParseError(ResText(Res::XmlUnitOfPositions) + " " + name + " " + ResText(Res::XmlUnitNotAllowed));
    return found;
}

// ---- Import: instrument, sample and ambient settings ---------------------------------------

void TXMLConverter::UsedWaveLengthToMP(TMeasurementParameter& R, IUsedWavelength& UsedWavelength) {
    // A ratio this small counts as monochromatic radiation. The flag is only ever set here and in
    // MonochromatorToMP, so either sign is enough.
    if (UsedWavelength.KAlpha2KAlpha1Ratio() <= 0.01) R.PRIMMONOCHROM = true;
}

void TXMLConverter::GoniometerRadiusToMP(TMeasurementParameter& R, IXRDMeasurement& Measurement) {
    // The value -1 marks a radius not read; both are set anew because they outlive the
    // measurement. With diffracted 240 and incident 200 the record gets 200, as the incident one
    // is stored last. A missing radius takes the record's value, which is the other radius or,
    // with neither in the file, the one the record already had.
    diffractedRadius_ = -1;
    incidentRadius_ = -1;
    Guarded([&] { diffractedRadius_ = Measurement.DiffractedBeamPath()->Radius(); });
    Guarded([&] { incidentRadius_ = Measurement.IncidentBeamPath()->Radius(); });
    if (diffractedRadius_ != -1) R.GONIORADIUS = static_cast<float>(diffractedRadius_);
    if (incidentRadius_ != -1) R.GONIORADIUS = static_cast<float>(incidentRadius_);
    if (diffractedRadius_ == -1) diffractedRadius_ = R.GONIORADIUS;
    if (incidentRadius_ == -1) incidentRadius_ = R.GONIORADIUS;
}

void TXMLConverter::IncidentBeamPathToMP(TMeasurementParameter& R, IIncidentBeamPath& Path) {
    Guarded([&] { XRayTubeToMP(R, *Path.XRayTube()); });
    Guarded([&] { MonochromatorToMP(R, *Path.Monochromator()); });
    Guarded([&] { DivergenceSlitToMP(R, *Path.DivergenceSlit()); });
}

void TXMLConverter::XRayTubeToMP(TMeasurementParameter& R, IXRayTube& Tube) {
    Guarded([&] { R.ANODEMATERIAL = AtomicNumberToAnodeMaterial(Tube.Anode()); });
    // Together with the current this builds a text such as "40 kV, 30 mA", the form that
    // MPToXRayTube takes apart again.
    Guarded([&] { R.GENERATORSET = IntToStr(Tube.Tension()) + " kV"; });
    Guarded([&] {
        const std::string current = IntToStr(Tube.Current());
        if (!R.GENERATORSET.empty()) R.GENERATORSET = R.GENERATORSET + ", " + current + " mA";
        else R.GENERATORSET = current + " mA";
    });
}

// That the file has a monochromator is enough; its properties are not read.
void TXMLConverter::MonochromatorToMP(TMeasurementParameter& R, IMonochromator&) { R.PRIMMONOCHROM = true; }

void TXMLConverter::DivergenceSlitToMP(TMeasurementParameter& R, IDivergenceSlit& Slit) {
    // Distance from the focus to the slit: radius 240 with the slit 140 from the sample gives 100.
    // It must be set before the opening angle, whose fallback uses it.
    Guarded([&] { R.DISTFOCDIVSLIT = static_cast<float>(incidentRadius_ - Slit.DistanceToSample()); });
    std::int32_t type = 0;
    try {
        type = Slit.SlitType();
    } catch (const DataError&) {
        return;
    }
    if (type == 1) {
        R.DIVSLITTYPE = 0;
        try {
            R.DIVSLIT = static_cast<float>(Slit.OpeningAngle());
        } catch (const XrdParserError& e) {
            // Only an absent angle is replaced by one computed from the slit height; another
            // failure leaves DIVSLIT as it was. A DataError raised in this handler is not caught
            // by the next one but by the guard in IncidentBeamPathToMP.
            if ((e.Code() & 0xFFFF) == kXrdCodeNotPresent)
                R.DIVSLIT = static_cast<float>(HeightToAngle(Slit.Height(), R.DISTFOCDIVSLIT));
        } catch (const DataError&) {
        }
    } else {
        // Any slit type other than 1 is handled as one that keeps the irradiated length. The type
        // is set first, so it stays when the length is missing.
        R.DIVSLITTYPE = 1;
        R.IRRADIATEDLENGTH = static_cast<float>(Slit.IrradiatedLength());
    }
}

void TXMLConverter::SampleMovementToMP(TMeasurementParameter& R, ISampleMovement& Movement) {
    // An unreadable mode means no spinning, while a file without any sample movement never gets
    // here and keeps the record's setting.
    try {
        R.SPINNING = Movement.SpinningMode() == 1;
    } catch (const DataError&) {
        R.SPINNING = false;
    }
}

void TXMLConverter::DiffractedBeamPathToMP(TMeasurementParameter& R, IDiffractedBeamPath& Path) {
    Guarded([&] { ReceivingSlitToMP(R, *Path.ReceivingSlit()); });
    Guarded([&] { DetectorToMP(R, *Path.Detector()); });
}

void TXMLConverter::ReceivingSlitToMP(TMeasurementParameter& R, IReceivingSlit& Slit) {
    R.RECSLIT = static_cast<float>(Slit.Height());
}

void TXMLConverter::DetectorToMP(TMeasurementParameter& R, IDetector& Detector) {
    Guarded([&] { PhdToMP(R, *Detector.Phd()); });
    Guarded([&] { R.PSDMODE = XmlDetectorModeToPsdMode(Detector.Mode()); });
    Guarded([&] {
        try {
            R.PSDLENGTH = static_cast<float>(Detector.ActiveLength());
        } catch (const DataError&) {
            // Without a given length the angle follows from the detector's width and its distance,
            // or from the diffracted radius when no distance is given. 100 channels of 0.07 at
            // distance 240 give 2 atan(7 / 480), about 1.67 degrees.
            const double length = Detector.NumberOfActiveChannels() * Detector.ChannelWidth();
            double distance = diffractedRadius_;
            Guarded([&] { distance = Detector.Distance(); });
            R.PSDLENGTH = static_cast<float>(HeightToAngle(length, distance));
        }
    });
}

void TXMLConverter::PhdToMP(TMeasurementParameter& R, IPhd& Phd) {
    // The two levels are guarded apart, so one can be taken over without the other.
    Guarded([&] { R.PHDUPPER = RoundToInt32(Phd.UpperLevel()); });
    Guarded([&] { R.PHDLOWER = RoundToInt32(Phd.LowerLevel()); });
}

void TXMLConverter::SampleToMP(TMeasurementParameter& R, ISample& Sample) {
    R.SAMPLEIDENT = Sample.Identification();
}

void TXMLConverter::NonAmbientPointsToMP(TMeasurementParameter& P, INonAmbientPoints& Points) {
    std::int32_t type = 0;
    try {
        // Only points of type 1 are used, as a temperature; other types are passed over quietly.
        // The refusals in this method end at the guard in ScanToMP, so they cost the temperature
        // and not the scan.
        type = Points.Type();
    } catch (const DataError&) {
        Refuse(Res::XmlNonAmbientTypeUnknown);
    }
    if (type != 1) return;
    TDynamicDoublearray V;
    try {
        V = Points.Values();
    } catch (const DataError&) {
        Refuse(Res::XmlNonAmbientValuesNotFound);
    }
    TDynamicDoublearray T;
    try {
        T = Points.MeasurementTimes()->Times();
    } catch (const DataError&) {
        Refuse(Res::XmlMeasurementTimesNotFound);
    }
    // Values and times that do not pair up give no temperature (the file's fault, not ours).
    if (V.empty() || V.size() != T.size()) return;
    // From kelvin to whole degrees Celsius: 298.15 gives 25.15 and is stored as 25. The export
    // adds the same 273, so whole degrees survive a round trip.
    P.TEMPERATURE = static_cast<float>(RoundHalfEven(TimeWeightedMean(V, T) - 273));
}

// ---- Export --------------------------------------------------------------------------------

void TXMLConverter::ExportToFile(const std::string& FileName, std::int32_t Index) {
    try {
        // A fresh tree, so that nothing from an earlier import or export gets into the file.
        parser_.reset();
        parser_ = CreateXRDMeasurements();
        // The opposite of the import: asking for a node creates it. The export methods below rely
        // on this, and each node they merely ask for may appear in the file.
        parser_->SetCreateMissing(true);
        // The negative case is tested before the cast, which would turn it into a huge index.
        if (Index < 0 || static_cast<std::size_t>(Index) >= scans_.size()) Refuse(Res::XmlScanIndexOutOfRange);
        MPToXRDMeasurements(scans_[static_cast<std::size_t>(Index)], *parser_);
        parser_->SetIndentation(1);
        parser_->SaveToFile(FileName);
    } catch (const IOError& e) {
        throw IOError(e.osCode(), ResText(Res::XmlExportNotPossible) + "\r" + ResText(Res::XmlReason) + ": " + e.what());
    } catch (const DataError& e) {
        throw ParseError(ResText(Res::XmlExportNotPossible) + "\r" + ResText(Res::XmlReason) + ": " + e.what());
    }
}

void TXMLConverter::MPToXRDMeasurements(TMeasurementParameter P, IXRDMeasurements& Root) {
    for (const std::string& line : P.TITEL) Root.Comment()->AddLine(line);
    // The test keeps an empty identification from creating a sample node.
    if (!P.SAMPLEIDENT.empty()) MPToSample(P, *Root.Sample());
    MPToXRDMeasurement(P, *Root.Measurement(0));
}

void TXMLConverter::MPToSample(TMeasurementParameter P, ISample& Sample) {
    Sample.SetIdentification(P.SAMPLEIDENT);
    Sample.SetType(1);
}

void TXMLConverter::MPToXRDMeasurement(TMeasurementParameter P, IXRDMeasurement& Measurement) {
    Measurement.SetMeasurementType(2);
    OptionsToUsedWaveLength(*Measurement.UsedWavelength());
    MPToIncidentBeamPath(P, *Measurement.IncidentBeamPath());
    MPToDiffractedBeamPath(P, *Measurement.DiffractedBeamPath());
    // One file takes one scan, so measurement, scan and header all have index 0.
    MPToScan(P, *Measurement.Scan(0));
    Measurement.SetStatus(1);
}

// These values were copied from the options when the converter was constructed, so the scan record
// plays no part here.
void TXMLConverter::OptionsToUsedWaveLength(IUsedWavelength& UsedWavelength) {
    UsedWavelength.SetIntended(1);
    UsedWavelength.SetKAlpha1(kAlpha1_);
    UsedWavelength.SetKAlpha2(kAlpha2_);
    UsedWavelength.SetKBeta(kBeta_);
    UsedWavelength.SetKAlpha2KAlpha1Ratio(kAlpha2KAlpha1Ratio_);
}

void TXMLConverter::MPToIncidentBeamPath(TMeasurementParameter P, IIncidentBeamPath& Path) {
    Path.SetRadius(P.GONIORADIUS);
    // Code 10 has no atomic number, and asking for one would refuse the whole export.
    if (P.ANODEMATERIAL != 10) MPToXRayTube(P, *Path.XRayTube());
    MPToDivergenceSlit(P, *Path.DivergenceSlit());
}

void TXMLConverter::MPToXRayTube(TMeasurementParameter P, IXRayTube& Tube) {
    Tube.SetAnode(AnodeMaterialToAtomicNumber(P.ANODEMATERIAL));
    // The generator text in the form the import writes: "<tension> kV, <current> mA".
    const std::string generator = P.GENERATORSET;
    // In "40 kV, 30 mA" the mark is found at 3: "40 " before it is the tension and " 30 " up to
    // "mA" the current. A text without "kV," gives neither, and a part that is no number is left
    // out alone.
    const std::size_t kv = generator.find("kV,");
    if (kv == std::string::npos) return;
    std::int32_t value = 0;
    if (TryStrToInt(Trim(generator.substr(0, kv)), value)) Tube.SetTension(value);
    const std::string rest = generator.substr(kv + 3);
    if (TryStrToInt(Trim(rest.substr(0, rest.find("mA"))), value)) Tube.SetCurrent(value);
}

void TXMLConverter::MPToDivergenceSlit(TMeasurementParameter P, IDivergenceSlit& Slit) {
    if (P.DIVSLITTYPE == 0) {
        Slit.SetOpeningAngle(P.DIVSLIT);
    } else {
        Slit.SetIrradiatedLength(P.IRRADIATEDLENGTH);
        Slit.SetSecondLength(P.OFFSET);
    }
}

void TXMLConverter::MPToDiffractedBeamPath(TMeasurementParameter P, IDiffractedBeamPath& Path) {
    Path.SetRadius(P.GONIORADIUS);
    MPToReceivingSlit(P, *Path.ReceivingSlit());
}

void TXMLConverter::MPToReceivingSlit(TMeasurementParameter P, IReceivingSlit& Slit) { Slit.SetHeight(P.RECSLIT); }

void TXMLConverter::MPToScan(TMeasurementParameter P, IScan& Scan) {
    Scan.SetAppendNumber(0);
    Scan.SetScanAxis(ScanAxisToXmlScanAxis(P.SCANAXIS));
    // Both conversions can refuse, and nothing here catches that, so an unknown axis or scan type
    // ends the export.
    Scan.SetScanMode(ScanTypeToXmlScanMode(P.SCANTYPE));
    MPToHeader(P, *Scan.Header(0));
    MPToDataPoints(P, *Scan.DataPoints());
    // A scan without a temperature (the user took it away) is written without non-ambient points,
    // not as a temperature below absolute zero; such a file reads back with the instrument default.
    if (TemperatureGiven(P.TEMPERATURE)) MPToNonAmbientPoints(P, *Scan.NonAmbientPoints(0));
    Scan.SetStatus(1);
}

void TXMLConverter::MPToHeader(TMeasurementParameter, IHeader& Header) {
    Header.SetStartTime(NowToXmlDateTime());
    // Author is the converter's own field, which ExportXML and WriteXmlMeasurement set before they
    // call ExportToFile.
    Header.Author()->SetName(Author);
    const std::unique_ptr<ISource> source = Header.Source();
    source->SetApplicationName(kProductTitle);
    source->SetApplicationVersion(kProductVersion);
}

void TXMLConverter::MPToDataPoints(TMeasurementParameter P, IDataPoints& DataPoints) {
    DataPoints.SetIntensities(TDynamicDoublearray(P.IOBS.begin(), P.IOBS.end()));
    DataPoints.SetCommonCountingTime(P.SCANSTEPTIME);
    const std::unique_ptr<IPositions> list = DataPoints.PositionList(0);
    // Two tables in a row: SCANAXIS 3 becomes XML code 4 and then position axis 1, the list in
    // which DataPointsToMP looks for the scan's positions.
    list->SetAxis(XmlScanAxisToPositionAxis(ScanAxisToXmlScanAxis(P.SCANAXIS)));
    // The units must match what PositionsFromAxis accepts on import: 0 for the angles, 1 for X, Y
    // and Z.
    if (P.SCANAXIS <= 6) list->SetUnit(0);
    else if (P.SCANAXIS >= 8 && P.SCANAXIS <= 10) list->SetUnit(1);
    else Refuse(Res::XmlAxisUnitUnknown);
    list->SetStartPosition(P.STARTPOSITIONORG);
    list->SetEndPosition(P.ENDPOSITIONORG);
    // A coupled scan moves both axes: the import takes the offset (omega minus theta at the
    // start) from the list of the other axis, and cannot read the file back without it. The
    // 2Theta-Omega scan gets its Omega list (omega = 2theta / 2 + offset), the Omega-2Theta scan
    // its 2Theta list (2theta = 2 (omega - offset)).
    if (P.SCANAXIS == 1 || P.SCANAXIS == 3) {
        const double offset = P.OFFSET;
        const bool omegaList = P.SCANAXIS == 1;
        // With offset 0.5 a 2Theta of 20 gives omega 10.5, and omega 10.5 gives 2Theta 20 again.
        // The import then finds the offset as 10.5 - 20 / 2 = 0.5.
        const auto other = [&](double position) { return omegaList ? position / 2 + offset : 2 * (position - offset); };
        // Index 1, because list 0 holds the scan's own axis.
        const std::unique_ptr<IPositions> coupled = DataPoints.PositionList(1);
        coupled->SetAxis(omegaList ? 1 : 0);
        coupled->SetUnit(0);
        coupled->SetStartPosition(other(P.STARTPOSITIONORG));
        coupled->SetEndPosition(other(P.ENDPOSITIONORG));
    }
}

void TXMLConverter::MPToNonAmbientPoints(TMeasurementParameter P, INonAmbientPoints& Points) {
    Points.SetType(1);
    // One value with one time is enough: TimeWeightedMean returns a single value as it is, without
    // dividing by a time span.
    Points.SetValues({static_cast<double>(P.TEMPERATURE) + 273});
    const std::unique_ptr<IMeasurementTimes> times = Points.MeasurementTimes();
    times->SetTimes({0.0});
    times->SetInterval(1.0);
}

// ---- Reader and writer entry points --------------------------------------------------------

namespace {
// The converter's read alone; the opener checks the scans itself (CheckContent).
void ReadXml(TMeasurementParameterarray& Scans, TOptional& Options, const ReaderDefaults& Defaults,
             std::int32_t& Status) {
    Status = kStatusOK;
    // The first scan carries the name of the file to read, and an empty array gives an empty name.
    const std::string fileName = Scans.empty() ? std::string() : Scans[0].SCANNAME.str();
    TXMLConverter converter(Scans, Options, Defaults);
    try {
        converter.ImportFromFile(fileName);
    } catch (const IOError& e) {
        // Neither kind of failure leaves this function as an exception: both are shown to the user
        // and returned as a status, an input error with the system's code.
        Status = e.osCode();
        ShowError(e.what());
    } catch (const DataError& e) {
        Status = kStatusRefused;
        ShowError(e.what());
    }
}
}  // namespace

void ImportXML(TMeasurementParameterarray& Scans, TOptional& Options, const ReaderDefaults& Defaults,
               std::int32_t& Status) {
    ReadXml(Scans, Options, Defaults, Status);
    if (Status != kStatusOK) return;
    // After a failed read the array has already been reset by ImportFromFile. Scans that were read
    // but fail this check are replaced here in the same way by one initialised record.
    if (!CheckReadScans(Scans, Status, Defaults.Instrument)) {
        Scans.assign(1, TMeasurementParameter{});
        InitMeasurementParameter(Scans[0], Defaults.Instrument, Defaults.LineColor);
    }
}

void ExportXML(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, const std::string& Author,
               std::int32_t& Status) {
    TMeasurementParameterarray scans(1);
    // The converter works on the caller's array of scans, so the single scan is put into one that
    // is declared before the converter and outlives it.
    scans[0] = std::move(Scan);
    TXMLConverter converter(scans, Options, ReaderDefaults());
    converter.Author = Author;
    try {
        converter.ExportToFile(FileName, 0);
        Status = kStatusOK;
    } catch (const IOError& e) {
        Status = e.osCode();
        ShowError(e.what());
    } catch (const DataError& e) {
        Status = kStatusRefused;
        ShowError(e.what());
    }
}

namespace {
// The document's radiation follows the anode and monochromator of the working scan. Without a
// monochromator the document keeps its own Kalpha2/Kalpha1 ratio (from the template or the
// active document); only a document without one takes the user's default.
void ReadXmlFile(StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status) {
    ReadXml(Doc.Scans, Doc.Options, Defaults, Status);
    if (Status != kStatusOK) return;
    // A successful read has at least one scan, since XRDMeasurementsToMP refuses a file without
    // any.
    const TMeasurementParameter& scan = Doc.Scans[0];
    TOptional& options = Doc.Options;
    options.RADIATIONTYPE = scan.ANODEMATERIAL;
    GetAnodeWavelengths(scan.ANODEMATERIAL, Defaults.Instrument, options.RADIATION, options.KALPHA2, options.KBETA);
    options.MONOCHROM = scan.PRIMMONOCHROM;
    // The negated comparison sends NaN to the default as well. A ratio of 0.5 stays, a ratio of 0
    // is replaced.
    if (scan.PRIMMONOCHROM) options.KA2KA1RATIO = 0.0f;
    else if (!(options.KA2KA1RATIO >= 0.001f)) options.KA2KA1RATIO = Defaults.Instrument.KAlpha2KAlpha1Ratio;
    // Comes last because it repeats the ratio that the branches above settled on.
    options.STARTA2A1 = options.KA2KA1RATIO;
}

// The save-as writer of an XML measurement: scan Index of all the document's scans. A failure
// throws (the converter has no status).
void WriteXmlMeasurement(const std::string& FileName, WriteSource& Source, std::size_t Index, std::int32_t&) {
    TXMLConverter converter(Source.Scans, Source.Options, ReaderDefaults());
    converter.Author = Source.Author;
    // ExportToFile checks the index against the array and refuses one outside it.
    converter.ExportToFile(FileName, static_cast<std::int32_t>(Index));
}
}  // namespace

// Files with either extension are read, through ReadXmlFile and not ImportXML, while the writer
// uses .XRDML alone.
const FormatDescriptor kXmlFormat{"XML", "XRD measurement", {".XRDML", ".XRD"}, ContentKind::Scans, nullptr,
                                  ReadXmlFile,
    {{WriterEntry{"XRD measurement (*.XRDML)", ".XRDML", WriteKind::Scan,
                  kWriterAnyScanAxis | kWriterFurtherScans | kWriterFurtherAnyAxis | kWriterFurtherPsdScans,
                  WriteXmlMeasurement}}}};

}  // namespace qv
