#pragma once
// The answers the parameter import needs from the kinds that live above the parameter-set layer:
// the polynomial of a systematic-error set and the restriction set of a search-match set.
#include "params/ParameterImport.h"

namespace qv {

TImportKindQueries ParameterImportQueries();

}  // namespace qv
