#include "treatments/SorvelActions.h"

namespace qv {

namespace {

const std::vector<TSorvelAction>& Table() {
    static const std::vector<TSorvelAction> table = {
        {"actCorrectBackground", "Treatment", "Determine Background...", "TColPSCorrectBackground", cuTreatment, true,
         "TCorrectBackground", true},
        {"actSubtractBackground", "Treatment", "Subtract Background", "TColPSCorrectBackground", cuNone, false, "", true},
        {"actSearchPeaks", "Treatment", "Search Peaks...", "TColPSPeakSearch", cuTreatment, true, "TPeakSearch", true},
        {"actStripKAlpha2", "Treatment", "Strip K-Alpha2...", "TColPSStripKAlpha2", cuTreatment, true, "TStripKAlpha2",
         true},
        {"actSmoothing", "Treatment", "Smooth...", "TColPSSmoothing", cuTreatment, true, "TSmoothing", true},
        {"actConvertFDSToADS", "Corrections", "Convert FDS to ADS...", "TColPSConvertFDSToADS", cuTreatment, true,
         "TConvertFDSToADS", true},
        {"actConvertADSToFDS", "Corrections", "Convert ADS to FDS...", "TColPSConvertADSToFDS", cuTreatment, true,
         "TConvertADSToFDS", true},
        {"actInterpolatePSDStepSize", "Corrections", "Interpolate Step Size...", "TColPSInterpolatePSDStepSize",
         cuTreatment, true, "TInterpolatePSDStepSize", true},
        {"actCorrectDisplacement", "Corrections", "Correct Displacement...", "TColPSCorrectDisplacement", cuTreatment,
         true, "TCorrectDisplacement", true},
        {"actCorrectSystematicErrors", "Corrections", "Correct Systematic Error...", "TColPSCorrectSystematicError",
         cuTreatment, true, "TCorrectSystematicError", true},
        {"actCorrectOutliers", "Corrections", "Correct Outliers...", "TColPSCorrectOutliers", cuTreatment, true,
         "TCorrectOutliers", true},
        {"actCorrectTempPress", "Corrections", "Correct Temperature/Pressure...", "TColPSCorrectTempPress", cuTreatment,
         true, "TCorrectTempPress", true},
        {"actCorrectBeamOverflow", "Corrections", "Correct Beam Overflow...", "TColPSCorrectBeamOverflow", cuTreatment,
         true, "TCorrectBeamOverflow", true},
        {"actSaveDoc", "File", "Save Document", "TColPSSaveDocAs", cuEdit, false, "", true},
        {"actPrintGraphics", "File", "Print Graphics...", "TColPSPrintGraphicsSettings", cuEdit, false, "", true},
        {"actRestrictions", "ReferencePatterns", "Restrictions...", "TColPSRestrictions", cuEdit, false, "", false},
        {"actLabelPeaks", "Tools", "Label Peaks...", "TColPSLabelPeaks", cuEdit, false, "", true},
        {"actSetUserBatches", "Customize", "Edit User Batches...", "TColPSUserBatch", cuIndirectEdit, false, "", false},
        {"actSearchMatch", "Analysis", "Search-Match...", "TColPSSearchMatch", cuEdit, false, "", true},
        {"actConfigureScanList", "PopupMenuLists", "Configure Scan List...", "TColPSScanList", cuEdit, false, "", false},
        {"actConfigurePeakList", "PopupMenuLists", "Configure Peak List...", "TColPSPeakList", cuEdit, false, "", false},
        {"actConfigurePatternList", "PopupMenuLists", "Configure Pattern List...", "TColPSPatternList", cuEdit, false, "",
         false},
        {"actConfigureAnchorScanList", "PopupMenuLists", "Configure Anchor Scan Data...", "TColPSAnchorScanList", cuEdit,
         false, "", false},
        {"actConfigureCandidateList", "PopupMenuLists", "Configure Candidate List...", "TColPSCandidateList", cuEdit,
         false, "", false},
        {"actReportSettings", "Report", "Edit Report Definition...", "TColPSReportSettings", cuEdit, false, "", false},
        {"actBatchWordReport", "Treatment", "MS Word Report", "TColPSReportSettings", cuNone, false, "", true},
        {"actBatchRichTextReport", "Treatment", "Rich Text Report", "TColPSReportSettings", cuNone, false, "", true},
    };
    return table;
}

}  // namespace

ActionDescriptor TSorvelAction::Descriptor() const {
    ActionDescriptor d;
    d.Name = Name;
    d.Caption = Caption;
    d.ColPSName = ColPSName;
    d.ColPSUsage = ColPSUsage;
    d.IsTreatment = IsTreatment;
    d.TreatmentName = TreatmentName;
    d.UseInBatch = UseInBatch;
    return d;
}

std::span<const TSorvelAction> SorvelActions() { return Table(); }

std::vector<ActionDescriptor> SorvelActionDescriptors() {
    std::vector<ActionDescriptor> descriptors;
    for (const TSorvelAction& action : Table()) descriptors.push_back(action.Descriptor());
    return descriptors;
}

const TSorvelAction* FindSorvelAction(std::string_view Name) {
    for (const TSorvelAction& action : Table())
        if (action.Name == Name) return &action;
    return nullptr;
}

}  // namespace qv
