#include "formats/DocumentContent.h"

#include <utility>

namespace qv {

DocumentContent::DocumentContent() : Scans(1), PeakTable(std::make_unique<TPeakTable>()) {
    InitMeasurementParameter(Scans[0]);
    InitOptional(Options);
    InitPeakTable(*PeakTable);
    InitFileInfo(FileInfo);
    InitViewModes(Views);
    ClearPatternList(SearchParameter);
    InitSearchMatchScoreParameters(SearchMatchSwitches);
}

void DocumentContent::TakeFrom(DocumentContent& Other) {
    std::unique_ptr<TPeakTable> table = std::move(PeakTable);
    *this = std::exchange(Other, DocumentContent());
    if (table) {
        *table = *PeakTable;
        PeakTable = std::move(table);
    }
}

}  // namespace qv
