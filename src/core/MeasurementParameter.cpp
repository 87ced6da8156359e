#include "core/MeasurementParameter.h"

#include "core/Anodes.h"
#include "core/UserSettings.h"

namespace qv {

void InitMeasurementParameter(TMeasurementParameter& scan, const TUserSettings& settings) {
    InitMeasurementParameter(scan, settings.InstrumentDefaults, settings.GetWheelColor(0));
}

void InitMeasurementParameter(TMeasurementParameter& scan, const TInstrumentDefaults& defaults,
                              std::int32_t lineColor) {
    // A record is reused for the next file: clear everything first, so no position, step,
    // statistic or array of the previous scan survives into the new one.
    scan = TMeasurementParameter{};

    scan.NOOFADDITIONALSCANS = 0;  // one scan: no further ones
    scan.DIFFRNUMBER = -1;
    scan.SCANVISIBLE = true;
    scan.LINESTYLE = 0;  // solid
    scan.DIVSLIT = defaults.DivergenceSlitSizeDegree;
    scan.RECSLIT = defaults.ReceivingSlitSize;
    scan.SCANSTEPTIME = defaults.TimePerStep;
    // The temperature the system assumes for a file that gives none; readers replace it by the
    // file's own.
    scan.TEMPERATURE = defaults.MeasurementTemperature;
    scan.GONIORADIUS = defaults.GoniometerRadius;
    scan.DISTFOCDIVSLIT = defaults.DistanceFocusDivergenceSlit;
    scan.DIVSLITTYPE = static_cast<std::uint8_t>(defaults.DivergenceSlitType);
    scan.IRRADIATEDLENGTH = defaults.IrradiatedSampleLength;
    scan.SAMPLELENGTH = defaults.SampleLength;
    scan.ANODEMATERIAL = WavelengthToAnodeMaterial(defaults.KAlpha1Wavelength);
    scan.PRIMMONOCHROM = defaults.MonochromRadiation;
    scan.SCANAXIS = defaults.ScanAxis;
    scan.MPLINECOLOR = lineColor;
    scan.FILLCOLOR = 0xFFFF00;  // aqua
    scan.SECONDSCANAXIS = 12;   // none
    scan.PHDUPPER = 0;
    scan.PHDLOWER = 0;
    scan.PSDLENGTH = 2.0f;
    scan.PSDMODE = 2;  // none
    scan.RAWDATAORG = 0;
}

void CopyMeasurementParameter(const TMeasurementParameter& source, TMeasurementParameter& dest) {
    if (&source == &dest) return;
    // Every member is a value: arrays and texts are copied, never shared, and dest's previous
    // arrays are released by the assignment.
    dest = source;
}

}  // namespace qv
