#pragma once
// The options of a search-match run as a parameter set. TPSSearchMatch holds one set: which
// data the engine scores, how the reference patterns are restricted (none, a restriction set, a
// subset file of reference codes), the scoring switches, a known 2θ shift and the limits of the
// automatic identification. TColPSSearchMatch is its collection (section "TColPSSearchMatch").
//
// Value text after time and editor: AllowPatternShift; AutoResidue; DataSource (0..2);
// DemoteUnmatchedStrong; MultiPhase; RestrictionSetName (only for restriction type 1, else
// empty); RestrictionType (0..2); SubsetName (only for type 2, else empty); MatchIntensity;
// TwoThetaShift; Identify; MaxAccepted; MinimumScore; MinNewLinesPerTotal; SearchDepth;
// MinNewLines; MinimumScaleFactor.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Enums.h"
#include "core/StringUtil.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "refdb/Restrictions.h"

namespace qv {

class TPSSearchMatch final : public TParameterSet {
public:
    // The set "Default".
    TPSSearchMatch() = default;

    // The guarded loader: a value text that does not read (a data source or restriction type
    // outside 0..2 among others) shows "Error during load of Search-Match Parameter Set.
    // Search-Match Parameter Set reset to default." and gives the default set named "Default".
    static std::unique_ptr<TPSSearchMatch> CreateFromString(const std::string& Name, const std::string& ValueText);
    // The loader without the guard.
    static std::unique_ptr<TPSSearchMatch> ReadFromString(const std::string& Name, const std::string& ValueText);
    // "Search-Match Parameter Set".
    static std::string KindText();

    // A restriction type or data source outside 0..2 raises the conversion error of its kind;
    // GetParameterValues raises "TPSSearchMatch.GetParameterValues: Unknown restriction type."
    // for the former. A set of restriction type 1 is described with its restriction set taken
    // from Restrictions (the sets stored beside it); GetInfo() alone knows the built-in
    // restriction sets only.
    std::string GetInfo() const override;
    std::string GetInfo(TColPSRestrictions& Restrictions) const;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    bool AllowPatternShift = false;
    bool AutoResidue = true;
    bool DemoteUnmatchedStrong = true;
    bool MultiPhase = true;
    bool Identify = false;
    bool MatchIntensity = true;
    double MinimumScaleFactor = 0.1;
    double TwoThetaShift = 0;
    EnmDataSource DataSource = dsProfileAndPeakList;
    EnmRestrictionType RestrictionType = rtNone;
    std::int32_t MaxAccepted = 5;
    std::int32_t MinNewLines = 5;
    std::int32_t MinimumScore = 50;
    std::int32_t MinNewLinesPerTotal = 60;
    std::int32_t SearchDepth = 10;
    std::string SubsetName;
    std::string RestrictionSetName = "Default";
};

class TColPSSearchMatch final : public ParameterSetCollection<TColPSSearchMatch, TPSSearchMatch> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSSearchMatch";

    // Built from Store, together with the restriction sets stored there, which describe the
    // sets of restriction type 1 in GetCurrentInfo.
    static std::unique_ptr<TColPSSearchMatch> Create(const SettingsStore& Store);
    // Reads the restriction sets anew from Store (after they were changed there).
    void ReloadRestrictionSets(const SettingsStore& Store);
    std::string GetCurrentInfo() const override;

    const TPSSearchMatch& GetCurrentSet() const { return Current(); }
    bool GetAllowPatternShift() const { return Current().AllowPatternShift; }
    bool GetAutoResidue() const { return Current().AutoResidue; }
    EnmDataSource GetDataSource() const { return Current().DataSource; }
    bool GetDemoteUnmatchedStrong() const { return Current().DemoteUnmatchedStrong; }
    bool GetMultiPhase() const { return Current().MultiPhase; }
    bool GetIdentify() const { return Current().Identify; }
    bool GetMatchIntensity() const { return Current().MatchIntensity; }
    std::int32_t GetMaxAccepted() const { return Current().MaxAccepted; }
    std::int32_t GetMinNewLines() const { return Current().MinNewLines; }
    std::int32_t GetMinimumScore() const { return Current().MinimumScore; }
    std::int32_t GetMinNewLinesPerTotal() const { return Current().MinNewLinesPerTotal; }
    std::int32_t GetSearchDepth() const { return Current().SearchDepth; }
    std::string GetSubsetName() const { return Current().SubsetName; }
    std::string GetRestrictionSetName() const { return Current().RestrictionSetName; }
    EnmRestrictionType GetRestrictionType() const { return Current().RestrictionType; }
    double GetMinimumScaleFactor() const { return Current().MinimumScaleFactor; }
    double GetTwoThetaShift() const { return Current().TwoThetaShift; }

    // The names of the sets, in the collection's order, of restriction type 1 whose restriction
    // set is RestrictionSetName (compared exactly).
    TDynamicStringarray GetSetsUsingRestriction(const std::string& RestrictionSetName) const;

private:
    std::unique_ptr<TColPSRestrictions> restrictions_;  // as stored when the collection was made
};

// Registers TColPSSearchMatch under its class name (once).
void RegisterSearchMatchParameterSetClass();

}  // namespace qv
