#pragma once
// What a document gives its search-match driver, for the driver tests: Cu Kα options, a peak
// table, the search switches and the accepted-pattern list; and the storing of a set in the
// user's search-match collection.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/UserSettings.h"
#include "core/PeakTable.h"
#include "refdb/ReferencePattern.h"
#include "refdb/SearchMatch.h"

namespace qv::test {

struct SearchMatchDocument {
    SearchMatchDocument() {
        InitOptional(options, GetUserSettings());
        options.RADIATION = 1.540598f;
        options.KALPHA2 = 1.544426f;
        options.KA2KA1RATIO = 0.5f;
    }
    // Links the driver to this document and to Database.
    void Wire(TSearchMatch& Driver, TReferenceDatabase* Database) {
        Driver.Database = Database;
        Driver.Options = &options;
        Driver.PeakTable = &peaks;
        Driver.SearchOptions = &switches;
        Driver.PatternList = &accepted;
    }
    // An included Kα1 peak.
    void AddPeak(float TwoTheta, float Height, float Fwhm = 0.1f) {
        const std::int32_t n = ++peaks.NOOFPEAKS;
        peaks.TWOTHETA[n] = TwoTheta;
        peaks.PEAKHEIGHT[n] = Height;
        peaks.FWHM[n] = Fwhm;
        peaks.ALPHA2[n] = 1;
        peaks.INCLUDED[n] = true;
    }
    std::vector<std::string> AcceptedCodes() const {
        std::vector<std::string> codes;
        for (const auto& item : accepted.Patterns) codes.push_back(item.Pattern->GetReferenceCode());
        return codes;
    }

    TOptional options;
    TPeakTable peaks;
    TSearchMatchScoreParameters switches;
    TSearchParameter accepted;
};

// Writes down what a driver tells it, hands it to the hooks and then to Next (a document's own
// observer, when it stands between a driver and its document). Progress goes to `progress`, the
// rest to `events`: "prepare", "start <step>", "end <step>", "done", "failed", "closed" (steps:
// "apply", "restrictions", "search", "match", "candidates", "accepted", "explained").
struct RecordingObserver : SearchMatchObserver {
    void Prepare(TSearchMatch& Sender) override {
        events.push_back("prepare");
        if (Prepared) Prepared(Sender);
        if (Next) Next->Prepare(Sender);
    }
    void StepStarted(TSearchMatch& Sender, Step Which) override {
        events.push_back("start " + Name(Which));
        if (Next) Next->StepStarted(Sender, Which);
        if (Started) Started(Sender, Which);
    }
    void StepDone(TSearchMatch& Sender, Step Which) override {
        events.push_back("end " + Name(Which));
        if (Next) Next->StepDone(Sender, Which);
    }
    void Progress(TSearchMatch& Sender, float Percent) override {
        progress.push_back(Percent);
        if (Progressed) Progressed(Sender, Percent);
        if (Next) Next->Progress(Sender, Percent);
    }
    void RunDone(TSearchMatch& Sender) override {
        events.push_back("done");
        if (Next) Next->RunDone(Sender);
    }
    void RunFailed(TSearchMatch& Sender) override {
        events.push_back("failed");
        if (Next) Next->RunFailed(Sender);
    }
    void DialogClosed(TSearchMatch& Sender) override {
        events.push_back("closed");
        if (Closed) Closed(Sender);
        if (Next) Next->DialogClosed(Sender);
    }
    static std::string Name(Step Which) {
        static const char* const names[] = {"apply", "restrictions", "search", "match", "candidates", "accepted", "explained"};
        return names[static_cast<int>(Which)];
    }
    std::vector<std::string> events;
    std::vector<float> progress;
    SearchMatchObserver* Next = nullptr;
    std::function<void(TSearchMatch&)> Prepared;
    // After Next has heard the start of the step.
    std::function<void(TSearchMatch&, Step)> Started;
    std::function<void(TSearchMatch&, float)> Progressed;
    // Before Next hears the close.
    std::function<void(TSearchMatch&)> Closed;
};

// Stores a set named Name, as Configure leaves it, with the user's search-match sets.
inline void StoreSearchMatchSet(const std::string& Name, const std::function<void(TPSSearchMatch&)>& Configure) {
    auto set = std::make_unique<TPSSearchMatch>();
    set->Name = Name;
    Configure(*set);
    auto sets = TColPSSearchMatch::Create(UserRegistry());
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    sets->Save(UserRegistry());
}

}  // namespace qv::test
