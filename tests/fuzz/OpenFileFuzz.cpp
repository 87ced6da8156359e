// OpenFile, the open-any-file dispatch: the first byte of the input picks the extension, the
// rest is the file. Every reader of the dispatch is reached, with the content checks of the
// shared extensions and the checks the opener runs after a reader.
#include <functional>
#include <iterator>
#include <memory>

#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "formats/OpenFile.h"
#include "formats/StagingDocument.h"

namespace {

constexpr const char* kExtensions[] = {
    ".RD",  ".SD",  ".FP",  ".DI",  ".UDF", ".UDI", ".LIS", ".PD3",   ".MDI", ".RAW", ".LST", ".UXD",
    ".ASC", ".DFA", ".UDS", ".DAT", ".LHP", ".RFL", ".PRO", ".JDX",   ".JCP", ".XRD", ".CIF", ".IDF",
    ".XRDML", ".lnk", ".CAF", ".txt",
};

// The members of a staging document, in its order: a member added to it changes its size, so
// that RenewStaging below cannot silently leave the new one out.
struct StagingMembers {
    qv::TMeasurementParameterarray Scans;
    qv::TOptional Options;
    std::unique_ptr<qv::TPeakTable> Peaks;
    qv::TFileInfo FileInfo;
    qv::TLettering Lettering;
    qv::ViewModes Views;
    qv::TSearchParameter Patterns;
    qv::TSearchMatchScoreParameters Switches;
    qv::TColCandidate Candidates;
    std::unique_ptr<qv::TPSLabelPeaks> LabelPeaks;
    bool PeaksUsed = false;
    qv::TemplateCache Template;
    qv::ReferenceResolver* Resolver = nullptr;
};
static_assert(sizeof(StagingMembers) == sizeof(qv::StagingDocument), "RenewStaging misses a member");

// Gives Staging the state of Fresh, a staging document as made: as good as a new one for each
// input, without a new peak table (a megabyte of fresh pages) each time.
void RenewStaging(qv::StagingDocument& Staging, const qv::StagingDocument& Fresh) {
    Staging.Scans = Fresh.Scans;
    Staging.Options = Fresh.Options;
    *Staging.PeakTable = *Fresh.PeakTable;
    Staging.FileInfo = Fresh.FileInfo;
    Staging.Lettering = Fresh.Lettering;
    Staging.Views = Fresh.Views;
    Staging.SearchMatchSwitches = Fresh.SearchMatchSwitches;
    // Left as constructed by a new staging document (and not copyable).
    QV_FUZZ_CHECK(Fresh.SearchParameter.Patterns.empty() && Fresh.Candidates.GetNoOfCandidates() == 0 && !Fresh.LabelPeaksSet);
    Staging.SearchParameter = {};
    Staging.Candidates = {};
    Staging.LabelPeaksSet.reset();
    Staging.PeaksUsed = Fresh.PeaksUsed;
    Staging.Template = Fresh.Template;
    Staging.Resolver = Fresh.Resolver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    if (size == 0) return 0;
    const char* extension = kExtensions[data[0] % std::size(kExtensions)];
    const std::string path = fuzz::WriteInput(fuzz::Input(data + 1, size - 1), extension);
    static const TOptional active = [] {
        TOptional o;
        InitOptional(o, GetUserSettings());
        return o;
    }();
    static const StagingDocument fresh;
    static StagingDocument staging;
    RenewStaging(staging, fresh);
    const std::int32_t status = OpenFile(path, staging, GetUserSettings(), &active);
    QV_FUZZ_CHECK(fuzz::IsReaderStatus(status));
    QV_FUZZ_CHECK(!staging.Scans.empty());
    QV_FUZZ_CHECK(staging.Scans[0].NOOFADDITIONALSCANS == static_cast<std::int32_t>(staging.Scans.size()) - 1);
    if (status != kStatusOK) {
        QV_FUZZ_CHECK(staging.Scans.size() == 1 && staging.Scans[0].IOBS.empty() && staging.PeakTable->NOOFPEAKS == 0);
        return 0;
    }
    for (const TMeasurementParameter& scan : staging.Scans) fuzz::CheckScanConsistent(scan);
    fuzz::CheckPeaksConsistent(*staging.PeakTable);
    return 0;
}
