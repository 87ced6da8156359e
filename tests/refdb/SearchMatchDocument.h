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

// Stores a set named Name, as Configure leaves it, with the user's search-match sets.
inline void StoreSearchMatchSet(const std::string& Name, const std::function<void(TPSSearchMatch&)>& Configure) {
    auto set = std::make_unique<TPSSearchMatch>();
    set->Name = Name;
    Configure(*set);
    auto sets = TColPSSearchMatch::Create();
    sets->StoreParameterSet(std::move(set));
    sets->SaveToRegistry();
}

}  // namespace qv::test
