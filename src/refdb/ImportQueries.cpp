/*
 * Supplies two callbacks that look up a named set in a parameter collection and return the name it
 * refers to. A collection of another kind, or a set that cannot be selected, gives an empty
 * string.
 */
#include "refdb/ImportQueries.h"

#include <string>

#include "params/ColParameterSet.h"
#include "refdb/SearchMatchParameters.h"
#include "treatments/CorrectSystematicError.h"

namespace qv {

TImportKindQueries ParameterImportQueries() {
    TImportKindQueries queries;
    queries.PolynomialName = [](TColParameterSet& collection, const std::string& SetName) -> std::string {
        auto* systematic = dynamic_cast<TColPSCorrectSystematicError*>(&collection);
        if (systematic == nullptr || !systematic->SelectParameterSet(SetName)) return {};
        // The getter takes no set name, so the set has to be selected first.
        return systematic->GetPolynomialName();
    };
    queries.RestrictionSetName = [](TColParameterSet& collection, const std::string& SetName) -> std::string {
        auto* searchMatch = dynamic_cast<TColPSSearchMatch*>(&collection);
        if (searchMatch == nullptr || !searchMatch->SelectParameterSet(SetName)) return {};
        return searchMatch->GetRestrictionSetName();
    };
    return queries;
}

}  // namespace qv
