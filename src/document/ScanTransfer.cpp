#include "document/ScanTransfer.h"

#include "core/Anodes.h"
#include "core/CalibrationSets.h"
#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/GraphicsCoordinates.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "document/SaveAsTypes.h"
#include "numerics/GridResampling.h"

namespace qv {

namespace {

// A scan that becomes the working scan of an empty document gives the document its radiation: a
// new document made for a scan from another one starts from the template, whose anode and
// monochromator need not be the scan's. Wavelengths that already belong to the scan's anode
// (user-defined ones included) stay as they are.
void RadiationFromWorkingScan(const TMeasurementParameter& Scan, const TInstrumentDefaults& Defaults, TOptional& Options) {
    const std::uint8_t anode = KnownAnodeOrOther(Scan.ANODEMATERIAL);
    if (anode != KnownAnodeOrOther(Options.RADIATIONTYPE) || anode != WavelengthToAnodeMaterial(Options.RADIATION)) {
        Options.RADIATIONTYPE = anode;
        GetAnodeWavelengths(anode, Defaults, Options.RADIATION, Options.KALPHA2, Options.KBETA);
    }
    const bool monochromatic = Scan.PRIMMONOCHROM || Scan.KALPHASTRIPPED;
    if (monochromatic == Options.MONOCHROM) return;
    Options.MONOCHROM = monochromatic;
    Options.KA2KA1RATIO = Options.STARTA2A1 = monochromatic ? 0.0f : Defaults.KAlpha2KAlpha1Ratio;
}

}  // namespace

bool AppendScan(DocumentController& Controller, const TMeasurementParameter& Scan) {
    Document& doc = Controller.Doc();
    const TMeasurementParameter& work = doc.Scans[0];
    const bool empty = work.IOBS.empty();
    if (!empty && work.SCANAXIS != Scan.SCANAXIS) {
        ShowWarning(Controller.Context().Notify, ResText(Res::ScanAxesDiffer));
        return false;
    }
    TMeasurementParameter s;
    CopyMeasurementParameter(Scan, s);
    std::string conversionLog;
    if (!empty && s.ANODEMATERIAL != work.ANODEMATERIAL) {
        const std::string conversion = ResText(Res::GridWavelengthConversion);
        try {
            const std::string params = conversion + ";" + AnodeMeterialToName(s.ANODEMATERIAL) + " " +
                                       ResText(Res::CountsRangeTo) + " " + AnodeMeterialToName(work.ANODEMATERIAL) + ";";
            // The converted scan takes the working scan's step: a step the grid cannot take is
            // refused in plain words before anything is resampled.
            CheckGridSteps(s.STEP, work.STEP);
            CombineScansOnGrid(work, s, s, false, true, TCalibrationSet{}, kGridWavelength, 0.0f, doc.Options.RADIATION,
                               Controller.Settings().InstrumentDefaults, Controller.Context().Notify);
            s.CREATEPARAMS = AppendModificationStamp(params, true, Controller.Settings());
        } catch (const std::exception& e) {
            ShowError(Controller.Context().Notify, e.what());
            return false;
        }
        conversionLog = conversion + ";";
    }
    if (!conversionLog.empty()) Controller.AddProcessLogLine(conversionLog);
    const std::string insert = ResText(Res::InsertMeasurement);
    const std::string key = ResText(Res::ScanNameKey);
    const std::string name = FileNameOnly(s.SCANNAME);
    // The scan takes this document's colours as an inserted file does: the first wheel colour as
    // the working scan, else the wheel colour after the last scan's.
    if (empty) {
        doc.Scans.resize(1);
        CopyMeasurementParameter(s, doc.Scans[0]);
        doc.Scans[0].NOOFADDITIONALSCANS = 0;
        doc.Scans[0].MPLINECOLOR = Controller.Settings().GetWheelColor(0);
        RadiationFromWorkingScan(doc.Scans[0], Controller.Settings().InstrumentDefaults, doc.Options);
    } else {
        const std::int32_t previousColor = doc.Scans.back().MPLINECOLOR;
        doc.Scans.emplace_back();
        CopyMeasurementParameter(s, doc.Scans.back());
        doc.Scans[0].NOOFADDITIONALSCANS = doc.LastScanIndex();
        doc.Scans.back().MPLINECOLOR = NextWheelColor(previousColor, Controller.Settings());
    }
    doc.Scans.back().FILLCOLOR = doc.Options.D3FILLCOLOR;
    Controller.AddProcessLogLine(insert + ";" + key + " = " + name + ";");
    doc.Modified = true;
    if (empty) Controller.AddHistoryLine(insert + ";" + key + " = \"" + FileNameOnly(doc.Scans[0].SCANNAME) + "\";");
    else doc.Rescale3D();
    return true;
}

bool RefuseInsertion(const std::string& FileName) {
    const std::string ext = UpperCase(ExtensionOf(FileName));
    if (ext != ".IDF" && ext != ".CAF" && ext != ".UDI" && ext != ".DI" && ext != ".CLT") return false;
    ShowWarning(ResText(Res::InsertRefused));
    return true;
}

bool AdoptPeaksAndScan(DocumentController& Controller, const TPeakTable& Peaks, const TMeasurementParameter& Scan) {
    Document& doc = Controller.Doc();
    *doc.PeakTable = Peaks;
    const bool empty = doc.Scans[0].IOBS.empty();
    if (!AppendScan(Controller, Scan)) return false;
    // The new document is the scan it took ("New Document"): its window says so, as its save
    // question and an undo do, not the name it was made with.
    if (empty) {
        doc.Caption = doc.Scans[0].SCANNAME;
        Controller.Views().Window().SetCaption(doc.Caption);
    }
    return true;
}

std::pair<std::string, std::string> PositionCaptions(std::uint8_t ScanAxis, int AngleDisplay, int AngleDisplay2) {
    const std::string axisCaption = ScanAxisCaption(ScanAxis, acPos);
    const auto caption = [&](int display) {
        if (!IsTwoThetaAxis(ScanAxis)) return axisCaption;
        switch (display) {
            case 1: return ResText(Res::AngleDisplayTheta);
            case 3: return ResText(Res::AngleDisplay4Theta);
            case 4: return ResText(Res::AngleDisplaySin2);
            case 5: return ResText(Res::AngleDisplayD);
            default: return axisCaption;
        }
    };
    return {caption(AngleDisplay), caption(AngleDisplay2)};
}

std::vector<std::string> PositionReadoutCaptions() {
    std::vector<std::string> captions;
    for (int axis = 0; axis < kScanAxisCount; ++axis)
        if (std::string c = ScanAxisCaption(axis, acPos); !c.empty()) captions.push_back(std::move(c));
    for (Res r : {Res::AngleDisplayTheta, Res::AngleDisplay4Theta, Res::AngleDisplaySin2, Res::AngleDisplayD})
        captions.push_back(ResText(r));
    return captions;
}

}  // namespace qv
