#pragma once

#include <QIcon>

namespace qv {

// The marker of a dialog page whose options restrict the search (the search-match dialog's
// restrictions page, the restriction editor's pages): a small funnel.
QIcon RestrictionTabMarker();

}  // namespace qv
