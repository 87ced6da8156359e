#pragma once
// Stored sets, documents and report inputs for the report tests, in a settings folder of their
// own.
#include <memory>
#include <string>
#include <vector>

#include "common/TempConfig.h"
#include "core/UserSettings.h"
#include "core/Candidates.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "document/DocumentReports.h"
#include "params/ListLayouts.h"
#include "params/PrintGraphicsSettings.h"
#include "params/ReportSettingsSet.h"
#include "params/SaveDocAsSet.h"

namespace qv::test {

// Stores Set in its collection under the user settings.
template <class Collection, class Set>
void Store(std::unique_ptr<Set> set) {
    auto sets = CollectionClassOf<Collection>().Create(UserRegistry(), GetUserSettings());
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    sets->Save(UserRegistry());
}

// A definition Name with the given items (action, set, bookmark), save on with save-as set
// SaveAs, print and show as given.
inline void StoreDefinition(const std::string& Name, const std::vector<TReportItem>& Items, const std::string& SaveAs = "Default",
                            bool Show = false, bool Print = false, bool Save = true, const std::string& Template = "") {
    auto d = std::make_unique<TPSReportSettings>(GetUserSettings().PathToSystemFiles);
    d->Name = Name;
    d->SetReportItemCount(static_cast<int>(Items.size()));
    for (std::size_t i = 0; i < Items.size(); ++i) d->SetReportItem(static_cast<int>(i), Items[i]);
    d->SaveAsSetName = SaveAs;
    d->Show = Show;
    d->Print = Print;
    d->Save = Save;
    d->Template = Template;
    Store<TColPSReportSettings>(std::move(d));
}

// A save-as set writing into Folder (empty: the file-open folder) under the name type.
inline void StoreSaveAs(const std::string& Name, const std::string& Folder, EnmFileNameType Type = fnCopyFromAnchor,
                        EnmOverwriteBehaviour Overwrite = obAddSerialNumber, const std::string& FileName = "") {
    auto s = std::make_unique<TPSSaveDocAs>();
    s->Name = Name;
    s->UseFileOpenFolder = Folder.empty();
    s->SaveFolder = Folder;
    s->FileNameType = Type;
    s->OverwriteBehaviour = Overwrite;
    s->FileName = FileName;
    Store<TColPSSaveDocAs>(std::move(s));
}

// A working scan of N points at 2-theta 10 + 0.02 i, named FileName.
inline TMeasurementParameter WorkingScan(const std::string& FileName, int N = 5) {
    TMeasurementParameter s;
    InitMeasurementParameter(s, GetUserSettings());
    s.SCANNAME = FileName;
    s.IOBS.assign(static_cast<std::size_t>(N), 100);
    s.STARTPOSITION = s.STARTPOSITIONORG = 10;
    s.STEP = 0.02f;
    s.ENDPOSITION = s.ENDPOSITIONORG = 10 + 0.02f * static_cast<float>(N - 1);
    s.NOOFDATAPOINTS = s.NOOFDATAPOINTSORG = N;
    s.SCANSTEPTIME = 1;
    s.SCANAXIS = 0;
    return s;
}

// Inputs of a document with one working scan and Peaks peaks (positions 20 + i, heights 10 i).
struct ReportDocument {
    TMeasurementParameterarray Scans{WorkingScan("/data/quartz.rd")};
    TPeakTable Peaks{};
    TDynamicStringarray History;
    TColCandidate Candidates;

    explicit ReportDocument(int NumberOfPeaks = 0) {
        InitPeakTable(Peaks, GetUserSettings());
        Peaks.NOOFPEAKS = NumberOfPeaks;
        for (int i = 1; i <= NumberOfPeaks; ++i) {
            Peaks.TWOTHETA[i] = 20.0f + static_cast<float>(i);
            Peaks.PEAKHEIGHT[i] = 10.0f * static_cast<float>(i);
            Peaks.FWHM[i] = 0.1f;
        }
    }

    ReportInput Input(const std::string& Definition, bool Batch = false,
                      const SettingsStore& Store = UserRegistry()) const {
        ReportInput in(Store, GetUserSettings());
        in.Scans.resize(Scans.size());
        for (std::size_t k = 0; k < Scans.size(); ++k) CopyMeasurementParameter(Scans[k], in.Scans[k]);
        in.PeakTable = std::make_unique<TPeakTable>(Peaks);
        in.KAlpha1 = 1.5406f;
        in.KAlpha2 = 1.5444f;
        in.KA2KA1Ratio = 0.5f;
        in.History = &History;
        in.SettingsName = Definition;
        in.Candidates = &Candidates;
        in.BatchMode = Batch;
        in.BatchName = Batch ? "Nightly" : "";
        return in;
    }
};

}  // namespace qv::test
