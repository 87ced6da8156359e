#include "params/ListLayouts.h"

namespace qv {

TPSPeakList::TPSPeakList() {
    SetDefaultColumns({peAngle, peHeightCTS, peFwhm, peDSpacing, peRelIntensity});
    MaxRowsMode = false;
    MaxRows = 100;
}

TPSScanList::TPSScanList() {
    SetDefaultColumns({seVisible, seFileName, seStartAngle, seEndAngle, seStepSize, seDateTime});
}

TPSPatternList::TPSPatternList() {
    SetDefaultColumns({leVisible, leRefCode, leScore, leCompoundName, leDisplacement, leScaleFactor, leChemFormula});
    MaxRowsMode = true;
    MaxRows = 30;
}

TPSAnchorScanList::TPSAnchorScanList() {
    SetDefaultColumns({aeAngle, aeIobsCTS, aeIcalcCTS, aeIbackCTS});
    MaxRowsMode = true;
    MaxRows = 200;
}

TPSCandidateList::TPSCandidateList() {
    SetDefaultColumns({ceRefCode, ceScore, ceCompoundName, ceDisplacement, ceScaleFactor, ceTotalPeaks, ceMatchedPeaks,
                       ceNewMatchedPeaks, ceStrongUnmatchedPeaks, ceChemFormula});
    MaxRowsMode = true;
    MaxRows = 50;
}

int TPSCandidateList::ReadOwnFields(const ValueFields& fields) {
    ListLayoutSetWithMaxRows::ReadOwnFields(fields);
    SortEntry = ToEntry(fields.Integer(7));
    SortAscending = fields.Boolean(8);
    return 9;
}

void TPSCandidateList::AppendOwnFields(std::string& text) const {
    ListLayoutSetWithMaxRows::AppendOwnFields(text);
    AppendIntField(text, SortEntry);
    AppendBoolField(text, SortAscending);
}

std::string TPSCandidateList::OwnInfo() const {
    return ListLayoutSetWithMaxRows::OwnInfo() + ResText(Res::SortColumn) + " = " + CandidateListEntryName(SortEntry) +
           ";" + ResText(Res::SortDirection) + " = " +
           ResText(SortAscending ? Res::SortAscending : Res::SortDescending) + ";";
}

}  // namespace qv
