/*
 * Holds the state behind the scan parameter dialog and the command that applies its result to a
 * document. The form keeps two copies of a scan's record: Values takes the edits, while Accept
 * validates them, copies the changed fields into FScanRecord and builds FDescription, one text
 * with a closing semicolon per change. EditScanParameters then takes FScanRecord, Edits and
 * FDescription back from the form. An empty description ends the command without effect, so Accept
 * has to run inside the Show callback. The free functions between them supply choice lists, a
 * histogram of counts with its chart layout, and a splitter for semicolon texts.
 */
#include "document/ScanParameters.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "document/ScanListCommands.h"
#include "numerics/ScanOperations.h"
#include "refdb/SearchMatch.h"

namespace qv {

namespace {

// Axis 12 gets no unit; the other codes are looked up by ScanAxisUnit.
std::string Unit(std::uint8_t Axis) { return Axis == 12 ? std::string() : ScanAxisUnit(Axis); }

// Trims first and cuts second, so leading blanks do not use up the 79 characters.
std::string Text79(const std::string& Text) { return Trim(Text).substr(0, 79); }

}  // namespace

// Works on copies, so the document's scan stays untouched until EditScanParameters writes the
// record back. The range and intensity edits start from the scan's own ORG values: a dialog that
// leaves them alone asks for no crop.
ScanParametersForm::ScanParametersForm(const TMeasurementParameter& Scan, bool IsWorkingScan)
    : FIsWorkingScan(IsWorkingScan) {
    CopyMeasurementParameter(Scan, FScanRecord);
    CopyMeasurementParameter(Scan, Values);
    Edits.Start2Theta = Scan.STARTPOSITIONORG;
    Edits.End2Theta = Scan.ENDPOSITIONORG;
    Edits.MinimumIntensity = Scan.IMINORG;
    Edits.MaximumCounts = Scan.IMAXORG;
}

// Unticking also resets the amount, so a shift typed earlier cannot stay behind in Edits. The
// other Check methods do the same with their own neutral value.
void ScanParametersForm::CheckShift(bool On) {
    Edits.ShiftPositionChecked = On;
    if (!On) Edits.AngleShift = 0;
}

// Falls back to the scan's own minimum, not to zero. Accept never writes IMINORG or IMAXORG, so
// FScanRecord still holds the starting value here.
void ScanParametersForm::CheckMinimum(bool On) {
    Edits.SetMinimumChecked = On;
    if (!On) Edits.MinimumIntensity = FScanRecord.IMINORG;
}

void ScanParametersForm::CheckMaximum(bool On) {
    Edits.SetMaximumChecked = On;
    if (!On) Edits.MaximumCounts = FScanRecord.IMAXORG;
}

// Adding counts and scaling exclude each other: ticking one unticks the other and resets its
// value. The mutual calls end after one step, because CheckScale(false) takes its else branch and
// does not call back.
void ScanParametersForm::CheckAddCounts(bool On) {
    Edits.AddCountsChecked = On;
    if (On) CheckScale(false);
    else Edits.AddCounts = 0;
}

void ScanParametersForm::CheckScale(bool On) {
    Edits.ScaleIntensityChecked = On;
    if (On) CheckAddCounts(false);
    else Edits.IntensityScaleFactor = 1.0f;
}

// The captions read the axis from Values, not FScanRecord, so their unit follows an axis chosen in
// the dialog before Accept has run.
std::string ScanParametersForm::StartCaption() const { return ResText(Res::SpStartPos) + Unit(Values.SCANAXIS); }
std::string ScanParametersForm::EndCaption() const { return ResText(Res::SpEndPos) + Unit(Values.SCANAXIS); }
std::string ScanParametersForm::StepCaption() const { return ResText(Res::SpStep) + Unit(Values.SCANAXIS); }
std::string ScanParametersForm::ShiftCaption() const {
    return ResText(Res::SpShiftPositionBy) + " " + Unit(Values.SCANAXIS) + ":";
}
std::string ScanParametersForm::PsdLengthCaption() const {
    return ResText(Res::SpPsdLength) + " " + Unit(Values.SCANAXIS) + ":";
}
std::string ScanParametersForm::StepAxisValueCaption() const {
    return ResText(Res::SpStepAxisValue) + Unit(Values.SECONDSCANAXIS) + ":";
}

std::string ScanParametersForm::EndBeforeStartWarning() const {
    // The captions as they read, without the accelerator and the colon of the labels.
    return StartCaption() + " " + ResText(Res::SpMustBeLessThan) + " " + EndCaption();
}

// Tells whether the wanted range would leave fewer than two points. With step 0.02, a range from
// 10.00 to 10.008 gives 0.4, rounded to 0, plus 1: one point, refused. Up to 10.02 it gives two
// points and passes.
bool ScanParametersForm::CropLeavesOnePoint() const {
    const TMeasurementParameter& s = FScanRecord;
    const double step = s.STEP;
    // Written as !(step > 0) so that a NaN step leaves here as well as zero or a negative one,
    // before the division below. A range that does not narrow the scan at either end is no crop
    // and is not judged, however few points the scan has.
    if (!(step > 0) || !(Edits.Start2Theta > s.STARTPOSITIONORG || Edits.End2Theta < s.ENDPOSITIONORG)) return false;
    // The points the crop keeps, counted as the crop counts them.
    const double start = std::max(Edits.Start2Theta, s.STARTPOSITIONORG);
    // Limits beyond the scan are pulled back to its ends, since there are no points to keep out
    // there.
    const double end = std::min(Edits.End2Theta, s.ENDPOSITIONORG);
    return std::nearbyint((end - start) / step) + 1 < 2;
}

// Both range checks come before anything is written, so a refused Accept leaves FScanRecord and
// FDescription as they were and the dialog can stay open. True with an empty FDescription means
// the input was valid but nothing changed.
bool ScanParametersForm::Accept() {
    if (EndBeforeStart()) {
        ShowWarning(EndBeforeStartWarning());
        return false;
    }
    if (CropLeavesOnePoint()) {
        ShowWarning(ResText(Res::SpRangeTooNarrow));
        return false;
    }
    // Starts afresh, so a repeated Accept does not list the same change twice.
    FDescription.clear();
    TMeasurementParameter& r = FScanRecord;
    const TMeasurementParameter& v = Values;
    // Asks Changed before write runs, because write brings FScanRecord level with Values. The
    // texts are joined in the order of the calls below, which is the order the history line shows.
    const auto change = [&](ScanChange c, Res message, auto write) {
        if (!Changed(c)) return;
        FDescription += ResText(message) + ";";
        write();
    };
    // Start and end are only described here. Their values stay in Edits, and CropScanToRange
    // applies them to the scan later.
    change(ScanChange::Start, Res::SpStartChanged, [] {});
    change(ScanChange::End, Res::SpEndChanged, [] {});
    change(ScanChange::TimePerStep, Res::SpStepTimeChanged, [&] { r.SCANSTEPTIME = v.SCANSTEPTIME; });
    change(ScanChange::ScanAxis, Res::SpScanAxisChanged, [&] { r.SCANAXIS = v.SCANAXIS; });
    change(ScanChange::StepAxis, Res::SpStepAxisChanged, [&] { r.SECONDSCANAXIS = v.SECONDSCANAXIS; });
    change(ScanChange::StepAxisValue, Res::SpStepAxisValueChanged, [&] { r.STEPAXISVALUE = v.STEPAXISVALUE; });
    change(ScanChange::PsdLength, Res::SpPsdLengthChanged, [&] { r.PSDLENGTH = v.PSDLENGTH; });
    change(ScanChange::PsdMode, Res::SpPsdModeChanged, [&] { r.PSDMODE = v.PSDMODE; });
    change(ScanChange::Monochromator, Res::SpMonochromatorChanged, [&] { r.PRIMMONOCHROM = v.PRIMMONOCHROM; });
    change(ScanChange::Spinning, Res::SpSpinningChanged, [&] { r.SPINNING = v.SPINNING; });
    change(ScanChange::LineStyle, Res::SpLineStyleChanged, [&] { r.LINESTYLE = v.LINESTYLE; });
    change(ScanChange::LineColor, Res::SpLineColorChanged, [&] { r.MPLINECOLOR = v.MPLINECOLOR; });
    change(ScanChange::FillColor, Res::SpFillColorChanged, [&] { r.FILLCOLOR = v.FILLCOLOR; });
    change(ScanChange::KAlpha2Stripped, Res::SpKAlpha2StrippedChanged, [&] { r.KALPHASTRIPPED = v.KALPHASTRIPPED; });
    change(ScanChange::BackgroundSubtracted, Res::SpBackgroundSubtractedChanged,
           [&] { r.BACKGROUNDSUBTRACTED = v.BACKGROUNDSUBTRACTED; });
    // The text fields go through Text79 on their way into the record, except the comment (TITEL),
    // which is copied as it is.
    change(ScanChange::Operator, Res::SpOperatorChanged, [&] { r.OPERATOR = Text79(v.OPERATOR.str()); });
    change(ScanChange::SampleIdent, Res::SpSampleIdentChanged, [&] { r.SAMPLEIDENT = Text79(v.SAMPLEIDENT.str()); });
    change(ScanChange::Comment, Res::SpCommentChanged, [&] { r.TITEL = v.TITEL; });
    change(ScanChange::DateTime, Res::SpDateTimeChanged, [&] { r.DATETIME = Text79(v.DATETIME.str()); });
    change(ScanChange::Generator, Res::SpGeneratorChanged, [&] { r.GENERATORSET = Text79(v.GENERATORSET.str()); });
    change(ScanChange::Diffractometer, Res::SpDiffractometerChanged, [&] { r.DIFFRTYPE = Text79(v.DIFFRTYPE.str()); });
    change(ScanChange::SlitType, Res::SpSlitTypeChanged, [&] { r.DIVSLITTYPE = v.DIVSLITTYPE; });
    change(ScanChange::AdsLength, Res::SpAdsLengthChanged, [&] { r.IRRADIATEDLENGTH = v.IRRADIATEDLENGTH; });
    change(ScanChange::FdsSize, Res::SpFdsSizeChanged, [&] { r.DIVSLIT = v.DIVSLIT; });
    change(ScanChange::SampleLength, Res::SpSampleLengthChanged, [&] { r.SAMPLELENGTH = v.SAMPLELENGTH; });
    change(ScanChange::ScanType, Res::SpScanTypeChanged, [&] { r.SCANTYPE = Text79(v.SCANTYPE.str()); });
    change(ScanChange::ReceivingSlit, Res::SpReceivingSlitChanged, [&] { r.RECSLIT = v.RECSLIT; });
    change(ScanChange::GonioRadius, Res::SpGonioRadiusChanged, [&] { r.GONIORADIUS = v.GONIORADIUS; });
    change(ScanChange::FocusDistance, Res::SpFocusDistanceChanged, [&] { r.DISTFOCDIVSLIT = v.DISTFOCDIVSLIT; });
    change(ScanChange::Temperature, Res::SpTemperatureChanged, [&] { r.TEMPERATURE = v.TEMPERATURE; });
    change(ScanChange::Anode, Res::SpAnodeChanged, [&] { r.ANODEMATERIAL = v.ANODEMATERIAL; });
    change(ScanChange::Offset, Res::SpOffsetChanged, [&] { r.OFFSET = v.OFFSET; });
    // Goes by the tick alone: a ticked operation makes the description non-empty, and so lets the
    // command run, even if its amount is still neutral, such as a shift of 0.
    const auto operation = [&](bool checked, Res message) {
        if (checked) FDescription += ResText(message) + ";";
    };
    operation(Edits.ShiftPositionChecked, Res::SpPositionShifted);
    operation(Edits.SetMaximumChecked, Res::SpNewMaximumSet);
    operation(Edits.SetMinimumChecked, Res::SpNewMinimumSet);
    operation(Edits.AddCountsChecked, Res::SpCountsAdded);
    operation(Edits.ScaleIntensityChecked, Res::SpIntensityScaled);
    operation(Edits.AddPoissonNoiseChecked, Res::SpNoiseAdded);
    return true;
}

const std::vector<std::string>& AnodeListNames() {
    static const std::vector<std::string> names = {"Copper (Cu)", "Molybdenum (Mo)", "Cobalt (Co)", "Silver (Ag)",
                                                   "Chromium (Cr)", "Iron (Fe)",      "Nickel (Ni)", "Tungsten (W)",
                                                   "Gold (Au)",   "Other"};
    return names;
}

const std::vector<std::string>& LineStyleNames() {
    static const std::vector<std::string> names = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
    return names;
}

// Sorts the counts into bins of width MaximumCount / 399, starting at bin 1; element 0 stays zero.
// With MaximumCount 798 the width is 2, so a count of 5 gives 2.5, cut to 2, plus 1: bin 3. Counts
// beyond bin 400 are left out, and a negative count lands in the bin of its absolute value.
std::array<std::int32_t, 401> CountingStatistics(const TDynamicIntegerarray& Counts, std::int32_t MaximumCount) {
    std::array<std::int32_t, 401> bins{};
    const float width = static_cast<float>(MaximumCount) / 399.0f;
    // A maximum of zero or less gives no usable width; the caller gets all-empty bins instead of a
    // division by zero.
    if (!(width > 0)) return bins;
    for (const std::int32_t c : Counts) {
        const double bin = std::fabs(std::trunc(static_cast<double>(c) / width)) + 1;
        // The range test runs on the double, before the cast to an index, so a huge quotient
        // cannot become a wrong subscript. A full bin stays at INT32_MAX rather than overflowing.
        if (bin <= 400 && bins[static_cast<std::size_t>(bin)] < INT32_MAX) ++bins[static_cast<std::size_t>(bin)];
    }
    return bins;
}

// Returns the tick distance for an axis ending at e. The first limit not below e wins, so the
// table must stay in ascending order. For e = 250 the limit 599 applies and the step is 100,
// giving ticks at 0, 100 and 200.
int CountRateTickStep(std::int32_t e) {
    static constexpr std::array<std::pair<std::int32_t, int>, 12> steps = {{{4, 1},
                                                                           {9, 2},
                                                                           {19, 5},
                                                                           {49, 10},
                                                                           {99, 20},
                                                                           {199, 50},
                                                                           {599, 100},
                                                                           {2999, 500},
                                                                           {4999, 1000},
                                                                           {39999, 5000},
                                                                           {99999, 10000},
                                                                           {499999, 50000}}};
    for (const auto& [limit, step] : steps)
        if (e <= limit) return step;
    return 100000;
}

// Places the chart of CountingStatistics in a W by H area. Divisor zooms into the low counts: the
// count axis ends at MaximumCount / Divisor, and only about the first 399 / Divisor bins are
// drawn. Values below 1 act as 1.
CountingChart CountingChartLayout(int W, int H, const std::array<std::int32_t, 401>& Bins, std::int32_t MaximumCount,
                                  int Divisor) {
    const auto r = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    CountingChart c;
    const int d = std::max(Divisor, 1);
    c.Left = r(W / 9.1);
    c.Top = r(H / 9.6);
    c.Right = r(W / 1.049);
    c.Bottom = r(H / 1.17);
    const int extentX = r(W / 1.185), extentY = r(H / 1.33);
    c.CountMaximum = r(static_cast<double>(MaximumCount) / d);
    const std::int32_t e = c.CountMaximum;
    if (e > 0) {
        const int f = CountRateTickStep(e);
        // Multiplies in double, so large counts do not overflow an int. With W = 1185 the extent
        // is 1000 and Left is 130; for e = 250 the tick at 100 lands at 400 + 130 = 530.
        for (std::int32_t k = 0; k <= e / f; ++k)
            c.CountTicks.push_back({r(static_cast<double>(extentX) * k * f / e) + c.Left, 6, std::to_string(k * f)});
    }
    // The population scale is taken from the drawn bins only, so a tall bin outside the zoomed
    // range does not flatten the rest. Ten percent of headroom is added on top.
    const int last = r(399.0 / d);
    std::int32_t p = 0;
    for (int i = 1; i <= last && i <= 400; ++i) p = std::max(p, Bins[static_cast<std::size_t>(i)]);
    p = r(p * 1.1);
    c.PopulationMaximum = p;
    // With all drawn bins empty there is no scale, and the divisions by p below would fail; the
    // chart keeps only its frame and count ticks.
    if (p == 0) return c;
    // A tick every 50, longer and labelled every 250. For a highest bin of 200, p is 220: ticks at
    // 0, 50, 100, 150 and 200, with only the 0 labelled.
    for (std::int32_t value = 0; value <= p; value += 50) {
        const bool major = value % 250 == 0;
        c.PopulationTicks.push_back({c.Bottom - r(static_cast<double>(extentY) * value / p), major ? 6 : 4,
                                     major ? std::to_string(value) : std::string()});
    }
    for (int i = 1; i <= last && i <= 400; ++i)
        c.Marks.push_back({r(c.Left + static_cast<double>(extentX) * i / (399.0 / d)),
                           c.Bottom - r(static_cast<double>(extentY) * Bins[static_cast<std::size_t>(i)] / p)});
    return c;
}

// A closing semicolon adds no empty part, which suits texts built like FDescription: "a;b;" gives
// two parts. Empty parts in between are kept, so "a;;b" gives three, and an empty text gives none.
std::vector<std::string> SplitParameterText(const std::string& Text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < Text.size()) {
        const std::size_t end = Text.find(';', start);
        if (end == std::string::npos) {
            parts.push_back(Text.substr(start));
            break;
        }
        parts.push_back(Text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// ---- The command ----------------------------------------------------------------------------------------

void DocumentScanList::EditScanParameters(std::int32_t ScanIndex,
                                          const std::function<bool(ScanParametersForm&)>& Show) {
    Document& d = owner_.Doc();
    if (ScanIndex < 0 || ScanIndex > d.LastScanIndex() || d.Busy()) return;
    const bool working = ScanIndex == 0;
    ScanParametersForm form(d.Scans[static_cast<std::size_t>(ScanIndex)], working);
    // Reached before the document is touched: a cancelled dialog or one without changes leaves no
    // undo step and no log line.
    if (!Show || !Show(form) || form.FDescription.empty()) return;

    const auto changed = [&](ScanChange c) { return form.Changed(c); };
    const bool axisToNonTwoTheta =
        changed(ScanChange::ScanAxis) && form.FScanRecord.SCANAXIS >= 3 && form.FScanRecord.SCANAXIS <= 10;
    const bool monochromator = changed(ScanChange::Monochromator);
    const bool stripped = changed(ScanChange::KAlpha2Stripped);
    const bool subtracted = changed(ScanChange::BackgroundSubtracted);
    const bool anode = changed(ScanChange::Anode);
    if (working) {
        // Candidates count only while some are visible, and more edits affect them than affect the
        // peaks: a new anode, a position shift or an axis code from 3 to 10 raises the question
        // for candidates alone.
        const bool candidates = d.Candidates.GetNoOfVisibleCandidates() > 0 &&
                                (axisToNonTwoTheta || monochromator || stripped || subtracted || anode ||
                                 form.Edits.ShiftPositionChecked);
        const bool peaks = d.HasPeaks() && (monochromator || stripped || subtracted);
        if (candidates || peaks) {
            Message question;
            question.kind = MsgKind::Warning;
            question.text = ResText(candidates && peaks ? Res::SpDeleteCandidatesAndPeaks
                                    : candidates        ? Res::SpDeleteCandidates
                                                        : Res::SpDeletePeaks);
            question.buttons = mbOK | mbCancel;
            question.defaultButton = mbOK;
            // Must stay ahead of the undo backup and the write-back; until here only the form's
            // copies have changed.
            if (GetNotifier().Ask(question) != mbOK) return;
        }
    }

    Hourglass wait(owner_.mainWindow_);
    const std::string caption = ResText(Res::SpEditScanParameters);
    // The backup has to be taken before the first change to the document, or undo would restore an
    // already edited state.
    owner_.DoUndoBackUp(caption);
    if (working) owner_.AddHistoryLine(caption + ";" + form.FDescription);
    owner_.AddProcessLogLine(caption + ";");
    d.Modified = true;

    TMeasurementParameter& scan = d.Scans[static_cast<std::size_t>(ScanIndex)];
    // The record goes in before the crop, so that CropScanToRange works on the scan with its new
    // parameters.
    CopyMeasurementParameter(form.FScanRecord, scan);
    if (working) {
        CropScanToRange(scan, *d.PeakTable, form.Edits, true, owner_.Context().Random);
    } else {
        // Another scan's crop and operations leave the document's peaks alone.
        auto scratch = std::make_unique<TPeakTable>();
        CropScanToRange(scan, *scratch, form.Edits, false, owner_.Context().Random);
    }

    if (working) {
        TSearchMatch* sm = owner_.SearchMatch();
        // Candidates are held in two places, the search-match object, which may be absent, and the
        // document; both are emptied together so they cannot disagree.
        const auto clearCandidates = [&] {
            if (sm) sm->ClearCandidates();
            d.Candidates.Clear();
        };
        if (axisToNonTwoTheta) clearCandidates();
        if (monochromator) {
            scan.ICALC.clear();
            d.PeakTable->NOOFPEAKS = 0;
        }
        // Goes further than a monochromator change: the background is dropped too, as it belonged
        // to the counts before stripping or subtraction.
        if (stripped || subtracted) {
            scan.ICALC.clear();
            scan.IBACKGR.clear();
            d.PeakTable->NOOFPEAKS = 0;
            clearCandidates();
        }
        if (anode) clearCandidates();
        // The document's radiation follows the working scan. Wavelengths that already belong to
        // the scan's anode stay, so a user-defined ("Other") anode keeps the wavelengths its file
        // gave; the Ka2/Ka1 ratios change with the monochromatic state only, so editing, say, the
        // comment keeps a ratio the user chose.
        const std::uint8_t code = KnownAnodeOrOther(scan.ANODEMATERIAL);
        if (anode || code != KnownAnodeOrOther(d.Options.RADIATIONTYPE) ||
            code != WavelengthToAnodeMaterial(d.Options.RADIATION)) {
            d.Options.RADIATIONTYPE = code;
            GetAnodeWavelengths(code, owner_.Settings().InstrumentDefaults, d.Options.RADIATION, d.Options.KALPHA2, d.Options.KBETA);
        }
        // Either flag makes the radiation monochromatic. If the scan already has a monochromator
        // and MONOCHROM is set, ticking K-alpha2 stripping as well leaves the combined state true,
        // and the options stay as they are.
        if ((scan.PRIMMONOCHROM || scan.KALPHASTRIPPED) != d.Options.MONOCHROM) MonochromatorFromWorkingScan();
        // Starts at 1, as element 0 is the working scan itself. Only the fields changed in this
        // edit are passed on, so a new axis reaches the whole set, in line with InsertMeasurement
        // refusing scans along another axis.
        for (std::size_t i = 1; i < d.Scans.size(); ++i) {
            if (anode) d.Scans[i].ANODEMATERIAL = scan.ANODEMATERIAL;
            if (changed(ScanChange::ScanAxis)) d.Scans[i].SCANAXIS = scan.SCANAXIS;
            if (changed(ScanChange::StepAxis)) d.Scans[i].SECONDSCANAXIS = scan.SECONDSCANAXIS;
        }
    }
    // From here on the steps run for any edited scan, because the 3D scaling and the views cover
    // all of them. The search-match object is still given the working scan, whichever one was
    // edited.
    d.Rescale3D();
    if (TSearchMatch* sm = owner_.SearchMatch()) sm->ScanOrPeaksChanged(d.Scans[0]);
    owner_.view_.Window().ScansChanged();
    owner_.mainWindow_.UpdatePositionCaptions();
    // A new start or step moves the scan on the isolines grid.
    if (d.Views.MainView == kViewIsolines) owner_.view_.Graphics().SwitchMainView(kViewIsolines);
    owner_.Matching().FillSearchMatchLists(false);
}

}  // namespace qv
