#pragma once
// The content of a document: the records one document window owns and a document file holds.
// A file is read into it (StagingDocument.h), a document window owns one (document/Document.h)
// and takes a read one over whole when it opens a file.
#include <memory>

#include "core/Candidates.h"
#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/UserSettings.h"
#include "params/LabelPeaksSet.h"

namespace qv {

// Scans holds at least the working scan (element 0); a file of several scans (Bruker .RAW
// ranges, XML measurements, appended .IDF scans, documents) fills further elements, and
// NOOFADDITIONALSCANS of the working scan always counts them. The peak table is large (4096
// entries per field), so it lives on the heap.
struct DocumentContent {
    // One default scan (NOOFADDITIONALSCANS 0), default options, an empty peak table, cleared
    // file information, lettering, view modes, switches, accepted patterns (2-theta range 0..90)
    // and candidates; no label-peaks set. The defaults those take from settings are the ones of
    // Settings (the factory's without them).
    DocumentContent();
    explicit DocumentContent(const TUserSettings& Settings);
    DocumentContent(DocumentContent&&) = default;
    DocumentContent& operator=(DocumentContent&&) = default;

    // Takes Other's records over whole and leaves Other as a new content. The peak table keeps
    // its place (a search-match driver refers to it): Other's entries are copied into it.
    void TakeFrom(DocumentContent& Other);

    TMeasurementParameterarray Scans;
    TOptional Options;
    std::unique_ptr<TPeakTable> PeakTable;
    TFileInfo FileInfo;
    TLettering Lettering;
    ViewModes Views;
    TSearchParameter SearchParameter;
    TSearchMatchScoreParameters SearchMatchSwitches;
    TColCandidate Candidates;
    std::unique_ptr<TPSLabelPeaks> LabelPeaksSet;
};

}  // namespace qv
