#include "formats/DocumentContent.h"

#include <utility>

#include "core/SettingsStore.h"

namespace qv {

namespace {

// The settings of a fresh installation: every key at its default. Made once: every open leaves
// a new content behind in the staging document.
const TUserSettings& FactorySettings() {
    static const TUserSettings settings = [] {
        TUserSettings made;
        SettingsStore none;
        made.ReadFrom(none, false);
        return made;
    }();
    return settings;
}

}  // namespace

DocumentContent::DocumentContent() : DocumentContent(FactorySettings()) {}

DocumentContent::DocumentContent(const TUserSettings& Settings) : Scans(1), PeakTable(std::make_unique<TPeakTable>()) {
    InitMeasurementParameter(Scans[0], Settings);
    InitOptional(Options, Settings);
    InitPeakTable(*PeakTable, Settings);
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
