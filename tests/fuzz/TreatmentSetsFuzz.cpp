// The stored parameter sets of the treatments, run as a user-batch step runs them. The first byte
// picks the treatment (its index among the registered treatments; the next bit above it, an
// automatic divergence slit instead of a fixed one), the rest up to the first line end (or NUL) is the
// value text of the treatment's stored set "Fuzz". The batch runner reads the set from the
// settings store, fills the treatment from a small scan with peaks, background, calculated
// profile and ESD, runs it and writes its results back. A set it refuses, a step that is not
// executed and a message are normal; the scan and peak table it leaves must stay consistent.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/WorkContext.h"
#include "numerics/SingleMath.h"
#include "treatments/BatchManager.h"
#include "treatments/StandardSets.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"

namespace {

using namespace qv;

constexpr int kPoints = 96;
constexpr float kStart = 20.0f;
constexpr float kStep = 0.05f;

// Two peaks on a sloping background, with alternating noise, and what a fit would have left
// beside them.
TMeasurementParameter SmallScan(const TUserSettings& settings, bool automaticSlit) {
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, settings);
    scan.STARTPOSITION = scan.STARTPOSITIONORG = kStart;
    scan.STEP = kStep;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = kStart + kStep * (kPoints - 1);
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = kPoints;
    scan.SCANAXIS = 1;
    scan.SCANSTEPTIME = 1;
    scan.GONIORADIUS = 240;
    scan.DISTFOCDIVSLIT = 100;
    scan.DIVSLIT = 1;
    scan.DIVSLITTYPE = automaticSlit ? 1 : 0;
    scan.IRRADIATEDLENGTH = automaticSlit ? 10 : 0;
    for (int i = 0; i < kPoints; ++i) {
        const double background = 200 - i;
        const double peaks = 3000 * std::exp(-std::pow((i - 30) / 2.5, 2)) + 800 * std::exp(-std::pow((i - 70) / 3.0, 2));
        const auto count = static_cast<std::int32_t>(background + peaks + (i % 2 ? 15 : -15));
        scan.IOBS.push_back(count);
        scan.IOBSESD.push_back(std::sqrt(static_cast<float>(count)));
        scan.IBACKGR.push_back(static_cast<std::int32_t>(background));
        scan.ICALC.push_back(static_cast<std::int32_t>(background + peaks));
    }
    return scan;
}

void AddPeaks(TPeakTable& table) {
    const float positions[2] = {kStart + 30 * kStep, kStart + 70 * kStep};
    const float heights[2] = {3000, 800};
    for (int i = 1; i <= 2; ++i) {
        table.TWOTHETA[i] = positions[i - 1];
        table.PEAKHEIGHT[i] = heights[i - 1];
        table.PEAKBACKGR[i] = 170;
        table.INCLUDED[i] = true;
        table.ALPHA2[i] = 1;
    }
    table.NOOFPEAKS = 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    static const bool registered = [] {
        RegisterTreatmentClasses();
        return true;
    }();
    (void)registered;
    if (size == 0) return 0;
    const int kinds = TTreatment::TreatmentClassCount();
    const TTreatmentClass* kind = TTreatment::TreatmentClassAt(data[0] % kinds);
    const bool automaticSlit = (data[0] / kinds) % 2 == 1;
    std::string_view values = fuzz::Input(data + 1, size - 1);
    // What one line of a settings file can hold: no line end, no NUL.
    values = values.substr(0, values.find_first_of(std::string_view("\r\n\0", 3)));

    TUserSettings settings;
    SettingsStore store;  // in memory: nothing is written to disk
    SilentNotifier notifier;
    RandomSource random;
    const WorkContext context{settings, store, notifier, random};
    // The calibration sets a fresh installation has, which the correction's sets name.
    WritePredefinedCalibrationSets(store);
    const std::string section = kind->Create(context)->FobjColParameterSet->ClassName();
    store.WriteString(section, "Fuzz", std::string(values));

    TOptional options;
    InitOptional(options, settings);
    TPeakTable& peaks = fuzz::ClearedPeakTable();
    AddPeaks(peaks);
    TBatchManager batch(context);
    batch.SetScanCount(1);
    batch.FudtScans[0] = SmallScan(settings, automaticSlit);
    batch.FOptions = &options;
    batch.FPeakTable = &peaks;
    batch.RunBatchTreatment(kind->ClassName(), "Fuzz");
    fuzz::CheckScanConsistent(batch.FudtScans[0]);
    fuzz::CheckPeaksConsistent(peaks);
    return 0;
}
