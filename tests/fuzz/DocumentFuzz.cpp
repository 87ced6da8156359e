// ImportCAF: the document file. Its records are replaced only when the whole file was read.
#include <memory>

#include "FuzzSupport.h"
#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/ReferenceResolver.h"
#include "core/UserSettings.h"
#include "formats/DocumentFile.h"
#include "params/LabelPeaksSet.h"
#include "refdb/Candidates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    TPeakTable* const peaks = &fuzz::ClearedPeakTable();
    TMeasurementParameterarray scans(1);
    InitMeasurementParameter(scans[0], GetUserSettings());
    scans[0].SCANNAME = fuzz::WriteInput(fuzz::Input(data, size), ".CAF");
    TOptional options;
    InitOptional(options, GetUserSettings());
    TLettering lettering;
    ViewModes views;
    InitViewModes(views);
    TSearchParameter search;
    TSearchMatchScoreParameters score;
    InitSearchMatchScoreParameters(score);
    TColCandidate candidates;
    TFileInfo info;
    InitFileInfo(info);
    std::unique_ptr<TPSLabelPeaks> labels;
    std::int32_t status = -1;
    NoReferenceDatabase resolver(GetUserSettings().DatabasePath);
    ImportCAF(*peaks, scans, options, lettering, views, search, score, candidates, info, labels, status, resolver);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    QV_FUZZ_CHECK(!scans.empty());
    if (status != kStatusOK) {
        QV_FUZZ_CHECK(scans.size() == 1 && scans[0].IOBS.empty() && peaks->NOOFPEAKS == 0);
        return 0;
    }
    for (const TMeasurementParameter& scan : scans) fuzz::CheckScanConsistent(scan);
    fuzz::CheckPeaksConsistent(*peaks);
    return 0;
}
