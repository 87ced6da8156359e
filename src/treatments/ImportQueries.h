#pragma once
// The answers the parameter import needs from the kinds that live at the treatment level.
#include "params/ParameterImport.h"

namespace qv {

// The polynomial of a systematic-error set; no search-match kind is built yet, so no set names a
// restriction set.
TImportKindQueries ParameterImportQueries();

}  // namespace qv
