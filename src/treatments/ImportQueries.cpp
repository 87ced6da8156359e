#include "treatments/ImportQueries.h"

#include "treatments/CorrectSystematicError.h"

namespace qv {

TImportKindQueries ParameterImportQueries() {
    TImportKindQueries queries;
    queries.PolynomialName = [](TColParameterSet& collection, const std::string& SetName) -> std::string {
        auto* systematic = dynamic_cast<TColPSCorrectSystematicError*>(&collection);
        if (systematic == nullptr || !systematic->SelectParameterSet(SetName)) return {};
        return systematic->GetPolynomialName();
    };
    return queries;
}

}  // namespace qv
